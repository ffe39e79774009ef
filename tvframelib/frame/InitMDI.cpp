// CInitMDI: the record-editing services of form views and property pages.
#include "tvframelib/frame/InitMDI.h"

#include <QtGui/QPixmap>

#include "platform/mfc/Dialog.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/Wnd.h"
#include "platform/rc/Resources.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/RecordPrompts.h"

namespace {

// LoadString cuts a longer string to 255 characters plus the terminator. If the cut falls before
// the newline, the tip part comes back empty.
constexpr int kStatusBufferSize = 256;

// The part of string resource `id` before (status) or after (tip) its first newline.
CString ResourcePart(UINT id, bool tip)
{
    // The zeroed buffer makes an id without a string resource yield an empty text, so both parts
    // are empty.
    TCHAR buffer[kStatusBufferSize] = {};
    LoadString(nullptr, id, buffer, kStatusBufferSize);
    const CString text(buffer);
    const int newline = text.Find(u'\n');
    // A string without a newline is all status text and has no tip. "Save record\nSave" gives the
    // status "Save record" and the tip "Save".
    if (tip)
        return newline >= 0 ? text.Mid(newline + 1) : CString();
    return newline >= 0 ? text.Left(newline) : text;
}

} // namespace

CInitMDI::CInitMDI()
    : m_pConnection(CTVSession::m_ptrConnection)
    , m_strUserName(CTVSession::m_strUserName)
    , m_strUsrEponymia(CTVSession::m_strUsrEponymia)
    , m_strUserGroup(CTVSession::m_strUserGroup)
    , m_nLangID(CTVSession::m_nLangID)
    , m_nAppType(CTVSession::m_nAppType)
    , m_nActiveProg(CTVSession::m_nActiveProg)
{
}

CInitMDI::~CInitMDI()
{
    // A destructor must not let an exception out, so a COM error raised while closing ends here
    // and the rest of the teardown still runs.
    try {
        if (m_pRecordset && m_pRecordset->GetState() != adStateClosed)
            m_pRecordset->Close();
    } catch (const _com_error&) {
        // a broken recordset has nothing left to save
    }
    m_pRecordset = nullptr;
    m_pConnection = nullptr;
    m_commands.Clear();
    if (m_wndGrid.GetSafeHwnd())
        m_wndGrid.DestroyWindow();
    if (m_bSynchroGrid && m_wndSynchroGrid.GetSafeHwnd())
        m_wndSynchroGrid.DestroyWindow();
    // The window goes while the toolbar object is still whole, so its overrides still take part in
    // the destruction. The delete below also covers the case where no bar was made, as deleting
    // null does nothing.
    if (m_pToolBar && m_pToolBar->GetSafeHwnd())
        m_pToolBar->DestroyWindow();
    delete m_pToolBar;
}

// ---- base behaviour of the overridables ------------------------------------------------------

BOOL CInitMDI::ToolbarDropDown(UINT)
{
    return FALSE;
}

BOOL CInitMDI::CtrlLostFocus(CWnd*, BOOL)
{
    return TRUE;
}

void CInitMDI::DlgClose(int) {}
void CInitMDI::ExecuteMode(DWORD) {}
void CInitMDI::RemoveWndAnchor(UINT) {}
void CInitMDI::AddWndAnchor(UINT, UINT, UINT) {}

// The base version writes nothing and reports success, so DoSave treats a Yes answer as saved
// unless a derived class overrides this.
BOOL CInitMDI::UpdateRecord()
{
    return TRUE;
}

BOOL CInitMDI::IsValidSave(UINT)
{
    return TRUE;
}

// Dropping a new record takes the ordinary delete path, so ValidDelete can refuse it too.
BOOL CInitMDI::DeleteNewRecord()
{
    return DeleteRecord();
}

BOOL CInitMDI::ValidDelete()
{
    // Only a dialog that has a window moves its control contents into its members here; any other
    // owner is passed over and the delete goes ahead.
    if (auto* owner = dynamic_cast<CDialog*>(m_pOwnerWnd); owner && owner->GetSafeHwnd())
        owner->UpdateData(TRUE);
    return TRUE;
}

