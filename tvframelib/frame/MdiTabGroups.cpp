// The tabbed groups of the MDI client area (see MdiClient.h).
//
// Each group is a strip of the client area (the groups share it equally, side by side or one
// above the other) with a row of tabs, one per window, and the current window filling the rest.
// The groups follow the children: a child that appears joins the active group, one that goes
// leaves its group, and a group left empty goes too.
#include "tvframelib/frame/MdiClient.h"

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/DocView.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <algorithm>

// Lays the groups out again when a child window appears in the client or goes.
class MdiChildWatcher : public QObject {
public:
    // Keeps a plain pointer to the client, which owns this watcher through m_watcher and so
    // outlives it.
    explicit MdiChildWatcher(CMdiClient* client) : m_client(client) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The layout is scheduled and not run here, because Qt sends these events while the child
        // may still be under construction or already partly destroyed.
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
            m_client->ScheduleLayout();
        // The base class does not filter the event out, so the widget still receives it.
        return QObject::eventFilter(watched, event);
    }

private:
    CMdiClient* m_client;
};

namespace {

// The styles a child gives up while it sits in a tab; AdoptChild takes them and ReleaseChild
// returns them.
constexpr DWORD kFrameStyles = WS_CAPTION | WS_THICKFRAME;
constexpr int kTabPadding = 24;
constexpr int kTabTextMargin = 5;
// Lower limit for the shared width when the tabs of a group do not fit their row.
constexpr int kMinTabWidth = 40;
constexpr int kCloseBox = 14;
constexpr int kGroupGap = 4;

CString TitleOf(HWND window)
{
    CString title;
    // A handle without a CWnd gives an empty title, so measuring and painting need no check of
    // their own.
    if (CWnd* wnd = CWnd::FromHandle(window))
        wnd->GetWindowText(title);
    return title;
}

// The frame places its bars and view again once its frame styles changed.
void RelayoutFrame(HWND window)
{
    // The cast gives null for children that are not CFrameWnd, and for a handle without a window
    // object; both are left alone.
    if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(window)))
        frame->RecalcLayout();
}

} // namespace

CMdiClient::CMdiClient() = default;

// Defined here because the header only forward-declares QObject, and the unique_ptr m_watcher
// needs the complete type to delete it.
CMdiClient::~CMdiClient() = default;

void CMdiClient::ScheduleLayout()
{
    // the watcher lives as long as this object keeps tabs: no layout runs after either went
    if (m_bTabbed && m_watcher)
        QTimer::singleShot(0, m_watcher.get(), [this] { LayoutTabs(); });
}

// Turning tabs on builds the groups through LayoutTabs; turning them off undoes AdoptChild for
// each grouped window.
void CMdiClient::EnableTabbedGroups(BOOL enable, const CMDITabInfo& info)
{
    // Stored before the comparison, so a call that leaves the mode as it is can still change the
    // look of the tabs.
    m_tabInfo = info;
    if (enable == m_bTabbed)
        return LayoutTabs();
    // Set before any layout: LayoutTabs does nothing while the flag is off, and Cascade below
    // belongs to the untabbed state.
    m_bTabbed = enable;
    if (enable) {
        // Starting without groups makes SyncGroups put all the children into one new group.
        m_groups.clear();
        if (QWidget* widget = GetWidget()) {
            m_watcher = std::make_unique<MdiChildWatcher>(this);
            widget->installEventFilter(m_watcher.get());
        }
        LayoutTabs();
        return;
    }
    // Destroying the watcher removes its event filter and drops the layouts still queued on it.
    m_watcher.reset();
    for (const TabGroup& group : m_groups)
        for (HWND window : group.windows)
            ReleaseChild(window);
    m_groups.clear();
    m_takenStyles.clear();
    // The released windows still have the size of their group's area, so they are given ordinary
    // places again.
    Cascade();
    Invalidate();
}

