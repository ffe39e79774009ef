// The zip kit over minizip (reading and writing the zip structures) and zlib (deflate, CRC-32).
#include "platform/kits/ZipArchive.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <utime.h>
#include <zip.h>

namespace {

// Compared with the high byte of an entry's version field on reading and written there by
// AddNewFile. Only with this host are the upper 16 bits of external_fa taken as a Unix mode.
constexpr int kHostUnix = 3;
constexpr unsigned kUtf8Flag = 0x800;
constexpr unsigned kEncryptedFlag = 0x1;
constexpr unsigned kDosDirectory = 0x10;
constexpr unsigned kDosReparsePoint = 0x400;
constexpr unsigned kVersionNeeded = 20;

// One entry as LoadDirectory found it. The saved position lets ExtractData go straight to the
// entry, so entries can be extracted in any order.
struct EntryInfo {
    CString name;
    unz64_file_pos position{};
    unz_file_info64 info{};
};

// A link shows itself in one of two ways: the DOS reparse attribute, whatever the host, or the
// file type in a Unix mode. With version 0x0314 and external_fa 0xA1FF0000 the host is 3 and the
// mode 0xA1FF, whose type bits 0xA000 are S_IFLNK.
bool IsLink(const unz_file_info64& info)
{
    if (info.external_fa & kDosReparsePoint)
        return true;
    const int host = static_cast<int>(info.version >> 8);
    const unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
    return host == kHostUnix && (mode & S_IFMT) == S_IFLNK;
}

// Either mark is enough, since archivers differ in which they write; AddNewFile writes both.
bool IsFolderEntry(const EntryInfo& e)
{
    return e.name.qt().endsWith(QLatin1Char('/')) || (e.info.external_fa & kDosDirectory) != 0;
}

// A name that stays below any folder it is extracted into.
bool IsSafeName(const QString& name)
{
    // A system call would end the name at a NUL character, so the name checked here would not be
    // the name used.
    if (name.isEmpty() || name.contains(QChar(0)))
        return false;
    if (name.size() >= 2 && name[1] == QLatin1Char(':'))
        return false; // drive letter
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    QString n = name;
    // ExtractFile turns backslashes into "/" as well, so "a\..\b" has to be split here the same
    // way; unsplit, it would pass as one harmless component.
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = n.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        // Only a whole component counts: "a..b" and "..x" are ordinary names.
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

// The flag decides when it is set. Without it the bytes are tried as UTF-8, which plain ASCII
// names pass too, and only bytes that are not valid UTF-8 are read in the OEM code page.
CString DecodeName(const QByteArray& raw, const unz_file_info64& info)
{
    if (info.flag & kUtf8Flag)
        return CString(tv::DecodeUtf8(raw));
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString probe = utf8(raw);   // decoded to learn whether the bytes are UTF-8
    if (!utf8.hasError())
        return CString(tv::DecodeUtf8(raw));
    // Archives made on a Greek Windows store names in the OEM code page.
    return FromOem(raw);
}

// Call this directly after the call that failed: errno is read only here, and another system call
// in between could change it.
[[noreturn]] void ThrowSystem(const CString& name)
{
    throw CZipException(CZipException::platformError, name, errno);
}

// The month counts from 0 in tm_unz and from 1 in QDate, so tm_mon 0 becomes January. A date or
// time that does not exist gives a null QDateTime, and the caller then leaves the file's time
// alone.
QDateTime EntryTime(const unz_file_info64& info)
{
    const tm_unz& t = info.tmu_date;
    const QDateTime dt(QDate(int(t.tm_year), int(t.tm_mon) + 1, int(t.tm_mday)),
                       QTime(int(t.tm_hour), int(t.tm_min), int(t.tm_sec)));
    return dt.isValid() ? dt : QDateTime();
}

// Runs once the data is in place, and neither result is checked: a time or mode that cannot be set
// does not make the extraction fail.
void ApplyTimeAndMode(const QString& path, const unz_file_info64& info)
{
    const QByteArray p = QFile::encodeName(path);
    const QDateTime when = EntryTime(info);
    if (when.isValid()) {
        struct utimbuf times {};
        times.actime = times.modtime = static_cast<time_t>(when.toSecsSinceEpoch());
        ::utime(p.constData(), &times);
    }
    const unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
    // Only the nine permission bits are applied, so set-user-ID and similar bits are dropped:
    // 0104755 gives 0755. A Unix entry with no permission bits keeps the mode the file was created
    // with.
    if ((info.version >> 8) == kHostUnix && (mode & S_IFMT) == S_IFREG && (mode & 0777) != 0)
        ::chmod(p.constData(), mode & 0777);
}

// An archive without entries: only its end record, 22 bytes and an optional comment.
bool IsEmptyArchive(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The fixed part of the end record is 22 bytes, so a shorter file cannot be an archive at all.
    const QByteArray head = f.read(22);
    if (head.size() != 22 || !head.startsWith(QByteArray("PK\x05\x06", 4)))
        return false;
    // Reads a 16-bit little-endian number; the quint8 casts keep bytes from 0x80 up from being
    // sign-extended.
    const auto field = [&](int at) { return quint8(head[at]) | (quint8(head[at + 1]) << 8); };
    // Both entry counts must be 0 and the comment must reach exactly to the end of the file: with
    // a comment length of 10 the file has 32 bytes.
    return field(8) == 0 && field(10) == 0 && f.size() == 22 + field(20);
}

} // namespace

CString CZipException::GetErrorDescription() const
{
    // Indexed by the cause, so the texts must stay in the order of the enum in CZipException, with
    // one for each value.
    static const char* const texts[] = {
        "No error", "Zip library error", "Damaged zip archive", "Checksum mismatch",
        "Encrypted entry or unsupported compression method", "File system error",
        "Entry would be extracted outside the target folder",
    };
    // The members are public and the constructor takes any int, so a cause outside the enum falls
    // back to the generic text instead of reading past the array.
    const int i = (m_iCause >= 0 && m_iCause <= unsafeEntry) ? m_iCause : genericError;
    CString text(texts[i]);
    // For platformError with ENOENT and the name "a.txt" the result is "File system error (No such
    // file or directory): a.txt".
    if (m_iSystemError != 0)
        text += CString(" (") + CString(std::strerror(m_iSystemError)) + ")";
    if (!m_szFileName.IsEmpty())
        text += CString(": ") + m_szFileName;
    return text;
}

// The state of the one open archive. At most one of reader, writer and emptyArchive is set,
// because Open closes what was open before setting any of them; entries is filled only along with
// reader.
struct CZipArchive::Impl {
    unzFile reader = nullptr;
    zipFile writer = nullptr;
    bool emptyArchive = false;  // open for reading, with no entries (minizip refuses those)
    QString path;
    std::vector<EntryInfo> entries;

