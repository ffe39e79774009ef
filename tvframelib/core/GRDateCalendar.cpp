// CGRDate: calendar arithmetic of the Gregorian calendar, numbered weeks, date differences,
// clock-time sums, Orthodox Easter and the Greek public holidays.
#include "tvframelib/core/GRDate.h"

#include "tvframelib/core/CoreText.h"

#include <cmath>
#include <tuple>

namespace {

// A month number as the stepping functions take it: modulo 13, 0 becoming 1.
int StepMonth(int month)
{
    // Both 13 and 14 give 1, so a caller cannot count on 14 meaning February.
    const int m = month % 13;
    return m == 0 ? 1 : m;
}

// The tuple compares year first, then month, then day, so < on two keys is calendar order. Clock
// time and weekday take no part.
std::tuple<int, int, int> Key(const SYSTEMTIME& d)
{
    return {d.wYear, d.wMonth, d.wDay};
}

bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return Key(a) == Key(b);
}

SYSTEMTIME MakeDay(int year, int month, int day)
{
    // The fields are stored as given, without bringing them into range. The weekday is filled in
    // at once because IsExceptionWeekEnds reads it instead of working it out.
    SYSTEMTIME d = CGRDate::InitSystemTime();
    d.wYear = static_cast<WORD>(year);
    d.wMonth = static_cast<WORD>(month);
    d.wDay = static_cast<WORD>(day);
    CGRDate::DayOfWeek(d);
    return d;
}

// Brings month and day into the stepping functions' range: month modulo 13 (0 -> 1), a day
// beyond its month's length -> 1.
void Normalise(WORD& year, WORD& month, WORD& day)
{
    // The month must be settled first, since the day is checked against that month's length. 31
    // April becomes 1 April, not 30 April; CutDay is the variant that keeps the month's end.
    month = static_cast<WORD>(StepMonth(month));
    if (day > CGRDate::DaysOfMonth(year, month))
        day = 1;
}

// Shortens a day that the month does not have to the month's last day: 31 in February 2023 becomes
// 28.
void CutDay(WORD year, WORD month, WORD& day)
{
    const int days = CGRDate::DaysOfMonth(year, month);
    if (day > days)
        day = static_cast<WORD>(days);
}

// Returns a reference to one of the arguments. For equal days Earlier gives a and Later gives b,
// so the pair still covers both arguments.
const SYSTEMTIME& Earlier(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return Key(b) < Key(a) ? b : a;
}

const SYSTEMTIME& Later(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return Key(b) < Key(a) ? a : b;
}

// Steps from the earlier date towards the later one. Mode 0: the steps that end on or before
// the later date; otherwise the dates visited (the start included) whose unit number differs
// from the later date's.
int CountSteps(const SYSTEMTIME& a, const SYSTEMTIME& b, int mode, void (*step)(SYSTEMTIME&),
               WORD (*unit)(const SYSTEMTIME&))
{
    // A copy, because the loop steps it. From 15 January to 14 March by months, mode 0 counts the
    // step to 15 February and gives 1; another mode counts the visits to January and February and
    // gives 2.
    SYSTEMTIME day = Earlier(a, b);
    const SYSTEMTIME last = Later(a, b);
    int count = 0;
    for (;;) {
        if (mode && unit(day) != unit(last))
            ++count;
        // The year is a 16-bit WORD, so stepping past 65535 wraps to a small year. Without this
        // comparison the date would start again far below the later one and the loop would not
        // end.
        const WORD before = day.wYear;
        step(day);
        if (Key(last) < Key(day) || day.wYear < before)
            break; // past the later date, or past the last representable year
        if (!mode)
            ++count;
    }
    return count;
}

SYSTEMTIME Week1Monday(int year)
{
    SYSTEMTIME d = MakeDay(year, 1, 1);
    // Week 1 is the week that holds the year's first Thursday. 1 January 2020 is a Wednesday (4),
    // so 2 days come off and week 1 starts on 30 December 2019; 1 January 2021 is a Friday (6), so
    // 3 days are added and it starts on 4 January.
    const int dow = CGRDate::DayOfWeek(year, 1, 1); // 1 Sunday .. 7 Saturday
    if (dow >= 2 && dow <= 5) {
        CGRDate::SubDay(d, static_cast<UINT>(dow - 2));
    } else {
        const int ahead = dow == 1 ? 1 : 9 - dow; // Sunday +1, Friday +3, Saturday +2
        CGRDate::AddDay(d, static_cast<UINT>(ahead), 0, 0);
    }
    return d;
}

