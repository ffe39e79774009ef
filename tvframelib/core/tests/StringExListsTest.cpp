/*
 * Exercises the list-producing string helpers, the message formatter and the list class behind
 * them by comparing their output with plain vectors of UTF-8 strings. Items turns a CStringList or
 * a CStringArray into such a vector, so that one EXPECT_EQ checks content, order and count
 * together. Several tests reuse a container between calls on purpose, because some helpers append
 * to their target and others empty it first. In those tests the order of the calls is part of what
 * is checked.
 */
#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

std::vector<std::string> Items(const CStringList& list)
{
    // GetNext returns the item at pos and then moves pos on, so the loop ends when pos becomes
    // null. An empty list starts with a null head position and gives an empty vector.
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(list.GetNext(pos).toStdString());
    return out;
}

std::vector<std::string> Items(const CStringArray& array)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < array.GetSize(); ++i)
        out.push_back(array[i].toStdString());
    return out;
}

using V = std::vector<std::string>;

// The using-declaration makes QuickSort callable from the tests, which pass its bounds themselves
// instead of going through Sort.
class SortableList : public CStringListEx {
public:
    using CStringListEx::QuickSort;
};

} // namespace

TEST(CStringExLists, GetKomaAndSplit)
{
    struct Case {
        const char* text;
        const char* sep;
        V koma;
        V split;
    } cases[] = {
        {"1~2~~4~", "~", {"1", "2", "", "4"}, {"1", "2", "", "4", ""}},
        {"a,b,", ",", {"a", "b"}, {"a", "b", ""}},
        {"", ",", {}, {}},
        {"abc", "", {"", "", ""}, {"abc"}},
        {"~a", "~", {"", "a"}, {"", "a"}},
        {"xabyab", "ab", {"x", "by", "b"}, {"x", "y", ""}}, // GetKoma leaves the rest of a long separator
        {"Αθήνα;Πάτρα", ";", {"Αθήνα", "Πάτρα"}, {"Αθήνα", "Πάτρα"}},
    };
    // Both functions get the same input so that their differences show. After a final separator
    // Split adds an empty piece and GetKoma does not: "a,b," gives three pieces against two. With
    // an empty separator GetKoma adds one empty piece per character, while Split returns the whole
    // text as one piece.
    for (const Case& c : cases) {
        CStringList koma, split;
        CStringEx::GetKoma(c.text, koma, c.sep);
        CStringEx::Split(c.text, split, c.sep);
        EXPECT_EQ(Items(koma), c.koma) << c.text;
        EXPECT_EQ(Items(split), c.split) << c.text;
    }
    // GetKoma adds to the target without clearing it, so a caller that wants only the new pieces
    // must pass an empty list.
    CStringList appended;
    appended.AddTail("first");
    CStringEx::GetKoma("x~y", appended, "~");
    EXPECT_EQ(Items(appended), (V{"first", "x", "y"}));

    CStringArray pieces;
    // The return value counts the pieces added by this call, not the size of the array. Ten
    // characters in threes give 4, then "ab" gives 1, and the array holds 5. A length of 0 adds
    // nothing and returns 0.
    EXPECT_EQ(CStringEx::Split("abcdefghij", pieces, 3), 4);
    EXPECT_EQ(Items(pieces), (V{"abc", "def", "ghi", "j"}));
    EXPECT_EQ(CStringEx::Split("ab", pieces, 3), 1);
    EXPECT_EQ(pieces.GetSize(), 5);
    EXPECT_EQ(CStringEx::Split("abc", pieces, 0), 0);
    EXPECT_EQ(CStringEx::Split("", pieces, 3), 0);
}

