// The session's start-up: Login (start-up file, test connection, login dialog), LoadMainParams
// (catalogue, field types, menus, backup paths, printers from the root database), the main
// connection (InitDBConnections, OpenMainConnection, CloseMainConnection) and LoadEtaireia
// (company selection, main connection, login record, custom messages, pictures).
//
// States of the main connection: none → InitDBConnections → created (closed) →
// OpenMainConnection → open → CloseMainConnection / a cancelled LoadEtaireia → closed; the next
// OpenMainConnection closes and reopens it.
//
// The root connection string may carry the built-in account's password: it is opened with, never
// shown; boxes show the provider's and the COM error's texts only.
#include "tvframelib/core/Generic.h"
#include "tvframelib/core/IniFile.h"
#include "tvframelib/data/DataUi.h"
#include "tvframelib/core/CoreText.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/RootConnection.h"
#include "tvframelib/data/SessionIds.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/data/TVSession.h"

#include "platform/mfc/MsgBox.h"
#include "platform/mfc/Wnd.h"

namespace {

constexpr int kDefaultConnectionTimeout = 90;
constexpr int kDefaultCommandTimeout = 1800;
constexpr double kOldestAdoVersion = 2.7;
constexpr int kNarrowScreenWidth = 800;
constexpr int kJobNameKindFirst = 8;
constexpr int kJobNameKindLast = 11;

// What Login reads from the start-up file.
struct StartupSettings {
    CString connection;
    int connectionTimeout = kDefaultConnectionTimeout;
    int commandTimeout = kDefaultCommandTimeout;
    int showUserName = 0;
    int logo = 1;
    CTVSession::eMemoryModel memoryModel = CTVSession::MemoryModelLoadAll;
};

// The number of a key; a missing or empty key gets `fallback` written and the file saved at once.
int NumberOrWriteDefault(CIniFile& ini, const char* section, const char* key, int fallback)
{
    const CString text = ini.GetValue(CString(section), CString(key), CString());
    if (!text.IsEmpty())
        return tv::core::Atoi(text.qt());
    CString value;
    value.Format("%d", fallback);
    ini.SetValue(CString(section), CString(key), value);
    ini.WriteFile();
    return fallback;
}

StartupSettings ReadStartupSettings(CIniFile& ini)
{
    StartupSettings s;
    s.connection = ini.GetValue(CString("DataBase"), CString("Connection"), CString());
    s.connectionTimeout = NumberOrWriteDefault(ini, "DataBase", "ConnectionTimeout", kDefaultConnectionTimeout);
    s.commandTimeout = NumberOrWriteDefault(ini, "DataBase", "CommandTimeout", kDefaultCommandTimeout);
    s.showUserName = NumberOrWriteDefault(ini, "Users", "ShowUserName", 0);
    s.logo = ini.GetValueI(CString("Users"), CString("AppLogo"), 0);
    if (s.logo < 1 || s.logo > 3)
        s.logo = 1;
    CString model = ini.GetValue(CString("MEMORY"), CString("MemoryModel"), CString());
    model.Trim();
    model.MakeUpper();
    s.memoryModel = (model == CString("CACHE") || model == CString("1")) ? CTVSession::MemoryModelOnDemand : CTVSession::MemoryModelLoadAll;
    return s;
}

// What a service factory makes; null when the service is not set.
template <typename T>
std::unique_ptr<T> Make(const std::function<std::unique_ptr<T>()>& factory)
{
    return factory ? factory() : nullptr;
}

CString AdoVersionText(const _ConnectionPtr& connection)
{
    const auto& hook = tv::session::Services().adoVersion;
    if (hook)
        return hook(connection);
    return CString(connection->GetVersion().qt());
}

UINT LoginTemplate()
{
    const auto& hook = tv::session::Services().displayWidth;
    const int width = hook ? hook() : GetSystemMetrics(SM_CXSCREEN);
    return width == kNarrowScreenWidth ? IDD_TV_LOGIN_800 : IDD_TV_LOGIN;
}

// Shows the provider errors of `connection` followed by the COM error's text, when not empty.
void ShowConnectionError(const _ConnectionPtr& connection, const _com_error& error)
{
    CGenData data;
    data.SetConnectionPtr(connection);
    const CString text = data.GetProviderError() + data.GetComError(error);
    if (!text.IsEmpty())
        tv::data::ShowMessageBox(text, MB_OK | MB_ICONERROR);
}

void CloseQuietly(_ConnectionPtr& connection)
{
    try {
        if (connection && connection->GetState() == adStateOpen)
            connection->Close();
    } catch (const _com_error&) {
        // closing a test connection has nothing to report
    }
    connection.Release();
}

void StartInstaller()
{
    CTVSession::RunMDACTyp(CString(TV_STARTUP_MDAC_FOLDER), CString(TV_STARTUP_MDAC_PARAMS));
    tv::data::ShowMessageBox(CString(TV_STARTUP_UPGRADE), MB_OK);
}

void CopyLogin(const tv::session::LoginResult& r, const CString& rootConnection, const StartupSettings& s)
{
    CTVSession::m_strRootConnection = rootConnection;
    CTVSession::m_strUserName = r.userName;
    CTVSession::m_strUsrEponymia = r.fullName;
    CTVSession::m_strUserGroup = r.userGroup;
    CTVSession::m_strOSUserName = r.osUserName;
    CTVSession::m_strOSUserPassword = r.osUserPassword;
    CTVSession::m_strOSComputerName = r.computerName;
    CTVSession::m_strOSComputerIP = r.computerIP;
    CTVSession::m_strOSComputerMAC = r.computerMAC;
    CTVSession::m_nLangID = r.langID;
    CTVSession::m_stLoginTime = r.loginTime;
    CTVSession::m_strRemote = r.remote;
    CTVSession::m_nConnectionTimeOut = s.connectionTimeout;
    CTVSession::m_nCommandTimeOut = s.commandTimeout;
}

void SetTitleFromAppType()
{
    const tv::session::StartupServices& services = tv::session::Services();
    CString text;
    if (services.appTypeText && services.appTypeText(services.appTypeCode, text))
        CTVSession::m_strLogo = text;
}

// Runs the login dialog on the open test connection; TRUE (session filled) after OK.
BOOL RunLoginDialog(const _ConnectionPtr& test, const StartupSettings& s, int clientPID, const CString& appFolder, const CString& rootConnection)
{
    const std::unique_ptr<tv::session::ILoginDialog> dialog = Make(tv::session::Services().loginDialog);
    if (!dialog)
        return FALSE;
    tv::session::LoginInput input;
    input.templateId = LoginTemplate();
    input.connection = test;
    input.showUserName = s.showUserName;
    input.version = CTVSession::m_strVer;
    input.clientPID = clientPID;
    input.logo = s.logo;
    input.appFolder = appFolder;
    tv::session::LoginResult result;
    if (dialog->DoModal(input, result) != IDOK)
        return FALSE;
    CopyLogin(result, rootConnection, s);
    SetTitleFromAppType();
    return TRUE;
}

// The start-up progress window, or none when no window can be shown.
class StartupProgress {
public:
    explicit StartupProgress(int steps)
    {
        m_window = Make(tv::session::Services().progressWindow);
        if (!m_window)
            return;
        CString title;
        title.Format(TV_STARTUP_PROGRESS_TITLE, CTVSession::m_strLogo);
        if (!m_window->Create(title)) {
            m_window.reset();
            return;
        }
        m_window->SetRange(0, steps, 1);
        m_window->SetFocus();
    }
    ~StartupProgress() { Close(); }
    StartupProgress(const StartupProgress&) = delete;
    StartupProgress& operator=(const StartupProgress&) = delete;

