// The frames of the form views (see InitFrame.h).
#include "tvframelib/frame/InitFrame.h"

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Menu.h"
#include "tvframelib/controls/XStatusBar.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/data/RootConnection.h"
#include "tvframelib/frame/InitMDI.h"
#include "tvframelib/frame/MenuRights.h"
#include "tvframelib/frame/TVMainFrame.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CTVMDIChildWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CTVFrameWnd, CFrameWnd)

namespace {

constexpr int kTipLength = 80;
// Layout, painting and the hit test of the close box share this border and the caption height;
// changing one use alone would shift the view against the drawn caption.
constexpr int kBorder = 3;
constexpr int kGlyph = 16;

// A child frame with a caption draws the caption and its border inside its window; maximised,
// it shows neither (the frame's caption carries its title) and its view fills it.
bool DrawsOwnCaption(DWORD style)
{
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so a plain non-zero test would also
    // accept a window that has just a border.
    return (style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION && !(style & WS_MAXIMIZE);
}

// The band at the top of a frame that holds its menu bar.
class CFrameReBar : public CControlBar {
public:
    // The band is borrowed: it is a member of CInitFrame, whose destructor deletes this bar before
    // that member goes away.
    explicit CFrameReBar(CXMenuBar* band) : m_pBand(band) {}
    void OnUpdateCmdUI(CCmdTarget*, BOOL) override {}
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override
    {
        // Without a band window the bar asks for no space in the frame.
        if (!m_pBand || !m_pBand->GetSafeHwnd())
            return CSize();
        const CSize band = m_pBand->CalcFixedLayout(stretch, horizontal);
        // The two extra pixels are one line above the band, matching the top of 1 in WindowProc,
        // and one below it.
        return CSize(band.cx, band.cy + 2);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The band takes the new width of the bar but keeps its own computed height.
        if (message == WM_SIZE && m_pBand && m_pBand->GetSafeHwnd()) {
            const CSize band = m_pBand->CalcFixedLayout(TRUE, TRUE);
            m_pBand->MoveWindow(0, 1, LOWORD(lParam), band.cy);
        }
        return CControlBar::WindowProc(message, wParam, lParam);
    }

private:
    CXMenuBar* m_pBand;
};

// The frame window object behind a view's window (its parent).
CWnd* FrameOfView(IFrameView* view)
{
    // Gives null for a view whose window does not exist yet, so callers can test the result alone.
    CWnd* window = view ? view->ViewWnd() : nullptr;
    return window && window->GetSafeHwnd() ? window->GetParent() : nullptr;
}

CMdiClient* MainMdiClient(CWnd* mainWnd)
{
    // A main window of another class, or one whose MDI client is not created yet, gives null;
    // ShowMdiFrame then uses the main window itself as the parent.
    auto* main = dynamic_cast<CTVMainFrame*>(mainWnd);
    return main && main->m_wndMDIClient.GetSafeHwnd() ? &main->m_wndMDIClient : nullptr;
}

// Where a new window goes: staggered by the number of windows already there, three quarters
// of the area big.
CRect DefaultPlace(const CRect& area, int index)
{
    // Worked case: with a caption height of 23 the step is 27. In an area of 1000 x 800, index 9
    // gives an offset of 9 % 8 = 1 step, so the window is 750 x 600 at 27, 27 from the area's
    // corner. After eight windows the stagger starts again at the corner.
    const int step = GetSystemMetrics(SM_CYCAPTION) + 4;
    const int width = std::max<int>(area.Width() * 3 / 4, 200);
    const int height = std::max<int>(area.Height() * 3 / 4, 150);
    const int offset = (index % 8) * step;
    return CRect(area.left + offset, area.top + offset, area.left + offset + width, area.top + offset + height);
}

} // namespace

BOOL IFrameView::IsClosing()
{
    CInitMDI* mixin = ViewMixin();
    return mixin && mixin->m_bClosing;
}

BOOL IFrameView::ViewCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    CWnd* window = ViewWnd();
    return window ? window->OnCmdMsg(id, code, extra, info) : FALSE;
}

// ---- the mixin -----------------------------------------------------------------------------------

CInitFrame::CInitFrame() : m_pMainWnd(CTVSession::m_pTVMainWnd) {}

