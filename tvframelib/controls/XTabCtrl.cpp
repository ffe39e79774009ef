// CXTabCtrl, CColourPicker and CStackableGroupBox (see XTabCtrl.h).
#include "tvframelib/controls/XTabCtrl.h"

#include "tvframelib/controls/ControlMessages.h"

#include <algorithm>
#include <climits>
#include <map>

namespace {

constexpr int kCaptionMax = 64;
constexpr UINT SWP_FRAMECHANGED_ = 0x0020;

// The page id each page window was given (kept with the window, not with the tab).
std::map<HWND, UINT>& PageIds()
{
    // The static local is built at the first call, so other static objects cannot meet it
    // half-made. It is one map for all tab controls, keyed by window handle, so an id stays with
    // the page when its tab is deleted or the page moves to another control.
    static std::map<HWND, UINT> ids;
    return ids;
}

bool IsPage(const CWnd* page)
{
    // The pointer is read here, so the CWnd object must stay alive for as long as a tab holds it.
    // An object whose window does not exist yet, or is gone, merely counts as no page.
    return page && page->m_hWnd && ::IsWindow(page->m_hWnd);
}

} // namespace

// ---- the tab control ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CXTabCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CXTabCtrl, CTabCtrl)
    ON_NOTIFY_REFLECT(TCN_SELCHANGING, OnSelChanging)
    ON_NOTIFY_REFLECT(TCN_SELCHANGE, OnSelChange)
    ON_WM_SETFOCUS()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CXTabCtrl::CXTabCtrl()
{
    CInitXCtrls::SetOwner(this);
}

CXTabCtrl::~CXTabCtrl() = default;

UINT CXTabCtrl::PageIdOf(const CWnd* page)
{
    if (!page || !page->m_hWnd)
        return 0;
    // Uses find, not the index operator, so that asking about an unknown window leaves no entry
    // behind. The answer 0 also stands for "no id given", so 0 is a poor choice for a real page
    // id.
    const auto it = PageIds().find(page->m_hWnd);
    return it == PageIds().end() ? 0 : it->second;
}

void CXTabCtrl::SetPage(int position, CWnd* page, UINT pageId)
{
    if (IsPage(page))
        PageIds()[page->m_hWnd] = pageId;
    TCITEM item{};
    item.mask = TCIF_PARAM;
    item.lParam = reinterpret_cast<LPARAM>(page);
    SetItem(position, &item);
}

int CXTabCtrl::AddTab(CWnd* page, LPCTSTR caption, UINT pageId, int image, int position)
{
    // Negative positions and positions past the end both append; a position equal to the tab count
    // is the append position itself.
    const int at = position < 0 || position > GetItemCount() ? GetItemCount() : position;
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = const_cast<LPTSTR>(caption ? caption : u"");
    item.iImage = image;
    item.lParam = reinterpret_cast<LPARAM>(page);
    const int inserted = static_cast<int>(InsertItem(at, &item));
    // Leaving here, before the page or the flags are touched, keeps m_arrTabEnabled as long as the
    // control's list of tabs.
    if (inserted < 0)
        return -1;
    // The page's window must exist by now. Without it the tab is still added, but no page id is
    // recorded and the page is neither placed nor hidden.
    if (IsPage(page)) {
        PageIds()[page->m_hWnd] = pageId;
        CRect area;
        GetClientRect(&area);
        // Leaves room for the tab row above and a thin edge on the other sides: a client area of
        // 300 by 200 gives the page the rectangle 3, 23, 296, 196.
        area.left += 3;
        area.top += 23;
        area.right -= 4;
        area.bottom -= 4;
        // MoveWindow takes coordinates of the page's parent. A page that is a sibling of the tab
        // control, for example a child of the same dialog, needs the rectangle converted by way of
        // the screen.
        if (CWnd* parent = page->GetParent(); parent && parent != this) {
            ClientToScreen(&area);
            parent->ScreenToClient(&area);
        }
        // The flag makes the window recompute its frame, without which the new edge style would
        // not show until a later frame change.
        page->ModifyStyleEx(0, WS_EX_STATICEDGE, SWP_FRAMECHANGED_);
        page->MoveWindow(&area);
        // A page landing at position 0 starts visible; pages at other positions stay hidden until
        // their tab is selected.
        page->ShowWindow(inserted == 0 ? SW_SHOW : SW_HIDE);
    }
    // Inserting at the same position shifts the flags of the later tabs along with them: flags 1,
    // 0 with a new tab at 1 become 1, 1, 0. New tabs start enabled.
    m_arrTabEnabled.insert(m_arrTabEnabled.begin() + inserted, 1);
    return inserted;
}

