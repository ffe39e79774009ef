// The platform services that the core file utilities (CIniFile, CZipFiles, CFileOperation,
// CGeneric, CGenericWrapper) reach for, gathered in one place:
//   - turning a path as the system writes it ("C:\Data\x.ini", or a native one) into a native
//     path whose existing components are found without regard to case (the path layer);
//   - replacing a file atomically (the path layer's atomic replace);
//   - showing a message box, answerable by tests.
//
// TO BE SWITCHED: the message box is an interim one; when the framework's message boxes
// (AfxMessageBox with its test responder) are in, ShowMessageBox forwards to them.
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

// Native form of `path` through the path layer; empty for an empty or refused path.
QString NativePath(const CString& path);

// Writes `bytes` to the native path through a temporary file in the same folder (flush, fsync,
// rename, fsync of the folder). Returns false (and leaves the old file untouched) on any
// failure, a read-only target included; `error` then names the file and the cause.
bool WriteFileAtomic(const QString& nativePath, const QByteArray& bytes, QString* error = nullptr);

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
