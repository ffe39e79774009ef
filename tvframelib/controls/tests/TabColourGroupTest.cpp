// The tab control with its pages and enabled flags, the colour picker's texts and notices,
// and the stackable group box.
#include "tvframelib/controls/XTabCtrl.h"
#include "tvframelib/controls/tests/RecordingOwner.h"

#include <gtest/gtest.h>

namespace {

using tv::test::RecordingOwner;

// Puts four pages with the ids 100 to 103 behind one tab control. Members are destroyed in reverse
// order, so the pages and the tab control go before the owner window that is their parent.
class TabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tabs.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 380, 180), &m_owner, 20));
        const char* captions[] = {"Γενικά", "Διευθύνσεις", "Τράπεζες", "Σημειώσεις"};
        for (int i = 0; i < 4; ++i) {
            // The pages are children of the owner, not of the tab control, and start hidden;
            // whatever shows later was shown by the control.
            ASSERT_TRUE(m_pages[i].CreateEx(0, u"", u"", WS_CHILD, 0, 0, 10, 10, m_owner.m_hWnd, nullptr));
            ASSERT_EQ(m_tabs.AddTab(&m_pages[i], CString(captions[i]).GetString(), 100 + i), i);
        }
        // IsWindowVisible is false while a parent is hidden, so without this call Visible() would
        // report false for every page.
        m_owner.ShowWindow(SW_SHOW);
    }
    std::vector<bool> Visible()
    {
        std::vector<bool> v;
        for (auto& page : m_pages)
            v.push_back(page.IsWindowVisible() != FALSE);
        return v;
    }

    RecordingOwner m_owner{400, 200};
    CXTabCtrl m_tabs;
    CWnd m_pages[4];
};

TEST_F(TabTest, PagesShowWithTheirTabsAndAreFoundById)
{
    EXPECT_EQ(Visible(), (std::vector<bool>{true, false, false, false})) << "only the page of tab 0 shows";
    EXPECT_EQ(m_tabs.m_arrTabEnabled, (std::vector<int>{1, 1, 1, 1}));
    int position = -1;
    // The return value tells whether the id was found; the position comes back through the second
    // argument.
    EXPECT_TRUE(m_tabs.GetIndexByTabPageID(102, position));
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(m_tabs.GetIndexByTabPageID(999, position));
    EXPECT_EQ(m_tabs.GetTabPageID(3), 103u);
    EXPECT_TRUE(m_tabs.SelectTabByName(u"Τράπεζες"));
    EXPECT_EQ(m_tabs.GetSelectedTabName(), CString("Τράπεζες"));
    EXPECT_EQ(Visible(), (std::vector<bool>{false, false, true, false}));
    EXPECT_FALSE(m_tabs.SelectTabByName(u"Άλλο"));
}

TEST_F(TabTest, NextTabSkipsDisabledTabsAndWrapsOnlyWhenAsked)
{
    // With tab 1 off, the walk below goes 0, 2, 3, stops there without wrapping, and returns to 0
    // when wrapping is asked for. Going backwards from 0 mirrors this and ends on 3.
    ASSERT_TRUE(m_tabs.EnableTab(1, FALSE));
    EXPECT_EQ(m_tabs.GetEnabledCount(), 3);
    EXPECT_FALSE(m_tabs.SelectTab(1, TRUE)) << "disabled";
    EXPECT_TRUE(m_tabs.SelectNextTab(TRUE, FALSE));
    EXPECT_EQ(m_tabs.GetCurSel(), 2) << "tab 1 skipped";
    EXPECT_TRUE(m_tabs.SelectNextTab(TRUE, FALSE));
    EXPECT_EQ(m_tabs.GetCurSel(), 3);
    EXPECT_FALSE(m_tabs.SelectNextTab(TRUE, FALSE)) << "no wrap at the last enabled tab";
    EXPECT_EQ(m_tabs.GetCurSel(), 3);
    EXPECT_TRUE(m_tabs.SelectNextTab(TRUE, TRUE));
    EXPECT_EQ(m_tabs.GetCurSel(), 0);
    EXPECT_FALSE(m_tabs.SelectNextTab(FALSE, FALSE)) << "backwards past the start";
    EXPECT_TRUE(m_tabs.SelectNextTab(FALSE, TRUE));
    EXPECT_EQ(m_tabs.GetCurSel(), 3);

    // Leaves tab 2 as the one enabled tab. Even with wrapping there is no other tab to move to, so
    // the call reports FALSE.
    for (int i = 0; i < 4; ++i)
        m_tabs.EnableTab(i, i == 2);
    EXPECT_FALSE(m_tabs.SelectNextTab(TRUE, TRUE)) << "one enabled tab";
    m_tabs.EnableTab(2, FALSE);
    // With no tab enabled the result is the end where the search starts, 0 forwards and 3
    // backwards, and not -1. A caller cannot conclude from the result that the tab is enabled.
    EXPECT_EQ(m_tabs.GetFirstEnabled(TRUE), 0);
    EXPECT_EQ(m_tabs.GetFirstEnabled(FALSE), 3);
}

