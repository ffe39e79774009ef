/*
 * Runs a dialog-template form as a view inside its own frame window, from opening to destruction.
 * DoModelessIn ties the view to a frame object and registers it with the session and its parent
 * view; OnInitialUpdate then sets anchors, caption and menu rights and sizes the frame. While the
 * form is open, WindowProc, OnCommand and PreTranslateMessage sort messages, commands and keys,
 * and the first two obey redirects before anything else. OnOK and OnCancel validate, close the
 * child views and send WM_CLOSE to the frame, and OnDestroy undoes the links made on opening.
 * Parent and child views share m_arrChildViews and m_bChildClosed to agree on whether a child
 * really closed.
 */
#include "tvframelib/frame/TVFormView.h"

#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "platform/rc/Resources.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/MdiClient.h"
#include "tvframelib/frame/StatusRows.h"
#include "tvframelib/frame/RightsEditor.h"
#include "tvframelib/frame/TVDocument.h"

#include <QtWidgets/QWidget>

#include <algorithm>

IMPLEMENT_DYNCREATE(CTVFormView, CFormView)

namespace {

// The owner-drawn style of a status-bar pane (the common control's SBT_OWNERDRAW).
constexpr UINT kPaneOwnerDrawn = 0x1000;

bool KeyIsDown(int vk)
{
    // The high bit means the key is down; the low bit is only the toggle state and must not count.
    return (GetKeyState(vk) & 0x8000) != 0;
}

// The standard buttons that take the default style when the focus wraps to them.
bool IsStandardButton(int id)
{
    // Covers 1 (IDOK) to 7 (IDNO) and 9 (IDHELP); 8, IDCLOSE, is left out.
    return (id >= IDOK && id <= 7) || id == 9;
}

// The low word of the wParam of the message being handled: the command that opened the view.
UINT OpeningCommand(BOOL& fromMenu)
{
    // A WM_COMMAND with lParam 0 has no control behind it, so it came from a menu or an
    // accelerator. With no current message the result is id 0, counted as opened from a menu.
    const MSG* current = CWnd::GetCurrentMessage();
    fromMenu = current ? (current->lParam == 0) : TRUE;
    return current ? LOWORD(current->wParam) : 0;
}

} // namespace

// ---- the view: construction and opening ------------------------------------------------------------------

CTVFormView::CTVFormView() : CTVFormView(0) {}

// The opening command has to be read here, while the message that led to the construction is still
// the current one; OnInitDialog and OnDestroy use the stored id later.
CTVFormView::CTVFormView(UINT templateId) : CFormView(templateId)
{
    SetOwnerWnd(this);
    ShowStatusBar(TRUE);
    SetTemplateID(templateId);
    BOOL fromMenu = TRUE;
    m_nOpenCmdID = OpeningCommand(fromMenu);
    m_bOpenedFromMenu = fromMenu;
    SetStatusBar(&m_wndStatusBar);
}

CTVFormView::~CTVFormView()
{
    // The view owns the toolbar, so its window goes first and then the object. The child list
    // holds plain pointers: clearing it deletes no view.
    if (m_pToolBar) {
        if (m_pToolBar->GetSafeHwnd())
            m_pToolBar->DestroyWindow();
        delete m_pToolBar;
        m_pToolBar = nullptr;
    }
    m_arrChildViews.clear();
}

BOOL CTVFormView::DoModeless(BOOL modal)
{
    // The new frame object passes to DoModelessIn, which deletes it on failure and lets it delete
    // itself after success.
    return DoModelessIn(new CTVMDIChildWnd, modal);
}

