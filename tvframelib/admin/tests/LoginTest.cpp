// The login: user-name and password checks over hashed and plain PWD values, the service login
// of ADMIN, the allow and deny lists, the tries, and the login record.
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/admin/CompaniesResource.h"
#include "tvframelib/admin/LoginDlg.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/data/UserPasswords.h"
#include "tvframelib/net/TVSocket.h"

#include "platform/win32/Clock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const char* const kWrong = "Λάθος κωδικός, Εισάγετε νέο.\nWrong password, insert new";
const char* const kUnknown = "Δεν υπάρχει χρήστης με αυτόν τον κωδικό ονόματος\nThis user name does not exist";
const char* const kRefused = "Δεν επιτρέπεται η σύνδεση σε αυτόν το χρήστη!";

CString TodaysServicePassword()
{
    SYSTEMTIME today;
    GetLocalTime(&today);
    return tv::admin::ServicePassword(today);
}

TEST(LoginRules, ServicePasswordAndListEntries)
{
    EXPECT_TRUE(tv::session::Services().loginDialog) << "the library offers its login dialog to the start-up";
    EXPECT_TRUE(tv::session::Services().companyDialog) << "and its company selection";
    SYSTEMTIME date = {2026, 3, 0, 7, 0, 0, 0, 0};
    tv::admin::SetServicePasswordKey(CString("4521"));
    EXPECT_EQ(QStringLiteral("030745212026"), tv::admin::ServicePassword(date).qt());
    tv::admin::SetServicePasswordKey(CString());

    struct Case {
        const char* allow;
        const char* deny;
        bool allowed;
    };
    const Case cases[] = {
        {"", "", true},
        {";", "", false},                          // an allow list without entries refuses
        {"*\\*", "", true},
        {" pc-7 \\ Maria ;", "", true},            // parts trimmed, case ignored
        {"PC-9\\maria", "", false},
        {"\\maria", "", false},                    // a leading backslash matches nothing
        {"pc-7", "", false},                       // no backslash matches nothing
        {"", "PC-7\\*", false},
        {"", "\\*", true},
        {"*\\*", "pc-7\\MARIA", false},             // the deny list still refuses
        {"", "pc-7\\", true},                      // an empty user part matches no user
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.allow) + " | " + c.deny);
        EXPECT_EQ(c.allowed, tv::admin::LoginListsAllow(CString(c.allow), CString(c.deny), CString("PC-7"), CString("maria")));
    }
}

TEST(LoginRules, StartingClearsTheLibrarysTemporaryFiles)
{
    QTemporaryDir folder;
    const QByteArray saved = qgetenv("TMP");
    qputenv("TMP", QDir::toNativeSeparators(folder.path()).toUtf8());
    QDir(folder.path()).mkdir(QStringLiteral("tvkeep"));
    for (const char* name : {"tv123.tmp", "TVABC.dat", "report.txt"}) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    {
        CLoginDlg dialog;
        tv::test::ModalScript modal([](CDialog* d) { d->EndDialog(IDCANCEL); });
        dialog.DoModal();
    }
    if (saved.isNull())
        qunsetenv("TMP");
    else
        qputenv("TMP", saved);
    QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ((QStringList{QStringLiteral("report.txt"), QStringLiteral("tvkeep")}), left) << "tv*.* files go, folders and others stay";
}

class LoginDialog : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const CString hash = tv::users::HashPassword(CString("ΚΛΕΙΔΙ1"));
        ExecRoot(QStringLiteral("UPDATE dbo.USER_GROUPS SET FL_REMOTE = '1' WHERE UsrGrpCode = 'ADM'"));
        ExecRoot(QStringLiteral("INSERT INTO dbo.USERS (UserName, PWD, Eponymia, UsrGrpCode, LangCode) VALUES ('ΝΙΚΟΣ', '%1', 'Νίκος Παππάς', 'ADM', 1253)")
                     .arg(hash.qt()));
        ExecRoot(QStringLiteral("INSERT INTO dbo.USERS (UserName, PWD, Eponymia, UsrGrpCode, LangCode) VALUES ('ΕΛΕΝΗ', 'ΑΒΓ', 'Ελένη', 'XX', 1032)"));
        ExecRoot(QStringLiteral("INSERT INTO dbo.USERS (UserName, PWD, Eponymia) VALUES ('ΚΕΝΟΣ', NULL, 'Χωρίς κωδικό')"));
        m_root = RootConnection();
    }

    // Runs the dialog; each step types a user name and a password and presses Enter.
    INT_PTR Run(CLoginDlg& dialog, const std::vector<std::pair<const char*, const char*>>& steps)
    {
        dialog.m_pConnection = m_root;
        dialog.m_nClientPID = 4711;
        tv::test::ModalScript modal([&](CDialog* d) {
            auto* login = static_cast<CLoginDlg*>(d);
            for (const auto& [user, password] : steps) {
                if (!login->GetSafeHwnd() || !::IsWindow(login->m_hWnd))
                    return;
                login->GetDlgItem(IDC_LOGIN_USER)->SetWindowText(CString(user));
                login->GetDlgItem(IDC_LOGIN_PWD)->SetWindowText(CString(password));
                login->OnOK();
            }
        });
        return dialog.DoModal();
    }
    static std::vector<QString> Texts(const tv::test::MessageBoxAnswers& boxes)
    {
        std::vector<QString> out;
        for (const auto& b : boxes.Shown())
            out.push_back(b.text.qt());
        return out;
    }

    _ConnectionPtr m_root;
};

