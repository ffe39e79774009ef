/*
 * Edits the menu commands denied to a user group, shown as a tree in which a tick stands for a row
 * in USER_DENY. The tree is filled from the menu when the dialog opens, the stored denials are
 * ticked at the first paint, and UpdateRecord replaces them in one transaction. Loading and saving
 * find the rows by the same entity, menu and group values, so a change to how these are built
 * affects both. The deny and allow commands change only the ticks until a save, whereas the clear
 * commands delete from the database at once. Printing passes the tree through a work table.
 */
#include "tvframelib/admin/DikaiomataTree.h"

#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/admin/DikaiomataTreePrint.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/print/TextPrnManager.h"
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/MsgBox.h"

IMPLEMENT_DYNAMIC(CDikaiomataTree, CADODialog)

BEGIN_MESSAGE_MAP(CDikaiomataTree, CADODialog)
    ON_WM_PAINT()
    ON_COMMAND(ID_RIGHTS_DENY_ALL, OnDenyAll)
    ON_COMMAND(ID_RIGHTS_ALLOW_ALL, OnAllowAll)
    ON_COMMAND(ID_RIGHTS_EXPAND_ALL, OnExpandAll)
    ON_COMMAND(ID_RIGHTS_COLLAPSE_ALL, OnCollapseAll)
    ON_COMMAND(ID_RIGHTS_CLEAR_GROUP, OnClearGroupRights)
    ON_COMMAND(ID_RIGHTS_CLEAR_ALL, OnClearAllRights)
    ON_COMMAND(ID_TARVO_PRINT, OnTarvoPrint)
END_MESSAGE_MAP()

namespace {

constexpr long kCmdCancel = 2;
constexpr long kCmdClose = 8;
constexpr long kCmdAppExit = 57665;
constexpr const char* kGeneralGroup = "GENERAL";
constexpr const char* kWriteFailed = "Οι απαγορεύσεις της ομάδας δεν αποθηκεύτηκαν.";

// Entity, menu and command numbers are bound to USER_DENY as decimal text, so the load, the delete
// and the insert all use the same form.
CString Decimal(long value)
{
    CString text;
    text.Format("%ld", value);
    return text;
}

} // namespace

CDikaiomataTree::CDikaiomataTree(CWnd* parent) : CADODialog(IDD_DIKAIOMATA_TREE, parent) {}

CDikaiomataTree::~CDikaiomataTree() = default;

// Entities up to 30, and 32, keep their denials under menu id "0" whatever menu is shown; the
// others use the menu's own id. With menu 5, entity 12 gives "0", while 31 and 33 give "5".
CString CDikaiomataTree::DenyMenuId(int entity, int menuID)
{
    if (entity == 30 || entity == 32 || entity < 30)
        return CString("0");
    return Decimal(menuID);
}

// Ticked items with these ids are never stored. -1 is what Windows returns as the id of a menu
// item that opens a submenu; the others are the cancel, close and exit commands.
BOOL CDikaiomataTree::IsDeniable(long commandID)
{
    return commandID != -1 && commandID != kCmdCancel && commandID != kCmdClose && commandID != kCmdAppExit;
}

// An empty group code is bound as SQL NULL, not as an empty string. Under standard null comparison
// "USRGRPCODE = NULL" matches no row, so a load then ticks nothing.
_variant_t CDikaiomataTree::GroupValue() const
{
    if (m_strUsrGrpCode.IsEmpty()) {
        _variant_t null;
        null.vt = VT_NULL;
        return null;
    }
    return _variant_t(m_strUsrGrpCode);
}

void CDikaiomataTree::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    // The exchange can run more than once, but a control may be subclassed only once, so the tree
    // is attached only while it has no window.
    if (!m_wndTree.GetSafeHwnd() && !m_wndTree.SubclassDlgItem(IDC_RIGHTS_TREE, this))
        dx->Fail();
}

BOOL CDikaiomataTree::OnInitDialog()
{
    m_nDlgMode = TV_MODE_MODIFY;
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString(kGeneralGroup));
    CADODialog::OnInitDialog();
    SetIdleMessage(0u);
    SetAutoMenu(FALSE);
    CreateStatusBar(2);
    if (CreateToolBar(IDR_RIGHTS_TOOLBAR) && GetToolBar()) {
        GetToolBar()->AddSeparator(-1);
        GetToolBar()->AddButton(-1, ID_TARVO_PRINT, CString("Εκτύπωση").GetString(), 0, IDB_RIGHTS_PRINT, RGB(192, 192, 192));
    }
    SetModified(TRUE);

    // Makes sure the tree is attached before the calls below use it; DoDataExchange leaves an
    // already attached tree alone.
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    m_wndTree.OnInit();
    m_wndTree.SetMenuID(m_pMenu);
    // The menu and the state images are set before LoadItems builds the items. If the image list
    // cannot be created, the tree is still filled, without these images.
    if (m_imgState.Create(IDB_RIGHTS_STATE, 13, 0, RGB(255, 255, 255)))
        m_wndTree.SetImageList(&m_imgState, TVSIL_STATE);
    m_wndTree.LoadItems();
    m_wndTree.Show();
    RepositionsCtrls();
    SetResizable(&m_wndTree);
    return TRUE;
}

