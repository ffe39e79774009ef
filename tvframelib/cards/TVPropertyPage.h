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
#include "tvframelib/frame/AnchorLayout.h"
#include "tvframelib/frame/CardSave.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/frame/InitMDI.h"
#include "tvframelib/cards/TabPageCore.h"

class CTVFormView;
class CTVPropertyView;
class CTVPropertyPageTab;


class CTVPropertyPageCommon : public CPropertyPage, public CInitMDI, public CTabPageCore {
    DECLARE_DYNAMIC(CTVPropertyPageCommon)

public:
    explicit CTVPropertyPageCommon(UINT templateId = 0);
    ~CTVPropertyPageCommon() override;

    // ---- overridables ---------------------------------------------------------------------------
    virtual void SetMode(DWORD) {}
    // Common page: enables or disables the window.
    virtual BOOL EnableWindow(BOOL enable);
    // Sets up the nested sheet of a tab page on its first show; TRUE here.
    virtual BOOL InitPropertySheet() { return TRUE; }
    virtual void InitAnchors();
    BOOL CheckAllValues() override { return TRUE; }
    BOOL UpdateRecord() override { return TRUE; }

    // ---- ICardPage ----------------------------------------------------------------------------------
    void ShowTab() override;

    // ---- set-up --------------------------------------------------------------------------------------
    void Init();
    // Takes the owner form's opening command (rights and menus of the page are the form's).
    BOOL Create(UINT templateId, CPropertySheet* sheet);
    // The tab title (kept with the page) and the mixin's default caption; TRUE.
    BOOL SetPageTitle(const CString& title);
    CString GetPageTitle() const;
    void SetModified(BOOL modified) { CInitMDI::SetModified(modified); }

    void AddWndAnchor(UINT id, UINT topLeft, UINT bottomRight) override;
    void RemoveWndAnchor(UINT id) override;

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    CTVPropertyPageTab* m_pOwnerTabPage = nullptr;
    CTVPropertyView* m_pPropertyView = nullptr;
    CTVFormView* m_pOwnerFormView = nullptr;
    BOOL m_bEnabled = TRUE;

protected:
    CWnd* PageWnd() override { return this; }
    int PageMode() const override { return m_nDlgMode; }
    _ConnectionPtr PageConnection() const override { return m_pConnection; }
    CGenData& PageData() override { return m_GenData; }
    BOOL PageCancelling() const override { return CInitMDI::m_bClosing; }
    CString PageTable() const override { return m_strTableName; }
    void SetPageAutoMenu(BOOL autoMenu) override { SetAutoMenu(autoMenu); }
    void SetPageCommand(UINT command, BOOL enable) override;
    CString HostRecordSource() const override;
    void FocusHostTab(BOOL first) override;
    void BeforeFirstShow() override { InitPropertySheet(); }
    // Only the page itself is unmodified after a refresh: the card keeps its other pages' changes.
    void AfterRefresh() override { CInitMDI::SetModified(FALSE); }
    void AfterEnableCommands() override { UpdateUICmds(); }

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