TEST_F(TabTest, BadPositionsChangeNothingAndReturnFalse)
{
    CWnd spare;
    ASSERT_TRUE(spare.CreateEx(0, u"", u"", WS_CHILD, 0, 0, 10, 10, m_owner.m_hWnd, nullptr));
    EXPECT_FALSE(m_tabs.EnableTab(7, FALSE));
    EXPECT_FALSE(m_tabs.EnableTab(-1, FALSE));
    EXPECT_FALSE(m_tabs.IsTabEnabled(4));
    EXPECT_FALSE(m_tabs.ChangeTab(4, &spare, u"Νέα"));
    // The refused calls must not have stretched the flag list, which has to keep one entry for
    // each tab.
    EXPECT_EQ(m_tabs.GetItemCount(), 4);
    EXPECT_EQ(m_tabs.m_arrTabEnabled.size(), 4u);
    EXPECT_FALSE(m_tabs.DeleteTab(9));

    // Disabled first, so that the check after ChangeTab shows the flag being set again.
    m_tabs.EnableTab(3, FALSE);
    ASSERT_TRUE(m_tabs.ChangeTab(3, &spare, u"Νέα"));
    EXPECT_TRUE(m_tabs.IsTabEnabled(3)) << "a changed tab is enabled again";
    EXPECT_EQ(m_tabs.GetTabPage(3), &spare);
    CRect r;
    spare.GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, while the page is placed in the owner's client area.
    // The tab control sits at the owner's origin, so (4, 28) is the offset of the page area inside
    // it.
    m_owner.ScreenToClient(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(4, 28));
    EXPECT_TRUE(m_tabs.DeleteTab(0));
    EXPECT_EQ(m_tabs.m_arrTabEnabled, (std::vector<int>{1, 1, 1}));
    m_tabs.DeleteAllTabs();
    EXPECT_EQ(m_tabs.GetItemCount(), 0);
    EXPECT_TRUE(::IsWindow(m_pages[1].m_hWnd)) << "pages are never destroyed";
}

// The text is in the order red, green, blue, but a COLORREF keeps red in its lowest byte: "FF0000"
// is 0x000000FF. Parsing takes either case, and the text made from a colour is in capitals.
TEST(ColourPicker, HexTextsBothWays)
{
    struct Case {
        const char* text;
        COLORREF colour;
    };
    const Case cases[] = {
        {"FF0000", RGB(255, 0, 0)},
        {"0000FF", RGB(0, 0, 255)},
        {"10A0fe", RGB(0x10, 0xA0, 0xFE)},
        {"000000", RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CColourPicker::HexToRGB(CString(c.text)), c.colour) << c.text;
        CString upper(c.text);
        upper.MakeUpper();
        EXPECT_EQ(CColourPicker::GetStrColorFromRGB(c.colour), upper) << c.text;
    }
    // A prefix without digits and a text without any digit both read as 0, so 0 cannot be told
    // apart from an error.
    EXPECT_EQ(CColourPicker::_httoi(CString("0X")), 0);
    EXPECT_EQ(CColourPicker::_httoi(CString("7G")), 7) << "reads up to the first non-digit";
    EXPECT_EQ(CColourPicker::_httoi(CString("zz")), 0);
}

