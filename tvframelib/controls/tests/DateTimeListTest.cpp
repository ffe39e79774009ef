// The date-time picker and the list box of the data-entry family: keys, the changed notices
// and the date without its time.
#include "tvframelib/controls/XDateTimeCtrl.h"
#include "tvframelib/controls/tests/RecordingOwner.h"

#include <gtest/gtest.h>

namespace {

using tv::test::RecordingOwner;
using Log = std::vector<std::string>;

// Checks how a date picker and a list box pass keys, changes and focus moves to the window that
// owns them. The fixture puts four tab stops on one recording owner in the order edit, picker,
// list, edit, so the direction of a move shows in which one gets the focus. A test sets the
// owner's answer, focuses a control through Enter, acts, then reads the log. Order matters: what
// is set before Enter is the starting state, and what is set after it is the change that leaving
// may report.
SYSTEMTIME Day(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0)
{
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    return t;
}

class DateTimeListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_before.Create(u"Edit", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 100, 30), &m_owner, 10));
        ASSERT_TRUE(m_date.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 40, 200, 60), &m_owner, 11));
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 70, 200, 140), &m_owner, 12));
        ASSERT_TRUE(m_after.Create(u"Edit", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 150, 100, 170), &m_owner, 13));
        for (const char* text : {"Αθήνα", "Πειραιάς", "Πάτρα"})
            m_list.AddString(CString(text));
        const SYSTEMTIME day = Day(2026, 12, 14);
        m_date.SetTime(&day);
        m_owner.ShowWindow(SW_SHOW);
    }
    // The log is emptied after the focus has moved, so what the controls send while it changes
    // hands does not count in the test.
    void Enter(CWnd& control)
    {
        control.SetFocus();
        ASSERT_EQ(CWnd::GetFocus(), &control);
        m_owner.Clear();
    }

    RecordingOwner m_owner;
    CWnd m_before, m_after;
    CXDateTimeCtrl m_date;
    CXListBox m_list;
};

TEST_F(DateTimeListTest, PickerKeysAskTheOwnerAndNeverChangeTheDate)
{
    for (UINT vk : {UINT(VK_TAB), UINT(VK_RETURN), UINT(VK_DOWN), UINT(VK_UP)}) {
        Enter(m_date);
        // Answer 0 refuses the move, so the picker still has the focus and one question is logged
        // for each key.
        m_owner.answers[WM_CTRLLOSTFOCUS] = 0;
        tv::SendKey(vk);
        EXPECT_EQ(CWnd::GetFocus(), &m_date) << vk << ": refused";
        EXPECT_EQ(m_owner.Only("lost").size(), 1u) << vk;
        const SYSTEMTIME date = m_date.GetDate();
        // Down and Up would step the selected field of an ordinary picker; a day that is still 14
        // shows that the key only asked for a focus move.
        EXPECT_EQ(date.wDay, 14) << vk << ": the date is not stepped";
    }
    m_owner.answers[WM_CTRLLOSTFOCUS] = 1;
    Enter(m_date);
    tv::SendKey(VK_UP);
    EXPECT_EQ(CWnd::GetFocus(), &m_before);
    Enter(m_date);
    tv::SendKey(VK_DOWN);
    EXPECT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(&m_list));
}

TEST_F(DateTimeListTest, PickerReportsAChangeWhenLeftAndTheListBoxReportsModified)
{
    Enter(m_date);
    m_after.SetFocus();
    EXPECT_TRUE(m_owner.Only("changed").empty()) << "left without a change";

    Enter(m_date);
    const SYSTEMTIME other = Day(2026, 12, 15);
    const SYSTEMTIME same = Day(2026, 12, 14);
    // Leaving compares dates, not the number of edits: 14 to 15 and back to 14 ends where it began
    // and reports nothing.
    m_date.SetTime(&other);
    m_date.SetTime(&same);
    m_after.SetFocus();
    EXPECT_TRUE(m_owner.Only("changed").empty()) << "changed and changed back";

    Enter(m_date);
    m_date.SetTime(&other);
    m_after.SetFocus();
    EXPECT_EQ(m_owner.Only("changed").size(), 1u);
    // The picker reports "changed" and the list box "modified"; each is also checked not to send
    // the other's notice.
    EXPECT_TRUE(m_owner.Only("modified").empty());

    m_list.SetCurSel(0);
    Enter(m_list);
    m_list.SetCurSel(2);
    m_after.SetFocus();
    EXPECT_EQ(m_owner.Only("modified").size(), 1u);
    EXPECT_TRUE(m_owner.Only("changed").empty());
    EXPECT_EQ(m_owner.Only("islost").size(), 1u);
}

TEST_F(DateTimeListTest, EscapeReportsTheChangeAndClosesTheOwner)
{
    const SYSTEMTIME other = Day(2027, 1, 2);
    for (UINT vk : {UINT(VK_ESCAPE), UINT(VK_CANCEL)}) {
        // Both passes go back to item 0, so that choosing item 1 is a change for the second key
        // too.
        m_list.SetCurSel(0);
        Enter(m_list);
        m_list.SetCurSel(1);
        m_list.SendMessage(WM_KEYDOWN, vk, 0);
        EXPECT_EQ(m_owner.Only("modified").size(), 1u) << vk;
        EXPECT_EQ(m_owner.Only("close").size(), 1u) << vk;
    }
    Enter(m_date);
    m_date.SetTime(&other);
    tv::SendKey(VK_ESCAPE);
    EXPECT_EQ(m_owner.Only("changed").size(), 1u);
    EXPECT_EQ(m_owner.Only("close").size(), 1u);
    Enter(m_date);
    m_date.SendMessage(WM_KEYDOWN, VK_CANCEL, 0);
    EXPECT_TRUE(m_owner.Only("close").empty()) << "the picker takes Esc only";
}

TEST_F(DateTimeListTest, GetDateDropsTheTimeOfDay)
{
    // 18:45 is set so that zero hours and minutes can only come from GetDate dropping them.
    const SYSTEMTIME evening = Day(2026, 3, 25, 18, 45);
    m_date.SetTime(&evening);
    const SYSTEMTIME date = m_date.GetDate();
    EXPECT_EQ(date.wYear, 2026);
    EXPECT_EQ(date.wMonth, 3);
    EXPECT_EQ(date.wDay, 25);
    EXPECT_EQ(date.wHour, 0);
    EXPECT_EQ(date.wMinute, 0);
}

} // namespace
