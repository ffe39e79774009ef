#include "tvframelib/core/GRDate.h"

#include <gtest/gtest.h>

namespace {

SYSTEMTIME Day(int y, int m, int d)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    CGRDate::DayOfWeek(st);
    return st;
}

// "y-m-d/dow" so that a failure shows the whole date and its day-of-week field.
std::string Show(const SYSTEMTIME& st)
{
    return std::to_string(st.wYear) + "-" + std::to_string(st.wMonth) + "-" + std::to_string(st.wDay) + "/"
        + std::to_string(st.wDayOfWeek);
}

std::string Expect(int y, int m, int d)
{
    return Show(Day(y, m, d));
}

// Orthodox Easter by an independent method: Meeus' Julian-calendar algorithm, converted to
// the Gregorian calendar through the Julian day number.
SYSTEMTIME OrthodoxEasterReference(int year)
{
    const int a = year % 4, b = year % 7, c = year % 19;
    const int d = (19 * c + 15) % 30;
    const int e = (2 * a + 4 * b - d + 34) % 7;
    const int month = (d + e + 114) / 31;
    const int day = (d + e + 114) % 31 + 1;
    const int k = (14 - month) / 12;
    const long y = year + 4800 - k;
    const long m = month + 12 * k - 3;
    const long jdn = day + (153 * m + 2) / 5 + 365 * y + y / 4 - 32083; // Julian calendar
    // Julian day number to Gregorian date.
    const long f = jdn + 1401 + (((4 * jdn + 274277) / 146097) * 3) / 4 - 38;
    const long g = 4 * f + 3;
    const long h = 5 * ((g % 1461) / 4) + 2;
    const int gd = static_cast<int>((h % 153) / 5 + 1);
    const int gm = static_cast<int>((h / 153 + 2) % 12 + 1);
    const int gy = static_cast<int>(g / 1461 - 4716 + (12 + 2 - gm) / 12);
    return Day(gy, gm, gd);
}

} // namespace

TEST(CGRDateCalendar, LeapYearsMonthLengthsAndWeekdays)
{
    EXPECT_TRUE(CGRDate::IsDisekton(2000));
    EXPECT_TRUE(CGRDate::IsDisekton(2024));
    EXPECT_FALSE(CGRDate::IsDisekton(1900));
    EXPECT_FALSE(CGRDate::IsDisekton(2100));
    EXPECT_FALSE(CGRDate::IsDisekton(2023));
    EXPECT_EQ(CGRDate::DayOfWeek(1900, 3, 1), 5);
    EXPECT_EQ(CGRDate::DayOfWeek(2024, 3, 15), 6);
    EXPECT_EQ(CGRDate::DayOfWeek(2024, 1, 6), 7);
    EXPECT_EQ(CGRDate::DayOfWeek(2024, 12, 22), 1);
    EXPECT_EQ(CGRDate::DayOfWeek(2000, 2, 29), 3);
    EXPECT_EQ(CGRDate::DayOfWeek(2024, 13, 1), CGRDate::DayOfWeek(2024, 1, 1)); // month modulo 13
    EXPECT_EQ(CGRDate::DayOfWeek(2024, 2, 30), CGRDate::DayOfWeek(2024, 2, 1)); // past the month: day 1
    SYSTEMTIME st = Day(2024, 3, 15);
    EXPECT_EQ(st.wDayOfWeek, 5);
    EXPECT_EQ(CGRDate::JulDate(2024, 12, 31), 366);
    EXPECT_EQ(CGRDate::JulDate(2023, 12, 31), 365);
    EXPECT_EQ(CGRDate::JulDate(Day(2024, 3, 1)), 61);
    EXPECT_EQ(CGRDate::DaysOfMonth(2024, 0), 31);
    EXPECT_EQ(CGRDate::DaysOfMonth(2024, 2), 29);
    EXPECT_EQ(CGRDate::DaysOfMonth(2023, 15), 28); // 15 modulo 13 is February
    EXPECT_EQ(CGRDate::DaysOfMonth(2023, 11), 30);
    EXPECT_EQ(CGRDate::BeforeMonth(2024, 3), 29);
    EXPECT_EQ(CGRDate::BeforeMonth(2024, 1), 31);
    EXPECT_EQ(CGRDate::BeforeMonth(2024, 5), 30);
}

