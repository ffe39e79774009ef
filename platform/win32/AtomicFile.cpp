// Atomic replacement of settings and received-data files.
//
// Order of a replace: (1) create ".<name>.tvtmp-XXXXXX" in the target's folder, (2) write,
// (3) fsync the temporary, (4) rename it over the target, (5) fsync the folder. A failure in
// (1)-(4) removes the temporary and leaves the target as it was; a failure in (5) is reported
// although the new file is in place (its name may not survive a crash).
//
// Invariants:
//  1. The temporary is created with the mode of the file it replaces, or for a new file with
//     0666 less the process umask as the kernel applies it; the umask is never changed (other
//     threads create files meanwhile).
//  2. A writer holds an exclusive flock on its temporary from creation to rename. A temporary
//     of our naming for the same target that nobody holds a lock on was left by an
//     interrupted replace (a crash, a killed process); the next replace of the target removes
//     it. A writer whose temporary was removed between its creation and its lock notices it
//     (the name no longer leads to its file) and creates another.
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_hookLock;
tv::AtomicWriteFaultHook g_hook;

DWORD InjectedFault(tv::AtomicWriteStep step, const QString& target)
{
    tv::AtomicWriteFaultHook hook;
    {
        std::lock_guard guard(g_hookLock);
        hook = g_hook;
    }
    return hook ? hook(step, target) : 0;
}

QString Describe(DWORD code)
{
    return tv::SystemMessage(code).trimmed();
}

const QLatin1StringView kTempMark(".tvtmp-");
constexpr int kTempSuffixLength = 6;

// ".<name>.tvtmp-" for a target name.
QString TempPrefix(const QString& name)
{
    return QChar(u'.') + name + kTempMark;
}

