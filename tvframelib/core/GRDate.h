// CGRDate: the library's date class. Dates travel as SYSTEMTIME values; the all-zero value
// is the empty date.
//
// Invariants:
//  1. The object keeps no date: it holds only the century flag of its display texts, a
//     stopwatch start and the database kind that chooses the date literal (captured from
//     CTVSession::m_nOleDBProvider when default-constructed).
//  2. Database date texts are 'yyyymmdd' ('yyyy-mm-dd' for the DB2 kinds 8 to 11), with
//     ' hh:mm:ss' and '.mmm' when asked for; they never depend on the user's locale.
//  3. Display texts, masks and the parsing of typed dates follow the user's locale, read from
//     the locale service on every call.
//  4. Every operation that produces or changes a date sets its day-of-week field (0 Sunday to
//     6 Saturday); DayOfWeek itself returns 1 Sunday to 7 Saturday.
//  5. No operation reports an error: an unreadable text gives the empty date, FALSE, an
//     invalid COleDateTime or the fields read so far, as each function says.
//
// Calendar arithmetic, weeks, differences, hours, Easter and the Greek holidays are in
// GRDateCalendar.cpp; conversions and texts in GRDate.cpp.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

class CStringList;
class COleDateTime;

class CGRDate {
public:
    // Greek public holidays, in the order GetHoliday tests them.
    enum Holiday {
        HolidayNone = -1,
        HolidayChristmas = 0,       // 25 December
        HolidayIndependence = 1,    // 25 March
        HolidayLabourDay = 2,       // 1 May
        HolidayAssumption = 3,      // 15 August
        HolidayEasterSunday = 4,    // Orthodox Easter Sunday
        HolidayEasterMonday = 5,    // Easter Sunday plus one day
        HolidayNewYear = 10,        // 1 January
        HolidayEpiphany = 11,       // 6 January
        HolidayOchi = 12,           // 28 October
        HolidayBoxingDay = 13,      // 26 December
        HolidayCleanMonday = 14     // Easter Sunday less 48 days
    };

    // Century flag 0; the database kind is CTVSession::m_nOleDBProvider at this moment.
    CGRDate();
    // Century flag 0; the given database kind (a CADOTypes::DBTypeEnum value).
    explicit CGRDate(int dbKind);
    CGRDate(const CGRDate&) = default;
    CGRDate& operator=(const CGRDate&) = default;
    virtual ~CGRDate();

    // Returns the previous flag. Nonzero: display texts show four-digit years.
    int SetCentury(int flag);
    int GetCentury() const { return m_nCentury; }
    int GetDbKind() const { return m_nDbKind; }

    // Stopwatch: StartTimer saves the millisecond tick; GetTimer is the seconds since then.
    void StartTimer();
    double GetTimer() const;

    // ---- The date value ---------------------------------------------------------------------
    static SYSTEMTIME InitSystemTime();
    // Now, local time, milliseconds 0; without withTime only the date (time fields 0).
    SYSTEMTIME GetCurDateTime(int withTime) const;
    static void MakeDate(SYSTEMTIME& date);
    static void MakeTime(SYSTEMTIME& date);
    static BOOL IsEmpty(const SYSTEMTIME& date);
    // TRUE when the text without the locale's date separators and white space is empty.
    static BOOL IsEmpty(const CString& text);

    // ---- Database texts and SQL literals -------------------------------------------------------
    // 'yyyymmdd' (or 'yyyy-mm-dd' for kinds 8 to 11), ' hh:mm:ss' with withTime, '.mmm' with
    // withTime and withMs.
    CString DateToAnsi(const SYSTEMTIME& date, int withTime, int withMs) const;
    // DateToAnsi's text in quotes; with slashForm "'yyyy/mm/dd[ hh:mm:ss[.mmm]]'" whatever the kind.
    CString SqlDate(const SYSTEMTIME& date, int withTime, int slashForm, int withMs) const;
    // The display text (no time) of a database date text; the empty date's display for "".
    CString AnsiToDate(const CString& text) const;
    // The date of 'yyyymmdd', 'yyyy-mm-dd' or 'yyyymmddhhmmss'; the empty date when the text
    // is empty or names no valid date.
    SYSTEMTIME AnsiToSysTime(const CString& text) const;

