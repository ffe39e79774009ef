// Windows communications ports on POSIX terminals (see Comm.h for the rules).
#include "platform/serial/Comm.h"

#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"

#include <QtCore/QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

DCB DefaultDcb()
{
    DCB dcb {};
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = CBR_9600;
    dcb.fBinary = 1;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.XonLim = 2048;
    dcb.XoffLim = 512;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    return dcb;
}

struct DefaultConfigs {
    std::mutex lock;
    std::map<QString, DCB> byPort;
};

DefaultConfigs& Defaults()
{
    static DefaultConfigs defaults;
    return defaults;
}

bool SpeedOf(DWORD baud, speed_t* speed)
{
    static const std::pair<DWORD, speed_t> speeds[] = {
        {110, B110},     {300, B300},     {600, B600},       {1200, B1200},     {2400, B2400},
        {4800, B4800},   {9600, B9600},   {19200, B19200},   {38400, B38400},   {57600, B57600},
        {115200, B115200}, {230400, B230400}};
    for (const auto& [rate, code] : speeds) {
        if (rate == baud) {
            *speed = code;
            return true;
        }
    }
    return false;
}

// The terminal settings a DCB stands for; false when the terminal cannot take it.
bool TermiosFromDcb(const DCB& dcb, termios* tio)
{
    speed_t speed;
    if (!SpeedOf(dcb.BaudRate, &speed) || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY ||
        dcb.StopBits > TWOSTOPBITS)
        return false;
    cfmakeraw(tio);
    tio->c_cflag |= CLOCAL | CREAD;
    tio->c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    tio->c_cflag |= sizes[dcb.ByteSize - 5];
    if (dcb.Parity != NOPARITY)
        tio->c_cflag |= PARENB;
    if (dcb.Parity == ODDPARITY || dcb.Parity == MARKPARITY)
        tio->c_cflag |= PARODD;
    if (dcb.Parity == MARKPARITY || dcb.Parity == SPACEPARITY)
        tio->c_cflag |= CMSPAR;
    if (dcb.StopBits != ONESTOPBIT)
        tio->c_cflag |= CSTOPB;
    if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
        tio->c_cflag |= CRTSCTS;
    tio->c_iflag &= ~(IXON | IXOFF | IXANY);
    if (dcb.fOutX)
        tio->c_iflag |= IXON;
    if (dcb.fInX)
        tio->c_iflag |= IXOFF;
    tio->c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
    tio->c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
    tio->c_cc[VMIN] = 0;
    tio->c_cc[VTIME] = 0;
    cfsetispeed(tio, speed);
    cfsetospeed(tio, speed);
    return true;
}

// A modem-line change; devices without modem lines (pseudo-terminals) take it as a no-op.
bool SetModemLine(int fd, int line, bool on)
{
    if (::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0)
        return true;
    return errno == EINVAL || errno == ENOTTY;
}

int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Waits for `events` on fd until the deadline (none: forever). 1 ready, 0 time-out, -1 error
// (errno set), 2 the other end hung up.
int WaitFor(int fd, short events, bool hasDeadline, Clock::time_point deadline)
{
    for (;;) {
        pollfd p {fd, events, 0};
        const int n = ::poll(&p, 1, hasDeadline ? RemainingMs(deadline) : -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            return 0;
        return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) ? 2 : 1;
    }
}

class CommPort : public tv::KernelObject {
public:
    CommPort(int fd, QString port, bool overlapped) : m_fd(fd), m_port(std::move(port)), m_overlapped(overlapped)
    {
        m_dcb = DefaultDcb();
    }
    ~CommPort() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    BOOL Read(void* buffer, DWORD count, DWORD* done) override;
    BOOL Write(const void* buffer, DWORD count, DWORD* done) override;
    BOOL Flush() override { return ::tcdrain(m_fd) == 0 || errno == EINVAL || Fail(errno); }

