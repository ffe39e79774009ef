// The tabbed groups of the MDI area: one current window per group filling the area under its
// tabs, new groups and moves between them, the tab menu, the mouse on the tabs, windows that go.
#include "tests/support/GuiHelpers.h"
#include "platform/mfc/Menu.h"
#include "tvframelib/frame/MdiClient.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TabGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateEx(0, u"", u"Κύριο παράθυρο", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
        ASSERT_TRUE(m_client.CreateClient(&m_frame, 0xE900));
        m_client.EnableTabbedGroups(TRUE);
    }
    void TearDown() override { tv::SetPopupMenuResponder({}); }
    CWnd* AddChild(const char* title)
    {
        auto child = std::make_unique<CWnd>();
        EXPECT_TRUE(child->CreateEx(0, u"", CString(title).GetString(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                                    m_client.GetSafeHwnd(), nullptr));
        m_client.SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetSafeHwnd()));
        m_children.push_back(std::move(child));
        return m_children.back().get();
    }
    HWND Active() { return reinterpret_cast<HWND>(m_client.SendMessage(WM_MDIGETACTIVE)); }
    CRect PlaceOf(CWnd* child)
    {
        CRect place;
        child->GetWindowRect(&place);
        m_client.ScreenToClient(&place);
        return place;
    }
    LRESULT Mouse(UINT message, CPoint at) { return m_client.SendMessage(message, 0, static_cast<LPARAM>(MAKELONG(at.x, at.y))); }

    CWnd m_frame;
    CMdiClient m_client;
    std::vector<std::unique_ptr<CWnd>> m_children;
};

TEST_F(TabGroups, OneGroupShowsOnlyItsCurrentWindowBelowTheTabs)
{
    CWnd* customers = AddChild("Πελάτες");
    CWnd* items = AddChild("Είδη");
    CWnd* stock = AddChild("Αποθήκη");
    ASSERT_EQ(m_client.GetGroupCount(), 1);
    EXPECT_EQ(m_client.GroupWindows(0), (std::vector<HWND>{customers->GetSafeHwnd(), items->GetSafeHwnd(), stock->GetSafeHwnd()}));
    EXPECT_EQ(Active(), stock->GetSafeHwnd());
    CRect client;
    m_client.GetClientRect(&client);
    EXPECT_EQ(PlaceOf(stock), CRect(0, CMdiClient::kTabHeight, client.right, client.bottom));
    EXPECT_TRUE(stock->IsWindowVisible());
    EXPECT_FALSE(customers->IsWindowVisible());
    // the windows lose their frames in tabs; arranging and maximising do nothing
    EXPECT_EQ(stock->GetStyle() & WS_CAPTION, 0u);
    EXPECT_FALSE(m_client.SendMessage(WM_MDICASCADE));
    m_client.SendMessage(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(items->GetSafeHwnd()));
    EXPECT_FALSE(items->IsZoomed());

    m_client.SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(customers->GetSafeHwnd()));
    EXPECT_TRUE(customers->IsWindowVisible());
    EXPECT_FALSE(stock->IsWindowVisible());
    EXPECT_EQ(PlaceOf(customers), CRect(0, CMdiClient::kTabHeight, client.right, client.bottom));

    // tabs off: every window gets its frame back and is shown
    m_client.EnableTabbedGroups(FALSE);
    EXPECT_EQ(stock->GetStyle() & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_TRUE(stock->IsWindowVisible());
    EXPECT_TRUE(items->IsWindowVisible());
}

TEST_F(TabGroups, NewGroupsAndMovesFollowTheAllowedCommands)
{
    CWnd* customers = AddChild("Πελάτες");
    EXPECT_EQ(m_client.AllowedTabCommands(), 0u); // one window cannot leave its only group
    CWnd* items = AddChild("Είδη");
    CWnd* stock = AddChild("Αποθήκη");
    using C = CMdiClient;
    EXPECT_EQ(m_client.AllowedTabCommands(), DWORD(C::TAB_CREATE_VERT_GROUP | C::TAB_CREATE_HORZ_GROUP));

    ASSERT_TRUE(m_client.NewTabGroup(TRUE));
    ASSERT_EQ(m_client.GetGroupCount(), 2);
    EXPECT_TRUE(m_client.IsVerticalGroups());
    EXPECT_EQ(m_client.GroupWindows(1), std::vector<HWND>{stock->GetSafeHwnd()});
    EXPECT_EQ(Active(), stock->GetSafeHwnd());
    // side by side: each group takes half the width (a gap between them) and shows its
    // current window under its tabs
    CRect client;
    m_client.GetClientRect(&client);
    const CRect left = m_client.GroupRect(0);
    const CRect right = m_client.GroupRect(1);
    EXPECT_EQ(left, CRect(0, 0, client.right / 2, client.bottom));
    EXPECT_GT(right.left, left.right);
    EXPECT_LT(right.left, left.right + 10);
    EXPECT_EQ(right.right, client.right);
    EXPECT_EQ(PlaceOf(stock), CRect(right.left, C::kTabHeight, client.right, client.bottom));
    EXPECT_EQ(PlaceOf(items), CRect(0, C::kTabHeight, client.right / 2, client.bottom));
    EXPECT_TRUE(items->IsWindowVisible());
    EXPECT_EQ(m_client.AllowedTabCommands(), DWORD(C::TAB_CAN_MOVE_PREV));
    EXPECT_FALSE(m_client.NewTabGroup(TRUE)); // alone in its group

    // the first group, two windows: a third group must split the same way
    m_client.SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(customers->GetSafeHwnd()));
    EXPECT_EQ(m_client.AllowedTabCommands(), DWORD(C::TAB_CREATE_VERT_GROUP | C::TAB_CAN_MOVE_NEXT));
    EXPECT_FALSE(m_client.NewTabGroup(FALSE));
    ASSERT_TRUE(m_client.MoveToNextGroup(TRUE));
    EXPECT_EQ(m_client.GroupWindows(1), (std::vector<HWND>{stock->GetSafeHwnd(), customers->GetSafeHwnd()}));
    EXPECT_EQ(Active(), customers->GetSafeHwnd());
    EXPECT_FALSE(stock->IsWindowVisible());

    // moving the last window of a group away removes the group
    m_client.SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(items->GetSafeHwnd()));
    ASSERT_TRUE(m_client.MoveToNextGroup(TRUE));
    EXPECT_EQ(m_client.GetGroupCount(), 1);
    EXPECT_EQ(m_client.GroupWindows(0).size(), 3u);
    EXPECT_EQ(PlaceOf(items), CRect(0, C::kTabHeight, client.right, client.bottom));
}

