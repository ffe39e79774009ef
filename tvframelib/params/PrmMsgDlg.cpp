/*
 * Loads, checks and stores one row of dbo.ZMESSAGES_APP. OnInitDialog copies the row's key from
 * the calling list into m_strOpenLang, m_strOpenTable and m_strOpenMsgID; loading, updating and
 * deleting find the row by those three values, not by what the edits hold now. CheckKodikos tests
 * the number when its edit loses focus and again before a store. The table kEdits ties each edit
 * to its control, label and column, so binding, labelling and loading are loops over it.
 */
#include "tvframelib/params/PrmMsgDlg.h"

#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/MenuRights.h"
#include "tvframelib/lists/GLListCtrl.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/Params2Resource.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/MsgBox.h"

IMPLEMENT_DYNAMIC(CPrmMsgDlg, CADODialog)

namespace {

// The edits in the order of the catalogue's columns, with their labels and dictionary fields.
struct MsgEdit {
    UINT id;
    UINT label;
    const char* field;    // dictionary field of label and mask
    const char* column;   // column of dbo.ZMESSAGES_APP
};
// The position here is also the index into m_edits, so both must keep the same six entries. The
// group edit takes its label and mask from the dictionary field TABLENAME but its content from the
// column MSGGROUP.
constexpr MsgEdit kEdits[] = {
    {IDC_MSG_ID, IDC_MSG_ID_LBL, "MSGID", "MsgID"},
    {IDC_MSG_GROUP, IDC_MSG_GROUP_LBL, "TABLENAME", "MSGGROUP"},
    {IDC_MSG_PROMPT, IDC_MSG_PROMPT_LBL, "PROMPT", "Prompt"},
    {IDC_MSG_LABEL, IDC_MSG_LABEL_LBL, "LABEL", "LABEL"},
    {IDC_MSG_TOOLTIP, IDC_MSG_TOOLTIP_LBL, "TOOLTIP", "ToolTip"},
    {IDC_MSG_DEFINE, IDC_MSG_DEFINE_LBL, "DEFINE", "DEFINE"},
};
constexpr const char* kRefused = "Δεν έχετε δικαίωμα αλλαγής του λεξικού δεδομένων.";

} // namespace

BOOL MayEditDictionary(const CString& group)
{
    return tv::frame::CMenuRights::IsExemptGroup(group);
}

BOOL OpensForDictionaryEditor(CDialog* dialog)
{
    if (MayEditDictionary(CTVSession::m_strUserGroup))
        return TRUE;
    AfxMessageBox(CString(kRefused), MB_OK | MB_ICONSTOP);
    // EndDialog only marks the dialog as ended, so a caller inside OnInitDialog must also return
    // at once, as CPrmMsgDlg does.
    dialog->EndDialog(IDCANCEL);
    return FALSE;
}

CPrmMsgDlg::CPrmMsgDlg(CWnd* parent) : CADODialog(IDD_PRM_MSG_DLG, parent) {}

CPrmMsgDlg::~CPrmMsgDlg() = default;

void CPrmMsgDlg::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    for (size_t i = 0; i < std::size(kEdits); ++i) {
        if (!m_edits[i].GetSafeHwnd() && !m_edits[i].SubclassDlgItem(kEdits[i].id, this))
            dx->Fail();
    }
}

BOOL CPrmMsgDlg::OnInitDialog()
{
    CADODialog::OnInitDialog();
    if (!OpensForDictionaryEditor(this))
        return FALSE;
    auto* list = m_obList.IsEmpty() ? nullptr : dynamic_cast<CGLListCtrl*>(m_obList.GetHead());
    if (!list) {
        EndDialog(IDCANCEL);   // the card names no message without the list it was opened from
        return FALSE;
    }
    SetAutoMenu(FALSE);
    SetIdleMessage(0u);
    CreateStatusBar(2);
    m_GenData.SetConnectionPtr(m_pConnection);
    m_strOpenLang = list->GetCurCell(0);
    // A new message has no key yet: mode 1 takes only the language from the list, and the opening
    // number and table stay empty.
    if (m_nDlgMode != 1) {
        m_strOpenTable = list->GetCurCell(1);
        m_strOpenMsgID = list->GetCurCell(2);
    }
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);

    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.OpenFields(CString("zMessages_App"));
    for (size_t i = 0; i < std::size(kEdits); ++i) {
        param.InitTextBox(&m_edits[i], CString(kEdits[i].field), kEdits[i].label, AFX_IDW_STATUS_BAR, this);
        const CString label = param.GetFieldInfo(CString(kEdits[i].field)).strLabel;
        if (!label.IsEmpty())
            SetControlText(static_cast<int>(kEdits[i].label), label, TRUE);
    }
    param.CloseFields();
    FillFields();
    return TRUE;
}

