// Zip extraction: an archive is unpacked into C:\Out, either the input bytes themselves or an
// archive built from the input's entries (names and contents between NUL bytes; the leading
// byte marks entries as symbolic links). After each run nothing may exist outside C:\Out but
// what was there before, no link may exist inside it, and an archive with a link entry must
// leave C:\Out empty (one unsafe entry fails the whole extraction).
#include "tests/fuzz/FuzzTargets.h"

#include "tvframelib/core/ZipFiles.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/stat.h>
#include <zip.h>

namespace tv::fuzz {

namespace {

constexpr int kMaxEntries = 8;
constexpr unsigned long kMadeByUnix = 3UL << 8 | 20;

// Builds C:\in.zip from the entries; true when any entry was written as a link.
bool BuildArchive(const QString& native, std::uint8_t linkMask, const std::uint8_t* data, std::size_t size)
{
    const std::vector<QByteArray> parts = SplitParts(data, size, 2 * kMaxEntries);
    zipFile zip = zipOpen64(QFile::encodeName(native).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool anyLink = false;
    for (int i = 0; i < kMaxEntries; ++i) {
        const QByteArray& name = parts[static_cast<size_t>(2 * i)];
        const QByteArray& content = parts[static_cast<size_t>(2 * i + 1)];
        if (name.isEmpty())
            continue;
        const bool link = (linkMask >> i) & 1;
        zip_fileinfo info{};
        info.external_fa = static_cast<uLong>((link ? (S_IFLNK | 0777) : (S_IFREG | 0644))) << 16;
        if (zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 0,
                                    -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, 0, 0) != ZIP_OK)
            continue;
        anyLink = anyLink || link;
        zipWriteInFileInZip(zip, content.constData(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return anyLink;
}

// The rules of the file's header, checked over the whole temporary tree.
void CheckTree(bool mustBeEmpty)
{
    const QString driveC = QDir(DriveRoot()).canonicalPath();
    const QString out = driveC + QStringLiteral("/Out");
    const QString root = QFileInfo(driveC).path();
    const QStringList allowed = {driveC + QStringLiteral("/in.zip"), driveC + QStringLiteral("/TV/OrderDialer.exe")};
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if (path.startsWith(out + QLatin1Char('/'))) {
            FuzzCheck(!info.isSymLink(), "zip", QStringLiteral("a link was extracted: %1").arg(path));
            FuzzCheck(!mustBeEmpty || info.isDir(), "zip",
                      QStringLiteral("an archive with an unsafe entry wrote %1").arg(path));
            continue;
        }
        if (info.isDir() && !info.isSymLink())
            continue;
        FuzzCheck(allowed.contains(path), "zip", QStringLiteral("a file landed outside the target folder: %1").arg(path));
    }
}

} // namespace

void FuzzZip(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    const QString native = DriveRoot() + QStringLiteral("/in.zip");
    bool anyLink = false;
    if (mode & 1) {
        QFile file(native);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    } else {
        anyLink = BuildArchive(native, static_cast<std::uint8_t>(mode >> 1), data, size);
    }
    CZipFiles zip;
    zip.UnzipFiles(CString(u"C:\\in.zip"), CString(u"C:\\Out"));
    CheckTree(anyLink);
    CleanDrive();
}

} // namespace tv::fuzz
