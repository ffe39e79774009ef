/*
 * Embeds a property sheet in a form or a tab page and controls which of its tabs can be reached.
 * The sheet keeps an enabled flag for each page and a list of denied page ids, which must be
 * filled before a page is added because AddTab checks it only then. The shared host part links
 * pages to their owners, creates and places the sheet window and moves between tabs. The property
 * view builds on both to edit tab rights, save the whole card and route frame commands to the
 * active page.
 */
#include "tvframelib/cards/TVPropertySheet.h"

#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/MenuRights.h"
#include "tvframelib/frame/PageFocus.h"
#include "tvframelib/frame/RightsEditor.h"
#include "tvframelib/cards/TVPropertyPageGrd.h"
#include "tvframelib/cards/TVPropertyPageTab.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTVPropertySheet, CPropertySheet)
IMPLEMENT_DYNCREATE(CTVPropertyView, CTVFormView)

namespace {

// Window styles of the embedded sheet as the system defines them.
constexpr DWORD kContextHelpStyle = 0x2000;      // kContextHelpStyle
constexpr DWORD kControlParentExStyle = 0x10000; // kControlParentExStyle

bool KeyIsDown(int vk)
{
    return (GetKeyState(vk) & 0x8000) != 0;
}

} // namespace

// ---- sheet ------------------------------------------------------------------------------------------

CTVPropertySheet::CTVPropertySheet() = default;

CTVPropertySheet::~CTVPropertySheet()
{
    m_arrDeniedPages.clear();
    m_arrEnabled.clear();
}

BOOL CTVPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle)
{
    // A style of -1 asks for the default, here a child window; the default of CPropertySheet
    // itself would be a popup with a caption.
    if (style == static_cast<DWORD>(-1))
        style = WS_CHILD | WS_VISIBLE | kContextHelpStyle | DS_SETFONT | DS_3DLOOK;
    return CPropertySheet::Create(parent, style, exStyle) ? TRUE : FALSE;
}

BOOL CTVPropertySheet::OnInitDialog()
{
    // This style lets dialog keyboard navigation step into the sheet's child windows instead of
    // treating the sheet as one control.
    ModifyStyleEx(0, kControlParentExStyle);
    return CPropertySheet::OnInitDialog();
}

void CTVPropertySheet::CheckIndex(int index, size_t size) const
{
    // The sign is tested before the cast, which would turn a negative index into a huge number.
    // With a size of 3, indexes 0 to 2 pass and others throw an MFC exception.
    if (index < 0 || static_cast<size_t>(index) >= size)
        AfxThrowInvalidArgException();
}

void CTVPropertySheet::AddTab(CTVPropertyPageCommon* page, const CString& title, UINT pageId, int, int)
{
    if (!page)
        return;
    // The id is stored before the denied test, so a page that gets no tab can still be identified,
    // for example in the rights menu.
    page->SetTabPageID(static_cast<int>(pageId));
    if (std::find(m_arrDeniedPages.begin(), m_arrDeniedPages.end(), pageId) != m_arrDeniedPages.end())
        return;
    page->SetPageTitle(title);
    // Flags and pages are parallel lists: entry i of m_arrEnabled belongs to page i, so both must
    // grow and shrink together. A new tab starts enabled.
    m_arrEnabled.push_back(1);
    AddPage(page);
}

void CTVPropertySheet::DeleteTab(int index)
{
    // A bad index throws before either list has changed.
    CheckIndex(index, m_arrEnabled.size());
    m_arrEnabled.erase(m_arrEnabled.begin() + index);
    RemovePage(index);
}

void CTVPropertySheet::DeleteAllTabs()
{
    m_arrEnabled.clear();
    // Removing from the end keeps the indexes of the remaining pages unchanged.
    while (GetPageCount() > 0)
        RemovePage(GetPageCount() - 1);
}

void CTVPropertySheet::EnableTab(int index, BOOL enable)
{
    // The index is used on both the flags and the pages, so the shorter list sets the limit.
    CheckIndex(index, std::min(m_arrEnabled.size(), static_cast<size_t>(GetPageCount())));
    const int flag = enable ? 1 : 0;
    if (m_arrEnabled[static_cast<size_t>(index)] == flag)
        return;
    // Only the flag changes: disabling the active tab does not leave it, but later selections
    // restricted to enabled tabs will refuse it.
    m_arrEnabled[static_cast<size_t>(index)] = flag;
    if (CPropertyPage* page = GetPage(index); page && page->GetSafeHwnd())
        page->Invalidate();
}

