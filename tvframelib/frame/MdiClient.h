// CMdiClient: the MDI client area of a main frame, the window that holds the MDI child frames
// and answers the MDI messages (activate, restore, get active, cascade, tile) as the system's
// MDI client does, and maximises and restores its children.
//
// Invariants:
//  1. The MDI children are the client's direct child windows, in z-order (the first is on top).
//  2. The active child is the last one activated that still exists, else the top one; none
//     when the client has no child.
//  3. Cascade and tile arrange the visible children that are not minimised; minimised children
//     keep their place in a row along the bottom edge.
//  4. With tabbed groups on, every child belongs to exactly one group; a group is never empty;
//     each group shows one child (its current tab) filling the group's area below its row of
//     tabs, and hides the others. Cascade, tile, minimise and maximise do nothing then.
//  5. At most one child is maximised, and it fills the client area, also after the client is
//     resized. While the active child is maximised, the child activated next (a new one too)
//     is maximised in its place and the other one restored. Cascade and tile restore it first.
//  6. While the active child is maximised the frame (the client's parent) is captioned
//     "<frame title> - [<child title>]", following the child's title and the active child;
//     otherwise it shows its own title. Only UpdateFrameTitle composes the caption.
//  7. When the active child is destroyed, the next child in z-order that is shown and enabled
//     becomes active, maximised when the destroyed one was; with none left the frame shows its
//     own title. The window list follows a destroyed child and a child's new title.
#pragma once

#include "platform/mfc/MdiMessages.h"
#include "platform/mfc/Wnd.h"

#include <memory>
#include <vector>

class CDC;
class CMenu;
class QObject;

// How the tabs of the MDI area look and act.
struct CMDITabInfo {
    enum Location { LOCATION_TOP, LOCATION_BOTTOM };
    Location m_tabLocation = LOCATION_TOP;
    // A close box that closes the group's current window: at the right end of the tab row, or
    // on the current tab itself with m_bActiveTabCloseButton.
    BOOL m_bTabCloseButton = TRUE;
    BOOL m_bActiveTabCloseButton = FALSE;
    // A tab dragged onto another group moves its window there.
    BOOL m_bEnableTabSwap = TRUE;
};

class CMdiClient : public CWnd {
public:
    // Creates the client window filling `parent`'s client area.
    BOOL CreateClient(CWnd* parent, UINT id);
    // The MDI children in z-order.
    std::vector<CWnd*> Children() const;
    // Height of the row of a minimised child.
    static constexpr int kIconicHeight = 24;
    static constexpr int kIconicWidth = 160;

    // Ids of the window list in the window menu: a child each from kFirstChildId, and the
    // "more windows" item after the ninth.
    static constexpr UINT kFirstChildId = 0xFF00;
    static constexpr UINT kMoreWindowsId = 0xFF09;
    static constexpr int kListedChildren = 9;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Captions the frame as invariant 6 says. A caption that is not the one composed here last
    // was set by the program since, and becomes the frame's own title. The frame calls it after
    // its text was set; the client whenever its active child, that child's state or its title
    // changes. Nothing without a parent window.
    void UpdateFrameTitle();

    // ---- tabbed groups ----
    // What the tab menu may offer for the active window.
    enum : DWORD { TAB_CREATE_VERT_GROUP = 1, TAB_CREATE_HORZ_GROUP = 2, TAB_CAN_MOVE_PREV = 4, TAB_CAN_MOVE_NEXT = 8 };
    // Ids of the tab menu's items.
    enum : UINT { ID_TAB_NEW_HORZ_GROUP = 1, ID_TAB_NEW_VERT_GROUP, ID_TAB_MOVE_NEXT, ID_TAB_MOVE_PREV };
    static constexpr int kTabHeight = 22;

