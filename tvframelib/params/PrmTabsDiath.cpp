// The available tabs of one basic archive (see PrmTabsDiath.h).
#include "tvframelib/params/PrmTabsDiath.h"

#include "tvframelib/controls/XToolBar.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/lists/ListsIds.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/Params2Resource.h"

#include "platform/mfc/MsgBox.h"

IMPLEMENT_DYNAMIC(CPrmTabsDiath, CADODialog)

BEGIN_MESSAGE_MAP(CPrmTabsDiath, CADODialog)
    ON_COMMAND(ID_TARVO_NEW, OnTarvoNew)
    ON_COMMAND(ID_TARVO_OPEN, OnTarvoOpen)
    ON_COMMAND(ID_TARVO_REFRESH, OnTarvoRefresh)
    ON_COMMAND(ID_TARVO_DELETE, OnTarvoDelete)
    ON_COMMAND(ID_TARVO_DELETEALL, OnTarvoDeleteAll)
    ON_MESSAGE(WM_XLIST_SAVEFIELD, OnGrdCtrlSaveField)
    ON_MESSAGE(WM_XLIST_UPDATEREC, OnGrdCtrlUpdateRec)
    ON_MESSAGE(WM_XLIST_INSERTREC, OnGrdCtrlInsertRec)
    ON_MESSAGE(WM_XLIST_DELETEREC, OnGrdCtrlDeleteRec)
    ON_MESSAGE(WM_XLIST_OPENREC, OnGrdCtrlOpenRec)
    ON_MESSAGE(WM_XLIST_CLOSEREC, OnGrdCtrlCloseRec)
    ON_MESSAGE(WM_XLIST_LEAVECELL, OnGrdCtrlLostFocus)
    ON_MESSAGE(WM_XLIST_EDITORFILLED, OnGrdCtrlInit)
    ON_MESSAGE(WM_XLIST_EDITEND, OnGrdCtrlModifyEnd)
    ON_MESSAGE(WM_ADOLIST_CELLTEXT, OnLoadValues)
    ON_MESSAGE(WM_XLIST_CELLVALUE, OnGrdSetColStr)
END_MESSAGE_MAP()

namespace {
// The same name selects the dialog's messages, the dictionary entry and the grid's column set-up;
// the SQL texts below spell the table out themselves.
const char* const kTable = "PP_TAB_DIATH";
// The archive's code in the background of a pale label, as the archive lookup shows it.
constexpr DWORD kCodeText = RGB(0, 0, 128);
constexpr DWORD kCodeBack = RGB(255, 255, 225);
} // namespace

CPrmTabsDiath::CPrmTabsDiath(CWnd* parent) : CADODialog(IDD_PRM_TABS_DIATH, parent) {}

CPrmTabsDiath::~CPrmTabsDiath() = default;

void CPrmTabsDiath::DoDataExchange(CDataExchange* dx)
{
    // The base exchange runs on each call, but the controls are attached once: subclassing a
    // window that is already attached to its object would fail, so m_bBound ends later calls here.
    CADODialog::DoDataExchange(dx);
    if (m_bBound)
        return;
    m_bBound = TRUE;
    m_Grid.SubclassDlgItem(IDC_TABS_GRID, this);
    m_stKppBasArx.SubclassDlgItem(IDC_TABS_ARXEIO_KOD, this);
    m_edTabGrp.SubclassDlgItem(IDC_TABS_GROUP, this);
}

BOOL CPrmTabsDiath::OnInitDialog()
{
    CADODialog::OnInitDialog();
    // The connection has to be set before LoadMsgs, because the title and the idle text below are
    // taken from the messages it loads.
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.LoadMsgs(CString(), CString(kTable));
    SetWindowText(m_GenData.GetMessageStr(101, CString("ΔΙΑΘΕΣΙΜΑ TABS")).strPrompt);

    SetAutoMenu(FALSE);
    CreateToolBar(IDR_TVDEFTOOLBAR);
    CreateAccelerators(IDR_TV_ACCEL_LIST);
    CreateStatusBar(2);
    RepositionsCtrls();
    DisableCommand(ID_TARVO_FIND, TRUE);
    // The toolbar may be missing or have no window, so both are tested before the grid is passed
    // to it.
    if (CXToolBar* bar = GetToolBar(); bar && bar->GetSafeHwnd())
        bar->SetUpFind(&m_Grid, FALSE);
    SetIdleMessage(m_GenData.GetMessageStr(51, CString()).strPrompt);
    ResendIdleText();

    if (!InitVariables() || !InitControls() || !FillFields())
        return TRUE;
    // Columns come before rows: the list is loaded only when InitGrid has built them. Loading also
    // moves the focus to the grid, and answering TRUE afterwards would let Windows move it to the
    // first control.
    if (InitGrid())
        SelectionChangedTabGroup();
    return FALSE;   // the grid has the focus
}