BOOL CTVPropertySheet::IsTabEnabled(int index) const
{
    CheckIndex(index, m_arrEnabled.size());
    return m_arrEnabled[static_cast<size_t>(index)] != 0;
}

int CTVPropertySheet::GetEnabledCount() const
{
    return static_cast<int>(std::count_if(m_arrEnabled.begin(), m_arrEnabled.end(), [](int flag) { return flag != 0; }));
}

// Finds the outermost enabled tab: flags 0, 1, 1, 0 give 1 from the start and 2 from the end. If
// none is enabled the result is still an end position, 0 or count - 1, so an empty sheet gives 0
// or -1; callers must not take the result as proof of an enabled tab.
int CTVPropertySheet::GetFirstEnabled(BOOL fromStart) const
{
    const int count = static_cast<int>(m_arrEnabled.size());
    if (fromStart) {
        for (int i = 0; i < count; ++i) {
            if (m_arrEnabled[static_cast<size_t>(i)])
                return i;
        }
        return 0;
    }
    for (int i = count - 1; i >= 0; --i) {
        if (m_arrEnabled[static_cast<size_t>(i)])
            return i;
    }
    return count - 1;
}

BOOL CTVPropertySheet::SelectTab(int index, BOOL onlyEnabled)
{
    if (index < 0 || index >= GetPageCount())
        return FALSE;
    // A page without a matching flag counts as disabled.
    const bool enabled = static_cast<size_t>(index) < m_arrEnabled.size() && m_arrEnabled[static_cast<size_t>(index)];
    // An enabled tab that is already active needs no new activation. Without a window the call
    // goes on, because SetActivePage then records the page to start with.
    if (index == GetActiveIndex() && enabled && GetSafeHwnd())
        return TRUE;
    if (onlyEnabled && !enabled)
        return FALSE;
    return SetActivePage(index);
}

BOOL CTVPropertySheet::SelectTabByName(const CString& name)
{
    for (int i = 0; i < GetPageCount(); ++i) {
        auto* page = dynamic_cast<CTVPropertyPageCommon*>(GetPage(i));
        // The name is compared, ignoring case, with the page's default caption, not with the text
        // on the tab strip. The first match decides: if that tab is disabled the result is FALSE
        // and later pages are not tried.
        if (page && page->GetDefCaption().CompareNoCase(name) == 0)
            return SelectTab(i, TRUE);
    }
    return FALSE;
}

// Steps over disabled tabs until it finds an enabled one or is back at the start. With flags 1, 0,
// 1 and tab 0 active, going forward skips 1 and selects 2. From tab 2 the index runs to 3 and
// becomes 0, which is selected only if `wrap` is set. With at most one enabled tab it gives up at
// once.
BOOL CTVPropertySheet::SelectNextTab(BOOL next, BOOL wrap)
{
    if (GetEnabledCount() <= 1)
        return FALSE;
    const int count = std::min(GetPageCount(), static_cast<int>(m_arrEnabled.size()));
    const int start = GetActiveIndex();
    int index = start;
    bool wrapped = false;
    for (;;) {
        if (next) {
            if (++index >= count) {
                index = 0;
                wrapped = true;
            }
        } else if (--index < 0) {
            index = count - 1;
            wrapped = true;
        }
        if (index == start)
            return FALSE;
        if (m_arrEnabled[static_cast<size_t>(index)])
            break;
    }
    if (!wrap && wrapped)
        return FALSE;
    return SelectTab(index, TRUE);
}

// Changes only the text on the tab strip. The page's stored title and default caption stay the
// same, so SelectTabByName still goes by the old name. The result is TRUE even without a tab
// control.
BOOL CTVPropertySheet::SetPageTitle(int index, const CString& text)
{
    CTabCtrl* tabs = GetTabControl();
    if (tabs) {
        TCITEM item{};
        item.mask = TCIF_TEXT;
        CString copy = text;
        item.pszText = const_cast<LPTSTR>(copy.GetString());
        tabs->SetItem(index, &item);
    }
    return TRUE;
}

CWnd* CTVPropertySheet::GetTabPage(int index)
{
    CheckIndex(index, static_cast<size_t>(GetPageCount()));
    CPropertyPage* page = GetPage(index);
    // The sheet creates page windows on first activation, so a tab that has not been opened yet
    // gives null.
    return page->GetSafeHwnd() ? page : nullptr;
}

