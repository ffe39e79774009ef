/*
 * Shows the user groups of the root database in an editable grid and opens the rights tree for the
 * focused group. The dialog is also registered as the frame's rights editor, whose Run copies the
 * request into a new dialog and shows it modally. OnInitDialog opens a root connection besides the
 * caller's m_pConnection, and OnDestroy closes it. Deleting a group goes through checks in
 * OnEditClear before the grid removes the row.
 */
#include "tvframelib/admin/UsersGroup.h"

#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/admin/DikaiomataTree.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/frame/MenuRights.h"
#include "tvframelib/frame/RightsEditor.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/MsgBox.h"

IMPLEMENT_DYNAMIC(CUsersGroup, CAdminGridDialog)

BEGIN_MESSAGE_MAP(CUsersGroup, CAdminGridDialog)
    ON_COMMAND(ID_TARVO_NEW_RC, OnTarvoNew)
    ON_COMMAND(ID_TARVO_OPEN_RC, OnTarvoOpen)
    ON_COMMAND(ID_TARVO_DELETE_RC, OnEditClear)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr const char* kGroupsTable = "USER_GROUPS";
constexpr const char* kHasUsers = "Δέν μπορεί να γίνει Διαγραφή διότι υπάρχουν Χρήστες που ανήκουν σε αυτήν την Ομάδα";

// The rights item of every window: the groups dialog for the window's menu, menu id and entity.
class UsersGroupRightsEditor : public tv::frame::IRightsEditor {
public:
    // The members are filled before DoModal because OnInitDialog already uses the connection, and
    // OnOK later passes the menu, its id and the entity code to the rights tree.
    void Run(const tv::frame::RightsRequest& request) override
    {
        CUsersGroup dialog;
        dialog.m_pConnection = request.connection;
        dialog.m_pMenu = request.menu;
        dialog.m_strEntityCaption = request.caption;
        dialog.m_nMenuID = static_cast<int>(request.menuId);
        dialog.m_nEntityCode = request.entityCode;
        dialog.DoModal();
    }
};

} // namespace

// Runs during static initialisation, through kRightsEditorInstalled. The editor is a local static,
// so it is constructed on this first call and its address stays valid after the function returns.
void InstallRightsEditor()
{
    static UsersGroupRightsEditor editor;
    tv::frame::SetRightsEditor(&editor);
}

namespace {
// The library offers the editor as soon as it is loaded.
const bool kRightsEditorInstalled = (InstallRightsEditor(), true);
} // namespace

CUsersGroup::CUsersGroup(CWnd* parent) : CAdminGridDialog(IDD_USERS_GROUP, IDC_GROUPS_GRID, 25, parent) {}

CUsersGroup::~CUsersGroup() = default;

BOOL CUsersGroup::OnInitDialog()
{
    // The connection and message group have to be set before the caption is looked up in the next
    // step.
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString(kGroupsTable));
    SetWindowText(m_GenData.GetMessageStr(1, CString("Ομαδες Χρηστών")).strPrompt);
    CADODialog::OnInitDialog();
    SetAutoMenu(FALSE);
    SetIdleMessage(0u);
    DisableCommand(ID_TARVO_DELETEALL_RC);
    DisableCommand(ID_TARVO_VIEW_RC);
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    if (!CreateToolBar(IDR_USERS_GROUP_TOOLBAR))
        return TRUE;
    CreateStatusBar(2);
    CreateAccelerators(m_nAccelID);
    RepositionsCtrls();
    SetResizable(&m_grid);

    m_strRootConnection = CTVSession::m_strRootConnection;
    m_RootConn.SetRootConnStr(m_strRootConnection);
    if (!m_RootConn.OpenRootConnection())
        return TRUE; // the connection's error box has said why; the grid stays empty
    // Remains unset when the root connection did not open; OnEditClear and OnDestroy test it for
    // that reason.
    m_pRootConnection = m_RootConn.m_pConnection;

    SetUpGrid(m_pRootConnection, CString(kGroupsTable), CString("SELECT * FROM dbo.USER_GROUPS "), CString("'USRGRPCODE','DESCR','FL_REMOTE'"));
    const int remote = m_grid.m_Columns.GetColNumber(CString("FL_REMOTE"));
    if (remote >= 0) {
        // The remote flag is shown as words: "Όχι" stands for 0 and "Ναι" for 1, with "Όχι" as the
        // default value.
        m_grid.m_Columns.SetColType(1, remote);
        m_grid.m_Columns.SetColumnData(remote, 0, 4, "Όχι", "0", "Ναι", "1");
        m_grid.m_Columns.SetColDefValue(CString("Όχι"), remote);
    }
    LoadGrid();
    return TRUE;
}

