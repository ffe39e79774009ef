/*
 * Assigns printers to users with two dialogs: CUsers lists the users, and CallUsersPrt opens
 * CUsersPrt on the rows of dbo.PRTUSERS of the selected one. m_strUserName ties the second dialog
 * together: it filters the rows, is the default of the hidden user column and is written into each
 * saved row. While a row is edited the grid calls back by message, first to OnGrdInitCtrl, which
 * prepares the printer lookup, and then to OnSaveValues, which passes the cell values to the
 * grid's edit record.
 */
#include "tvframelib/admin/UsersPrt.h"

#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/lists/XListCellEditor.h"
#include "tvframelib/params/GetPrmCtrl.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/MsgBox.h"

IMPLEMENT_DYNAMIC(CUsersPrt, CAdminGridDialog)
IMPLEMENT_DYNAMIC(CUsers, CAdminGridDialog)

BEGIN_MESSAGE_MAP(CUsersPrt, CAdminGridDialog)
    ON_COMMAND(ID_TARVO_NEW_RC, OnGridCommand)
    ON_COMMAND(ID_TARVO_OPEN_RC, OnGridCommand)
    ON_COMMAND(ID_TARVO_DELETE_RC, OnGridCommand)
    ON_MESSAGE(WM_XLIST_EDITORFILLED, OnGrdInitCtrl)
    ON_MESSAGE(WM_XLIST_SAVEFIELD, OnSaveValues)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CUsers, CAdminGridDialog)
    ON_COMMAND(ID_TARVO_NEW_RC, CallUsersPrt)
    ON_COMMAND(ID_TARVO_OPEN_RC, CallUsersPrt)
    ON_COMMAND(ID_TARVO_VIEW_RC, CallUsersPrt)
    ON_COMMAND(ID_TARVO_DELETE_RC, OnEditClear)
END_MESSAGE_MAP()

namespace {

constexpr const char* kPrtUsersGroup = "PRTUSERS";
constexpr int kListPadding = 14;

} // namespace

// ---- CUsersPrt ------------------------------------------------------------------------------------

CUsersPrt::CUsersPrt(CWnd* parent) : CAdminGridDialog(IDD_USERS_PRT, IDC_USERS_PRT_GRID, kListPadding, parent) {}

CUsersPrt::~CUsersPrt() = default;

CUsersPrt& CUsersPrt::operator=(const CUsersPrt& other)
{
    if (this == &other)
        return *this;
    // The base call goes straight to CADODialog, past CAdminGridDialog, so the user name and the
    // grid are assigned one by one after it.
    CADODialog::operator=(other);
    m_strUserName = other.m_strUserName;
    m_grid = other.m_grid;
    return *this;
}

BOOL CUsersPrt::OnInitDialog()
{
    CADODialog::OnInitDialog();
    SetAutoMenu(FALSE);
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString(kPrtUsersGroup));
    // A caption that was set before the dialog opened is kept; otherwise it is message 9 followed
    // by the user name.
    if (GetDefCaption().IsEmpty()) {
        const CString caption = m_GenData.GetMessageStr(9, CString("Χρήστης.")).strPrompt + m_strUserName;
        SetWindowText(caption);
        SetDefCaption(caption);
    }
    SetIdleMessage(static_cast<UINT>(IDS_USERS_PRT_IDLE));
    if (!CreateToolBar(IDR_TVDEFTOOLBAR_RC))
        return FALSE;
    CreateStatusBar(2);
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    RepositionsCtrls();
    SetResizable(&m_grid);

    CString sql("SELECT * FROM dbo.PRTUSERS WHERE UserName = '");
    sql += CStringEx::Cnv2SQL(m_strUserName) + CString("'");
    SetUpGrid(m_pConnection, CString(kPrtUsersGroup), sql, CString("'USERNAME','KPP_PRN', 'USER_PATH', 'AA'"));
    // The columns are adjusted between SetUpGrid and LoadGrid, so the rows are loaded with these
    // settings. A negative number means the column is not in the grid, and its settings are
    // skipped.
    CColumn& columns = m_grid.m_Columns;
    const int user = columns.GetColNumber(CString("USERNAME"));
    const int printer = columns.GetColNumber(CString("KPP_PRN"));
    const int path = columns.GetColNumber(CString("USER_PATH"));
    // Width 0 hides the user column and it cannot be edited, so a new row gets its user from the
    // default value and not from typing.
    if (user >= 0) {
        columns.SetColWidth(0, user);
        columns.SetColEditable(0, user);
        columns.SetColDefValue(m_strUserName, user);
        columns.SetColKey(1, user);
    }
    if (printer >= 0) {
        columns.SetColType(4, printer);
        columns.SetColKey(1, printer);
    }
    if (path >= 0)
        columns.SetColKey(1, path);
    LoadGrid();
    CreateAccelerators(IDR_TV_ACCEL_LIST);
    DisableCommand(ID_TARVO_VIEW_RC);
    CenterWindow();
    return TRUE;
}