BOOL CPrmMsgDlg::FillFields()
{
    // Modes other than 1, 2, 4 and 8 are refused. Mode 1 succeeds without a query and leaves the
    // edits as they are; mode 4, for example, goes on to read the row.
    if (m_nDlgMode != 1 && m_nDlgMode != 2 && m_nDlgMode != 4 && m_nDlgMode != 8)
        return FALSE;
    if (m_nDlgMode == 1)
        return TRUE;
    CGenData row;
    if (!tv::params::OpenBound(row, m_pConnection,
                               CString("SELECT * FROM dbo.ZMESSAGES_APP WHERE LangID = ? AND MsgID = ? AND TABLENAME = ?"),
                               {_variant_t(m_strOpenLang.qt().toLong()), _variant_t(m_strOpenMsgID.qt().toLong()), _variant_t(m_strOpenTable)}))
        return FALSE;
    if (!row.IsRecSetEmpty() && !row.ADOIsEOF()) {
        for (size_t i = 0; i < std::size(kEdits); ++i)
            m_edits[i].SetWindowText(row.GetStrField(CString(kEdits[i].column)));
    }
    row.ADOCloseRecordset();
    return TRUE;
}

BOOL CPrmMsgDlg::CheckKodikos()
{
    CString number = GetEditText(IDC_MSG_ID);
    number.Trim();
    if (!tv::params::CodeIsGiven(number))
        return FALSE;
    // An unchanged number skips the query, which would count the message's own row as a use of it.
    // In mode 1 the opening number is empty and the entered one is not, so a new number goes on to
    // the lookup.
    if (number == m_strOpenMsgID)
        return TRUE;
    SetModified(TRUE);
    return tv::params::CodeIsFree(m_pConnection,
                                  CString("SELECT COUNT(*) AS N FROM dbo.ZMESSAGES_APP WHERE LangID = ? AND MsgID = ? AND TABLENAME = ?"),
                                  {_variant_t(m_strOpenLang.qt().toLong()), _variant_t(number.qt().toLong()), _variant_t(GetEditText(IDC_MSG_GROUP))});
}

BOOL CPrmMsgDlg::CtrlLostFocus(CWnd* control, BOOL)
{
    if (m_bClosing || !control || control->GetDlgCtrlID() != IDC_MSG_ID)
        return TRUE;
    return CheckKodikos();
}

BOOL CPrmMsgDlg::UpdateRecord()
{
    if (!CheckKodikos())
        return FALSE;
    // The order must follow the question marks of both statements: these seven values come first
    // in each, then TABLENAME as the eighth for the insert, or the three parts of the opening key
    // as eighth to tenth for the update.
    const std::vector<_variant_t> texts{_variant_t(static_cast<long>(CTVSession::m_nLangID)),
                                        _variant_t(GetEditText(IDC_MSG_ID).qt().toLong()),
                                        _variant_t(GetEditText(IDC_MSG_GROUP)),
                                        _variant_t(GetEditText(IDC_MSG_PROMPT)),
                                        _variant_t(GetEditText(IDC_MSG_LABEL)),
                                        _variant_t(GetEditText(IDC_MSG_TOOLTIP)),
                                        _variant_t(GetEditText(IDC_MSG_DEFINE))};
    if (m_nDlgMode == 1) {
        // A new message's TABLENAME (its key part) is the group entered.
        std::vector<_variant_t> values = texts;
        values.push_back(_variant_t(GetEditText(IDC_MSG_GROUP)));
        return tv::params::ExecBound(m_pConnection,
                                     CString("INSERT INTO dbo.ZMESSAGES_APP (LangID, MsgID, MSGGROUP, Prompt, LABEL, ToolTip, DEFINE, "
                                             "TABLENAME) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                     values);
    }
    std::vector<_variant_t> values = texts;
    values.push_back(_variant_t(m_strOpenLang.qt().toLong()));
    values.push_back(_variant_t(m_strOpenMsgID.qt().toLong()));
    values.push_back(_variant_t(m_strOpenTable));
    long changed = 0;
    // An UPDATE that matches no row is no error for the database, so the row count decides: if the
    // message was deleted meanwhile, changed is 0 and the result is FALSE. TABLENAME is not in the
    // SET list, so a new group changes MSGGROUP and leaves that key part.
    return tv::params::ExecBound(m_pConnection,
                                 CString("UPDATE dbo.ZMESSAGES_APP SET LangID = ?, MsgID = ?, MSGGROUP = ?, Prompt = ?, LABEL = ?, "
                                         "ToolTip = ?, DEFINE = ? WHERE LangID = ? AND MsgID = ? AND TABLENAME = ?"),
                                 values, &changed) &&
           changed > 0;
}

BOOL CPrmMsgDlg::DeleteRecord()
{
    return tv::params::ExecBound(m_pConnection, CString("DELETE FROM dbo.ZMESSAGES_APP WHERE LangID = ? AND MsgID = ? AND TABLENAME = ?"),
                                 {_variant_t(m_strOpenLang.qt().toLong()), _variant_t(m_strOpenMsgID.qt().toLong()), _variant_t(m_strOpenTable)});
}
