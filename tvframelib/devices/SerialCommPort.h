// CSerialCommPort: one communications port (COM1, COM2, ...) behind one method per Windows
// communications call. Every device driver owns one and talks to its device only through it.
//
//  1. Every call whose system call fails throws a CSerialCommException allocated with new that
//     carries the thread's last Windows error; the catcher deletes it. Exceptions: the
//     overlapped Read, Write, WaitEvent and GetOverlappedResult take ERROR_IO_PENDING as success.
//  2. The handle is INVALID_HANDLE_VALUE while the port is closed; Close on a closed port and
//     Detach leave no handle behind to close.
//  3. After Set0Timeout a read returns at once with what has arrived (0 bytes when nothing has):
//     the drivers' reply loops build their deadlines on top of that (DeviceLink.h).
//  4. A port can talk to a simulated line (CPortLine) in place of a device: reads and writes go
//     to the line and return at once, the state and time-out calls only keep what they are
//     given, and every other call fails as on a closed port. Close lets go of the line.
#pragma once

#include "platform/mfc/Exception.h"
#include "platform/mfc/Object.h"
#include "platform/mfc/String.h"
#include "platform/serial/Comm.h"

class CSerialCommException : public CException {
    DECLARE_DYNAMIC(CSerialCommException)
public:
    explicit CSerialCommException(DWORD error);

    // The system text of the stored code, at most maxChars-1 characters; FALSE and an empty
    // buffer when the system has none. `helpContext` (may be null) becomes 0.
    BOOL GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext = nullptr) const override;
    // The same text as a string (through a 4,096-character buffer); empty when there is none.
    CString GetErrorMessage() const;
    CString GetErrorText() const override { return GetErrorMessage(); }

    DWORD m_dwError;
};

// The far end of a port that is no device (see invariant 4): a simulated device that answers
// what the driver writes, with no deadlines on either side.
class CPortLine {
public:
    virtual ~CPortLine() = default;
    // Up to `count` bytes the device has sent since the last read; 0 when there are none.
    virtual DWORD Read(void* buffer, DWORD count) = 0;
    // Takes the bytes the driver sends; the number taken.
    virtual DWORD Write(const void* buffer, DWORD count) = 0;
};

class CSerialCommPort : public CObject {
    DECLARE_DYNAMIC(CSerialCommPort)
public:
    enum FlowControl { NoFlowControl, CtsRtsFlowControl, CtsDtrFlowControl, DsrRtsFlowControl, DsrDtrFlowControl,
                       XonXoffFlowControl };

    CSerialCommPort();
    ~CSerialCommPort() override;

    // Opens "\\.\COM<port>" for reading and writing, unshared, and sets the device control
    // block from the arguments and the flow-control kind. Throws when the port cannot be
    // opened (the object stays closed) or its block cannot be read or written (it stays open).
    void Open(int port, DWORD baudRate = 9600, BYTE parity = NOPARITY, BYTE dataBits = 8,
              BYTE stopBits = ONESTOPBIT, FlowControl flowControl = NoFlowControl, BOOL overlapped = FALSE);
    void Close();
    void Attach(HANDLE handle);
    HANDLE Detach();
    BOOL IsOpen() const { return m_hComm != INVALID_HANDLE_VALUE || m_pLine != nullptr; }
    // Closes the port and talks to `line` (not owned; it outlives the attachment) instead.
    void AttachLine(CPortLine* line);
    HANDLE GetHandle() const { return m_hComm; }
    operator HANDLE() const { return m_hComm; }

    // Windows' default configuration of "COM<port>"; throws for a port Windows does not know.
    static void GetDefaultConfig(int port, COMMCONFIG& config);
    static void SetDefaultConfig(int port, COMMCONFIG& config);
    void GetConfig(COMMCONFIG& config);
    void SetConfig(COMMCONFIG& config);
    void GetState(DCB& dcb);
    void SetState(DCB& dcb);
    void GetProperties(COMMPROP& properties);
    void Setup(DWORD inQueue, DWORD outQueue);
    void GetTimeouts(COMMTIMEOUTS& timeouts);
    void SetTimeouts(COMMTIMEOUTS& timeouts);
    void Set0Timeout();
    void Set0WriteTimeout();
    void Set0ReadTimeout();

    // Synchronous transfers return the bytes moved; the overlapped forms TRUE when finished at
    // once (always, on this system) and FALSE while pending.
    DWORD Read(void* buffer, DWORD count);
    BOOL Read(void* buffer, DWORD count, OVERLAPPED& overlapped);
    DWORD Write(const void* buffer, DWORD count);
    BOOL Write(const void* buffer, DWORD count, OVERLAPPED& overlapped);
    void GetOverlappedResult(OVERLAPPED& overlapped, DWORD& transferred, BOOL wait);
    void ReadEx(void* buffer, DWORD count);
    void WriteEx(const void* buffer, DWORD count);
    void CancelIo();
    void TransmitChar(char ch);
    // Writes the command up to `tries` times, pausing `pause` ms, until a read of up to 256
    // bytes returns any; the result is `length` characters of the answer from `start` (the
    // rest when length is 0), or empty when the port is closed, tries is 0 or the answer is
    // shorter than start + length.
    CString WriteToPort(const CString& command, DWORD pause, int length, int start, int tries);

    void SetBreak();
    void ClearBreak();
    void Escape(DWORD function);
    void SetDTR() { Escape(SETDTR); }
    void ClearDTR() { Escape(CLRDTR); }
    void SetRTS() { Escape(SETRTS); }
    void ClearRTS() { Escape(CLRRTS); }
    void SetXON() { Escape(SETXON); }
    void SetXOFF() { Escape(SETXOFF); }
    void ClearError(DWORD& errors);
    void GetStatus(COMSTAT& status);
    void GetModemStatus(DWORD& modemStatus);
    void SetMask(DWORD mask);
    void GetMask(DWORD& mask);
    void WaitEvent(DWORD& event);
    void WaitEvent(DWORD& event, OVERLAPPED& overlapped);
    void Flush();
    void Purge(DWORD flags);
    void TerminateOutstandingWrites() { Purge(PURGE_TXABORT); }
    void TerminateOutstandingReads() { Purge(PURGE_RXABORT); }
    void ClearWriteBuffer() { Purge(PURGE_TXCLEAR); }
    void ClearReadBuffer() { Purge(PURGE_RXCLEAR); }

protected:
    // The completion of ReadEx and WriteEx: releases the OVERLAPPED block they allocated.
    virtual void OnCompletion(DWORD errorCode, DWORD transferred, OVERLAPPED* overlapped);

    HANDLE m_hComm;
    BOOL m_bOverlapped;

private:
    CPortLine* m_pLine = nullptr;
    DCB m_lineState {};
    COMMTIMEOUTS m_lineTimeouts {};
    static void CompletionRoutine(DWORD errorCode, DWORD transferred, LPOVERLAPPED overlapped);
    OVERLAPPED* NewOverlapped();
};

// Throws the CSerialCommException of the thread's last error (the convention of the port).
[[noreturn]] void ThrowSerialException(DWORD error = 0);

// The process-wide look-up of the system's CancelIo, made when the library starts.
class SerialCancelIoLoader {
public:
    using CancelIoFunction = BOOL (*)(HANDLE);
    SerialCancelIoLoader();
    ~SerialCancelIoLoader();
    // Null when the system has no CancelIo.
    CancelIoFunction Function() const { return m_pCancelIo; }
    static SerialCancelIoLoader& Instance();

private:
    CancelIoFunction m_pCancelIo;
};