void CUsersPrt::OnGridCommand()
{
    const UINT command = LOWORD(GetCurrentMessage() ? GetCurrentMessage()->wParam : 0);
    if (command == ID_TARVO_NEW_RC || command == ID_TARVO_OPEN_RC) {
        // the grid's own command: it starts the row at its first editable column, going forward
        // past the hidden user column (a bare ItemInsert would turn back to it without end)
        m_grid.SendMessage(WM_COMMAND, command, 0);
        return;
    }
    // Delete is the one mapped command that gets here. The qualified name turns off virtual
    // dispatch, so the deletion of CADOListCtrl itself runs, whatever the grid's class overrides.
    m_grid.CADOListCtrl::ItemDelete(TRUE);
}

LRESULT CUsersPrt::OnGrdInitCtrl(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 1)
        return 0;
    // The user name is put into column 0 of the focused row, since the hidden column gives no way
    // to type it.
    const int row = m_grid.GetFocusedItem();
    if (row >= 0)
        m_grid.SetItemText(row, 0, m_strUserName);
    // wParam is the editor's window (a dialog editor holds the lookup as its code control) or,
    // for an editor that is the lookup itself, that control
    CWnd* window = CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
    auto* lookup = dynamic_cast<CGetPrmCtrl*>(window);
    // A dynamic_cast of a null pointer or of another window type gives null, so a window that is
    // neither a lookup nor a cell editor holding one ends at the test below.
    if (auto* editor = dynamic_cast<CXListCellEditor*>(window); !lookup && editor)
        lookup = dynamic_cast<CGetPrmCtrl*>(editor->GetCodeCtrl());
    if (!lookup)
        return 0;
    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.OpenFields(CString(kPrtUsersGroup));
    // The lookup takes its codes from PRTSETUP, with KPP_PRN as the code and ONO_EKT as the
    // description; the field settings are those of PRTUSERS, which OpenFields has just read.
    param.InitGetPrmCtrl(lookup, CString("KPP_PRN"), CString("PRTSETUP"), CString("KPP_PRN"), CString("ONO_EKT"), 0, 0, AFX_IDW_STATUS_BAR,
                         FALSE, FALSE, CString("KPP_PRN"), FALSE, CString(kPrtUsersGroup));
    param.CloseFields();
    lookup->m_Dlg.m_strGrdFields = CString("'KPP_PRN', 'ONO_EKT', 'A_A'");
    // Printers are only picked here: the lookup's own dialog loses its commands to add, change or
    // delete them.
    for (UINT command : {ID_TARVO_NEW_RC, ID_TARVO_OPEN_RC, ID_TARVO_DELETE_RC, ID_TARVO_DELETEALL_RC})
        lookup->m_Dlg.DisableCommand(command);
    return 0;
}

LRESULT CUsersPrt::OnSaveValues(WPARAM wParam, LPARAM lParam)
{
    const int row = static_cast<int>(wParam);
    const int column = static_cast<int>(lParam);
    const CString field = m_grid.m_Columns.GetColField(column);
    // Column 0 must be the user column. Its value comes from the dialog and not from the cell, so
    // a row is saved for this user whatever the grid shows there.
    if (column == 0)
        m_grid.m_GenDataEdit.SetStrField(field, m_strUserName);
    else
        m_grid.m_GenDataEdit.SetStrField(field, m_grid.GetItemText(row, column));
    return 1;
}