void CDikaiomataTree::OnPaint()
{
    CADODialog::OnPaint();
    if (m_bRightsLoaded)
        return;
    // Set before loading, because ticking items and moving the focus can cause another paint,
    // which must not start the load again.
    m_bRightsLoaded = TRUE;
    LoadRights();
}

void CDikaiomataTree::LoadRights()
{
    m_bRightsLoaded = TRUE;
    CGenData rows;
    rows.SetMsgGroup(CString(kGeneralGroup));
    const CString sql("SELECT OBJCODE FROM dbo.USER_DENY WHERE ENTITYCODE = ? AND MENUID = ? AND USRGRPCODE = ?");
    if (tv::params::OpenBound(rows, m_pConnection, sql,
                              {_variant_t(Decimal(m_nEntityCode)), _variant_t(DenyMenuId(m_nEntityCode, m_nMenuID)), GroupValue()})) {
        for (; !rows.IsRecSetEmpty() && !rows.ADOIsEOF(); rows.ADOMoveNext()) {
            CString code = rows.GetStrField(CString("OBJCODE"));
            code.Trim();
            bool ok = false;
            // Padding is trimmed first, and a code that is not a whole number is skipped: " 101 "
            // ticks command 101, "A1" ticks nothing.
            const long id = code.qt().toLong(&ok);
            if (ok)
                m_wndTree.SetCheckedItem(id);
        }
        rows.ADOCloseRecordset();
    }
    m_wndTree.SelectRootItem();
    m_wndTree.SetFocus();
}

