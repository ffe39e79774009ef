// The company copy: database names, the step-by-step checks of its fields, and whole copies
// into a new company over the backup engine on both back-ends.
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/backup/tests/BkpTestSupport.h"
#include "tvframelib/admin/CompaniesResource.h"
#include "tvframelib/admin/EtaireiaCopy.h"
#include "tvframelib/data/TVSession.h"

#include "platform/ado/ConnectionString.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks the two name helpers without a database or a dialog. The first returns the text between
// the catalogue key and the next semicolon, and an empty string if either is absent.
TEST(CompanyCopyNames, DatabaseOfAConnectionAndUsableNames)
{
    struct Of {
        const char* connection;
        const char* database;
    };
    const Of ofCases[] = {
        {"Provider=SQLOLEDB;Initial Catalog=ΦΑΡΜ_2026;User ID=tarvo", "ΦΑΡΜ_2026"},
        {"Provider=SQLOLEDB;Initial Catalog=LAST", ""},          // no ";" after the name
        {"Provider=SQLOLEDB;initial catalog=X;", ""},           // the key is matched exactly
        {"Initial Catalog=;User ID=sa", ""},
    };
    for (const Of& c : ofCases)
        EXPECT_EQ(QString::fromUtf8(c.database), tv::admin::CopyDatabaseOf(CString(c.connection)).qt()) << c.connection;
    struct Name {
        const char* typed;
        const char* name;
    };
    // The expected names fix the rules: trailing blanks are dropped, and a character that is not
    // accepted becomes an underscore, so the length is otherwise kept. Greek and lower-case
    // letters, the dash, the dot and an inner blank are replaced, and so is the digit 1, while 0,
    // 2, 5 and 7 stay. Thus "NEA 2027  " gives NEA_2027.
    const Name nameCases[] = {{"1A1", "_A_"}, {"AB-C", "AB_C"}, {"NEA 2027  ", "NEA_2027"}, {"ΦΑΡΜ05", "____05"}, {"a.b", "___"}};
    for (const Name& c : nameCases)
        EXPECT_EQ(QString::fromUtf8(c.name), tv::admin::CopyDatabaseName(CString(c.typed)).qt()) << c.typed;
}

// Fixture with a source company that has a real database, a backup folder on mapped drives, and a
// list of the databases a test creates, which TearDown drops.
class CompanyCopy : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Points the stored backup folder setting at the folder of the test's own drive, so the
        // copy works on that drive.
        ExecRoot(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES ('9INST_BREVANTO', '%1', 'Φάκελος αντιγράφων')")
                     .arg(QString::fromLatin1(tv::test::BackupDrive::kBackupFolder)));
        // The added entry makes sure a semicolon follows the database name even if the name came
        // last, which the search for the name needs. Quotes are doubled because the string goes
        // into an SQL literal.
        ExecRoot(QStringLiteral("UPDATE dbo.ETEREIES SET ConnStr = '%1', FAR_ARI_MHTR = 'Μ-17' WHERE Kodikos = 'ΦΑΡΜ01'")
                     .arg(QString(CompanyConnectionString() + QStringLiteral(";Persist Security Info=False")).replace(u'\'', QLatin1String("''"))));
        m_root = RootConnection();
        CTVSession::m_strUserName = CString("admin");
        CTVSession::m_strRootConnection = CString(RootConnectionString());
    }
    void TearDown() override
    {
        // Runs before the base TearDown. A test may fail before its database exists, so an error
        // in one DROP is swallowed and the remaining names are still tried. If SetUp was skipped
        // the list is empty and the unset connection is not touched.
        for (const QString& name : m_created) {
            try {
                m_root->Execute(_bstr_t(QStringLiteral("DROP DATABASE [%1]").arg(name)), nullptr, adExecuteNoRecords);
            } catch (const _com_error&) {
            }
        }
        tv::test::FrameworkDbTest::TearDown();
    }

    // Opens the copy dialog with the source company preset, as if it had been focused in the
    // company list, and lets the script drive it.
    INT_PTR Run(const std::function<void(CEtaireiaCopy*)>& script)
    {
        CEtaireiaCopy dialog;
        dialog.m_pConnection = m_root;
        dialog.m_strPresetKodikos = CString("ΦΑΡΜ01");
        tv::test::ModalScript modal([&](CDialog* d) { script(static_cast<CEtaireiaCopy*>(d)); });
        return dialog.DoModal();
    }
    // Stands for a user leaving a field: puts in the text, if one is given, and returns the
    // verdict of the focus handler. A nullptr keeps what the field shows, and forward tells the
    // direction of the move.
    static BOOL Leave(CEtaireiaCopy* d, UINT id, const char* text, BOOL forward = TRUE)
    {
        CWnd* edit = d->GetDlgItem(static_cast<int>(id));
        if (text)
            edit->SetWindowText(CString(text));
        return d->CtrlLostFocus(edit, forward);
    }
    static QString Text(CEtaireiaCopy* d, UINT id)
    {
        CString text;
        d->GetDlgItemText(static_cast<int>(id), text);
        return text.qt();
    }

    tv::test::BackupDrive m_drives;
    _ConnectionPtr m_root;
    QStringList m_created;
};

