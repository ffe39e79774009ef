// Windows communications ports on POSIX terminals.
//
// A port "COMn" (also "\\.\COMn") names a terminal device through the path layer's port table:
// SetPortTarget, else TV_PORT_COMn, else <data root>/ports/COMn. The functions below are the
// Windows communications calls on the handle that CreateCommFile returns; ReadFile, WriteFile,
// FlushFileBuffers and CloseHandle work on it as on any handle.
//
//  1. A port is opened without sharing: a second open of the same device, from this process or
//     another, fails with ERROR_ACCESS_DENIED (an advisory lock on the device).
//  2. The descriptor is non-blocking; every wait is a poll() with the deadline that the port's
//     COMMTIMEOUTS give, as Windows reads them:
//       - interval MAXDWORD, both read totals 0: a read returns at once with what has arrived;
//       - interval and multiplier MAXDWORD, constant c (0 < c < MAXDWORD): a read returns at
//         once with what has arrived, else waits up to c ms for the first byte;
//       - otherwise the total deadline is multiplier x count + constant (0 = none) and, once a
//         byte came, the interval (0 = none) bounds the gap to the next one.
//     Writes wait for room under multiplier x count + constant (0 = no deadline).
//  3. The device control block is kept as set; the terminal gets raw mode, the speed, size,
//     parity, stop bits and flow control it names. Modem lines that the device lacks (a
//     pseudo-terminal has none) read as off, and setting them is a no-op.
//  4. The default configuration of a port (the one "set in the Control Panel") is a process-wide
//     table, 9600 baud, 8 data bits, no parity, one stop bit until SetDefaultCommConfig changes
//     it; GetDefaultCommConfig fails with ERROR_FILE_NOT_FOUND for a port with no device.
//  5. Overlapped handles complete every operation at once (a terminal read never blocks
//     longer than its time-outs); an OVERLAPPED passed in gets the result as Windows stores it.
#pragma once

#include "platform/win32/Handle.h"
#include "platform/win32/WinTypes.h"

#include <QtCore/QString>

constexpr DWORD MAXDWORD = 0xFFFFFFFFu;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;

// Parity, stop bits and the DCB's DTR and RTS control values.
constexpr BYTE NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4;
constexpr BYTE ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2;
constexpr DWORD DTR_CONTROL_DISABLE = 0, DTR_CONTROL_ENABLE = 1, DTR_CONTROL_HANDSHAKE = 2;
constexpr DWORD RTS_CONTROL_DISABLE = 0, RTS_CONTROL_ENABLE = 1, RTS_CONTROL_HANDSHAKE = 2,
                RTS_CONTROL_TOGGLE = 3;
constexpr DWORD CBR_110 = 110, CBR_300 = 300, CBR_600 = 600, CBR_1200 = 1200, CBR_2400 = 2400,
                CBR_4800 = 4800, CBR_9600 = 9600, CBR_19200 = 19200, CBR_38400 = 38400,
                CBR_57600 = 57600, CBR_115200 = 115200;

// EscapeCommFunction codes.
constexpr DWORD SETXOFF = 1, SETXON = 2, SETRTS = 3, CLRRTS = 4, SETDTR = 5, CLRDTR = 6,
                RESETDEV = 7, SETBREAK = 8, CLRBREAK = 9;
// PurgeComm flags.
constexpr DWORD PURGE_TXABORT = 0x1, PURGE_RXABORT = 0x2, PURGE_TXCLEAR = 0x4, PURGE_RXCLEAR = 0x8;
// ClearCommError flags.
constexpr DWORD CE_RXOVER = 0x1, CE_OVERRUN = 0x2, CE_RXPARITY = 0x4, CE_FRAME = 0x8, CE_BREAK = 0x10;
// GetCommModemStatus flags.
constexpr DWORD MS_CTS_ON = 0x10, MS_DSR_ON = 0x20, MS_RING_ON = 0x40, MS_RLSD_ON = 0x80;
// Event mask bits.
constexpr DWORD EV_RXCHAR = 0x1, EV_RXFLAG = 0x2, EV_TXEMPTY = 0x4, EV_CTS = 0x8, EV_DSR = 0x10,
                EV_RLSD = 0x20, EV_BREAK = 0x40, EV_ERR = 0x80, EV_RING = 0x100;
constexpr DWORD PST_RS232 = 1;

struct DCB {
    DWORD DCBlength;
    DWORD BaudRate;
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
};
using LPDCB = DCB*;

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;

struct COMSTAT {
    DWORD fCtsHold : 1;
    DWORD fDsrHold : 1;
    DWORD fRlsdHold : 1;
    DWORD fXoffHold : 1;
    DWORD fXoffSent : 1;
    DWORD fEof : 1;
    DWORD fTxim : 1;
    DWORD fReserved : 25;
    DWORD cbInQue;
    DWORD cbOutQue;
};
using LPCOMSTAT = COMSTAT*;

