/*
 * Shows records in a database grid that fills a tab page. DoDataExchange binds the grid to its
 * control, OnInitDialog starts the grid's set-up, and the grid's ready message leads back into
 * OnInitDlg, where the page's own set-up runs. Record commands arrive in OnCommand and are passed
 * on to the grid unless they are redirected or disabled. Enter collects the chosen rows before the
 * page cancels or sends itself the view command.
 */
#include "tvframelib/cards/TVPropertyPageGrd.h"

#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/lists/ADOListCtrl.h"

IMPLEMENT_DYNAMIC(CTVPropertyPageGrd, CTVPropertyPageCommon)

namespace {

// Messages from the grid: set-up ended, a width change, an in-place editor left.
constexpr UINT kGridReady = CInitMDI::WM_INITGRIDENDED;
constexpr UINT kGridWidthChange = WM_APP + 0x13;
constexpr UINT kGridEditorLeft = WM_APP + 0x16;

bool IsOn(const CWnd& control, const CWnd* focus)
{
    // Only the grid window itself counts: while a child window such as an in-place editor has the
    // focus, the answer is false.
    return focus && control.GetSafeHwnd() && focus->m_hWnd == control.m_hWnd;
}

} // namespace

CTVPropertyPageGrd::CTVPropertyPageGrd(UINT templateId, CWnd*) : CTVPropertyPageCommon(templateId)
{
    Init();
    // Set in the constructor because AddHostedPage reads it before any window exists: it leaves
    // list pages off a card for a new record.
    m_bListPage = TRUE;
    SetTemplateID(templateId);
    SetAccelID(0);
    SetToolBarID(IDR_TVDEFTOOLBAR);
}

void CTVPropertyPageGrd::DoDataExchange(CDataExchange* dx)
{
    CTVPropertyPageCommon::DoDataExchange(dx);
    // MFC runs DoDataExchange again with every UpdateData call, and a control must be subclassed
    // only once. The flag is set before the controls are looked up, so a missing control is not
    // tried again.
    if (m_bBound)
        return;
    m_bBound = TRUE;
    // A template without the control is accepted; m_wndGrid then has no window, which is why its
    // users test GetSafeHwnd first.
    if (GetDlgItem(static_cast<int>(GetGridID())))
        m_wndGrid.SubclassDlgItem(GetGridID(), this);
    if (m_bSynchroGrid && GetDlgItem(static_cast<int>(GetSynchroGridID())))
        m_wndSynchroGrid.SubclassDlgItem(GetSynchroGridID(), this);
}

void CTVPropertyPageGrd::InitAnchors()
{
    CTVPropertyPageCommon::InitAnchors();
    // The base class has already entered the grid as fixed to the top left, so that entry is
    // removed before the new one is added. The main grid follows the bottom right corner, the
    // second grid only the bottom edge.
    RemoveWndAnchor(GetGridID());
    AddWndAnchor(GetGridID(), TV_ANCHOR_TOP_LEFT, TV_ANCHOR_BOTTOM_RIGHT);
    if (m_bSynchroGrid) {
        RemoveWndAnchor(GetSynchroGridID());
        AddWndAnchor(GetSynchroGridID(), TV_ANCHOR_TOP_LEFT, TV_ANCHOR_BOTTOM_LEFT);
    }
}

BOOL CTVPropertyPageGrd::OnInitDialog()
{
    // The base call runs the data exchange that binds the grid, so it has to come before
    // InitGridControl.
    const BOOL result = CTVPropertyPageCommon::OnInitDialog();
    // Only an accelerator id set beforehand is used here; the fallback to the default table waits
    // for OnInitDlg, because InitDlg may still set an id.
    if (m_nAccelID != 0)
        CreateAccelerators(m_nAccelID);
    DisableCommand(ID_TARVO_VIEW, TRUE);
    InitGridControl(); // the grid's WM_APP+0x12 runs OnInitDlg
    return result;
}

LRESULT CTVPropertyPageGrd::OnInitDlg(WPARAM, LPARAM)
{
    // If InitDlg fails, the accelerators and the pick flag stay as they are and the grid's message
    // gets 0.
    if (!InitDlg())
        return 0;
    CreateAccelerators(m_nAccelID != 0 ? m_nAccelID : IDR_TV_ACCEL_TABS);
    m_bPick = FALSE;
    return 1;
}

BOOL CTVPropertyPageGrd::EnableWindow(BOOL enable)
{
    EnableCommands(enable);
    return TRUE;
}

void CTVPropertyPageGrd::OnOK()
{
    if (!IsOn(m_wndGrid, CWnd::GetFocus()))
        return;
    m_nItemCount = m_wndGrid.GetItemCount();
    // The row count and the chosen rows are fetched before the command is sent, so its handler can
    // use them. In a grid with check marks the checked rows are taken instead of the selected
    // ones.
    if (m_wndGrid.m_bCheckMarks)
        m_wndGrid.GetCheckedRows();
    else
        m_wndGrid.GetSelectedRows();
    if (m_bPick)
        OnCancel(); // the page's own cancel processing
    else
        SendMessage(WM_COMMAND, ID_TARVO_VIEW, 0);
}

