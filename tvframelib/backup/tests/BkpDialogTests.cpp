// The backup, restore and parameters dialogs driven offscreen on both back-ends: a backup and a
// restore into a new database run from the dialogs, the checks that keep a run from starting,
// the set-up failure, the privileged server folders, and the automatic backup's schedule.
#include "tvframelib/backup/BackupResource.h"
#include "tvframelib/backup/BkpDialogs.h"
#include "tvframelib/backup/BkpPrBackupRestore.h"
#include "tvframelib/backup/tests/BkpTestSupport.h"

#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Time.h"
#include "platform/mfc/WinThread.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TempDrives.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace {

using tv::test::ScriptedBoxes;

// Runs `dialog` modally; `act` runs once the set-up on the first paint has finished (or failed).
template <class D>
INT_PTR RunModal(D& dialog, const std::function<void(D&)>& act)
{
    // The hook is called for other modal dialogs as well, and `act` must run for the tested one
    // alone.
    tv::SetModalHook([&](CDialog* shown) {
        if (shown != &dialog)
            return;
        // The set-up starts with the first paint. When no paint arrives within the wait, one is
        // sent by hand so that the set-up still happens.
        tv::WaitWithMessageLoop([&] { return dialog.m_bPostOpenSent; }, 500);
        if (!dialog.m_bPostOpenSent)
            dialog.SendMessage(WM_PAINT, 0, 0);
        // After a failed set-up `act` is skipped, and with it all checks inside it. Tests
        // therefore also check the result or the boxes once the dialog has closed.
        if (act && dialog.IsReady())
            act(dialog);
    });
    const INT_PTR result = dialog.DoModal();
    // The hook refers to the caller's dialog and `act`, so it is taken away before they go.
    tv::SetModalHook({});
    return result;
}

// The fixture gives each test a company database with a full set of backup parameters, a mapped
// drive D and the session values that the dialogs read.
class BkpDialogs : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        // A skip or a fatal failure in the base set-up returns from the base function only;
        // without this check the SQL below would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_drives.MapDrive(u'D');
        CTVSession::m_strBkpDataPath = "C:\\Data";
        CTVSession::m_strRootConnection = CString(RootConnectionString());
        CTVSession::m_strUserName = "admin";  // a user of the fixture, whose group the rights name
        // The slice size is updated while the rows below are inserted, so its row must already be
        // in the fixture's database.
        ExecCompany("UPDATE STO_ETA SET VAL = '1' WHERE NAME = '9BKP_SLICE_SZ'");
        // Complete backups go to C:\Work and sliced ones to C:\Mail, so a test can tell by the
        // folder which set is shown. The automatic backup is off with days 0 and an empty time.
        const char* rows[][2] = {
            {"9BKP_COMPL_DRV", "C:"}, {"9BKP_COMPL_DIR", "\\Work"}, {"9BKP_SLICE_DRV", "C:"},   {"9BKP_SLICE_DIR", "\\Mail"},
            {"9BKP_FILE_HISTORY", "3"}, {"9BKP_RES_LOG_FILE", "Bkp.log"}, {"9BKP_AUTO_DAYS", "0"}, {"9BKP_AUTO_TIME", ""},
            {"9RES_DRV", "C:"},         {"9RES_DIR", "\\Work"},           {"9RES_NEWDB_DIR", ""},
        };
        for (const auto& row : rows)
            ExecCompany(QStringLiteral("INSERT INTO STO_ETA (NAME, VAL, PERIGR) VALUES ('%1', '%2', '')").arg(row[0], row[1]));
    }
    void TearDown() override
    {
        // The file dialog answer and the type and capacity of drive D are global, so they are put
        // back for the tests that follow.
        tv::SetFileDialogResponder({});
        tv::SetDriveType(u'D', DRIVE_UNKNOWN);
        tv::SetDriveCapacity(u'D', 0);
        // The restored copies are dropped before the base tear-down, while the root connection is
        // still there.
        if (!m_created.isEmpty())
            tv::test::DropDatabases(RootConnection(), m_created);
        CTVSession::m_strUserName.Empty();
        tv::test::FrameworkDbTest::TearDown();
    }
    // A connection of the dialog's own, as an application hands it over.
    void Connect(CBkpRunDialog& dialog)
    {
        // Each dialog gets a connection of its own, because a run closes it or moves it to another
        // database while the fixture goes on using the company connection.
        dialog.m_pConnection = tv::test::OpenCatalog(CompanyConnectionString(), CompanyDatabaseName());
        dialog.m_strConnection = CString(CompanyConnectionString());
    }

    tv::test::BackupDrive m_drives;
    // Names of databases made by a test; TearDown drops them even when the test fails.
    QStringList m_created;
};

