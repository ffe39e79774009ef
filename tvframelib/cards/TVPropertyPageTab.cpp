/*
 * Lets a record page act as host for a sheet of nested pages. Added pages are linked to the outer
 * form and to this page, while the nested sheet's window is made by InitPropertySheet just before
 * the first show. Messages pass through the record page first and then the host part; commands
 * take the opposite order.
 */
#include "tvframelib/cards/TVPropertyPageTab.h"

#include "tvframelib/cards/TVPropertyPageGrd.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTVPropertyPageTab, CTVPropertyPage)

namespace {

constexpr DWORD kControlParentExStyle = 0x10000;

} // namespace

CTVPropertyPageTab::CTVPropertyPageTab(UINT templateId, UINT placeholderId)
    : CTVPropertyPage(templateId), CTVPropertyTabCommon(this, placeholderId)
{
}

void CTVPropertyPageTab::TakeDeniedPages()
{
    if (!m_pPropertyView)
        return;
    // Ids already present are skipped, so repeated calls are harmless: a nested list of 5 merged
    // with the form's 5 and 8 becomes 5, 8. AddTab reads this list, so the merge must come before
    // a page is added.
    std::vector<UINT>& denied = m_wndPropSheet.m_arrDeniedPages;
    for (UINT id : m_pPropertyView->m_wndPropSheet.m_arrDeniedPages)
        if (std::find(denied.begin(), denied.end(), id) == denied.end())
            denied.push_back(id);
}

BOOL CTVPropertyPageTab::InitTabDlg(CTVPropertyPage* page, CInitValidate* validator, CString title, UINT pageId)
{
    TakeDeniedPages();
    return AddHostedPage(page, *this, m_hWnd, validator, title, pageId, {m_pOwnerFormView, m_pPropertyView, this});
}

BOOL CTVPropertyPageTab::InitTabGrd(CTVPropertyPageGrd* page, CInitValidate* validator, CString title, UINT pageId)
{
    TakeDeniedPages();
    return AddHostedPage(page, *this, m_hWnd, validator, title, pageId, {m_pOwnerFormView, m_pPropertyView, this});
}

BOOL CTVPropertyPageTab::SelectTab(int index)
{
    ShowTab(); // this page first becomes the current tab of its own hosts
    return m_wndPropSheet.SelectTab(index, TRUE);
}

BOOL CTVPropertyPageTab::InitPropertySheet()
{
    m_wndPropSheet.m_pKeyOwner = m_pOwnerFormView;
    TakeDeniedPages();
    if (!m_wndPropSheet.GetSafeHwnd()) {
        // A failed creation still returns TRUE; the sheet then has no window and a later call
        // tries again.
        if (!CreateSheet())
            return TRUE;
        m_wndPropSheet.ModifyStyleEx(0, kControlParentExStyle);
        m_wndPropSheet.ModifyStyle(0, WS_TABSTOP);
        m_wndPropSheet.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    AdjustPropSheetPosition();
    return TRUE;
}

void CTVPropertyPageTab::InitAnchors()
{
    CTVPropertyPage::InitAnchors();
    AnchorPlaceholder(*this);
}

BOOL CTVPropertyPageTab::OnInitDialog()
{
    AttachPlaceholder();
    CTVPropertyPage::OnInitDialog();
    return TRUE;
}

LRESULT CTVPropertyPageTab::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTVPropertyPage::WindowProc(message, wParam, lParam);
    // The message just handled may have destroyed the window, so the host part runs only while it
    // still exists.
    if (IsWindow(m_hWnd))
        AfterHostMessage(message);
    return result;
}

BOOL CTVPropertyPageTab::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Tab commands are answered for the nested sheet and do not reach the record page's own
    // processing.
    if (OnHostCommand(LOWORD(wParam)))
        return TRUE;
    return CTVPropertyPage::OnCommand(wParam, lParam);
}
