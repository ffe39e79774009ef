// The company and fiscal-year selection: the companies listed for a user, the choice and the
// connection string it hands on, the company login and logout records, and its commands.
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/admin/CompaniesResource.h"
#include "tvframelib/admin/tests/AdminTestSupport.h"
#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/admin/Etaireies.h"
#include "tvframelib/admin/RootEkEtaireies.h"
#include "tvframelib/print/TextPrnManager.h"
#include "platform/win32/Path.h"
#include "tvframelib/admin/UsersGroup.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/print/PrinterResource.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/data/TVSession.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <functional>
#include <map>

namespace {

class CompanySelection : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecRoot(QStringLiteral("UPDATE dbo.ETEREIES SET ConnStr = '%1', Odos = 'Ερμού', Arithmos = '12', Poli = 'Αθήνα' WHERE Kodikos = 'ΦΑΡΜ01'")
                     .arg(CompanyConnectionString().replace(u'\'', QLatin1String("''"))));
        ExecRoot(QStringLiteral("UPDATE dbo.ETEREIES SET Odos = 'Αιόλου', Arithmos = '3' WHERE Kodikos = 'ΦΑΡΜ02'"));
        m_root = RootConnection();
        CTVSession::m_strUserName = CString("μαρία");
        CTVSession::m_strRootConnection = CString(RootConnectionString());
    }

    // Runs the selection for `user`; `script` drives it once it is up.
    INT_PTR Run(CEtaireies& dialog, const char* user, const std::function<void(CEtaireies*)>& script)
    {
        dialog.m_pConnection = m_root;
        dialog.m_strUserName = CString(user);
        CTVSession::m_strUserName = CString(user);
        tv::test::ModalScript modal([&](CDialog* d) { script(static_cast<CEtaireies*>(d)); });
        return dialog.DoModal();
    }
    static QStringList Codes(CEtaireies* d)
    {
        QStringList codes;
        for (int i = 0; i < d->m_List.GetItemCount(); ++i)
            codes << d->m_List.GetItemText(i, 0).qt().trimmed();
        codes.sort();
        return codes;
    }
    static void Focus(CEtaireies* d, const char* code)
    {
        for (int i = 0; i < d->m_List.GetItemCount(); ++i)
            if (d->m_List.GetItemText(i, 0).qt().trimmed() == QString::fromUtf8(code))
                d->m_List.SetFocusedItem(i, TRUE, TRUE);
    }

    _ConnectionPtr m_root;
};

