// The company card as a user drives it: new, changed, refused and deleted companies, the
// pharmacy page's columns, and the checks of the general page.
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/admin/CompaniesResource.h"
#include "tvframelib/admin/EtaireiaKart.h"
#include "tvframelib/data/TVSession.h"

#include "platform/ado/ConnectionString.h"
#include "platform/ado/ServerStatements.h"
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/frame/FrameResource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Fixture that opens the real company card on the root database of the test and reads the outcome
// back with separate queries, so a test compares what was stored and not what the card displays.
class CompanyCard : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        // Returning from the base SetUp does not stop this one, so a skipped or failed setup has
        // to be tested for before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Known pharmacy values let the tests tell a column that was kept from one that was
        // blanked by a save.
        ExecRoot(QStringLiteral("UPDATE dbo.ETEREIES SET FAR_ARI_MHTR = 'Μ-17', FAR_IMS_MHTR = 'IMS9' WHERE Kodikos = 'ΦΑΡΜ01'"));
        m_root = RootConnection();
        CTVSession::m_strUserName = CString("admin");
        CTVSession::m_strRootConnection = CString(RootConnectionString());
    }

    // Runs the card in `mode` on `code`; `script` drives it once it is up.
    INT_PTR Run(int mode, const char* code, const std::function<void(CEtaireiaKart*)>& script)
    {
        CEtaireiaKart card;
        // The page object lives on the stack of Run, so it stays valid for as long as DoModal
        // runs.
        CEtaireiaTPGen wanted;
        card.m_nDlgMode = mode;
        card.m_strKodikos = CString(code);
        card.m_pConnection = m_root;
        card.m_pDlgGen = &wanted;
        card.m_bShowFarm = TRUE;
        // Nothing here closes the card, so the scripts finish with OnOK or EndDialog themselves.
        tv::test::ModalScript modal([&](CDialog* d) { script(static_cast<CEtaireiaKart*>(d)); });
        return card.DoModal();
    }
    // Both texts go through a single arg call, which fills the two places in one pass; a percent
    // sign inside a value is not taken for a place marker. They are not quoted, so callers must
    // pass plain names and codes.
    QString Column(const char* code, const char* column)
    {
        return QueryRoot(QStringLiteral("SELECT %1 FROM dbo.ETEREIES WHERE Kodikos = '%2'").arg(QString::fromUtf8(column), QString::fromUtf8(code)));
    }
    // Counts instead of reading a column, so a missing row gives a clear 0 and cannot be mistaken
    // for an empty value.
    int Count(const char* code)
    {
        return QueryRoot(QStringLiteral("SELECT COUNT(*) FROM dbo.ETEREIES WHERE Kodikos = '%1'").arg(QString::fromUtf8(code))).toInt();
    }

    _ConnectionPtr m_root;
};