    // ---- Display texts --------------------------------------------------------------------------
    // The locale's date separator; empty when the query fails.
    static CString GetDateSeparator();
    // Writes the date by a mask of runs of d, M, y, H, m, s; the empty date shows blanks.
    CString Transform(const SYSTEMTIME& date, const CString& mask) const;
    // Reads a text by a mask; stops at the first separator that does not match and returns
    // the fields read so far (the day of week is set only when the whole mask was read).
    static SYSTEMTIME UnTransform(const CString& text, const CString& mask);
    // The date by the display mask, with a blank and the time by the time mask when withTime.
    CString DTOC(const SYSTEMTIME& date, int withTime) const;
    // The date and time of a text the user's locale reads; the empty date when it reads none.
    static SYSTEMTIME CTOD(const CString& text);
    // The date of a display text, missing fields from today; invalid when a separator of the
    // mask does not match or the date does not exist.
    COleDateTime GetDate(const CString& text) const;
    // Day, month and year of a text the user's locale reads; all 0 when it reads none.
    static void GetDayMonthYear(const CString& text, WORD& day, WORD& month, WORD& year);
    // Appends the runs of digits, each ended by any other character ('1//2' gives '1','','2').
    static void Date2Lst(const CString& text, CStringList& list);
    // TRUE when the text is a valid date in the locale's order of day, month and year.
    static BOOL ParseDate(const CString& text);
    BOOL IsValid(const CString& text, int allowEmpty) const;
    static BOOL IsValidDate(const CString& text, int allowEmpty);
    BOOL IsValidDate(const SYSTEMTIME& date, int allowEmpty) const;
    // An empty 'HH:MM' field: not exactly 5 characters once trimmed (fixedWidth), or empty or
    // a lone ':' (otherwise).
    static BOOL IsEmptyHour(const CString& text, int fixedWidth);
    // 'HH:MM' from '00:00' to '24:00' (or an empty field with allowEmpty).
    static BOOL IsValidHour(const CString& text, int allowEmpty, int fixedWidth);
    // Swatch Internet time "@nnn" of the time of day (seconds ignored).
    static CString Cnv2InternetTime(const SYSTEMTIME& time);
    // The same of an 'HH:MM' text (00:00 when the text is no valid hour).
    static CString Cnv2InternetTime(const CString& time);
    // -1, 0, 1 comparing the texts without regard to case.
    static int Compare(const CString& a, const CString& b);
    // Compares the dates only (the time of day is not compared).
    int Compare(const SYSTEMTIME& a, const SYSTEMTIME& b) const;

    // ---- Calendar ---------------------------------------------------------------------------------
    static BOOL IsDisekton(int year);
    // Days of the month (month taken modulo 13; 0 counts 31).
    static int DaysOfMonth(int year, int month);
    // Days of the month before (December for January).
    static int BeforeMonth(int year, int month);
    // 1 Sunday to 7 Saturday.
    static int DayOfWeek(int year, int month, int day);
    // The same, and stores it less 1 into the date's day-of-week field.
    static int DayOfWeek(SYSTEMTIME& date);
    // Day of the year, 1 to 366.
    static int JulDate(int year, int month, int day);
    static int JulDate(const SYSTEMTIME& date);

    // n days forward; with skip and kind both nonzero, weekend days of that kind and holidays
    // of that type are not counted.
    static void AddDay(WORD& year, WORD& month, WORD& day, UINT n, int skip, int kind);
    static void AddDay(SYSTEMTIME& date, UINT n, int skip, int kind);
    static void SubDay(WORD& year, WORD& month, WORD& day, UINT n);
    static void SubDay(SYSTEMTIME& date, UINT n);
    // n months forward; the last day of a month stays the last day of the target month.
    static void AddMonth(WORD& year, WORD& month, WORD& day, UINT n);
    static void AddMonth(SYSTEMTIME& date, UINT n);
    static void SubMonth(WORD& year, WORD& month, WORD& day, UINT n);
    static void SubMonth(SYSTEMTIME& date, UINT n);
    static void AddYear(WORD& year, WORD& month, WORD& day, UINT n);
    static void AddYear(SYSTEMTIME& date, UINT n);
    static void SubYear(WORD& year, WORD& month, WORD& day, UINT n);
    static void SubYear(SYSTEMTIME& date, UINT n);
    static SYSTEMTIME BOY(const SYSTEMTIME& date);
    static SYSTEMTIME EOY(const SYSTEMTIME& date);
    static SYSTEMTIME BOM(const SYSTEMTIME& date);
    static SYSTEMTIME EOM(const SYSTEMTIME& date);