UINT CTVPropertySheet::GetTabPageID(int index)
{
    // Goes through GetTabPage and so returns 0 for a page without a window, even if the page has
    // an id.
    auto* page = dynamic_cast<CTVPropertyPageCommon*>(GetTabPage(index));
    return page ? static_cast<UINT>(page->GetTabPageID()) : 0;
}

CString CTVPropertySheet::GetSelectedTabName() const
{
    CPropertyPage* page = GetActivePage();
    return page ? page->GetTitle() : CString();
}

BOOL CTVPropertySheet::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
    CTabCtrl* tabs = GetTabControl();
    *result = 0;
    // Notifications from windows other than the tab strip are left unhandled.
    if (!nm || !tabs || nm->hwndFrom != tabs->m_hWnd)
        return FALSE;
    if (nm->code == TCN_SELCHANGING) {
        m_nPrevSel = GetActiveIndex();
    } else if (nm->code == TCN_SELCHANGE) {
        const int wanted = tabs->GetCurSel();
        const bool enabled = wanted >= 0 && static_cast<size_t>(wanted) < m_arrEnabled.size() && m_arrEnabled[static_cast<size_t>(wanted)];
        // The tab strip has moved already: a disabled tab puts back the page shown before.
        if (enabled)
            SetActivePage(wanted);
        else
            SetActivePage(GetActiveIndex());
    } else if (CPropertyPage* page = GetActivePage(); page && page->GetSafeHwnd()) {
        page->SetFocus();
    }
    return TRUE;
}

BOOL CTVPropertySheet::PreTranslateMessage(MSG* msg)
{
    const bool keyDown = msg->message == WM_KEYDOWN;
    CTabCtrl* tabs = GetTabControl();
    if (keyDown && msg->wParam == VK_TAB && KeyIsDown(VK_CONTROL) && tabs && tabs->GetItemCount() > 1) {
        // Shift reverses the direction. The key is consumed even when no other tab can be
        // selected; on a sheet with fewer than two tabs it goes on to the code below.
        SelectNextTab(!KeyIsDown(VK_SHIFT), TRUE);
        return TRUE;
    }
    CPropertyPage* page = GetActivePage();
    // MFC walks from the target window up through its parents, so messages for controls inside the
    // active page have already passed that page's PreTranslateMessage. Only other messages, such
    // as those of the tab strip, are offered to the key owner here.
    const bool inPage = page && page->GetSafeHwnd() && page->IsChild(CWnd::FromHandle(msg->hwnd));
    if (!inPage && m_pKeyOwner && m_pKeyOwner->PreTranslateMessage(msg))
        return TRUE;
    return CPropertySheet::PreTranslateMessage(msg);
}

LRESULT CTVPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETFOCUS) {
        const LRESULT result = CPropertySheet::WindowProc(message, wParam, lParam);
        SetActivePage(GetActiveIndex());
        return result;
    }
    return CPropertySheet::WindowProc(message, wParam, lParam);
}

// ---- the sheet part of a host -------------------------------------------------------------------------

void CTVPropertyTabCommon::AdjustPropSheetPosition()
{
    // Size messages can arrive before the sheet has been created; there is nothing to place then.
    if (!m_wndPropSheet.GetSafeHwnd() || !m_pOwnerWnd)
        return;
    CRect rect;
    if (m_wndTabPlaceholder.GetSafeHwnd()) {
        m_wndTabPlaceholder.GetWindowRect(&rect);
        // GetWindowRect gives screen coordinates, while MoveWindow on a child expects the parent's
        // client coordinates.
        m_pOwnerWnd->ScreenToClient(&rect);
    } else {
        m_pOwnerWnd->GetClientRect(&rect);
    }
    m_wndPropSheet.MoveWindow(&rect, TRUE);
}

namespace {

// The host's sheet as the focus moves between its tabs.
class SheetTabs : public tv::frame::ITabStrip {
public:
    // Holds only a reference; the host methods build this adapter on the stack for one call, so it
    // does not outlive the sheet.
    explicit SheetTabs(CTVPropertySheet& sheet) : m_sheet(sheet) {}
    bool HasWindow() override { return m_sheet.GetSafeHwnd() != nullptr; }
    int EnabledCount() override { return m_sheet.GetEnabledCount(); }
    int FirstEnabled(BOOL fromStart) override { return m_sheet.GetFirstEnabled(fromStart); }
    BOOL Select(int index, BOOL onlyEnabled) override { return m_sheet.SelectTab(index, onlyEnabled); }
    BOOL SelectNext(BOOL next, BOOL wrap) override { return m_sheet.SelectNextTab(next, wrap); }
    CWnd* CurrentPage() override
    {
        CPropertyPage* page = m_sheet.GetActivePage();
        return page && page->GetSafeHwnd() ? page : nullptr;
    }

private:
    CTVPropertySheet& m_sheet;
};

} // namespace