CInitFrame::~CInitFrame()
{
    // The window goes before its object. The separate test of the menu bar below covers a frame
    // whose bar was created but never got a band around it.
    if (m_pReBar && m_pReBar->GetSafeHwnd())
        m_pReBar->DestroyWindow();
    delete m_pReBar;
    if (m_wndMenuBar.GetSafeHwnd())
        m_wndMenuBar.DestroyWindow();
}

CWnd* CInitFrame::ParentViewFrame() const
{
    IFrameView* parent = m_pView ? m_pView->GetParentView() : nullptr;
    return FrameOfView(parent);
}

// Modal here means that the frame of the parent view is disabled while this one is open; there is
// no message loop of its own. Without a parent view nothing happens.
void CInitFrame::SetModal(BOOL modal)
{
    if (CWnd* frame = ParentViewFrame())
        frame->EnableWindow(!modal);
}

// Returns -1 without a view, 1 when the view's window was created and 0 when that failed. The
// WM_CREATE branch of FrameMessage treats 0 alone as an error.
int CInitFrame::CreateClient(UINT id)
{
    if (!m_pView)
        return -1;
    return m_pView->CreateViewWindow(m_pFrameWnd, id) ? 1 : 0;
}

BOOL CInitFrame::CreateMenuBar(UINT menuId)
{
    CInitMDI* mixin = m_pView ? m_pView->ViewMixin() : nullptr;
    // The bar's window is created once; later calls load another menu into the same window.
    if (!m_wndMenuBar.GetSafeHwnd() && !m_wndMenuBar.Create(m_pFrameWnd, AFX_IDW_CONTROLBAR_LAST))
        return FALSE;
    if (!m_wndMenuBar.LoadMenu(menuId, 1))
        return FALSE;
    if (mixin && mixin->GetToolBarID() != 0)
        m_wndMenuBar.LoadToolBarImages(mixin->GetToolBarID());
    return TRUE;
}

// Swaps the frame's native menu for a menu bar window inside a band at the top. It needs the
// frame's window, so the ShowMdiFrame methods call it after CreateEx.
void CInitFrame::LoadMenuA()
{
    CInitMDI* mixin = m_pView ? m_pView->ViewMixin() : nullptr;
    if (!mixin || mixin->GetMenuID() == 0 || !m_pFrameWnd->GetSafeHwnd())
        return;
    if (CMenu* menu = m_pFrameWnd->GetMenu()) {
        // The menu is detached first, so that the window does not keep a handle to a destroyed
        // menu.
        m_pFrameWnd->SetMenu(nullptr);
        menu->DestroyMenu();
    }
    if (!CreateMenuBar(mixin->GetMenuID()))
        return;
    m_pView->SetMenuBar(&m_wndMenuBar);
    if (!m_wndMenuBar.GetSafeHwnd())
        return;
    if (!m_pReBar) {
        auto* rebar = new CFrameReBar(&m_wndMenuBar);
        if (!rebar->CreateEx(0, u"", u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                             m_pFrameWnd, ID_FRAME_REBAR)) {
            // The pointer is not stored until the window exists, so a failure here leaves m_pReBar
            // null and a later call can try again.
            delete rebar;
            return;
        }
        rebar->SetBarStyle(CBRS_TOP);
        m_pReBar = rebar;
    }
    // The band becomes the parent for placing and clipping, while the frame stays the owner, so
    // that the bar's commands still go to the frame.
    m_wndMenuBar.SetParent(m_pReBar);
    m_wndMenuBar.SetOwner(m_pFrameWnd);
    m_wndMenuBar.UpdateMetrics();
    RecalcLayout();
}

