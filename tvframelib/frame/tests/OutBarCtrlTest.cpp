// The shortcut bar: layout of folders and items, the notices of clicks, folder changes and
// drags, the context menu and its commands.
#include "platform/mfc/Menu.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/frame/OutBarCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The notice receiver: records "code:value" and answers drags as told.
class NoticeHost : public CWnd {
public:
    std::vector<std::string> notices;
    LRESULT acceptDrag = 1;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != COutBarCtrl::WM_OUTBAR_NOTIFY)
            return CWnd::WindowProc(message, wParam, lParam);
        LPARAM value = lParam;
        if (wParam == COutBarCtrl::NM_OB_DRAGITEM) {
            const auto* record = reinterpret_cast<const COutBarCtrl::DragRecord*>(lParam);
            value = record->folder * 100 + record->item;
        }
        notices.push_back(std::to_string(wParam) + ":" + std::to_string(value));
        return wParam == COutBarCtrl::NM_OB_DRAGITEM ? acceptDrag : 0;
    }
};

LPARAM At(CPoint p)
{
    return static_cast<LPARAM>(MAKELONG(p.x, p.y));
}

class OutBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, u"", u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 400, nullptr, nullptr));
        ASSERT_TRUE(m_bar.Create(WS_VISIBLE, CRect(0, 0, 120, 300), &m_host, 1234, COutBarCtrl::kMainFrameFlags | 0x030));
        m_bar.m_hNotifyWnd = m_host.GetSafeHwnd();
    }
    void TearDown() override { tv::SetPopupMenuResponder(nullptr); }
    void Fill()
    {
        for (const char* name : {"Εργασίες", "Αναφορές", "Ρυθμίσεις"})
            m_bar.AddFolder(CString(name));
        for (const char* item : {"Πελάτες", "Προμηθευτές", "Είδη αποθήκης", "Παραγγελίες", "Τιμολόγια", "Ταμείο"})
            m_bar.InsertItem(0, -1, CString(item), 0);
        m_bar.InsertItem(1, -1, CString("Ισοζύγιο"), 0);
    }
    CPoint IconCentre(int item)
    {
        CRect icon;
        m_bar.GetIconRect(item, icon);
        return icon.CenterPoint();
    }
    CPoint FolderCentre(int folder)
    {
        CRect rect;
        m_bar.GetFolderRect(folder, rect);
        return rect.CenterPoint();
    }
    void Click(CPoint down, CPoint up)
    {
        m_bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(down));
        m_bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(up));
        m_bar.SendMessage(WM_LBUTTONUP, 0, At(up));
    }
    std::vector<CString> Items()
    {
        std::vector<CString> texts;
        for (int i = 0; i < m_bar.GetItemCount(); ++i)
            texts.push_back(m_bar.GetItemText(i));
        return texts;
    }
    // Right-clicks at `point` and answers the context menu with `choice`; the items offered.
    std::vector<UINT> ContextMenu(CPoint point, UINT choice = 0)
    {
        std::vector<UINT> offered;
        tv::SetPopupMenuResponder([&](CMenu* menu) {
            for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
                const UINT id = menu->GetMenuItemID(i);
                if (id != 0)
                    offered.push_back((menu->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) ? id + 1000000 : id);
            }
            return choice;
        });
        m_bar.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(point));
        tv::test::PumpFor(20); // the chosen command is posted to the bar
        return offered;
    }

    NoticeHost m_host;
    COutBarCtrl m_bar;
};

constexpr UINT kGreyed = 1000000;

TEST_F(OutBar, FoldersStackAboveAndBelowTheSelectedOne)
{
    Fill();
    struct Case {
        int selected;
        int tops[3];
        CRect inside;
    } cases[] = {
        {0, {-1, 256, 278}, CRect(0, 21, 120, 256)},
        {1, {-1, 21, 278}, CRect(0, 43, 120, 278)},
        {2, {-1, 21, 43}, CRect(0, 65, 120, 300)},
    };
    for (const Case& c : cases) {
        m_bar.SetSelFolder(c.selected);
        for (int folder = 0; folder < 3; ++folder) {
            CRect rect;
            m_bar.GetFolderRect(folder, rect);
            EXPECT_EQ(rect.top, c.tops[folder]) << c.selected << " " << folder;
            EXPECT_EQ(rect.Height(), 22);
            EXPECT_EQ(rect.Width(), 120);
        }
        CRect inside;
        m_bar.GetInsideRect(inside);
        EXPECT_EQ(inside, c.inside) << c.selected;
    }
    m_bar.SetSelFolder(0);
    int index = 7;
    EXPECT_EQ(m_bar.HitTest(FolderCentre(2), index), COutBarCtrl::htFolder);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(m_bar.HitTest(IconCentre(1), index), COutBarCtrl::htItem);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(m_bar.HitTest(CPoint(500, 500), index), COutBarCtrl::htNothing);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(m_bar.GetItemText(6), CString());
    EXPECT_EQ(m_bar.GetItemText(-1), CString());
}

TEST_F(OutBar, ClicksReportTheItemAndTheFolder)
{
    Fill();
    Click(IconCentre(2), IconCentre(2));
    EXPECT_EQ(m_bar.GetSelItem(), 2);
    // released outside the pressed item: nothing
    Click(IconCentre(1), CPoint(500, 500));
    EXPECT_EQ(m_bar.GetSelItem(), 2);
    // a click on a folder button selects it (released on another button: that one)
    Click(FolderCentre(1), FolderCentre(1));
    EXPECT_EQ(m_bar.GetSelFolder(), 1);
    EXPECT_EQ(m_bar.GetSelItem(), -1);
    EXPECT_EQ(m_bar.GetItemCount(), 1);
    Click(FolderCentre(1), FolderCentre(1));
    EXPECT_EQ(m_host.notices, (std::vector<std::string>{"1:2", "5:1"}));
    EXPECT_EQ(m_bar.GetItemText(0), CString("Ισοζύγιο"));
}

