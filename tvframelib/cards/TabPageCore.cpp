/*
 * Takes a tabbed page from set-up to the moment the user leaves it, asking the derived page for
 * its window, mode, connection and data through virtual hooks. InitDlg hands the connection to the
 * page's data and parameters, then sets up variables and controls. The first show message sets
 * m_bInitialised and, unless the page is a list page, goes on to RefreshFields, which does nothing
 * until that flag is set. When a control is left, helpers in tv::frame decide the outcome, and the
 * code here turns it into focus moves or messages to the page window.
 */
#include "tvframelib/cards/TabPageCore.h"

#include "platform/mfc/MsgBox.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/frame/PageFocus.h"

namespace {

CString WithoutSeparators(CString picture)
{
    picture.Remove(u',');
    return picture;
}

bool IsOpen(CGenData* source)
{
    // A missing source or recordset counts as closed; the state is a bit mask, so it is tested
    // with & rather than compared.
    _RecordsetPtr rows = source ? source->GetRecordsetPtr() : nullptr;
    return rows && (rows->GetState() & adStateOpen);
}

} // namespace

CTabPageCore::CTabPageCore()
{
    InitPageState();
}

void CTabPageCore::InitPageState()
{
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

// ---- set-up -------------------------------------------------------------------------------------------

BOOL CTabPageCore::InitDlg()
{
    CWnd* page = PageWnd();
    page->BeginWaitCursor();
    // Ends the wait cursor on every return path below, including the early one without a
    // connection.
    struct EndWait {
        CWnd* target;
        ~EndWait() { target->EndWaitCursor(); }
    } endWait{page};
    const _ConnectionPtr connection = PageConnection();
    if (!connection) {
        page->SendMessage(WM_CLOSE, 0, 0);
        return FALSE;
    }
    PageData().SetConnectionPtr(connection);
    m_Param.SetConnectionPtr(connection);
    PrepareInitDlg();
    if (!m_pRecordSource)
        m_pRecordSource = &PageData();
    SetPageAutoMenu(FALSE);
    if (InitVariables() && InitDlgControls())
        return TRUE;
    page->SendMessage(WM_CLOSE, 0, 0);
    AfxMessageBox(CString("Error while initializing ") + m_strPageName + CString("!"), MB_OK);
    return FALSE;
}

BOOL CTabPageCore::InitControls()
{
    CString table = PageTable();
    table.TrimRight();
    // OnMsgShowWindow sets m_bInitialised before its control step, so this default opens the table
    // only when called earlier, as from InitDlg.
    if (m_bInitialised || table.IsEmpty())
        return TRUE;
    if (!m_Param.OpenFields(table)) {
        PageWnd()->SendMessage(WM_CLOSE, 0, 0);
        return FALSE;
    }
    m_pValidate = &m_Param;
    return PageData().LoadMsgs(CString(), table);
}

BOOL CTabPageCore::CheckMode()
{
    // Only the low four bits count as a record mode: 0x12 passes, 0x10 does not.
    return m_bInitialised && (PageMode() & 0x0F) != 0 && IsOpen(m_pRecordSource);
}

BOOL CTabPageCore::RefreshFields()
{
    if (!m_bInitialised || (PageMode() & 0x0F) == 0 || !m_pRecordSource)
        return FALSE;
    // Remembers who opened the recordset, so that one already open on entry is left open on
    // return.
    const bool openedHere = !IsOpen(m_pRecordSource);
    if (openedHere) {
        const CString sql = HostRecordSource();
        if (sql.IsEmpty() || !m_pRecordSource->ADOOpenRecordset(sql, adOpenKeyset, adUseClient, adCmdText, TRUE))
            return FALSE;
    }
    if (PageWnd()->GetSafeHwnd())
        FillFields();
    if (openedHere)
        m_pRecordSource->ADOCloseRecordset();
    AfterRefresh();
    return TRUE;
}

void CTabPageCore::OnMsgShowWindow(BOOL show, UINT)
{
    if (!show || m_bInitialised)
        return;
    // Set before the work starts: RefreshFields tests it, and a show message arriving during the
    // hooks must not start the work again.
    m_bInitialised = TRUE;
    BeforeFirstShow();
    InitVariables();
    InitShownControls();
    if (m_bListPage)
        return;
    RefreshFields();
    if (CWnd* focus = CWnd::GetFocus())
        focus->SendMessage(WM_SETFOCUS, 0, 0);
}

void CTabPageCore::EnableCommands(BOOL enable)
{
    for (UINT command : {ID_TARVO_NEW, ID_TARVO_DELETE, ID_TARVO_DELETEALL})
        SetPageCommand(command, enable);
    AfterEnableCommands();
}

// ---- leaving controls ------------------------------------------------------------------------------------

BOOL CTabPageCore::LostFocus(CWnd* control, BOOL forward)
{
    m_bRefusedMove = FALSE;
    CWnd* page = PageWnd();
    switch (tv::frame::LeaveControl(page, control, forward, PageCancelling(), m_pBackFocusWnd != nullptr)) {
    case tv::frame::PageLeave::Allow:
        return TRUE;
    case tv::frame::PageLeave::BackFocus:
        m_pBackFocusWnd->SetFocus();
        return FALSE;
    case tv::frame::PageLeave::PreviousTab:
        // SendMessage returns only after the command is handled, so FocusHostTab then acts on the
        // tab the host has switched to.
        page->SendMessage(WM_COMMAND, ID_TARVO_PREVTAB, 0); // redirected to the host
        FocusHostTab(FALSE);
        return FALSE;
    case tv::frame::PageLeave::Refuse:
        break;
    }
    m_bRefusedMove = TRUE;
    return FALSE;
}

BOOL CTabPageCore::AfterLostFocus(CWnd* control, BOOL forward)
{
    m_bRefusedMove = FALSE;
    CWnd* page = PageWnd();
    switch (tv::frame::AfterLeaveControl(page, control, forward, m_bCloseAfterLast)) {
    case tv::frame::PageAfterLeave::Stay:
        return TRUE;
    case tv::frame::PageAfterLeave::Close:
        page->SendMessage(WM_CLOSE, 0, 0);
        return FALSE;
    case tv::frame::PageAfterLeave::NextTab:
        break;
    }
    page->SendMessage(WM_COMMAND, ID_TARVO_NEXTTAB, 0);
    FocusHostTab(TRUE);
    return FALSE;
}