// Types into the general page and saves with OnOK, once for a new company and once for an existing
// one. The pharmacy tab stays unopened in both, which checks that saving does not depend on the
// user having visited it.
TEST_P(CompanyCard, SavesNewAndChangedCompaniesAsTheUserTypesThem)
{
    struct Case {
        const char* name;
        int mode;
        const char* code;
        std::vector<std::pair<UINT, const char*>> typed;
        const char* savedCode; // the row checked afterwards
        const char* epon;
        // A nullptr leaves the column unchecked. For the new company the line break typed as CR LF
        // is expected back as a backslash followed by the letter n, so the stored string stays on
        // one line.
        const char* connStr;
        const char* farMhtr;   // FAR_ARI_MHTR afterwards (the pharmacy tab is never opened)
    };
    const std::vector<Case> cases = {
        {"new company",
         TV_MODE_NEW,
         "",
         {{IDC_GEN_KODIKOS, "ΦΑΡΜ09"}, {IDC_GEN_EPON, "Φαρμακείο Νέο"}, {IDC_GEN_XRHSH, "2027"}, {IDC_GEN_CONNSTR, "Initial Catalog=Νέα;\r\nUser ID=tarvo"}},
         "ΦΑΡΜ09",
         "Φαρμακείο Νέο",
         "Initial Catalog=Νέα;\\nUser ID=tarvo",
         ""},
        {"changed name", TV_MODE_MODIFY, "ΦΑΡΜ01", {{IDC_GEN_EPON, "Φαρμακείο Παπαδοπούλου Α.Ε."}}, "ΦΑΡΜ01", "Φαρμακείο Παπαδοπούλου Α.Ε.", nullptr, "Μ-17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tv::test::MessageBoxAnswers boxes({IDYES});
        bool farmPage = false;
        const INT_PTR answer = Run(c.mode, c.code, [&](CEtaireiaKart* card) {
            // A failed ASSERT leaves just the lambda, not the test. The result of the page check
            // is therefore carried out in farmPage and judged after the card has closed.
            ASSERT_NE(nullptr, card->m_pDlgGen);
            farmPage = card->m_pDlgFarm != nullptr;
            for (const auto& [id, text] : c.typed)
                card->m_pDlgGen->Type(static_cast<int>(id), CString(text));
            card->OnOK();
        });
        EXPECT_EQ(IDOK, answer);
        EXPECT_TRUE(farmPage) << "ADMIN gets the pharmacy page";
        EXPECT_EQ(QString::fromUtf8(c.epon), Column(c.savedCode, "Epon"));
        if (c.connStr) {
            EXPECT_EQ(QString::fromUtf8(c.connStr), Column(c.savedCode, "ConnStr"));
        }
        // The changed company must still hold the value set in SetUp, and the new one an empty
        // text.
        EXPECT_EQ(QString::fromUtf8(c.farMhtr), Column(c.savedCode, "FAR_ARI_MHTR"));
    }
    // A missing row would also count as 0, but the loop above has already read the name of this
    // company back.
    EXPECT_EQ(QStringLiteral("0"), QueryRoot(QStringLiteral("SELECT COUNT(*) FROM dbo.ETEREIES WHERE Kodikos = 'ΦΑΡΜ09' AND FAR_IMS_GEO_XOR IS NULL")))
        << "a new company gets empty pharmacy texts, not NULL";
    EXPECT_EQ(QStringLiteral("ΦΑΡΜ01"), Column("ΦΑΡΜ01", "Kodikos")) << "the code of an existing company stays";
}

// Tries two bad codes on one card: one that is taken, refused on leaving the field, and one of
// blanks, refused when the record is saved.
TEST_P(CompanyCard, ANewCompanyNeedsAFreeCode)
{
    tv::test::MessageBoxAnswers boxes({IDYES});
    bool refused = false;
    bool takenRefused = false;
    Run(TV_MODE_NEW, "", [&](CEtaireiaKart* card) {
        CEtaireiaTPGen* page = card->m_pDlgGen;
        page->Type(IDC_GEN_KODIKOS, CString("ΦΑΡΜ01"));
        // The focus handler is called directly, so its result can be read; FALSE means the field
        // may not be left.
        takenRefused = !page->CtrlLostFocus(page->GetDlgItem(IDC_GEN_KODIKOS), TRUE);
        page->Type(IDC_GEN_KODIKOS, CString("   "));
        page->Type(IDC_GEN_EPON, CString("Χωρίς κωδικό"));
        // UpdateRecord is called instead of OnOK to get its answer and keep the card open for the
        // explicit EndDialog.
        refused = !card->UpdateRecord();
        card->EndDialog(IDABORT);
    });
    EXPECT_TRUE(takenRefused);
    EXPECT_TRUE(refused);
    EXPECT_EQ(0, Count("   "));
    // Just the first message is fixed, that of the taken code; the blank code may add more.
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(QStringLiteral("Ο Κωδικός Υπάρχει !"), boxes.Shown()[0].text.qt());
}

TEST_P(CompanyCard, TaxNumberAndShortNameOnLeavingTheirFields)
{
    struct Case {
        const char* afm;
        bool asks;
    };
    // 123456783 passes the check digit of Greek tax numbers: 1*256 + 2*128 + 3*64 + 4*32 + 5*16 +
    // 6*8 + 7*4 + 8*2 = 1004, and 1004 mod 11 is 3, the last digit. With 4 at the end it fails and
    // the card asks. Eight digits, ten digits and a blank inside also ask. The number with the EL
    // prefix is accepted although its digits alone would need a 3 at the end.
    const Case cases[] = {{"123456783", false}, {"123456784", true}, {"12345678", true}, {"EL123456789", false}, {"1234567890", true}, {"12345 6789", true}};
    Run(TV_MODE_MODIFY, "ΦΑΡΜ01", [&](CEtaireiaKart* card) {
        CEtaireiaTPGen* page = card->m_pDlgGen;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.afm);
            // New answers for each number keep the box count per case; the No must hold the user
            // in the field.
            tv::test::MessageBoxAnswers boxes({IDNO});
            page->Type(IDC_GEN_AFM, CString(c.afm));
            EXPECT_EQ(c.asks ? FALSE : TRUE, page->CtrlLostFocus(page->GetDlgItem(IDC_GEN_AFM), TRUE));
            EXPECT_EQ(c.asks ? 1u : 0u, boxes.Count());
        }
        // The short name is emptied first, because leaving the name field fills it only while it
        // is empty.
        page->Type(IDC_GEN_SYNTEPON, CString());
        page->Type(IDC_GEN_EPON, CString("Φαρμακείο με πολύ μακρύ όνομα  "));
        page->CtrlLostFocus(page->GetDlgItem(IDC_GEN_EPON), TRUE);
        // The typed name has 29 characters before its two trailing blanks, so the comparison
        // covers the whole name and ignores what may follow it.
        EXPECT_EQ(QStringLiteral("Φαρμακείο με πολύ μακρύ όνομα"), page->GetEditText(IDC_GEN_SYNTEPON).qt().left(29));
        page->Type(IDC_GEN_EPON, CString("Άλλο"));
        page->CtrlLostFocus(page->GetDlgItem(IDC_GEN_EPON), TRUE);
        EXPECT_NE(QStringLiteral("Άλλο"), page->GetEditText(IDC_GEN_SYNTEPON).qt()) << "a short name already there is kept";
        EXPECT_FALSE(page->GetDlgItem(IDC_GEN_KODIKOS)->IsWindowEnabled());
        EXPECT_FALSE(page->GetDlgItem(IDC_GEN_CONNSTR)->IsWindowEnabled());
        card->EndDialog(IDABORT);
    });
}

