/*
 * Changes a user's password after checking the old one. Leaving an edit drives the dialog:
 * CtrlLostFocus checks the user name, then the old password, which enables the new-password edits,
 * then compares the two new texts. OnOk goes on only with a user name and the confirmed flag, and
 * UpdateRecord repeats the checks on what the edits hold at that moment before it stores. The
 * caller sets m_pConnection before the dialog runs, since the window texts, the field dictionary
 * and the checks all read through it.
 */
#include "tvframelib/params/PrmAlagKodXrh.h"

#include "tvframelib/data/TVSession.h"
#include "tvframelib/data/UserPasswords.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/ParamsQuery.h"
#include "tvframelib/params/Params2Resource.h"

#include "platform/mfc/MsgBox.h"

IMPLEMENT_DYNAMIC(CPrmAlagKodXrh, CADODialog)

BEGIN_MESSAGE_MAP(CPrmAlagKodXrh, CADODialog)
    ON_COMMAND(IDOK, OnOk)
END_MESSAGE_MAP()

namespace {

constexpr const char* kUsersTable = "USERS";

} // namespace

CPrmAlagKodXrh::CPrmAlagKodXrh(CWnd* parent) : CADODialog(IDD_PRM_ALAG_KOD_XRH, parent) {}

CPrmAlagKodXrh::~CPrmAlagKodXrh() = default;

void CPrmAlagKodXrh::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    const struct {
        CXEdit* edit;
        UINT id;
    } edits[] = {{&m_edUser, IDC_ALAG_USER}, {&m_edOldPwd, IDC_ALAG_PWD_OLD}, {&m_edNewPwd, IDC_ALAG_PWD_NEW}, {&m_edNewPwd2, IDC_ALAG_PWD_NEW2}};
    for (const auto& e : edits) {
        // An edit that already has its window is skipped, so OnInitDialog can run the exchange
        // again after the base class.
        if (!e.edit->GetSafeHwnd() && !e.edit->SubclassDlgItem(e.id, this))
            dx->Fail();
    }
}

BOOL CPrmAlagKodXrh::OnInitDialog()
{
    // Connection and message group come first, because the caption below is already read from the
    // USERS messages.
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString("GENERAL"));
    m_UsersData.SetConnectionPtr(m_pConnection);
    m_UsersData.SetMsgGroup(CString(kUsersTable));
    SetWindowText(m_UsersData.GetMessageStr(28, CString("Στοιχεία Χρήστη")).strPrompt);
    CADODialog::OnInitDialog();
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    CreateStatusBar(2);
    SetAutoMenu(FALSE);
    SetIdleMessage(0u);

    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.OpenFields(CString(kUsersTable));
    const struct {
        CXEdit* edit;
        const char* field;
        UINT label;
    } edits[] = {
        {&m_edUser, "USERNAME", IDC_ALAG_USER_LBL},
        {&m_edOldPwd, "PWD_OLD", IDC_ALAG_PWD_OLD_LBL},
        {&m_edNewPwd, "PWD_NEW", IDC_ALAG_PWD_NEW_LBL},
        {&m_edNewPwd2, "PWD_NEW", IDC_ALAG_PWD_NEW2_LBL},
    };
    // Both new-password edits use the dictionary field PWD_NEW and so share its label; where the
    // dictionary has no label, the template's text stays.
    for (const auto& e : edits) {
        param.InitTextBox(e.edit, CString(e.field), e.label, AFX_IDW_STATUS_BAR, this);
        const CString label = param.GetFieldInfo(CString(e.field)).strLabel;
        if (!label.IsEmpty())
            SetControlText(static_cast<int>(e.label), label, TRUE);
    }
    // The dialog starts with the old password unverified, so the new one can't be typed yet.
    EnableNewPasswords(FALSE);
    param.CloseFields();
    FillFields();
    return TRUE;
}

int CPrmAlagKodXrh::FillFields()
{
    m_edUser.EnableWindow(TRUE);
    m_edOldPwd.EnableWindow(TRUE);
    return 0;
}

void CPrmAlagKodXrh::EnableNewPasswords(BOOL enable)
{
    m_edNewPwd.EnableWindow(enable);
    m_edNewPwd2.EnableWindow(enable);
}

