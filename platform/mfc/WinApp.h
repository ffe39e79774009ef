// CWinApp: the application object over QApplication.
//
//  1. There is at most one CWinApp; it registers itself when constructed (usually a global
//     object of the program) and AfxGetApp returns it. It is the CWinThread of the GUI thread.
//  2. AfxWinMain creates the QApplication when none exists, then runs InitInstance, Run (when
//     InitInstance succeeded and a window keeps the program alive) and ExitInstance.
//  3. Profile values live in an INI file (Windows-1253, CR LF, "[Section]" / "Key=Value" as
//     Windows writes them) named by m_pszProfileName, in the user's configuration folder
//     unless the name is an absolute path. Each write replaces the file atomically.
#pragma once

#include "platform/mfc/WinThread.h"

class CWnd;

// Framework commands the application object answers.
constexpr UINT ID_FILE_NEW = 0xE100;          // 57600
constexpr UINT ID_FILE_PAGE_SETUP = 0xE105;   // 57605
constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;  // 57606
constexpr UINT ID_APP_EXIT = 0xE141;          // 57665

// Asked of a window: the address of its DWORD help prompt context, 0 when it has none.
constexpr UINT WM_HELPPROMPTADDR = 0x0376;
// Help context of a prompt id: HID_BASE_PROMPT + id.
constexpr DWORD HID_BASE_PROMPT = 0x00030000;

// Common control classes (InitCommonControlsEx).
struct INITCOMMONCONTROLSEX {
    DWORD dwSize = 0;   // sizeof(INITCOMMONCONTROLSEX), 8
    DWORD dwICC = 0;
};
constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002;
constexpr DWORD ICC_BAR_CLASSES = 0x00000004;
constexpr DWORD ICC_TAB_CLASSES = 0x00000008;
constexpr DWORD ICC_UPDOWN_CLASS = 0x00000010;
constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
constexpr DWORD ICC_HOTKEY_CLASS = 0x00000040;
constexpr DWORD ICC_ANIMATE_CLASS = 0x00000080;
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
constexpr DWORD ICC_DATE_CLASSES = 0x00000100;
constexpr DWORD ICC_USEREX_CLASSES = 0x00000200;
constexpr DWORD ICC_COOL_CLASSES = 0x00000400;
constexpr DWORD ICC_INTERNET_CLASSES = 0x00000800;
constexpr DWORD ICC_PAGESCROLLER_CLASS = 0x00001000;
constexpr DWORD ICC_NATIVEFNTCTL_CLASS = 0x00002000;
constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;
constexpr DWORD ICC_LINK_CLASS = 0x00008000;
// Registers the control classes of the set (every class the window layer makes is always
// available); FALSE when the structure is null or its size is not 8 or no known class is asked.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
// The classes registered so far (ICC_ bits).
DWORD RegisteredCommonControls();

namespace tv {
// Gives a message box's help prompt context to `*context` while the box is shown (only when
// `promptId` is not 0) and puts the previous value back afterwards, unless another box has set
// its own meanwhile. Boxes are shown from several threads: every read and write of a context
// goes through one lock.
class PromptContextScope {
public:
    PromptContextScope(DWORD* context, DWORD promptContext, UINT promptId);
    ~PromptContextScope();
    PromptContextScope(const PromptContextScope&) = delete;
    PromptContextScope& operator=(const PromptContextScope&) = delete;

private:
    DWORD* m_context = nullptr;
    DWORD m_saved = 0;
    DWORD m_value = 0;
};
} // namespace tv

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)

public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = 1;
    HINSTANCE m_hInstance = nullptr;
    // The help context of the prompt being shown (used when the owner window has none).
    DWORD m_dwPromptContext = 0;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // The GUI thread's loop (QApplication's), until WM_QUIT or the last window closed;
    // returns ExitInstance's result.
    int Run() override;
    // Shows a message box for AfxMessageBox: applies the program's caption (m_pszAppName)
    // and returns the chosen button id. Overridable; the base goes through the responder.
    virtual int DoMessageBox(LPCTSTR prompt, UINT type, UINT promptId);
    BOOL OnIdle(LONG count) override;

    // Profile: string and int values by section and entry. Get returns the default when the
    // entry is absent (an int that does not parse gives 0, as GetPrivateProfileInt).
    CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
    UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
    // The INI file used by the profile functions.
    CString GetProfilePath() const;
    // Sets the registry key name (kept for the profile path's folder name).
    void SetRegistryKey(LPCTSTR key);

    // Sets m_lpCmdLine from the program's arguments: those after the program name, each as it
    // came, joined by one blank (no quotes added).
    void SetCommandLine(int argc, char** argv);

private:
    CString m_appName;
    CString m_profileName;
    CString m_exeName;
    CString m_cmdLine;
    CString m_registryKey;
    std::vector<char16_t> m_cmdLineBuffer;
};

// The feature-pack application base. It adds the resource smart-update flag, which tells the
// docking and toolbar state not to be restored over changed resources; nothing here restores
// such state, so the flag is only kept.
class CWinAppEx : public CWinApp {
    DECLARE_DYNAMIC(CWinAppEx)

public:
    explicit CWinAppEx(BOOL resourceSmartUpdate = FALSE);
    ~CWinAppEx() override;

    BOOL m_bResourceSmartUpdate = FALSE;
};

// The application object, null when none exists.
CWinApp* AfxGetApp();
// The application's (or the current thread's) main window, null when none.
CWnd* AfxGetMainWnd();
// The program's module handle (the program's resource module).
HINSTANCE AfxGetInstanceHandle();
LPCTSTR AfxGetAppName();
// Runs the application object: QApplication (made when missing), InitInstance, Run,
// ExitInstance. The exit code; -1 without an application object or a display (stderr says).
int AfxWinMain(int argc, char** argv);