    BOOL Fail(int err) const
    {
        tv::SetLastErrorFromErrno(err);
        return FALSE;
    }
    DWORD Pending() const
    {
        int n = 0;
        return ::ioctl(m_fd, FIONREAD, &n) == 0 && n > 0 ? static_cast<DWORD>(n) : 0;
    }
    DWORD Unsent() const
    {
        int n = 0;
        return ::ioctl(m_fd, TIOCOUTQ, &n) == 0 && n > 0 ? static_cast<DWORD>(n) : 0;
    }

    int m_fd;
    QString m_port;
    bool m_overlapped;
    DCB m_dcb;
    COMMTIMEOUTS m_timeouts {};
    DWORD m_mask = 0;
    DWORD m_inQueue = 4096;
    DWORD m_outQueue = 4096;
};

BOOL CommPort::Read(void* buffer, DWORD count, DWORD* done)
{
    DWORD total = 0;
    *done = 0;
    const COMMTIMEOUTS& t = m_timeouts;
    const bool immediate = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
                           t.ReadTotalTimeoutConstant == 0;
    const bool firstByteWait = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
                               t.ReadTotalTimeoutConstant > 0 && t.ReadTotalTimeoutConstant < MAXDWORD;
    const auto start = Clock::now();
    const unsigned long long totalMs =
        firstByteWait ? t.ReadTotalTimeoutConstant
                      : static_cast<unsigned long long>(t.ReadTotalTimeoutMultiplier) * count + t.ReadTotalTimeoutConstant;
    const bool hasTotal = firstByteWait || (!immediate && totalMs > 0);
    const auto totalDeadline = start + std::chrono::milliseconds(totalMs);
    auto* out = static_cast<char*>(buffer);
    while (total < count) {
        const ssize_t n = ::read(m_fd, out + total, count - total);
        if (n > 0) {
            total += static_cast<DWORD>(n);
            if (firstByteWait)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            *done = total;
            return Fail(errno);
        }
        if (n == 0 && total == 0 && immediate)
            break;
        if (immediate || (total > 0 && t.ReadIntervalTimeout == MAXDWORD))
            break;
        bool hasDeadline = hasTotal;
        auto deadline = totalDeadline;
        if (total > 0 && t.ReadIntervalTimeout > 0) {
            const auto gap = Clock::now() + std::chrono::milliseconds(t.ReadIntervalTimeout);
            if (!hasDeadline || gap < deadline)
                deadline = gap;
            hasDeadline = true;
        }
        const int ready = WaitFor(m_fd, POLLIN, hasDeadline, deadline);
        if (ready < 0 || ready == 2) {
            // A line whose other end hung up has nothing more to give: the read fails.
            *done = total;
            return Fail(ready < 0 ? errno : EIO);
        }
        if (ready == 0)
            break;
    }
    *done = total;
    return TRUE;
}

BOOL CommPort::Write(const void* buffer, DWORD count, DWORD* done)
{
    DWORD total = 0;
    *done = 0;
    const COMMTIMEOUTS& t = m_timeouts;
    const unsigned long long totalMs =
        static_cast<unsigned long long>(t.WriteTotalTimeoutMultiplier) * count + t.WriteTotalTimeoutConstant;
    const auto deadline = Clock::now() + std::chrono::milliseconds(totalMs);
    const auto* in = static_cast<const char*>(buffer);
    while (total < count) {
        const ssize_t n = ::write(m_fd, in + total, count - total);
        if (n > 0) {
            total += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            *done = total;
            return Fail(errno);
        }
        const int ready = WaitFor(m_fd, POLLOUT, totalMs > 0, deadline);
        if (ready < 0 || ready == 2) {
            *done = total;
            return Fail(ready < 0 ? errno : EIO);
        }
        if (ready == 0)
            break; // a write time-out is no failure: done says how much went out
    }
    *done = total;
    return TRUE;
}

