// The report list: ordering by a column, the paging frame and the companion list.
#include "tvframelib/lists/GLListCtrl.h"

#include "tvframelib/lists/SortColumn.h"

#include "platform/mfc/ListView.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QScrollBar>

namespace {

// The wait cursor while a long operation runs.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each one set needs one restore. Tying the pair to
    // an object's lifetime covers every way out of the scope.
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// Clicking the column that already orders the list reverses its direction; clicking another uses
// the direction the header holds for that column. Columns marked to show no sort arrow do not sort
// at all.
BOOL CGLListCtrl::OnColumnClick(NMLISTVIEW* click, LRESULT* result)
{
    WaitCursor wait;
    const int ordered = m_HeaderCtrl.GetOrderColumn();
    const int column = click->iSubItem;
    if (!m_HeaderCtrl.GetDontShowSortArrow(column)) {
        int direction = m_HeaderCtrl.GetSortOrder(column);
        if (column == ordered)
            direction = !direction;
        m_HeaderCtrl.SetSortImage(column, direction);
        // An offset of 0 means the current order column, which SetFocusedColumn reads back from
        // the header. The header must therefore be updated first.
        SetFocusedColumn(0, FALSE);
        *result = 0;
    }
    return FALSE;
}

// Does the work of a heading click for calling code. Without toggle, the column is sorted again in
// the direction it already has; with it, a repeated call on the order column turns 1 into 0 and
// back.
void CGLListCtrl::SetOrderColumn(int column, BOOL toggle)
{
    if (column < 0 || column >= GetColumnCount() || m_HeaderCtrl.GetDontShowSortArrow(column))
        return;
    int direction = m_HeaderCtrl.GetSortOrder(column);
    if (column == m_HeaderCtrl.GetOrderColumn() && toggle)
        direction = !direction;
    m_HeaderCtrl.SetSortImage(column, direction);
    SetFocusedColumn(0, FALSE);
}

// Makes a column the order column, brings it into view and sorts. When absolute is false, the
// column is an offset from the current order column: 1 with order column 2 means column 3. A
// target outside the list is ignored.
void CGLListCtrl::SetFocusedColumn(int column, BOOL absolute)
{
    // Disabled sorting stops this only when the list holds all rows; otherwise it goes on.
    if (!m_bSortEnabled && m_bAllRows)
        return;
    const int target = absolute ? column : m_HeaderCtrl.GetOrderColumn() + column;
    if (!m_HeaderCtrl.GetSafeHwnd() || target < 0 || target >= GetColumnCount())
        return;
    const int direction = m_HeaderCtrl.GetSortOrder(target);
    m_HeaderCtrl.SetSortImage(target, direction);
    EnsureSubItemVisible(target);
    // Taken before the sort, as a fallback for when no row has the focus afterwards.
    const int focused = GetFocusedItem();
    // A list without all its rows cannot be ordered from what it holds, so DoSort is called for
    // it; a complete one is sorted in place, ascending when the direction is 1. With m_bNoSort
    // neither happens, but the header and the scroll position are still updated.
    if (!m_bAllRows) {
        if (!m_bNoSort)
            DoSort();
    } else if (!m_bNoSort) {
        SortLocally(target, direction == 1);
    }
    // The row that had the focus is shown again wherever the sort put it.
    const int now = GetNextItem(-1, LVNI_FOCUSED);
    EnsureVisible(now >= 0 ? now : focused, FALSE);
}

void CGLListCtrl::SortLocally(int column, BOOL ascending)
{
    // The field type decides how values compare: 5 as numbers, 7 as dates, everything else as
    // text. As text, "10" would come before "9".
    const int fieldType = m_Columns.GetColFldType(column);
    const CSortColumn::TypeToSortEnum type =
        fieldType == 5 ? CSortColumn::Float : fieldType == 7 ? CSortColumn::Date : CSortColumn::Text;
    CSortColumn sort(this, column, type, m_Columns.GetColMask(column));
    sort.Sort(ascending);
}

// Loads nothing and reports success, so a forward step in GridLoadPage that reaches it keeps its
// new page number.
BOOL CGLListCtrl::LoadPage(unsigned long, int, int, int)
{
    return TRUE;
}

BOOL CGLListCtrl::LoadFirstLastPage(BOOL first)
{
    // Moves the focus only when all rows are in the list; otherwise nothing changes, and the
    // result is still TRUE.
    if (m_bAllRows && GetItemCount() > 0)
        SetFocusedItem(first ? 0 : GetItemCount() - 1, TRUE, TRUE);
    return TRUE;
}

LRESULT CGLListCtrl::GridLoadPage(WPARAM key, LPARAM forward)
{
    // The parent is asked first, and a nonzero answer ends the request with the page number here
    // unchanged.
    if (CWnd* parent = GetParent()) {
        if (parent->SendMessage(WM_GLL_LOADPAGE, key, forward))
            return 1;
    }
    if (forward) {
        // The unsigned subtraction makes a page count of 0 wrap to the largest value, so a zero
        // count does not hold the page back.
        if (static_cast<unsigned>(m_nPage) < static_cast<unsigned>(m_nPageCount) - 1u)
            ++m_nPage;
        if (LoadPage(static_cast<unsigned long>(m_nPage), 1, 0, 0))
            return 1;
        // A page that fails to load marks the end: if page 3 fails, the count becomes 3 and the
        // current page goes back to 2.
        m_nPageCount = m_nPage;
        --m_nPage;
        return 0;
    }
    if (m_nPage == 0)
        return 1;
    --m_nPage;
    // Brings a page beyond the end back to the last one: from page 9 with a count of 5, the step
    // gives 8 and then 4. A count of 0 wraps as above and limits nothing.
    if (static_cast<unsigned>(m_nPage) > static_cast<unsigned>(m_nPageCount) - 1u)
        m_nPage = m_nPageCount - 1;
    return LoadPage(static_cast<unsigned long>(m_nPage), 0, 0, 0);
}

// ---- companion list -------------------------------------------------------------------------------------

void CGLListCtrl::SetSynchroCtrl(CGLListCtrl* companion)
{
    // Leaves the former companion's follower list before joining the new one, so setting the same
    // companion twice makes no duplicate entry. Null only breaks the link. The link is one way:
    // the companion's own m_pSynchroCtrl is not touched.
    if (m_pSynchroCtrl)
        std::erase(m_pSynchroCtrl->m_synchroFollowers, this);
    m_pSynchroCtrl = companion;
    if (companion)
        companion->m_synchroFollowers.push_back(this);
}

void CGLListCtrl::FollowScroll(bool vertical, int value)
{
    // A scroll of this list's bars moves the companion's to the same place (once, not back).
    if (m_bFollowing || !m_pSynchroCtrl || !m_pSynchroCtrl->GetSafeHwnd())
        return;
    tv::ListView* other = m_pSynchroCtrl->View();
    if (!other)
        return;
    // Setting the bar can call FollowScroll on the companion before setValue returns. The flags on
    // both lists stop it there, so two lists that point at each other do not keep answering, and
    // the move goes no further than one list.
    m_bFollowing = true;
    m_pSynchroCtrl->m_bFollowing = true;
    (vertical ? other->verticalScrollBar() : other->horizontalScrollBar())->setValue(value);
    m_pSynchroCtrl->m_bFollowing = false;
    m_bFollowing = false;
}

void CGLListCtrl::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // Takes the focus, moves this list's own bar and then hands the same request to the companion.
    if (GetFocus() != this)
        SetFocus();
    RedirectHScroll(code, pos, nullptr);
    if (m_pSynchroCtrl && m_pSynchroCtrl->GetSafeHwnd())
        HorzSynchro(static_cast<int>(code), static_cast<int>(pos), bar);
}

void CGLListCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (GetFocus() != this)
        SetFocus();
    RedirectVScroll(code, pos, nullptr);
    if (m_pSynchroCtrl && m_pSynchroCtrl->GetSafeHwnd())
        VertSynchro(static_cast<int>(code), static_cast<int>(pos), bar);
}

void CGLListCtrl::HorzSynchro(int code, int position, CScrollBar*)
{
    if (!m_pSynchroCtrl || !m_pSynchroCtrl->GetSafeHwnd())
        return;
    // A drag is passed on as a track, a final position and an end of scroll. ApplyScroll sets the
    // bar for the first two and ignores the last. These calls move the companion's bar directly
    // and not through its OnHScroll, so it neither takes the focus nor sends the request back.
    if ((code & 0xFF) == SB_THUMBTRACK) {
        m_pSynchroCtrl->RedirectHScroll(SB_THUMBTRACK, static_cast<unsigned>(position), nullptr);
        m_pSynchroCtrl->RedirectHScroll(SB_THUMBPOSITION, static_cast<unsigned>(position), nullptr);
        code = SB_ENDSCROLL;
        position = 0;
    }
    m_pSynchroCtrl->RedirectHScroll(static_cast<unsigned>(code), static_cast<unsigned>(position), nullptr);
}

void CGLListCtrl::VertSynchro(int code, int position, CScrollBar*)
{
    if (!m_pSynchroCtrl || !m_pSynchroCtrl->GetSafeHwnd())
        return;
    // The vertical counterpart of HorzSynchro, with the same three-part drag.
    if ((code & 0xFF) == SB_THUMBTRACK) {
        m_pSynchroCtrl->RedirectVScroll(SB_THUMBTRACK, static_cast<unsigned>(position), nullptr);
        m_pSynchroCtrl->RedirectVScroll(SB_THUMBPOSITION, static_cast<unsigned>(position), nullptr);
        code = SB_ENDSCROLL;
        position = 0;
    }
    m_pSynchroCtrl->RedirectVScroll(static_cast<unsigned>(code), static_cast<unsigned>(position), nullptr);
}

