/*
 * Copies field descriptions from the session's shared catalogue into data-entry controls.
 * OpenFields loads a table's fields and messages and makes it the current table; the dictionary
 * set-ups then look their field up with GetFieldInfo and pass its texts and names to the control.
 * GetFieldInfo prefers a table recorded with SetColTable, yet the control is still given the
 * current table's name. The catalogue belongs to the session, so closing here only clears this
 * object's flag.
 */
#include "tvframelib/params/Param.h"

#include "tvframelib/controls/XCheck.h"
#include "tvframelib/controls/XComboBox.h"
#include "tvframelib/controls/XDateTimeCtrl.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XTabCtrl.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/GenMsg.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/MDIDialog.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/Exception.h"

namespace {

constexpr const char* kGeneralGroup = "GENERAL";
constexpr const char* kConfirmQuestion = "Είναι σωστά τα δοσμένα στοιχεία;";
constexpr const char* kConfirmStatus = "Εισάγετε Ναι Οχι";
// Latin and Greek N and O, in both cases.
constexpr const char* kYesNoChars = "NOΝΟnoνο";

} // namespace

std::vector<CString> SplitFieldList(CString list)
{
    list.Remove(u'\'');
    std::vector<CString> names;
    int start = 0;
    // For "A, B" (length 4) the first comma is at 1, giving "A" and start 2; with no further comma
    // the end, 4, is used, giving "B" and start 5, which ends the loop. An empty list makes one
    // pass and adds nothing.
    while (start <= list.GetLength()) {
        int comma = list.Find(u',', start);
        if (comma < 0)
            comma = list.GetLength();
        CString name = list.Mid(start, comma - start);
        name.Trim();
        if (!name.IsEmpty())
            names.push_back(name);
        start = comma + 1;
    }
    return names;
}

CParam::CParam() = default;

CParam::~CParam()
{
    if (m_bFieldsOpen)
        CloseFields();
    m_mapColTables.RemoveAll();
    m_lstSelected.RemoveAll();
    m_mapColWidths.RemoveAll();
    m_mapColMasks.RemoveAll();
    m_mapColPictures.RemoveAll();
    m_pConnection = nullptr;
}

// ---- dictionary access ----------------------------------------------------------------------------

BOOL CParam::OpenFields(CString table)
{
    table.TrimRight();
    if (table.IsEmpty())
        return FALSE;
    // Tested after the blank name, so a blank name answers FALSE even while a dictionary is open.
    if (m_bFieldsOpen)
        return TRUE;
    CTVSession::m_GenMsgs.LoadFieldTable(table);
    CTVSession::m_GenMsgs.LoadMsgTable(table);
    SetTblName(table);
    m_bFieldsOpen = TRUE;
    return TRUE;
}

BOOL CParam::CloseFields()
{
    // The table name is kept, and GetFieldInfo does not look at this flag, so fields can still be
    // looked up after a close.
    m_bFieldsOpen = FALSE;
    return TRUE;
}

void CParam::SetColTable(const CString& field, const CString& table)
{
    // SetAt replaces an earlier entry, so the last table recorded for a field counts.
    m_mapColTables.SetAt(field, table);
}

CParam::FLDINFO CParam::GetFieldInfo(const CString& field)
{
    CString table;
    // The current table is used only when the field has no entry at all; a field recorded with a
    // blank table gets the empty record.
    if (!m_mapColTables.Lookup(field, table))
        table = m_strTable;
    table.TrimRight();
    if (table.IsEmpty())
        return FLDINFO();
    return CTVSession::m_GenMsgs.GetFieldInfo(field, table);
}

CParam::TBLINFO CParam::GetTableInfo(CString table)
{
    table.TrimRight();
    if (table.IsEmpty())
        return TBLINFO();
    return CTVSession::m_GenMsgs.GetTableInfo(table);
}

void CParam::ZeroFLDINFO(FLDINFO& info)
{
    info = FLDINFO();
}

void CParam::ZeroTBLINFO(TBLINFO& info)
{
    info = TBLINFO();
}

void CParam::SetConnectionPtr(_ConnectionPtr connection)
{
    m_pConnection = connection;
    // The data object must follow every change of connection, or its queries and those bound to
    // m_pConnection would run on different ones.
    m_Data.SetConnectionPtr(connection);
}