// Disables, through the view's mixin, the commands the user has no right to. CmdMsg later refuses
// whatever is in that list.
void CInitFrame::MenuSecurity(DWORD menuId, int entityCode)
{
    CInitMDI* mixin = m_pView ? m_pView->ViewMixin() : nullptr;
    if (!mixin)
        return;
    // the rights rest on the user's group; any failure to read them denies what needs a right
    const MenuRightsResult rights = tv::frame::CMenuRights::ReadForWindow(entityCode, menuId, mixin->m_pConnection);
    switch (rights.kind) {
    case MenuRightsResult::Exempt:
        return;
    case MenuRightsResult::Denied:
        for (UINT command : rights.commands)
            mixin->DisableCommand(command, TRUE);
        return;
    case MenuRightsResult::DenyAll: {
        // Record commands, menu commands and toolbar buttons are gathered into one list. An id may
        // occur in it several times, which does no harm because the disabled list holds an id
        // once.
        std::vector<UINT> ids = tv::frame::CMenuRights::RecordCommands();
        const std::vector<UINT> menuIds = tv::frame::CMenuRights::CommandsNeedingRights(m_wndMenuBar.GetMenu());
        ids.insert(ids.end(), menuIds.begin(), menuIds.end());
        if (CXToolBar* bar = mixin->GetToolBar(); bar && bar->GetSafeHwnd()) {
            for (int i = 0; i < bar->GetCount(); ++i)
                ids.push_back(bar->GetItemID(i));
        }
        // Id 0, which a toolbar reports for a separator, is no command. Commands that need no
        // right stay usable even when everything else is denied.
        for (UINT id : ids)
            if (id != 0 && !tv::frame::CMenuRights::CommandNeedsNoRight(id))
                mixin->DisableCommand(id, TRUE);
        return;
    }
    }
}

void CInitFrame::UpdateSysMenu()
{
    // With FALSE, GetSystemMenu hands out the window's own copy of the menu, so the changes do not
    // reach other windows.
    if (m_pView && m_pFrameWnd->GetSafeHwnd())
        CTVMainFrame::BuildSystemMenu(m_pFrameWnd->GetSystemMenu(FALSE));
}

// Looks for another view with the same FVUID and brings its frame to the front. TRUE tells
// ShowMdiFrame not to create a second frame.
BOOL CInitFrame::FrameWindowIsOpen()
{
    if (!m_pView)
        return FALSE;
    const CString id = m_pView->GetFVUID();
    IFrameView* twin = nullptr;
    for (INT_PTR i = 0; i < CTVSession::m_arrDlg.GetSize() && !twin; ++i) {
        auto* view = dynamic_cast<IFrameView*>(CTVSession::m_arrDlg.GetAt(i));
        // The view itself may already be in the array, so it is left out; entries that have no
        // window are passed over as well.
        if (view && view != m_pView && view->ViewWnd() && view->ViewWnd()->GetSafeHwnd() && view->GetFVUID() == id)
            twin = view;
    }
    if (!twin)
        return FALSE;
    CWnd* frame = FrameOfView(twin);
    if (!frame)
        return FALSE;
    // A disabled frame, such as one behind a modal child, counts as open but is not activated.
    if (!frame->IsWindowEnabled() || !m_bCanClose)
        return TRUE;
    if (dynamic_cast<CTVMDIChildWnd*>(frame)) {
        if (CWnd* client = frame->GetParent()) {
            BOOL maximised = FALSE;
            // The maximised state is read before the activation. The restore below brings back a
            // minimised frame, but sent to a maximised one it would undo the maximising.
            client->SendMessage(WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised));
            client->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(frame->GetSafeHwnd()));
            if (!maximised)
                client->SendMessage(WM_MDIRESTORE, reinterpret_cast<WPARAM>(frame->GetSafeHwnd()));
        }
    } else {
        frame->ShowWindow(SW_SHOW);
        frame->SetActiveWindow();
    }
    return TRUE;
}

// TRUE means that the frame must stay for now, FALSE that the caller may destroy it. The first
// request goes to the view's OnCancel; a close request that arrives once the view reports that it
// is closing passes through to the end.
BOOL CInitFrame::Close()
{
    if (!m_bCanClose)
        return TRUE;
    if (m_pView && !m_pView->IsClosing()) {
        m_pView->OnCancel();
        return TRUE;
    }
    // The parent's frame is enabled before this one is destroyed, because Windows does not
    // activate a disabled window.
    if (m_bModal)
        SetModal(FALSE);
    return FALSE;
}

LRESULT CInitFrame::SetIdleMessage(WPARAM id)
{
    CInitMDI* mixin = m_pView ? m_pView->ViewMixin() : nullptr;
    return mixin ? static_cast<LRESULT>(mixin->SetIdleMessage(static_cast<UINT>(id))) : 0;
}

