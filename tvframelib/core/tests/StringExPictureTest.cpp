/*
 * Checks how numbers become text through picture strings and how such text is read back. A picture
 * of nines, separators and "@" codes sets the width and form of the output, and the session codes
 * are first expanded from widths held in static members of CTVSession. The user locale and those
 * widths are shared state that outlives a single test. The fixture therefore puts the Greek
 * profile back after each test, and the test that changes the widths restores them itself. The
 * last test shows that the locale of the C runtime has no influence on the results.
 */
#include "platform/win32/Locale.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/TVSession.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

// Runs each test under a given user locale and restores the Greek default afterwards.
class PictureTest : public ::testing::Test {
protected:
    void TearDown() override { tv::SetUserLocale(tv::GreekWindowsProfile()); }
};

// One row of the table: the picture, the number to format, and the exact text including its
// leading blanks.
struct TransformCase {
    const char* picture;
    double value;
    const char* expected;
};

} // namespace

TEST_F(PictureTest, TransformPlacesDigitsSeparatorsAndStars)
{
    // The picture without its codes gives the width, and separators and sign count towards it.
    // "99,999.99" has nine places: 12345.678 fits exactly, but its negative needs ten, so each
    // nine turns into a star while the separators stay. Fill characters go before the sign, which
    // is why "@Z999.99" turns -5 into "0-5.00". A value that rounds to zero loses its minus.
    const TransformCase cases[] = {
        {"99,999.99", 12345.678, "12,345.68"},
        {"99,999.99", 5.5, "     5.50"},
        {"99,999.99", -1234.5, "-1,234.50"},
        {"99,999.99", -12345.678, "**,***.**"}, // ten characters needed
        {"99,999.99", 99999.994, "99,999.99"},
        {"99,999.99", 99999.995, "**,***.**"},  // rounds up past the width
        {"99,999.99", 0, "     0.00"},
        {"9,999", 1234, "1,234"},
        {"9,999", 12345, "*,***"},
        {"9,999", 999, "  999"},
        {"999,999,999", 1234567, "  1,234,567"},
        {"999.99", 2.345, "  2.35"},             // rounded half away from zero first
        {"999.99", -2.345, " -2.35"},
        {"@+999.99", 5, " +5.00"},
        {"@+999.99", 0, " +0.00"},
        {"@*999.99", 5, "**5.00"},
        {"@Z999.99", -5, "0-5.00"},
        {"@Z@*999.99", 5, "005.00"},
        {"@N9,999.99", 1234.5, "  1,234.50"},
        {"@N9,999.99", 12345.5, " 12,345.50"}, // "@N" gives two more positions
        {"@N9,999.99", 1234567.5, "@N*,***.**"},
        {"X999", 12, "  12"},                    // other characters take a position
        {"  9 9 9  ", 12, " 12"},               // blanks are ignored
        {"", 12, ""},
        {"@E@Z, ,", 12, ""},                     // no positions
        {"999", 0.4, "  0"},
        {"999", -0.4, "  0"},
    };
    for (const TransformCase& c : cases)
        EXPECT_EQ(CStringEx::Transform(c.value, c.picture, 0, 0), c.expected) << c.picture << " " << c.value;
}

TEST_F(PictureTest, EuropeanOutputUsesTheLocaleSeparators)
{
    EXPECT_EQ(CStringEx::Transform(1234.5, "@E99,999.99", 0, 0), " 1.234,50");
    // Overflow stars also use the separators of the locale.
    EXPECT_EQ(CStringEx::Transform(-12345.678, "@E99,999.99", 0, 0), "**.***,**");
    EXPECT_EQ(CStringEx::UnTransform(" 1.234,50", "@E99,999.99", 0, 0), 1234.5);
    // Switching the locale in the middle of the test shows that "@E" looks up the separators on
    // each call: the same picture now gives a comma for thousands and a point for decimals.
    tv::SetUserLocale(tv::EnglishUsWindowsProfile());
    EXPECT_EQ(CStringEx::Transform(1234.5, "@E99,999.99", 0, 0), " 1,234.50");
    EXPECT_EQ(CStringEx::UnTransform(" 1,234.50", "@E99,999.99", 0, 0), 1234.5);
    // Without "@E" the result is the same in every locale.
    EXPECT_EQ(CStringEx::Transform(1234.5, "99,999.99", 0, 0), " 1,234.50");
}