void CMdiClient::AdoptChild(HWND window)
{
    CWnd* child = CWnd::FromHandle(window);
    if (!child)
        return;
    // Only the styles the child really had are recorded: one without WS_THICKFRAME does not gain a
    // sizing border when it leaves the tabs.
    const DWORD taken = child->GetStyle() & kFrameStyles;
    m_takenStyles.emplace_back(window, taken);
    // A tab's window is sized by its group, so the minimised or maximised state has to end first.
    if (child->IsIconic() || child->IsZoomed())
        child->ShowWindow(SW_RESTORE);
    child->ModifyStyle(kFrameStyles, 0);
}

void CMdiClient::ReleaseChild(HWND window)
{
    CWnd* child = CWnd::FromHandle(window);
    // The record made by AdoptChild also tells whether the window was ever adopted; without one
    // its styles stay untouched.
    auto taken = std::find_if(m_takenStyles.begin(), m_takenStyles.end(), [&](const auto& entry) { return entry.first == window; });
    if (child && taken != m_takenStyles.end()) {
        child->ModifyStyle(0, taken->second);
        // Windows behind the current tab were hidden by LayoutTabs and have to reappear.
        child->ShowWindow(SW_SHOW);
        RelayoutFrame(window);
    }
    // The record goes even when the window no longer has a CWnd.
    if (taken != m_takenStyles.end())
        m_takenStyles.erase(taken);
}

// Repairs the groups in a fixed order: drop windows that are gone, remove empty groups, mend
// current tabs, take in new children, and last make m_hActive valid. Methods that change groups or
// hit-test the tabs call it first, so their indices match the real children.
void CMdiClient::SyncGroups()
{
    // A window that still exists but has another parent now counts as gone too.
    const auto isChild = [this](HWND window) { return ::IsWindow(window) && ::GetParent(window) == m_hWnd; };
    for (TabGroup& group : m_groups)
        group.windows.erase(std::remove_if(group.windows.begin(), group.windows.end(), [&](HWND w) { return !isChild(w); }),
                            group.windows.end());
    m_takenStyles.erase(std::remove_if(m_takenStyles.begin(), m_takenStyles.end(), [&](const auto& e) { return !isChild(e.first); }),
                        m_takenStyles.end());
    int active = -1;
    // Looked up after the gone windows are erased and before groups are, so the index can be
    // corrected as groups disappear.
    if (m_hActive && isChild(m_hActive))
        active = GroupOf(m_hActive);
    // the windows that went leave gaps: empty groups go, current tabs move on
    for (size_t g = 0; g < m_groups.size();) {
        if (m_groups[g].windows.empty()) {
            m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(g));
            // Later groups slide down: with the active group at 2, erasing group 0 makes it 1. The
            // active group itself holds m_hActive, so it is not one of the empty ones.
            if (active > static_cast<int>(g))
                --active;
            // g stays, since the next group has moved into this position.
            continue;
        }
        TabGroup& group = m_groups[g];
        // When the current window has left, the last tab takes over; the list is known not to be
        // empty here.
        if (std::find(group.windows.begin(), group.windows.end(), group.current) == group.windows.end())
            group.current = group.windows.back();
        ++g;
    }
    // new children join the active group, oldest first
    auto children = Children();
    // Children() starts with the top window, so the order is reversed to append the lowest one
    // first.
    std::reverse(children.begin(), children.end());
    for (CWnd* child : children) {
        const HWND window = child->GetSafeHwnd();
        if (GroupOf(window) >= 0)
            continue;
        if (m_groups.empty()) {
            m_groups.emplace_back();
            active = 0;
        }
        // Without a known active group the first one takes the newcomer.
        TabGroup& group = m_groups[static_cast<size_t>(active < 0 ? 0 : active)];
        group.windows.push_back(window);
        // The newcomer is shown in its group, but m_hActive changes only when it is no longer
        // valid, or when Activate is called.
        group.current = window;
        AdoptChild(window);
    }
    if (!m_groups.empty() && (!m_hActive || !isChild(m_hActive))) {
        // With m_hActive unusable, `active` is -1 or 0 here, so the clamp picks the first group
        // and its current window becomes active.
        const size_t g = static_cast<size_t>(std::clamp(active, 0, static_cast<int>(m_groups.size()) - 1));
        m_hActive = m_groups[g].current;
    }
}

