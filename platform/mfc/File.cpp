// CFile over the layer's file objects.
#include "platform/mfc/File.h"

#include "platform/win32/Error.h"
#include "platform/win32/Path.h"

#include <QtCore/QFile>

#include <cstring>
#include <sys/stat.h>

// Gives file access through a handle. Open turns the open flags into CreateFile arguments;
// reading, writing, seeking and length calls look up the file object behind the handle each time
// and throw when it fails. Open and GetStatus report failure by their result instead. A handle
// equal to hFileNull means closed: Close and Abort both lead back there, but only Close reports an
// error.
IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// The share bits form one value, not separate flags. The names say what others are denied, the
// result what they keep: shareDenyWrite still lets them read.
DWORD ShareOf(UINT flags)
{
    switch (flags & 0x70) {
    case CFile::shareDenyWrite: return FILE_SHARE_READ;
    case CFile::shareDenyRead: return FILE_SHARE_WRITE;
    case CFile::shareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0; // shareCompat, shareExclusive
    }
}

DWORD AccessOf(UINT flags)
{
    switch (flags & 3) {
    case CFile::modeWrite: return GENERIC_WRITE;
    case CFile::modeReadWrite: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
    }
}

DWORD DispositionOf(UINT flags)
{
    if (!(flags & CFile::modeCreate))
        return OPEN_EXISTING;
    // modeNoTruncate counts only together with modeCreate: it keeps the contents of an existing
    // file, which CREATE_ALWAYS would empty.
    return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
}

bool FillStatus(const QString& native, CFileStatus& status)
{
    struct stat st;
    if (::stat(QFile::encodeName(native).constData(), &st) != 0)
        return false;
    status.m_ctime = CTime(static_cast<__time64_t>(st.st_ctim.tv_sec));
    status.m_mtime = CTime(static_cast<__time64_t>(st.st_mtim.tv_sec));
    status.m_atime = CTime(static_cast<__time64_t>(st.st_atim.tv_sec));
    // Anything but a regular file, such as a directory, reports size 0.
    status.m_size = S_ISREG(st.st_mode) ? static_cast<ULONGLONG>(st.st_size) : 0;
    const DWORD attributes = tv::AttributesOf(native);
    // FILE_ATTRIBUTE_NORMAL stands for "no attribute set" and is stored as 0; the cast keeps only
    // the low eight bits.
    status.m_attribute = static_cast<BYTE>(attributes == FILE_ATTRIBUTE_NORMAL ? 0 : attributes);
    const QString full = tv::WindowsPath(native);
    // A longer path is cut without an error, leaving room for the terminator.
    const auto length = std::min<qsizetype>(full.size(), MAX_PATH - 1);
    std::memcpy(status.m_szFullName, full.utf16(), static_cast<size_t>(length) * sizeof(TCHAR));
    status.m_szFullName[length] = 0;
    return true;
}

} // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// Takes over the handle: the destructor closes it unless m_bCloseOnDelete is cleared.
CFile::CFile(HANDLE file) : m_hFile(file), m_bCloseOnDelete(TRUE) {}

