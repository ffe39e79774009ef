/*
 * Exercises the collection classes through their public calls: arrays by index, lists and maps by
 * POSITION, and the typed pointer wrappers over them. Contents are mostly checked by flattening a
 * collection to a QStringList or set and comparing it whole, so a wrong order or a stray element
 * shows as well as a wrong value. Each test builds its own collections and changes them step by
 * step, so an expectation depends on the calls above it in the same test. Rejected arguments are
 * expected as std::out_of_range, and the last map test pins hash values and iteration order.
 */
#include "platform/mfc/Collections.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// GetNext both returns the element and advances pos, so the loop has no step of its own. An empty
// list starts at a null position and gives an empty result.
template <class List>
QStringList listed(const List& list)
{
    QStringList out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out << list.GetNext(pos).qt();
    return out;
}

// Being a non-template exact match, this overload is chosen over the template for a CStringArray,
// which is walked by index.
QStringList listed(const CStringArray& a)
{
    QStringList out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out << a[i].qt();
    return out;
}

} // namespace

TEST(CollectionsTest, ArrayGrowthInsertionAndRemoval)
{
    CStringArray a;
    EXPECT_EQ(a.GetUpperBound(), -1);
    EXPECT_EQ(a.Add("α"), 0);
    EXPECT_EQ(a.Add("β"), 1);
    a.SetAtGrow(4, "ε"); // the gap is filled with empty strings
    EXPECT_EQ(listed(a), QStringList({"α", "β", "", "", "ε"}));
    // Two copies go in before the old index 1, which moves "β" from index 1 to 3.
    a.InsertAt(1, "x", 2);
    EXPECT_EQ(listed(a), QStringList({"α", "x", "x", "β", "", "", "ε"}));
    // The size is 7 here, so indexes 7 and 8 become filler and "z" lands at 9.
    a.InsertAt(9, "z"); // past the end: grows to index + count
    EXPECT_EQ(a.GetSize(), 10);
    EXPECT_EQ(a[9], "z");
    a.RemoveAt(3, 7);
    EXPECT_EQ(listed(a), QStringList({"α", "x", "x"}));
    // The argument may refer to storage that the insertion shifts or reallocates, so the value has
    // to be taken before any element moves.
    a.InsertAt(0, a[2]); // an element of the array itself
    EXPECT_EQ(listed(a), QStringList({"x", "α", "x", "x"}));

    CStringArray b;
    b.Add("1");
    // Append returns the index of the first element added: b held one, so 1, and the size becomes
    // 1 + 4.
    EXPECT_EQ(b.Append(a), 1);
    EXPECT_EQ(b.GetSize(), 5);
    b.InsertAt(1, &a);
    EXPECT_EQ(b.GetSize(), 9);
    EXPECT_EQ(b[1], "x");
    // Copy replaces the nine old elements instead of adding to them.
    b.Copy(a);
    EXPECT_EQ(listed(b), listed(a));
    b.ElementAt(0) = "changed";
    EXPECT_EQ(b.GetAt(0), "changed");
    b.SetSize(2);
    EXPECT_EQ(b.GetCount(), 2);

    CDWordArray d;
    d.SetSize(3);
    EXPECT_EQ(d[0] + d[1] + d[2], 0u);
    EXPECT_EQ(d.GetData()[1], 0u);
    CByteArray empty;
    EXPECT_EQ(empty.GetData(), nullptr);
}

TEST(CollectionsTest, ArrayArgumentsTheFrameworkRejects)
{
    CUIntArray a;
    a.Add(1);
    a.Add(2);
    EXPECT_THROW(a.GetAt(2), std::out_of_range);
    EXPECT_THROW(a.GetAt(-1), std::out_of_range);
    EXPECT_THROW(a.SetAt(5, 1), std::out_of_range);
    EXPECT_THROW(a.SetAtGrow(-1, 1), std::out_of_range);
    EXPECT_THROW(a.InsertAt(-1, 1), std::out_of_range);
    EXPECT_THROW(a.InsertAt(0, 1, 0), std::out_of_range);
    // The start index is valid, but 1 + 2 runs past the size of 2.
    EXPECT_THROW(a.RemoveAt(1, 2), std::out_of_range);
    EXPECT_THROW(a.RemoveAt(0, -1), std::out_of_range);
    EXPECT_THROW(a.Append(a), std::out_of_range);
    EXPECT_THROW(a.SetSize(-1), std::out_of_range);
    EXPECT_EQ(a.GetSize(), 2); // nothing changed
    a.RemoveAt(2, 0);          // an empty range at the end is allowed
    EXPECT_EQ(a.GetSize(), 2);
}

