// The main dialog: pages, bars, mode menu, line preparation and exchange control.
#include "orderdialer/OrderDialerDlg.h"

#include "orderdialer/DlgEleDiath.h"
#include "orderdialer/OrderDialerMenu.h"
#include "orderdialer/ProtocolHandler.h"

#include "platform/mfc/Menu.h"
#include "platform/mfc/ModalWait.h"
#include "platform/mfc/MsgBox.h"
#include "platform/rc/Resources.h"
#include "platform/mfc/WinThread.h"
#include "tvframelib/net/TVSocket.h"

#include <chrono>

namespace {

// The main dialog's rows: selector, placeholder, status bar, toolbar, separator, caption bar.
const AfxResizeMap kMainMap[] = {
    {IDC_PAGE_SELECTOR, kResizeSizeY},
    {IDC_PAGE_PLACEHOLDER, kResizeSizeX | kResizeSizeY},
    {static_cast<int>(AFX_IDW_STATUS_BAR), kResizeSizeX | kResizeMoveY},
    {static_cast<int>(AFX_IDW_TOOLBAR), kResizeSizeX},
    {IDC_SEPARATOR, kResizeSizeX},
    {IDC_CAPTION_BAR, kResizeSizeX},
    {-1, 0}};

const char* const kPageNames[] = {"Καταγραφή", "Ρυθμίσεις", "Στατιστικά", "Ιστορικό"};
const UINT kPageCommands[] = {ID_VIEW_TRACE, ID_VIEW_SETTINGS, ID_VIEW_STATISTICS, ID_VIEW_HISTORY};
constexpr DWORD kDialPollMs = 100;
constexpr int kStopTimeoutMinutes = 5000;

const CString kNotDone("Η επικοινωνία ΔΕΝ πραγματοποιήθηκε!\n");

int PageOfCommand(UINT id)
{
    for (int i = 0; i < 4; ++i)
        if (kPageCommands[i] == id)
            return i;
    return -1;
}

} // namespace

BEGIN_MESSAGE_MAP(COrderDialerDlg, CDialogResize)
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_SYSCOMMAND()
    ON_WM_INITMENUPOPUP()
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
    ON_COMMAND(ID_MODE_MENU, OnModeMenu)
    ON_COMMAND(ID_EXCHANGE_BEGIN, OnStart)
    ON_COMMAND(ID_EXCHANGE_END, OnStop)
    ON_COMMAND(ID_APP_EXIT_DIALOG, OnExit)
    ON_COMMAND(ID_ABOUT, OnAbout)
    ON_COMMAND(ID_HELP_ABOUT, OnAbout)
    ON_COMMAND_RANGE(ID_VIEW_TRACE, ID_VIEW_HISTORY, OnViewPage)
    ON_UPDATE_COMMAND_UI(ID_EXCHANGE_BEGIN, OnUpdateStart)
    ON_UPDATE_COMMAND_UI(ID_EXCHANGE_END, OnUpdateStop)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_TRACE, ID_VIEW_HISTORY, OnUpdateViewPage)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_PAGE_SELECTOR, OnSelectorChanged)
END_MESSAGE_MAP()

COrderDialerDlg::COrderDialerDlg() : CDialogResize(IDD)
{
    m_trayMessage = RegisterWindowMessage(u"Server tray notification");
}

COrderDialerDlg::~COrderDialerDlg() = default;

const AfxResizeMap* COrderDialerDlg::GetDlgResizeMap() const
{
    return kMainMap;
}

void COrderDialerDlg::SetStart(const COrderDialerStart& start)
{
    m_start = start;
    m_bUnattended = start.m_commandLine.m_bUnattended;
    m_nEnergBtn1 = start.m_settings.m_nEnergBtn1;
    m_nEnergBtn2 = start.m_settings.m_nEnergBtn2;
    m_nEnergBtn3 = start.m_settings.m_nEnergBtn3;
    m_configPage.SetStart(start.m_strIniPath, start.m_settings);
}

CString COrderDialerDlg::HistoryFile() const
{
    CString folder = COrderDialerPaths::ProgramFolder(COrderDialerPaths::RunningProgramFile());
    if (folder.Right(1) != CString("\\"))
        folder += CString("\\");
    return folder + CString("OrderDialer_History.txt");
}