TEST_F(PictureTest, SessionCodesExpandFromTheSessionWidths)
{
    // The second argument set to 1 leaves out the thousands separators, and the third set to 1
    // writes "@E" instead of "@N". The total width stays at 14 either way: the two places freed by
    // the commas become digits.
    EXPECT_EQ(CStringEx::CnvCustomPict("@$", 0, 0), "@N999,999,999.99");
    EXPECT_EQ(CStringEx::CnvCustomPict("@I", 0, 0), "@N99,999,999.999");
    EXPECT_EQ(CStringEx::CnvCustomPict("@C", 0, 0), "@N9999,999.99999");
    EXPECT_EQ(CStringEx::CnvCustomPict("@V", 0, 0), "@N999.99");
    EXPECT_EQ(CStringEx::CnvCustomPict("@%", 0, 0), "@N999.99");
    EXPECT_EQ(CStringEx::CnvCustomPict("@^", 0, 0), "@N9999,999.99999");
    EXPECT_EQ(CStringEx::CnvCustomPict("@R", 0, 0), "@N99999999999999");
    EXPECT_EQ(CStringEx::CnvCustomPict("@r", 0, 1), "@E99999999999999");
    EXPECT_EQ(CStringEx::CnvCustomPict("@$", 1, 0), "@N99999999999.99");
    EXPECT_EQ(CStringEx::CnvCustomPict("@$", 0, 1), "@E999,999,999.99");
    EXPECT_EQ(CStringEx::CnvCustomPict("@z99.9", 1, 1), "@Z99.9"); // no session code: flags change nothing
    // A session code is expanded before its decimals are counted, so "@$" gives 2 although it
    // contains no point.
    EXPECT_EQ(CStringEx::GetDecLen("@$"), 2);
    EXPECT_EQ(CStringEx::GetDecLen("@C"), 5);
    EXPECT_EQ(CStringEx::GetDecLen("9,999"), 0);
    EXPECT_EQ(CStringEx::GetDecLen(""), 0);
    EXPECT_EQ(CStringEx::GetDecLen("99.9@Z"), 3); // codes after the point count

    // The widths are static, so they are saved here and put back below. The checks in between use
    // EXPECT, which lets the test run on to the restoring lines after a failure.
    const UINT savedDec = CTVSession::m_nPicDecAxia;
    const int savedLen = CTVSession::m_nPicLenAxia;
    CTVSession::m_nPicDecAxia = 0;
    CTVSession::m_nPicLenAxia = 9;
    EXPECT_EQ(CStringEx::CnvCustomPict("@$", 0, 0), "@N9,999,999");
    // The nine places of "9,999,999" plus the two that "@N" adds give eleven characters. "@E" adds
    // none, so with a length of 7 the same number, which needs nine, ends in stars.
    EXPECT_EQ(CStringEx::Transform(1234567.4, "@$", 0, 0), "  1,234,567");
    CTVSession::m_nPicLenAxia = 7;
    EXPECT_EQ(CStringEx::CnvCustomPict("@$", 0, 0), "@N999,999");
    EXPECT_EQ(CStringEx::Transform(1234567.4, "@$", 0, 1), "***.***"); // "@E999,999": no room
    CTVSession::m_nPicDecAxia = savedDec;
    CTVSession::m_nPicLenAxia = savedLen;
    // With the widths restored, "@N" gives 14 + 2 = 16 characters and "@E" gives 14.
    EXPECT_EQ(CStringEx::Transform(1234.5, "@$", 0, 0), "        1,234.50");
    EXPECT_EQ(CStringEx::Transform(1234.5, "@$", 1, 0), "         1234.50");
    EXPECT_EQ(CStringEx::Transform(1234.5, "@$", 0, 1), "      1.234,50");
}

