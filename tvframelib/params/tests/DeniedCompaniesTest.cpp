// Companies denied to a user: the rows replaced as a whole from a code list, a failure that
// keeps the previous rows, and the dialog's store and refusal.
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/params/Params2Resource.h"
#include "tvframelib/params/PrmProXrhBas.h"

#include <gtest/gtest.h>

namespace {

// Drives StoreDeniedCompanies, first directly and then through the CPrmProXrhBas dialog, against
// rows seeded in dbo.USER_DB_DENY. The tests change the rows of admin and read them back through
// Denied, on the connection that m_data also uses. The root connection string is static session
// state, so it is swapped in SetUp for the dialog's sake and written back in TearDown.
class DeniedCompanies : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        // A skip or fatal failure in the base set-up returns from that method alone, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // ΠΑΛΙΑ must vanish when a list is stored and survive when storing fails; the row of the
        // second user shows that the change is limited to one user.
        ExecRoot(QStringLiteral("INSERT INTO dbo.USER_DB_DENY (UserName, Kodikos) VALUES ('admin', 'ΠΑΛΙΑ'), ('μαρία', 'ΦΑΡΜ01')"));
        m_root = RootConnection();
        m_data.SetConnectionPtr(m_root);
        m_savedRoot = CTVSession::m_strRootConnection;
        CTVSession::m_strRootConnection = CString(RootConnectionString());
    }
    void TearDown() override
    {
        CTVSession::m_strRootConnection = m_savedRoot;
        tv::test::FrameworkDbTest::TearDown();
    }
    // The user's codes in code order, joined by "|".
    QString Denied(const char* user)
    {
        QString all;
        CGenData rows;
        rows.SetConnectionPtr(m_root);
        CString sql("SELECT Kodikos FROM dbo.USER_DB_DENY WHERE UserName = '");
        sql += CString(user) + CString("' ORDER BY Kodikos");
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(rows.ADOOpenRecordset(sql));
        for (; !rows.ADOIsEOF(); rows.ADOMoveNext())
            all += (all.isEmpty() ? QString() : QStringLiteral("|")) + rows.GetStrField(CString("Kodikos")).qt();
        rows.ADOCloseRecordset();
        return all;
    }

    _ConnectionPtr m_root;
    CGenData m_data;
    CString m_savedRoot;
};

TEST_P(DeniedCompanies, TheCodeListReplacesTheUsersRows)
{
    struct Case {
        const char* codes;
        const char* stored;
    };
    // The cases run in order on the same rows, so the empty list at the end has two ΦΑΡΜ02 rows to
    // clear.
    const Case cases[] = {
        {"ΦΑΡΜ01,ΦΑΡΜ02", "ΦΑΡΜ01|ΦΑΡΜ02"},
        {",ΦΑΡΜ02,,ΦΑΡΜ01,", "ΦΑΡΜ01|ΦΑΡΜ02"},   // doubled and trailing commas: no empty code
        {"ΦΑΡΜ02,ΦΑΡΜ02", "ΦΑΡΜ02|ΦΑΡΜ02"},      // once per occurrence
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        EXPECT_TRUE(CPrmProXrhBas::StoreDeniedCompanies(m_data, CString("admin"), CString(c.codes)));
        EXPECT_EQ(QString::fromUtf8(c.stored), Denied("admin"));
        EXPECT_EQ(QStringLiteral("ΦΑΡΜ01"), Denied("μαρία")) << "another user's rows stay";
    }
}

TEST_P(DeniedCompanies, AFailedInsertKeepsThePreviousRows)
{
    // With this index the list below, which names ΦΑΡΜ01 twice, cannot be stored in full.
    ExecRoot(QStringLiteral("CREATE UNIQUE INDEX UX_USER_DB_DENY ON dbo.USER_DB_DENY (UserName, Kodikos)"));
    tv::test::MessageBoxAnswers boxes;
    EXPECT_FALSE(CPrmProXrhBas::StoreDeniedCompanies(m_data, CString("admin"), CString("ΦΑΡΜ01,ΦΑΡΜ01")));
    EXPECT_EQ(QStringLiteral("ΠΑΛΙΑ"), Denied("admin"));
    // Denied reads on the same connection and would see uncommitted changes, so this check tells a
    // finished rollback from one still pending.
    EXPECT_FALSE(m_data.GetTransState());
}

TEST_P(DeniedCompanies, DialogStoresOnOkAndSaysWhenItCannot)
{
    ExecRoot(QStringLiteral("CREATE UNIQUE INDEX UX_USER_DB_DENY ON dbo.USER_DB_DENY (UserName, Kodikos)"));
    struct Case {
        const char* codes;
        INT_PTR result;
        const char* stored;
        size_t boxes;
    };
    // The failing case comes first, while ΠΑΛΙΑ is still stored; the second case then replaces it.
    const Case cases[] = {
        {"ΦΑΡΜ01,ΦΑΡΜ01", IDCANCEL, "ΠΑΛΙΑ", 1},   // the failure is said; the dialog stays until cancelled
        {"ΦΑΡΜ02,", IDOK, "ΦΑΡΜ02", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        tv::test::MessageBoxAnswers boxes;
        CPrmProXrhBas dialog;
        dialog.m_pConnection = m_root;
        // The script sends OK and nothing more. In the first case that leaves the dialog open, and
        // DoModal returns IDCANCEL.
        tv::test::ModalScript modal([&](CDialog* d) {
            EXPECT_EQ(CString(), static_cast<CPrmProXrhBas*>(d)->GetEditText(IDC_PRO_USER)) << "two users: none chosen";
            d->GetDlgItem(IDC_PRO_USER)->SetWindowText(CString("admin"));
            d->GetDlgItem(IDC_PRO_BASEIS)->SetWindowText(CString(c.codes));
            d->SendMessage(WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(c.result, dialog.DoModal());
        EXPECT_EQ(QString::fromUtf8(c.stored), Denied("admin"));
        // The failure is recognised by its text; the number in the case only says whether that
        // text is expected.
        bool saidSo = false;
        for (const auto& box : boxes.Shown())
            saidSo = saidSo || box.text == QStringLiteral("Παρουσιάστηκε σφάλμα κατά την αποθήκευση.");
        EXPECT_EQ(c.boxes > 0, saidSo);
    }
}

TV_INSTANTIATE_BACKENDS(DeniedCompanies);

} // namespace