std::shared_ptr<CommPort> PortOf(HANDLE handle)
{
    auto port = tv::ObjectFromHandleAs<CommPort>(handle);
    if (!port)
        ::SetLastError(ERROR_INVALID_HANDLE);
    return port;
}

BOOL ApplyState(CommPort& port, const DCB& dcb)
{
    termios tio {};
    if (::tcgetattr(port.m_fd, &tio) != 0)
        return port.Fail(errno);
    if (!TermiosFromDcb(dcb, &tio)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (::tcsetattr(port.m_fd, TCSANOW, &tio) != 0)
        return port.Fail(errno);
    if (dcb.fDtrControl != DTR_CONTROL_HANDSHAKE)
        SetModemLine(port.m_fd, TIOCM_DTR, dcb.fDtrControl == DTR_CONTROL_ENABLE);
    if (dcb.fRtsControl == RTS_CONTROL_ENABLE || dcb.fRtsControl == RTS_CONTROL_DISABLE)
        SetModemLine(port.m_fd, TIOCM_RTS, dcb.fRtsControl == RTS_CONTROL_ENABLE);
    port.m_dcb = dcb;
    port.m_dcb.DCBlength = sizeof(DCB);
    return TRUE;
}

QString PortNameOf(LPCWSTR name)
{
    return name ? tv::PortName(QString::fromUtf16(name)) : QString();
}

bool PortHasDevice(const QString& port)
{
    const QString file = tv::CommDeviceFile(port);
    return !file.isEmpty() && QFile::exists(file);
}

} // namespace

QString tv::CommDeviceFile(const QString& name)
{
    const QString port = tv::PortName(name);
    if (!port.startsWith(u"COM"))
        return {};
    return tv::PortTarget(port);
}

HANDLE CreateCommFile(const QString& name, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    const QString port = tv::PortName(name);
    if (share != 0 || disposition != OPEN_EXISTING) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const QString file = tv::CommDeviceFile(name);
    if (file.isEmpty()) {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    int mode = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    mode |= (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    const int fd = ::open(QFile::encodeName(file).constData(), mode);
    if (fd < 0) {
        ::SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : tv::ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto object = std::make_shared<CommPort>(fd, port, (flags & FILE_FLAG_OVERLAPPED) != 0);
    // The port starts raw with the settings of its default configuration.
    DCB dcb = DefaultDcb();
    {
        std::lock_guard guard(Defaults().lock);
        const auto it = Defaults().byPort.find(port);
        if (it != Defaults().byPort.end())
            dcb = it->second;
    }
    if (!ApplyState(*object, dcb))
        return INVALID_HANDLE_VALUE;
    return tv::MakeHandle(object);
}

BOOL GetCommState(HANDLE handle, LPDCB dcb)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    *dcb = port->m_dcb;
    return TRUE;
}

BOOL SetCommState(HANDLE handle, LPDCB dcb)
{
    const auto port = PortOf(handle);
    return port ? ApplyState(*port, *dcb) : FALSE;
}

BOOL GetCommTimeouts(HANDLE handle, LPCOMMTIMEOUTS timeouts)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    *timeouts = port->m_timeouts;
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE handle, LPCOMMTIMEOUTS timeouts)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    port->m_timeouts = *timeouts;
    return TRUE;
}

namespace {

void FillConfig(LPCOMMCONFIG config, const DCB& dcb)
{
    std::memset(config, 0, sizeof(COMMCONFIG));
    config->dwSize = sizeof(COMMCONFIG);
    config->wVersion = 1;
    config->dcb = dcb;
    config->dwProviderSubType = PST_RS232;
}

bool ConfigFits(LPDWORD size)
{
    if (size && *size >= sizeof(COMMCONFIG))
        return true;
    if (size)
        *size = sizeof(COMMCONFIG);
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
}

} // namespace

BOOL GetCommConfig(HANDLE handle, LPCOMMCONFIG config, LPDWORD size)
{
    const auto port = PortOf(handle);
    if (!port || !ConfigFits(size))
        return FALSE;
    FillConfig(config, port->m_dcb);
    *size = sizeof(COMMCONFIG);
    return TRUE;
}

