// Process, thread, computer and user identity; interlocked operations.
#include "platform/win32/System.h"

#include "platform/win32/Error.h"

#include <QtCore/QSysInfo>

#include <cstring>
#include <mutex>
#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::mutex g_hostLock;
QString g_hostOverride;

// Copies `text` and its terminator into `buffer`.
void CopyOut(const QString& text, LPTSTR buffer)
{
    std::memcpy(buffer, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
    buffer[text.size()] = 0;
}

} // namespace

DWORD GetCurrentThreadId()
{
    thread_local const DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

namespace tv {

void SetHostNameForTests(const QString& hostName)
{
    std::lock_guard guard(g_hostLock);
    g_hostOverride = hostName;
}

QString ComputerName()
{
    QString host;
    {
        std::lock_guard guard(g_hostLock);
        host = g_hostOverride;
    }
    if (host.isEmpty())
        host = QSysInfo::machineHostName();
    const qsizetype dot = host.indexOf(u'.');
    if (dot >= 0)
        host.truncate(dot);
    host.truncate(MAX_COMPUTERNAME_LENGTH);
    for (QChar& c : host)
        c = c.toUpper();
    return host;
}

QString UserName()
{
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    const QString env = qEnvironmentVariable("USER");
    return env.isEmpty() ? QString::number(::geteuid()) : env;
}

} // namespace tv

namespace {

// Copies `name` for GetComputerName/GetUserName: `size` in characters; on success it becomes
// the length (with the terminator when `sizeWithTerminator`); too small: `tooSmall` and the size
// needed with the terminator.
BOOL CopyName(const QString& name, LPTSTR buffer, LPDWORD size, DWORD tooSmall, bool sizeWithTerminator)
{
    if (!buffer || !size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto needed = static_cast<DWORD>(name.size() + 1);
    if (*size < needed) {
        *size = needed;
        SetLastError(tooSmall);
        return FALSE;
    }
    CopyOut(name, buffer);
    *size = sizeWithTerminator ? needed : needed - 1;
    return TRUE;
}

} // namespace

BOOL GetComputerName(LPTSTR buffer, LPDWORD size)
{
    return CopyName(tv::ComputerName(), buffer, size, ERROR_BUFFER_OVERFLOW, false);
}

BOOL GetUserName(LPTSTR buffer, LPDWORD size)
{
    return CopyName(tv::UserName(), buffer, size, ERROR_INSUFFICIENT_BUFFER, true);
}

LONG InterlockedIncrement(LONG volatile* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand)
{
    __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
LONG InterlockedExchangeAdd(LONG volatile* addend, LONG value)
{
    return __atomic_fetch_add(addend, value, __ATOMIC_SEQ_CST);
}
