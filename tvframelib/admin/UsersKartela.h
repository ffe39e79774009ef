// CUsersKartela: the card of one user of dbo.USERS (root database), opened by the users manager
// in new (1), delete (2), modify (4) or view (8) mode.
//
//  1. The password is never edited, shown or written here: its edit stays disabled and empty,
//     and no statement of the card names PWD but the read of the row (the change-password
//     dialog sets it, hashed).
//  2. A new user name is refused when it is "ADMIN" (any case), empty or used by another user;
//     the check compares the trimmed name in capitals (the key comparison ignores case).
//  3. Every value reaches SQL as a bound parameter; the typed texts are stored as typed (the
//     user name trimmed on both ends).
#pragma once

#include "tvframelib/controls/XEdit.h"
#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/params/GetPrmCtrl.h"

#include <map>

class CUsersKartela : public CADODialog {
    DECLARE_DYNAMIC(CUsersKartela)

public:
    explicit CUsersKartela(CWnd* parent = nullptr);
    ~CUsersKartela() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Fills and enables the controls from the row read at initialisation; FALSE for a mode that
    // is none of 1, 2, 4 and 8.
    BOOL FillFields();
    // TRUE when the typed user name may be used (invariant 2); the refusals show their message.
    BOOL CheckKodikos();
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;
    BOOL Validate(CString savePrompt, CString deletePrompt) override;
    BOOL UpdateRecord() override;
    BOOL DeleteRecord() override;

    CXEdit m_editUserName;
    CXEdit m_editPassword;
    CXEdit m_editEponymia;
    CGetPrmCtrl m_ctrlGroup;
    CGetPrmCtrl m_ctrlLanguage;
    CXEdit m_editAllow;
    CXEdit m_editDeny;

    CString m_strUserName;     // the user the card works on; empty for a new user
    BOOL m_bDeleted = FALSE;   // the card deleted its user
    BOOL m_bNoSave = FALSE;    // the save was given up at a missing-code warning
    CGenData m_dataUsers;      // message group USERS

private:
    // The row's values read at initialisation (column name in capitals → text).
    CString RowValue(const char* column) const;
    CString TypedUserName();
    // The description of a looked-up code (empty when it is not found) in `control`.
    void ShowDescription(UINT control, const char* sql, const _variant_t& code);
    // The warning of a missing group or language: OK keeps the card open with the focus in
    // `lookup`; Cancel gives up the save. FALSE in both cases.
    BOOL AskMissing(UINT message, const char* defaultText, CWnd* lookup);

    std::map<QString, CString> m_row;
};