bool IsOurTempName(const QString& entry, const QString& prefix)
{
    if (entry.size() != prefix.size() + kTempSuffixLength || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const char16_t c = entry[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

// Removes the temporaries of `name` in `folder` that no writer holds (invariant 2).
void RemoveStaleTemps(const QString& folder, const QString& name)
{
    const QString prefix = TempPrefix(name);
    const QStringList entries =
        QDir(folder).entryList(QStringList{prefix + QLatin1String("*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (!IsOurTempName(entry, prefix))
            continue;
        const QByteArray path = QFile::encodeName(folder + u'/' + entry);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

// Creates and locks a new temporary for `name` in `folder` with `mode` (the kernel applies
// the umask); the descriptor, or -1 with errno set.
int CreateTemp(const QString& folder, const QString& name, mode_t mode, QString* tempPath)
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QString prefix = folder + u'/' + TempPrefix(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString candidate = prefix;
        for (int i = 0; i < kTempSuffixLength; ++i)
            candidate += QChar(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
        const QByteArray path = QFile::encodeName(candidate);
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        struct stat mine, named;
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 && ::stat(path.constData(), &named) == 0 &&
            mine.st_ino == named.st_ino && mine.st_dev == named.st_dev) {
            *tempPath = candidate;
            return fd;
        }
        ::close(fd);   // removed as stale before it was locked: another name
    }
    errno = EEXIST;
    return -1;
}

} // namespace

namespace tv {

void SetAtomicWriteFaultHook(AtomicWriteFaultHook hook)
{
    std::lock_guard guard(g_hookLock);
    g_hook = std::move(hook);
}

AtomicFileWriter::~AtomicFileWriter() { Cancel(); }

bool AtomicFileWriter::Fail(DWORD error, const QString& what)
{
    m_error = error;
    m_errorText = QStringLiteral("%1 \"%2\": %3").arg(what, m_display, Describe(error));
    ::SetLastError(error);
    Cancel();
    return false;
}

bool AtomicFileWriter::Open(const QString& path)
{
    Cancel();
    m_error = 0;
    m_errorText.clear();
    m_display = path;
    const ResolvedPath resolved = ResolvePath(path);
    if (!resolved.ok() || !resolved.port.isEmpty())
        return Fail(resolved.ok() ? ERROR_ACCESS_DENIED : resolved.error, QStringLiteral("cannot replace"));
    m_target = resolved.native;
    m_display = WindowsPath(m_target);
    struct stat st;
    if (::stat(QFile::encodeName(m_target).constData(), &st) == 0 &&
        (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0))
        return Fail(ERROR_ACCESS_DENIED, QStringLiteral("cannot replace"));
    if (const DWORD injected = InjectedFault(AtomicWriteStep::Create, m_target))
        return Fail(injected, QStringLiteral("cannot create a temporary file for"));
    const qsizetype slash = m_target.lastIndexOf(u'/');
    const QString folder = slash <= 0 ? QStringLiteral("/") : m_target.left(slash);
    const QString name = m_target.mid(slash + 1);
    RemoveStaleTemps(folder, name);
    // Keep the permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
    const bool exists = ::stat(QFile::encodeName(m_target).constData(), &st) == 0;
    m_fd = CreateTemp(folder, name, exists ? (st.st_mode & 07777) : 0666, &m_temp);
    if (m_fd < 0) {
        const int err = errno;
        return Fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err),
                    QStringLiteral("cannot create a temporary file for"));
    }
    // The mode given to open was cut by the umask; a replaced file keeps its own in full.
    if (exists)
        ::fchmod(m_fd, st.st_mode & 07777);
    return true;
}

bool AtomicFileWriter::Write(const char* data, qsizetype length)
{
    if (m_fd < 0) {
        if (m_error == 0)
            m_error = ERROR_INVALID_HANDLE;
        return false;
    }
    if (const DWORD injected = InjectedFault(AtomicWriteStep::Write, m_target))
        return Fail(injected, QStringLiteral("cannot write"));
    qsizetype done = 0;
    while (done < length) {
        const ssize_t n = ::write(m_fd, data + done, static_cast<size_t>(length - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(ErrorFromErrno(n == 0 ? ENOSPC : errno), QStringLiteral("cannot write"));
        done += n;
    }
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (m_fd < 0) {
        if (m_error == 0) {
            m_error = ERROR_INVALID_HANDLE;
            m_errorText = QStringLiteral("nothing to commit");
        }
        ::SetLastError(m_error);
        return false;
    }
    DWORD injected = InjectedFault(AtomicWriteStep::Sync, m_target);
    if (injected || ::fsync(m_fd) != 0)
        return Fail(injected ? injected : ErrorFromErrno(errno), QStringLiteral("cannot write"));
    // Renamed while still open, so the lock keeps other writers from taking it for stale.
    injected = InjectedFault(AtomicWriteStep::Rename, m_target);
    if (injected || ::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0)
        return Fail(injected ? injected : ErrorFromErrno(errno), QStringLiteral("cannot replace"));
    m_temp.clear();
    ::close(m_fd);   // the data was synced: nothing is lost whatever close says
    m_fd = -1;
    const QString folder = m_target.left(std::max<qsizetype>(m_target.lastIndexOf(u'/'), 1));
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        const bool synced = ::fsync(dirFd) == 0 || errno == EINVAL;
        const int err = errno;
        ::close(dirFd);
        if (!synced)
            return Fail(ErrorFromErrno(err), QStringLiteral("cannot sync the folder of"));
    }
    return true;
}

void AtomicFileWriter::Cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(QFile::encodeName(m_temp).constData());
        m_temp.clear();
    }
}

bool AtomicWriteFile(const QString& path, const QByteArray& bytes, QString* error)
{
    AtomicFileWriter writer;
    const bool ok = writer.Open(path) && writer.Write(bytes) && writer.Commit();
    if (!ok && error)
        *error = writer.ErrorText();
    if (!ok)
        ::SetLastError(writer.LastError());
    return ok;
}

bool AtomicWriteBuilt(const QString& path, const std::function<bool(const QString& scratchPath, QString& error)>& build, QString* error)
{
    QString why;
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        why = QStringLiteral("%1 cannot be written: no temporary folder").arg(QDir::toNativeSeparators(path));
    } else {
        const QString built = scratch.filePath(QFileInfo(path).fileName());
        if (build(built, why)) {
            QFile in(built);
            AtomicFileWriter writer;
            bool ok = in.open(QIODevice::ReadOnly) && writer.Open(path);
            while (ok && !in.atEnd()) {
                const QByteArray chunk = in.read(1 << 20);
                ok = !chunk.isEmpty() && writer.Write(chunk);
            }
            if (ok && writer.Commit())
                return true;
            why = writer.ErrorText().isEmpty() ? QStringLiteral("%1 cannot be written: the new file cannot be read").arg(QDir::toNativeSeparators(path))
                                               : writer.ErrorText();
            ::SetLastError(writer.LastError() ? writer.LastError() : ERROR_WRITE_FAULT);
        } else if (why.isEmpty()) {
            why = QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(path));
        }
    }
    if (error)
        *error = why;
    return false;
}

} // namespace tv
