// Printers per user: the user selection list CUsers (dbo.USERS) and, for the chosen user, the
// editable grid CUsersPrt over his rows of dbo.PRTUSERS, each naming a printer definition of
// PRTSETUP and the path of the user's print-outs on it.
//
//  1. Every row CUsersPrt writes belongs to its user: the hidden USERNAME column is written from
//     m_strUserName whatever the cell holds, also when the printer is picked first.
//  2. The user name reaches the grid's query as a literal with its quotes doubled and every
//     other statement as a bound parameter.
//  3. Enter never closes the printers' dialog; printer definitions are not created, changed or
//     deleted from its lookup.
#pragma once

#include "tvframelib/admin/AdminGridDialog.h"

class CUsersPrt : public CAdminGridDialog {
    DECLARE_DYNAMIC(CUsersPrt)

public:
    explicit CUsersPrt(CWnd* parent = nullptr);
    ~CUsersPrt() override;
    CUsersPrt& operator=(const CUsersPrt& other);

    BOOL OnInitDialog() override;
    void OnOK() override {}
    // Deletes the selected rows of the grid directly (asking first when `ask`); a database error
    // is shown and ends the deletion.
    void ItemDelete(BOOL ask);

    CString m_strUserName;

protected:
    void OnGridCommand();
    LRESULT OnGrdInitCtrl(WPARAM wParam, LPARAM lParam);
    LRESULT OnSaveValues(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

class CUsers : public CAdminGridDialog {
    DECLARE_DYNAMIC(CUsers)

public:
    explicit CUsers(CWnd* parent = nullptr);
    ~CUsers() override;

    BOOL OnInitDialog() override;
    void OnOK() override { CallUsersPrt(); }
    // Opens the printers of the first selected user (nothing without one).
    void CallUsersPrt();

protected:
    void OnEditClear() {}
    DECLARE_MESSAGE_MAP()
};
