// The engine's file side without a server: work folders and names, the coded file steps,
// pieces written and joined again, refused and damaged sources, the archive history and the
// results log.
#include "tvframelib/backup/tests/BkpTestSupport.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tests/support/TempDrives.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>

#include <gtest/gtest.h>

namespace {

using tv::test::FakeRunWindow;
using tv::test::ScriptedBoxes;

// Fixture for the engine tests below. Prepare gives an engine its drive and work folder and lets
// GetDefaultValues derive the stamp, archive name and folders the tests then use. Files are made
// and checked on the host through Native, while the engine gets Windows-style paths. GoogleTest
// builds a new fixture object for each test, so m_drives is set up anew each time.
class BkpFiles : public ::testing::Test {
protected:
    // An engine prepared for a run on drive C: in the work folder \Work.
    static void Prepare(CBkpCommon& engine)
    {
        // Both parameters have to be set before GetDefaultValues, which builds the paths from
        // them. The ASSERT leaves only this helper when it fails; the calling test goes on.
        engine.m_Params.strDrive = "C:";
        engine.m_Params.strWorkPath = "\\Work";
        ASSERT_TRUE(engine.GetDefaultValues());
    }
    static QString Native(const CString& path) { return tv::NativePath(path); }

    tv::test::BackupDrive m_drives;
};

TEST_F(BkpFiles, WorkFolderFollowsTheDriveAndThePath)
{
    CBkpCommon engine;
    // A relative path is joined to the drive with one backslash, whether or not it starts with
    // one. A path with its own drive or a \\server\share start comes back unchanged.
    const struct {
        const char* drive;
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:", "Backup", "C:\\Backup"},
        {"C:", "\\Backup", "C:\\Backup"},
        {"C:", "C:\\Data\\Backup", "C:\\Data\\Backup"},
        {"C:", "\\\\server\\share\\Bkp", "\\\\server\\share\\Bkp"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(QString::fromUtf8(k.expected), QString(engine.GetBkpPath(CString(k.drive), CString(k.path)))) << k.path;

    // A drive that cannot hold the work folder sends it to C:\TV\Temp: with E: as a CD-ROM,
    // "Backup" becomes C:\TV\Temp\Backup. The type is put back afterwards, and because the check
    // between is an EXPECT, that happens even when it fails.
    tv::SetDriveType(u'E', DRIVE_CDROM);
    EXPECT_EQ(QStringLiteral("C:\\TV\\Temp\\Backup"), QString(engine.GetBkpPath(CString("E:"), CString("Backup"))));
    tv::SetDriveType(u'E', DRIVE_UNKNOWN);
}

TEST_F(BkpFiles, MakePathKeepsFullPathsAndCompletesTheOthers)
{
    CBkpCommon engine;
    ASSERT_TRUE(SetCurrentDirectory(CString("C:\\")));
    TCHAR current[MAX_PATH + 1] = {};
    GetCurrentDirectory(MAX_PATH + 1, current);
    CString here(current);
    if (here.Right(1) != "\\")
        here += "\\";
    // The prefix counts only for a path that starts with a single backslash. A bare name such as
    // x.dat is completed from the current folder, not from D:, and full or network paths ignore
    // the prefix.
    const struct {
        const char* prefix;
        const char* path;
        QString expected;
    } cases[] = {
        {"D:", "\\Data\\x.dat", QStringLiteral("D:\\Data\\x.dat")},
        {"D:", "E:\\Data\\x.dat", QStringLiteral("E:\\Data\\x.dat")},
        {"D:", "\\\\srv\\share\\x.dat", QStringLiteral("\\\\srv\\share\\x.dat")},
        {"D:", "x.dat", QString(here) + QStringLiteral("x.dat")},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.expected, QString(engine.MakePath(CString(k.prefix), CString(k.path)))) << k.path;
}

TEST_F(BkpFiles, ResultCodesAndDatabaseNames)
{
    // Positive results pass through as they are, while 0 and the negative ones all become 3, so
    // the caller cannot tell a failure from a cancel by this code.
    const std::pair<int, int> codes[] = {{1, 1}, {0, 3}, {-1, 3}, {-2, 3}, {5, 5}};
    for (const auto& [result, code] : codes)
        EXPECT_EQ(code, CBkpCommon::GetResultCode(result)) << result;

    // Latin letters, digits, underscores and inner spaces pass. Empty or blank names are refused,
    // as are dots, slashes, quotes, brackets and Greek letters; the name also ends up in a file
    // name, as in SHOP.dat in the log test.
    const std::pair<const char*, bool> names[] = {
        {"SHOP", true},          {"tvfw_12_co", true}, {"NEW DB 2", true},  {"", false},         {"   ", false},
        {"..\\SHOP", false},     {"A/B", false},       {"X]; DROP", false}, {"O'BRIEN", false},  {"SHOP.DAT", false},
        {"ΦΑΡΜΑΚΕΙΟ", false},
    };
    for (const auto& [name, ok] : names)
        EXPECT_EQ(ok, CBkpCommon::CheckDatabaseName(CString(name)) != FALSE) << name;
}

TEST_F(BkpFiles, TwoRunsInOneMinuteKeepBothArchives)
{
    CBkpCommon first;
    Prepare(first);
    // The stamp goes down to the minute: "2008 03 15 1430" is 4+1+2+1+2+1+4 = 15 characters. A
    // longer one would mean that a suffix was added.
    EXPECT_EQ(QString(first.m_strStamp).size(), 15);
    // The archive must be on the disk before the second Prepare, so that the second engine finds
    // its name taken and moves on to the suffix _2.
    tv::test::WriteBytes(Native(first.m_strZipPathName), 100);
    CBkpCommon second;
    Prepare(second);
    // Only the first 15 characters are compared, which leaves a suffix out. If the clock passed to
    // the next minute the names differ anyway and there is no clash to test, so the test is
    // skipped rather than failed.
    if (QString(second.m_strStamp).left(15) != QString(first.m_strStamp))
        GTEST_SKIP() << "the minute changed between the two runs";
    EXPECT_EQ(QString(first.m_strStamp) + "_2", QString(second.m_strStamp));
    EXPECT_EQ(QString(first.m_strSlicedPath) + "\\" + QString(second.m_strStamp) + ".", QString(second.m_strSlicePrefix));
    EXPECT_TRUE(CBkpCommon::IsArchiveName(second.m_strZipName));
}

TEST_F(BkpFiles, FileStepsReadInBlocksAndReportWhatFailed)
{
    CBkpCommon engine;
    tv::test::WriteBytes(Native("C:\\blocks.bin"), 65536 * 2 + 10);
    CString error;
    CFile file;
    ASSERT_EQ(1, engine.OpenReadFile("C:\\blocks.bin", &file, error));
    std::vector<char> buffer(CBkpCommon::BlockSize);
    std::vector<int> reads;
    // Starting at -1 lets the loop in, and the closing 0 is recorded too. The file of 131,082
    // bytes gives two full blocks of 65,536, a short one of 10, and then 0 for the end.
    for (int n = -1; n != 0;)
        reads.push_back(n = engine.ReadFromDisk(&file, buffer.data(), error));
    EXPECT_EQ((std::vector<int>{65536, 65536, 10, 0}), reads);
    EXPECT_EQ(1, engine.CloseFile(&file, error));

    // A failed step returns -2 and puts a numbered message with the file's name into error. A null
    // file pointer is answered with the same -2.
    CFile missing;
    EXPECT_EQ(-2, engine.OpenReadFile("C:\\none.bin", &missing, error));
    EXPECT_TRUE(QString(error).startsWith("395, ")) << QString(error).toStdString();
    EXPECT_TRUE(QString(error).contains("C:\\none.bin"));
    EXPECT_EQ(-2, engine.ReadFromDisk(nullptr, buffer.data(), error));
}

// Pieces of several sizes, then joined again by a restore from the hard disk.
TEST_F(BkpFiles, PiecesAreWholeBlocksUpToTheLimitAndJoinToTheArchive)
{
    // A piece holds as many whole blocks as fit in units times 1,024,000 bytes. For one unit that
    // is 15 blocks of 65,536, or 983,040; for two it is 31. A short last block joins the piece if
    // the total stays within the limit, so 1,000,000 bytes make one piece but 1,033,040 make two.
    // An exact multiple leaves no empty piece behind.
    const struct {
        qsizetype archive;
        int units;
        std::vector<qint64> pieces;
    } cases[] = {
        {100000, 1, {100000}},
        {1000000, 1, {1000000}},  // fits the limit of 1,024,000 bytes
        {983040 + 50000, 1, {983040, 50000}},
        {983040 * 2, 1, {983040, 983040}},
        {65536 * 40 + 3, 2, {65536 * 31, 65536 * 9 + 3}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.archive);
        ScriptedBoxes boxes(IDNO);  // restore from pieces
        CBkpCommon backup;
        Prepare(backup);
        // Cases run within the same minute share a stamp and so a piece prefix. Pieces left by an
        // earlier case would be counted by the loop below as this one's.
        backup.DeleteFoldersAndFiles(backup.m_strSlicedPath, "*");
        const QByteArray bytes = tv::test::WriteBytes(Native(backup.m_strZipPathName), k.archive, static_cast<quint32>(k.archive));
        // The test writes the archive itself instead of zipping anything, so its size has to be
        // entered in the results by hand.
        backup.m_Results.nZippedSize = k.archive;
        ASSERT_EQ(1, backup.SliceZippedFile(backup.m_strZipPathName, backup.m_strSlicePrefix, k.units));
        std::vector<qint64> sizes;
        // Pieces are numbered from 001 without gaps, so the first missing number ends the count.
        // Comparing the whole list afterwards checks the number of pieces as well as their sizes.
        for (int n = 1;; ++n) {
            const QFileInfo piece(Native(backup.m_strSlicePrefix + CString(QString::asprintf("%03d", n))));
            if (!piece.exists())
                break;
            sizes.push_back(piece.size());
        }
        EXPECT_EQ(k.pieces, sizes);

        CBkpCommon restore;
        Prepare(restore);
        FakeRunWindow window;
        window.choice = backup.m_strSlicePrefix + "001";
        restore.m_pRestoreDlg = &window;
        restore.DeleteFoldersAndFiles(restore.m_strRestorePath, "*");
        ASSERT_EQ(1, restore.AssembleZippedFile(CString(), restore.m_strRestorePath, DRIVE_FIXED));
        // The joined archive is named after the chosen piece, not after the restore's own stamp.
        // The backup's archive still exists when the restore is prepared, so in the same minute
        // that stamp would carry _2.
        EXPECT_EQ(bytes, tv::test::ReadBytes(Native(restore.m_strRestorePath + "\\" + backup.m_strStamp + ".zip")));
        EXPECT_EQ(k.archive, restore.m_Results.nZippedSize);
        EXPECT_EQ(QStringLiteral("Sliced files (*.001)|*.001|"), window.filters.value(0));
        // With the archive gone, the next case can take the plain stamp again.
        QFile::remove(Native(backup.m_strZipPathName));
    }
}

TEST_F(BkpFiles, MissingPieceFailsTheJoiningAndLeavesNoArchive)
{
    ScriptedBoxes boxes(IDNO);
    CBkpCommon backup;
    Prepare(backup);
    // Three full pieces of 983,040 bytes, so that .002 has a neighbour on both sides when it is
    // removed later.
    const QByteArray bytes = tv::test::WriteBytes(Native(backup.m_strZipPathName), 983040 * 3);
    backup.m_Results.nZippedSize = 983040 * 3;
    ASSERT_EQ(1, backup.SliceZippedFile(backup.m_strZipPathName, backup.m_strSlicePrefix, 1));

    // a later piece typed by the user: the joining still starts at .001
    CBkpCommon whole;
    Prepare(whole);
    FakeRunWindow window;
    window.choice = backup.m_strSlicePrefix + "002";
    whole.m_pRestoreDlg = &window;
    ASSERT_EQ(1, whole.AssembleZippedFile(CString(), whole.m_strRestorePath, DRIVE_FIXED));
    EXPECT_EQ(bytes, tv::test::ReadBytes(Native(whole.m_strRestorePath + "\\" + backup.m_strStamp + ".zip")));

    // a gap in the middle is not taken for the end
    ASSERT_TRUE(QFile::remove(Native(backup.m_strSlicePrefix + "002")));
    CBkpCommon gap;
    Prepare(gap);
    gap.m_pRestoreDlg = &window;
    window.choice = backup.m_strSlicePrefix + "001";
    // The joining above put an archive of the same name in this Restore folder. Unless it is
    // cleared, the check that no archive is left would find that one.
    gap.DeleteFoldersAndFiles(gap.m_strRestorePath, "*");
    EXPECT_EQ(0, gap.AssembleZippedFile(CString(), gap.m_strRestorePath, DRIVE_FIXED));
    EXPECT_TRUE(boxes.texts.last().startsWith("393, ")) << boxes.texts.join("|").toStdString();
    EXPECT_TRUE(boxes.texts.last().contains(QString(backup.m_strSlicePrefix) + "002"));
    EXPECT_FALSE(QFileInfo::exists(Native(gap.m_strRestorePath + "\\" + backup.m_strStamp + ".zip")));

    // Cancelling the file dialog gives 0, the same as a failed joining; cancelling a message box
    // while a disk is awaited gives -1, as the last test shows.
    window.choice.Empty();  // the file dialog cancelled
    EXPECT_EQ(0, gap.AssembleZippedFile(CString(), gap.m_strRestorePath, DRIVE_FIXED));
}

TEST_F(BkpFiles, HistoryKeepsTheNewestArchivesAndNothingElseIsDeleted)
{
    CBkpCommon engine;
    Prepare(engine);
    const QString folder = Native(engine.m_strZippedPath);
    // Five names are archives by their stamp. notes.zip lacks the stamp and the .txt has the wrong
    // extension, so neither may be counted or deleted.
    const QStringList names = {"2008 03 15 1430.zip", "2008 03 15 1430_2.zip", "2007 01 01 0900.zip", "2009 12 31 2359.zip",
                               "2008 01 01 0000.zip", "notes.zip", "2001 01 01 0000.txt"};
    for (const QString& n : names)
        tv::test::WriteBytes(folder + "/" + n, 10);
    // Zero means no limit, not "keep none": all seven files stay.
    engine.DeleteNArchives(0, engine.m_strZippedPath);
    EXPECT_EQ(names.size(), QDir(folder).entryList(QDir::Files).size());
    // Age is read from the name, not from the order of writing: "2008 01 01 0000.zip" is written
    // last of the archives and still goes, together with the one of 2007. Kept are 2009 12 31 and
    // both of 2008 03 15, where the _2 counts as an archive of its own.
    engine.DeleteNArchives(3, engine.m_strZippedPath);
    QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ((QStringList{"2001 01 01 0000.txt", "2008 03 15 1430.zip", "2008 03 15 1430_2.zip", "2009 12 31 2359.zip", "notes.zip"}), left);
}

TEST_F(BkpFiles, ResultsLogAppendsNineteenWindowsLinesInTheWorkFolder)
{
    CBkpCommon engine;
    Prepare(engine);
    engine.m_Params.bBackup = 0;
    engine.m_Params.strLogName = "Bkp";
    engine.m_Params.strServer = "SRV";
    engine.m_Params.strDatabase = "SHOP";
    engine.m_Params.strServerPath = "C:\\TV\\Bkp";
    // These sizes give the figures checked below: 2,048,000 / 1024 is 2.000 with a dot for the
    // thousands, and 512,000 is 25 % of the original, so the compression is 75 %.
    engine.m_Results.nOriginalSize = 2048000;
    engine.m_Results.nZippedSize = 512000;
    engine.m_Results.nResult = 0;
    ASSERT_TRUE(engine.LogResults());
    // Only the drive and the result change for the second entry. GetDefaultValues is not run
    // again, and the entry is added to the same file in C:\Work.
    engine.m_Params.strDrive = "A:";
    engine.m_Results.nResult = -1;
    ASSERT_TRUE(engine.LogResults());

    const QString path = Native(engine.LogFilePath("Bkp"));
    EXPECT_TRUE(path.endsWith("/Work/Bkp.txt")) << path.toStdString();
    const QByteArray bytes = tv::test::ReadBytes(path);
    EXPECT_EQ(38, bytes.count("\r\n"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(0, bytes.count("\n") - bytes.count("\r\n"));
    // The log is stored in the ANSI code page, so it is decoded before the Greek text is compared.
    // Each entry takes 19 lines, which puts line n of the second at index 19 + n.
    const QStringList lines = QString(FromAnsi(bytes)).split("\r\n");
    EXPECT_EQ(QString(72, u'-'), lines[0]);
    EXPECT_EQ(QStringLiteral("352, Εκτέλεση       : RESTORE"), lines[1]);
    EXPECT_EQ(QStringLiteral("355, Νέα Βάση Δεδομένων : -"), lines[4]);
    EXPECT_EQ(QStringLiteral("356, Όνομα αρχείου Server (πλήρες) : C:\\TV\\Bkp\\SHOP.dat"), lines[5]);
    EXPECT_EQ(QStringLiteral("357, Μέγεθος                       :      2.000     "), lines[6]);  // the picture's width, then 15
    EXPECT_EQ(QStringLiteral("361, Ποσοστό συμπίεσης                   :  75 %          "), lines[11]);
    EXPECT_EQ(QStringLiteral("363, Μεταφορά από/σε δισκέττες : ΟΧΙ"), lines[14]);
    EXPECT_EQ(QStringLiteral("366, Τελικό αποτέλεσμα : 385, Αποτυχία"), lines[18]);
    EXPECT_EQ(QStringLiteral("363, Μεταφορά από/σε δισκέττες : NAI"), lines[19 + 14]);
    EXPECT_EQ(QStringLiteral("366, Τελικό αποτέλεσμα : 386, Ακύρωση"), lines[19 + 18]);

    // the buttons work on the same file
    {
        // Answering No keeps the file and still returns TRUE; FALSE comes back when there is no
        // log to delete. The inner scope ends these scripted answers before the Yes ones are set
        // up.
        ScriptedBoxes no(IDNO);
        EXPECT_TRUE(engine.LogFileDelete("Bkp"));
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    ScriptedBoxes yes(IDYES);
    EXPECT_TRUE(engine.LogFileDelete("Bkp"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(engine.LogFileDelete("Bkp"));
    EXPECT_TRUE(yes.texts.last().startsWith("' C:\\Work\\Bkp.txt '\n372, ")) << yes.texts.last().toStdString();
    // The mask 0xF0 keeps the icon bits of the message box type and drops those for the buttons.
    EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), yes.types.last() & 0xF0);
    EXPECT_FALSE(engine.LogFileView("Bkp"));
    EXPECT_TRUE(yes.texts.last().contains("372, "));
}

} // namespace

namespace {

// A removable drive A: whose "disks" are folders: Eject keeps what the drive holds (files and
// label) under a name, Insert puts a kept disk (or an empty one) into the drive.
class DiskDrive {
public:
    explicit DiskDrive(tv::test::TempDrives& drives) : m_root(drives.MapDrive(u'A')), m_store(drives.Root() + "/disks")
    {
        tv::SetDriveType(u'A', DRIVE_REMOVABLE);
        // The capacity decides how an archive is cut for the disk: 1,457,664 bytes hold 22 whole
        // blocks of 65,536.
        tv::SetDriveCapacity(u'A', 1457664);
        QDir().mkpath(m_store);
    }
    ~DiskDrive()
    {
        // Type and capacity are set through free functions and not through this object, so they
        // are put back here for whatever uses A: next.
        tv::SetDriveType(u'A', DRIVE_UNKNOWN);
        tv::SetDriveCapacity(u'A', 0);
    }
    QString Label() const
    {
        // The buffer starts as zeros, so a drive without a label reads as an empty string.
        TCHAR label[64] = {};
        GetVolumeInformation(CString("A:\\"), label, 63, nullptr, nullptr, nullptr, nullptr, 0);
        return QString(CString(label));
    }
    void Eject(const QString& name)
    {
        QDir(m_store).mkpath(name);
        for (const QString& f : QDir(m_root).entryList(QDir::Files))
            QFile::rename(m_root + "/" + f, m_store + "/" + name + "/" + f);
        // The label is saved before it is cleared. After that the drive has no files and no label,
        // as with a blank disk in it.
        m_labels[name] = Label();
        SetVolumeLabel(CString("A:\\"), CString());
    }
    void Insert(const QString& name)
    {
        // A name that was never ejected has no folder and no saved label, so it inserts a blank
        // disk. Nothing is taken out first: the caller ejects the current disk, or its files would
        // stay beside the new ones.
        for (const QString& f : QDir(m_store + "/" + name).entryList(QDir::Files))
            QFile::rename(m_store + "/" + name + "/" + f, m_root + "/" + f);
        SetVolumeLabel(CString("A:\\"), CString(m_labels.value(name)));
    }
    QStringList Files() const { return QDir(m_root).entryList(QDir::Files); }

private:
    QString m_root;
    QString m_store;
    QMap<QString, QString> m_labels;
};

TEST_F(BkpFiles, ArchiveSpreadOverTwoDiskettesIsJoinedFromThem)
{
    DiskDrive drive(m_drives);
    CBkpCommon backup;
    backup.m_Params.strDrive = "A:";
    backup.m_Params.strWorkPath = "Backup";
    ASSERT_TRUE(backup.GetDefaultValues());
    // A removable drive cannot hold the work folder, so it moves to C:\TV\Temp, as with the CD-ROM
    // drive. Only the pieces go to A:.
    EXPECT_EQ(QStringLiteral("C:\\TV\\Temp\\Backup"), QString(backup.m_Params.strWorkPath));
    EXPECT_EQ(DRIVE_REMOVABLE, static_cast<UINT>(backup.GetDriveTypeA("A:")));
    const QByteArray bytes = tv::test::WriteBytes(Native(backup.m_strZipPathName), 2000000);
    backup.m_Results.nZippedSize = 2000000;
    QStringList labels;
    int asked313 = 0;
    FakeRunWindow window;
    backup.m_pBackupDlg = &window;
    {
        ScriptedBoxes boxes(IDOK, [&](const QString& text) {
            if (text.startsWith("313, ") && ++asked313 == 2) {  // the second time a new disk is in
                labels << drive.Label();
                drive.Eject("one");
            }
            if (text.startsWith("318, ")) {  // the same disk again: now the user changes it
                // The label has to be read before Eject, which clears it.
                labels << drive.Label();
                drive.Eject("one");
            }
            return IDOK;
        });
        // first answer: OK without changing the disk
        ASSERT_EQ(1, backup.SliceZippedFile(CString(), "A:\\" + backup.m_strStamp + ".", 0)) << boxes.texts.join("|").toStdString();
        EXPECT_TRUE(boxes.Shown("318, "));
    }
    EXPECT_EQ(QStringList{"DISK1"}, labels);
    // each piece plays the animation; it stands still while the user changes the disk
    EXPECT_EQ((QStringList{"play", "stop", "play", "play"}), window.events);
    // The last disk is labelled _LAST_DISK_ instead of getting the next number, which tells it
    // apart from the disks before it.
    EXPECT_EQ(QStringLiteral("_LAST_DISK_"), drive.Label());
    EXPECT_EQ(QStringList{QString(backup.m_strStamp) + ".002"}, drive.Files());
    EXPECT_EQ(558208, QFileInfo(Native("A:\\" + backup.m_strStamp + ".002")).size());
    drive.Eject("two");

    // the restore asks for the disks in order, refusing the wrong one
    drive.Insert("one");
    // A static call: the state it resets belongs to the class, so a new CBkpCommon does not clear
    // it. The backup above ran in the same process, hence the reset before the restore.
    CBkpCommon::ResetFirstDisk();
    CBkpCommon restore;
    restore.m_Params.strDrive = "A:";
    restore.m_Params.strWorkPath = "Backup";
    ASSERT_TRUE(restore.GetDefaultValues());
    ScriptedBoxes boxes(IDOK, [&](const QString& text) {
        if (text.startsWith("337, ")) {
            // The first disk has to leave before the second goes in, since both keep their files
            // in the same folder of the drive.
            drive.Eject("one");
            drive.Insert("two");
        }
        return IDOK;
    });
    ASSERT_EQ(1, restore.AssembleZippedFile(CString(), restore.m_strRestorePath, DRIVE_REMOVABLE)) << boxes.texts.join("|").toStdString();
    EXPECT_EQ(bytes, tv::test::ReadBytes(Native(restore.m_strRestorePath + "\\" + backup.m_strStamp + ".zip")));
    // The counter has moved past the last piece: two were joined, so it stands at 3.
    EXPECT_EQ(3, restore.m_nPieceNo);
}

// Emptying a work folder or a removable disk removes a link (to a folder, to a file, or to
// nothing) as itself: what it points to, outside, keeps every file.
TEST_F(BkpFiles, EmptyingAFolderRemovesLinksAndNeverWhatTheyPointTo)
{
    DiskDrive drive(m_drives);
    const QString keep = Native("C:\\Keep");
    QDir().mkpath(keep + "/sub");
    tv::test::WriteBytes(keep + "/keep.dat", 10);
    tv::test::WriteBytes(keep + "/sub/inner.dat", 10);
    tv::test::WriteBytes(keep + "/locked.dat", 10);
    // A read-only target shows whether the engine clears attributes through a link before deleting
    // it; that would change this file outside the emptied folder.
    QFile::setPermissions(keep + "/locked.dat", QFileDevice::ReadOwner);
    const QStringList kept = {"keep.dat", "locked.dat", "sub", "sub/inner.dat"};

    CBkpCommon engine;
    Prepare(engine);
    const struct {
        const char* folder;  // emptied by the engine
        bool disk;           // through the removable-disk step rather than the work-folder one
    } cases[] = {{"C:\\Work\\Restore", false}, {"A:", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = Native(CString(c.folder));
        QDir().mkpath(folder + "/own");
        tv::test::WriteBytes(folder + "/2008 03 15 1430.001", 10);
        tv::test::WriteBytes(folder + "/own/piece.dat", 10);
        ASSERT_TRUE(QFile::link(keep, folder + "/folder link"));
        ASSERT_TRUE(QFile::link(keep + "/locked.dat", folder + "/file link"));
        // A link to nothing counts as not existing when it is followed, so a deletion that first
        // asks whether the entry exists would leave it behind.
        ASSERT_TRUE(QFile::link(keep + "/none", folder + "/broken link"));
        // The two steps take the folder differently: the disk one with a closing backslash, the
        // other without.
        const BOOL emptied = c.disk ? engine.DeleteFilesOnFloppy(CString(c.folder) + "\\", "*") : engine.DeleteFoldersAndFiles(CString(c.folder), "*");
        EXPECT_TRUE(emptied);
        // QDir::System is needed for broken links to be listed at all; without it one left behind
        // would go unnoticed.
        EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).join(", ").toStdString();
        QStringList left;
        for (const QString& name : kept)
            if (QFileInfo::exists(keep + "/" + name))
                left << name;
        EXPECT_EQ(kept, left);
        // Only the owner's read and write bits are compared, because Qt also reports bits for the
        // current user and others.
        EXPECT_EQ(QFileDevice::ReadOwner, QFile::permissions(keep + "/locked.dat") & (QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            << "a link's target keeps its attributes";
    }
}

// A piece on a removable disk is taken only under a name the engine writes: its title names the
// archive joined in the Restore folder, so any other name (one that climbs out of the folder
// among them) is passed over as if the disk held no piece.
TEST_F(BkpFiles, OnlyPiecesNamedAsTheEngineNamesThemAreJoinedFromADisk)
{
    // The title must be a full stamp, with an optional underscore and number, and the extension
    // must be the number asked for with at least three digits: .001 fits 1 and .1000 fits 1000,
    // but .01 and .002 do not fit 1.
    const struct {
        const char* name;
        int number;
        bool piece;
    } names[] = {
        {"2008 03 15 1430.001", 1, true},   {"2008 03 15 1430_2.001", 1, true}, {"2008 03 15 1430.1000", 1000, true},
        {"2008 03 15 1430.002", 1, false},  {"2008 03 15 1430.01", 1, false},   {"..\\..\\Keep\\2008 03 15 1430.001", 1, false},
        {"x.001", 1, false},                {"2008 03 15 1430_.001", 1, false}, {"2008 03 15 1430.zip.001", 1, false},
        {"2008 03 15 143.001", 1, false},   {"2008 03 15 1430", 1, false},
    };
    for (const auto& n : names)
        EXPECT_EQ(n.piece, CBkpCommon::IsPieceName(CString(n.name), n.number) != FALSE) << n.name;

    DiskDrive drive(m_drives);
    SetVolumeLabel(CString("A:\\"), CString("_LAST_DISK_"));
    // From C:\TV\Temp\Backup\Restore, the two steps up in the piece's name lead to this folder. It
    // has to exist, so that a missing x.zip at the end comes from the refused name and not from a
    // folder that could not be written to.
    QDir().mkpath(Native("C:\\TV\\Temp\\Keep"));
    // The backslashes are part of one file name in the root of A:, which relies on a host where
    // only the slash separates folders.
    tv::test::WriteBytes(tv::NativePath(QStringLiteral("A:\\")) + "/..\\..\\Keep\\x.001", 1000);
    CBkpCommon::ResetFirstDisk();
    CBkpCommon restore;
    restore.m_Params.strDrive = "A:";
    restore.m_Params.strWorkPath = "Backup";
    ASSERT_TRUE(restore.GetDefaultValues());
    // Cancel ends the request for a disk, which would otherwise come again as long as the drive
    // holds no acceptable piece; the joining then returns -1.
    ScriptedBoxes boxes(IDCANCEL);
    EXPECT_EQ(-1, restore.AssembleZippedFile(CString(), restore.m_strRestorePath, DRIVE_REMOVABLE));
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.first().startsWith("334, ")) << boxes.texts.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(Native("C:\\TV\\Temp\\Keep\\x.zip")));
    EXPECT_TRUE(QDir(Native(restore.m_strRestorePath)).entryList(QDir::Files).isEmpty());
}

} // namespace
