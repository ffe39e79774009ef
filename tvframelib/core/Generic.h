// CGeneric: stateless shell and file utilities for the applications built on the library:
// starting programs and documents, the computer name, temporary and program folders, folder and
// file choosers, Start-menu shortcuts, folder paths, waiting while events are served, and
// listing the files of a folder.
//
// On this desktop:
//  1. Programs and documents are started without a shell: an executable file runs directly with
//     its parameters split into an argument list; anything else (documents, folders, URLs) goes to
//     the desktop's opener, xdg-open, as one argument.
//  2. A Start-menu shortcut is a freedesktop .desktop file (Type=Application) in the special
//     folder's group folder, named after the shortcut with ".desktop" in place of ".lnk".
//  3. The folder and file choosers are Qt dialogs; tests replace them and the program starter
//     through the hooks in tv::generic, so no test opens a window or starts a program.
#pragma once

#include "platform/mfc/Collections.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/String.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <vector>

// The shell's special-folder lookup: fills `path` (MAX_PATH bytes, UTF-8) with the folder of
// `csidl` for the current user; S_OK, or E_FAIL for a folder it does not know or a path too long.
using PFN_SHGetFolderPathA = HRESULT (*)(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path);

constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PROGRAMS = 0x0002;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_STARTUP = 0x0007;
constexpr int CSIDL_STARTMENU = 0x000b;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_FONTS = 0x0014;
constexpr int CSIDL_APPDATA = 0x001a;
constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
constexpr int CSIDL_FLAG_CREATE = 0x8000;

class CGeneric {
public:
    CGeneric() = default;
    CGeneric(const CGeneric&) = default;
    virtual ~CGeneric() = default;

    // Starts "mdac_typ.exe" from `folder` ("" = the program alone) with `params`; TRUE when started.
    static BOOL RunMDACTyp(CString folder, CString params);
    // The computer's name as Windows gives it (first label of the host name, upper case, at most
    // 15 characters); empty when it cannot be had.
    static CString GetMyComputerName();
    // TMP, else TEMP; empty when neither is set (or the value has 1024 characters or more).
    static CString GetTmpPath();
    // The running program's folder in Windows form, ending with "\\".
    static void GetAppDir(CString& result);
    // The folder chooser with `title`; the chosen folder, empty when cancelled.
    static CString BrowseForFolder(HWND owner, LPCTSTR title, UINT flags);
    // The special-folder lookup (never null here).
    static PFN_SHGetFolderPathA GetFuncPtr_SHGetFolderPathA();
    // Writes the shortcut "<special folder>/<group>/<name>.desktop" starting `target` in
    // `workingFolder` (the group folder is created when missing). S_OK, or a failure HRESULT
    // when the folder is unknown or the file cannot be written.
    static long CreateMenuShortcut(LPCTSTR target, LPCTSTR workingFolder, LPCTSTR name, LPCTSTR group,
                                   UINT folderId);
    // Deletes the shortcut of CreateMenuShortcut in the Programs folder; nothing when missing.
    static void RemoveMenuShortcut(LPCTSTR name, LPCTSTR group);
    // The program a shortcut starts; empty when the file is missing or no application shortcut.
    static CString GetShortcutTarget(LPCTSTR shortcutFile);
    // Creates every folder of the path in turn; TRUE only when the last one (the whole path) was
    // created now, FALSE when it existed already or could not be created.
    static BOOL MakeSureDirectoryPathExists(LPCTSTR path);
    // The open (or save) file chooser; the chosen path, always with `defaultExt` (given without
    // its dot) as its extension; empty when cancelled.
    static CString GenFileOpen(BOOL open, CString defaultExt, CString fileName, CString filter);
    // TRUE when a top-level window of this program has exactly this title.
    static BOOL IsShellExec(CString windowTitle);
    // Starts a program or opens a document (see 1. above), the wait cursor shown meanwhile;
    // TRUE when started. The integer argument is not used.
    static BOOL ExecProgram(CString file, CString params, int unused = 0);
    // Waits for the handle while the thread's events are served: TRUE when it is signalled (or the
    // wait fails, an invalid handle included), FALSE when `milliseconds` pass without it or any
    // event (each event served starts the full time again). A negative time waits without limit.
    static BOOL WaitWithMessageLoop(HANDLE handle, int milliseconds);
    // Serves every event waiting in the calling thread's queue.
    static void DoEvents();
    // Sizes every column to the larger of its contents and its contents with the header, at
    // least 10 pixels, with redrawing off meanwhile; nothing for a null list.
    static void AutoSizeColumns(CListCtrl* list);
    // Appends the upper-cased paths of the files (not folders) of `folder`, each without the first
    // base-length characters; nothing for a folder name of 260 characters or more.
    static void GetDirList(CStringList& list, CString folder, CString base);
};

namespace tv::generic {

// Test hooks (an empty function restores the real behaviour).
// Starts `program` with `args`, detached; returns whether it started.
using Launcher = std::function<bool(const QString& program, const QStringList& args)>;
void SetLauncher(Launcher launcher);
// The folder chooser: the chosen native folder, or empty.
using FolderChooser = std::function<QString(const QString& title, UINT flags)>;
void SetFolderChooser(FolderChooser chooser);
// The file chooser: the chosen native path, or empty. `filters` are Qt name filters.
using FileChooser = std::function<QString(bool open, const QString& defaultExt, const QString& fileName,
                                          const QStringList& filters)>;
void SetFileChooser(FileChooser chooser);

// MFC's filter text ("Text (*.txt)|*.txt|All (*.*)|*.*||") as Qt name filters.
QStringList QtNameFilters(const CString& mfcFilter);

} // namespace tv::generic
