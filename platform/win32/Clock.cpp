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