// Opens the view in the given frame object. On failure both the frame and this view are deleted,
// so the view must come from new, and a caller that gets FALSE must not touch either of them
// again.
BOOL CTVFormView::DoModelessIn(CInitFrame* frame, BOOL modal)
{
    if (m_strFVUID.IsEmpty())
        m_strFVUID = CString(GetRuntimeClass()->m_lpszClassName);
    frame->m_bModal = modal;
    frame->m_pView = this;
    // the frame object stays ours until it is shown
    frame->m_bAutoDelete = FALSE;
    SetModality(modal);
    if (!frame->ShowMdiFrame()) {
        // The link is cut before the frame window is destroyed, so the frame object no longer
        // points at a view that is about to be deleted.
        frame->m_pView = nullptr;
        if (frame->m_pFrameWnd->GetSafeHwnd())
            frame->m_pFrameWnd->DestroyWindow();
        delete frame;
        if (GetSafeHwnd())
            Detach();
        delete this;
        return FALSE;
    }
    frame->m_bAutoDelete = TRUE;
    m_hFrameWnd = frame->m_pFrameWnd->GetSafeHwnd();
    CTVSession::AddMdiChildDlg(this);
    if (m_pParentView)
        m_pParentView->AddChild(this);
    // Fires once; OnTimer uses it to cancel a form opened in delete mode after it has been shown.
    SetTimer(TV_FORMVIEW_TIMER, TV_FORMVIEW_OPEN_DELAY);
    return TRUE;
}

BOOL CTVFormView::CreateViewWindow(CWnd* frame, UINT id)
{
    if (!CreateView(frame, nullptr))
        return FALSE;
    SetDlgCtrlID(static_cast<int>(id));
    if (auto* owner = dynamic_cast<CFrameWnd*>(frame))
        owner->SetActiveView(this);
    return TRUE;
}

BOOL CTVFormView::PreCreateWindow(CREATESTRUCT& cs)
{
    // An assignment, not an addition: whatever style the caller passed, WS_VISIBLE and borders
    // included, is dropped before the base sees it.
    cs.style = WS_CHILD;
    return CFormView::PreCreateWindow(cs);
}

CTVDocument* CTVFormView::GetDocument() const
{
    return dynamic_cast<CTVDocument*>(m_pDocument);
}

CInitFrame* CTVFormView::GetFormFrame() const
{
    // Null when the parent frame is of another kind or absent, so callers must test the result.
    return dynamic_cast<CInitFrame*>(GetParentFrame());
}

// ---- initialisation ------------------------------------------------------------------------------------------

void CTVFormView::OnInitialUpdate()
{
    // Prepares the form in a fixed order: the base scales the view, OnInitDialog builds bars and
    // anchors, the frame is sized around the result, and only then does InitialUpdate run, so a
    // derived class fills its controls at the final size.
    CFormView::OnInitialUpdate();
    OnInitDialog();
    m_bInitialUpdated = TRUE;
    CRect rect(0, 0, m_totalSize.cx, m_totalSize.cy);
    CFrameWnd* frame = GetParentFrame();
    if (frame)
        frame->CalcWindowRect(&rect);
    // CalcWindowRect has turned the template's client size into a window size, so this minimum
    // includes the borders but not the bars. UnFreezeView hands it to the widget.
    if (!m_bPlainFrame)
        m_minTrackSize = CSize(rect.Width(), rect.Height());
    if (frame && GetParent() == frame) {
        frame->RecalcLayout();
        CRect now;
        frame->GetWindowRect(&now);
        CRect bars;
        // reposQuery moves nothing; it only reports the area left for the view. With a client
        // height of 300 and 255 left, the bars take 45.
        frame->RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, reposQuery,
                              &bars);
        CRect client;
        frame->GetClientRect(&client);
        const int barHeight = client.Height() - bars.Height();
        // Shrink only: the frame never grows past what the template needs.
        const int width = std::min(now.Width(), rect.Width());
        const int height = std::min(now.Height(), rect.Height() + barHeight);
        // Together the two limits give exactly the needed size: if 620 is needed, a width of 500
        // and one of 800 both end at 620.
        frame->SetWindowPos(nullptr, 0, 0, std::max(width, rect.Width()), std::max(height, rect.Height() + barHeight),
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        frame->RecalcLayout();
    }
    InitialUpdate();
    if (m_wndStatusBar.GetSafeHwnd())
        SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(&m_strIdleText));
}

