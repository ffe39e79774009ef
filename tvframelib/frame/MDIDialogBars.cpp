// CMDIDialog: the dialog's toolbar, status bar and menu, their command state, status and tip
// texts, and the wrapping of long status texts over the status bar's lines.
#include "tvframelib/frame/MDIDialog.h"
#include "tvframelib/frame/StatusRows.h"

#include <QtGui/QPixmap>

#include "platform/mfc/Gdi.h"
#include "platform/mfc/ToolTip.h"
#include "platform/rc/Resources.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/TVSession.h"

#include <QtWidgets/QWidget>

#include <algorithm>

namespace {

// Command ids lead to string resources whose first line is a status text and whose rest is a tip;
// the code puts these into the bars and keeps the bars' command state current. Status texts travel
// as messages to the dialog itself, WM_SETMESSAGESTRING and WM_SETSTATUSMSG, and the handlers
// choose between the status bar and the session's status line. State is refreshed from the modal
// loop, or from painting for an inserted dialog, and each refresh with a visible status bar puts
// the idle text back over whatever a menu or tip showed. The bars must exist before
// RepositionsCtrls makes room for them.
constexpr int kStatusBufferSize = 256;

// String resource `id` cut at 255 characters, as the framework's buffer holds it.
CString LoadResourceText(UINT id)
{
    // Zero-filled, so an id without a string reads as empty text.
    TCHAR buffer[kStatusBufferSize] = {};
    LoadString(nullptr, id, buffer, kStatusBufferSize);
    return CString(buffer);
}

} // namespace

CString CMDIDialog::GetStatusText(UINT id, CString defaultText)
{
    const CString text = LoadResourceText(id);
    const int newline = text.Find(u'\n');
    const CString status = newline >= 0 ? text.Left(newline) : text;
    // For "Save the record\nSave" this is "Save the record"; for "\nSave" the newline is at 0, the
    // left part is empty and the default is returned.
    return status.IsEmpty() ? defaultText : status;
}

CString CMDIDialog::GetTipText(UINT id)
{
    const CString text = LoadResourceText(id);
    const int newline = text.Find(u'\n');
    return newline >= 0 ? text.Mid(newline + 1) : CString();
}

// ---- creating the bars -------------------------------------------------------------------------

BOOL CMDIDialog::CreateToolBar(UINT id)
{
    if (m_pToolBar)
        return FALSE;
    // The member is set before the window is created, so a non-null pointer does not prove that a
    // toolbar window exists; users of the window also test GetSafeHwnd.
    m_pToolBar = new CXToolBar;
    if (!m_pToolBar->Create(this) || !m_pToolBar->LoadToolBar(id, m_nToolBarImageMode))
        return FALSE;
    m_pToolBar->SetBarStyle(m_pToolBar->GetBarStyle() | CBRS_TOP);
    // Gives drop-down buttons a separate arrow part, so a press on the button's face still runs
    // its command.
    m_pToolBar->SetExtendedStyle(m_pToolBar->GetExtendedStyle() | TBSTYLE_EX_DRAWDDARROWS);
    m_pToolBar->Initialize();
    // Commands may have been disabled before the toolbar existed, so the disabled list is applied
    // to the new buttons here. Commands without a button give a negative index and are skipped.
    for (UINT command : m_commands.Disabled()) {
        const int index = m_pToolBar->CommandToIndex(command);
        if (index >= 0)
            m_pToolBar->SetButtonStyle(index, m_pToolBar->GetButtonStyle(index) | TBBS_DISABLED);
    }
    return TRUE;
}

void CMDIDialog::SetDropDownStyle(UINT command)
{
    // Has no effect before CreateToolBar, and the request is not remembered.
    if (!m_pToolBar)
        return;
    const int index = m_pToolBar->CommandToIndex(command);
    if (index >= 0)
        m_pToolBar->SetButtonStyle(index, m_pToolBar->GetButtonStyle(index) | TBSTYLE_DROPDOWN);
}

LRESULT CMDIDialog::ExecDropDown(UINT command, CMenu* menu)
{
    if (!m_pToolBar || !m_pToolBar->GetSafeHwnd() || !menu)
        return 0;
    const int index = m_pToolBar->CommandToIndex(command);
    if (index < 0)
        return 0;
    CRect button;
    m_pToolBar->GetItemRect(index, &button);
    // The item rectangle is in toolbar coordinates while the menu is placed in screen coordinates.
    // The menu opens at the button's lower left corner and sends its command to this dialog.
    m_pToolBar->ClientToScreen(&button);
    menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, button.left, button.bottom, this);
    return 0;
}

