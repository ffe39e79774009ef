// The edit mask engine: syntax, compilation, input, editing primitives, numbers and dates.
#include "tvframelib/controls/XEditMask.h"

#include "platform/win32/Locale.h"

#include <gtest/gtest.h>

namespace {

// Exercises the edit mask engine without a window. Compile turns a mask string into flags, a
// browse value and a row of input positions and literals; SetInputData, InsertAt, SetAt and
// DeleteRange then work on the input, and ShowMask gives the resulting text with blanks where
// input is absent. Further tests convert that text to and from numbers and dates. The fixture
// keeps a Greek locale in force during each test, because date masks and the separators of @E
// numbers depend on it.
class XEditMaskTest : public ::testing::Test {
protected:
    tv::ScopedUserLocale locale{tv::GreekWindowsProfile()};
};

std::string S(const CString& s)
{
    return s.toStdString();
}

TEST_F(XEditMaskTest, SyntaxCheckAcceptsAndRejectsMasks)
{
    struct Case {
        const char* mask;
        bool ok;
    };
    // A trailing @ or semicolon lacks the character it applies to, Q is no known code, and an
    // empty mask is refused. Codes alone, such as "@S", are enough. N outside an @ code is refused
    // here, and the escape in "A;N" does not help.
    const Case cases[] = {
        {"AAN", false}, {"A;N", false}, {"AAX", true},   {"@!AAAA", true}, {"99@", false},
        {"99;", false}, {"@Q99", false}, {"9@Q9", false}, {"", false},      {"@S", true},
        {"(999)-999", true}, {"@D", true}, {"@N99999.99", true}, {"N", false}, {"@\\", true},
        {"@!@G", true},
    };
    for (const Case& c : cases) {
        // A new object for each row, because flags set by one mask, even a faulty one, would still
        // be there for the next.
        CXEditMask m;
        EXPECT_EQ(m.SyntaxCheck(CString(c.mask)) != FALSE, c.ok) << c.mask;
    }
}

TEST_F(XEditMaskTest, FlagsOfAFaultyMaskStayInForce)
{
    CXEditMask m;
    // The fault comes last, so the flags for upper case and Greek are already set when compilation
    // stops. They stay, but no mask does.
    EXPECT_FALSE(m.Compile(CString("@!@GAA@Q")));
    EXPECT_FALSE(m.HasMask());
    EXPECT_EQ(m.m_dwMask & (XMF_UPPER | XMF_GREEK), XMF_UPPER | XMF_GREEK);
}

TEST_F(XEditMaskTest, CodesSetFlagsAndTheLastBrowseCodeWins)
{
    struct Case {
        const char* mask;
        DWORD flags;
        DWORD browse;
    };
    // @E and @N both bring the numeric and select flags, and a point in the mask adds the decimal
    // one. "@F@L" keeps both mode flags but only the browse value of the later code.
    const Case cases[] = {
        {"@E999.99", XMF_GREEK | XMF_NUMERIC | XMF_SELECT | XMF_DECIMAL, 0},
        {"@N999", XMF_NUMERIC | XMF_SELECT, 0},
        {"@F@LXXXX", XMF_FILE | XMF_DATALINK, XBV_DATALINK},
        {"XX@\\", XMF_FOLDER, XBV_FOLDER | XBV_FOLDER_EXTRA},
        {"@P@UXX", XMF_CUSTOM | XMF_LATIN, XBV_CUSTOM},
        {"@T", XMF_TIME, 0},
    };
    for (const Case& c : cases) {
        CXEditMask m;
        ASSERT_TRUE(m.Compile(CString(c.mask))) << c.mask;
        EXPECT_EQ(m.m_dwMask, c.flags) << c.mask;
        EXPECT_EQ(m.GetBrowseValue(), c.browse) << c.mask;
    }
}

TEST_F(XEditMaskTest, DateAndTimeMasksComeFromTheLocale)
{
    CXEditMask m;
    ASSERT_TRUE(m.Compile(CString("@D")));
    EXPECT_EQ(S(m.GetMask()), "dd/MM/yy");
    EXPECT_EQ(S(m.ShowMask()), "  /  /  ");
    m.m_bCentury = TRUE;
    // The century switch takes effect when a mask is compiled, so "@D" is compiled again to get
    // four year digits.
    ASSERT_TRUE(m.Compile(CString("@D")));
    EXPECT_EQ(S(m.GetMask()), "dd/MM/yyyy");
    ASSERT_TRUE(m.Compile(CString("@T")));
    EXPECT_EQ(S(m.GetMask()), "HH:mm");

    tv::LocaleProfile german = tv::GreekWindowsProfile();
    // The profile has a four-digit year, yet the mask below ends in "yy": the locale gives order
    // and separator, while m_bCentury decides the year's width.
    german.shortDate = QStringLiteral("dd.MM.yyyy");
    german.dateSeparator = QStringLiteral(".");
    tv::ScopedUserLocale scoped(german);
    CXEditMask dotted;
    ASSERT_TRUE(dotted.Compile(CString("@D")));
    EXPECT_EQ(S(dotted.GetMask()), "dd.MM.yy");
    EXPECT_EQ(S(dotted.ShowMask()), "  .  .  ");
}

TEST_F(XEditMaskTest, LettersAreCodesOnlyInTheirMode)
{
    CXEditMask m;
    ASSERT_TRUE(m.Compile(CString("99/99,9.9")));   // not a date, not a number: literals
    EXPECT_EQ(S(m.ShowMask()), "  /  , . ");
    EXPECT_EQ(m.InputCount(), 6);
    ASSERT_TRUE(m.Compile(CString("ab;9x")));        // upper-cased first: A a letter, B a literal, 9 escaped, X any
    EXPECT_EQ(S(m.GetMask()), "AB9X");
    EXPECT_EQ(m.InputCount(), 2);
}

TEST_F(XEditMaskTest, InputIsFilteredPerElement)
{
    CXEditMask m;
    ASSERT_TRUE(m.Compile(CString("9999")));
    // The x is dropped and the 4 moves up to the next free position. FALSE reports that something
    // was left out, although the rest was stored.
    EXPECT_FALSE(m.SetInputData(CString("12x4"), 0, TRUE));
    EXPECT_EQ(S(m.ShowMask()), "124 ");
    EXPECT_TRUE(m.SetInputData(CString("56"), 2, TRUE));   // keeps "12", appends
    EXPECT_EQ(S(m.ShowMask()), "1256");

    ASSERT_TRUE(m.Compile(CString("@!AANX")));
    // @! raises each letter as it comes in, and the final sigma becomes a capital sigma like the
    // ordinary one.
    EXPECT_TRUE(m.SetInputData(CString("αβ1ς"), 0, TRUE));
    EXPECT_EQ(S(m.ShowMask()), "ΑΒ1Σ");
    // @G turns Latin letters into the Greek ones on the same keys, and @U below does the reverse.
    ASSERT_TRUE(m.Compile(CString("@GAAA")));
    m.SetInputData(CString("abg"), 0, TRUE);
    EXPECT_EQ(S(m.ShowMask()), "αβγ");
    ASSERT_TRUE(m.Compile(CString("@UAAA")));
    m.SetInputData(CString("αβγ"), 0, TRUE);
    EXPECT_EQ(S(m.ShowMask()), "abg");
}

TEST_F(XEditMaskTest, TextByMaskStopsAtTheLastTypedCharacter)
{
    CXEditMask m;
    ASSERT_TRUE(m.Compile(CString("(999)-999")));
    m.SetInputData(CString("12"), 0, TRUE);
    EXPECT_EQ(S(m.ShowMask()), "(12 )-   ");
    EXPECT_EQ(S(m.GetTextByMask(m.ShowMask())), "(12");
    // The blank at position 3 is kept in the input, so "345" still belongs to the second group
    // when the text is laid on the mask again.
    EXPECT_EQ(S(m.GetInputData(CString("(12 )-345"))), "12 345");
    // Text position 6 is the fourth input position, index 3, because the bracket at 0 and the two
    // literals at 4 and 5 take no input. A literal, or an index beyond the six inputs, gives -1.
    EXPECT_EQ(m.RPtoLP(6), 3);
    EXPECT_EQ(m.RPtoLP(4), -1);
    EXPECT_EQ(m.LPtoRP(3), 6);
    EXPECT_EQ(m.LPtoRP(9), -1);
}

TEST_F(XEditMaskTest, PositionQueries)
{
    CXEditMask m;
    ASSERT_TRUE(m.Compile(CString("(999)-999")));
    m.SetInputData(CString("12"), 0, TRUE);
    EXPECT_EQ(m.GetNextInputLocation(-3), 1);
    EXPECT_EQ(m.GetNextInputLocation(4), 6);
    EXPECT_EQ(m.GetNextInputLocation(9), 9);
    // Going backwards, the answer is the caret place just behind an input character: from 5 it is
    // 4, after the digit at 3. With no input before the caret, the first input position, 1, is
    // returned.
    EXPECT_EQ(m.GetPreviousInputLocation(2), 2);
    EXPECT_EQ(m.GetPreviousInputLocation(5), 4);
    EXPECT_EQ(m.GetPreviousInputLocation(0), 1);
    EXPECT_EQ(m.GetEmptyInputLocation(0), 3);
    EXPECT_EQ(m.GetNextSeparatorLocation(0, u'-'), 5);
    EXPECT_EQ(m.GetNextSeparatorLocation(6, u'-'), -1);
    EXPECT_EQ(m.GetSeparatorLocation(0, u'-'), -1);   // not a separator of this kind of mask
}

TEST_F(XEditMaskTest, TypingTheDecimalSeparatorArrangesTheNumber)
{
    CXEditMask m;
    ASSERT_TRUE(m.Compile(CString("@N99999.99")));
    m.SetInputData(CString("12"), 0, TRUE);
    // The typed point does not go in at position 2. It moves the digits before it up against the
    // mask's own point at 5, fills the decimals with zeros and returns the point's position.
    const int separator = m.InsertAt(2, u'.');
    EXPECT_EQ(separator, 5);
    EXPECT_EQ(S(m.ShowMask()), "   12.00");
    // The minus is typed among the decimals but lands at the very front, and the number then reads
    // as -12.
    const int sign = m.InsertAt(separator + 1, u'-');
    EXPECT_GE(sign, 0);
    EXPECT_EQ(m.ShowMask()[0], u'-');
    EXPECT_EQ(m.GetNumber(m.ShowMask()), -12);
}

TEST_F(XEditMaskTest, DecimalsTypedBeforeThePointKeepTheirDigits)
{
    CXEditMask m;
    ASSERT_TRUE(m.Compile(CString("@N999.99")));
    // The first three characters go before the point and the last two behind it, so this lies as
    // "7  .05" until ArrangeNumber moves the 7 up to the point at position 3.
    m.SetInputData(CString("7  05"), 0, TRUE);
    m.ArrangeNumber(3);
    EXPECT_EQ(S(m.ShowMask()), "  7.05");
    // Here the only digit lies behind the point. The missing whole part becomes 0 and the blank
    // after the 5 becomes a closing zero.
    m.SetInputData(CString("   5"), 0, TRUE);
    m.ArrangeNumber(3);
    EXPECT_EQ(S(m.ShowMask()), "  0.50");
}

TEST_F(XEditMaskTest, InsertSetAndDeleteEditTheInput)
{
    CXEditMask m;
    // Two letter positions precede two digit positions, so an insertion or deletion can shift a
    // character onto a position that refuses it. InsertAt then gives up as a whole, while
    // DeleteRange drops what does not fit.
    ASSERT_TRUE(m.Compile(CString("AA99")));
    m.SetInputData(CString("AB12"), 0, TRUE);
    EXPECT_EQ(m.InsertAt(0, u'C'), -1);   // would push B onto a digit: refused, input kept
    EXPECT_EQ(S(m.ShowMask()), "AB12");
    EXPECT_EQ(m.InsertAt(2, u'9'), 2);     // the last digit falls off
    EXPECT_EQ(S(m.ShowMask()), "AB91");
    EXPECT_EQ(m.SetAt(3, u'7'), 3);
    EXPECT_EQ(S(m.ShowMask()), "AB97");
    EXPECT_EQ(m.SetAt(3, u'x'), -1);
    EXPECT_EQ(m.DeleteRange(0, 1), 1);
    EXPECT_EQ(S(m.ShowMask()), "B   ");     // B moved, 9 and 7 are no letters
    EXPECT_EQ(m.DeleteRange(2, 2), 0);
}

TEST_F(XEditMaskTest, NumbersThroughThePicture)
{
    CXEditMask m;
    EXPECT_EQ(S(m.NumberText(12.5)), "12.50");
    EXPECT_EQ(S(m.NumberText(12)), "12");
    ASSERT_TRUE(m.Compile(CString("999999")));
    // This mask has no place for decimals, so 12.5 is shown as if there were no mask rather than
    // cut to 12. The whole number below fits and is padded to six places.
    EXPECT_EQ(S(m.NumberText(12.5)), "12.50");
    EXPECT_EQ(S(m.NumberText(12)), "    12");
    EXPECT_EQ(m.GetNumber(CString("    12")), 0);   // not a numeric mask
    ASSERT_TRUE(m.Compile(CString("@E999,999.99")));
    EXPECT_EQ(S(m.NumberText(1234.5)), "  1.234,50");
    EXPECT_DOUBLE_EQ(m.GetNumber(CString("  1.234,50")), 1234.5);

    int i = 0;
    double d = 0;
    EXPECT_TRUE(CXEditMask::VAtoi(CString(" -12 "), i));
    EXPECT_EQ(i, -12);
    // Blanks around the number and a leading sign are accepted; a sign between digits or blank
    // text is a failure.
    EXPECT_FALSE(CXEditMask::VAtoi(CString("1-2"), i));
    EXPECT_FALSE(CXEditMask::VAtoi(CString("  "), i));
    EXPECT_TRUE(m.VAtof(CString("12,5"), d));   // @E: the locale's decimal separator
    EXPECT_DOUBLE_EQ(d, 12.5);
}

TEST_F(XEditMaskTest, DatesAreShownAndReadWithTheCenturySwitch)
{
    CXEditMask m;
    ASSERT_TRUE(m.Compile(CString("@D")));
    EXPECT_EQ(S(m.DateTimeText(COleDateTime(1985, 3, 15, 0, 0, 0))), "15/03/85");
    EXPECT_FALSE(m.m_bCentury);
    // Two year digits cover 1960 to 2059, so "75" would read back as 1975. To keep the value, the
    // mask switches to four digits by itself and stays that way.
    EXPECT_EQ(S(m.DateTimeText(COleDateTime(2075, 3, 15, 0, 0, 0))), "15/03/2075");
    EXPECT_TRUE(m.m_bCentury);
    EXPECT_EQ(S(m.GetMask()), "dd/MM/yyyy");

    COleDateTime empty;
    empty.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(S(m.DateTimeText(empty)), "  /  /    ");

    // A new mask, because the first one now shows four-digit years.
    CXEditMask two;
    ASSERT_TRUE(two.Compile(CString("@D")));
    struct Case {
        const char* text;
        int year, month, day;
    };
    // These rows lie at the edges of the two-digit range: 59 is still 2059 and 60 is already 1960.
    const Case cases[] = {{"01/02/59", 2059, 2, 1}, {"01/02/60", 1960, 2, 1}, {"31/12/99", 1999, 12, 31}};
    for (const Case& c : cases) {
        const COleDateTime v = two.GetDateTime(CString(c.text));
        ASSERT_EQ(v.GetStatus(), COleDateTime::valid) << c.text;
        EXPECT_EQ(v.GetYear(), c.year);
        EXPECT_EQ(v.GetMonth(), c.month);
        EXPECT_EQ(v.GetDay(), c.day);
    }
    // A day the month lacks, a blank date, a letter among the digits and separators other than the
    // mask's all give a status that is not valid.
    for (const char* bad : {"31/02/20", "  /  /  ", "1a/02/20", "01-02-20"})
        EXPECT_NE(two.GetDateTime(CString(bad)).GetStatus(), COleDateTime::valid) << bad;
}

TEST_F(XEditMaskTest, TimesKeepTheirOwnFields)
{
    CXEditMask m;
    ASSERT_TRUE(m.Compile(CString("@T")));
    EXPECT_EQ(S(m.DateTimeText(COleDateTime(2020, 1, 2, 9, 5, 0))), "09:05");
    const COleDateTime v = m.GetDateTime(CString("23:59"));
    ASSERT_EQ(v.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(v.GetHour(), 23);
    EXPECT_EQ(v.GetMinute(), 59);
    EXPECT_NE(m.GetDateTime(CString("25:00")).GetStatus(), COleDateTime::valid);
}

} // namespace
