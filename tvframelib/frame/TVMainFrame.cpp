// The main frame and its MDI client area (see TVMainFrame.h).
#include "tvframelib/frame/TVMainFrame.h"

#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tvframelib/core/Generic.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/Frame2Resource.h"
#include "tvframelib/frame/InitFrame.h"
#include "tvframelib/frame/MenuRights.h"
#include "tvframelib/frame/WindowManagerDlg.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>

#include <algorithm>

// Runs the program's main window: builds the MDI client, bars, menus and status texts around it,
// and routes commands to open forms. OnCreate prepares the client, barcode font, system menu and
// database connections; each bar created later calls RecalcLayout, which gives the client whatever
// area the bars leave. Commands pass through OnCommand and OnCmdMsg, where the session's disabled
// list can stop them. The frame shares the session's static arrays of windows, identifiers and
// menu ids, read by common index, with the registered forms. LoadMenuID hands the window pop-up to
// the client, which rebuilds its window list there. DestroyAllDialogs closes the open forms and
// reports whether all agreed.
IMPLEMENT_DYNAMIC(CTVMainFrame, CWnd)

namespace {

constexpr UINT_PTR kUserMessagesTimer = 101;
constexpr UINT_PTR kWebPrlsTimer = 666;
constexpr UINT kOutBarHostId = 127;
constexpr UINT kOutBarId = 1234;
constexpr UINT kMdiClientId = 0xE900;
constexpr UINT kStatusBarId = 59393;
// The output-mode commands of the printing subsystem.
constexpr UINT kOutputModes[] = {60686, 60687, 60688, 60689, 60690, 60714, 60716, 60722, 60726};
// The first pane is the separator that carries the message text; the other four are the key panes
// switched by OnUpdateKeyIndicator.
constexpr UINT kIndicators[] = {ID_SEPARATOR, 59137, 59138, 59139, 59140};
constexpr UINT kToolBarId = 59392;
constexpr UINT kDateBarResource = 5018;
// Serves both as the command of the button that makes room for the picker and as the picker's own
// control id, so CommandToIndex finds the place where the picker goes.
constexpr UINT kDateTimeId = 60729;
constexpr UINT kViewDateBar = 60692;
constexpr UINT kViewToolBar = 59392;
constexpr UINT kViewStatusBar = 59393;
constexpr int kTipChars = 79;
constexpr int kDateButtonWidth = 205;
constexpr int kDateButtonHeight = 22;
const char* const kBarcodeFont = "Free3of9.ttf";

// `folder` and `name` joined with the separator the folder already uses.
CString JoinPath(const CString& folder, const char* name)
{
    // A folder counts as native only when it holds a forward slash and no backslash: "/opt/app"
    // gives "/opt/app/Free3of9.ttf", while "C:\App" gives "C:\App\Free3of9.ttf". A folder with
    // neither gets a backslash. A separator already at the end is not doubled.
    const bool native = folder.Find(u'/') >= 0 && folder.Find(u'\\') < 0;
    CString path = folder;
    const CString separator(native ? "/" : "\\");
    if (path.Right(1) != separator)
        path += separator;
    return path + CString(name);
}

// A bar that has a window and is shown.
bool Shown(const CWnd& bar)
{
    // Reads the bar's own style bit instead of IsWindowVisible, which also needs every parent to
    // be visible. The layout therefore counts the bars correctly while the frame itself is still
    // hidden.
    return bar.GetSafeHwnd() && (bar.GetStyle() & WS_VISIBLE);
}

BOOL IsExemptGroup()
{
    return tv::frame::CMenuRights::IsExemptGroup(CTVSession::m_strUserGroup);
}

CString CatalogueLabel(UINT number, const char* fallback)
{
    // The fallback is applied a second time because the catalogue may hold an entry whose label is
    // empty. The result is empty only when the fallback is.
    CString label = CTVSession::m_GenMsgs.GetMessageStr(number, CString(fallback), CString("GENERAL")).strLabel;
    return label.IsEmpty() ? CString(fallback) : label;
}

} // namespace

// ---- the MDI client area ----------------------------------------------------------------------

CMDIClientWnd::CMDIClientWnd()
{
    m_strWindowsItem.LoadString(IDS_WINDOWS_ITEM);
}

CMDIClientWnd::~CMDIClientWnd()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

// Keeps the logo in the lower right corner with margins that grow with the window. In a 1200 x 800
// client at the origin, a 200 x 100 logo lands at x = 1200 - 40 - 200 = 960 and y = 800 - 40 - 100
// = 660.
CPoint CMDIClientWnd::LogoPosition(const CRect& client, const CSize& logo)
{
    return CPoint(client.right - client.Width() / 30 - logo.cx, client.bottom - client.Height() / 20 - logo.cy);
}

void CMDIClientWnd::PaintBackground()
{
    // The paint DC must be made even when nothing else is drawn: it validates the update region,
    // and WindowProc does not pass WM_PAINT on. Without it Windows would keep sending the message.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_APPWORKSPACE));
    // A loaded picture replaces the logo; the logo is drawn only while there is no picture.
    if (m_Picture.HasPicture()) {
        m_Picture.UpdateSizeOnDC(&dc);
        m_Picture.Show(&dc, client);
    } else if (const QPixmap logo = m_bmpLogo.GetPixmap(); !logo.isNull() && dc.Painter()) {
        const CPoint at = LogoPosition(client, CSize(logo.width(), logo.height()));
        dc.Painter()->drawPixmap(at.x, at.y, logo);
    }
    // Drawn last so that neither the background nor a picture covers the tabs.
    PaintTabs(&dc);
}

