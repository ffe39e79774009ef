// The application object: start, message boxes, the icon menu's commands, the about box.
#include "orderdialer/OrderDialerApp.h"

#include "platform/mfc/Hooks.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/Socket.h"
#include "platform/win32/System.h"

#include <cstdio>

namespace {

OrderDialerMainDialogFactory& MainDialogFactory()
{
    static OrderDialerMainDialogFactory factory;
    return factory;
}

// The main window, null when there is none.
CWnd* MainWindow()
{
    CWinApp* app = AfxGetApp();
    return app && app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd() ? app->m_pMainWnd : nullptr;
}

// The kinds of box that get the exclamation icon when they name none.
bool TakesExclamation(UINT type)
{
    const UINT kind = type & MB_TYPEMASK;
    return kind == MB_OK || kind == MB_OKCANCEL || kind == MB_YESNOCANCEL || kind == MB_YESNO;
}

// A start that ends before any window says why on stderr too, so that a run without a
// screen (a scheduled job) does not end silently; the box follows.
void ReportStartFailure(const CString& text)
{
    std::fprintf(stderr, "%s: %s\n", COrderDialerApp::BoxCaption().qt().toUtf8().constData(),
                 text.qt().toUtf8().constData());
    std::fflush(stderr);
}

// Sends the message on to the main window; nothing while there is none.
void ToMainWindow(UINT message, WPARAM wParam)
{
    if (CWnd* main = MainWindow())
        main->SendMessage(message, wParam, 0);
}

} // namespace

BEGIN_MESSAGE_MAP(COrderDialerApp, CTVWinApp)
    ON_COMMAND(ID_APP_RESTORE, OnAppRestore)
    ON_COMMAND(ID_EXCHANGE_START, OnExchangeStart)
    ON_COMMAND(ID_EXCHANGE_STOP, OnExchangeStop)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_APP_CLOSE, OnAppClose)
END_MESSAGE_MAP()

COrderDialerApp::COrderDialerApp() = default;

COrderDialerApp::~COrderDialerApp() = default;

void COrderDialerApp::SetMainDialogFactory(OrderDialerMainDialogFactory factory)
{
    MainDialogFactory() = std::move(factory);
}

// ---------------------------------------------------------------------------------------------
// Start

BOOL COrderDialerApp::InitInstance()
{
    if (!AfxSocketInit()) {
        CString text;
        text.LoadString(IDP_SOCKETS_INIT_FAILED);
        ReportStartFailure(text);
        AfxMessageBox(IDP_SOCKETS_INIT_FAILED);
        return FALSE;
    }
    // The framework's own start (common controls) is the library base's; the program adds no
    // control containers or user-interface managers of its own.
    m_title = BoxCaption();
    m_pszAppName = m_title.GetString();

    m_strIniPath = COrderDialerPaths::IniPath(COrderDialerPaths::RunningProgramFile());
    COrderDialerStart start;
    start.m_strIniPath = m_strIniPath;
    if (!start.m_settings.Read(m_strIniPath)) {
        const CString text = tv::Format("ΔΕΝ βρέθηκε το αρχείο εκκίνησης (%s)", m_strIniPath);
        ReportStartFailure(text);
        AfxMessageBox(text, MB_ICONERROR);
        return FALSE;
    }
    start.m_commandLine = COrderDialerCommandLine::Parse(CString(m_lpCmdLine ? m_lpCmdLine : u""));
    m_strEntryNumber = start.m_commandLine.m_strEntryNumber;

    const OrderDialerMainDialogFactory& factory = MainDialogFactory();
    std::unique_ptr<COrderDialerMainDialog> dialog = factory ? factory() : nullptr;
    if (!dialog)
        return FALSE;
    dialog->SetStart(start);
    m_pMainWnd = dialog->Window();
    dialog->DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Message boxes

UINT COrderDialerApp::BoxStyle(UINT type)
{
    if (!(type & MB_ICONMASK) && TakesExclamation(type))
        type |= MB_ICONEXCLAMATION;
    return type;
}

CString COrderDialerApp::BoxCaption()
{
    return COrderDialerPaths::ProgramName(COrderDialerPaths::RunningProgramFile());
}

int COrderDialerApp::DoMessageBox(LPCTSTR prompt, UINT type, UINT helpPromptId)
{
    // The layer's box is modal to the whole program, so modeless windows need no disabling;
    // the owner is the active top-level window, else the main window.
    CWnd* owner = CWnd::GetActiveWindow();
    if (!owner)
        owner = MainWindow();
    const tv::PromptContextScope promptContext(&m_dwPromptContext, HID_BASE_PROMPT + helpPromptId, helpPromptId);

    // The library's hook gives the box's buttons their Greek texts when it is activated.
    HHOOK hook = SetWindowsHookEx(WH_CBT, &CTVWinApp::CBTProc, nullptr, GetCurrentThreadId());
    const int result = tv::ShowMessageBox(owner ? owner->GetSafeHwnd() : nullptr, CString(prompt ? prompt : u""),
                                          BoxCaption(), BoxStyle(type));
    if (hook)
        UnhookWindowsHookEx(hook); // a box that was never activated must not rename the next one
    return result;
}

// ---------------------------------------------------------------------------------------------
// Commands of the notification-area icon

void COrderDialerApp::OnAppRestore() { ToMainWindow(WM_SYSCOMMAND, SC_RESTORE); }
void COrderDialerApp::OnExchangeStart() { ToMainWindow(WM_COMMAND, ID_EXCHANGE_START); }
void COrderDialerApp::OnExchangeStop() { ToMainWindow(WM_COMMAND, ID_EXCHANGE_STOP); }
void COrderDialerApp::OnAppAbout() { ToMainWindow(WM_COMMAND, ID_APP_ABOUT); }
void COrderDialerApp::OnAppClose() { ToMainWindow(WM_COMMAND, IDCANCEL); }

// ---------------------------------------------------------------------------------------------
// About box

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD, parent) {}
