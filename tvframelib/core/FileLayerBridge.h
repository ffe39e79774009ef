// The platform services that the core file utilities (CIniFile, CZipFiles, CFileOperation,
// CGeneric, CGenericWrapper) reach for, gathered in one place:
//   - turning a path as the system writes it ("C:\Data\x.ini", or a native one) into a native
//     path whose existing components are found without regard to case (the path layer);
//   - replacing a file atomically (the path layer's atomic replace).
//
// Invariants:
//  1. NativePath never creates anything; a component that does not exist is kept as given.
//  2. WriteFileAtomic leaves either the old file or the whole new one, never a mix.
#pragma once

#include "platform/mfc/String.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace tv::corefs {

// Native form of `path` through the path layer; empty for an empty or refused path.
QString NativePath(const CString& path);

// Writes `bytes` to the native path through a temporary file in the same folder (flush, fsync,
// rename, fsync of the folder). Returns false (and leaves the old file untouched) on any
// failure, a read-only target included; `error` then names the file and the cause.
bool WriteFileAtomic(const QString& nativePath, const QByteArray& bytes, QString* error = nullptr);

} // namespace tv::corefs
