#include "tvframelib/admin/LoginDlg.h"

#include "tvframelib/admin/CompaniesResource.h"
#include "tvframelib/admin/UserLogin.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/data/UserPasswords.h"
#include "tvframelib/frame/MenuRights.h"
#include "tvframelib/net/TVSocket.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/File.h"
#include "platform/mfc/FileFind.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/Clock.h"
#include "platform/win32/FileSystem.h"

#include <QtCore/QStringList>

namespace tv::admin {

namespace {

CString g_servicePasswordKey;

} // namespace

CString ServicePasswordKey()
{
    if (!g_servicePasswordKey.IsEmpty())
        return g_servicePasswordKey;
    const QString fromEnvironment = qEnvironmentVariable("TV_ADMIN_SERVICE_KEY");
    return fromEnvironment.isEmpty() ? CString("7319") : CString(fromEnvironment);
}

void SetServicePasswordKey(const CString& key)
{
    g_servicePasswordKey = key;
}

CString ServicePassword(const SYSTEMTIME& date)
{
    return CString(QString::asprintf("%02d%02d", date.wMonth, date.wDay) + ServicePasswordKey().qt().trimmed() + QString::asprintf("%04d", date.wYear));
}

bool LoginEntryMatches(const CString& entry, const CString& computer, const CString& osUser)
{
    const QString text = entry.qt().trimmed();
    const qsizetype slash = text.indexOf(u'\\');
    if (slash <= 0)
        return false;
    auto partMatches = [](const QString& part, const QString& name) {
        const QString p = part.trimmed();
        return p == QLatin1String("*") || p.compare(name, Qt::CaseInsensitive) == 0;
    };
    return partMatches(text.left(slash), computer.qt()) && partMatches(text.mid(slash + 1), osUser.qt());
}

bool LoginListsAllow(const CString& allow, const CString& deny, const CString& computer, const CString& osUser)
{
    auto entries = [](const CString& list) {
        QStringList out;
        for (const QString& e : list.qt().split(u';'))
            if (!e.trimmed().isEmpty())
                out << e.trimmed();
        return out;
    };
    auto anyMatches = [&](const QStringList& list) {
        for (const QString& e : list)
            if (LoginEntryMatches(CString(e), computer, osUser))
                return true;
        return false;
    };
    if (!allow.qt().trimmed().isEmpty() && !anyMatches(entries(allow)))
        return false;
    return deny.qt().trimmed().isEmpty() || !anyMatches(entries(deny));
}

} // namespace tv::admin

namespace {

constexpr const char* kUnknownUser = "Δεν υπάρχει χρήστης με αυτόν τον κωδικό ονόματος\nThis user name does not exist";
constexpr const char* kWrongPassword = "Λάθος κωδικός, Εισάγετε νέο.\nWrong password, insert new";
constexpr const char* kRefused = "Δεν επιτρέπεται η σύνδεση σε αυτόν το χρήστη!";
constexpr const char* kUserStatus = "Εισάγετε κωδικό ονόματος σας  -  (Insert User Name)";
constexpr const char* kPasswordStatus = "Εισάγετε τον κωδικό εισόδου  -  (Insert Password)";
constexpr int kMaxTries = 3;

CString TrimmedRight(CString text)
{
    text.TrimRight();
    return text;
}

} // namespace

IMPLEMENT_DYNAMIC(CLoginDlg, CADODialog)

BEGIN_MESSAGE_MAP(CLoginDlg, CADODialog)
    ON_MESSAGE(WM_SETSTATUSMSG, OnStatusBarStr)
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg(UINT templateId, CWnd* parent) : CADODialog(templateId, parent), m_nLayout(templateId == IDD_LOGIN_DLG_800 ? 1 : 2) {}

CLoginDlg::~CLoginDlg() = default;

void CLoginDlg::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    const struct {
        CWnd* control;
        UINT id;
    } controls[] = {{&m_edUserName, IDC_LOGIN_USER}, {&m_edPassword, IDC_LOGIN_PWD}, {&m_wndPicture, IDC_LOGIN_PICTURE},
                    {&m_wndVersion, IDC_LOGIN_VERSION}, {&m_wndStatus, IDC_LOGIN_STATUS}};
    for (const auto& c : controls) {
        if (!c.control->GetSafeHwnd() && !c.control->SubclassDlgItem(c.id, this))
            dx->Fail();
    }
}

