// The path layer: every file name the system uses goes through here before it reaches the disk.
//
// It takes Windows paths ("C:\Data\Orders.txt", "..\x.txt", "\Temp", "LPT1:") and native ones
// ("/srv/data/x.txt") and gives the native path to open:
//  1. A drive letter maps to a folder: the one set by SetDriveRoot, else the environment variable
//     TV_DRIVE_<LETTER> (TV_DRIVE_C=/srv/pharmacy), else <data root>/drives/<letter>. The
//     default folder of C is created on first use (the system drive always exists); another
//     drive is present once its folder exists. Drive Z is "/" by default, so every native path
//     also has a Windows form.
//  2. Backslashes and slashes both separate; "." and ".." are resolved by name, and ".." never
//     climbs above a drive's root; repeated and trailing separators are dropped; trailing dots
//     and blanks of a component are dropped as Windows does.
//  3. Every component that exists is found without regard to case, folding as a Greek Windows
//     upper-cases (ά = Ά, ς = σ = Σ); an exact spelling wins over a folded one. A component that
//     does not exist keeps the spelling given, so a new file is created as named.
//  4. A bare device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with or without ":", also as
//     "\\.\COM1") names a port: its target is the one set by SetPortTarget, else TV_PORT_<NAME>
//     (TV_PORT_LPT1=/dev/usb/lp0), else the file <data root>/ports/<NAME>; a serial port (COMn)
//     has no such file: without a setting it is refused with ERROR_FILE_NOT_FOUND, as Windows
//     refuses a port the machine lacks. NUL discards.
//  5. UNC paths ("\\server\share\...") are refused with ERROR_BAD_NETPATH; names with characters
//     Windows forbids (< > " | ? * : and control characters) with ERROR_INVALID_NAME.
//  6. WindowsPath is the reverse: the native path under the longest matching drive root, written
//     "X:\dir\file". The mapping tables are process-wide and thread-safe.
#pragma once

#include "platform/win32/WinTypes.h"

#include <QtCore/QString>

namespace tv {

struct ResolvedPath {
    QString native;         // absolute native path (existing components spelt as on disk)
    DWORD error = 0;        // 0, or ERROR_INVALID_NAME, ERROR_BAD_NETPATH, ERROR_INVALID_DRIVE,
                            // ERROR_FILE_NOT_FOUND (a port without a target)
    QString port;           // "LPT1", "COM2", ... when the path names a port; empty otherwise
    bool discard = false;   // NUL: writes vanish, reads give end of file
    bool ok() const { return error == 0; }
};

// Resolves a Windows or native path (relative ones against the current folder). On a bad path
// `error` is set and `native` is empty; an empty path gives ERROR_PATH_NOT_FOUND.
ResolvedPath ResolvePath(const QString& path);
// The native path, or an empty string with the last error set when the path is refused.
QString NativePath(const QString& path);
// The Windows form of a path for display and for code that splits at "\" ("C:\Data\x.txt").
// A native path under no drive root comes back unchanged; a port as its device name ("COM2:").
// Empty for a refused path.
QString WindowsPath(const QString& path);
// The Windows code for a path that could not be opened because something is missing:
// ERROR_PATH_NOT_FOUND when its folder is missing, ERROR_FILE_NOT_FOUND otherwise.
DWORD NotFoundError(const QString& nativePath);

// The folder under which default drive and port folders live: $XDG_DATA_HOME/tvsuite (or
// ~/.local/share/tvsuite). SetDataRoot changes it (tests); an empty folder restores the default.
QString DataRoot();
void SetDataRoot(const QString& nativeFolder);
// Drive roots. A letter outside A-Z is ignored (DriveRoot returns empty). An empty folder
// removes the override, so the environment or the default applies again.
void SetDriveRoot(QChar letter, const QString& nativeFolder);
QString DriveRoot(QChar letter);
// Port targets by device name ("LPT1", "com2:", "PRN" = LPT1, "AUX" = COM1). An empty target
// removes the override. PortTarget returns empty for a name that is no device and for a serial
// port without a target (invariant 4).
void SetPortTarget(const QString& port, const QString& nativeTarget);
QString PortTarget(const QString& port);
// TRUE when a port's target was set (SetPortTarget or TV_PORT_<NAME>) rather than defaulted.
bool IsPortMapped(const QString& port);
// The canonical device name ("LPT1") of a bare device name or "\\.\" form; empty otherwise.
QString PortName(const QString& path);
// Forgets every override set by the functions above (tests).
void ResetPathOverrides();

// The running program: its file and folder in Windows form (folder without trailing "\").
// SetProgramFile (a native or Windows path) replaces it for tests; empty restores the real one.
QString ProgramFile();
QString ProgramFolder();
void SetProgramFile(const QString& path);
// The temporary folder (native); SetTempFolder replaces it, empty restores $TMPDIR or /tmp.
QString TempFolder();
void SetTempFolder(const QString& nativeFolder);

// A bare file name of safe characters, for a name that comes from outside (a device's reply,
// a name the user types): letters of any script, digits, blanks, '.', '-' and '_'; it begins
// with a letter, digit or '_', does not end with a blank or '.', is at most 200 bytes in UTF-8
// and is no device name ("CON", "com1.txt"). Such a name stays in the folder it is put in,
// on Windows as here, and is one word to every program once quoted for its blanks.
bool IsSafeFileName(const QString& name);

// The case folding of paths and wildcard matching (a Greek Windows' upper case).
QString FoldCase(const QString& text);
bool SameNameNoCase(const QString& a, const QString& b);
// Windows wildcard match of a file name: "*" any run, "?" one character, case-insensitive;
// "*.*" matches every name (also names without a dot), "*." names without an extension.
bool WildcardMatch(const QString& pattern, const QString& name);

} // namespace tv
