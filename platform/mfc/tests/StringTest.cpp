/*
 * Checks CString and tv::Format on short literals, with Greek text among them, against the
 * behaviour of MFC and the Microsoft runtime. The tests share no state and can run in any order.
 * They cover clamped arguments, byte order marks kept as characters, Greek case mapping, the usual
 * Tokenize loop and number formatting.
 */
#include "platform/mfc/String.h"

#include <gtest/gtest.h>

TEST(CStringBasics, OutOfRangeArgumentsAreClamped)
{
    const CString s("Αθήνα");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Left(99), "Αθήνα");
    EXPECT_EQ(s.Right(2), "να");
    EXPECT_EQ(s.Mid(3), "να");
    EXPECT_EQ(s.Mid(-2, 2), "Αθ");
    EXPECT_EQ(s.Mid(4, 10), "α");
    EXPECT_EQ(s.Mid(9, 1), "");
    EXPECT_EQ(s.Find(u'α', 5), -1);
    EXPECT_EQ(s.Find(CString(""), 5), 5);
    EXPECT_EQ(s.Find(CString("x"), 6), -1);
    CString d("abc");
    EXPECT_EQ(d.Delete(1, 99), 1);
    EXPECT_EQ(d, "a");
    EXPECT_EQ(d.Insert(99, "z"), 2);
    EXPECT_EQ(d, "az");
}

TEST(CStringBasics, LeadingByteOrderMarkIsACharacter)
{
    CString s(u"\xFEFFx");
    EXPECT_EQ(s.GetLength(), 2);
    s = u"\xFEFF";
    EXPECT_EQ(s.GetLength(), 1);
    s += u"\xFEFF";
    EXPECT_EQ(s.GetLength(), 2);
    // The literal is split because a hex escape takes every hex digit after it, and "ab" would be
    // read as part of it. The count 2 takes the mark and the "a".
    EXPECT_EQ(CString(u"\xFEFF" u"ab", 2).GetLength(), 2);
}

TEST(CStringBasics, GreekCaseAsWindows)
{
    CString s("άδειος ΐ ς");
    s.MakeUpper();
    EXPECT_EQ(s, "ΆΔΕΙΟΣ ΐ Σ");
    EXPECT_EQ(CString("ΣΟΦΟΣ").MakeLower(), "σοφοσ");
    EXPECT_EQ(CString("αβγ").CompareNoCase(CString("ΑΒΓ")), 0);
}

TEST(CStringBasics, Tokenize)
{
    const CString s(";;a;bb;;c");
    int pos = 0;
    std::vector<CString> tokens;
    // The loop tests the position, not the token, and runs until Tokenize sets it to -1. Doubled
    // delimiters yield no empty tokens.
    for (CString t = s.Tokenize(";", pos); pos != -1; t = s.Tokenize(";", pos))
        tokens.push_back(t);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0], "a");
    EXPECT_EQ(tokens[1], "bb");
    EXPECT_EQ(tokens[2], "c");
}

TEST(CStringFormat, MicrosoftRuntimeForms)
{
    struct Case {
        CString expected;
        CString actual;
    };
    CString s;
    // Exponents have at least three digits. Exact ties round away from zero, so 0.125 gives 0.13
    // and -2.5 gives -3, while 2.675 is stored slightly below the tie and gives 2.67.
    const Case cases[] = {
        {"1.500000e+003", tv::Format("%e", 1500.0)},
        {"1E+020", tv::Format("%G", 1e20)},
        {"0.13", tv::Format("%.2f", 0.125)},
        {"2.67", tv::Format("%.2f", 2.675)},
        {"-3", tv::Format("%.0f", -2.5)},
        {"   42|-7  |", tv::Format("%5d|%-4d|", 42, -7)},
        {"  Αθήνα|", tv::Format("%7s|", CString("Αθήνα"))},
        {"12345678901", tv::Format("%I64d", 12345678901LL)},
        {"ff 00FF", tv::Format("%x %04X", 255, 255)},
        {"  3.1", tv::Format("%*.*f", 5, 1, 3.14159)},
        {"1.#INF00", tv::Format("%f", HUGE_VAL)},
        {"100%", tv::Format("%d%%", 100)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}
