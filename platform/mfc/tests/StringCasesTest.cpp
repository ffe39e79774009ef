// CString members against MFC 9's results, including out-of-range arguments.
#include "platform/mfc/String.h"
#include "platform/win32/CodePage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The call is kept as a function and runs in the test's loop; the expected text is turned into a
// CString there.
struct Case {
    const char* name;
    std::function<CString()> run;
    const char* expected;
};

} // namespace

TEST(StringCasesTest, ExtractionAndSearch)
{
    const CString s("abcdef");
    // Negative counts give an empty string, a negative start of Mid counts as 0, and counts past
    // the end are cut: Mid(4,100) of six characters leaves "ef".
    const Case cases[] = {
        {"Left(0)", [&] { return s.Left(0); }, ""},
        {"Left(-5)", [&] { return s.Left(-5); }, ""},
        {"Left(6)", [&] { return s.Left(6); }, "abcdef"},
        {"Right(-1)", [&] { return s.Right(-1); }, ""},
        {"Right(100)", [&] { return s.Right(100); }, "abcdef"},
        {"Mid(2)", [&] { return s.Mid(2); }, "cdef"},
        {"Mid(-3)", [&] { return s.Mid(-3); }, "abcdef"},
        {"Mid(6)", [&] { return s.Mid(6); }, ""},
        {"Mid(7)", [&] { return s.Mid(7); }, ""},
        {"Mid(-2,3)", [&] { return s.Mid(-2, 3); }, "abc"}, // the count is not shortened
        {"Mid(2,-1)", [&] { return s.Mid(2, -1); }, ""},
        {"Mid(4,100)", [&] { return s.Mid(4, 100); }, "ef"},
        {"SpanIncluding", [&] { return CString("aabxa").SpanIncluding("ab"); }, "aab"},
        {"SpanIncluding(empty set)", [&] { return s.SpanIncluding(""); }, ""},
        {"SpanExcluding", [&] { return CString("key=value").SpanExcluding("=;"); }, "key"},
        {"SpanExcluding(none)", [&] { return s.SpanExcluding("xyz"); }, "abcdef"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.run(), CString(c.expected)) << c.name;

    // These calls run while the table is built. A negative start finds nothing. An empty substring
    // is found at the length, 6, but not at 7, while a character is not found at 6. Results count
    // from the beginning of the string, so "ab" in "abab" from 1 is at 2. The byte 0xE2 is β in
    // code page 1253, hence index 1.
    const struct {
        const char* name;
        int actual, expected;
    } finds[] = {
        {"Find(ch)", s.Find(u'c'), 2},
        {"Find(ch,start past)", s.Find(u'c', 3), -1},
        {"Find(ch,-1)", s.Find(u'a', -1), -1},
        {"Find(ch,len)", s.Find(u'a', 6), -1},
        {"Find(sub)", s.Find("cd"), 2},
        {"Find(sub,len)", s.Find("", 6), 6},
        {"Find(sub,len+1)", s.Find("", 7), -1},
        {"Find(sub,-1)", s.Find("a", -1), -1},
        {"Find(sub,from)", CString("abab").Find("ab", 1), 2},
        {"ReverseFind", CString("a.b.c").ReverseFind(u'.'), 3},
        {"ReverseFind none", s.ReverseFind(u'x'), -1},
        {"FindOneOf", s.FindOneOf("xfd"), 3},
        {"FindOneOf empty", s.FindOneOf(""), -1},
        {"Find char 1253", CString("αβγ").Find(static_cast<char>(0xE2)), 1},
    };
    for (const auto& f : finds)
        EXPECT_EQ(f.actual, f.expected) << f.name;
}

TEST(StringCasesTest, ChangesReturnWhatMfcReturns)
{
    CString s("abcdef");
    // The index is raised to 0 but the count stays 2, so "ab" goes. Delete returns the new length,
    // also when an index past the end or a negative count changes nothing.
    EXPECT_EQ(s.Delete(-2, 2), 4);
    EXPECT_EQ(s, "cdef");
    EXPECT_EQ(s.Delete(10, 2), 4);
    EXPECT_EQ(s.Delete(1, -1), 4);
    // The count defaults to 1: the "e" at index 2 of "cdef" goes.
    EXPECT_EQ(s.Delete(2), 3);
    EXPECT_EQ(s, "cdf");
    // A negative index inserts at the front and one past the end appends; the result is the new
    // length.
    EXPECT_EQ(s.Insert(-4, u'x'), 4);
    EXPECT_EQ(s, "xcdf");
    EXPECT_EQ(s.Insert(100, "yz"), 6);
    EXPECT_EQ(s, "xcdfyz");
    EXPECT_EQ(s.Insert(6, ""), 6);

    CString r("a-b-c");
    EXPECT_EQ(r.Replace(u'-', u'-'), 0); // the same character: nothing counted
    EXPECT_EQ(r.Replace(u'-', u'+'), 2);
    // An empty search text matches nowhere, so it cannot loop and counts 0.
    EXPECT_EQ(r.Replace("", "x"), 0);
    EXPECT_EQ(r.Replace("+", "--"), 2);
    EXPECT_EQ(r, "a--b--c");
    EXPECT_EQ(r.Replace("--", ""), 2);
    EXPECT_EQ(r, "abc");
    CString aaa("aaaa");
    EXPECT_EQ(aaa.Replace("aa", "a"), 2); // no overlap, left to right
    EXPECT_EQ(aaa, "aa");
    EXPECT_EQ(aaa.Remove(u'a'), 2);
    EXPECT_TRUE(aaa.IsEmpty());

    CString t("  \t x y \r\n");
    // Trim changes its object in place, so each line works on a copy and t keeps its blanks for
    // the next.
    EXPECT_EQ(CString(t).Trim(), "x y");
    EXPECT_EQ(CString(t).TrimLeft(), "x y \r\n");
    EXPECT_EQ(CString(t).TrimRight(), "  \t x y");
    EXPECT_EQ(CString("xxaxx").Trim(u'x'), "a");
    // The argument is a set of characters, not a prefix: any mix of them goes from the ends, and
    // the "+-" between a and b stays.
    EXPECT_EQ(CString("-+a+-b+-").Trim("+-"), "a+-b");
    EXPECT_EQ(CString("-+a").TrimLeft("+-"), "a");
    // An empty set trims nothing; it does not fall back to white space.
    EXPECT_EQ(CString("a ").TrimRight(""), "a ");
    EXPECT_EQ(CString("   ").Trim(), "");
    EXPECT_EQ(CString("αβγ").MakeReverse(), "γβα");
}

TEST(StringCasesTest, TokenizeAsMfc)
{
    const CString s("%one%%two three%");
    int pos = 0;
    EXPECT_EQ(s.Tokenize("% ", pos), "one");
    // The position is one past the delimiter that ended the token: "one" ends at the % at index 4,
    // giving 5. The next call skips the second % there, so no empty token comes between. The last
    // token ends at 15, giving 16, the length.
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(s.Tokenize("% ", pos), "two");
    EXPECT_EQ(s.Tokenize("% ", pos), "three");
    EXPECT_EQ(pos, 16);
    EXPECT_EQ(s.Tokenize("% ", pos), "");
    EXPECT_EQ(pos, -1);

    int start = 3; // empty delimiters give the rest and leave the position
    EXPECT_EQ(CString("abcdef").Tokenize("", start), "def");
    EXPECT_EQ(start, 3);
    start = 6;
    EXPECT_EQ(CString("abcdef").Tokenize("", start), "");
    EXPECT_EQ(start, -1);
    start = -1;
    EXPECT_EQ(CString("abc").Tokenize(",", start), "");
    EXPECT_EQ(start, -1);
    // A string of delimiters alone gives no token. The end shows in the position -1, which is what
    // a loop should test.
    start = 0;
    EXPECT_EQ(CString(",,,").Tokenize(",", start), "");
    EXPECT_EQ(start, -1);
}

TEST(StringCasesTest, ComparisonsAndCase)
{
    EXPECT_LT(CString("abc").Compare("abd"), 0);
    EXPECT_GT(CString("abc").Compare("ab"), 0);
    EXPECT_EQ(CString("").Compare(""), 0);
    EXPECT_LT(CString("B").Compare("a"), 0);      // byte order: capitals first
    EXPECT_LT(CString("z").Compare("α"), 0);      // 0x7A < 0xE1
    EXPECT_LT(CString("Ω").Compare("ά"), 0);      // 0xD9 < 0xDC
    EXPECT_LT(CString("_").CompareNoCase("a"), 0); // lower-cased as _stricmp: '_' < 'a'
    // The final ς matches Σ here, although MakeLower turns Σ into σ.
    EXPECT_EQ(CString("ΣΟΦΟΣ").CompareNoCase("σοφος"), 0);
    EXPECT_EQ(CString("Άλφα").CompareNoCase("άΛΦΑ"), 0);
    EXPECT_NE(CString("Αλφα").CompareNoCase("Άλφα"), 0); // accents matter
    EXPECT_LT(CString("άλφα").Collate("βήτα"), 0);     // dictionary order, not bytes
    EXPECT_GT(CString("Ωμέγα").Collate("αλφα"), 0);
    EXPECT_EQ(CString("ΑΛΦΑ").CollateNoCase("αλφα"), 0);
    EXPECT_TRUE(CString("a") < CString("b"));

    CString up("καλημέρα σας, ΐ µ straße");
    EXPECT_EQ(up.MakeUpper(), "ΚΑΛΗΜΈΡΑ ΣΑΣ, ΐ µ STRAßE");
    // The round trip is not exact: ς became Σ, and Σ always lowers to σ, so "σας" comes back as
    // "σασ". ΐ, µ and ß have no case change here.
    EXPECT_EQ(up.MakeLower(), "καλημέρα σασ, ΐ µ straße");
}

TEST(StringCasesTest, AccessAndBuffers)
{
    CString s("αβγ");
    EXPECT_EQ(s.GetAt(1), u'β');
    EXPECT_EQ(s.GetAt(3), 0);
    EXPECT_EQ(s.GetAt(-1), 0);
    s.SetAt(5, u'x'); // ignored
    s.SetAt(0, u'Α');
    EXPECT_EQ(s, "Αβγ");

    CString b;
    // ReleaseBuffer without a length measures up to the terminating null, so p[2] must be written
    // before it; the string then has 2 characters.
    char16_t* p = b.GetBuffer(10);
    p[0] = u'h';
    p[1] = u'i';
    p[2] = 0;
    b.ReleaseBuffer();
    EXPECT_EQ(b, "hi");
    // The old "hi" is kept and the length set to 4. The pointer is fetched anew because the buffer
    // may have moved. ReleaseBuffer(3) then cuts off the fourth character.
    p = b.GetBufferSetLength(4);
    p[2] = u'!';
    p[3] = u'!';
    b.ReleaseBuffer(3);
    EXPECT_EQ(b, "hi!");
    EXPECT_EQ(CString(u'x', 3), "xxx");
    EXPECT_EQ(CString(u'x', -1), "");
    // A single byte is read in code page 1253, where 0xE1 is α.
    EXPECT_EQ(CString(static_cast<char>(0xE1)), "α");
    EXPECT_EQ(CString("abc", 2), "ab");
    EXPECT_EQ(CString(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(CString("a") + 'b' + u'γ' + "δ", "abγδ");
}

TEST(StringCasesTest, InPlaceOemConversionKeepsTheBytes)
{
    CString s("Καλημέρα ΐ");
    s.AnsiToOem();
    EXPECT_EQ(s.GetLength(), 10);
    // Each character now stands for one byte of code page 737, so ten characters give ten bytes: Κ
    // is 89, both α are 98, and ΐ, which 737 lacks, became e4.
    EXPECT_EQ(ToAnsi(s).toHex(), QByteArray("8998a29ea3e2a89820e4")); // the 737 bytes
    s.OemToAnsi();
    EXPECT_EQ(s, "Καλημέρα ϊ"); // ΐ came back as the best fit 737 gave it
    EXPECT_EQ(tv::Format("%c|%5c", QChar(u'Ω'), QChar(u'x')), QString::fromUtf8("Ω|    x"));
}
