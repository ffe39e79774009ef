// CSerialCommPort and CSerialCommException (see SerialCommPort.h).
#include "tvframelib/devices/SerialCommPort.h"

#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"

#include <algorithm>
#include <cstring>

// Wraps a Windows communications handle so that a failed system call becomes a thrown exception
// carrying the error code. Open creates the handle and rewrites the port's control block;
// transfers, settings and status calls then work on that handle until Close or Detach. While a
// simulated line is attached, the plain Read and Write and the state and time-out calls branch to
// it before touching the handle. ReadEx and WriteEx allocate their own OVERLAPPED block, which the
// completion routine hands back to the object for release.
IMPLEMENT_DYNAMIC(CSerialCommException, CException)
IMPLEMENT_DYNAMIC(CSerialCommPort, CObject)

CSerialCommException::CSerialCommException(DWORD error) : m_dwError(error) {}

BOOL CSerialCommException::GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buffer || maxChars == 0)
        return FALSE;
    const QString text = tv::SystemMessage(m_dwError);
    // Emptied before the look-up result is tested, so the string overload can build its result
    // from the buffer even when this returns FALSE.
    buffer[0] = 0;
    if (text.isEmpty())
        return FALSE;
    // One place is kept for the terminator: with maxChars 10, a longer text is cut to 9
    // characters.
    const qsizetype n = std::min<qsizetype>(text.size(), static_cast<qsizetype>(maxChars) - 1);
    std::memcpy(buffer, text.utf16(), static_cast<size_t>(n) * sizeof(TCHAR));
    buffer[n] = 0;
    return TRUE;
}

CString CSerialCommException::GetErrorMessage() const
{
    TCHAR buffer[4096];
    GetErrorMessage(buffer, 4096, nullptr);
    return CString(buffer);
}

void ThrowSerialException(DWORD error)
{
    // An error of 0 means the thread's last error, so no other system call may come between the
    // failing call and this one. Code that must clean up first saves the error and passes it in.
    throw new CSerialCommException(error ? error : ::GetLastError());
}

SerialCancelIoLoader::SerialCancelIoLoader() : m_pCancelIo(&::CancelIo) {}
SerialCancelIoLoader::~SerialCancelIoLoader() { m_pCancelIo = nullptr; }

SerialCancelIoLoader& SerialCancelIoLoader::Instance()
{
    static SerialCancelIoLoader loader;
    return loader;
}

namespace {
// Built when the library is loaded, as the port's users expect.
const SerialCancelIoLoader& g_cancelIoAtStart = SerialCancelIoLoader::Instance();

void Check(BOOL ok)
{
    if (!ok)
        ThrowSerialException();
}
} // namespace

CSerialCommPort::CSerialCommPort() : m_hComm(INVALID_HANDLE_VALUE), m_bOverlapped(FALSE) {}

CSerialCommPort::~CSerialCommPort()
{
    Close();
}