TEST(CGRDateCalendar, SteppingMonthsAndYearsCutsTheDay)
{
    struct Case {
        SYSTEMTIME from;
        void (*step)(SYSTEMTIME&, UINT);
        UINT n;
        std::string expected;
    } cases[] = {
        {Day(2024, 1, 31), &CGRDate::AddMonth, 1, Expect(2024, 2, 29)},
        {Day(2024, 1, 31), &CGRDate::AddMonth, 2, Expect(2024, 3, 31)}, // last day stays last
        {Day(2024, 1, 30), &CGRDate::AddMonth, 2, Expect(2024, 3, 29)},
        {Day(2023, 1, 30), &CGRDate::AddMonth, 2, Expect(2023, 3, 28)},
        {Day(2024, 11, 15), &CGRDate::AddMonth, 3, Expect(2025, 2, 15)},
        {Day(2024, 2, 29), &CGRDate::AddMonth, 12, Expect(2025, 2, 28)},
        {Day(2024, 3, 31), &CGRDate::SubMonth, 1, Expect(2024, 2, 29)},
        {Day(2023, 2, 28), &CGRDate::SubMonth, 1, Expect(2023, 1, 28)}, // no last-day rule
        {Day(2024, 1, 15), &CGRDate::SubMonth, 2, Expect(2023, 11, 15)},
        {Day(2024, 2, 29), &CGRDate::AddYear, 1, Expect(2025, 2, 28)},
        {Day(2024, 2, 29), &CGRDate::AddYear, 4, Expect(2028, 2, 28)}, // cut at the first step
        {Day(2024, 2, 29), &CGRDate::SubYear, 1, Expect(2023, 2, 28)},
        {Day(2024, 12, 31), [](SYSTEMTIME& d, UINT n) { CGRDate::AddDay(d, n, 0, 0); }, 1, Expect(2025, 1, 1)},
        {Day(2024, 2, 28), [](SYSTEMTIME& d, UINT n) { CGRDate::AddDay(d, n, 0, 0); }, 366, Expect(2025, 2, 28)},
        {Day(2025, 1, 1), &CGRDate::SubDay, 1, Expect(2024, 12, 31)},
        {Day(2024, 3, 1), &CGRDate::SubDay, 1, Expect(2024, 2, 29)},
        {Day(2024, 5, 5), &CGRDate::SubDay, 48, Expect(2024, 3, 18)},
    };
    for (const Case& c : cases) {
        SYSTEMTIME d = c.from;
        c.step(d, c.n);
        EXPECT_EQ(Show(d), c.expected) << "from " << Show(c.from) << " by " << c.n;
    }
    SYSTEMTIME withTime = Day(2024, 1, 31);
    withTime.wHour = 10;
    CGRDate::AddMonth(withTime, 1);
    EXPECT_EQ(withTime.wHour, 10); // the time of day is kept
    WORD y = 2024, m = 1, d = 31;
    CGRDate::AddMonth(y, m, d, 1);
    EXPECT_EQ(d, 29);
}

TEST(CGRDateCalendar, AddDaySkipsWeekendsAndHolidays)
{
    SYSTEMTIME d = Day(2024, 12, 20);
    CGRDate::AddDay(d, 3, 1, 1);
    EXPECT_EQ(Show(d), Expect(2024, 12, 27));
    EXPECT_EQ(d.wDayOfWeek, 5);
    d = Day(2024, 12, 20);
    CGRDate::AddDay(d, 3, 0, 1); // skip switched off
    EXPECT_EQ(Show(d), Expect(2024, 12, 23));
    d = Day(2024, 12, 20);
    CGRDate::AddDay(d, 3, 1, 2); // Sundays and holidays of codes 0-5: 22nd and 25th
    EXPECT_EQ(Show(d), Expect(2024, 12, 24));
    d = Day(2024, 12, 20);
    CGRDate::AddDay(d, 3, 1, 3); // no weekend of kind 3; holidays 10-14: the 26th
    EXPECT_EQ(Show(d), Expect(2024, 12, 23));
    d = Day(2024, 12, 20);
    CGRDate::AddDay(d, 0, 1, 1);
    EXPECT_EQ(Show(d), Expect(2024, 12, 20));
}

