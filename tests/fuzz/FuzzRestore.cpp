// Restores from backup pieces and archives, up to the server's file: the joining of the
// archive (from a whole archive or its pieces chosen on the hard disk, or from pieces on
// removable disks) and the extraction of the database's backup from it. No server is asked.
//
// The input's parts (between NUL bytes) are, on the hard disk, the name of the file the user
// picks and up to four files (name, content) of the folder C:\In; on removable disks, up to
// three disks of a label and two files (name, content) each, the first in the drive and each
// request for a disk answered by inserting the next (then cancelled). The leading byte chooses
// removable disks (bit 0) and, on the hard disk, pieces or a whole archive (bit 1).
//
// After the run nothing was written outside the folders of the input, the run's work folder and
// the server's backup folder; the restore folder holds archives only, the backup folder at most
// the database's own backup file.
#include "tests/fuzz/FuzzTargets.h"

#include "platform/mfc/MsgBox.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tests/support/PickingRunWindow.h"
#include "tvframelib/backup/BkpCommon.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <memory>

namespace tv::fuzz {

namespace {

constexpr int kHardDiskFiles = 4;
constexpr int kDisks = 3;
constexpr int kFilesPerDisk = 2;
constexpr int kMaxBoxes = 8;

const char* const kDatabase = "SHOP";

// Writes a file under a native folder by a bare name; names that are no bare file name of the
// folder are skipped (they cannot exist on a disk).
void WriteBare(const QString& folder, const QByteArray& name, const QByteArray& content)
{
    const QString bare = QFile::decodeName(name);
    if (bare.isEmpty() || bare.contains(u'/') || bare == u"." || bare == u"..")
        return;
    QFile file(folder + QLatin1Char('/') + bare);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

void EmptyFolder(const QString& folder)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

// The removable drive A: and the disks the user has at hand.
class Disks {
public:
    Disks(const QString& root, const std::vector<QByteArray>& parts) : m_root(root), m_parts(parts)
    {
        tv::SetDriveType(u'A', DRIVE_REMOVABLE);
        tv::SetDriveCapacity(u'A', 1457664);
        Insert(0);
    }
    ~Disks()
    {
        EmptyFolder(m_root);
        SetVolumeLabel(CString("A:\\"), CString());
        tv::SetDriveType(u'A', DRIVE_UNKNOWN);
        tv::SetDriveCapacity(u'A', 0);
    }
    // Puts the next disk in; false when there is none left.
    bool Next()
    {
        if (m_inserted + 1 >= kDisks)
            return false;
        Insert(m_inserted + 1);
        return true;
    }

private:
    void Insert(int disk)
    {
        m_inserted = disk;
        EmptyFolder(m_root);
        const size_t first = static_cast<size_t>(disk * (1 + 2 * kFilesPerDisk));
        SetVolumeLabel(CString("A:\\"), CString(QString::fromUtf8(m_parts[first]).left(32)));
        for (int f = 0; f < kFilesPerDisk; ++f)
            WriteBare(m_root, m_parts[first + 1 + static_cast<size_t>(2 * f)], m_parts[first + 2 + static_cast<size_t>(2 * f)]);
    }

    QString m_root;
    std::vector<QByteArray> m_parts;
    int m_inserted = 0;
};

void CheckFolders(const CBkpCommon& engine, const QStringList& inputFolders)
{
    const QString work = tv::NativePath(engine.m_Params.strWorkPath);
    const QString restore = tv::NativePath(engine.m_strRestorePath);
    const QString backups = DriveRoot() + QStringLiteral("/TV/Bkp");
    const QStringList outside = FilesOutside(QStringList(inputFolders) << work << backups);
    FuzzCheck(outside.isEmpty(), "restore", QStringLiteral("the restore wrote %1").arg(outside.join(u',')));
    for (const QString& name : QDir(restore).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        FuzzCheck(name.endsWith(QLatin1String(".zip")), "restore", QStringLiteral("the restore folder holds %1").arg(name));
    for (const QString& name : QDir(backups).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        FuzzCheck(name == QLatin1String(kDatabase) + QLatin1String(".dat"), "restore", QStringLiteral("the backup folder holds %1").arg(name));
}

} // namespace

void FuzzRestore(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    const bool removable = mode & 1;
    const bool pieces = mode & 2;
    const std::vector<QByteArray> parts =
        SplitParts(data, size, removable ? kDisks * (1 + 2 * kFilesPerDisk) : 1 + 2 * kHardDiskFiles);
    const CString appPath = CTVSession::m_strAppPath;
    CTVSession::m_strAppPath = "C:\\TV";
    const QString input = DriveRoot() + QStringLiteral("/In");
    const QString driveA = MapDrive(u'A');
    QDir().mkpath(input);
    QDir().mkpath(DriveRoot() + QStringLiteral("/TV/Bkp"));
    std::unique_ptr<Disks> disks;
    if (removable) {
        disks = std::make_unique<Disks>(driveA, parts);
    } else {
        for (int f = 0; f < kHardDiskFiles; ++f)
            WriteBare(input, parts[1 + static_cast<size_t>(2 * f)], parts[2 + static_cast<size_t>(2 * f)]);
    }
    int boxes = 0;
    tv::SetMessageBoxResponder([&](const tv::MessageBoxRequest& box) {
        if ((box.type & 0xF) == MB_YESNO)
            return pieces ? IDNO : IDYES;  // restore from pieces or from a whole archive
        if (++boxes > kMaxBoxes || !disks || !disks->Next())
            return (box.type & 0xF) == MB_OKCANCEL ? IDCANCEL : IDOK;
        return IDOK;
    });

    CBkpCommon::ResetFirstDisk();
    {
        CBkpCommon engine;
        tv::test::PickingRunWindow window(CString("C:\\In\\") + CString(QString::fromUtf8(parts[0])));
        engine.m_pRestoreDlg = &window;
        engine.m_Params.strDrive = removable ? "A:" : "C:";
        engine.m_Params.strWorkPath = "\\Work";
        engine.m_Params.strDatabase = kDatabase;
        if (engine.GetDefaultValues() &&
            engine.AssembleZippedFile(CString(), engine.m_strRestorePath, removable ? DRIVE_REMOVABLE : DRIVE_FIXED) == 1)
            engine.InflateZippedFile();
        CheckFolders(engine, {input, driveA});
    }
    disks.reset();
    UseDefaultMessageBoxes();
    CTVSession::m_strAppPath = appPath;
    CleanDrive();
}

} // namespace tv::fuzz