    void Step(const char* line)
    {
        if (!m_window)
            return;
        m_window->SetText(CString(TV_STARTUP_WAIT) + CString(line));
        m_window->StepIt();
    }
    void Pump()
    {
        if (m_window)
            m_window->PeekAndPump(TRUE);
    }
    // Hides and destroys the window (once).
    void Close()
    {
        if (!m_window)
            return;
        m_window->Hide();
        m_window->DestroyWindow();
        m_window.reset();
    }

private:
    std::unique_ptr<tv::session::IProgressWindow> m_window;
};

void LoadBackupPaths(const _ConnectionPtr& root)
{
    CGenData data;
    data.SetConnectionPtr(root);
    data.InitSTDParams(CString("9INST_DATABASE,9INST_BREVANTO"), CString());
    data.GetSTDParam(CString("9INST_BREVANTO"), CTVSession::m_strBkpBkpPath);
    data.GetSTDParam(CString("9INST_DATABASE"), CTVSession::m_strBkpDataPath);
}

void LoadPrinterDefinitions(const _ConnectionPtr& root)
{
    const auto& loader = tv::session::Services().loadPrinterDefinitions;
    if (loader)
        loader(root);
}

} // namespace

BOOL CTVSession::Login(int clientPID, CString appFolder)
{
    m_nOSBrvPID = clientPID;
    CIniFile ini{CString(TV_STARTUP_FILE)};
    if (!ini.ReadFile()) {
        tv::data::ShowMessageBox(CString(TV_STARTUP_NO_FILE), MB_OK);
        return FALSE;
    }
    const StartupSettings settings = ReadStartupSettings(ini);
    m_eMemoryModel = settings.memoryModel;
    const CString rootConnection = tv::session::WithBuiltInAccountPassword(settings.connection);

    _ConnectionPtr test;
    BOOL result = FALSE;
    try {
        test.CreateInstance();
        test->PutCommandTimeout(settings.commandTimeout);
        test->PutConnectionTimeout(settings.connectionTimeout);
        test->Open(_bstr_t(rootConnection), _bstr_t(""), _bstr_t(""), adOptionUnspecified);
        if (tv::core::Atof(AdoVersionText(test).qt()) < kOldestAdoVersion)
            StartInstaller();
        else
            result = RunLoginDialog(test, settings, clientPID, appFolder, rootConnection);
    } catch (const _com_error& e) {
        ShowConnectionError(test, e);
        result = FALSE;
    }
    CloseQuietly(test);
    return result;
}

