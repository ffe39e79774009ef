/*
 * Covers the general string helpers: padding, searching, SQL and HTML text, check digits, yes and
 * no letters, and printf-like formatting in steps. Most are static functions checked with one call
 * per case, with Greek text mixed in to show that lengths and positions count characters rather
 * than UTF-8 bytes. Two tests depend on state: the message lookup is global and must be reset
 * after use, and StrFmt moves through its format from one call to the next.
 */
#include "tvframelib/core/CoreMessages.h"
#include "tvframelib/core/StringEx.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CStringExPadding, PadTrimAndRepeat)
{
    // PadL keeps the text at the left and adds blanks behind it, and PadR does the reverse. PadC
    // trims the text first and puts an odd blank on the left: "abc" in 6 gets two before and one
    // after.
    EXPECT_EQ(CStringEx::PadL("abc", 5), "abc  ");
    EXPECT_EQ(CStringEx::PadR("abc", 5), "  abc");
    EXPECT_EQ(CStringEx::PadC("abc", 5), " abc ");
    EXPECT_EQ(CStringEx::PadC("abc", 6), "  abc ");
    EXPECT_EQ(CStringEx::PadC("  abc ", 7), "  abc  ");
    // Text that is too long keeps its first characters in all three functions, PadR included. A
    // zero or negative width gives an empty string.
    for (auto pad : {&CStringEx::PadL, &CStringEx::PadR, &CStringEx::PadC}) {
        EXPECT_EQ(pad("abcdef", 4), "abcd");
        EXPECT_EQ(pad("abc", 0), "");
        EXPECT_EQ(pad("abc", -3), "");
    }
    EXPECT_EQ(CStringEx::Replicate("ΑΒ", 3), "ΑΒΑΒΑΒ");
    EXPECT_EQ(CStringEx::Replicate("", 3), "");
    EXPECT_EQ(CStringEx::Replicate("x", -1), "");
    EXPECT_EQ(CStringEx::Space(3), "   ");
    EXPECT_EQ(CStringEx::Space(-2), "");
    EXPECT_EQ(CStringEx::AllTrim(" \t αβ \r\n"), "αβ");
    EXPECT_EQ(CStringEx::LTrim("  a "), "a ");
    EXPECT_EQ(CStringEx::RTrim("  a \t"), "  a");
    // Leading blanks disappear, while a run at the end shrinks to one blank.
    EXPECT_EQ(CStringEx::RemoveDblSpaces("\t  a   b  c  "), "a b c ");
}

TEST(CStringExPadding, FillArrayWritesWindows1253BytesWithoutTerminator)
{
    char buffer[8];
    // The X bytes show where writing stops: the last two must survive both calls.
    std::memset(buffer, 'X', sizeof buffer);
    CStringEx::FillArray(buffer, 6, "Αθήνα-2024");
    const char expected[8] = {'\xC1', '\xE8', '\xDE', '\xED', '\xE1', '-', 'X', 'X'};
    EXPECT_EQ(0, std::memcmp(buffer, expected, 8));
    // A shorter text is filled up with zero bytes to the given size, so nothing of the previous
    // value remains.
    CStringEx::FillArray(buffer, 6, "ab");
    const char expected2[8] = {'a', 'b', 0, 0, 0, 0, 'X', 'X'};
    EXPECT_EQ(0, std::memcmp(buffer, expected2, 8));
    CStringEx::FillArray(static_cast<char*>(nullptr), 6, "ab"); // no crash
}