TEST_F(PictureTest, MakePictureGroupsFromTheRight)
{
    // The first argument is the whole width with point, decimals and separators: 14 with 2
    // decimals leaves 11 places, filled by nine digits and two commas. A place that would start
    // the picture with a comma gets a digit instead, so 8 gives "9999,999".
    EXPECT_EQ(CStringEx::MakePicture(14, 2, "9", ",", ".", 0), "@N999,999,999.99");
    EXPECT_EQ(CStringEx::MakePicture(14, 2, "9", "", ".", 0), "@N99999999999.99");
    EXPECT_EQ(CStringEx::MakePicture(14, 2, "9", ",", ".", 1), "@E999,999,999.99");
    EXPECT_EQ(CStringEx::MakePicture(5, 0, "9", ",", ".", 0), "@N9,999");
    EXPECT_EQ(CStringEx::MakePicture(4, 0, "9", ",", ".", 0), "@N9999");
    EXPECT_EQ(CStringEx::MakePicture(8, 0, "9", ",", ".", 0), "@N9999,999");
    EXPECT_EQ(CStringEx::MakePicture(11, 0, "9", ",", ".", 0), "@N999,999,999");
    // Below the minimum one integer position is kept.
    EXPECT_EQ(CStringEx::MakePicture(2, 2, "9", ",", ".", 0), "@N9.99");
    EXPECT_EQ(CStringEx::MakePicture(0, 0, "9", ",", ".", 0), "@N9");
}

TEST_F(PictureTest, UnTransformReadsBack)
{
    // Fill stars and thousands separators are dropped before the number is read. Reading stops at
    // the first character that does not fit, so "12x4" gives 12, and text without a leading number
    // gives 0.
    EXPECT_EQ(CStringEx::UnTransform("**5.00", "@*999.99", 0, 0), 5.0);
    EXPECT_EQ(CStringEx::UnTransform("12,345.68", "99,999.99", 0, 0), 12345.68);
    EXPECT_EQ(CStringEx::UnTransform(" -1,234.50", "99,999.99", 0, 0), -1234.5);
    EXPECT_EQ(CStringEx::UnTransform("abc", "999", 0, 0), 0.0);
    EXPECT_EQ(CStringEx::UnTransform("", "999", 0, 0), 0.0);
    EXPECT_EQ(CStringEx::UnTransform("12x4", "9999", 0, 0), 12.0);
}

TEST_F(PictureTest, NumbersAreReadAsTheWindowsRuntimeReadsThem)
{
    // Words for infinity and NaN give 0, and hexadecimal text stops after its leading 0. D works
    // as an exponent letter like E, so "2d-1" is 0.2, and an exponent without digits is ignored.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"inf", 0.0},      {"-INFINITY", 0.0}, {"nan", 0.0},      {"0x1A", 0.0},    {"0x1p3", 0.0},
        {"\t\n 12.5", 12.5}, {"+.5", 0.5},       {"-3.", -3.0},     {"1.5e2", 150.0}, {"1.5D2", 150.0},
        {"2d-1", 0.2},     {"7e", 7.0},        {"7e+", 7.0},      {"1.2.3", 1.2},   {".", 0.0},
        {"-", 0.0},        {"", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CStringEx::UnTransform(c.text, "99999", 0, 0), c.value);
    }
}

TEST_F(PictureTest, LocaleTextConversions)
{
    EXPECT_EQ(CStringEx::GetLOCALEDecimal(), ",");
    EXPECT_EQ(CStringEx::GetLOCALEThousand(), ".");
    // With the second argument 1 the locale's separators are exchanged for the American ones. With
    // 0 the thousands separators are removed, and the text itself decides: a single point is taken
    // as decimal, repeated points as thousands. The third argument set to 1 makes a single point a
    // thousands separator too, so "1234.5" becomes "12345".
    EXPECT_EQ(CStringEx::ConvPict2USA("1.234,56", 1, 0), "1,234.56");
    EXPECT_EQ(CStringEx::ConvPict2USA(",5", 1, 0), ",5"); // the first character never changes
    EXPECT_EQ(CStringEx::ConvPict2USA("1234", 1, 0), "1234");
    EXPECT_EQ(CStringEx::ConvPict2USA("1.234,56", 0, 0), "1234.56");
    EXPECT_EQ(CStringEx::ConvPict2USA("1.234.567", 0, 0), "1234567");
    EXPECT_EQ(CStringEx::ConvPict2USA("1234.5", 0, 0), "1234.5");
    EXPECT_EQ(CStringEx::ConvPict2USA("1234.5", 0, 1), "12345");
    EXPECT_EQ(CStringEx::ConvPict2USA("12,5", 0, 0), "12.5");
    tv::SetUserLocale(tv::EnglishUsWindowsProfile());
    EXPECT_EQ(CStringEx::ConvPict2USA("1,234.56", 1, 0), "1,234.56");
    EXPECT_EQ(CStringEx::ConvPict2USA("1.234,56", 0, 0), "1234.56"); // does not depend on the locale
}