BOOL CLoginDlg::OnInitDialog()
{
    CADODialog::OnInitDialog();
    SetAutoMenu(FALSE);
    m_GenData.SetConnectionPtr(m_pConnection);
    SetWindowText(CString("Login"));
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    LoadAppLogo();
    UpdateWindow();
    CleanTempFolder();
    SetIdleMessage(0u);
    m_nTries = 0;

    const struct {
        CXEdit* edit;
        UINT label;
        const char* status;
    } edits[] = {{&m_edUserName, IDC_LOGIN_USER_LBL, kUserStatus}, {&m_edPassword, IDC_LOGIN_PWD_LBL, kPasswordStatus}};
    for (const auto& e : edits) {
        e.edit->SetLabelID(e.label);
        e.edit->SetMessageStr(CString(e.status));
        e.edit->SetStatusBarID(IDC_LOGIN_STATUS);
        e.edit->m_bEnterNext = FALSE;
    }
    if (m_nLayout == 2) {
        m_edUserName.SetFontAttr(CString("Ms Sans Serif"), -13, 800, FALSE);
        m_edPassword.SetFontAttr(CString("Arial"), -13, 800, FALSE);
    }
    m_wndStatus.SetColors(GetSysColor(COLOR_WINDOWTEXT), RGB(192, 211, 219), static_cast<DWORD>(-1));
    m_wndVersion.SetColors(GetSysColor(COLOR_WINDOWTEXT), RGB(181, 206, 216), static_cast<DWORD>(-1));
    if (m_bShowOSUserName) {
        m_edUserName.SetWindowText(CTVSocket::GetUserNameA());
        m_edUserName.SelectAll(TRUE);
    }
    m_wndVersion.SetWindowText(m_strVersion);
    UpdateData(TRUE);
    if (!m_strPresetUser.IsEmpty()) {
        m_edUserName.SetWindowText(m_strPresetUser);
        m_edPassword.SetWindowText(m_strPresetPassword);
        m_nTries = 2;
        OnOK();
    }
    return TRUE;
}

void CLoginDlg::LoadAppLogo()
{
    m_wndPicture.ShowWindow(SW_HIDE);
    if (m_nAppLogo == 1 || m_nAppLogo == 0)
        return;
    CString path;
    path.Format(CString("%s\\JPG\\AppLogo%d.bmp"), m_strAppPath.GetString(), m_nAppLogo);
    m_wndPicture.LoadPicture(path);
    m_wndPicture.ShowWindow(SW_SHOW);
    if (CWnd* bitmap = GetDlgItem(IDC_LOGIN_BITMAP))
        bitmap->ShowWindow(SW_HIDE);
}

void CLoginDlg::CleanTempFolder()
{
    CString folder = CGenData::GetTmpPath();
    folder.TrimRight();
    if (folder.IsEmpty())
        return; // no temporary folder: nothing of ours can lie there
    if (folder.Right(1) != CString("\\") && folder.Right(1) != CString("/"))
        folder += CString("\\");
    CFile marker;
    if (marker.Open(folder + CString("tv_tmp."), CFile::modeCreate | CFile::modeWrite)) {
        marker.Write("0", 1);
        marker.Close();
    }
    CFileFind finder;
    BOOL more = finder.FindFile(folder + CString("tv*.*"));
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDirectory() || finder.IsDots())
            continue;
        DeleteFile(finder.GetFilePath());
    }
    finder.Close();
}

LRESULT CLoginDlg::OnStatusBarStr(WPARAM, LPARAM lParam)
{
    CWnd* status = GetDlgItem(IDC_LOGIN_STATUS);
    if (!status || !lParam)
        return 0;
    status->SetWindowText(*reinterpret_cast<const CString*>(lParam));
    return 1;
}

void CLoginDlg::OnOK()
{
    if (m_nTries == kMaxTries) {
        EndDialog(IDCANCEL);
        return;
    }
    const CString password = TrimmedRight(GetEditText(IDC_LOGIN_PWD));
    if (m_nTries > 0 || !password.IsEmpty()) {
        ++m_nTries;
        if (IsValidData()) {
            EndDialog(IDOK);
            return;
        }
        m_edPassword.SetWindowText(CString());
        m_edPassword.SetFocus();
        return;
    }
    m_strUserName = GetEditText(IDC_LOGIN_USER);
    if (IsValidUserName()) {
        m_edPassword.SetFocus();
        m_nTries = 1;
        return;
    }
    AfxMessageBox(CString(kUnknownUser), MB_OK);
    m_edUserName.SetFocus();
    m_edUserName.SetSel(0, -1);
}

