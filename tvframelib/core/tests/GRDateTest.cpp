/*
 * These tests pin how CGRDate turns SYSTEMTIME values into database, SQL and display texts, and
 * how it reads such texts back. Locale, clock and session provider are process-wide settings, so a
 * test sets the one it needs, calls the conversion and leaves restoring to the fixture or to its
 * own last lines. Most expected dates are built by one helper and compared through another that
 * flattens a SYSTEMTIME to text. Dates are mainly 15 March 2024, where a swapped day and month
 * cannot go unnoticed.
 */
#include "platform/win32/Clock.h"
#include "platform/win32/Locale.h"
#include "platform/mfc/OleDateTime.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/data/TVSession.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

namespace {

SYSTEMTIME At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    st.wMilliseconds = static_cast<WORD>(ms);
    // An all-zero date keeps day of week 0, so At() with a zero date matches the empty value that
    // the conversions return.
    if (y || mo || d)
        CGRDate::DayOfWeek(st);
    return st;
}

// SYSTEMTIME has no equality operator, so comparisons go through this text, which covers all eight
// fields. Numbers are not padded: 15 March 2024 at 10:45:30.250, a Friday, gives "2024-3-15
// 10:45:30.250/5".
std::string Show(const SYSTEMTIME& st)
{
    return std::to_string(st.wYear) + "-" + std::to_string(st.wMonth) + "-" + std::to_string(st.wDay) + " "
        + std::to_string(st.wHour) + ":" + std::to_string(st.wMinute) + ":" + std::to_string(st.wSecond) + "."
        + std::to_string(st.wMilliseconds) + "/" + std::to_string(st.wDayOfWeek);
}

// A CGRDate that exposes its masks.
class MaskDate : public CGRDate {
public:
    using CGRDate::CGRDate;
    using CGRDate::GetDateMask;
    using CGRDate::GetTimeMask;
};

class GRDateTest : public ::testing::Test {
protected:
    // Runs after each test, also when an ASSERT ended it early. Tests that expect day-first texts
    // without choosing a profile rely on this reset, and a fixed clock must not reach the next
    // test.
    void TearDown() override
    {
        tv::SetUserLocale(tv::GreekWindowsProfile());
        tv::SetClockSource({});
    }
    // The 250 milliseconds show which conversions write or drop that part.
    const SYSTEMTIME march15 = At(2024, 3, 15, 10, 45, 30, 250);
};

} // namespace

TEST_F(GRDateTest, DatabaseTextsAndSqlLiterals)
{
    const CGRDate sql(5);
    // The second argument adds the time and the third adds milliseconds, but only together with
    // the time: 0, 1 still gives the bare date.
    EXPECT_EQ(sql.DateToAnsi(march15, 0, 0), "20240315");
    EXPECT_EQ(sql.DateToAnsi(march15, 1, 0), "20240315 10:45:30");
    EXPECT_EQ(sql.DateToAnsi(march15, 1, 1), "20240315 10:45:30.250");
    EXPECT_EQ(sql.DateToAnsi(march15, 0, 1), "20240315");
    // Among the kinds tried here, 8 to 11 write the date with dashes; the others in the next loop
    // write eight digits in a row.
    for (int kind : {8, 9, 10, 11})
        EXPECT_EQ(CGRDate(kind).DateToAnsi(march15, 0, 0), "2024-03-15") << kind;
    for (int kind : {0, 4, 12, 16, 32})
        EXPECT_EQ(CGRDate(kind).DateToAnsi(march15, 0, 0), "20240315") << kind;
    // SqlDate adds the quotes. Its arguments after the date are time, slashed form and
    // milliseconds, so the milliseconds flag is the fourth here and not the third.
    EXPECT_EQ(sql.SqlDate(march15, 0, 0, 0), "'20240315'");
    EXPECT_EQ(sql.SqlDate(march15, 1, 0, 1), "'20240315 10:45:30.250'");
    EXPECT_EQ(sql.SqlDate(march15, 0, 1, 0), "'2024/03/15'");
    EXPECT_EQ(sql.SqlDate(march15, 1, 1, 0), "'2024/03/15 10:45:30'");
    EXPECT_EQ(sql.SqlDate(march15, 1, 1, 1), "'2024/03/15 10:45:30.250'");
    // The slashed form wins over the dashes of kind 9, which return once that flag is 0.
    EXPECT_EQ(CGRDate(9).SqlDate(march15, 1, 1, 0), "'2024/03/15 10:45:30'");
    EXPECT_EQ(CGRDate(9).SqlDate(march15, 0, 0, 0), "'2024-03-15'");

    // The default constructor takes its kind from this static. The old value goes back before the
    // check, so the dashed text can only come from the copy the object made. Other tests share the
    // static, so it must be restored.
    const int saved = CTVSession::m_nOleDBProvider;
    CTVSession::m_nOleDBProvider = 9;
    const CGRDate fromSession;
    CTVSession::m_nOleDBProvider = saved;
    EXPECT_EQ(fromSession.DateToAnsi(march15, 0, 0), "2024-03-15"); // kept from construction
}

