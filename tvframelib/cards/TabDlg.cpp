/*
 * Runs a card dialog whose tabs hold child dialogs, from creating the pages to saving and
 * destroying them. The tab control must be attached in OnInitDialog and the denied ids read before
 * pages are added, because InitTabDlg and InitTabGrd both lead to AddPage, which sets up the page,
 * creates its window and only then decides on a tab. Tab and focus moves go through a small
 * adapter to functions in tv::frame, which also does the saving and the rights work. Pages reach
 * back to the card through the pointers AddPage gives them.
 */
#include "tvframelib/cards/TabDlg.h"

#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/frame/MenuRights.h"
#include "tvframelib/frame/PageFocus.h"
#include "tvframelib/frame/RightsEditor.h"
#include "tvframelib/cards/TabPageGrd.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTabPageDlg, CADODialog)
IMPLEMENT_DYNAMIC(CTabDlg, CADODialog)


// ---- the page part ----------------------------------------------------------------------------------

void CTabPageCommon::Init()
{
    InitPageState();
    m_strTableName.Empty();
}

CWnd* CTabPageCommon::PageWnd()
{
    return m_pPageDlg;
}

void CTabPageCommon::PrepareInitDlg()
{
    if (m_bStatusBar && m_pPageDlg->CreateStatusBar(2))
        m_pPageDlg->RepositionsCtrls();
}

void CTabPageCommon::SetPageCommand(UINT command, BOOL enable)
{
    if (enable)
        m_pPageDlg->EnableCommand(command, TRUE);
    else
        m_pPageDlg->DisableCommand(command, TRUE);
}

// Empty until AddPage has set the top card, so a page not yet attached has no host source.
CString CTabPageCommon::HostRecordSource() const
{
    return m_pTopCard ? m_pTopCard->m_strRecordSource : CString();
}

void CTabPageCommon::FocusHostTab(BOOL first)
{
    if (m_pTopCard)
        m_pTopCard->SetFirstControl(first);
}

// The list branch leaves the window as it is and returns TRUE; the other returns the Windows
// result, which tells whether the window was disabled before. The qualified call goes past the
// page's own EnableWindow, which leads back here.
BOOL CTabPageCommon::EnableWindow(BOOL enable)
{
    if (m_bListPage) {
        EnableCommands(enable);
        return TRUE;
    }
    return m_pPageDlg->CWnd::EnableWindow(enable);
}

// Goes through the owner card, not straight to the tab control, so that an enclosing card brings
// its own tab forward first. Without an owner nothing happens.
void CTabPageCommon::ShowTab()
{
    if (m_pOwnerCard)
        m_pOwnerCard->SelectTab(m_nPageIndex);
}

// ---- record page ---------------------------------------------------------------------------------------

CTabPageDlg::CTabPageDlg(UINT templateId, CWnd* parent) : CADODialog(templateId, parent), CTabPageCommon(this)
{
    // Kept because the window is made later, when InitTabDlg passes this id to Create.
    m_nPageTemplateID = templateId;
    SetAccelID(0);
    m_bCheckRights = FALSE; // the card's rights cover its pages
}

BOOL CTabPageDlg::EnableWindow(BOOL enable)
{
    return CTabPageCommon::EnableWindow(enable);
}

BOOL CTabPageDlg::OnInitDialog()
{
    CADODialog::OnInitDialog();
    if (!InitDlg())
        return FALSE;
    CreateAccelerators(m_nAccelID != 0 ? m_nAccelID : IDR_TV_ACCEL_TABS);
    return TRUE;
}

LRESULT CTabPageDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SHOWWINDOW)
        OnMsgShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
    return CADODialog::WindowProc(message, wParam, lParam);
}

void CTabPageDlg::Type(int controlId, const CString& text)
{
    SetDlgItemText(controlId, text);
    SendMessage(WM_SETMODIFIED, 1, 0);
}

// ---- the card --------------------------------------------------------------------------------------------

CTabDlg::CTabDlg(UINT templateId, CWnd* parent, UINT tabCtrlId)
    : CADODialog(templateId, parent), m_pTopCard(this), m_nTabCtrlID(tabCtrlId)
{
}

// Each page leaves the list before its window is destroyed, so a walk over the list during
// teardown cannot meet a half-destroyed page. A page that never got a window is just deleted.
CTabDlg::~CTabDlg()
{
    while (!m_arrPages.empty()) {
        CTabPageCommon* page = m_arrPages.front();
        m_arrPages.erase(m_arrPages.begin());
        if (page->PageDialog()->GetSafeHwnd())
            page->PageDialog()->DestroyWindow();
        delete page;
    }
}