CString COrderDialerDlg::FormatBytes(DWORD value)
{
    const bool kilo = value > 1024;
    const DWORD shown = kilo ? value / 1024 + (value % 1024 ? 1 : 0) : value;
    QString digits = QString::number(shown);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return CString(digits + (kilo ? QStringLiteral(" KB") : QStringLiteral(" Bytes")));
}

// ---------------------------------------------------------------------------------------------
// Start

BOOL COrderDialerDlg::OnInitDialog()
{
    CDialogResize::OnInitDialog();
    FillSelector();
    CreateBars();
    if (CWnd* separator = GetDlgItem(IDC_SEPARATOR)) {
        CRect r;
        separator->GetWindowRect(&r);
        ScreenToClient(&r);
        separator->MoveWindow(r.left, r.top, r.Width() + 4, r.Height());
    }
    InitResizing(FALSE, TRUE, WS_CLIPCHILDREN | WS_THICKFRAME);
    m_infobar.Attach(IDC_CAPTION_BAR, this);
    CreatePages();

    if (CMenu* system = GetSystemMenu(FALSE)) {
        CString about;
        about.LoadString(IDS_ABOUTBOX);
        system->AppendMenu(MF_SEPARATOR);
        system->AppendMenu(MF_STRING, kSysAbout, about);
    }
    if (HICON icon = AfxLoadIcon(IDR_MAINFRAME)) {
        SetIcon(icon, TRUE);
        SetIcon(icon, FALSE);
    }
    CString caption;
    GetWindowText(caption);
    SetWindowText(CString(tv::Format("%s [%s -(%s)] %s", caption, CTVSocket::GetComputerNameA(),
                                     CTVSocket::GetCurrentIP(), CString())));

    m_configPage.LoadControls();
    ShowPage(kPageTrace);
    m_server.SetEventSink(this);
    m_server.SetAvailabilityDialog([this](const CString& path) {
        CDlgEleDiath dialog;
        dialog.m_strFileName = path;
        dialog.m_trace = [this](const CString& line) { m_tracePage.LogText(line); };
        dialog.DoModal();
        return dialog.m_nResult;
    });
    m_bInitialized = TRUE;

    if (!RunModeMenu()) {
        m_bUnattended = TRUE;
        PostMessage(WM_COMMAND, ID_APP_EXIT_DIALOG, 0);
    } else if (m_bUnattended) {
        PostMessage(WM_COMMAND, ID_EXCHANGE_BEGIN, 0);
    }
    // An unattended run closes itself when the exchange ends or cannot start.
    tv::SetEndsByItself(this, m_bUnattended != FALSE);
    return TRUE;
}

void COrderDialerDlg::FillSelector()
{
    m_selector.SubclassDlgItem(IDC_PAGE_SELECTOR, this);
    m_selectorImages = std::make_unique<CImageList>();
    m_selectorImages->Create(32, 32, ILC_COLOR32, 4, 0);
    for (UINT icon : {IDI_PAGE_TRACE, IDI_PAGE_SETTINGS, IDI_PAGE_HISTORY, IDI_PAGE_STATISTICS})
        m_selectorImages->Add(AfxLoadIcon(icon));
    m_selector.SetImageList(m_selectorImages.get(), LVSIL_NORMAL);
    m_selector.SetImageList(m_selectorImages.get(), LVSIL_SMALL);
    m_selector.InsertColumn(0, CString(), LVCFMT_LEFT, -1);
    for (int i = 0; i < 4; ++i)
        m_selector.InsertItem(i, CString(kPageNames[i]).GetString(), i);
    m_selector.SetTextColor(RGB(255, 255, 255));
    m_selector.SetBkColor(RGB(128, 128, 128));
    m_selector.SetTextBkColor(RGB(128, 128, 128));
    CRect r;
    m_selector.GetClientRect(&r);
    m_selector.SetIconSpacing(r.Width(), 64);
    m_selector.SetColumnWidth(0, r.Width() - GetSystemMetrics(SM_CXBORDER) * 2);
}

