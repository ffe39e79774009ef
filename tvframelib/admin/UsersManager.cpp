/*
 * Lists the users in a grid that is not edited in place and hands new, change and view to the card
 * CUsersKartela. The menu handlers pick a mode and call ExecuteMode, which runs the card on the
 * grid's connection, refreshes the grid and restores the focus. The delete command goes through
 * the grid instead, in OnEditClear, which then removes the user's rows of dbo.PRTUSERS.
 */
#include "tvframelib/admin/UsersManager.h"

#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/admin/UsersKartela.h"
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/MsgBox.h"

IMPLEMENT_DYNAMIC(CUsersManager, CAdminGridDialog)

BEGIN_MESSAGE_MAP(CUsersManager, CAdminGridDialog)
    ON_COMMAND(ID_TARVO_NEW_RC, OnTarvoNew)
    ON_COMMAND(ID_TARVO_OPEN_RC, OnTarvoOpen)
    ON_COMMAND(ID_TARVO_VIEW_RC, OnTarvoView)
    ON_COMMAND(ID_TARVO_DELETE_RC, OnEditClear)
    ON_COMMAND(ID_TARVO_DELETEALL_RC, OnEditClearAll)
END_MESSAGE_MAP()

namespace {

constexpr int kUsersEntity = 33;
// The LEFT JOINs keep a user in the list even when his group or language code is empty or has no
// match.
constexpr const char* kUsersList =
    "SELECT USERS.UserName, USERS.Eponymia, USER_GROUPS.Descr, LANGUAGES.LangName FROM dbo.USERS "
    "LEFT JOIN dbo.USER_GROUPS ON USERS.UsrGrpCode = USER_GROUPS.UsrGrpCode "
    "LEFT JOIN dbo.LANGUAGES ON USERS.LangCode = LANGUAGES.LangCode";

} // namespace

CUsersManager::CUsersManager(CWnd* parent) : CAdminGridDialog(IDD_USERS_MANAGER, IDC_USERS_GRID, 25, parent) {}

CUsersManager::~CUsersManager() = default;

BOOL CUsersManager::OnInitDialog()
{
    m_nEntityCode = kUsersEntity;
    SetMenuID(IDR_ADMIN_LIST_MENU);
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString("USERS"));
    SetWindowText(m_GenData.GetMessageStr(18, CString("Χρήστες Εφαρμογής ")).strPrompt);
    CADODialog::OnInitDialog();
    SetAutoMenu(FALSE);
    SetIdleMessage(0u);
    DisableCommand(ID_TARVO_DELETEALL_RC);
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    if (m_nToolBarID)
        CreateToolBar(m_nToolBarID);
    CreateStatusBar(2);
    CreateAccelerators(m_nAccelID);

    SetUpGrid(m_pConnection, CString("USERS"), CString("SELECT * FROM dbo.USERS"), CString("'USERNAME','EPONYMIA','DESCR','LANGNAME'"));
    // Descr and LangName come from the joined tables, so the joined statement has to be in place
    // before LoadGrid.
    m_grid.SetDefSQL(CString(kUsersList));
    m_grid.m_bAllowNew = m_grid.m_bAllowEdit = 0;
    LoadGrid();
    RepositionsCtrls();
    SetResizable(&m_grid);
    return TRUE;
}

void CUsersManager::ExecuteMode(DWORD mode)
{
    const int focused = m_grid.GetFocusedItem();
    CUsersKartela card(this);
    card.m_nDlgMode = static_cast<int>(mode);
    card.m_strUserName = mode == TV_MODE_NEW ? CString() : FocusedKey();
    card.m_pConnection = m_grid.m_pConnection;
    card.m_pRecordset = m_grid.m_pRecordset;
    card.DoModal();
    m_grid.Refresh();
    const int rows = m_grid.GetItemCount();
    if (rows == 0)
        return;
    if (mode == TV_MODE_DELETE) {
        // With m_bDeleted set, focus 5 moves to 4, while 0 and 1 keep their index; clamp then
        // brings an index past the end, or a negative one, into range. It needs rows to be at
        // least 1, which the return above ensures.
        const int target = card.m_bDeleted && focused > 1 ? focused - 1 : focused;
        m_grid.SetFocusedItem(std::clamp(target, 0, rows - 1), TRUE, TRUE);
        return;
    }
    // The card leaves m_strUserName empty for a new user; the key focused after the refresh is
    // searched instead.
    const long found = m_grid.FindItemExact(card.m_strUserName.IsEmpty() ? FocusedKey() : card.m_strUserName, 0);
    if (found >= 0)
        m_grid.SetFocusedItem(static_cast<int>(found), TRUE, TRUE);
}

void CUsersManager::OnTarvoNew()
{
    ExecuteMode(TV_MODE_NEW);
}

void CUsersManager::OnTarvoOpen()
{
    if (m_grid.GetItemCount() > 0)
        ExecuteMode(TV_MODE_MODIFY);
}

void CUsersManager::OnTarvoView()
{
    if (m_grid.GetItemCount() > 0)
        ExecuteMode(TV_MODE_VIEW);
}

void CUsersManager::OnOK()
{
    OnTarvoView();
}

void CUsersManager::OnEditClear()
{
    // The name is read before the deletion, while its row still has the focus. Trim in the
    // condition below changes name itself, so the later DELETE gets it trimmed and in capitals.
    CString name = FocusedKey();
    name.MakeUpper();
    if (m_grid.GetItemCount() == 0 || name.Trim() == CString("SUPER"))
        return;
    // Reset first, so that a count left by an earlier deletion is not taken for this one: when the
    // grid deletes nothing, the printers stay.
    m_grid.m_nLastDeleteCount = 0;
    m_grid.ItemDelete(TRUE);
    if (m_grid.m_nLastDeleteCount == 0)
        return;
    if (!tv::params::ExecBound(m_pConnection, CString("DELETE FROM dbo.PRTUSERS WHERE USERNAME = ?"), {_variant_t(name)}))
        AfxMessageBox(CString("Οι εκτυπωτές του χρήστη δεν διαγράφηκαν."), MB_OK | MB_ICONEXCLAMATION);
}