CString CParam::GetTableMsgPrompt(const CString& table, const CString& defaultText, int number)
{
    // A local data object keeps this query's recordset apart from whatever m_Data holds.
    CGenData data;
    if (!tv::params::OpenBound(data, m_pConnection,
                               CString("SELECT Prompt FROM dbo.zMESSAGES_APP WHERE LangID = ? AND TABLENAME = ? AND MsgID = ?"),
                               {_variant_t(CTVSession::m_nLangID), _variant_t(table), _variant_t(number)}))
        return defaultText;
    CString prompt;
    if (!data.IsRecSetEmpty() && !data.ADOIsEOF())
        prompt = data.GetStrField(CString("Prompt"));
    data.ADOCloseRecordset();
    prompt.TrimRight();
    return prompt.IsEmpty() ? defaultText : prompt;
}

// ---- control set-ups ------------------------------------------------------------------------------

template <class Control>
void CParam::InitFromField(Control* control, const CString& field, UINT labelId, UINT statusBarId)
{
    // Control types need no common base here, only these setters and members by name. Mask and
    // text limit are left out, since they apply to text edits.
    const FLDINFO info = GetFieldInfo(field);
    control->SetLabelID(labelId);
    control->SetMessageID(static_cast<UINT>(info.nMsgID));
    control->SetMessageStr(info.strStatus);
    control->SetStatusBarID(statusBarId);
    control->m_strTipText = info.strToolTip;
    control->m_strFieldName = field;
    control->m_strTableName = m_strTable;
}

BOOL CParam::InitTextBox(CXEdit* edit, const CString& field, UINT labelId, UINT statusBarId, CWnd* /*parent*/,
                         const CString& defaultPicture)
{
    if (!edit)
        return TRUE;
    const FLDINFO info = GetFieldInfo(field);
    edit->SetLabelID(labelId);
    CString mask = info.strEdtPicture;
    mask.Trim();
    // A picture of blanks only counts as none: "  " with the default "@D" gives "@D".
    edit->SetMask(mask.IsEmpty() ? defaultPicture : mask);
    // A negative length is raised to 0 before the cast; -1 would otherwise become 4294967295.
    edit->SetLimitText(static_cast<UINT>(std::max(0, info.nFldLen)));
    edit->SetMessageID(static_cast<UINT>(info.nMsgID));
    edit->SetMessageStr(info.strStatus);
    edit->m_strTipText = info.strToolTip;
    edit->m_strFieldName = field;
    edit->m_strTableName = m_strTable;
    edit->SetStatusBarID(statusBarId);
    return TRUE;
}

BOOL CParam::InitTextBox2(CXEdit* edit, const CString& status, const CString& tip, UINT limit, UINT statusBarId,
                          UINT messageId, const CString& mask)
{
    if (!edit)
        return TRUE;
    CString trimmed = mask;
    trimmed.Trim();
    edit->SetMask(trimmed);
    edit->SetLimitText(limit);
    edit->SetMessageID(messageId);
    edit->SetMessageStr(status);
    edit->m_strTipText = tip;
    // Emptied so that the names from an earlier dictionary set-up do not stay on an edit that now
    // has no field.
    edit->m_strFieldName.Empty();
    edit->m_strTableName.Empty();
    edit->SetStatusBarID(statusBarId);
    return TRUE;
}

BOOL CParam::InitCheckBox(CXCheck* check, const CString& field, UINT labelId, UINT statusBarId, CWnd* /*parent*/)
{
    if (check)
        InitFromField(check, field, labelId, statusBarId);
    return TRUE;
}

BOOL CParam::InitComboBox(CXComboBox* combo, const CString& field, UINT labelId, UINT statusBarId, int initialSel)
{
    if (!combo)
        return TRUE;
    InitFromField(combo, field, labelId, statusBarId);
    // This selects among the entries the combo already holds; a caller that fills or resets it
    // afterwards has to select again.
    combo->SetCurSel(initialSel);
    return TRUE;
}

