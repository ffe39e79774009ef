// COrderDialerApp: the application object of OrderDialer. It finds the settings file beside
// the program, reads it, splits the "~" command line and runs the main dialog modally; every
// message box of the program passes through its DoMessageBox (the program's name as caption,
// the exclamation icon rule, Greek button texts).
//
// Invariants:
//  1. InitInstance always returns FALSE: the program ends when the main dialog has closed, or
//     at once when sockets cannot be used or the settings file cannot be read (a box says so
//     and nothing is written).
//  2. The main dialog is reached only through COrderDialerMainDialog, made by the factory set
//     with SetMainDialogFactory; without one the start ends after reading the settings.
//  3. The commands of the notification-area icon's menu go on to the main window; while there
//     is none they do nothing.
#pragma once

#include "orderdialer/OrderDialerIds.h"
#include "orderdialer/OrderDialerSettings.h"

#include "platform/mfc/Dialog.h"
#include "tvframelib/data/TVWinApp.h"

#include <functional>
#include <memory>

// What the application object hands the main dialog before running it.
struct COrderDialerStart {
    CString m_strIniPath;                  // the settings file
    COrderDialerSettings m_settings;       // the fifteen values read from it
    COrderDialerCommandLine m_commandLine; // mode, unattended, entry number, ... of the "~" line
};

// The main dialog as the application object sees it.
class COrderDialerMainDialog {
public:
    virtual ~COrderDialerMainDialog() = default;
    // The start values, before the dialog runs.
    virtual void SetStart(const COrderDialerStart& start) = 0;
    // The dialog's window object, made the application's main window while it runs.
    virtual CWnd* Window() = 0;
    // Runs the dialog modally; its end code.
    virtual INT_PTR DoModal() = 0;
};

using OrderDialerMainDialogFactory = std::function<std::unique_ptr<COrderDialerMainDialog>()>;

class COrderDialerApp : public CTVWinApp {
public:
    COrderDialerApp();
    ~COrderDialerApp() override;

    CString m_strIniPath;      // the settings file's full path (set by InitInstance)
    CString m_strEntryNumber;  // the calling application's entry number (command line token 3)

    // The start; FALSE in every case (invariant 1).
    BOOL InitInstance() override;
    // Shows the box with the program's name as caption, the exclamation icon on OK, OK-Cancel,
    // Yes-No-Cancel and Yes-No boxes that name no icon, and the Greek button texts; the button
    // pressed.
    int DoMessageBox(LPCTSTR prompt, UINT type, UINT helpPromptId) override;

    // The main dialog's maker (empty: none yet).
    static void SetMainDialogFactory(OrderDialerMainDialogFactory factory);
    // The style a box gets from its requested style (the icon rule).
    static UINT BoxStyle(UINT type);
    // The caption of the program's boxes: the program file's name without its extension.
    static CString BoxCaption();

    // Commands of the notification-area icon's menu, forwarded to the main window.
    void OnAppRestore();
    void OnExchangeStart();
    void OnExchangeStop();
    void OnAppAbout();
    void OnAppClose();

    DECLARE_MESSAGE_MAP()

private:
    CString m_title; // BoxCaption(), kept for m_pszAppName
};

// The about box: the program icon, its version and release date, and "OK".
class CAboutDlg : public CDialog {
public:
    enum { IDD = IDD_ABOUTBOX };
    explicit CAboutDlg(CWnd* parent = nullptr);
};