TEST_P(LoginDialog, ChecksNamesAndPasswordsAndCountsTries)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> steps;
        INT_PTR answer;
        std::vector<QString> boxes;
        const char* user;
    };
    const CString service = TodaysServicePassword();
    const std::string servicePassword = service.qt().toStdString();
    const std::string hashText = QueryRoot(QStringLiteral("SELECT PWD FROM dbo.USERS WHERE UserName = 'ΝΙΚΟΣ'")).toStdString();
    const std::vector<Case> cases = {
        {"hashed password", {{"ΝΙΚΟΣ", "ΚΛΕΙΔΙ1"}}, IDOK, {}, "ΝΙΚΟΣ"},
        {"plain password", {{"ΕΛΕΝΗ", "ΑΒΓ"}}, IDOK, {}, "ΕΛΕΝΗ"},
        {"the hash text itself", {{"ΝΙΚΟΣ", hashText.c_str()}}, IDCANCEL, {QString::fromUtf8(kWrong)}, nullptr},
        {"unknown name first", {{"ΚΑΝΕΙΣ", ""}}, IDCANCEL, {QString::fromUtf8(kUnknown)}, nullptr},
        {"name then password", {{"ΝΙΚΟΣ", ""}, {"ΝΙΚΟΣ", "ΚΛΕΙΔΙ1"}}, IDOK, {}, "ΝΙΚΟΣ"},
        {"empty stored password", {{"ΚΕΝΟΣ", ""}, {"ΚΕΝΟΣ", ""}}, IDOK, {}, "ΚΕΝΟΣ"},
        {"three wrong, the fourth Enter cancels",
         {{"ΝΙΚΟΣ", "Α"}, {"ΝΙΚΟΣ", "Β"}, {"ΝΙΚΟΣ", "Γ"}, {"ΝΙΚΟΣ", "ΚΛΕΙΔΙ1"}},
         IDCANCEL,
         {QString::fromUtf8(kWrong), QString::fromUtf8(kWrong), QString::fromUtf8(kWrong)},
         nullptr},
        {"ADMIN with the service password", {{"ADMIN", servicePassword.c_str()}}, IDOK, {}, "ADMIN"},
        {"ADMIN with another password, no box", {{"ADMIN", "123456789012"}}, IDCANCEL, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tv::test::MessageBoxAnswers boxes;
        CLoginDlg dialog;
        EXPECT_EQ(c.answer, Run(dialog, c.steps));
        EXPECT_EQ(c.boxes, Texts(boxes));
        if (c.user) {
            EXPECT_EQ(QString::fromUtf8(c.user), dialog.m_strUserName.qt());
        }
    }
    EXPECT_EQ(QStringLiteral("ΑΒΓ"), QueryRoot(QStringLiteral("SELECT PWD FROM dbo.USERS WHERE UserName = 'ΕΛΕΝΗ'"))) << "a plain PWD is not rewritten at login";
}

TEST_P(LoginDialog, FillsTheIdentityAndRecordsTheLogin)
{
    CLoginDlg dialog;
    ASSERT_EQ(IDOK, Run(dialog, {{"ΝΙΚΟΣ", "ΚΛΕΙΔΙ1"}}));
    EXPECT_EQ(QStringLiteral("Νίκος Παππάς"), dialog.m_strUsrEponymia.qt());
    EXPECT_EQ(QStringLiteral("ADM"), dialog.m_strUserGroup.qt());
    EXPECT_EQ(1253, dialog.m_nLangID);
    EXPECT_EQ(QStringLiteral("1"), dialog.m_strRemote.qt());
    EXPECT_EQ(QStringLiteral("MAC"), dialog.m_strOSComputerMAC.qt());
    EXPECT_TRUE(dialog.m_strOSUserPassword.IsEmpty());
    EXPECT_FALSE(dialog.m_strSPID.IsEmpty());
    EXPECT_NE(0, dialog.m_stLoginTime.wYear);
    EXPECT_EQ(QStringLiteral("ΝΙΚΟΣ"), QueryRoot(QStringLiteral("SELECT AppUserNm FROM dbo.USERS_LOGIN")).trimmed());
    EXPECT_EQ(QStringLiteral("root"), QueryRoot(QStringLiteral("SELECT DBNm FROM dbo.USERS_LOGIN")).trimmed());
    EXPECT_EQ(QStringLiteral("1"), QueryRoot(QStringLiteral("SELECT STATUS FROM dbo.USERS_LOGIN")));
    EXPECT_EQ(QStringLiteral("4711"), QueryRoot(QStringLiteral("SELECT OSClientPID FROM dbo.USERS_LOGIN")));

    CLoginDlg group;
    ASSERT_EQ(IDOK, Run(group, {{"ΕΛΕΝΗ", "ΑΒΓ"}}));
    EXPECT_TRUE(group.m_strRemote.IsEmpty()) << "a group without a row gives an empty flag";

    CLoginDlg admin;
    admin.m_strUsrEponymia = CString("από τη συνεδρία");
    ASSERT_EQ(IDOK, Run(admin, {{"ADMIN", TodaysServicePassword().qt().toUtf8().constData()}}));
    EXPECT_TRUE(admin.m_strRemote.IsEmpty());
    EXPECT_EQ(QStringLiteral("από τη συνεδρία"), admin.m_strUsrEponymia.qt());
    EXPECT_EQ(QStringLiteral("ADMIN"), admin.m_strUserGroup.qt()) << "the built-in account has no USERS row and is an administrator";
}