BOOL CXTabCtrl::ChangeTab(int position, CWnd* page, LPCTSTR caption, int image)
{
    // The position must lie in both the flags and the control's own list, because the code below
    // writes to both.
    if (position < 0 || position >= static_cast<int>(m_arrTabEnabled.size()) || position >= GetItemCount())
        return FALSE;
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = const_cast<LPTSTR>(caption ? caption : u"");
    item.iImage = image;
    item.lParam = reinterpret_cast<LPARAM>(page);
    if (!SetItem(position, &item))
        return FALSE;
    if (IsPage(page)) {
        CRect rect;
        page->GetWindowRect(&rect);
        // The page is moved to m_ptTopLeft but keeps its size, unlike in AddTab, which fits the
        // page to the control. The corner is in the coordinates of the page's parent.
        page->SetWindowPos(nullptr, m_ptTopLeft.x, m_ptTopLeft.y, rect.Width(), rect.Height(), SWP_NOZORDER);
        page->ShowWindow(SW_HIDE);
    }
    m_arrTabEnabled[static_cast<size_t>(position)] = 1;
    // The new page was hidden just above, so the selected tab's page is shown again in case the
    // changed tab is the selected one.
    if (CWnd* current = GetTabPage(GetCurSel()))
        current->ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CXTabCtrl::DeleteTab(int position)
{
    if (position < 0 || position >= static_cast<int>(m_arrTabEnabled.size()))
        return FALSE;
    // The flag goes together with the tab, so the flags behind it move down by one like the tabs
    // do. The page window is left as it is, shown or hidden.
    m_arrTabEnabled.erase(m_arrTabEnabled.begin() + position);
    return DeleteItem(position);
}

void CXTabCtrl::DeleteAllTabs()
{
    m_arrTabEnabled.clear();
    DeleteAllItems();
}

CWnd* CXTabCtrl::GetTabPage(int position) const
{
    TCITEM item{};
    item.mask = TCIF_PARAM;
    if (position < 0 || !GetItem(position, &item))
        return nullptr;
    // The tab's lParam holds the page pointer that AddTab or ChangeTab stored. Null therefore
    // covers three cases: no such tab, a tab without a page, and a page without a live window.
    auto* page = reinterpret_cast<CWnd*>(item.lParam);
    return IsPage(page) ? page : nullptr;
}

UINT CXTabCtrl::GetTabPageID(int position) const
{
    return PageIdOf(GetTabPage(position));
}

BOOL CXTabCtrl::GetIndexByTabPageID(UINT pageId, int& position) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        // The first test keeps tabs without a page out of a search for id 0, which GetTabPageID
        // reports for them too. The first match wins, and position is written only on success.
        if (GetTabPage(i) && GetTabPageID(i) == pageId) {
            position = i;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CXTabCtrl::EnableTab(int position, BOOL enable)
{
    if (position < 0 || position >= static_cast<int>(m_arrTabEnabled.size()))
        return FALSE;
    int& flag = m_arrTabEnabled[static_cast<size_t>(position)];
    // Both sides are reduced to true or false, since BOOL may carry other nonzero values. Only a
    // real change repaints, and then just this tab's rectangle; the selection stays where it is.
    if ((flag != 0) != (enable != FALSE)) {
        flag = enable ? 1 : 0;
        CRect rect;
        GetItemRect(position, &rect);
        InvalidateRect(&rect);
    }
    return TRUE;
}

BOOL CXTabCtrl::IsTabEnabled(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_arrTabEnabled.size()))
        return FALSE;
    return m_arrTabEnabled[static_cast<size_t>(position)] != 0;
}