TEST_P(CompanySelection, ListsTheCompaniesTheUserMayOpen)
{
    ExecRoot(QStringLiteral("INSERT INTO dbo.ETEREIES (Kodikos, Epon, Xrhsh) VALUES ('0', 'Μηδέν', '2026')"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.USER_DB_DENY (USERNAME, KODIKOS) VALUES ('ΝΙΚΟΣ', 'ΦΑΡΜ02')"));
    struct Case {
        const char* user;
        const char* defaultCode;
        QStringList codes;
    };
    const Case cases[] = {
        {"μαρία", "", {QStringLiteral("ΦΑΡΜ01"), QStringLiteral("ΦΑΡΜ02")}}, // no denied rows: code "0" stays out
        {"ΝΙΚΟΣ", "", {QStringLiteral("0"), QStringLiteral("ΦΑΡΜ01")}},
        {"ΝΙΚΟΣ", "ΦΑΡΜ02", {QStringLiteral("ΦΑΡΜ02")}},                    // the default company is listed even when denied
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.defaultCode);
        tv::test::MessageBoxAnswers boxes;
        CEtaireies dialog;
        dialog.m_bAlwaysShow = 1;
        dialog.m_strDefCodeEtairias = CString(c.defaultCode);
        QStringList shown;
        QString address;
        Run(dialog, c.user, [&](CEtaireies* d) {
            EXPECT_EQ(QStringLiteral("60710,33537"), tv::test::CtrlKeyCommands(d->GetAccelerators(), "OM"));
            shown = Codes(d);
            for (int i = 0; i < d->m_List.GetItemCount(); ++i)
                if (d->m_List.GetItemText(i, 0).qt().trimmed() == QStringLiteral("ΦΑΡΜ02"))
                    address = d->m_List.GetItemText(i, 3).qt();
            d->EndDialog(IDABORT);
        });
        EXPECT_EQ(c.codes, shown);
        if (shown.contains(QStringLiteral("ΦΑΡΜ02"))) {
            EXPECT_EQ(QStringLiteral("Αιόλου 3"), address) << "no city, no comma";
        }
    }
}

TEST_P(CompanySelection, DenialsThatCannotBeReadListNoCompany)
{
    ExecRoot(QStringLiteral("DROP TABLE dbo.USER_DB_DENY"));
    ExecRoot(QStringLiteral("DELETE FROM dbo.ETEREIES WHERE Kodikos = 'ΦΑΡΜ02'"));
    for (const char* defaultCode : {"", "ΦΑΡΜ01"}) {
        SCOPED_TRACE(defaultCode);
        tv::test::MessageBoxAnswers boxes;
        CEtaireies dialog;
        dialog.m_bAlwaysShow = 1;
        dialog.m_strDefCodeEtairias = CString(defaultCode);
        QStringList shown;
        Run(dialog, "μαρία", [&](CEtaireies* d) {
            shown = Codes(d);
            d->EndDialog(IDABORT);
        });
        if (*defaultCode) {
            EXPECT_EQ(QStringList{QStringLiteral("ΦΑΡΜ01")}, shown) << "the default company does not depend on the denials";
            EXPECT_EQ(0u, boxes.Count());
        } else {
            EXPECT_TRUE(shown.isEmpty()) << "unknown denials list no company";
            EXPECT_GE(boxes.Count(), 1u) << "the error is shown";
        }
    }
    // The single company left is not chosen by itself either.
    tv::test::MessageBoxAnswers boxes;
    CEtaireies dialog;
    int shownDialogs = 0;
    EXPECT_NE(IDOK, Run(dialog, "μαρία", [&](CEtaireies* d) {
        ++shownDialogs;
        d->EndDialog(IDABORT);
    }));
    EXPECT_EQ(1, shownDialogs);
    EXPECT_TRUE(dialog.m_recEtaireia.Kodikos.IsEmpty());
}

TEST_P(CompanySelection, ChoosingHandsOnTheConnectionAndRecord)
{
    tv::session::SetBuiltInAccountPassword(CString("μυστικό-42"));
    ExecRoot(QStringLiteral("UPDATE dbo.ETEREIES SET ConnStr = 'Provider=SQLOLEDB;Backend=SQLite;Data Source=/nonexistent/folder;"
                            "Initial Catalog=missing;User ID=tarvo' WHERE Kodikos = 'ΦΑΡΜ02'"));
    tv::test::MessageBoxAnswers boxes;
    CEtaireies dialog;
    dialog.m_bAlwaysShow = 1;
    QString afterMissing;
    const INT_PTR answer = Run(dialog, "μαρία", [&](CEtaireies* d) {
        Focus(d, "ΦΑΡΜ02");
        d->OnOK();
        afterMissing = d->m_strConnection.qt();
        Focus(d, "ΦΑΡΜ01");
        d->OnOK();
    });
    EXPECT_EQ(IDOK, answer);
    ASSERT_EQ(1u, boxes.Count()) << "the missing database is told once: " << (boxes.Count() ? boxes.Shown()[0].text.qt().toStdString() : "");
    EXPECT_EQ(QStringLiteral("Δεν Βρεθηκε η Βαση"), boxes.Shown()[0].text.qt());
    EXPECT_FALSE(boxes.Shown()[0].text.qt().contains(QStringLiteral("μυστικό"))) << "the account's password is never shown";
    EXPECT_TRUE(afterMissing.endsWith(QStringLiteral(";Password=μυστικό-42"))) << "the library's own account gets its password";
    EXPECT_EQ(CompanyConnectionString(), dialog.m_strConnection.qt());
    EXPECT_EQ(QStringLiteral("Φαρμακείο Παπαδόπουλου"), dialog.m_recEtaireia.Epon.qt());
    EXPECT_EQ(QStringLiteral("ΔΟΥ Α' Αθηνών"), dialog.m_recEtaireia.PER_DOY.qt());
    EXPECT_EQ(QStringLiteral("Αθήνα"), dialog.m_recEtaireia.Poli.qt());
    tv::session::SetBuiltInAccountPassword(CString());
}

TEST_P(CompanySelection, ASingleCompanyIsChosenWithoutShowingTheDialog)
{
    ExecRoot(QStringLiteral("DELETE FROM dbo.ETEREIES WHERE Kodikos = 'ΦΑΡΜ02'"));
    CEtaireies dialog;
    int shown = 0;
    EXPECT_EQ(IDOK, Run(dialog, "μαρία", [&](CEtaireies*) { ++shown; }));
    EXPECT_EQ(0, shown);
    EXPECT_EQ(QStringLiteral("ΦΑΡΜ01"), dialog.m_recEtaireia.Kodikos.qt());
}

TEST_P(CompanySelection, RecordsTheCompanyLoginAndTheLogout)
{
    CTVSession::m_strOSComputerName = CString("PC-7");
    CTVSession::m_stLoginTime = SYSTEMTIME{2026, 12, 2, 15, 9, 30, 0, 250};
    CEtaireies dialog;
    dialog.m_pConnection = m_root;
    dialog.m_recEtaireia.ConnStr = CString("Provider=SQLOLEDB;Initial Catalog=ΠΟΛΥ_ΜΑΚΡΥ_ΟΝΟΜΑ_ΒΑΣΗΣ_2026;User ID=tarvo");
    EXPECT_TRUE(dialog.UpdateUsersLogin(CString(RootConnectionString())));
    EXPECT_EQ(QStringLiteral("ΠΟΛΥ_ΜΑΚΡΥ_ΟΝΟΜΑ_ΒΑΣ"), QueryRoot(QStringLiteral("SELECT DBNm FROM dbo.USERS_LOGIN")).trimmed());
    EXPECT_EQ(QStringLiteral("2"), QueryRoot(QStringLiteral("SELECT STATUS FROM dbo.USERS_LOGIN")));
    EXPECT_FALSE(dialog.m_strSPID.IsEmpty());
    EXPECT_FALSE(dialog.UpdateUsersLogin(CString("Provider=SQLOLEDB;Backend=SQLite;Data Source=/nonexistent;Initial Catalog=x")));

    tv::test::MessageBoxAnswers boxes({IDNO, IDYES});
    CEtaireies leaving;
    leaving.m_bAlwaysShow = 1;
    int stayed = 0;
    EXPECT_EQ(IDCANCEL, Run(leaving, "μαρία", [&](CEtaireies* d) {
        d->OnCancel();
        stayed = ::IsWindow(d->m_hWnd) ? 1 : 0;
        d->OnCancel();
    }));
    EXPECT_EQ(1, stayed) << "No keeps the dialog";
    EXPECT_EQ(QStringLiteral("0"), QueryRoot(QStringLiteral("SELECT STATUS FROM dbo.USERS_LOGIN")));
}

// Stands in for the handlers of three administration commands while it lives; `ran` lists the
// commands that reached them, in order.
class CommandRecorder {
public:
    static constexpr UINT kCommands[] = {ID_PRM_USERS, ID_PRM_BASIKA_ARXEIA, ID_ETE_COPY};
    CommandRecorder()
    {
        for (UINT command : kCommands) {
            if (const tv::admin::CompanyCommand* handler = tv::admin::FindCompanyCommand(command))
                m_saved[command] = *handler;
            tv::admin::SetCompanyCommand(command, {[this, command](CEtaireies&) { ran.push_back(command); }, false});
        }
    }
    ~CommandRecorder()
    {
        for (UINT command : kCommands)
            tv::admin::SetCompanyCommand(command, m_saved[command]);
    }
    CommandRecorder(const CommandRecorder&) = delete;
    CommandRecorder& operator=(const CommandRecorder&) = delete;
    // Sends the three commands to the selection with its first row focused.
    static void SendAll(CEtaireies* d)
    {
        if (d->m_List.GetItemCount() > 0)
            d->m_List.SetFocusedItem(0, TRUE, TRUE);
        for (UINT command : kCommands)
            d->SendMessage(WM_COMMAND, command, 0);
    }

    std::vector<UINT> ran;

private:
    std::map<UINT, tv::admin::CompanyCommand> m_saved;
};

TEST_P(CompanySelection, AdministrationCommandsRunTheirHandlers)
{
    CommandRecorder recorder;
    struct Case {
        const char* user;
        bool emptyList;
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        {"μαρία", false, {ID_PRM_USERS, ID_ETE_COPY}},                        // 32803 is for ADMIN only
        {"admin", false, {ID_PRM_USERS, ID_PRM_BASIKA_ARXEIA, ID_ETE_COPY}},
        {"μαρία", true, {ID_PRM_USERS}},                                      // no company, no copy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        recorder.ran.clear();
        if (c.emptyList)
            ExecRoot(QStringLiteral("DELETE FROM dbo.ETEREIES"));
        CEtaireies dialog;
        dialog.m_bAlwaysShow = 1;
        Run(dialog, c.user, [&](CEtaireies* d) {
            CommandRecorder::SendAll(d);
            d->EndDialog(IDABORT);
        });
        EXPECT_EQ(c.expected, recorder.ran);
    }
}

TEST_P(CompanySelection, UserAndPrinterCommandsOpenTheirWindows)
{
    struct Case {
        UINT command;
        const char* window;
        UINT templateId;
    };
    const Case cases[] = {
        {ID_PRM_USERGROUP, "CUsersGroup", IDD_USERS_GROUP},
        {ID_PRM_USERS, "CUsersManager", IDD_USERS_MANAGER},
        {ID_PRM_PRT_USERS, "CUsers", IDD_USERS_SELECT},
        {ID_PRM_PRT_PRINTERS, "CDlgEktipotes", IDD_DLGEKTIPOTES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QStringList opened;
        BOOL showRights = TRUE;
        _ConnectionPtr connection;
        CEtaireies dialog;
        dialog.m_bAlwaysShow = 1;
        dialog.SetAccelID(IDR_TV_ACCEL_COMPANIES);
        Run(dialog, "admin", [&](CEtaireies* d) {
            tv::test::ModalScript inner([&](CDialog* w) {
                opened << QString::fromLatin1(w->GetRuntimeClass()->m_lpszClassName) + QLatin1Char('/') + QString::number(w->m_nTemplateId);
                if (auto* groups = dynamic_cast<CUsersGroup*>(w))
                    showRights = groups->m_bShowRights;
                if (auto* ado = dynamic_cast<CADODialog*>(w))
                    connection = ado->m_pConnection;
                w->EndDialog(IDCANCEL);
            });
            d->SendMessage(WM_COMMAND, c.command, 0);
            d->EndDialog(IDABORT);
        });
        EXPECT_EQ(QStringList{QString::fromLatin1(c.window) + QLatin1Char('/') + QString::number(c.templateId)}, opened);
        EXPECT_EQ(m_root.GetInterfacePtr(), connection.GetInterfacePtr()) << "runs on the selection's connection";
        if (c.command == ID_PRM_USERGROUP) {
            EXPECT_FALSE(showRights) << "the groups are maintained without their rights tree";
        }
    }
}

TEST_P(CompanySelection, ListPrintoutFollowsTheListInFileMode)
{
    ExecRoot(QStringLiteral("INSERT INTO dbo.ETEREIES (Kodikos, Epon, Xrhsh, Odos, Arithmos, Poli) VALUES "
                            "('ΦΑΡΜ03', 'Φαρμακείο Κωνσταντινοπούλου και Παπαδημητρίου Ομόρρυθμη Εταιρεία', '2025', 'Πατησίων', '101', 'Αθήνα')"));
    tv::test::PrintDrive drive;

    CString statement;
    CEtaireies dialog;
    dialog.m_bAlwaysShow = 1;
    Run(dialog, "admin", [&](CEtaireies* d) {
        statement = d->PrintStatement();
        d->EndDialog(IDABORT);
    });
    EXPECT_TRUE(statement.qt().startsWith(dialog.ListStatement().qt())) << statement.qt().toStdString();

    auto print = [&](const CString& sql) {
        CRootEkEtaireies report;
        report.m_pConnection = m_root;
        report.m_strSQL = sql;
        report.m_strFileName = "C:\\Print\\companies.txt";
        return CTVSession::m_TextPrnManager.PrintOut(&report, 5000, FALSE, nullptr, FALSE, ID_PRINTOUT_FILE, FALSE, TRUE, CString(), CString());
    };
    // Ordered by fiscal year descending, as the list would be after a click on its heading.
    EXPECT_TRUE(print(dialog.ListStatement() + CString(" ORDER BY Xrhsh DESC, Kodikos")));
    const QStringList lines = drive.Text(QStringLiteral("C:\\Print\\companies.txt")).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 8) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(" - Σελ."))) << "the standard page header";
    const QStringList expected = {
        QStringLiteral("                                          ΕΤΑΙΡΕΙΕΣ                                          "),
        QStringLiteral("---------- -------------------------------------------------- ---------- --------------------"),
        QStringLiteral("  Κωδικός                       ΕΠΩΝΥΜΙΑ                         ΧΡΗΣΗ           ΟΔΟΣ        "),
        QStringLiteral("---------- -------------------------------------------------- ---------- --------------------"),
        QStringLiteral("ΦΑΡΜ01     Φαρμακείο Παπαδόπουλου                             2026       Ερμού               "),
        QStringLiteral("ΦΑΡΜ02     Φαρμακείο Αλεξίου                                  2026       Αιόλου              "),
        QStringLiteral("ΦΑΡΜ03     Φαρμακείο Κωνσταντινοπούλου και Παπαδημητρίου Ομόρ 2025       Πατησίων            "),
    };
    EXPECT_EQ(expected.join(u'\n').toStdString(), lines.mid(1, 7).join(u'\n').toStdString());

    // An empty list prints nothing and fails, and leaves no file behind.
    QFile::remove(tv::NativePath(QStringLiteral("C:\\Print\\companies.txt")));
    ExecRoot(QStringLiteral("DELETE FROM dbo.ETEREIES"));
    EXPECT_FALSE(print(dialog.ListStatement()));
    EXPECT_FALSE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\companies.txt"))));
}

TV_INSTANTIATE_BACKENDS(CompanySelection);

} // namespace