LRESULT CMDIClientWnd::RefreshMenu(WPARAM wParam, LPARAM lParam)
{
    // The default handling rebuilds the window list first; the code below then replaces the "more
    // windows" entry by the library's own window manager item, numbered after the entries that
    // remain.
    const LRESULT result = CMdiClient::DefWindowProc(WM_MDIREFRESHMENU, wParam, lParam);
    CMenu* menu = CMenu::FromHandle(m_hWindowMenu);
    if (!menu)
        return result;
    // Must be read before the removal below, since an item that is gone has no state to report.
    const UINT moreState = menu->GetMenuState(ID_WINDOW_MORE, MF_BYCOMMAND);
    // Both loops remove every occurrence, so repeated refreshes do not pile up window manager
    // items and the count below covers only the other entries.
    while (menu->RemoveMenu(ID_WINDOW_MORE, MF_BYCOMMAND)) {
    }
    while (menu->RemoveMenu(ID_WINDOW_MANAGER, MF_BYCOMMAND)) {
    }
    const int count = menu->GetMenuItemCount();
    // AddWindowMenu puts two commands into this menu, so the manager item appears only once the
    // list has added at least two more entries. It takes the number of entries before it: with
    // five present the label starts with "&5. ".
    if (count > 3) {
        CString label;
        label.Format(CString("&%d. %s"), count, m_strWindowsItem.GetString());
        // 0xFFFFFFFF is the answer for a missing item. Masked directly it would leave the grayed,
        // disabled and checked bits all set, so it is turned into a plain enabled state.
        const UINT state = moreState == 0xFFFFFFFF ? 0 : (moreState & (MF_GRAYED | MF_DISABLED | MF_CHECKED));
        menu->AppendMenu(MF_STRING | state, ID_WINDOW_MANAGER, label);
    }
    return result;
}

LRESULT CMDIClientWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        PaintBackground();
        return 0;
    case WM_MDISETMENU: {
        const LRESULT result = CMdiClient::DefWindowProc(message, wParam, lParam);
        // The handle has to be stored before the refresh is sent, because RefreshMenu looks the
        // menu up through it and leaves without adding anything when it finds none.
        m_hWindowMenu = reinterpret_cast<HMENU>(lParam);
        SendMessage(WM_MDIREFRESHMENU);
        return result;
    }
    case WM_MDIREFRESHMENU:
        return RefreshMenu(wParam, lParam);
    case WM_MDIACTIVATE: {
        // The activation is completed first, so that the menu is rebuilt with the new active
        // window.
        const LRESULT result = CMdiClient::WindowProc(message, wParam, lParam);
        RefreshMenu(0, 0);
        return result;
    }
    case WM_SIZE:
        // The whole area is repainted because the logo's place depends on the right and bottom
        // edges; painting only the newly exposed strip would leave parts of the old logo behind.
        Invalidate();
        break;
    default:
        break;
    }
    return CMdiClient::WindowProc(message, wParam, lParam);
}

INT_PTR CMDIClientWnd::ManageWindows(CTVMainFrame* frame, CWnd* parent)
{
    if (!frame)
        return IDCANCEL;
    CWindowManagerDlg dialog(&frame->m_wndMDIClient, parent ? parent : frame);
    return dialog.DoModal();
}

// ---- the frame --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTVMainFrame, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_SYSCOMMAND()
    ON_COMMAND(ID_WINDOW_MANAGER, OnWindowManage)
    ON_COMMAND_RANGE(60686, 60726, OnPopupMenu)
    ON_UPDATE_COMMAND_UI_RANGE(60686, 60726, OnUpdatePopupMenu)
    ON_UPDATE_COMMAND_UI_RANGE(59137, 59140, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_VIEW_OUTBAR, OnUpdateOutBar)
    ON_UPDATE_COMMAND_UI(60692, OnUpdateDateTime)
END_MESSAGE_MAP()

CTVMainFrame::CTVMainFrame() = default;