TEST_F(OutBar, DraggedItemsMoveWhenTheOwnerAccepts)
{
    Fill();
    CRect last;
    m_bar.GetItemRect(2, last);
    // item 0 dropped before item 2 lands at index 1
    Click(IconCentre(0), IconCentre(2));
    EXPECT_EQ(m_host.notices, (std::vector<std::string>{"4:0"}));
    EXPECT_EQ(Items()[0], CString("Προμηθευτές"));
    EXPECT_EQ(Items()[1], CString("Πελάτες"));
    // refused by the owner: nothing moves
    m_host.notices.clear();
    m_host.acceptDrag = 0;
    Click(IconCentre(0), IconCentre(3));
    EXPECT_EQ(m_host.notices, (std::vector<std::string>{"4:0"}));
    EXPECT_EQ(Items()[0], CString("Προμηθευτές"));
    // dropped outside the item area: no notice
    m_host.notices.clear();
    m_host.acceptDrag = 1;
    Click(IconCentre(0), FolderCentre(2));
    EXPECT_TRUE(m_host.notices.empty());
    // without a receiver a drag is never accepted
    m_bar.m_hNotifyWnd = nullptr;
    Click(IconCentre(0), IconCentre(3));
    EXPECT_EQ(Items()[0], CString("Προμηθευτές"));
}

TEST_F(OutBar, TheContextMenuOffersWhatTheFlagsAllow)
{
    // the bar as the main frame creates it: empty, large icons, the two icon-size commands
    COutBarCtrl plain;
    ASSERT_TRUE(plain.Create(WS_VISIBLE, CRect(130, 0, 250, 300), &m_host, 1235, COutBarCtrl::kMainFrameFlags));
    std::vector<UINT> offered;
    tv::SetPopupMenuResponder([&](CMenu* menu) {
        for (int i = 0; i < menu->GetMenuItemCount(); ++i)
            if (const UINT id = menu->GetMenuItemID(i); id != 0)
                offered.push_back((menu->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) ? id + kGreyed : id);
        return 0u;
    });
    plain.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(CPoint(50, 50)));
    EXPECT_EQ(offered, (std::vector<UINT>{50000, 50001 + kGreyed}));

    // deleting is offered only with two or more folders / items
    Fill();
    EXPECT_EQ(ContextMenu(IconCentre(0)), (std::vector<UINT>{50000, 50001 + kGreyed, 50005}));
    EXPECT_EQ(ContextMenu(FolderCentre(1)), (std::vector<UINT>{50000, 50001 + kGreyed, 50003}));
    m_bar.SetSelFolder(1);
    m_host.notices.clear();
    EXPECT_EQ(ContextMenu(IconCentre(0)), (std::vector<UINT>{50000, 50001 + kGreyed}));
}

TEST_F(OutBar, ContextCommandsChangeTheBar)
{
    Fill();
    // switching to small icons while scrolled shows the first item again
    m_bar.SetFirstItem(3);
    ContextMenu(IconCentre(3), COutBarCtrl::ID_SMALLICON);
    EXPECT_TRUE(m_bar.IsSmallIconView());
    EXPECT_EQ(m_bar.GetFirstItem(), 0);
    EXPECT_EQ(ContextMenu(IconCentre(0)), (std::vector<UINT>{50000 + kGreyed, 50001, 50005}));
    // deleting an item
    ContextMenu(IconCentre(1), COutBarCtrl::ID_REMOVEITEM);
    EXPECT_EQ(m_bar.GetItemCount(), 5);
    EXPECT_EQ(m_bar.GetItemText(1), CString("Είδη αποθήκης"));
    // deleting the selected last folder selects the one before and reports it
    m_bar.SetSelFolder(2);
    m_host.notices.clear();
    ContextMenu(FolderCentre(2), COutBarCtrl::ID_REMOVEFOLDER);
    EXPECT_EQ(m_bar.GetFolderCount(), 2);
    EXPECT_EQ(m_bar.GetSelFolder(), 1);
    EXPECT_EQ(m_host.notices, (std::vector<std::string>{"5:1"}));
    // deleting a folder before the selected one keeps the selection on the same folder's place
    ContextMenu(FolderCentre(0), COutBarCtrl::ID_REMOVEFOLDER);
    EXPECT_EQ(m_bar.GetFolderCount(), 1);
    EXPECT_EQ(m_bar.GetSelFolder(), 0);
    EXPECT_EQ(m_bar.GetFolderText(0), CString("Αναφορές"));
}

TEST_F(OutBar, ArrowsScrollAFolderWhoseItemsDoNotFit)
{
    Fill();
    tv::test::RenderToPng(&m_bar, QStringLiteral("/dev/null"));
    EXPECT_FALSE(m_bar.IsUpArrowShown());
    ASSERT_TRUE(m_bar.IsDownArrowShown());
    CRect inside;
    m_bar.GetInsideRect(inside);
    const int side = GetSystemMetrics(SM_CXVSCROLL);
    const CPoint down(inside.right - 5 - side / 2, inside.bottom - 5 - side / 2);
    int index = 0;
    EXPECT_EQ(m_bar.HitTest(down, index), COutBarCtrl::htDownScroll);
    Click(down, down);
    EXPECT_EQ(m_bar.GetFirstItem(), 1);
    EXPECT_TRUE(m_host.notices.empty());
}

} // namespace