int CXTabCtrl::GetEnabledCount() const
{
    return static_cast<int>(std::count_if(m_arrTabEnabled.begin(), m_arrTabEnabled.end(), [](int f) { return f != 0; }));
}

int CXTabCtrl::GetFirstEnabled(BOOL fromStart) const
{
    const int count = static_cast<int>(m_arrTabEnabled.size());
    // When no tab is enabled the answer is still a position: 0 from the start, the last tab from
    // the end. With no tabs at all the second case gives -1, so check GetEnabledCount first if it
    // matters.
    if (fromStart) {
        for (int i = 0; i < count; ++i)
            if (m_arrTabEnabled[static_cast<size_t>(i)])
                return i;
        return 0;
    }
    for (int i = count - 1; i >= 0; --i)
        if (m_arrTabEnabled[static_cast<size_t>(i)])
            return i;
    return count - 1;
}

BOOL CXTabCtrl::ShowTab(int position)
{
    TCITEM item{};
    item.mask = TCIF_PARAM;
    if (position < 0 || !GetItem(position, &item))
        return FALSE;
    // The item is read directly and not through GetTabPage, so that a missing tab (FALSE) can be
    // told from a tab without a live page (TRUE). Selection, enabled flag and the other pages play
    // no part here.
    auto* page = reinterpret_cast<CWnd*>(item.lParam);
    if (IsPage(page)) {
        page->ShowWindow(SW_SHOW);
        page->SetFocus();
    }
    return TRUE;
}

