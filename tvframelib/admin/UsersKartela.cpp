/*
 * Shows one user row and writes it back in the mode the caller chose. OnInitDialog needs
 * m_pConnection, m_nDlgMode and m_strUserName set before DoModal; it attaches the controls, reads
 * the row once into m_row and, except for a new user, lets FillFields show that copy.
 * CtrlLostFocus checks the user name as its edit is left, Validate warns of a missing group or
 * language, and UpdateRecord and DeleteRecord change dbo.USERS. m_bNoSave carries a cancelled
 * warning from AskMissing to UpdateRecord, which then writes nothing.
 */
#include "tvframelib/admin/UsersKartela.h"

#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/MsgBox.h"

IMPLEMENT_DYNAMIC(CUsersKartela, CADODialog)

namespace {

constexpr const char* kUsersGroup = "USERS";
constexpr const char* kGeneralGroup = "GENERAL";
constexpr const char* kColumns[] = {"USERNAME", "PWD", "EPONYMIA", "USRGRPCODE", "LANGCODE", "DOMAIN_USERNAME_ALLOW",
                                    "DOMAIN_USERNAME_DENY"};

// Only a text of no characters becomes NULL. Nothing is trimmed here, so a single space stays a
// space unless the caller trims first, as UpdateRecord does for the group.
_variant_t TextOrNull(const CString& text)
{
    if (!text.IsEmpty())
        return _variant_t(text);
    _variant_t null;
    null.vt = VT_NULL;
    return null;
}

// LANGCODE is a number: a code that is not one is stored as NULL.
_variant_t LanguageValue(CString text)
{
    text.Trim();
    bool ok = false;
    const int code = text.qt().toInt(&ok);
    // The whole text must convert: "2" with spaces around it gives 2, while "2a" or an empty text
    // clears ok and ends as VT_NULL.
    return ok ? _variant_t(static_cast<long>(code)) : TextOrNull(CString());
}

} // namespace

CUsersKartela::CUsersKartela(CWnd* parent) : CADODialog(IDD_USERS_KARTELA, parent) {}

CUsersKartela::~CUsersKartela() = default;

void CUsersKartela::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    const std::pair<CWnd*, int> controls[] = {
        {&m_editUserName, IDC_USR_USERNAME}, {&m_editPassword, IDC_USR_PASSWORD}, {&m_editEponymia, IDC_USR_EPONYMIA},
        {&m_ctrlGroup, IDC_USR_GROUP},       {&m_ctrlLanguage, IDC_USR_LANGUAGE}, {&m_editAllow, IDC_USR_ALLOW},
        {&m_editDeny, IDC_USR_DENY}};
    // The exchange can run again after OnInitDialog, so a control that already has its window is
    // passed over instead of being subclassed a second time.
    for (const auto& [control, id] : controls) {
        if (!control->GetSafeHwnd() && !control->SubclassDlgItem(static_cast<UINT>(id), this))
            dx->Fail();
    }
}