TEST_F(GRDateTest, DatabaseTextsReadBack)
{
    // The two profiles order day and month differently, yet the results must be equal: database
    // texts are not read by the user's locale.
    for (const tv::LocaleProfile& profile : {tv::GreekWindowsProfile(), tv::EnglishUsWindowsProfile()}) {
        tv::SetUserLocale(profile);
        const CGRDate d(5);
        EXPECT_EQ(Show(d.AnsiToSysTime("20240315")), Show(At(2024, 3, 15)));
        EXPECT_EQ(Show(d.AnsiToSysTime("2024-03-15")), Show(At(2024, 3, 15)));
        EXPECT_EQ(Show(d.AnsiToSysTime("20240315104530")), Show(At(2024, 3, 15, 10, 45, 30)));
        EXPECT_EQ(Show(d.AnsiToSysTime("20240315 10:45:30")), Show(At(2024, 3, 15, 1, 0, 45))); // wrong time
        // Unreadable texts and impossible dates give the empty date. 2100 and 1900 divide by 100
        // but not by 400, so they have no 29 February, while 2000, checked below, has one.
        for (const char* bad : {"20240230", "", "2024", "abcdefgh", "20241301", "21000229", "19000229"})
            EXPECT_TRUE(CGRDate::IsEmpty(d.AnsiToSysTime(bad))) << bad;
        EXPECT_EQ(Show(d.AnsiToSysTime("20000229")), Show(At(2000, 2, 29)));
    }
    tv::SetUserLocale(tv::GreekWindowsProfile());
    // The result is display text in the locale's form, here with a two-digit year. An empty input
    // gives the blank mask, separators kept, and not an empty string.
    EXPECT_EQ(CGRDate(5).AnsiToDate("20240315"), "15/03/24");
    EXPECT_EQ(CGRDate(9).AnsiToDate("2024-03-15"), "15/03/24");
    EXPECT_EQ(CGRDate(5).AnsiToDate(""), "  /  /  ");
}

TEST_F(GRDateTest, TransformWritesByTheMask)
{
    CGRDate d(5);
    EXPECT_EQ(d.Transform(CGRDate::InitSystemTime(), "dd/MM/yy"), "  /  /  ");
    EXPECT_EQ(d.Transform(At(2024, 1, 5), "dd/MM/yy"), "05/01/24");
    // A "yy" year is counted from its base century and not cut to two digits: 1999 gives 99, but
    // 2150 gives 150, counted from 2000.
    EXPECT_EQ(d.Transform(At(1999, 1, 5), "dd/MM/yy"), "05/01/99");
    EXPECT_EQ(d.Transform(At(2150, 1, 5), "dd/MM/yy"), "05/01/150");
    EXPECT_EQ(d.Transform(At(2024, 1, 5), "d.M.yyyy"), "5.1.2024");
    EXPECT_EQ(d.Transform(march15, "yyyyMMdd HH:mm:ss"), "20240315 10:45:30");
    EXPECT_EQ(d.Transform(At(2000, 0, 0), "dd/MM/yy"), "  /  /  "); // a two-digit 2000 counts as zero
    // With the century on, a "yy" mask also writes four digits. SetCentury returns the previous
    // setting, which is why the last call, passing 0, yields 1.
    d.SetCentury(1);
    EXPECT_EQ(d.Transform(At(2024, 1, 5), "dd/MM/yyyy"), "05/01/2024");
    EXPECT_EQ(d.Transform(At(2024, 1, 5), "dd/MM/yy"), "05/01/2024");
    EXPECT_EQ(d.SetCentury(0), 1);
}

