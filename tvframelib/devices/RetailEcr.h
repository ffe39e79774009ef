// CRetailEcr: the base of the cash-register and fiscal-printer drivers. It owns the device's
// port and settings, opens the port from Windows' configuration of it, and holds the letter
// conversions and number-text helpers from which the drivers build their commands.
//
//  1. Every driver operation returns BOOL and blocks on the caller's thread; port failures are
//     thrown as CSerialCommException* (SerialCommPort.h) and caught by the application.
//  2. A NAK, an error status or a missing, garbled or overflowing answer is a failed operation;
//     m_nError keeps the device's last error or status code (0 = none) as each driver defines it.
//  3. Receipt state (m_bNewReceipt) changes only after the device has confirmed the command.
//  4. Waits follow m_Deadlines (DeviceLink.h).
#pragma once

#include "tvframelib/devices/DeviceLink.h"
#include "tvframelib/devices/SerialCommPort.h"

class CRetailEcr {
public:
    CRetailEcr();
    virtual ~CRetailEcr();

    // Opens COM<port> with the baud rate, parity, data bits and stop bits of Windows' default
    // configuration of it, without flow control; TRUE when open. Throws for a port that
    // does not exist or is in use.
    virtual BOOL Initial(int port, int timeout);
    virtual void Close();
    virtual BOOL IsOpened();
    // Greek capitals with a Latin look-alike (accented or not) and small omicron to Latin.
    virtual CString ConvertGr2En(const CString& text);
    // The Latin look-alikes back to Greek capitals.
    CString ConvertEn2Gr(const CString& text);
    // Trailing zeros of a number text with a point removed, then a trailing '.' or ','.
    CString SubZeroDec(const CString& text);
    // The trimmed text split at its first point; without one the decimal part is empty.
    void SplitNumber(const CString& text, CString& integerPart, CString& decimalPart);
    void AppendData(BYTE* buffer, DWORD& length, BYTE byte);
    void AppendData(BYTE* buffer, DWORD& length, const CString& text);

    void SetDeadlines(const DEVICE_DEADLINES& deadlines) { m_Deadlines = deadlines; }

    CSerialCommPort m_Port;
    DWORD m_nBaudRate;
    BYTE m_nParity;
    BYTE m_nDataBits;
    BYTE m_nStopBits;
    BYTE m_nError;
    int m_nTimeout;
    BOOL m_bNewReceipt;
    DEVICE_DEADLINES m_Deadlines;

    // The letter tables of the two conversions (also used by devices without a register driver).
    static const tv::devices::ByteTable& Gr2EnTable();
    static const tv::devices::ByteTable& En2GrTable();

protected:
    // Opens the port with the given settings (no flow control, not overlapped) after asking
    // Windows for its default configuration; the settings the caller leaves at -1 come from it.
    BOOL OpenPort(int port, int timeout, long baudRate);
};