TEST(CStringExLists, JoinAndFind)
{
    CStringList list;
    EXPECT_EQ(CStringEx::MakeKomas(&list, ""), "");
    EXPECT_EQ(CStringEx::MakeKomas(nullptr, ""), "");
    list.AddTail("a");
    list.AddTail("β");
    EXPECT_EQ(CStringEx::MakeKomas(&list, ""), "a,β");
    EXPECT_EQ(CStringEx::MakeKomas(&list, "'%s'"), "'a','β'");
    // The comparison ignores case but takes whole items, so "ΑΘΗ" does not match "αθηνα".
    EXPECT_TRUE(CStringEx::FindExact("ΑΘΗΝΑ", "Πάτρα;αθηνα", ";"));
    EXPECT_FALSE(CStringEx::FindExact("ΑΘΗ", "Πάτρα;αθηνα", ";"));
    EXPECT_FALSE(CStringEx::FindExact("", "a;b", ";"));
    EXPECT_FALSE(CStringEx::FindExact("a", "", ";"));
}

TEST(CStringExLists, Wrapping)
{
    CStringList lines;
    EXPECT_TRUE(CStringEx::StrWrap("abcdefg", 3, lines));
    EXPECT_EQ(Items(lines), (V{"abc", "def", "g"}));
    EXPECT_FALSE(CStringEx::StrWrap("abc", 0, lines));
    CStringList none;
    EXPECT_TRUE(CStringEx::StrWrap("", 3, none));
    EXPECT_TRUE(none.IsEmpty());

    // Unlike StrWrap, StrWrapSpace empties the target first, so "old" has to be gone.
    CStringList wrapped;
    wrapped.AddTail("old");
    EXPECT_TRUE(CStringEx::StrWrapSpace("aaa bbb ccc", 8, wrapped));
    EXPECT_EQ(Items(wrapped), (V{"aaa bbb", "ccc"}));
    // A word longer than the width is cut, and its rest shares a line with the next word:
    // "abcdefghijkl" gives "abcde" and "fghij", then "kl" and "xy" fill the five places of the
    // last line.
    EXPECT_TRUE(CStringEx::StrWrapSpace("ab abcdefghijkl xy", 5, wrapped));
    EXPECT_EQ(Items(wrapped), (V{"ab", "abcde", "fghij", "kl xy"}));
    EXPECT_TRUE(CStringEx::StrWrapSpace("  Η   φαρμακευτική   αγορά ", 11, wrapped));
    EXPECT_EQ(Items(wrapped), (V{"Η", "φαρμακευτικ", "ή αγορά"}));
    // A failed call clears the list too, so lines of an earlier call do not survive it.
    EXPECT_FALSE(CStringEx::StrWrapSpace("abc", 0, wrapped));
    EXPECT_TRUE(wrapped.IsEmpty());
    EXPECT_FALSE(CStringEx::StrWrapSpace("", 5, wrapped));
    wrapped.AddTail("old");
    EXPECT_FALSE(CStringEx::StrWrapSpace("   ", 5, wrapped));
    EXPECT_TRUE(wrapped.IsEmpty());
}

TEST(CStringExLists, WordsAndTheirSeparators)
{
    // Neighbouring separator characters form one entry, such as "*(". Both lists keep the same
    // length: leading separators are paired with an empty first word, and a last word without a
    // separator gets an empty one.
    CStringList words, seps;
    EXPECT_TRUE(CStringEx::GetWords(words, seps, "a+b*(c)", "+*()"));
    EXPECT_EQ(Items(words), (V{"a", "b", "c"}));
    EXPECT_EQ(Items(seps), (V{"+", "*(", ")"}));
    CStringList w2, s2;
    EXPECT_TRUE(CStringEx::GetWords(w2, s2, "  x y", " "));
    EXPECT_EQ(Items(w2), (V{"", "x", "y"}));
    EXPECT_EQ(Items(s2), (V{"  ", " ", ""}));
    CStringList w3, s3;
    EXPECT_FALSE(CStringEx::GetWords(w3, s3, "", " "));
    EXPECT_TRUE(w3.IsEmpty());
}