BOOL CParam::InitListBox(CXListBox* list, const CString& field, UINT labelId, UINT statusBarId)
{
    if (list)
        InitFromField(list, field, labelId, statusBarId);
    return TRUE;
}

BOOL CParam::InitColorPicker(CColourPicker* picker, const CString& field, UINT labelId, UINT statusBarId)
{
    if (!picker)
        return TRUE;
    InitFromField(picker, field, labelId, statusBarId);
    picker->EnableAutomaticButton(CString("Automatic"), RGB(0xFF, 0x00, 0xFF), TRUE);
    picker->EnableOtherButton(CString("Other"), FALSE, TRUE);
    picker->SetColor(RGB(0xFF, 0xFF, 0xFF));
    picker->SetColumnsNumber(10);
    return TRUE;
}

BOOL CParam::InitDateTime(CXDateTimeCtrl* control, const CString& field, UINT labelId, UINT statusBarId,
                          const SYSTEMTIME* time)
{
    if (!control)
        return TRUE;
    const FLDINFO info = GetFieldInfo(field);
    control->SetLabelID(labelId);
    control->SetMessageStr(info.strStatus);
    control->SetStatusBarID(statusBarId);
    // With a null time the control keeps its present value.
    if (time)
        control->SetTime(time);
    control->m_strTipText = info.strToolTip;
    control->m_strFieldName = field;
    control->m_strTableName = m_strTable;
    return TRUE;
}

BOOL CParam::InitDateTime(CXDateTimeCtrl* control, const CString& field, UINT labelId, UINT statusBarId,
                          const CString& date)
{
    SYSTEMTIME time{};
    // "20240315" gives year 2024, month 3 and day 15. The day is taken from the right end, so the
    // text must have exactly eight characters; a part that is not a number becomes 0.
    time.wYear = static_cast<WORD>(date.Left(4).qt().toInt());
    time.wMonth = static_cast<WORD>(date.Mid(4, 2).qt().toInt());
    time.wDay = static_cast<WORD>(date.Right(2).qt().toInt());
    return InitDateTime(control, field, labelId, statusBarId, &time);
}

BOOL CParam::InitConfirmCtrl(CXEdit* edit, UINT labelId, UINT statusBarId, CWnd* owner)
{
    if (!edit)
        return TRUE;
    edit->SetLabelID(labelId);
    const CString question = CTVSession::m_GenMsgs.GetMessageStr(1, CString(kConfirmQuestion), CString(kGeneralGroup)).strPrompt;
    CWnd* labelsOwner = owner ? owner : edit->GetParent();
    // The question is written only when the owner is a CMDIDialog; under another kind of window
    // the label keeps its own text.
    if (auto* dialog = dynamic_cast<CMDIDialog*>(labelsOwner))
        dialog->SetControlText(static_cast<int>(labelId), question, TRUE);
    edit->SetMessageStr(CTVSession::m_GenMsgs.GetMessageStr(61, CString(kConfirmStatus), CString(kGeneralGroup)).strPrompt);
    edit->SetStatusBarID(statusBarId);
    edit->SetMask("@!A");
    // The filter and the valid characters share one constant and must stay in step, so that both
    // Latin and Greek letters are accepted.
    edit->SetFilter(kYesNoChars, 0, CString());
    edit->m_strValidChars = CString(kYesNoChars);
    edit->m_bEnterNext = TRUE;
    edit->m_strFieldName.Empty();
    edit->m_strTableName.Empty();
    return TRUE;
}

// ---- results ----------------------------------------------------------------------------------------

CString CParam::GetSelect(int n)
{
    // Answered before the list is looked at, so 0 returns m_strSelected even when the list is
    // empty, and entry 0 of the list is not reached through this method.
    if (n == 0)
        return m_strSelected;
    if (m_lstSelected.IsEmpty())
        return CString();
    // With three entries, 1 and 2 are valid while 3 and -1 throw; on an empty list the test above
    // has already answered with an empty text. The check must precede FindIndex, whose null
    // position GetAt cannot take.
    if (n < 0 || n >= static_cast<int>(m_lstSelected.GetCount()))
        AfxThrowInvalidArgException();
    return m_lstSelected.GetAt(m_lstSelected.FindIndex(n));
}
