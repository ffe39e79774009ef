// CTVPropertySheet, CTVPropertyTabCommon and CTVPropertyView: the tabbed record forms.
//
// The sheet adds to the property sheet an enabled flag per tab (a disabled tab cannot be
// selected), the page ids that must never get a tab (the tab rights), selection by index, by
// name and to the next or previous enabled tab, and hands the keys its pages do not use to the
// hosting form. The property view is a form view with one such sheet placed over a placeholder
// control of its template; it creates the pages with its connection, record source and mode,
// routes their close requests and tab commands to itself, reads the tab rights and saves all
// its pages in one transaction.
//
// Invariants:
//  1. The enabled flags run parallel to the pages: one flag per page, in tab order.
//  2. A page whose id is denied is never added; denied ids are read before the pages are added.
//  3. An index outside the pages or flags raises CInvalidArgException (EnableTab, IsTabEnabled,
//     GetTabPage) and changes nothing.
//  4. The sheet deletes no page: the pages belong to the view that created them.
#pragma once

#include "platform/mfc/Exception.h"
#include "tvframelib/frame/TVFormView.h"
#include "tvframelib/cards/TVPropertyPage.h"

#include <vector>

class CTVPropertyPageGrd;

namespace tv::frame {
// The command that tells a host its active page changed.
constexpr UINT kTabPageChange = 60719;
} // namespace tv::frame

class CTVPropertySheet : public CPropertySheet {
    DECLARE_DYNAMIC(CTVPropertySheet)

public:
    CTVPropertySheet();
    ~CTVPropertySheet() override;

    BOOL Create(CWnd* parent, DWORD style = static_cast<DWORD>(-1), DWORD exStyle = 0) override;
    BOOL OnInitDialog() override;

    int GetItemCount() const { return GetPageCount(); }
    int GetCurSel() const { return GetActiveIndex(); }
    BOOL ShowTab(int index) { return SetActivePage(index); }
    // Adds the page with the title unless its id is denied; a null page is ignored.
    void AddTab(CTVPropertyPageCommon* page, const CString& title, UINT pageId, int image = -1, int position = -1);
    void DeleteTab(int index);
    void DeleteAllTabs();
    void EnableTab(int index, BOOL enable);
    BOOL IsTabEnabled(int index) const;
    int GetEnabledCount() const;
    // From the start: the first enabled index, 0 when none; from the end: the last enabled index,
    // the last index when none.
    int GetFirstEnabled(BOOL fromStart) const;
    BOOL SelectTab(int index, BOOL onlyEnabled);
    BOOL SelectTabByName(const CString& name);
    // FALSE with at most one enabled tab, back at the start, or (without wrap) past the end.
    BOOL SelectNextTab(BOOL next, BOOL wrap);
    BOOL SetPageTitle(int index, const CString& text);
    CWnd* GetTabPage(int index);
    UINT GetTabPageID(int index);
    CString GetSelectedTabName() const;

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::vector<UINT> m_arrDeniedPages;
    std::vector<int> m_arrEnabled;
    int m_nPrevSel = 0;
    CWnd* m_pKeyOwner = nullptr;

private:
    void CheckIndex(int index, size_t size) const;
};

// The sheet part of a host (property view or tab page).
class CTVPropertyTabCommon {
public:
    // `placeholderId`: the control of the owner's template whose rectangle the sheet takes (0:
    // the owner's client area).
    CTVPropertyTabCommon(CWnd* owner, UINT placeholderId) : m_pOwnerWnd(owner), m_nPlaceholderID(placeholderId) {}
    virtual ~CTVPropertyTabCommon() = default;

