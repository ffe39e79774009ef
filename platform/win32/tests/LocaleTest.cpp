#include "platform/win32/Locale.h"
#include "platform/win32/tests/SystemTimes.h"

#include <gtest/gtest.h>

namespace {

std::string info(LCTYPE type)
{
    char16_t buf[64] = {};
    // The size counts char16_t units, not bytes, and has to leave room for the terminator, because
    // fromUtf16 below gets no length and reads up to it.
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, type, buf, 64) == 0)
        return "<none>";
    return QString::fromUtf16(buf).toStdString();
}

// A null picture leaves the layout to the profile and the flags; the tests that pass a picture
// pass 0 as flags.
std::string date(const SYSTEMTIME& t, DWORD flags, const char16_t* picture = nullptr)
{
    char16_t buf[80] = {};
    if (GetDateFormat(LOCALE_USER_DEFAULT, flags, &t, picture, buf, 80) == 0)
        return "<none>";
    return QString::fromUtf16(buf).toStdString();
}

std::string time(const SYSTEMTIME& t, DWORD flags, const char16_t* picture = nullptr)
{
    char16_t buf[80] = {};
    if (GetTimeFormat(LOCALE_USER_DEFAULT, flags, &t, picture, buf, 80) == 0)
        return "<none>";
    return QString::fromUtf16(buf).toStdString();
}

std::string number(const char16_t* value, const NUMBERFMTW* format = nullptr)
{
    char16_t buf[80] = {};
    if (GetNumberFormat(LOCALE_USER_DEFAULT, 0, value, format, buf, 80) == 0)
        return "<none>";
    return QString::fromUtf16(buf).toStdString();
}

} // namespace

TEST(LocaleTest, BothProfilesThroughGetLocaleInfo)
{
    tv::ScopedUserLocale greek(tv::GreekWindowsProfile());
    // One row holds the expected text for both profiles, so the same queries run twice. Month and
    // day constants are consecutive: LOCALE_SMONTHNAME1 + 2 is the third month, March.
    const struct {
        LCTYPE type;
        const char* greek;
        const char* english;
    } cases[] = {
        {LOCALE_SDECIMAL, ",", "."},
        {LOCALE_STHOUSAND, ".", ","},
        {LOCALE_SDATE, "/", "/"},
        {LOCALE_SSHORTDATE, "d/M/yyyy", "M/d/yyyy"},
        {LOCALE_STIMEFORMAT, "h:mm:ss tt", "h:mm:ss tt"},
        {LOCALE_IDATE, "1", "0"},
        {LOCALE_S1159, "πμ", "AM"},
        {LOCALE_S2359, "μμ", "PM"},
        {LOCALE_SMONTHNAME1 + 2, "Μάρτιος", "March"},
        {LOCALE_SABBREVMONTHNAME1 + 4, "Μαϊ", "May"},
        {LOCALE_SDAYNAME1, "Δευτέρα", "Monday"},        // day 1 is Monday
        {LOCALE_SDAYNAME1 + 6, "Κυριακή", "Sunday"},
        {LOCALE_SABBREVDAYNAME1 + 4, "Παρ", "Fri"},
        {LOCALE_ILZERO, "1", "1"},
        {LOCALE_INEGNUMBER, "1", "1"},
        {LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE, ",", "."},
        {0x7777, "<none>", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(info(c.type), c.greek) << std::hex << c.type;
    EXPECT_EQ(GetUserDefaultLCID(), 0x0408u);
    {
        // Nested inside the Greek scope on purpose: when this one ends, the Greek profile has to
        // be back, which the decimal comma after the block proves.
        tv::ScopedUserLocale us(tv::EnglishUsWindowsProfile());
        for (const auto& c : cases)
            EXPECT_EQ(info(c.type), c.english) << std::hex << c.type;
        EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
    }
    EXPECT_EQ(info(LOCALE_SDECIMAL), ","); // restored

    char16_t small[2];
    // A size of 0 asks for the length needed: "d/M/yyyy" has 8 characters, plus the terminator
    // gives 9. With a buffer that is too short the call returns 0.
    EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, nullptr, 0), 9);
    EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, small, 2), 0);
}

