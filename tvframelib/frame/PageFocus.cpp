#include "tvframelib/frame/PageFocus.h"

namespace tv::frame {

namespace {

bool SameWindow(const CWnd* a, const CWnd* b)
{
    return a && b && a->m_hWnd == b->m_hWnd;
}

} // namespace

PageLeave LeaveControl(const CWnd* page, const CWnd* control, BOOL forward, BOOL cancelling, BOOL hasBackFocus)
{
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

} // namespace tv::frame
