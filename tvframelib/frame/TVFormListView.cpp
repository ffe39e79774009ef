/*
 * Builds a record list on top of CTVFormView by giving it a grid window and passing work on to
 * that grid. The base's OnInitialUpdate drives the set-up through virtual calls: OnInitDialog
 * binds the controls and builds the bars, InitAnchors makes the grid follow the form's size, and
 * InitialUpdate prepares the grid once the frame has been sized. After that, commands reach
 * m_wndGrid as messages or direct calls, while the grid's own messages come back here to adjust
 * the frame.
 */
#include "tvframelib/frame/TVFormListView.h"

#include "tvframelib/frame/AnchorLayout.h"
#include "tvframelib/frame/MdiClient.h"
#include "tvframelib/lists/ADOListCtrl.h"
#include "tvframelib/lists/ListsIds.h"

IMPLEMENT_DYNCREATE(CTVFormListView, CTVFormView)

BEGIN_MESSAGE_MAP(CTVFormListView, CTVFormView)
    ON_MESSAGE(WM_GLL_WIDTHCHNG, OnWidthChng)
    ON_MESSAGE(CInitMDI::WM_INITGRIDENDED, OnInitDlg)
    ON_MESSAGE(WM_XLIST_LEAVECELL, OnGrdCtrlLostFocus)
    ON_COMMAND(ID_TARVO_NEW, OnNew)
    ON_COMMAND(ID_TARVO_OPEN, OnOpen)
    ON_COMMAND(ID_TARVO_REFRESH, OnRefresh)
    ON_COMMAND(ID_TARVO_DELETE, OnEditClear)
    ON_COMMAND(ID_TARVO_DELETEALL, OnEditClearAll)
    ON_COMMAND(ID_TARVO_PRINT, OnFilePrint)
    ON_COMMAND(ID_ADOLIST_SAVEXML, OnSaveAs)
    ON_COMMAND(ID_TARVO_FIND, OnEditFind)
    ON_COMMAND(ID_TARVO_SPECIALVIEW, OnExternal)
    ON_COMMAND(ID_TARVO_FILTER, OnFilter)
END_MESSAGE_MAP()

CTVFormListView::CTVFormListView() : CTVFormListView(IDD_TVFORMLISTVIEW) {}

CTVFormListView::CTVFormListView(UINT templateId) : CTVFormView(templateId) {}

CTVFormListView::CTVFormListView(CWnd*, UINT templateId) : CTVFormListView(templateId) {}

// ---- set-up ----------------------------------------------------------------------------------------------

void CTVFormListView::DoDataExchange(CDataExchange* dx)
{
    CTVFormView::DoDataExchange(dx);
    // UpdateData runs this function on every exchange, but a control may be subclassed only once,
    // so later calls do just the base exchange.
    if (m_bGridBound)
        return;
    m_bGridBound = TRUE;
    m_wndGrid.SubclassDlgItem(static_cast<int>(GetGridID()), this);
    if (m_bSynchroGrid && GetDlgItem(static_cast<int>(GetSynchroGridID())))
        m_wndSynchroGrid.SubclassDlgItem(static_cast<int>(GetSynchroGridID()), this);
}

BOOL CTVFormListView::OnInitDialog()
{
    // The form view binds its controls before its own set-up.
    UpdateData(FALSE);
    if (!CTVFormView::OnInitDialog())
        return FALSE;
    // Each bar is optional: a toolbar or accelerator id of 0 skips that step, and ReinitialToolBar
    // runs only once a toolbar really exists.
    if (GetToolBarID() != 0 && CreateToolBar(GetToolBarID()) && GetToolBar())
        ReinitialToolBar();
    if (m_bListStatusBar)
        CreateStatusBar(2);
    if (m_nAccelID != 0)
        CreateAccelerators(m_nAccelID);
    // The base's OnCmdMsg refuses a disabled id, so the view command that OnOK sends reaches no
    // handler until it is enabled again or redirected; OnCommand looks at redirects first.
    DisableCommand(ID_TARVO_VIEW, TRUE);
    return TRUE;
}

void CTVFormListView::InitialUpdate()
{
    CTVFormView::InitialUpdate();
    InitGridControl();
}

