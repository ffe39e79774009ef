// CTime: a point in time in whole seconds since 1970 (UTC), shown in local time, as the
// framework's CTime. The current time comes from the layer's clock (tv::LocalNow), so tests
// that set the clock also set CTime::GetCurrentTime.
#pragma once

#include "platform/mfc/String.h"

using __time64_t = long long;

class CTime {
public:
    CTime() = default;
    CTime(__time64_t time) : m_time(time) {}
    // Local date and time; a date that does not exist gives 0 (1970-01-01 00:00:00 UTC).
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
    CTime(const SYSTEMTIME& st, int dst = -1);
    // A FILETIME is UTC.
    CTime(const FILETIME& ft, int dst = -1);

    static CTime GetCurrentTime();

    __time64_t GetTime() const { return m_time; }
    // Local-time parts; GetDayOfWeek is 1 (Sunday) to 7 (Saturday).
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;
    BOOL GetAsSystemTime(SYSTEMTIME& st) const;
    // The local time written by strftime codes in the "C" locale (see tv::FormatStrftime).
    // An empty string for a code the C runtime rejects (an unknown code, a lone '%').
    CString Format(const CString& format) const;

    friend bool operator==(CTime a, CTime b) { return a.m_time == b.m_time; }
    friend bool operator!=(CTime a, CTime b) { return a.m_time != b.m_time; }
    friend bool operator<(CTime a, CTime b) { return a.m_time < b.m_time; }
    friend bool operator>(CTime a, CTime b) { return a.m_time > b.m_time; }
    friend bool operator<=(CTime a, CTime b) { return a.m_time <= b.m_time; }
    friend bool operator>=(CTime a, CTime b) { return a.m_time >= b.m_time; }

private:
    __time64_t m_time = 0;
};
