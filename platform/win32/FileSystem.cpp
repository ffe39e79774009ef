// Files and folders by name: attributes, copy, move, delete, folders, current and temporary
// folders, the program's file, drive queries.
#include "platform/win32/FileSystem.h"

#include "platform/win32/Clock.h"
#include "platform/win32/Error.h"
#include "platform/win32/Path.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <array>
#include <map>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tv {
bool OpenFileBlocksDelete(const QString& native);
bool OpenFileBlocksAccess(const QString& native, DWORD access);
} // namespace tv

namespace {

QByteArray Encoded(const QString& native) { return QFile::encodeName(native); }

bool StatOf(const QString& native, struct stat* st) { return ::stat(Encoded(native).constData(), st) == 0; }

bool IsReadOnlyMode(mode_t mode) { return (mode & 0222) == 0; }

// Resolves a name for an operation; sets the last error and returns empty when refused.
QString Resolve(const tv::TextArg& name)
{
    const tv::ResolvedPath r = tv::ResolvePath(name.qt());
    if (!r.ok()) {
        SetLastError(r.error);
        return {};
    }
    return r.native;
}

// Copies `text` with its terminator when it fits in `size`; returns what GetCurrentDirectory
// returns (length without terminator, or the size needed with it).
DWORD CopyOut(const QString& text, DWORD size, LPTSTR buffer)
{
    const auto length = static_cast<DWORD>(text.size());
    if (!buffer || size < length + 1)
        return length + 1;
    std::memcpy(buffer, text.utf16(), length * sizeof(char16_t));
    buffer[length] = 0;
    return length;
}

std::mutex g_driveTypeLock;
std::array<UINT, 26> g_driveTypes{};

// The native path of an existing folder; empty with ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND
// or ERROR_DIRECTORY (a file) set otherwise.
QString ExistingFolder(const tv::TextArg& name, struct stat* st)
{
    const QString native = Resolve(name);
    if (native.isEmpty())
        return {};
    if (!StatOf(native, st)) {
        SetLastError(tv::NotFoundError(native));
        return {};
    }
    if (!S_ISDIR(st->st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return {};
    }
    return native;
}

QString ParentOf(const QString& native)
{
    const qsizetype slash = native.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : native.left(slash);
}

// Copies the contents of `from` into a new temporary beside `to`, then renames it over `to`.
// Keeps the read-only attribute and last-write time of the source. The last error is set.
bool CopyContents(const QString& from, const QString& to)
{
    struct stat st;
    const QByteArray source = Encoded(from);
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0 || ::fstat(in, &st) != 0) {
        tv::SetLastErrorFromErrno(errno);
        if (in >= 0)
            ::close(in);
        return false;
    }
    const QByteArray temp = Encoded(ParentOf(to) + QStringLiteral("/.tvcopy-XXXXXX"));
    QByteArray pattern = temp;
    const int out = ::mkstemp(pattern.data());
    if (out < 0) {
        const int err = errno;
        ::close(in);
        SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : tv::ErrorFromErrno(err));
        return false;
    }
    char buffer[65536];
    bool ok = true;
    int err = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            err = errno;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                err = w == 0 ? ENOSPC : errno;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    ::close(in);
    if (ok && ::fsync(out) != 0) {
        ok = false;
        err = errno;
    }
    ::fchmod(out, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    ::close(out);
    if (ok && ::rename(pattern.constData(), Encoded(to).constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(pattern.constData());
        tv::SetLastErrorFromErrno(err);
    }
    return ok;
}

} // namespace

namespace tv {

DWORD AttributesOf(const QString& nativePath)
{
    struct stat st;
    if (!StatOf(nativePath, &st))
        return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (IsReadOnlyMode(st.st_mode))
        attributes |= FILE_ATTRIBUTE_READONLY;
    const QString name = nativePath.mid(nativePath.lastIndexOf(u'/') + 1);
    if (name.startsWith(u'.') && name != u"." && name != u"..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

void SetDriveType(QChar letter, UINT type)
{
    const char16_t c = letter.toUpper().unicode();
    if (c < u'A' || c > u'Z')
        return;
    std::lock_guard guard(g_driveTypeLock);
    g_driveTypes[c - u'A'] = type;
}

namespace {
std::map<char16_t, ULONGLONG> g_driveCapacity;  // guarded by g_driveTypeLock
} // namespace

void SetDriveCapacity(QChar letter, ULONGLONG bytes)
{
    const char16_t c = letter.toUpper().unicode();
    std::lock_guard guard(g_driveTypeLock);
    if (bytes == 0)
        g_driveCapacity.erase(c);
    else
        g_driveCapacity[c] = bytes;
}

// The capacity a test set for the drive of `root`; 0 when none.
ULONGLONG DriveCapacityOf(const tv::TextArg& root)
{
    const QString r = root;
    if (r.size() < 2 || r[1] != u':')
        return 0;
    std::lock_guard guard(g_driveTypeLock);
    const auto it = g_driveCapacity.find(r[0].toUpper().unicode());
    return it == g_driveCapacity.end() ? 0 : it->second;
}

} // namespace tv

DWORD GetFileAttributes(const tv::TextArg& name)
{
    const QString native = Resolve(name);
    if (native.isEmpty())
        return INVALID_FILE_ATTRIBUTES;
    const DWORD attributes = tv::AttributesOf(native);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        SetLastError(tv::NotFoundError(native));
    return attributes;
}

BOOL SetFileAttributes(const tv::TextArg& name, DWORD attributes)
{
    const QString native = Resolve(name);
    if (native.isEmpty())
        return FALSE;
    struct stat st;
    if (!StatOf(native, &st)) {
        SetLastError(tv::NotFoundError(native));
        return FALSE;
    }
    if (S_ISDIR(st.st_mode))
        return TRUE;
    mode_t mode = st.st_mode & 07777;
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~mode_t(0222) : mode | S_IWUSR;
    if (::chmod(Encoded(native).constData(), mode) != 0) {
        tv::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL CopyFile(const tv::TextArg& existing, const tv::TextArg& target, BOOL failIfExists)
{
    const QString from = Resolve(existing);
    const QString to = from.isEmpty() ? QString() : Resolve(target);
    if (from.isEmpty() || to.isEmpty())
        return FALSE;
    struct stat source;
    if (!StatOf(from, &source)) {
        SetLastError(tv::NotFoundError(from));
        return FALSE;
    }
    if (S_ISDIR(source.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (tv::OpenFileBlocksAccess(from, GENERIC_READ)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    struct stat dest;
    if (StatOf(to, &dest)) {
        if (failIfExists) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        if (dest.st_dev == source.st_dev && dest.st_ino == source.st_ino) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        if (S_ISDIR(dest.st_mode) || IsReadOnlyMode(dest.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (tv::OpenFileBlocksAccess(to, GENERIC_WRITE)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    return CopyContents(from, to) ? TRUE : FALSE;
}

BOOL MoveFileEx(const tv::TextArg& existing, const tv::TextArg& target, DWORD flags)
{
    if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const QString from = Resolve(existing);
    const QString found = from.isEmpty() ? QString() : Resolve(target);
    if (from.isEmpty() || found.isEmpty())
        return FALSE;
    struct stat source;
    if (!StatOf(from, &source)) {
        SetLastError(tv::NotFoundError(from));
        return FALSE;
    }
    if (tv::OpenFileBlocksDelete(from)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    struct stat dest;
    QString to = found;
    const bool sameFile = StatOf(to, &dest) && dest.st_dev == source.st_dev && dest.st_ino == source.st_ino;
    if (sameFile) {
        // A change of case only: the new name is spelt as given.
        QString given = target.qt();
        given.replace(u'\\', u'/');
        to = ParentOf(to) + QChar(u'/') + given.mid(given.lastIndexOf(u'/') + 1);
    }
    if (!sameFile && StatOf(to, &dest)) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(dest.st_mode) || S_ISDIR(source.st_mode) || IsReadOnlyMode(dest.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (tv::OpenFileBlocksDelete(to)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    if (::rename(Encoded(from).constData(), Encoded(to).constData()) == 0)
        return TRUE;
    const int err = errno;
    if (err == ENOENT) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (err != EXDEV) {
        tv::SetLastErrorFromErrno(err);
        return FALSE;
    }
    if (S_ISDIR(source.st_mode) || !(flags & MOVEFILE_COPY_ALLOWED)) {
        SetLastError(ERROR_NOT_SAME_DEVICE);
        return FALSE;
    }
    if (!CopyContents(from, to))
        return FALSE;
    if (::unlink(Encoded(from).constData()) != 0) {
        tv::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFile(const tv::TextArg& existing, const tv::TextArg& target)
{
    return MoveFileEx(existing, target, MOVEFILE_COPY_ALLOWED);
}

BOOL DeleteFile(const tv::TextArg& name)
{
    const QString native = Resolve(name);
    if (native.isEmpty())
        return FALSE;
    struct stat st;
    if (::lstat(Encoded(native).constData(), &st) != 0) {
        SetLastError(tv::NotFoundError(native));
        return FALSE;
    }
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && IsReadOnlyMode(st.st_mode))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (tv::OpenFileBlocksDelete(native)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (::unlink(Encoded(native).constData()) != 0) {
        tv::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectory(const tv::TextArg& name, LPSECURITY_ATTRIBUTES)
{
    const QString native = Resolve(name);
    if (native.isEmpty())
        return FALSE;
    if (::mkdir(Encoded(native).constData(), 0777) == 0)
        return TRUE;
    const int err = errno;
    if (err == EEXIST)
        SetLastError(ERROR_ALREADY_EXISTS);
    else if (err == ENOENT || err == ENOTDIR)
        SetLastError(ERROR_PATH_NOT_FOUND);
    else
        tv::SetLastErrorFromErrno(err);
    return FALSE;
}

BOOL RemoveDirectory(const tv::TextArg& name)
{
    struct stat st;
    const QString native = ExistingFolder(name, &st);
    if (native.isEmpty())
        return FALSE;
    struct stat own;
    if (::lstat(Encoded(native).constData(), &own) == 0 && S_ISLNK(own.st_mode)) {
        if (::unlink(Encoded(native).constData()) != 0) {
            tv::SetLastErrorFromErrno(errno);
            return FALSE;
        }
        return TRUE;
    }
    struct stat cwd;
    if (StatOf(QDir::currentPath(), &cwd) && cwd.st_dev == st.st_dev && cwd.st_ino == st.st_ino) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (::rmdir(Encoded(native).constData()) != 0) {
        const int err = errno;
        SetLastError(err == ENOTEMPTY || err == EEXIST ? ERROR_DIR_NOT_EMPTY : tv::ErrorFromErrno(err));
        return FALSE;
    }
    return TRUE;
}

DWORD GetCurrentDirectory(DWORD size, LPTSTR buffer)
{
    return CopyOut(tv::WindowsPath(QDir::currentPath()), size, buffer);
}

BOOL SetCurrentDirectory(const tv::TextArg& name)
{
    struct stat st;
    const QString native = ExistingFolder(name, &st);
    if (native.isEmpty())
        return FALSE;
    if (!QDir::setCurrent(native)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

DWORD GetTempPath(DWORD size, LPTSTR buffer)
{
    QString path = tv::WindowsPath(tv::TempFolder());
    if (!path.endsWith(u'\\'))
        path += u'\\';
    return CopyOut(path, size, buffer);
}

UINT GetTempFileName(const tv::TextArg& path, const tv::TextArg& prefix, UINT unique, LPTSTR buffer)
{
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const QString folder = Resolve(path);
    if (folder.isEmpty())
        return 0;
    struct stat st;
    if (!StatOf(folder, &st) || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    QString base = path.qt();
    if (!base.endsWith(u'\\') && !base.endsWith(u'/'))
        base += u'\\';
    base += prefix.qt().left(3);
    auto nameFor = [&](UINT number) { return base + QString::number(number & 0xFFFF, 16).toUpper() + ".TMP"; };
    auto storeName = [&](const QString& name) {
        const auto length = std::min<qsizetype>(name.size(), MAX_PATH - 1);
        std::memcpy(buffer, name.utf16(), static_cast<size_t>(length) * sizeof(char16_t));
        buffer[length] = 0;
    };
    if (unique != 0) {
        storeName(nameFor(unique));
        return unique & 0xFFFF;
    }
    const UINT start = (GetTickCount() & 0xFFFF) ? (GetTickCount() & 0xFFFF) : 1;
    UINT number = start;
    do {
        const QString name = nameFor(number);
        const QString native = tv::NativePath(name);
        const int fd = native.isEmpty() ? -1 : ::open(Encoded(native).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            storeName(name);
            return number;
        }
        if (errno != EEXIST) {
            tv::SetLastErrorFromErrno(errno);
            return 0;
        }
        number = (number & 0xFFFF) == 0xFFFF ? 1 : number + 1;
    } while (number != start);
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetModuleFileName(HMODULE, LPTSTR buffer, DWORD size)
{
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const QString file = tv::ProgramFile();
    const auto length = static_cast<DWORD>(file.size());
    const DWORD copied = std::min(length, size - 1);
    std::memcpy(buffer, file.utf16(), copied * sizeof(char16_t));
    buffer[copied] = 0;
    if (copied < length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return length;
}

DWORD GetFullPathName(const tv::TextArg& name, DWORD size, LPTSTR buffer, LPTSTR* filePart)
{
    const tv::ResolvedPath r = tv::ResolvePath(name.qt());
    if (!r.ok()) {
        SetLastError(r.error);
        return 0;
    }
    const QString full = tv::WindowsPath(r.native);
    const DWORD result = CopyOut(full, size, buffer);
    if (filePart && result <= full.size()) {
        const qsizetype slash = full.lastIndexOf(u'\\');
        *filePart = slash >= 0 && slash + 1 < full.size() ? buffer + slash + 1 : nullptr;
    }
    return result;
}

UINT GetDriveType(const tv::TextArg& root)
{
    const QString text = root.qt();
    if (text.isEmpty() || !text[0].isLetter() || text[0].unicode() > 127 || (text.size() > 1 && text[1] != u':')) {
        return DRIVE_NO_ROOT_DIR;
    }
    const int index = text[0].toUpper().unicode() - u'A';
    {
        std::lock_guard guard(g_driveTypeLock);
        if (g_driveTypes[index] != DRIVE_UNKNOWN)
            return g_driveTypes[index];
    }
    struct stat st;
    return StatOf(tv::DriveRoot(text[0]), &st) && S_ISDIR(st.st_mode) ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
}

BOOL GetDiskFreeSpaceEx(const tv::TextArg& folder, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                        PULARGE_INTEGER totalFree)
{
    const QString native = Resolve(folder.IsEmpty() ? tv::TextArg(".") : folder);
    if (native.isEmpty())
        return FALSE;
    struct statvfs vfs;
    if (::statvfs(Encoded(native).constData(), &vfs) != 0) {
        SetLastError(errno == ENOENT ? tv::NotFoundError(native) : tv::ErrorFromErrno(errno));
        return FALSE;
    }
    const ULONGLONG unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    if (freeToCaller)
        freeToCaller->QuadPart = unit * vfs.f_bavail;
    if (total)
        total->QuadPart = unit * vfs.f_blocks;
    if (totalFree)
        totalFree->QuadPart = unit * vfs.f_bfree;
    return TRUE;
}

BOOL GetDiskFreeSpace(const tv::TextArg& root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                      LPDWORD totalClusters)
{
    ULARGE_INTEGER freeBytes{};
    ULARGE_INTEGER totalBytes{};
    if (!GetDiskFreeSpaceEx(root, &freeBytes, &totalBytes, nullptr))
        return FALSE;
    if (const ULONGLONG medium = tv::DriveCapacityOf(root)) {
        if (sectorsPerCluster)
            *sectorsPerCluster = 1;
        if (bytesPerSector)
            *bytesPerSector = 512;
        if (freeClusters)
            *freeClusters = static_cast<DWORD>(std::min<ULONGLONG>(medium / 512, 0xFFFFFFFFu));
        if (totalClusters)
            *totalClusters = static_cast<DWORD>(std::min<ULONGLONG>(medium / 512, 0xFFFFFFFFu));
        return TRUE;
    }
    constexpr ULONGLONG cluster = 4096;
    if (sectorsPerCluster)
        *sectorsPerCluster = 8;
    if (bytesPerSector)
        *bytesPerSector = 512;
    if (freeClusters)
        *freeClusters = static_cast<DWORD>(std::min<ULONGLONG>(freeBytes.QuadPart / cluster, 0xFFFFFFFFu));
    if (totalClusters)
        *totalClusters = static_cast<DWORD>(std::min<ULONGLONG>(totalBytes.QuadPart / cluster, 0xFFFFFFFFu));
    return TRUE;
}

namespace {

constexpr const char* kLabelAttribute = "user.tv.volume_label";

std::mutex g_labelLock;
std::map<QString, QString> g_labelFallback; // where the file system keeps no attributes

bool LetterPresent(int index)
{
    if (index == 2 || index == 25)
        return true;
    {
        std::lock_guard guard(g_driveTypeLock);
        if (g_driveTypes[index] != DRIVE_UNKNOWN)
            return true;
    }
    struct stat st;
    return StatOf(tv::DriveRoot(QChar(u'A' + index)), &st) && S_ISDIR(st.st_mode);
}

// The native root folder of a root text ("C:\", "C:", "c"); empty with the last error set.
QString VolumeRoot(const tv::TextArg& root)
{
    const QString text = root.qt();
    if (text.isEmpty() || !text[0].isLetter() || text[0].unicode() > 127 ||
        (text.size() > 1 && text[1] != u':') || (text.size() > 2 && text.mid(2) != u"\\" && text.mid(2) != u"/")) {
        SetLastError(ERROR_INVALID_NAME);
        return {};
    }
    const QString native = tv::NativePath(text.left(1) + QStringLiteral(":\\"));
    struct stat st;
    if (native.isEmpty() || !StatOf(native, &st) || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    return native;
}

QString ReadLabel(const QString& native)
{
    char value[256];
    const ssize_t n = ::getxattr(Encoded(native).constData(), kLabelAttribute, value, sizeof value);
    if (n >= 0)
        return QString::fromUtf8(value, n);
    std::lock_guard guard(g_labelLock);
    const auto it = g_labelFallback.find(native);
    return it == g_labelFallback.end() ? QString() : it->second;
}

} // namespace

DWORD GetLogicalDrives()
{
    DWORD mask = 0;
    for (int i = 0; i < 26; ++i) {
        if (LetterPresent(i))
            mask |= DWORD(1) << i;
    }
    return mask;
}

DWORD GetLogicalDriveStrings(DWORD size, LPTSTR buffer)
{
    QString all;
    const DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (mask & (DWORD(1) << i))
            all += QString(QChar(u'A' + i)) + QStringLiteral(":\\") + QChar(u'\0');
    }
    const auto length = static_cast<DWORD>(all.size());
    if (!buffer || size < length + 1)
        return length + 1;
    std::memcpy(buffer, all.utf16(), length * sizeof(char16_t));
    buffer[length] = 0;
    return length;
}

BOOL GetVolumeInformation(const tv::TextArg& root, LPTSTR volumeName, DWORD volumeNameSize, LPDWORD serialNumber,
                          LPDWORD maximumComponentLength, LPDWORD fileSystemFlags, LPTSTR fileSystemName,
                          DWORD fileSystemNameSize)
{
    const QString native = VolumeRoot(root);
    if (native.isEmpty())
        return FALSE;
    const QString label = ReadLabel(native);
    const QString fsName = GetDriveType(root) == DRIVE_REMOVABLE ? QStringLiteral("FAT32") : QStringLiteral("NTFS");
    if ((volumeName && volumeNameSize < static_cast<DWORD>(label.size()) + 1) ||
        (fileSystemName && fileSystemNameSize < static_cast<DWORD>(fsName.size()) + 1)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    if (volumeName)
        CopyOut(label, volumeNameSize, volumeName);
    if (fileSystemName)
        CopyOut(fsName, fileSystemNameSize, fileSystemName);
    struct stat st;
    StatOf(native, &st);
    if (serialNumber)
        *serialNumber = static_cast<DWORD>((st.st_dev * 2654435761u) ^ st.st_ino);
    if (maximumComponentLength)
        *maximumComponentLength = 255;
    if (fileSystemFlags)
        *fileSystemFlags = 0;
    return TRUE;
}

BOOL SetVolumeLabel(const tv::TextArg& root, const tv::TextArg& label)
{
    const QString native = VolumeRoot(root);
    if (native.isEmpty())
        return FALSE;
    if (label.qt().size() > 32) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    const QByteArray value = label.qt().toUtf8();
    const QByteArray path = Encoded(native);
    const int rc = value.isEmpty() ? ::removexattr(path.constData(), kLabelAttribute)
                                   : ::setxattr(path.constData(), kLabelAttribute, value.constData(), value.size(), 0);
    if (rc == 0 || (value.isEmpty() && errno == ENODATA))
        return TRUE;
    if (errno != ENOTSUP && errno != EOPNOTSUPP) {
        tv::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    std::lock_guard guard(g_labelLock);
    if (value.isEmpty())
        g_labelFallback.erase(native);
    else
        g_labelFallback[native] = label.qt();
    return TRUE;
}

// ---- private temporary files ----------------------------------------------------------------

namespace {

// The private folders of this process by base folder; each is removed at exit when empty.
struct PrivateFolders {
    std::mutex lock;
    std::map<QString, QString> byBase;
    ~PrivateFolders()
    {
        for (const auto& [base, folder] : byBase)
            ::rmdir(Encoded(folder).constData());
    }
};

PrivateFolders& Folders()
{
    static PrivateFolders folders;
    return folders;
}

// A folder of ours that only we can enter, and no link to one.
bool IsPrivateFolder(const QString& native)
{
    struct stat st;
    return ::lstat(Encoded(native).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0777) == 0700;
}

} // namespace

namespace tv {

QString PrivateTempFolder(const QString& base)
{
    PrivateFolders& folders = Folders();
    std::lock_guard guard(folders.lock);
    const auto known = folders.byBase.find(base);
    if (known != folders.byBase.end() && IsPrivateFolder(known->second))
        return known->second;
    QByteArray pattern = Encoded(base + QStringLiteral("/TV-XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        const int err = errno;
        SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : tv::ErrorFromErrno(err));
        return {};
    }
    ::chmod(pattern.constData(), 0700);   // whatever the umask left
    const QString folder = QFile::decodeName(pattern);
    folders.byBase[base] = folder;
    return folder;
}

QString CreateTempFile(const QString& folder, const QString& prefix)
{
    QByteArray pattern = Encoded(folder + u'/' + prefix + QStringLiteral("XXXXXX"));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        const int err = errno;
        SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : tv::ErrorFromErrno(err));
        return {};
    }
    ::close(fd);
    return QFile::decodeName(pattern);
}

} // namespace tv