    // Names met in the folders written to, by their case-folded form (extraction finds an
    // existing file or folder without regard to case, as Windows does).
    QHash<QString, QHash<QString, QString>> folderNames;

    bool LoadDirectory();
    QString ExistingName(const QString& folder, const QString& name);
    QString MakeFoldersBelow(const QString& root, const QString& relative, const CString& entryName);
    void ExtractData(const EntryInfo& e, const QString& target, unsigned long bufferSize);
};

// Gives the spelling under which `name` already stands in `folder`, or `name` itself. Each folder
// is listed once and the result kept until Close, so files that others add after that first look
// are not noticed.
QString CZipArchive::Impl::ExistingName(const QString& folder, const QString& name)
{
    auto it = folderNames.find(folder);
    if (it == folderNames.end()) {
        QHash<QString, QString> names;
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries)
            names.insert(tv::FoldCase(entry), entry);
        it = folderNames.insert(folder, names);
    }
    const QString folded = tv::FoldCase(name);
    const auto found = it->constFind(folded);
    if (found != it->constEnd())
        return *found;
    // The caller is about to create this name, so it is recorded now: after "Data/a.txt" has made
    // the folder "Data", an entry "data/b.txt" finds it and goes there too.
    it->insert(folded, name);
    return name;
}

// Folders of `relative` below `root`, created as needed and found without regard to case; every
// step must stay a real folder below `root` (an existing link leading elsewhere is refused).
QString CZipArchive::Impl::MakeFoldersBelow(const QString& root, const QString& relative, const CString& entryName)
{
    if (!QDir().mkpath(root))
        ThrowSystem(entryName);
    // The canonical path is empty for a folder that does not exist, so it is taken only after
    // mkpath. Links in the root's own path are resolved here, and only the steps below it are
    // tested for links.
    QString current = QFileInfo(root).canonicalFilePath();
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // A "." adds no step; ".." cannot arrive here, because ExtractFile has passed the name
        // through IsSafeName.
        if (part == QLatin1String("."))
            continue;
        current += QLatin1Char('/') + ExistingName(current, part);
        const QFileInfo fi(current);
        // Tested before anything is created. A link whose destination is missing is refused too,
        // although exists() is false for it.
        if (fi.isSymLink())
            throw CZipException(CZipException::unsafeEntry, entryName);
        if (!fi.exists() && !QDir().mkdir(current))
            ThrowSystem(entryName);
        // A new QFileInfo is needed because `fi` may hold what it learned before mkdir. No system
        // call has failed when a plain file stands in the way, so ENOTDIR is given explicitly.
        if (!QFileInfo(current).isDir())
            throw CZipException(CZipException::platformError, entryName, ENOTDIR);
    }
    return current;
}