// The session's arrays are static and outlive the frame, so they are emptied here. The registered
// windows still left are deleted with the frame.
CTVMainFrame::~CTVMainFrame()
{
    CTVSession::ResetDisabledCommands();
    while (CTVSession::m_arrDlg.GetSize() > 0) {
        // The entry leaves the three parallel arrays before the object is deleted, so code running
        // during the deletion cannot find the dying window there, and the loop advances even if
        // the deletion changes the arrays.
        CWnd* registered = CTVSession::m_arrDlg.GetAt(0);
        CTVSession::m_arrDlg.RemoveAt(0);
        if (CTVSession::m_arrID.GetSize() > 0)
            CTVSession::m_arrID.RemoveAt(0);
        if (CTVSession::m_arrMenuID.GetSize() > 0)
            CTVSession::m_arrMenuID.RemoveAt(0);
        delete registered;
    }
    CTVSession::m_arrID.RemoveAll();
    CTVSession::m_arrZOrder.RemoveAll();
    CTVSession::m_arrMenuID.RemoveAll();
    // Cleared only when it points to this frame; a frame whose OnCreate failed must not wipe the
    // pointer of another one.
    if (CTVSession::m_pTVMainWnd == this)
        CTVSession::m_pTVMainWnd = nullptr;
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CTVMainFrame::LoadFrame(const CString& title, const RECT& rect)
{
    // OnCreate runs inside this call, so a -1 from it makes the creation fail and the caller gets
    // FALSE.
    return CreateEx(0, u"", title.GetString(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, rect, nullptr, 0);
}

int CTVMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The logo is loaded before the client window exists, so the client's first paint already has
    // it.
    if (!m_wndMDIClient.m_bmpLogo.LoadBitmap(IDB_TVLOGO) || !m_wndMDIClient.CreateClient(this, kMdiClientId))
        return -1;
    TCHAR module[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, module, MAX_PATH);
    CTVSession::m_strAppPath = AppFolderOf(CString(module));
    char fonts[MAX_PATH] = {};
    // The font is optional: a missing folder or a copy that fails does not stop the frame from
    // opening, unlike the logo, the client and the database connections.
    if (SUCCEEDED(CGeneric::GetFuncPtr_SHGetFolderPathA()(nullptr, CSIDL_FONTS, nullptr, 0, fonts)))
        InstallBarcodeFont(CTVSession::m_strAppPath, CString(QString::fromUtf8(fonts)));
    UpdateSysMenu();
    if (!CTVSession::InitDBConnections())
        return -1;
    // Published last, after every step that can fail, so the session does not point to a frame
    // that was refused.
    CTVSession::m_pTVMainWnd = this;
    return 0;
}

CString CTVMainFrame::AppFolderOf(const CString& modulePath)
{
    // Called without a buffer, the helper returns the name's length plus one for the terminator,
    // hence the -1. For "C:\App\Tv.exe" it returns 7, the name has 6 characters, and Left(13 - 6)
    // keeps "C:\App\".
    const UINT nameLength = AfxGetFileName(modulePath.GetString(), nullptr, 0) - 1;
    CString folder = modulePath.Left(modulePath.GetLength() - static_cast<int>(nameLength));
    // The trailing backslash is dropped except for a drive root: "C:\App\" becomes "C:\App", but
    // "C:\" has only three characters and stays, because "C:" alone means the current folder of
    // that drive.
    if (folder.GetLength() > 3 && folder.Right(1) == CString("\\"))
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

// Works in two modes. With a null buffer it returns the size needed, terminator included; with a
// buffer it copies the name and returns 0, even when the name was cut. A null path counts as an
// empty one and needs size 1.
UINT CTVMainFrame::AfxGetFileName(LPCTSTR path, LPTSTR buffer, UINT maxLength)
{
    const CString text(path ? path : u"");
    int start = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const TCHAR c = text[i];
        // Each separator moves the start past itself, so the last one decides; a path that ends in
        // a separator gives an empty name.
        if (c == u'/' || c == u':' || c == u'\\')
            start = i + 1;
    }
    const CString name = text.Mid(start);
    if (!buffer)
        return static_cast<UINT>(name.GetLength()) + 1;
    if (maxLength == 0)
        return 0;
    // One place is kept for the terminator: with maxLength 4, "Tv.exe" is stored as "Tv." and a
    // zero.
    const int copied = std::min(name.GetLength(), static_cast<int>(maxLength) - 1);
    std::copy_n(name.GetString(), copied, buffer);
    buffer[copied] = 0;
    return 0;
}

// Maps the provider named in a connection string to a number, and gives 0 when the key, its equals
// sign or a known name is missing. The name must match with its version suffix, in any case:
// "SQLOLEDB.1" gives 1, "SQLOLEDB" gives 0.
int CTVMainFrame::GetOLEDBProvider(const CString& connectionString)
{
    const QString text = connectionString.qt();
    const int key = text.indexOf(QStringLiteral("PROVIDER"), 0, Qt::CaseInsensitive);
    if (key < 0)
        return 0;
    const int equals = text.indexOf(u'=', key);
    if (equals < 0)
        return 0;
    const int end = text.indexOf(u';', equals);
    // Takes the text between the equals sign and the next semicolon, or the rest of the string
    // when none follows. In "Provider=SQLOLEDB.1;Data Source=x" the equals sign is at 8 and the
    // semicolon at 19, so 10 characters are taken from position 9.
    const QString value = text.mid(equals + 1, end < 0 ? -1 : end - equals - 1).trimmed();
    if (value.compare(QStringLiteral("sqloledb.1"), Qt::CaseInsensitive) == 0)
        return 1;
    if (value.compare(QStringLiteral("ibmdadb2.1"), Qt::CaseInsensitive) == 0)
        return 9;
    if (value.compare(QStringLiteral("sqlora32.1"), Qt::CaseInsensitive) == 0)
        return 6;
    return 0;
}

// FALSE also covers the ordinary case of a font that is already in the folder, so callers cannot
// take it as a sign that the font is unavailable.
BOOL CTVMainFrame::InstallBarcodeFont(const CString& appFolder, const CString& fontsFolder)
{
    if (appFolder.IsEmpty() || fontsFolder.IsEmpty())
        return FALSE;
    const CString target = JoinPath(fontsFolder, kBarcodeFont);
    const CString source = JoinPath(appFolder, kBarcodeFont);
    // an installed font is never overwritten; only a fresh copy is registered
    if (!::CopyFile(source, target, TRUE))
        return FALSE;
    QFontDatabase::addApplicationFont(tv::NativePath(target.qt()));
    return TRUE;
}

// ---- bars -------------------------------------------------------------------------------------

BOOL CTVMainFrame::CreateToolBar(UINT id)
{
    if (!m_wndToolBar.Create(this) || !m_wndToolBar.LoadToolBar(id, 0))
        return FALSE;
    m_wndToolBar.SetWindowText(CString("Γραμμή εργαλείων"));
    // The tips are set button by button, so this has to follow LoadToolBar, which makes the
    // buttons.
    ApplyToolTips(&m_wndToolBar);
    RecalcLayout();
    return TRUE;
}

BOOL CTVMainFrame::CreateDateTimeBar()
{
    return MakeDateTimeBar(kToolBarId, kDateButtonWidth);
}

BOOL CTVMainFrame::MakeDateTimeBar(UINT barId, int width)
{
    // The picker needs a button of the loaded bar, so the bar is made first. When only the second
    // step fails, the result is FALSE although the bar already exists.
    return CreateDateBar(barId) && PlaceDateTimePicker(width);
}

BOOL CTVMainFrame::CreateDateBar(UINT barId)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    if (!m_wndDateBar.CreateEx(this, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), barId)
        || !m_wndDateBar.LoadToolBar(kDateBarResource, 0))
        return FALSE;
    m_wndDateBar.SetWindowText(CString("Γραμμή ημερομηνίας"));
    return TRUE;
}

BOOL CTVMainFrame::PlaceDateTimePicker(int width)
{
    // Refuses a second call as well as a missing bar: there is one picker object, and it can hold
    // only one window.
    if (!m_wndDateBar.GetSafeHwnd() || m_wndDateTime.GetSafeHwnd())
        return FALSE;
    const int index = m_wndDateBar.CommandToIndex(kDateTimeId);
    if (index < 0)
        return FALSE;
    // The sizes are set before GetItemRect, because the rectangle read there becomes the picker's
    // own; read earlier it would have the width of an ordinary button.
    m_wndDateBar.SetSizes(CSize(width, kDateButtonHeight), CSize(1, 1));
    m_wndDateBar.SetButtonStyle(index, TBBS_BUTTON);
    CRect rect;
    m_wndDateBar.GetItemRect(index, &rect);
    rect.top = 3;
    if (!m_wndDateTime.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_LONGDATEFORMAT | DTS_RIGHTALIGN, rect, &m_wndDateBar,
                              kDateTimeId))
        return FALSE;
    // Ties the picker to its button, so that the bar knows which window occupies that place and
    // how wide it is.
    m_wndDateBar.SetButtonWindow(index, &m_wndDateTime, width);
    ApplyToolTips(&m_wndDateBar);
    RecalcLayout();
    return TRUE;
}

