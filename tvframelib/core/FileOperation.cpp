#include "tvframelib/core/FileOperation.h"

#include "tvframelib/core/FileLayerBridge.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tv::corefs;

namespace {

const char kWrongOperation[] = "Wrong operation";
const char kNotFound[] = " not found";

bool IsSep(TCHAR c) { return c == u'\\' || c == u'/'; }

int LastSep(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i) {
        if (IsSep(path[i]))
            return i;
    }
    return -1;
}

QByteArray Native(const CString& path) { return QFile::encodeName(NativePath(path)); }

// The resolved form of an existing path ("" when it does not exist).
QString Canonical(const CString& path) { return QFileInfo(NativePath(path)).canonicalFilePath(); }

bool IsSameOrBelow(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    if (path == folder || folder == QLatin1String("/"))
        return true;
    return path.startsWith(folder + QLatin1Char('/'));
}

bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// The entries of a folder in the order a Windows file system lists them (names without regard
// to case), "." and ".." left out.
QFileInfoList FolderEntries(const CString& folder)
{
    return QDir(NativePath(folder))
        .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name | QDir::IgnoreCase);
}

[[noreturn]] void ThrowErrno(int err) { throw new CFExeption(ErrorFromErrno(err)); }

bool WriteAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Copies the file's data, permissions and modification time as Windows' CopyFile does.
// Returns 0 or the Windows error code.
DWORD CopyOneFile(const QByteArray& source, const QByteArray& dest, bool failIfExists)
{
    struct stat src {};
    if (::stat(source.constData(), &src) != 0)
        return ErrorFromErrno(errno);
    struct stat dst {};
    if (::stat(dest.constData(), &dst) == 0) {
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
            return kErrorSharingViolation;
        if (failIfExists)
            return kErrorFileExists;
        if (S_ISDIR(dst.st_mode) || IsReadOnly(dst))
            return kErrorAccessDenied;
    }
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return ErrorFromErrno(errno);
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    const int out = ::open(dest.constData(), flags, 0600);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return err == EEXIST ? kErrorFileExists : ErrorFromErrno(err);
    }
    std::vector<char> buffer(1 << 20);
    int err = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !WriteAll(out, buffer.data(), n))) {
            err = errno;
            break;
        }
        if (n == 0)
            break;
    }
    const struct timespec times[2] = {src.st_atim, src.st_mtim};
    if (err == 0 && (::fchmod(out, src.st_mode & 0777) != 0 || ::futimens(out, times) != 0))
        err = errno;
    if (::close(out) != 0 && err == 0)
        err = errno;
    ::close(in);
    if (err != 0) {
        ::unlink(dest.constData());
        return ErrorFromErrno(err);
    }
    return 0;
}

int AtoI(const CString& text)
{
    int i = 0;
    while (i < text.GetLength() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.GetLength() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long v = 0;
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9' && v < 0x7FFFFFFF; ++i)
        v = v * 10 + (text[i] - u'0');
    return static_cast<int>(negative ? -v : v);
}

} // namespace

CFExeption::CFExeption(DWORD dwErrorCode) : m_sError(SystemMessage(dwErrorCode)), m_dwError(dwErrorCode) {}

CFExeption::CFExeption(CString sErrorText) : m_sError(std::move(sErrorText)), m_dwError(0) {}

CFileOperation::CFileOperation() { Initialize(); }

void CFileOperation::Initialize()
{
    m_sError = "No error";
    m_dwError = 0;
    m_bAskIfReadOnly = true;
    m_bOverwriteMode = false;
    m_bAborted = false;
    m_nRecursionLimit = -1;
}

void CFileOperation::KeepError(CFExeption* e)
{
    m_sError = e->GetErrorText();
    m_dwError = e->GetErrorCode();
    delete e;
}

bool CFileOperation::Copy(CString sSource, CString sDest)
{
    if (CheckSelfCopy(sSource, sDest))
        return true;
    bool ok = true;
    try {
        DoCopy(sSource, sDest, false);
    } catch (CFExeption* e) {
        KeepError(e);
        ok = false;
    }
    m_nRecursionLimit = -1;
    return ok;
}

bool CFileOperation::Replace(CString sSource, CString sDest)
{
    if (CheckSelfCopy(sSource, sDest))
        return true;
    const bool askIfReadOnly = m_bAskIfReadOnly;
    m_bAskIfReadOnly = false;
    bool ok = true;
    try {
        // Moving a folder into itself would delete what was just copied.
        if (CheckPath(sSource) == 2 && IsSameOrBelow(Canonical(sDest), Canonical(sSource)))
            throw new CFExeption(CString(kWrongOperation));
        DoCopy(sSource, sDest, true);
        DoDelete(sSource);
    } catch (CFExeption* e) {
        KeepError(e);
        ok = false;
    }
    m_bAskIfReadOnly = askIfReadOnly;
    m_nRecursionLimit = -1;
    return ok;
}