int CMdiClient::GetGroupCount() const
{
    return static_cast<int>(m_groups.size());
}

std::vector<HWND> CMdiClient::GroupWindows(int group) const
{
    // An index out of range gives an empty list, as a caller may hold one from before a group
    // went.
    if (group < 0 || group >= GetGroupCount())
        return {};
    return m_groups[static_cast<size_t>(group)].windows;
}

// Searches group by group; a window sits in one group at most, so the first hit is the answer.
int CMdiClient::GroupOf(HWND window) const
{
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const auto& windows = m_groups[g].windows;
        if (std::find(windows.begin(), windows.end(), window) != windows.end())
            return static_cast<int>(g);
    }
    return -1;
}

int CMdiClient::ActiveGroup() const
{
    const int group = GroupOf(m_hActive);
    // Falls back to the first group while the active window is in none, and to -1 only when there
    // are no groups.
    return group >= 0 ? group : (m_groups.empty() ? -1 : 0);
}

DWORD CMdiClient::AllowedTabCommands() const
{
    const int group = ActiveGroup();
    if (!m_bTabbed || group < 0)
        return 0;
    DWORD allowed = 0;
    // Splitting needs a second window, otherwise the group left behind would be empty.
    if (m_groups[static_cast<size_t>(group)].windows.size() > 1) {
        // All groups share one direction, so it is free to choose only while there is a single
        // group. Example: two groups side by side, the active window in the first with another
        // tab, allow TAB_CREATE_VERT_GROUP and TAB_CAN_MOVE_NEXT, 1 + 8 = 9.
        if (m_groups.size() == 1 || m_bVerticalGroups)
            allowed |= TAB_CREATE_VERT_GROUP;
        if (m_groups.size() == 1 || !m_bVerticalGroups)
            allowed |= TAB_CREATE_HORZ_GROUP;
    }
    if (group > 0)
        allowed |= TAB_CAN_MOVE_PREV;
    if (group + 1 < GetGroupCount())
        allowed |= TAB_CAN_MOVE_NEXT;
    return allowed;
}

BOOL CMdiClient::NewTabGroup(BOOL vertical)
{
    if (!m_bTabbed)
        return FALSE;
    // Afterwards m_hActive is a member of the active group, which the erase below relies on.
    SyncGroups();
    if (!(AllowedTabCommands() & (vertical ? TAB_CREATE_VERT_GROUP : TAB_CREATE_HORZ_GROUP)))
        return FALSE;
    const int from = ActiveGroup();
    m_bVerticalGroups = vertical;
    const HWND window = m_hActive;
    TabGroup& source = m_groups[static_cast<size_t>(from)];
    source.windows.erase(std::find(source.windows.begin(), source.windows.end(), window));
    // The allowed flag requires more than one window, so one is left to become current.
    source.current = source.windows.back();
    TabGroup added;
    added.windows.push_back(window);
    added.current = window;
    // The insertion may move the vector's storage, so `source` must not be used after it.
    // Splitting group 0 of two makes the new group 1 and the old second group 2; m_hActive is
    // unchanged, so the new group is the active one.
    m_groups.insert(m_groups.begin() + from + 1, added);
    LayoutTabs();
    return TRUE;
}

BOOL CMdiClient::MoveToNextGroup(BOOL next)
{
    if (!m_bTabbed)
        return FALSE;
    SyncGroups();
    const int group = ActiveGroup();
    // The flags guarantee that the neighbouring index passed on below exists.
    if (!(AllowedTabCommands() & (next ? TAB_CAN_MOVE_NEXT : TAB_CAN_MOVE_PREV)))
        return FALSE;
    return MoveToGroup(m_hActive, next ? group + 1 : group - 1);
}