BOOL CLoginDlg::IsValidUserName()
{
    const CString name = GetEditText(IDC_LOGIN_USER);
    if (name == CString("ADMIN"))
        return TRUE;
    CGenData data;
    const BOOL opened = name.IsEmpty() ? tv::params::OpenBound(data, m_pConnection, CString("SELECT UserName FROM dbo.USERS WHERE UserName IS NULL"), {})
                                       : tv::params::OpenBound(data, m_pConnection, CString("SELECT UserName FROM dbo.USERS WHERE UserName = ?"),
                                                               {_variant_t(name)});
    if (!opened)
        return FALSE;
    const BOOL known = !data.IsRecSetEmpty() && !data.ADOIsEOF();
    data.ADOCloseRecordset();
    return known;
}

BOOL CLoginDlg::IsValidData()
{
    m_strUserName = GetEditText(IDC_LOGIN_USER);
    m_strPassword = GetEditText(IDC_LOGIN_PWD);
    if (m_strUserName == CString("ADMIN")) {
        SYSTEMTIME today;
        GetLocalTime(&today);
        if (m_strPassword.CompareNoCase(tv::admin::ServicePassword(today)) != 0)
            return FALSE;
        // The built-in account has no USERS row; it belongs to the administrators' group.
        m_strUserGroup = tv::frame::CMenuRights::BuiltInGroup();
        return UpdateUsersLogin();
    }
    switch (ReadUserRow(m_strPassword)) {
    case UserRow::Failed:
        return FALSE;
    case UserRow::Wrong:
        AfxMessageBox(CString(kWrongPassword), MB_OK);
        return FALSE;
    case UserRow::Found:
        break;
    }
    if (!PassesLoginLists()) {
        AfxMessageBox(CString(kRefused), MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    if (!ReadRemoteFlag())
        return FALSE;
    UpdateUsersLogin();
    return TRUE;
}

CLoginDlg::UserRow CLoginDlg::ReadUserRow(const CString& password)
{
    m_GenData.SetConnectionPtr(m_pConnection);
    if (!tv::params::OpenBound(m_GenData, m_pConnection,
                               CString("SELECT UserName, Eponymia, UsrGrpCode, LangCode, PWD, CASE WHEN ISNULL(PWD, '') = ISNULL(?, '') THEN 1 ELSE 0 END AS PWD_EQ "
                                       "FROM dbo.USERS WHERE ISNULL(UserName, '') = ISNULL(?, '')"),
                               {_variant_t(password), _variant_t(m_strUserName)}))
        return UserRow::Failed;
    UserRow answer = UserRow::Wrong;
    for (; !m_GenData.IsRecSetEmpty() && !m_GenData.ADOIsEOF(); m_GenData.ADOMoveNext()) {
        const CString stored = m_GenData.GetStrField(CString("PWD"));
        const bool counts = tv::users::IsPasswordHash(stored) ? tv::users::PasswordMatchesHash(stored, password)
                                                               : m_GenData.GetIntField(CString("PWD_EQ")) == 1;
        if (!counts)
            continue;
        m_strUserName = TrimmedRight(m_GenData.GetStrField(CString("UserName")));
        m_strUsrEponymia = m_GenData.GetStrField(CString("Eponymia"));
        m_strUserGroup = TrimmedRight(m_GenData.GetStrField(CString("UsrGrpCode")));
        m_nLangID = m_GenData.GetIntField(CString("LangCode"));
        answer = UserRow::Found;
        break;
    }
    m_GenData.ADOCloseRecordset();
    return answer;
}

BOOL CLoginDlg::PassesLoginLists()
{
    CGenData lists;
    lists.m_bShowErrors = FALSE;
    CString allow;
    CString deny;
    if (tv::params::OpenBound(lists, m_pConnection,
                              CString("SELECT DOMAIN_USERNAME_ALLOW, DOMAIN_USERNAME_DENY FROM dbo.USERS WHERE ISNULL(UserName, '') = ISNULL(?, '')"),
                              {_variant_t(m_strUserName)})) {
        if (!lists.IsRecSetEmpty() && !lists.ADOIsEOF()) {
            allow = lists.GetStrField(CString("DOMAIN_USERNAME_ALLOW"));
            deny = lists.GetStrField(CString("DOMAIN_USERNAME_DENY"));
        }
        lists.ADOCloseRecordset();
    }
    if (allow.qt().trimmed().isEmpty() && deny.qt().trimmed().isEmpty())
        return TRUE;
    return tv::admin::LoginListsAllow(allow, deny, CTVSocket::GetComputerNameA(), CTVSocket::GetUserNameA()) ? TRUE : FALSE;
}

BOOL CLoginDlg::ReadRemoteFlag()
{
    m_strRemote = CString("0");
    if (!tv::params::OpenBound(m_GenData, m_pConnection, CString("SELECT FL_REMOTE FROM dbo.USER_GROUPS WHERE UsrGrpCode = ?"),
                               {_variant_t(m_strUserGroup)}))
        return FALSE;
    m_strRemote = (!m_GenData.IsRecSetEmpty() && !m_GenData.ADOIsEOF()) ? m_GenData.GetStrField(CString("FL_REMOTE")) : CString();
    m_GenData.ADOCloseRecordset();
    return TRUE;
}

BOOL CLoginDlg::UpdateUsersLogin()
{
    m_GenData.m_bShowErrors = FALSE;
    m_GenData.SetConnectionPtr(m_pConnection);
    m_strOSUserName = CTVSocket::GetUserNameA();
    m_strOSComputerName = CTVSocket::GetComputerNameA();
    m_strOSComputerIP = CTVSocket::GetCurrentIP();
    m_strOSComputerMAC = CString("MAC");
    tv::admin::UserLoginParams params;
    params.computerName = m_strOSComputerName;
    params.userName = m_strUserName;
    params.osUserName = m_strOSUserName;
    params.computerIP = m_strOSComputerIP;
    params.clientPID = m_nClientPID;
    params.status = tv::admin::kUserLogin;
    params.databaseName = CString("root");
    if (!tv::admin::CallUserLogin(m_GenData, params, TRUE))
        return FALSE;
    tv::admin::ReadUserLoginRow(m_GenData, m_strSPID, m_stLoginTime);
    m_GenData.ADOCloseRecordset();
    return TRUE;
}

namespace {

// The login dialog the session's start-up runs.
class SessionLoginDialog : public tv::session::ILoginDialog {
public:
    INT_PTR DoModal(const tv::session::LoginInput& input, tv::session::LoginResult& result) override
    {
        CLoginDlg dialog(input.templateId == IDD_LOGIN_DLG_800 ? IDD_LOGIN_DLG_800 : IDD_LOGIN_DLG);
        dialog.m_pConnection = input.connection;
        dialog.m_bShowOSUserName = input.showUserName;
        dialog.m_strVersion = input.version;
        dialog.m_nClientPID = input.clientPID;
        dialog.m_nAppLogo = input.logo;
        dialog.m_strAppPath = input.appFolder;
        dialog.m_strPresetUser = input.presetUser;
        dialog.m_strPresetPassword = input.presetPassword;
        const INT_PTR answer = dialog.DoModal();
        if (answer != IDOK)
            return answer;
        result.userName = dialog.m_strUserName;
        result.fullName = dialog.m_strUsrEponymia;
        result.userGroup = dialog.m_strUserGroup;
        result.langID = dialog.m_nLangID;
        result.remote = dialog.m_strRemote;
        result.osUserName = dialog.m_strOSUserName;
        result.osUserPassword = dialog.m_strOSUserPassword;
        result.computerName = dialog.m_strOSComputerName;
        result.computerIP = dialog.m_strOSComputerIP;
        result.computerMAC = dialog.m_strOSComputerMAC;
        result.loginTime = dialog.m_stLoginTime;
        return answer;
    }
};

const bool g_loginOffered = [] {
    auto& services = tv::session::Services();
    if (!services.loginDialog)
        services.loginDialog = [] { return std::make_unique<SessionLoginDialog>(); };
    return true;
}();

} // namespace