TEST(CStringExSearch, CountsCompareAndWords)
{
    // Matches may overlap: "aa" is found in "aaa" at 0 and at 1.
    EXPECT_EQ(CStringEx::CountChar("aaa", "aa"), 2);
    EXPECT_EQ(CStringEx::CountChar("abcabc", "c"), 2);
    EXPECT_EQ(CStringEx::CountChar("abc", ""), 0);
    EXPECT_EQ(CStringEx("ααα").CountSubString("αα"), 2u);
    EXPECT_EQ(CStringEx("Καλημέρα ΚΌΣΜΕ").FindNoCase("κόσμε"), 9);
    EXPECT_EQ(CStringEx("abc").FindNoCase("x"), -1);
    // Each letter of the second text must occur in the first, which makes an empty set true.
    EXPECT_TRUE(CStringEx::ContainsLetter("παράδειγμα", "πμ"));
    EXPECT_FALSE(CStringEx::ContainsLetter("παράδειγμα", "πξ"));
    EXPECT_TRUE(CStringEx::ContainsLetter("abc", ""));

    EXPECT_TRUE(CStringEx::StrCmpMask("AB??EF   ", "ABCDEF", "?"));
    EXPECT_FALSE(CStringEx::StrCmpMask("AB??EX", "ABCDEF", "?"));
    EXPECT_TRUE(CStringEx::StrCmpMask("AB**", "ABCDEFGH", "**")); // common length only
    EXPECT_TRUE(CStringEx::StrCmpMask("ABCDEF", "ABC", "?"));
    EXPECT_FALSE(CStringEx::StrCmpMask("abc", "ABC", "?"));       // case-sensitive
    EXPECT_TRUE(CStringEx::StrCmpMask("A?C", "A?C", ""));         // empty wildcard: plain comparison

    CString word;
    // The return value is the position after the word and serves as the next start. From 0 two
    // blanks are skipped and "alpha" ends before 7. From 7 one blank is skipped and the limit of 2
    // cuts "beta" to "be", ending at 10.
    EXPECT_EQ(CStringEx::GetWord("  alpha beta", 0, 10, word), 7);
    EXPECT_EQ(word, "alpha");
    EXPECT_EQ(CStringEx::GetWord("  alpha beta", 7, 2, word), 10);
    EXPECT_EQ(word, "be");
    EXPECT_EQ(CStringEx::GetWord("abc   ", 3, 5, word), 6);
    EXPECT_EQ(word, "");
}

TEST(CStringExSearch, ReplaceWholeWordsOnly)
{
    // The replacement contains the searched word, so inserted text must not be searched again.
    // "ab" and "ba" stay because a match needs a delimiter or an end of the text on both sides.
    CString text("a+ab*a ba a");
    CStringEx::ReplaceWrd(text, "a", "xa", "+* ");
    EXPECT_EQ(text, "xa+ab*xa ba xa");
    CString sql("price*qty+price2");
    CStringEx::ReplaceWrd(sql, "price", "[price]", "*+");
    EXPECT_EQ(sql, "[price]*qty+price2");
    CString empty;
    CStringEx::ReplaceWrd(empty, "a", "b", " ");
    EXPECT_EQ(empty, "");
}

TEST(CStringExSql, LiteralsInListsAndHtml)
{
    EXPECT_EQ(CStringEx::Cnv2SQL("O'Neil's"), "O''Neil''s");
    // The list is split at commas and each item is quoted with its quotes doubled. The blank after
    // the last item goes, but one after a comma stays inside the literal.
    EXPECT_EQ(CStringEx::Cnv2IN("O'Neil,Smith "), "'O''Neil','Smith'");
    EXPECT_EQ(CStringEx::Cnv2IN("a,b,c"), "'a','b','c'");
    EXPECT_EQ(CStringEx::Cnv2IN("a, b"), "'a',' b'");
    CString text("it's");
    CStringEx::FormatSQLTextVal(text);
    // The result belongs between single quotes: it closes the literal, adds the quote as CHAR(39)
    // and opens the next literal.
    EXPECT_EQ(text, "it' + CHAR(39) + 's");
    CString num("1,5");
    CStringEx::FormatSQLNumVal(num);
    EXPECT_EQ(num, "1.5");
    EXPECT_EQ(CStringEx::Cnv2Html("a<b & \"c\">", 0), "a&lt;b &amp; &quot;c&quot;&gt;");
    // A carriage return followed by a line feed counts as one break.
    EXPECT_EQ(CStringEx::Cnv2Html("1\r\n2\r3\n4", 1), "1<br>2<br>3<br>4");
    EXPECT_EQ(CStringEx::Cnv2Html("1\r\n2", 0), "1\r\n2");
}