// Follows the fields in dialog order, since each accepted step opens the next one. Of the four
// refusals, the backward move out of the source field is silent, so three messages are expected.
TEST_P(CompanyCopy, ChecksEachFieldAsItIsLeft)
{
    tv::test::MessageBoxAnswers boxes({IDOK, IDOK, IDOK});
    Run([&](CEtaireiaCopy* d) {
        EXPECT_EQ(QStringLiteral("ΦΑΡΜ01"), Text(d, IDC_COPY_APO)) << "the focused company is the preset source";
        // The target code stays locked until the source has been accepted.
        EXPECT_FALSE(d->GetDlgItem(IDC_COPY_SE)->IsWindowEnabled());
        EXPECT_FALSE(Leave(d, IDC_COPY_APO, nullptr, FALSE)) << "nothing before the source";
        EXPECT_FALSE(Leave(d, IDC_COPY_APO, "ΦΑΡΜ02")) << "a company without a database";
        // The code is accepted in lower case, and the database and the name of the source are
        // filled in from its row.
        EXPECT_TRUE(Leave(d, IDC_COPY_APO, "φαρμ01"));
        EXPECT_EQ(CompanyDatabaseName(), Text(d, IDC_COPY_APO_DB));
        EXPECT_EQ(QStringLiteral("Φαρμακείο Παπαδόπουλου"), Text(d, IDC_COPY_APO_EPON));
        EXPECT_TRUE(d->GetDlgItem(IDC_COPY_SE)->IsWindowEnabled());
        EXPECT_FALSE(Leave(d, IDC_COPY_SE, "ΦΑΡΜ01")) << "the same database as the source";
        // A refused target must not leave a proposed database name behind.
        EXPECT_TRUE(Text(d, IDC_COPY_DB_SE).isEmpty());
        // The code is put in upper case before the name is formed: 1a1 becomes 1A1 and then _A_,
        // whereas the helper alone would turn the small a into an underscore too.
        EXPECT_TRUE(Leave(d, IDC_COPY_SE, "1a1"));
        EXPECT_EQ(QStringLiteral("_A_"), Text(d, IDC_COPY_DB_SE));
        EXPECT_TRUE(d->GetDlgItem(IDC_COPY_DB_SE)->IsWindowEnabled());
        EXPECT_FALSE(Leave(d, IDC_COPY_DB_SE, CompanyDatabaseName().toUtf8().constData())) << "an existing database";
        d->EndDialog(IDCANCEL);
    });
    ASSERT_EQ(3u, boxes.Count());
    EXPECT_EQ(QStringLiteral("Λάθος κωδικός !"), boxes.Shown()[0].text.qt());
    EXPECT_EQ(QStringLiteral("Η νέα εταιρεία είναι ίδια με αυτή που αντιγράφετε !"), boxes.Shown()[1].text.qt());
    EXPECT_EQ(QStringLiteral("Η Βάση Δεδομένων που δώσατε υπάρχει !"), boxes.Shown()[2].text.qt());
}