BOOL CInitFrame::ToolTipText(UINT command, CString& tip)
{
    CInitMDI* mixin = m_pView ? m_pView->ViewMixin() : nullptr;
    if (!mixin || command == 0)
        return FALSE;
    tip = mixin->GetTipText(command).Left(kTipLength);
    return TRUE;
}

LRESULT CInitFrame::ToolbarDropDown(UINT command)
{
    if (CInitMDI* mixin = m_pView ? m_pView->ViewMixin() : nullptr)
        mixin->ToolbarDropDown(command);
    return 0;
}

void CInitFrame::SetActiveProg(BOOL activating)
{
    CInitMDI* mixin = m_pView ? m_pView->ViewMixin() : nullptr;
    // Losing the activation changes nothing; the value is replaced when another view with a
    // different one becomes active.
    if (activating && mixin && mixin->GetActiveProg() != CTVSession::m_nActiveProg)
        CTVSession::m_nActiveProg = mixin->GetActiveProg();
}

void CInitFrame::Size(UINT type)
{
    // Layout comes first, so the view already has its new size when OnFrameSized runs. A minimise
    // is not reported to the view.
    RecalcLayout();
    if (m_pView && (type == SIZE_MAXIMIZED || type == SIZE_RESTORED))
        m_pView->OnFrameSized();
}

// Runs while a menu or a modal dialog keeps its own message loop, when the normal idle updates of
// the bars do not take place.
void CInitFrame::EnterIdle()
{
    CInitMDI* mixin = m_pView ? m_pView->ViewMixin() : nullptr;
    if (!mixin)
        return;
    CWnd* owner = m_pView->ViewWnd();
    if (CXToolBar* bar = mixin->GetToolBar(); bar && bar->GetSafeHwnd() && bar->IsWindowVisible())
        bar->OnUpdateCmdUI(owner, TRUE);
    if (CStatusBar* status = ViewStatusBar(); status && status->IsWindowVisible())
        status->OnUpdateCmdUI(owner, TRUE);
}

CStatusBar* CInitFrame::ViewStatusBar() const
{
    CInitMDI* mixin = m_pView ? m_pView->ViewMixin() : nullptr;
    CStatusBar* bar = mixin ? mixin->GetStatusBar() : nullptr;
    // A status bar object without a window counts as no bar, so callers need just a null test.
    return bar && bar->GetSafeHwnd() ? bar : nullptr;
}

// Worked case: "aa bb cc" at 10 units a character and a width of 50. "aa bb" measures 50 and fits;
// "aa bb cc" measures 80, so a line break goes in after the second blank and "cc" starts the next
// line. The blank stays at the end of the first line.
CString CInitFrame::BreakToWidth(const CString& text, int width, const std::function<int(const CString&)>& measure)
{
    CString result = text;
    int lineStart = 0;
    int previousBlank = -1;
    int pos = 0;
    while (pos <= result.GetLength()) {
        int blank = result.Find(u' ', pos);
        if (blank < 0)
            blank = result.GetLength();
        // A break needs a blank on the current line, so a single word wider than the pane stays
        // whole.
        if (previousBlank >= lineStart && measure(result.Mid(lineStart, blank - lineStart)) > width) {
            result.Insert(previousBlank + 1, u'\n');
            lineStart = previousBlank + 2;
            // The inserted character moved the rest of the text, and with it this blank, one place
            // on.
            ++blank;
        }
        previousBlank = blank;
        pos = blank + 1;
    }
    return result;
}

LRESULT CInitFrame::SetMessageString(WPARAM id, LPARAM lParam)
{
    if (id == 0 && lParam == 0)
        return 0;
    // With id 0, lParam must point to a CString; with any other id it is ignored and the text is
    // looked up.
    ShowMessageText(static_cast<UINT>(id), id == 0 ? *reinterpret_cast<const CString*>(lParam) : CString());
    return 0;
}