CFile::CFile(const CString& fileName, UINT openFlags) : CFile()
{
    // The local error dies with this scope, so a heap copy is thrown, which the handler can
    // Delete.
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // Abort, not Close, because Close can throw and a destructor must not.
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

BOOL CFile::Open(const CString& fileName, UINT openFlags, CFileException* error)
{
    // The old file goes before the new one is tried, so a failed Open leaves the object closed.
    if (m_hFile != hFileNull)
        Abort();
    const QString full = tv::WindowsPath(fileName.qt());
    m_strFileName = full.isEmpty() ? fileName : CString(full);
    HANDLE handle = CreateFile(fileName, AccessOf(openFlags), ShareOf(openFlags), nullptr, DispositionOf(openFlags),
                               (openFlags & osWriteThrough) ? FILE_FLAG_WRITE_THROUGH : 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Saved at once and set again below, since the steps between could change the last error.
        const DWORD code = GetLastError();
        if (error) {
            error->m_lOsError = static_cast<LONG>(code);
            error->m_cause = CFileException::OsErrorToException(static_cast<LONG>(code));
            error->m_strFileName = fileName;
        }
        m_strFileName.Empty();
        SetLastError(code);
        return FALSE;
    }
    m_hFile = handle;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

// Throws for a handle without a file object, so callers use the result unchecked; the shared
// pointer keeps the object alive during the call.
std::shared_ptr<tv::FileObject> CFile::Object() const
{
    auto object = tv::ObjectFromHandleAs<tv::FileObject>(m_hFile);
    if (!object)
        AfxThrowFileException(CFileException::invalidFile, static_cast<LONG>(ERROR_INVALID_HANDLE), m_strFileName);
    return object;
}

void CFile::ThrowLastError() const { CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName); }

UINT CFile::Read(void* buffer, UINT count)
{
    // Returns before the handle is looked up, so an empty read does not throw even on a closed
    // file.
    if (count == 0)
        return 0;
    DWORD done = 0;
    if (!Object()->Read(buffer, count, &done))
        ThrowLastError();
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    DWORD done = 0;
    if (!Object()->Write(buffer, count, &done))
        ThrowLastError();
    // A write that succeeds but falls short, say 100 of 4096 bytes, counts as a full disk; there
    // is no system error to pass on, hence -1.
    if (done != count)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    ULONGLONG position = 0;
    if (!Object()->Seek(offset, from, &position))
        ThrowLastError();
    return position;
}

ULONGLONG CFile::GetLength() const
{
    const ULONGLONG length = Object()->Length();
    // All bits set is the failure value, not a length.
    if (length == ~0ULL)
        ThrowLastError();
    return length;
}

void CFile::SetLength(ULONGLONG newLength)
{
    if (!Object()->SetLength(newLength))
        ThrowLastError();
}

ULONGLONG CFile::GetPosition() const
{
    const ULONGLONG position = Object()->Position();
    if (position == ~0ULL)
        ThrowLastError();
    return position;
}

void CFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    if (!Object()->Flush())
        ThrowLastError();
}

void CFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    // Looked up directly because Object() would throw before the handle is released.
    const auto object = tv::ObjectFromHandleAs<tv::FileObject>(m_hFile);
    const bool closed = object ? object->Close() : false;
    // Read before CloseHandle, which may change the last error.
    const DWORD code = closed ? 0 : GetLastError();
    ::CloseHandle(m_hFile);
    m_hFile = hFileNull;
    // The name is copied for the exception, as the member is emptied first; the object is thus
    // already closed when the throw happens.
    const CString name = m_strFileName;
    m_strFileName.Empty();
    if (!closed)
        CFileException::ThrowOsError(static_cast<LONG>(code ? code : ERROR_INVALID_HANDLE), name);
}

void CFile::Abort()
{
    if (m_hFile == hFileNull)
        return;
    ::CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_strFileName.Empty();
}

CString CFile::GetFileName() const
{
    const QString& path = m_strFileName.qt();
    const qsizetype slash = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return CString(path.mid(slash + 1));
}

CString CFile::GetFileTitle() const
{
    const QString name = GetFileName().qt();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the last extension goes: a.tar.gz becomes a.tar, and .profile becomes empty.
    return CString(dot < 0 ? name : name.left(dot));
}

BOOL CFile::GetStatus(CFileStatus& status) const
{
    const auto object = tv::ObjectFromHandleAs<tv::FileObject>(m_hFile);
    if (!object)
        return FALSE;
    return FillStatus(object->NativePath(), status) ? TRUE : FALSE;
}

BOOL CFile::GetStatus(const CString& fileName, CFileStatus& status)
{
    const QString native = tv::NativePath(fileName.qt());
    if (native.isEmpty())
        return FALSE;
    return FillStatus(native, status) ? TRUE : FALSE;
}

void CFile::Rename(const CString& oldName, const CString& newName)
{
    // The exception carries the old name, even when the new one caused the failure.
    if (!::MoveFile(oldName, newName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), oldName);
}

void CFile::Remove(const CString& fileName)
{
    if (!::DeleteFile(fileName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), fileName);
}
