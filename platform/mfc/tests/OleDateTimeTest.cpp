#include "platform/mfc/OleDateTime.h"

#include "platform/win32/Clock.h"
#include "platform/win32/tests/SystemTimes.h"

#include <gtest/gtest.h>

namespace {

SYSTEMTIME st(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return MakeSystemTime(y, mo, d, h, mi, s);
}

QString text(const SYSTEMTIME& t)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

QString text(DATE d)
{
    SYSTEMTIME t{};
    if (!VariantTimeToSystemTime(d, &t))
        return QStringLiteral("none");
    return text(t);
}

class OleDateTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tv::SetClockSource([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15, 500)); });
    }
    void TearDown() override { tv::SetClockSource({}); }
};

} // namespace

TEST_F(OleDateTimeTest, SystemTimeToVariantTimeAndBack)
{
    const struct {
        SYSTEMTIME in;
        DATE expected;
    } cases[] = {
        {st(1899, 12, 30), 0.0},
        {st(1899, 12, 31), 1.0},
        {st(1900, 1, 1), 2.0},
        {st(2024, 3, 15, 12, 0, 0), 45366.5},
        {st(1899, 12, 30, 6, 0, 0), 0.25},
        {st(1899, 12, 29, 6, 0, 0), -1.25}, // before the epoch the time still counts forward
        {st(1899, 12, 29, 18, 0, 0), -1.75},
        {st(100, 1, 1), -657434.0},
        {st(9999, 12, 31), 2958465.0},
        {st(24, 1, 1), 45292.0},            // a two-digit year
        {st(2001, 2, 29), 36951.0},         // rolls to 1 March 2001
        {st(2001, 3, 0), 36950.0},          // day 0: the last day of February
    };
    for (const auto& c : cases) {
        DATE d = -99;
        EXPECT_TRUE(SystemTimeToVariantTime(&c.in, &d)) << text(c.in).toStdString();
        EXPECT_DOUBLE_EQ(d, c.expected) << text(c.in).toStdString();
    }
    for (const SYSTEMTIME& bad : {st(2024, 13, 1), st(2024, 0, 1), st(2024, 1, 32), st(2024, 1, 1, 24, 0, 0),
                                  st(2024, 1, 1, 0, 60, 0), st(10000, 1, 1), st(0, 0, 0)}) {
        DATE d = -99;
        EXPECT_FALSE(SystemTimeToVariantTime(&bad, &d)) << text(bad).toStdString();
        EXPECT_EQ(d, -99);
    }

    const struct {
        DATE in;
        const char* expected;
    } back[] = {
        {-1.25, "1899-12-29 06:00:00"},
        {-0.5, "1899-12-30 12:00:00"},
        {45366.5 + 0.4 / 86400, "2024-03-15 12:00:00"},
        {45366.5 + 0.6 / 86400, "2024-03-15 12:00:01"},
        {45366.9999999, "2024-03-16 00:00:00"},
        {-657434.5, "0100-01-01 12:00:00"},
        {2958465.9999, "9999-12-31 23:59:51"},
    };
    for (const auto& b : back)
        EXPECT_EQ(text(b.in).toStdString(), b.expected) << b.in;
    SYSTEMTIME t{};
    EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &t));
    EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &t));
    EXPECT_TRUE(VariantTimeToSystemTime(45366.5, &t));
    EXPECT_EQ(t.wDayOfWeek, 5); // Friday
}