BOOL CTVFormView::OnInitDialog()
{
    // The template size is the layout the controls were placed in, so it becomes the reference
    // before any anchor is added.
    m_anchors.SetReference(m_totalSize);
    InitAnchors();
    // Must precede FormatCaption, which reads the title back from the frame and appends the mode
    // to it.
    if (!GetDefCaption().IsEmpty())
        SetWindowTextA(GetDefCaption());
    m_bModified = FALSE;
    Cancelling() = FALSE;
    // The system menu and the menu rights belong to the library's form frames.
    CInitFrame* frame = GetFormFrame();
    if (frame)
        frame->UpdateSysMenu();
    FormatCaption();
    if (frame && frame->m_wndMenuBar.GetSafeHwnd() && frame->m_wndMenuBar.GetMenu())
        frame->MenuSecurity(m_nOpenCmdID, m_nEntityCode);
    TabSecurity(this, m_nOpenCmdID);
    return TRUE;
}

void CTVFormView::InitialUpdate() {}

void CTVFormView::InitAnchors()
{
    // Walks the direct children only and skips those with id 0. With both corners tied to the top
    // left, a control neither moves nor grows until a derived class replaces its anchor.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        const int id = child->GetDlgCtrlID();
        if (id != 0)
            m_anchors.Add(this, static_cast<UINT>(id), TV_ANCHOR_TOP_LEFT, TV_ANCHOR_TOP_LEFT);
    }
}

void CTVFormView::AddWndAnchor(UINT id, UINT topLeft, UINT bottomRight)
{
    m_anchors.Add(this, id, topLeft, bottomRight);
}

void CTVFormView::RemoveWndAnchor(UINT id)
{
    m_anchors.Remove(id);
}

void CTVFormView::TabSecurity(CTVFormView*, DWORD) {}

void CTVFormView::OnSecurity()
{
    CInitFrame* frame = GetFormFrame();
    // Without a menu there is nothing to set rights for, so the editor isn't started.
    if (!frame || !frame->m_wndMenuBar.GetSafeHwnd() || !frame->m_wndMenuBar.GetMenu())
        return;
    tv::frame::RightsRequest request;
    request.connection = m_pConnection;
    request.menu = frame->m_wndMenuBar.GetMenu();
    frame->m_pFrameWnd->GetWindowText(request.caption);
    request.menuId = m_nOpenCmdID;
    request.entityCode = m_nEntityCode;
    tv::frame::RunRightsEditor(request);
}

void CTVFormView::FormatCaption()
{
    // Only the low four bits of the mode count here; when they are 0 the caption stays plain.
    if ((m_nDlgMode & 0x0F) == 0)
        return;
    CWnd* frame = GetParentFrame();
    CString title;
    if (frame)
        frame->GetWindowText(title);
    CString caption;
    // A title "Orders" with the mode text "Edit" becomes "Orders < Edit >". As the title comes
    // from the frame, a second call without resetting it would append the mode again.
    caption.Format("%s < %s >", title.GetString(), GetDlgMode().GetString());
    if (frame)
        frame->SetWindowText(caption);
    CInitMDI::SetDefCaption(caption);
}

void CTVFormView::SetWindowTextA(CString text)
{
    CInitMDI::SetDefCaption(text);
    if (CWnd* frame = GetParentFrame())
        frame->SetWindowText(text);
}

// ---- children --------------------------------------------------------------------------------------------------

void CTVFormView::RemoveChild(CTVFormView* child)
{
    // An unlisted child is ignored, so both the child's OnDestroy and CloseChilds may ask for the
    // same removal.
    const auto it = std::find(m_arrChildViews.begin(), m_arrChildViews.end(), child);
    if (it != m_arrChildViews.end())
        m_arrChildViews.erase(it);
}

// Closes the child views one by one and returns FALSE at the first that stays open. A closing
// child's OnDestroy sends WM_CHILDVIEWCLOSED, which sets m_bChildClosed before OnOK or OnCancel
// returns. If the second of three refuses, the first is already gone and the other two remain. The
// child pointer may be dead after its close, so it is only compared from then on, never followed.
BOOL CTVFormView::CloseChilds(BOOL ok)
{
    if (!m_bCloseChilds)
        return TRUE;
    while (!m_arrChildViews.empty()) {
        m_bChildClosed = FALSE;
        CTVFormView* child = m_arrChildViews.front();
        if (ok)
            child->OnOK();
        else
            child->OnCancel();
        if (!m_bChildClosed)
            return FALSE;
        // A child that reported its closing but is still listed is taken out here, so the loop ends.
        RemoveChild(child);
    }
    return TRUE;
}