void CUsersPrt::ItemDelete(BOOL ask)
{
    const int count = m_grid.GetSelectedCount();
    if (count == 0)
        return;
    if (ask) {
        CString question("Θέλετε να γίνει διαγραφή της εγγραφής;");
        if (count > 1)
            question.Format("Θέλετε να γίνει διαγραφή των %d εγγραφών;", count);
        MessageBeep(MB_ICONQUESTION);
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
    }
    int focused = m_grid.GetFocusedItem();
    const int printerColumn = std::max(0, m_grid.m_Columns.GetColNumber(CString("KPP_PRN")));
    // The search restarts at -1 after each deletion because the rows below move up. With rows 2, 3
    // and 5 of six selected, the loop deletes at 2, 2 and 3; three rows remain, and the focus goes
    // to min(3, 2) = 2. A row that stayed selected without being deleted would be found again
    // without end, hence the break on failure.
    for (int row = m_grid.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_grid.GetNextItem(-1, LVNI_SELECTED)) {
        CString printer = m_grid.GetItemText(row, printerColumn);
        printer.TrimRight();
        // In SQL a NULL never equals a parameter, so rows without a printer need their own
        // condition, which covers both NULL and the empty text.
        const BOOL done = printer.IsEmpty()
                              ? tv::params::ExecBound(m_pConnection, CString("DELETE FROM dbo.PRTUSERS WHERE UserName = ? AND (KPP_PRN = '' OR KPP_PRN IS NULL)"),
                                                      {_variant_t(m_strUserName)})
                              : tv::params::ExecBound(m_pConnection, CString("DELETE FROM dbo.PRTUSERS WHERE UserName = ? AND KPP_PRN = ?"),
                                                      {_variant_t(m_strUserName), _variant_t(printer)});
        // The grid row goes only after its table row. At the first failure the loop stops: rows
        // already deleted stay deleted, and the others remain in the grid.
        if (!done) {
            const CString error = GetProviderError();
            AfxMessageBox(error.IsEmpty() ? CString("Η εγγραφή δεν διαγράφηκε.") : error, MB_OK | MB_ICONEXCLAMATION);
            break;
        }
        focused = row;
        m_grid.DeleteItem(row);
    }
    const int rows = m_grid.GetItemCount();
    if (rows > 0)
        m_grid.SetFocusedItem(std::min(focused, rows - 1), TRUE, TRUE);
}

// ---- CUsers --------------------------------------------------------------------------------------

CUsers::CUsers(CWnd* parent) : CAdminGridDialog(IDD_USERS_SELECT, IDC_USERS_SELECT_GRID, kListPadding, parent) {}

CUsers::~CUsers() = default;

BOOL CUsers::OnInitDialog()
{
    CADODialog::OnInitDialog();
    SetAutoMenu(FALSE);
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString(kPrtUsersGroup));
    CreateToolBar(IDR_TVDEFTOOLBAR_RC);
    CreateStatusBar(2);
    const CString caption = m_GenData.GetMessageStr(1, CString()).strPrompt;
    // Without a text for message 1 the dialog keeps the title it already has.
    if (!caption.IsEmpty()) {
        SetDefCaption(caption);
        SetWindowText(caption);
    }
    SetIdleMessage(static_cast<UINT>(IDS_USERS_SELECT_IDLE));
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    RepositionsCtrls();
    SetResizable(&m_grid);
    SetUpGrid(m_pConnection, CString("USERS"), CString("SELECT * FROM dbo.USERS "), CString("'USERNAME','EPONYMIA'"));
    LoadGrid();
    CreateAccelerators(IDR_TV_ACCEL_LIST);
    CenterWindow();
    // With these three disabled, View is the mapped command that remains, and it leads to
    // CallUsersPrt.
    for (UINT command : {ID_TARVO_DELETE_RC, ID_TARVO_OPEN_RC, ID_TARVO_NEW_RC})
        DisableCommand(command);
    return TRUE;
}

void CUsers::CallUsersPrt()
{
    const CString user = SelectedKey();
    if (user.IsEmpty())
        return;
    // The connection and the user name must be set before DoModal, since OnInitDialog of the new
    // dialog builds its caption and its query from them. An empty key, as with no row selected,
    // has already returned above.
    CUsersPrt printers(this);
    printers.m_pConnection = m_pConnection;
    printers.m_strUserName = user;
    printers.DoModal();
}