TEST(CStringExCheckDigits, Gs1Modulo10)
{
    // Weights 3 and 1 alternate from the right. Here the sum is 89, so 1 is missing to the next
    // multiple of ten.
    EXPECT_EQ(CStringEx::CalcCheckDigit("400638133393"), "1"); // EAN-13 4006381333931
    EXPECT_EQ(CStringEx::CalcCheckDigit("520012345678"), "3");
    EXPECT_EQ(CStringEx::CalcCheckDigit("9638507"), "4");      // EAN-8 96385074
    EXPECT_EQ(CStringEx::CalcCheckDigit("0000"), "0");
    // A character that is not a digit counts as 0.
    EXPECT_EQ(CStringEx::CalcCheckDigit("12A4"), CStringEx::CalcCheckDigit("1204"));
    EXPECT_TRUE(CStringEx::IsEANCode("4006381333931"));
    EXPECT_TRUE(CStringEx::IsEANCode("96385074"));
    EXPECT_FALSE(CStringEx::IsEANCode("4006381333932"));
    EXPECT_FALSE(CStringEx::IsEANCode("9638507"));   // 7 characters
    EXPECT_FALSE(CStringEx::IsEANCode("40063813339 1"));
    EXPECT_FALSE(CStringEx::IsEANCode(""));
}

namespace {
// Returning FALSE for other ids makes the caller fall back to its built-in text, which the check
// of IsNo relies on.
BOOL CatalogueWithGreekOnly(UINT id, CString& text)
{
    if (id != tv::core::MSG_YES_LETTERS)
        return FALSE;
    text = "Νν";
    return TRUE;
}
} // namespace

TEST(CStringExAnswers, YesAndNoLettersComeFromTheCatalogue)
{
    // Greek letters take two bytes in UTF-8, so the text goes through CString before its first
    // character is taken.
    for (const char* c : {"Ν", "ν", "N", "n"})
        EXPECT_TRUE(CStringEx::IsYes(CString(c)[0])) << c;
    for (const char* c : {"Ο", "ο", "O", "o"}) {
        EXPECT_TRUE(CStringEx::IsNo(CString(c)[0])) << c;
        EXPECT_FALSE(CStringEx::IsYes(CString(c)[0])) << c;
    }
    EXPECT_TRUE(CStringEx::IsYes("ναι"));
    EXPECT_FALSE(CStringEx::IsYes(""));
    EXPECT_FALSE(CStringEx::IsYes(TCHAR(0)));
    tv::core::SetGeneralMessageLookup(&CatalogueWithGreekOnly);
    EXPECT_TRUE(CStringEx::IsYes(u'ν'));
    EXPECT_FALSE(CStringEx::IsYes(u'n'));
    EXPECT_TRUE(CStringEx::IsNo(u'o')); // not in the catalogue: built-in text
    // The lookup stays installed until it is replaced, so it is taken out again here.
    tv::core::SetGeneralMessageLookup(nullptr);
    EXPECT_TRUE(CStringEx::IsYes(u'n'));
}

TEST(CStringExFormat, PiecewiseFormatting)
{
    CStringEx s;
    EXPECT_TRUE(s.InitStrFmt());
    const CString format("%-5s|%5d|%.2f");
    // Each call formats one directive together with the plain text up to the next one. The same
    // format must be passed again with arguments in the order of the directives, and GetStrFmt
    // returns the pieces joined.
    EXPECT_EQ(s.StrFmt(format, "ab"), "ab   |");
    EXPECT_EQ(s.StrFmt(format, 42), "   42|");
    EXPECT_EQ(s.StrFmt(format, 2.5), "2.50");
    EXPECT_EQ(s.GetStrFmt(), "ab   |   42|2.50");
    CStringEx plain;
    plain.InitStrFmt();
    EXPECT_EQ(plain.StrFmt("no directive"), "no directive");
    EXPECT_EQ(plain.GetStrFmt(), "no directive");
    CStringEx trailing;
    trailing.InitStrFmt();
    EXPECT_EQ(trailing.StrFmt("100%"), "100%");
}

TEST(CStringExFormat, SetLPTSTRCutsAt1023)
{
    // The function gets no size, so the buffer must hold 1024 characters: up to 1023 of text and
    // the terminator.
    std::vector<TCHAR> storage(1024, u'x');
    LPTSTR buffer = storage.data();
    CStringEx::SetLPTSTR(buffer, CStringEx::Replicate("α", 2000));
    EXPECT_EQ(storage[1022], u'α');
    EXPECT_EQ(storage[1023], 0);
    CStringEx::SetLPTSTR(buffer, "ok");
    EXPECT_EQ(CString(storage.data()), "ok");
}