// A non-zero id wins over the given text. An empty text skips the measuring but is still written,
// which clears the pane.
void CInitFrame::ShowMessageText(UINT id, const CString& given)
{
    CInitMDI* mixin = m_pView ? m_pView->ViewMixin() : nullptr;
    CString text = given;
    if (id != 0)
        text = mixin ? mixin->GetStatusText(id, CString()) : CString();
    CStatusBar* bar = ViewStatusBar();
    if (!bar)
        return;
    if (!text.IsEmpty()) {
        CRect pane;
        bar->GetItemRect(0, &pane);
        // the only pane of a bar spans the whole bar
        if (bar->GetCount() == 1)
            bar->GetClientRect(&pane);
        CClientDC dc(m_pFrameWnd);
        // Line widths are measured in this font, so the breaks fit the pane only if the bar draws
        // with the same one. The old font is selected again before the device context goes away.
        CFont* old = dynamic_cast<CFont*>(dc.SelectStockObject(DEFAULT_GUI_FONT));
        text = BreakToWidth(text, pane.Width(), [&dc](const CString& part) { return static_cast<int>(dc.GetTextExtent(part).cx); });
        if (old)
            dc.SelectObject(old);
    }
    // the library's status bar keeps the text of pane 0 for its owner-drawn rows
    if (auto* own = dynamic_cast<CXStatusBar*>(bar))
        own->SetPaneText(0, text, TRUE);
    else
        bar->SetPaneText(0, text, TRUE);
}

LRESULT CInitFrame::SetStatusMsg(WPARAM wParam, LPARAM lParam)
{
    // Messages that arrive before the view's first update are dropped.
    if (!m_pView || !m_pView->IsInitialUpdated())
        return 0;
    const auto* prompt = reinterpret_cast<const CString*>(lParam);
    const CString text = prompt ? *prompt : CString();
    if (ViewStatusBar()) {
        // Kept as the idle message too, so MenuSelect can put the same text back when a menu
        // closes. A status bar exists here, so the mixin it came from does as well.
        m_pView->ViewMixin()->SetIdleMessage(text);
        ShowMessageText(static_cast<UINT>(wParam), text);
    } else {
        CTVSession::ShowStatusInfoText(text);
    }
    return 0;
}

void CInitFrame::ShowStatusText(const CString& text)
{
    CStatusBar* bar = ViewStatusBar();
    // A hidden status bar would swallow the text, so it then goes to the session's status display.
    if (bar && bar->IsWindowVisible())
        ShowMessageText(0, text);
    else
        CTVSession::ShowStatusInfoText(text);
}

void CInitFrame::MenuSelect(UINT itemId)
{
    CInitMDI* mixin = m_pView ? m_pView->ViewMixin() : nullptr;
    if (!mixin)
        return;
    CString idle;
    mixin->GetIdleMessage(idle);
    // Item 0 stands for a closed menu and restores the idle message, which also serves as the
    // fallback text for the lookup of an item.
    const CString text = itemId == 0 ? idle : mixin->GetStatusText(itemId, idle);
    ShowStatusText(text);
}

int IFrameView::PageCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*)
{
    // -1 means that the page has no say; an override returns 0 to refuse the command or 1 when it
    // has handled it.
    return -1;
}

// Returns 1 for handled, 0 for refused and -1 to go on with the normal routing of CFrameWnd. A
// closing view takes no more commands. The page is asked before the disabled list, so it can still
// answer a command that the list would refuse.
int CInitFrame::CmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    CInitMDI* mixin = m_pView ? m_pView->ViewMixin() : nullptr;
    if (!mixin || mixin->m_bClosing)
        return -1;
    const int page = m_pView->PageCmdMsg(id, code, extra, info);
    if (page >= 0)
        return page;
    // 0 rather than -1 ends the routing here, so the frame's own handlers cannot run a disabled
    // command either.
    if (mixin->Commands().IsDisabled(id))
        return 0;
    return m_pView->ViewCmdMsg(id, code, extra, info) ? 1 : -1;
}

