// CAutoUpdater: the update check, download, signature check and placement of the package.
#include "orderdialer/SelfUpdate.h"

#include "platform/inet/VersionInfo.h"
#include "platform/kits/ZipArchive.h"
#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Also the ceiling for the two small downloads: at most this much of "update.txt" is read, and a
// signature answer longer than this is refused.
constexpr DWORD kPiece = 4096;
constexpr qint64 kSignatureBytes = crypto_sign_BYTES;
// A package is a zipped program; a download larger than this is not one.
constexpr qint64 kMaxPackageBytes = qint64(256) * 1024 * 1024;

// Takes the handle by reference and clears it, so CheckForUpdate can use one variable for several
// addresses in turn and may call this even when opening failed and the handle is null.
void CloseAddress(HINTERNET& handle)
{
    if (handle)
        InternetCloseHandle(handle);
    handle = nullptr;
}

// The parts of a version text; false when it is not a valid version text.
bool SplitVersion(const CString& text, std::vector<quint64>* parts)
{
    parts->clear();
    // Empty pieces are dropped, so "2..1" reads like "2.1", while an empty text or one of dots
    // alone leaves no piece and is invalid.
    const QStringList pieces = text.qt().split(u'.', Qt::SkipEmptyParts);
    if (pieces.isEmpty() || pieces.size() > 4)
        return false;
    for (const QString& piece : pieces) {
        quint64 value = 0;
        for (QChar ch : piece) {
            // Nothing is trimmed: a space, a sign or a line end anywhere makes the whole text
            // invalid.
            if (ch < u'0' || ch > u'9')
                return false;
            value = value * 10 + static_cast<quint64>(ch.unicode() - u'0');
            // Clamping after every digit keeps the next multiplication by ten far from overflowing
            // 64 bits, however long the piece. Larger numbers therefore all compare as equal.
            if (value > 0xFFFFFFFFull)
                value = 0xFFFFFFFFull;
        }
        parts->push_back(value);
    }
    // Missing parts count as zero, so "2.1" becomes 2, 1, 0, 0. CompareVersions relies on finding
    // exactly four parts.
    parts->resize(4, 0);
    return true;
}

// Writes all of `bytes` to `fd`; false when a write failed.
bool WriteAll(int fd, const char* bytes, qint64 length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, static_cast<size_t>(length));
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too; otherwise a write that makes no progress would loop forever.
        if (n <= 0)
            return false;
        bytes += n;
        length -= n;
    }
    return true;
}

// The file version of the program a package holds at its top: the entry named as the running
// program (without regard to case), unpacked into `folder`. Empty when the package has no such
// entry, it cannot be unpacked or it carries no version.
CString PackagedProgramVersion(const QString& packagePath, const QString& folder, const CString& programName)
{
    CZipArchive zip;
    if (!zip.Open(packagePath, CZipArchive::zipOpenReadOnly))
        return CString();
    for (int i = 0; i < zip.GetCount(); ++i) {
        // The first matching entry decides: if it cannot be unpacked, the search does not go on to
        // a later one.
        if (zip.GetFileName(i).CompareNoCase(programName) != 0)
            continue;
        try {
            // Unpacked under programName instead of the entry's own spelling, so the path read
            // below is right even where the two differ in case.
            if (!zip.ExtractFile(i, folder, false, programName))
                return CString();
        } catch (const CZipException&) {
            return CString();
        }
        return CAutoUpdater::GetFileVersion(CString(folder + QStringLiteral("/") + programName.qt()));
    }
    return CString();
}

} // namespace