BOOL CTVSession::LoadMainParams(int light)
{
    StartupProgress progress(light ? 3 : 6);
    progress.Step(TV_STARTUP_STEP_SERVER);
    progress.Pump();
    CCmRootConnection root;
    const BOOL rootOpen = root.OpenRootConnection();
    const _ConnectionPtr connection = root.m_pConnection;

    progress.Step(TV_STARTUP_STEP_MESSAGES);
    if (rootOpen)
        PrepareMsgsTable(connection);
    progress.Step(TV_STARTUP_STEP_PARAMS);
    if (rootOpen)
        PrepareParamsTable(connection);
    if (!light) {
        progress.Step(TV_STARTUP_STEP_MENUS);
        if (rootOpen)
            LoadSubSystemsMenues();
        progress.Step(TV_STARTUP_STEP_BACKUP);
        if (rootOpen)
            LoadBackupPaths(connection);
        progress.Step(TV_STARTUP_STEP_PRINTERS);
        if (rootOpen)
            LoadPrinterDefinitions(connection);
    }
    progress.Close();
    if (rootOpen)
        root.CloseRootConnection();
    return TRUE;
}

BOOL CTVSession::InitDBConnections()
{
    m_ptrConnection.Release();
    if (FAILED(m_ptrConnection.CreateInstance()) || !m_ptrConnection) {
        m_ptrConnection.Release();
        return FALSE;
    }
    m_ptrConnection->PutCommandTimeout(m_nCommandTimeOut);
    m_ptrConnection->PutConnectionTimeout(m_nConnectionTimeOut);
    return TRUE;
}

