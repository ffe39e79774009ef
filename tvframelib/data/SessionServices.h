// The services the session's start-up takes from other subsystems and from the installation:
// the login dialog and the company selection (companies and users), the start-up progress
// window (controls), the printer definitions (printing), the application-type catalogue, and
// the settings of the installation (the built-in database account's password, the
// application's type code).
//
// Each is a replaceable hook, set once by the application (or by the subsystem that provides
// it) before CTVSession::Login; tests answer them with doubles. A hook left empty behaves as:
//  - login dialog / company dialog: none can be shown, so the step ends as if cancelled;
//  - progress window: start-up runs without one;
//  - printer definitions: none are loaded (m_saPrtSetup stays empty);
//  - application types: the title keeps its value.
//
// The built-in account's password is never written to a file, a trace or a box: the session
// appends it only to the connection string it opens with, and every text it shows of a
// connection string is masked.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"
#include "tvframelib/data/SessionRecords.h"

#include <functional>
#include <memory>

namespace tv::session {

// What the login dialog is given before it runs.
struct LoginInput {
    UINT templateId = 0;       // dialog template (11678 on an 800-pixel screen, else 146)
    _ConnectionPtr connection; // open connection to the root database
    int showUserName = 0;      // nonzero: propose the operating-system user name
    CString version;           // CTVSession::m_strVer
    int clientPID = 0;
    int logo = 1;              // 1 to 3
    CString appFolder;         // where the logo pictures are
    // A user name and password given in advance: the dialog then checks them once, unattended.
    // CTVSession::Login gives none; the password is never traced nor shown (the edit masks it).
    CString presetUser;
    CString presetPassword;
};

// What the login dialog answers after OK.
struct LoginResult {
    CString userName;
    CString fullName;
    CString userGroup;
    int langID = 1253;
    CString remote = CString("0");
    CString osUserName;
    CString osUserPassword; // left empty by the dialog
    CString computerName;
    CString computerIP;
    CString computerMAC;
    SYSTEMTIME loginTime = {0, 0, 0, 0, 0, 0, 0, 0};
};

// The login dialog. DoModal answers IDOK (result filled) or IDCANCEL.
class ILoginDialog {
public:
    virtual ~ILoginDialog() = default;
    virtual INT_PTR DoModal(const LoginInput& input, LoginResult& result) = 0;
};

// The company and fiscal-year selection.
class ICompanyDialog {
public:
    virtual ~ICompanyDialog() = default;
    virtual void SetAccelID(UINT id) = 0;
    // Runs on the root connection with the user name and the pre-selected company code;
    // IDOK when a company was chosen.
    virtual INT_PTR DoModal(_ConnectionPtr rootConnection, const CString& userName, const CString& defaultCompany) = 0;
    // After IDOK: the chosen company's connection string and record.
    virtual CString GetConnectionString() const = 0;
    virtual ETAIREIAREC GetCompany() const = 0;
    // The main connection, once opened.
    virtual void SetConnection(_ConnectionPtr connection) = 0;
    // Records the login on a connection of its own made with the root connection string
    // (stored procedure TV_UserLogin); TRUE when recorded.
    virtual BOOL UpdateUsersLogin(const CString& rootConnectionString) = 0;
};

// The start-up progress window: a captioned popup with a message and a bar, owned by
// CTVSession::m_pTVMainWnd when one exists, without a Cancel button.
class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;
    // FALSE when no window can be created (start-up then runs without it).
    virtual BOOL Create(const CString& title) = 0;
    virtual void SetRange(int lower, int upper, int step) = 0;
    virtual void SetText(const CString& text) = 0;
    virtual int StepIt() = 0;
    // Dispatches the pending messages once.
    virtual void PeekAndPump(BOOL cancelOnEsc) = 0;
    virtual void SetFocus() = 0;
    virtual void Hide() = 0;
    virtual BOOL DestroyWindow() = 0;
};

struct StartupServices {
    std::function<std::unique_ptr<ILoginDialog>()> loginDialog;
    std::function<std::unique_ptr<ICompanyDialog>()> companyDialog;
    std::function<std::unique_ptr<IProgressWindow>()> progressWindow;
    // Loads the printer definitions from the connection into CTVSession::m_saPrtSetup; FALSE
    // when there are none or the query fails.
    std::function<BOOL(_ConnectionPtr connection)> loadPrinterDefinitions;
    // The display text of an application-type code; FALSE when the code is not catalogued.
    std::function<BOOL(const CString& code, CString& text)> appTypeText;
    // The application's type code (a setting of the application).
    CString appTypeCode;
    // The width in pixels of the primary display's current mode; 0 when it cannot be had.
    // Empty: the layer's screen metrics.
    std::function<int()> displayWidth;
    // The ADO version text of a connection ("2.8"). Empty: the connection's Version property.
    std::function<CString(_ConnectionPtr connection)> adoVersion;
};

// Replaces every service at once.
void SetStartupServices(StartupServices services);
StartupServices& Services();

// The password of the built-in database account "TARVO", a setting of the installation: the
// value given to SetBuiltInAccountPassword, else the environment variable TV_TARVO_PASSWORD,
// else empty. Never logged or shown.
CString BuiltInAccountPassword();
void SetBuiltInAccountPassword(const CString& password);
// `connectionString` with ";Password=" and the built-in account's password appended when its
// user id is that account (without regard to case); unchanged otherwise.
CString WithBuiltInAccountPassword(const CString& connectionString);

// Receives the keystrokes of CTVSession::SearchMenuForID (virtual-key code, scan code, 0 for a
// press or KEYEVENTF_KEYUP for a release). Empty: the keys go to the focused window.
using KeystrokeSink = std::function<void(BYTE virtualKey, BYTE scanCode, DWORD flags)>;
void SetKeystrokeSink(KeystrokeSink sink);

} // namespace tv::session
