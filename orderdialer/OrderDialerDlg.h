// COrderDialerDlg: the program's main window: the page selector and its four pages (trace,
// settings, statistics, history), the caption bar, menu, toolbar and status bar, the mode
// menu, the line to the supplier (ADSL, or a dial-up entry), the connection engine and its
// event sink, and the notification-area icon.
//
// Invariants:
//  1. An exchange uses the settings page's saved settings (m_configPage.m_settings) and the
//     dialog's own copies of the three "ENERG_BTN" flags (refreshed at every system command).
//  2. The line is prepared on the user-interface thread without blocking it: the dial-up state
//     is polled every 100 ms while the window's messages go on, for at most kDialLimitMs.
//  3. An exchange that cannot start (no line, no engine) rewrites the error file; an
//     unattended run then closes by itself, as it does when its connection ends.
//  4. The sink's log and history operations may run on the connection thread: the log only
//     queues (CTracePage::LogText), the history record only appends to its file.
//
// States of an exchange: idle -> (StartExchange) preparing the line -> (CSocketServer::Start)
// running -> (engine's end) finished, still running for Start -> (StopExchange) idle.
#pragma once

#include "orderdialer/ConfigurationPage.h"
#include "orderdialer/DialUp.h"
#include "orderdialer/DialogResize.h"
#include "orderdialer/InfoPages.h"
#include "orderdialer/OrderDialerApp.h"
#include "orderdialer/SocketServer.h"
#include "orderdialer/TracePage.h"

#include "platform/kits/SystemTray.h"
#include "platform/mfc/Bars.h"

#include <memory>

class COrderDialerDlg : public CDialogResize, public CSocketServerEventSink, public COrderDialerMainDialog {
public:
    enum { IDD = IDD_ORDERDIALER_DIALOG };
    // The page selector's items.
    enum { kPageTrace = 0, kPageSettings = 1, kPageStatistics = 2, kPageHistory = 3 };
    // How long a dial may take before it counts as failed.
    static constexpr DWORD kDialLimitMs = 120000;
    DWORD m_dwDialLimitMs = kDialLimitMs;
    // Status bar panes.
    static constexpr UINT kPaneReceived = 61212;
    static constexpr UINT kPaneState1 = 61213;
    static constexpr UINT kPaneState2 = 61214;
    static constexpr UINT kPaneSent = 61216;
    // The system menu's about item.
    static constexpr UINT kSysAbout = 16;

    COrderDialerDlg();
    ~COrderDialerDlg() override;
    const AfxResizeMap* GetDlgResizeMap() const override;

    // COrderDialerMainDialog
    void SetStart(const COrderDialerStart& start) override;
    CWnd* Window() override { return this; }
    INT_PTR DoModal() override { return CDialogResize::DoModal(); }

    // CSocketServerEventSink
    void OnServerLog(const CString& text) override;
    void OnServerBytesSent(DWORD total) override;
    void OnServerBytesReceived(DWORD total) override;
    void OnServerStatistic(int index, DWORD value) override;
    void OnServerHistoryRecord(const CString& date, const CString& entryNumber, const CString& text) override;
    void OnServerFinished() override;

    // "n Bytes" up to 1024, else "n KB" rounded up; digits grouped by three with ",".
    static CString FormatBytes(DWORD value);
    // The history file beside the program.
    CString HistoryFile() const;

    void StartExchange();
    void StopExchange();
    void ShowPage(int page);
    int CurrentPage() const { return m_nPage; }
    int Choice() const { return m_nChoice; }
    CString ChoiceText() const { return m_strChoiceText; }
    BOOL Unattended() const { return m_bUnattended; }

    CTracePage m_tracePage;
    CConfigurationPage m_configPage;
    CStatisticsPage m_statisticsPage;
    CHistoryPage m_historyPage;
    CInfobarCtrl m_infobar;
    CListCtrl m_selector;
    CToolBar m_toolbar;
    CStatusBar m_statusBar;
    CSocketServer m_server;
    CSystemTray m_tray;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    LRESULT OnKickIdle(WPARAM, LPARAM);
    void OnModeMenu();
    void OnStart();
    void OnStop();
    void OnExit();
    void OnAbout();
    void OnViewPage(UINT id);
    void OnUpdateStart(CCmdUI* ui);
    void OnUpdateStop(CCmdUI* ui);
    void OnUpdateViewPage(CCmdUI* ui);
    void OnSelectorChanged(NMHDR*, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void CreateBars();
    void CreatePages();
    void FillSelector();
    void PlacePages();
    BOOL PrepareLine();
    BOOL DialEntry();
    void SetOnline(BOOL online);
    void StartFailed();
    BOOL RunModeMenu();
    void SetPaneText(UINT pane, const CString& text);

    COrderDialerStart m_start;
    int m_nEnergBtn1 = 0, m_nEnergBtn2 = 0, m_nEnergBtn3 = 0;
    BOOL m_bUnattended = FALSE;
    int m_nChoice = -1;
    CString m_strChoiceText;
    std::unique_ptr<CRasDialUp> m_pDialUp;
    CString m_strLocalIp;
    CString m_strServerIp;
    DWORD m_nBytesSent = 0;
    DWORD m_nBytesReceived = 0;
    BOOL m_bAskStop = TRUE;
    BOOL m_bMinimized = FALSE;
    BOOL m_bTrayWanted = TRUE;
    BOOL m_bInitialized = FALSE;
    BOOL m_bDialling = FALSE;
    BOOL m_bSwitching = FALSE;
    int m_nPage = kPageTrace;
    UINT m_trayMessage = 0;
    std::unique_ptr<CImageList> m_selectorImages;
};