BOOL CTVSession::OpenMainConnection()
{
    try {
        if (m_ptrConnection->GetState() == adStateOpen)
            m_ptrConnection->Close();
        m_ptrConnection->PutCursorLocation(adUseServer);
        m_ptrConnection->Open(_bstr_t(m_strConnection), _bstr_t(""), _bstr_t(""), adOptionUnspecified);
        return TRUE;
    } catch (const _com_error& e) {
        ShowConnectionError(m_ptrConnection, e);
        return FALSE;
    }
}

void CTVSession::CloseMainConnection()
{
    if (m_ptrConnection && m_ptrConnection->GetState() == adStateOpen)
        m_ptrConnection->Close();
}

BOOL CTVSession::LoadEtaireia(int)
{
    CCmRootConnection root;
    root.OpenRootConnection();
    const std::unique_ptr<tv::session::ICompanyDialog> dialog = Make(tv::session::Services().companyDialog);
    INT_PTR answer = IDCANCEL;
    if (dialog) {
        dialog->SetAccelID(IDR_TV_ETAIREIES_ACCEL);
        answer = dialog->DoModal(root.m_pConnection, m_strUserName, m_strDefCodeEtairias);
    }
    root.CloseRootConnection();
    if (answer != IDOK) {
        CloseMainConnection();
        return FALSE;
    }
    m_strConnection = dialog->GetConnectionString();
    m_recEtaireia = dialog->GetCompany();
    if (!OpenMainConnection())
        return FALSE;

    CGenData data;
    data.SetConnectionPtr(m_ptrConnection);
    m_nOleDBProvider = CGenData::GetTypeDB(m_ptrConnection);
    data.SetSTDParam(CString("30EKT_VB_KOD_ETAIR"), m_recEtaireia.Kodikos);
    GetConnectionInfo(m_ptrConnection, m_strPID, m_strServer);
    dialog->SetConnection(m_ptrConnection);
    dialog->UpdateUsersLogin(m_strRootConnection);
    LoadCustomMsgs(m_ptrConnection);
    LoadPics(m_ptrConnection);
    return TRUE;
}

CString CTVSession::GetConnectionInfo(_ConnectionPtr connection, CString& pid, CString& server)
{
    pid.Empty();
    server.Empty();
    const int kind = CGenData::GetTypeDB(m_ptrConnection);
    if (kind >= kJobNameKindFirst && kind <= kJobNameKindLast) {
        try {
            PropertiesPtr properties = m_ptrConnection->GetProperties();
            pid = CString(properties->GetItem(_variant_t("Job Name"))->GetValue().BstrText());
            server = CString(properties->GetItem(_variant_t("Data Source"))->GetValue().BstrText());
        } catch (const _com_error&) {
            pid.Empty();
            server.Empty();
        }
        return pid;
    }
    CGenData data;
    data.SetConnectionPtr(connection);
    if (!data.ADOOpenRecordset(CString("SELECT TOP 1 @@SPID PID, @@SERVERNAME+'.'+DB_NAME() SRV_DB FROM DBO.STO_ETA WHERE NAME = '5'"), adOpenStatic,
                               adUseClient, adCmdText, TRUE))
        return pid;
    if (!data.IsRecSetEmpty() && !data.ADOIsEOF()) {
        pid = data.GetStrField(CString("PID"));
        server = data.GetStrField(CString("SRV_DB"));
    }
    data.ADOCloseRecordset();
    return pid;
}

BOOL CTVSession::RunMDACTyp(CString folder, CString params)
{
    return CGeneric::RunMDACTyp(folder, params);
}

BOOL CTVSession::IsDataLinksRegistered()
{
    return TRUE;
}