// Reads 'HH:MM' from a text of exactly 5 characters; 00:00 for any other text.
SYSTEMTIME HourText(const CString& text)
{
    SYSTEMTIME t = CGRDate::InitSystemTime();
    if (text.GetLength() != 5)
        return t;
    // The character at index 2 is skipped without a check, so any separator is accepted there.
    t.wHour = static_cast<WORD>(tv::core::Atoi(text.Left(2)));
    t.wMinute = static_cast<WORD>(tv::core::Atoi(text.Mid(3, 2)));
    return t;
}

} // namespace

// ---- Months and days of the week -------------------------------------------------------------

BOOL CGRDate::IsDisekton(int year)
{
    // Century years need a division by 400: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int CGRDate::DaysOfMonth(int year, int month)
{
    // Months 0 and 13 fall to the default of 31, which agrees with StepMonth turning both into
    // January.
    switch (month % 13) {
    case 2: return IsDisekton(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
    }
}

// Gives the length of the month before the given one: for March 2024 that is 29. January looks at
// December of the year before.
int CGRDate::BeforeMonth(int year, int month)
{
    const int m = month % 13;
    if (m == 0)
        return 31;
    return m == 1 ? DaysOfMonth(year - 1, 12) : DaysOfMonth(year, m - 1);
}

// Returns 1 for Sunday to 7 for Saturday. A day beyond the month's length, or a negative one, is
// taken as the 1st.
int CGRDate::DayOfWeek(int year, int month, int day)
{
    static const int monthCode[13] = {0, 1, 4, 4, 0, 2, 5, 0, 3, 6, 1, 4, 6};
    const int m = StepMonth(month);
    if (day < 0 || day > DaysOfMonth(year, m))
        day = 1;
    const int y = year - 1;
    // For 1 January 2020 the sum is 5 + 1 + 504 + 2020 + 1 - 20 - 1 = 2510, and 2510 % 7 = 4, a
    // Wednesday.
    int value = (y / 400 + monthCode[m] + y / 4 + year + day - y / 100 - 1) % 7;
    // The month codes are those of a common year, so dates after February in a leap year move on
    // by one. The remainder is at most 6, so the result stays within 7 and needs no second modulo.
    if (m > 2 && IsDisekton(year))
        value += 1;
    return value == 0 ? 7 : value;
}

int CGRDate::DayOfWeek(SYSTEMTIME& date)
{
    const int dow = DayOfWeek(date.wYear, date.wMonth, date.wDay);
    // The stored weekday is one lower than the returned one: the SYSTEMTIME field runs from 0 for
    // Sunday to 6 for Saturday. Mixing the two scales shifts every weekday test by a day.
    date.wDayOfWeek = static_cast<WORD>(dow - 1);
    return dow;
}

// The day's number within its year, found by adding the lengths of the months before it: 1 March
// 2024 gives 31 + 29 + 1 = 61. The day itself is not checked.
int CGRDate::JulDate(int year, int month, int day)
{
    const int m = StepMonth(month);
    int total = day;
    for (int k = 1; k < m; ++k)
        total += DaysOfMonth(year, k);
    return total;
}

int CGRDate::JulDate(const SYSTEMTIME& date)
{
    return JulDate(date.wYear, date.wMonth, date.wDay);
}

// ---- Stepping ------------------------------------------------------------------------------------

void CGRDate::AddDay(WORD& year, WORD& month, WORD& day, UINT n, int skip, int kind)
{
    Normalise(year, month, day);
    // The one kind value serves as both the weekend kind and the holiday type. Kind 1 skips
    // Saturdays, Sundays and all holidays, 2 skips Sundays and the first holiday group, 3 skips
    // the second holiday group alone.
    const bool skipping = skip && kind;
    UINT counted = 0;
    // With skipping on, the loop ends on a day that counts, so a Friday plus 1 with kind 1 gives
    // the next Monday unless that is a holiday. The starting day is not tested, and n = 0 merely
    // normalises the date.
    while (counted < n) {
        if (++day > DaysOfMonth(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        if (skipping) {
            const SYSTEMTIME reached = MakeDay(year, month, day);
            // GetHoliday itself calls AddDay to find Easter Monday, but with skip 0. That keeps
            // this test from calling itself again without end.
            if (IsExceptionWeekEnds(reached, kind) || IsExceptionHolidays(reached, kind))
                continue; // a weekend day or holiday does not count
        }
        ++counted;
    }
}

void CGRDate::AddDay(SYSTEMTIME& date, UINT n, int skip, int kind)
{
    AddDay(date.wYear, date.wMonth, date.wDay, n, skip, kind);
    // The stepping above touches year, month and day alone, so the weekday must be worked out
    // again before anyone reads it.
    DayOfWeek(date);
}

void CGRDate::SubDay(WORD& year, WORD& month, WORD& day, UINT n)
{
    Normalise(year, month, day);
    for (UINT i = 0; i < n; ++i) {
        if (day > 1) {
            --day;
            continue;
        }
        if (month > 1) {
            --month;
        } else {
            month = 12;
            --year;
        }
        // Set after month and year have moved, since the length needed is that of the month just
        // entered: 1 March 2024 less one day is 29 February.
        day = static_cast<WORD>(DaysOfMonth(year, month));
    }
}

void CGRDate::SubDay(SYSTEMTIME& date, UINT n)
{
    SubDay(date.wYear, date.wMonth, date.wDay, n);
    DayOfWeek(date);
}

void CGRDate::AddMonth(WORD& year, WORD& month, WORD& day, UINT n)
{
    Normalise(year, month, day);
    // Noted before stepping, because the cuts on the way would hide it. 31 January 2023 plus 2
    // months passes 28 February and still ends on 31 March.
    const bool lastDay = day == DaysOfMonth(year, month);
    for (UINT i = 0; i < n; ++i) {
        if (++month > 12) {
            month = 1;
            ++year;
        }
        // A cut is kept for the following steps: 30 January 2023 plus 2 months becomes 28
        // February, then 28 March.
        CutDay(year, month, day);
    }
    if (lastDay)
        day = static_cast<WORD>(DaysOfMonth(year, month));
}

void CGRDate::AddMonth(SYSTEMTIME& date, UINT n)
{
    AddMonth(date.wYear, date.wMonth, date.wDay, n);
    DayOfWeek(date);
}

void CGRDate::SubMonth(WORD& year, WORD& month, WORD& day, UINT n)
{
    Normalise(year, month, day);
    for (UINT i = 0; i < n; ++i) {
        // Normalise has made the month at least 1, so the unsigned value drops to 0 here and
        // cannot wrap.
        if (--month < 1) {
            month = 12;
            --year;
        }
        // The month's end is not restored as in AddMonth: 31 March 2023 less 2 months gives 28
        // January.
        CutDay(year, month, day);
    }
}

void CGRDate::SubMonth(SYSTEMTIME& date, UINT n)
{
    SubMonth(date.wYear, date.wMonth, date.wDay, n);
    DayOfWeek(date);
}

void CGRDate::AddYear(WORD& year, WORD& month, WORD& day, UINT n)
{
    Normalise(year, month, day);
    for (UINT i = 0; i < n; ++i) {
        ++year;
        // 29 February 2020 plus 4 years gives 28 February 2024, because the cut made in 2021
        // stays.
        CutDay(year, month, day);
    }
}

void CGRDate::AddYear(SYSTEMTIME& date, UINT n)
{
    AddYear(date.wYear, date.wMonth, date.wDay, n);
    DayOfWeek(date);
}

void CGRDate::SubYear(WORD& year, WORD& month, WORD& day, UINT n)
{
    // Follows the same year-by-year cutting as AddYear, so adding and then subtracting years need
    // not lead back to a 29 February.
    Normalise(year, month, day);
    for (UINT i = 0; i < n; ++i) {
        --year;
        CutDay(year, month, day);
    }
}

void CGRDate::SubYear(SYSTEMTIME& date, UINT n)
{
    SubYear(date.wYear, date.wMonth, date.wDay, n);
    DayOfWeek(date);
}

SYSTEMTIME CGRDate::BOY(const SYSTEMTIME& date)
{
    // A new date is built, so the clock time of the argument is not carried over; the same holds
    // for EOY, BOM and EOM.
    return MakeDay(date.wYear, 1, 1);
}

SYSTEMTIME CGRDate::EOY(const SYSTEMTIME& date)
{
    return MakeDay(date.wYear, 12, 31);
}

SYSTEMTIME CGRDate::BOM(const SYSTEMTIME& date)
{
    return MakeDay(date.wYear, date.wMonth, 1);
}

SYSTEMTIME CGRDate::EOM(const SYSTEMTIME& date)
{
    return MakeDay(date.wYear, date.wMonth, DaysOfMonth(date.wYear, date.wMonth));
}

// ---- Weeks -----------------------------------------------------------------------------------------

SYSTEMTIME CGRDate::BeginOfWeek(int year, int week)
{
    SYSTEMTIME monday = Week1Monday(year);
    // A week below 2 gives week 1, and a week past the end gives the year's last Monday.
    // RangeOfWeek and the loops built on it depend on this limit.
    for (int w = 2; w <= week; ++w) {
        SYSTEMTIME next = monday;
        AddDay(next, 7, 0, 0);
        // Weeks belong to the year their Monday falls in, week 1 excepted. 30 December 2024 is
        // therefore the Monday of week 53 of 2024 and also of week 1 of 2025.
        if (next.wYear != year)
            break; // the last Monday of the year
        monday = next;
    }
    return monday;
}

SYSTEMTIME CGRDate::EndOfWeek(int year, int week, int withWeekend)
{
    SYSTEMTIME end = BeginOfWeek(year, week);
    // Six days on from Monday is Sunday, four days on is Friday.
    AddDay(end, withWeekend ? 6 : 4, 0, 0);
    return end;
}

SYSTEMTIME CGRDate::DateOfWeek(int year, int week, int weekday)
{
    SYSTEMTIME d = BeginOfWeek(year, week);
    // Weekdays run from 1 for Monday to 6 for Saturday, and both 0 and 7 mean Sunday. Any other
    // value returns the Monday.
    if (weekday >= 1 && weekday <= 6)
        AddDay(d, static_cast<UINT>(weekday - 1), 0, 0);
    else if (weekday == 0 || weekday == 7)
        AddDay(d, 6, 0, 0);
    return d;
}

BOOL CGRDate::RangeOfWeek(int year, int week, SYSTEMTIME& from, SYSTEMTIME& to, int withWeekend)
{
    from = BeginOfWeek(year, week);
    to = EndOfWeek(year, week, withWeekend);
    if (week <= 1)
        return TRUE;
    // BeginOfWeek stops at the last Monday, so a week that does not exist starts on the same day
    // as the one before it. The range is filled in even when the result is FALSE.
    return !SameDay(from, BeginOfWeek(year, week - 1));
}

int CGRDate::WeekOfDate(const SYSTEMTIME& date, int year)
{
    SYSTEMTIME from, to;
    // RangeOfWeek turning FALSE is what ends the search. The result is 0 for a date outside the
    // year's weeks, such as 1 January 2021, as week 1 of 2021 starts on 4 January.
    for (int week = 1; RangeOfWeek(year, week, from, to, TRUE); ++week) {
        if (!(Key(date) < Key(from)) && !(Key(to) < Key(date)))
            return week;
    }
    return 0;
}

int CGRDate::WeeksOfYear(int year)
{
    SYSTEMTIME from, to;
    int week = 1;
    // Asks for one week more until it no longer exists: 53 for 2024, 52 for 2023.
    while (RangeOfWeek(year, week + 1, from, to, TRUE))
        ++week;
    return week;
}

void CGRDate::WeeksOfMonth(int year, int month, int& first, int& last)
{
    const SYSTEMTIME day = MakeDay(year, StepMonth(month), 1);
    first = WeekOfDate(BOM(day), year);
    last = WeekOfDate(EOM(day), year);
    // Days of January before week 1 have no week number, so the month is taken to start at week 1.
    // January 2021 gives weeks 1 to 4.
    if (first == 0)
        first = 1;
}

void CGRDate::WeekRangeOfMonth(int year, int month, SYSTEMTIME& from, SYSTEMTIME& to)
{
    int first = 0, last = 0;
    WeeksOfMonth(year, month, first, last);
    // Whole weeks are returned, so the range can reach into the neighbouring months: September
    // 2021 gives 30 August to 3 October.
    from = BeginOfWeek(year, first);
    to = EndOfWeek(year, last, TRUE);
}

// ---- Differences ------------------------------------------------------------------------------------

int CGRDate::GetDays(const SYSTEMTIME& a, const SYSTEMTIME& b, int weekendKind, int holidayType)
{
    SYSTEMTIME day = Earlier(a, b);
    const SYSTEMTIME last = Later(a, b);
    int count = 0;
    // Both end days count, so two equal dates give 1 unless that day is excluded, and the order of
    // the arguments does not matter.
    while (!(Key(last) < Key(day))) {
        // The first day is tested with the weekday stored in the argument, which must therefore be
        // right when a weekend kind is given. AddDay renews it for the later days.
        if (!IsExceptionWeekEnds(day, weekendKind) && !IsExceptionHolidays(day, holidayType))
            ++count;
        const WORD before = day.wYear;
        AddDay(day, 1, 0, 0);
        if (day.wYear < before)
            break; // stepped past the last representable year
    }
    return count;
}

int CGRDate::GetMonths(const SYSTEMTIME& a, const SYSTEMTIME& b, int mode)
{
    // AddMonth keeps to the month's end, so 31 January to 30 April 2023 in mode 0 goes by 28
    // February and 31 March and gives 3.
    return CountSteps(a, b, mode, [](SYSTEMTIME& d) { AddMonth(d, 1); }, [](const SYSTEMTIME& d) { return d.wMonth; });
}

int CGRDate::GetYears(const SYSTEMTIME& a, const SYSTEMTIME& b, int mode)
{
    // From 31 December 2020 to 1 January 2021 mode 0 gives 0, as no full year fits, while another
    // mode gives 1 because the year numbers differ.
    return CountSteps(a, b, mode, [](SYSTEMTIME& d) { AddYear(d, 1); }, [](const SYSTEMTIME& d) { return d.wYear; });
}

int CGRDate::GetDays(const CString& a, const CString& b, int weekendKind, int holidayType) const
{
    // AnsiToSysTime hands back the InitSystemTime value for text it rejects, and the count then
    // runs from that date without any sign of failure.
    return GetDays(AnsiToSysTime(a), AnsiToSysTime(b), weekendKind, holidayType);
}

int CGRDate::GetMonths(const CString& a, const CString& b, int mode) const
{
    return GetMonths(AnsiToSysTime(a), AnsiToSysTime(b), mode);
}

int CGRDate::GetYears(const CString& a, const CString& b, int mode) const
{
    return GetYears(AnsiToSysTime(a), AnsiToSysTime(b), mode);
}

// ---- Hours ---------------------------------------------------------------------------------------------

CString CGRDate::AddHours(const SYSTEMTIME& time, double hours, int wrap)
{
    // Everything is turned into minutes first, so fractions of an hour carry over: 10:30 plus 1.25
    // hours is 705 minutes, which gives 11:45.
    const double total = time.wHour * 60.0 + time.wMinute + hours * 60.0;
    long long h = static_cast<long long>(total / 60.0);
    const long long m = static_cast<long long>(total - static_cast<double>(h) * 60.0);
    if (wrap) {
        // One day at most is taken off: 23:00 plus 2.5 hours is 25:30 and becomes 01:30. Midnight
        // itself stays 24:00, while 24:30 is shown as 00:30 by the next test.
        if (h > 24)
            h -= 24;
        if (h == 24)
            return m == 0 ? CString("24:00") : CString(tv::Format("00:%02d", m));
    }
    if (h > 99)
        return CString(tv::Format("%d:%02d", h, m));
    return CString(tv::Format("%02d:%02d", h, m));
}

CString CGRDate::AddHours(const CString& time, double hours, int wrap)
{
    return AddHours(HourText(time), hours, wrap);
}

double CGRDate::SubHours(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    // The result is signed and does not go round midnight: 01:00 less 23:00 is -22. Dates and
    // seconds are ignored.
    return (a.wHour * 60 + a.wMinute - b.wHour * 60 - b.wMinute) / 60.0;
}

double CGRDate::SubHours(const CString& a, const CString& b)
{
    return SubHours(HourText(a), HourText(b));
}

CString CGRDate::DblToHours(double hours)
{
    // Wrapping is off, so a duration may pass a day: 30.5 gives 30:30.
    return AddHours(InitSystemTime(), hours, FALSE);
}

// ---- Easter and holidays ----------------------------------------------------------------------------------

int CGRDate::Pasxa(int year)
{
    const int b = (19 * (year % 19) + 16) % 30;
    // The result counts days from 1 April, and values above 30 lie in May. For 2021, b = 149 % 30
    // = 29 and the first term is 196 % 7 = 0, so 0 + 29 + 3 = 32, which is 2 May. The constant
    // includes the 13 days between the Julian and Gregorian calendars, a gap that holds for the
    // Easters of 1900 to 2099.
    return ((3 * b + 2 * (year % 7) + year % 4) * 2) % 7 + b + 3;
}

void CGRDate::GetPasxa(SYSTEMTIME& date)
{
    // The year is the sole input; month and day are overwritten.
    const int p = Pasxa(date.wYear);
    date.wMonth = p > 30 ? 5 : 4;
    date.wDay = static_cast<WORD>(p > 30 ? p - 30 : p);
    DayOfWeek(date);
}

void CGRDate::GetKathDeyt(SYSTEMTIME& date)
{
    GetPasxa(date);
    // Clean Monday lies 48 days before Easter Sunday: 2 May 2021 leads to 15 March.
    SubDay(date, 48);
}

int CGRDate::GetHoliday(const SYSTEMTIME& date)
{
    struct Fixed {
        int code, month, day;
    };
    static const Fixed before[] = {{HolidayChristmas, 12, 25}, {HolidayIndependence, 3, 25},
                                   {HolidayLabourDay, 5, 1}, {HolidayAssumption, 8, 15}};
    static const Fixed after[] = {{HolidayNewYear, 1, 1}, {HolidayEpiphany, 1, 6},
                                  {HolidayOchi, 10, 28}, {HolidayBoxingDay, 12, 26}};
    // The order of the tests decides when two holidays meet. In 2005 Easter Sunday fell on 1 May,
    // and this loop returns Labour Day before Easter is looked at.
    for (const Fixed& f : before) {
        if (date.wMonth == f.month && date.wDay == f.day)
            return f.code;
    }
    // Month and day here are placeholders that GetPasxa replaces.
    SYSTEMTIME easter = MakeDay(date.wYear, 1, 1);
    GetPasxa(easter);
    if (SameDay(date, easter))
        return HolidayEasterSunday;
    SYSTEMTIME monday = easter;
    AddDay(monday, 1, 0, 0);
    if (SameDay(date, monday))
        return HolidayEasterMonday;
    for (const Fixed& f : after) {
        if (date.wMonth == f.month && date.wDay == f.day)
            return f.code;
    }
    SYSTEMTIME clean = easter;
    SubDay(clean, 48);
    if (SameDay(date, clean))
        return HolidayCleanMonday;
    return HolidayNone;
}

void CGRDate::SetHoliday(int code, SYSTEMTIME& date)
{
    // Takes the year from the date already there and changes month and day, leaving the clock time
    // alone.
    auto fixed = [&date](int month, int day) {
        date.wMonth = static_cast<WORD>(month);
        date.wDay = static_cast<WORD>(day);
    };
    switch (code) {
    case HolidayChristmas: fixed(12, 25); break;
    case HolidayIndependence: fixed(3, 25); break;
    case HolidayLabourDay: fixed(5, 1); break;
    case HolidayAssumption: fixed(8, 15); break;
    case HolidayEasterSunday: GetPasxa(date); break;
    case HolidayEasterMonday:
        GetPasxa(date);
        AddDay(date, 1, 0, 0);
        break;
    // BOY builds a new date, so unlike the other holidays this one also replaces the clock time.
    case HolidayNewYear: date = BOY(date); break;
    case HolidayEpiphany: fixed(1, 6); break;
    case HolidayOchi: fixed(10, 28); break;
    case HolidayBoxingDay: fixed(12, 26); break;
    case HolidayCleanMonday: GetKathDeyt(date); break;
    default: break;
    }
    // Also reached for an unknown code, which leaves the date as it was but renews its weekday.
    DayOfWeek(date);
}

BOOL CGRDate::IsExceptionHolidays(const SYSTEMTIME& date, int holidayType)
{
    if (holidayType < 1 || holidayType > 3)
        return FALSE;
    const int code = GetHoliday(date);
    if (code == HolidayNone)
        return FALSE;
    // Types 2 and 3 split the holidays by comparing codes, so the numeric order of the Holiday
    // constants matters: a new code must be placed on the proper side of HolidayEasterMonday and
    // HolidayNewYear.
    if (holidayType == 2)
        return code <= HolidayEasterMonday;
    if (holidayType == 3)
        return code >= HolidayNewYear;
    return TRUE;
}

BOOL CGRDate::IsExceptionWeekEnds(const SYSTEMTIME& date, int weekendKind)
{
    // The weekday is read from the date, not computed, so it must be set beforehand. Sunday is
    // accepted both as 0, the value DayOfWeek stores, and as 7.
    const bool sunday = date.wDayOfWeek == 0 || date.wDayOfWeek == 7;
    if (weekendKind == 1)
        return sunday || date.wDayOfWeek == 6;
    if (weekendKind == 2)
        return sunday;
    return FALSE;
}
