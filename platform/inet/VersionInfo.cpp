// Reading the fixed file-version block from a program file.
#include "platform/inet/VersionInfo.h"

#include "platform/win32/Error.h"
#include "platform/win32/Path.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <cstring>

namespace {

// Finds the block in the file's bytes: 4-byte aligned signature followed by the structure
// version. Empty when there is none.
QByteArray FindBlock(const QString& fileName, DWORD* error)
{
    const QString native = tv::NativePath(fileName);
    QFile file(native);
    if (native.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        *error = ERROR_FILE_NOT_FOUND;
        return {};
    }
    const QByteArray bytes = file.readAll();
    const qsizetype size = static_cast<qsizetype>(sizeof(VS_FIXEDFILEINFO));
    for (qsizetype at = 0; at + size <= bytes.size(); at += 4) {
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
        if (qFromLittleEndian<quint32>(p) == VS_FFI_SIGNATURE &&
            qFromLittleEndian<quint32>(p + 4) == VS_FFI_STRUCVERSION)
            return bytes.mid(at, size);
    }
    *error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return {};
}

} // namespace

DWORD GetFileVersionInfoSize(LPCTSTR fileName, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    DWORD error = 0;
    if (!fileName || FindBlock(QString::fromUtf16(fileName), &error).isEmpty()) {
        SetLastError(fileName ? error : ERROR_INVALID_PARAMETER);
        return 0;
    }
    return sizeof(VS_FIXEDFILEINFO);
}

BOOL GetFileVersionInfo(LPCTSTR fileName, DWORD, DWORD length, LPVOID data)
{
    DWORD error = 0;
    const QByteArray block = fileName ? FindBlock(QString::fromUtf16(fileName), &error) : QByteArray();
    if (block.isEmpty()) {
        SetLastError(fileName ? error : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!data || length < sizeof(VS_FIXEDFILEINFO)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block.constData(), sizeof(VS_FIXEDFILEINFO));
    return TRUE;
}

BOOL VerQueryValue(LPCVOID data, LPCTSTR subBlock, LPVOID* buffer, UINT* length)
{
    if (!data || !subBlock || !buffer || QString::fromUtf16(subBlock) != QLatin1String("\\"))
        return FALSE;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(data);
    if (info->dwSignature != VS_FFI_SIGNATURE)
        return FALSE;
    *buffer = const_cast<LPVOID>(data);
    if (length)
        *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}

namespace tv {

QByteArray FixedFileInfoBytes(WORD major, WORD minor, WORD build, WORD revision)
{
    VS_FIXEDFILEINFO info{};
    info.dwSignature = VS_FFI_SIGNATURE;
    info.dwStrucVersion = VS_FFI_STRUCVERSION;
    info.dwFileVersionMS = (DWORD(major) << 16) | minor;
    info.dwFileVersionLS = (DWORD(build) << 16) | revision;
    info.dwProductVersionMS = info.dwFileVersionMS;
    info.dwProductVersionLS = info.dwFileVersionLS;
    return QByteArray(reinterpret_cast<const char*>(&info), sizeof info);
}

} // namespace tv