_ConnectionPtr CUsersGroup::RightsConnection()
{
    return tv::frame::CMenuRights::RightsConnection(m_nEntityCode, m_pConnection, m_RootConn);
}

CString CUsersGroup::RightsCaption(const CString& description) const
{
    CString caption;
    caption.Format("Aπαγόρευση Ομάδας: %s σε [ %s ]  ", description.GetString(), m_strEntityCaption.GetString());
    return caption;
}

// Does not call the base OnOK, so OK opens the rights of the focused group and leaves this dialog
// open.
void CUsersGroup::OnOK()
{
    if (!m_bShowRights)
        return;
    const int row = m_grid.GetFocusedItem();
    if (row < 0 || m_grid.GetItemCount() == 0)
        return; // no group: there are no rights to edit
    // Column 0 is taken as the group code and column 1 as its description, so the grid has to keep
    // these two in front. Trailing blanks are cut from the code before it serves as a key.
    CString code = m_grid.GetItemText(row, 0);
    code.TrimRight();
    CDikaiomataTree editor(this);
    editor.SetDefCaption(RightsCaption(m_grid.GetItemText(row, 1)));
    editor.m_pConnection = RightsConnection();
    editor.m_nEntityCode = m_nEntityCode;
    editor.m_nMenuID = m_nMenuID;
    editor.m_strUsrGrpCode = code;
    editor.m_pMenu = m_pMenu;
    editor.DoModal();
}

// The steps run from harmless to final: a code must be selected, no user may belong to the group,
// the user must confirm, then the rights go and last the group itself. Each refusal or failure
// returns before the next step.
void CUsersGroup::OnEditClear()
{
    CString code = SelectedKey();
    code.TrimRight();
    if (code.IsEmpty() || !m_pRootConnection)
        return;
    const long users = tv::params::CountBound(m_pRootConnection, CString("SELECT COUNT(*) FROM dbo.USERS WHERE USRGRPCODE = ?"), {_variant_t(code)});
    if (users != 0) {
        // A failed count is no proof that the group is empty: it is not deleted either.
        AfxMessageBox(CString(kHasUsers), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const CString question = CTVSession::m_GenMsgs.GetMessageStr(3, CString("Ειστε βέβαιος για την ΔΙΑΓΡΑΦΗ;")).strPrompt;
    MessageBeep(MB_ICONQUESTION);
    // "No" is the default button, so pressing Enter at once deletes nothing.
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The deny rows go first; if that fails, the group stays in the grid. The provider's error
    // text is preferred, with a fixed message when it is empty.
    if (!tv::params::ExecBound(m_pConnection, CString("DELETE FROM dbo.USER_DENY WHERE USRGRPCODE = ?"), {_variant_t(code)})) {
        CString error = GetProviderError();
        AfxMessageBox(error.IsEmpty() ? CString("Τα δικαιώματα της ομάδας δεν διαγράφηκαν.") : error, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_grid.ItemDelete(FALSE);
}

void CUsersGroup::OnTarvoNew()
{
    m_grid.ItemInsert();
}

void CUsersGroup::OnTarvoOpen()
{
    m_grid.ItemEdit();
}

void CUsersGroup::OnDestroy()
{
    // The pointer is tested before GetState, since calling through an empty smart pointer raises a
    // _com_error. An error while closing is swallowed so that the base class still gets its
    // OnDestroy.
    try {
        if (m_pRootConnection && m_pRootConnection->GetState() == adStateOpen)
            m_RootConn.CloseRootConnection();
    } catch (const _com_error&) {
    }
    CADODialog::OnDestroy();
}
