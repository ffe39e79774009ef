// The few platform services that the core file utilities (CIniFile, CZipFiles, CFileOperation,
// CGeneric, CGenericWrapper) reach for, gathered in one place:
//   - turning a path as the system writes it ("C:\Data\x.ini", or a native one) into a native
//     path whose existing components are found without regard to case;
//   - replacing a file atomically;
//   - showing a message box, answerable by tests.
//
// TO BE SWITCHED: these are interim implementations, kept small on purpose. When the platform's
// path layer (platform/win32/Path.h, FileSystem.h) and its message boxes (AfxMessageBox with its
// test responder) are in, each function here forwards to them and the local versions go.
//
// Invariants:
//  1. NativePath never creates anything; a component that does not exist is kept as given.
//  2. WriteFileAtomic leaves either the old file or the whole new one, never a mix.
//  3. ShowMessageBox never blocks a test: with a responder installed, the responder answers.
#pragma once

#include "platform/mfc/String.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <functional>

namespace tv::corefs {

// Native form of `path`: backslashes become slashes, a drive letter maps to its folder
// (TV_DRIVE_<X> or a folder per drive under the user's data folder), and every existing
// component is matched without regard to case. An empty path stays empty.
QString NativePath(const CString& path);

// Writes `bytes` to the native path through a temporary file in the same folder (flush, fsync,
// rename, fsync of the folder). The permissions of a file it replaces are kept. Returns false
// (and leaves the old file untouched) on any failure; `error` then names the failing step.
bool WriteFileAtomic(const QString& nativePath, const QByteArray& bytes, QString* error = nullptr);

// Windows error codes the file utilities report, and their conversion from errno.
constexpr DWORD kErrorFileNotFound = 2;
constexpr DWORD kErrorPathNotFound = 3;
constexpr DWORD kErrorAccessDenied = 5;
constexpr DWORD kErrorNotSameDevice = 17;
constexpr DWORD kErrorSharingViolation = 32;
constexpr DWORD kErrorFileExists = 80;
constexpr DWORD kErrorDiskFull = 112;
constexpr DWORD kErrorDirNotEmpty = 145;
constexpr DWORD kErrorAlreadyExists = 183;
DWORD ErrorFromErrno(int err);
// The system's text for a code, ending in CR LF as FormatMessage gives it; empty when unknown.
CString SystemMessage(DWORD code);

// Message-box styles and answers with their Windows values.
constexpr UINT kMbOk = 0x0;
constexpr UINT kMbYesNoCancel = 0x3;
constexpr UINT kMbIconError = 0x10;
constexpr UINT kMbIconQuestion = 0x20;
constexpr UINT kMbIconWarning = 0x30;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Shows a box with `text`, `caption` (empty: the application's name) and `style`; returns the
// button chosen. With a responder installed the responder answers instead of a window.
int ShowMessageBox(const CString& text, const CString& caption, UINT style);

using BoxResponder = std::function<int(const CString& text, const CString& caption, UINT style)>;
// Installs a responder (an empty function removes it).
void SetBoxResponder(BoxResponder responder);

} // namespace tv::corefs
