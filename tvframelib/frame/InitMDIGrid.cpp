// The database grid of the record-editing mixin: loading, set-up, the dictionary-built grid, the
// second grid beside it and column widths.
#include "tvframelib/frame/InitMDI.h"

#include "tvframelib/frame/AnchorLayout.h"
#include "tvframelib/frame/DialogItemCmdUI.h"

#include <utility>

namespace {

// The toolbar's find box.
constexpr UINT kFindCommand = 60691;
// The message of the grid's idle prompt.
constexpr UINT kGridIdleMessage = 200;
// Width in pixels of the strip the second grid takes at the grid's left: InitSynchroGrid moves a
// grid whose left edge is at 10 to 30, and the second grid fills 10 to 30.
constexpr int kSynchroWidth = 20;
constexpr int kSynchroColumnWidth = 15;

// A bar that is null, has no window or lacks the find command counts as having no box; the tests
// run in this order so that CommandToIndex is reached only through a live bar.
bool HasFindBox(CXToolBar* bar)
{
    return bar && bar->GetSafeHwnd() && bar->CommandToIndex(kFindCommand) >= 0;
}

// The data dictionary of the dictionary-built grid (SetGridDictionary).
IGridDictionary* g_dictionary = nullptr;

} // namespace

// One pointer serves every CInitMDI of the program. It is held, not owned: nothing here deletes
// it, so a registered dictionary must outlive its use. The returned pointer lets a caller put the
// previous one back.
IGridDictionary* CInitMDI::SetGridDictionary(IGridDictionary* dictionary)
{
    return std::exchange(g_dictionary, dictionary);
}

void CInitMDI::InitialGrid()
{
    if (!m_bKeepAllRows)
        m_wndGrid.SetBufferMode(TRUE);
    // Skipped on a reload through ReInitGrid, so the basic set-up is not repeated on a grid that
    // already has it.
    if (!m_bReInitGrid)
        m_wndGrid.OnInit(m_wndGrid.m_bSingleSel, m_wndGrid.m_bCheckMarks, FALSE);
    m_wndGrid.m_pConnection = m_pConnection;
    m_wndGrid.CalcTotalColWidth();
    m_wndGrid.DrawCols(FALSE);
    m_wndGrid.m_GenData.SetConnectionPtr(m_pConnection);
    // A text of blanks only becomes empty here, and then no rows are loaded, though the focus and
    // the find box are still set up.
    m_wndGrid.m_strDefSQL.Trim();
    InitialColumns();
    if (!m_wndGrid.m_strDefSQL.IsEmpty())
        m_wndGrid.LoadItems();
    SetInitFocusedItem();
    if (HasFindBox(m_pToolBar))
        m_pToolBar->SetUpFind(&m_wndGrid, !m_bFindOff);
}

// The flag is up only during the call, so a later direct InitialGrid does the full set-up again.
// An override of InitialColumns runs again on each reload and must cope with that.
void CInitMDI::ReInitGrid()
{
    m_bReInitGrid = TRUE;
    InitialGrid();
    m_bReInitGrid = FALSE;
}

void CInitMDI::SetInitFocusedItem()
{
    if (!m_wndGrid.GetSafeHwnd())
        return;
    // GetBufferMode answers whether the grid holds all its rows
    if (m_wndGrid.GetBufferMode())
        m_wndGrid.SetFocusedColumn(m_nSortColumnOffset, FALSE);
    m_wndGrid.SetFocusedItem(0, TRUE, TRUE);
}

void CInitMDI::InitGridControl()
{
    InitialGrid();
    if (m_bFindOff && HasFindBox(m_pToolBar)) {
        m_pToolBar->SetUpFind(&m_wndGrid, FALSE);
        // A form's bar enables its find box with the find command at every update: the
        // command goes off with the box, so that it stays off.
        DisableCommand(kFindCommand, TRUE);
    }
    SetAutoMenu(FALSE);
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.LoadMsgs(CString(), m_wndGrid.m_GenData.GetMsgGroup());
    // A text the host has already set wins over the catalogue's, and the grid's status text is
    // then left as it is.
    if (m_strIdleText.IsEmpty()) {
        m_strIdleText = m_GenData.GetMessageStr(kGridIdleMessage, CString()).strPrompt;
        m_wndGrid.m_strStatusText = m_strIdleText;
    }
    m_wndGrid.m_nStatusLabelId = m_pStatusBarInUse && m_pStatusBarInUse->GetSafeHwnd() ? m_pStatusBarInUse->GetDlgCtrlID() : 0;
    CWnd* owner = m_pOwnerWnd;
    // SendMessage returns only after the owner's handler has run, so what the handler changes in
    // the rows or in the flags tested below still counts.
    if (owner && owner->GetSafeHwnd())
        owner->SendMessage(WM_INITGRIDENDED, reinterpret_cast<WPARAM>(owner->GetSafeHwnd()), 0);
    if (m_bSynchroGrid) {
        // the second grid goes with paged grids without check boxes only
        m_bSynchroGrid = m_wndSynchroGrid.GetSafeHwnd() && !m_wndGrid.GetBufferMode() && !m_wndGrid.m_bCheckMarks;
        if (m_bSynchroGrid)
            InitSynchroGrid();
    }
    if (!owner || !owner->GetSafeHwnd())
        return;
    // the owner's buttons take the state its handlers give now that the grid has its rows
    tv::UpdateChildControls(owner, owner);
    const int rows = m_wndGrid.GetSafeHwnd() ? m_wndGrid.GetItemCount() : 0;
    // The answers come last because the owner may close on them; nothing is touched afterwards.
    // With m_bPickSingleRow alone, 0 rows send IDCANCEL, 1 row sends IDOK and 2 rows leave the
    // window open. m_bCloseWhenEmpty takes precedence, and a single row is then not picked.
    if (m_bCloseWhenEmpty) {
        if (rows == 0)
            owner->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } else if (m_bPickSingleRow) {
        if (rows == 0)
            owner->SendMessage(WM_COMMAND, IDCANCEL, 0);
        else if (rows == 1)
            owner->SendMessage(WM_COMMAND, IDOK, 0);
    }
}