BOOL CTVPropertyTabCommon::SelectNextTab(BOOL next, BOOL wrap)
{
    SheetTabs tabs(m_wndPropSheet);
    return tv::frame::SelectNextTab(tabs, next, wrap);
}

BOOL CTVPropertyTabCommon::PrepareNextTab(BOOL next, BOOL wrap)
{
    if (!SelectNextTab(next, wrap))
        return FALSE;
    // The direction is passed on: a forward step asks for the first control of the new page, a
    // backward step does not.
    SetFirstControl(next);
    return TRUE;
}

BOOL CTVPropertyTabCommon::SelectFirstTab(BOOL fromStart, BOOL keep, BOOL firstControl)
{
    SheetTabs tabs(m_wndPropSheet);
    return tv::frame::SelectFirstTab(tabs, fromStart, keep, firstControl);
}

BOOL CTVPropertyTabCommon::SetFirstControl(BOOL first)
{
    SheetTabs tabs(m_wndPropSheet);
    return tv::frame::SetFirstControl(tabs, first);
}

// Collects depth first, each tab page before its nested pages. If page 2 of pages 1, 2 and 5 holds
// pages 3 and 4, the result is 1, 2, 3, 4, 5. The pointers are borrowed from the hosts.
void CTVPropertyTabCommon::CollectCardPages(std::vector<ICardPage*>& pages) const
{
    for (CTVPropertyPageCommon* page : m_arrPages) {
        pages.push_back(page);
        if (auto* tabPage = dynamic_cast<CTVPropertyPageTab*>(page))
            tabPage->CollectCardPages(pages);
    }
}

int CTVPropertyTabCommon::GetCurSelOfTab()
{
    return m_wndPropSheet.GetSafeHwnd() ? m_wndPropSheet.GetActiveIndex() : -1;
}

// Links a page to its host and adds it to the sheet. The order matters: owners, mode and data must
// be set before Create, which reads the form's opening command. If Create fails the page is
// deleted here, so the caller must not use its pointer after FALSE.
BOOL CTVPropertyTabCommon::AddHostedPage(CTVPropertyPageCommon* page, CInitMDI& hostMixin, HWND hostWnd,
                                         CInitValidate* validator, const CString& title, UINT pageId,
                                         const PageOwners& owners)
{
    if (!page)
        return FALSE;
    const int hostMode = hostMixin.GetDlgMode_();
    // A list page is left out of a card for a new record, yet TRUE is returned; success therefore
    // does not prove that a tab was added.
    if (page->m_bListPage && hostMode == TV_MODE_NEW)
        return TRUE;
    page->m_pConnection = hostMixin.m_pConnection;
    // On a card opened for deletion the pages are only viewed, so delete mode becomes view mode;
    // other modes are passed on unchanged.
    page->SetMode(static_cast<DWORD>(hostMode == TV_MODE_DELETE ? TV_MODE_VIEW : hostMode));
    page->m_nPageIndex = m_wndPropSheet.GetPageCount();
    page->m_pOwnerFormView = owners.formView;
    // AddTab sets the title only for pages that get a tab. Setting it here as well gives denied
    // pages the name that OnSecurity lists.
    page->SetPageTitle(title);
    page->m_pValidate = validator;
    // The page receives a pointer to the host's record data, not a copy, so the host must outlive
    // the page.
    page->m_pRecordSource = &hostMixin.m_GenData;
    page->m_pPropertyView = owners.propertyView;
    page->m_pOwnerTabPage = owners.tabPage;
    tv::frame::RedirectPageToHost(*page, hostWnd, page->m_bListPage);
    if (!page->Create(0, &m_wndPropSheet)) {
        delete page;
        return FALSE;
    }
    // AddTab may turn the page away because its id is denied, but the page still enters m_arrPages
    // and takes part in collecting and in the rights menu. Positions in m_arrPages therefore need
    // not match tab indexes.
    m_wndPropSheet.AddTab(page, title, pageId);
    m_arrPages.push_back(page);
    if (!m_pFirstPage)
        m_pFirstPage = page;
    m_pLastPage = page;
    return TRUE;
}

