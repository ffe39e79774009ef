// Open files: CreateFile, the share-mode registry and positioned I/O on a descriptor.
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"

#include <QtCore/QFile>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tv {

// The opens of this process by file identity, for the share-mode rules.
struct ShareRegistryAccess {
    using Key = std::pair<quint64, quint64>;
    static std::mutex& Lock()
    {
        static std::mutex* lock = new std::mutex;
        return *lock;
    }
    static std::map<Key, std::vector<FileObject*>>& Opens()
    {
        static auto* opens = new std::map<Key, std::vector<FileObject*>>;
        return *opens;
    }
    static bool Conflicts(const FileObject& a, DWORD access, DWORD share)
    {
        const bool readWanted = access & GENERIC_READ;
        const bool writeWanted = access & GENERIC_WRITE;
        if (readWanted && !(a.m_share & FILE_SHARE_READ))
            return true;
        if (writeWanted && !(a.m_share & FILE_SHARE_WRITE))
            return true;
        if ((a.m_access & GENERIC_READ) && !(share & FILE_SHARE_READ))
            return true;
        return (a.m_access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE);
    }
    // Registers `file` unless an open of the same file conflicts; false then.
    static bool Register(FileObject* file)
    {
        std::lock_guard guard(Lock());
        auto& list = Opens()[{file->m_dev, file->m_ino}];
        for (const FileObject* other : list) {
            if (Conflicts(*other, file->m_access, file->m_share))
                return false;
        }
        list.push_back(file);
        return true;
    }
    static void Unregister(FileObject* file)
    {
        std::lock_guard guard(Lock());
        const auto it = Opens().find({file->m_dev, file->m_ino});
        if (it == Opens().end())
            return;
        std::erase(it->second, file);
        if (it->second.empty())
            Opens().erase(it);
    }
    // Whether an open of the file stops it from being deleted or renamed, or (with access)
    // from being opened with that access and no sharing.
    static bool BlocksDelete(quint64 dev, quint64 ino)
    {
        std::lock_guard guard(Lock());
        const auto it = Opens().find({dev, ino});
        if (it == Opens().end())
            return false;
        for (const FileObject* other : it->second) {
            if (!(other->m_share & FILE_SHARE_DELETE))
                return true;
        }
        return false;
    }
    static bool BlocksAccess(quint64 dev, quint64 ino, DWORD access, DWORD share)
    {
        std::lock_guard guard(Lock());
        const auto it = Opens().find({dev, ino});
        if (it == Opens().end())
            return false;
        for (const FileObject* other : it->second) {
            if (Conflicts(*other, access, share))
                return true;
        }
        return false;
    }
};

// Used by FileSystem.cpp: whether an open of this native file stops deleting or renaming it,
// or reading/writing it with the given access.
bool OpenFileBlocksDelete(const QString& native)
{
    struct stat st;
    if (::stat(QFile::encodeName(native).constData(), &st) != 0)
        return false;
    return ShareRegistryAccess::BlocksDelete(st.st_dev, st.st_ino);
}

bool OpenFileBlocksAccess(const QString& native, DWORD access)
{
    struct stat st;
    if (::stat(QFile::encodeName(native).constData(), &st) != 0)
        return false;
    return ShareRegistryAccess::BlocksAccess(st.st_dev, st.st_ino, access, FILE_SHARE_READ | FILE_SHARE_WRITE);
}

namespace {

bool IsReadOnlyMode(mode_t mode) { return (mode & 0222) == 0; }

int OpenFlags(DWORD access, DWORD disposition, DWORD flags)
{
    int result = O_CLOEXEC;
    const bool read = access & GENERIC_READ;
    const bool write = access & GENERIC_WRITE;
    result |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (disposition == CREATE_NEW)
        result |= O_CREAT | O_EXCL;
    else if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
        result |= O_CREAT;
    if (flags & FILE_FLAG_WRITE_THROUGH)
        result |= O_DSYNC;
    return result;
}

// Checks an existing file against the disposition and the read-only rule; 0 when it may open.
DWORD CheckExisting(const struct stat& st, DWORD access, DWORD disposition)
{
    if (S_ISDIR(st.st_mode))
        return ERROR_ACCESS_DENIED;
    if (disposition == CREATE_NEW)
        return ERROR_FILE_EXISTS;
    const bool writes = (access & GENERIC_WRITE) || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if (writes && S_ISREG(st.st_mode) && IsReadOnlyMode(st.st_mode))
        return ERROR_ACCESS_DENIED;
    return 0;
}

// Whether a port's open or write failed only because its device does not take data yet: a
// FIFO without a reader (ENXIO on opening it for writing alone), a full buffer (EAGAIN).
bool NotReady(int err) { return err == ENXIO || err == EAGAIN || err == EWOULDBLOCK; }

// Opens a port without blocking, trying again for PortWait() while its device is not ready;
// -1 with errno set when it cannot be opened (EAGAIN: not ready in time).
int OpenPort(const QByteArray& native, int flags)
{
    int fd = ::open(native.constData(), flags | O_NONBLOCK, 0666);
    if (fd >= 0 || !NotReady(errno))
        return fd;
    int err = errno;
    WaitForPort(
        [&] {
            fd = ::open(native.constData(), flags | O_NONBLOCK, 0666);
            err = fd < 0 ? errno : 0;
            return fd >= 0 || !NotReady(err);
        },
        PortWait());
    errno = fd >= 0 ? 0 : NotReady(err) ? EAGAIN : err;
    return fd;
}

// Whether `fd` can take (`events` POLLOUT) or give (POLLIN) data now; an error or hang-up
// counts, so that the next call reports it.
bool PortReady(int fd, short events)
{
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, 0) != 0;
}

