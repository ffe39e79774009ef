/*
 * Runs a card dialog whose tabs hold child dialogs that edit one record together. InitTabDlg hands
 * each page it adds the card's connection, mode and m_GenData and routes tab, close and modified
 * messages back to the card, before the page's window exists. A page then sets itself up in two
 * steps: InitDlg while its window is created, and OnMsgShowWindow when it is first shown, which
 * fills the fields through RefreshFields. Leaving a page's first or last control sends a tab
 * command that CTabDlg::OnCommand turns into a tab change. UpdateRecord passes the pages and the
 * card's own update to SaveCardPages, and the card deletes its pages in its destructor.
 */
#include "tvframelib/frame/TabDlg.h"

#include "platform/mfc/MsgBox.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/frame/MenuRights.h"
#include "tvframelib/frame/PageFocus.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTabPageDlg, CADODialog)
IMPLEMENT_DYNAMIC(CTabDlg, CADODialog)

namespace {

// Takes the picture by value, so the caller's string keeps its commas: "#,##0.00" comes back as
// "###0.00".
CString WithoutSeparators(CString picture)
{
    picture.Remove(u',');
    return picture;
}

// A null source or one without a recordset counts as closed. The state is a bit mask, so
// adStateOpen is tested with & and a recordset that is open and still fetching counts as open.
bool IsOpen(CGenData* source)
{
    _RecordsetPtr rows = source ? source->GetRecordsetPtr() : nullptr;
    return rows && (rows->GetState() & adStateOpen);
}

} // namespace

// ---- the page part ----------------------------------------------------------------------------------

void CTabPageCommon::Init()
{
    // Clears the links and flags that InitTabDlg, InitDlg and the first show set later, so it must
    // not run on a page already added to a card: the page would lose its record source and count
    // as never shown.
    m_strTableName.Empty();
    m_strPageName.Empty();
    m_bInitialised = FALSE;
    m_bRefusedMove = FALSE;
    m_bCloseAfterLast = FALSE;
    m_pRecordSource = nullptr;
    m_pValidate = nullptr;
    m_pBackFocusWnd = nullptr;
    m_strPicAxia = CTVSession::m_strPicPrnAxia;
    m_strPicAxiaNoSep = WithoutSeparators(m_strPicAxia);
    m_strPicPosot = CTVSession::m_strPicPrnPosot;
    m_strPicPosotNoSep = WithoutSeparators(m_strPicPosot);
}

// First half of the page's set-up, run from OnInitDialog while InitTabDlg is still inside Create.
// It needs m_pConnection to be set already; without one it sends WM_CLOSE and returns FALSE.
BOOL CTabPageCommon::InitDlg()
{
    m_pPageDlg->BeginWaitCursor();
    // The destructor ends the wait cursor on every return path, including the early one without a
    // connection.
    struct EndWait {
        CCmdTarget* target;
        ~EndWait() { target->EndWaitCursor(); }
    } endWait{m_pPageDlg};
    if (!m_pPageDlg->m_pConnection) {
        m_pPageDlg->SendMessage(WM_CLOSE, 0, 0);
        return FALSE;
    }
    m_pPageDlg->m_GenData.SetConnectionPtr(m_pPageDlg->m_pConnection);
    if (m_bStatusBar && m_pPageDlg->CreateStatusBar(2))
        m_pPageDlg->RepositionsCtrls();
    // A page added by InitTabDlg already points at the card's m_GenData and keeps it, so its
    // fields show the card's record. The page's own m_GenData is only the fallback.
    if (!m_pRecordSource)
        m_pRecordSource = &m_pPageDlg->m_GenData;
    m_pPageDlg->SetAutoMenu(FALSE);
    // The steps run in this order and stop at the first that fails. InitVariables and the dialog's
    // InitControls run again at the first show, so overrides must stand being called twice.
    if (InitVariables() && m_pPageDlg->InitControls() && InitControls())
        return TRUE;
    m_pPageDlg->SendMessage(WM_CLOSE, 0, 0);
    AfxMessageBox(CString("Error while initializing ") + m_strPageName + CString("!"), MB_OK);
    return FALSE;
}