void CTVFormListView::InitAnchors()
{
    CTVFormView::InitAnchors();
    // The base has already pinned every child with an id to the top left corner, so that entry
    // goes before the grid gets one that stretches it both ways. The second grid keeps its width
    // and follows only the height.
    RemoveWndAnchor(GetGridID());
    AddWndAnchor(GetGridID(), TV_ANCHOR_TOP_LEFT, TV_ANCHOR_BOTTOM_RIGHT);
    if (!m_bSynchroGrid)
        return;
    RemoveWndAnchor(GetSynchroGridID());
    AddWndAnchor(GetSynchroGridID(), TV_ANCHOR_TOP_LEFT, TV_ANCHOR_BOTTOM_LEFT);
}

void CTVFormListView::ReinitialToolBar() {}

// ---- Enter and Esc ------------------------------------------------------------------------------------------

void CTVFormListView::StoreRowCount()
{
    m_nLastConfirmedRows = m_wndGrid.GetSafeHwnd() ? m_wndGrid.GetItemCount() : 0;
}

void CTVFormListView::OnOK()
{
    if (!FocusOnGrid())
        return;
    // The count and the rows are read before the branch, because closing the form may destroy the
    // grid's window.
    StoreRowCount();
    if (m_wndGrid.m_bCheckMarks)
        m_wndGrid.GetCheckedRows();
    else
        m_wndGrid.GetSelectedRows();
    if (m_bPick) {
        CTVFormView::OnOK();
        return;
    }
    SendMessage(WM_COMMAND, ID_TARVO_VIEW, 0);
}

void CTVFormListView::OnCancel()
{
    StoreRowCount();
    m_wndGrid.m_strDefSQL = m_strSavedSQL;
    CTVFormView::OnCancel();
}

// ---- commands ----------------------------------------------------------------------------------------------

void CTVFormListView::SendToGrid(UINT command)
{
    // SendMessage returns only after the grid has dealt with the command; without a grid window
    // the command is dropped.
    if (m_wndGrid.GetSafeHwnd())
        m_wndGrid.SendMessage(WM_COMMAND, command, 0);
}

void CTVFormListView::OnNew() { SendToGrid(ID_TARVO_NEW); }
void CTVFormListView::OnOpen() { SendToGrid(ID_TARVO_OPEN); }
void CTVFormListView::OnRefresh() { m_wndGrid.Refresh(); }
void CTVFormListView::OnEditClear() { SendToGrid(ID_TARVO_DELETE); }
void CTVFormListView::OnEditClearAll() { SendToGrid(ID_TARVO_DELETEALL); }
void CTVFormListView::OnFilter() { m_wndGrid.SetFilter(); }
void CTVFormListView::OnFilePrint() { m_wndGrid.Print(); }
void CTVFormListView::OnSaveAs() { SendToGrid(ID_ADOLIST_SAVEXML); }
void CTVFormListView::OnExternal() {}

void CTVFormListView::OnEditFind()
{
    CXToolBar* bar = GetToolBar();
    if (bar && bar->GetSafeHwnd() && bar->CommandToIndex(ID_TARVO_FIND) >= 0)
        bar->SelectFindEdit();
}

void CTVFormListView::OnTarvoCommands()
{
    if (const MSG* msg = GetCurrentMessage())
        SendToGrid(LOWORD(msg->wParam));
}

// ---- messages of the grid -------------------------------------------------------------------------------------

BOOL CTVFormListView::GrdCtrlLostFocus(CWnd*, int) { return TRUE; }

LRESULT CTVFormListView::OnGrdCtrlLostFocus(WPARAM wParam, LPARAM lParam)
{
    return GrdCtrlLostFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), static_cast<int>(lParam));
}

LRESULT CTVFormListView::OnInitDlg(WPARAM, LPARAM) { return TRUE; }

LRESULT CTVFormListView::OnWidthChng(WPARAM wParam, LPARAM lParam)
{
    // Comes first so that the mixin hears of the change even when the frame is left alone further
    // down.
    GridWidthChng(GetGridID(), static_cast<long>(lParam));
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return 0;
    // While the MDI children are maximised the frame keeps the client's size.
    if (CWnd* client = frame->GetParent(); client && dynamic_cast<CMdiClient*>(client)) {
        BOOL maximised = FALSE;
        client->SendMessage(WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised));
        if (maximised)
            return 0;
    }
    CRect window;
    frame->GetWindowRect(&window);
    // For 400 pixels of columns the frame becomes 455 wide with the second grid and 435 without
    // it.
    const int width = FrameWidthFor(static_cast<int>(wParam), m_bSynchroGrid);
    frame->SetWindowPos(nullptr, 0, 0, width, window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RecalcLayout();
    return 0;
}