void CTVMainFrame::ApplyToolTips(CToolBar* bar)
{
    for (int i = 0; i < bar->GetCount(); ++i) {
        CString tip;
        // Items with id 0, the separators, are refused by OnToolTipText and keep no tip.
        if (OnToolTipText(bar->GetItemID(i), tip))
            bar->SetButtonToolTip(i, tip);
    }
}

BOOL CTVMainFrame::OnToolTipText(UINT id, CString& tip)
{
    if (id == 0)
        return FALSE;
    tip = GetTipText(id).Left(kTipChars);
    return TRUE;
}

void CTVMainFrame::DockControlBarLeftOf(CControlBar* bar, CControlBar* neighbour)
{
    if (!bar || !neighbour || !neighbour->GetSafeHwnd() || bar == neighbour)
        return;
    // A bar keeps at most one docking entry: the earlier one is dropped, whichever side it named.
    // PlaceTopBars then adds the bar to the end of its neighbour's row.
    std::erase_if(m_docking, [bar](const Docking& d) { return d.bar == bar; });
    m_docking.push_back({bar, neighbour, false});
    RecalcLayout();
}

void CTVMainFrame::DockControlBarAtRightSide(CControlBar* bar, CControlBar* neighbour)
{
    if (!bar || !neighbour || !bar->GetSafeHwnd() || !neighbour->GetSafeHwnd() || bar == neighbour)
        return;
    std::erase_if(m_docking, [bar](const Docking& d) { return d.bar == bar; });
    // No layout is run here, unlike in DockControlBarLeftOf. OnSize calls this on each size change
    // and lays out afterwards itself; other callers have to do the same for the change to show.
    m_docking.push_back({bar, neighbour, true});
}

CString CTVMainFrame::SetInfoBarText(const CString& text, UINT bitmapId)
{
    if (!m_wndInfoBar.GetSafeHwnd())
        return CString();
    const CString previous = m_wndInfoBar.SetText(text);
    // Id 0 leaves the present bitmap in place.
    if (bitmapId != 0)
        m_wndInfoBar.SetBitmap(bitmapId);
    RecalcLayout();
    return previous;
}

CString CTVMainFrame::GetInfoBarText() const
{
    return m_wndInfoBar.GetSafeHwnd() ? m_wndInfoBar.GetText() : CString();
}

// Switches one of four bars between shown and hidden. TRUE means that the id belongs to a bar,
// even when that bar was never created, and OnCommand then looks no further.
BOOL CTVMainFrame::OnDateTimeCheck(UINT id)
{
    CWnd* bar = nullptr;
    switch (id) {
    case kViewDateBar: bar = &m_wndDateBar; break;
    case ID_VIEW_OUTBAR: bar = &m_wndOutBarHost; break;
    case kViewToolBar: bar = &m_wndToolBar; break;
    case kViewStatusBar: bar = &m_wndStatusBar; break;
    default: return FALSE;
    }
    if (bar->GetSafeHwnd()) {
        // Showing without activation leaves the focus in the form the user is working on.
        bar->ShowWindow(bar->IsWindowVisible() ? SW_HIDE : SW_SHOWNOACTIVATE);
        RecalcLayout();
    }
    return TRUE;
}

void CTVMainFrame::OnUpdateDateTime(CCmdUI* ui)
{
    ui->SetCheck(m_wndDateBar.GetSafeHwnd() && m_wndDateBar.IsWindowVisible() ? 1 : 0);
}

BOOL CTVMainFrame::CreateStatusBar(const UINT* indicators, int count)
{
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, kStatusBarId) || !m_wndStatusBar.SetIndicators(indicators, count))
        return FALSE;
    UINT id = 0, style = 0;
    int width = 0;
    // The pane's values are read first so that its id and width can be handed back unchanged; only
    // the style is replaced. Stretching this pane pushes the key panes to the right end.
    m_wndStatusBar.GetPaneInfo(0, id, style, width);
    m_wndStatusBar.SetPaneInfo(0, id, SBPS_NOBORDERS | SBPS_STRETCH, width);
    RecalcLayout();
    return TRUE;
}

BOOL CTVMainFrame::CreateStatusBar()
{
    return CreateStatusBar(kIndicators, static_cast<int>(std::size(kIndicators)));
}

// Returns 1 when the bar is ready, 0 when only its host window could be made and -1 when not even
// that. The empty rectangle of the inner bar does not matter, since RecalcLayout sizes it.
int CTVMainFrame::CreateOutBar()
{
    CRect client;
    GetClientRect(&client);
    if (!m_wndOutBarHost.CreateEx(0, u"", u"Συντομέυσεις εργασιών", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                  CRect(0, 0, kOutBarWidth, client.Height()), this, kOutBarHostId))
        return -1;
    if (!m_wndOutBar.Create(WS_VISIBLE, CRect(0, 0, 0, 0), &m_wndOutBarHost, kOutBarId, COutBarCtrl::kMainFrameFlags))
        return 0;
    m_wndOutBar.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    // Sends the bar's notifications to this frame, where WindowProc passes them to
    // OnOutbarMessage.
    m_wndOutBar.m_hNotifyWnd = GetSafeHwnd();
    m_wndOutBar.m_pNotifyOwner = this;
    RecalcLayout();
    return 1;
}

