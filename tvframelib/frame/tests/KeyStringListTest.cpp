// The keyed string list: insertion order, exact keys, replacing and removing.
#include "tvframelib/frame/KeyStringList.h"

#include <gtest/gtest.h>

namespace {

// Collects the pairs in index order until GetIndex refuses, so it relies on the indexes running
// from 0 without gaps. The text is converted to UTF-8 standard strings, which compare with the
// literals in the tests.
std::vector<std::pair<std::string, std::string>> Walk(const CKeyStringList& list)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    CString key;
    CString value;
    for (int i = 0; list.GetIndex(i, key, value); ++i)
        pairs.emplace_back(key.qt().toStdString(), value.qt().toStdString());
    return pairs;
}

} // namespace

TEST(KeyStringList, KeepsFirstInsertionOrderWhenAKeyIsSetAgain)
{
    CKeyStringList list;
    EXPECT_TRUE(list.SetAt("ΑΘΗ", "Αθήνα"));
    EXPECT_TRUE(list.SetAt("ΘΕΣ", "Θεσσαλονίκη"));
    // Setting a known key also returns TRUE. It replaces the value in place: the count stays 2 and
    // the key keeps index 0.
    EXPECT_TRUE(list.SetAt("ΑΘΗ", "Αθήνα Κέντρο"));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(Walk(list), (std::vector<std::pair<std::string, std::string>>{{"ΑΘΗ", "Αθήνα Κέντρο"}, {"ΘΕΣ", "Θεσσαλονίκη"}}));
}

TEST(KeyStringList, KeysDifferingInCaseAreDifferentKeys)
{
    CKeyStringList list;
    list.SetAt("key", "small");
    list.SetAt("KEY", "capital");
    CString value("untouched");
    EXPECT_TRUE(list.GetAt("key", value));
    EXPECT_EQ(value, CString("small"));
    EXPECT_TRUE(list.GetAt("KEY", value));
    EXPECT_EQ(value, CString("capital"));
    value = "untouched";
    // A third spelling matches neither stored key, and a failed lookup must leave the caller's
    // value as it was.
    EXPECT_FALSE(list.GetAt("Key", value));
    EXPECT_EQ(value, CString("untouched"));
}

TEST(KeyStringList, RemovingTheFirstKeyMovesTheSecondToIndexZero)
{
    CKeyStringList list;
    list.SetAt("a", "1");
    list.SetAt("b", "2");
    list.SetAt("c", "3");
    EXPECT_TRUE(list.Remove("a"));
    // The key is already gone, so a second removal reports FALSE and leaves the rest as it is.
    EXPECT_FALSE(list.Remove("a"));
    EXPECT_EQ(Walk(list), (std::vector<std::pair<std::string, std::string>>{{"b", "2"}, {"c", "3"}}));
    // Values stay reachable by key after the lists changed around them.
    list.SetAt("d", "4");
    // After "a" is removed and "d" is added, "c" has moved from index 2 to 1, yet its key must
    // still lead to "3".
    CString value;
    EXPECT_TRUE(list.GetAt("c", value));
    EXPECT_EQ(value, CString("3"));
}

TEST(KeyStringList, IndexOutsideTheListIsRefused)
{
    CKeyStringList list;
    list.SetAt("a", "1");
    CString key("k");
    CString value("v");
    // With one entry only index 0 is valid. The values tried are below the range, equal to the
    // count, and well past it; a refusal must not touch the caller's key.
    for (int index : {-1, 1, 5}) {
        EXPECT_FALSE(list.GetIndex(index, key, value)) << index;
        EXPECT_EQ(key, CString("k"));
    }
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    // Index 0 was valid before RemoveAll and is refused once the list is empty.
    EXPECT_FALSE(list.GetIndex(0, key, value));
}
