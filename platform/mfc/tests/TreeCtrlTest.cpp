// The tree-view control: the visible order over collapsed branches, the state images that make
// its check boxes, a user's click on a box, and items of another tree refused.
#include "platform/mfc/TreeCtrl.h"

#include <gtest/gtest.h>

#include <QtWidgets/QTreeWidget>

#include <string>

namespace {

// A tree with check boxes is tested through its own calls and, once, through the Qt widget behind
// it. Each test builds a fixture: a top-level window that counts NM_CLICK notifications and,
// inside it, two roots, the first with two children and the second with one. The window must be
// created before the tree, which is made as its child and reports clicks to its WindowProc. The
// tests then change the tree and compare what it reports.
class Parent : public CWnd {
public:
    int clicks = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message is tested first because lParam points to an NMHDR only for WM_NOTIFY.
        if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == NM_CLICK)
            ++clicks;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct TreeFixture {
    Parent top;
    CTreeCtrl tree;
    HTREEITEM a = nullptr, a1 = nullptr, a2 = nullptr, b = nullptr, b1 = nullptr;
    TreeFixture()
    {
        EXPECT_TRUE(top.CreateEx(0, u"", u"Tree", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
        EXPECT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_CHECKBOXES, CRect(0, 0, 280, 180), &top, 1702));
        a = tree.InsertItem(u"Α");
        a1 = tree.InsertItem(u"Α1", a);
        a2 = tree.InsertItem(u"Α2", a);
        b = tree.InsertItem(u"Β");
        b1 = tree.InsertItem(u"Β1", b);
        // State image 1 is the empty box, so GetCheck starts out false for all five items.
        for (HTREEITEM item : {a, a1, a2, b, b1})
            tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK);
    }
    std::string Visible()
    {
        std::string texts;
        // The walk starts at the first root and ends at a null item, so an empty tree would give
        // an empty string.
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextVisibleItem(item))
            texts += (texts.empty() ? "" : ",") + tree.GetItemText(item).toStdString();
        return texts;
    }
};

TEST(TreeCtrl, TheVisibleOrderSkipsTheChildrenOfCollapsedItems)
{
    TreeFixture f;
    EXPECT_EQ("Α,Β", f.Visible()) << "items are inserted collapsed";
    f.tree.Expand(f.a, TVE_EXPAND);
    EXPECT_EQ("Α,Α1,Α2,Β", f.Visible());
    f.tree.Expand(f.b, TVE_EXPAND);
    f.tree.Expand(f.a, TVE_COLLAPSE);
    EXPECT_EQ("Α,Β,Β1", f.Visible());
    EXPECT_EQ(TVIS_EXPANDED, f.tree.GetItemState(f.b, TVIS_EXPANDED));
    EXPECT_EQ(f.a, f.tree.GetParentItem(f.a2));
    EXPECT_EQ(f.a2, f.tree.GetNextSiblingItem(f.a1));
    EXPECT_EQ(nullptr, f.tree.GetNextSiblingItem(f.a2));
    EXPECT_EQ(5u, f.tree.GetCount());
}

TEST(TreeCtrl, StateImageTwoIsATickAndAClickOnTheBoxTogglesIt)
{
    TreeFixture f;
    EXPECT_FALSE(f.tree.GetCheck(f.b));
    EXPECT_TRUE(f.tree.SetCheck(f.b, TRUE));
    EXPECT_EQ(INDEXTOSTATEIMAGEMASK(2), f.tree.GetItemState(f.b, TVIS_STATEIMAGEMASK));
    EXPECT_EQ(0, f.top.clicks) << "a change made by the program notifies nobody";
    auto* widget = qobject_cast<QTreeWidget*>(f.tree.GetWidget());
    ASSERT_NE(nullptr, widget);
    // Index 1 counts top-level items only, so this is b. Its box was ticked above, so clearing it
    // is a real change and takes clicks from 0 to 1.
    widget->topLevelItem(1)->setCheckState(0, Qt::Unchecked);   // the user's click on Β's box
    EXPECT_FALSE(f.tree.GetCheck(f.b));
    EXPECT_EQ(INDEXTOSTATEIMAGEMASK(1), f.tree.GetItemState(f.b, TVIS_STATEIMAGEMASK));
    EXPECT_EQ(1, f.top.clicks);
    f.tree.SetItemData(f.a1, static_cast<DWORD_PTR>(-1));
    EXPECT_EQ(static_cast<DWORD_PTR>(-1), f.tree.GetItemData(f.a1));
}

TEST(TreeCtrl, ItemsOfAnotherTreeAreRefused)
{
    TreeFixture f;
    TreeFixture other;
    // The foreign item is a live one, so the refusals depend on which tree owns it and not on a
    // null handle.
    EXPECT_EQ(nullptr, f.tree.InsertItem(u"Χ", other.a));
    EXPECT_FALSE(f.tree.SetCheck(other.a, TRUE));
    EXPECT_EQ(CString(), f.tree.GetItemText(other.a));
    EXPECT_EQ(nullptr, f.tree.GetNextVisibleItem(other.a));
    EXPECT_FALSE(f.tree.DeleteItem(other.a));
    EXPECT_EQ(5u, other.tree.GetCount());
    EXPECT_TRUE(f.tree.DeleteAllItems());
    EXPECT_EQ(nullptr, f.tree.GetRootItem());
}

} // namespace