// Groups the shown bars into rows, places each row below the last, moves client.top down past them
// and returns the height used. A 22-pixel menu bar above a row 28 pixels high returns 50.
int CTVMainFrame::PlaceTopBars(CRect& client)
{
    // the shown top bars in their order of creation, each in a row of its own unless docked
    // beside another one
    std::vector<CControlBar*> bars;
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        auto* bar = dynamic_cast<CControlBar*>(child);
        // Bars aligned to the bottom, and the status bar, do not belong to the top rows;
        // RecalcLayout places the status bar itself.
        if (bar && Shown(*bar) && !(bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) && bar != &m_wndStatusBar)
            bars.push_back(bar);
    }
    // the menu bar always comes first
    std::stable_partition(bars.begin(), bars.end(), [this](CControlBar* bar) { return bar == &m_wndMenuBar; });
    std::vector<std::vector<CControlBar*>> rows;
    std::vector<CControlBar*> rightEnd;
    for (CControlBar* bar : bars) {
        auto docking = std::find_if(m_docking.begin(), m_docking.end(), [bar](const Docking& d) { return d.bar == bar; });
        bool placed = false;
        // While the neighbour is hidden the docking is ignored, and the bar gets a row of its own
        // until the neighbour is shown again.
        if (docking != m_docking.end() && Shown(*docking->neighbour)) {
            for (auto& row : rows) {
                if (std::find(row.begin(), row.end(), docking->neighbour) != row.end()) {
                    row.push_back(bar);
                    placed = true;
                }
            }
            if (!placed) { // the neighbour comes later: the bar follows it there
                rows.push_back({docking->neighbour, bar});
                bars.erase(std::remove(bars.begin(), bars.end(), docking->neighbour), bars.end());
                placed = true;
            }
            if (docking->rightSide)
                rightEnd.push_back(bar);
        }
        const bool inRow = std::any_of(rows.begin(), rows.end(),
                                       [bar](const auto& row) { return std::find(row.begin(), row.end(), bar) != row.end(); });
        if (!placed && !inRow)
            rows.push_back({bar});
    }
    int top = client.top;
    for (const auto& row : rows) {
        // The tallest bar sets the height, and every bar in the row is given it, so the row has an
        // even lower edge.
        int height = 0;
        for (CControlBar* bar : row)
            height = std::max<int>(height, bar->CalcFixedLayout(TRUE, TRUE).cy);
        int left = client.left;
        int right = client.right;
        // Right-hand bars are placed first, from the last one inwards, and the others share what
        // is left. In a client 1000 wide, a right-hand bar 205 wide starts at 795; a tool bar 300
        // wide beside it covers 0 to 300, and the space between stays empty.
        for (auto it = row.rbegin(); it != row.rend(); ++it) {
            if (std::find(rightEnd.begin(), rightEnd.end(), *it) == rightEnd.end())
                continue;
            // Limited to the room that remains, so in a narrow frame a bar is cut instead of
            // overlapping those already placed.
            const int width = std::min<int>((*it)->CalcFixedLayout(FALSE, TRUE).cx, right - left);
            right -= width;
            (*it)->MoveWindow(right, top, width, height);
        }
        for (CControlBar* bar : row) {
            if (std::find(rightEnd.begin(), rightEnd.end(), bar) != rightEnd.end())
                continue;
            // a bar alone in its row takes the whole width
            const int width = row.size() == 1 ? right - left : std::min<int>(bar->CalcFixedLayout(FALSE, TRUE).cx, right - left);
            bar->MoveWindow(left, top, width, height);
            left += width;
        }
        top += height;
    }
    const int used = top - client.top;
    client.top = top;
    return used;
}

// Each step cuts its share from the client rectangle, so the order settles the corners: the status
// bar and the top bars take the full width, the shortcut bar only the height between them, and the
// MDI client the rest. Hidden bars take no room, so this must run again after a bar is shown or
// hidden.
void CTVMainFrame::RecalcLayout()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    if (Shown(m_wndStatusBar)) {
        CRect bar;
        m_wndStatusBar.GetWindowRect(&bar);
        // The bar keeps its present height but gets at least 22 pixels, so one created without a
        // size still becomes visible.
        const int height = std::max<LONG>(bar.Height(), 22);
        m_wndStatusBar.MoveWindow(client.left, client.bottom - height, client.Width(), height);
        client.bottom -= height;
    }
    PlaceTopBars(client);
    if (Shown(m_wndOutBarHost)) {
        m_wndOutBarHost.MoveWindow(client.left, client.top, kOutBarWidth, client.Height());
        m_wndOutBar.MoveWindow(0, 0, kOutBarWidth, client.Height());
        client.left += kOutBarWidth;
    }
    if (m_wndMDIClient.GetSafeHwnd())
        m_wndMDIClient.MoveWindow(&client);
}

void CTVMainFrame::OnSize(UINT type, int cx, int cy)
{
    // Has to come before RecalcLayout, which applies the docking; the entry replaces the one from
    // the previous size change, so the list does not grow.
    if (m_wndDateBar.GetSafeHwnd() && m_wndToolBar.GetSafeHwnd())
        DockControlBarAtRightSide(&m_wndDateBar, &m_wndToolBar);
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
    if (m_wndMDIClient.GetSafeHwnd()) {
        for (CWnd* child : m_wndMDIClient.Children())
            child->SendMessage(WM_SIZEPARENT);
    }
    // After a restore or maximise, the form at the front of the z-order is looked up by its
    // identifier, whose index also finds the window. The message is sent directly, so the form's
    // handler runs without this call moving the system focus.
    if ((type == SIZE_MAXIMIZED || type == SIZE_RESTORED) && CTVSession::m_arrZOrder.GetSize() > 0) {
        const UINT front = CTVSession::m_arrZOrder.GetAt(0);
        for (INT_PTR i = 0; i < CTVSession::m_arrID.GetSize() && i < CTVSession::m_arrDlg.GetSize(); ++i) {
            if (CTVSession::m_arrID.GetAt(i) == front && CTVSession::m_arrDlg.GetAt(i)->GetSafeHwnd()) {
                CTVSession::m_arrDlg.GetAt(i)->SendMessage(WM_SETFOCUS);
                break;
            }
        }
    }
}

LRESULT CTVMainFrame::OnOutbarMessage(WPARAM code, LPARAM value)
{
    switch (code) {
    case COutBarCtrl::NM_OB_ITEMCLICK:
        MessageBox(m_wndOutBar.GetItemText(static_cast<int>(value)), CString("Outlook Bar"));
        return 0;
    case COutBarCtrl::NM_OB_ONLABELENDEDIT:
    case COutBarCtrl::NM_OB_ONGROUPENDEDIT:
    case COutBarCtrl::NM_OB_DRAGITEM:
        return 1;
    default:
        return 0;
    }
}

void CTVMainFrame::OnUpdateOutBar(CCmdUI* ui)
{
    ui->SetCheck(m_wndOutBarHost.GetSafeHwnd() && m_wndOutBarHost.IsWindowVisible() ? 1 : 0);
}