void COrderDialerDlg::CreateBars()
{
    m_toolbar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY);
    m_toolbar.LoadToolBar(IDR_TOOLBAR);
    m_statusBar.Create(this);
    const UINT panes[] = {ID_SEPARATOR, kPaneReceived, kPaneSent, kPaneState1, kPaneState2};
    m_statusBar.SetIndicators(panes, 5);
    m_statusBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH, 0);
    m_statusBar.SetPaneInfo(3, kPaneState1, SBPS_NOBORDERS, 14);
    m_statusBar.SetPaneInfo(4, kPaneState2, SBPS_NOBORDERS, 14);
    m_statusBar.SetPaneText(0, CString("Socket Server is offline"));
    SetPaneText(kPaneReceived, CString("0 bytes ελήφθησαν"));
    SetPaneText(kPaneSent, CString("0 bytes στάλθηκαν"));
    SetOnline(FALSE);

    // Room for the bars: every control moves below the toolbar and the window grows by both.
    CRect before;
    GetClientRect(&before);
    CRect rest;
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0, reposQuery, &rest);
    const int top = rest.top - before.top;
    const int grow = before.Height() - rest.Height();
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (child == &m_toolbar || child == &m_statusBar)
            continue;
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        child->MoveWindow(r.left, r.top + top, r.Width(), r.Height());
    }
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + grow, SWP_NOMOVE | SWP_NOZORDER);
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
}

void COrderDialerDlg::CreatePages()
{
    CString folder = COrderDialerPaths::ProgramFolder(COrderDialerPaths::RunningProgramFile());
    if (folder.Right(1) != CString("\\"))
        folder += CString("\\");
    m_tracePage.SetFolder(folder);
    m_configPage.m_trace = [this](const CString& line) {
        m_tracePage.LogText(line);
        m_tracePage.ShowQueuedLines(); // the page may be written at the very end
    };
    m_historyPage.SetHistoryFile(HistoryFile());
    m_tracePage.Create(CTracePage::IDD, this);
    m_configPage.Create(CConfigurationPage::IDD, this);
    m_statisticsPage.Create(CStatisticsPage::IDD, this);
    m_historyPage.Create(CHistoryPage::IDD, this);
}

void COrderDialerDlg::PlacePages()
{
    CWnd* placeholder = GetDlgItem(IDC_PAGE_PLACEHOLDER);
    if (!placeholder)
        return;
    CRect r;
    placeholder->GetWindowRect(&r);
    ScreenToClient(&r);
    for (CDialog* page : {static_cast<CDialog*>(&m_tracePage), static_cast<CDialog*>(&m_configPage),
                          static_cast<CDialog*>(&m_statisticsPage), static_cast<CDialog*>(&m_historyPage)})
        if (page->GetSafeHwnd())
            page->MoveWindow(r.left, r.top, r.Width(), r.Height());
}

void COrderDialerDlg::OnSize(UINT type, int cx, int cy)
{
    CDialogResize::OnSize(type, cx, cy);
    if (m_bInitialized)
        PlacePages();
}

void COrderDialerDlg::ShowPage(int page)
{
    if (page < 0 || page > 3 || m_bSwitching)
        return;
    m_bSwitching = TRUE;
    m_nPage = page;
    for (int i = 0; m_selector.GetSafeHwnd() && i < 4; ++i)
        m_selector.SetItemState(i, i == page ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
    PlacePages();
    CDialog* pages[] = {&m_tracePage, &m_configPage, &m_statisticsPage, &m_historyPage};
    for (int i = 0; i < 4; ++i)
        if (pages[i]->GetSafeHwnd())
            pages[i]->ShowWindow(i == page ? SW_SHOW : SW_HIDE);
    if (m_infobar.GetSafeHwnd()) {
        m_infobar.SetTitle(CString(kPageNames[page]));
        m_infobar.SetText(m_strChoiceText);
    }
    m_bSwitching = FALSE;
}

void COrderDialerDlg::OnSelectorChanged(NMHDR*, LRESULT* result)
{
    const int selected = m_selector.GetNextItem(-1, LVNI_SELECTED);
    if (selected >= 0 && selected != m_nPage)
        ShowPage(selected);
    if (result)
        *result = 0;
}

BOOL COrderDialerDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && m_selector.GetSafeHwnd() && msg->hwnd == m_selector.GetSafeHwnd()) {
        int page = -1;
        switch (msg->wParam) {
        case VK_PRIOR: case VK_HOME: page = kPageTrace; break;
        case VK_NEXT: case VK_END: page = kPageHistory; break;
        case VK_UP: page = std::max(0, m_nPage - 1); break;
        case VK_DOWN: page = std::min(3, m_nPage + 1); break;
        default: break;
        }
        if (page >= 0) {
            ShowPage(page);
            return TRUE;
        }
    }
    return CDialogResize::PreTranslateMessage(msg);
}