// Does its work only before the first show and only for a page that names a table; a name of
// nothing but spaces counts as none, and both skipped cases return TRUE.
BOOL CTabPageCommon::InitControls()
{
    CString table = m_strTableName;
    table.TrimRight();
    if (m_bInitialised || table.IsEmpty())
        return TRUE;
    // A page with its own table checks against its own m_Param, which replaces the validator
    // InitTabDlg passed in.
    m_pValidate = &m_Param;
    return m_pPageDlg->m_GenData.LoadMsgs(CString(), table);
}

BOOL CTabPageCommon::CheckMode()
{
    // The record mode sits in the low four bits of m_nDlgMode, so a mode of 0x10 counts as none,
    // whatever the higher bits say.
    return m_bInitialised && (m_pPageDlg->m_nDlgMode & 0x0F) != 0 && IsOpen(m_pRecordSource);
}

BOOL CTabPageCommon::RefreshFields()
{
    if (!m_bInitialised || (m_pPageDlg->m_nDlgMode & 0x0F) == 0 || !m_pRecordSource)
        return FALSE;
    // Remembers who opened the recordset. One that was open on entry is left open for its other
    // users; one opened here is closed again below.
    const bool openedHere = !IsOpen(m_pRecordSource);
    if (openedHere) {
        // The SQL belongs to the top card, so nested cards' pages read the same text. Without a
        // top card or SQL, a closed source cannot be filled and the result is FALSE.
        const CString sql = m_pTopCard ? m_pTopCard->m_strRecordSource : CString();
        if (sql.IsEmpty() || !m_pRecordSource->ADOOpenRecordset(sql, adOpenKeyset, adUseClient, adCmdText, TRUE))
            return FALSE;
    }
    // FillFields writes to controls, so it is skipped while there is no window. Its result is not
    // passed on: TRUE means only that the source could be read.
    if (m_pPageDlg->GetSafeHwnd())
        FillFields();
    if (openedHere)
        m_pRecordSource->ADOCloseRecordset();
    return TRUE;
}

// Second half of the set-up, run when the page first becomes visible. Hiding the page and later
// shows return at once.
void CTabPageCommon::OnMsgShowWindow(BOOL show, UINT)
{
    if (!show || m_bInitialised)
        return;
    // Set before the work starts: RefreshFields refuses a page that is not initialised, and a show
    // message arriving during the steps below must not start them again.
    m_bInitialised = TRUE;
    InitVariables();
    m_pPageDlg->InitControls();
    // A list page stops here, so RefreshFields is never run for it from the first show.
    if (m_bListPage)
        return;
    RefreshFields();
    // The focused control may have handled its WM_SETFOCUS while its field was still empty; it
    // gets the message again now that the fields are filled.
    if (CWnd* focus = CWnd::GetFocus())
        focus->SendMessage(WM_SETFOCUS, 0, 0);
}

void CTabPageCommon::EnableCommands(BOOL enable)
{
    for (UINT command : {ID_TARVO_NEW, ID_TARVO_DELETE, ID_TARVO_DELETEALL}) {
        if (enable)
            m_pPageDlg->EnableCommand(command, TRUE);
        else
            m_pPageDlg->DisableCommand(command, TRUE);
    }
}

BOOL CTabPageCommon::EnableWindow(BOOL enable)
{
    // A list page's window is not disabled, only its commands for changing records, so the list
    // itself can still be used.
    if (m_bListPage) {
        EnableCommands(enable);
        return TRUE;
    }
    // The qualified call is needed: CTabPageDlg::EnableWindow leads back to this method, and a
    // plain call could recurse without end.
    return m_pPageDlg->CWnd::EnableWindow(enable);
}

void CTabPageCommon::ShowTab()
{
    if (m_pOwnerCard)
        m_pOwnerCard->SelectTab(m_nPageIndex);
}

