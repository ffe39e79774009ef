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
// Milliseconds since the process's first call, wrapping at 2^32 as on Windows.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD milliseconds);