BOOL CXTabCtrl::SelectTab(int position, BOOL onlyEnabled)
{
    if (position < 0 || position >= GetItemCount())
        return FALSE;
    const int current = GetCurSel();
    // An enabled tab that is already selected counts as success without touching its page or the
    // focus. A disabled one goes on to the next test and is refused unless onlyEnabled is FALSE.
    if (position == current && IsTabEnabled(position))
        return TRUE;
    if (onlyEnabled && !IsTabEnabled(position))
        return FALSE;
    // The old page must be fetched before SetCurSel changes the selection. SetCurSel sends no
    // TCN_SELCHANGING or TCN_SELCHANGE, so OnSelChange does not run and the pages are swapped
    // here.
    CWnd* previous = GetTabPage(current);
    SetCurSel(position);
    CWnd* page = GetTabPage(position);
    if (page) {
        page->ShowWindow(SW_SHOW);
        page->SetFocus();
    }
    // The old page is hidden last, when the focus has already moved to the new one. The comparison
    // keeps a page shared by both tabs from being hidden right after it was shown.
    if (previous && previous != page)
        previous->ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CXTabCtrl::SelectNextTab(BOOL forward, BOOL wrap)
{
    // With two or more enabled tabs at least one differs from the start, which is what guarantees
    // that the loop below ends.
    if (GetEnabledCount() <= 1)
        return FALSE;
    const int count = GetItemCount();
    const int start = GetCurSel();
    int position = start;
    for (;;) {
        position += forward ? 1 : -1;
        bool wrapped = false;
        if (position < 0) {
            position = count - 1;
            wrapped = true;
        } else if (position >= count) {
            position = 0;
            wrapped = true;
        }
        if (position == start)
            return FALSE;
        if (!IsTabEnabled(position))
            continue;
        // Catches a wrap made in an earlier round. Going forward from tab 3 of 4 with tab 0
        // disabled, the round that wraps to 0 is skipped; the next one reaches 1 with wrapped
        // false again, but 1 < 3 shows that the end was passed.
        const bool pastEnd = forward ? position < start : position > start;
        if (!wrap && (wrapped || pastEnd))
            return FALSE;
        return SelectTab(position, TRUE);
    }
}

CString CXTabCtrl::Caption(int position) const
{
    // One element more than the control is told about, and all zero, so the text is terminated
    // even if it fills all 64 offered characters.
    TCHAR buffer[kCaptionMax + 1] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = kCaptionMax;
    if (!GetItem(position, &item))
        return CString();
    return CString(buffer);
}

BOOL CXTabCtrl::SelectTabByName(LPCTSTR caption)
{
    const CString wanted(caption ? caption : u"");
    // The comparison is exact, including case, and the first tab with the caption decides: if that
    // one is disabled, the result is FALSE even when a later tab has the same caption.
    for (int i = 0; i < GetItemCount(); ++i)
        if (Caption(i) == wanted)
            return SelectTab(i, TRUE);
    return FALSE;
}

CString CXTabCtrl::GetSelectedTabName() const
{
    return Caption(GetCurSel());
}

void CXTabCtrl::OnSelChanging(NMHDR*, LRESULT* result)
{
    // This notification comes before the change. By the time of OnSelChange GetCurSel already
    // gives the new tab, so the one to hide has to be remembered here. The zero result lets the
    // change go ahead.
    m_nPrevSel = GetCurSel();
    *result = 0;
}

void CXTabCtrl::OnSelChange(NMHDR*, LRESULT* result)
{
    // Hides before it shows, so a page shared by both tabs ends up visible.
    if (CWnd* previous = GetTabPage(m_nPrevSel))
        previous->ShowWindow(SW_HIDE);
    if (CWnd* page = GetTabPage(GetCurSel())) {
        page->ShowWindow(SW_SHOW);
        page->SetFocus();
    }
    *result = 0;
}

void CXTabCtrl::OnSetFocus(CWnd* oldWnd)
{
    CTabCtrl::OnSetFocus(oldWnd);
    // The tab row passes the focus on to the selected page; it keeps the focus itself only when
    // that tab has no live page.
    ShowTab(GetCurSel());
}

void CXTabCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    TVGetKeyState();
    // Down and Enter step from the tab row into the page and are not passed to the base class.
    // Other keys, such as Left and Right, keep their usual meaning.
    if (vk == VK_DOWN || vk == VK_RETURN) {
        ShowTab(GetCurSel());
        return;
    }
    CTabCtrl::OnKeyDown(vk, repeat, flags);
}

// ---- the colour picker ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CColourPicker, CMFCColorButton)

BEGIN_MESSAGE_MAP(CColourPicker, CMFCColorButton)
    ON_WM_GETDLGCODE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_ENABLE()
END_MESSAGE_MAP()

CColourPicker::CColourPicker()
{
    CInitXCtrls::SetOwner(this);
}

CColourPicker::~CColourPicker() = default;