// Asks LeaveControl whether the focus may move. FALSE does not by itself mean a refusal, since the
// focus may have been moved here instead; only m_bRefusedMove tells the two apart.
BOOL CTabPageCommon::LostFocus(CWnd* control, BOOL forward)
{
    m_bRefusedMove = FALSE;
    switch (tv::frame::LeaveControl(m_pPageDlg, control, forward, m_pPageDlg->m_bClosing, m_pBackFocusWnd != nullptr)) {
    case tv::frame::PageLeave::Allow:
        return TRUE;
    case tv::frame::PageLeave::BackFocus:
        m_pBackFocusWnd->SetFocus();
        return FALSE;
    case tv::frame::PageLeave::PreviousTab:
        // The tab must change first, because SetFirstControl works on the tab selected at that
        // moment. FALSE picks the last control, so moving backwards enters the previous page at
        // its end.
        m_pPageDlg->SendMessage(WM_COMMAND, ID_TARVO_PREVTAB, 0);
        if (m_pTopCard)
            m_pTopCard->SetFirstControl(FALSE);
        return FALSE;
    case tv::frame::PageLeave::Refuse:
        break;
    }
    m_bRefusedMove = TRUE;
    return FALSE;
}

// Counterpart of LostFocus for the time after a control was left. TRUE means the focus stays
// within the page; FALSE means the page was told to close or the card to move on.
BOOL CTabPageCommon::AfterLostFocus(CWnd* control, BOOL forward)
{
    m_bRefusedMove = FALSE;
    switch (tv::frame::AfterLeaveControl(m_pPageDlg, control, forward, m_bCloseAfterLast)) {
    case tv::frame::PageAfterLeave::Stay:
        return TRUE;
    case tv::frame::PageAfterLeave::Close:
        m_pPageDlg->SendMessage(WM_CLOSE, 0, 0);
        return FALSE;
    case tv::frame::PageAfterLeave::NextTab:
        break;
    }
    // As when moving back, the tab changes before the focus is set; TRUE enters the next page at
    // its first control.
    m_pPageDlg->SendMessage(WM_COMMAND, ID_TARVO_NEXTTAB, 0);
    if (m_pTopCard)
        m_pTopCard->SetFirstControl(TRUE);
    return FALSE;
}

// ---- record page ---------------------------------------------------------------------------------------

CTabPageDlg::CTabPageDlg(UINT templateId, CWnd* parent) : CADODialog(templateId, parent), CTabPageCommon(this)
{
    // InitTabDlg creates the window later from this stored id. The accelerator id 0 makes
    // OnInitDialog fall back to IDR_TV_ACCEL_TABS unless a derived page sets its own.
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
    // The first-show work runs before the base class handles the message, so the fields are filled
    // by then. The message is passed on in either case.
    if (message == WM_SHOWWINDOW)
        OnMsgShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
    return CADODialog::WindowProc(message, wParam, lParam);
}

// Sets the text as if the user had entered it: WM_SETMODIFIED is sent explicitly and, on a page
// added by InitTabDlg, is redirected to the card.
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

CTabDlg::~CTabDlg()
{
    // Each page leaves the list before its window is destroyed, so nothing that runs during the
    // destruction finds it there. The window goes before the object, while the object can still
    // handle the window's last messages.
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
    // With id 0, or when a derived class has already attached the control, nothing is subclassed
    // here. The control is attached before the base set-up so that code running there can reach
    // the tabs.
    if (m_nTabCtrlID != 0 && !m_wndTabCtrl.GetSafeHwnd())
        m_wndTabCtrl.SubclassDlgItem(m_nTabCtrlID, this);
    if (!CADODialog::OnInitDialog())
        return FALSE;
    if (m_wndTabCtrl.GetSafeHwnd()) {
        CRect rect;
        m_wndTabCtrl.GetWindowRect(&rect);
        // The starting width from which WidenPages measures the first change.
        m_nTabWidth = rect.Width();
    }
    return TRUE;
}