BOOL CMdiClient::MoveToGroup(HWND window, int group)
{
    if (!m_bTabbed)
        return FALSE;
    SyncGroups();
    const int from = GroupOf(window);
    // Dropping a window on its own group is refused too, so its place among the tabs stays.
    if (from < 0 || group < 0 || group >= GetGroupCount() || from == group)
        return FALSE;
    // The source may be left empty or with a current window that has moved away; the second
    // SyncGroups mends both. Moving the only window of group 0 to group 1 removes group 0, so the
    // target then has index 0 and `group` must not be used again.
    TabGroup& source = m_groups[static_cast<size_t>(from)];
    source.windows.erase(std::find(source.windows.begin(), source.windows.end(), window));
    TabGroup& target = m_groups[static_cast<size_t>(group)];
    target.windows.push_back(window);
    target.current = window;
    m_hActive = window;
    SyncGroups(); // the group it left may be empty now
    LayoutTabs();
    Activate(CWnd::FromHandle(window));
    return TRUE;
}

BOOL CMdiClient::RunTabCommand(UINT id)
{
    switch (id) {
    case ID_TAB_NEW_HORZ_GROUP:
        return NewTabGroup(FALSE);
    case ID_TAB_NEW_VERT_GROUP:
        return NewTabGroup(TRUE);
    case ID_TAB_MOVE_NEXT:
        return MoveToNextGroup(TRUE);
    case ID_TAB_MOVE_PREV:
        return MoveToNextGroup(FALSE);
    // Also reached with id 0, which ShowTabMenu passes when the menu is closed without a choice.
    default:
        return FALSE;
    }
}

// Works on the active window, so a caller has to activate the tab it means beforehand.
void CMdiClient::ShowTabMenu(CPoint screen)
{
    const DWORD allowed = AllowedTabCommands();
    if (allowed == 0)
        return;
    CMenu menu;
    menu.CreatePopupMenu();
    const auto add = [&](DWORD flag, UINT id, const char* label) {
        if (allowed & flag)
            menu.AppendMenu(MF_STRING, id, CString(label));
    };
    add(TAB_CREATE_HORZ_GROUP, ID_TAB_NEW_HORZ_GROUP, "Νέα οριζόντια ομάδα καρτελών");
    add(TAB_CREATE_VERT_GROUP, ID_TAB_NEW_VERT_GROUP, "Νέα κατακόρυφη ομάδα καρτελών");
    // A separator is added only when there are items on both sides of it.
    if ((allowed & (TAB_CREATE_HORZ_GROUP | TAB_CREATE_VERT_GROUP)) && (allowed & (TAB_CAN_MOVE_NEXT | TAB_CAN_MOVE_PREV)))
        menu.AppendMenu(MF_SEPARATOR);
    add(TAB_CAN_MOVE_NEXT, ID_TAB_MOVE_NEXT, "Μετακίνηση στην επόμενη ομάδα καρτελών");
    add(TAB_CAN_MOVE_PREV, ID_TAB_MOVE_PREV, "Μετακίνηση στην προηγούμενη ομάδα καρτελών");
    // TPM_RETURNCMD hands the chosen id back as the result and sends no WM_COMMAND, so the small
    // ids 1 to 4 stay local to this menu.
    const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, screen.x, screen.y, this));
    RunTabCommand(chosen);
}

// ---- geometry ---------------------------------------------------------------------------------

CRect CMdiClient::GroupRect(int group) const
{
    const int count = GetGroupCount();
    if (group < 0 || group >= count)
        return CRect();
    CRect client;
    GetClientRect(&client);
    // a group after the first leaves a gap that shows where one group ends
    const int gap = group > 0 ? kGroupGap : 0;
    // Neighbours use the same formula for their common edge, so rounding leaves no stray pixels
    // and the last group ends at the client's edge. A width of 1000 for three groups gives 0 to
    // 333, 337 to 666 and 670 to 1000, the gap of 4 included.
    if (m_bVerticalGroups) {
        const int left = client.Width() * group / count + gap;
        return CRect(left, 0, client.Width() * (group + 1) / count, client.Height());
    }
    const int top = client.Height() * group / count + gap;
    return CRect(0, top, client.Width(), client.Height() * (group + 1) / count);
}