TEST(CGRDateCalendar, DaysMonthsAndYearsBetween)
{
    EXPECT_EQ(CGRDate::GetDays(Day(2024, 3, 15), Day(2024, 3, 15), 0, 0), 1);
    EXPECT_EQ(CGRDate::GetDays(Day(2024, 1, 1), Day(2024, 1, 7), 1, 1), 4);
    EXPECT_EQ(CGRDate::GetDays(Day(2024, 1, 7), Day(2024, 1, 1), 1, 1), 4); // order does not matter
    EXPECT_EQ(CGRDate::GetDays(Day(2024, 1, 1), Day(2024, 12, 31), 0, 0), 366);
    EXPECT_EQ(CGRDate::GetDays(Day(2024, 1, 6), Day(2024, 1, 6), 1, 0), 0);
    // The first day's weekend test reads the field as passed.
    SYSTEMTIME saturdayMarkedMonday = Day(2024, 1, 6);
    saturdayMarkedMonday.wDayOfWeek = 1;
    EXPECT_EQ(CGRDate::GetDays(saturdayMarkedMonday, Day(2024, 1, 7), 1, 0), 1);

    EXPECT_EQ(CGRDate::GetMonths(Day(2024, 1, 15), Day(2024, 3, 10), 0), 1);
    EXPECT_EQ(CGRDate::GetMonths(Day(2024, 1, 15), Day(2024, 3, 10), 1), 2);
    EXPECT_EQ(CGRDate::GetMonths(Day(2024, 1, 15), Day(2024, 3, 15), 0), 2);
    EXPECT_EQ(CGRDate::GetMonths(Day(2024, 1, 31), Day(2024, 2, 29), 0), 1);
    EXPECT_EQ(CGRDate::GetMonths(Day(2024, 3, 10), Day(2024, 3, 10), 0), 0);
    EXPECT_EQ(CGRDate::GetMonths(Day(2024, 3, 10), Day(2024, 3, 10), 1), 0);
    EXPECT_EQ(CGRDate::GetYears(Day(2020, 2, 29), Day(2024, 2, 28), 0), 4);
    EXPECT_EQ(CGRDate::GetYears(Day(2020, 6, 1), Day(2024, 5, 31), 0), 3);
    EXPECT_EQ(CGRDate::GetYears(Day(2020, 6, 1), Day(2024, 5, 31), 1), 4);
    EXPECT_EQ(CGRDate::GetYears(Day(2024, 5, 31), Day(2020, 6, 1), 0), 3);
}

TEST(CGRDateCalendar, FirstAndLastDays)
{
    SYSTEMTIME d = Day(2024, 2, 10);
    d.wHour = 9;
    EXPECT_EQ(Show(CGRDate::BOY(d)), Expect(2024, 1, 1));
    EXPECT_EQ(Show(CGRDate::EOY(d)), Expect(2024, 12, 31));
    EXPECT_EQ(Show(CGRDate::BOM(d)), Expect(2024, 2, 1));
    EXPECT_EQ(Show(CGRDate::EOM(d)), Expect(2024, 2, 29));
    EXPECT_EQ(CGRDate::EOM(d).wHour, 0);
}