    // Weeks: week 1 begins on the Monday of the week that holds 1 January when that is a
    // Monday to Thursday, else on the Monday after it.
    static SYSTEMTIME BeginOfWeek(int year, int week);
    static SYSTEMTIME EndOfWeek(int year, int week, int withWeekend);
    // weekday 1 Monday to 6 Saturday, 0 or 7 Sunday; any other value gives the Monday.
    static SYSTEMTIME DateOfWeek(int year, int week, int weekday);
    // FALSE for week numbers past the year's last week.
    static BOOL RangeOfWeek(int year, int week, SYSTEMTIME& from, SYSTEMTIME& to, int withWeekend);
    // 0 when the date lies in no week of the year.
    static int WeekOfDate(const SYSTEMTIME& date, int year);
    static int WeeksOfYear(int year);
    static void WeeksOfMonth(int year, int month, int& first, int& last);
    static void WeekRangeOfMonth(int year, int month, SYSTEMTIME& from, SYSTEMTIME& to);

    // Days from the earlier to the later date, both included, less weekend days and holidays.
    static int GetDays(const SYSTEMTIME& a, const SYSTEMTIME& b, int weekendKind, int holidayType);
    int GetDays(const CString& a, const CString& b, int weekendKind, int holidayType) const;
    // Whole months (mode 0) or months of other number than the later date's (mode nonzero).
    static int GetMonths(const SYSTEMTIME& a, const SYSTEMTIME& b, int mode);
    int GetMonths(const CString& a, const CString& b, int mode) const;
    static int GetYears(const SYSTEMTIME& a, const SYSTEMTIME& b, int mode);
    int GetYears(const CString& a, const CString& b, int mode) const;

    // 'HH:MM' of a time plus hours; with wrap, past midnight starts again at 00 ('24:00' stays).
    static CString AddHours(const SYSTEMTIME& time, double hours, int wrap);
    static CString AddHours(const CString& time, double hours, int wrap);
    // Hours from b to a (negative when b is later); the dates are not looked at.
    static double SubHours(const SYSTEMTIME& a, const SYSTEMTIME& b);
    static double SubHours(const CString& a, const CString& b);
    static CString DblToHours(double hours);

    // Orthodox Easter Sunday: day of April, or (result - 30) of May when above 30.
    static int Pasxa(int year);
    static void GetPasxa(SYSTEMTIME& date);
    static void GetKathDeyt(SYSTEMTIME& date);
    // The holiday code of the date, HolidayNone for none.
    static int GetHoliday(const SYSTEMTIME& date);
    // Moves the date to that holiday of its year; an unknown code leaves it.
    static void SetHoliday(int code, SYSTEMTIME& date);
    // Type 1 every holiday, 2 codes 0 to 5, 3 codes 10 to 14, others none.
    static BOOL IsExceptionHolidays(const SYSTEMTIME& date, int holidayType);
    // Kind 1 Saturday and Sunday, 2 Sunday only, others none; reads the day-of-week field.
    static BOOL IsExceptionWeekEnds(const SYSTEMTIME& date, int weekendKind);

protected:
    // The locale's short date format as "dd", "MM", "yy"/"yyyy" runs and its separators.
    CString GetDateMask() const;
    // The locale's time format as "HH", "mm", "ss" runs and its separators.
    CString GetTimeMask() const;

private:
    int m_nCentury = 0;
    int m_nTimerStart = 0;
    int m_nDbKind = 0;
};