TEST_P(BkpDialogs, BackupAndRestoreIntoANewDatabaseRunFromTheDialogs)
{
    // The state before the backup is what the restored database is compared with at the end.
    const QStringList before = tv::test::DatabaseSnapshot(CompanyConnection());
    CString archive;
    {
        // Question 109 gets Yes and any other box gets OK; the run starts only after that Yes.
        ScriptedBoxes boxes(IDOK, [](const QString& text) { return text.startsWith(QStringLiteral("109, ")) ? IDYES : IDOK; });
        CBkpDkBackupDB dialog;
        Connect(dialog);
        QStringList shownLabels;
        // The dialog ends with IDCANCEL even after a successful run. The outcome of the run is in
        // m_nResult, where 1 is success.
        EXPECT_EQ(IDCANCEL, RunModal<CBkpDkBackupDB>(dialog, [&](CBkpDkBackupDB& d) {
                      for (int id : {IDC_BKP_DRV, IDC_BKP_PATH, IDC_BKP_FILENBR})
                          shownLabels << tv::test::ItemText(d, id);
                      d.OnOK();
                  }));
        EXPECT_EQ((QStringList{"C:", "\\Work", "3"}), shownLabels);
        EXPECT_EQ(1, dialog.m_nResult) << boxes.texts.join("|").toStdString();
        ASSERT_TRUE(boxes.Shown("307, ")) << boxes.texts.join("|").toStdString();
        EXPECT_FALSE(dialog.m_bRunning);
        // the worker put the connection back: open and on the company database
        EXPECT_EQ(adStateOpen, dialog.m_pConnection->GetState());
        // The archive's name is not known beforehand, so it is looked up in the folder, which must
        // hold exactly one.
        const QStringList archives = QDir(tv::NativePath("C:\\Work\\Zipped")).entryList({QStringLiteral("*.zip")}, QDir::Files);
        ASSERT_EQ(1, archives.size());
        archive = CString(QStringLiteral("C:\\Work\\Zipped\\") + archives.first());
    }
    // The row added after the backup must be missing from the restored copy; it proves that the
    // data came from the archive and not from the live database.
    ExecCompany("INSERT INTO TV_CLASSES (CLASS_NAME) VALUES ('CΜετά')");

    const QString copy = (CompanyDatabaseName() + QStringLiteral("_d")).toUpper();
    // The name is noted before the run, so the database is dropped even when a check below fails.
    m_created << copy;
    // The restore asks for its archive through a file dialog, which is answered here without being
    // shown.
    tv::SetFileDialogResponder([&](const CFileDialog&) { return archive; });
    ScriptedBoxes boxes(IDOK, [](const QString& text) {
        return text.startsWith(QStringLiteral("101, ")) || text.startsWith(QStringLiteral("Το Restore μπορεί")) ? IDYES : IDOK;
    });
    CBkpDkRestoreDB dialog;
    Connect(dialog);
    RunModal<CBkpDkRestoreDB>(dialog, [&](CBkpDkRestoreDB& d) {
        // SetCurSel sends no selection message to the dialog, so the handler is called by hand.
        d.m_cbxNewDbSel.SetCurSel(1);
        d.OnSelchangeCbxNewdbsel();
        d.m_edNewDbName.SetWindowText(CString(copy));
        d.OnOK();
    });
    EXPECT_EQ(1, dialog.m_nResult) << boxes.texts.join("|").toStdString();
    // Message 324 has to be the last box, after the questions answered with Yes.
    EXPECT_TRUE(boxes.texts.last().startsWith("324, ")) << boxes.texts.join("|").toStdString();
    // The copy is opened by its own name and must equal the company database as it was before the
    // extra row.
    EXPECT_EQ(before, tv::test::DatabaseSnapshot(tv::test::OpenCatalog(CompanyConnectionString(), copy)));
    EXPECT_EQ(adStateOpen, dialog.m_pConnection->GetState());
}

