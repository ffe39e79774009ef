// CGenData: file and text utilities that need no database.
#include "tvframelib/data/GenData.h"

#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Path.h"
#include "platform/win32/System.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {
constexpr char kCtrlZ = 26;

// The bytes of a file read in the C runtime's text mode: CR LF becomes LF, Ctrl-Z ends the text.
QByteArray ReadTextMode(QFile& file)
{
    QByteArray raw = file.readAll();
    const qsizetype eof = raw.indexOf(kCtrlZ);
    if (eof >= 0)
        raw.truncate(eof);
    raw.replace("\r\n", "\n");
    return raw;
}

// LF written in text mode becomes CR LF.
QByteArray WriteTextMode(const QByteArray& text)
{
    QByteArray out = text;
    out.replace("\n", "\r\n");
    return out;
}

QString FolderOf(const QString& pattern)
{
    const qsizetype slash = std::max(pattern.lastIndexOf(u'\\'), pattern.lastIndexOf(u'/'));
    return slash < 0 ? QString() : pattern.left(slash + 1);
}
} // namespace

BOOL CGenData::FCopyBytes(const CString& source, QByteArray& bytes)
{
    QFile in(tv::NativePath(source.qt()));
    if (!in.open(QIODevice::ReadOnly))
        return FALSE;
    bytes = WriteTextMode(ReadTextMode(in));
    return TRUE;
}

BOOL CGenData::FCopy(CString destination, CString source, BOOL append)
{
    destination.MakeUpper();
    if (CString("LPT1:,LPT2:,LPT3:").Find(destination) >= 0)
        destination.Remove(':');
    // the source is read first, so that a missing source never truncates the destination
    QByteArray bytes;
    if (!FCopyBytes(source, bytes))
        return FALSE;
    // Through the layer's CreateFile: a port (LPT1:, a printer mapped to a file) takes each
    // copy after the last one, as a device does, and is never truncated.
    HANDLE out = CreateFile(destination, GENERIC_WRITE, 0, nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return FALSE;
    if (append && SetFilePointer(out, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
        CloseHandle(out);
        return FALSE;
    }
    DWORD done = 0;
    const BOOL written = WriteFile(out, bytes.constData(), static_cast<DWORD>(bytes.size()), &done) && done == static_cast<DWORD>(bytes.size());
    return CloseHandle(out) && written ? TRUE : FALSE;
}

BOOL CGenData::FDelete(CString pattern)
{
    WIN32_FIND_DATA data{};
    HANDLE find = FindFirstFile(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return TRUE;
    const QString folder = FolderOf(pattern.qt());
    BOOL ok = TRUE;
    do {
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.cFileName));
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !DeleteFile(CString(folder + name))) {
            ok = FALSE;
            break;
        }
    } while (FindNextFile(find, &data));
    FindClose(find);
    return ok;
}

BOOL CGenData::IsExistFile(CString path, BOOL)
{
    QFile file(tv::NativePath(path.qt()));
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    file.close();
    return TRUE;
}

BOOL CGenData::IsExistFolder(CString path)
{
    if (path.IsEmpty())
        return FALSE;
    if (path.Right(1) == CString("\\"))
        path = path.Left(path.GetLength() - 1);
    if (!path.IsEmpty() && QFileInfo::exists(tv::NativePath(path.qt())))
        return TRUE;
    return (path.GetLength() == 2 && path[1] == u':') ? TRUE : FALSE;
}

CString CGenData::GetTmpPath()
{
    QString value = qEnvironmentVariable("TMP");
    if (value.isEmpty())
        value = qEnvironmentVariable("TEMP");
    return CString(value.left(1024));
}

CString CGenData::TempFile()
{
    CString folder = GetTmpPath();
    folder.TrimRight();
    if (folder.IsEmpty())
        folder = CTVSession::m_strAppPath;
    // No folder at all: the root of the current drive, where the name "\TV..." points.
    const QString native = tv::NativePath(folder.IsEmpty() ? QStringLiteral("\\") : folder.qt());
    SetCurrentDirectory(folder);
    // The file is created, exclusively, in the process's private folder (mode 0700): no one
    // else can foresee its name, put a file or a link in its place, or read what is printed.
    const QString privateFolder = native.isEmpty() ? QString() : tv::PrivateTempFolder(native);
    const QString file = privateFolder.isEmpty() ? QString() : tv::CreateTempFile(privateFolder, QStringLiteral("TV"));
    SetCurrentDirectory(CTVSession::m_strAppPath);
    if (file.isEmpty())
        return CString();
    const bool endsWithSeparator = folder.Right(1) == CString("\\");
    return folder + (endsWithSeparator ? CString() : CString("\\")) + CString(QFileInfo(privateFolder).fileName()) +
           CString("\\") + CString(QFileInfo(file).fileName());
}

void CGenData::GetKoma(CString text, CStringList& list, CString separator)
{
    const QString& s = text.qt();
    const QString& sep = separator.qt();
    qsizetype start = 0;
    for (qsizetype i = 0; !sep.isEmpty() && i < s.size(); ++i) {
        if (s.mid(i, sep.size()) != sep)
            continue;
        list.AddTail(CString(s.mid(start, i - start)));
        start = i + 1;
    }
    if (start < s.size())
        list.AddTail(CString(s.mid(start)));
}

CString CGenData::ExtractFieldName(CString expression)
{
    expression.Trim();
    if (expression.IsEmpty())
        return CString();
    const QString& e = expression.qt();
    QString part;
    if (!e.contains(u'[')) {
        const QStringList pieces = e.split(u'.');
        part = pieces.size() > 1 ? pieces[1] : QString();
    } else {
        const QStringList pieces = e.split(u'[');
        part = pieces.size() > 1 && !pieces[1].isEmpty() ? QStringLiteral("[") + pieces[1] : QString();
    }
    return part.isEmpty() ? expression : CString(part);
}

BOOL CGenData::CheckAFM(CString number)
{
    const QString& n = number.qt();
    if (n.size() < 9)
        return FALSE;
    if (n.size() > 9) {
        for (QChar c : n)
            if (c != u' ' && !(c >= u'0' && c <= u'9'))
                return TRUE;
        return FALSE;
    }
    for (QChar c : n)
        if (!(c >= u'0' && c <= u'9'))
            return FALSE;
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += (n[i].unicode() - u'0') << (8 - i);
    int check = sum % 11;
    if (check == 10)
        check = 0;
    return check == n[8].unicode() - u'0' ? TRUE : FALSE;
}
