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

    // Sets m_lpCmdLine from the program's arguments (after the program name, joined by blanks,
    // arguments with blanks quoted).
    void SetCommandLine(int argc, char** argv);

private:
    CString m_appName;
    CString m_profileName;
    CString m_exeName;
    CString m_cmdLine;
    CString m_registryKey;
    std::vector<char16_t> m_cmdLineBuffer;
};

// The application object, null when none exists.
CWinApp* AfxGetApp();
// The application's (or the current thread's) main window, null when none.
CWnd* AfxGetMainWnd();
// The program's module handle (the program's resource module).
HINSTANCE AfxGetInstanceHandle();
LPCTSTR AfxGetAppName();
// Runs the application object: QApplication (made when missing), InitInstance, Run,
// ExitInstance. The exit code of the program; -1 when there is no application object.
int AfxWinMain(int argc, char** argv);