TEST_P(BkpDialogs, AutomaticBackupRunsOnceWhenDueAndARestoreReplacesTheConnectedDatabase)
{
    const QStringList before = tv::test::DatabaseSnapshot(CompanyConnection());
    {
        // No Yes is scripted here, yet the run below completes: an automatic backup does not wait
        // for an answer to question 109.
        ScriptedBoxes boxes(IDOK);
        CBkpDkBackupDB dialog;
        Connect(dialog);
        RunModal<CBkpDkBackupDB>(dialog, [&](CBkpDkBackupDB& d) {
            d.m_tNextAuto = 0;  // nothing scheduled: the timer does nothing
            // The timer message is sent directly, so the test does not depend on real waiting.
            d.SendMessage(WM_TIMER, static_cast<WPARAM>(d.m_nAutoTimer), 0);
            EXPECT_TRUE(boxes.texts.isEmpty());
            // One second in the past makes the backup due at this tick.
            d.m_tNextAuto = CTime::GetCurrentTime().GetTime() - 1;
            d.SendMessage(WM_TIMER, static_cast<WPARAM>(d.m_nAutoTimer), 0);
            // The run clears the armed flag, so the tick that follows starts nothing although the
            // due time has still passed.
            EXPECT_FALSE(d.m_bAutoArmed);
            d.SendMessage(WM_TIMER, static_cast<WPARAM>(d.m_nAutoTimer), 0);  // once only
            d.OnCancel();
        });
        EXPECT_EQ(1, dialog.m_nResult);
        // A single message 307 is the proof of a single run.
        EXPECT_EQ(1, boxes.texts.filter(QStringLiteral("307, ")).size()) << boxes.texts.join("|").toStdString();
    }
    ExecCompany("INSERT INTO TV_CLASSES (CLASS_NAME) VALUES ('CΜετά')");
    CloseCompanyConnection();  // the dialog's own connection is the only one in the database
    const QStringList archives = QDir(tv::NativePath("C:\\Work\\Zipped")).entryList({QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_EQ(1, archives.size());
    tv::SetFileDialogResponder([&](const CFileDialog&) { return CString(QStringLiteral("C:\\Work\\Zipped\\") + archives.first()); });
    ScriptedBoxes boxes(IDOK, [](const QString& text) {
        // Compared with a restore into a new database there is one more question, 346, because
        // here the connected database itself is replaced.
        return text.startsWith(QStringLiteral("101, ")) || text.startsWith(QStringLiteral("Το Restore μπορεί")) || text.startsWith(QStringLiteral("346, "))
            ? IDYES
            : IDOK;
    });
    CBkpDkRestoreDB dialog;
    Connect(dialog);
    // The choice of a new database is left alone, so the restore goes into the company database.
    RunModal<CBkpDkRestoreDB>(dialog, [](CBkpDkRestoreDB& d) { d.OnOK(); });
    EXPECT_EQ(1, dialog.m_nResult) << boxes.texts.join("|").toStdString();
    EXPECT_TRUE(boxes.Shown("346, "));
    EXPECT_EQ(before, tv::test::DatabaseSnapshot(CompanyConnection()));  // the row added after the backup is gone
    // the dialog's connection is back on the company database
    EXPECT_EQ(0, QString(dialog.m_pConnection->GetDefaultDatabase().qt()).compare(CompanyDatabaseName(), Qt::CaseInsensitive));
}

TEST_P(BkpDialogs, ANewDatabaseNameMustBeUsableAndFree)
{
    const struct {
        const char* name;  // null: the company database's own name
        const char* box;   // the refusal shown; the run never starts
    } cases[] = {
        {"", "391, "},
        {"   ", "391, "},
        {"X]; DROP", "391, "},
        {"..\\up", "391, "},
        {nullptr, "Το όνομα που δώσατε αντιστοιχεί σε υπάρχουσα Βάση Δεδομένων !"},
    };
    // The cases are an empty name, a blank one, one with a bracket and a semicolon, one with a
    // path, and the name of an existing database. The first four share message 391 and the last
    // has its own text.
    for (const auto& c : cases) {
        const QString name = c.name ? QString::fromUtf8(c.name) : CompanyDatabaseName();
        ScriptedBoxes boxes(IDOK);
        CBkpDkRestoreDB dialog;
        Connect(dialog);
        RunModal<CBkpDkRestoreDB>(dialog, [&](CBkpDkRestoreDB& d) {
            d.m_cbxNewDbSel.SetCurSel(1);
            d.OnSelchangeCbxNewdbsel();
            // Choosing a new database fills in a default name, so the empty case has to overwrite
            // it.
            EXPECT_EQ(QStringLiteral("NEW_DB_NAME"), tv::test::ItemText(d, IDC_RES_NEWDBNAME));
            d.m_edNewDbName.SetWindowText(CString(name));
            d.OnOK();
            // A refusal leaves the dialog open and idle, which is why it has to be cancelled by
            // hand afterwards.
            EXPECT_FALSE(d.m_bRunning) << name.toStdString();
            d.OnCancel();
        });
        // One box in all: the name is checked before any question about starting is asked.
        ASSERT_EQ(1, boxes.texts.size()) << name.toStdString() << ": " << boxes.texts.join("|").toStdString();
        EXPECT_TRUE(boxes.texts.first().startsWith(QString::fromUtf8(c.box))) << name.toStdString() << ": " << boxes.texts.first().toStdString();
    }
}

TEST_P(BkpDialogs, AMissingParameterClosesTheDialogsAfterMessage172)
{
    // A single missing parameter is enough to stop all three dialogs.
    ExecCompany("DELETE FROM STO_ETA WHERE NAME = '9BKP_RES_LOG_FILE'");
    ScriptedBoxes boxes(IDOK);
    CBkpDkBackupDB backup;
    Connect(backup);
    // No action is passed, as the dialog closes by itself when its set-up fails.
    EXPECT_EQ(IDCANCEL, RunModal<CBkpDkBackupDB>(backup, {}));
    CBkpDkRestoreDB restore;
    Connect(restore);
    EXPECT_EQ(IDCANCEL, RunModal<CBkpDkRestoreDB>(restore, {}));
    CBkpPrBackupRestore params;
    params.m_pConnection = CompanyConnection();
    EXPECT_EQ(IDCANCEL, params.DoModal());
    // Each of the three dialogs reports the missing row exactly once.
    ASSERT_EQ(3, boxes.texts.size()) << boxes.texts.join("|").toStdString();
    for (const QString& text : boxes.texts)
        EXPECT_TRUE(text.startsWith("172, ")) << text.toStdString();
    // IsReady stays false after a failed set-up; RunModal relies on that to skip its action.
    EXPECT_FALSE(backup.IsReady());
}

TEST_P(BkpDialogs, DictionaryPromptsReachTheirLabelsAndFieldsTakeTheirRules)
{
    ExecRoot(QStringLiteral(
        "INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt, MSG_LABEL, ToolTip, PrnLabel, Status) VALUES "
        "(1253, 'BACKUPP', 901, 'Αρχείο αποτελεσμάτων', NULL, 'Το αρχείο των αποτελεσμάτων', NULL, 'Γράψτε το όνομα του αρχείου'), "
        "(1253, 'BACKUPR', 902, 'Σε νέα βάση', NULL, NULL, NULL, 'Επιλέξτε Ναι για νέα βάση')"));
    // PERIGR_ID ties a field to its message: 901 to the log file of the parameters dialog, 902 to
    // the new-database choice of the restore dialog.
    ExecRoot(QStringLiteral(
        "INSERT INTO dbo.zFIELDS (TABLENAME, FLDNAME, FLDTYPE, FLDLEN, FLDDEC, PERIGR_ID, EDT_PICTURE, PRN_PICTURE, WIDTH, OK_SORT, "
        "OK_DEF_SORT, SXOLIO, FLDORDER, ALIGN, COLKEY, VISIBLE) VALUES "
        "('BACKUPP', 'LOGFILE', 200, 60, 0, 901, NULL, NULL, 80, 0, 0, NULL, 1, 'L', 0, 1), "
        "('BACKUPR', 'NEWDBSEL', 200, 1, 0, 902, NULL, NULL, 80, 0, 0, NULL, 1, 'L', 0, 1)"));
    // The dictionary is held in the session and shared by the dialogs, so both tables are loaded
    // before either dialog opens.
    for (const char* table : {"BACKUPP", "BACKUPR"}) {
        CTVSession::m_GenMsgs.LoadMsgs(RootConnection(), CString(table));
        CTVSession::m_GenMsgs.LoadFlds(RootConnection(), CString(table));
    }
    // Seventy times " ." adds 140 characters of dotted line behind a prompt.
    const QString leaders = QStringLiteral(" .").repeated(70);

    ScriptedBoxes boxes(IDOK);
    CBkpDkRestoreDB restore;
    Connect(restore);
    RunModal<CBkpDkRestoreDB>(restore, [&](CBkpDkRestoreDB& d) {
        EXPECT_EQ(QStringLiteral("Σε νέα βάση") + leaders, tv::test::ItemText(d, IDC_RES_LBL_NEWDBSEL));
        // The field knows the label it belongs to, and the prompt is put on that label rather than
        // on the field.
        EXPECT_EQ(UINT(IDC_RES_LBL_NEWDBSEL), d.m_cbxNewDbSel.GetLabelID(0));
        EXPECT_EQ(CString("Επιλέξτε Ναι για νέα βάση"), d.m_cbxNewDbSel.GetMessageStr());
        EXPECT_EQ(CString("BACKUPR"), d.m_cbxNewDbSel.m_strTableName);
        d.OnCancel();
    });

    CBkpPrBackupRestore params;
    params.m_pConnection = CompanyConnection();
    tv::SetModalHook([&](CDialog*) {
        EXPECT_EQ(QStringLiteral("Αρχείο αποτελεσμάτων") + leaders, tv::test::ItemText(params, IDC_PRM_LBL_LOGFILE));
        // The length of 60 from the dictionary becomes the number of characters the edit accepts.
        EXPECT_EQ(60u, params.m_edLogFile.GetLimitText());
        // The Status text of the message serves as the field's message and the ToolTip text as its
        // tip.
        EXPECT_EQ(CString("Γράψτε το όνομα του αρχείου"), params.m_edLogFile.GetMessageStr());
        EXPECT_EQ(CString("Το αρχείο των αποτελεσμάτων"), params.m_edLogFile.m_strTipText);
        // A field the dictionary does not describe keeps the label of the form.
        EXPECT_FALSE(tv::test::ItemText(params, IDC_PRM_LBL_SLICESZ).isEmpty());
        params.OnCancel();
    });
    params.DoModal();
    tv::SetModalHook({});
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
}

TEST_P(BkpDialogs, RestoreChoicesSwitchTheSourceAndTheNewDatabaseFields)
{
    // Drive D becomes a removable drive with a small capacity before the dialog opens, for the
    // choice of a new source further down.
    tv::SetDriveType(u'D', DRIVE_REMOVABLE);
    tv::SetDriveCapacity(u'D', 1457664);
    ScriptedBoxes boxes(IDOK);
    CBkpDkRestoreDB dialog;
    Connect(dialog);
    RunModal<CBkpDkRestoreDB>(dialog, [&](CBkpDkRestoreDB& d) {
        auto text = [&](int id) { return tv::test::ItemText(d, id); };
        EXPECT_EQ(QStringLiteral("C:"), text(IDC_BKP_DRV));
        EXPECT_EQ(QStringLiteral("\\Work"), text(IDC_BKP_PATH));
        // The name of a new database can be typed only after the choice for one; until then the
        // field is disabled and empty.
        EXPECT_FALSE(d.GetDlgItem(IDC_RES_NEWDBNAME)->IsWindowEnabled());
        EXPECT_TRUE(text(IDC_RES_NEWDBNAME).isEmpty());
        d.m_cbxNewDbSel.SetCurSel(1);
        d.OnSelchangeCbxNewdbsel();
        EXPECT_EQ(QStringLiteral("NEW_DB_NAME"), text(IDC_RES_NEWDBNAME));
        // The folder offered is m_strBkpDataPath of the session, while the parameter
        // 9RES_NEWDB_DIR is empty.
        EXPECT_EQ(QStringLiteral("C:\\Data"), text(IDC_RES_NEWDBPATH));
        EXPECT_FALSE(d.m_edNewDbPath.m_bEnterNext);  // Enter there starts the run
        d.m_cbxNewDbSel.SetCurSel(0);
        d.OnSelchangeCbxNewdbsel();
        // Going back to the first item takes the default name away again.
        EXPECT_TRUE(text(IDC_RES_NEWDBNAME).isEmpty());

        d.OnRbNewsel();
        EXPECT_TRUE(d.GetDlgItem(IDC_BKP_NEWDRV)->IsWindowVisible());
        // Starting at -1 searches the whole list; a negative result would mean that D: is not
        // offered.
        const int removable = d.m_cbxNewDrive.FindStringExact(-1, u"D:");
        ASSERT_GE(removable, 0);
        // A folder is typed first so that the removable drive has something to clear: on such a
        // drive the path is emptied and disabled.
        d.m_edNewPath.SetWindowText(CString("\\Elsewhere"));
        d.m_cbxNewDrive.SetCurSel(removable);
        d.OnSelchangeCbxNewdrv();
        EXPECT_EQ(QStringLiteral("D:"), text(IDC_BKP_DRV));
        EXPECT_FALSE(d.GetDlgItem(IDC_BKP_NEWPATH)->IsWindowEnabled());
        EXPECT_TRUE(text(IDC_BKP_NEWPATH).isEmpty());
        // The first radio button brings back the drive from the parameters and hides the fields
        // for a new source.
        d.OnRbInitsel();
        EXPECT_EQ(QStringLiteral("C:"), text(IDC_BKP_DRV));
        EXPECT_FALSE(d.GetDlgItem(IDC_BKP_NEWDRV)->IsWindowVisible());
        d.OnCancel();
    });
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
}

TEST_P(BkpDialogs, BackupActionsShowTheirDestinationAndOkDisarmsTheAutomaticBackup)
{
    // No is the answer to each box, so the OK further down must not start a run.
    ScriptedBoxes boxes(IDNO);
    CBkpDkBackupDB dialog;
    Connect(dialog);
    RunModal<CBkpDkBackupDB>(dialog, [&](CBkpDkBackupDB& d) {
        auto text = [&](int id) { return tv::test::ItemText(d, id); };
        const struct {
            int item;
            const char* drive;
            const char* folder;
            const char* size;
            bool newChoices;
        } cases[] = {
            {0, "C:", "\\Work", "", false},
            {1, "C:", "\\Mail", "1", false},
            {0, "C:", "\\Work", "", false},
            {2, "C:", "", "", true},
        };
        // Item 0 comes again after item 1 to show that the slice size is cleared when the choice
        // goes back. Item 2 keeps the drive, empties the folder and shows the fields for a new
        // one.
        for (const auto& c : cases) {
            d.m_cbxAction.SetCurSel(c.item);
            d.OnSelchangeCbxSelAction();
            EXPECT_EQ(QString(c.drive), text(IDC_BKP_DRV)) << c.item;
            EXPECT_EQ(QString(c.folder), text(IDC_BKP_PATH)) << c.item;
            // The "1" is the slice size that SetUp stored.
            EXPECT_EQ(QString(c.size), text(IDC_BKP_SLICESZ)) << c.item;
            // IsWindowVisible returns a BOOL; comparing it with FALSE turns it into the bool of
            // the table.
            EXPECT_EQ(c.newChoices, d.GetDlgItem(IDC_BKP_NEWPATH)->IsWindowVisible() != FALSE) << c.item;
            // Item 1, the sliced backup, is the one case that is not a complete backup.
            EXPECT_EQ(c.item == 1 ? FALSE : TRUE, d.m_bComplete) << c.item;
        }
        // the library's copying clip plays while the engine works
        d.Animate(TRUE);
        auto* clip = static_cast<CAnimateCtrl*>(d.GetDlgItem(IDC_BKP_ANIMATE));
        // The clip is checked for null first, since the next line reads through the pointer.
        ASSERT_NE(nullptr, clip);
        EXPECT_TRUE(clip->IsPlaying());
        d.Animate(FALSE);
        EXPECT_FALSE(clip->IsPlaying());
        EXPECT_TRUE(d.m_bAutoArmed);
        // Pressing OK disarms the automatic backup even when the question is then answered No, so
        // it cannot start later behind the user's back.
        d.OnOK();  // answered No
        EXPECT_FALSE(d.m_bAutoArmed);
        EXPECT_FALSE(d.m_bRunning);
        d.OnCancel();
    });
    ASSERT_EQ(1, boxes.texts.size());
    EXPECT_TRUE(boxes.texts.first().startsWith("109, "));
}

TEST_P(BkpDialogs, ParametersDialogStoresWhatWasTypedAndGuardsTheServerFolders)
{
    ExecCompany("INSERT INTO STO_ETA (NAME, VAL, PERIGR) VALUES ('9INST_BREVANTO', 'C:\\TV\\Bkp', '')");
    // The server folders open up only for ADMIN or TARVO in exactly this case, and only together
    // with OpenCommand: "admin" in small letters and ADMIN with another command are both shut out.
    const struct {
        const char* user;
        UINT command;
        bool privileged;
    } cases[] = {
        {"ADMIN", CBkpPrBackupRestore::OpenCommand, true},
        {"TARVO", CBkpPrBackupRestore::OpenCommand, true},
        {"admin", CBkpPrBackupRestore::OpenCommand, false},
        {"ADMIN", 32790, false},
        {"USER1", CBkpPrBackupRestore::OpenCommand, false},
    };
    // The database needs a user row for these two names; the user "admin" comes with the fixture.
    for (const char* user : {"TARVO", "USER1"})
        ExecRoot(QStringLiteral("INSERT INTO USERS (UserName, UsrGrpCode, LangCode) VALUES ('%1', 'ADM', 1253)").arg(QLatin1String(user)));
    for (const auto& c : cases) {
        CTVSession::m_strUserName = c.user;
        // The session value and the stored row are both set back for each case, because a
        // privileged case changes the two of them.
        CTVSession::m_strBkpBkpPath = "C:\\TV\\Bkp";
        ExecCompany("UPDATE STO_ETA SET VAL = 'C:\\TV\\Bkp' WHERE NAME = '9INST_BREVANTO'");
        ScriptedBoxes boxes(IDOK, [](const QString& text) { return text.startsWith(QStringLiteral("Να γίνει")) ? IDYES : IDOK; });
        CBkpPrBackupRestore dialog;
        dialog.m_pConnection = CompanyConnection();
        dialog.m_nCommandId = c.command;
        tv::SetModalHook([&](CDialog*) {
            EXPECT_EQ(c.privileged, dialog.m_edSrvBkpPath.IsWindowEnabled() != FALSE) << c.user;
            // Setting the text by code works on a disabled field too. An unprivileged case
            // therefore has a changed text on screen, and the check at the end proves that it is
            // not stored.
            dialog.m_edSrvBkpPath.SetWindowText(CString("\\\\SRV\\Bkp"));
            // The folder is typed in small letters and must be stored as "C:\BACKUP".
            dialog.m_edComplPath.SetWindowText(CString("c:\\backup"));
            // 21 is just above the allowed range of 1 to 20, so the first OnOK shows the refusal.
            dialog.m_edFileNbr.SetWindowText(CString("21"));
            dialog.SetModified(TRUE);
            dialog.OnOK();  // refused: stays open
            dialog.m_edFileNbr.SetWindowText(CString("5"));
            dialog.OnOK();  // the record dialog asks, and Yes stores
        });
        EXPECT_EQ(IDOK, dialog.DoModal()) << c.user;
        tv::SetModalHook({});
        // One box is the refusal and the other the question before storing; neither may come
        // twice.
        ASSERT_EQ(2, boxes.texts.size()) << c.user << ": " << boxes.texts.join("|").toStdString();
        EXPECT_EQ(QStringLiteral("Ο αριθμός αρχείων δεν μπορεί να είναι μικρότερος του 1 ή μεγαλύτερος του 20 !"), boxes.texts.first());
        EXPECT_TRUE(boxes.texts.last().startsWith(QStringLiteral("Να γίνει καταχώρηση"))) << boxes.texts.last().toStdString();
        EXPECT_EQ(QStringLiteral("5"), QueryCompany("SELECT VAL FROM STO_ETA WHERE NAME = '9BKP_FILE_HISTORY'"));
        EXPECT_EQ(QStringLiteral("C:\\BACKUP"), QueryCompany("SELECT VAL FROM STO_ETA WHERE NAME = '9BKP_COMPL_DIR'"));
        // Without the privilege the row and the session value must both keep the old folder.
        const QString server = c.privileged ? QStringLiteral("\\\\SRV\\Bkp") : QStringLiteral("C:\\TV\\Bkp");
        EXPECT_EQ(server, QueryCompany("SELECT VAL FROM STO_ETA WHERE NAME = '9INST_BREVANTO'")) << c.user;
        EXPECT_EQ(server, QString(CTVSession::m_strBkpBkpPath)) << c.user;
    }
    CTVSession::m_strUserName.Empty();
}

TEST_P(BkpDialogs, ParametersDialogBringsBackTheFolderOfAFixedDrive)
{
    // D plays the removable drive and E, mapped below, the fixed one, so the test can switch
    // between the two kinds.
    tv::SetDriveType(u'D', DRIVE_REMOVABLE);
    tv::SetDriveCapacity(u'D', 1457664);
    ExecCompany("UPDATE STO_ETA SET VAL = 'C:\\BACKUP' WHERE NAME = '9BKP_COMPL_DIR'");
    m_drives.MapDrive(u'E');
    ScriptedBoxes boxes(IDOK);
    CBkpPrBackupRestore dialog;
    dialog.m_pConnection = CompanyConnection();
    tv::SetModalHook([&](CDialog*) {
        // Picks a drive the way a user would, then returns the folder shown and whether it can be
        // edited.
        auto pick = [&](const char16_t* drive) {
            dialog.m_cbxComplDrv.SetCurSel(dialog.m_cbxComplDrv.FindStringExact(-1, drive));
            dialog.OnSelchangeCbxCompldrv();
            CString shown;
            dialog.m_edComplPath.GetWindowText(shown);
            return std::make_pair(QString(shown), dialog.m_edComplPath.IsWindowEnabled() != FALSE);
        };
        // A removable drive takes no folder: the field is emptied and disabled.
        EXPECT_EQ(std::make_pair(QString(), false), pick(u"D:"));
        // The stored folder was "C:\BACKUP". After the detour over D it comes back with the letter
        // of the chosen drive, so the emptied field did not lose it.
        EXPECT_EQ(std::make_pair(QStringLiteral("E:\\BACKUP"), true), pick(u"E:"));
        dialog.m_edSliceSz.SetWindowText(CString(""));
        // An empty size holds the focus on the way forwards, but lets the user go back to an
        // earlier field.
        EXPECT_FALSE(dialog.CtrlLostFocus(&dialog.m_edSliceSz, TRUE));
        EXPECT_TRUE(dialog.CtrlLostFocus(&dialog.m_edSliceSz, FALSE));
        dialog.OnCancel();
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    tv::SetModalHook({});
    // A single box shows that leaving backwards gave no message.
    ASSERT_EQ(1, boxes.texts.size());
    EXPECT_EQ(QStringLiteral("Πρέπει να δώσετε μέγεθος τεμαχισμένων αρχείων από 1 έως 100 !"), boxes.texts.first());
}

// The TEST_P cases above run once for each back-end; without this line they would not run at all.
TV_INSTANTIATE_BACKENDS(BkpDialogs);

// The automatic backup of today: due at the time's second 59 on a weekday of the mask, never
// for a schedule that is not valid or already past ("none" is 0, never a date far away).
TEST(BkpAutoBackup, DueOnlyForAValidScheduleOfToday)
{
    // 16 December 2026 is a Wednesday. The current time is passed in, so the test gives the same
    // result on any day.
    const __time64_t wednesday = CTime(2026, 12, 16, 10, 0, 0).GetTime();
    const __time64_t thursday = CTime(2026, 12, 17, 10, 0, 0).GetTime();
    const __time64_t dueWednesday = CTime(2026, 12, 16, 23, 59, 59).GetTime();
    // In the mask 8 stands for Wednesday: the same schedule is due on the 16th and gives 0 on the
    // 17th. 127 covers all seven days; -1 is refused although its bits are all set.
    const struct {
        int days;
        const char* time;
        __time64_t now;
        __time64_t due;
    } cases[] = {
        {8, "23:59", wednesday, dueWednesday},
        {8 | 16, "23:59", wednesday, dueWednesday},
        {8, "23:59", thursday, 0},
        {127, "", wednesday, 0},
        {127, "9:30", wednesday, 0},
        {127, "24:00", wednesday, 0},
        {127, "12:60", wednesday, 0},
        {127, "12-30", wednesday, 0},
        {127, "1a:30", wednesday, 0},
        {0, "23:59", wednesday, 0},
        {-1, "23:59", wednesday, 0},
        {127, "09:59", wednesday, 0},  // passed: nothing later today or on later days
        {127, "10:00", wednesday, CTime(2026, 12, 16, 10, 0, 59).GetTime()},
    };
    // At 10:00:00 a schedule of "10:00" is still ahead, as it falls due at 10:00:59, while "09:59"
    // fell due at 09:59:59, one second earlier, and gives 0. An hour of 24, a minute of 60, a
    // wrong separator and a letter among the digits give 0 as well.
    for (const auto& c : cases)
        EXPECT_EQ(c.due, CBkpDkBackupDB::NextAutoBackup(c.days, CString(c.time), c.now)) << c.days << " " << c.time;
}

} // namespace
