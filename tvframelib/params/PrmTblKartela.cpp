/*
 * Shows one zTables entry for editing and stores it through bound statements. The mode decides the
 * path: mode 1 starts blank and ends in an INSERT, while the other accepted modes load the entry
 * named by m_strOpenTable and end in an UPDATE of that row. The two message lookups depend on the
 * table name, so they are restricted once at opening and again after a changed name has passed its
 * check. The controls must be attached before the dictionary sets them up, and the fields are
 * filled last.
 */
#include "tvframelib/params/PrmTblKartela.h"

#include "tvframelib/controls/ParamsMessages.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/Params2Resource.h"
#include "tvframelib/params/ParamsQuery.h"
#include "tvframelib/params/PrmMsgDlg.h"

#include "platform/mfc/MsgBox.h"

IMPLEMENT_DYNAMIC(CPrmTblKartela, CADODialog)

CPrmTblKartela::CPrmTblKartela(CWnd* parent) : CADODialog(IDD_PRM_TBL_KARTELA, parent) {}

CPrmTblKartela::~CPrmTblKartela() = default;

void CPrmTblKartela::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    const std::pair<CWnd*, UINT> controls[] = {
        {&m_edName, IDC_TBL_NAME}, {&m_lkPerigr, IDC_TBL_PERIGR}, {&m_lkTitle, IDC_TBL_TITLE}, {&m_edSxolio, IDC_TBL_SXOLIO}};
    // A control that already has a window is skipped, so the exchange can be repeated;
    // OnInitDialog relies on this when it calls it again after the base class. A control missing
    // from the template makes the exchange fail.
    for (const auto& [control, id] : controls) {
        if (!control->GetSafeHwnd() && !control->SubclassDlgItem(id, this))
            dx->Fail();
    }
}

void CPrmTblKartela::RestrictLookups(const CString& table)
{
    // The language is formatted with %d, so nothing but a number can enter the text; the table
    // name stays out of it and travels in m_strBoundValue.
    CString language;
    language.Format("%d", CTVSession::m_nLangID);
    for (CGetPrmCtrl* lookup : {&m_lkPerigr, &m_lkTitle}) {
        const CString base = CString("SELECT * FROM dbo.ZMESSAGES_APP WHERE LANGID = ") + language +
                             CString(" AND TABLENAME = " PRM_SQL_BVALUE " AND MSGID ");
        // Browsing matches the message number by pattern, while the check of an entered value asks
        // for the number itself. Both share the language and table conditions, so a number
        // belonging to another table is not found.
        lookup->m_strBrowseSQL = base + CString("LIKE " PRM_SQL_VALUE);
        lookup->m_strCheckSQL = base + CString("IN (" PRM_SQL_VALUE ")");
        lookup->m_strBoundValue = table;
        lookup->SetNextCtrl(nullptr);
    }
}

BOOL CPrmTblKartela::OnInitDialog()
{
    CADODialog::OnInitDialog();
    if (!OpensForDictionaryEditor(this))
        return FALSE;
    SetAutoMenu(FALSE);
    SetIdleMessage(0u);
    CreateStatusBar(2);
    m_GenData.SetConnectionPtr(m_pConnection);
    // Outside mode 1 the first name in the list, if there is one, replaces m_strOpenTable; with an
    // empty list the name already in the member is kept. Loading, updating and deleting all find
    // the row by it.
    if (m_nDlgMode != 1 && !m_strList.IsEmpty())
        m_strOpenTable = m_strList.GetHead();
    // The set-up calls below take the control objects, so their windows are attached before any of
    // them runs.
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);

    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.OpenFields(CString("zTables"));
    param.InitTextBox(&m_edName, CString("TABLENAME"), IDC_TBL_NAME_LBL, AFX_IDW_STATUS_BAR, this);
    param.InitTextBox(&m_edSxolio, CString("SXOLIO"), IDC_TBL_SXOLIO_LBL, AFX_IDW_STATUS_BAR, this);
    const struct {
        CGetPrmCtrl* lookup;
        const char* field;
        UINT label;
        UINT descr;
    } lookups[] = {{&m_lkPerigr, "PERIGR_ID", IDC_TBL_PERIGR_LBL, IDC_TBL_PERIGR_DESCR},
                   {&m_lkTitle, "TITLE_ID", IDC_TBL_TITLE_LBL, IDC_TBL_TITLE_DESCR}};
    for (const auto& l : lookups) {
        l.lookup->m_Dlg.m_Grid.InitSelected(1, 2);
        param.InitGetPrmCtrl(l.lookup, CString(l.field), CString("zMessages_App"), CString("MSGID"), CString("PROMPT"), l.label,
                             l.descr, AFX_IDW_STATUS_BAR, TRUE, FALSE, CString(), FALSE);
    }
    for (const auto& [label, field] : {std::pair<UINT, const char*>{IDC_TBL_NAME_LBL, "TABLENAME"}, {IDC_TBL_SXOLIO_LBL, "SXOLIO"},
                                       {IDC_TBL_PERIGR_LBL, "PERIGR_ID"}, {IDC_TBL_TITLE_LBL, "TITLE_ID"}}) {
        // A field without a label in the dictionary keeps the text of the dialog template.
        const CString text = param.GetFieldInfo(CString(field)).strLabel;
        if (!text.IsEmpty())
            SetDlgItemText(static_cast<int>(label), text);
    }
    // This follows the set-up of the lookups, so the statements written here are the last ones
    // they receive. In mode 1 they are bound to m_strOpenTable until a name has been accepted.
    RestrictLookups(m_strOpenTable);
    param.CloseFields();
    FillFields();
    return TRUE;
}