TEST_F(GRDateTest, UnTransformReadsByTheMask)
{
    // Two-digit years are placed in a century by a pivot: 24 and 59 become 2024 and 2059, while 75
    // becomes 1975. A completed date also gets its day of week, since the expected values carry
    // one.
    EXPECT_EQ(Show(CGRDate::UnTransform("05/01/24", "dd/MM/yy")), Show(At(2024, 1, 5)));
    EXPECT_EQ(Show(CGRDate::UnTransform("05/01/75", "dd/MM/yy")), Show(At(1975, 1, 5)));
    EXPECT_EQ(Show(CGRDate::UnTransform("05/01/59", "dd/MM/yy")), Show(At(2059, 1, 5)));
    EXPECT_EQ(Show(CGRDate::UnTransform("05/01/2024 10:45", "dd/MM/yyyy HH:mm")), Show(At(2024, 1, 5, 10, 45)));
    // A separator that does not match stops the reading: the fields so far, no day of week.
    SYSTEMTIME partial = CGRDate::UnTransform("05-01-24", "dd/MM/yy");
    EXPECT_EQ(partial.wDay, 5);
    EXPECT_EQ(partial.wMonth, 0);
    EXPECT_EQ(partial.wYear, 0);
    // The text ends inside the month, so the day stays and the rest is zero, including the day of
    // week.
    EXPECT_EQ(Show(CGRDate::UnTransform("05/0", "dd/MM/yy")), "0-0-5 0:0:0.0/0");
    // The empty date's display text reads back as the empty date.
    EXPECT_TRUE(CGRDate::IsEmpty(CGRDate::UnTransform("  /  /  ", "dd/MM/yy")));
}

TEST_F(GRDateTest, DisplayTextsFollowTheLocale)
{
    MaskDate d(5);
    EXPECT_EQ(d.GetDateMask(), "dd/MM/yy");
    EXPECT_EQ(d.GetTimeMask(), "HH:mm:ss");
    EXPECT_EQ(d.DTOC(march15, 0), "15/03/24");
    EXPECT_EQ(d.DTOC(march15, 1), "15/03/24 10:45:30");
    EXPECT_EQ(d.DTOC(CGRDate::InitSystemTime(), 0), "  /  /  ");
    d.SetCentury(1);
    EXPECT_EQ(d.GetDateMask(), "dd/MM/yyyy");
    EXPECT_EQ(d.DTOC(march15, 0), "15/03/2024");
    // The display text holds no milliseconds, so the round trip gives march15 without its 250.
    EXPECT_EQ(Show(CGRDate::CTOD(d.DTOC(march15, 1))), Show(At(2024, 3, 15, 10, 45, 30)));
    EXPECT_EQ(CGRDate::GetDateSeparator(), "/");

    // The century setting is still on here. The mask is taken from the locale in force at the
    // call, so the existing object follows the new profile.
    tv::SetUserLocale(tv::EnglishUsWindowsProfile());
    EXPECT_EQ(d.GetDateMask(), "MM/dd/yyyy");
    EXPECT_EQ(d.DTOC(march15, 0), "03/15/2024");
    // A copy of the Greek profile with dots and a time without seconds shows that both halves of
    // the text follow the locale. The blank text with dots is then recognised as empty.
    tv::LocaleProfile german = tv::GreekWindowsProfile();
    german.shortDate = "dd.MM.yy";
    german.dateSeparator = ".";
    german.timeFormat = "HH:mm";
    tv::SetUserLocale(german);
    d.SetCentury(0);
    EXPECT_EQ(d.DTOC(march15, 1), "15.03.24 10:45");
    EXPECT_TRUE(CGRDate::IsEmpty(CString("  .  .  ")));
}