// Walks the whole central directory once and keeps each entry's data, name and position. On false
// the entries may be partly filled; Open then calls Close, which clears them.
bool CZipArchive::Impl::LoadDirectory()
{
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(reader, &global) != UNZ_OK)
        return false;
    entries.reserve(static_cast<size_t>(global.number_entry));
    for (int rc = unzGoToFirstFile(reader); rc == UNZ_OK; rc = unzGoToNextFile(reader)) {
        EntryInfo e;
        // The first call gets the sizes; the name can be read only once its length is known.
        if (unzGetCurrentFileInfo64(reader, &e.info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        QByteArray raw(static_cast<qsizetype>(e.info.size_filename), '\0');
        // The buffer holds exactly the name, without room for a terminator; the QByteArray carries
        // the length.
        if (unzGetCurrentFileInfo64(reader, nullptr, raw.data(), static_cast<uLong>(raw.size() + 0), nullptr, 0,
                                    nullptr, 0) != UNZ_OK)
            return false;
        if (unzGetFilePos64(reader, &e.position) != UNZ_OK)
            return false;
        e.name = DecodeName(raw, e.info);
        entries.push_back(std::move(e));
    }
    // The loop ends in the same way at the last entry and at an error. The count tells them apart:
    // if the end record promises 5 entries and the walk stops after 3, the archive is refused.
    return entries.size() == global.number_entry;
}

void CZipArchive::Impl::ExtractData(const EntryInfo& e, const QString& target, unsigned long bufferSize)
{
    // No password is ever passed to minizip, so an encrypted entry is refused before anything is
    // created.
    if (e.info.flag & kEncryptedFlag)
        throw CZipException(CZipException::unsupported, e.name);
    if (unzGoToFilePos64(reader, &e.position) != UNZ_OK)
        throw CZipException(CZipException::badZipFile, e.name);
    const int openRc = unzOpenCurrentFile(reader);
    // minizip gives UNZ_BADZIPFILE for a compression method it does not know as well as for real
    // damage; the method field separates the two cases.
    if (openRc != UNZ_OK)
        throw CZipException(openRc == UNZ_BADZIPFILE && e.info.compression_method != 0 &&
                                    e.info.compression_method != Z_DEFLATED
                                ? CZipException::unsupported
                                : CZipException::badZipFile,
                            e.name);
    // The data goes to a temporary file beside the target, renamed over it when whole: an
    // existing file (or a link in its place, which is never followed) is replaced only then.
    const QByteArray native = QFile::encodeName(target);
    const QFileInfo targetInfo(target);
    // The temporary file must be in the target's folder, because rename works only within one file
    // system. For "/out/a.txt" the template is "/out/.a.txt.XXXXXX", and mkostemp puts the real
    // name into `temp` itself.
    QByteArray temp = QFile::encodeName(targetInfo.path() + QStringLiteral("/.") + targetInfo.fileName() +
                                        QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd >= 0)
        ::fchmod(fd, 0644);
    if (fd < 0) {
        // Saved first, because closing the entry could change errno.
        const int err = errno;
        unzCloseCurrentFile(reader);
        throw CZipException(CZipException::platformError, e.name, err);
    }
    // The lower bound also covers a bufferSize of 0, with which the loop would read nothing and
    // take that for the end of the data.
    std::vector<char> buffer(std::max<unsigned long>(bufferSize, 4096));
    int cause = CZipException::noError;
    int systemError = 0;
    for (;;) {
        const int n = unzReadCurrentFile(reader, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n == 0)
            break;
        if (n < 0) {
            cause = n == UNZ_ERRNO ? CZipException::platformError : CZipException::badZipFile;
            systemError = n == UNZ_ERRNO ? errno : 0;
            break;
        }
        const char* p = buffer.data();
        // write may take only part of the data or be interrupted by a signal, so it is repeated
        // until the whole block is out.
        for (ssize_t left = n; left > 0;) {
            const ssize_t w = ::write(fd, p, static_cast<size_t>(left));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                cause = CZipException::platformError;
                systemError = errno;
                break;
            }
            p += w;
            left -= w;
        }
        // The break above leaves only the write loop; this one ends the reading.
        if (cause != CZipException::noError)
            break;
    }
    // minizip compares the checksum when an entry read to its end is closed, so this has to come
    // before the rename. The first cause found is kept: a later failure does not replace it.
    const int closeRc = unzCloseCurrentFile(reader);
    if (cause == CZipException::noError && closeRc == UNZ_CRCERROR)
        cause = CZipException::badCrc;
    else if (cause == CZipException::noError && closeRc != UNZ_OK)
        cause = CZipException::badZipFile;
    // Some file systems report a failed write only at close, so its result also decides whether
    // the target is replaced.
    if (::close(fd) != 0 && cause == CZipException::noError) {
        cause = CZipException::platformError;
        systemError = errno;
    }
    if (cause == CZipException::noError && ::rename(temp.constData(), native.constData()) != 0) {
        cause = CZipException::platformError;
        systemError = errno;
    }
    if (cause != CZipException::noError) {
        ::unlink(temp.constData());
        throw CZipException(cause, e.name, systemError);
    }
    // Done after the rename, when the path names the new file and no longer a link that may have
    // stood there.
    ApplyTimeAndMode(target, e.info);
}