// Adds one page and takes ownership of it: on failure the page is already deleted and the caller
// must not touch it. Call it once the tab control is attached, in the order the tabs should
// appear.
BOOL CTabDlg::InitTabDlg(CTabPageDlg* page, CInitValidate* validator, CString title, UINT pageId)
{
    if (!page)
        return FALSE;
    // A list page is left out of a card for a new record. This still returns TRUE, but the page
    // was not taken over and the card will not delete it.
    if (page->m_bListPage && m_nDlgMode == TV_MODE_NEW)
        return TRUE;
    // All links are set before Create, because the page's OnInitDialog runs inside it and InitDlg
    // already needs the connection and the record source.
    page->m_pConnection = m_pConnection;
    // A card opened for deleting shows its pages in view mode, so their fields are not edited.
    page->SetMode(static_cast<DWORD>(m_nDlgMode == TV_MODE_DELETE ? TV_MODE_VIEW : m_nDlgMode));
    // Taken before AddTab, so it is the slot the new tab will get: with two tabs present the page
    // gets 2.
    page->m_nPageIndex = m_wndTabCtrl.GetItemCount();
    page->m_pTopCard = m_pTopCard;
    page->m_strTitle = title;
    page->m_pValidate = validator;
    page->m_pOwnerCard = this;
    page->m_pRecordSource = &m_GenData;
    for (UINT message : {WM_SETMODIFIED, static_cast<UINT>(WM_CLOSE), WM_SETSTATUSMSG})
        page->AddMsgRedirect(message, m_hWnd);
    for (UINT command : {ID_TARVO_NEXTTAB, ID_TARVO_PREVTAB, ID_TARVO_SPECIALVIEW})
        page->AddCmdRedirect(command, m_hWnd);
    // A list page keeps ID_TARVO_OPEN for itself; on a record page the command belongs to the
    // card.
    if (!page->m_bListPage)
        page->AddCmdRedirect(ID_TARVO_OPEN, m_hWnd);
    m_arrPages.push_back(page);
    if (!page->Create(page->m_nPageTemplateID, &m_wndTabCtrl)) {
        m_arrPages.pop_back();
        delete page;
        return FALSE;
    }
    page->SetTabPageID(static_cast<int>(pageId));
    // A denied page gets no tab and is hidden, but its window exists and it stays in m_arrPages,
    // so it is still handed to the save and deleted with the card.
    if (std::find(m_arrDeniedPages.begin(), m_arrDeniedPages.end(), pageId) == m_arrDeniedPages.end())
        m_wndTabCtrl.AddTab(page, title.GetString(), pageId);
    else
        page->ShowWindow(SW_HIDE);
    // Set only after Create succeeded, so neither pointer can refer to a page deleted above.
    if (!m_pTopCard->m_pFirstPage)
        m_pTopCard->m_pFirstPage = page;
    m_pTopCard->m_pLastPage = page;
    return TRUE;
}

BOOL CTabDlg::SelectTab(int index)
{
    // A nested card first brings its own tab to the front in the card around it, and so on
    // outwards; otherwise the tab chosen here could be selected yet hidden.
    if (m_pOwnerCard)
        m_pOwnerCard->SelectTab(m_nOwnIndex);
    return m_wndTabCtrl.SelectTab(index, TRUE);
}

int CTabDlg::GetCurSelOfTab()
{
    return m_wndTabCtrl.GetSafeHwnd() ? m_wndTabCtrl.GetCurSel() : -1;
}

BOOL CTabDlg::SetFirstControl(BOOL first)
{
    CWnd* page = m_wndTabCtrl.GetSafeHwnd() ? m_wndTabCtrl.GetTabPage(m_wndTabCtrl.GetCurSel()) : nullptr;
    if (page && page->GetSafeHwnd()) {
        // With no starting control, GetNextDlgTabItem gives the first tab stop, or the last when
        // its second argument is TRUE; hence the negation.
        if (CWnd* control = page->GetNextDlgTabItem(nullptr, !first))
            control->SetFocus();
    }
    return TRUE;
}

BOOL CTabDlg::SelectNextTab(BOOL next, BOOL wrap)
{
    // With one enabled tab or none there is nowhere to go, and wrapping would only land on the
    // same page.
    if (!m_wndTabCtrl.GetSafeHwnd() || m_wndTabCtrl.GetEnabledCount() <= 1)
        return FALSE;
    if (!m_wndTabCtrl.SelectNextTab(next, wrap))
        return FALSE;
    if (CWnd* page = m_wndTabCtrl.GetTabPage(m_wndTabCtrl.GetCurSel()))
        page->SetFocus();
    return TRUE;
}