// Writes to a port whose reader may have gone (a FIFO): EPIPE rather than a SIGPIPE that
// would end the program. The signal is blocked on this thread for the write and a pending
// one taken back.
ssize_t WritePort(int fd, const char* bytes, size_t count)
{
    sigset_t pipe;
    sigset_t old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    const ssize_t n = ::write(fd, bytes, count);
    const int err = errno;
    if (n < 0 && err == EPIPE) {
        const timespec none{0, 0};
        while (sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = err;
    return n;
}

} // namespace

FileObject::~FileObject() { Close(); }

std::shared_ptr<FileObject> FileObject::Open(const QString& path, DWORD access, DWORD share, DWORD disposition,
                                             DWORD flags, DWORD* error, bool* existed)
{
    *existed = false;
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
        (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE))) {
        *error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    const ResolvedPath resolved = ResolvePath(path);
    if (!resolved.ok()) {
        *error = resolved.error;
        return nullptr;
    }
    std::shared_ptr<FileObject> file(new FileObject);
    file->m_native = resolved.native;
    file->m_access = access;
    file->m_share = share;
    file->m_port = !resolved.port.isEmpty();
    const QByteArray native = QFile::encodeName(resolved.native);

    int openFlags = OpenFlags(access, disposition, flags);
    struct stat st;
    if (::stat(native.constData(), &st) == 0) {
        *existed = true;
        if (!file->m_port) {
            if (const DWORD refused = CheckExisting(st, access, disposition)) {
                *error = refused;
                return nullptr;
            }
        }
    } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
        *error = file->m_port ? ERROR_FILE_NOT_FOUND : NotFoundError(resolved.native);
        return nullptr;
    }
    if (file->m_port) {
        openFlags &= ~O_EXCL;
        openFlags |= O_CREAT | ((access & GENERIC_WRITE) ? O_APPEND : 0);
    }
    file->m_fd = file->m_port ? OpenPort(native, openFlags) : ::open(native.constData(), openFlags, 0666);
    if (file->m_fd < 0) {
        const int err = errno;
        *error = err == ENOENT ? NotFoundError(resolved.native) : file->m_port && err == EAGAIN ? ERROR_NOT_READY : ErrorFromErrno(err);
        return nullptr;
    }
    if (::fstat(file->m_fd, &st) == 0) {
        file->m_dev = st.st_dev;
        file->m_ino = st.st_ino;
    }
    if (!file->m_port && !ShareRegistryAccess::Register(file.get())) {
        ::close(file->m_fd);
        file->m_fd = -1;
        *error = ERROR_SHARING_VIOLATION;
        return nullptr;
    }
    const bool truncate = *existed && !file->m_port && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    if (truncate && S_ISREG(st.st_mode) && ::ftruncate(file->m_fd, 0) != 0) {
        *error = ErrorFromErrno(errno);
        file->Close();
        return nullptr;
    }
    *error = 0;
    return file;
}