TEST_P(CompanyCopy, CopiesIntoANewCompany)
{
    // The name differs per back-end, and it consists of characters the name rules keep, so the
    // proposed database name equals the company code.
    const QString target = QStringLiteral("NEA%1").arg(IsPostgres() ? QStringLiteral("PG") : QStringLiteral("SQ"));
    // Noted before the copy starts, so a copy that fails halfway is cleaned up as well.
    m_created << target;
    // No answers are prepared because a successful copy must not show a box; the list is checked
    // to be empty below.
    tv::test::MessageBoxAnswers boxes;
    bool ran = false;
    Run([&](CEtaireiaCopy* d) {
        ASSERT_TRUE(Leave(d, IDC_COPY_APO, "ΦΑΡΜ01"));
        ASSERT_TRUE(Leave(d, IDC_COPY_SE, target.toUtf8().constData()));
        // Leaves the proposed database name as it is.
        ASSERT_TRUE(Leave(d, IDC_COPY_DB_SE, nullptr));
        d->GetDlgItem(IDC_COPY_EPON_SE)->SetWindowText(CString("Φαρμακείο Νέας Χρήσης"));
        d->GetDlgItem(IDC_COPY_XRHSH_SE)->SetWindowText(CString("2027"));
        d->GetDlgItem(IDC_COPY_OK_GO)->SetWindowText(CString("Ν"));
        d->OnOK();
        // The copy goes on after OnOK has returned, so it must be seen running here, and the
        // script has to pump messages until it ends.
        ran = d->IsRunning();
        d->OnCancel(); // refused while the copy runs
        // Waits in steps of 50 ms up to a nominal 120 seconds, so a copy that hangs fails the
        // checks instead of blocking the test run.
        for (int waited = 0; d->IsRunning() && waited < 120000; waited += 50)
            tv::test::PumpFor(50);
        // Gives messages still queued at the end of the copy time to be handled.
        tv::test::PumpFor(300);
    });
    EXPECT_TRUE(ran);
    std::vector<QString> texts;
    for (const auto& b : boxes.Shown())
        texts.push_back(b.text.qt());
    EXPECT_TRUE(texts.empty()) << (texts.empty() ? std::string() : texts.front().toStdString());
    EXPECT_EQ(QStringLiteral("Φαρμακείο Νέας Χρήσης"), QueryRoot(QStringLiteral("SELECT Epon FROM dbo.ETEREIES WHERE Kodikos = '%1'").arg(target)));
    // This column is not typed in the dialog, so its value can only have come from the source
    // company's row.
    EXPECT_EQ(QStringLiteral("Μ-17"), QueryRoot(QStringLiteral("SELECT FAR_ARI_MHTR FROM dbo.ETEREIES WHERE Kodikos = '%1'").arg(target)));
    const QString stored = QueryRoot(QStringLiteral("SELECT ConnStr FROM dbo.ETEREIES WHERE Kodikos = '%1'").arg(target));
    EXPECT_TRUE(stored.contains(QStringLiteral("Initial Catalog=") + target + QStringLiteral(";"))) << stored.toStdString();
    // the new company's database holds every table, declaration and row of the source's
    EXPECT_EQ(tv::test::DatabaseSnapshot(CompanyConnection()), tv::test::DatabaseSnapshot(tv::test::OpenCatalog(CompanyConnectionString(), target)));
}

