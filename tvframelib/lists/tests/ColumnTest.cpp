// Column definitions and the list mixins.
#include "tvframelib/lists/Column.h"
#include "tvframelib/lists/InitList.h"

#include <gtest/gtest.h>

namespace {

// Three columns of the third form with fields A, B, C; column 2 is a yes/no choice.
CColumn YesNoColumns()
{
    CColumn c;
    for (const char* field : {"A", "B", "C"})
        c.AddColumn(CString("Τίτλος"), CString(field), 50, 10, 0, CString(), 1, 1, CString(), 1, CString(), 0, CString(),
                    CString());
    // The 4 counts the strings that follow, so two entries go in, each as a shown text and then
    // its code. The codes "0" and "1" equal the entries' positions, which is why lookups by code
    // and by position can agree below. The columns must exist first, since lists are made for the
    // columns present at the call.
    c.SetColumnData(2, 0, 4, "Όχι", "0", "Ναι", "1");
    return c;
}

} // namespace

TEST(Column, AttributesOutOfRangeReadAsTheirEmptyValues)
{
    CColumn c;
    c.AddColumn(CString("Α"), 40, 5, 2, CString("999"), 1, 7, 0, CString("1"));
    EXPECT_EQ(c.GetCount(), 1);
    EXPECT_EQ(c.GetColFilterable(0), 1);
    EXPECT_EQ(c.GetColKey(0), 0);
    // The first form fills no field name or type: they read as out of range.
    EXPECT_EQ(c.GetColField(0), CString());
    EXPECT_EQ(c.GetColFldType(0), -1);
    EXPECT_FALSE(c.SetColField(CString("X"), 0));
    // GetCount() is one past the last index, so the setter refuses it and the width of column 0
    // stays 40.
    EXPECT_FALSE(c.SetColWidth(10, c.GetCount()));
    EXPECT_EQ(c.GetColWidth(0), 40);
    // With one column, index 1 is the nearest bad one. The empty value differs by attribute: width
    // and alignment read -1, the editable flag 0 and the title an empty string.
    for (int bad : {-1, 1, 99}) {
        EXPECT_EQ(c.GetColWidth(bad), -1);
        EXPECT_EQ(c.GetColAlign(bad), -1);
        EXPECT_EQ(c.GetColEditable(bad), 0);
        EXPECT_EQ(c.GetColTitle(bad), CString());
    }
}

TEST(Column, FieldLookupStopsAtTheFirstColumnWithoutAField)
{
    CColumn c;
    c.AddColumn(CString("a"), CString("Kodikos"), 10, 0, 0, CString(), 1, 0, 0, 0, CString(), 1);
    c.AddColumn(CString("b"), CString(""), 10, 0, 0, CString(), 1, 0, 0, 0, CString(), 0);
    c.AddColumn(CString("c"), CString("Perigrafi"), 10, 0, 0, CString(), 1, 0, 0, 0, CString(), 1);
    EXPECT_EQ(c.GetColNumber(CString("KODIKOS")), 0);
    // Column 2 does have this field, but the walk ends at column 1, whose field name is empty, and
    // reports a miss. The lookup above also shows that case is ignored.
    EXPECT_EQ(c.GetColNumber(CString("Perigrafi")), -1);
    EXPECT_EQ(c.Get1stKeyCol(), 0);
    // Key columns are counted across the gap that stops the field lookup: columns 0 and 2 make
    // two, and GetKeyCols hands their indexes back as text.
    EXPECT_EQ(c.CountKeyCols(), 2);
    CStringList cols;
    c.GetKeyCols(cols);
    ASSERT_EQ(cols.GetCount(), 2);
    EXPECT_EQ(cols.GetTail(), CString("2"));
}

TEST(Column, ChoiceValuesTranslateBothWays)
{
    const CColumn c = YesNoColumns();
    struct Case {
        int byCode;
        const char* value;
        const char* shown;
    };
    // With byCode 1 the value is matched against the stored codes; with 0 it is a position in the
    // list. Position 0 is "Όχι", while 5 and -1 lie outside the two entries and give an empty
    // text.
    for (const Case& k : {Case{1, "1", "Ναι"}, Case{1, "7", ""}, Case{0, "0", "Όχι"}, Case{0, "5", ""}, Case{0, "-1", ""}})
        EXPECT_EQ(c.ChangeToLectical(2, k.byCode, CString(k.value)), CString(k.shown)) << k.value;
    EXPECT_EQ(c.ChangeFromLectical(2, 1, CString("Ναι")), CString("1"));
    EXPECT_EQ(c.ChangeFromLectical(2, 0, CString("Ναι")), CString("1"));
    EXPECT_EQ(c.ChangeFromLectical(2, 0, CString("Όχι")), CString("0"));
    // An unknown text gives "2" when the second argument is 1, which is neither of the stored
    // codes, and an empty string when it is 0. A caller cannot detect a miss by emptiness alone.
    EXPECT_EQ(c.ChangeFromLectical(2, 1, CString("Ίσως")), CString("2"));
    EXPECT_EQ(c.ChangeFromLectical(2, 0, CString("Ίσως")), CString());
    // A stored value is taken as a code when it is one, else as a position.
    EXPECT_EQ(c.CheckValues(2, CString("1")), CString("Ναι"));
    EXPECT_EQ(c.CheckValues(2, CString("")), CString());
    EXPECT_NE(c.GetColumnData(0), nullptr);   // every column of that moment has lists
    EXPECT_EQ(c.GetColFirstCode(0), nullptr);  // empty ones
}