// Returns TRUE only after the commit. A FALSE from WriteRights and an exception from a statement
// or from the commit itself all lead to the same rollback.
BOOL CDikaiomataTree::UpdateRecord()
{
    if (!m_pConnection)
        return FALSE;
    m_wndTree.SetExpandAll();
    try {
        // If the transaction cannot start there is nothing to roll back, so the error is shown and
        // the save ends here.
        m_pConnection->BeginTrans();
    } catch (const _com_error&) {
        ShowDbError();
        return FALSE;
    }
    BOOL written = FALSE;
    try {
        written = WriteRights();
        if (written)
            m_pConnection->CommitTrans();
    } catch (const _com_error&) {
        written = FALSE;
    }
    if (written)
        return TRUE;
    // The group keeps exactly the denials it had: nothing of a half-written save stays. The
    // provider's errors are taken before the rollback replaces them.
    const CString error = DbErrorText();
    try {
        m_pConnection->RollbackTrans();
    } catch (const _com_error&) {
        // the transaction ended with the failure that stopped the save
    }
    // Shown after the rollback, so that the transaction does not stay open while the message waits
    // for the user.
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

// Deletes the group's rows for the commands in this tree, then inserts one row per ticked command.
// It must run inside UpdateRecord's transaction, since a FALSE return can leave the delete done
// and the inserts incomplete. Denials of commands that are not in the tree are kept.
BOOL CDikaiomataTree::WriteRights()
{
    const CString entity = Decimal(m_nEntityCode);
    const CString menuId = DenyMenuId(m_nEntityCode, m_nMenuID);
    CString sql("DELETE FROM dbo.USER_DENY WHERE ENTITYCODE = ? AND MENUID = ? AND USRGRPCODE = ? AND OBJCODE IN (");
    sql += m_wndTree.GetStrSqlINAllItems() + CString(")");
    if (!tv::params::ExecBound(m_pConnection, sql, {_variant_t(entity), _variant_t(menuId), GroupValue()}))
        return FALSE;
    const CString insert("INSERT INTO dbo.USER_DENY (USRGRPCODE, ENTITYCODE, MENUID, OBJCODE) VALUES (?, ?, ?, ?)");
    for (HTREEITEM item = m_wndTree.GetFirstCheckedItem(); item; item = m_wndTree.GetNextCheckedItem(item)) {
        const long id = static_cast<long>(m_wndTree.GetItemData(item));
        if (!IsDeniable(id))
            continue;
        // The order follows the column list of the INSERT, with the group first; in the DELETE
        // above the group comes last.
        if (!tv::params::ExecBound(m_pConnection, insert, {GroupValue(), _variant_t(entity), _variant_t(menuId), _variant_t(Decimal(id))}))
            return FALSE;
    }
    return TRUE;
}

CString CDikaiomataTree::DbErrorText()
{
    const CString error = GetProviderError();
    return error.IsEmpty() ? CString(kWriteFailed) : error;
}

void CDikaiomataTree::ShowDbError()
{
    AfxMessageBox(DbErrorText(), MB_OK | MB_ICONEXCLAMATION);
}

// Changes the ticks only. Ticking everything also ticks items such as cancel and exit, which
// WriteRights leaves out when saving.
void CDikaiomataTree::TickAll(BOOL check)
{
    m_wndTree.SetExpandAll();
    if (check)
        m_wndTree.SetAllItemsChecked();
    else
        m_wndTree.SetAllItemsUnChecked();
    m_wndTree.SelectRootItem();
    m_wndTree.SetFocus();
}

void CDikaiomataTree::OnDenyAll()
{
    TickAll(TRUE);
}

void CDikaiomataTree::OnAllowAll()
{
    TickAll(FALSE);
}

void CDikaiomataTree::OnExpandAll()
{
    m_wndTree.SetExpandAll();
}

void CDikaiomataTree::OnCollapseAll()
{
    m_wndTree.SetCollapseAll();
}

// Both questions must be answered with Yes, and No is the default button in each. The Greek texts
// are the defaults handed to the message lookup for messages 3 and 89.
BOOL CDikaiomataTree::ConfirmClear()
{
    MessageBeep(MB_ICONQUESTION);
    const CString first = m_GenData.GetMessageStr(3, CString("Είστε βέβαιος για την διαγραφή;")).strPrompt;
    if (AfxMessageBox(first, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return FALSE;
    MessageBeep(MB_ICONHAND);
    const CString second = m_GenData.GetMessageStr(89, CString("Διπλή Επιβεβαίωση ! Είστε βέβαιος για την διαγραφή;")).strPrompt;
    return AfxMessageBox(second, MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) == IDYES;
}

// The group variant deletes the group's denials for every entity and menu, not just the menu
// shown; the other empties the whole table. Neither runs in UpdateRecord's transaction, so leaving
// the dialog without saving does not bring the rows back.
void CDikaiomataTree::ClearRights(BOOL allGroups)
{
    if (!ConfirmClear())
        return;
    const BOOL done = allGroups ? tv::params::ExecBound(m_pConnection, CString("DELETE FROM dbo.USER_DENY"), {})
                                : tv::params::ExecBound(m_pConnection, CString("DELETE FROM dbo.USER_DENY WHERE USRGRPCODE = ?"), {GroupValue()});
    if (!done)
        ShowDbError();
    TickAll(FALSE);
}

void CDikaiomataTree::OnClearGroupRights()
{
    ClearRights(FALSE);
}

void CDikaiomataTree::OnClearAllRights()
{
    ClearRights(TRUE);
}

void CDikaiomataTree::OnTarvoPrint()
{
    struct TreeItemRec {
        CString text;
        int ticked = 0;
        int level = 0;
    };
    std::vector<TreeItemRec> items;
    // Walks the visible items, so the children of a collapsed item are not printed.
    for (HTREEITEM item = m_wndTree.GetFirstVisibleItem(); item; item = m_wndTree.GetNextVisibleItem(item)) {
        int level = 0;
        // The level is the number of ancestors: 0 for a root item, 2 for a grandchild of the root.
        for (HTREEITEM parent = m_wndTree.GetParentItem(item); parent; parent = m_wndTree.GetParentItem(parent))
            ++level;
        items.push_back({m_wndTree.GetItemText(item), m_wndTree.IsItemChecked(item) ? 1 : 0, level});
    }

    // One work table per printout, named after the time of the command. When it cannot be
    // created (a printout of the same second still holds the name) the command ends, so that it
    // never fills or drops a table of another printout; the data object has reported why.
    const CString table = CString("UD_Tbl_") + CString(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    if (!tv::params::ExecBound(m_pConnection,
                               CString("CREATE TABLE ") + table +
                                   CString(" (DESCR varchar(200) DEFAULT ' ', LEVEL int DEFAULT 0, IsCHECKED int DEFAULT 0, RN int IDENTITY(1,1) PRIMARY KEY)"),
                               {}))
        return;
    // Rows go in one at a time in tree order, so the identity column RN numbers them 1, 2, 3 and
    // preserves that order for the report.
    for (const TreeItemRec& rec : items) {
        tv::params::ExecBound(m_pConnection, CString("INSERT INTO ") + table + CString(" (DESCR, LEVEL, IsCHECKED) VALUES (?, ?, ?)"),
                              {_variant_t(rec.text), _variant_t(static_cast<long>(rec.level)), _variant_t(static_cast<long>(rec.ticked))});
    }

    CDikaiomataTreePrint report;
    report.m_pConnection = m_pConnection;
    report.m_strTitle = GetDefCaption();
    report.m_strFileName = m_strPrintFile;
    report.LoadRows(table);
    CTVSession::m_TextPrnManager.PrintOut(&report, 5000, TRUE, this, FALSE, m_nPrintMode, FALSE, !m_strPrintFile.IsEmpty(), CString(), CString());

    // Dropped last, because the report reads its rows from this table.
    tv::params::ExecBound(m_pConnection, CString("DROP TABLE ") + table, {});
}