TEST_F(GRDateTest, TypedDatesInTheLocaleOrder)
{
    struct Case {
        const char* text;
        BOOL valid;
    } greek[] = {
        {"29/02/2024", TRUE}, {"29/02/2023", FALSE}, {"31/04/2024", FALSE}, {"1/2/4", FALSE},
        {"15/03/24", TRUE},   {"15.03.2024", TRUE},  {"15-3-2024", TRUE},   {"32/01/2024", FALSE},
        {"abc", FALSE},       {"", FALSE},           {"15/03", FALSE},      {"  /  /  ", FALSE},
        {"03/15/2024", FALSE},
    };
    // Under the day-first profile "03/15/2024" fails because 15 is no month. Dots and dashes are
    // accepted although the locale writes slashes, and a year may have two or four digits but not
    // one.
    for (const Case& c : greek)
        EXPECT_EQ(CGRDate::ParseDate(c.text), c.valid) << c.text;
    tv::SetUserLocale(tv::EnglishUsWindowsProfile());
    EXPECT_TRUE(CGRDate::ParseDate("02/29/2024"));
    EXPECT_FALSE(CGRDate::ParseDate("29/02/2024"));
    // The checks below expect day-first order again, so the profile must go back before the test
    // ends.
    tv::SetUserLocale(tv::GreekWindowsProfile());

    // The last argument allows an empty date. It lets blank texts through but does not excuse a
    // date that cannot exist, such as 31 April.
    EXPECT_TRUE(CGRDate::IsValidDate(CString(""), 1));
    EXPECT_TRUE(CGRDate::IsValidDate(CString("  /  /  "), 1));
    EXPECT_FALSE(CGRDate::IsValidDate(CString("  /  /  "), 0));
    EXPECT_FALSE(CGRDate::IsValidDate(CString("31/04/2024"), 1));
    EXPECT_TRUE(CGRDate(5).IsValidDate(At(2024, 2, 29), 0));
    EXPECT_FALSE(CGRDate(5).IsValidDate(CGRDate::InitSystemTime(), 0));
    EXPECT_TRUE(CGRDate(5).IsValidDate(CGRDate::InitSystemTime(), 1));

    EXPECT_EQ(Show(CGRDate::CTOD("15/03/2024 10:45:30")), Show(At(2024, 3, 15, 10, 45, 30)));
    EXPECT_EQ(Show(CGRDate::CTOD("15/3/24")), Show(At(2024, 3, 15)));
    EXPECT_TRUE(CGRDate::IsEmpty(CGRDate::CTOD("31/02/2024")));
    EXPECT_TRUE(CGRDate::IsEmpty(CGRDate::CTOD("junk")));
    // The nonzero start values prove that all three outputs are written. After the failed call the
    // sum is zero only if each one is, because WORD is unsigned.
    WORD day = 9, month = 9, year = 9;
    CGRDate::GetDayMonthYear("05/01/2024", day, month, year);
    EXPECT_EQ(day, 5);
    EXPECT_EQ(month, 1);
    EXPECT_EQ(year, 2024);
    CGRDate::GetDayMonthYear("nonsense", day, month, year);
    EXPECT_EQ(day + month + year, 0);
}