BOOL CUsersKartela::OnInitDialog()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString(kGeneralGroup));
    m_dataUsers.SetConnectionPtr(m_pConnection);
    m_dataUsers.SetMsgGroup(CString(kUsersGroup));
    SetWindowText(m_dataUsers.GetMessageStr(17, CString("Στοιχεία Χρήστη")).strPrompt);
    CADODialog::OnInitDialog();
    CreateStatusBar(2);
    SetAutoMenu(FALSE);
    SetIdleMessage(0u);
    // The edits and lookups must be attached to their windows before CParam sets them up below.
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);

    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.OpenFields(CString(kUsersGroup));
    param.InitTextBox(&m_editUserName, CString("USERNAME"), IDC_USR_LBL_USERNAME, AFX_IDW_STATUS_BAR, this);
    param.InitTextBox(&m_editPassword, CString("PWD"), IDC_USR_LBL_PASSWORD, AFX_IDW_STATUS_BAR, this);
    // FillFields does not run for a new user, so the password edit has to be disabled here as
    // well.
    m_editPassword.EnableWindow(FALSE);
    param.InitTextBox(&m_editAllow, CString("DOMAIN_USERNAME_ALLOW"), IDC_USR_LBL_ALLOW, AFX_IDW_STATUS_BAR, this);
    param.InitTextBox(&m_editDeny, CString("DOMAIN_USERNAME_DENY"), IDC_USR_LBL_DENY, AFX_IDW_STATUS_BAR, this);
    param.InitTextBox(&m_editEponymia, CString("EPONYMIA"), IDC_USR_LBL_EPONYMIA, AFX_IDW_STATUS_BAR, this);
    const std::pair<UINT, const char*> labels[] = {{IDC_USR_LBL_USERNAME, "USERNAME"}, {IDC_USR_LBL_PASSWORD, "PWD"},
                                                   {IDC_USR_LBL_EPONYMIA, "EPONYMIA"}, {IDC_USR_LBL_GROUP, "USRGRPCODE"},
                                                   {IDC_USR_LBL_LANGUAGE, "LANGCODE"}};
    for (const auto& [label, field] : labels) {
        const CString text = param.GetFieldInfo(CString(field)).strLabel;
        if (!text.IsEmpty())
            SetControlText(static_cast<int>(label), text, TRUE);
    }
    m_editDeny.m_bEnterNext = FALSE;
    param.InitGetPrmCtrl(&m_ctrlGroup, CString("USRGRPCODE"), CString("USER_GROUPS"), CString("UsrGrpCode"), CString("Descr"),
                         IDC_USR_LBL_GROUP, IDC_USR_GROUP_DESCR, AFX_IDW_STATUS_BAR, FALSE, FALSE, CString("USRGRPCODE"), FALSE);
    param.InitGetPrmCtrl(&m_ctrlLanguage, CString("LANGCODE"), CString("LANGUAGES"), CString("LangCode"), CString("LangName"),
                         IDC_USR_LBL_LANGUAGE, IDC_USR_LANGUAGE_DESCR, AFX_IDW_STATUS_BAR, TRUE, FALSE, CString("LANGCODE"), FALSE);
    param.CloseFields();

    CGenData row;
    // The condition 1 = 0 returns no row, so m_row stays empty for a new user and the code below
    // needs no separate path.
    const BOOL opened = m_strUserName.IsEmpty()
                            ? tv::params::OpenBound(row, m_pConnection, CString("SELECT * FROM dbo.USERS WHERE 1 = 0"), {})
                            : tv::params::OpenBound(row, m_pConnection, CString("SELECT * FROM dbo.USERS WHERE USERNAME = ?"),
                                                    {_variant_t(m_strUserName)});
    if (opened && !row.IsRecSetEmpty() && !row.ADOIsEOF()) {
        // The values are copied out so that the recordset can be closed at once; RowValue gives an
        // empty text for a column that is not in the map.
        for (const char* column : kColumns)
            m_row[QString::fromLatin1(column)] = row.GetStrField(CString(column));
    }
    if (opened)
        row.ADOCloseRecordset();
    if (m_nDlgMode != TV_MODE_NEW)
        FillFields();
    m_bDeleted = FALSE;
    UpdateData(FALSE);
    RepositionsCtrls();
    return TRUE;
}

CString CUsersKartela::RowValue(const char* column) const
{
    const auto it = m_row.find(QString::fromLatin1(column));
    return it == m_row.end() ? CString() : it->second;
}