// ---- commands to the grid --------------------------------------------------------------------------------

void CTVPropertyPageGrd::SendToGrid(UINT command)
{
    // Without a grid window the command is dropped silently, though OnCommand still reports it as
    // handled.
    if (m_wndGrid.GetSafeHwnd())
        m_wndGrid.SendMessage(WM_COMMAND, command, 0);
}

void CTVPropertyPageGrd::OnNew() { SendToGrid(ID_TARVO_NEW); }
void CTVPropertyPageGrd::OnOpen() { SendToGrid(ID_TARVO_OPEN); }
void CTVPropertyPageGrd::OnEditClear() { SendToGrid(ID_TARVO_DELETE); }
void CTVPropertyPageGrd::OnEditClearAll() { SendToGrid(ID_TARVO_DELETEALL); }
void CTVPropertyPageGrd::OnSaveAs() { SendToGrid(ID_ADOLIST_SAVEXML); }

void CTVPropertyPageGrd::OnRefresh()
{
    if (m_wndGrid.GetSafeHwnd())
        m_wndGrid.Refresh();
}

void CTVPropertyPageGrd::OnFilePrint()
{
    if (m_wndGrid.GetSafeHwnd())
        m_wndGrid.Print();
}

void CTVPropertyPageGrd::OnEditFind()
{
    CXToolBar* bar = GetToolBar();
    // The find box is entered only when the toolbar has a window and holds the find command;
    // otherwise nothing happens.
    if (bar && bar->GetSafeHwnd() && bar->CommandToIndex(ID_TARVO_FIND) >= 0)
        bar->SelectFindEdit();
}

BOOL CTVPropertyPageGrd::GrdCtrlLostFocus(CWnd*, int)
{
    return TRUE;
}

LRESULT CTVPropertyPageGrd::OnGrdCtrlLostFocus(WPARAM wParam, LPARAM lParam)
{
    return GrdCtrlLostFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), static_cast<int>(lParam));
}

LRESULT CTVPropertyPageGrd::OnWidthChng(WPARAM wParam, LPARAM lParam)
{
    GridWidthChng(static_cast<UINT>(wParam), static_cast<long>(lParam));
    return 0;
}

BOOL CTVPropertyPageGrd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND target = nullptr;
    const UINT command = LOWORD(wParam);
    // Redirected and disabled commands must leave before the switch, which would otherwise run
    // them on this grid. The base class forwards the first kind and refuses the second in
    // OnCmdMsg.
    if (GetCmdRedirect(command, target) && target != m_hWnd)
        return CTVPropertyPageCommon::OnCommand(wParam, lParam);
    if (Commands().IsDisabled(command))
        return CTVPropertyPageCommon::OnCommand(wParam, lParam);
    switch (command) {
    case ID_TARVO_NEW: OnNew(); return TRUE;
    case ID_TARVO_OPEN: OnOpen(); return TRUE;
    case ID_TARVO_REFRESH: OnRefresh(); return TRUE;
    case ID_TARVO_DELETE: OnEditClear(); return TRUE;
    case ID_TARVO_DELETEALL: OnEditClearAll(); return TRUE;
    case ID_TARVO_PRINT: OnFilePrint(); return TRUE;
    case ID_ADOLIST_SAVEXML: OnSaveAs(); return TRUE;
    case ID_TARVO_FIND: OnEditFind(); return TRUE;
    default: return CTVPropertyPageCommon::OnCommand(wParam, lParam);
    }
}

LRESULT CTVPropertyPageGrd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kGridReady:
        return OnInitDlg(wParam, lParam);
    case kGridWidthChange:
        return OnWidthChng(wParam, lParam);
    case kGridEditorLeft:
        return OnGrdCtrlLostFocus(wParam, lParam);
    case WM_SHOWWINDOW:
        // The common page does not handle WM_SHOWWINDOW, so the first-show step is started here;
        // the message then still goes to the base class.
        OnMsgShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        break;
    case WM_SETFOCUS: {
        const LRESULT result = CTVPropertyPageCommon::WindowProc(message, wParam, lParam);
        // The focus moves on to the grid after the base processing, which also lets OnOK find it
        // there.
        if (m_wndGrid.GetSafeHwnd())
            m_wndGrid.SetFocus();
        return result;
    }
    case WM_SIZE: {
        const LRESULT result = CTVPropertyPageCommon::WindowProc(message, wParam, lParam);
        // The base call has already arranged the anchors, so the grid refreshes at its new size;
        // an empty grid is left alone.
        if (m_wndGrid.GetSafeHwnd() && m_wndGrid.GetItemCount() > 0)
            m_wndGrid.Refresh();
        return result;
    }
    default:
        break;
    }
    return CTVPropertyPageCommon::WindowProc(message, wParam, lParam);
}