TEST_F(TabGroups, AWindowThatGoesLeavesItsGroup)
{
    CWnd* customers = AddChild("Πελάτες");
    AddChild("Είδη");
    CWnd* stock = AddChild("Αποθήκη");
    ASSERT_TRUE(m_client.NewTabGroup(FALSE));
    EXPECT_FALSE(m_client.IsVerticalGroups());
    stock->DestroyWindow();
    tv::test::PumpFor(20);
    EXPECT_EQ(m_client.GetGroupCount(), 1);
    // the group left behind shows its current window, and it is the active one now
    const HWND shown = m_client.GroupWindows(0).back();
    EXPECT_EQ(Active(), shown);
    EXPECT_TRUE(::IsWindowVisible(shown));
    // a window made in the client without activation still joins a group
    auto late = std::make_unique<CWnd>();
    ASSERT_TRUE(late->CreateEx(0, u"", u"Τιμολόγια", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, m_client.GetSafeHwnd(), nullptr));
    tv::test::PumpFor(20);
    EXPECT_EQ(m_client.GroupOf(late->GetSafeHwnd()), 0);
    EXPECT_NE(m_client.GroupOf(customers->GetSafeHwnd()), -1);
}

TEST_F(TabGroups, TheMouseOnTheTabs)
{
    CWnd* customers = AddChild("Πελάτες");
    CWnd* items = AddChild("Είδη");
    CWnd* stock = AddChild("Αποθήκη");
    // a click on a tab makes its window current
    EXPECT_EQ(Mouse(WM_LBUTTONDOWN, m_client.TabRect(0, 0).CenterPoint()), 0);
    Mouse(WM_LBUTTONUP, m_client.TabRect(0, 0).CenterPoint());
    EXPECT_EQ(Active(), customers->GetSafeHwnd());

    // the tab menu offers what is allowed; its choice is run
    std::vector<UINT> offered;
    tv::SetPopupMenuResponder([&](CMenu* menu) -> UINT {
        for (int i = 0; i < menu->GetMenuItemCount(); ++i)
            if (menu->GetMenuItemID(i) != 0)
                offered.push_back(menu->GetMenuItemID(i));
        return CMdiClient::ID_TAB_NEW_VERT_GROUP;
    });
    Mouse(WM_RBUTTONUP, m_client.TabRect(0, 2).CenterPoint());
    EXPECT_EQ(offered, (std::vector<UINT>{CMdiClient::ID_TAB_NEW_HORZ_GROUP, CMdiClient::ID_TAB_NEW_VERT_GROUP}));
    ASSERT_EQ(m_client.GetGroupCount(), 2);
    EXPECT_EQ(m_client.GroupWindows(1), std::vector<HWND>{stock->GetSafeHwnd()});

    // a tab dragged onto the other group moves there
    Mouse(WM_LBUTTONDOWN, m_client.TabRect(0, 1).CenterPoint());
    Mouse(WM_LBUTTONUP, m_client.GroupRect(1).CenterPoint());
    EXPECT_EQ(m_client.GroupOf(items->GetSafeHwnd()), 1);
    EXPECT_EQ(Active(), items->GetSafeHwnd());

    // the close box closes the group's current window
    const CRect box = m_client.CloseBoxRect(1);
    ASSERT_FALSE(box.IsRectEmpty());
    Mouse(WM_LBUTTONDOWN, box.CenterPoint());
    EXPECT_FALSE(::IsWindow(items->GetSafeHwnd()));
}

TEST_F(TabGroups, TheCloseBoxSitsOnTheCurrentTabWhenAsked)
{
    AddChild("Πελάτες");
    AddChild("Είδη");
    const CRect atRowEnd = m_client.CloseBoxRect(0);
    EXPECT_GT(atRowEnd.left, m_client.TabRect(0, 1).right);
    CMDITabInfo info;
    info.m_bActiveTabCloseButton = TRUE;
    m_client.EnableTabbedGroups(TRUE, info);
    const CRect current = m_client.TabRect(0, 1);
    const CRect box = m_client.CloseBoxRect(0);
    EXPECT_TRUE(current.PtInRect(box.TopLeft()) && current.PtInRect(CPoint(box.right - 1, box.bottom - 1)));
    info.m_bTabCloseButton = FALSE;
    m_client.EnableTabbedGroups(TRUE, info);
    EXPECT_TRUE(m_client.CloseBoxRect(0).IsRectEmpty());
}

} // namespace
