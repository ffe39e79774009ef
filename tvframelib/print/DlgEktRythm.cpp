// The printer-definition editor.
#include "tvframelib/print/DlgEktRythm.h"

#include "platform/mfc/MsgBox.h"
#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/ParamsQuery.h"
#include "tvframelib/print/PrinterFields.h"
#include "tvframelib/print/PrinterResource.h"
#include "tvframelib/print/PrinterTemplates.h"
#include "tvframelib/print/PrtSetup.h"

#include <algorithm>

// Edits one PRTSETUP row in a modal dialog. The caller sets connection, mode, code and caption;
// OnInitDialog then binds the edits, labels them from the dictionary and, except for a new row,
// has FillFields load the row. The sequence table drives the rest: its order pairs each column
// with an edit and builds both the SQL text and its parameters. Sequences pass through StrToAsc on
// their way to the screen and through AscToStr on their way back. UpdateRecord reports success
// only when the database counts an affected row.
IMPLEMENT_DYNAMIC(CDlgEktRythm, CADODialog)

namespace {

constexpr const char* kTable = "PRTSETUP";

} // namespace

const std::array<CDlgEktRythm::SequenceField, 32>& CDlgEktRythm::SequenceFields()
{
    // Entry i belongs to m_edSequences[i], and UpdateRecord walks the table once for the column
    // names and once for the values, so a reordering moves both together. The count is fixed in
    // three places that must agree: here, in the return type and in m_edSequences.
    static const std::array<SequenceField, 32> fields = {{
        {"NLQ_ON", IDC_RYTHM_NLQ_ON},     {"NLQ_OFF", IDC_RYTHM_NLQ_OFF},     {"EMP_ON", IDC_RYTHM_EMP_ON},     {"EMP_OFF", IDC_RYTHM_EMP_OFF},
        {"DUB_ON", IDC_RYTHM_DUB_ON},     {"DUB_OFF", IDC_RYTHM_DUB_OFF},     {"ELI_ON", IDC_RYTHM_ELI_ON},     {"ELI_OFF", IDC_RYTHM_ELI_OFF},
        {"COM_ON", IDC_RYTHM_COM_ON},     {"COM_OFF", IDC_RYTHM_COM_OFF},     {"EXP_ON", IDC_RYTHM_EXP_ON},     {"EXP_OFF", IDC_RYTHM_EXP_OFF},
        {"UND_ON", IDC_RYTHM_UND_ON},     {"UND_OFF", IDC_RYTHM_UND_OFF},     {"ITA_ON", IDC_RYTHM_ITA_ON},     {"ITA_OFF", IDC_RYTHM_ITA_OFF},
        {"LIN18_ON", IDC_RYTHM_LIN18_ON}, {"LIN18_OFF", IDC_RYTHM_LIN18_OFF}, {"OCRA_ON", IDC_RYTHM_OCRA_ON},   {"OCRA_OFF", IDC_RYTHM_OCRA_OFF},
        {"BAC_LIN", IDC_RYTHM_BAC_LIN},   {"FWD_LIN", IDC_RYTHM_FWD_LIN},     {"PAG_LEN", IDC_RYTHM_PAG_LEN},   {"LIN_SPA", IDC_RYTHM_LIN_SPA},
        {"FOR_FEE", IDC_RYTHM_FOR_FEE},   {"TOP_MAR", IDC_RYTHM_TOP_MAR},     {"BOT_MAR", IDC_RYTHM_BOT_MAR},   {"LEF_MAR", IDC_RYTHM_LEF_MAR},
        {"RIG_MAR", IDC_RYTHM_RIG_MAR},   {"CLE_MAR", IDC_RYTHM_CLE_MAR},     {"SETUP", IDC_RYTHM_SETUP},       {"RESET_FLAG", IDC_RYTHM_RESET_FLAG},
    }};
    return fields;
}

CDlgEktRythm::CDlgEktRythm(CWnd* parent) : CADODialog(IDD_DLGEKTRYTHM, parent)
{
    InitModalIndirect(PrintersTemplate(IDD_DLGEKTRYTHM), parent);
}

CDlgEktRythm::~CDlgEktRythm() = default;

CString CDlgEktRythm::StrToAsc(const CString& text)
{
    return CPrtSetup::StrToAsc(text);
}

CString CDlgEktRythm::AscToStr(const CString& text)
{
    // Trailing blanks are cut from a copy, so spaces typed after the last code do not reach the
    // conversion and the caller's text stays as it was.
    CString trimmed = text;
    trimmed.TrimRight();
    return CPrtSetup::AscToStr(trimmed);
}

CString CDlgEktRythm::Msg(UINT number, const char* defaultText)
{
    return m_GenData.GetMessageStr(number, CString(defaultText)).strPrompt;
}

