// CPrmAlagKodXrh: the dialog in which a user's password in dbo.USERS is changed: the user name
// and the old password are entered and verified, then the new password twice.
//
// States (CtrlLostFocus performs each step):
//   user accepted    the user name exists (CheckKodikos); the new-password edits are disabled
//   old verified     the old password matched the stored one; the new-password edits enabled
//   confirmed        the confirmation was left equal to the new password (m_bConfirmed)
// Going back out of a new-password edit returns to "user accepted" with both edits emptied.
//
//  1. Only OK stores, and only when confirmed; the new password is stored as its salted hash
//     (tv::users), never as typed. A failed store says so and the dialog stays open.
//  2. The user name and passwords reach SQL only as bound parameters; no password is shown.
#pragma once

#include "tvframelib/controls/XEdit.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/frame/ADODialog.h"

class CPrmAlagKodXrh : public CADODialog {
    DECLARE_DYNAMIC(CPrmAlagKodXrh)

public:
    explicit CPrmAlagKodXrh(CWnd* parent = nullptr);
    ~CPrmAlagKodXrh() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;
    // Stores the hash of the new password; FALSE (nothing stored) unless the user exists, the
    // old password matches and both new-password texts are equal.
    BOOL UpdateRecord() override;
    BOOL Validate(CString, CString) override { return TRUE; }

    // Enables the user-name and old-password edits; 0.
    int FillFields();
    // The user name (trimmed, upper case) is accepted when dbo.USERS has it; an empty one shows
    // message 99 and answers FALSE.
    BOOL CheckKodikos();

    CString m_strUser;
    int m_bConfirmed = 0;
    CGenData m_UsersData;
    CXEdit m_edUser;
    CXEdit m_edOldPwd;
    CXEdit m_edNewPwd;
    CXEdit m_edNewPwd2;

protected:
    void OnOk();
    DECLARE_MESSAGE_MAP()

private:
    void EnableNewPasswords(BOOL enable);
    // Whether the old password entered is the user's.
    bool OldPasswordMatches();
};