BOOL CUsersKartela::FillFields()
{
    if (m_nDlgMode != TV_MODE_NEW && m_nDlgMode != TV_MODE_DELETE && m_nDlgMode != TV_MODE_MODIFY && m_nDlgMode != TV_MODE_VIEW)
        return FALSE;
    const BOOL enable = m_nDlgMode != TV_MODE_VIEW && m_nDlgMode != TV_MODE_DELETE;
    for (CWnd* control : {static_cast<CWnd*>(&m_editUserName), static_cast<CWnd*>(&m_editEponymia), static_cast<CWnd*>(&m_ctrlGroup),
                          static_cast<CWnd*>(&m_ctrlLanguage), static_cast<CWnd*>(&m_editAllow), static_cast<CWnd*>(&m_editDeny)})
        control->EnableWindow(enable);
    // The name is the key in the WHERE of UpdateRecord, so it must not be typed over when an
    // existing user is changed.
    if (m_nDlgMode == TV_MODE_MODIFY)
        m_editUserName.EnableWindow(FALSE);
    m_editPassword.EnableWindow(FALSE);
    m_editUserName.SetWindowText(RowValue("USERNAME"));
    // The stored form of the password is never shown: the edit only says whether one is set.
    m_editPassword.SetWindowText(RowValue("PWD").IsEmpty() ? CString() : CString("********"));
    m_editEponymia.SetWindowText(RowValue("EPONYMIA"));
    m_ctrlLanguage.SetWindowText(RowValue("LANGCODE"));
    m_ctrlGroup.SetWindowText(RowValue("USRGRPCODE"));
    m_editAllow.SetWindowText(RowValue("DOMAIN_USERNAME_ALLOW"));
    m_editDeny.SetWindowText(RowValue("DOMAIN_USERNAME_DENY"));
    ShowDescription(IDC_USR_GROUP_DESCR, "SELECT Descr FROM dbo.USER_GROUPS WHERE UsrGrpCode = ?", _variant_t(RowValue("USRGRPCODE")));
    // An empty or non-numeric code becomes NULL here, for which ShowDescription runs no query and
    // clears the text.
    ShowDescription(IDC_USR_LANGUAGE_DESCR, "SELECT LangName FROM dbo.LANGUAGES WHERE LangCode = ?", LanguageValue(RowValue("LANGCODE")));
    return TRUE;
}

// The control is written on every path, so a NULL code, a failed query or a code without a row
// clears an older description.
void CUsersKartela::ShowDescription(UINT control, const char* sql, const _variant_t& code)
{
    CString text;
    CGenData row;
    if (code.vt != VT_NULL && tv::params::OpenBound(row, m_pConnection, CString(sql), {code})) {
        if (!row.IsRecSetEmpty() && !row.ADOIsEOF())
            text = row.GetStrField(0);
        row.ADOCloseRecordset();
    }
    SetDlgItemText(static_cast<int>(control), text);
}

CString CUsersKartela::TypedUserName()
{
    CString name = GetEditText(IDC_USR_USERNAME);
    name.Trim();
    return name;
}