TEST(CollectionsTest, ListIterationAndEditingByPosition)
{
    CStringList l;
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
    const POSITION b = l.AddTail("b");
    l.AddHead("a");
    const POSITION d = l.AddTail("d");
    l.InsertBefore(d, "c");
    l.InsertAfter(d, "e");
    l.InsertBefore(nullptr, "0"); // null: at the head
    l.InsertAfter(nullptr, "f");  // null: at the tail
    EXPECT_EQ(listed(l), QStringList({"0", "a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(l.GetCount(), 7);

    // GetNext returns the element at the position and moves on; removing the element just
    // returned keeps the iteration valid.
    for (POSITION pos = l.GetHeadPosition(); pos;) {
        // GetNext advances pos, so the position of the element it returns must be saved first for
        // RemoveAt.
        const POSITION current = pos;
        if (l.GetNext(pos) == "c")
            l.RemoveAt(current);
    }
    EXPECT_EQ(listed(l), QStringList({"0", "a", "b", "d", "e", "f"}));
    EXPECT_EQ(l.GetAt(b), "b"); // other positions stay valid

    QStringList backwards;
    for (POSITION pos = l.GetTailPosition(); pos;)
        backwards << l.GetPrev(pos).qt();
    EXPECT_EQ(backwards, QStringList({"f", "e", "d", "b", "a", "0"}));

    EXPECT_EQ(l.Find("d"), d);
    EXPECT_EQ(l.Find("a", d), nullptr); // search starts after d
    // A second "a" now lies behind d, so the same search that just failed finds it at the tail.
    l.AddTail("a");
    EXPECT_EQ(l.GetAt(l.Find("a", d)), "a");
    EXPECT_EQ(l.GetAt(l.FindIndex(2)), "b");
    // With seven elements the last valid index is 6; an index out of range gives null, not an
    // exception.
    EXPECT_EQ(l.FindIndex(7), nullptr);
    EXPECT_EQ(l.FindIndex(-1), nullptr);
    l.SetAt(b, "B");
    EXPECT_EQ(l.RemoveHead(), "0");
    EXPECT_EQ(l.RemoveTail(), "a");
    EXPECT_EQ(l.GetHead(), "a");
    EXPECT_EQ(l.GetTail(), "f");

    CStringList more;
    more.AddTail("y");
    more.AddTail("z");
    // The added list goes in as a block in its own order: "y", "z", not reversed as repeated
    // single AddHead calls would leave it.
    l.AddHead(&more);
    l.AddTail(&more);
    EXPECT_EQ(listed(l), QStringList({"y", "z", "a", "B", "d", "e", "f", "y", "z"}));
    l.RemoveAll();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_THROW(l.GetHead(), std::out_of_range);
    EXPECT_THROW(l.RemoveTail(), std::out_of_range);
    // GetNext updates its argument, so the null position needs a variable.
    POSITION none = nullptr;
    EXPECT_THROW(l.GetNext(none), std::out_of_range);
}

namespace {
// The CObject base is what lets CObList hold pointers to these items.
class CItem : public CObject {
public:
    explicit CItem(int v) : value(v) {}
    int value;
};
} // namespace

TEST(CollectionsTest, TypedPointerCollections)
{
    CItem one(1), two(2);
    CTypedPtrList<CObList, CItem*> list;
    list.AddTail(&one);
    list.AddTail(&two);
    int sum = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        sum += list.GetNext(pos)->value;
    EXPECT_EQ(sum, 3);
    // The items are on the stack, so the list must hand the pointer back without deleting it.
    EXPECT_EQ(list.RemoveHead(), &one);

    CTypedPtrArray<CPtrArray, CItem*> array;
    array.Add(&one);
    // Growing from size 1 to 3 leaves slot 1 as a null pointer.
    array.SetAtGrow(2, &two);
    EXPECT_EQ(array[0]->value, 1);
    EXPECT_EQ(array.GetAt(1), nullptr);
    array[1] = &two;
    EXPECT_EQ(array.GetAt(1)->value, 2);
    EXPECT_TRUE(array.IsKindOf(RUNTIME_CLASS(CPtrArray)));
    EXPECT_FALSE(array.IsKindOf(RUNTIME_CLASS(CObArray)));
}

TEST(CollectionsTest, MapsLookupRemoveAndIterate)
{
    CMapStringToString m;
    m.SetAt("ΚΩΔ", "1");
    m["ΟΝΟΜΑ"] = "Φαρμακείο";
    m.SetAt("ΚΩΔ", "2"); // replaces
    EXPECT_EQ(m.GetCount(), 2);
    // The preset text shows that a failed Lookup leaves the output variable alone.
    CString value("unchanged");
    EXPECT_FALSE(m.Lookup("κωδ", value)); // keys are case-sensitive
    EXPECT_EQ(value, "unchanged");
    EXPECT_TRUE(m.Lookup("ΚΩΔ", value));
    EXPECT_EQ(value, "2");
    EXPECT_EQ(m["ΝΕΟ"], ""); // operator[] adds an empty value
    EXPECT_EQ(m.GetCount(), 3);
    EXPECT_TRUE(m.RemoveKey("ΝΕΟ"));
    EXPECT_FALSE(m.RemoveKey("ΝΕΟ"));
    ASSERT_NE(m.PLookup("ΟΝΟΜΑ"), nullptr);
    EXPECT_EQ(m.PLookup("ΟΝΟΜΑ")->value, "Φαρμακείο");

    // Iteration follows the hash table, not insertion, so the pairs go into a sorted set before
    // they are compared.
    std::set<QString> seen;
    for (POSITION pos = m.GetStartPosition(); pos;) {
        CString k, v;
        m.GetNextAssoc(pos, k, v);
        seen.insert(k.qt() + "=" + v.qt());
    }
    EXPECT_EQ(seen, (std::set<QString>{"ΚΩΔ=2", "ΟΝΟΜΑ=Φαρμακείο"}));
    m.RemoveAll();
    EXPECT_EQ(m.GetStartPosition(), nullptr);

    CMapWordToPtr w;
    int x = 0;
    w.SetAt(7, &x);
    void* p = nullptr;
    EXPECT_TRUE(w.Lookup(7, p));
    EXPECT_EQ(p, &x);
    EXPECT_FALSE(w.Lookup(8, p));
}

TEST(CollectionsTest, MapIterationOrderIsTheFrameworkTables)
{
    // Word keys hash to key >> 4 into 17 buckets, the newest key of a bucket first.
    CMapWordToPtr w;
    for (WORD k : {WORD(0x10), WORD(0x20), WORD(0x110), WORD(0x00)})
        w.SetAt(k, nullptr);
    QList<int> order;
    for (POSITION pos = w.GetStartPosition(); pos;) {
        WORD k;
        void* v;
        w.GetNextAssoc(pos, k, v);
        order << k;
    }
    // buckets: 0x110 -> 17 % 17 = 0, then 0x00 -> 0 in front of it; 0x10 -> 1; 0x20 -> 2
    EXPECT_EQ(order, (QList<int>{0x00, 0x110, 0x10, 0x20}));

    // String keys: hash * 33 + byte over the Windows-1253 bytes as signed characters.
    EXPECT_EQ(tv::HashString("ab"), 97u * 33u + 98u);
    // 0xE1 is 225, and 225 - 256 = -31, which wraps to a large unsigned value. Hashing unsigned
    // bytes would give 225 and another bucket order.
    EXPECT_EQ(tv::HashString("α"), static_cast<UINT>(-31)); // 0xE1 as a signed char

    CMap<int, int, CString, const CString&> t;
    // The table size has to be chosen before the first key goes in.
    t.InitHashTable(7);
    EXPECT_EQ(t.GetHashTableSize(), 7u);
    t[1] = "one";
    t.InitHashTable(31); // ignored once the map holds keys
    EXPECT_EQ(t.GetHashTableSize(), 7u);
    EXPECT_EQ(HashKey<int>(1), 16807u);
    EXPECT_EQ(t[1], "one");
}