TEST_P(CompanyCard, DeletesOnlyAfterThreeYesAnswers)
{
    struct Case {
        std::vector<int> answers;
        int rowsAfter;
        size_t questions;
    };
    // The cases share one company, so the case that really deletes must come last. A No ends the
    // questions at once: Yes then No asks twice and keeps the row.
    const Case cases[] = {
        {{IDYES, IDNO}, 1, 2},
        {{IDNO}, 1, 1},
        {{IDYES, IDYES, IDYES}, 0, 3},
    };
    for (const Case& c : cases) {
        tv::test::MessageBoxAnswers boxes(c.answers);
        bool readOnly = false;
        Run(TV_MODE_DELETE, "ΦΑΡΜ02", [&](CEtaireiaKart* card) {
            // If the page is missing, readOnly stays false and the check after the card fails,
            // instead of passing unnoticed.
            if (card->m_pDlgGen && card->m_pDlgGen->GetSafeHwnd())
                readOnly = !card->m_pDlgGen->GetDlgItem(IDC_GEN_EPON)->IsWindowEnabled();
            card->OnOK();
        });
        EXPECT_EQ(c.rowsAfter, Count("ΦΑΡΜ02"));
        ASSERT_EQ(c.questions, boxes.Count());
        if (c.questions == 3) {
            EXPECT_EQ(QStringLiteral("45 etereis Τριπλή Επιβ"), boxes.Shown()[2].text.qt());
        }
        EXPECT_TRUE(readOnly);
    }
    // The deleted company must be found in zETEREIES with its name.
    EXPECT_EQ(QStringLiteral("Φαρμακείο Αλεξίου"), QueryRoot(QStringLiteral("SELECT Epon FROM dbo.zETEREIES WHERE Kodikos = 'ΦΑΡΜ02'")));
}

