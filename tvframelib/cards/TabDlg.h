// CTabDlg, CTabPageCommon and CTabPageDlg: the tab cards, record dialogs whose body is a tab
// control with one child dialog per tab.
//
// The card owns its pages. It creates each with its connection, record mode and data object,
// routes the pages' status texts, close requests and tab commands to itself, keeps the pages as
// wide as the tab control, reads the tab rights and saves all its pages in one transaction.
//
// Invariants:
//  1. A page's window exists from InitTabDlg on; its first-show work runs once, when the tab
//     control first shows it.
//  2. A page whose id is denied to the user's group gets no tab (it is still owned).
//  3. The card deletes its pages, front to back, when it is destroyed.
#pragma once

#include "tvframelib/controls/XTabCtrl.h"
#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/frame/CardSave.h"
#include "tvframelib/cards/TabPageCore.h"

#include <functional>
#include <vector>

class CTabDlg;
class CTabPageGrd;

// The page part shared by the pages of a card.
class CTabPageCommon : public CTabPageCore {
public:
    explicit CTabPageCommon(CADODialog* pageDialog) : m_pPageDlg(pageDialog) { Init(); }
    ~CTabPageCommon() override = default;

    virtual void SetMode(DWORD mode) { m_pPageDlg->m_nDlgMode = static_cast<int>(mode); }
    // A list page switches its list commands; a record page enables or disables its window.
    virtual BOOL EnableWindow(BOOL enable);

    // ---- ICardPage ----------------------------------------------------------------------------------
    void ShowTab() override;

    void Init();
    CADODialog* PageDialog() const { return m_pPageDlg; }

    CTabDlg* m_pOwnerCard = nullptr;
    CTabDlg* m_pTopCard = nullptr;
    CString m_strTableName;
    BOOL m_bStatusBar = FALSE;

protected:
    CWnd* PageWnd() override;
    int PageMode() const override { return m_pPageDlg->m_nDlgMode; }
    _ConnectionPtr PageConnection() const override { return m_pPageDlg->m_pConnection; }
    CGenData& PageData() override { return m_pPageDlg->m_GenData; }
    BOOL PageCancelling() const override { return m_pPageDlg->m_bClosing; }
    CString PageTable() const override { return m_strTableName; }
    void SetPageAutoMenu(BOOL autoMenu) override { m_pPageDlg->SetAutoMenu(autoMenu); }
    void SetPageCommand(UINT command, BOOL enable) override;
    CString HostRecordSource() const override;
    void FocusHostTab(BOOL first) override;
    BOOL InitDlgControls() override { return m_pPageDlg->InitControls() && InitControls(); }
    void InitShownControls() override { m_pPageDlg->InitControls(); }
    void PrepareInitDlg() override;

    CADODialog* m_pPageDlg;
};

// A record page of a card: a record dialog of its own template.
class CTabPageDlg : public CADODialog, public CTabPageCommon {
    DECLARE_DYNAMIC(CTabPageDlg)

public:
    explicit CTabPageDlg(UINT templateId, CWnd* parent = nullptr);

    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override { return LostFocus(control, forward); }
    BOOL UpdateRecord() override { return TRUE; }
    void SetMode(DWORD mode) override { m_nDlgMode = static_cast<int>(mode); }
    BOOL EnableWindow(BOOL enable) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Sets a field as the user would (the card becomes modified).
    void Type(int controlId, const CString& text);
};

class CTabDlg : public CADODialog {
    DECLARE_DYNAMIC(CTabDlg)

public:
    // `tabCtrlId`: the tab control of the card's template.
    CTabDlg(UINT templateId, CWnd* parent, UINT tabCtrlId);
    ~CTabDlg() override;

    virtual BOOL InitTabs() { return TRUE; }
    virtual BOOL SetFirstControl(BOOL first);
    virtual BOOL SelectTab(int index);
    virtual int GetCurSelOfTab();
    virtual BOOL SelectFirstTab(BOOL fromStart, BOOL keep, BOOL firstControl);
    virtual BOOL SelectNextTab(BOOL next, BOOL wrap);
    virtual BOOL PrepareNextTab(BOOL next, BOOL wrap);

    // Creates the page as a child of the tab control and adds its tab; FALSE when the page's
    // window cannot be made (the page is then deleted).
    BOOL InitTabDlg(CTabPageDlg* page, CInitValidate* validator, CString title, UINT pageId);
    // The same for a list page (the lookup dialog's own creation); a card opened for a new
    // record adds none (TRUE, nothing created).
    BOOL InitTabGrd(CTabPageGrd* page, CInitValidate* validator, CString title, UINT pageId);

    // The tab rights of the user's group (entity 34, the template id); nothing is denied when
    // they cannot be read.
    void TabSecurity(CADODialog* dialog, DWORD menuId) override;
    // The rights editor for the tabs, then for the card's own menu when it has one.
    void OnSecurity() override;
    // Saves every shown record page and then the card's own record in one transaction.
    BOOL UpdateRecord() override;
    // The card's own part of the record, written after the pages (TRUE here).
    virtual BOOL UpdateOwnRecord() { return TRUE; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CXTabCtrl m_wndTabCtrl;
    CString m_str1;
    CString m_str2;
    int m_nOwnIndex = 0;
    CTabDlg* m_pTopCard;
    CTabDlg* m_pOwnerCard = nullptr;
    CTabPageCommon* m_pFirstPage = nullptr;
    CTabPageCommon* m_pLastPage = nullptr;
    std::vector<CTabPageCommon*> m_arrPages; // owned
    std::vector<UINT> m_arrDeniedPages;

protected:
    void WidenPages();
    // The steps both kinds of page share; `createWindow` makes the page's window.
    BOOL AddPage(CTabPageCommon* page, CInitValidate* validator, const CString& title, UINT pageId,
                 const std::function<BOOL()>& createWindow);

    UINT m_nTabCtrlID;
    int m_nTabWidth = 0;
};