    // Puts every child into one group of tabs (on) or gives them back their frames (off).
    void EnableTabbedGroups(BOOL enable, const CMDITabInfo& info = CMDITabInfo());
    BOOL AreTabbedGroups() const { return m_bTabbed; }
    const CMDITabInfo& TabInfo() const { return m_tabInfo; }
    int GetGroupCount() const;
    // The windows of `group` in tab order; empty for a group that does not exist.
    std::vector<HWND> GroupWindows(int group) const;
    // The group of `window`, -1 when it is in none.
    int GroupOf(HWND window) const;
    // TRUE when the groups stand side by side (split by vertical lines).
    BOOL IsVerticalGroups() const { return m_bVerticalGroups; }
    // The TAB_ flags that hold for the active window.
    DWORD AllowedTabCommands() const;
    // Moves the active window into a new group right after its own; FALSE when not allowed.
    BOOL NewTabGroup(BOOL vertical);
    // Moves the active window to the next (previous) group; FALSE when there is none.
    BOOL MoveToNextGroup(BOOL next);
    // Moves `window` to the end of `group`'s tabs and makes it active there.
    BOOL MoveToGroup(HWND window, int group);
    // Runs an ID_TAB_ command; FALSE when it did not apply.
    BOOL RunTabCommand(UINT id);
    // Shows the tab menu (at `screen`) for the active window and runs the choice.
    void ShowTabMenu(CPoint screen);
    // The whole area of `group`, its row of tabs, one tab, and the close box (empty when none).
    CRect GroupRect(int group) const;
    CRect TabRowRect(int group) const;
    CRect TabRect(int group, int index) const;
    CRect CloseBoxRect(int group) const;
    // Puts the groups, their current windows and tabs in place.
    void LayoutTabs();
    // Draws the rows of tabs (the client's painting calls it last).
    void PaintTabs(CDC* dc);

protected:
    // The mouse over the rows of tabs: activate, close, drag to another group, the tab menu.
    BOOL TabMouse(UINT message, CPoint at);

private:
    void RefreshWindowList();

    CWnd* Active() const;
    void Activate(CWnd* child);
    // Shows `child` (when hidden) on top of the others.
    void BringForward(CWnd* child);
    // `window` is about to be destroyed: invariant 7.
    void ChildClosing(HWND window);
    // Restores any other maximised child, maximises `child` and activates it.
    void Maximize(CWnd* child);
    void RestoreMaximized();
    // Makes the maximised children fill a client area of `width` by `height`.
    void FitMaximized(int width, int height);
    void Cascade();
    void Tile(BOOL horizontal);
    void PlaceIconic();

    HWND m_hActive = nullptr;
    // The child being destroyed: no longer a candidate for the active one.
    HWND m_hClosing = nullptr;
    HMENU m_hListMenu = nullptr;
    // The frame's own title, and the caption UpdateFrameTitle gave the frame last.
    CString m_strFrameTitle;
    CString m_strComposedTitle;
    BOOL m_bComposingTitle = FALSE;

    struct TabGroup {
        std::vector<HWND> windows;
        HWND current = nullptr;
    };
    // Brings the groups in line with the children: gone windows leave, new ones join the
    // active group, empty groups go.
    void SyncGroups();
    int ActiveGroup() const;
    std::vector<int> TabWidths(int group) const;
    // The group and tab under `at`: FALSE when none.
    BOOL HitTab(CPoint at, int& group, int& index) const;
    void AdoptChild(HWND window);
    void ReleaseChild(HWND window);
    void ScheduleLayout();

    BOOL m_bTabbed = FALSE;
    BOOL m_bVerticalGroups = TRUE;
    BOOL m_bInLayout = FALSE;
    CMDITabInfo m_tabInfo;
    std::vector<TabGroup> m_groups;
    // Frame styles taken from the children while they sit in tabs.
    std::vector<std::pair<HWND, DWORD>> m_takenStyles;
    HWND m_hDragWindow = nullptr;
    std::unique_ptr<QObject> m_watcher;
    friend class MdiChildWatcher;

public:
    CMdiClient();
    ~CMdiClient() override;
};