void CSerialCommPort::Open(int port, DWORD baudRate, BYTE parity, BYTE dataBits, BYTE stopBits,
                           FlowControl flowControl, BOOL overlapped)
{
    // Lets go of any earlier handle or simulated line. The port is opened unshared, so reopening
    // the same one would fail while the old handle was still held.
    Close();
    // The device prefix is needed for COM10 and above, which Windows does not accept as plain
    // names.
    const QString name = QStringLiteral("\\\\.\\COM%1").arg(port);
    const HANDLE handle = CreateCommFile(name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING,
                                         overlapped ? FILE_FLAG_OVERLAPPED : 0);
    if (handle == INVALID_HANDLE_VALUE)
        ThrowSerialException();
    // Stored only after the check, so a failed open leaves the object closed. From here on a throw
    // from GetState or SetState leaves it open, and the caller or the destructor closes it.
    m_hComm = handle;
    m_bOverlapped = overlapped;

    DCB dcb;
    // The current block is read first because only some fields are set below; the others,
    // including RTS and DTR control when no handshake uses them, keep the values the port already
    // had.
    GetState(dcb);
    dcb.BaudRate = baudRate;
    dcb.ByteSize = dataBits;
    dcb.Parity = parity;
    dcb.StopBits = stopBits;
    dcb.fDsrSensitivity = FALSE;
    // The first signal in a kind's name is the input that holds back our sending; the second is
    // the output that holds back the device. CtsDtrFlowControl thus watches CTS and drives DTR.
    dcb.fOutxCtsFlow = flowControl == CtsRtsFlowControl || flowControl == CtsDtrFlowControl;
    dcb.fOutxDsrFlow = flowControl == DsrRtsFlowControl || flowControl == DsrDtrFlowControl;
    if (flowControl == CtsRtsFlowControl || flowControl == DsrRtsFlowControl)
        dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    if (flowControl == CtsDtrFlowControl || flowControl == DsrDtrFlowControl)
        dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    const bool xonXoff = flowControl == XonXoffFlowControl;
    dcb.fOutX = xonXoff;
    dcb.fInX = xonXoff;
    if (xonXoff) {
        dcb.XonChar = 0x11;
        dcb.XoffChar = 0x13;
        // Both limits are in bytes of the input queue: XOFF goes out when less than 100 bytes of
        // room remain, XON when fewer than 100 bytes are waiting.
        dcb.XoffLim = 100;
        dcb.XonLim = 100;
    }
    SetState(dcb);
}

void CSerialCommPort::Close()
{
    // Cleared before the test because IsOpen also counts an attached line; otherwise a port with
    // only a line would go on to CloseHandle with an invalid handle.
    m_pLine = nullptr;
    if (!IsOpen())
        return;
    ::CloseHandle(m_hComm);
    m_hComm = INVALID_HANDLE_VALUE;
    m_bOverlapped = FALSE;
}

void CSerialCommPort::AttachLine(CPortLine* line)
{
    // Must come before the assignment, since Close clears m_pLine and would drop the new line. The
    // zeroed blocks keep settings given to an earlier line from showing up on this one.
    Close();
    m_pLine = line;
    m_lineState = DCB {};
    m_lineTimeouts = COMMTIMEOUTS {};
}

void CSerialCommPort::Attach(HANDLE handle)
{
    Close();
    // Ownership passes to this object: Close or the destructor will close the handle.
    m_hComm = handle;
}

HANDLE CSerialCommPort::Detach()
{
    // Ownership passes to the caller, who must close the handle; the destructor no longer will.
    const HANDLE handle = m_hComm;
    m_hComm = INVALID_HANDLE_VALUE;
    m_bOverlapped = FALSE;
    return handle;
}

static CString ComName(int port)
{
    return CString(QStringLiteral("COM%1").arg(port));
}

void CSerialCommPort::GetDefaultConfig(int port, COMMCONFIG& config)
{
    DWORD size = sizeof(COMMCONFIG);
    const CString name = ComName(port);
    Check(GetDefaultCommConfig(static_cast<LPCTSTR>(name), &config, &size));
}

void CSerialCommPort::SetDefaultConfig(int port, COMMCONFIG& config)
{
    const CString name = ComName(port);
    Check(SetDefaultCommConfig(static_cast<LPCTSTR>(name), &config, sizeof(COMMCONFIG)));
}

void CSerialCommPort::GetConfig(COMMCONFIG& config)
{
    DWORD size = sizeof(COMMCONFIG);
    Check(GetCommConfig(m_hComm, &config, &size));
}

void CSerialCommPort::SetConfig(COMMCONFIG& config) { Check(SetCommConfig(m_hComm, &config, sizeof(COMMCONFIG))); }
void CSerialCommPort::GetState(DCB& dcb)
{
    if (m_pLine)
        dcb = m_lineState;
    else
        Check(GetCommState(m_hComm, &dcb));
}

void CSerialCommPort::SetState(DCB& dcb)
{
    if (m_pLine)
        m_lineState = dcb;
    else
        Check(SetCommState(m_hComm, &dcb));
}