TEST_F(GRDateTest, HoursAndInternetTime)
{
    // Two digits are needed on each side of the colon, and 24:00 is the one time accepted here
    // beyond 23:59.
    EXPECT_TRUE(CGRDate::IsValidHour("24:00", 0, 0));
    EXPECT_TRUE(CGRDate::IsValidHour("00:00", 0, 0));
    EXPECT_TRUE(CGRDate::IsValidHour("13:59", 0, 0));
    for (const char* bad : {"24:30", "9:30", " 9:30", "12:60", "1a:30", "ab:cd", "", "  :  ", "12:300"})
        EXPECT_FALSE(CGRDate::IsValidHour(bad, 0, 0)) << bad;
    EXPECT_TRUE(CGRDate::IsValidHour("  :  ", 1, 0));
    EXPECT_TRUE(CGRDate::IsValidHour("", 1, 1));
    EXPECT_TRUE(CGRDate::IsValidHour("  :  ", 1, 1)); // trimmed, it is not 5 characters long
    // With the flag at 0 blanks around the colon count as empty. With 1 the length decides: "12:3"
    // has four characters instead of five and so counts as empty.
    EXPECT_TRUE(CGRDate::IsEmptyHour(" : ", 0));
    EXPECT_FALSE(CGRDate::IsEmptyHour("1:", 0));
    EXPECT_TRUE(CGRDate::IsEmptyHour("12:3", 1));

    const char* savedTz = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. Later the pointer
    // is only tested for null, to tell an unset variable from an empty one.
    const std::string restore = savedTz ? savedTz : "";
    setenv("TZ", "EET-2EEST,M3.5.0/3,M10.5.0/4", 1); // two hours east, daylight saving not applied
    // Internet time splits the day at UTC+1 into 1000 beats. 12:00 two hours east is 11:00 there,
    // and 660 minutes / 1.44 = 458.3, so "@458". Counting the 59 seconds would give 459, so they
    // are ignored.
    EXPECT_EQ(CGRDate::Cnv2InternetTime(At(2024, 7, 1, 12, 0, 59)), "@458");
    EXPECT_EQ(CGRDate::Cnv2InternetTime(CString("12:00")), "@458");
    // The shift wraps round midnight: 00:10 becomes 23:10 of the day before, and 1390 / 1.44 =
    // 965.3.
    EXPECT_EQ(CGRDate::Cnv2InternetTime(At(2024, 1, 1, 0, 10)), "@965");
    EXPECT_EQ(CGRDate::Cnv2InternetTime(At(2024, 1, 1, 0, 59)), "@999");
    EXPECT_EQ(CGRDate::Cnv2InternetTime(At(2024, 1, 1, 1, 0)), "@000");
    setenv("TZ", "UTC0", 1);
    // Beats are rounded to the nearest: 13:00 is 780 / 1.44 = 541.7, giving 542. The unreadable
    // text below counts as 00:00, so 60 / 1.44 = 41.7 gives "@042", padded to three digits.
    EXPECT_EQ(CGRDate::Cnv2InternetTime(CString("12:00")), "@542");
    EXPECT_EQ(CGRDate::Cnv2InternetTime(CString("xx")), "@042");
    if (savedTz)
        setenv("TZ", restore.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the C library take up the restored zone, which changing the environment alone does not
    // ensure.
    tzset();
}

TEST_F(GRDateTest, ComparesDatesNotTimes)
{
    const CGRDate d(5);
    EXPECT_EQ(d.Compare(At(2024, 3, 15, 8), At(2024, 3, 15, 20)), 0);
    // One hour apart but on different days gives -1, while twelve hours apart on the same day
    // gives 0 above.
    EXPECT_EQ(d.Compare(At(2024, 3, 14, 23), At(2024, 3, 15, 0)), -1);
    EXPECT_EQ(d.Compare(At(2025, 1, 1), At(2024, 12, 31)), 1);
    EXPECT_EQ(CGRDate::Compare(CString("abc"), CString("ABC")), 0);
    // Case is ignored for Greek too. By plain character codes the small letters would sort after
    // the capitals and give 1.
    EXPECT_EQ(CGRDate::Compare(CString("αβγ"), CString("ΑΒΔ")), -1);
}

TEST_F(GRDateTest, CurrentDateAndEmptyValues)
{
    // The fixed clock carries 250 milliseconds, which the current date and time must drop.
    tv::SetClockSource([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 45, 30, 250)); });
    const CGRDate d(5);
    EXPECT_EQ(Show(d.GetCurDateTime(1)), Show(At(2024, 3, 15, 10, 45, 30)));
    EXPECT_EQ(Show(d.GetCurDateTime(0)), Show(At(2024, 3, 15)));
    EXPECT_EQ(Show(CGRDate(9).GetCurDateTime(0)), Show(At(2024, 3, 15)));
    SYSTEMTIME st = march15;
    // MakeDate clears the time in place and keeps the day of week; MakeTime clears the date
    // together with its day of week.
    CGRDate::MakeDate(st);
    EXPECT_EQ(Show(st), Show(At(2024, 3, 15)));
    st = march15;
    CGRDate::MakeTime(st);
    EXPECT_EQ(Show(st), "0-0-0 10:45:30.250/0");
    EXPECT_TRUE(CGRDate::IsEmpty(CGRDate::InitSystemTime()));
    st = CGRDate::InitSystemTime();
    // One millisecond is enough to make a value not empty, so the check cannot stop at the date
    // fields.
    st.wMilliseconds = 1;
    EXPECT_FALSE(CGRDate::IsEmpty(st));
    CGRDate timer;
    timer.StartTimer();
    EXPECT_GE(timer.GetTimer(), 0.0);
    EXPECT_LT(timer.GetTimer(), 5.0);
}

