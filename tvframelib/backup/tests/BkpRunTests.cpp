// Whole runs on both back-ends: a backup restored into another database or over the database
// itself, compared table by table, row by row and declaration by declaration; damaged and
// foreign archives refused with the database untouched; the server steps.
#include "tvframelib/backup/tests/BkpTestSupport.h"

#include "platform/kits/ZipArchive.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tests/support/ConsoleProgram.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TempDrives.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tv::test::FakeRunWindow;
using tv::test::ScriptedBoxes;

class BkpRun : public tv::test::FrameworkDbTest {
protected:
    void TearDown() override
    {
        if (!m_created.isEmpty())
            tv::test::DropDatabases(RootConnection(), m_created);
        tv::test::FrameworkDbTest::TearDown();
    }

    void Fill(CBkpCommon& engine)
    {
        engine.m_Params.strDrive = "C:";
        engine.m_Params.strWorkPath = "\\Work";
        engine.m_Params.strDatabase = CompanyDatabaseName();
        engine.m_Params.strServer = "SRV";
        engine.m_Params.strLogName = "Bkp";
        engine.m_Params.strServerPath = "C:\\TV\\Bkp";
    }
    // A backup of the company database in pieces of one unit; the stamp of its archive.
    CString Backup(int expected = 1)
    {
        ScriptedBoxes boxes(IDOK);
        CBkpCommon engine;
        Fill(engine);
        engine.m_Params.nSliceUnits = 1;
        engine.m_Params.nArchivesKept = 5;
        engine.m_pConnection = CompanyConnection();
        EXPECT_EQ(expected, engine.DoBackupDB()) << boxes.texts.join("|").toStdString();
        if (expected == 1) {
            EXPECT_TRUE(boxes.texts.last().startsWith("307, "));
        }
        return engine.m_strStamp;
    }
    // A restore from `chosen` (pieces when it ends in .001) into `newDatabase` (empty: over the
    // company database); boxes answered by `pick`.
    int Restore(const CString& chosen, const QString& newDatabase, ScriptedBoxes& boxes)
    {
        (void)boxes;
        CBkpCommon engine;
        Fill(engine);
        engine.m_Params.strNewDatabase = CString(newDatabase);
        engine.m_Params.strNewDatabasePath = "C:\\Data";
        engine.m_pConnection = RootConnection();
        m_window = FakeRunWindow();
        m_window.choice = chosen;
        engine.m_pRestoreDlg = &m_window;
        if (!newDatabase.isEmpty())
            m_created << newDatabase.toUpper();
        return engine.DoRestoreDB();
    }
    static int Answer(const QString& text)
    {
        if (text.startsWith(QStringLiteral("Το Restore μπορεί")))
            return IDNO;  // from pieces
        if (text.startsWith(QStringLiteral("349, ")))
            return IDCANCEL;
        return IDYES;
    }
    static QStringList Snapshot(_ConnectionPtr c) { return tv::test::DatabaseSnapshot(c); }
    _ConnectionPtr OpenDatabase(const QString& name) { return tv::test::OpenCatalog(CompanyConnectionString(), name); }
    QString SlicePath(const CString& stamp) const { return QStringLiteral("C:\\Work\\Sliced\\") + QString(stamp) + QStringLiteral(".001"); }

    tv::test::BackupDrive m_drives;
    FakeRunWindow m_window;  // the restore dialog of the last Restore
    QStringList m_created;
};

TEST_P(BkpRun, BackupRestoredIntoANewDatabaseHoldsTheSameRows)
{
    const QStringList before = Snapshot(CompanyConnection());
    const CString stamp = Backup();
    EXPECT_TRUE(QFileInfo::exists(tv::NativePath(QStringLiteral("C:\\Work\\Zipped\\") + QString(stamp) + ".zip")));
    ExecCompany("INSERT INTO TV_CLASSES (CLASS_NAME) VALUES ('CΜετά')");

    ScriptedBoxes boxes(IDOK, Answer);
    const QString copy = CompanyDatabaseName() + QStringLiteral("_r");
    ASSERT_EQ(1, Restore(CString(SlicePath(stamp)), copy, boxes)) << boxes.texts.join("|").toStdString();
    EXPECT_TRUE(boxes.texts.last().startsWith("324, "));
    EXPECT_EQ(before, Snapshot(OpenDatabase(copy.toUpper())));
    EXPECT_GT(before.size(), 5);

    // the log holds a block for the backup and one for the restore
    const QByteArray log = tv::test::ReadBytes(tv::NativePath(QStringLiteral("C:\\Work\\Bkp.txt")));
    EXPECT_EQ(2, log.count("367, "));

    // the same name again is refused: it exists now
    ScriptedBoxes again(IDOK, Answer);
    EXPECT_EQ(3, Restore(CString(SlicePath(stamp)), copy, again));
    EXPECT_TRUE(again.texts.last().startsWith("347, ")) << again.texts.join("|").toStdString();
}