// ---- texts ---------------------------------------------------------------------------------------

CString CInitMDI::GetStatusText(UINT id, CString defaultText)
{
    // For ids 1 to 10 only the string resource counts; the message tables are not consulted.
    if (id >= 1 && id <= 10) {
        const CString status = ResourcePart(id, false);
        return status.IsEmpty() ? defaultText : status;
    }
    // The idle text is returned even when it is empty; defaultText plays no part here.
    if (id == AFX_IDS_IDLEMESSAGE)
        return m_strIdleText;
    const CGenData::MSG_REC own = m_GenData.GetMessageStr(id, CString());
    const CGenData::MSG_REC session = CTVSession::m_GenMsgs.GetMessageStr(id, CString());
    const CString resource = ResourcePart(id, false);
    // The first text that isn't empty wins: the form's own status, its own prompt, the session's
    // status, the session's prompt, then the resource. A form's prompt therefore beats a session
    // status for the same id.
    for (const CString* text : {&own.strStatus, &own.strPrompt, &session.strStatus, &session.strPrompt, &resource}) {
        if (!text->IsEmpty())
            return *text;
    }
    return defaultText;
}

// Unlike GetStatusText, ids outside 1 to 10 have no resource fallback, so the tip is empty when
// neither table has one.
CString CInitMDI::GetTipText(UINT id)
{
    if (id >= 1 && id <= 10)
        return ResourcePart(id, true);
    const CString own = m_GenData.GetMessageStr(id, CString()).strToolTip;
    return own.IsEmpty() ? CTVSession::m_GenMsgs.GetMessageStr(id, CString()).strToolTip : own;
}

CString CInitMDI::GetDlgMode() const
{
    return tv::frame::ModeText(m_nDlgMode);
}

void CInitMDI::SetDefCaption(CString caption)
{
    m_strDefCaption = caption;
    if (m_pToolBar && m_pToolBar->GetSafeHwnd()) {
        CString text;
        text.Format("Γραμμή εργαλείων <%s>", caption.GetString());
        m_pToolBar->SetWindowText(text);
    }
}

void CInitMDI::SetDefMenuBar(BOOL useDefault)
{
    if (!useDefault)
        return;
    m_nMenuID = IDR_TVDEFMENU;
    m_nToolBarID = IDR_TVDEFTOOLBAR;
}

// The former id is returned so that a caller can put it back. The id is shown only while the idle
// text is empty, because UpdateUICmds prefers the text.
UINT CInitMDI::SetIdleMessage(UINT id)
{
    const UINT previous = m_nIdleMsgID;
    m_nIdleMsgID = id;
    return previous;
}

UINT CInitMDI::SetIdleMessage(CString text)
{
    m_strIdleText = text;
    return 0;
}

UINT CInitMDI::GetIdleMessage(CString& text) const
{
    text = m_strIdleText;
    return 0;
}

CString CInitMDI::GetEditText(int id)
{
    CString text;
    if (m_pOwnerWnd) {
        if (CWnd* control = m_pOwnerWnd->GetDlgItem(id))
            control->GetWindowText(text);
    }
    return text;
}

CString CInitMDI::GetField(CString name)
{
    return m_GenData.GetStrField(name, 0);
}

void CInitMDI::FillAndSetEditStyle(int controlId, CString fieldName, BOOL disable)
{
    if (CWnd* control = m_pOwnerWnd ? m_pOwnerWnd->GetDlgItem(controlId) : nullptr)
        tv::frame::FillControl(control, GetField(fieldName), disable);
}

CString CInitMDI::GetProviderError()
{
    if (!m_pConnection)
        return CString();
    m_GenData.SetConnectionPtr(m_pConnection);
    return m_GenData.GetProviderError();
}

CString CInitMDI::GetComError(const _com_error& error)
{
    return m_GenData.GetComError(error);
}

