#include "platform/win32/Clock.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QThread>

namespace tv {
namespace {
QMutex g_clockMutex;
std::function<QDateTime()>& source()
{
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime LocalNow()
{
    QMutexLocker lock(&g_clockMutex);
    if (source())
        return source()();
    return QDateTime::currentDateTime();
}

void SetClockSource(std::function<QDateTime()> s)
{
    QMutexLocker lock(&g_clockMutex);
    source() = std::move(s);
}

SYSTEMTIME ToSystemTime(const QDateTime& dt)
{
    SYSTEMTIME st{};
    if (!dt.isValid())
        return st;
    const QDate d = dt.date();
    const QTime t = dt.time();
    st.wYear = static_cast<WORD>(d.year());
    st.wMonth = static_cast<WORD>(d.month());
    st.wDay = static_cast<WORD>(d.day());
    st.wDayOfWeek = static_cast<WORD>(d.dayOfWeek() % 7);
    st.wHour = static_cast<WORD>(t.hour());
    st.wMinute = static_cast<WORD>(t.minute());
    st.wSecond = static_cast<WORD>(t.second());
    st.wMilliseconds = static_cast<WORD>(t.msec());
    return st;
}

QDateTime FromSystemTime(const SYSTEMTIME& st)
{
    const QDate d(st.wYear, st.wMonth, st.wDay);
    const QTime t(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t);
}

} // namespace tv

void GetLocalTime(SYSTEMTIME* st)
{
    if (st)
        *st = tv::ToSystemTime(tv::LocalNow());
}

ULONGLONG GetTickCount64()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<ULONGLONG>(timer.elapsed());
}

DWORD GetTickCount()
{
    return static_cast<DWORD>(GetTickCount64());
}

void Sleep(DWORD milliseconds)
{
    QThread::msleep(milliseconds);
}

namespace {

constexpr qint64 kJulianDay1601 = 2305814; // 1601-01-01
constexpr ULONGLONG kTicksPerSecond = 10000000ull;
constexpr ULONGLONG kTicksPerDay = 86400ull * kTicksPerSecond;

ULONGLONG ticks(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME fileTime(ULONGLONG t)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(t & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
    return ft;
}

// The zone's offset from UTC now, in 100 ns ticks.
long long localOffsetTicks()
{
    return static_cast<long long>(QDateTime::currentDateTime().offsetFromUtc()) * static_cast<long long>(kTicksPerSecond);
}

} // namespace

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft)
{
    if (!st || !ft)
        return FALSE;
    if (st->wYear < 1601 || st->wYear > 30827 || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59
        || st->wMilliseconds > 999)
        return FALSE;
    const QDate d(st->wYear, st->wMonth, st->wDay);
    if (!d.isValid())
        return FALSE;
    const auto days = static_cast<ULONGLONG>(d.toJulianDay() - kJulianDay1601);
    const ULONGLONG seconds = st->wHour * 3600ull + st->wMinute * 60ull + st->wSecond;
    *ft = fileTime(days * kTicksPerDay + seconds * kTicksPerSecond + st->wMilliseconds * 10000ull);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st)
{
    if (!ft || !st)
        return FALSE;
    const ULONGLONG t = ticks(*ft);
    if (t >= 0x8000000000000000ull)
        return FALSE;
    const QDate d = QDate::fromJulianDay(kJulianDay1601 + static_cast<qint64>(t / kTicksPerDay));
    const ULONGLONG inDay = t % kTicksPerDay;
    st->wYear = static_cast<WORD>(d.year());
    st->wMonth = static_cast<WORD>(d.month());
    st->wDay = static_cast<WORD>(d.day());
    st->wDayOfWeek = static_cast<WORD>(d.dayOfWeek() % 7);
    st->wHour = static_cast<WORD>(inDay / (3600 * kTicksPerSecond));
    st->wMinute = static_cast<WORD>(inDay / (60 * kTicksPerSecond) % 60);
    st->wSecond = static_cast<WORD>(inDay / kTicksPerSecond % 60);
    st->wMilliseconds = static_cast<WORD>(inDay / 10000 % 1000);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local)
{
    if (!utc || !local)
        return FALSE;
    *local = fileTime(ticks(*utc) + static_cast<ULONGLONG>(localOffsetTicks()));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc)
{
    if (!local || !utc)
        return FALSE;
    *utc = fileTime(ticks(*local) - static_cast<ULONGLONG>(localOffsetTicks()));
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    const ULONGLONG x = ticks(*a);
    const ULONGLONG y = ticks(*b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void GetSystemTime(SYSTEMTIME* st)
{
    if (st)
        *st = tv::ToSystemTime(tv::LocalNow().toUTC());
}

void GetSystemTimeAsFileTime(FILETIME* ft)
{
    if (!ft)
        return;
    SYSTEMTIME st;
    GetSystemTime(&st);
    SystemTimeToFileTime(&st, ft);
}