BOOL CTabDlg::PrepareNextTab(BOOL next, BOOL wrap)
{
    if (!SelectNextTab(next, wrap))
        return FALSE;
    // The direction also picks the control: forwards lands on the first one, backwards on the
    // last.
    SetFirstControl(next);
    return TRUE;
}

// The result tells whether the first attempt succeeded. With keep FALSE a failed attempt is
// repeated with the other flag, but the method still returns FALSE and moves no focus.
BOOL CTabDlg::SelectFirstTab(BOOL fromStart, BOOL keep, BOOL firstControl)
{
    if (!m_wndTabCtrl.GetSafeHwnd())
        return FALSE;
    const int index = m_wndTabCtrl.GetFirstEnabled(fromStart);
    const BOOL selected = m_wndTabCtrl.SelectTab(index, TRUE);
    if (selected) {
        if (CWnd* page = m_wndTabCtrl.GetTabPage(index)) {
            page->SetFocus();
            if (CWnd* control = page->GetNextDlgTabItem(nullptr, !firstControl))
                control->SetFocus();
        }
    } else if (!keep) {
        m_wndTabCtrl.SelectTab(index, FALSE);
    }
    return selected;
}

void CTabDlg::TabSecurity(CADODialog* dialog, DWORD)
{
    // InitTabDlg looks at m_arrDeniedPages only while adding a page, so this has to run before the
    // pages are added.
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
        // Zeroed and one longer than cchTextMax, so the text ends with a null even when a long
        // title is cut.
        TCHAR text[256] = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 255;
        m_wndTabCtrl.GetItem(i, &item);
        tabs.emplace_back(m_wndTabCtrl.GetTabPageID(i), CString(text));
    }
    CMenu popup;
    tv::frame::BuildTabRightsMenu(popup, tabs);
    tv::frame::TabRightsRequest request;
    request.connection = m_pConnection;
    // The request only points at the local menu, so the menu is destroyed after the editor has
    // returned.
    request.menu = &popup;
    GetWindowText(request.caption);
    request.menuId = GetTemplateID();
    request.entityCode = tv::frame::kEntityTabs;
    tv::frame::RunTabRightsEditor(request);
    CADODialog::OnSecurity();
    popup.DestroyMenu();
}

BOOL CTabDlg::UpdateRecord()
{
    // The pages go in the order they were added. The card's own record is passed as a callback,
    // which leaves it to SaveCardPages when to write it.
    std::vector<ICardPage*> pages(m_arrPages.begin(), m_arrPages.end());
    return tv::frame::SaveCardPages(m_pConnection, pages, [this] { return UpdateOwnRecord(); });
}

BOOL CTabDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Both tab commands wrap round at the ends and count as handled even when no other tab could
    // be selected.
    switch (LOWORD(wParam)) {
    case ID_TARVO_PREVTAB:
        SelectNextTab(FALSE, TRUE);
        return TRUE;
    case ID_TARVO_NEXTTAB:
        SelectNextTab(TRUE, TRUE);
        return TRUE;
    default:
        return CADODialog::OnCommand(wParam, lParam);
    }
}

// Passes a change in the tab control's width on to the pages and leaves their height alone. If the
// control grows from 600 to 650, a page 580 wide becomes 630.
void CTabDlg::WidenPages()
{
    if (!m_wndTabCtrl.GetSafeHwnd())
        return;
    CRect rect;
    m_wndTabCtrl.GetWindowRect(&rect);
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
        // MoveWindow expects coordinates relative to the parent, which is the tab control, while
        // GetWindowRect gives screen coordinates.
        m_wndTabCtrl.ScreenToClient(&pageRect);
        window->MoveWindow(pageRect.left, pageRect.top, pageRect.Width() + change, pageRect.Height(), TRUE);
        window->UpdateWindow();
    }
}

LRESULT CTabDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class goes first, so any resizing of the tab control it does is finished before
    // WidenPages measures it.
    const LRESULT result = CADODialog::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        WidenPages();
    return result;
}