BOOL CMDIDialog::CreateStatusBar(int rows)
{
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR))
        return FALSE;
    const UINT indicator = ID_SEPARATOR;
    if (!m_wndStatusBar.SetIndicators(&indicator, 1))
        return FALSE;
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    // Read first so that the pane keeps its id and width when only its style is replaced.
    m_wndStatusBar.GetPaneInfo(0, id, style, width);
    m_wndStatusBar.SetPaneInfo(0, id, SBPS_STRETCH | SBPS_NOBORDERS, width);
    SetStatusBarRows(rows);
    return TRUE;
}

void CMDIDialog::SetStatusBarRows(int rows)
{
    m_nStatusBarRows = rows;
    tv::frame::SetStatusBarMinRows(m_wndStatusBar, this, rows);
}

void CMDIDialog::RepositionsCtrls()
{
    CWnd* resizable = m_pResizable;
    // The following child is detached while the window grows, because that growth is room for the
    // bars and not space for the child. It is attached again at the end.
    m_pResizable = nullptr;
    CRect client;
    GetClientRect(&client);
    CRect rest;
    // The query only computes the area the bars leave free; nothing moves yet. With a 400 x 300
    // client area, a toolbar 28 high and a status bar 40 high, the rest starts at y 28 and is 232
    // high: controls move down by 28 and the window grows by 68. Each call shifts and grows again,
    // so call it once for a given set of bars.
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, reposQuery, &rest);
    const CPoint offset(rest.left - client.left, rest.top - client.top);
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        const UINT id = static_cast<UINT>(child->GetDlgCtrlID());
        // The bars are placed by the second RepositionBars call, after the window has its new
        // size.
        if (id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST)
            continue;
        CRect rect;
        child->GetWindowRect(&rect);
        ScreenToClient(&rect);
        child->SetWindowPos(nullptr, rect.left + offset.x, rect.top + offset.y, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    }
    CRect window;
    GetWindowRect(&window);
    // The frame and caption do not change, so adding the difference to the outer size enlarges the
    // client area by the same amount.
    const int growX = client.Width() - rest.Width();
    const int growY = client.Height() - rest.Height();
    SetWindowPos(nullptr, 0, 0, window.Width() + growX, window.Height() + growY,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST);
    m_pResizable = resizable;
    GetWindowRect(&window);
    // The recorded size must match the grown window to which the controls now belong.
    m_windowSize = CSize(window.Width(), window.Height());
}

void CMDIDialog::LoadMenuID(UINT id)
{
    if (id == 0)
        return;
    if (CMenu* current = GetMenu()) {
        // The old menu is detached before it is destroyed, so the window never refers to a dead
        // handle. It is also deleted, so a menu attached to this dialog must have been allocated
        // with new.
        SetMenu(nullptr);
        current->DestroyMenu();
        delete current;
    }
    auto menu = std::make_unique<CMenu>();
    if (menu->LoadMenu(id) && SetMenu(menu.get()))
        menu.release(); // the dialog window owns it now
}

// ---- command state -----------------------------------------------------------------------------------

void CMDIDialog::ResendIdleText()
{
    // A non-empty idle text takes precedence over the idle message id. The pointer to the member
    // can be passed because SendMessage returns only after the handler has finished.
    if (m_strIdleText.IsEmpty())
        SendMessage(WM_SETMESSAGESTRING, m_nIdleMsgID, 0);
    else
        SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(&m_strIdleText));
}

void CMDIDialog::SetStatusText(const CString& text)
{
    if (GetSafeHwnd())
        SendMessage(WM_SETSTATUSMSG, 0, reinterpret_cast<LPARAM>(&text));
}

void CMDIDialog::UpdateBarsState()
{
    UpdateDialogControls();
    // TRUE also disables buttons whose command has no handler. Hidden bars are skipped.
    if (m_pToolBar && m_pToolBar->GetSafeHwnd() && m_pToolBar->IsWindowVisible())
        m_pToolBar->OnUpdateCmdUI(this, TRUE);
    if (m_wndStatusBar.GetSafeHwnd() && m_wndStatusBar.IsWindowVisible()) {
        m_wndStatusBar.OnUpdateCmdUI(this, TRUE);
        ResendIdleText();
    }
}

BOOL CMDIDialog::ContinueModal()
{
    UpdateBarsState();
    return CDialog::ContinueModal();
}

void CMDIDialog::OnPaint()
{
    // An inserted dialog does not run the modal loop that calls ContinueModal, so painting is its
    // occasion to refresh the state.
    if (m_bInserted)
        UpdateBarsState();
    CDialog::OnPaint();
}