// ---- texts ------------------------------------------------------------------------------------

UINT CTVMainFrame::SetIdleMessage(UINT id)
{
    // The previous id is returned so that a caller can put it back later. GetMessageString uses
    // the stored id in place of ID_MAINFRAME_IDLE.
    const UINT previous = m_nIdleMessage;
    m_nIdleMessage = id;
    return previous;
}

UINT CTVMainFrame::GetDisableCmdUI()
{
    return CTVSession::m_nDisabledID;
}

UINT CTVMainFrame::SetDisableCmdUI(UINT id)
{
    // The id lives in the session and not in the frame; the returned value lets a caller restore
    // it afterwards.
    const UINT previous = CTVSession::m_nDisabledID;
    CTVSession::m_nDisabledID = id;
    return previous;
}

CString CTVMainFrame::GetTipText(UINT commandID)
{
    // The catalogue comes first, then the string resource, where the tip is the part after the
    // newline: "Open a file\nOpen" gives "Open". A resource without a newline has no tip, and the
    // result is empty.
    CString tip = CTVSession::m_GenMsgs.GetMessageStr(commandID, CString(), CString("GENERAL")).strToolTip;
    if (!tip.IsEmpty())
        return tip;
    CString resource;
    resource.LoadString(commandID);
    const int newline = resource.Find(u'\n');
    return newline < 0 ? CString() : resource.Mid(newline + 1);
}

void CTVMainFrame::GetMessageString(UINT id, CString& message) const
{
    message.Empty();
    // Ids up to 100 skip the catalogue and are read from the string resources only.
    if (id > 100) {
        const UINT number = id == ID_MAINFRAME_IDLE ? m_nIdleMessage : id;
        const auto entry = CTVSession::m_GenMsgs.GetMessageStr(number, CString(), CString("GENERAL"));
        // The status text is preferred, and the prompt stands in when it is empty.
        message = entry.strStatus.IsEmpty() ? entry.strPrompt : entry.strStatus;
        if (!message.IsEmpty())
            return;
        // For the idle id this carries the replacement into the resource lookup, so both sources
        // are asked for the same message.
        id = number;
    }
    CString resource;
    resource.LoadString(id);
    const int newline = resource.Find(u'\n');
    // The counterpart of GetTipText: here the part before the newline is wanted, or the whole
    // string when there is none.
    message = newline < 0 ? resource : resource.Left(newline);
}

LRESULT CTVMainFrame::OnSetMessageString(WPARAM id, LPARAM text)
{
    if (!m_wndStatusBar.GetSafeHwnd())
        return 0;
    CString message;
    // A text passed with the message wins over the id, which is looked up only when the pointer is
    // null.
    if (text)
        message = CString(reinterpret_cast<LPCTSTR>(text));
    else
        GetMessageString(static_cast<UINT>(id), message);
    m_wndStatusBar.SetPaneText(0, message);
    return 0;
}

void CTVMainFrame::UpdatePopupItems(CMenu* popup)
{
    if (!popup)
        return;
    const auto setEach = [popup](bool onlyDisabled, UINT state) {
        for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
            const UINT id = popup->GetMenuItemID(i);
            // Separators report id 0 and sub-menus -1; neither is a command, so both are left as
            // they are.
            if (id != 0 && id != static_cast<UINT>(-1) && (!onlyDisabled || CTVSession::IsCommandDisabled(id)))
                popup->EnableMenuItem(static_cast<UINT>(i), MF_BYPOSITION | state);
        }
    };
    // The order matters: everything is enabled, then the update handlers set their states, and the
    // session's disabled commands are grayed last, so that no handler can enable one of them
    // again.
    setEach(false, MF_ENABLED);
    UpdateMenuUI(popup, this, FALSE);
    setEach(true, MF_GRAYED);
}

void CTVMainFrame::LoadPicture(const CString& path)
{
    // Members of the exempt group, the user ADMIN in any case, and sessions whose remote flag is
    // "1" keep the present background.
    if (IsExemptGroup() || CTVSession::m_strUserName.CompareNoCase(CString("ADMIN")) == 0 || CTVSession::m_strRemote == CString("1"))
        return;
    m_wndMDIClient.m_Picture.FreePictureData();
    m_wndMDIClient.m_Picture.Load(path);
    Invalidate(TRUE);
    // The client is invalidated separately: the frame is created with WS_CLIPCHILDREN, so
    // repainting the frame does not repaint its child.
    m_wndMDIClient.Invalidate(TRUE);
    UpdateWindow();
}

void CTVMainFrame::UpdateSysMenu()
{
    // FALSE asks for the window's own copy of the system menu, which may be changed; TRUE would
    // reset it to the standard one.
    BuildSystemMenu(GetSystemMenu(FALSE));
}

void CTVMainFrame::BuildSystemMenu(CMenu* menu)
{
    const CString rightsLabel = CatalogueLabel(SC_SECURITY, "&Ορισμός Δικαιωμάτων");
    if (!menu || rightsLabel.IsEmpty())
        return;
    // The first item is deleted until none is left, since the positions of the others move up
    // after each deletion.
    while (menu->GetMenuItemCount() > 0)
        menu->DeleteMenu(0, MF_BYPOSITION);
    const std::pair<UINT, const char*> items[] = {{SC_RESTORE, "&Επαναφορά"}, {SC_MOVE, "&Μετακίνηση"}, {SC_SIZE, "&Αλλαγή μεγέθους"},
                                                  {SC_MINIMIZE, "Ε&λαχιστοποίηση"}, {SC_MAXIMIZE, "Με&γιστοποίηση"}, {0, nullptr},
                                                  {SC_CLOSE, "&Κλείσιμο\tAlt+F4"}};
    // A null text marks the separator. The texts in the table are fallbacks; a label from the
    // catalogue replaces them.
    for (const auto& [id, text] : items) {
        if (!text)
            menu->AppendMenu(MF_SEPARATOR);
        else
            menu->AppendMenu(MF_STRING, id, CatalogueLabel(id, text));
    }
    // The rights command is offered only to the exempt group.
    if (IsExemptGroup()) {
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, SC_SECURITY, rightsLabel);
    }
}