TEST(ColourPicker, LeavingWithAnotherColourReportsModified)
{
    RecordingOwner owner;
    CWnd after;
    CColourPicker picker;
    ASSERT_TRUE(picker.Create(u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 80, 30), &owner, 30));
    ASSERT_TRUE(after.Create(u"Edit", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 40, 80, 60), &owner, 31));
    owner.ShowWindow(SW_SHOW);
    picker.SetStrColor(CString("00FF00"));
    picker.SetFocus();
    // First round: the colour was set before the picker got the focus and does not change while it
    // has it, so leaving reports nothing.
    after.SetFocus();
    EXPECT_TRUE(owner.Only("modified").empty());
    picker.SetFocus();
    picker.SetStrColor(CString("0000FF"));
    EXPECT_EQ(picker.GetStrColor(), CString("0000FF"));
    // Cleared so that the counts below cover the second leaving alone.
    owner.Clear();
    after.SetFocus();
    EXPECT_EQ(owner.Only("modified").size(), 1u);
    EXPECT_EQ(owner.Only("islost").size(), 1u);
}

// The numbers follow from the layout: the header is 20 high, the group runs from 10 to 110, the
// edit inside it from 40 to 60, and the control below starts at 130.
TEST(StackableGroupBox, CollapsesAndExpandsOnceAndMovesWhatLiesBelow)
{
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, u"", u"dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    CWnd header, group, inside, below;
    ASSERT_TRUE(header.Create(u"Button", u"Στοιχεία", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 30), &dialog, 40));
    ASSERT_TRUE(group.Create(u"Button", u"", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(10, 10, 200, 110), &dialog, 41));
    ASSERT_TRUE(inside.Create(u"Edit", nullptr, WS_CHILD | WS_VISIBLE, CRect(20, 40, 190, 60), &dialog, 42));
    ASSERT_TRUE(below.Create(u"Edit", nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 130, 200, 150), &dialog, 43));

    CStackableGroupBox box;
    // init_group sorts the dialog's children by position: what lies within the group joins the
    // members, what starts under it goes to the list of controls to move.
    box.init_group(&dialog, 40, 41);
    EXPECT_EQ(box.m_nHeight, 100 - 20) << "the group less its header";
    EXPECT_EQ(box.m_arrMembers, (std::vector<HWND>{header.m_hWnd, group.m_hWnd, inside.m_hWnd}));
    EXPECT_EQ(box.m_arrBelow, (std::vector<HWND>{below.m_hWnd}));

    CRect before;
    dialog.GetWindowRect(&before);
    // Collapsing twice must count once; a second shift would put the lower control at 130 - 160 =
    // -30 instead of 50.
    for (int i = 0; i < 2; ++i)
        box.show_group_expand_dialog(FALSE, &dialog);   // the second call does nothing
    EXPECT_FALSE(inside.IsWindowVisible());
    EXPECT_FALSE(group.IsWindowVisible());
    EXPECT_TRUE(header.IsWindowVisible());
    CRect r;
    below.GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    EXPECT_EQ(r.top, 130 - 80);
    CRect after;
    dialog.GetWindowRect(&after);
    // The test platform sizes a top-level window without its frame, so the outer height may
    // differ by the frame's border.
    EXPECT_NEAR(after.Height(), before.Height() - 80, 4);
    box.show_group_expand_dialog(TRUE, &dialog);
    below.GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    EXPECT_EQ(r.top, 130);
    EXPECT_TRUE(inside.IsWindowVisible());

    CStackableGroupBox plain;   // no header: the group's height plus the gap to what lies below
    // The dialog is expanded again here, so the original positions are measured: the group is 100
    // high and ends at 110, and the next control starts at 130, which adds a gap of 20.
    plain.init_group(&dialog, 0, 41);
    EXPECT_EQ(plain.m_nHeight, 100 + 20);
    dialog.DestroyWindow();
}

} // namespace