// ---- OK, Cancel, closing ----------------------------------------------------------------------------------------

void CTVFormView::KillFocusOfFocusWindow()
{
    // The focused control is told it lost the focus although the focus doesn't move, so whatever
    // it does on leaving happens before the form closes.
    if (CWnd* focus = CWnd::GetFocus())
        focus->SendMessage(WM_KILLFOCUS, 0, 0);
}

void CTVFormView::CloseThroughFrame(int how)
{
    HWND target = nullptr;
    // A redirected WM_CLOSE leaves the frame alone: the target window gets this view in wParam and
    // decides. If that window no longer exists, nothing is closed.
    if (GetMsgRedirect(WM_CLOSE, target)) {
        if (::IsWindow(target))
            ::SendMessage(target, WM_CLOSE, reinterpret_cast<WPARAM>(this), 0);
        return;
    }
    // DlgClose learns how the form ends: 1 for OK, 2 for Cancel, 0 from OnClose. It runs before
    // WM_CLOSE because the view may be destroyed by that message; for the same reason callers use
    // no members after this function.
    DlgClose(how);
    m_bClosing = TRUE;
    if (CWnd* frame = GetParentFrame())
        frame->SendMessage(WM_CLOSE, 0, 0);
}

void CTVFormView::OnOK()
{
    // Validation and the children can both stop the closing, so nothing is sent to the frame until
    // both have agreed.
    if (!Validate(CString(), CString()))
        return;
    if (!CloseChilds(TRUE))
        return;
    Cancelling() = FALSE;
    KillFocusOfFocusWindow();
    CloseThroughFrame(1);
}

void CTVFormView::OnCancel()
{
    // Set before Validate, so that an override can tell a cancel from an OK; a refusal resets it.
    Cancelling() = TRUE;
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->ActivateFrame(-1);
        // The user sees the form that asks, unless the MDI children are maximised.
        CWnd* client = frame->GetParent();
        BOOL maximised = FALSE;
        if (client && dynamic_cast<CMdiClient*>(client)) {
            client->SendMessage(WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised));
            if (!maximised)
                client->SendMessage(WM_MDIRESTORE, reinterpret_cast<WPARAM>(frame->m_hWnd), 0);
        }
    }
    if (!Validate(CString(), CString())) {
        Cancelling() = FALSE;
        return;
    }
    if (!CloseChilds(FALSE))
        return;
    KillFocusOfFocusWindow();
    CloseThroughFrame(2);
}

void CTVFormView::OnClose()
{
    // Unlike OnOK and OnCancel, this neither validates nor closes the child views. Default then
    // passes on the message being handled.
    DlgClose(0);
    Default();
}

void CTVFormView::OnTimer(UINT_PTR id)
{
    // WindowProc returns right after this call, so timers of others have to be passed on here.
    if (id != TV_FORMVIEW_TIMER) {
        Default();
        return;
    }
    KillTimer(TV_FORMVIEW_TIMER);
    if (m_nDlgMode == TV_MODE_DELETE)
        OnCancel();
}