BOOL CTabDlg::OnInitDialog()
{
    // An object already attached is left alone, since subclassing it a second time would assert.
    if (m_nTabCtrlID != 0 && !m_wndTabCtrl.GetSafeHwnd())
        m_wndTabCtrl.SubclassDlgItem(m_nTabCtrlID, this);
    if (!CADODialog::OnInitDialog())
        return FALSE;
    // The starting width for WidenPages. Left at 0, the next size change would add the whole tab
    // width to the pages.
    if (m_wndTabCtrl.GetSafeHwnd()) {
        CRect rect;
        m_wndTabCtrl.GetWindowRect(&rect);
        m_nTabWidth = rect.Width();
    }
    return TRUE;
}

BOOL CTabDlg::InitTabDlg(CTabPageDlg* page, CInitValidate* validator, CString title, UINT pageId)
{
    if (!page)
        return FALSE;
    return AddPage(page, validator, title, pageId, [page, this] { return page->Create(page->m_nPageTemplateID, &m_wndTabCtrl); });
}

BOOL CTabDlg::InitTabGrd(CTabPageGrd* page, CInitValidate* validator, CString title, UINT pageId)
{
    if (!page)
        return FALSE;
    return AddPage(page, validator, title, pageId, [page, this] { return page->DynCreate(page->m_nPageTemplateID, &m_wndTabCtrl); });
}

// Takes ownership of the page in every outcome: on FALSE it is already deleted and the caller must
// not touch it again.
BOOL CTabDlg::AddPage(CTabPageCommon* page, CInitValidate* validator, const CString& title, UINT pageId,
                      const std::function<BOOL()>& createWindow)
{
    if (page->m_bListPage && m_nDlgMode == TV_MODE_NEW) {
        m_arrPages.push_back(page); // owned all the same: deleted with the card, never shown
        return TRUE;
    }
    // All of this is set before createWindow, because a record page's OnInitDialog runs inside
    // that call and needs its mode, connection and host. A card in delete mode gives its pages
    // view mode.
    CADODialog* dialog = page->PageDialog();
    dialog->m_pConnection = m_pConnection;
    page->SetMode(static_cast<DWORD>(m_nDlgMode == TV_MODE_DELETE ? TV_MODE_VIEW : m_nDlgMode));
    // The count before adding is the index the new tab will get: with two tabs present, the page
    // gets 2.
    page->m_nPageIndex = m_wndTabCtrl.GetItemCount();
    page->m_pTopCard = m_pTopCard;
    page->m_strTitle = title;
    page->m_pValidate = validator;
    page->m_pOwnerCard = this;
    page->m_pRecordSource = &m_GenData;
    tv::frame::RedirectPageToHost(*dialog, m_hWnd, page->m_bListPage);
    m_arrPages.push_back(page);
    if (!createWindow()) {
        m_arrPages.pop_back();
        delete page;
        return FALSE;
    }
    dialog->SetTabPageID(static_cast<int>(pageId));
    if (std::find(m_arrDeniedPages.begin(), m_arrDeniedPages.end(), pageId) == m_arrDeniedPages.end())
        m_wndTabCtrl.AddTab(dialog, title.GetString(), pageId);
    else
        dialog->ShowWindow(SW_HIDE);
    // Reached only once the window exists, so a page deleted above is never left in these
    // pointers. They are kept on the top card and thus span nested cards.
    if (!m_pTopCard->m_pFirstPage)
        m_pTopCard->m_pFirstPage = page;
    m_pTopCard->m_pLastPage = page;
    return TRUE;
}

// The owner card selects the tab holding this card first, and so on outwards.
BOOL CTabDlg::SelectTab(int index)
{
    if (m_pOwnerCard)
        m_pOwnerCard->SelectTab(m_nOwnIndex);
    return m_wndTabCtrl.SelectTab(index, TRUE);
}

int CTabDlg::GetCurSelOfTab()
{
    return m_wndTabCtrl.GetSafeHwnd() ? m_wndTabCtrl.GetCurSel() : -1;
}

namespace {

// The card's tab control as the focus moves between its tabs.
class CardTabs : public tv::frame::ITabStrip {
public:
    explicit CardTabs(CXTabCtrl& tabs) : m_tabs(tabs) {}
    bool HasWindow() override { return m_tabs.GetSafeHwnd() != nullptr; }
    int EnabledCount() override { return m_tabs.GetEnabledCount(); }
    int FirstEnabled(BOOL fromStart) override { return m_tabs.GetFirstEnabled(fromStart); }
    BOOL Select(int index, BOOL onlyEnabled) override { return m_tabs.SelectTab(index, onlyEnabled); }
    BOOL SelectNext(BOOL next, BOOL wrap) override { return m_tabs.SelectNextTab(next, wrap); }
    // A page object without a window counts as no page, so the caller gets null.
    CWnd* CurrentPage() override
    {
        CWnd* page = m_tabs.GetTabPage(m_tabs.GetCurSel());
        return page && page->GetSafeHwnd() ? page : nullptr;
    }

private:
    CXTabCtrl& m_tabs;
};

} // namespace

