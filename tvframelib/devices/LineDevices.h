// Serial devices that speak in lines and have no register driver: the receipt printer
// (CSerialPrinter), the barcode data collector (CMicroScan) and the weighing scale (CLeonEng).
// Each owns its port like the register drivers; waits follow m_Deadlines (DeviceLink.h) and
// port failures reach the application as CSerialCommException*.
#pragma once

#include "platform/kits/SortedArray.h"
#include "platform/mfc/StdioFile.h"
#include "tvframelib/devices/DeviceLink.h"
#include "tvframelib/devices/SerialCommPort.h"

// Prints lines, or a prepared text file, on a receipt printer.
class CSerialPrinter {
public:
    CSerialPrinter();
    virtual ~CSerialPrinter();

    // Opens COM<port> (which must exist) with the printer's settings; with a file name, also
    // opens that file for reading, and on failure closes everything again: FALSE.
    virtual BOOL Initial(int port, int timeout, const CString& fileName);
    virtual void Close();
    // Greek letters to the printer's character set; others unchanged.
    virtual CString ConvertGr2En(const CString& text);
    // Sends the line and LF CR; FALSE without sending a line of more than 254 characters.
    virtual BOOL WriteRead(const CString& line);
    // Sends the bytes as they are; TRUE when all went out.
    BOOL WriteRead(const BYTE* buffer, DWORD length);
    // Waits for both a CR and an LF from the printer; FALSE at the reply deadline.
    BOOL ReadData();
    // Sends the print file in blocks of 256 bytes; TRUE for an empty file.
    BOOL ReadWriteData();
    CString ConvertEn2Gr(const CString& text);

    CSerialCommPort m_Port;
    DWORD m_nBaudRate;
    BYTE m_nParity;
    BYTE m_nDataBits;
    BYTE m_nStopBits;
    int m_nTimeout;
    CString m_strFileName;
    CStdioFile m_File;
    BOOL m_bFileOpen;
    DEVICE_DEADLINES m_Deadlines;
};

// Reads the barcodes stored in a portable data collector.
class CMicroScan {
public:
    struct REC_BARCODE {
        CString code;
        int value = 0;
        int count = 0;
    };

    CMicroScan();
    virtual ~CMicroScan();

    virtual BOOL Initial(int port, int timeout);
    virtual void Close();
    // FALSE without sending a command of more than 512 characters.
    BOOL WriteRead(const CString& command);
    // One reading: the command twice (the longer answer kept), then the distinct codes with
    // their counts, sorted. FALSE (no records) when the collector does not answer.
    BOOL WriteRead(const BYTE* buffer, DWORD length);
    // One answer line: TRUE when it ended with CR and LF within the reply deadline and fitted
    // in 512 bytes.
    BOOL ReadData();
    int GetCount() const;
    // FALSE (outputs unchanged) for an index out of range.
    BOOL GetAt(int index, CString& code, int& count);
    static int CompareBarcode(const REC_BARCODE& a, const REC_BARCODE& b);

    CSerialCommPort m_Port;
    DWORD m_nBaudRate;
    BYTE m_nParity;
    BYTE m_nDataBits;
    BYTE m_nStopBits;
    int m_nTimeout;
    CString m_strLine;
    REC_BARCODE m_recCurrent;
    CSortedArray<REC_BARCODE, const REC_BARCODE&> m_arrRecords;
    DEVICE_DEADLINES m_Deadlines;

private:
    BOOL Ask(const BYTE* buffer, DWORD length);
    void TakeLine();
};

// Reads the weight from a scale that sends short text frames.
class CLeonEng {
public:
    CLeonEng();
    virtual ~CLeonEng();

    // Opens COM<port> with these settings and CTS/DTR flow control.
    virtual BOOL Initial(int port, int timeout, DWORD baudRate, BYTE parity, BYTE dataBits, BYTE stopBits);
    virtual void Close();
    // Waits for the next frame of 9 or 10 bytes ending in CR; TRUE when its status byte has
    // bits 10h and 40h, with the weight taken from it. FALSE for another status or at the
    // reply deadline (weight 0).
    BOOL ReadData();

    BYTE m_nStatus;
    CSerialCommPort m_Port;
    DWORD m_nBaudRate;
    BYTE m_nParity;
    BYTE m_nDataBits;
    BYTE m_nStopBits;
    int m_nTimeout;
    double m_dWeight;
    CString m_strWeight;
    DEVICE_DEADLINES m_Deadlines;
};
