// Mode texts and the save and delete questions of record dialogs and forms.
#include "tvframelib/frame/RecordPrompts.h"

#include "platform/mfc/MsgBox.h"
#include "platform/mfc/Wnd.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameIds.h"

namespace tv::frame {

namespace {

CString GeneralPrompt(UINT number, const char* defaultText)
{
    return CTVSession::m_GenMsgs.GetMessageStr(number, CString(defaultText)).strPrompt;
}

// A null owner, or one whose window does not exist, cannot own the box, so the application-wide
// message box is used instead.
int Ask(CWnd* owner, const CString& text, UINT type)
{
    if (owner && owner->GetSafeHwnd())
        return owner->MessageBox(text, CString(), type);
    return AfxMessageBox(text, type);
}

} // namespace

CString ModeText(int mode)
{
    // Modes are compared as whole values, not as bits: 5 (1 and 4 together) gets the empty text.
    switch (mode) {
    case TV_MODE_NEW: return GeneralPrompt(91, "Νέα Εγγραφή");
    case TV_MODE_DELETE: return GeneralPrompt(95, "Διαγραφή");
    case TV_MODE_MODIFY: return GeneralPrompt(93, "Τροποποίηση");
    case TV_MODE_VIEW: return GeneralPrompt(97, "Παρουσίαση");
    default: return CString();
    }
}

int AskSave(CWnd* owner, int mode, BOOL confirm, CString prompt)
{
    // Answering IDYES rather than a neutral value lets callers treat a skipped question like a
    // confirmed one.
    if (!confirm)
        return IDYES;
    MessageBeep(MB_ICONQUESTION);
    // A prompt given by the caller wins over both defaults; the mode matters only when it is
    // empty.
    if (prompt.IsEmpty() && mode == TV_MODE_MODIFY)
        prompt = GeneralPrompt(7, "Να γίνει καταχώρηση των τροποποιήσεων;");
    else if (prompt.IsEmpty() && mode == TV_MODE_NEW)
        prompt = GeneralPrompt(8, "Να γίνει καταχώρηση της εγγραφής;");
    return Ask(owner, prompt, MB_YESNOCANCEL | MB_ICONQUESTION);
}

BOOL AskDelete(CWnd* owner, BOOL confirm, CString prompt)
{
    if (!confirm)
        return TRUE;
    MessageBeep(MB_ICONQUESTION);
    if (prompt.IsEmpty())
        prompt = GeneralPrompt(3, "ΠΡΟΣΟΧΗ!!!\nΕίστε βέβαιος για την διαγραφή ;");
    return Ask(owner, prompt, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void FillControl(CWnd* control, const CString& text, BOOL disable)
{
    if (!control || !control->GetSafeHwnd())
        return;
    control->SetWindowText(text);
    // A clear `disable` leaves the enabled state as it was; it does not enable a disabled control.
    if (!disable)
        return;
    control->ModifyStyle(0, WS_DISABLED);
    control->EnableWindow(FALSE);
    control->RedrawWindow();
}

CString ErrorText(CGenData& data, const _ConnectionPtr& connection, const _com_error& error)
{
    CString text;
    // GetProviderError takes no argument, so `data` has to be pointed at this connection first. It
    // stays pointed there after the call.
    if (connection) {
        data.SetConnectionPtr(connection);
        text = data.GetProviderError();
    }
    // The COM error is the fallback, used without a connection or when the provider reported
    // nothing.
    return text.IsEmpty() ? data.GetComError(error) : text;
}

void ShowError(CWnd* owner, CGenData& data, const _ConnectionPtr& connection, const _com_error& error)
{
    const CString text = ErrorText(data, connection, error);
    if (!text.IsEmpty())
        Ask(owner, text, MB_OK);
}

namespace {

void OpenForEditing(const _ConnectionPtr& connection, _RecordsetPtr& rows, const CString& source,
                    const std::vector<_variant_t>& params)
{
    if (!rows)
        rows.CreateInstance();
    // ADO refuses to open a recordset that is already open, so rows the caller reuses are closed
    // first.
    if (rows->GetState() != adStateClosed)
        rows->Close();
    if (params.empty()) {
        rows->Open(_variant_t(source), connection, adOpenDynamic, adLockOptimistic, adCmdText);
        return;
    }
    // Values can only be bound through a command object. The command carries the connection
    // itself, which is why the Open below passes none.
    _CommandPtr command;
    command.CreateInstance();
    command->PutRefActiveConnection(connection);
    command->PutCommandText(_bstr_t(source));
    command->PutCommandType(adCmdText);
    // The parameters have no names and are matched by position: the first value goes to the first
    // '?' marker, the second to the second.
    for (const _variant_t& value : params)
        command->GetParameters()->Append(command->CreateParameter(_bstr_t(""), adVariant, adParamInput, 0, value));
    rows->Open(command, adOpenDynamic, adLockOptimistic);
}

} // namespace

BOOL DeleteCurrentRecord(const _ConnectionPtr& connection, _RecordsetPtr& rows, const CString& source,
                         const std::vector<_variant_t>& params, const std::function<void(const _com_error&)>& onError)
{
    // Trim changes the string in place, so the blank test works on a copy and `source` is opened
    // exactly as given.
    CString text = source;
    if (!connection || text.Trim().IsEmpty())
        return FALSE;
    try {
        OpenForEditing(connection, rows, source, params);
    } catch (const _com_error& error) {
        onError(error);
        return FALSE;
    }
    BOOL deleted = FALSE;
    // Opening, deleting and closing have separate handlers: a failed open ends the call, a failed
    // delete still reaches the close, and a failed close does not alter the answer.
    try {
        // Without a current record nothing is deleted, and the answer says so.
        if (!rows->GetBOF() && !rows->GetEOF()) {
            // Only the row the recordset stands on after opening goes; if the source matches three
            // rows, two remain. `deleted` is set after Update, so an error in either call leaves
            // it FALSE.
            rows->Delete(adAffectCurrent);
            rows->Update();
            deleted = TRUE;
        }
    } catch (const _com_error& error) {
        // Reported before CancelUpdate, because a further ADO failure could replace the provider
        // errors that the handler may want to read from the connection.
        onError(error);
        try {
            rows->CancelUpdate();
        } catch (const _com_error&) {
            // nothing pending to cancel
        }
    }
    try {
        if (rows->GetState() != adStateClosed)
            rows->Close();
    } catch (const _com_error&) {
        // the delete's outcome is already known
    }
    return deleted;
}

} // namespace tv::frame