BOOL SetCommConfig(HANDLE handle, LPCOMMCONFIG config, DWORD size)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    if (size < sizeof(COMMCONFIG)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ApplyState(*port, config->dcb);
}

BOOL GetDefaultCommConfig(LPCWSTR name, LPCOMMCONFIG config, LPDWORD size)
{
    const QString port = PortNameOf(name);
    if (!ConfigFits(size))
        return FALSE;
    if (!PortHasDevice(port)) {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    DCB dcb = DefaultDcb();
    {
        std::lock_guard guard(Defaults().lock);
        const auto it = Defaults().byPort.find(port);
        if (it != Defaults().byPort.end())
            dcb = it->second;
    }
    FillConfig(config, dcb);
    *size = sizeof(COMMCONFIG);
    return TRUE;
}

BOOL SetDefaultCommConfig(LPCWSTR name, LPCOMMCONFIG config, DWORD size)
{
    const QString port = PortNameOf(name);
    if (!port.startsWith(u"COM") || size < sizeof(COMMCONFIG)) {
        ::SetLastError(port.startsWith(u"COM") ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    termios probe {};
    if (!TermiosFromDcb(config->dcb, &probe)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(Defaults().lock);
    Defaults().byPort[port] = config->dcb;
    return TRUE;
}

BOOL GetCommProperties(HANDLE handle, LPCOMMPROP properties)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    std::memset(properties, 0, sizeof(COMMPROP));
    properties->wPacketLength = sizeof(COMMPROP);
    properties->wPacketVersion = 2;
    properties->dwServiceMask = 1; // SP_SERIALCOMM
    properties->dwMaxBaud = 0x10000000; // BAUD_USER
    properties->dwProvSubType = PST_RS232;
    properties->dwCurrentTxQueue = port->m_outQueue;
    properties->dwCurrentRxQueue = port->m_inQueue;
    properties->wSettableData = 0x000F;       // 5 to 8 data bits
    properties->wSettableStopParity = 0x1F07; // one, one and a half, two; all parities
    return TRUE;
}

BOOL SetupComm(HANDLE handle, DWORD inQueue, DWORD outQueue)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    port->m_inQueue = inQueue;
    port->m_outQueue = outQueue;
    return TRUE;
}

BOOL ClearCommError(HANDLE handle, LPDWORD errors, LPCOMSTAT status)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    if (errors)
        *errors = 0;
    if (status) {
        std::memset(status, 0, sizeof(COMSTAT));
        status->cbInQue = port->Pending();
        status->cbOutQue = port->Unsent();
    }
    return TRUE;
}

BOOL GetCommModemStatus(HANDLE handle, LPDWORD modemStatus)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    int lines = 0;
    *modemStatus = 0;
    if (::ioctl(port->m_fd, TIOCMGET, &lines) != 0)
        return TRUE; // no modem lines: all off
    if (lines & TIOCM_CTS)
        *modemStatus |= MS_CTS_ON;
    if (lines & TIOCM_DSR)
        *modemStatus |= MS_DSR_ON;
    if (lines & TIOCM_RI)
        *modemStatus |= MS_RING_ON;
    if (lines & TIOCM_CD)
        *modemStatus |= MS_RLSD_ON;
    return TRUE;
}

