#include "platform/mfc/PropertySheet.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

// ---- page -----------------------------------------------------------------------------------------

CPropertyPage::CPropertyPage() = default;

CPropertyPage::CPropertyPage(UINT templateId, UINT) : CDialog(templateId, nullptr) {}

CPropertyPage::~CPropertyPage()
{
    if (m_pSheet) {
        const int index = m_pSheet->GetPageIndex(this);
        if (index >= 0)
            m_pSheet->RemovePage(index);
    }
}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

CString CPropertyPage::GetTitle() const
{
    if ((m_psp.dwFlags & PSP_USETITLE) && m_psp.pszTitle)
        return CString(m_psp.pszTitle);
    CString text;
    if (GetSafeHwnd())
        GetWindowText(text);
    return text;
}

// ---- sheet ----------------------------------------------------------------------------------------

CPropertySheet::CPropertySheet() = default;

CPropertySheet::~CPropertySheet()
{
    for (CPropertyPage* page : m_pages)
        page->m_pSheet = nullptr;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle)
{
    if (style == static_cast<DWORD>(-1))
        style = WS_CHILD | WS_VISIBLE;
    CRect rect(0, 0, 200, 150);
    if (parent)
        parent->GetClientRect(&rect);
    if (!CreateEx(exStyle, nullptr, nullptr, style | WS_CHILD, rect, parent, 0))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    if (!m_tabs.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, client, this, AFX_IDC_TAB_CONTROL))
        return FALSE;
    for (size_t i = 0; i < m_pages.size(); ++i)
        m_tabs.InsertItem(static_cast<int>(i), m_pages[i]->GetTitle());
    OnInitDialog();
    if (!m_pages.empty())
        SetActivePage(std::min(m_nActive, GetPageCount() - 1));
    return TRUE;
}

BOOL CPropertySheet::OnInitDialog()
{
    return TRUE;
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page || GetPageIndex(page) >= 0)
        return;
    page->m_pSheet = this;
    m_pages.push_back(page);
    if (m_tabs.GetSafeHwnd()) {
        m_tabs.InsertItem(GetPageCount() - 1, page->GetTitle());
        if (GetPageCount() == 1)
            SetActivePage(0);
    }
}

void CPropertySheet::RemovePage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page)
        return;
    m_pages.erase(m_pages.begin() + index);
    page->m_pSheet = nullptr;
    if (page->GetSafeHwnd())
        page->DestroyWindow();
    if (m_tabs.GetSafeHwnd())
        m_tabs.DeleteItem(index);
    if (m_nActive >= GetPageCount())
        m_nActive = std::max(0, GetPageCount() - 1);
    else if (index < m_nActive)
        --m_nActive;
    if (GetSafeHwnd() && !m_pages.empty())
        SetActivePage(m_nActive);
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CRect CPropertySheet::PageRect() const
{
    CRect rect;
    if (m_tabs.GetSafeHwnd()) {
        m_tabs.GetClientRect(&rect);
        m_tabs.AdjustRect(FALSE, &rect);
    }
    return rect;
}

BOOL CPropertySheet::SetActivePage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page)
        return FALSE;
    m_nActive = index;
    if (!GetSafeHwnd())
        return TRUE;
    CPropertyPage* old = nullptr;
    for (CPropertyPage* each : m_pages) {
        if (each != page && each->GetSafeHwnd() && each->IsWindowVisible())
            old = each;
    }
    if (old && !old->OnKillActive())
        return FALSE;
    if (!page->GetSafeHwnd() && !page->Create(page->m_nTemplateId, this))
        return FALSE;
    if (old)
        old->ShowWindow(SW_HIDE);
    m_tabs.SetCurSel(index);
    LayoutPages();
    page->ShowWindow(SW_SHOW);
    return page->OnSetActive();
}

void CPropertySheet::LayoutPages()
{
    CRect client;
    GetClientRect(&client);
    if (m_tabs.GetSafeHwnd())
        m_tabs.MoveWindow(&client);
    const CRect area = PageRect();
    for (CPropertyPage* page : m_pages) {
        if (page->GetSafeHwnd())
            page->MoveWindow(&area);
    }
    if (CPropertyPage* active = GetActivePage(); active && active->GetSafeHwnd())
        active->BringWindowToTop();
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        LayoutPages();
        return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
    if (nm && nm->hwndFrom == m_tabs.m_hWnd && nm->code == TCN_SELCHANGE) {
        SetActivePage(m_tabs.GetCurSel());
        *result = 0;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
}
