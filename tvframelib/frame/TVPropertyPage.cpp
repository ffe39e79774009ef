#include "tvframelib/frame/TVPropertyPage.h"

#include "platform/mfc/MsgBox.h"
#include "platform/rc/Resources.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/PageFocus.h"
#include "tvframelib/frame/TVFormView.h"
#include "tvframelib/frame/TVPropertySheet.h"

IMPLEMENT_DYNAMIC(CTVPropertyPageCommon, CPropertyPage)
IMPLEMENT_DYNAMIC(CTVPropertyPage, CTVPropertyPageCommon)

namespace {

bool KeyIsDown(int vk)
{
    return (GetKeyState(vk) & 0x8000) != 0;
}

CString WithoutSeparators(CString picture)
{
    picture.Remove(u',');
    return picture;
}

bool SameWindow(const CWnd* a, const CWnd* b)
{
    return a && b && a->m_hWnd == b->m_hWnd;
}

} // namespace

CTVPropertyPageCommon::CTVPropertyPageCommon(UINT templateId) : CPropertyPage(templateId)
{
    SetOwnerWnd(this);
    m_nPageTemplateID = templateId;
    Init();
}

CTVPropertyPageCommon::~CTVPropertyPageCommon()
{
    if (m_pToolBar == m_pBorrowedToolBar)
        m_pToolBar = nullptr; // the form's toolbar: the form deletes it
}

void CTVPropertyPageCommon::Init()
{
    m_strTableName.Empty();
    m_strPageName.Empty();
    m_bInitialised = FALSE;
    m_bRefusedMove = FALSE;
    m_bCloseAfterLast = FALSE;
    m_pRecordSource = nullptr;
    m_pValidate = nullptr;
    m_pPropertyView = nullptr;
    m_pOwnerFormView = nullptr;
    m_pBackFocusWnd = nullptr;
    m_strPicAxia = CTVSession::m_strPicPrnAxia;
    m_strPicAxiaNoSep = WithoutSeparators(m_strPicAxia);
    m_strPicPosot = CTVSession::m_strPicPrnPosot;
    m_strPicPosotNoSep = WithoutSeparators(m_strPicPosot);
}

BOOL CTVPropertyPageCommon::Create(UINT templateId, CPropertySheet*)
{
    if (templateId != 0)
        m_nPageTemplateID = templateId;
    if (m_pOwnerFormView)
        m_nOpenCmdID = m_pOwnerFormView->m_nOpenCmdID;
    return TRUE;
}

BOOL CTVPropertyPageCommon::SetPageTitle(const CString& title)
{
    m_strTitle = title;
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_strTitle.GetString();
    CInitMDI::SetDefCaption(title);
    return TRUE;
}

CString CTVPropertyPageCommon::GetPageTitle() const
{
    return m_psp.pszTitle ? CString(m_psp.pszTitle) : CString();
}

void CTVPropertyPageCommon::ShowTab()
{
    if (m_pPropertyView && m_pPropertyView->m_wndPropSheet.GetSafeHwnd())
        m_pPropertyView->m_wndPropSheet.SelectTab(m_nPageIndex, FALSE);
}

// ---- initialisation ------------------------------------------------------------------------------------

BOOL CTVPropertyPageCommon::InitDlg()
{
    BeginWaitCursor();
    struct EndWait {
        CCmdTarget* target;
        ~EndWait() { target->EndWaitCursor(); }
    } endWait{this};
    if (!m_pConnection) {
        SendMessage(WM_CLOSE, 0, 0);
        return FALSE;
    }
    m_GenData.SetConnectionPtr(m_pConnection);
    if (!m_pRecordSource)
        m_pRecordSource = &m_GenData;
    SetAutoMenu(FALSE);
    if (InitVariables() && InitControls())
        return TRUE;
    SendMessage(WM_CLOSE, 0, 0);
    AfxMessageBox(CString("Error while initializing ") + m_strPageName + CString("!"), MB_OK);
    return FALSE;
}

BOOL CTVPropertyPageCommon::InitControls()
{
    CString table = m_strTableName;
    table.TrimRight();
    if (m_bInitialised || table.IsEmpty())
        return TRUE;
    m_pValidate = &m_Param;
    return m_GenData.LoadMsgs(CString(), table);
}

BOOL CTVPropertyPageCommon::CheckMode()
{
    if (!m_bInitialised || (m_nDlgMode & 0x0F) == 0 || !m_pRecordSource)
        return FALSE;
    _RecordsetPtr rows = m_pRecordSource->GetRecordsetPtr();
    return rows && (rows->GetState() & adStateOpen) ? TRUE : FALSE;
}

