// CEtaireies: the company and fiscal-year selection, the hub of the library's administration.
// Each row of dbo.ETEREIES (root database) is one company in one fiscal year; the user picks one,
// the dialog tests that its database opens and hands the session its connection string and its
// record (ETAIREIAREC). Its menu opens the company card, the company copy and the
// administration dialogs on the root connection.
//
//  1. The list shows the companies the user is not denied (USER_DB_DENY), or only the default
//     company when the caller names one; codes stored in the root database enter the list's
//     statement as literals with every quote doubled, the chosen code as a bound parameter.
//     When the denied companies cannot be read the list shows none (the error is shown), as
//     every rights check fails closed.
//  2. OK ends the dialog only after a test open of the chosen database succeeded; the built-in
//     account's password is appended to the connection string for that open and for the
//     session, and never shown.
//  3. The administration commands whose dialogs live outside this folder are reached through
//     SetCompanyCommand; a command without a handler does nothing.
#pragma once

#include "tvframelib/data/SessionRecords.h"
#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/lists/XListCtrl.h"

#include <functional>

class CEtaireies;

namespace tv::admin {

// What one administration command of the company selection runs; the selection reopens the
// session's last menu afterwards when the command asks it (Reopen).
struct CompanyCommand {
    std::function<void(CEtaireies& selection)> run;
    bool reopen = true;
};
// Sets (or with an empty run removes) the handler of `command`.
void SetCompanyCommand(UINT command, CompanyCommand handler);
// The handler of `command`; null when none is set.
const CompanyCommand* FindCompanyCommand(UINT command);

} // namespace tv::admin

class CEtaireies : public CADODialog {
    DECLARE_DYNAMIC(CEtaireies)

public:
    explicit CEtaireies(CWnd* parent = nullptr);
    ~CEtaireies() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void ExecuteMode(DWORD mode) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Records the company choice (TV_UserLogin status 2) on a connection of its own opened with
    // `rootConnection`; TRUE when that connection opened, whatever became of the procedure.
    BOOL UpdateUsersLogin(CString rootConnection);
    // Records the logout (status 0) on the dialog's connection; FALSE when it failed.
    BOOL UserLogout();
    // The code in the first column of the focused row, without trailing blanks; empty when the
    // list has no focused row.
    CString FocusedCode();
    // The list's statement for the user (see invariant 1).
    CString ListStatement();
    // The accelerator table the caller gave the selection; the users and groups dialogs load it.
    UINT AccelID() const { return m_nAccelID; }
    // The statement of the list printout: the list's statement in the list's current order.
    CString PrintStatement();

    ETAIREIAREC m_recEtaireia;
    int m_bAlwaysShow = 0;
    CString m_strDefCodeEtairias;
    CString m_strSPID;
    SYSTEMTIME m_stLoginTime = {0, 0, 0, 0, 0, 0, 0, 0};
    CXListCtrl m_List;
    BOOL m_bChosen = FALSE; // OK found the chosen database

protected:
    LRESULT OnLoadValues(WPARAM wParam, LPARAM lParam);
    void OnEtaireiaCopy();
    void OnAppAbout();
    // Prints the list through the output dispatcher, the user choosing the output.
    void OnFilePrint();
    DECLARE_MESSAGE_MAP()

private:
    BOOL ReadCompany(const CString& code);
    BOOL TestOpen(const CString& connectionString);
    // Runs the company card (EtaireiaKart.cpp) in `mode` on `code`; FALSE when none was shown.
    BOOL RunCompanyCard(DWORD mode, const CString& code);
    // The user's denied codes, quoted and separated by commas for the list's NOT IN (...), "'0'"
    // when there are none. FALSE (codes empty) when USER_DB_DENY cannot be read; the error has
    // been shown then.
    BOOL DeniedCodes(CString& codes);
    void AddMissingColumns();
};

// The about box of the company selection: the application folder in its last line.
class CAdminAboutDlg : public CADODialog {
    DECLARE_DYNAMIC(CAdminAboutDlg)

public:
    explicit CAdminAboutDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
};