void CDlgEktRythm::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    // An edit that already has a window is left alone, because OnInitDialog runs this exchange
    // again after the base class and a live control must not be subclassed twice. A control that
    // cannot be bound ends the exchange through Fail.
    const auto bind = [this, dx](CXEdit& edit, UINT id) {
        if (!edit.GetSafeHwnd() && !edit.SubclassDlgItem(id, this))
            dx->Fail();
    };
    bind(m_edCode, IDC_RYTHM_KPP_PRN);
    bind(m_edAA, IDC_RYTHM_A_A);
    bind(m_edName, IDC_RYTHM_ONO_EKT);
    for (size_t i = 0; i < m_edSequences.size(); ++i)
        bind(m_edSequences[i], SequenceFields()[i].editId);
}

BOOL CDlgEktRythm::OnInitDialog()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString(kTable));
    CADODialog::OnInitDialog();
    // The edits need their windows before the labels, limits and values below are applied, so the
    // exchange is run here explicitly.
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    CreateStatusBar(2);
    SetAutoMenu(FALSE);
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    m_strSql = "SELECT * FROM dbo.PRTSETUP WHERE KPP_PRN = ?";

    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.OpenFields(CString(kTable));
    // The label control is overwritten only when the dictionary has a text for the field;
    // otherwise the template's own text stays. The sequence edits pass 0 as label, which skips
    // that step.
    const auto init = [&](CXEdit& edit, const char* field, UINT label) {
        param.InitTextBox(&edit, CString(field), label, AFX_IDW_STATUS_BAR, this);
        const CString text = param.GetFieldInfo(CString(field)).strLabel;
        if (label && !text.IsEmpty())
            SetControlText(int(label), text, FALSE);
    };
    init(m_edCode, "KPP_PRN", IDC_RYTHM_KPP_PRN_LBL);
    init(m_edAA, "A_A", IDC_RYTHM_A_A_LBL);
    init(m_edName, "ONO_EKT", IDC_RYTHM_ONO_EKT_LBL);
    for (size_t i = 0; i < m_edSequences.size(); ++i)
        init(m_edSequences[i], SequenceFields()[i].column, 0);
    param.CloseFields();
    // Codes are typed freely: the masks of the dictionary do not limit them.
    for (CXEdit& edit : m_edSequences)
        edit.SetLimitText(0);

    // The key is locked while editing because UpdateRecord takes the code from m_strKppPrn, not
    // from the edit, in every mode but 1.
    if (m_nDlgMode == 4)
        m_edCode.EnableWindow(FALSE);
    if (m_nDlgMode != 1)
        FillFields();
    if (m_nDlgMode == 8)
        DisableFlds();
    return TRUE;
}

// Runs m_strSql with m_strKppPrn as its one parameter. When no row matches, the edits keep what
// they held; a COM error is shown here and not passed on.
void CDlgEktRythm::FillFields()
{
    try {
        _CommandPtr command;
        command.CreateInstance();
        command->PutRefActiveConnection(m_pConnection);
        // The conversion gets a copy, so m_strSql stays as OnInitDialog set it.
        CString sql = m_strSql;
        CGenData::ConvertSqlCmd(m_pConnection, sql);
        command->PutCommandText(_bstr_t(sql));
        // ADO does not accept a variable-length parameter of size 0, so an empty code is still
        // declared with length 1; a code of four characters is declared with 4.
        command->GetParameters()->Append(command->CreateParameter(_bstr_t("KPP_PRN"), adVarChar, adParamInput,
                                                                 std::max(1, m_strKppPrn.GetLength()), _variant_t(m_strKppPrn)));
        _RecordsetPtr rs = command->Execute(nullptr, nullptr, adCmdText);
        if (rs->GetEOF())
            return;
        m_edCode.SetWindowText(tv::print::ColumnText(rs, "KPP_PRN"));
        m_edAA.SetWindowText(tv::print::ColumnText(rs, "A_A"));
        m_edName.SetWindowText(tv::print::ColumnText(rs, "ONO_EKT"));
        // The stored bytes 27 and 64 appear as 27,64 and the byte 200 as -56.
        for (size_t i = 0; i < m_edSequences.size(); ++i)
            m_edSequences[i].SetWindowText(StrToAsc(tv::print::ColumnText(rs, SequenceFields()[i].column)));
        rs->Close();
    } catch (const _com_error& e) {
        ShowComError(e);
    }
}

void CDlgEktRythm::DisableFlds()
{
    m_edCode.EnableWindow(FALSE);
    m_edAA.EnableWindow(FALSE);
    m_edName.EnableWindow(FALSE);
    for (CXEdit& edit : m_edSequences)
        edit.EnableWindow(FALSE);
}

long CDlgEktRythm::CheckCode(const CString& code)
{
    return tv::params::CountBound(m_pConnection, CString("SELECT COUNT(*) AS N FROM dbo.PRTSETUP WHERE KPP_PRN = ?"), {_variant_t(code)});
}

