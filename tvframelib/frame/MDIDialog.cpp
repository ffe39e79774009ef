// CMDIDialog: construction, registry runs, keys, command routing, redirections and closing.
// The bars, menu and status texts are in MDIDialogBars.cpp.
#include "tvframelib/frame/MDIDialog.h"

#include <QtGui/QPixmap>

#include "platform/mfc/Gdi.h"
#include "platform/rc/Resources.h"
#include "tvframelib/frame/DialogItemCmdUI.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/SessionIds.h"
#include "tvframelib/data/TVSession.h"

#include <algorithm>

// Runs a dialog either in the ordinary way or as a modeless window entered in CTVSession, with
// m_bInserted telling the two apart. DoModeless creates, registers and shows the window; OnOK and
// OnCancel both end in CloseDialog, which calls DlgClose and then either leaves the ending to
// CDialog or has the session destroy the object. Messages pass WindowProc and commands OnCommand,
// where m_commands may redirect them to another window, and OnCmdMsg then applies the disabled and
// forced ids before the base class looks for a handler.
IMPLEMENT_DYNAMIC(CMDIDialog, CDialog)

namespace {

constexpr UINT kWaClickActive = 2;
constexpr WPARAM kIconBig = 1;
constexpr int kMinTrackWidth = 360;

// The ids of the standard buttons that take the default style when the focus wraps to them.
bool IsStandardButton(int id)
{
    // Ids 1 to 7 and 9 match, 8 does not.
    return (id >= IDOK && id <= 7) || id == 9;
}

bool KeyDown(int vk)
{
    // The high bit tells that the key is held down; the low bit is the toggle state and is masked
    // out.
    return (GetKeyState(vk) & 0x8000) != 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CMDIDialog, CDialog)
    ON_WM_SIZE()
    ON_WM_SHOWWINDOW()
    ON_WM_SETFOCUS()
    ON_WM_ACTIVATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_PAINT()
    ON_WM_GETMINMAXINFO()
    ON_WM_INITMENUPOPUP()
    ON_WM_MENUSELECT()
    ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_SETSTATUSMSG, OnSetStatusMsg)
    ON_MESSAGE(WM_SETMODIFIED, OnSetModified)
    ON_MESSAGE(WM_SETIDLEMESSAGE, OnSetIdleMessage)
    ON_MESSAGE(WM_CTRLLOSTFOCUS, OnCtrlLostFocus)
    ON_COMMAND(AFX_IDW_STATUS_BAR, OnStatusBarCheck)
    ON_UPDATE_COMMAND_UI(AFX_IDW_STATUS_BAR, OnUpdateStatusBarMenu)
    ON_COMMAND(AFX_IDW_TOOLBAR, OnToolBarCheck)
    ON_UPDATE_COMMAND_UI(AFX_IDW_TOOLBAR, OnUpdateToolBarMenu)
    ON_COMMAND(ID_TARVO_F3, OnTarvoF3)
    ON_COMMAND(ID_TARVO_F4, OnTarvoF4)
    ON_COMMAND(ID_TARVO_F5, OnTarvoF5)
    ON_COMMAND(ID_TARVO_F6, OnTarvoF6)
    ON_COMMAND(ID_TARVO_F7, OnTarvoF7)
    ON_COMMAND(ID_TARVO_F8, OnTarvoF8)
    ON_COMMAND(ID_TARVO_F9, OnTarvoF9)
    ON_COMMAND(ID_TARVO_F10, OnTarvoF10)
    ON_COMMAND(ID_TARVO_F11, OnTarvoF11)
    ON_COMMAND(ID_TARVO_F12, OnTarvoF12)
END_MESSAGE_MAP()

CMDIDialog::CMDIDialog()
{
    Construct();
}

CMDIDialog::CMDIDialog(LPCTSTR templateName, CWnd* parent) : CDialog(templateName, parent)
{
    Construct();
}

