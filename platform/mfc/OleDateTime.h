// COleDateTime and COleDateTimeSpan: MFC's date classes over OLE DATE values (the conversions,
// the parser and the date texts are in platform/mfc/OleDateTime.h).
//
// Invariants:
//  1. COleDateTime has a status: valid, invalid (failed conversion or range) or null (no
//     value); members that read parts return -1 (AFX_OLE_DATETIME_ERROR) unless valid.
//  2. Values outside the valid DATE range are invalid; arithmetic goes through the linear day
//     count, so it is continuous across the epoch.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/OleDateTime.h"

constexpr int AFX_OLE_DATETIME_ERROR = -1;

class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() = default;
    COleDateTimeSpan(double spanDays) : m_span(spanDays) {}
    COleDateTimeSpan(LONG days, int hours, int minutes, int seconds) { SetDateTimeSpan(days, hours, minutes, seconds); }

    DateTimeSpanStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeSpanStatus status) { m_status = status; }
    void SetDateTimeSpan(LONG days, int hours, int minutes, int seconds);

    double GetTotalDays() const { return m_span; }
    double GetTotalHours() const { return m_span * 24.0; }
    double GetTotalMinutes() const { return m_span * 24.0 * 60.0; }
    double GetTotalSeconds() const { return m_span * 24.0 * 60.0 * 60.0; }
    // The parts of the span, rounded to the second; negative spans give negative parts.
    LONG GetDays() const;
    LONG GetHours() const;
    LONG GetMinutes() const;
    LONG GetSeconds() const;
    operator double() const { return m_span; }

    COleDateTimeSpan operator+(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-(const COleDateTimeSpan& other) const;
    COleDateTimeSpan& operator+=(const COleDateTimeSpan& other) { return *this = *this + other; }
    COleDateTimeSpan& operator-=(const COleDateTimeSpan& other) { return *this = *this - other; }
    COleDateTimeSpan operator-() const { return COleDateTimeSpan(-m_span, m_status); }
    bool operator==(const COleDateTimeSpan& o) const { return m_status == o.m_status && m_span == o.m_span; }
    bool operator!=(const COleDateTimeSpan& o) const { return !(*this == o); }
    bool operator<(const COleDateTimeSpan& o) const { return m_span < o.m_span; }
    bool operator>(const COleDateTimeSpan& o) const { return m_span > o.m_span; }
    bool operator<=(const COleDateTimeSpan& o) const { return m_span <= o.m_span; }
    bool operator>=(const COleDateTimeSpan& o) const { return m_span >= o.m_span; }

    // strftime-style with %D (days), %H, %M, %S and %%; empty for a null span, the
    // "Invalid DateTimeSpan" text for an invalid one.
    CString Format(const CString& format) const;

    double m_span = 0.0;
    DateTimeSpanStatus m_status = valid;

private:
    COleDateTimeSpan(double span, DateTimeSpanStatus status) : m_span(span), m_status(status) {}
};

class COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(DATE date) : m_dt(date) {}
    COleDateTime(const SYSTEMTIME& st);
    // A file time (UTC) as local time.
    COleDateTime(const FILETIME& ft);
    COleDateTime(int year, int month, int day, int hour, int minute, int second)
    {
        SetDateTime(year, month, day, hour, minute, second);
    }
    COleDateTime& operator=(DATE date);
    COleDateTime& operator=(const SYSTEMTIME& st);
    COleDateTime& operator=(const FILETIME& ft);

    // Now, from the injectable clock, to the second.
    static COleDateTime GetCurrentTime();

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    // FALSE unless valid; otherwise the fields with the day of the week, milliseconds 0.
    BOOL GetAsSystemTime(SYSTEMTIME& st) const;
    operator DATE() const { return m_dt; }

    // -1 unless valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday .. 7 = Saturday
    int GetDayOfYear() const; // 1 = 1 January

    // 0 (valid) on success, 1 (invalid) when the fields name no date/time (the value is then
    // whatever the conversion left; the status says invalid).
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }

    // Parses with the OLE date parser in the user locale; FALSE (invalid status, value 0, or
    // -1 for an overflow) when the text is no date. A null text counts as empty.
    bool ParseDateTime(const CString& text, DWORD flags = 0, LCID locale = LANG_USER_DEFAULT);
    bool ParseDateTime(const char16_t* text, DWORD flags = 0, LCID locale = LANG_USER_DEFAULT);
    bool ParseDateTime(const char* text, DWORD flags = 0, LCID locale = LANG_USER_DEFAULT);

    // strftime codes in the "C" locale (%d %m %Y %y %H %M %S %I %p %a %A %b %B %j %w %x %X
    // %c %U %W %z %Z %%, '#' removes leading zeros): empty for a null date and for a format
    // with a code the runtime rejects, "Invalid DateTime" for an invalid date.
    CString Format(const CString& format) const;
    CString Format(const char16_t* format) const { return Format(CString(format)); }
    CString Format(const char* format) const { return Format(CString(format)); }
    // As VarBstrFromDate in the user locale (tv::FormatOleDate). (DWORD and UINT are one type
    // here, so the framework's Format(UINT resource id) is not offered: load the format first.)
    CString Format(DWORD flags = 0, LCID locale = LANG_USER_DEFAULT) const;

    bool operator==(const COleDateTime& o) const { return m_status == o.m_status && m_dt == o.m_dt; }
    bool operator!=(const COleDateTime& o) const { return !(*this == o); }
    bool operator<(const COleDateTime& o) const;
    bool operator>(const COleDateTime& o) const { return o < *this; }
    bool operator<=(const COleDateTime& o) const { return !(o < *this); }
    bool operator>=(const COleDateTime& o) const { return !(*this < o); }

    // Null or invalid operands give a null or invalid result; a result outside the valid
    // range is invalid.
    COleDateTime operator+(const COleDateTimeSpan& span) const;
    COleDateTime operator-(const COleDateTimeSpan& span) const;
    COleDateTime& operator+=(const COleDateTimeSpan& span) { return *this = *this + span; }
    COleDateTime& operator-=(const COleDateTimeSpan& span) { return *this = *this - span; }
    COleDateTimeSpan operator-(const COleDateTime& other) const;

    DATE m_dt = 0.0;
    DateTimeStatus m_status = valid;

private:
    void CheckRange();
};