BOOL CPrmTblKartela::FillFields()
{
    if (m_nDlgMode != 1 && m_nDlgMode != 2 && m_nDlgMode != 4 && m_nDlgMode != 8)
        return FALSE;
    // The name can be typed only for a new entry: UpdateRecord does not write TABLENAME and finds
    // the row by the name it was opened with.
    m_edName.EnableWindow(m_nDlgMode == 1);
    if (m_nDlgMode == 1)
        return TRUE;
    CGenData row;
    if (!tv::params::OpenBound(row, m_pConnection, CString("SELECT * FROM dbo.zTables WHERE TABLENAME = ?"), {_variant_t(m_strOpenTable)}))
        return TRUE;
    if (!row.IsRecSetEmpty() && !row.ADOIsEOF()) {
        m_edName.SetWindowText(row.GetStrField(CString("TABLENAME")));
        m_lkPerigr.SetWindowText(row.GetStrField(CString("PERIGR_ID")));
        m_lkTitle.SetWindowText(row.GetStrField(CString("TITLE_ID")));
        m_edSxolio.SetWindowText(row.GetStrField(CString("SXOLIO")));
    }
    row.ADOCloseRecordset();
    return TRUE;
}

BOOL CPrmTblKartela::CheckKodikos()
{
    const CString name = GetEditText(IDC_TBL_NAME);
    if (!tv::params::CodeIsGiven(name))
        return FALSE;
    // The entry's own name is already in zTables, so counting it would give 1 and refuse it as
    // taken; it is accepted before the query.
    if (name == m_strOpenTable)
        return TRUE;
    // The card is marked before the query, so it counts as modified even when the name is refused.
    SetModified(TRUE);
    return tv::params::CodeIsFree(m_pConnection, CString("SELECT COUNT(*) AS N FROM dbo.zTables WHERE TABLENAME = ?"), {_variant_t(name)});
}

BOOL CPrmTblKartela::CtrlLostFocus(CWnd* control, BOOL)
{
    // While the dialog closes the name is not checked, so that an empty or taken name does not
    // hold up cancelling. Other controls need no check here.
    if (m_bClosing || !control || control->GetDlgCtrlID() != IDC_TBL_NAME)
        return TRUE;
    if (!CheckKodikos())
        return FALSE;
    // The lookups move to the new table only after its name has been accepted; a refused name
    // leaves them on the previous one.
    RestrictLookups(GetEditText(IDC_TBL_NAME));
    return TRUE;
}

BOOL CPrmTblKartela::UpdateRecord()
{
    // The two message numbers are bound as numbers and the comment as text, in both statements
    // below.
    const _variant_t perigr(GetEditText(IDC_TBL_PERIGR).qt().toLong());
    const _variant_t title(GetEditText(IDC_TBL_TITLE).qt().toLong());
    const _variant_t sxolio(GetEditText(IDC_TBL_SXOLIO));
    if (m_nDlgMode == 1) {
        return tv::params::ExecBound(m_pConnection,
                                     CString("INSERT INTO dbo.zTables (TABLENAME, PERIGR_ID, TITLE_ID, SXOLIO) VALUES (?, ?, ?, ?)"),
                                     {_variant_t(GetEditText(IDC_TBL_NAME)), perigr, title, sxolio});
    }
    long changed = 0;
    // An UPDATE that matches no row is no SQL error, so success alone is not enough. If the entry
    // was deleted meanwhile, changed stays 0 and the answer is FALSE.
    return tv::params::ExecBound(m_pConnection, CString("UPDATE dbo.zTables SET PERIGR_ID = ?, TITLE_ID = ?, SXOLIO = ? WHERE TABLENAME = ?"),
                                 {perigr, title, sxolio, _variant_t(m_strOpenTable)}, &changed) &&
           changed > 0;
}

BOOL CPrmTblKartela::DeleteRecord()
{
    // The row is found by the opening name, not by the text in the name field. Unlike the update,
    // no row count is taken.
    return tv::params::ExecBound(m_pConnection, CString("DELETE FROM dbo.zTables WHERE TABLENAME = ?"), {_variant_t(m_strOpenTable)});
}