TEST(Column, ValueListsAreReplacedAppendedAndDeleted)
{
    CColumn c = YesNoColumns();
    c.SetColumnData(2, 1, 2, "Μόνο", "9");
    // The two earlier entries are gone: SetColumnData replaces the list, where AddColumnData below
    // appends to it. Its second argument is what GetIndexSavedOfCB reads back.
    ASSERT_EQ(c.GetColumnData(2)->GetCount(), 1);
    EXPECT_EQ(c.GetIndexSavedOfCB(2), 1);
    EXPECT_EQ(c.GetIndexSavedOfCB(34), 1);   // columns 32 apart share the bit
    EXPECT_TRUE(c.AddColumnData(2, 0, CString("Δεύτερο"), CString("8")));
    POSITION pos = c.GetColFirstCode(2);
    // GetColNextCode returns the code at pos and moves pos on, so after the second and last code
    // pos is null.
    EXPECT_EQ(c.GetColNextCode(2, pos), CString("9"));
    EXPECT_EQ(c.GetColNextCode(2, pos), CString("8"));
    EXPECT_EQ(pos, nullptr);
    // Two entries have positions 0 and 1, so 2 is refused. Deleting position 0 then makes the
    // appended entry the head.
    EXPECT_FALSE(c.DelColumnData(2, 2));
    EXPECT_TRUE(c.DelColumnData(2, 0));
    EXPECT_EQ(c.GetColumnData(2)->GetHead(), CString("Δεύτερο"));
    // A column defined after the lists were made has none.
    c.AddColumn(CString("Δ"), 10, 0, 0, CString(), 0, 0, 1, CString());
    EXPECT_EQ(c.GetColFirstCode(3), nullptr);
    EXPECT_EQ(c.GetColumnData(3), nullptr);
    EXPECT_FALSE(c.DelColumnData(3, 0));
}

TEST(Column, AssignmentAppendsWithoutValueLists)
{
    const CColumn source = YesNoColumns();
    CColumn target;
    target.AddColumn(CString("Πρώτη"), 10, 0, 0, CString(), 0, 5, 0, CString());
    target = source;
    EXPECT_EQ(target.GetCount(), 4);
    EXPECT_EQ(target.GetColTitle(0), CString("Πρώτη"));
    EXPECT_EQ(target.GetColMessage(0), 5);
    // The first form gave the first column no field entry: the copied fields move up one.
    EXPECT_EQ(target.GetColField(0), CString("A"));
    EXPECT_EQ(target.GetColTitle(1), CString("Τίτλος"));
    // Source column 2 landed at index 3 behind the one existing column, and its yes/no list did
    // not come with it.
    EXPECT_EQ(target.GetColumnData(3), nullptr);
    EXPECT_TRUE(target.DeleteColumns());
    EXPECT_EQ(target.GetCount(), 0);
}

TEST(InitList, SelectionStoreAndInitialisationFlags)
{
    CInitList m;
    m.SetInitMode(0, 0);
    EXPECT_EQ(m.m_bCheckMarks, 1);
    // The first argument counts the column numbers after it: two columns are stored, 3 and 5.
    EXPECT_EQ(m.InitSelected(2u, 3, 5), 2u);
    EXPECT_EQ(m.CountSelCols(), 2);
    EXPECT_EQ(m.GetColNum(1), 5);
    EXPECT_EQ(m.GetColNum(2), -1);
    EXPECT_EQ(m.CountSelRows(), 0);
    EXPECT_EQ(m.GetSelected(0, 0), CString());
    EXPECT_EQ(m.InitSelected(0u, 1), 0u);
    // A count of 0 stores nothing and leaves the earlier set-up in place, so the first column is
    // still 3.
    EXPECT_EQ(m.GetColNum(0), 3);
    m.GetSelList(0)->AddTail(CString("001"));

    CInitList copy;
    copy = m;
    EXPECT_EQ(copy.CountSelCols(), 2);
    EXPECT_EQ(copy.GetColNum(1), 5);
    // The "001" put in the source's first list is not copied; the copy takes over the column
    // numbers alone.
    EXPECT_EQ(copy.CountSelRows(), 0);

    CInitList refusing;
    refusing.m_bAllowSelStore = 0;
    // With m_bAllowSelStore at 0 the call stores no column and returns 0 instead of the count
    // asked for.
    EXPECT_EQ(refusing.InitSelected(1u, 0), 0u);
    EXPECT_EQ(refusing.CountSelCols(), 0);
}