TEST(CStringExLists, DateDigitRuns)
{
    CStringList runs;
    CGRDate::Date2Lst("01/02/2024", runs);
    EXPECT_EQ(Items(runs), (V{"01", "02", "2024"}));
    CStringList gaps;
    CGRDate::Date2Lst("1//2", gaps);
    EXPECT_EQ(Items(gaps), (V{"1", "", "2"}));
    CStringList trailing;
    CGRDate::Date2Lst("15/03/", trailing);
    EXPECT_EQ(Items(trailing), (V{"15", "03"}));
}

TEST(CStringExLists, MessageFormatter)
{
    CStringEx s;
    // The type between exclamation marks is a printf format: 2.25 as 5.1f becomes "  2.3", a half
    // rounded up. %n writes a carriage return and a line feed, and %0 ends the text there.
    s.FormatMessageA("%1 έχει %2!d! τεμάχια%n%3!5.1f!%%", "Η αποθήκη", 12, 2.25);
    EXPECT_EQ(s.GetString(), "Η αποθήκη έχει 12 τεμάχια\r\n  2.3%");
    s.FormatMessageA("%2 before %1%0 dropped", "one", "two");
    EXPECT_EQ(s.GetString(), "two before one");
    s.FormatMessageA("tab%tend%.", 0);
    EXPECT_EQ(s.GetString(), "tab\tend.");
    CStringEx kept("kept");
    EXPECT_THROW(kept.FormatMessageA("%1 and %2", "only one"), std::bad_alloc);
    EXPECT_EQ(kept.GetString(), "kept");
}

TEST(CStringListExTest, IndexSortReverse)
{
    CStringListEx list;
    for (const char* t : {"b", "Α", "a", "B", "b"})
        list.AddTail(t);
    EXPECT_EQ(list[1], "Α");
    // operator[] returns a reference into the list, so this changes the stored item that the sorts
    // below work on.
    list[1] = "A";
    EXPECT_THROW(list[5], std::out_of_range);
    EXPECT_THROW(list[-1], std::out_of_range);
    // The order is by character code, with capitals before small letters, and duplicates are kept.
    EXPECT_TRUE(list.Sort(TRUE));
    EXPECT_EQ(Items(list), (V{"A", "B", "a", "b", "b"}));
    EXPECT_TRUE(list.Sort(FALSE));
    EXPECT_EQ(Items(list), (V{"b", "b", "a", "B", "A"}));
    EXPECT_TRUE(list.Reverse());
    EXPECT_EQ(Items(list), (V{"A", "B", "a", "b", "b"}));
    list.swap(0, 4);
    EXPECT_EQ(Items(list), (V{"b", "B", "a", "b", "A"}));
    EXPECT_THROW(list.swap(0, 9), std::out_of_range);

    CStringListEx copy;
    copy.AddTail("stale");
    copy = list;
    EXPECT_EQ(Items(copy), Items(list));
    CStringListEx one, empty;
    one.AddTail("x");
    EXPECT_TRUE(one.Reverse());
    EXPECT_TRUE(empty.Reverse());
    EXPECT_TRUE(empty.Sort(TRUE));
    EXPECT_EQ(Items(one), (V{"x"}));
}

TEST(CStringListExTest, QuickSortIgnoresCase)
{
    SortableList list;
    for (const char* t : {"δέλτα", "Άλφα", "ΓΑΜΜΑ", "beta", "Alpha", "alpha0"})
        list.AddTail(t);
    // An upper bound of -1 means up to the last item.
    list.QuickSort(0, -1);
    const V sorted = Items(list);
    // Only neighbours are compared, without regard to case, so the test does not fix one exact
    // sequence.
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(CString(sorted[i - 1]).CompareNoCase(CString(sorted[i])), 0) << sorted[i - 1] << " " << sorted[i];
    SortableList part;
    for (const char* t : {"d", "c", "B", "a"})
        part.AddTail(t);
    // Both bounds are inclusive: only "c" and "B" change places.
    part.QuickSort(1, 2);
    EXPECT_EQ(Items(part), (V{"d", "B", "c", "a"}));
}