TEST_P(LoginDialog, AllowAndDenyListsRefuseWithTheirOwnBox)
{
    const QString computer = CTVSocket::GetComputerNameA().qt();
    struct Case {
        QString allow;
        QString deny;
        bool admitted;
    };
    const Case cases[] = {
        {QStringLiteral(";"), QString(), false},
        {QStringLiteral("*\\*"), QString(), true},
        {QString(), computer.toLower() + QStringLiteral("\\*"), false},
        {QStringLiteral("\\*"), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.allow + QStringLiteral(" | ") + c.deny).toStdString());
        ExecRoot(QStringLiteral("UPDATE dbo.USERS SET DOMAIN_USERNAME_ALLOW = '%1', DOMAIN_USERNAME_DENY = '%2' WHERE UserName = 'ΕΛΕΝΗ'").arg(c.allow, c.deny));
        tv::test::MessageBoxAnswers boxes;
        CLoginDlg dialog;
        EXPECT_EQ(c.admitted ? IDOK : IDCANCEL, Run(dialog, {{"ΕΛΕΝΗ", "ΑΒΓ"}}));
        EXPECT_EQ(c.admitted ? std::vector<QString>{} : std::vector<QString>{QString::fromUtf8(kRefused)}, Texts(boxes));
    }
}

TEST_P(LoginDialog, PresetCredentialsAreCheckedOnceAtStart)
{
    tv::test::MessageBoxAnswers boxes;
    CLoginDlg dialog;
    dialog.m_strPresetUser = CString("ΝΙΚΟΣ");
    dialog.m_strPresetPassword = CString("ΛΑΘΟΣ");
    EXPECT_EQ(IDCANCEL, Run(dialog, {{"ΝΙΚΟΣ", "ΚΛΕΙΔΙ1"}})) << "the Enter after the preset check is the last";
    EXPECT_EQ(std::vector<QString>{QString::fromUtf8(kWrong)}, Texts(boxes));

    CLoginDlg right;
    right.m_strPresetUser = CString("ΕΛΕΝΗ");
    right.m_strPresetPassword = CString("ΑΒΓ");
    EXPECT_EQ(IDOK, Run(right, {}));
}

// The session's login service hands the dialog the credentials given in advance: a right pair
// logs in unattended, a wrong one leaves the dialog up with the password masked and nowhere in
// what the dialog answers.
TEST_P(LoginDialog, TheSessionsDialogTakesPresetCredentials)
{
    struct Case {
        const char* password;
        INT_PTR answer;
    };
    for (const Case& c : {Case{"ΑΒΓ", IDOK}, Case{"ΛΑΘΟΣ", IDCANCEL}}) {
        SCOPED_TRACE(c.password);
        tv::test::MessageBoxAnswers boxes;
        tv::session::LoginInput input;
        input.templateId = IDD_LOGIN_DLG;
        input.connection = m_root;
        input.presetUser = CString("ΕΛΕΝΗ");
        input.presetPassword = CString(c.password);
        bool masked = false;
        int shown = 0;
        tv::test::ModalScript modal([&](CDialog* d) {
            ++shown;
            CString typed;
            d->GetDlgItemText(IDC_LOGIN_PWD, typed);
            masked = typed.IsEmpty() && (d->GetDlgItem(IDC_LOGIN_PWD)->GetStyle() & ES_PASSWORD);
            d->EndDialog(IDCANCEL);
        });
        tv::session::LoginResult result;
        const auto dialog = tv::session::Services().loginDialog();
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(c.answer, dialog->DoModal(input, result));
        if (c.answer == IDOK) {
            EXPECT_EQ(0, shown) << "no window is shown for a right pair";
            EXPECT_EQ(CString("ΕΛΕΝΗ"), result.userName);
            EXPECT_EQ(CString("XX"), result.userGroup);
        } else {
            EXPECT_EQ(1, shown);
            EXPECT_TRUE(masked) << "the failed password is emptied from its masked edit";
            EXPECT_EQ(std::vector<QString>{QString::fromUtf8(kWrong)}, Texts(boxes));
            EXPECT_TRUE(result.userName.IsEmpty());
        }
    }
}

TV_INSTANTIATE_BACKENDS(LoginDialog);

} // namespace