CString CColourPicker::GetStrColorFromRGB(COLORREF colour)
{
    CString text;
    // Two digits for each colour with leading zeros, red first: RGB(255, 128, 0) becomes "FF8000",
    // which HexToRGB turns back into the same colour.
    text.Format("%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

int CColourPicker::_httoi(const CString& text)
{
    CString digits = text;
    // Upper case first, so that one prefix test and one letter range cover both spellings.
    digits.MakeUpper();
    if (digits.Left(2) == CString("0X"))
        digits = digits.Mid(2);
    int value = 0;
    for (int i = 0; i < digits.GetLength(); ++i) {
        const TCHAR c = digits[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        // Stops at the first character that is no digit and keeps the value so far: "1F" gives 1 *
        // 16 + 15 = 31, "7G" gives 7, an empty text 0.
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

COLORREF CColourPicker::HexToRGB(const CString& text)
{
    const int red = _httoi(text.Left(2));
    const int green = _httoi(text.Mid(2, 2));
    // Blue is counted from the end, so with fewer than six characters the parts overlap: "FF80"
    // gives red 255, green 128 and blue 128.
    const int blue = _httoi(text.Right(2));
    // A COLORREF keeps red in the lowest byte: "FF8000" is 255 + 256 * 128 + 65536 * 0 = 33023.
    return static_cast<COLORREF>(red + 256 * green + 65536 * blue);
}

LRESULT CColourPicker::ValidateMsgs()
{
    // The direction is handed on, so callers that know it must set m_bBackward first, as OnKeyDown
    // does.
    return AskToLeave(m_bBackward);
}

UINT CColourPicker::OnGetDlgCode()
{
    UINT code = CMFCColorButton::OnGetDlgCode();
    // Makes the dialog leave Tab, the arrows and the other keys to this control. Without it they
    // would be used for dialog navigation and the cases in OnKeyDown would not be reached.
    if (m_bWantAllKeys)
        code |= DLGC_WANTALLKEYS;
    return code;
}

void CColourPicker::OnSetFocus(CWnd* oldWnd)
{
    // The colour is noted at the first focus only, and later visits leave it alone. OnKillFocus
    // and Escape therefore compare with the colour of that first visit.
    if (!m_bFocusSeen) {
        m_crAtFocus = GetColor();
        m_bFocusSeen = 1;
    }
    CMFCColorButton::OnSetFocus(oldWnd);
    ShowSpecial(TRUE);
    AnnounceFocus();
}

void CColourPicker::OnKillFocus(CWnd* newWnd)
{
    RestoreIdleMessage();
    CMFCColorButton::OnKillFocus(newWnd);
    if (m_bFocusSeen && GetColor() != m_crAtFocus)
        SendToOwnerDlg(WM_SETMODIFIED, 1, 0);
    FinishLeaving(m_bBackward);
}

void CColourPicker::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    TVGetKeyState();
    const bool shift = IsKeyState(TVKS_SHIFT) != 0;
    const bool ctrl = IsKeyState(TVKS_CTRL) != 0;
    // Set before the switch because ValidateMsgs reads it. Up and Down overwrite it, as their
    // direction does not depend on Shift.
    m_bBackward = shift ? 1 : 0;
    switch (vk) {
    case VK_ESCAPE:
    case VK_CANCEL:
        // The change is reported before the close request, so the owner dialog knows of it when it
        // handles WM_CLOSE.
        if (GetColor() != m_crAtFocus)
            SendToOwnerDlg(WM_SETMODIFIED, 1, 0);
        SendToOwnerDlg(WM_CLOSE, 0, 0);
        return;
    case VK_TAB:
        if (ValidateMsgs())
            SetNextDlgTabItem(shift);
        return;
    case VK_SPACE:
        OnShowColorPopup();
        return;
    case VK_PRIOR:
    case VK_NEXT:
        // Ctrl with Page Up or Page Down is swallowed here; without Ctrl the key goes to the base
        // class.
        if (ctrl)
            return;
        break;
    case VK_UP:
        m_bBackward = 1;
        if (ValidateMsgs())
            SetNextDlgTabItem(TRUE);
        return;
    case VK_DOWN:
        m_bBackward = 0;
        if (ValidateMsgs())
            SetNextDlgTabItem(FALSE);
        return;
    case VK_F2:
        if (ctrl)
            ShowFldInfo();
        break;
    default:
        break;
    }
    CMFCColorButton::OnKeyDown(vk, repeat, flags);
}

BOOL CColourPicker::PreTranslateMessage(MSG* msg)
{
    // Enter is caught before it is dispatched, ahead of the dialog's default button. A refused
    // check ends the message here and keeps the focus; otherwise the focus moves on and the
    // message still goes to the base class.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        if (!ValidateMsgs())
            return TRUE;
        SetNextDlgTabItem(FALSE);
    }
    return CMFCColorButton::PreTranslateMessage(msg);
}

void CColourPicker::OnEnable(BOOL enable)
{
    if (enable)
        ModifyStyle(WS_DISABLED, 0);
    else
        ModifyStyle(0, WS_DISABLED);
    CMFCColorButton::OnEnable(enable);
    Invalidate();
    UpdateWindow();
}

// ---- the stackable group box -----------------------------------------------------------------------

void CStackableGroupBox::init_group(CWnd* dialog, int headerId, int groupId)
{
    // The lists are rebuilt from scratch, so the method can be called again after a layout change.
    // It measures the windows where they are now, so call it while the group is expanded.
    m_arrMembers.clear();
    m_arrBelow.clear();
    CWnd* group = dialog ? dialog->GetDlgItem(groupId) : nullptr;
    if (!group)
        return;
    CRect box;
    group->GetWindowRect(&box);
    dialog->ScreenToClient(&box);
    CWnd* header = headerId > 0 ? dialog->GetDlgItem(headerId) : nullptr;
    if (header) {
        m_hHeader = header->m_hWnd;
        CRect headerRect;
        header->GetWindowRect(&headerRect);
        // With a header its row stays visible when the group collapses, so only the rest of the
        // box is taken away: a box of 120 with a header of 20 gives 100.
        m_nHeight = box.Height() - headerRect.Height();
        m_arrMembers.push_back(m_hHeader);
    } else {
        m_hHeader = nullptr;
        m_nHeight = box.Height();
    }
    m_arrMembers.push_back(group->m_hWnd);
    int smallestGap = INT_MAX;
    for (CWnd* child = dialog->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (child->m_hWnd == m_hHeader || child == group)
            continue;
        CRect r;
        child->GetWindowRect(&r);
        dialog->ScreenToClient(&r);
        // A window belongs to the group only if it lies wholly within the box. One that crosses
        // the border joins neither list and stays in place.
        const bool inside = r.left >= box.left && r.left < box.right && r.top >= box.top && r.top < box.bottom &&
                            r.right >= box.left && r.right < box.right && r.bottom >= box.top && r.bottom < box.bottom;
        if (inside) {
            m_arrMembers.push_back(child->m_hWnd);
        } else if (r.top > box.bottom) {
            m_arrBelow.push_back(child->m_hWnd);
            smallestGap = std::min(smallestGap, static_cast<int>(r.top - box.bottom));
        }
    }
    // Without a header the whole box vanishes, and the gap to the nearest window below goes too.
    // With a height of 120 and a gap of 8 the distance is 128, which puts that window exactly at
    // the old top of the box.
    if (!m_hHeader && !m_arrBelow.empty())
        m_nHeight += smallestGap;
}

void CStackableGroupBox::show_group_expand_dialog(BOOL expand, CWnd* dialog)
{
    // Calls that do not change the state must end here, since each run shifts the windows and the
    // dialog by the full distance once more.
    if ((expand ? 1 : 0) == m_bExpanded || !dialog)
        return;
    m_bExpanded = expand ? 1 : 0;
    const int distance = expand ? m_nHeight : -m_nHeight;
    for (HWND member : m_arrMembers)
        if (member != m_hHeader)
            ::ShowWindow(member, expand ? SW_SHOW : SW_HIDE);
    for (HWND below : m_arrBelow) {
        CWnd* wnd = CWnd::FromHandle(below);
        if (!wnd)
            continue;
        CRect r;
        wnd->GetWindowRect(&r);
        dialog->ScreenToClient(&r);
        // The shift is relative to the present place, so collapsing and expanding cancel out and
        // moves made in between are kept.
        r.OffsetRect(0, distance);
        wnd->MoveWindow(&r, TRUE);
    }
    CRect window;
    dialog->GetWindowRect(&window);
    // The dialog changes by the same distance as the windows below the group, so the space under
    // them stays the same.
    dialog->SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + distance, SWP_NOMOVE | SWP_NOZORDER);
    dialog->RedrawWindow(nullptr, nullptr, 0x0001 | 0x0004 | 0x0100);   // invalidate, erase, update now
}