// The check applies only when a new definition's code edit is left in the forward direction, so
// the user can still step back or close the dialog with the code empty.
BOOL CDlgEktRythm::CtrlLostFocus(CWnd* control, BOOL forward)
{
    if (m_nDlgMode != 1 || m_bClosing || !forward || control != &m_edCode)
        return TRUE;
    // UpdateRecord trims the code in the same way, so the value tested here is the value inserted:
    // " P1 " is looked up and stored as "P1".
    CString code = GetEditText(IDC_RYTHM_KPP_PRN);
    code.Trim();
    if (code.IsEmpty()) {
        AfxMessageBox(Msg(37, "Πρέπει να δώσετε κωδικό εκτυπωτή.."), MB_OK);
        return FALSE;
    }
    if (CheckCode(code) > 0) {
        AfxMessageBox(Msg(38, "O κωδικός Υπάρχει.."), MB_OK);
        return FALSE;
    }
    return TRUE;
}

// Builds the statement for the mode, then appends the parameters in the order of its question
// marks. Both statements end with KPP_PRN, as the last inserted value or in the WHERE clause, so
// one sequence serves the two: A_A, ONO_EKT, the 32 sequences and KPP_PRN, 35 in all.
BOOL CDlgEktRythm::UpdateRecord()
{
    CString code = m_nDlgMode == 1 ? GetEditText(IDC_RYTHM_KPP_PRN) : m_strKppPrn;
    code.Trim();
    if (code.IsEmpty())
        return FALSE;
    CString sql;
    if (m_nDlgMode == 1) {
        sql = "INSERT INTO dbo.PRTSETUP (A_A, ONO_EKT";
        for (const SequenceField& f : SequenceFields())
            sql += CString(", ") + CString(f.column);
        sql += ", KPP_PRN) VALUES (?, ?";
        for (size_t i = 0; i < SequenceFields().size(); ++i)
            sql += ", ?";
        sql += ", ?)";
    } else {
        sql = "UPDATE dbo.PRTSETUP SET A_A = ?, ONO_EKT = ?";
        for (const SequenceField& f : SequenceFields())
            sql += CString(", ") + CString(f.column) + CString(" = ?");
        sql += " WHERE KPP_PRN = ?";
    }
    CGenData::ConvertSqlCmd(m_pConnection, sql);
    CADOCommand command(sql, adCmdText);
    command.SetConnection(m_pConnection);
    // An empty text is passed as a variant without a value, not as a zero-length string; the
    // sequences below do the same.
    const auto text = [](const CString& value) { return value.IsEmpty() ? _variant_t() : _variant_t(value); };
    BOOL added = command.AddParameter(CString("A_A"), adVarChar, adParamInput, 10, text(GetEditText(IDC_RYTHM_A_A))) &&
                 command.AddParameter(CString("ONO_EKT"), adVarChar, adParamInput, 100, text(GetEditText(IDC_RYTHM_ONO_EKT)));
    for (const SequenceField& f : SequenceFields()) {
        // The edit holds codes and the column holds bytes: "27,64" becomes two bytes, bound as
        // binary so that control codes are not treated as text.
        const QByteArray bytes = ToAnsi(AscToStr(GetEditText(int(f.editId))));
        added = added && command.AddParameter(CString(f.column), adVarBinary, adParamInput, 255,
                                              bytes.isEmpty() ? _variant_t() : _variant_t::FromBytes(bytes));
    }
    // Once an AddParameter has failed, the && skips the later ones and the statement is not run,
    // so a short parameter list never reaches the database.
    added = added && command.AddParameter(CString("KPP_PRN"), adVarChar, adParamInput, 20, code);
    if (!added || !command.Execute(adCmdText))
        return FALSE;
    // A statement that touches no row counts as a failure: an UPDATE whose row has been removed in
    // the meantime matches nothing and gives FALSE.
    return command.GetRecordsAffected() > 0 ? TRUE : FALSE;
}

BOOL CDlgEktRythm::DeleteRecord()
{
    // A definition still being entered has no row yet, so there is nothing to remove and success
    // is reported.
    if (m_nDlgMode == 1)
        return TRUE;
    const CString code = GetEditText(IDC_RYTHM_KPP_PRN);
    // The links are counted before the DELETE is built; a single linked user is enough to refuse.
    const long users = tv::params::CountBound(m_pConnection, CString("SELECT COUNT(*) AS N FROM dbo.PRTUSERS WHERE KPP_PRN = ?"), {_variant_t(code)});
    if (users != 0) {
        AfxMessageBox(Msg(36, "Δεν μπορει να διαγραφή δίοτι πρώτα\nπρέπει να τον διαγράψετε απο τους\nΧρήστες που τον έχετε συνδέση.."), MB_OK);
        return FALSE;
    }
    CString sql("DELETE FROM dbo.PRTSETUP WHERE KPP_PRN = ?");
    CGenData::ConvertSqlCmd(m_pConnection, sql);
    CADOCommand command(sql, adCmdText);
    command.SetConnection(m_pConnection);
    if (!command.AddParameter(CString("KPP_PRN"), adVarChar, adParamInput, 20, code) || !command.Execute(adCmdText))
        return FALSE;
    return command.GetRecordsAffected() > 0 ? TRUE : FALSE;
}