void CInitMDI::InitSimpleGrid()
{
    const std::unique_ptr<IGridDictionary::Table> table =
        g_dictionary ? g_dictionary->Open(m_pConnection, m_strTableName) : nullptr;
    if (m_strDefCaption.IsEmpty() && table)
        m_strDefCaption = table->Title();
    m_strRecordSource.Trim();
    // The first text found is used: the host's record source, then m_strGridSQL, then the
    // dictionary's, and last a plain SELECT, which for the table name Orders reads "SELECT * FROM
    // Orders".
    if (m_strRecordSource.IsEmpty()) {
        const CString tableSQL = table ? table->SQL() : CString();
        if (!m_strGridSQL.IsEmpty())
            m_strRecordSource = m_strGridSQL;
        else if (!tableSQL.IsEmpty())
            m_strRecordSource = tableSQL;
        else
            m_strRecordSource.Format("SELECT * FROM %s", m_strTableName.GetString());
    }
    m_wndGrid.SetDefSQL(m_strRecordSource);
    m_wndGrid.SetInitMode(m_wndGrid.m_bSingleSel, m_wndGrid.m_bCheckMarks);
    m_wndGrid.SetDefTable(m_strTableName);
    if (table)
        table->AddColumns(m_wndGrid.m_Columns, m_strGridFields);
    // Tested after the dictionary has added its columns, so the fallback applies only when no
    // column is selected by then.
    if (m_wndGrid.CountSelCols() == 0)
        m_wndGrid.InitSelected(1);
    m_wndGrid.m_strParamGroup = m_strTableName;
}

// Each call moves the grid right by another kSynchroWidth, so this has to run once per window.
void CInitMDI::InitSynchroGrid()
{
    CRect grid;
    m_wndGrid.GetWindowRect(&grid);
    CWnd* parent = m_wndGrid.GetParent();
    // GetWindowRect answers screen coordinates, while MoveWindow takes those of the parent's
    // client area.
    if (parent)
        parent->ScreenToClient(&grid);
    m_wndGrid.MoveWindow(grid.left + kSynchroWidth, grid.top, grid.Width(), grid.Height());
    m_wndSynchroGrid.OnInit(TRUE, FALSE, FALSE);
    m_wndSynchroGrid.ModifyStyle(0, m_wndGrid.GetStyle() | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS);
    m_wndSynchroGrid.SetExtendedStyle(LVS_EX_INFOTIP | LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_wndSynchroGrid.MoveWindow(grid.left, grid.top, kSynchroWidth, grid.Height());
    // Both anchors are set anew after the move: the grid follows the window in both directions,
    // the second grid only in height, so its strip keeps its width.
    RemoveWndAnchor(GetGridID());
    RemoveWndAnchor(GetSynchroGridID());
    AddWndAnchor(GetGridID(), TV_ANCHOR_TOP_LEFT, TV_ANCHOR_BOTTOM_RIGHT);
    AddWndAnchor(GetSynchroGridID(), TV_ANCHOR_TOP_LEFT, TV_ANCHOR_BOTTOM_LEFT);
    m_wndSynchroGrid.InsertColumnEx(0, CString(), LVCFMT_LEFT, kSynchroColumnWidth);
    m_wndSynchroGrid.SetHeaderLines(m_wndGrid.GetHeaderLines());
    m_wndSynchroGrid.SetDontShowSortArrow(0, TRUE);
    m_wndSynchroGrid.SetSynchroCtrl(&m_wndGrid);
    m_wndGrid.SetSynchroCtrl(&m_wndSynchroGrid);
}

void CInitMDI::GridWidthChng(UINT id, long extra)
{
    if (extra == 0 || id != GetGridID() || !m_wndGrid.GetSafeHwnd())
        return;
    std::vector<int> widths;
    const int count = m_wndGrid.GetColumnCount();
    for (int i = 0; i < count; ++i)
        widths.push_back(m_wndGrid.GetColumnWidth(i));
    // The result is indexed by column, so it must hold one width for each width passed in.
    const std::vector<int> grown = GrownColumnWidths(widths, extra, m_bProportionalWidths);
    for (int i = 0; i < count; ++i)
        if (grown[static_cast<size_t>(i)] != widths[static_cast<size_t>(i)])
            m_wndGrid.SetColumnWidth(i, grown[static_cast<size_t>(i)]);
}