void COrderDialerDlg::OnViewPage(UINT id)
{
    ShowPage(PageOfCommand(id));
}

void COrderDialerDlg::OnUpdateViewPage(CCmdUI* ui)
{
    ui->SetRadio(PageOfCommand(ui->m_nID) == m_nPage);
}

// ---------------------------------------------------------------------------------------------
// Mode menu

BOOL COrderDialerDlg::RunModeMenu()
{
    COrderDialerMenu menu(this);
    menu.m_nMode = m_start.m_commandLine.m_nMode;
    menu.m_nSubCommand = m_start.m_commandLine.m_nSubCommand;
    menu.m_bProductFileOnly = m_start.m_commandLine.m_bProductFileOnly;
    menu.m_nEnergBtn1 = m_nEnergBtn1;
    menu.m_nEnergBtn2 = m_nEnergBtn2;
    menu.DoModal();
    if (menu.m_nChoice == -1)
        return FALSE;
    m_nChoice = menu.m_nChoice;
    m_strChoiceText = COrderDialerMenu::OperationText(menu.m_strChoiceText);
    return TRUE;
}

void COrderDialerDlg::OnModeMenu()
{
    RunModeMenu();
    ShowPage(m_nPage);
}

// ---------------------------------------------------------------------------------------------
// The exchange

void COrderDialerDlg::SetPaneText(UINT pane, const CString& text)
{
    const int index = m_statusBar.GetSafeHwnd() ? m_statusBar.CommandToIndex(pane) : -1;
    if (index < 0)
        return;
    m_statusBar.SetPaneText(index, text);
    CClientDC dc(&m_statusBar);
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    m_statusBar.GetPaneInfo(index, id, style, width);
    m_statusBar.SetPaneInfo(index, id, style, dc.GetTextExtent(text).cx);
}

void COrderDialerDlg::SetOnline(BOOL online)
{
    if (!m_statusBar.GetSafeHwnd())
        return;
    m_statusBar.SetPaneText(0, CString(online ? "Socket Server is online" : "Socket Server is offline"));
    m_statusBar.SetPaneIcon(m_statusBar.CommandToIndex(kPaneState1), AfxLoadIcon(online ? IDI_STATE_ON : IDI_STATE_IDLE));
    m_statusBar.SetPaneIcon(m_statusBar.CommandToIndex(kPaneState2), AfxLoadIcon(online ? IDI_STATE_IDLE : IDI_STATE_OFF));
}

BOOL COrderDialerDlg::DialEntry()
{
    const COrderDialerSettings& s = m_configPage.m_settings;
    CRasDialUp::ClearDialError();
    const DWORD started = m_pDialUp->Dial(s.m_strConnection, &CRasDialUp::RecordDialError, s.m_strDupUserName,
                                          s.m_strDupPassword);
    m_tracePage.Log("%s", CString("Συνδεση με ") + s.m_strConnection + CString("... Παρακαλώ περιμένετε."));
    DWORD error = started;
    DWORD extended = 0;
    BOOL connected = FALSE;
    const auto dialStart = std::chrono::steady_clock::now();
    m_bDialling = TRUE;
    while (!error) {
        error = CRasDialUp::DialError(&extended);
        if (error)
            break;
        if (m_pDialUp->GetState(nullptr, &connected))
            break;
        if (std::chrono::steady_clock::now() - dialStart >= std::chrono::milliseconds(m_dwDialLimitMs)) {
            error = ERROR_PPP_TIMEOUT;
            break;
        }
        tv::WaitWithMessageLoop([] { return false; }, kDialPollMs);
    }
    m_bDialling = FALSE;
    if (!error && !connected)
        error = CRasDialUp::DialError(&extended);
    if (error) {
        m_tracePage.Log("%s", CString("Λάθος : ") + CRasDialUp::ErrorText(error, extended));
        m_pDialUp->HangUp(s.m_strConnection);
        return FALSE;
    }
    if (!connected) {
        m_pDialUp->HangUp(s.m_strConnection);
        return FALSE;
    }
    return TRUE;
}

