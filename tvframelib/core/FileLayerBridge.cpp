// Interim path, atomic-write and message-box services of the core file utilities; see the header.
// TO BE SWITCHED to the platform's path layer and message boxes.
#include "tvframelib/core/FileLayerBridge.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::corefs {

namespace {

QString DriveRoot(QChar letter)
{
    const QChar upper = letter.toUpper();
    const QByteArray env = qgetenv(QStringLiteral("TV_DRIVE_%1").arg(upper).toLatin1().constData());
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/TVSuite/drives/") + upper;
}

// The entry of `folder` named `name` without regard to case; `name` itself when none exists.
QString MatchComponent(const QString& folder, const QString& name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return name;
    if (QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    const QStringList entries = QDir(folder.isEmpty() ? QStringLiteral("/") : folder)
                                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QString upper = name.toUpper();
    for (const QString& entry : entries) {
        if (entry.toUpper() == upper)
            return entry;
    }
    return name;
}

} // namespace

QString NativePath(const CString& path)
{
    QString p = path.qt();
    if (p.isEmpty())
        return p;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString root;
    if (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter() && p[0].unicode() < 128) {
        root = DriveRoot(p[0]);
        p = p.mid(2);
    } else if (p.startsWith(QLatin1Char('/'))) {
        root = QString();
    } else {
        root = QDir::currentPath();
    }
    const bool trailingSlash = p.endsWith(QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString result = root;
    for (const QString& part : parts)
        result += QLatin1Char('/') + MatchComponent(result, part);
    if (result.isEmpty())
        result = QStringLiteral("/");
    if (trailingSlash && !result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

namespace {

bool Fail(QString* error, const QString& what)
{
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

bool WriteFileAtomic(const QString& nativePath, const QByteArray& bytes, QString* error)
{
    const QFileInfo info(nativePath);
    const QString folder = info.absolutePath();
    QByteArray temp = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return Fail(error, QStringLiteral("cannot create a temporary file in ") + folder);
    struct stat old {};
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const mode_t mode = ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : mode_t(0644);
    const bool written = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.constData());
        errno = savedErrno;
        return Fail(error, QStringLiteral("cannot write ") + QFile::decodeName(temp));
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int e = errno;
        ::unlink(temp.constData());
        errno = e;
        return Fail(error, QStringLiteral("cannot replace ") + nativePath);
    }
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

DWORD ErrorFromErrno(int err)
{
    switch (err) {
    case 0: return 0;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kErrorAccessDenied;
    case EXDEV: return kErrorNotSameDevice;
    case EBUSY:
    case ETXTBSY: return kErrorSharingViolation;
    case EEXIST: return kErrorAlreadyExists;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case ENOSPC:
    case EDQUOT: return kErrorDiskFull;
    default: return 31; // ERROR_GEN_FAILURE
    }
}

CString SystemMessage(DWORD code)
{
    static const std::map<DWORD, const char*> texts = {
        {0, "The operation completed successfully."},
        {kErrorFileNotFound, "The system cannot find the file specified."},
        {kErrorPathNotFound, "The system cannot find the path specified."},
        {kErrorAccessDenied, "Access is denied."},
        {kErrorNotSameDevice, "The system cannot move the file to a different disk drive."},
        {kErrorSharingViolation, "The process cannot access the file because it is being used by another process."},
        {kErrorFileExists, "The file exists."},
        {kErrorDiskFull, "There is not enough space on the disk."},
        {kErrorDirNotEmpty, "The directory is not empty."},
        {kErrorAlreadyExists, "Cannot create a file when that file already exists."},
        {31, "A device attached to the system is not functioning."},
    };
    const auto it = texts.find(code);
    return it == texts.end() ? CString() : CString(it->second) + "\r\n";
}

namespace {
BoxResponder& Responder()
{
    static BoxResponder responder;
    return responder;
}
} // namespace

void SetBoxResponder(BoxResponder responder) { Responder() = std::move(responder); }

int ShowMessageBox(const CString& text, const CString& caption, UINT style)
{
    if (Responder())
        return Responder()(text, caption, style);
    QMessageBox box;
    box.setText(text);
    box.setWindowTitle(caption.IsEmpty() ? QApplication::applicationName() : caption.qt());
    switch (style & 0xF0) {
    case kMbIconError: box.setIcon(QMessageBox::Critical); break;
    case kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case kMbIconWarning: box.setIcon(QMessageBox::Warning); break;
    default: break;
    }
    if ((style & 0x0F) == kMbYesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        const int r = box.exec();
        return r == QMessageBox::Yes ? kIdYes : r == QMessageBox::No ? kIdNo : kIdCancel;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return kIdOk;
}

} // namespace tv::corefs
