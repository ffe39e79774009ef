// The focus rules of the pages of tabbed cards: what leaving a control of a page means.
#pragma once

#include "platform/mfc/Wnd.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/frame/FrameIds.h"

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

// The tabs of a card as the focus moves between them: the tab control of a dialog card or the
// property sheet of a form.
class ITabStrip {
public:
    virtual ~ITabStrip() = default;
    virtual bool HasWindow() = 0;
    virtual int EnabledCount() = 0;
    // From the start: the first enabled index (0 when none); else the last enabled one.
    virtual int FirstEnabled(BOOL fromStart) = 0;
    virtual BOOL Select(int index, BOOL onlyEnabled) = 0;
    virtual BOOL SelectNext(BOOL next, BOOL wrap) = 0;
    // The window of the current tab's page; null when it has none.
    virtual CWnd* CurrentPage() = 0;
};

// The next (or previous) enabled tab, the focus to its page. FALSE without a window, with at
// most one enabled tab, or when the strip does not move.
BOOL SelectNextTab(ITabStrip& tabs, BOOL next, BOOL wrap);
// The focus to the first (`first`) or last tab stop of the current page; TRUE always.
BOOL SetFirstControl(ITabStrip& tabs, BOOL first);
// The first (or last) enabled tab, the focus to its page and to the page's first (or last)
// control. When no tab can be selected, unless `keep`, that index is selected even though
// disabled. FALSE without a window or when the enabled selection fails.
BOOL SelectFirstTab(ITabStrip& tabs, BOOL fromStart, BOOL keep, BOOL firstControl);

// Sends what a page of a card hands to its host there: the modified notice, close requests and
// status texts, the tab commands and the special view; a record page also its open command.
// `page` is a record dialog or the record-editing mixin of a property page.
template <class Page>
void RedirectPageToHost(Page& page, HWND host, BOOL listPage)
{
    for (UINT message : {WM_SETMODIFIED, static_cast<UINT>(WM_CLOSE), WM_SETSTATUSMSG})
        page.AddMsgRedirect(message, host);
    for (UINT command : {ID_TARVO_NEXTTAB, ID_TARVO_PREVTAB, ID_TARVO_SPECIALVIEW})
        page.AddCmdRedirect(command, host);
    if (!listPage)
        page.AddCmdRedirect(ID_TARVO_OPEN, host);
}

} // namespace tv::frame