namespace {

// A scroll bar moved as WM_HSCROLL or WM_VSCROLL asks.
void ApplyScroll(QScrollBar* bar, unsigned code, unsigned position)
{
    // The left and right codes have the same values as the up and down ones, so one switch serves
    // both bars. Step sizes come from the bar itself, and setValue keeps a position within its
    // range.
    switch (code & 0xFF) {
    case SB_LINEUP: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case SB_LINEDOWN: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case SB_PAGEUP: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case SB_PAGEDOWN: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: bar->setValue(static_cast<int>(position)); break;
    case SB_TOP: bar->setValue(bar->minimum()); break;
    case SB_BOTTOM: bar->setValue(bar->maximum()); break;
    default: break;
    }
}

} // namespace

void CGLListCtrl::RedirectHScroll(unsigned code, unsigned position, CScrollBar*)
{
    // Without a view there is no bar to move, and the request is dropped.
    if (tv::ListView* v = View())
        ApplyScroll(v->horizontalScrollBar(), code, position);
}

void CGLListCtrl::RedirectVScroll(unsigned code, unsigned position, CScrollBar*)
{
    if (tv::ListView* v = View())
        ApplyScroll(v->verticalScrollBar(), code, position);
}

void CGLListCtrl::KeySynchro(unsigned key)
{
    if (m_pSynchroCtrl && m_pSynchroCtrl->GetSafeHwnd())
        m_pSynchroCtrl->RedirectKeyScroll(key);
}

// Turns a key into a scroll request. It goes through OnVScroll or OnHScroll, so unlike a
// redirected scroll it takes the focus and also moves this list's own companion. Home and End go
// to the ends of the horizontal bar, not to the first and last rows.
void CGLListCtrl::RedirectKeyScroll(unsigned key)
{
    switch (key) {
    case VK_PRIOR: OnVScroll(SB_PAGEUP, 0, nullptr); break;
    case VK_NEXT: OnVScroll(SB_PAGEDOWN, 0, nullptr); break;
    case VK_UP: OnVScroll(SB_LINEUP, 0, nullptr); break;
    case VK_DOWN: OnVScroll(SB_LINEDOWN, 0, nullptr); break;
    case VK_LEFT: OnHScroll(SB_LINELEFT, 0, nullptr); break;
    case VK_RIGHT: OnHScroll(SB_LINERIGHT, 0, nullptr); break;
    case VK_HOME: OnHScroll(SB_LEFT, 0, nullptr); break;
    case VK_END: OnHScroll(SB_RIGHT, 0, nullptr); break;
    default: break;
    }
}

// Sends the window a message to scroll fully left or right, so it works for a window of any class
// that handles WM_HSCROLL. SendMessage returns only after the message has been handled.
void CGLListCtrl::ScrollWnd(CWnd* wnd, bool right)
{
    if (wnd)
        wnd->SendMessage(WM_HSCROLL, right ? SB_RIGHT : SB_LEFT, 0);
}

void CGLListCtrl::ScrollWnd1Page(CWnd* wnd, bool right)
{
    if (wnd)
        wnd->SendMessage(WM_HSCROLL, right ? SB_PAGERIGHT : SB_PAGELEFT, 0);
}