TEST_F(OleDateTimeTest, PartsStatusAndSetters)
{
    COleDateTime d(2024, 3, 15, 10, 45, 30);
    ASSERT_EQ(d.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(d.GetYear(), 2024);
    EXPECT_EQ(d.GetMonth(), 3);
    EXPECT_EQ(d.GetDay(), 15);
    EXPECT_EQ(d.GetHour(), 10);
    EXPECT_EQ(d.GetMinute(), 45);
    EXPECT_EQ(d.GetSecond(), 30);
    EXPECT_EQ(d.GetDayOfWeek(), 6); // 1 = Sunday
    EXPECT_EQ(d.GetDayOfYear(), 75);
    SYSTEMTIME t{};
    EXPECT_TRUE(d.GetAsSystemTime(t));
    EXPECT_EQ(text(t), "2024-03-15 10:45:30");
    EXPECT_EQ(t.wDayOfWeek, 5);

    EXPECT_EQ(d.SetDate(2024, 2, 29), 0);
    EXPECT_EQ(d.SetDate(2023, 2, 29), 1); // rolls over, so the fields do not come back
    EXPECT_EQ(d.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(d.GetYear(), AFX_OLE_DATETIME_ERROR);
    EXPECT_FALSE(d.GetAsSystemTime(t));
    EXPECT_EQ(d.SetDateTime(2024, 13, 1, 0, 0, 0), 1);
    EXPECT_EQ(d.SetDateTime(2024, 1, 1, 0, 0, 60), 1);
    EXPECT_EQ(d.SetDateTime(24, 1, 1, 0, 0, 0), 1); // 24 would be read as 2024
    EXPECT_EQ(d.SetDateTime(-1, 1, 1, 0, 0, 0), 1);
    EXPECT_EQ(d.SetTime(23, 59, 59), 0);
    EXPECT_EQ(d.GetYear(), 1899);
    EXPECT_EQ(COleDateTime(st(2024, 4, 31)).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(st(2024, 4, 30)).GetStatus(), COleDateTime::valid);

    FILETIME ft{};
    const SYSTEMTIME noon = st(2024, 3, 15, 12, 0, 0);
    ASSERT_TRUE(SystemTimeToFileTime(&noon, &ft));
    FILETIME utc{};
    ASSERT_TRUE(LocalFileTimeToFileTime(&ft, &utc));
    EXPECT_EQ(COleDateTime(utc).Format("%Y-%m-%d %H:%M:%S"), "2024-03-15 12:00:00");

    const COleDateTime now = COleDateTime::GetCurrentTime();
    EXPECT_EQ(now.Format("%Y-%m-%d %H:%M:%S"), "2026-12-14 09:30:15");
}

TEST_F(OleDateTimeTest, ArithmeticAndOrderAcrossTheEpoch)
{
    const COleDateTime d(2024, 3, 15, 10, 45, 30);
    EXPECT_EQ((d + COleDateTimeSpan(1, 2, 0, 0)).Format("%Y-%m-%d %H:%M:%S"), "2024-03-16 12:45:30");
    EXPECT_EQ((d - COleDateTimeSpan(75, 0, 0, 0)).Format("%Y-%m-%d"), "2023-12-31");

    const COleDateTime morning(1899, 12, 29, 6, 0, 0);
    EXPECT_DOUBLE_EQ(morning.m_dt, -1.25);
    const COleDateTime evening = morning + COleDateTimeSpan(0.5);
    EXPECT_DOUBLE_EQ(evening.m_dt, -1.75);
    EXPECT_TRUE(morning < evening); // although -1.75 < -1.25
    EXPECT_DOUBLE_EQ((evening + COleDateTimeSpan(0.5)).m_dt, 0.25);
    EXPECT_DOUBLE_EQ(static_cast<double>(COleDateTime(0.25) - morning), 1.0);

    const COleDateTimeSpan span = d - COleDateTime(2024, 3, 14, 8, 15, 0);
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 2);
    EXPECT_EQ(span.GetMinutes(), 30);
    EXPECT_EQ(span.GetSeconds(), 30);
    EXPECT_EQ(span.Format("%D %H:%M:%S"), "1 02:30:30");

    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    EXPECT_EQ((none + span).GetStatus(), COleDateTime::null);
    EXPECT_EQ((d - none).GetStatus(), COleDateTimeSpan::null);
    EXPECT_EQ(none.Format("%Y"), "");
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    EXPECT_EQ((bad + span).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(bad.Format("%Y"), "Invalid DateTime");
    EXPECT_EQ((COleDateTime(9999, 12, 31, 0, 0, 0) + COleDateTimeSpan(2.0)).GetStatus(), COleDateTime::invalid);
}

TEST_F(OleDateTimeTest, FormatCodesInTheCLocale)
{
    const COleDateTime d(2024, 3, 5, 14, 7, 9);
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%d/%m/%Y %H:%M:%S", "05/03/2024 14:07:09"},
        {"%#d/%#m/%y", "5/3/24"},
        {"%a %A %b %B", "Tue Tuesday Mar March"},
        {"%I%p %j %w", "02PM 065 2"},
        {"%c", "03/05/24 14:07:09"},
        {"%x|%X", "03/05/24|14:07:09"},
        {"%#x", "Tuesday, March 5, 2024"},
        {"100%%", "100%"},
        {"%Q", ""}, // a code the runtime rejects
    };
    for (const auto& c : cases)
        EXPECT_EQ(d.Format(c.format), c.expected) << c.format;
    QString out;
    EXPECT_TRUE(tv::FormatStrftime(st(2024, 1, 7, 9, 5, 0), QStringLiteral("%U %W %#H:%M"), out));
    EXPECT_EQ(out.toStdString(), "01 01 9:05"); // 2024 begins on a Monday; the 7th is a Sunday
    EXPECT_FALSE(tv::FormatStrftime(st(2023, 2, 29), QStringLiteral("%d"), out));
    EXPECT_FALSE(tv::FormatStrftime(st(2024, 1, 7), QStringLiteral("100%"), out));
}

TEST_F(OleDateTimeTest, LocaleFormsOfVarBstrFromDate)
{
    tv::ScopedUserLocale greek(tv::GreekWindowsProfile());
    EXPECT_EQ(COleDateTime(2024, 3, 15, 10, 45, 30).Format(), "15/3/2024 10:45:30 πμ");
    EXPECT_EQ(COleDateTime(2024, 3, 15, 22, 5, 0).Format(), "15/3/2024 10:05:00 μμ");
    EXPECT_EQ(COleDateTime(2024, 3, 15, 0, 0, 0).Format(), "15/3/2024");
    EXPECT_EQ(COleDateTime(0.0).Format(), "12:00:00 πμ");
    EXPECT_EQ(COleDateTime(100, 1, 2, 0, 0, 0).Format(), "2/1/100");
    EXPECT_EQ(COleDateTime(2024, 3, 15, 10, 45, 30).Format(VAR_DATEVALUEONLY), "15/3/2024");
    tv::ScopedUserLocale us(tv::EnglishUsWindowsProfile());
    EXPECT_EQ(COleDateTime(2024, 3, 15, 10, 45, 30).Format(), "3/15/2024 10:45:30 AM");
}

TEST_F(OleDateTimeTest, ParseInTheGreekLocale)
{
    tv::ScopedUserLocale greek(tv::GreekWindowsProfile());
    const struct {
        const char* in;
        const char* expected; // "fail" when the parser rejects the text
    } cases[] = {
        {"15/03/2024", "2024-03-15 00:00:00"},
        {"15/3/24", "2024-03-15 00:00:00"},
        {" 5/1/75 ", "1975-01-05 00:00:00"},
        {"1/2/4", "2004-02-01 00:00:00"},
        {"15-03-2024 10:45", "2024-03-15 10:45:00"},
        {"15.03.2024 10:45:30", "2024-03-15 10:45:30"},
        {"15/03/2024 10:45:30 μμ", "2024-03-15 22:45:30"},
        {"15/03/2024 12:10 πμ", "2024-03-15 00:10:00"},
        {"10:45:30 πμ", "1899-12-30 10:45:30"},
        {"2024-03-15 08:00", "2024-03-15 08:00:00"},
        {"03/25/2024", "2024-03-25 00:00:00"}, // no 25th month: read month first
        {"15 Μαρτίου 2024", "2024-03-15 00:00:00"},
        {"15 ΜΑΡΤΙΟΥ 2024", "2024-03-15 00:00:00"},
        {"Παρασκευή, 15 Μαρ 2024", "2024-03-15 00:00:00"},
        {"Mar 15, 2024", "2024-03-15 00:00:00"},
        {"15/03", "2026-03-15 00:00:00"}, // the current year
        {"29/02/2024", "2024-02-29 00:00:00"},
        {"29/02/2023", "fail"},
        {"31/04/2024", "fail"},
        {"", "fail"},
        {"   ", "fail"},
        {"abc", "fail"},
        {"15", "fail"},
        {"15/03/2024 25:00", "fail"},
        {"15/03/2024 10:61", "fail"},
        {"15/03/2024 13:00 μμ", "fail"},
        {"15/03/2024 tt", "fail"},
        {"1/2/3/4", "fail"},
        {"15/03/2024 10:45:30.250", "fail"},
    };
    for (const auto& c : cases) {
        COleDateTime d;
        const bool ok = d.ParseDateTime(c.in);
        const QString got = ok ? text(d.m_dt) : QStringLiteral("fail");
        EXPECT_EQ(got.toStdString(), c.expected) << c.in;
        EXPECT_EQ(d.GetStatus(), ok ? COleDateTime::valid : COleDateTime::invalid) << c.in;
    }
    COleDateTime d;
    EXPECT_TRUE(d.ParseDateTime("15/03/2024 10:45", VAR_DATEVALUEONLY));
    EXPECT_DOUBLE_EQ(d.m_dt, 45366.0);
    EXPECT_TRUE(d.ParseDateTime("15/03/2024 12:00", VAR_TIMEVALUEONLY));
    EXPECT_DOUBLE_EQ(d.m_dt, 0.5);
    EXPECT_FALSE(d.ParseDateTime("15/03/10000"));
    EXPECT_EQ(d.m_dt, -1.0); // overflow
    EXPECT_FALSE(d.ParseDateTime("nonsense"));
    EXPECT_EQ(d.m_dt, 0.0);
    EXPECT_FALSE(d.ParseDateTime(static_cast<const char16_t*>(nullptr)));
}

TEST_F(OleDateTimeTest, ParseInTheEnglishLocale)
{
    tv::ScopedUserLocale us(tv::EnglishUsWindowsProfile());
    const struct {
        const char* in;
        const char* expected;
    } cases[] = {
        {"3/4/2024", "2024-03-04 00:00:00"},
        {"03/15/2024 10:45 PM", "2024-03-15 22:45:00"},
        {"15/03/2024", "2024-03-15 00:00:00"}, // no 15th month: read day first
        {"10 PM", "1899-12-30 22:00:00"},
        {"March 15", "2026-03-15 00:00:00"},
        {"12/31", "2026-12-31 00:00:00"},
        {"15 Μαρτίου 2024", "fail"},
    };
    for (const auto& c : cases) {
        DATE d = 0;
        const HRESULT hr = tv::ParseOleDate(QString::fromUtf8(c.in), 0, tv::UserLocale(), d);
        EXPECT_EQ((SUCCEEDED(hr) ? text(d) : QStringLiteral("fail")).toStdString(), c.expected) << c.in;
    }
}
