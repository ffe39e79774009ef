// OLE dates: DATE values (days since 1899-12-30 as a double), the conversions between them and
// SYSTEMTIME, the OLE date parser, and COleDateTime / COleDateTimeSpan over them.
//
// Invariants:
//  1. A DATE's integer part counts days from 1899-12-30 and its fraction is the time of day;
//     before the epoch the integer part is negative and the fraction still counts forward
//     (-1.25 is 1899-12-29 06:00), so DATEs are not continuous below 0: arithmetic goes
//     through the linear value (DoubleFromDate / DateFromDouble).
//  2. Valid DATEs lie from 0100-01-01 (-657434) to 9999-12-31 23:59:59 (2958465.99999...);
//     conversions resolve to the second, rounding to the nearest one.
//  3. COleDateTime has a status: valid, invalid (failed conversion or range) or null (no
//     value); members that read parts return -1 (AFX_OLE_DATETIME_ERROR) unless valid.
//  4. Parsing uses the user locale's date order, separators, month names and AM/PM
//     designators (Locale.h); the current time comes from the injectable clock (Clock.h).
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/Locale.h"
#include "platform/win32/WinTypes.h"

constexpr DWORD VAR_TIMEVALUEONLY = 0x00000001;
constexpr DWORD VAR_DATEVALUEONLY = 0x00000002;
#ifndef DISP_E_TYPEMISMATCH
#define DISP_E_TYPEMISMATCH (static_cast<HRESULT>(0x80020005u))
#endif
#ifndef DISP_E_OVERFLOW
#define DISP_E_OVERFLOW (static_cast<HRESULT>(0x8002000Au))
#endif
constexpr int AFX_OLE_DATETIME_ERROR = -1;

// Windows' conversions. SystemTimeToVariantTime fails (FALSE) for a month outside 1..12, a
// day above 31, a time field out of range or a year above 9999; a day past the month's end
// rolls into the next month and day 0 is the last day of the previous month, as on Windows.
// Years 0..29 are 2000..2029 and 30..99 are 1930..1999. Milliseconds are ignored.
INT SystemTimeToVariantTime(const SYSTEMTIME* systemTime, DATE* variantTime);
// FALSE outside the valid range (then `systemTime` is unchanged); fills the day of the week and
// sets milliseconds to 0.
INT VariantTimeToSystemTime(DATE variantTime, SYSTEMTIME* systemTime);
// The OLE date parser (see tv::ParseOleDate).
HRESULT VarDateFromStr(LPCWSTR text, LCID locale, ULONG flags, DATE* result);

namespace tv {
// DATE <-> the linear day count used for arithmetic and ordering.
double DoubleFromDate(DATE date);
DATE DateFromDouble(double value);
// Parses a date and/or time as the OLE date parser does in the profile's locale: numbers
// separated by the date separator, '/', '-', '.', ',' or blanks; times as h:mm[:ss] with an
// optional AM/PM designator; month names (the profile's and English, any case, accents
// ignored). Three date numbers take the locale's order, falling back to month-day-year or
// day-month-year when the locale's order gives no valid date, and to year-month-day when the
// first is a year; two numbers are a day and a month of the current year (or a month and a
// year). A text with only a time gives that time on 1899-12-30. Returns S_OK, or
// DISP_E_TYPEMISMATCH for a text that is no date (empty, unknown words, impossible days) and
// DISP_E_OVERFLOW for a year beyond 9999.
HRESULT ParseOleDate(const QString& text, DWORD flags, const LocaleProfile& profile, DATE& result);
// The date written by strftime codes in the "C" locale, as the C runtime's strftime writes them
// (%a %A %b %B %c %d %H %I %j %m %M %p %S %U %w %W %x %X %y %Y %z %Z %%, with '#' removing
// leading zeros and giving the long forms of %c and %x). FALSE (and `out` unspecified) for a
// code the runtime rejects or a date that is not valid. CTime and COleDateTime format with it.
bool FormatStrftime(const SYSTEMTIME& st, const QString& format, QString& out);
// The date as VarBstrFromDate writes it in the profile: short date and time, the date alone
// when the time is midnight, the time alone on 1899-12-30 (flags VAR_DATEVALUEONLY and
// VAR_TIMEVALUEONLY restrict it). Empty for an invalid DATE.
QString FormatOleDate(DATE date, DWORD flags, const LocaleProfile& profile);
} // namespace tv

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