BOOL CTabDlg::SetFirstControl(BOOL first)
{
    CardTabs tabs(m_wndTabCtrl);
    return tv::frame::SetFirstControl(tabs, first);
}

BOOL CTabDlg::SelectNextTab(BOOL next, BOOL wrap)
{
    CardTabs tabs(m_wndTabCtrl);
    return tv::frame::SelectNextTab(tabs, next, wrap);
}

// After a step forward the first control is asked for, after a step back the opposite end. If no
// tab could be selected, the focus is left alone.
BOOL CTabDlg::PrepareNextTab(BOOL next, BOOL wrap)
{
    if (!SelectNextTab(next, wrap))
        return FALSE;
    SetFirstControl(next);
    return TRUE;
}

BOOL CTabDlg::SelectFirstTab(BOOL fromStart, BOOL keep, BOOL firstControl)
{
    CardTabs tabs(m_wndTabCtrl);
    return tv::frame::SelectFirstTab(tabs, fromStart, keep, firstControl);
}

// Has to run before the pages are added: AddPage checks m_arrDeniedPages once per page, and a
// later change removes no tab.
void CTabDlg::TabSecurity(CADODialog* dialog, DWORD)
{
    tv::frame::ApplyTabRights(m_pConnection, GetTemplateID(), m_arrDeniedPages, [dialog] {
        if (dialog)
            dialog->DisableCommand(tv::frame::kTabEditCommand, TRUE);
    });
}

void CTabDlg::OnSecurity()
{
    std::vector<std::pair<UINT, CString>> tabs;
    for (int i = 0; i < m_wndTabCtrl.GetItemCount(); ++i) {
        TCITEM item{};
        TCHAR text[256] = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 255;
        m_wndTabCtrl.GetItem(i, &item);
        tabs.emplace_back(m_wndTabCtrl.GetTabPageID(i), CString(text));
    }
    // The request only points to this menu, so it must outlive the editor call.
    CMenu popup;
    tv::frame::BuildTabRightsMenu(popup, tabs);
    tv::frame::RightsRequest request;
    request.connection = m_pConnection;
    request.menu = &popup;
    GetWindowText(request.caption);
    request.menuId = GetTemplateID();
    request.entityCode = tv::frame::kEntityTabs;
    tv::frame::RunRightsEditor(request);
    CADODialog::OnSecurity();
    popup.DestroyMenu();
}

BOOL CTabDlg::UpdateRecord()
{
    // Holds the pages in the order they were added, including denied ones and list pages without a
    // window.
    std::vector<ICardPage*> pages(m_arrPages.begin(), m_arrPages.end());
    return tv::frame::SaveCardPages(m_pConnection, pages, [this] { return UpdateOwnRecord(); });
}

BOOL CTabDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_TARVO_PREVTAB:
        SelectNextTab(FALSE, TRUE);
        // Handled even when the selection did not move, so the base class does not see the
        // command.
        return TRUE;
    case ID_TARVO_NEXTTAB:
        SelectNextTab(TRUE, TRUE);
        return TRUE;
    default:
        return CADODialog::OnCommand(wParam, lParam);
    }
}

void CTabDlg::WidenPages()
{
    if (!m_wndTabCtrl.GetSafeHwnd())
        return;
    CRect rect;
    m_wndTabCtrl.GetWindowRect(&rect);
    // Pages change by the difference and so keep their margins: if the tab control grows from 400
    // to 450, a page 380 wide becomes 430. Shrinking gives a negative change; heights stay.
    const int change = rect.Width() - m_nTabWidth;
    m_nTabWidth = rect.Width();
    if (change == 0)
        return;
    for (CTabPageCommon* page : m_arrPages) {
        CWnd* window = page->PageDialog();
        if (!window->GetSafeHwnd())
            continue;
        CRect pageRect;
        window->GetWindowRect(&pageRect);
        // The pages are children of the tab control, and MoveWindow expects the parent's client
        // coordinates.
        m_wndTabCtrl.ScreenToClient(&pageRect);
        window->MoveWindow(pageRect.left, pageRect.top, pageRect.Width() + change, pageRect.Height(), TRUE);
        window->UpdateWindow();
    }
}

LRESULT CTabDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base runs first, so that any layout it does on WM_SIZE is finished before the tab
    // control is measured.
    const LRESULT result = CADODialog::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        WidenPages();
    return result;
}