CMDIDialog::CMDIDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent)
{
    Construct();
    // DoModeless creates the window from this id when it is not 0, else from the template name.
    m_nTemplateID = templateId;
    CWnd* mainWnd = CTVSession::m_pTVMainWnd;
    if (mainWnd && mainWnd->GetSafeHwnd())
        m_hIcon = reinterpret_cast<HICON>(mainWnd->SendMessage(WM_GETICON, kIconBig, 0));
    if (!m_hIcon) {
        m_hIcon = AfxLoadIcon(IDI_TVDIALOG);
        // Only an icon loaded here is destroyed by the destructor; one obtained from the main
        // window still belongs to that window.
        m_bOwnIcon = m_hIcon != nullptr;
    }
}

// Takes the session's values as they are at construction; later changes in the session do not
// reach this dialog.
void CMDIDialog::Construct()
{
    m_strUserName = CTVSession::m_strUserName;
    m_strUsrEponymia = CTVSession::m_strUsrEponymia;
    m_strUserGroup = CTVSession::m_strUserGroup;
    m_nLangID = CTVSession::m_nLangID;
    m_nAppType = CTVSession::m_nAppType;
    m_nActiveProg = CTVSession::m_nActiveProg;
    // The command that opened the dialog is the message being handled as it is built.
    if (const MSG* current = CWnd::GetCurrentMessage()) {
        // In a WM_COMMAND the low word of wParam is the command id, and lParam is 0 from a menu
        // and a window handle from a control. OnDestroy uses both values to decide about reopening
        // the menu.
        m_nOpenCmdID = LOWORD(current->wParam);
        m_bOpenedByMenu = current->lParam == 0;
    }
}

CMDIDialog::~CMDIDialog()
{
    m_commands.Clear();
    DeleteToolBar();
    if (m_wndStatusBar.GetSafeHwnd())
        m_wndStatusBar.DestroyWindow();
    if (m_bOwnIcon && m_hIcon)
        DestroyIcon(m_hIcon);
    // The derived parts are already gone here, so messages sent while the window is destroyed
    // reach this class's handlers and no overrides.
    if (GetSafeHwnd())
        DestroyWindow();
}

// Copies settings and state but neither the toolbar pointer nor the icon with its ownership flag:
// both destructors would otherwise destroy the same object.
CMDIDialog& CMDIDialog::operator=(const CMDIDialog& other)
{
    if (this == &other)
        return *this;
    m_strDefCaption = other.m_strDefCaption;
    m_nMenuID = other.m_nMenuID;
    m_nToolBarID = other.m_nToolBarID;
    m_nAccelID = other.m_nAccelID;
    m_nToolBarImageMode = other.m_nToolBarImageMode;
    m_nAppType = other.m_nAppType;
    m_nDlgMode = other.m_nDlgMode;
    m_minTrack = other.m_minTrack;
    m_maxTrack = other.m_maxTrack;
    m_bUseMaxSize = other.m_bUseMaxSize;
    m_nIdleMsgID = other.m_nIdleMsgID;
    m_strIdleText = other.m_strIdleText;
    m_hAccel = other.m_hAccel;
    m_bInserted = other.m_bInserted;
    m_bModified = other.m_bModified;
    m_bAutoMenu = other.m_bAutoMenu;
    m_pResizable = other.m_pResizable;
    m_windowSize = other.m_windowSize;
    m_resizableSize = other.m_resizableSize;
    m_nStatusBarRows = other.m_nStatusBarRows;
    m_nTemplateID = other.m_nTemplateID;
    m_nLangID = other.m_nLangID;
    m_strUserName = other.m_strUserName;
    m_strUsrEponymia = other.m_strUsrEponymia;
    m_bClosing = other.m_bClosing;
    m_nOpenCmdID = other.m_nOpenCmdID;
    m_bOpenedByMenu = other.m_bOpenedByMenu;
    m_bForwardStatus = other.m_bForwardStatus;
    m_bTabPage = other.m_bTabPage;
    m_nTabPageID = other.m_nTabPageID;
    m_nCaller = other.m_nCaller;
    m_bModality = other.m_bModality;
    m_nActiveProg = other.m_nActiveProg;
    m_commands.AppendLists(other.m_commands);
    return *this;
}

// ---- overridables with their base behaviour ---------------------------------------------------