CRect CMdiClient::TabRowRect(int group) const
{
    CRect row = GroupRect(group);
    if (row.IsRectEmpty())
        return row;
    // The limits keep the row inside a group that is lower than kTabHeight.
    if (m_tabInfo.m_tabLocation == CMDITabInfo::LOCATION_BOTTOM)
        row.top = std::max(row.top, row.bottom - kTabHeight);
    else
        row.bottom = std::min(row.bottom, row.top + kTabHeight);
    return row;
}

CRect CMdiClient::CloseBoxRect(int group) const
{
    if (!m_tabInfo.m_bTabCloseButton || group < 0 || group >= GetGroupCount())
        return CRect();
    const CRect row = TabRowRect(group);
    // Centres the box in the row: with a height of 22 and a box of 14 it starts 4 below the top.
    const int top = row.top + (row.Height() - kCloseBox) / 2;
    // The box follows the current tab, so it moves when another tab is chosen; TabWidths has
    // widened that tab to make room.
    if (m_tabInfo.m_bActiveTabCloseButton) {
        const auto& windows = m_groups[static_cast<size_t>(group)].windows;
        const auto at = std::find(windows.begin(), windows.end(), m_groups[static_cast<size_t>(group)].current);
        if (at == windows.end())
            return CRect();
        const CRect tab = TabRect(group, static_cast<int>(at - windows.begin()));
        return CRect(tab.right - kCloseBox - 3, top, tab.right - 3, top + kCloseBox);
    }
    return CRect(row.right - kCloseBox - 4, top, row.right - 4, top + kCloseBox);
}

// Measures each title, then narrows the tabs if together they exceed the row. TabRect builds on
// these widths, and through it painting and hit-testing agree on where a tab is.
std::vector<int> CMdiClient::TabWidths(int group) const
{
    std::vector<int> widths;
    if (group < 0 || group >= GetGroupCount())
        return widths;
    CClientDC dc(const_cast<CMdiClient*>(this));
    // The same font as in PaintTabs, or the measured widths would not suit the drawn text.
    if (CFont* font = GetFont())
        dc.SelectObject(font);
    const TabGroup& tabs = m_groups[static_cast<size_t>(group)];
    int total = 0;
    for (HWND window : tabs.windows) {
        int width = dc.GetTextExtent(TitleOf(window)).cx + kTabPadding;
        if (m_tabInfo.m_bActiveTabCloseButton && window == tabs.current)
            width += kCloseBox + 4;
        widths.push_back(width);
        total += width;
    }
    // tabs that do not fit share the row, each keeping a minimum width
    int room = TabRowRect(group).Width() - 4;
    if (m_tabInfo.m_bTabCloseButton && !m_tabInfo.m_bActiveTabCloseButton)
        room -= kCloseBox + 8;
    // In a row of 300 with the close box at its end the room is 300 - 4 - 22 = 274. Four tabs of
    // 100 exceed it and get 68 each; a tab narrower than that keeps its own width. With ten tabs
    // the share would be 27, so the minimum of 40 applies.
    if (total > room && !widths.empty()) {
        const int each = std::max(kMinTabWidth, room / static_cast<int>(widths.size()));
        for (int& width : widths)
            width = std::min(width, each);
    }
    return widths;
}

CRect CMdiClient::TabRect(int group, int index) const
{
    const std::vector<int> widths = TabWidths(group);
    if (index < 0 || index >= static_cast<int>(widths.size()))
        return CRect();
    const CRect row = TabRowRect(group);
    // Tabs start 2 to the right of the row's edge and follow each other without gaps: with widths
    // of 68 the third one spans 138 to 206 from that edge.
    int left = row.left + 2;
    for (int i = 0; i < index; ++i)
        left += widths[static_cast<size_t>(i)];
    return CRect(left, row.top + 2, left + widths[static_cast<size_t>(index)], row.bottom);
}

