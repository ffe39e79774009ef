// CUsersManager: the list of the application's users (dbo.USERS of the root database with each
// user's group and language) with new, change, view and delete; the card of one user is
// CUsersKartela.
//
//  1. The user "SUPER" is never deleted from here (nothing is shown); deleting any other user
//     also removes his printers (dbo.PRTUSERS), after the grid's confirmation.
//  2. Every value reaches SQL as a bound parameter.
#pragma once

#include "tvframelib/admin/AdminGridDialog.h"

class CUsersManager : public CAdminGridDialog {
    DECLARE_DYNAMIC(CUsersManager)

public:
    explicit CUsersManager(CWnd* parent = nullptr);
    ~CUsersManager() override;

    BOOL OnInitDialog() override;
    // Opens the card for the focused user (mode 1: a new one) in `mode`, then reloads the grid.
    void ExecuteMode(DWORD mode) override;
    void OnOK() override;

protected:
    void OnTarvoNew();
    void OnTarvoOpen();
    void OnTarvoView();
    void OnEditClear();
    void OnEditClearAll() {}
    DECLARE_MESSAGE_MAP()
};