BOOL CPrmTabsDiath::FillFields()
{
    m_stKppBasArx.SetColors(kCodeText, kCodeBack, static_cast<DWORD>(-1));
    m_stKppBasArx.SetWindowText(m_strKppBasArx);
    SetDlgItemText(IDC_TABS_ARXEIO_PERIGR, m_strPerBasArx);
    return TRUE;
}

BOOL CPrmTabsDiath::InitGrid()
{
    // The dictionary is needed only while the columns are built, so a local object opens it and
    // closes it again before the method ends.
    CParam param;
    param.SetConnectionPtr(m_pConnection);
    if (!param.OpenFields(CString(kTable))) {
        AfxMessageBox(CString("Internal Error.\nFailed to open parameters."), MB_OK | MB_ICONERROR);
        SendMessage(WM_CLOSE, 0, 0);
        return FALSE;
    }
    m_Grid.OnInit(TRUE, FALSE, FALSE);
    // The grid, its list data and its editing data each get the connection. The record handlers
    // further down work on m_GenDataEdit, so inserts, updates and deletes depend on the last of
    // the three.
    m_Grid.m_pConnection = m_pConnection;
    m_Grid.m_GenData.SetConnectionPtr(m_pConnection);
    m_Grid.m_GenDataEdit.SetConnectionPtr(m_pConnection);
    m_Grid.m_bSelfValidate = 0;   // leaving a cell is asked of the dialog
    m_Grid.m_bSelfSave = 0;       // the dialog does the record work
    m_Grid.m_bAutoNew = 1;
    // TAB_CODE is named first, as in the SELECT of SelectionChangedTabGroup; OnGrdCtrlOpenRec
    // reads column 0 as the row's key, so the order must stay the same in these places.
    param.InitGrid(&m_Grid, CString(kTable), CString(), CString("'TAB_CODE','TAB_PERIGR'"), TRUE, CString());
    m_Grid.CalcTotalColWidth();
    m_Grid.DrawCols(0);
    param.CloseFields();
    return TRUE;
}

void CPrmTabsDiath::SelectionChangedTabGroup()
{
    // Both conditions use the one code, matching what OnGrdCtrlInsertRec writes. With the quotes
    // doubled, a code O'K appears as 'O''K' in the text and cannot end the literal early.
    const CString code = CStringEx::Cnv2SQL(m_strKppBasArx);
    m_Grid.SetDefSQL(CString("SELECT TAB_CODE, TAB_PERIGR FROM dbo.PP_TAB_DIATH WHERE KPP_BAS_ARX = '") + code +
                     CString("' AND KPP_TAB_GRP = '") + code + CString("'"));
    m_Grid.LoadItems();
    // An archive without tabs has no row to select, but the grid takes the focus all the same.
    if (m_Grid.GetItemCount() > 0)
        m_Grid.SetFocusedItem(0, TRUE, TRUE);
    m_Grid.SetFocus();
}

void CPrmTabsDiath::OnOK()
{
    SelectionChangedTabGroup();
}

// ---- commands ----------------------------------------------------------------------------------------

void CPrmTabsDiath::OnTarvoNew()
{
    // There is no row count test here, unlike open and delete: an empty grid must still accept its
    // first tab.
    m_Grid.SendMessage(WM_COMMAND, ID_RECORD_NEW, 0);
}

void CPrmTabsDiath::OnTarvoOpen()
{
    if (m_Grid.GetItemCount() > 0)
        m_Grid.SendMessage(WM_COMMAND, ID_RECORD_OPEN, 0);
}

void CPrmTabsDiath::OnTarvoDelete()
{
    // Deleting needs a focused row, since OnGrdCtrlOpenRec takes the code to delete from it; with
    // no rows the command does nothing.
    if (m_Grid.GetItemCount() > 0)
        m_Grid.SendMessage(WM_COMMAND, ID_RECORD_DELETE, 0);
}

