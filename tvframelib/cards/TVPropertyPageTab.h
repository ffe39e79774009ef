// CTVPropertyPageTab: a record page of a tabbed form that holds a sheet of its own, so a card
// can group pages inside one of its tabs.
//
// The tab page is both a page (of the form's sheet, or of another tab page) and a host: it adds
// its nested pages with its own connection, record source and mode, receives their close
// requests and tab commands, and creates the nested sheet on its first show.
//
// Invariants:
//  1. Nested pages report to the same form as the tab page (status texts, keys, the SQL text of
//     the refresh step); their owning property view is the form's.
//  2. A nested page whose id the form's tab rights deny never gets a tab: the form's denied ids
//     are taken over before the first nested page is added and again when the sheet is made.
//  3. Selecting a nested page first makes the tab page the current tab of its own hosts.
#pragma once

#include "tvframelib/cards/TVPropertySheet.h"

class CTVPropertyPageTab : public CTVPropertyPage, public CTVPropertyTabCommon {
    DECLARE_DYNAMIC(CTVPropertyPageTab)

public:
    // `placeholderId`: the control of the template whose rectangle the nested sheet takes (0:
    // the page's whole client area).
    explicit CTVPropertyPageTab(UINT templateId = 0, UINT placeholderId = 0);

    // Adds a nested page (see CTVPropertyTabCommon::AddHostedPage); add them once the tab page's
    // window exists and before its first show (OnInitDialog of the derived page).
    BOOL InitTabDlg(CTVPropertyPage* page, CInitValidate* validator, CString title, UINT pageId);
    BOOL InitTabGrd(CTVPropertyPageGrd* page, CInitValidate* validator, CString title, UINT pageId);
    // Makes this page current in its hosts, then selects `index` of the nested sheet (enabled
    // tabs only).
    virtual BOOL SelectTab(int index);

    // The nested sheet: created on the first show as a visible child at (0, 0), then placed.
    BOOL InitPropertySheet() override;
    void InitAnchors() override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The nested pages in tab order.
    const std::vector<CTVPropertyPageCommon*>& Pages() const { return m_arrPages; }

protected:
    // Appends the form's denied page ids that the nested sheet does not hold yet.
    void TakeDeniedPages();
};