struct COMMCONFIG {
    DWORD dwSize;
    WORD wVersion;
    WORD wReserved;
    DCB dcb;
    DWORD dwProviderSubType;
    DWORD dwProviderOffset;
    DWORD dwProviderSize;
    WCHAR wcProviderData[1];
};
using LPCOMMCONFIG = COMMCONFIG*;

struct COMMPROP {
    WORD wPacketLength;
    WORD wPacketVersion;
    DWORD dwServiceMask;
    DWORD dwReserved1;
    DWORD dwMaxTxQueue;
    DWORD dwMaxRxQueue;
    DWORD dwMaxBaud;
    DWORD dwProvSubType;
    DWORD dwProvCapabilities;
    DWORD dwSettableParams;
    DWORD dwSettableBaud;
    WORD wSettableData;
    WORD wSettableStopParity;
    DWORD dwCurrentTxQueue;
    DWORD dwCurrentRxQueue;
    DWORD dwProvSpec1;
    DWORD dwProvSpec2;
    WCHAR wcProvChar[1];
};
using LPCOMMPROP = COMMPROP*;

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;
using LPOVERLAPPED_COMPLETION_ROUTINE = void (*)(DWORD errorCode, DWORD transferred, LPOVERLAPPED overlapped);

namespace tv {

// The device file that a port name ("COM3", "\\.\COM3", "com3:") stands for; empty for a name
// that is no communications port.
QString CommDeviceFile(const QString& name);

} // namespace tv

// CreateFile for a communications port: `name` is "\\.\COMn" or "COMn"; the port must exist
// (OPEN_EXISTING) and is never shared. INVALID_HANDLE_VALUE with the last error on failure:
// ERROR_FILE_NOT_FOUND (no such port, or its device is no terminal), ERROR_ACCESS_DENIED (in
// use), ERROR_INVALID_PARAMETER (share mode or disposition that a port cannot have).
HANDLE CreateCommFile(const QString& name, DWORD access, DWORD share, DWORD disposition, DWORD flags);

// The calls below fail with ERROR_INVALID_HANDLE for a handle that is no open port.
BOOL GetCommState(HANDLE port, LPDCB dcb);
// FALSE with ERROR_INVALID_PARAMETER for a speed, byte size, parity or stop-bit code the
// terminal cannot take (the port keeps its previous state).
BOOL SetCommState(HANDLE port, LPDCB dcb);
BOOL GetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);
BOOL SetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);
BOOL GetCommConfig(HANDLE port, LPCOMMCONFIG config, LPDWORD size);
BOOL SetCommConfig(HANDLE port, LPCOMMCONFIG config, DWORD size);
// FALSE with ERROR_INSUFFICIENT_BUFFER when *size is below sizeof(COMMCONFIG) (*size then
// says what is needed); ERROR_FILE_NOT_FOUND for a port without a device.
BOOL GetDefaultCommConfig(LPCWSTR name, LPCOMMCONFIG config, LPDWORD size);
BOOL SetDefaultCommConfig(LPCWSTR name, LPCOMMCONFIG config, DWORD size);
BOOL GetCommProperties(HANDLE port, LPCOMMPROP properties);
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue);
BOOL ClearCommError(HANDLE port, LPDWORD errors, LPCOMSTAT status);
BOOL GetCommModemStatus(HANDLE port, LPDWORD modemStatus);
BOOL EscapeCommFunction(HANDLE port, DWORD function);
BOOL SetCommBreak(HANDLE port);
BOOL ClearCommBreak(HANDLE port);
BOOL PurgeComm(HANDLE port, DWORD flags);
BOOL SetCommMask(HANDLE port, DWORD mask);
BOOL GetCommMask(HANDLE port, LPDWORD mask);
// Waits for an event of the mask: received bytes (EV_RXCHAR) or an empty output queue
// (EV_TXEMPTY); other events are never reported. A zero mask fails with ERROR_INVALID_PARAMETER.
BOOL WaitCommEvent(HANDLE port, LPDWORD event, LPOVERLAPPED overlapped);
BOOL TransmitCommChar(HANDLE port, char ch);
// The result of an overlapped operation of a port handle (always finished, see 5 above).
BOOL GetOverlappedResult(HANDLE port, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait);
// Overlapped operations with a completion routine: the routine runs before they return.
BOOL ReadFileEx(HANDLE port, LPVOID buffer, DWORD count, LPOVERLAPPED overlapped,
                LPOVERLAPPED_COMPLETION_ROUTINE routine);
BOOL WriteFileEx(HANDLE port, LPCVOID buffer, DWORD count, LPOVERLAPPED overlapped,
                 LPOVERLAPPED_COMPLETION_ROUTINE routine);
// Cancels the pending operations of the port (there are none: see 5 above).
BOOL CancelIo(HANDLE port);