CZipArchive::CZipArchive() : d(std::make_unique<Impl>()) {}

// An exception leaving a destructor would end the program, so a failure to finish a created
// archive is not reported here. Call Close() first to learn of it.
CZipArchive::~CZipArchive() { Close(true); }

bool CZipArchive::Open(const QString& nativePath, int mode)
{
    // Failures in finishing the archive that was open before are dropped here as well.
    Close(true);
    const QByteArray native = QFile::encodeName(nativePath);
    d->path = nativePath;
    if (mode == zipCreate) {
        d->writer = zipOpen64(native.constData(), APPEND_STATUS_CREATE);
        return d->writer != nullptr;
    }
    d->reader = unzOpen64(native.constData());
    if (!d->reader) {
        // The open succeeds without a reader: GetCount is then 0 and ExtractFile returns false for
        // every index.
        d->emptyArchive = IsEmptyArchive(nativePath);
        return d->emptyArchive;
    }
    if (!d->LoadDirectory()) {
        Close(true);
        return false;
    }
    return true;
}

// Everything is reset before the throw, the writer's handle included, so that a second Close, such
// as the destructor's, finds nothing left to close.
void CZipArchive::Close(bool afterException)
{
    d->emptyArchive = false;
    if (d->reader) {
        unzClose(d->reader);
        d->reader = nullptr;
    }
    d->entries.clear();
    d->folderNames.clear();
    if (d->writer) {
        const int rc = zipClose(d->writer, nullptr);
        d->writer = nullptr;
        if (rc != ZIP_OK && !afterException)
            throw CZipException(CZipException::platformError, CString(d->path), errno);
    }
}

