// Atomic replacement of settings and received-data files.
//
// Order of a replace: (1) create "<name>.tvtmp-XXXXXX" in the target's folder, (2) write,
// (3) fsync the temporary, (4) rename it over the target, (5) fsync the folder. A failure in
// (1)-(4) removes the temporary and leaves the target as it was; a failure in (5) is reported
// although the new file is in place (its name may not survive a crash).
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"

#include <QtCore/QFile>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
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
    QByteArray pattern = QFile::encodeName(m_target.left(slash + 1) + QChar(u'.') + m_target.mid(slash + 1) +
                                           QStringLiteral(".tvtmp-XXXXXX"));
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0) {
        const int err = errno;
        return Fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err),
                    QStringLiteral("cannot create a temporary file for"));
    }
    m_temp = QFile::decodeName(pattern);
    // Keep the permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
    if (::stat(QFile::encodeName(m_target).constData(), &st) == 0) {
        ::fchmod(m_fd, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_fd, 0666 & ~mask);
    }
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
    if (::close(m_fd) != 0) {
        m_fd = -1;
        return Fail(ErrorFromErrno(errno), QStringLiteral("cannot write"));
    }
    m_fd = -1;
    injected = InjectedFault(AtomicWriteStep::Rename, m_target);
    if (injected || ::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0)
        return Fail(injected ? injected : ErrorFromErrno(errno), QStringLiteral("cannot replace"));
    m_temp.clear();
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

} // namespace tv