void CInitMDI::ShowComError(const _com_error& error)
{
    tv::frame::ShowError(m_pOwnerWnd, m_GenData, m_pConnection, error);
}

// ---- commands and bars -------------------------------------------------------------------------

BOOL CInitMDI::DisableCommand(UINT id, BOOL disable)
{
    // Each of the two methods hands a FALSE flag to the other with TRUE, so the detour ends after
    // one step.
    if (!disable)
        return EnableCommand(id, TRUE);
    const bool changed = m_commands.Disable(id);
    if (m_pToolBar && m_pToolBar->GetSafeHwnd()) {
        // A command without a toolbar button has a negative index; it is still disabled in the
        // command list.
        const int index = m_pToolBar->CommandToIndex(id);
        if (index >= 0)
            m_pToolBar->SetButtonStyle(index, m_pToolBar->GetButtonStyle(index) | TBBS_DISABLED);
    }
    UpdateUICmds();
    return changed;
}

BOOL CInitMDI::EnableCommand(UINT id, BOOL enable)
{
    if (!enable)
        return DisableCommand(id, TRUE);
    const bool changed = m_commands.Enable(id);
    if (m_pToolBar && m_pToolBar->GetSafeHwnd()) {
        const int index = m_pToolBar->CommandToIndex(id);
        if (index >= 0)
            m_pToolBar->SetButtonStyle(index, m_pToolBar->GetButtonStyle(index) & ~TBBS_DISABLED);
    }
    UpdateUICmds();
    return changed;
}

// Sets the command's forced state and its button directly; unlike EnableCommand it does not call
// UpdateUICmds.
void CInitMDI::SetEnabledCommand(UINT id, BOOL enable)
{
    m_commands.SetForcedEnabled(id, enable);
    if (m_pToolBar && m_pToolBar->GetSafeHwnd()) {
        const int index = m_pToolBar->CommandToIndex(id);
        const UINT style = index >= 0 ? m_pToolBar->GetButtonStyle(index) : 0;
        if (index >= 0)
            m_pToolBar->SetButtonStyle(index, enable ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED));
    }
}

BOOL CInitMDI::CreateAccelerators(UINT id)
{
    // The first table loaded stays for the life of the object; later calls succeed whatever id
    // they pass.
    if (m_hAccel)
        return TRUE;
    if (id == 0)
        return FALSE;
    m_hAccel = LoadAccelerators(AfxFindResourceHandle(MAKEINTRESOURCE(id), nullptr), MAKEINTRESOURCE(id));
    return m_hAccel != nullptr;
}

BOOL CInitMDI::CreateToolBar(UINT id)
{
    // Id 0 means that no toolbar is wanted and counts as success, as does a bar that exists
    // already.
    if (id == 0 || m_pToolBar)
        return TRUE;
    CWnd* frame = m_pOwnerWnd ? m_pOwnerWnd->GetParent() : nullptr;
    if (!frame)
        return FALSE;
    // Until the release below the bar belongs to this pointer, so a failed creation or load frees
    // it and leaves m_pToolBar null for another try.
    auto bar = std::make_unique<CXToolBar>();
    bar->m_bFormBar = TRUE;
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    if (!bar->CreateEx(frame, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR)
        || !bar->LoadToolBar(id, m_nToolBarImageMode))
        return FALSE;
    bar->Initialize();
    bar->SetWindowText(CString("Γραμμή εργαλείων"));
    m_pToolBar = bar.release();
    return TRUE;
}

void CInitMDI::UpdateUICmds()
{
    CWnd* owner = m_pOwnerWnd;
    if (m_pToolBar && m_pToolBar->GetSafeHwnd())
        m_pToolBar->OnUpdateCmdUI(owner, TRUE);
    if (!m_pStatusBarInUse || !m_pStatusBarInUse->GetSafeHwnd() || !owner || !owner->GetSafeHwnd())
        return;
    // Message id 0 tells the receiver that the last parameter is the address of a string object.
    // SendMessage returns only after the text has been handled.
    if (m_strIdleText.IsEmpty())
        owner->SendMessage(WM_SETMESSAGESTRING, m_nIdleMsgID, 0);
    else
        owner->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(&m_strIdleText));
    m_pStatusBarInUse->OnUpdateCmdUI(owner, TRUE);
}