bool FileObject::Close()
{
    if (m_fd < 0)
        return true;
    if (!m_port)
        ShareRegistryAccess::Unregister(this);
    const int rc = ::close(m_fd);
    m_fd = -1;
    if (rc != 0 && errno != EINTR) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

BOOL FileObject::Read(void* buffer, DWORD count, DWORD* done)
{
    DWORD total = 0;
    if (done)
        *done = 0;
    if (m_fd < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(m_access & GENERIC_READ)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto* out = static_cast<char*>(buffer);
    while (total < count) {
        const ssize_t n = ::read(m_fd, out + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && m_port && NotReady(errno)) {
            const int fd = m_fd;
            if (WaitForPort([fd] { return PortReady(fd, POLLIN); }, PortWait()))
                continue;
            break;   // nothing came: the port has nothing to give
        }
        if (n < 0) {
            SetLastErrorFromErrno(errno == EISDIR ? EACCES : errno);
            if (done)
                *done = total;
            return FALSE;
        }
        if (n == 0)
            break;
        total += static_cast<DWORD>(n);
        if (m_port)
            break; // a device answers with what it has
    }
    if (done)
        *done = total;
    return TRUE;
}

BOOL FileObject::Write(const void* buffer, DWORD count, DWORD* done)
{
    DWORD total = 0;
    if (done)
        *done = 0;
    if (m_fd < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(m_access & GENERIC_WRITE)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const auto* in = static_cast<const char*>(buffer);
    while (total < count) {
        const ssize_t n = m_port ? WritePort(m_fd, in + total, count - total) : ::write(m_fd, in + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && m_port && NotReady(errno)) {
            const int fd = m_fd;
            if (WaitForPort([fd] { return PortReady(fd, POLLOUT); }, PortWait()))
                continue;
            ::SetLastError(ERROR_NOT_READY);
            if (done)
                *done = total;
            return FALSE;
        }
        if (n <= 0) {
            SetLastErrorFromErrno(n == 0 ? ENOSPC : errno);
            if (done)
                *done = total;
            return FALSE;
        }
        total += static_cast<DWORD>(n);
    }
    if (done)
        *done = total;
    return TRUE;
}

BOOL FileObject::Flush()
{
    if (m_fd < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m_port)
        return TRUE;
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

bool FileObject::Seek(LONGLONG offset, DWORD method, ULONGLONG* position)
{
    if (m_fd < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    LONGLONG base = 0;
    if (method == FILE_CURRENT)
        base = static_cast<LONGLONG>(::lseek(m_fd, 0, SEEK_CUR));
    else if (method == FILE_END)
        base = static_cast<LONGLONG>(Length());
    else if (method != FILE_BEGIN) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (m_port) {
        if (position)
            *position = 0;
        return true;
    }
    const LONGLONG target = base + offset;
    if (target < 0) {
        ::SetLastError(ERROR_NEGATIVE_SEEK);
        return false;
    }
    if (::lseek(m_fd, static_cast<off_t>(target), SEEK_SET) < 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    if (position)
        *position = static_cast<ULONGLONG>(target);
    return true;
}

ULONGLONG FileObject::Length() const
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return ~0ULL;
    }
    return S_ISREG(st.st_mode) ? static_cast<ULONGLONG>(st.st_size) : 0;
}

ULONGLONG FileObject::Position() const
{
    if (m_fd < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return ~0ULL;
    }
    if (m_port)
        return 0;
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    return pos < 0 ? ~0ULL : static_cast<ULONGLONG>(pos);
}

bool FileObject::SetLength(ULONGLONG length)
{
    if (m_fd < 0) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!(m_access & GENERIC_WRITE)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

FILETIME FileTimeFromUnix(qint64 seconds, qint64 nanoseconds)
{
    const qint64 ticks = (seconds + 11644473600LL) * 10000000LL + nanoseconds / 100;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<quint64>(ticks) & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<quint64>(ticks) >> 32);
    return ft;
}

qint64 UnixFromFileTime(const FILETIME& ft)
{
    const quint64 ticks = (static_cast<quint64>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<qint64>(ticks / 10000000ULL) - 11644473600LL;
}

} // namespace tv

HANDLE CreateFile(const tv::TextArg& name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition,
                  DWORD flags, HANDLE)
{
    DWORD error = 0;
    bool existed = false;
    auto file = tv::FileObject::Open(name.qt(), access, share, disposition, flags, &error, &existed);
    if (!file) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    const bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return tv::MakeHandle(std::move(file));
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method)
{
    const auto object = tv::ObjectFromHandleAs<tv::FileObject>(file);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    LONGLONG offset = distance;
    if (distanceHigh)
        offset = static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                       static_cast<DWORD>(distance));
    ULONGLONG position = 0;
    if (!object->Seek(offset, method, &position))
        return INVALID_SET_FILE_POINTER;
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(position >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(position & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE file, LPDWORD high)
{
    const auto object = tv::ObjectFromHandleAs<tv::FileObject>(file);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    const ULONGLONG length = object->Length();
    if (length == ~0ULL)
        return INVALID_FILE_SIZE;
    if (high)
        *high = static_cast<DWORD>(length >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(length & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE file)
{
    const auto object = tv::ObjectFromHandleAs<tv::FileObject>(file);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const ULONGLONG position = object->Position();
    return position != ~0ULL && object->SetLength(position) ? TRUE : FALSE;
}