// Creates a separate database for a third company, so the databases the fixture itself uses are
// not the ones dropped, and then deletes that company through the card.
TEST_P(CompanyCard, DeletingACompanyDropsItsDatabase)
{
    const QString database = CompanyDatabaseName() + QStringLiteral("_del");
    QString connection = CompanyConnectionString();
    connection.replace(CompanyDatabaseName(), database);
    tv::ado::CreateDatabase(tv::ado::ConnectionString(connection));
    // The masked password entry is cut out, so the company row holds a connection string without
    // one.
    const QString stored = tv::ado::ConnectionString::Masked(connection).replace(QLatin1String("Password=***"), QString());
    ExecRoot(QStringLiteral("INSERT INTO dbo.ETEREIES (Kodikos, Epon, AFM, KPP_DOY, ConnStr, Xrhsh) "
                            "VALUES ('ΦΑΡΜ03', 'Φαρμακείο Τρίτο', '100000090', 'Α001', '%1', '2026')")
                 .arg(QString(stored).replace(u'\'', QLatin1String("''"))));
    const QString listed = QStringLiteral("SELECT COUNT(*) FROM sysdatabases WHERE name = '%1'").arg(database);
    // The database must be listed before the deletion; otherwise the 0 expected afterwards would
    // prove nothing.
    ASSERT_EQ(QStringLiteral("1"), QueryRoot(listed));

    tv::test::MessageBoxAnswers boxes({IDYES, IDYES, IDYES});
    Run(TV_MODE_DELETE, "ΦΑΡΜ03", [](CEtaireiaKart* card) { card->OnOK(); });
    EXPECT_EQ(0, Count("ΦΑΡΜ03"));
    // The archived row must also name the database that was dropped.
    EXPECT_EQ(database, QueryRoot(QStringLiteral("SELECT DEL_DBNAME FROM dbo.zETEREIES WHERE Kodikos = 'ΦΑΡΜ03'")));
    EXPECT_EQ(QStringLiteral("0"), QueryRoot(listed)) << "the company's database goes with it";
    EXPECT_FALSE(tv::ado::DatabaseExists(tv::ado::ConnectionString(connection)));
    tv::ado::DropDatabase(tv::ado::ConnectionString(connection));  // whatever a failure left
}

TEST_P(CompanyCard, ViewShowsEveryFieldReadOnlyUntilOpened)
{
    Run(TV_MODE_VIEW, "ΦΑΡΜ01", [&](CEtaireiaKart* card) {
        ASSERT_NE(nullptr, card->m_pDlgFarm);
        // The pharmacy tab is brought up before its fields are read; the first one shows the value
        // SetUp stored.
        card->SelectTab(1);
        CEtaireiaTPFarm* farm = card->m_pDlgFarm;
        CString first;
        farm->m_edFields[0].GetWindowText(first);
        EXPECT_EQ(QStringLiteral("Μ-17"), first.qt());
        for (CXEdit& edit : farm->m_edFields)
            EXPECT_FALSE(edit.IsWindowEnabled());
        EXPECT_FALSE(card->m_pDlgGen->GetDlgItem(IDC_GEN_EPON)->IsWindowEnabled());
        // The open command turns the running card from viewing to changing without a new dialog.
        // Cancelling afterwards must leave the stored value as it was.
        card->SendMessage(WM_COMMAND, ID_TARVO_OPEN_RC, 0);
        EXPECT_EQ(TV_MODE_MODIFY, card->m_nDlgMode);
        card->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(QStringLiteral("Μ-17"), Column("ΦΑΡΜ01", "FAR_ARI_MHTR"));
}

TV_INSTANTIATE_BACKENDS(CompanyCard);

} // namespace
