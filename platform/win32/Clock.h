// The local clock, behind a seam that tests can set.
#pragma once

#include "platform/win32/WinTypes.h"

#include <QtCore/QDateTime>
#include <functional>

namespace tv {

// The current local date and time: the real clock unless a test installed a source.
QDateTime LocalNow();
// Installs a clock source; an empty function restores the real clock.
void SetClockSource(std::function<QDateTime()> source);

SYSTEMTIME ToSystemTime(const QDateTime& dt);
// An invalid QDateTime for a SYSTEMTIME that names no real date or time.
QDateTime FromSystemTime(const SYSTEMTIME& st);

} // namespace tv

void GetLocalTime(SYSTEMTIME* st);
// The current time in UTC (the clock's local time converted with the local zone).
void GetSystemTime(SYSTEMTIME* st);
void GetSystemTimeAsFileTime(FILETIME* ft);

// FILETIME (100 ns since 1601-01-01) <-> SYSTEMTIME, as Windows converts them: FALSE for a
// SYSTEMTIME that names no date (month, day, hour, minute, second or milliseconds out of
// range, a year before 1601 or after 30827) or a FILETIME at or above 2^63. The day of the
// week is ignored on the way in and filled on the way out.
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
// UTC <-> local with the zone's current offset from UTC, as Windows does (not the offset in
// force at that date).
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
// -1, 0 or 1 as the first time is earlier than, equal to or later than the second.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
// Milliseconds since the process's first call, wrapping at 2^32 as on Windows.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD milliseconds);