// Sets `group` and `index` only on a hit; otherwise the caller's values stay as they were.
BOOL CMdiClient::HitTab(CPoint at, int& group, int& index) const
{
    for (int g = 0; g < GetGroupCount(); ++g) {
        if (!TabRowRect(g).PtInRect(at))
            continue;
        const int count = static_cast<int>(m_groups[static_cast<size_t>(g)].windows.size());
        for (int i = 0; i < count; ++i) {
            if (TabRect(g, i).PtInRect(at)) {
                group = g;
                index = i;
                return TRUE;
            }
        }
    }
    return FALSE;
}

// ---- layout, painting, mouse ------------------------------------------------------------------

void CMdiClient::LayoutTabs()
{
    // Moving and showing children can lead back here, and the flag makes such a nested call return
    // before it changes the groups being walked.
    if (!m_bTabbed || m_bInLayout || !GetSafeHwnd())
        return;
    m_bInLayout = TRUE;
    // Comes before any rectangle is computed, because GroupRect divides the client by the number
    // of groups.
    SyncGroups();
    for (int g = 0; g < GetGroupCount(); ++g) {
        CRect area = GroupRect(g);
        if (m_tabInfo.m_tabLocation == CMDITabInfo::LOCATION_BOTTOM)
            area.bottom -= kTabHeight;
        else
            area.top += kTabHeight;
        const TabGroup& group = m_groups[static_cast<size_t>(g)];
        for (HWND window : group.windows) {
            CWnd* child = CWnd::FromHandle(window);
            if (!child)
                continue;
            if (window != group.current) {
                child->ShowWindow(SW_HIDE);
                continue;
            }
            CRect place;
            child->GetWindowRect(&place);
            // GetWindowRect gives screen coordinates, while `area` is in the client's own.
            ScreenToClient(&place);
            // MoveWindow to an unchanged place would not make the frame arrange its contents,
            // though its styles may just have been taken away; RelayoutFrame does that instead.
            if (place != area)
                child->MoveWindow(&area);
            else
                RelayoutFrame(window);
            child->ShowWindow(SW_SHOW);
        }
    }
    if (CWnd* active = CWnd::FromHandle(m_hActive)) {
        // The loop shows one window in each group; of these the active one ends on top, in the
        // window order and among the Qt widgets.
        active->BringWindowToTop();
        if (QWidget* widget = active->GetWidget())
            widget->raise();
    }
    m_bInLayout = FALSE;
    // Repaints the rows of tabs, which WM_PAINT draws through PaintTabs.
    Invalidate();
}

