// Path and atomic-write services of the core file utilities; see the header.
#include "tvframelib/core/FileLayerBridge.h"

#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"


namespace tv::corefs {

QString NativePath(const CString& path) { return path.IsEmpty() ? QString() : tv::NativePath(path.qt()); }

bool WriteFileAtomic(const QString& nativePath, const QByteArray& bytes, QString* error)
{
    return tv::AtomicWriteFile(nativePath, bytes, error);
}

} // namespace tv::corefs