void CSerialCommPort::GetProperties(COMMPROP& properties) { Check(GetCommProperties(m_hComm, &properties)); }
void CSerialCommPort::Setup(DWORD inQueue, DWORD outQueue) { Check(SetupComm(m_hComm, inQueue, outQueue)); }
void CSerialCommPort::GetTimeouts(COMMTIMEOUTS& timeouts)
{
    if (m_pLine)
        timeouts = m_lineTimeouts;
    else
        Check(GetCommTimeouts(m_hComm, &timeouts));
}

void CSerialCommPort::SetTimeouts(COMMTIMEOUTS& timeouts)
{
    if (m_pLine)
        m_lineTimeouts = timeouts;
    else
        Check(SetCommTimeouts(m_hComm, &timeouts));
}

void CSerialCommPort::Set0Timeout()
{
    // MAXDWORD as the interval with both read totals 0 is Windows' setting for returning at once
    // with what is queued. The two write zeros mean that writes have no time limit.
    COMMTIMEOUTS timeouts {MAXDWORD, 0, 0, 0, 0};
    SetTimeouts(timeouts);
}

void CSerialCommPort::Set0WriteTimeout()
{
    // Read, changed and written back so that the read time-outs stay as they are.
    COMMTIMEOUTS timeouts;
    GetTimeouts(timeouts);
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 0;
    SetTimeouts(timeouts);
}

void CSerialCommPort::Set0ReadTimeout()
{
    COMMTIMEOUTS timeouts;
    GetTimeouts(timeouts);
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    SetTimeouts(timeouts);
}

DWORD CSerialCommPort::Read(void* buffer, DWORD count)
{
    if (m_pLine)
        return m_pLine->Read(buffer, count);
    DWORD done = 0;
    Check(ReadFile(m_hComm, buffer, count, &done));
    return done;
}

BOOL CSerialCommPort::Read(void* buffer, DWORD count, OVERLAPPED& overlapped)
{
    DWORD done = 0;
    if (ReadFile(m_hComm, buffer, count, &done, &overlapped))
        return TRUE;
    // Pending is no failure: FALSE tells the caller to wait for completion, and until then both
    // the buffer and the OVERLAPPED block must stay alive.
    if (::GetLastError() == ERROR_IO_PENDING)
        return FALSE;
    ThrowSerialException();
}

DWORD CSerialCommPort::Write(const void* buffer, DWORD count)
{
    if (m_pLine)
        return m_pLine->Write(buffer, count);
    DWORD done = 0;
    Check(WriteFile(m_hComm, buffer, count, &done));
    return done;
}

BOOL CSerialCommPort::Write(const void* buffer, DWORD count, OVERLAPPED& overlapped)
{
    DWORD done = 0;
    if (WriteFile(m_hComm, buffer, count, &done, &overlapped))
        return TRUE;
    if (::GetLastError() == ERROR_IO_PENDING)
        return FALSE;
    ThrowSerialException();
}

void CSerialCommPort::GetOverlappedResult(OVERLAPPED& overlapped, DWORD& transferred, BOOL wait)
{
    if (!::GetOverlappedResult(m_hComm, &overlapped, &transferred, wait) && ::GetLastError() != ERROR_IO_PENDING)
        ThrowSerialException();
}

OVERLAPPED* CSerialCommPort::NewOverlapped()
{
    auto* overlapped = new OVERLAPPED {};
    // ReadFileEx and WriteFileEx ignore hEvent and leave it to the caller, so it carries the
    // object pointer to the static CompletionRoutine. The object must therefore outlive the
    // transfer.
    overlapped->hEvent = this;
    return overlapped;
}

void CSerialCommPort::CompletionRoutine(DWORD errorCode, DWORD transferred, LPOVERLAPPED overlapped)
{
    static_cast<CSerialCommPort*>(overlapped->hEvent)->OnCompletion(errorCode, transferred, overlapped);
}

void CSerialCommPort::OnCompletion(DWORD, DWORD, OVERLAPPED* overlapped)
{
    // An override must release the block too, or call this one, as nothing else does so after a
    // transfer has started.
    delete overlapped;
}

