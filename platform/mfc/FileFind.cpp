// CFileFind over FindFirstFile / FindNextFile.
#include "platform/mfc/FileFind.h"

#include "platform/win32/Error.h"
#include "platform/win32/Path.h"

IMPLEMENT_DYNAMIC(CFileFind, CObject)

BOOL CFileFind::FindFile(const CString& name, DWORD)
{
    Close();
    const CString pattern = name.IsEmpty() ? CString("*.*") : name;
    WIN32_FIND_DATA data;
    HANDLE find = ::FindFirstFile(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return FALSE;
    do {
        m_entries.push_back(data);
    } while (::FindNextFile(find, &data));
    ::FindClose(find);

    QString text = pattern.qt();
    text.replace(u'/', u'\\');
    const qsizetype slash = text.lastIndexOf(u'\\');
    QString folder = slash < 0 ? QStringLiteral(".") : text.left(slash + 1);
    if (folder.size() == 2 && folder[1] == u':')
        folder += u'\\';
    QString root = tv::WindowsPath(folder);
    if (!root.endsWith(u'\\'))
        root += u'\\';
    m_root = root;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (m_current >= m_entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    ++m_current;
    return m_current < m_entries.size() ? TRUE : FALSE;
}

void CFileFind::Close()
{
    m_entries.clear();
    m_current = 0;
    m_root.Empty();
}

const WIN32_FIND_DATA* CFileFind::Current() const
{
    if (m_current == 0 || m_current > m_entries.size())
        return nullptr;
    return &m_entries[m_current - 1];
}

ULONGLONG CFileFind::GetLength() const
{
    const WIN32_FIND_DATA* d = Current();
    return d ? (static_cast<ULONGLONG>(d->nFileSizeHigh) << 32) | d->nFileSizeLow : 0;
}

CString CFileFind::GetFileName() const
{
    const WIN32_FIND_DATA* d = Current();
    return d ? CString(d->cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    const WIN32_FIND_DATA* d = Current();
    return d ? m_root + CString(d->cFileName) : CString();
}

CString CFileFind::GetFileTitle() const
{
    const QString name = GetFileName().qt();
    const qsizetype dot = name.lastIndexOf(u'.');
    return CString(dot <= 0 ? name : name.left(dot));
}

CString CFileFind::GetRoot() const { return Current() ? m_root : CString(); }

namespace {
BOOL CopyTime(const WIN32_FIND_DATA* d, const FILETIME WIN32_FIND_DATA::*member, FILETIME* out)
{
    if (!d || !out)
        return FALSE;
    *out = d->*member;
    return TRUE;
}

BOOL CopyTime(const WIN32_FIND_DATA* d, const FILETIME WIN32_FIND_DATA::*member, CTime& out)
{
    if (!d)
        return FALSE;
    out = CTime(d->*member);
    return TRUE;
}
} // namespace

BOOL CFileFind::GetLastWriteTime(FILETIME* time) const
{
    return CopyTime(Current(), &WIN32_FIND_DATA::ftLastWriteTime, time);
}
BOOL CFileFind::GetLastAccessTime(FILETIME* time) const
{
    return CopyTime(Current(), &WIN32_FIND_DATA::ftLastAccessTime, time);
}
BOOL CFileFind::GetCreationTime(FILETIME* time) const
{
    return CopyTime(Current(), &WIN32_FIND_DATA::ftCreationTime, time);
}

BOOL CFileFind::GetLastWriteTime(CTime& time) const
{
    return CopyTime(Current(), &WIN32_FIND_DATA::ftLastWriteTime, time);
}
BOOL CFileFind::GetLastAccessTime(CTime& time) const
{
    return CopyTime(Current(), &WIN32_FIND_DATA::ftLastAccessTime, time);
}
BOOL CFileFind::GetCreationTime(CTime& time) const
{
    return CopyTime(Current(), &WIN32_FIND_DATA::ftCreationTime, time);
}

BOOL CFileFind::IsDots() const
{
    const CString name = GetFileName();
    return name == "." || name == "..";
}

BOOL CFileFind::MatchesMask(DWORD mask) const
{
    const WIN32_FIND_DATA* d = Current();
    return d && (d->dwFileAttributes & mask) ? TRUE : FALSE;
}
