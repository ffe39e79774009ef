// CUsersGroup: the user groups (dbo.USER_GROUPS of the root database) in an editable grid, and
// the way into the menu-rights editor: OK on a group opens the rights of that group for the
// calling window.
//
//  1. The grid and the count of a group's users work on a root connection of the dialog's own,
//     open from initialisation to the destruction of the window.
//  2. A group that still has users is never deleted. Deleting a group first removes its rows
//     of USER_DENY on the dialog's connection; the group stays when that fails.
//  3. The rights of the windows with the entity codes 32 and 33 live in the root database; the
//     rights of every other window in the database of the dialog's connection (the company
//     database): CMenuRights::RightsConnection, the rule the windows' checks read by.
//  5. The library registers the dialog as the rights editor of every window when it is loaded
//     (InstallRightsEditor): the rights item of a window's system menu opens it for that window.
//  4. Every value reaches SQL as a bound parameter.
#pragma once

#include "tvframelib/data/RootConnection.h"
#include "tvframelib/admin/AdminGridDialog.h"

class CUsersGroup : public CAdminGridDialog {
    DECLARE_DYNAMIC(CUsersGroup)

public:
    explicit CUsersGroup(CWnd* parent = nullptr);
    ~CUsersGroup() override;

    BOOL OnInitDialog() override;
    // Opens the rights editor for the focused group when m_bShowRights is set; otherwise nothing.
    void OnOK() override;

    // The connection on which the rights of the calling window are kept (invariant 3); null
    // when the root database is needed and cannot be opened.
    _ConnectionPtr RightsConnection();
    // The caption of the rights editor for a group's description.
    CString RightsCaption(const CString& description) const;

    CMenu* m_pMenu = nullptr;       // the calling window's menu; not owned
    CString m_strEntityCaption;
    int m_nMenuID = 0;
    int m_nEntityCode = 0;
    BOOL m_bShowRights = TRUE;
    CString m_strRootConnection;
    _ConnectionPtr m_pRootConnection;

protected:
    void OnTarvoNew();
    void OnTarvoOpen();
    void OnEditClear();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CCmRootConnection m_RootConn;
};

// Registers CUsersGroup as the rights editor of the windows (done when the library is loaded).
void InstallRightsEditor();