// ---- menus ------------------------------------------------------------------------------------

void CTVMainFrame::LoadMenuID(UINT menuID)
{
    if (menuID == 0)
        return;
    // A maximised child is restored before the menu is exchanged and maximised again at the end,
    // so the exchange happens while no child is maximised.
    BOOL maximised = FALSE;
    const HWND active = reinterpret_cast<HWND>(m_wndMDIClient.SendMessage(WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised)));
    if (active && maximised)
        m_wndMDIClient.SendMessage(WM_MDIRESTORE, reinterpret_cast<WPARAM>(active));
    m_menu.DestroyMenu();
    if (!m_menu.LoadMenu(menuID))
        m_menu.CreateMenu();
    // A menu that could not be loaded is empty, and AddWindowMenu then returns null, so no window
    // menu is announced below. The pop-up is added before the menu is shown, so the menu bar
    // includes it from the start.
    const HMENU windowMenu = AddWindowMenu(m_menu, {{ID_WINDOW_CASCADE, "&1. Σε παράθεση"}, {ID_WINDOW_TILE_HORZ, "&2. Τακτοποίηση"}});
    SetMenu(&m_menu);
    // The menu bar is created on the first call only; later calls just show the new menu in it.
    if (m_wndMenuBar.GetSafeHwnd() || m_wndMenuBar.Create(this, ID_MAINFRAME_MENUBAR)) {
        m_wndMenuBar.SetOwner(this);
        m_wndMenuBar.ShowMenu(&m_menu);
        RecalcLayout();
    }
    if (windowMenu)
        m_wndMDIClient.SendMessage(WM_MDISETMENU, 0, reinterpret_cast<LPARAM>(windowMenu));
    if (active && maximised)
        m_wndMDIClient.SendMessage(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(active));
}

// Renumbers the last item as help and puts the window pop-up before it. With five items the last
// becomes "&6.", and the pop-up is inserted at position 4, counted from zero, as "&5.".
HMENU CTVMainFrame::AddWindowMenu(CMenu& menu, std::initializer_list<std::pair<UINT, const char*>> items)
{
    const int n = menu.GetMenuItemCount();
    if (n <= 0)
        return nullptr;
    CString help;
    help.Format(CString("&%d. Βοήθεια"), n + 1);
    // the last item keeps its pop-up when it has one
    if (CMenu* popup = menu.GetSubMenu(n - 1))
        menu.ModifyMenu(static_cast<UINT>(n - 1), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup->m_hMenu), help);
    else
        menu.ModifyMenu(static_cast<UINT>(n - 1), MF_BYPOSITION | MF_STRING, 0, help);
    // A raw handle is used because the menu owns the pop-up once it is inserted and destroys it
    // with itself; a local CMenu would destroy it on return.
    const HMENU windowMenu = ::CreatePopupMenu();
    CMenu* window = CMenu::FromHandle(windowMenu);
    for (const auto& [id, text] : items)
        window->AppendMenu(MF_STRING, id, CString(text));
    CString label;
    label.Format(CString("&%d. Παράθυρα"), n);
    menu.InsertMenu(static_cast<UINT>(n - 1), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(windowMenu), label);
    return windowMenu;
}

CMenu* CTVMainFrame::ReopenMenu()
{
    // The loaded menu is preferred, and the window's own serves until LoadMenuID has run.
    return m_menu.GetSafeHmenu() ? &m_menu : GetMenu();
}

BOOL CTVMainFrame::InitialUserRight(BOOL reset)
{
    return tv::frame::CMenuRights::InitialUserRight(m_menu.GetSafeHmenu() ? &m_menu : nullptr, reset);
}

// ---- commands ---------------------------------------------------------------------------------