bool CZipArchive::IsClosed() const { return !d->reader && !d->writer && !d->emptyArchive; }

int CZipArchive::GetCount() const { return static_cast<int>(d->entries.size()); }

CString CZipArchive::GetFileName(int index) const
{
    if (index < 0 || index >= GetCount())
        return CString();
    return d->entries[static_cast<size_t>(index)].name;
}

// Judges the stored name. ExtractFile judges `newName` instead when one is given, so an entry with
// an unsafe name can still be extracted under another; a link is refused either way.
bool CZipArchive::IsSafeEntry(int index) const
{
    if (index < 0 || index >= GetCount())
        return false;
    const EntryInfo& e = d->entries[static_cast<size_t>(index)];
    return IsSafeName(e.name.qt()) && !IsLink(e.info);
}

bool CZipArchive::ExtractFile(int index, const QString& targetFolder, bool fullPath, const CString& newName,
                              unsigned long bufferSize)
{
    if (!d->reader || index < 0 || index >= GetCount())
        return false;
    const EntryInfo& e = d->entries[static_cast<size_t>(index)];
    const QString name = newName.IsEmpty() ? e.name.qt() : newName.qt();
    if (!IsSafeName(name) || IsLink(e.info))
        throw CZipException(CZipException::unsafeEntry, e.name);
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool folder = IsFolderEntry(e);
    // Empty parts are skipped, so "A/B/c.txt" gives "c.txt" and "A/B/" gives "B".
    if (!fullPath)
        relative = relative.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    // Under its bare name a folder has nothing to create, and it still counts as extracted.
    if (folder) {
        if (fullPath)
            d->MakeFoldersBelow(targetFolder, relative, e.name);
        return true;
    }
    // Without a slash the index is -1: the parent is then the target folder itself, and mid(0)
    // below is the whole name.
    const int slash = relative.lastIndexOf(QLatin1Char('/'));
    const QString parent = d->MakeFoldersBelow(targetFolder, slash < 0 ? QString() : relative.left(slash), e.name);
    const QString fileName = relative.mid(slash + 1);
    // A `newName` ending in a slash leaves no file name, and "." would name the folder itself.
    if (fileName.isEmpty() || fileName == QLatin1String("."))
        throw CZipException(CZipException::unsafeEntry, e.name);
    // An existing "README.TXT" is thus replaced by an entry "readme.txt" and keeps its own
    // spelling.
    d->ExtractData(e, parent + QLatin1Char('/') + d->ExistingName(parent, fileName), bufferSize);
    return true;
}

namespace {

void FillFileInfo(zip_fileinfo& zi, const QFileInfo& fi)
{
    const QDateTime t = fi.lastModified();
    zi.tmz_date.tm_sec = static_cast<uInt>(t.time().second());
    zi.tmz_date.tm_min = static_cast<uInt>(t.time().minute());
    zi.tmz_date.tm_hour = static_cast<uInt>(t.time().hour());
    zi.tmz_date.tm_mday = static_cast<uInt>(t.date().day());
    // zip_fileinfo counts months from 0, the reverse of the step in EntryTime.
    zi.tmz_date.tm_mon = static_cast<uInt>(t.date().month() - 1);
    zi.tmz_date.tm_year = static_cast<uInt>(t.date().year());
    struct stat st {};
    // stat follows links, so a linked file is stored with the mode of what it leads to. When stat
    // fails, ordinary modes stand in.
    const unsigned mode = ::stat(QFile::encodeName(fi.absoluteFilePath()).constData(), &st) == 0
                              ? static_cast<unsigned>(st.st_mode)
                              : (fi.isDir() ? (S_IFDIR | 0755u) : (S_IFREG | 0644u));
    // The Unix mode goes in the upper half and the DOS attributes in the lower: a file of mode
    // 0100644 gives 0x81A40000, a folder of mode 040755 gives 0x41ED0010.
    zi.external_fa = (static_cast<uLong>(mode & 0xFFFF) << 16) | (fi.isDir() ? kDosDirectory : 0u);
}

} // namespace

