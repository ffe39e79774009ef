// TVStr: bounded copies, appends, conversions and splitting.
#include "tvframelib/data/TVStr.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(TVStr, CopiesAndAppendsNeverOverrunTheDestination)
{
    struct Case {
        const char* name;
        size_t size;
        const char* start;
        int (*op)(char*, size_t);
        int result;
        const char* text;
    } cases[] = {
        {"copy fits", 6, "", [](char* d, size_t n) { return TVStr::strcpy(d, n, "Φπ"); }, 0, "Φπ"},
        {"copy too long", 4, "x", [](char* d, size_t n) { return TVStr::strcpy(d, n, "Φπ"); }, ERANGE, ""},
        {"copy null source", 4, "x", [](char* d, size_t n) { return TVStr::tcscpy(d, n, nullptr); }, EINVAL, ""},
        {"copy count", 8, "", [](char* d, size_t n) { return TVStr::strncpy(d, n, "abcdef", 3); }, 0, "abc"},
        {"copy count too long", 3, "x", [](char* d, size_t n) { return TVStr::strncpy(d, n, "abcdef", 3); }, ERANGE, ""},
        {"copy truncating", 4, "", [](char* d, size_t n) { return TVStr::tcsncpy(d, n, "abcdef", TVStr::Truncate); },
         TVStr::STRUNCATE_RESULT, "abc"},
        {"append", 8, "ab", [](char* d, size_t n) { return TVStr::tcscat(d, n, "cd"); }, 0, "abcd"},
        {"append too long", 4, "ab", [](char* d, size_t n) { return TVStr::tcscat(d, n, "cd"); }, ERANGE, ""},
        {"append count", 8, "ab", [](char* d, size_t n) { return TVStr::tcsncat(d, n, "cdef", 1); }, 0, "abc"},
        {"append truncating", 5, "ab", [](char* d, size_t n) { return TVStr::tcsncat(d, n, "cdef", TVStr::Truncate); },
         TVStr::STRUNCATE_RESULT, "abcd"},
    };
    for (const Case& c : cases) {
        char buffer[16];
        std::memset(buffer, '#', sizeof(buffer));
        std::strcpy(buffer, c.start);
        EXPECT_EQ(c.result, c.op(buffer, c.size)) << c.name;
        EXPECT_STREQ(c.text, buffer) << c.name;
        EXPECT_EQ('#', buffer[c.size]) << c.name << ": wrote past the size";
    }
    char one = 'x';
    EXPECT_EQ(EINVAL, TVStr::strncpy(&one, 0, "abc", 2));   // no room at all: nothing written
    EXPECT_EQ('x', one);
}

TEST(TVStr, FormattedPrint)
{
    char buffer[32];
    EXPECT_EQ(12, TVStr::sprintf(buffer, sizeof(buffer), "%s=%5.2f", "ΦΠΑ", 24.0));
    EXPECT_STREQ("ΦΠΑ=24.00", buffer);
    EXPECT_EQ(-1, TVStr::stprintf(buffer, 4, "%d", 12345));
    EXPECT_STREQ("", buffer);
}

TEST(TVStr, NumbersToText)
{
    struct Case {
        int value;
        int radix;
        const char* text;
    } cases[] = {{-42, 10, "-42"}, {255, 16, "ff"}, {5, 2, "101"}, {-1, 16, "ffffffff"}, {0, 36, "0"}};
    for (const Case& c : cases) {
        char buffer[40];
        EXPECT_EQ(0, TVStr::itoa(c.value, buffer, sizeof(buffer), c.radix)) << c.text;
        EXPECT_STREQ(c.text, buffer);
    }
    char small[3];
    EXPECT_EQ(ERANGE, TVStr::itot(-42, small, sizeof(small), 10));
    EXPECT_EQ(EINVAL, TVStr::ltot(1, small, sizeof(small), 1));

    int point = 0;
    int sign = 0;
    std::unique_ptr<char[]> digits(TVStr::fcvt(-3.14159, 2, &point, &sign));
    EXPECT_STREQ("314", digits.get());
    EXPECT_EQ(1, point);
    EXPECT_EQ(1, sign);
    digits.reset(TVStr::fcvt(0.0012, 3, &point, &sign));
    EXPECT_STREQ("1", digits.get());
    EXPECT_EQ(-2, point);
    EXPECT_EQ(0, sign);
}

TEST(TVStr, UpperCaseTokensAndSplitting)
{
    char text[32] = "φάρμακα abc";
    EXPECT_EQ(0, TVStr::strupr(text, sizeof(text)));
    EXPECT_STREQ("ΦΆΡΜΑΚΑ ABC", text);

    char list[] = "Α~Β~~Γ";
    char* context = nullptr;
    std::string tokens;
    for (char* t = TVStr::tcstok(list, "~", &context); t; t = TVStr::tcstok(nullptr, "~", &context))
        tokens += std::string(t) + "|";
    EXPECT_EQ("Α|Β|Γ|", tokens);

    char drive[4], dir[64], name[16], ext[8];
    EXPECT_EQ(0, TVStr::tsplitpath("C:\\Data\\Orders.txt", drive, sizeof(drive), dir, sizeof(dir), name, sizeof(name), ext, sizeof(ext)));
    EXPECT_STREQ("C:", drive);
    EXPECT_STREQ("\\Data\\", dir);
    EXPECT_STREQ("Orders", name);
    EXPECT_STREQ(".txt", ext);
    EXPECT_EQ(ERANGE, TVStr::tsplitpath("C:\\Data\\Orders.txt", drive, sizeof(drive), dir, sizeof(dir), name, 3, ext, sizeof(ext)));
    EXPECT_STREQ("", dir);
}

TEST(TVStr, EnvironmentAndWideTexts)
{
    EXPECT_EQ(nullptr, TVStr::tgetenv("TV_SURELY_UNSET_VARIABLE_XYZ"));
    ::setenv("TV_TVSTR_TEST", "Φαρμακείο", 1);
    std::unique_ptr<char[]> value(TVStr::tgetenv("TV_TVSTR_TEST"));
    EXPECT_STREQ("Φαρμακείο", value.get());

    wchar_t wide[8];
    EXPECT_EQ(3u, TVStr::mbstowcs(wide, 8, "Άλφ", TVStr::Truncate));
    EXPECT_EQ(L'Ά', wide[0]);
    EXPECT_EQ(0u, TVStr::mbstowcs(wide, 3, "Άλφ", TVStr::Truncate));
    char back[8];
    unsigned converted = 0;
    EXPECT_EQ(0, TVStr::wcstombs(&converted, back, sizeof(back), wide + 0, 0));
    EXPECT_EQ(1u, converted);
    EXPECT_EQ(0, TVStr::wcstombs(&converted, back, sizeof(back), L"Άλφ", TVStr::Truncate));
    EXPECT_STREQ("Άλφ", back);
    EXPECT_EQ(7u, converted);
    wchar_t copy[3];
    EXPECT_EQ(ERANGE, TVStr::wcscpy(copy, 3, L"abc"));
    EXPECT_EQ(0, TVStr::wcscpy(copy, 3, L"ab"));
}

} // namespace