bool CFileOperation::Rename(CString sSource, CString sDest)
{
    try {
        DoRename(sSource, sDest);
    } catch (CFExeption* e) {
        KeepError(e);
        return false;
    }
    return true;
}

bool CFileOperation::Delete(CString sPathName)
{
    try {
        DoDelete(sPathName);
    } catch (CFExeption* e) {
        const DWORD code = e->GetErrorCode();
        KeepError(e);
        if (code != 0)
            return false;
        m_bAborted = true;
    }
    return true;
}

void CFileOperation::ShowError() { ShowMessageBox(m_sError, CString("Error"), kMbOk | kMbIconError); }

int CFileOperation::CheckPath(CString sPath)
{
    const QByteArray native = Native(sPath);
    struct stat st {};
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0)
        return native.isEmpty() || errno == ENOENT || errno == ENOTDIR ? 0 : -1;
    return S_ISDIR(st.st_mode) ? 2 : 1;
}

bool CFileOperation::CheckSelfCopy(CString sSource, CString sDest)
{
    if (CheckPath(sSource) != 2)
        return false;
    const QString source = Canonical(sSource);
    const QString dest = Canonical(sDest);
    return !source.isEmpty() && !dest.isEmpty() && source != dest && QFileInfo(source).path() == dest;
}

void CFileOperation::CheckSelfRecursion(CString sSource, CString sDest)
{
    const QString source = Canonical(sSource);
    const QString dest = Canonical(sDest);
    if (!IsSameOrBelow(dest, source))
        return;
    const int levels = static_cast<int>(dest.count(QLatin1Char('/')) - (source == QLatin1String("/") ? 0 : source.count(QLatin1Char('/'))));
    if (levels >= 0)
        m_nRecursionLimit = levels;
}

void CFileOperation::PreparePath(CString& sPath)
{
    if (sPath.IsEmpty() || !IsSep(sPath[sPath.GetLength() - 1]))
        sPath += u'\\';
}

CString CFileOperation::ParseFolderName(CString sPathName)
{
    // "...\Parent\Name\*.*" -> "Name"; empty for a root.
    CString folder = sPathName;
    if (folder.Right(3) == "*.*")
        folder = folder.Left(folder.GetLength() - 3);
    if (!folder.IsEmpty() && IsSep(folder[folder.GetLength() - 1]))
        folder = folder.Left(folder.GetLength() - 1);
    const int sep = LastSep(folder);
    CString name = folder.Mid(sep + 1);
    if (sep < 0 && folder.GetLength() == 2 && folder[1] == u':')
        return CString(); // a drive root
    if (sep < 0 || name == "." || name == "..") {
        // A relative or dotted name: the folder's own name as it is on disk.
        const QString canonical = Canonical(folder.IsEmpty() ? CString("/") : folder);
        name = QFileInfo(canonical).fileName();
    }
    return name;
}

bool CFileOperation::IsFileExist(CString sPathName)
{
    struct stat st {};
    return ::lstat(Native(sPathName).constData(), &st) == 0;
}

CString CFileOperation::ChangeFileName(CString sFileName)
{
    const int sep = LastSep(sFileName);
    const CString folder = sFileName.Left(sep + 1);
    const CString file = sFileName.Mid(sep + 1);
    const int dot = file.ReverseFind(u'.');
    const CString name = dot < 0 ? file : file.Left(dot);
    const CString ext = dot < 0 ? CString() : file.Mid(dot);

    if (name.Find("Copy ") < 0)
        return folder + "Copy of " + name + ext;
    const int open = name.Find(u'(');
    if (open < 0)
        return folder + "Copy (1) of " + name.Mid(8) + ext;
    const int close = name.Find(u')');
    if (close < 0)
        return folder + "Copy of " + name + ext;
    CString newName;
    newName.Format("%s%d%s%s%s", "Copy (", AtoI(name.Mid(open + 1, close - open - 1)) + 1, ") of ",
                   name.Mid(close + 5), ext);
    return folder + newName;
}

void CFileOperation::DoCopy(CString sSource, CString sDest, bool bDelteAfterCopy)
{
    CheckSelfRecursion(sSource, sDest);
    const int source = CheckPath(sSource);
    if (source <= 0)
        throw new CFExeption(sSource + kNotFound);
    const int dest = CheckPath(sDest);
    if (dest <= 0)
        throw new CFExeption(sDest + kNotFound);
    if (source == 2 && dest == 1)
        throw new CFExeption(CString(kWrongOperation));

    if (source == 2) {
        CString pattern = sSource;
        PreparePath(pattern);
        pattern += "*.*";
        const QFileInfo folder(NativePath(sSource));
        if (!folder.isDir() || !folder.isReadable())
            throw new CFExeption(sSource + kNotFound);
        PreparePath(sDest);
        const CString name = ParseFolderName(pattern);
        if (!name.IsEmpty()) {
            sDest += name + "\\";
            if (::mkdir(Native(sDest).constData(), 0777) != 0 && errno != EEXIST)
                ThrowErrno(errno);
        }
        DoFolderCopy(pattern, sDest, bDelteAfterCopy);
        return;
    }
    if (dest == 1) {
        DoFileCopy(sSource, sDest, false);
        return;
    }
    PreparePath(sDest);
    DoFileCopy(sSource, sDest + sSource.Mid(LastSep(sSource) + 1), false);
}