BOOL CTVMainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // MFC sends both commands and their update requests through here, so a disabled id neither
    // runs nor has its state set by a handler.
    if (CTVSession::IsCommandDisabled(id))
        return FALSE;
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CTVMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CTVSession::m_nLastCommandID = static_cast<UINT>(wParam);
    // The bar switches are handled before any form is looked up, but a disabled one goes on to the
    // normal path, where OnCmdMsg stops it.
    if (!CTVSession::IsCommandDisabled(LOWORD(wParam)) && OnDateTimeCheck(LOWORD(wParam)))
        return TRUE;
    CWnd* open = CTVSession::GetDlgFromMID(static_cast<UINT>(wParam));
    // A command whose form is already open brings that form forward instead of running again. A
    // hidden or disabled form does not count, and the command then runs normally.
    if (open && open->GetSafeHwnd() && open->IsWindowEnabled() && open->IsWindowVisible()) {
        open->ShowWindow(SW_SHOWNORMAL);
        open->SetFocus();
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CTVMainFrame::OnPopupMenu(UINT id)
{
    // The message map covers the whole range 60686 to 60726, which also holds ids that are not
    // output modes, such as 60692 for the date bar; those are ignored.
    if (std::find(std::begin(kOutputModes), std::end(kOutputModes), id) == std::end(kOutputModes))
        return;
    CTVSession::m_nPopupMenuID = 0;
    CTVSession::m_nPopupMenuID = static_cast<int>(id);
}

void CTVMainFrame::OnUpdatePopupMenu(CCmdUI* ui)
{
    if (std::find(std::begin(kOutputModes), std::end(kOutputModes), ui->m_nID) != std::end(kOutputModes))
        ui->Enable(TRUE);
}

void CTVMainFrame::OnUpdateKeyIndicator(CCmdUI* ui)
{
    switch (ui->m_nID) {
    // The low bit of GetKeyState is the toggle state, not whether the key is held down, so the
    // pane stays lit as long as Caps Lock is on.
    case 59137: ui->Enable((::GetKeyState(VK_CAPITAL) & 1) != 0); break;
    case 59138: ui->Enable((::GetKeyState(VK_NUMLOCK) & 1) != 0); break;
    case 59139: ui->Enable((::GetKeyState(VK_SCROLL) & 1) != 0); break;
    default: ui->Enable(!CTVSession::m_bCursorIns); break;
    }
}

void CTVMainFrame::OnWindowManage()
{
    CMDIClientWnd::ManageWindows(this);
}

void CTVMainFrame::OnTimer(UINT_PTR id)
{
    if (id == kUserMessagesTimer)
        HandleUserMessages();
    else if (id == kWebPrlsTimer)
        HandleWebPrls();
    CWnd::OnTimer(id);
}

void CTVMainFrame::OnSysCommand(UINT id, LPARAM lParam)
{
    // Windows uses the low four bits of a system command for itself, so they are masked off before
    // comparing: 0xF012 becomes 0xF010, which is SC_MOVE.
    if ((id & 0xFFF0) == SC_SECURITY) {
        OnSecurity();
        return;
    }
    CWnd::OnSysCommand(id, lParam);
}

void CTVMainFrame::OnClose()
{
    // Both timers stop before the window goes, so their handlers do not run during the
    // destruction.
    KillTimer(kUserMessagesTimer);
    KillTimer(kWebPrlsTimer);
    DestroyWindow();
}

LRESULT CTVMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // Not passed on, because OnClose already destroys the window and the default handling
        // would do it again.
        OnClose();
        return 0;
    case WM_SETIDLEMESSAGE_FRAME:
        return static_cast<LRESULT>(SetIdleMessage(static_cast<UINT>(wParam)));
    case WM_REOPENMENU:
        // opens the menu path again; the command itself is not run
        CTVSession::SearchMenuForID(ReopenMenu(), static_cast<UINT>(wParam), TRUE);
        return 0;
    case COutBarCtrl::WM_OUTBAR_NOTIFY:
        return OnOutbarMessage(wParam, lParam);
    case WM_SETMESSAGESTRING:
        return OnSetMessageString(wParam, lParam);
    case WM_SETTEXT: {
        // the new text is the frame's own title: a maximised child's joins it again
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // Runs after the default handling has stored the new text, since the client builds the
        // combined title from it.
        if (m_wndMDIClient.GetSafeHwnd())
            m_wndMDIClient.UpdateFrameTitle();
        return result;
    }
    // A non-zero high word marks the system menu, which BuildSystemMenu looks after; only ordinary
    // pop-ups are updated.
    case WM_INITMENUPOPUP:
        if (HIWORD(lParam) == 0)
            UpdatePopupItems(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)));
        return 0;
    case WM_MENUSELECT: {
        // a closed menu brings the idle text back
        const bool closed = HIWORD(wParam) == 0xFFFF && lParam == 0;
        const UINT item = LOWORD(wParam);
        const bool popup = (HIWORD(wParam) & MF_POPUP) != 0;
        // For a pop-up the low word is a position and not a command id, so looking it up would
        // show an unrelated message; the idle text is shown instead.
        OnSetMessageString(closed || popup || item == 0 ? ID_MAINFRAME_IDLE : item, 0);
        return 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

BOOL CTVMainFrame::PreTranslateMessage(MSG* msg)
{
    // Escape closes the program only when no form is registered, no child window is open and the
    // session has not switched the key off. Otherwise the key goes on to the normal handling.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && CTVSession::m_arrDlg.GetSize() == 0 && !CTVSession::m_bDisableEscKey
        && m_wndMDIClient.Children().empty()) {
        OnClose();
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

// Closes the forms in three stages: MDI children, single-document frames, then whatever is still
// registered, in z-order. Each window may refuse, for example after a question about unsaved data;
// FALSE means something stayed open, although windows closed before that are gone.
BOOL CTVMainFrame::DestroyAllDialogs()
{
    for (CWnd* child : m_wndMDIClient.Children()) {
        // The child is activated first, so a question it asks appears with its own window in
        // front.
        child->SendMessage(WM_MDIACTIVATE);
        child->SendMessage(WM_CLOSE);
    }
    // Refusals are checked only after the loop, so the remaining children are asked even when one
    // declines.
    if (!m_wndMDIClient.Children().empty())
        return FALSE;
    // the single-document frames of the registered forms
    std::vector<HWND> topFrames;
    // The handles are collected before anything is closed, because a closing form leaves the
    // registry and shifts the indexes, and its object is deleted with its window.
    for (INT_PTR i = 0; i < CTVSession::m_arrDlg.GetSize(); ++i) {
        auto* view = dynamic_cast<IFrameView*>(CTVSession::m_arrDlg.GetAt(i));
        CWnd* window = view ? view->ViewWnd() : nullptr;
        CWnd* frame = window && window->GetSafeHwnd() ? window->GetParent() : nullptr;
        if (dynamic_cast<CTVFrameWnd*>(frame))
            topFrames.push_back(frame->GetSafeHwnd());
    }
    for (HWND handle : topFrames) {
        CWnd* frame = CWnd::FromHandle(handle);
        // A frame may already be gone, closed together with an earlier one.
        if (!frame)
            continue;
        frame->SetActiveWindow();
        frame->SendMessage(WM_CLOSE);
        // A handle still known after WM_CLOSE means that the form refused, and the later frames
        // are not asked.
        if (CWnd::FromHandle(handle))
            return FALSE;
    }
    if (CTVSession::m_arrDlg.GetSize() == 0)
        return TRUE;
    while (CTVSession::m_arrZOrder.GetSize() > 0) {
        const UINT front = CTVSession::m_arrZOrder.GetAt(0);
        CWnd* dialog = nullptr;
        for (INT_PTR i = 0; i < CTVSession::m_arrID.GetSize() && i < CTVSession::m_arrDlg.GetSize(); ++i)
            if (CTVSession::m_arrID.GetAt(i) == front)
                dialog = CTVSession::m_arrDlg.GetAt(i);
        if (!dialog || !dialog->GetSafeHwnd())
            return FALSE;
        dialog->SendMessage(WM_COMMAND, IDCANCEL);
        // The same identifier still in front means that the form did not close. Stopping here also
        // keeps the loop from asking it forever.
        if (CTVSession::m_arrZOrder.GetSize() > 0 && CTVSession::m_arrZOrder.GetAt(0) == front)
            return FALSE;
        if (CTVSession::m_arrDlg.GetSize() == 0)
            return TRUE;
    }
    // The z-order can run empty while forms are still registered; that counts as not closed.
    return CTVSession::m_arrDlg.GetSize() == 0;
}
