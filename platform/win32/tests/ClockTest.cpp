#include "platform/win32/Clock.h"

#include "platform/win32/tests/SystemTimes.h"

#include <gtest/gtest.h>

TEST(ClockTest, FileTimesAndSystemTimes)
{
    const struct {
        SYSTEMTIME st;
        ULONGLONG ticks;
    } cases[] = {
        {MakeSystemTime(1601, 1, 1), 0ull},
        {MakeSystemTime(1970, 1, 1), 116444736000000000ull},
        {MakeSystemTime(2024, 3, 15, 10, 45, 30), 133549731300000000ull},
    };
    for (const auto& c : cases) {
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        EXPECT_EQ((ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, c.ticks);
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
    }
    SYSTEMTIME ms = MakeSystemTime(2024, 3, 15, 10, 45, 30);
    ms.wMilliseconds = 250;
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&ms, &ft));
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wMilliseconds, 250);
    EXPECT_EQ(back.wDayOfWeek, 5);

    for (const SYSTEMTIME& bad : {MakeSystemTime(1600, 12, 31), MakeSystemTime(2023, 2, 29), MakeSystemTime(2024, 1, 1, 24),
                                  MakeSystemTime(2024, 13, 1)})
        EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
    const FILETIME tooLate{0, 0x80000000u};
    EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &back));

    const FILETIME early{1, 0}, late{0, 1};
    EXPECT_EQ(CompareFileTime(&early, &late), -1);
    EXPECT_EQ(CompareFileTime(&late, &early), 1);
    EXPECT_EQ(CompareFileTime(&late, &late), 0);
    FILETIME local{}, utc{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&late, &local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    EXPECT_EQ(CompareFileTime(&utc, &late), 0);
}

TEST(ClockTest, TheInjectedClockDrivesLocalAndSystemTime)
{
    const QDateTime fixed(QDate(2024, 3, 15), QTime(10, 45, 30, 125));
    tv::SetClockSource([fixed] { return fixed; });
    SYSTEMTIME local{}, system{};
    GetLocalTime(&local);
    GetSystemTime(&system);
    tv::SetClockSource({});
    EXPECT_EQ(local.wHour, 10);
    EXPECT_EQ(local.wMilliseconds, 125);
    EXPECT_EQ(local.wDayOfWeek, 5);
    const QDateTime utc = fixed.toUTC();
    EXPECT_EQ(system.wHour, utc.time().hour());
    EXPECT_EQ(system.wDay, utc.date().day());
}