TEST_F(PictureTest, SubZeroDecStrAndStrZero)
{
    // Zeros are cut only behind the given separator, which goes as well when no decimals remain.
    // Without that separator the text stays as it is, so "100" keeps its zeros.
    EXPECT_EQ(CStringEx::SubZeroDec("12.500", u'.'), "12.5");
    EXPECT_EQ(CStringEx::SubZeroDec("10.00", u'.'), "10");
    EXPECT_EQ(CStringEx::SubZeroDec(".0", u'.'), "");
    EXPECT_EQ(CStringEx::SubZeroDec("100", u'.'), "100");
    EXPECT_EQ(CStringEx::SubZeroDec("12,50", u','), "12,5");
    EXPECT_EQ(CStringEx::SubZeroDec("12.50", u';'), "12.50");
    EXPECT_EQ(CStringEx::Str(2.5, 8, 3), "   2.500");
    // The width is a minimum: a number that needs more places is not cut.
    EXPECT_EQ(CStringEx::Str(-2.5, 2, 1), "-2.5");
    EXPECT_EQ(CStringEx::Str(1234.5678, 13, 3), "     1234.568");
    EXPECT_EQ(CStringEx::StrZero(2.5, 8, 2), "00002.50");
    // StrZero puts the sign before the zeros, unlike "@Z" in Transform.
    EXPECT_EQ(CStringEx::StrZero(-2.5, 8, 2), "-0002.50");
}

TEST_F(PictureTest, NumberTexts)
{
    // The flag selects the one decimal sign that is accepted: "12,50" passes only with 1, "12.50"
    // only with 0. Blanks may stand between digits, but blanks alone are no number. A final "i" is
    // allowed, and digits outside ASCII are refused.
    struct Case {
        const char* text;
        int comma;
        BOOL expected;
    } cases[] = {
        {"-12.50", 0, TRUE}, {"1e5", 0, TRUE},    {"12,50", 0, FALSE}, {"12,50", 1, TRUE},
        {"   ", 0, FALSE},   {"", 0, FALSE},      {" 1 234 ", 0, TRUE}, {"+3.5E-2", 0, TRUE},
        {"2i", 0, TRUE},     {"1.2.3", 0, FALSE}, {"12a", 0, FALSE},   {"1e5i", 0, TRUE},
        {"12.50", 1, FALSE}, {"--1", 0, FALSE},   {"٣", 0, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStringEx::IsNumber(c.text, c.comma), c.expected) << c.text;
    EXPECT_TRUE(CStringEx::IsNumber2(u' '));
    EXPECT_TRUE(CStringEx::IsNumber2(u'7'));
    EXPECT_FALSE(CStringEx::IsNumber2(u'x'));
    EXPECT_TRUE(CStringEx::IsDigitAll("0123"));
    EXPECT_FALSE(CStringEx::IsDigitAll("01 3"));
    EXPECT_FALSE(CStringEx::IsDigitAll(""));
    // Blanks at the ends of the text go, but a blank between the letters and the digits stays in
    // the result.
    EXPECT_EQ(CStringEx::GetRightNumber("ABC 123"), " 123");
    EXPECT_EQ(CStringEx::GetRightNumber(" 12 3 "), "12 3");
    EXPECT_EQ(CStringEx::GetRightNumber("ABC"), "");
    EXPECT_EQ(CStringEx::GetRightNumber("   "), "");
}

TEST_F(PictureTest, ProcessLocaleDoesNotChangeNumbers)
{
    // The variable must be set first, because setlocale with an empty name takes the locale from
    // the environment. A Greek locale would make printf and strtod use a decimal comma.
    setenv("LC_ALL", "el_GR.UTF-8", 1);
    std::setlocale(LC_ALL, ""); // may fail where the locale is not installed: results are the same
    EXPECT_EQ(CStringEx::Transform(12345.678, "99,999.99", 0, 0), "12,345.68");
    EXPECT_EQ(CStringEx::UnTransform("12,345.68", "99,999.99", 0, 0), 12345.68);
    EXPECT_EQ(CStringEx::Str(2.5, 6, 2), "  2.50");
    EXPECT_EQ(CStringEx::Transform(1234.5, "@E99,999.99", 0, 0), " 1.234,50");
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
}