BOOL COrderDialerDlg::PrepareLine()
{
    const COrderDialerSettings& s = m_configPage.m_settings;
    if (s.m_nConnectAdsl) {
        m_strLocalIp = CTVSocket::GetCurrentIP();
        m_strServerIp = s.m_strServerIpAddress;
    } else {
        m_pDialUp = std::make_unique<CRasDialUp>();
        if (!m_pDialUp->FindConnection(s.m_strConnection, nullptr) && !DialEntry())
            return FALSE;
        m_strLocalIp = m_pDialUp->Address(0, s.m_strConnection);
        m_strServerIp = m_pDialUp->Address(1, s.m_strConnection);
    }
    m_tracePage.Log("%s", CString("Local IP :") + m_strLocalIp + CString(" Server IP :") + m_strServerIp);
    return TRUE;
}

void COrderDialerDlg::StartFailed()
{
    CProtocolHandler::WriteErrorFile(kNotDone);
    if (m_bUnattended)
        PostMessage(WM_COMMAND, IDCANCEL, 0);
}

void COrderDialerDlg::StartExchange()
{
    if (m_server.IsActive() || m_bDialling)
        return;
    if (!PrepareLine()) {
        StartFailed();
        return;
    }
    const COrderDialerSettings& s = m_configPage.m_settings;
    m_server.SetPort(s.m_strServerPort.qt().toInt());
    m_server.SetServerAddress(m_strServerIp);
    m_server.SetTimeout(kStopTimeoutMinutes);
    m_server.SetStatisticsMode(kStatisticsModeTimer);
    m_server.SetUserPassword(s.m_strUserName, s.m_strPassword);
    m_server.SetPaths(s.m_strPathParaggel, s.m_strPathApantisi, s.m_strPathSite);
    m_server.SetUnattended(m_bUnattended);
    m_server.SetMode(m_start.m_commandLine.m_nMode);
    m_server.SetSubCommand(m_start.m_commandLine.m_nSubCommand, m_start.m_commandLine.m_strFileArgument);
    m_server.SetChoice(m_nChoice);
    m_server.SetFileFlags(m_nEnergBtn1, m_nEnergBtn2, m_nEnergBtn3);
    m_server.SetStatisticsInterval(kDefaultStatisticsInterval);
    m_server.SetEntryNumber(m_start.m_commandLine.m_strEntryNumber);
    m_server.SetUpdatePublicKey(s.m_strUpdatePublicKey);
    if (!m_server.Start()) {
        StartFailed();
        return;
    }
    SetOnline(TRUE);
}