BOOL CPrmAlagKodXrh::CheckKodikos()
{
    m_strUser = tv::users::NormalizeUserName(GetEditText(IDC_ALAG_USER));
    if (m_strUser.IsEmpty()) {
        AfxMessageBox(m_GenData.GetMessageStr(99, CString("Πρέπει να εισάγετε ΧΡΗΣΤΗ")).strPrompt, MB_OK);
        return FALSE;
    }
    SetModified(TRUE);
    // A failed count is -1 and so answers FALSE, just like an unknown user.
    return tv::params::CountBound(m_pConnection, CString("SELECT COUNT(*) AS N FROM dbo.USERS WHERE UserName = ?"), {_variant_t(m_strUser)}) > 0;
}

bool CPrmAlagKodXrh::OldPasswordMatches()
{
    CString old;
    m_edOldPwd.GetWindowText(old);
    // Any result other than Accepted counts as no match.
    return tv::users::VerifyUserPassword(m_pConnection, GetEditText(IDC_ALAG_USER), old) == tv::users::PasswordCheck::Accepted;
}

BOOL CPrmAlagKodXrh::CtrlLostFocus(CWnd* control, BOOL forward)
{
    const int id = control ? control->GetDlgCtrlID() : 0;
    // Going back withdraws the confirmation and empties both edits; they open again when the old
    // password is left forward and matches.
    if (!forward) {
        if (id == IDC_ALAG_PWD_NEW || id == IDC_ALAG_PWD_NEW2) {
            m_bConfirmed = 0;
            m_edNewPwd.SetWindowText(CString());
            m_edNewPwd2.SetWindowText(CString());
            EnableNewPasswords(FALSE);
        }
        return TRUE;
    }
    switch (id) {
    case IDC_ALAG_USER:
        return CheckKodikos();
    case IDC_ALAG_PWD_OLD: {
        CString user = GetEditText(IDC_ALAG_USER);
        user.Trim();
        if (user.IsEmpty())
            return FALSE;
        if (!OldPasswordMatches()) {
            AfxMessageBox(CString("Λάθος Κωδικός"), MB_OK);
            EnableNewPasswords(FALSE);
            return FALSE;
        }
        EnableNewPasswords(TRUE);
        return TRUE;
    }
    case IDC_ALAG_PWD_NEW2:
        // The flag records the comparison at the moment this edit is left; UpdateRecord compares
        // the texts again because they can change afterwards.
        if (GetEditText(IDC_ALAG_PWD_NEW2) == GetEditText(IDC_ALAG_PWD_NEW))
            m_bConfirmed = 1;
        return TRUE;
    default:
        return TRUE;
    }
}

// The order matters: user, old password, equality of the new texts, then the store, so nothing is
// written until every check has passed.
BOOL CPrmAlagKodXrh::UpdateRecord()
{
    if (!CheckKodikos())
        return FALSE;
    CString user = GetEditText(IDC_ALAG_USER);
    user.Trim();
    if (user.IsEmpty() || !OldPasswordMatches())
        return FALSE;
    const CString newPassword = GetEditText(IDC_ALAG_PWD_NEW);
    if (newPassword != GetEditText(IDC_ALAG_PWD_NEW2)) {
        AfxMessageBox(CString("Δεν δόθηκε ο ίδιος κωδικός και στα δύο πεδία."), MB_OK);
        // Focus moves away before the new-password edits, one of which may hold it, are disabled.
        m_edOldPwd.SetFocus();
        EnableNewPasswords(FALSE);
        return FALSE;
    }
    return tv::users::StoreUserPassword(m_pConnection, user, newPassword);
}

void CPrmAlagKodXrh::OnOk()
{
    // UpdateRecord runs last, after the two cheap tests. Success closes through CDialog directly;
    // any failure falls to the message below and leaves the dialog open.
    if (!m_strUser.IsEmpty() && m_bConfirmed && UpdateRecord()) {
        AfxMessageBox(CString("Ο Κωδικός άλλαξε επιτυχώς"), MB_OK);
        CDialog::OnOK();
        return;
    }
    AfxMessageBox(CString("Δεν αλλάχτηκε ο κωδικός"), MB_OK);
}