// ---- validation and records --------------------------------------------------------------------------

BOOL CInitMDI::Validate(CString savePrompt, CString deletePrompt)
{
    // TRUE lets the caller go on. The view bit wins over any other mode bit set with it.
    if ((m_nDlgMode & TV_MODE_VIEW) || m_nDlgMode == 0)
        return TRUE;
    if (m_nDlgMode & (TV_MODE_NEW | TV_MODE_MODIFY)) {
        // The focused control runs its focus-loss handling now, though the focus does not move, so
        // that whatever this changes is in place before m_bModified is read.
        if (CWnd* focus = CWnd::GetFocus())
            focus->SendMessage(WM_KILLFOCUS, 0, 0);
        return m_bModified ? DoSave(savePrompt) : TRUE;
    }
    if (m_nDlgMode & TV_MODE_DELETE)
        return DoDelete(deletePrompt);
    return TRUE;
}

BOOL CInitMDI::DoSave(CString prompt)
{
    UINT answer = static_cast<UINT>(tv::frame::AskSave(m_pOwnerWnd, m_nDlgMode, m_bConfirm, prompt));
    // The check sees every answer, No and Cancel included, and its refusal stops the caller before
    // anything is written or deleted.
    if (!IsValidSave(answer))
        return FALSE;
    // A failed update turns into a cancel, so the result is FALSE. No on a new record deletes that
    // record, while No on a modified one just returns TRUE.
    if (answer == IDYES && !UpdateRecord())
        answer = IDCANCEL;
    else if (answer == IDNO && (m_nDlgMode & TV_MODE_NEW) && !DeleteNewRecord())
        return FALSE;
    return answer != IDCANCEL;
}

BOOL CInitMDI::DoDelete(CString prompt)
{
    // A declined delete also returns TRUE, so TRUE does not prove that the record is gone.
    if (!tv::frame::AskDelete(m_pOwnerWnd, m_bConfirm, prompt))
        return TRUE;
    return DeleteRecord();
}

BOOL CInitMDI::DeleteRecord()
{
    if (!ValidDelete())
        return FALSE;
    return tv::frame::DeleteCurrentRecord(m_pConnection, m_pRecordset, m_strRecordSource, m_recordSourceParams,
                                          [this](const _com_error& error) { ShowComError(error); });
}

std::vector<int> CInitMDI::GrownColumnWidths(const std::vector<int>& widths, long extra, BOOL proportional)
{
    std::vector<int> grown = widths;
    // The empty case must leave here, since the last element is accessed below.
    if (extra == 0 || widths.empty())
        return grown;
    if (!proportional) {
        // Here the extra goes to each visible column and hidden ones stay at zero: {100, 0, 50}
        // with 10 gives {110, 0, 60}.
        for (int& width : grown) {
            if (width > 0)
                width += static_cast<int>(extra);
        }
        return grown;
    }
    // The extra is counted once per column, hidden ones included, and shared out by width. {100,
    // 200, 100} with 20 makes total 60 and sum 400, giving {113, 226, 121}. With two or more
    // columns sum + total is a divisor and must not be zero.
    const long long total = extra * static_cast<long long>(widths.size());
    long long sum = 0;
    for (int width : widths)
        sum += width;
    long long others = 0;
    for (size_t i = 0; i + 1 < widths.size(); ++i) {
        grown[i] = static_cast<int>(widths[i] + total * widths[i] / (sum + total));
        others += grown[i];
    }
    // The last column takes what is left, so integer division loses no pixels and the widths add
    // up to sum + total: 460 - 339 = 121 in the example.
    grown.back() = static_cast<int>(sum + total - others);
    return grown;
}
