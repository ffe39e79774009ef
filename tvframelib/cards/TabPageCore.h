// CTabPageCore: what every page of a tabbed card shares, whether the card is a dialog with a tab
// control (CTabDlg) or a form with a property sheet (CTVPropertyView, CTVPropertyPageTab).
//
// A page opens its table in the data dictionary once, fills itself from the record source the
// first time it is shown, hands the focus to the previous or next tab when the user leaves its
// first or last control, switches the list commands, and keeps the display pictures of the
// session. What differs between the two kinds of page (the window, its record mode, connection
// and data object, the host that moves the focus between tabs) is asked through the hooks.
//
// Invariants:
//  1. The first-show work runs once per page (m_bInitialised is set before it starts).
//  2. A list page is never filled from the record source.
//  3. A failing set-up closes the page (WM_CLOSE, redirected to its host); a failing variable or
//     control set-up also shows "Error while initializing <page name>!".
#pragma once

#include "tvframelib/params/InitValidate.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/frame/CardSave.h"

class CWnd;

class CTabPageCore : public ICardPage {
public:
    CTabPageCore();
    ~CTabPageCore() override = default;

    // ---- overridables ---------------------------------------------------------------------------
    // The answer to leaving a control: FALSE keeps the focus (see the .cpp).
    virtual BOOL LostFocus(CWnd* control, BOOL forward);
    // After a control was left: moves on to the next tab (or closes) after the last control.
    virtual BOOL AfterLostFocus(CWnd* control, BOOL forward);
    // Connection, record source, variables and controls; FALSE closes the page with a message.
    virtual BOOL InitDlg();
    virtual BOOL InitVariables() { return TRUE; }
    // Opens the page's table in the dictionary and takes its messages, once; TRUE at once for
    // a page without a table. FALSE (the page closed) when the table cannot be opened.
    virtual BOOL InitControls();
    // Fills the page's controls from the record source; derived pages override it.
    virtual BOOL FillFields() { return TRUE; }
    // TRUE when the page is initialised, has a record mode and its record source is open.
    virtual BOOL CheckMode();
    virtual void OnMsgShowWindow(BOOL show, UINT status);
    // Enables or disables new, delete and delete-all of the page (and their toolbar buttons).
    virtual void EnableCommands(BOOL enable);

    // ---- ICardPage ----------------------------------------------------------------------------------
    BOOL CheckAllValues() override { return TRUE; }
    BOOL UpdateRecord() override { return TRUE; }
    BOOL TakesPartInSave() override { return !m_bListPage && m_bInitialised; }

    // The refresh step: opens the host's SQL when the record source has nothing open, runs
    // FillFields (when the page window exists) and closes what it opened. FALSE when the page is
    // not initialised, has no record mode, or the SQL cannot be opened.
    BOOL RefreshFields();

    CInitValidate m_Param;
    CGenData* m_pRecordSource = nullptr;
    CInitValidate* m_pValidate = nullptr;
    BOOL m_bInitialised = FALSE;
    int m_nPageIndex = 0;
    UINT m_nPageTemplateID = 0;
    CString m_strTitle;
    CWnd* m_pBackFocusWnd = nullptr;
    BOOL m_bListPage = FALSE;
    BOOL m_bRefusedMove = FALSE;
    BOOL m_bCloseAfterLast = FALSE;
    CGRDate m_Date;
    CString m_strPageName;
    CString m_strPicAxia;
    CString m_strPicAxiaNoSep;
    CString m_strPicPosot;
    CString m_strPicPosotNoSep;

protected:
    // Resets the shared state: owners, flags, names and the session's pictures.
    void InitPageState();

    // ---- what the page's own window gives -------------------------------------------------------------
    virtual CWnd* PageWnd() = 0;
    virtual int PageMode() const = 0;
    virtual _ConnectionPtr PageConnection() const = 0;
    virtual CGenData& PageData() = 0;
    virtual BOOL PageCancelling() const = 0;
    virtual CString PageTable() const = 0;
    virtual void SetPageAutoMenu(BOOL autoMenu) = 0;
    virtual void SetPageCommand(UINT command, BOOL enable) = 0;
    // The SQL text the refresh step opens when the record source has nothing open.
    virtual CString HostRecordSource() const = 0;
    // Puts the focus on the first (or last) control of the host's current tab.
    virtual void FocusHostTab(BOOL first) = 0;
    // The set-up's step for the controls (InitDlg) and the first show's (OnMsgShowWindow).
    virtual BOOL InitDlgControls() { return InitControls(); }
    virtual void InitShownControls() { InitControls(); }
    // Before the first show's work (a nested sheet is made here); after the refresh step and
    // after the list commands changed.
    virtual void BeforeFirstShow() {}
    virtual void AfterRefresh() {}
    virtual void AfterEnableCommands() {}
    // The set-up's extra step once the page has its connection (a status bar of its own).
    virtual void PrepareInitDlg() {}
};