bool CZipArchive::AddNewFile(const QString& sourcePath, const CString& nameInZip, int level, int smartLevel,
                             unsigned long bufferSize)
{
    const QFileInfo fi(sourcePath);
    if (!d->writer || !fi.exists())
        return false;
    QByteArray name = nameInZip.qt().toUtf8();
    if (fi.isDir() && !name.endsWith('/'))
        name += '/';
    bool ascii = true;
    for (char c : name)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    zip_fileinfo zi{};
    FillFileInfo(zi, fi);
    const bool storeSmall = (smartLevel & zipsmNotCompSmall) && fi.size() < 5;
    // Method 0 stores the data as it is. With the default smartLevel of 7 the flag 0x04 is set, so
    // a file of 4 bytes is stored and one of 5 is deflated.
    const int method = (fi.isDir() || level == 0 || storeSmall) ? 0 : Z_DEFLATED;
    const int zlibLevel = level < 0 ? Z_DEFAULT_COMPRESSION : std::min(level, 9);
    // This must be settled before the data is written, because the entry's header comes first.
    // 0xFFFFFFFF in a 32-bit size field means "see the zip64 field", so that size already needs
    // zip64.
    const int zip64 = fi.size() >= 0xFFFFFFFFLL ? 1 : 0;
    QFile in(sourcePath);
    // The source is opened before the entry is begun, so an unreadable file leaves no entry in the
    // archive.
    if (!fi.isDir() && !in.open(QIODevice::ReadOnly))
        throw CZipException(CZipException::platformError, nameInZip, EACCES);
    if (zipOpenNewFileInZip4_64(d->writer, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, method,
                                zlibLevel, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                (kHostUnix << 8) | kVersionNeeded, ascii ? 0 : kUtf8Flag, zip64) != ZIP_OK)
        throw CZipException(CZipException::genericError, nameInZip, errno);
    std::vector<char> buffer(std::max<unsigned long>(bufferSize, 4096));
    while (!fi.isDir()) {
        const qint64 n = in.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (n < 0) {
            // The entry is closed before the throw, so that the writer is not left in the middle
            // of it.
            zipCloseFileInZip(d->writer);
            throw CZipException(CZipException::platformError, nameInZip, EIO);
        }
        if (n == 0)
            break;
        if (zipWriteInFileInZip(d->writer, buffer.data(), static_cast<unsigned>(n)) != ZIP_OK) {
            zipCloseFileInZip(d->writer);
            throw CZipException(CZipException::platformError, nameInZip, errno);
        }
    }
    // Closing the entry writes out the compressed data still held back, so a full disk may show
    // only here.
    if (zipCloseFileInZip(d->writer) != ZIP_OK)
        throw CZipException(CZipException::platformError, nameInZip, errno);
    return true;
}

// ".." components are dropped, not resolved: "C:\Data\..\a.txt" becomes "Data/a.txt", or "a.txt"
// without `fullPath`.
CString CZipArchive::StoredNameFor(const CString& path, bool fullPath, bool isFolder)
{
    QString p = path.qt();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.size() >= 2 && p[1] == QLatin1Char(':'))
        p = p.mid(2);
    QStringList kept;
    for (const QString& part : p.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part != QLatin1String(".") && part != QLatin1String(".."))
            kept << part;
    }
    if (!fullPath && !kept.isEmpty())
        kept = QStringList{kept.last()};
    QString name = kept.join(QLatin1Char('/'));
    // A path with no components left, such as "C:\", stays empty; a lone "/" would name the root.
    if (isFolder && !name.isEmpty())
        name += QLatin1Char('/');
    return CString(name);
}