void CTVFormView::OnDestroy()
{
    // The view may be destroyed before the opening timer has fired.
    KillTimer(TV_FORMVIEW_TIMER);
    if (IsAutoMenu() == 1 && m_bOpenedFromMenu) {
        // The command id is stored first, so that it is already in place when the menu reopens.
        CTVSession::SetLastCommandID(m_nOpenCmdID);
        CTVSession::ReOpenMenu();
    }
    if (CTVFormView* parent = m_pParentView) {
        // The view leaves the parent's list before the messages go out, so a handler there no
        // longer finds it. WM_CHILDVIEWCLOSED is what CloseChilds of the parent checks for.
        parent->RemoveChild(this);
        parent->SendMessage(WM_MDIDIALOGCLOSED, reinterpret_cast<WPARAM>(this),
                            reinterpret_cast<LPARAM>(GetRuntimeClass()->m_lpszClassName));
        parent->SendMessage(WM_CHILDVIEWCLOSED, 0, 0);
    }
    // Children that outlive this view lose their parent pointer, or their own OnDestroy would call
    // into a destroyed object.
    for (CTVFormView* child : m_arrChildViews)
        child->m_pParentView = nullptr;
    CTVSession::RemoveMdiChildDlg(this);
    if (CInitFrame* frame = GetFormFrame(); frame && frame->m_pView == this)
        frame->m_pView = nullptr;
}

// ---- bars, icon, frame styles -------------------------------------------------------------------------------------

BOOL CTVFormView::CreateStatusBar(int rows)
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return FALSE;
    // A row count of 0 keeps the number stored earlier.
    if (rows != 0)
        m_nStatusBarRows = rows;
    // On a later call the bar exists already: its pane and rows are set again, but the frame
    // doesn't grow a second time.
    const bool created = !m_wndStatusBar.GetSafeHwnd();
    if (created && !m_wndStatusBar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_BORDER_TOP, TV_FORMVIEW_STATUSBAR))
        return FALSE;
    const UINT indicator = ID_SEPARATOR;
    if (!m_wndStatusBar.SetIndicators(&indicator, 1))
        return FALSE;
    SetStatusBarRows(m_nStatusBarRows);
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    // Read first so that the pane keeps its id and width while its style is replaced.
    m_wndStatusBar.GetPaneInfo(0, id, style, width);
    m_wndStatusBar.SetPaneInfo(0, id, SBPS_STRETCH | kPaneOwnerDrawn | SBPS_NOBORDERS, width);
    if (created) {
        // The frame grows by the bar, so the view keeps the room its template needs.
        CRect rect;
        frame->GetWindowRect(&rect);
        const int barHeight = m_wndStatusBar.CalcFixedLayout(TRUE, TRUE).cy;
        frame->SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height() + barHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    frame->RecalcLayout();
    return TRUE;
}

void CTVFormView::SetStatusBarRows(int rows)
{
    // Without a frame not even the stored row count changes.
    if (!GetParentFrame())
        return;
    m_nStatusBarRows = rows;
    tv::frame::SetStatusBarMinRows(m_wndStatusBar, this, rows);
}

HICON CTVFormView::SetIcon(HICON icon, BOOL big)
{
    CWnd* frame = GetParentFrame();
    if (!frame)
        return nullptr;
    // WM_SETICON returns the icon used before. Neither icon is destroyed here, so both stay with
    // the caller.
    return reinterpret_cast<HICON>(frame->SendMessage(WM_SETICON, big ? 1 : 0, reinterpret_cast<LPARAM>(icon)));
}

CSize CTVFormView::FrameSizeForView(CFrameWnd* frame)
{
    // What the frame takes around the view (borders, caption, bars) stays; the view's part
    // becomes its total size.
    frame->RecalcLayout();
    CRect window;
    frame->GetWindowRect(&window);
    CRect view;
    GetClientRect(&view);
    // With a frame 500 wide, a view 480 wide and a total width of 600, the frame needs 500 + 600 -
    // 480 = 620.
    return CSize(window.Width() + m_totalSize.cx - view.Width(), window.Height() + m_totalSize.cy - view.Height());
}

void CTVFormView::FitFrameToView(CFrameWnd* frame)
{
    const CSize size = FrameSizeForView(frame);
    // SWP_FRAMECHANGED makes the window recompute its borders, as both callers have just changed
    // the styles.
    frame->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    frame->RecalcLayout();
}