void CMdiClient::PaintTabs(CDC* dc)
{
    if (!m_bTabbed || !dc)
        return;
    if (CFont* font = GetFont())
        dc->SelectObject(font);
    dc->SetBkMode(TRANSPARENT);
    const int activeGroup = ActiveGroup();
    const bool bottom = m_tabInfo.m_tabLocation == CMDITabInfo::LOCATION_BOTTOM;
    for (int g = 0; g < GetGroupCount(); ++g) {
        const CRect row = TabRowRect(g);
        dc->FillSolidRect(&row, GetSysColor(COLOR_BTNFACE));
        // A line one pixel thick on the side of the row that faces the window.
        CRect edge = row;
        if (bottom)
            edge.bottom = edge.top + 1;
        else
            edge.top = edge.bottom - 1;
        dc->FillSolidRect(&edge, GetSysColor(COLOR_BTNSHADOW));
        const TabGroup& group = m_groups[static_cast<size_t>(g)];
        for (size_t i = 0; i < group.windows.size(); ++i) {
            const HWND window = group.windows[i];
            CRect tab = TabRect(g, static_cast<int>(i));
            // TabRect leaves its space of 2 at the top; for tabs at the bottom it is moved to the
            // lower side, so that the tab touches the window above it.
            if (bottom) {
                tab.top = row.top;
                tab.bottom = row.bottom - 2;
            }
            const bool current = window == group.current;
            if (current) {
                dc->FillSolidRect(&tab, GetSysColor(COLOR_WINDOW));
                // Each group has a current tab, but only the one in the active group gets the
                // coloured strip, on the side away from the window.
                if (g == activeGroup) {
                    CRect mark = tab;
                    if (bottom)
                        mark.top = mark.bottom - 2;
                    else
                        mark.bottom = mark.top + 2;
                    dc->FillSolidRect(&mark, GetSysColor(COLOR_HIGHLIGHT));
                }
            }
            dc->Draw3dRect(&tab, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
            CRect text = tab;
            text.DeflateRect(kTabTextMargin, 0);
            // Keeps a long title from running under the close box.
            if (current && m_tabInfo.m_bActiveTabCloseButton)
                text.right -= kCloseBox + 4;
            dc->SetTextColor(GetSysColor(current ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            // DT_NOPREFIX shows an ampersand in a title as it is instead of underlining the next
            // letter.
            dc->DrawText(TitleOf(window), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        }
        // Drawn after the tabs, because the box can lie on top of one.
        const CRect box = CloseBoxRect(g);
        if (!box.IsRectEmpty()) {
            dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
            // DrawText changes the rectangle only with DT_CALCRECT, so casting the const away
            // leaves the box as it is.
            dc->DrawText(CString("×"), const_cast<CRect*>(&box), DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
}

// TRUE means the message is used up, and DefWindowProc then does not pass it on to CWnd.
BOOL CMdiClient::TabMouse(UINT message, CPoint at)
{
    if (!m_bTabbed)
        return FALSE;
    // Brings the groups up to date so that the indices found below name existing windows.
    SyncGroups();
    int group = -1;
    int index = -1;
    switch (message) {
    case WM_LBUTTONDOWN:
        for (int g = 0; g < GetGroupCount(); ++g) {
            // Close boxes are tested before tabs, since with m_bActiveTabCloseButton the box lies
            // within the current tab and a click there would only activate it.
            if (CloseBoxRect(g).PtInRect(at)) {
                ::SendMessage(m_groups[static_cast<size_t>(g)].current, WM_CLOSE, 0, 0);
                return TRUE;
            }
        }
        if (!HitTab(at, group, index))
            return FALSE;
        // The drag is remembered by handle and not by index, because activating the window may
        // change the groups.
        m_hDragWindow = m_groups[static_cast<size_t>(group)].windows[static_cast<size_t>(index)];
        // Sent as a message and not called directly, so that the window list is refreshed along
        // with the activation.
        SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hDragWindow));
        return TRUE;
    case WM_LBUTTONUP: {
        const HWND dragged = m_hDragWindow;
        // Cleared before anything else, so that each release ends the drag, whether or not a
        // window moves.
        m_hDragWindow = nullptr;
        if (!dragged || !m_tabInfo.m_bEnableTabSwap)
            return dragged != nullptr;
        for (int g = 0; g < GetGroupCount(); ++g) {
            // The whole area of a group accepts the drop, not just its row of tabs. A plain click
            // ends over the window's own group and moves nothing.
            if (GroupRect(g).PtInRect(at) && g != GroupOf(dragged)) {
                MoveToGroup(dragged, g);
                break;
            }
        }
        return TRUE;
    }
    case WM_RBUTTONUP:
        if (!HitTab(at, group, index))
            return FALSE;
        // The menu acts on the active window, so the tab under the mouse is activated first.
        SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_groups[static_cast<size_t>(group)].windows[static_cast<size_t>(index)]));
        // The menu is placed in screen coordinates, while `at` arrives relative to the client
        // area.
        ClientToScreen(&at);
        ShowTabMenu(at);
        return TRUE;
    default:
        return FALSE;
    }
}