CAutoUpdater::CAutoUpdater()
{
    m_hInternet = InternetOpen(u"AutoUpdateAgent", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
}

CAutoUpdater::~CAutoUpdater()
{
    if (m_hInternet)
        InternetCloseHandle(m_hInternet);
}

// Returns 1 when published is newer, -1 when older, 0 when equal, and -21 or -22 when the first or
// second text is invalid. Parts compare as numbers: "2.10" against "2.9.5" is 2,10,0,0 against
// 2,9,5,0 and gives 1 at the second part. Callers must test for exactly 1, because the error codes
// are non-zero as well.
int CAutoUpdater::CompareVersions(const CString& published, const CString& own)
{
    std::vector<quint64> a;
    std::vector<quint64> b;
    if (!SplitVersion(published, &a))
        return -21;
    if (!SplitVersion(own, &b))
        return -22;
    for (size_t i = 0; i < 4; ++i) {
        if (a[i] != b[i])
            return a[i] > b[i] ? 1 : -1;
    }
    return 0;
}

CString CAutoUpdater::GetFileVersion(const CString& programFile)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSize(programFile, &handle);
    if (size == 0)
        return CString();
    std::vector<char> data(size);
    // Will point into data, so data has to outlive every use of the version block.
    LPVOID block = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfo(programFile, handle, size, data.data()) ||
        !VerQueryValue(data.data(), u"\\", &block, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return CString();
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(block);
    const DWORD ms = info->dwFileVersionMS;
    const DWORD ls = info->dwFileVersionLS;
    if (ls != 0)
        return tv::Format("%d.%d.%d.%d", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
    if (ms != 0)
        return tv::Format("%d.%d", ms >> 16, ms & 0xFFFF);
    return CString();
}

CString CAutoUpdater::PackageName(const CString& fileName)
{
    CString name = fileName;
    // The match is case-sensitive: "Order.exe" becomes "Order.zip", but "Order.EXE" becomes
    // "Order.EXE.zip".
    if (name.Replace(CString(".exe"), CString(".zip")) == 0)
        name += CString(".zip");
    return name;
}

BOOL CAutoUpdater::VerifyPackage(const CString& packagePath, const QByteArray& signature, const CString& base64Key)
{
    QFile file(tv::NativePath(packagePath));
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    const QByteArray data = file.readAll();
    // readAll returns whatever it got before an error, so a partial read shows only here.
    if (file.error() != QFileDevice::NoError)
        return FALSE;
    return VerifyBytes(data, signature, base64Key);
}

BOOL CAutoUpdater::VerifyBytes(const QByteArray& data, const QByteArray& signature, const CString& base64Key)
{
    // Blanks around the key are tolerated, but a stray character inside it rejects the key instead
    // of being skipped.
    const auto key = QByteArray::fromBase64Encoding(base64Key.qt().trimmed().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    // The verify call takes the key and the signature as bare pointers without lengths, so wrong
    // sizes must be stopped here or it would read past their ends.
    if (!key || key.decoded.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != kSignatureBytes)
        return FALSE;
    // A positive result only means the library was already initialised, so repeated calls are
    // fine.
    if (sodium_init() < 0)
        return FALSE;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(data.constData()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char*>(key.decoded.constData())) == 0
               ? TRUE
               : FALSE;
}

HINTERNET CAutoUpdater::OpenAddress(const CString& url)
{
    std::vector<TCHAR> canonical(1024);
    DWORD size = static_cast<DWORD>(canonical.size());
    // An address whose canonical form does not fit the 1024 characters fails here and is reported
    // as one that could not be opened.
    if (!InternetCanonicalizeUrl(url, canonical.data(), &size, ICU_BROWSER_MODE))
        return nullptr;
    return InternetOpenUrl(m_hInternet, canonical.data(), nullptr, 0,
                           INTERNET_FLAG_RELOAD | INTERNET_FLAG_RESYNCHRONIZE | INTERNET_FLAG_HYPERLINK |
                               INTERNET_FLAG_NEED_FILE,
                           0);
}

// Fills two copies in step: the file, which the ZIP code needs for unpacking, and bytes, which is
// verified and finally placed.
BOOL CAutoUpdater::Download(HINTERNET file, const QString& path, QByteArray* bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return FALSE;
    char buffer[kPiece];
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(file, buffer, kPiece, &got)) {
            ok = false;
            break;
        }
        // A successful read of zero bytes marks the end of the data.
        if (got == 0)
            break;
        bytes->append(buffer, got);
        if (bytes->size() > kMaxPackageBytes || !WriteAll(fd, buffer, got)) {
            ok = false;
            break;
        }
    }
    // close stands first so that it runs even after a failure; its own error also fails the
    // download.
    ok = ::close(fd) == 0 && ok;
    return ok ? TRUE : FALSE;
}

// Returns TRUE only when the end is reached with no more than limit bytes; on FALSE, bytes may
// hold a partial answer.
BOOL CAutoUpdater::ReadAll(HINTERNET file, QByteArray* bytes, qint64 limit)
{
    char buffer[kPiece];
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(file, buffer, kPiece, &read))
            return FALSE;
        if (read == 0)
            return TRUE;
        bytes->append(buffer, read);
        if (bytes->size() > limit)
            return FALSE;
    }
}