void CTVPropertyTabCommon::AttachPlaceholder()
{
    // The window test keeps a second call from subclassing the placeholder again; id 0 means that
    // the sheet takes the whole client area.
    if (m_nPlaceholderID != 0 && !m_wndTabPlaceholder.GetSafeHwnd() && m_pOwnerWnd)
        m_wndTabPlaceholder.SubclassDlgItem(m_nPlaceholderID, m_pOwnerWnd);
}

void CTVPropertyTabCommon::AnchorPlaceholder(CInitMDI& host)
{
    if (m_nPlaceholderID == 0)
        return;
    // The entry made for the placeholder as an ordinary child is removed first, so that it can
    // follow the bottom right corner and the sheet can grow with it.
    host.RemoveWndAnchor(m_nPlaceholderID);
    host.AddWndAnchor(m_nPlaceholderID, TV_ANCHOR_TOP_LEFT, TV_ANCHOR_BOTTOM_RIGHT);
}

BOOL CTVPropertyTabCommon::CreateSheet()
{
    // Has to come before Create, since MFC applies the stacking choice when the window is made.
    m_wndPropSheet.EnableStackedTabs(FALSE);
    if (!m_wndPropSheet.Create(m_pOwnerWnd, WS_CHILD | WS_VISIBLE, 0))
        return FALSE;
    // A sheet without pages gets no tab stop, so the Tab key does not land on an empty strip.
    if (m_wndPropSheet.GetPageCount() > 0) {
        m_wndPropSheet.ModifyStyleEx(0, kControlParentExStyle);
        m_wndPropSheet.ModifyStyle(0, WS_TABSTOP);
    }
    return TRUE;
}

BOOL CTVPropertyTabCommon::OnHostCommand(UINT command)
{
    switch (command) {
    case ID_TARVO_PREVTAB:
        CTVPropertyTabCommon::SelectNextTab(FALSE, TRUE);
        // The command counts as handled even when no other tab could be selected.
        return TRUE;
    case ID_TARVO_NEXTTAB:
        CTVPropertyTabCommon::SelectNextTab(TRUE, TRUE);
        return TRUE;
    case tv::frame::kTabPageChange:
        OnTabPageChange();
        return TRUE;
    default:
        return FALSE;
    }
}

// Runs after the host's own processing. On WM_SIZE a tab page's anchors have by then moved the
// placeholder, so the sheet takes over its new rectangle; scrolling moves the placeholder too and
// needs the same step.
void CTVPropertyTabCommon::AfterHostMessage(UINT message)
{
    switch (message) {
    case WM_SETFOCUS:
        if (CPropertyPage* page = m_wndPropSheet.GetActivePage(); page && page->GetSafeHwnd())
            page->SetFocus();
        break;
    case WM_SIZE:
    case WM_HSCROLL:
    case WM_VSCROLL:
        AdjustPropSheetPosition();
        break;
    default:
        break;
    }
}

// ---- the property view -----------------------------------------------------------------------------------

CTVPropertyView::CTVPropertyView() : CTVPropertyView(0, 0) {}

CTVPropertyView::CTVPropertyView(UINT templateId, UINT placeholderId)
    : CTVFormView(templateId), CTVPropertyTabCommon(this, placeholderId)
{
}

BOOL CTVPropertyView::InitTabDlg(CTVPropertyPage* page, CInitValidate* validator, CString title, UINT pageId)
{
    // The view is both the form and the property view of its pages, and no tab page lies in
    // between.
    return AddHostedPage(page, *this, m_hWnd, validator, title, pageId, {this, this, nullptr});
}

BOOL CTVPropertyView::InitTabGrd(CTVPropertyPageGrd* page, CInitValidate* validator, CString title, UINT pageId)
{
    return AddHostedPage(page, *this, m_hWnd, validator, title, pageId, {this, this, nullptr});
}

BOOL CTVPropertyView::SelectTab(int index)
{
    return m_wndPropSheet.SelectTab(index, TRUE);
}

void CTVPropertyView::InitAnchors()
{
    CTVFormView::InitAnchors();
    AnchorPlaceholder(*this);
}

BOOL CTVPropertyView::OnInitDialog()
{
    AttachPlaceholder();
    CTVFormView::OnInitDialog();
    return TRUE;
}