TEST(CGRDateCalendar, NumberedWeeks)
{
    EXPECT_EQ(Show(CGRDate::BeginOfWeek(2024, 1)), Expect(2024, 1, 1));
    EXPECT_EQ(Show(CGRDate::BeginOfWeek(2024, 53)), Expect(2024, 12, 30));
    EXPECT_EQ(Show(CGRDate::BeginOfWeek(2025, 1)), Expect(2024, 12, 30));
    EXPECT_EQ(Show(CGRDate::BeginOfWeek(2024, 60)), Expect(2024, 12, 30)); // the last Monday
    EXPECT_EQ(Show(CGRDate::BeginOfWeek(2024, -3)), Expect(2024, 1, 1));
    EXPECT_EQ(Show(CGRDate::BeginOfWeek(2021, 1)), Expect(2021, 1, 4));
    EXPECT_EQ(Show(CGRDate::BeginOfWeek(2026, 1)), Expect(2025, 12, 29)); // 1 Jan 2026 a Thursday
    EXPECT_EQ(CGRDate::WeeksOfYear(2024), 53);
    EXPECT_EQ(CGRDate::WeeksOfYear(2021), 52);
    EXPECT_EQ(Show(CGRDate::EndOfWeek(2024, 1, 1)), Expect(2024, 1, 7));
    EXPECT_EQ(Show(CGRDate::EndOfWeek(2024, 1, 0)), Expect(2024, 1, 5));
    EXPECT_EQ(Show(CGRDate::DateOfWeek(2024, 2, 3)), Expect(2024, 1, 10));
    EXPECT_EQ(Show(CGRDate::DateOfWeek(2024, 2, 0)), Expect(2024, 1, 14));
    EXPECT_EQ(Show(CGRDate::DateOfWeek(2024, 2, 7)), Expect(2024, 1, 14));
    EXPECT_EQ(Show(CGRDate::DateOfWeek(2024, 2, 9)), Expect(2024, 1, 8));
    SYSTEMTIME from{}, to{};
    EXPECT_TRUE(CGRDate::RangeOfWeek(2024, 53, from, to, 1));
    EXPECT_EQ(Show(to), Expect(2025, 1, 5));
    EXPECT_FALSE(CGRDate::RangeOfWeek(2024, 54, from, to, 1));
    EXPECT_EQ(CGRDate::WeekOfDate(Day(2021, 1, 1), 2021), 0);
    EXPECT_EQ(CGRDate::WeekOfDate(Day(2021, 1, 4), 2021), 1);
    EXPECT_EQ(CGRDate::WeekOfDate(Day(2024, 12, 31), 2024), 53);
    EXPECT_EQ(CGRDate::WeekOfDate(Day(2024, 12, 31), 2025), 1);
    int first = -1, last = -1;
    CGRDate::WeeksOfMonth(2021, 1, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 4);
    CGRDate::WeekRangeOfMonth(2021, 1, from, to);
    EXPECT_EQ(Show(from), Expect(2021, 1, 4));
    EXPECT_EQ(Show(to), Expect(2021, 1, 31));
}

TEST(CGRDateCalendar, ClockHours)
{
    SYSTEMTIME t{};
    t.wHour = 22;
    t.wMinute = 30;
    EXPECT_EQ(CGRDate::AddHours(t, 3.5, 0), "26:00");
    EXPECT_EQ(CGRDate::AddHours(t, 3.5, 1), "02:00");
    EXPECT_EQ(CGRDate::AddHours(CString("20:00"), 4, 1), "24:00");
    EXPECT_EQ(CGRDate::AddHours(CString("20:00"), 4.5, 1), "00:30");
    EXPECT_EQ(CGRDate::AddHours(CString("08:15"), 0.25, 0), "08:30");
    EXPECT_EQ(CGRDate::AddHours(CString("8:15"), 1, 0), "01:00"); // not 5 characters: 00:00
    EXPECT_EQ(CGRDate::DblToHours(150.5), "150:30");
    EXPECT_EQ(CGRDate::DblToHours(99.75), "99:45");
    EXPECT_DOUBLE_EQ(CGRDate::SubHours(CString("08:15"), CString("10:45")), -2.5);
    EXPECT_DOUBLE_EQ(CGRDate::SubHours(CString("10:45"), CString("xx")), 10.75);
}

