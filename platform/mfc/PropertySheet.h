// CPropertySheet and CPropertyPage: a tab strip over a page area, one dialog-template page per
// tab, embedded in a parent window (the modeless child form the library uses).
//
//  1. Pages are added before or after the sheet's window exists; a page's window is created
//     from its template the first time the page becomes active, and kept until the sheet goes.
//  2. The sheet never deletes a page object: pages belong to whoever added them.
//  3. Exactly one page window is visible: the active one, filling the area under the tabs.
//  4. The tab strip's selection notices (TCN_SELCHANGING, TCN_SELCHANGE) reach the sheet's
//     OnNotify; the base activates the newly selected page.
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"

#include <vector>

class CPropertySheet;

constexpr DWORD PSP_USETITLE = 0x00000008;
constexpr UINT AFX_IDC_TAB_CONTROL = 0x3020;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)

public:
    // The page's description: its flags (PSP_USETITLE) and the tab title.
    struct PageDescription {
        DWORD dwFlags = 0;
        LPCTSTR pszTitle = nullptr;
    };

    CPropertyPage();
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    ~CPropertyPage() override;

    // Told when the page becomes active or stops being active; FALSE refuses.
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    CPropertySheet* GetSheet() const { return m_pSheet; }
    // The title of the page's tab: the description's title when PSP_USETITLE is set, else the
    // template's caption.
    CString GetTitle() const;

    PageDescription m_psp;
    CPropertySheet* m_pSheet = nullptr;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)

public:
    CPropertySheet();
    ~CPropertySheet() override;

    using CWnd::Create;
    // Creates the sheet as a child of `parent` (style -1: child and visible). FALSE when the
    // window cannot be made.
    virtual BOOL Create(CWnd* parent, DWORD style = static_cast<DWORD>(-1), DWORD exStyle = 0);
    // Runs once the sheet's window and tab strip exist; TRUE.
    virtual BOOL OnInitDialog();

    void AddPage(CPropertyPage* page);
    // Removes the page at the index (its window is destroyed); nothing for a bad index.
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // Null for a bad index.
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    int GetActiveIndex() const { return m_nActive; }
    CPropertyPage* GetActivePage() const { return GetPage(m_nActive); }
    // Creates the page's window when needed and shows it in place of the active one. FALSE for
    // a bad index or a page whose window cannot be made or that refuses.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
    CTabCtrl* GetTabControl() { return m_tabs.GetSafeHwnd() ? &m_tabs : nullptr; }
    void EnableStackedTabs(BOOL stacked) { m_bStacked = stacked; }
    // The page area in the sheet's client coordinates.
    CRect PageRect() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    void LayoutPages();

    std::vector<CPropertyPage*> m_pages;
    int m_nActive = 0;
    BOOL m_bStacked = TRUE;
    CTabCtrl m_tabs;
};