// The order is "ADMIN", empty name, the card's own name, and last the count in the table. A typed
// "nikos" is compared and counted as "NIKOS"; the capitals serve this check alone, since
// UpdateRecord stores the name as TypedUserName returns it.
BOOL CUsersKartela::CheckKodikos()
{
    CString name = TypedUserName();
    name.MakeUpper();
    const CString exists = m_GenData.GetMessageStr(13, CString("Ο Κωδικός Υπάρχει !")).strPrompt;
    if (name == CString("ADMIN")) {
        AfxMessageBox(exists, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (name.IsEmpty()) {
        AfxMessageBox(m_GenData.GetMessageStr(99, CString("Πρέπει να εισάγετε ΚΩΔΙΚΟ")).strPrompt, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // A name that differs from the card's own only in case or outer spaces passes without the
    // count, which would find the user's own row and refuse it. For a new user own is empty and
    // cannot match, as an empty name has been refused above.
    CString own = m_strUserName;
    own.Trim();
    own.MakeUpper();
    if (name == own)
        return TRUE;
    SetModified(TRUE);
    const long used = tv::params::CountBound(m_pConnection, CString("SELECT COUNT(*) FROM dbo.USERS WHERE USERNAME = ?"), {_variant_t(name)});
    if (used > 0) {
        AfxMessageBox(exists, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

BOOL CUsersKartela::CtrlLostFocus(CWnd* control, BOOL forward)
{
    if (control == &m_editUserName && m_editUserName.IsWindowEnabled())
        return CheckKodikos();
    return CADODialog::CtrlLostFocus(control, forward);
}

BOOL CUsersKartela::AskMissing(UINT message, const char* defaultText, CWnd* lookup)
{
    const CString text = m_dataUsers.GetMessageStr(message, CString(defaultText)).strPrompt;
    if (AfxMessageBox(text, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK) {
        lookup->SetFocus();
        return FALSE;
    }
    // The flag is set before the cancel, so a save still attempted afterwards stops in
    // UpdateRecord. Naming CMDIDialog runs its OnCancel directly, past any override in the classes
    // derived from it.
    m_bNoSave = TRUE;
    CMDIDialog::OnCancel();
    return FALSE;
}

BOOL CUsersKartela::Validate(CString savePrompt, CString deletePrompt)
{
    // A warning cancelled in an earlier attempt must not block this one.
    m_bNoSave = FALSE;
    // Closing from the name's edit skips the group and language warnings and the base's Validate;
    // for a new user UpdateRecord still checks the name.
    if (m_bClosing && GetFocus() == &m_editUserName)
        return TRUE;
    // Without a typed name the missing codes are not asked for. A code of spaces counts as
    // missing, and the language is looked at only once a group is there, so one warning appears at
    // a time.
    if ((m_nDlgMode == TV_MODE_NEW || m_nDlgMode == TV_MODE_MODIFY) && !TypedUserName().IsEmpty()) {
        CString group = GetEditText(IDC_USR_GROUP);
        group.Trim();
        if (group.IsEmpty())
            return AskMissing(19, "Πρέπει να εισάγετε Κωδικό Ομάδας.", &m_ctrlGroup);
        CString language = GetEditText(IDC_USR_LANGUAGE);
        language.Trim();
        if (language.IsEmpty())
            return AskMissing(21, "Πρέπει να εισάγετε Κωδικό Γλώσσας.", &m_ctrlLanguage);
    }
    return CADODialog::Validate(savePrompt, deletePrompt);
}

BOOL CUsersKartela::UpdateRecord()
{
    UpdateData(TRUE);
    if (m_bNoSave)
        return FALSE;
    const CString name = TypedUserName();
    CString group = GetEditText(IDC_USR_GROUP);
    group.Trim();
    // The order follows the placeholders, and one list serves both statements: the name comes
    // sixth, as the last column of the INSERT and the WHERE of the UPDATE. A further column has to
    // go before it in the list and in both statements.
    const std::vector<_variant_t> values = {TextOrNull(GetEditText(IDC_USR_EPONYMIA)), LanguageValue(GetEditText(IDC_USR_LANGUAGE)),
                                            TextOrNull(group), TextOrNull(GetEditText(IDC_USR_ALLOW)),
                                            TextOrNull(GetEditText(IDC_USR_DENY)), _variant_t(name)};
    if (m_nDlgMode == TV_MODE_NEW) {
        // The name is checked again at the save: a card closed without leaving the name's edit
        // never stores "ADMIN", an empty name or another user's name.
        if (!CheckKodikos())
            return FALSE;
        return tv::params::ExecBound(m_pConnection,
                                     CString("INSERT INTO dbo.USERS (EPONYMIA, LANGCODE, USRGRPCODE, DOMAIN_USERNAME_ALLOW, "
                                             "DOMAIN_USERNAME_DENY, USERNAME) VALUES (?, ?, ?, ?, ?, ?)"),
                                     values);
    }
    m_strUserName = name;
    long affected = 0;
    const BOOL done = tv::params::ExecBound(m_pConnection,
                                            CString("UPDATE dbo.USERS SET EPONYMIA = ?, LANGCODE = ?, USRGRPCODE = ?, "
                                                    "DOMAIN_USERNAME_ALLOW = ?, DOMAIN_USERNAME_DENY = ? WHERE USERNAME = ?"),
                                            values, &affected);
    // Zero affected rows means that no user has this name any more, which counts as a failed save
    // although the statement itself ran.
    return done && affected == 1;
}

BOOL CUsersKartela::DeleteRecord()
{
    if (m_nDlgMode != TV_MODE_DELETE)
        return TRUE;
    m_bDeleted = TRUE;
    long affected = 0;
    const BOOL done = tv::params::ExecBound(m_pConnection, CString("DELETE FROM dbo.USERS WHERE USERNAME = ?"), {_variant_t(m_strUserName)}, &affected);
    return done && affected == 1;
}