TEST(CGRDateHolidays, OrthodoxEasterAgainstAnIndependentComputation)
{
    struct Known {
        int year, month, day;
    } known[] = {{2023, 4, 16}, {2024, 5, 5}, {2025, 4, 20}, {1900, 4, 22}, {2000, 4, 30}, {2010, 4, 4}, {2099, 4, 12}};
    for (const Known& k : known) {
        SYSTEMTIME d = Day(k.year, 1, 1);
        CGRDate::GetPasxa(d);
        EXPECT_EQ(Show(d), Expect(k.year, k.month, k.day));
    }
    for (int year = 1900; year <= 2099; ++year) {
        SYSTEMTIME d = Day(year, 7, 1);
        d.wHour = 8;
        CGRDate::GetPasxa(d);
        EXPECT_EQ(Show(d), Show(OrthodoxEasterReference(year))) << year;
        EXPECT_EQ(d.wDayOfWeek, 0) << year; // always a Sunday
        EXPECT_EQ(d.wHour, 8);
    }
    SYSTEMTIME clean = Day(2024, 1, 1);
    CGRDate::GetKathDeyt(clean);
    EXPECT_EQ(Show(clean), Expect(2024, 3, 18));
    EXPECT_EQ(clean.wDayOfWeek, 1);
}

TEST(CGRDateHolidays, CodesInTestOrder)
{
    struct Case {
        SYSTEMTIME date;
        int code;
    } cases[] = {
        {Day(2024, 12, 25), 0}, {Day(2024, 3, 25), 1},  {Day(2024, 5, 1), 2},   {Day(2024, 8, 15), 3},
        {Day(2024, 5, 5), 4},   {Day(2024, 5, 6), 5},   {Day(2024, 1, 1), 10},  {Day(2024, 1, 6), 11},
        {Day(2024, 10, 28), 12}, {Day(2024, 12, 26), 13}, {Day(2024, 3, 18), 14}, {Day(2024, 3, 19), -1},
        {Day(2000, 5, 1), 2}, // also Easter Monday: the first match wins
        {Day(2023, 4, 17), 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGRDate::GetHoliday(c.date), c.code) << Show(c.date);

    for (int code : {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14}) {
        SYSTEMTIME d = Day(2024, 7, 9);
        CGRDate::SetHoliday(code, d);
        EXPECT_EQ(CGRDate::GetHoliday(d), code == 5 ? 5 : code) << code;
        EXPECT_EQ(d.wYear, 2024);
    }
    SYSTEMTIME d = Day(2024, 7, 9);
    d.wHour = 11;
    CGRDate::SetHoliday(10, d);
    EXPECT_EQ(d.wHour, 0);
    CGRDate::SetHoliday(7, d); // unknown code
    EXPECT_EQ(Show(d), Expect(2024, 1, 1));

    EXPECT_TRUE(CGRDate::IsExceptionHolidays(Day(2024, 1, 6), 1));
    EXPECT_FALSE(CGRDate::IsExceptionHolidays(Day(2024, 1, 6), 2));
    EXPECT_TRUE(CGRDate::IsExceptionHolidays(Day(2024, 1, 6), 3));
    EXPECT_TRUE(CGRDate::IsExceptionHolidays(Day(2024, 5, 6), 2));
    EXPECT_FALSE(CGRDate::IsExceptionHolidays(Day(2024, 5, 6), 3));
    EXPECT_FALSE(CGRDate::IsExceptionHolidays(Day(2024, 5, 6), 0));
    EXPECT_FALSE(CGRDate::IsExceptionHolidays(Day(2024, 5, 6), 4));

    SYSTEMTIME s = Day(2024, 1, 6); // Saturday
    EXPECT_TRUE(CGRDate::IsExceptionWeekEnds(s, 1));
    EXPECT_FALSE(CGRDate::IsExceptionWeekEnds(s, 2));
    s.wDayOfWeek = 7; // counts as Sunday
    EXPECT_TRUE(CGRDate::IsExceptionWeekEnds(s, 2));
    EXPECT_FALSE(CGRDate::IsExceptionWeekEnds(s, 0));
    EXPECT_FALSE(CGRDate::IsExceptionWeekEnds(s, 5));
}