// Fixes the frame at the size that fits the view. The sizing border and the view's edge go first,
// because they change the room around the view that FitFrameToView measures.
void CTVFormView::FreezeView()
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return;
    frame->ModifyStyle(WS_THICKFRAME, WS_DLGFRAME, SWP_FRAMECHANGED);
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    QWidget* widget = frame->GetWidget();
    if (widget) {
        // Limits from an earlier freeze or unfreeze would clamp the new size, so they are lifted
        // before fitting and set again afterwards.
        widget->setMinimumSize(0, 0);
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    FitFrameToView(frame);
    if (widget)
        widget->setFixedSize(widget->size());
}

void CTVFormView::UnFreezeView()
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return;
    // WS_CAPTION contains WS_DLGFRAME, and styles are removed before others are added, so the
    // caption is complete in the end.
    frame->ModifyStyle(WS_DLGFRAME, WS_CAPTION | WS_THICKFRAME, SWP_FRAMECHANGED);
    ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    if (QWidget* widget = frame->GetWidget()) {
        widget->setMinimumSize(m_minTrackSize.cx, m_minTrackSize.cy);
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    FitFrameToView(frame);
}

BOOL CTVFormView::EnableWindow(BOOL enable)
{
    // The frame is switched as well, so its caption and bars follow the view; the result is that
    // of the view alone.
    if (CWnd* frame = GetParentFrame())
        frame->EnableWindow(enable);
    return CWnd::EnableWindow(enable);
}

void CTVFormView::ShowParentFrame(int command)
{
    if (CWnd* frame = GetParentFrame())
        frame->ShowWindow(command);
}

void CTVFormView::ActivateParentFrame()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->ActivateFrame(-1);
}

// ---- messages and keys -----------------------------------------------------------------------------------------------

void CTVFormView::OnSize(UINT, int cx, int cy)
{
    UpdateUICmds();
    m_anchors.Arrange(this, CSize(cx, cy));
}

LRESULT CTVFormView::OnCtrlLostFocus(WPARAM wParam, LPARAM lParam)
{
    CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
    const BOOL forward = lParam != 0;
    CWnd* first = GetNextDlgTabItem(nullptr);
    // Going backwards from the first control wraps to the last one. If that is a standard button
    // it becomes the default button, and 1 is returned without asking CtrlLostFocus.
    if (control && first && control->m_hWnd == first->m_hWnd && !forward) {
        CWnd* last = GetNextDlgTabItem(nullptr, TRUE);
        if (last && IsStandardButton(last->GetDlgCtrlID())) {
            last->ModifyStyle(0, BS_DEFPUSHBUTTON);
            last->Invalidate();
            SetDefID(static_cast<UINT>(last->GetDlgCtrlID()));
            return 1;
        }
    }
    return CtrlLostFocus(control, forward);
}

LRESULT CTVFormView::OnToParentFrame(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* frame = GetParentFrame();
    return frame ? frame->SendMessage(message, wParam, lParam) : 0;
}

LRESULT CTVFormView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND target = nullptr;
    // Comparing with the own window keeps a redirect to this view from sending the message to
    // itself without end.
    if (GetMsgRedirect(message, target) && target != m_hWnd)
        return ::SendMessage(target, message, wParam, lParam);
    switch (message) {
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    case WM_DESTROY:
        // Runs before the base handles the message, while the view can still reach its frame and
        // parent.
        OnDestroy();
        break;
    case WM_SIZE: {
        // The base deals with the new size first, then the anchors arrange the controls in it.
        const LRESULT result = CFormView::WindowProc(message, wParam, lParam);
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return result;
    }
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_ENTERIDLE:
    case WM_SETMESSAGESTRING:
    case WM_SETSTATUSMSG:
    case WM_SETIDLEMESSAGE:
        return OnToParentFrame(message, wParam, lParam);
    case WM_CTRLLOSTFOCUS:
        return OnCtrlLostFocus(wParam, lParam);
    case WM_SETMODIFIED:
        SetModified(static_cast<BOOL>(wParam));
        return 0;
    case WM_CHILDVIEWCLOSED:
        m_bChildClosed = TRUE;
        return 1;
    case WM_SETFOCUS: {
        const LRESULT result = CFormView::WindowProc(message, wParam, lParam);
        CWnd* lost = CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
        // When the focus comes to the view from one of its own children, it is handed straight
        // back to that child.
        if (lost && IsChild(lost))
            lost->SetFocus();
        return result;
    }
    default:
        break;
    }
    return CFormView::WindowProc(message, wParam, lParam);
}

