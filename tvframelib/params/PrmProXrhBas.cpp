/*
 * Replaces the list of companies denied to one user in dbo.USER_DB_DENY. OnInitDialog opens the
 * root connection first, because both lookup fields and their prefilled values read through it;
 * the rows themselves are written through m_GenData, on the dialog's own connection. OnOK takes
 * the user and the comma-separated codes from the edits, hands them to StoreDeniedCompanies and
 * closes the dialog only if that succeeds.
 */
#include "tvframelib/params/PrmProXrhBas.h"

#include "tvframelib/params/Param.h"
#include "tvframelib/params/Params2Resource.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/MsgBox.h"

IMPLEMENT_DYNAMIC(CPrmProXrhBas, CADODialog)

namespace {

constexpr const char* kUsersGroup = "USERS";
constexpr const char* kStoreFailed = "Παρουσιάστηκε σφάλμα κατά την αποθήκευση.";

} // namespace

CPrmProXrhBas::CPrmProXrhBas(CWnd* parent) : CADODialog(IDD_PRM_PRO_XRH_BAS, parent) {}

CPrmProXrhBas::~CPrmProXrhBas() = default;

BOOL CPrmProXrhBas::StoreDeniedCompanies(CGenData& data, const CString& user, const CString& codes)
{
    _ConnectionPtr connection = data.GetConnectionPtr();
    if (!connection || !data.StartTransaction())
        return FALSE;
    // The old rows go first and the new list follows in the same transaction, so that a failed
    // insert does not leave the user with half a list. With an empty list only the deletion takes
    // place.
    bool stored = tv::params::ExecBound(connection, CString("DELETE FROM dbo.USER_DB_DENY WHERE UserName = ?"), {_variant_t(user)});
    CString list = codes;
    int start = 0;
    // The bound is inclusive so that the piece after the last comma is handled even when it is
    // empty. For "01,,02" (length 6) start runs 0, 3, 4, 7: 01 is stored, the empty piece skipped,
    // 02 stored.
    while (stored && start <= list.GetLength()) {
        int comma = list.Find(u',', start);
        if (comma < 0)
            comma = list.GetLength();
        const CString code = list.Mid(start, comma - start);
        start = comma + 1;
        if (code.IsEmpty())
            continue;
        stored = tv::params::ExecBound(connection, CString("INSERT INTO dbo.USER_DB_DENY (UserName, Kodikos) VALUES (?, ?)"),
                                       {_variant_t(user), _variant_t(code)});
    }
    if (!stored) {
        data.EndTransaction(FALSE);
        return FALSE;
    }
    return data.EndTransaction(TRUE);
}

void CPrmProXrhBas::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    if (!m_edUser.GetSafeHwnd() && !m_edUser.SubclassDlgItem(IDC_PRO_USER, this))
        dx->Fail();
    if (!m_edCompanies.GetSafeHwnd() && !m_edCompanies.SubclassDlgItem(IDC_PRO_BASEIS, this))
        dx->Fail();
}

void CPrmProXrhBas::InitLookup(CADOGetPrmEditCtrl& field, const char* table, const char* key, const char* description, UINT label)
{
    field.m_pConnection = m_RootConn.m_pConnection;
    field.SetTblName(CString(table));
    field.SetFldName(CString(key));
    field.SetFldPerigr(CString(description));
    field.SetLabelID(label);
    field.m_bEmptyValid = FALSE;
    field.m_strField = CString(key);
    field.m_strTable = CString(table);
    field.m_strFieldName = CString(key);
    field.m_strTableName = CString(table);
    CParam::MakeLookupTemplates(CString(table), CString(key), CString(), field.m_strCheckSQL, field.m_strBrowseSQL);
}

CString CPrmProXrhBas::SingleKey(const char* table, const char* key, const char* order)
{
    CGenData rows;
    CString sql;
    // Table and column names cannot be bound as parameters, so they go into the text itself; the
    // callers pass literals, not typed input.
    sql.Format("SELECT %s FROM dbo.%s ORDER BY %s", CString(key), CString(table), CString(order));
    if (!tv::params::OpenBound(rows, m_RootConn.m_pConnection, sql, {}))
        return CString();
    CString only;
    if (!rows.IsRecSetEmpty() && !rows.ADOIsEOF()) {
        only = rows.GetStrField(CString(key));
        rows.ADOMoveNext();
        // A second row means the user has a choice to make, so the key is returned only when it is
        // the single one.
        if (!rows.ADOIsEOF())
            only.Empty();
    }
    rows.ADOCloseRecordset();
    return only;
}

BOOL CPrmProXrhBas::OnInitDialog()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString(kUsersGroup));
    if (!m_RootConn.OpenRootConnection() || !m_RootConn.m_pConnection) {
        PostMessage(WM_CLOSE);
        return FALSE;
    }
    SetWindowText(m_GenData.GetMessageStr(18, CString("Στοιχεία Χρήστη")).strPrompt);
    CADODialog::OnInitDialog();
    CreateStatusBar(2);
    SetAutoMenu(FALSE);
    SetIdleMessage(0u);
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);

    InitLookup(m_edUser, "USERS", "USERNAME", "EPONYMIA", IDC_PRO_USER_LBL);
    m_edUser.SetWindowText(SingleKey("USERS", "UserName", "Eponymia"));
    InitLookup(m_edCompanies, "ETEREIES", "KODIKOS", "EPON", IDC_PRO_BASEIS_LBL);
    // Must be the comma on which StoreDeniedCompanies splits the text of this field.
    m_edCompanies.m_strSeparator = CString(",");
    m_edCompanies.SetWindowText(SingleKey("ETEREIES", "Kodikos", "Epon"));
    return TRUE;
}

BOOL CPrmProXrhBas::CtrlLostFocus(CWnd* control, BOOL forward)
{
    // Posted, not called, so that the focus change is finished before OnOK runs.
    if (forward && control && control == GetFirstCtrl(FALSE))
        PostMessage(WM_COMMAND, IDOK, 0);
    return TRUE;
}

void CPrmProXrhBas::OnOK()
{
    CString user = GetEditText(IDC_PRO_USER);
    user.Trim();
    if (user.IsEmpty()) {
        m_edUser.SetFocus();
        return;
    }
    if (!StoreDeniedCompanies(m_GenData, user, GetEditText(IDC_PRO_BASEIS))) {
        AfxMessageBox(m_GenData.GetMessageStr(121, CString(kStoreFailed)).strPrompt, MB_OK);
        return;
    }
    CDialog::OnOK();
}
