/*
 * Decides what leaving a control of a tabbed page means and moves the focus between tabs.
 * LeaveControl and AfterLeaveControl only return a verdict and touch no focus; the other three
 * functions carry out moves through ITabStrip. The edges of a page are its first and last tab
 * stops, as GetNextDlgTabItem finds them from a null start.
 */
#include "tvframelib/frame/PageFocus.h"

namespace tv::frame {

namespace {

// Compares window handles, because two CWnd objects can wrap the same window. A null on either
// side is no match, so a page without tab stops has no edge control.
bool SameWindow(const CWnd* a, const CWnd* b)
{
    return a && b && a->m_hWnd == b->m_hWnd;
}

} // namespace

PageLeave LeaveControl(const CWnd* page, const CWnd* control, BOOL forward, BOOL cancelling, BOOL hasBackFocus)
{
    // Tested before the direction, so cancelling refuses a forward move too.
    if (cancelling)
        return PageLeave::Refuse;
    if (forward)
        return PageLeave::Allow;
    if (!SameWindow(control, page->GetNextDlgTabItem(nullptr)))
        return PageLeave::Refuse;
    return hasBackFocus ? PageLeave::BackFocus : PageLeave::PreviousTab;
}

PageAfterLeave AfterLeaveControl(const CWnd* page, const CWnd* control, BOOL forward, BOOL closeAfterLast)
{
    if (!forward || !SameWindow(control, page->GetNextDlgTabItem(nullptr, TRUE)))
        return PageAfterLeave::Stay;
    return closeAfterLast ? PageAfterLeave::Close : PageAfterLeave::NextTab;
}

BOOL SelectNextTab(ITabStrip& tabs, BOOL next, BOOL wrap)
{
    // With one enabled tab there is nowhere to go, even with `wrap` set.
    if (!tabs.HasWindow() || tabs.EnabledCount() <= 1)
        return FALSE;
    if (!tabs.SelectNext(next, wrap))
        return FALSE;
    if (CWnd* page = tabs.CurrentPage())
        page->SetFocus();
    return TRUE;
}

BOOL SetFirstControl(ITabStrip& tabs, BOOL first)
{
    if (!tabs.HasWindow())
        return TRUE;
    if (CWnd* page = tabs.CurrentPage()) {
        if (CWnd* control = page->GetNextDlgTabItem(nullptr, !first))
            control->SetFocus();
    }
    return TRUE;
}

BOOL SelectFirstTab(ITabStrip& tabs, BOOL fromStart, BOOL keep, BOOL firstControl)
{
    if (!tabs.HasWindow())
        return FALSE;
    const int index = tabs.FirstEnabled(fromStart);
    // FirstEnabled gives 0 when no tab is enabled; the enabled-only selection then fails, and
    // without `keep` index 0 is selected below, still answering FALSE.
    const BOOL selected = tabs.Select(index, TRUE);
    if (selected) {
        if (CWnd* page = tabs.CurrentPage()) {
            page->SetFocus();
            // The second argument asks for the previous item; from a null start that yields the
            // last tab stop.
            if (CWnd* control = page->GetNextDlgTabItem(nullptr, !firstControl))
                control->SetFocus();
        }
    } else if (!keep) {
        tabs.Select(index, FALSE);
    }
    return selected;
}

} // namespace tv::frame