void CInitFrame::RecalcLayout()
{
    if (!m_pFrameWnd || !m_pFrameWnd->GetSafeHwnd())
        return;
    CRect area;
    m_pFrameWnd->GetClientRect(&area);
    const DWORD style = m_pFrameWnd->GetStyle();
    // a child frame draws its own caption and border inside its window
    if (DrawsOwnCaption(style)) {
        area.DeflateRect(kBorder, kBorder);
        // With a client area of 400 x 300 and a caption height of 23, the border leaves 3, 3 to
        // 397, 297 and the caption moves the top to 26.
        area.top += GetSystemMetrics(SM_CYCAPTION);
    }
    // The bars take their space from this area first, and the child with id AFX_IDW_PANE_FIRST
    // fills what is left.
    m_pFrameWnd->RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, reposDefault, nullptr, &area);
}

// Message handling shared by both frame classes. TRUE means that the message is done and result is
// the reply; FALSE leaves it to the WindowProc of the frame class.
BOOL CInitFrame::FrameMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case WM_COMMAND:
        // A zero lParam marks a menu item or an accelerator; notifications from controls carry a
        // window handle and are left alone.
        if ((LOWORD(wParam) == ID_FILE_CLOSE_FRAME || LOWORD(wParam) == IDCANCEL) && lParam == 0) {
            m_pFrameWnd->SendMessage(WM_CLOSE);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        // Every WM_CLOSE passes through Close, so the frame is destroyed only after the view has
        // agreed or when there is no view to ask.
        if (!Close())
            m_pFrameWnd->DestroyWindow();
        return TRUE;
    case WM_ENTERIDLE:
        EnterIdle();
        return FALSE;
    case WM_MENUSELECT:
        // A high word of 0xFFFF with no menu handle is how Windows reports that the menu was
        // closed.
        MenuSelect(HIWORD(wParam) == 0xFFFF && lParam == 0 ? 0 : LOWORD(wParam));
        return TRUE;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of a system command internally, so they are masked off
        // before the comparison.
        if ((wParam & 0xFFF0) == SC_FRAME_SECURITY) {
            if (m_pView)
                m_pView->OnSecurity();
            return TRUE;
        }
        return FALSE;
    case WM_CREATE:
        // the view's window is the frame's client; without a view the frame stays empty
        result = m_pFrameWnd->CWnd::WindowProc(message, wParam, lParam);
        // A result of -1 makes the creation of the frame's window fail, so CreateEx in
        // ShowMdiFrame reports the error.
        if (result != -1 && CreateClient() == 0)
            result = -1;
        return TRUE;
    case WM_SIZEPARENT:
        // Answering without touching the layout data keeps this frame from taking docking space
        // when its parent arranges its own bars.
        return TRUE;
    case WM_SETMESSAGESTRING:
        result = SetMessageString(wParam, lParam);
        return TRUE;
    case WM_SETSTATUSMSG:
        result = SetStatusMsg(wParam, lParam);
        return TRUE;
    case WM_SETIDLEMESSAGE:
        result = SetIdleMessage(wParam);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- the MDI child frame ------------------------------------------------------------------------

CTVMDIChildWnd::CTVMDIChildWnd()
{
    // The mixin reaches the window through this pointer. The window itself does not exist yet,
    // which is why the mixin's methods test the handle.
    m_pFrameWnd = this;
}

void CTVMDIChildWnd::PostNcDestroy()
{
    // This is the last message of the window, and nothing may touch the object after the delete.
    // An auto-deleting frame must therefore be created with new.
    if (m_bAutoDelete)
        delete this;
}

void CTVMDIChildWnd::RecalcLayout(BOOL)
{
    // The framework's virtual is sent to the mixin, which allows for the drawn caption.
    CInitFrame::RecalcLayout();
}

BOOL CTVMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    // This class has no background brush, so the WM_PAINT branch has to fill the whole client area
    // itself.
    cs.lpszClass = AfxRegisterWndClass(0);
    return TRUE;
}