TEST_F(GRDateTest, ProcessLocaleDoesNotChangeTexts)
{
    setenv("LC_ALL", "el_GR.UTF-8", 1);
    // Takes the locale from the environment, where LC_ALL outranks the other variables. If it is
    // not installed, the call fails and the old locale stays in force.
    std::setlocale(LC_ALL, ""); // where el_GR is not installed the results must be the same anyway
    const CGRDate d(5);
    EXPECT_EQ(d.DateToAnsi(march15, 1, 1), "20240315 10:45:30.250");
    EXPECT_EQ(d.DTOC(march15, 1), "15/03/24 10:45:30");
    EXPECT_EQ(Show(d.AnsiToSysTime("20240315")), Show(At(2024, 3, 15)));
    EXPECT_TRUE(CGRDate::ParseDate("29/02/2024"));
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
}

TEST_F(GRDateTest, GetDateFillsMissingFieldsFromToday)
{
    tv::SetClockSource([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 45, 30)); });
    CGRDate d(5);
    struct Case {
        const char* text;
        int year, month, day; // 0: invalid
    } cases[] = {
        {"05/01/24", 2024, 1, 5},  {"05/01/75", 1975, 1, 5},  {" 5/ 1/24", 2024, 1, 5},
        {"  /  /  ", 2024, 3, 15}, {"05/  /  ", 2024, 3, 5},  {"31/04/24", 0, 0, 0},
        {"05-01-24", 0, 0, 0},     {"05/01", 0, 0, 0},        {"", 0, 0, 0},
    };
    // Blank parts are filled from the clock: "05/  /  " becomes 5 March 2024, and a wholly blank
    // mask becomes today. An empty string or a text that breaks off is invalid instead.
    for (const Case& c : cases) {
        const COleDateTime dt = d.GetDate(c.text);
        if (!c.year) {
            EXPECT_NE(dt.GetStatus(), COleDateTime::valid) << c.text;
            // An invalid result has no meaningful fields, so only its status is checked.
            continue;
        }
        ASSERT_EQ(dt.GetStatus(), COleDateTime::valid) << c.text;
        EXPECT_EQ(dt.GetYear(), c.year) << c.text;
        EXPECT_EQ(dt.GetMonth(), c.month) << c.text;
        EXPECT_EQ(dt.GetDay(), c.day) << c.text;
        // The texts hold no time, so the hour too comes from the clock.
        EXPECT_EQ(dt.GetHour(), 10);
    }
    d.SetCentury(1);
    EXPECT_EQ(d.GetDate("05/01/2031").GetYear(), 2031);
    EXPECT_EQ(d.GetDate("05/01/0031").GetYear(), 2031); // a year below 100 is widened
    EXPECT_TRUE(d.IsValid("29/02/2024", 0));
    EXPECT_FALSE(d.IsValid("29/02/2023", 0));
    EXPECT_FALSE(d.IsValid("", 0));
    EXPECT_TRUE(d.IsValid("", 1));
    // Read month first, the text is 5 January; day first it would give day 1.
    tv::SetUserLocale(tv::EnglishUsWindowsProfile());
    EXPECT_EQ(d.GetDate("01/05/2024").GetDay(), 5);
}