void CFileOperation::DoFolderCopy(CString sSourceFolder, CString sDestFolder, bool bDelteAfterCopy)
{
    const CString folder = sSourceFolder.Left(sSourceFolder.GetLength() - 3); // without "*.*"
    for (const QFileInfo& entry : FolderEntries(folder)) {
        const CString name(entry.fileName());
        if (entry.isSymLink() && entry.isDir())
            continue;
        if (!entry.isDir()) {
            DoFileCopy(folder + name, sDestFolder + name, bDelteAfterCopy);
            continue;
        }
        if (m_nRecursionLimit == 0)
            continue;
        const CString dest = sDestFolder + name + "\\";
        if (::mkdir(Native(dest).constData(), 0777) != 0 && errno != EEXIST)
            ThrowErrno(errno);
        if (m_nRecursionLimit > 0)
            --m_nRecursionLimit;
        DoFolderCopy(folder + name + "\\*.*", dest, bDelteAfterCopy);
    }
}

void CFileOperation::DoFileCopy(CString sSourceFile, CString sDestFile, bool bDelteAfterCopy)
{
    if (!m_bOverwriteMode) {
        while (IsFileExist(sDestFile))
            sDestFile = ChangeFileName(sDestFile);
    }
    const DWORD error = CopyOneFile(Native(sSourceFile), Native(sDestFile), !m_bOverwriteMode);
    if (error != 0)
        throw new CFExeption(error);
    if (bDelteAfterCopy)
        DoDelete(sSourceFile);
}

void CFileOperation::DoDelete(CString sPathName)
{
    const QByteArray native = Native(sPathName);
    struct stat st {};
    const bool exists = ::lstat(native.constData(), &st) == 0;
    if (exists && !S_ISDIR(st.st_mode)) {
        if (!S_ISLNK(st.st_mode) && !CanDelete(sPathName)) {
            m_bAborted = true;
            ++m_nDeclined;
            return;
        }
        if (::unlink(native.constData()) != 0)
            ThrowErrno(errno);
        return;
    }
    const int declinedBefore = m_nDeclined;
    CString folder = sPathName;
    PreparePath(folder);
    for (const QFileInfo& entry : FolderEntries(folder))
        DoDelete(folder + CString(entry.fileName()));
    // A folder that still holds a file the user chose to keep simply stays.
    if (::rmdir(native.constData()) != 0 && m_nDeclined == declinedBefore)
        ThrowErrno(errno);
}

void CFileOperation::DoRename(CString sSource, CString sDest)
{
    const QByteArray from = Native(sSource);
    QByteArray to = Native(sDest);
    struct stat src {};
    struct stat dst {};
    if (::lstat(from.constData(), &src) != 0)
        ThrowErrno(errno);
    if (::lstat(to.constData(), &dst) == 0) {
        if (dst.st_dev != src.st_dev || dst.st_ino != src.st_ino)
            throw new CFExeption(kErrorAlreadyExists);
        // The same file under another spelling: a change of letter case.
        to = QFile::encodeName(QFileInfo(QFile::decodeName(to)).path() + QLatin1Char('/')) +
             QFile::encodeName(sDest.Mid(LastSep(sDest) + 1).qt());
    }
    if (::rename(from.constData(), to.constData()) == 0)
        return;
    if (errno != EXDEV || S_ISDIR(src.st_mode))
        ThrowErrno(errno);
    // Another file system: a file is copied, then removed.
    const DWORD error = CopyOneFile(from, to, true);
    if (error != 0)
        throw new CFExeption(error);
    if (::unlink(from.constData()) != 0)
        ThrowErrno(errno);
}

bool CFileOperation::CanDelete(CString sPathName)
{
    const QByteArray native = Native(sPathName);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return false;
    if (!IsReadOnly(st))
        return true;
    if (m_bAskIfReadOnly) {
        const CString text = sPathName.Mid(LastSep(sPathName) + 1) + " is read olny. Do you want delete it?";
        const int answer = ShowMessageBox(text, CString("Warning"), kMbYesNoCancel | kMbIconQuestion);
        if (answer == kIdNo)
            return false;
        if (answer != kIdYes) {
            m_bAborted = true;
            ++m_nDeclined;
            throw new CFExeption(DWORD(0));
        }
    }
    return ::chmod(native.constData(), (st.st_mode & 07777) | S_IWUSR) == 0;
}
