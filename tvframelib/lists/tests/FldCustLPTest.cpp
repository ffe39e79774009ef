// The editable list's print customisation: entries by exact field name, assignment that appends.
#include "tvframelib/lists/FldCustLP.h"

#include <gtest/gtest.h>

TEST(FldCustLP, EntriesAreFoundByExactNameAndAssignmentKeepsOlderEntriesFirst)
{
    CFldCustLP mine;
    mine.SetFieldLength(CString("EID_CODE"), 12);
    mine.SetFieldPicture(CString("EID_CODE"), CString("@R 9999999"));
    mine.SetFieldPicture(CString("TIMH"), CString("999,999.99"));
    CFldCustLP::FldLP found;
    ASSERT_TRUE(mine.FindFld(CString("EID_CODE"), found));
    EXPECT_EQ(12, found.nLength);
    EXPECT_EQ(CString("@R 9999999"), found.strPicture);
    ASSERT_TRUE(mine.FindFld(CString("TIMH"), found));
    EXPECT_EQ(0, found.nLength);
    EXPECT_FALSE(mine.FindFld(CString("eid_code"), found));   // case counts
    EXPECT_EQ(CString("TIMH"), found.strField);                  // a miss leaves the record as it was

    CFldCustLP other;
    other.SetFieldLength(CString("EID_CODE"), 40);
    other.SetFieldLength(CString("EID_PERIGR"), 30);
    mine = other;
    EXPECT_EQ(4, mine.GetCount());
    ASSERT_TRUE(mine.FindFld(CString("EID_CODE"), found));
    EXPECT_EQ(12, found.nLength);   // the older entry is found first
    ASSERT_TRUE(mine.FindFld(CString("EID_PERIGR"), found));
    EXPECT_EQ(30, found.nLength);
    const CFldCustLP& itself = mine;  // assigned to itself through a reference
    mine = itself;
    EXPECT_EQ(4, mine.GetCount());
}