LRESULT CMDIDialog::OnEnterIdle(WPARAM, LPARAM)
{
    Default();
    // Only the toolbar is refreshed; the idle text is not resent, so the prompt of a selected menu
    // item stays readable while the menu is open.
    if (m_pToolBar && m_pToolBar->GetSafeHwnd() && m_pToolBar->IsWindowVisible())
        m_pToolBar->OnUpdateCmdUI(this, TRUE);
    return 0;
}

void CMDIDialog::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    CDialog::OnInitMenuPopup(popup, index, sysMenu);
    if (sysMenu || !popup)
        return;
    const int count = popup->GetMenuItemCount();
    for (int i = 0; i < count; ++i) {
        const UINT id = popup->GetMenuItemID(i);
        if (id == 0)
            continue; // separator
        CMenuCmdUI state;
        state.m_pMenu = popup;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(count);
        if (id == static_cast<UINT>(-1)) {
            CMenu* sub = popup->GetSubMenu(i);
            // A submenu has no command id of its own, so its state is asked for under the id of
            // its first item. It is skipped when empty or when it starts with a separator or
            // another submenu.
            const UINT first = sub ? sub->GetMenuItemID(0) : 0;
            if (first == 0 || first == static_cast<UINT>(-1))
                continue;
            state.m_nID = first;
            state.m_pSubMenu = sub;
            state.DoUpdate(this, FALSE);
            continue;
        }
        state.m_nID = id;
        // Only ids below TV_FIRST_SYSCOMMAND are greyed for want of a handler.
        state.DoUpdate(this, id < TV_FIRST_SYSCOMMAND);
    }
}

void CMDIDialog::OnMenuSelect(UINT itemId, UINT flags, HMENU menu)
{
    CDialog::OnMenuSelect(itemId, flags, menu);
    if (itemId == 0)
        return;
    // The empty default clears the previous item's prompt when this item has no text.
    const CString text = GetStatusText(itemId, CString());
    if (m_wndStatusBar.GetSafeHwnd())
        m_wndStatusBar.SetPaneText(0, text);
    else
        CTVSession::ShowStatusInfoText(text);
}

void CMDIDialog::OnToolBarCheck()
{
    if (!m_pToolBar || !m_pToolBar->GetSafeHwnd())
        return;
    // Showing without activation leaves the focus where it was.
    m_pToolBar->ShowWindow(m_pToolBar->IsWindowVisible() ? SW_HIDE : SW_SHOWNOACTIVATE);
}

void CMDIDialog::OnUpdateToolBarMenu(CCmdUI* cmdUI)
{
    if (m_pToolBar && m_pToolBar->GetSafeHwnd())
        cmdUI->SetCheck(m_pToolBar->IsWindowVisible() ? 1 : 0);
}

void CMDIDialog::OnStatusBarCheck()
{
    if (!m_wndStatusBar.GetSafeHwnd())
        return;
    m_wndStatusBar.ShowWindow(m_wndStatusBar.IsWindowVisible() ? SW_HIDE : SW_SHOWNOACTIVATE);
}

void CMDIDialog::OnUpdateStatusBarMenu(CCmdUI* cmdUI)
{
    if (m_wndStatusBar.GetSafeHwnd())
        cmdUI->SetCheck(m_wndStatusBar.IsWindowVisible() ? 1 : 0);
}

// ---- status texts and tips --------------------------------------------------------------------------

CString CMDIDialog::WrapStatusText(CDC* dc, CString text, int width)
{
    // The added space ends the last word, so the loop measures it too; it is cut off on return.
    text += u' ';
    int position = 0;
    int lineStart = 0;
    for (;;) {
        const int next = text.Find(u' ', position + 1);
        if (next < 0)
            break;
        const CSize extent = dc->GetTextExtent(text.Mid(lineStart, next - lineStart));
        if (extent.cx > width) {
            // The break goes after the last space that fitted. If 7 characters fit, "aaa bbb ccc"
            // overflows at the space at 11 with position 7: the newline goes in at 8 and the new
            // line starts at 9. The insertion moved that space to 12, so the next turn finds it
            // again and measures "ccc" alone, giving "aaa bbb \nccc".
            text.Insert(position + 1, u'\n');
            lineStart = position + 2;
        }
        position = next;
    }
    return text.Left(text.GetLength() - 1);
}