BOOL CTVFormView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT command = LOWORD(wParam);
    HWND target = nullptr;
    if (GetCmdRedirect(command, target) && target != m_hWnd)
        return static_cast<BOOL>(::SendMessage(target, WM_COMMAND, wParam, lParam));
    // A high word of 0 is a menu choice or a button click; other notifications from a control with
    // this id go to the base.
    if (command == IDOK && HIWORD(wParam) == 0) {
        OnOK();
        return TRUE;
    }
    if (command == IDCLOSE) {
        OnClose();
        return TRUE;
    }
    return CFormView::OnCommand(wParam, lParam);
}

BOOL CTVFormView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // Tested first, so an id that is both disabled and forced counts as disabled.
    if (Commands().IsDisabled(id))
        return FALSE;
    if (Commands().IsForcedEnabled(id))
        return TRUE;
    return CFormView::OnCmdMsg(id, code, extra, handlerInfo);
}

void CTVFormView::TrackFrameSystemMenu()
{
    CWnd* frame = GetParentFrame();
    if (!frame)
        return;
    // A popup menu closes on a click elsewhere only if its owner is the foreground window.
    frame->SetForegroundWindow();
    CMenu* menu = frame->GetSystemMenu(FALSE);
    if (!menu)
        return;
    CRect window;
    CRect client;
    frame->GetWindowRect(&window);
    frame->GetClientRect(&client);
    // Shifts the menu inward by what the frame takes around its client area: left 100, width 500
    // and client width 484 give x = 116.
    const int x = window.left + (window.Width() - client.Width());
    const int y = window.top + (window.Height() - client.Height());
    const UINT command = static_cast<UINT>(menu->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD, x, y, frame));
    // 0 means the menu was dismissed. The choice is posted, so the frame handles it after this key
    // message is finished.
    if (command != 0)
        frame->PostMessage(WM_SYSCOMMAND, command, 0);
}

BOOL CTVFormView::FocusOnGrid() const
{
    // The grid itself: Enter in its in-place editor belongs to the editor.
    const CWnd* focus = CWnd::GetFocus();
    return m_wndGrid.GetSafeHwnd() && focus && focus->m_hWnd == m_wndGrid.m_hWnd;
}

BOOL CTVFormView::PreTranslateMessage(MSG* msg)
{
    // The accelerator table comes first; a key it takes never reaches the checks below.
    if (m_hAccel && ::TranslateAccelerator(m_hWnd, m_hAccel, msg))
        return TRUE;
    const UINT key = static_cast<UINT>(msg->wParam);
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    if (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) {
        // The extra accelerators react when the key is released. If nobody handles the command,
        // the message continues to the base.
        const UINT command = Commands().MatchXtraAccel(KeyIsDown(VK_SHIFT), KeyIsDown(VK_CONTROL), KeyIsDown(VK_MENU), key);
        if (command != 0 && SendMessage(WM_COMMAND, command, 0))
            return TRUE;
    }
    if (!keyDown)
        return CFormView::PreTranslateMessage(msg);
    const bool ctrl = KeyIsDown(VK_CONTROL);
    if (key == VK_SPACE && ctrl) {
        TrackFrameSystemMenu();
        return TRUE;
    }
    if (key == VK_ESCAPE) {
        // The view may be gone once OnCancel or OnOK returns, so TRUE is returned without touching
        // it again.
        OnCancel();
        return TRUE;
    }
    if (key == VK_RETURN) {
        CWnd* focus = CWnd::GetFocus();
        CWnd* last = GetNextDlgTabItem(nullptr, TRUE);
        // Enter confirms only from the grid or the last control in tab order; elsewhere the base
        // decides what it does.
        if (FocusOnGrid() || (focus && last && focus->m_hWnd == last->m_hWnd)) {
            OnOK();
            return TRUE;
        }
    }
    return CFormView::PreTranslateMessage(msg);
}
