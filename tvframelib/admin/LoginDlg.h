// CLoginDlg: the login at start-up. The user gives a user name and a password; the dialog checks
// them against dbo.USERS of the root database, applies the user's allow and deny lists of
// computer and operating-system user names, reads the remote flag of the user's group and
// records the login through TV_UserLogin (status 1, database "root").
//
// States (OnOK performs each step; m_nTries counts the password checks):
//   0  nothing checked; OK with an empty password checks the user name alone (→ 1)
//   1..3  each OK checks user name and password; success ends with IDOK
//   3  the next OK ends with IDCANCEL
// A preset user and password start at 2 and are checked once at initialisation.
//
// Invariants:
//  1. Names and passwords reach SQL only as bound parameters; no password is shown or logged.
//  2. A PWD in the stored hash form counts only when the typed password verifies against it;
//     a PWD stored as text counts by the database's equality (no rewrite at login).
//  3. "ADMIN" (exact) is never looked up in USERS: it logs in with the service password of the
//     day (ServicePassword) and keeps the identity the dialog was constructed with.
#pragma once

#include "tvframelib/controls/PictureStatic.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XStatic.h"
#include "tvframelib/frame/ADODialog.h"

#include "platform/win32/WinTypes.h"

namespace tv::admin {

// The four-digit constant inside the service password: the value given to
// SetServicePasswordKey, else the environment variable TV_ADMIN_SERVICE_KEY, else "7319".
CString ServicePasswordKey();
void SetServicePasswordKey(const CString& key);
// The service password of `date`: month (2 digits), day (2), the key, year (4).
CString ServicePassword(const SYSTEMTIME& date);

// One entry of an allow or deny list, "computer\user", against the computer name and the
// operating-system user name: each part trimmed, "*" matches anything, otherwise equality
// without regard to case. An entry without a backslash or starting with it matches nothing.
bool LoginEntryMatches(const CString& entry, const CString& computer, const CString& osUser);
// The lists of a user (";"-separated entries): both empty pass; a non-empty allow list needs a
// matching entry (a list without entries refuses); a matching entry of the deny list refuses.
bool LoginListsAllow(const CString& allow, const CString& deny, const CString& computer, const CString& osUser);

} // namespace tv::admin

class CLoginDlg : public CADODialog {
    DECLARE_DYNAMIC(CLoginDlg)

public:
    explicit CLoginDlg(UINT templateId = 146, CWnd* parent = nullptr);
    ~CLoginDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    // Records the login (TV_UserLogin, status 1); FALSE when the procedure cannot be run.
    BOOL UpdateUsersLogin();

    // ---- inputs ----
    CString m_strVersion;
    int m_bShowOSUserName = 0;
    int m_nClientPID = 0;
    int m_nAppLogo = 0;
    CString m_strAppPath;
    CString m_strPresetUser;
    CString m_strPresetPassword;

    // ---- results (with m_strUserName, m_strUsrEponymia, m_strUserGroup, m_nLangID) ----
    CString m_strRemote;
    SYSTEMTIME m_stLoginTime = {0, 0, 0, 0, 0, 0, 0, 0};
    CString m_strSPID;
    CString m_strOSUserName;
    CString m_strOSUserPassword;
    CString m_strOSComputerName;
    CString m_strOSComputerIP;
    CString m_strOSComputerMAC;

    // ---- working members ----
    CString m_strPassword;
    int m_nTries = 0;
    int m_nLayout = 2;
    CXEdit m_edUserName;
    CXEdit m_edPassword;
    CPictureStatic m_wndPicture;
    CXStatic m_wndVersion;
    CXStatic m_wndStatus;

protected:
    LRESULT OnStatusBarStr(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    BOOL IsValidUserName();
    BOOL IsValidData();
    void LoadAppLogo();
    void CleanTempFolder();
    // Step 3 of the check: the USERS row that counts for the typed name and password.
    enum class UserRow { Found, Wrong, Failed };
    UserRow ReadUserRow(const CString& password);
    BOOL PassesLoginLists();
    BOOL ReadRemoteFlag();
};