void CPrmTabsDiath::OnTarvoRefresh()
{
    // The list statement is not rebuilt; the one set by SelectionChangedTabGroup stays in use.
    m_Grid.Refresh();
}

// ---- the grid's record protocol ----------------------------------------------------------------------

LRESULT CPrmTabsDiath::OnGrdCtrlOpenRec(WPARAM, LPARAM mode)
{
    // The grid's own open runs the statement in m_strEditSQL with m_editParams bound.
    m_Grid.m_editParams.clear();
    CString tab;
    // The mode decides which record the later notifications work on: none for a new row, the
    // stored one for a change or a delete. Another mode opens nothing and still answers TRUE.
    switch (static_cast<DWORD>(mode)) {
    case XLIST_MODE_NEW:
        // The condition 1=0 matches no row, yet the recordset has the table's columns, which is
        // what adding a record needs.
        m_Grid.m_strEditSQL = "SELECT * FROM dbo.PP_TAB_DIATH WHERE 1=0";
        m_Grid.OpenRec();
        return TRUE;
    case XLIST_MODE_CHANGE:
        // The code itself can be edited, so the row is sought by its old value. When A1 is being
        // changed to A2, the table still holds A1 and a search for A2 would miss it.
        tab = m_Grid.GetOldValue(0);
        break;
    case XLIST_MODE_DELETE:
        tab = m_Grid.GetItemText(m_Grid.GetFocusedItem(), 0);
        break;
    default:
        return TRUE;
    }
    m_Grid.m_strEditSQL = "SELECT * FROM dbo.PP_TAB_DIATH WHERE KPP_BAS_ARX = ? AND KPP_TAB_GRP = ? AND TAB_CODE = ?";
    // The values follow the order of the question marks: the archive code as KPP_BAS_ARX, the same
    // code as KPP_TAB_GRP, then the tab.
    m_Grid.m_editParams = {_variant_t(m_strKppBasArx), _variant_t(m_strKppBasArx), _variant_t(tab)};
    m_Grid.OpenRec();
    return TRUE;
}

LRESULT CPrmTabsDiath::OnGrdCtrlInsertRec(WPARAM, LPARAM)
{
    CGenData& data = m_Grid.m_GenDataEdit;
    if (!data.ADOInsertRecord())
        return 0;
    // The grid has no columns for these two fields, so OnGrdCtrlSaveField cannot fill them.
    // Without them the new row would not match the list query and would be missing after a reload.
    data.SetStrField(CString("KPP_BAS_ARX"), m_strKppBasArx);
    data.SetStrField(CString("KPP_TAB_GRP"), m_strKppBasArx);
    return TRUE;
}

LRESULT CPrmTabsDiath::OnGrdCtrlSaveField(WPARAM row, LPARAM column)
{
    const int col = static_cast<int>(column);
    // The column's field may carry more than the bare name, so the name is extracted first. A
    // column that yields no name is skipped, and the grid is still answered TRUE.
    const CString field = m_Grid.m_GenData.ExtractFieldName(m_Grid.m_Columns.GetColField(col));
    if (!field.IsEmpty())
        m_Grid.m_GenDataEdit.SetStrField(field, m_Grid.GetItemText(static_cast<int>(row), col));
    return TRUE;
}

LRESULT CPrmTabsDiath::OnGrdCtrlUpdateRec(WPARAM, LPARAM)
{
    CGenData& data = m_Grid.m_GenDataEdit;
    // An open that failed leaves no recordset to store into; 0 tells the grid that nothing was
    // written.
    if (!data.m_rsCurrent.GetRecordset() || !data.m_rsCurrent.IsOpen())
        return 0;
    return data.ADOUpdateRecord();
}

LRESULT CPrmTabsDiath::OnGrdCtrlDeleteRec(WPARAM, LPARAM)
{
    CGenData& data = m_Grid.m_GenDataEdit;
    // Besides a missing or closed recordset, this catches a query that found no row, for example
    // because another user has already deleted the tab; there is then no current record to delete.
    if (!data.m_rsCurrent.GetRecordset() || !data.m_rsCurrent.IsOpen() || data.IsRecSetEmpty() || data.ADOIsEOF())
        return 0;
    return data.ADODeleteRecord(0);
}

LRESULT CPrmTabsDiath::OnGrdCtrlCloseRec(WPARAM, LPARAM)
{
    m_Grid.m_GenDataEdit.ADOCloseRecordset();
    return TRUE;
}