void CTVPropertyView::InitialUpdate()
{
    CTVFormView::InitialUpdate();
    // The key owner is set before the window exists, and placing comes last because it does
    // nothing without a sheet window.
    m_wndPropSheet.m_pKeyOwner = this;
    CreateSheet();
    AdjustPropSheetPosition();
}

void CTVPropertyView::TabSecurity(CTVFormView* view, DWORD)
{
    // The denied ids affect only pages added afterwards, because AddTab checks the list once for
    // each page.
    tv::frame::ApplyTabRights(m_pConnection, GetTemplateID(), m_wndPropSheet.m_arrDeniedPages, [view] {
        if (view)
            view->DisableCommand(tv::frame::kTabEditCommand, TRUE);
    });
}

void CTVPropertyView::OnSecurity()
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return;
    std::vector<std::pair<UINT, CString>> tabs;
    // The list is built from m_arrPages, not from the sheet, so denied tabs appear too and their
    // rights can be changed. Pages nested in a tab page are not included.
    for (CTVPropertyPageCommon* page : m_arrPages)
        tabs.emplace_back(static_cast<UINT>(page->GetTabPageID()), page->m_strTitle);
    CMenu popup;
    tv::frame::BuildTabRightsMenu(popup, tabs);
    tv::frame::RightsRequest request;
    request.connection = m_pConnection;
    // The request holds only a pointer, so the popup must stay alive until the editor has
    // returned.
    request.menu = &popup;
    frame->GetWindowText(request.caption);
    request.menuId = GetTemplateID();
    request.entityCode = tv::frame::kEntityTabs;
    tv::frame::RunRightsEditor(request);
    // then the rights of the frame's own menu, when its menu bar holds one
    CTVFormView::OnSecurity();
    popup.DestroyMenu();
}

BOOL CTVPropertyView::PreTranslateMessage(MSG* msg)
{
    // Ctrl+Tab goes straight to CFormView, past the key handling of CTVFormView; the library's
    // pages forward the key to this method as well.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && KeyIsDown(VK_CONTROL))
        return CFormView::PreTranslateMessage(msg);
    return CTVFormView::PreTranslateMessage(msg);
}

LRESULT CTVPropertyView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTVFormView::WindowProc(message, wParam, lParam);
    AfterHostMessage(message);
    return result;
}

BOOL CTVPropertyView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (OnHostCommand(LOWORD(wParam)))
        return TRUE;
    return CTVFormView::OnCommand(wParam, lParam);
}

BOOL CTVPropertyView::UpdateRecord()
{
    std::vector<ICardPage*> pages;
    CollectCardPages(pages);
    // The view's own record is passed as a callback, which leaves it to SaveCardPages when it is
    // written in relation to the pages.
    return tv::frame::SaveCardPages(m_pConnection, pages, [this] { return UpdateOwnRecord(); });
}

// ---- the frame's command routing to the active page(s) ------------------------------------------------------

namespace {

// The active page of `sheet` when it is a page of the library.
CTVPropertyPageCommon* ActiveLibraryPage(CTVPropertySheet& sheet)
{
    return sheet.GetSafeHwnd() ? dynamic_cast<CTVPropertyPageCommon*>(sheet.GetActivePage()) : nullptr;
}

// -1 when `page` leaves the command to others, 0 when it refuses it, 1 when it handles it.
int RouteToPage(CTVPropertyPageCommon* page, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (!page || !page->GetSafeHwnd())
        return -1;
    // Tested here because the page's OnCmdMsg returns FALSE for a disabled command, which would
    // look like -1 and let others run it.
    if (page->Commands().IsDisabled(id))
        return 0;
    return page->OnCmdMsg(id, code, extra, info) ? 1 : -1;
}

} // namespace

int CTVPropertyView::PageCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    CTVPropertyPageCommon* page = ActiveLibraryPage(m_wndPropSheet);
    if (!page)
        return -1;
    // When the active page is a tab page, the active page of its nested sheet is asked first. If
    // that page has the command disabled, the 0 is final and the tab page is not asked; if it
    // returns -1, the tab page gets its turn.
    if (auto* host = dynamic_cast<CTVPropertyTabCommon*>(page)) {
        const int inner = RouteToPage(ActiveLibraryPage(host->m_wndPropSheet), id, code, extra, info);
        if (inner >= 0)
            return inner;
    }
    return RouteToPage(page, id, code, extra, info);
}