TEST_P(BkpRun, DamagedOrForeignArchivesLeaveTheDatabaseUntouched)
{
    const CString stamp = Backup();
    ExecCompany("INSERT INTO TV_CLASSES (CLASS_NAME) VALUES ('CΜετά')");
    const QStringList after = Snapshot(CompanyConnection());

    // a damaged piece
    const QString piece = tv::NativePath(SlicePath(stamp));
    QByteArray bytes = tv::test::ReadBytes(piece);
    ASSERT_GT(bytes.size(), 200);
    for (qsizetype i = 100; i < bytes.size() - 100; i += 7)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    QFile damaged(tv::NativePath(QStringLiteral("C:\\Work\\Sliced\\2001 01 01 0000.001")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytes);
    damaged.close();
    {
        ScriptedBoxes boxes(IDOK, Answer);
        EXPECT_EQ(3, Restore("C:\\Work\\Sliced\\2001 01 01 0000.001", QString(), boxes));
        EXPECT_TRUE(boxes.Shown("382, ")) << boxes.texts.join("|").toStdString();
    }

    // archives of another database, or with a folder in the entry name
    const QByteArray dat = tv::test::ReadBytes(tv::NativePath(QStringLiteral("C:\\TV\\Bkp\\") + CompanyDatabaseName() + ".dat"));
    tv::test::WriteBytes(tv::NativePath("C:\\TV\\other.dat"), 0);
    QFile other(tv::NativePath("C:\\TV\\other.dat"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(dat);
    other.close();
    const QString entries[] = {QStringLiteral("OTHER.dat"), QStringLiteral("../") + CompanyDatabaseName() + ".dat",
                               QStringLiteral("sub/") + CompanyDatabaseName() + ".dat"};
    int n = 0;
    for (const QString& entry : entries) {
        SCOPED_TRACE(entry.toStdString());
        const QString name = QStringLiteral("C:\\Imports\\200%1 01 01 0000.zip").arg(++n);
        QDir().mkpath(tv::NativePath("C:\\Imports"));
        CZipArchive zip;
        ASSERT_TRUE(zip.Open(tv::NativePath(name), CZipArchive::zipCreate));
        zip.AddNewFile(tv::NativePath("C:\\TV\\other.dat"), CString(entry));
        zip.Close();
        ScriptedBoxes boxes(IDOK, [](const QString& text) { return text.startsWith(QStringLiteral("Το Restore μπορεί")) ? IDYES : IDYES; });
        EXPECT_EQ(3, Restore(CString(name), QString(), boxes));
        EXPECT_TRUE(boxes.Shown("382, ")) << boxes.texts.join("|").toStdString();
    }
    EXPECT_EQ(after, Snapshot(CompanyConnection()));
}

TEST_P(BkpRun, RestoreOverTheDatabaseAsksFirstAndStopsWhenTheUserDoes)
{
    const QStringList backedUp = Snapshot(CompanyConnection());
    const CString stamp = Backup();
    ExecCompany("INSERT INTO TV_CLASSES (CLASS_NAME) VALUES ('CΜετά')");
    ExecCompany("CREATE TABLE LATER (K int NOT NULL PRIMARY KEY)");
    const QStringList after = Snapshot(CompanyConnection());
    CloseCompanyConnection();  // nobody else works in the database: the wait lets the restore go on
    {
        ScriptedBoxes boxes(IDOK, [](const QString& text) {
            if (text.startsWith(QStringLiteral("Το Restore μπορεί")))
                return IDNO;
            return text.startsWith(QStringLiteral("346, ")) ? IDNO : IDCANCEL;
        });
        EXPECT_EQ(3, Restore(CString(SlicePath(stamp)), QString(), boxes));
        EXPECT_TRUE(boxes.texts.last().startsWith("310, ")) << boxes.texts.join("|").toStdString();
        EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), boxes.types.last() & 0xF0);
    }
    EXPECT_EQ(after, Snapshot(CompanyConnection()));
    const QByteArray log = tv::test::ReadBytes(tv::NativePath(QStringLiteral("C:\\Work\\Bkp.txt")));
    EXPECT_EQ(1, log.count("386, "));  // the refused restore is logged as cancelled

    ScriptedBoxes yes(IDOK, Answer);
    EXPECT_EQ(1, Restore(CString(SlicePath(stamp)), QString(), yes)) << yes.texts.join("|").toStdString();
    EXPECT_TRUE(yes.Shown("346, "));
    EXPECT_FALSE(yes.Shown("349, ")) << "nobody else was in the database";
    // the question holds the dialog's timer, bar and animation, which go on afterwards
    EXPECT_EQ((QStringList{"pause", "resume"}), m_window.events);
    // the database is the backed-up one again: the row and the table made since are gone
    EXPECT_EQ(backedUp, Snapshot(CompanyConnection()));
}

TEST_P(BkpRun, WithoutAScreenNothingIsReplacedOrDeletedAndTheWaitsEnd)
{
    // A console program (no QApplication) whose questions nobody answers: the restore over the
    // database is not confirmed, the files on a backup disk are not deleted, and the waits for
    // a disk and for the other users end.
    const CString stamp = Backup();
    ExecCompany("INSERT INTO TV_CLASSES (CLASS_NAME) VALUES ('CΜετά')");
    const QStringList after = Snapshot(CompanyConnection());
    CloseCompanyConnection();
    using tv::test::RunConsoleProgram;
    const auto expectRun = [](const tv::test::ConsoleRun& run, const QString& out, const QStringList& asked) {
        ASSERT_TRUE(run.found);
        EXPECT_TRUE(run.finished) << "a loop asked again: " << run.err.right(2000).toStdString();
        EXPECT_EQ(out, run.out) << run.err.toStdString();
        for (const QString& text : asked)
            EXPECT_TRUE(run.err.contains(text)) << text.toStdString() << "\n" << run.err.toStdString();
    };
    expectRun(RunConsoleProgram("tv_console_questions", {QStringLiteral("restore"), RootConnectionString(), CompanyDatabaseName(),
                                                         m_drives.Root(), SlicePath(stamp)}),
              QStringLiteral("restore: 3\n"), {QStringLiteral("answered No, its cautious answer: 346, ")});
    EXPECT_EQ(after, Snapshot(CompanyConnection()));

    QTemporaryDir disk;
    for (const char* name : {"letter.doc", "photo.jpg"})
        tv::test::WriteBytes(disk.filePath(QString::fromLatin1(name)), 100);
    expectRun(RunConsoleProgram("tv_console_questions", {QStringLiteral("disk"), disk.path()}, 30000), QStringLiteral("disk: -1\n"),
              {QStringLiteral("answered No, its cautious answer: 315, "), QStringLiteral("answered Cancel, its cautious answer: 317, ")});
    EXPECT_EQ(QStringList({"letter.doc", "photo.jpg"}), QDir(disk.path()).entryList(QDir::Files, QDir::Name));

    QTemporaryDir empty;
    expectRun(RunConsoleProgram("tv_console_questions", {QStringLiteral("slices"), empty.path()}, 30000), QStringLiteral("slices: -1\n"),
              {QStringLiteral("answered Cancel, its cautious answer")});

    // The program's own session is in the database: the wait for it to leave ends at the
    // first question.
    expectRun(RunConsoleProgram("tv_console_questions", {QStringLiteral("logoff"), CompanyConnectionString(), CompanyDatabaseName()}, 30000),
              QStringLiteral("logoff: -1\n"), {QStringLiteral("answered Cancel, its cautious answer: 349, ")});
}

TEST_P(BkpRun, RefusedDrivesAndBadNamesStopBeforeTheServer)
{
    ScriptedBoxes boxes(IDOK);
    CBkpCommon backup;
    Fill(backup);
    backup.m_Params.strDrive = "Q:";
    backup.m_Params.strWorkPath = "C:\\Work";
    backup.m_pConnection = CompanyConnection();
    tv::SetDriveType(u'Q', DRIVE_RAMDISK);
    EXPECT_EQ(3, backup.DoBackupDB());
    EXPECT_TRUE(boxes.texts.last().startsWith("303, "));
    CBkpCommon restore;
    Fill(restore);
    restore.m_Params.strDrive = "Q:";
    restore.m_Params.strWorkPath = "C:\\Work";
    EXPECT_EQ(3, restore.DoRestoreDB());
    EXPECT_TRUE(boxes.texts.last().startsWith("380, Το RESTORE δεν μπορεί να ληφθεί από το 'drive' <Q:> !\n304, "));
    tv::SetDriveType(u'Q', DRIVE_UNKNOWN);
    EXPECT_FALSE(QFileInfo::exists(tv::NativePath(QStringLiteral("C:\\TV\\Bkp\\") + CompanyDatabaseName() + ".dat")));

    // a server folder that does not exist: the server's answer names it, alone in its box
    CBkpCommon wrongFolder;
    Fill(wrongFolder);
    wrongFolder.m_Params.strServerPath = "C:\\NoSuchFolder";
    wrongFolder.m_pConnection = CompanyConnection();
    EXPECT_EQ(3, wrongFolder.DoBackupDB());
    EXPECT_TRUE(boxes.texts.last().startsWith("388, ")) << boxes.texts.last().toStdString();
    EXPECT_TRUE(boxes.texts.last().contains("'C:\\NoSuchFolder'"));
    EXPECT_FALSE(boxes.texts.last().contains("304, "));

    CBkpCommon server;
    server.m_pConnection = RootConnection();
    CString error;
    EXPECT_EQ(0, server.RestoreDB(CString(), CompanyDatabaseName(), "X]; DROP DATABASE Y", "C:\\TV\\Bkp", "C:\\Data", "F", error));
    EXPECT_TRUE(QString(error).contains("391, "));
    EXPECT_EQ(0, server.RestoreDB(CString(), CompanyDatabaseName(), CompanyDatabaseName(), "C:\\TV\\Bkp", "C:\\Data", "F", error));
    EXPECT_TRUE(server.IfDatabaseExists(CompanyDatabaseName()));
    EXPECT_FALSE(server.IfDatabaseExists("   "));
    EXPECT_FALSE(server.IfDatabaseExists(CompanyDatabaseName() + "_none"));
    CMapStringToString databases;
    EXPECT_EQ(1, server.GetServerDatabases(&databases, CString()));
    CString found;
    EXPECT_TRUE(databases.Lookup(CompanyDatabaseName(), found));
}

TEST_P(BkpRun, DropDeviceAndTheEarlierWaitRunOutsideTheirDatabase)
{
    const QString other = (CompanyDatabaseName() + QStringLiteral("_x")).toUpper();
    {
        const CString stamp = Backup();
        ScriptedBoxes boxes(IDOK, Answer);
        ASSERT_EQ(1, Restore(CString(SlicePath(stamp)), other, boxes)) << boxes.texts.join("|").toStdString();
    }
    CString error;
    CBkpCommon inside;
    inside.m_pConnection = CompanyConnection();
    EXPECT_FALSE(inside.DropDatabase(CompanyDatabaseName(), error, FALSE));  // never the database it works in
    EXPECT_TRUE(inside.IfDatabaseExists(CompanyDatabaseName()));
    CBkpCommon server;
    server.m_pConnection = RootConnection();
    EXPECT_TRUE(server.DropDatabase(CString(other), error, FALSE));
    EXPECT_FALSE(server.IfDatabaseExists(CString(other)));
    EXPECT_TRUE(server.DropDatabase(CString(other), error, FALSE));  // gone already: nothing to drop
    EXPECT_FALSE(server.DropDatabase("X]; DROP", error, FALSE));
    EXPECT_TRUE(error.IsEmpty());

    // the layer's servers keep no dump devices: the listing fails with the text of message 343
    EXPECT_FALSE(server.CreateBackupDevice(CompanyDatabaseName(), "C:\\TV\\Bkp", CompanyDatabaseName(), error));
    EXPECT_TRUE(QString(error).startsWith("343, ")) << QString(error).toStdString();
    EXPECT_FALSE(server.CreateBackupDevice("A/B", "C:\\TV\\Bkp", "F", error));

    // the earlier wait shows its own text; Cancel stops it
    ScriptedBoxes boxes(IDCANCEL);
    CString text;
    const int waited = inside.WaitUsersLogoff(CString(), CompanyDatabaseName(), 0, text);
    if (waited == -1) {
        ASSERT_FALSE(boxes.texts.isEmpty());
        EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("349, Για να συνεχίσετε το RESTORE όλοι οι χρήστες")));
    } else {
        EXPECT_EQ(1, waited);  // the server lists no session in the database
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
}

TV_INSTANTIATE_BACKENDS(BkpRun);

} // namespace