void CMDIDialog::ShowTextInStatusBar(const CString& text)
{
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    m_wndStatusBar.GetPaneInfo(0, id, style, width);
    // A stretching pane's stored width is not its width on screen, so the real rectangle is
    // measured.
    if (style & SBPS_STRETCH) {
        CRect pane;
        m_wndStatusBar.GetItemRect(0, &pane);
        width = pane.Width();
    }
    if (width <= 0)
        return;
    CClientDC dc(this);
    CFont* old = dynamic_cast<CFont*>(dc.SelectStockObject(DEFAULT_GUI_FONT));
    const CString wrapped = WrapStatusText(&dc, text, width);
    // The earlier font is selected again before the device context goes away.
    if (old)
        dc.SelectObject(old);
    m_wndStatusBar.SetPaneText(0, wrapped, TRUE);
}

LRESULT CMDIDialog::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0 && lParam == 0)
        return 0;
    // A non-zero wParam is a string id and wins; otherwise lParam must point to a CString that
    // lives until the handler returns.
    const CString text = wParam != 0 ? GetStatusText(static_cast<UINT>(wParam), CString())
                                     : *reinterpret_cast<const CString*>(lParam);
    if (m_wndStatusBar.GetSafeHwnd())
        ShowTextInStatusBar(text);
    else if (m_bForwardStatus)
        CTVSession::ShowStatusInfoText(text);
    return 0;
}

LRESULT CMDIDialog::OnSetStatusMsg(WPARAM wParam, LPARAM lParam)
{
    const CString* text = reinterpret_cast<const CString*>(lParam);
    if (!m_wndStatusBar.GetSafeHwnd()) {
        // Goes to the session's line whatever m_bForwardStatus says, unlike OnSetMessageString.
        if (text)
            CTVSession::ShowStatusInfoText(*text);
        return 0;
    }
    // Stored as idle text first, so the next ResendIdleText repeats it instead of replacing it.
    if (text)
        SetIdleMessage(*text);
    OnSetMessageString(wParam, lParam);
    return 0;
}

BOOL CMDIDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == TBN_DROPDOWN && header->idFrom == AFX_IDW_TOOLBAR) {
        // For this notification iItem is the button's command id, not its index.
        ToolbarDropDown(static_cast<UINT>(reinterpret_cast<NMTOOLBARW*>(lParam)->iItem));
        if (result)
            *result = 0;
        return TRUE;
    }
    if (header && (header->code == TTN_GETDISPINFOW || header->code == TTN_GETDISPINFOA))
        return OnToolTipNotify(header, result);
    return CDialog::OnNotify(wParam, lParam, result);
}

// Both forms of the request carry the tool's flags and an 80-character buffer of their own;
// the tip goes there (cut to fit), so it outlives this call.
BOOL CMDIDialog::OnToolTipNotify(NMHDR* header, LRESULT* result)
{
    const bool wide = header->code == TTN_GETDISPINFOW;
    auto* infoW = reinterpret_cast<NMTTDISPINFOW*>(header);
    auto* infoA = reinterpret_cast<NMTTDISPINFOA*>(header);
    const UINT flags = wide ? infoW->uFlags : infoA->uFlags;
    UINT id = static_cast<UINT>(header->idFrom);
    // With this flag idFrom is the tool's window handle, so the control id is taken from that
    // window; an unknown window gives 0 and an empty tip.
    if (flags & TTF_IDISHWND) {
        CWnd* tool = CWnd::FromHandle(reinterpret_cast<HWND>(header->idFrom));
        id = tool ? static_cast<UINT>(tool->GetDlgCtrlID()) : 0;
    }
    const CString tip = ToolTipFor(id);
    if (wide) {
        const int n = std::min(tip.GetLength(), 79);
        std::copy_n(tip.GetString(), n, infoW->szText);
        infoW->szText[n] = 0;
        infoW->lpszText = infoW->szText;
        infoW->hinst = nullptr;
    } else {
        // Cut after conversion, because the buffer's limit counts bytes: 79 plus the terminating
        // zero.
        const QByteArray bytes = ToAnsi(tip).left(79);
        std::copy_n(bytes.constData(), bytes.size(), infoA->szText);
        infoA->szText[bytes.size()] = 0;
        infoA->lpszText = infoA->szText;
        infoA->hinst = nullptr;
    }
    if (result)
        *result = 0;
    if (CWnd* tipWindow = CWnd::FromHandle(header->hwndFrom))
        tipWindow->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
}

CString CMDIDialog::ToolTipFor(UINT id)
{
    if (id == 0)
        return CString();
    CString tip = GetTipText(id);
    // Sent even when the tip is empty, so a control with only a status text still shows it.
    SendMessage(WM_SETMESSAGESTRING, id, 0);
    if (tip.GetLength() > 79)
        tip = tip.Left(79);
    return tip;
}