// Gives the second company a database of its own, first declines the replacement and then accepts
// it. The table OWN_ROWS exists only in the old database, so the final comparison would show it if
// anything survived.
TEST_P(CompanyCopy, ReplacesAnExistingCompanysDatabaseOnlyWhenTheUserAgrees)
{
    const QString old = QStringLiteral("OLD%1").arg(IsPostgres() ? QStringLiteral("PG") : QStringLiteral("SQ"));
    QString oldString = CompanyConnectionString();
    oldString.replace(CompanyDatabaseName(), old);
    tv::ado::CreateDatabase(tv::ado::ConnectionString(oldString));
    m_created << old;
    tv::test::OpenCatalog(CompanyConnectionString(), old)->Execute(_bstr_t("CREATE TABLE OWN_ROWS (K int NOT NULL PRIMARY KEY)"), nullptr, adExecuteNoRecords);
    // Until now this company had no database to replace. The trailing entry again puts a semicolon
    // behind the database name.
    ExecRoot(QStringLiteral("UPDATE dbo.ETEREIES SET ConnStr = '%1' WHERE Kodikos = 'ΦΑΡΜ02'")
                 .arg(QString(oldString + QStringLiteral(";Persist Security Info=False")).replace(u'\'', QLatin1String("''"))));
    const QString question = QStringLiteral("Η εταιρεία υπάρχει !\nΘέλετε να την αντικαταστήσετε;");
    {
        // The block ends the life of these answers before the second set is installed.
        tv::test::MessageBoxAnswers boxes({IDNO});
        Run([&](CEtaireiaCopy* d) {
            ASSERT_TRUE(Leave(d, IDC_COPY_APO, "ΦΑΡΜ01"));
            EXPECT_FALSE(Leave(d, IDC_COPY_SE, "ΦΑΡΜ02"));
            // Declining must leave the target's name field empty, as if no company had been
            // chosen.
            EXPECT_TRUE(Text(d, IDC_COPY_EPON_SE).isEmpty());
            d->EndDialog(IDCANCEL);
        });
        ASSERT_EQ(1u, boxes.Count()) << "No shows nothing further";
        EXPECT_EQ(question, boxes.Shown()[0].text.qt());
    }
    // Two Yes answers cover the whole replacement, and a third box is printed as a failure below.
    tv::test::MessageBoxAnswers boxes({IDYES, IDYES});
    Run([&](CEtaireiaCopy* d) {
        ASSERT_TRUE(Leave(d, IDC_COPY_APO, "ΦΑΡΜ01"));
        ASSERT_TRUE(Leave(d, IDC_COPY_SE, "ΦΑΡΜ02"));
        EXPECT_TRUE(d->GetDlgItem(IDC_COPY_OK_GO)->IsWindowEnabled()) << "a replacement goes straight to the confirmation";
        // The confirmation is given here with the other alphabet's letter than in the copy to a
        // new company.
        d->GetDlgItem(IDC_COPY_OK_GO)->SetWindowText(CString("N"));
        d->OnOK();
        for (int waited = 0; d->IsRunning() && waited < 120000; waited += 50)
            tv::test::PumpFor(50);
        tv::test::PumpFor(300);
    });
    ASSERT_EQ(2u, boxes.Count()) << (boxes.Count() > 2 ? boxes.Shown()[2].text.qt().toStdString() : std::string());
    // Just the database is replaced: the row of the target company keeps its own name and does not
    // take the source's.
    EXPECT_EQ(QStringLiteral("Φαρμακείο Αλεξίου"), QueryRoot(QStringLiteral("SELECT Epon FROM dbo.ETEREIES WHERE Kodikos = 'ΦΑΡΜ02'")))
        << "the replaced company keeps its row";
    // the database now holds the source company's tables, declarations and rows, nothing of its own
    EXPECT_EQ(tv::test::DatabaseSnapshot(CompanyConnection()), tv::test::DatabaseSnapshot(tv::test::OpenCatalog(CompanyConnectionString(), old)));
}

// Parameterized tests run through this instantiation, which repeats the dialog tests for the
// back-ends; the name test above is a plain TEST and needs none.
TV_INSTANTIATE_BACKENDS(CompanyCopy);

} // namespace
