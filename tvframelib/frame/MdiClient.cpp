// The MDI client area (see MdiClient.h).
#include "tvframelib/frame/MdiClient.h"

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Menu.h"

#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

// Runs the client area as a window that answers MDI messages: DefWindowProc decodes a message,
// hands the work to a helper and leaves what it does not handle to CWnd. m_hActive records the
// child activated last, and Active() turns it into a window that still exists. Activating,
// maximising and closing then show and raise children and recompose the frame's caption, while the
// window list in the menu is rebuilt from the z-order. m_bTabbed switches these paths: with tabs
// on, cascade, tile, restore and maximise requests are declined and the tab layout places the
// children.
BOOL CMdiClient::CreateClient(CWnd* parent, UINT id)
{
    CRect client;
    parent->GetClientRect(&client);
    return CreateEx(0, u"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, client, parent, id);
}

// Returns a snapshot, so callers may show, raise or move children while looping over it without
// disturbing the walk through the siblings.
std::vector<CWnd*> CMdiClient::Children() const
{
    std::vector<CWnd*> children;
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

CWnd* CMdiClient::Active() const
{
    // The handle may outlive its window or the window may have moved to another parent, so both
    // are checked before it is used.
    if (m_hActive && ::IsWindow(m_hActive) && ::GetParent(m_hActive) == m_hWnd)
        return CWnd::FromHandle(m_hActive);
    // in tabs the windows behind the current ones are hidden: the first group's current
    if (m_bTabbed && !m_groups.empty() && ::IsWindow(m_groups.front().current))
        return CWnd::FromHandle(m_groups.front().current);
    for (CWnd* child : Children())
        if (child->GetSafeHwnd() != m_hClosing)
            return child;
    return nullptr;
}

void CMdiClient::Activate(CWnd* child)
{
    if (!child || child->GetParent() != this)
        return;
    if (m_bTabbed) {
        SyncGroups(); // a new window joins the group that was active so far
        m_hActive = child->GetSafeHwnd();
        const int group = GroupOf(m_hActive);
        if (group >= 0)
            m_groups[static_cast<size_t>(group)].current = m_hActive;
        LayoutTabs();
        return;
    }
    // Invariant 5: the maximised state passes to the child activated now.
    CWnd* previous = Active();
    // Active() has to be read before this assignment; afterwards it would return `child` itself
    // and the maximised state could not be passed on.
    m_hActive = child->GetSafeHwnd();
    // Activating the child that is already maximised must not restore it, hence the test against
    // `child`.
    if (previous && previous != child && previous->IsZoomed()) {
        child->ShowWindow(SW_SHOWMAXIMIZED);
        previous->ShowWindow(SW_RESTORE);
    }
    BringForward(child);
    UpdateFrameTitle();
}

void CMdiClient::BringForward(CWnd* child)
{
    if (!child->IsWindowVisible())
        child->ShowWindow(SW_SHOW);
    child->BringWindowToTop();
    if (QWidget* widget = child->GetWidget())
        widget->raise();
}

void CMdiClient::ChildClosing(HWND window)
{
    CWnd* closing = CWnd::FromHandle(window);
    // Asked before m_hClosing is set: when m_hActive is not usable, Active() falls back to the top
    // child and would already skip the closing one.
    const bool wasActive = closing && closing == Active();
    m_hClosing = window;
    if (wasActive && !m_bTabbed) {
        CWnd* next = nullptr;
        for (CWnd* child : Children()) {
            // Tests the child's own WS_VISIBLE bit, which stays set while a parent window is
            // hidden; IsWindowVisible would fail then.
            if (child != closing && (child->GetStyle() & WS_VISIBLE) && child->IsWindowEnabled()) {
                next = child;
                break;
            }
        }
        m_hActive = next ? next->GetSafeHwnd() : nullptr;
        if (next) {
            if (closing->IsZoomed())
                next->ShowWindow(SW_SHOWMAXIMIZED);
            BringForward(next);
        }
        UpdateFrameTitle();
    }
    // Sent after m_hClosing is set, so that the rebuilt list leaves the closing window out.
    SendMessage(WM_MDIREFRESHMENU);
}

void CMdiClient::UpdateFrameTitle()
{
    CWnd* frame = GetParent();
    // SetWindowText below makes the frame call this method again; the flag ends that nested call
    // at once.
    if (!frame || m_bComposingTitle)
        return;
    CString shown;
    frame->GetWindowText(shown);
    // With "App - [Doc1]" composed last, finding "Report" on the frame means a new own title, and
    // the caption becomes "Report - [Doc1]". Finding the composed text leaves the own title alone,
    // so the suffix is not added twice.
    if (shown != m_strComposedTitle)
        m_strFrameTitle = shown;
    CString title = m_strFrameTitle;
    if (CWnd* active = Active(); active && !m_bTabbed && active->IsZoomed()) {
        CString child;
        active->GetWindowText(child);
        title += u" - [";
        title += child;
        title += u"]";
    }
    // Recorded before the early return and before the frame is written, so the next call
    // recognises this caption as composed here.
    m_strComposedTitle = title;
    if (title == shown)
        return;
    m_bComposingTitle = TRUE;
    frame->SetWindowText(title);
    m_bComposingTitle = FALSE;
}

void CMdiClient::Maximize(CWnd* child)
{
    // Restoring the others first keeps at most one child maximised, and Activate then finds no
    // other maximised child to hand over from.
    for (CWnd* other : Children())
        if (other != child && other->IsZoomed())
            other->ShowWindow(SW_RESTORE);
    child->ShowWindow(SW_SHOWMAXIMIZED);
    Activate(child);
}

void CMdiClient::RestoreMaximized()
{
    for (CWnd* child : Children())
        if (child->IsZoomed())
            child->ShowWindow(SW_RESTORE);
}

void CMdiClient::FitMaximized(int width, int height)
{
    for (CWnd* child : Children())
        if (child->IsZoomed())
            child->MoveWindow(0, 0, width, height);
}

void CMdiClient::PlaceIconic()
{
    CRect client;
    GetClientRect(&client);
    int x = 0;
    for (CWnd* child : Children()) {
        if (!child->IsIconic())
            continue;
        // The minimised children line up from the left in z-order: in a client 600 high the third
        // one sits at x 320, y 576.
        child->MoveWindow(x, client.bottom - kIconicHeight, kIconicWidth, kIconicHeight);
        x += kIconicWidth;
    }
}

void CMdiClient::Cascade()
{
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    RestoreMaximized();
    CRect client;
    GetClientRect(&client);
    auto children = Children();
    std::reverse(children.begin(), children.end()); // the top window ends at the front
    int k = 0;
    for (CWnd* child : children) {
        // Skipped children do not advance k, so the cascade has no holes. With a step of 30 and a
        // client of 800 by 600 the third placed window goes to 60,60 and measures 600 by 450.
        if (!(child->GetStyle() & WS_VISIBLE) || child->IsIconic())
            continue;
        child->MoveWindow(k * step, k * step, client.Width() * 3 / 4, client.Height() * 3 / 4);
        ++k;
    }
    PlaceIconic();
}

void CMdiClient::Tile(BOOL horizontal)
{
    RestoreMaximized();
    std::vector<CWnd*> shown;
    for (CWnd* child : Children())
        if ((child->GetStyle() & WS_VISIBLE) && !child->IsIconic())
            shown.push_back(child);
    // Also keeps n, the divisor below, from being zero.
    if (shown.empty())
        return;
    CRect client;
    GetClientRect(&client);
    const int n = static_cast<int>(shown.size());
    for (int k = 0; k < n; ++k) {
        // Multiplying before dividing keeps rounding from adding up: a height of 100 for three
        // children gives tops 0, 33 and 66, each child 33 high.
        if (horizontal)
            shown[static_cast<size_t>(k)]->MoveWindow(0, client.Height() * k / n, client.Width(), client.Height() / n);
        else
            shown[static_cast<size_t>(k)]->MoveWindow(client.Width() * k / n, 0, client.Width() / n, client.Height());
    }
    PlaceIconic();
}

void CMdiClient::RefreshWindowList()
{
    CMenu* menu = CMenu::FromHandle(m_hListMenu);
    if (!menu)
        return;
    // the list and the separator put before it
    for (int position = menu->GetMenuItemCount() - 1; position >= 0; --position) {
        const UINT id = menu->GetMenuItemID(position);
        if (id < kFirstChildId || id > kMoreWindowsId)
            continue;
        // The loop runs from the last item to the first, so a removal does not shift the positions
        // still to be visited.
        menu->RemoveMenu(static_cast<UINT>(position), MF_BYPOSITION);
        const int before = position - 1;
        // An item with id 0 and no submenu counts as the separator. With it at 4 and the first
        // child at 5 both go, and the extra decrement lets the loop continue at 3.
        if (id == kFirstChildId && before >= 0 && menu->GetMenuItemID(before) == 0 && !menu->GetSubMenu(before)) {
            menu->RemoveMenu(static_cast<UINT>(before), MF_BYPOSITION);
            --position;
        }
    }
    auto children = Children();
    // a child being destroyed is no longer listed
    std::erase_if(children, [this](CWnd* child) { return child->GetSafeHwnd() == m_hClosing; });
    // Returning here keeps a separator without a list under it out of the menu.
    if (children.empty())
        return;
    menu->AppendMenu(MF_SEPARATOR);
    const CWnd* active = Active();
    int number = 0;
    for (CWnd* child : children) {
        // Children one to nine get the ids 0xFF00 to 0xFF08; a tenth child brings the single item
        // 0xFF09 instead of its own entry.
        if (number == kListedChildren) {
            menu->AppendMenu(MF_STRING, kMoreWindowsId, CString("&Περισσότερα Παράθυρα..."));
            break;
        }
        CString title;
        child->GetWindowText(title);
        CString label;
        label.Format(CString("&%d %s"), number + 1, title.GetString());
        menu->AppendMenu(MF_STRING | (child == active ? MF_CHECKED : 0), kFirstChildId + static_cast<UINT>(number), label);
        ++number;
    }
}

LRESULT CMdiClient::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MDISETMENU:
        if (lParam)
            m_hListMenu = reinterpret_cast<HMENU>(lParam);
        return 0;
    case WM_MDIREFRESHMENU:
        RefreshWindowList();
        return 0;
    case WM_MDIACTIVATE:
        Activate(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
        // Rebuilt after activation because both the check mark and the order of the entries depend
        // on it.
        RefreshWindowList();
        return 0;
    case WM_MDIRESTORE:
        if (m_bTabbed)
            return 0;
        if (CWnd* child = CWnd::FromHandle(reinterpret_cast<HWND>(wParam)); child && child->GetParent() == this)
            child->ShowWindow(SW_RESTORE);
        return 0;
    case WM_MDIMAXIMIZE:
        if (m_bTabbed)
            return 0;
        if (CWnd* child = CWnd::FromHandle(reinterpret_cast<HWND>(wParam)); child && child->GetParent() == this)
            Maximize(child);
        return 0;
    case WM_MDICHILDNOTIFY:
        // wParam carries the message the child reports; for WM_DESTROY lParam carries the child's
        // handle.
        if (wParam == WM_DESTROY) {
            ChildClosing(reinterpret_cast<HWND>(lParam));
        } else {
            UpdateFrameTitle();
            // the window list shows the children's titles
            if (wParam == WM_SETTEXT)
                SendMessage(WM_MDIREFRESHMENU);
        }
        return 0;
    case WM_MDIGETACTIVE: {
        CWnd* active = Active();
        // The caller may pass no address when it does not want the maximised state.
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = active && active->IsZoomed();
        return reinterpret_cast<LRESULT>(active ? active->GetSafeHwnd() : nullptr);
    }
    case WM_MDICASCADE:
        if (m_bTabbed)
            return FALSE;
        Cascade();
        return TRUE;
    case WM_MDITILE:
        if (m_bTabbed)
            return FALSE;
        Tile((wParam & MDITILE_HORIZONTAL) != 0);
        return TRUE;
    case WM_SIZE:
        // Returns at once with tabs off; FitMaximized covers that case.
        LayoutTabs();
        if (!m_bTabbed)
            FitMaximized(LOWORD(lParam), HIWORD(lParam));
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // The casts to short keep the sign, since coordinates left of or above the client area are
        // negative.
        if (TabMouse(message, CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))))
            return 0;
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_PAINT:
        if (m_bTabbed) {
            CPaintDC dc(this);
            CRect client;
            GetClientRect(&client);
            // The background goes first, because PaintTabs fills only the rows of tabs.
            dc.FillSolidRect(&client, GetSysColor(COLOR_APPWORKSPACE));
            PaintTabs(&dc);
            return 0;
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