void CSerialCommPort::ReadEx(void* buffer, DWORD count)
{
    OVERLAPPED* overlapped = NewOverlapped();
    if (!ReadFileEx(m_hComm, buffer, count, overlapped, &CompletionRoutine)) {
        // A call that fails to start runs no completion routine, so the block is released here.
        // The error is saved first because the delete may change the thread's last error.
        const DWORD error = ::GetLastError();
        delete overlapped;
        ThrowSerialException(error);
    }
}

void CSerialCommPort::WriteEx(const void* buffer, DWORD count)
{
    OVERLAPPED* overlapped = NewOverlapped();
    if (!WriteFileEx(m_hComm, buffer, count, overlapped, &CompletionRoutine)) {
        const DWORD error = ::GetLastError();
        delete overlapped;
        ThrowSerialException(error);
    }
}

void CSerialCommPort::CancelIo()
{
    const auto cancel = SerialCancelIoLoader::Instance().Function();
    if (!cancel)
        ThrowSerialException(ERROR_CALL_NOT_IMPLEMENTED);
    Check(cancel(m_hComm));
}

void CSerialCommPort::TransmitChar(char ch) { Check(TransmitCommChar(m_hComm, ch)); }

CString CSerialCommPort::WriteToPort(const CString& command, DWORD pause, int length, int start, int tries)
{
    if (!IsOpen())
        return CString();
    // Reads must not block, as the pause below is the whole wait for an answer. The setting stays
    // in force after the return.
    Set0Timeout();
    char answer[256];
    DWORD got = 0;
    const QByteArray bytes = ToAnsi(command);
    // The command is sent again only while nothing has come back: with tries 3 and an answer after
    // the second pause, it is written twice. Any bytes end the loop, even an incomplete answer.
    for (int i = 0; i < tries && got == 0; ++i) {
        Write(bytes.constData(), static_cast<DWORD>(bytes.size()));
        ::Sleep(pause);
        got = Read(answer, sizeof answer);
    }
    const CString text = FromAnsi(answer, got);
    length = std::max(length, 0);
    // With start 2 and length 5 the answer needs at least 7 characters; a negative length was
    // turned to 0 above and asks for the rest.
    if (start < 0 || text.GetLength() < start + length)
        return CString();
    return length == 0 ? text.Mid(start) : text.Mid(start, length);
}

void CSerialCommPort::SetBreak() { Check(SetCommBreak(m_hComm)); }
void CSerialCommPort::ClearBreak() { Check(ClearCommBreak(m_hComm)); }
void CSerialCommPort::Escape(DWORD function) { Check(EscapeCommFunction(m_hComm, function)); }
void CSerialCommPort::ClearError(DWORD& errors) { Check(ClearCommError(m_hComm, &errors, nullptr)); }

void CSerialCommPort::GetStatus(COMSTAT& status)
{
    DWORD errors = 0;
    // ClearCommError also resets the port's error flags, and they are dropped here; a caller that
    // needs them calls ClearError first.
    Check(ClearCommError(m_hComm, &errors, &status));
}

void CSerialCommPort::GetModemStatus(DWORD& modemStatus) { Check(GetCommModemStatus(m_hComm, &modemStatus)); }
void CSerialCommPort::SetMask(DWORD mask) { Check(SetCommMask(m_hComm, mask)); }
void CSerialCommPort::GetMask(DWORD& mask) { Check(GetCommMask(m_hComm, &mask)); }
void CSerialCommPort::WaitEvent(DWORD& event) { Check(WaitCommEvent(m_hComm, &event, nullptr)); }

void CSerialCommPort::WaitEvent(DWORD& event, OVERLAPPED& overlapped)
{
    // A pending wait returns normally, and the event mask is not valid until the overlapped
    // operation completes.
    if (!WaitCommEvent(m_hComm, &event, &overlapped) && ::GetLastError() != ERROR_IO_PENDING)
        ThrowSerialException();
}

void CSerialCommPort::Flush() { Check(FlushFileBuffers(m_hComm)); }
void CSerialCommPort::Purge(DWORD flags) { Check(PurgeComm(m_hComm, flags)); }