void COrderDialerDlg::StopExchange()
{
    if (m_bAskStop &&
        AfxMessageBox(CString("Είστε βέβαιος για τον τερματισμό της επικοινωνίας;"),
                      MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    m_server.Stop();
    SetOnline(FALSE);
    const COrderDialerSettings& s = m_configPage.m_settings;
    if (!s.m_nConnectAdsl && m_pDialUp && m_pDialUp->FindConnection(s.m_strConnection, nullptr))
        m_pDialUp->HangUp(s.m_strConnection);
}

void COrderDialerDlg::OnStart()
{
    StartExchange();
}

void COrderDialerDlg::OnStop()
{
    StopExchange();
}

void COrderDialerDlg::OnUpdateStart(CCmdUI* ui)
{
    ui->Enable(!m_server.IsActive() && !m_bDialling);
}

void COrderDialerDlg::OnUpdateStop(CCmdUI* ui)
{
    ui->Enable(m_server.IsActive());
}

void COrderDialerDlg::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    if (!sysMenu && popup)
        UpdateMenuUI(popup, this);
}

LRESULT COrderDialerDlg::OnKickIdle(WPARAM, LPARAM)
{
    if (m_toolbar.GetSafeHwnd())
        m_toolbar.OnUpdateCmdUI(this, FALSE);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Event sink

void COrderDialerDlg::OnServerLog(const CString& text)
{
    m_tracePage.Log("%s", text);
}

void COrderDialerDlg::OnServerBytesSent(DWORD total)
{
    m_nBytesSent = total;
    const CString shown = FormatBytes(total);
    m_statisticsPage.SetValueText(CStatisticsPage::kRowSent, shown);
    SetPaneText(kPaneSent, CString(tv::Format("%s στάλθηκαν", shown)));
}

void COrderDialerDlg::OnServerBytesReceived(DWORD total)
{
    m_nBytesReceived = total;
    const CString shown = FormatBytes(total);
    m_statisticsPage.SetValueText(CStatisticsPage::kRowReceived, shown);
    SetPaneText(kPaneReceived, CString(tv::Format("%s ελήφθησαν", shown)));
}

void COrderDialerDlg::OnServerStatistic(int index, DWORD value)
{
    m_statisticsPage.SetCount(index, static_cast<int>(value));
}

void COrderDialerDlg::OnServerHistoryRecord(const CString& date, const CString& entryNumber, const CString& text)
{
    const CString file = HistoryFile();
    if (!CProtocolHandler::AppendHistoryRecord(file, date, entryNumber, text))
        AfxMessageBox(CString(tv::Format("Δεν βρέθηκε το αρχείο %s.", file)), MB_OK);
}

void COrderDialerDlg::OnServerFinished()
{
    PostMessage(WM_COMMAND, IDCANCEL, 0);
}

// ---------------------------------------------------------------------------------------------
// Close, system commands, about

void COrderDialerDlg::OnCancel()
{
    if (!m_bUnattended &&
        AfxMessageBox(CString("Είστε βέβαιος για την έξοδο από την εφαρμογή;"), MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    EndDialog(IDCANCEL);
}

void COrderDialerDlg::OnExit()
{
    OnCancel();
}

void COrderDialerDlg::OnAbout()
{
    CAboutDlg about(this);
    about.DoModal();
}

void COrderDialerDlg::OnDestroy()
{
    m_bAskStop = FALSE;
    StopExchange();
    m_bMinimized = FALSE;
    m_tray.RemoveIcon();
    m_tracePage.ShowQueuedLines(); // the last lines still reach the trace file
    CDialogResize::OnDestroy();
}

void COrderDialerDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    m_nEnergBtn1 = m_configPage.m_settings.m_nEnergBtn1;
    m_nEnergBtn2 = m_configPage.m_settings.m_nEnergBtn2;
    m_nEnergBtn3 = m_configPage.m_settings.m_nEnergBtn3;
    if ((id & 0xFFF0) == kSysAbout) {
        OnAbout();
        return;
    }
    const BOOL wasMinimized = m_bMinimized;
    if ((id & 0xFFF0) == SC_MINIMIZE)
        m_bMinimized = TRUE;
    else if ((id & 0xFFF0) == SC_RESTORE)
        m_bMinimized = FALSE;
    if (m_bMinimized == wasMinimized || !m_bTrayWanted) {
        CDialogResize::OnSysCommand(id, lParam);
        return;
    }
    if (m_bMinimized) {
        const CString tip(tv::Format("OrderDialer\n%s\n%s", CTVSocket::GetComputerNameA(), CTVSocket::GetCurrentIP()));
        m_tray.SetCommandTarget([](UINT command) {
            if (CWinApp* app = AfxGetApp())
                app->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr);
        });
        // Where the desktop has no notification area the window stays a normal minimised one.
        if (m_tray.Create(this, m_trayMessage, tip.GetString(), AfxLoadIcon(IDR_MAINFRAME), IDR_TRAY_MENU))
            ShowWindow(SW_HIDE);
        else
            CDialogResize::OnSysCommand(id, lParam);
        return;
    }
    const BOOL inTray = m_tray.Visible();
    m_tray.RemoveIcon();
    if (inTray)
        ShowWindow(SW_SHOW);
    CDialogResize::OnSysCommand(id, lParam);
}
