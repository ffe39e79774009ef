// The focus rules of the pages of tabbed cards: what leaving a control of a page means.
#pragma once

#include "platform/mfc/Wnd.h"

namespace tv::frame {

enum class PageLeave {
    Allow,       // the focus may move on
    BackFocus,   // the first control was left backwards: to the page's back-focus window
    PreviousTab, // the first control was left backwards: to the last control of the previous tab
    Refuse,      // the focus stays (backwards from another control, or while cancelling)
};

enum class PageAfterLeave {
    Stay,    // nothing more to do
    NextTab, // the last control was left forwards: to the first control of the next tab
    Close,   // the last control was left forwards and the card closes after its last control
};

// Leaving `control` of `page` forwards or backwards.
PageLeave LeaveControl(const CWnd* page, const CWnd* control, BOOL forward, BOOL cancelling, BOOL hasBackFocus);
// After `control` of `page` was left.
PageAfterLeave AfterLeaveControl(const CWnd* page, const CWnd* control, BOOL forward, BOOL closeAfterLast);

} // namespace tv::frame