BOOL CMDIDialog::CtrlLostFocus(CWnd*, BOOL)
{
    return TRUE;
}

void CMDIDialog::DlgClose(int) {}

BOOL CMDIDialog::InitControls()
{
    return TRUE;
}

BOOL CMDIDialog::ToolbarDropDown(UINT)
{
    return FALSE;
}

void CMDIDialog::SetProperty(CString, CString) {}

CString CMDIDialog::GetProperty(CString)
{
    return CString();
}

CString CMDIDialog::ExecFunction(CString, CString)
{
    return CString();
}

const AfxResizeMap* CMDIDialog::GetDlgResizeMap()
{
    // Static because the caller gets a pointer to it, which must stay valid after the return.
    static const AfxResizeMap kEmpty[] = {{-1, 0}};
    return kEmpty;
}

// ---- running ---------------------------------------------------------------------------------------

BOOL CMDIDialog::IsMdiDialogOpen()
{
    // A dialog without an id never counts as open already, so several of its kind can exist side
    // by side.
    if (m_strMdiID.IsEmpty())
        return FALSE;
    for (INT_PTR i = 0; i < CTVSession::m_arrDlg.GetSize(); ++i) {
        auto* other = dynamic_cast<CMDIDialog*>(CTVSession::m_arrDlg[i]);
        if (!other || other == this || !other->GetSafeHwnd() || other->m_strMdiID != m_strMdiID)
            continue;
        // A disabled dialog, for instance one waiting behind a modal dialog, is not brought up but
        // still counts as open.
        if (other->IsWindowEnabled()) {
            other->ShowWindow(SW_RESTORE);
            other->SetFocus();
        }
        return TRUE;
    }
    return FALSE;
}

// The object must come from new and the caller must not use it after the call: it deletes itself
// when a dialog of the same id is open or when creation fails, and otherwise belongs to the
// session.
void CMDIDialog::DoModeless(int showCommand)
{
    if (IsMdiDialogOpen()) {
        delete this;
        return;
    }
    const BOOL created = m_nTemplateID != 0 ? Create(m_nTemplateID, CTVSession::m_pTVMainWnd)
                                            : Create(m_lpszTemplateName, CTVSession::m_pTVMainWnd);
    if (!created) {
        delete this;
        return;
    }
    CTVSession::AddModlessDialog(this);
    // Set before CenterWindow, which centres within the main window only for a registered dialog.
    // While Create runs it is not yet set, so handlers called by then treat the dialog as an
    // unregistered one.
    m_bInserted = TRUE;
    ModifyStyle(0, WS_MINIMIZEBOX);
    CenterWindow(nullptr);
    ShowWindow(showCommand);
}