// Creates and shows the frame for m_pView. FALSE means that no new frame came up, also when a
// frame for the same view id was already open and has been activated instead.
BOOL CTVMDIChildWnd::ShowMdiFrame()
{
    if (!m_pView || FrameWindowIsOpen())
        return FALSE;
    CMdiClient* client = MainMdiClient(m_pMainWnd);
    CWnd* parent = client ? static_cast<CWnd*>(client) : m_pMainWnd;
    // A main window object whose window is not there yet cannot be a parent, and the frame is not
    // made a separate window in that case.
    if (parent && !parent->GetSafeHwnd())
        return FALSE;
    // without a main window (a program that has none yet) the frame is a window of its own
    DWORD style = m_pView->IsPlainFrame() ? WS_CHILD : WS_CHILD | WS_OVERLAPPEDWINDOW;
    if (!parent)
        style = m_pView->IsPlainFrame() ? WS_POPUP : WS_OVERLAPPEDWINDOW;
    CRect area(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (parent)
        parent->GetClientRect(&area);
    // The number of frames already in the client area sets the stagger of the new one.
    const int index = client ? static_cast<int>(client->Children().size()) : 0;
    CREATESTRUCT cs{};
    cs.style = style;
    PreCreateWindow(cs);
    const CRect place = DefaultPlace(area, index);
    // WM_CREATE arrives inside this call and creates the view's window, so the steps below can
    // rely on it.
    if (!CreateEx(cs.dwExStyle, cs.lpszClass, u"", style, place.left, place.top, place.Width(), place.Height(),
                  parent ? parent->GetSafeHwnd() : nullptr, nullptr))
        return FALSE;
    LoadMenuA();
    UpdateSysMenu();
    RecalcLayout();
    // The view's first update comes after the menu and the layout, so it sees its real size.
    InitialUpdateFrame(nullptr, FALSE);
    ShowWindow(SW_SHOW);
    if (client)
        client->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(GetSafeHwnd()));
    // The parent is disabled last, so a failure on the way here leaves it usable.
    if (m_bModal)
        SetModal(TRUE);
    return TRUE;
}

void CTVMDIChildWnd::OnUpdateFrameMenu(BOOL activating)
{
    SetActiveProg(activating);
}

BOOL CTVMDIChildWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    const int decided = CmdMsg(id, code, extra, info);
    // An answer of 0 or 1 is final; -1 continues with the normal routing.
    if (decided >= 0)
        return decided == 1;
    return CFrameWnd::OnCmdMsg(id, code, extra, info);
}