BOOL CTVPropertyPageCommon::RefreshFields()
{
    if (!m_bInitialised || (m_nDlgMode & 0x0F) == 0 || !m_pRecordSource)
        return FALSE;
    _RecordsetPtr rows = m_pRecordSource->GetRecordsetPtr();
    const bool openedHere = !(rows && (rows->GetState() & adStateOpen));
    if (openedHere) {
        const CString sql = m_pOwnerFormView ? m_pOwnerFormView->m_strRecordSource : CString();
        if (sql.IsEmpty() || !m_pRecordSource->ADOOpenRecordset(sql, adOpenKeyset, adUseClient, adCmdText, TRUE))
            return FALSE;
    }
    if (GetSafeHwnd())
        FillFields();
    if (openedHere)
        m_pRecordSource->ADOCloseRecordset();
    // Only the page itself is unmodified now: the card keeps the changes of its other pages.
    CInitMDI::SetModified(FALSE);
    return TRUE;
}

void CTVPropertyPageCommon::OnMsgShowWindow(BOOL show, UINT)
{
    if (!show || m_bInitialised)
        return;
    m_bInitialised = TRUE;
    InitPropertySheet();
    InitVariables();
    InitControls();
    if (m_bListPage)
        return;
    RefreshFields();
    if (CWnd* focus = CWnd::GetFocus())
        focus->SendMessage(WM_SETFOCUS, 0, 0);
}

void CTVPropertyPageCommon::EnableCommands(BOOL enable)
{
    for (UINT command : {ID_TARVO_NEW, ID_TARVO_DELETE, ID_TARVO_DELETEALL}) {
        if (enable)
            EnableCommand(command, TRUE);
        else
            DisableCommand(command, TRUE);
    }
    UpdateUICmds();
}

BOOL CTVPropertyPageCommon::EnableWindow(BOOL enable)
{
    return CWnd::EnableWindow(enable);
}

void CTVPropertyPageCommon::InitAnchors()
{
    CRect client;
    GetClientRect(&client);
    m_anchors.SetReference(CSize(client.Width(), client.Height()));
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        const int id = child->GetDlgCtrlID();
        if (id != 0)
            m_anchors.Add(this, static_cast<UINT>(id), TV_ANCHOR_TOP_LEFT, TV_ANCHOR_TOP_LEFT);
    }
}

void CTVPropertyPageCommon::AddWndAnchor(UINT id, UINT topLeft, UINT bottomRight)
{
    m_anchors.Add(this, id, topLeft, bottomRight);
}

void CTVPropertyPageCommon::RemoveWndAnchor(UINT id)
{
    m_anchors.Remove(id);
}

BOOL CTVPropertyPageCommon::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    InitAnchors();
    // Status texts and toolbar commands of a page use the form's bars.
    if (m_pOwnerFormView) {
        SetStatusBar(&m_pOwnerFormView->GetStatusBar());
        m_pToolBar = m_pBorrowedToolBar = m_pOwnerFormView->GetToolBar();
    }
    return TRUE;
}

// ---- leaving controls ----------------------------------------------------------------------------------

void CTVPropertyPageCommon::SendToHost(UINT command)
{
    SendMessage(WM_COMMAND, command, 0);
}

BOOL CTVPropertyPageCommon::LostFocus(CWnd* control, BOOL forward)
{
    m_bRefusedMove = FALSE;
    switch (tv::frame::LeaveControl(this, control, forward, CInitMDI::m_bClosing, m_pBackFocusWnd != nullptr)) {
    case tv::frame::PageLeave::Allow:
        return TRUE;
    case tv::frame::PageLeave::BackFocus:
        m_pBackFocusWnd->SetFocus();
        return FALSE;
    case tv::frame::PageLeave::PreviousTab:
        SendToHost(ID_TARVO_PREVTAB);
        if (m_pPropertyView)
            m_pPropertyView->SetFirstControl(FALSE);
        return FALSE;
    case tv::frame::PageLeave::Refuse:
        break;
    }
    m_bRefusedMove = TRUE;
    return FALSE;
}

BOOL CTVPropertyPageCommon::AfterLostFocus(CWnd* control, BOOL forward)
{
    m_bRefusedMove = FALSE;
    switch (tv::frame::AfterLeaveControl(this, control, forward, m_bCloseAfterLast)) {
    case tv::frame::PageAfterLeave::Stay:
        return TRUE;
    case tv::frame::PageAfterLeave::Close:
        SendMessage(WM_CLOSE, 0, 0);
        return FALSE;
    case tv::frame::PageAfterLeave::NextTab:
        break;
    }
    SendToHost(ID_TARVO_NEXTTAB);
    if (m_pPropertyView)
        m_pPropertyView->SetFirstControl(TRUE);
    return FALSE;
}