// Result codes: 0 package placed, 1 no connection, 2 address not opened, 3 no version text, 4
// download, signature or packaged version refused, 5 own version unknown, 6 nothing newer, 7
// declined by the user or not placed.
int CAutoUpdater::CheckForUpdate(const CString& baseUrl)
{
    DWORD connection = 0;
    if (!m_hInternet || !InternetGetConnectedState(&connection, 0))
        return 1;

    HINTERNET address = OpenAddress(baseUrl + CString("update.txt"));
    if (!address)
        return 2;
    // One byte more than is ever read, and zeroed, so the text stays terminated even when the read
    // fills kPiece.
    char text[kPiece + 1] = {};
    DWORD read = 0;
    const BOOL gotText = InternetReadFile(address, text, kPiece, &read);
    CloseAddress(address);
    if (!gotText || read == 0)
        return 3;
    const CString published = CString(QString::fromLatin1(text));

    const CString programFile = CString(tv::ProgramFile());
    const CString own = GetFileVersion(programFile);
    if (own.IsEmpty())
        return 5;
    if (CompareVersions(published, own) != 1)
        return 6;

    // Without a backslash ReverseFind gives -1, and Mid(0) keeps the whole name.
    const CString programName = programFile.Mid(programFile.ReverseFind(u'\\') + 1);
    const CString package = PackageName(programName);
    // Opened before the question, so the user is asked only about a package whose address could be
    // opened; declining has to close it again.
    address = OpenAddress(baseUrl + package);
    if (!address)
        return 2;

    const CString question = tv::Format("An update of %s is now available. Proceed with the update?", package);
    if (MessageBox(nullptr, question, u"Update is available", MB_YESNO | MB_ICONQUESTION) != IDYES) {
        CloseAddress(address);
        return 7;
    }

    // Download into a folder made for this run that only this user can enter, so nobody can
    // plant a link there or swap the file between its check and its use. What is checked and
    // placed are the bytes held in memory, the very bytes that were downloaded.
    QTemporaryDir runFolder(tv::TempFolder() + QStringLiteral("/AutoUpdate-XXXXXX"));
    QByteArray packageBytes;
    const QString downloadPath = runFolder.path() + QStringLiteral("/") + package.qt();
    const bool downloaded = runFolder.isValid() && Download(address, downloadPath, &packageBytes);
    CloseAddress(address);
    if (!downloaded)
        return 4;

    // The signature published beside the package.
    QByteArray signature;
    address = OpenAddress(baseUrl + package + CString(".sig"));
    const BOOL gotSignature = address && ReadAll(address, &signature, kPiece);
    CloseAddress(address);
    if (!gotSignature || !VerifyBytes(packageBytes, signature, m_strPublicKey))
        return 4;
    // "update.txt" is not signed: the signed package itself must bring a newer program, or an
    // old signed package could be pushed again.
    const CString packaged = PackagedProgramVersion(downloadPath, runFolder.path() + QStringLiteral("/program"),
                                                    programName);
    if (packaged.IsEmpty() || CompareVersions(packaged, own) != 1)
        return 4;

    const CString destination = PackageName(programFile);
    if (destination == programFile)
        return 7;
    // Writes the verified bytes from memory, not the downloaded file, as a ZIP beside the program.
    // It is neither unpacked there nor started by this method.
    if (!tv::AtomicWriteFile(destination.qt(), packageBytes))
        return 7;
    return 0;
}