    virtual BOOL InitTabs() { return TRUE; }
    virtual BOOL SelectFirstTab(BOOL fromStart, BOOL keep, BOOL firstControl);
    virtual BOOL SelectNextTab(BOOL next, BOOL wrap);
    virtual BOOL PrepareNextTab(BOOL next, BOOL wrap);
    virtual BOOL SetFirstControl(BOOL first);
    virtual int GetCurSelOfTab();
    // Moves the sheet over the placeholder control (over the owner's client area without one).
    virtual void AdjustPropSheetPosition();
    // Told when the host's active page changed (command 60719); nothing here.
    virtual void OnTabPageChange() {}
    // The pages in tab order, each tab page followed by its nested pages (the pages a save of the
    // card visits).
    void CollectCardPages(std::vector<ICardPage*>& pages) const;

    CWnd* m_pOwnerWnd;
    CTVPropertySheet m_wndPropSheet;
    CTabCtrl m_wndTabPlaceholder;
    CTVPropertyPageCommon* m_pFirstPage = nullptr;
    CTVPropertyPageCommon* m_pLastPage = nullptr;

protected:
    // Takes over the placeholder control once the owner's window exists.
    void AttachPlaceholder();
    // Anchors the placeholder top-left to bottom-right in `host`, so the sheet grows with it.
    void AnchorPlaceholder(CInitMDI& host);

    // Where a page added by a host belongs: the form that gets its status texts and keys, the
    // property view and, for a nested sheet, the tab page that holds it.
    struct PageOwners {
        CTVFormView* formView = nullptr;
        CTVPropertyView* propertyView = nullptr;
        CTVPropertyPageTab* tabPage = nullptr;
    };
    // Sets up one page for `hostMixin` and adds it (see the .cpp); FALSE when it fails.
    BOOL AddHostedPage(CTVPropertyPageCommon* page, CInitMDI& hostMixin, HWND hostWnd, CInitValidate* validator,
                       const CString& title, UINT pageId, const PageOwners& owners);
    // Creates the sheet as a visible child of the owner without stacked tabs; with pages it is a
    // tab stop and a control parent. FALSE when it cannot be made.
    BOOL CreateSheet();
    // The host's part of a message: the tab commands (60681, 60682, 60719), placing the sheet
    // after a size change or scroll, the focus to the active page. TRUE when `message` is a tab
    // command (handled); for the others the host's own handling has already run.
    BOOL OnHostCommand(UINT command);
    void AfterHostMessage(UINT message);
    // Every page added, in tab order (denied ones included: they are never shown).
    std::vector<CTVPropertyPageCommon*> m_arrPages;
    UINT m_nPlaceholderID = 0;
};

class CTVPropertyView : public CTVFormView, public CTVPropertyTabCommon {
    DECLARE_DYNCREATE(CTVPropertyView)

public:
    CTVPropertyView();
    // `placeholderId`: the control of the template whose rectangle the sheet takes.
    CTVPropertyView(UINT templateId, UINT placeholderId);

    BOOL InitTabDlg(CTVPropertyPage* page, CInitValidate* validator, CString title, UINT pageId);
    BOOL InitTabGrd(CTVPropertyPageGrd* page, CInitValidate* validator, CString title, UINT pageId);
    virtual BOOL SelectTab(int index);
    // The active page of the active page's own sheet (a page that holds a sheet of its own),
    // then the active page: each refuses the commands on its disabled list and handles those
    // its routing accepts.
    int PageCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

    void InitAnchors() override;
    void InitialUpdate() override;
    // The tab rights of the user's group (entity 34, the template id): denied pages get no tab,
    // OBJCODE 60673 disables the open command. Nothing is denied when they cannot be read.
    void TabSecurity(CTVFormView* view, DWORD menuId) override;
    // The rights editor for the tabs of the view (only in a frame).
    void OnSecurity() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Saves every shown record page and then the view's own record in one transaction.
    BOOL UpdateRecord() override;
    // The view's own part of the record, written after the pages (TRUE here).
    virtual BOOL UpdateOwnRecord() { return TRUE; }
    // The pages in tab order.
    const std::vector<CTVPropertyPageCommon*>& Pages() const { return m_arrPages; }
};