LRESULT CTVPropertyPageCommon::OnCtrlLostFocus(WPARAM wParam, LPARAM lParam)
{
    CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
    const BOOL forward = lParam != 0;
    CWnd* first = GetNextDlgTabItem(nullptr);
    if (SameWindow(control, first) && !forward) {
        CWnd* last = GetNextDlgTabItem(nullptr, TRUE);
        const int id = last ? last->GetDlgCtrlID() : 0;
        if ((id >= IDOK && id <= 7) || id == 9) {
            last->ModifyStyle(0, BS_DEFPUSHBUTTON);
            last->Invalidate();
            return 1;
        }
    }
    return CtrlLostFocus(control, forward);
}

// ---- messages, commands, keys ----------------------------------------------------------------------------

LRESULT CTVPropertyPageCommon::ToOwnerFrame(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* frame = m_pOwnerFormView ? m_pOwnerFormView->GetParentFrame() : nullptr;
    return frame ? frame->SendMessage(message, wParam, lParam) : 0;
}

LRESULT CTVPropertyPageCommon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND target = nullptr;
    if (GetMsgRedirect(message, target) && target != m_hWnd)
        return ::SendMessage(target, message, wParam, lParam);
    switch (message) {
    case WM_ENTERIDLE:
    case WM_SETMESSAGESTRING:
    case WM_SETSTATUSMSG:
    case WM_SETIDLEMESSAGE:
        return ToOwnerFrame(message, wParam, lParam);
    case WM_CTRLLOSTFOCUS:
        return OnCtrlLostFocus(wParam, lParam);
    case WM_SETMODIFIED:
        CInitMDI::SetModified(static_cast<BOOL>(wParam));
        return 0;
    case WM_SIZE: {
        const LRESULT result = CPropertyPage::WindowProc(message, wParam, lParam);
        m_anchors.Arrange(this, CSize(LOWORD(lParam), HIWORD(lParam)));
        return result;
    }
    default:
        break;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

BOOL CTVPropertyPageCommon::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND target = nullptr;
    if (GetCmdRedirect(LOWORD(wParam), target) && target != m_hWnd)
        return static_cast<BOOL>(::SendMessage(target, WM_COMMAND, wParam, lParam));
    if (LOWORD(wParam) == IDOK) {
        OnOK();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CTVPropertyPageCommon::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (Commands().IsDisabled(id))
        return FALSE;
    if (Commands().IsForcedEnabled(id))
        return TRUE;
    return CPropertyPage::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CTVPropertyPageCommon::PreTranslateMessage(MSG* msg)
{
    const UINT key = static_cast<UINT>(msg->wParam);
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool ctrl = KeyIsDown(VK_CONTROL);
    if (keyDown && key == VK_TAB && ctrl && m_pOwnerFormView)
        return m_pOwnerFormView->PreTranslateMessage(msg);
    if (m_hAccel && ::TranslateAccelerator(m_hWnd, m_hAccel, msg))
        return TRUE;
    if (keyDown && key == VK_RETURN) {
        CWnd* last = GetNextDlgTabItem(nullptr, TRUE);
        if (SameWindow(CWnd::GetFocus(), last)) {
            OnOK();
            return TRUE;
        }
    }
    if (keyDown && key == VK_ESCAPE && m_pOwnerFormView)
        return m_pOwnerFormView->PreTranslateMessage(msg);
    if (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) {
        const UINT command = Commands().MatchXtraAccel(KeyIsDown(VK_SHIFT), ctrl, KeyIsDown(VK_MENU), key);
        if (command != 0 && SendMessage(WM_COMMAND, command, 0))
            return TRUE;
    }
    if (keyDown && key == VK_SPACE && ctrl && m_pOwnerFormView) {
        m_pOwnerFormView->PreTranslateMessage(msg);
        return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(msg);
}

// ---- record page ---------------------------------------------------------------------------------------------

CTVPropertyPage::CTVPropertyPage() : CTVPropertyPageCommon(0)
{
    SetAccelID(0);
}

CTVPropertyPage::CTVPropertyPage(UINT templateId, CWnd*) : CTVPropertyPageCommon(templateId)
{
    SetTemplateID(templateId);
    SetAccelID(0);
}

BOOL CTVPropertyPage::EnableWindow(BOOL enable)
{
    if (m_bListPage) {
        EnableCommands(enable);
        return TRUE;
    }
    m_bEnabled = enable;
    return GetSafeHwnd() ? CWnd::EnableWindow(enable) : FALSE;
}

BOOL CTVPropertyPage::OnInitDialog()
{
    CTVPropertyPageCommon::OnInitDialog();
    if (!InitDlg())
        return FALSE;
    CreateAccelerators(m_nAccelID != 0 ? m_nAccelID : IDR_TV_ACCEL_TABS);
    return TRUE;
}

LRESULT CTVPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SHOWWINDOW) {
        OnMsgShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        if (!m_bListPage)
            EnableWindow(m_bEnabled);
    }
    return CTVPropertyPageCommon::WindowProc(message, wParam, lParam);
}