TEST(LocaleTest, DateAndTimePictures)
{
    // One-digit day, month, minute and second show where zeros are padded, and hour 22 shows the
    // 12-hour clock: 22 - 12 = 10.
    const SYSTEMTIME evening = MakeSystemTime(2024, 3, 5, 22, 5, 9);
    const SYSTEMTIME midnight = MakeSystemTime(2024, 3, 5, 0, 0, 0);
    {
        tv::ScopedUserLocale greek(tv::GreekWindowsProfile());
        EXPECT_EQ(date(evening, DATE_SHORTDATE), "5/3/2024");
        EXPECT_EQ(date(evening, DATE_LONGDATE), "Τρίτη, 5 Μαρτίου 2024"); // genitive after a day
        // Without a day in the picture the month stays in the nominative, unlike in the long date
        // above.
        EXPECT_EQ(date(evening, 0, u"MMMM yyyy"), "Μάρτιος 2024");
        EXPECT_EQ(date(evening, 0, u"dd/MM/yy ddd MMM"), "05/03/24 Τρι Μαρ");
        // Quoted text is copied as it is, and a doubled quote inside it gives one quote; the bare
        // d between the two quoted parts becomes 5.
        EXPECT_EQ(date(evening, 0, u"'Ημ/νία:' d 'o''clock'"), "Ημ/νία: 5 o'clock");
        // 2023 is no leap year, so 29 February is refused rather than moved to 1 March.
        EXPECT_EQ(date(MakeSystemTime(2023, 2, 29, 0, 0, 0), DATE_SHORTDATE), "<none>");
        EXPECT_EQ(time(evening, 0), "10:05:09 μμ");
        EXPECT_EQ(time(midnight, 0), "12:00:00 πμ");
        EXPECT_EQ(time(evening, TIME_NOSECONDS), "10:05 μμ");
        EXPECT_EQ(time(evening, TIME_NOMINUTESORSECONDS), "10 μμ");
        EXPECT_EQ(time(evening, TIME_NOTIMEMARKER), "10:05:09");
        EXPECT_EQ(time(evening, TIME_FORCE24HOURFORMAT), "22:05:09");
        EXPECT_EQ(time(evening, 0, u"HH'h'mm"), "22h05");
        EXPECT_EQ(time(evening, 0, u"hh:mm t"), "10:05 μ");
        EXPECT_EQ(time(MakeSystemTime(2024, 3, 5, 24, 0, 0), 0), "<none>");
    }
    tv::ScopedUserLocale us(tv::EnglishUsWindowsProfile());
    EXPECT_EQ(date(evening, DATE_SHORTDATE), "3/5/2024");
    EXPECT_EQ(date(evening, DATE_LONGDATE), "Tuesday, March 5, 2024");
    EXPECT_EQ(time(evening, 0), "10:05:09 PM");
}

TEST(LocaleTest, NumbersInTheProfile)
{
    {
        tv::ScopedUserLocale greek(tv::GreekWindowsProfile());
        // Input is plain text with a dot as decimal sign whatever the profile, hence "12,5" fails
        // even in Greek. Rounding may carry into a new group: 999.995 becomes 1.000,00.
        const struct {
            const char16_t* in;
            const char* out;
        } cases[] = {
            {u"1234567.891", "1.234.567,89"},
            {u"-0.5", "-0,50"},
            {u"0.005", "0,01"}, // half up
            {u"999.995", "1.000,00"},
            {u"12", "12,00"},
            {u".5", "0,50"},
            {u"123", "123,00"},
            {u"1234", "1.234,00"},
            {u"1e5", "<none>"},
            {u"12,5", "<none>"},
            {u"", "<none>"},
            {u"-", "<none>"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(number(c.in), c.out) << QString::fromUtf16(c.in).toStdString();
        char16_t dec[] = u",";
        char16_t thou[] = u" ";
        const NUMBERFMTW plain{0, 1, 0, dec, thou, 1};
        EXPECT_EQ(number(u"1234.5", &plain), "1235");
        // Grouping 32 means a first group of three, then groups of two: 12345678 gives 1 23 45
        // 678. Negative order 0 puts the number in parentheses, and .04 rounds to one digit as ,0.
        const NUMBERFMTW indian{1, 0, 32, dec, thou, 0};
        EXPECT_EQ(number(u"-12345678.04", &indian), "(1 23 45 678,0)");
        // Leading zero 0 drops the 0 before the comma, and negative order 3 puts the minus behind
        // the number.
        const NUMBERFMTW noZero{2, 0, 3, dec, thou, 3};
        EXPECT_EQ(number(u"-0.25", &noZero), ",25-");
    }
    tv::ScopedUserLocale us(tv::EnglishUsWindowsProfile());
    EXPECT_EQ(number(u"1234567.891"), "1,234,567.89");
}