void CMDIDialog::CenterWindow(CWnd* owner)
{
    CWnd* mainWnd = CTVSession::m_pTVMainWnd;
    if (!m_bInserted || owner || !mainWnd || !mainWnd->GetSafeHwnd()) {
        CDialog::CenterWindow(owner);
        return;
    }
    CRect client;
    mainWnd->GetClientRect(&client);
    CRect window;
    GetWindowRect(&window);
    // In a client area 1000 wide, a window 400 wide gets 500 - 200 = 300. One 1200 wide would get
    // -100 and is held at 0, so that its left edge stays in view.
    const int x = std::max(0, client.Width() / 2 - window.Width() / 2);
    const int y = std::max(0, client.Height() / 2 - window.Height() / 2);
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// What moves is the calling dialog, not this one: it is placed directly behind the active window,
// without being activated.
void CMDIDialog::BringToFront()
{
    auto* caller = dynamic_cast<CMDIDialog*>(CTVSession::GetDlgFromUID(m_nCaller));
    CWnd* active = CWnd::GetActiveWindow();
    if (caller && caller->GetSafeHwnd() && active)
        caller->SetWindowPos(active, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---- controls --------------------------------------------------------------------------------------

void CMDIDialog::SetControlText(int id, CString text, BOOL dotLeaders)
{
    CWnd* control = GetDlgItem(id);
    if (!control)
        return;
    text.Trim();
    // Right alignment takes precedence over the leaders: "Name" becomes "Name :", even with
    // dotLeaders set. Otherwise the flag adds 70 times " .", which is 140 characters.
    if (control->GetExStyle() & WS_EX_RIGHT) {
        text += " :";
    } else if (dotLeaders) {
        for (int i = 0; i < 70; ++i)
            text += " .";
    }
    control->SetWindowText(text);
}

CWnd* CMDIDialog::GetFirstCtrl(BOOL first)
{
    CWnd* firstCtrl = GetNextDlgTabItem(nullptr, FALSE);
    if (first || !firstCtrl)
        return firstCtrl;
    // Stepping backwards from the first tab stop wraps round to the last one.
    return GetNextDlgTabItem(firstCtrl, TRUE);
}

void CMDIDialog::SetWidth(int width)
{
    CRect rect;
    GetWindowRect(&rect);
    SetWindowPos(nullptr, 0, 0, width, rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

void CMDIDialog::SetHeight(int height)
{
    CRect rect;
    GetWindowRect(&rect);
    SetWindowPos(nullptr, 0, 0, rect.Width(), height, SWP_NOMOVE | SWP_NOZORDER);
}

// The window must exist. OnSize works from the child size stored here and from m_windowSize, so
// call this while the dialog still has its initial size. A null child ends the resizing but still
// sets the minimum: 360 wide and the present height.
void CMDIDialog::SetResizable(CWnd* child)
{
    m_pResizable = child;
    CRect window;
    GetWindowRect(&window);
    m_minTrack = CSize(kMinTrackWidth, window.Height());
    if (child && child->GetSafeHwnd()) {
        CRect rect;
        child->GetWindowRect(&rect);
        m_resizableSize = CSize(rect.Width(), rect.Height());
    }
}

void CMDIDialog::InitResizing(BOOL addGrip, BOOL minimumFromCurrent, DWORD style)
{
    m_resize.InitResizing(this, GetDlgResizeMap(), addGrip, minimumFromCurrent, style);
}

// ---- commands ---------------------------------------------------------------------------------------

namespace {
// The toolbar button and the dialog's own push button of a command follow its state.
void ShowCommandState(CMDIDialog* dialog, CToolBar* toolbar, UINT id, BOOL enable)
{
    if (toolbar && toolbar->GetSafeHwnd()) {
        const int index = toolbar->CommandToIndex(id);
        if (index >= 0) {
            const UINT style = toolbar->GetButtonStyle(index);
            toolbar->SetButtonStyle(index, enable ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED));
        }
    }
    // OK and Cancel are left alone, so that disabling these commands does not grey the buttons
    // that close the dialog. Items that are not buttons keep their state as well.
    if (dialog->GetSafeHwnd() && id != IDOK && id != IDCANCEL) {
        CWnd* item = dialog->GetDlgItem(static_cast<int>(id));
        if (item && item->GetClassName().CompareNoCase(CString("Button")) == 0)
            item->EnableWindow(enable);
    }
}
} // namespace

// Each of the two methods hands its FALSE case to the other with TRUE, so they cannot call each
// other endlessly. The buttons are brought into line even when the list did not change.
BOOL CMDIDialog::DisableCommand(UINT id, BOOL disable)
{
    if (!disable)
        return EnableCommand(id, TRUE);
    const bool changed = m_commands.Disable(id);
    ShowCommandState(this, m_pToolBar, id, FALSE);
    return changed;
}

BOOL CMDIDialog::EnableCommand(UINT id, BOOL enable)
{
    if (!enable)
        return DisableCommand(id, TRUE);
    const bool changed = m_commands.Enable(id);
    ShowCommandState(this, m_pToolBar, id, TRUE);
    return changed;
}

void CMDIDialog::SetEnabledCommand(UINT id, BOOL enable)
{
    m_commands.SetForcedEnabled(id, enable);
    ShowCommandState(this, m_pToolBar, id, enable);
}

BOOL CMDIDialog::CreateAccelerators(UINT id)
{
    // Id 0 leaves a loaded table in place, whereas a failed load below replaces it with null, and
    // PreTranslateMessage then skips it.
    if (id == 0)
        return FALSE;
    m_hAccel = LoadAccelerators(AfxFindResourceHandle(MAKEINTRESOURCE(id), nullptr), MAKEINTRESOURCE(id));
    return m_hAccel != nullptr;
}

// The previous id is returned so that a caller can restore it; senders of WM_SETIDLEMESSAGE get it
// as the result.
UINT CMDIDialog::SetIdleMessage(UINT id)
{
    const UINT previous = m_nIdleMsgID;
    m_nIdleMsgID = id;
    return previous;
}

UINT CMDIDialog::SetIdleMessage(CString text)
{
    m_strIdleText = text;
    return 0;
}

UINT CMDIDialog::GetIdleMessage(CString& text) const
{
    text = m_strIdleText;
    return 0;
}

BOOL CMDIDialog::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The disabled list is asked first, so an id in both lists counts as disabled. This applies to
    // every code routed for the id, its update requests included.
    if (m_commands.IsDisabled(id))
        return FALSE;
    // The answer is given here without going on to the message map.
    if (m_commands.IsForcedEnabled(id))
        return TRUE;
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

LRESULT CMDIDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND target = nullptr;
    // A redirected message is not handled here as well. If the target window no longer exists, the
    // message is dropped with the answer 0; a null target means normal handling.
    if (m_commands.GetMsgRedirect(message, target) && target)
        return ::IsWindow(target) ? CWnd::FromHandle(target)->SendMessage(message, wParam, lParam) : 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CMDIDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND target = nullptr;
    // A redirection of the whole WM_COMMAND message has already been applied in WindowProc, so it
    // goes before one for a single command.
    if (m_commands.GetCmdRedirect(LOWORD(wParam), target) && target) {
        if (::IsWindow(target))
            return static_cast<BOOL>(CWnd::FromHandle(target)->SendMessage(WM_COMMAND, wParam, lParam));
        return FALSE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---- keys ------------------------------------------------------------------------------------------------

BOOL CMDIDialog::PreTranslateMessage(MSG* msg)
{
    // The loaded table comes first, so a key it translates reaches neither the tab page keys nor
    // the extra accelerators.
    if (m_hAccel && TranslateAccelerator(m_hWnd, m_hAccel, msg))
        return TRUE;
    const bool shift = KeyDown(VK_SHIFT);
    const bool ctrl = KeyDown(VK_CONTROL);
    const bool alt = KeyDown(VK_MENU);
    const bool keyUp = msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    const UINT key = static_cast<UINT>(msg->wParam);
    // Acting on release gives one step per key press, even if the held key repeats. Shift is not
    // looked at, so Ctrl+Shift+Tab also goes to the next page.
    if (m_bTabPage && ctrl && keyUp) {
        UINT command = 0;
        if (key == VK_TAB || key == VK_NEXT)
            command = ID_TARVO_NEXTTAB;
        else if (key == VK_PRIOR)
            command = ID_TARVO_PREVTAB;
        // The key is used up only if the command answers non-zero; otherwise it goes on to the
        // extra accelerators and the base class.
        if (command != 0 && SendMessage(WM_COMMAND, command, 0))
            return TRUE;
    }
    if (keyUp) {
        const UINT command = m_commands.MatchXtraAccel(shift, ctrl, alt, key);
        if (command != 0 && SendMessage(WM_COMMAND, command, 0))
            return TRUE;
        const bool lockKey = key == VK_CAPITAL || key == VK_INSERT || key == VK_NUMLOCK || key == VK_SCROLL;
        // A lock key makes the owning frame refresh its command states; the key itself still goes
        // on to normal handling.
        if (!m_bInserted && lockKey) {
            if (CWnd* frame = GetParentOwner(); frame && frame != this)
                frame->SendMessage(WM_IDLEUPDATECMDUI, 0, 0);
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CMDIDialog::OnCtrlLostFocus(WPARAM wParam, LPARAM lParam)
{
    CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
    const BOOL forward = lParam != 0;
    CWnd* first = GetFirstCtrl(TRUE);
    // Going backwards from the first control wraps to the last one. If that is a standard button
    // it becomes the default button, and the answer is 1 without asking CtrlLostFocus.
    if (control && first && control->m_hWnd == first->m_hWnd && !forward) {
        CWnd* last = GetFirstCtrl(FALSE);
        if (last && IsStandardButton(last->GetDlgCtrlID())) {
            last->ModifyStyle(0, BS_DEFPUSHBUTTON);
            last->Invalidate();
            SetDefID(static_cast<UINT>(last->GetDlgCtrlID()));
            return 1;
        }
    }
    return CtrlLostFocus(control, forward);
}

LRESULT CMDIDialog::OnSetModified(WPARAM wParam, LPARAM)
{
    SetModified(static_cast<BOOL>(wParam));
    return 0;
}

LRESULT CMDIDialog::OnSetIdleMessage(WPARAM wParam, LPARAM)
{
    return SetIdleMessage(static_cast<UINT>(wParam));
}

// ---- initialisation, closing, life ---------------------------------------------------------------------

BOOL CMDIDialog::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    if (m_hIcon)
        SetIcon(m_hIcon, TRUE);
    if (!m_strDefCaption.IsEmpty())
        SetWindowText(m_strDefCaption);
    CRect window;
    GetWindowRect(&window);
    // This size is the base against which OnSize measures growth.
    m_windowSize = CSize(window.Width(), window.Height());
    // Called here for the minimum size alone; it also clears the child, so a derived dialog names
    // its child after this base call.
    SetResizable(nullptr);
    m_maxTrack = CSize(2400, 1800);
    m_bUseMaxSize = TRUE;
    m_bModified = FALSE;
    m_bClosing = FALSE;
    if (m_nMenuID != 0)
        LoadMenuID(m_nMenuID);
    UpdateDialogControls();
    return TRUE;
}

void CMDIDialog::UpdateDialogControls()
{
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        const UINT id = static_cast<UINT>(child->GetDlgCtrlID());
        if (id == 0 || id == IDOK || id == IDCANCEL || child->GetClassName().CompareNoCase(CString("Button")) != 0)
            continue;
        tv::CDialogItemCmdUI state;
        state.m_nID = id;
        state.m_pOther = child;
        state.DoUpdate(this, FALSE);
        // OnCmdMsg refuses a disabled id before an update handler can run, so the button has to be
        // switched off here.
        if (IsCommandDisabled(id))
            child->EnableWindow(FALSE);
    }
}

// Can be called repeatedly, as OnDestroy and the destructor do: the pointer is null after the
// first call, and deleting null does nothing.
void CMDIDialog::DeleteToolBar()
{
    if (m_pToolBar && m_pToolBar->GetSafeHwnd())
        m_pToolBar->DestroyWindow();
    delete m_pToolBar;
    m_pToolBar = nullptr;
}

// Closing with a key such as Enter leaves the focus where it is. The message makes that control
// run its lost-focus handling before the dialog goes.
void CMDIDialog::KillFocusOfFocusWindow()
{
    if (CWnd* focus = CWnd::GetFocus())
        focus->SendMessage(WM_KILLFOCUS, 0, 0);
}

void CMDIDialog::OnOK()
{
    m_bClosing = FALSE;
    KillFocusOfFocusWindow();
    CloseDialog(TRUE);
}

void CMDIDialog::OnCancel()
{
    // Set before the focus message, so that code run by it can tell cancelling from OK.
    m_bClosing = TRUE;
    KillFocusOfFocusWindow();
    CloseDialog(FALSE);
}

void CMDIDialog::CloseDialog(BOOL ok)
{
    HWND closeTarget = nullptr;
    // With WM_CLOSE redirected, the dialog stays open and DlgClose is not called; the target gets
    // this object's address in wParam. If the target window is gone, nothing happens.
    if (m_commands.GetMsgRedirect(WM_CLOSE, closeTarget)) {
        if (closeTarget && ::IsWindow(closeTarget))
            CWnd::FromHandle(closeTarget)->SendMessage(WM_CLOSE, reinterpret_cast<WPARAM>(this), 0);
        return;
    }
    // The override learns how the dialog ends: 1 for OK, 2 for cancel, and 0 when the call comes
    // from OnClose.
    DlgClose(ok ? 1 : 2);
    if (!m_bInserted) {
        if (ok)
            CDialog::OnOK();
        else
            CDialog::OnCancel();
        return;
    }
    // The caller is told while this object still exists, and SendMessage waits for its handler,
    // which can therefore still read results from the dialog.
    if (CWnd* caller = CTVSession::GetDlgFromUID(m_nCaller))
        caller->SendMessage(WM_MDIDIALOGCLOSED, reinterpret_cast<WPARAM>(this), 0);
    CTVSession::DestroyModlessDialog(this); // deletes this object
}

void CMDIDialog::OnClose()
{
    DlgClose(0);
    CDialog::OnClose();
}

void CMDIDialog::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    if (!m_bModality)
        return;
    // With m_bModality set, the calling dialog is shown and hidden together with this one.
    auto* caller = dynamic_cast<CMDIDialog*>(CTVSession::GetDlgFromUID(m_nCaller));
    if (caller && caller->GetSafeHwnd())
        caller->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CMDIDialog::OnSetFocus(CWnd* oldWnd)
{
    CDialog::OnSetFocus(oldWnd);
    // When the focus moves from a child to the dialog itself, it is handed back, so that typing
    // still reaches the control.
    if (oldWnd && oldWnd->GetSafeHwnd() && IsChild(oldWnd))
        oldWnd->SetFocus();
}

void CMDIDialog::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    // Only activation by a mouse click makes this dialog's program the session's current one;
    // other ways of activation leave it.
    if (state == kWaClickActive)
        CTVSession::m_nActiveProg = m_nActiveProg;
    if (m_bInserted && state != WA_INACTIVE && !minimized) {
        CTVSession::ChangeModlessDialog(m_nUID, TV_SESSION_SHOW_RESTORED);
        if (state == kWaClickActive)
            BringToFront();
    }
    CDialog::OnActivate(state, other, minimized);
}

void CMDIDialog::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (m_bInserted) {
        if (type == SIZE_MINIMIZED)
            CTVSession::ChangeModlessDialog(m_nUID, TV_SESSION_SHOW_MINIMIZED);
        else if (type != SIZE_MAXIMIZED)
            CTVSession::ChangeModlessDialog(m_nUID, TV_SESSION_SHOW_RESTORED);
    }
    if (m_pResizable && m_pResizable->GetSafeHwnd()) {
        CRect window;
        GetWindowRect(&window);
        CRect child;
        m_pResizable->GetWindowRect(&child);
        ScreenToClient(&child);
        // The child grows by as much as the window has grown since OnInitDialog. With a window
        // first 500 x 400 and a child 300 x 200, a window of 600 x 450 gives 400 x 250. Starting
        // from the stored sizes each time keeps errors from adding up.
        m_pResizable->MoveWindow(child.left, child.top, m_resizableSize.cx + window.Width() - m_windowSize.cx,
                                 m_resizableSize.cy + window.Height() - m_windowSize.cy);
    }
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST);
    m_resize.SetNoLayout(m_bNoLayout);
    m_resize.OnSize(type, cx, cy);
}

void CMDIDialog::OnGetMinMaxInfo(MINMAXINFO* info)
{
    // A -1 in either dimension leaves the system's minimum in force for both.
    if (m_minTrack.cx != -1 && m_minTrack.cy != -1)
        info->ptMinTrackSize = CPoint(m_minTrack.cx, m_minTrack.cy);
    if (m_bUseMaxSize)
        info->ptMaxTrackSize = CPoint(m_maxTrack.cx, m_maxTrack.cy);
}

void CMDIDialog::OnDestroy()
{
    if (m_bAutoMenu && m_bOpenedByMenu) {
        // The id must be stored first, since ReOpenMenu takes no argument saying which command to
        // return to.
        CTVSession::SetLastCommandID(m_nOpenCmdID);
        CTVSession::ReOpenMenu();
    }
    // The object of an unregistered dialog can outlive its window and be run again, so its toolbar
    // goes with the window. A registered one keeps its toolbar until the destructor.
    if (!m_bInserted)
        DeleteToolBar();
    CDialog::OnDestroy();
}