BOOL EscapeCommFunction(HANDLE handle, DWORD function)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    const int fd = port->m_fd;
    switch (function) {
    case SETDTR: return SetModemLine(fd, TIOCM_DTR, true) || port->Fail(errno);
    case CLRDTR: return SetModemLine(fd, TIOCM_DTR, false) || port->Fail(errno);
    case SETRTS: return SetModemLine(fd, TIOCM_RTS, true) || port->Fail(errno);
    case CLRRTS: return SetModemLine(fd, TIOCM_RTS, false) || port->Fail(errno);
    case SETXON: return ::tcflow(fd, TCOON) == 0 || errno == EINVAL || port->Fail(errno);
    case SETXOFF: return ::tcflow(fd, TCOOFF) == 0 || errno == EINVAL || port->Fail(errno);
    case SETBREAK: return ::ioctl(fd, TIOCSBRK) == 0 || errno == EINVAL || errno == ENOTTY || port->Fail(errno);
    case CLRBREAK: return ::ioctl(fd, TIOCCBRK) == 0 || errno == EINVAL || errno == ENOTTY || port->Fail(errno);
    case RESETDEV: return TRUE;
    default: break;
    }
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL SetCommBreak(HANDLE handle) { return EscapeCommFunction(handle, SETBREAK); }
BOOL ClearCommBreak(HANDLE handle) { return EscapeCommFunction(handle, CLRBREAK); }

BOOL PurgeComm(HANDLE handle, DWORD flags)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    const bool in = flags & (PURGE_RXCLEAR | PURGE_RXABORT);
    const bool out = flags & (PURGE_TXCLEAR | PURGE_TXABORT);
    if (!in && !out)
        return TRUE;
    const int which = in && out ? TCIOFLUSH : (in ? TCIFLUSH : TCOFLUSH);
    return ::tcflush(port->m_fd, which) == 0 || port->Fail(errno);
}

BOOL SetCommMask(HANDLE handle, DWORD mask)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    port->m_mask = mask;
    return TRUE;
}

BOOL GetCommMask(HANDLE handle, LPDWORD mask)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    *mask = port->m_mask;
    return TRUE;
}

BOOL WaitCommEvent(HANDLE handle, LPDWORD event, LPOVERLAPPED overlapped)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    *event = 0;
    if (!(port->m_mask & (EV_RXCHAR | EV_TXEMPTY))) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (;;) {
        if ((port->m_mask & EV_TXEMPTY) && port->Unsent() == 0)
            *event |= EV_TXEMPTY;
        if ((port->m_mask & EV_RXCHAR) && port->Pending() > 0)
            *event |= EV_RXCHAR;
        if (*event)
            break;
        const int ready = WaitFor(port->m_fd, POLLIN, true, Clock::now() + std::chrono::milliseconds(50));
        if (ready < 0 || ready == 2)
            return port->Fail(ready < 0 ? errno : EIO);
    }
    if (overlapped) {
        overlapped->Internal = 0;
        overlapped->InternalHigh = 0;
    }
    return TRUE;
}

BOOL TransmitCommChar(HANDLE handle, char ch)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    DWORD done = 0;
    return port->Write(&ch, 1, &done) && done == 1 ? TRUE : FALSE;
}

BOOL GetOverlappedResult(HANDLE handle, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL)
{
    const auto port = PortOf(handle);
    if (!port)
        return FALSE;
    *transferred = static_cast<DWORD>(overlapped->InternalHigh);
    if (overlapped->Internal != 0) {
        ::SetLastError(static_cast<DWORD>(overlapped->Internal));
        return FALSE;
    }
    return TRUE;
}

BOOL ReadFileEx(HANDLE handle, LPVOID buffer, DWORD count, LPOVERLAPPED overlapped,
                LPOVERLAPPED_COMPLETION_ROUTINE routine)
{
    DWORD done = 0;
    const BOOL ok = ReadFile(handle, buffer, count, &done, overlapped);
    if (ok && routine)
        routine(0, done, overlapped);
    return ok;
}

BOOL WriteFileEx(HANDLE handle, LPCVOID buffer, DWORD count, LPOVERLAPPED overlapped,
                 LPOVERLAPPED_COMPLETION_ROUTINE routine)
{
    DWORD done = 0;
    const BOOL ok = WriteFile(handle, buffer, count, &done, overlapped);
    if (ok && routine)
        routine(0, done, overlapped);
    return ok;
}

BOOL CancelIo(HANDLE handle)
{
    return PortOf(handle) ? TRUE : FALSE;
}