LRESULT CTVMDIChildWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (FrameMessage(message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_SIZE: {
        const LRESULT base = CWnd::WindowProc(message, wParam, lParam);
        // The base class handles the size first; the repaint after it is needed because the drawn
        // caption depends on the width.
        Size(static_cast<UINT>(wParam));
        Invalidate();
        return base;
    }
    case WM_MDIACTIVATE:
        // lParam names the child being activated. The one losing the activation gets this message
        // too, and both repaint for the caption colour.
        OnUpdateFrameMenu(reinterpret_cast<HWND>(lParam) == GetSafeHwnd());
        Invalidate();
        break;
    case WM_PAINT:
        if (DrawsOwnCaption(GetStyle())) {
            CPaintDC dc(this);
            CRect rect;
            GetClientRect(&rect);
            CWnd* client = GetParent();
            const bool active = client && reinterpret_cast<HWND>(client->SendMessage(WM_MDIGETACTIVE)) == GetSafeHwnd();
            dc.FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
            dc.Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
            CRect caption(rect.left + kBorder, rect.top + kBorder, rect.right - kBorder,
                          rect.top + kBorder + GetSystemMetrics(SM_CYCAPTION));
            dc.FillSolidRect(&caption, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
            CString title;
            GetWindowText(title);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_BTNTEXT));
            CRect text = caption;
            text.left += 6;
            // Leaves 3 * 18 + 4 = 58 pixels at the right, so a long title ends before the three
            // boxes.
            text.right -= 3 * (kGlyph + 2) + 4;
            dc.DrawText(title, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            // minimise, maximise and close boxes
            for (int i = 0; i < 3; ++i) {
                // The boxes start 54, 36 and 18 pixels left of the caption's right end and are
                // centred in its height.
                CRect box(caption.right - (3 - i) * (kGlyph + 2), caption.top + (caption.Height() - kGlyph) / 2, 0, 0);
                box.right = box.left + kGlyph;
                box.bottom = box.top + kGlyph;
                dc.FillSolidRect(&box, GetSysColor(COLOR_BTNFACE));
                dc.Draw3dRect(&box, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
                const CString glyph = i == 0 ? CString("_") : i == 1 ? CString("□") : CString("×");
                dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
                dc.DrawText(glyph, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            }
            return 0;
        }
        if (GetStyle() & WS_CHILD) {
            // without its frame (in a tab) the window still has its face behind the view
            CPaintDC dc(this);
            CRect rect;
            GetClientRect(&rect);
            dc.FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        if (CWnd* client = GetParent())
            client->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(GetSafeHwnd()));
        if (DrawsOwnCaption(GetStyle())) {
            CRect rect;
            GetClientRect(&rect);
            // The casts keep the sign, as mouse coordinates can be negative.
            const CPoint at(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            // In a client area 400 wide this is 400 - 3 - 18 = 379, the left edge at which the
            // close box is painted.
            const int closeLeft = rect.right - kBorder - (kGlyph + 2);
            if (at.y < kBorder + GetSystemMetrics(SM_CYCAPTION) && at.x >= closeLeft) {
                // The close goes the usual way through WM_CLOSE and Close. The frame may have
                // deleted itself by the time this returns, so the method leaves at once.
                SendMessage(WM_SYSCOMMAND, SC_CLOSE);
                return 0;
            }
        }
        break;
    default:
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

// ---- the single-document frame ------------------------------------------------------------------

CTVFrameWnd::CTVFrameWnd()
{
    m_pFrameWnd = this;
}

void CTVFrameWnd::PostNcDestroy()
{
    if (m_bAutoDelete)
        delete this;
}

void CTVFrameWnd::RecalcLayout(BOOL)
{
    CInitFrame::RecalcLayout();
}

BOOL CTVFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.lpszClass = AfxRegisterWndClass(0);
    return TRUE;
}

// Shows the view in a top-level window with the same order of steps as the MDI child frame:
// window, menu, layout, first update, and the modal state last.
BOOL CTVFrameWnd::ShowMdiFrame()
{
    if (!m_pView || FrameWindowIsOpen())
        return FALSE;
    CRect area(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    CREATESTRUCT cs{};
    cs.style = WS_OVERLAPPEDWINDOW;
    // The frame is owned by the main window and would get no taskbar button without this style.
    cs.dwExStyle = WS_EX_APPWINDOW;
    PreCreateWindow(cs);
    // The stagger counts the entries of the session's dialog array, as there is no MDI client to
    // ask.
    const CRect place = DefaultPlace(area, static_cast<int>(CTVSession::m_arrDlg.GetSize()));
    if (!CreateEx(cs.dwExStyle, cs.lpszClass, u"Brevanto", WS_OVERLAPPEDWINDOW, place.left, place.top, place.Width(),
                  place.Height(), m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, nullptr))
        return FALSE;
    LoadMenuA();
    UpdateSysMenu();
    RecalcLayout();
    InitialUpdateFrame(nullptr, FALSE);
    ShowWindow(SW_SHOWNORMAL);
    if (m_bModal)
        SetModal(TRUE);
    return TRUE;
}

CRect CTVFrameWnd::MaximisedPlace(const CRect& maximised)
{
    // A maximised window of 1920 x 1080 gives 2, 110 to 1910, 1050, which keeps a strip free at
    // the top and at the bottom.
    return CRect(2, 110, 2 + maximised.Width() - 12, 110 + maximised.Height() - 140);
}

BOOL CTVFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    const int decided = CmdMsg(id, code, extra, info);
    if (decided >= 0)
        return decided == 1;
    return CFrameWnd::OnCmdMsg(id, code, extra, info);
}

LRESULT CTVFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (FrameMessage(message, wParam, lParam, result))
        return result;
    if (message == WM_SIZE) {
        const LRESULT base = CWnd::WindowProc(message, wParam, lParam);
        // the nested size message of the move finds the flag set and leaves the place alone
        if (wParam == SIZE_MAXIMIZED && !m_bInMaximize) {
            m_bInMaximize = TRUE;
            CRect window;
            GetWindowRect(&window);
            const CRect place = MaximisedPlace(window);
            SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
            RecalcLayout();
            m_bInMaximize = FALSE;
        }
        // Runs after the move, so the view is told about the maximising once the frame has its
        // final place.
        Size(static_cast<UINT>(wParam));
        return base;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}
