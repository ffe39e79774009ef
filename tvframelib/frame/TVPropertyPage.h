// CTVPropertyPageCommon and CTVPropertyPage: the record pages of the tabbed forms.
//
// A page carries the record-editing mixin and is linked to the form that hosts its sheet: its
// status texts go to the form's frame, the keys it does not use go to the form, and leaving its
// first or last control moves to the previous or next tab. It fills itself from the record
// source the first time it is shown, and takes part in the card's save (CardSave.h).
//
// Invariants:
//  1. The first-show work (InitVariables, InitControls, FillFields) runs once per page window.
//  2. A list page is never filled; its EnableWindow switches the list commands instead.
//  3. Until a host gives the page an owner form view, Ctrl+Tab and Esc go to the sheet's own
//     processing (the hosts always set one before the page's window exists).
//
// Life: created by the host's derived class, added by InitTabDlg -> window created by the sheet
// on first activation (OnInitDialog -> InitDlg) -> first show (OnMsgShowWindow) -> saved with
// the card (UpdateRecord) -> destroyed with the host.
#pragma once

#include "platform/mfc/PropertySheet.h"
#include "tvframelib/controls/InitValidate.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/frame/AnchorLayout.h"
#include "tvframelib/frame/CardSave.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/frame/InitMDI.h"

class CTVFormView;
class CTVPropertyView;


class CTVPropertyPageCommon : public CPropertyPage, public CInitMDI, public ICardPage {
    DECLARE_DYNAMIC(CTVPropertyPageCommon)

public:
    explicit CTVPropertyPageCommon(UINT templateId = 0);
    ~CTVPropertyPageCommon() override;

    // ---- overridables ---------------------------------------------------------------------------
    // The page's answer to leaving a control (see the .cpp); FALSE keeps the focus.
    virtual BOOL LostFocus(CWnd* control, BOOL forward);
    // After a control was left: moves on to the next tab (or closes) after the last control.
    virtual BOOL AfterLostFocus(CWnd* control, BOOL forward);
    // Connection, record source, variables and controls; FALSE closes the page with a message.
    virtual BOOL InitDlg();
    virtual BOOL InitVariables() { return TRUE; }
    // Opens the page's table (messages of its group) once; FALSE closes the page.
    virtual BOOL InitControls();
    // Fills the page's controls from the record source; derived pages override it.
    virtual BOOL FillFields() { return TRUE; }
    virtual void SetMode(DWORD) {}
    // TRUE when the page is initialised, has a record mode and its record source is open.
    virtual BOOL CheckMode();
    BOOL CheckAllValues() override { return TRUE; }
    virtual void OnMsgShowWindow(BOOL show, UINT status);
    // Enables or disables new, delete and delete-all (and their toolbar buttons).
    virtual void EnableCommands(BOOL enable);
    virtual BOOL EnableWindow(BOOL enable);
    virtual BOOL InitPropertySheet() { return TRUE; }
    virtual void InitAnchors();

    // ---- ICardPage ----------------------------------------------------------------------------------
    BOOL UpdateRecord() override { return TRUE; }
    void ShowTab() override;
    BOOL TakesPartInSave() override { return !m_bListPage && m_bInitialised; }

    // ---- set-up --------------------------------------------------------------------------------------
    void Init();
    // Takes the owner form's opening command (rights and menus of the page are the form's).
    BOOL Create(UINT templateId, CPropertySheet* sheet);
    // The tab title (kept with the page) and the mixin's default caption; TRUE.
    BOOL SetPageTitle(const CString& title);
    CString GetPageTitle() const;
    void SetModified(BOOL modified) { CInitMDI::SetModified(modified); }
    // The refresh step: opens the form's SQL when the record source has nothing open, runs
    // FillFields, closes what it opened and marks the page (not its card) unmodified. FALSE
    // when it cannot.
    BOOL RefreshFields();

    void AddWndAnchor(UINT id, UINT topLeft, UINT bottomRight) override;
    void RemoveWndAnchor(UINT id) override;

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    CInitValidate m_Param;
    CGenData* m_pRecordSource = nullptr;
    CInitValidate* m_pValidate = nullptr;
    CTVPropertyView* m_pPropertyView = nullptr;
    CTVFormView* m_pOwnerFormView = nullptr;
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
    BOOL m_bEnabled = TRUE;

protected:
    // Sends a command to the page (the host receives it through the redirection).
    void SendToHost(UINT command);
    LRESULT OnCtrlLostFocus(WPARAM wParam, LPARAM lParam);
    LRESULT ToOwnerFrame(UINT message, WPARAM wParam, LPARAM lParam);

    CAnchorLayout m_anchors;
    CXToolBar* m_pBorrowedToolBar = nullptr;
};

// A record page: its controls show fields of the current record.
class CTVPropertyPage : public CTVPropertyPageCommon {
    DECLARE_DYNAMIC(CTVPropertyPage)

public:
    CTVPropertyPage();
    explicit CTVPropertyPage(UINT templateId, CWnd* parent = nullptr);

    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override { return LostFocus(control, forward) ? TRUE : FALSE; }
    BOOL InitControls() override { return CTVPropertyPageCommon::InitControls() ? TRUE : FALSE; }
    void SetMode(DWORD mode) override { SetDlgMode(static_cast<int>(mode)); }
    BOOL EnableWindow(BOOL enable) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
