// The session's start-up on a root and a company database, with the login dialog, the company
// selection, the progress window and the printer definitions answered by test doubles.
#include "platform/ado/ConnectionString.h"
#include "tests/support/DbFixture.h"
#include "tvframelib/core/Generic.h"
#include "tvframelib/core/ADOTypes.h"
#include "tvframelib/data/SessionIds.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/data/tests/BoxResponder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

using tv::session::LoginInput;
using tv::session::LoginResult;

// What the doubles saw, shared by a test and the doubles it installs.
struct StartupLog {
    std::vector<LoginInput> logins;
    INT_PTR loginAnswer = IDOK;
    INT_PTR companyAnswer = IDOK;
    CString companyConnection;
    UINT companyAccel = 0;
    CString companyUser;
    CString companyDefault;
    bool companyHadRoot = false;
    CString loginRecordedWith;
    bool companyGotMain = false;
    CString progressTitle;
    int progressUpper = -1;
    QStringList progressTexts;
    int progressSteps = 0;
    bool progressDestroyed = false;
    int printerLoads = 0;
};

class FakeLogin : public tv::session::ILoginDialog {
public:
    explicit FakeLogin(StartupLog& log) : m_log(log) {}
    INT_PTR DoModal(const LoginInput& input, LoginResult& result) override
    {
        m_log.logins.push_back(input);
        EXPECT_EQ(input.connection->GetState(), adStateOpen);
        result.userName = CString("μαρία");
        result.fullName = CString("Μαρία Οικονόμου");
        result.userGroup = CString("ADM");
        result.langID = 1032;
        result.remote = CString("1");
        result.osUserName = CString("maria");
        result.computerName = CString("PHARMACY1");
        result.computerIP = CString("10.0.0.7");
        result.computerMAC = CString("00-11-22-33-44-55");
        result.loginTime.wYear = 2026;
        return m_log.loginAnswer;
    }

private:
    StartupLog& m_log;
};

class FakeCompany : public tv::session::ICompanyDialog {
public:
    explicit FakeCompany(StartupLog& log) : m_log(log) {}
    void SetAccelID(UINT id) override { m_log.companyAccel = id; }
    INT_PTR DoModal(_ConnectionPtr root, const CString& user, const CString& defaultCompany) override
    {
        m_log.companyHadRoot = root && root->GetState() == adStateOpen;
        m_log.companyUser = user;
        m_log.companyDefault = defaultCompany;
        return m_log.companyAnswer;
    }
    CString GetConnectionString() const override { return m_log.companyConnection; }
    ETAIREIAREC GetCompany() const override
    {
        ETAIREIAREC rec;
        rec.Kodikos = CString("ΦΑΡΜ02");
        rec.Epon = CString("Φαρμακείο Αλεξίου");
        return rec;
    }
    void SetConnection(_ConnectionPtr connection) override { m_log.companyGotMain = connection == CTVSession::m_ptrConnection; }
    BOOL UpdateUsersLogin(const CString& root) override
    {
        m_log.loginRecordedWith = root;
        return TRUE;
    }

private:
    StartupLog& m_log;
};

class FakeProgress : public tv::session::IProgressWindow {
public:
    explicit FakeProgress(StartupLog& log) : m_log(log) {}
    BOOL Create(const CString& title) override
    {
        m_log.progressTitle = title;
        return TRUE;
    }
    void SetRange(int, int upper, int) override { m_log.progressUpper = upper; }
    void SetText(const CString& text) override { m_log.progressTexts << text.qt(); }
    int StepIt() override { return ++m_log.progressSteps; }
    void PeekAndPump(BOOL) override {}
    void SetFocus() override {}
    void Hide() override {}
    BOOL DestroyWindow() override
    {
        m_log.progressDestroyed = true;
        return TRUE;
    }

private:
    StartupLog& m_log;
};

// Puts every member a start-up writes back to its start value.
void ResetSessionMembers()
{
    CTVSession reset;
    CTVSession::m_strUserName.Empty();
    CTVSession::m_strUserGroup.Empty();
    CTVSession::m_strUsrEponymia.Empty();
    CTVSession::m_nLangID = 1253;
    CTVSession::m_strRemote = CString("0");
    CTVSession::m_stLoginTime = SYSTEMTIME{};
    CTVSession::m_nOSBrvPID = 0;
    CTVSession::m_strOSUserName.Empty();
    CTVSession::m_strOSComputerName.Empty();
    CTVSession::m_strOSComputerIP.Empty();
    CTVSession::m_strOSComputerMAC.Empty();
    CTVSession::m_strRootConnection.Empty();
    CTVSession::m_strConnection.Empty();
    CTVSession::m_nConnectionTimeOut = 90;
    CTVSession::m_nCommandTimeOut = 1800;
    CTVSession::m_nOleDBProvider = 0;
    CTVSession::m_eMemoryModel = CTVSession::MemoryModelLoadAll;
    CTVSession::m_strPID.Empty();
    CTVSession::m_strServer.Empty();
    CTVSession::m_recEtaireia = ETAIREIAREC();
    CTVSession::m_strLogo = CString("TARVO");
    CTVSession::m_strBkpBkpPath.Empty();
    CTVSession::m_strBkpDataPath.Empty();
}

// A temporary folder that is the current folder while the object lives: where Login looks for
// the start-up file.
class StartupFolder {
public:
    StartupFolder() { QDir::setCurrent(m_folder.path()); }
    ~StartupFolder() { QDir::setCurrent(m_previous); }
    StartupFolder(const StartupFolder&) = delete;
    StartupFolder& operator=(const StartupFolder&) = delete;

    QString FilePath(const QString& name) const { return m_folder.filePath(name); }
    void WriteStartupFile(const QByteArray& bytes) const
    {
        QFile file(FilePath(QStringLiteral("Tarvo.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray StartupFileBytes() const
    {
        QFile file(FilePath(QStringLiteral("Tarvo.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private:
    QString m_previous = QDir::currentPath();
    QTemporaryDir m_folder;
};

class SessionStartup : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        m_folder.emplace();
        tv::session::StartupServices services;
        services.loginDialog = [this] { return std::make_unique<FakeLogin>(m_log); };
        services.companyDialog = [this] { return std::make_unique<FakeCompany>(m_log); };
        services.progressWindow = [this] { return std::make_unique<FakeProgress>(m_log); };
        services.loadPrinterDefinitions = [this](_ConnectionPtr connection) {
            ++m_log.printerLoads;
            return connection && connection->GetState() == adStateOpen;
        };
        services.appTypeText = [](const CString& code, CString& text) {
            if (code != CString("FAR"))
                return FALSE;
            text = CString("Φαρμακείο");
            return TRUE;
        };
        services.appTypeCode = CString("FAR");
        services.displayWidth = [] { return 1024; };
        tv::session::SetStartupServices(services);
        tv::session::SetBuiltInAccountPassword(CString("1234567"));
        m_log.companyConnection = CString(CompanyConnectionString());
    }
    void TearDown() override
    {
        tv::session::SetStartupServices({});
        tv::generic::SetLauncher({});
        ResetSessionMembers();
        CTVSession::m_strDataTypes.RemoveAll();
        m_folder.reset();
        FrameworkDbTest::TearDown();
    }

    void WriteStartupFile(const QByteArray& bytes) { m_folder->WriteStartupFile(bytes); }
    // A start-up file naming the root database, with `extra` lines appended.
    void WriteRootStartupFile(const QByteArray& extra = QByteArray())
    {
        WriteStartupFile("[DataBase]\r\nConnection=" + RootConnectionString().toUtf8() + "\r\nConnectionTimeout=30\r\nCommandTimeout=600\r\n" + extra);
    }

    std::optional<StartupFolder> m_folder;
    StartupLog m_log;
};

TEST_P(SessionStartup, LoginFillsTheIdentityFromTheDialog)
{
    WriteRootStartupFile("[Users]\r\nShowUserName=1\r\nAppLogo=3\r\n[MEMORY]\r\nMemoryModel= cache \r\n");
    ASSERT_TRUE(CTVSession::Login(4711, CString("C:\\TARVO")));
    ASSERT_EQ(m_log.logins.size(), 1u);
    const LoginInput& input = m_log.logins.front();
    EXPECT_EQ(input.templateId, IDD_TV_LOGIN);
    EXPECT_EQ(input.showUserName, 1);
    EXPECT_EQ(input.logo, 3);
    EXPECT_EQ(input.clientPID, 4711);
    EXPECT_EQ(input.version, "2.9.20");
    EXPECT_EQ(input.appFolder, "C:\\TARVO");
    EXPECT_TRUE(input.presetUser.IsEmpty() && input.presetPassword.IsEmpty()) << "the start-up gives no credentials in advance";
    EXPECT_EQ(input.connection->GetConnectionTimeout(), 30);
    EXPECT_EQ(input.connection->GetCommandTimeout(), 600);
    EXPECT_EQ(input.connection->GetState(), adStateClosed); // the test connection lives only during Login

    EXPECT_EQ(CTVSession::m_strRootConnection, CString(RootConnectionString()));
    EXPECT_EQ(CTVSession::m_strUserName, "μαρία");
    EXPECT_EQ(CTVSession::m_strUsrEponymia, "Μαρία Οικονόμου");
    EXPECT_EQ(CTVSession::m_strUserGroup, "ADM");
    EXPECT_EQ(CTVSession::m_nLangID, 1032);
    EXPECT_EQ(CTVSession::m_strRemote, "1");
    EXPECT_EQ(CTVSession::m_strOSComputerMAC, "00-11-22-33-44-55");
    EXPECT_EQ(CTVSession::m_stLoginTime.wYear, 2026);
    EXPECT_EQ(CTVSession::m_nOSBrvPID, 4711);
    EXPECT_EQ(CTVSession::m_nConnectionTimeOut, 30);
    EXPECT_EQ(CTVSession::m_nCommandTimeOut, 600);
    EXPECT_EQ(CTVSession::m_eMemoryModel, CTVSession::MemoryModelOnDemand);
    EXPECT_EQ(CTVSession::m_strLogo, "Φαρμακείο");
}

TEST_P(SessionStartup, CancelledLoginChangesOnlyTheClientProcessAndMemoryModel)
{
    WriteRootStartupFile("[MEMORY]\r\nMemoryModel=1\r\n");
    m_log.loginAnswer = IDCANCEL;
    EXPECT_FALSE(CTVSession::Login(12, CString()));
    EXPECT_EQ(CTVSession::m_nOSBrvPID, 12);
    EXPECT_EQ(CTVSession::m_eMemoryModel, CTVSession::MemoryModelOnDemand);
    EXPECT_TRUE(CTVSession::m_strUserName.IsEmpty());
    EXPECT_TRUE(CTVSession::m_strRootConnection.IsEmpty());
    EXPECT_EQ(CTVSession::m_nConnectionTimeOut, 90);
    EXPECT_EQ(CTVSession::m_strLogo, "TARVO");
}

TEST_P(SessionStartup, StartupSettingsAndTheirDefaults)
{
    struct Case {
        QByteArray lines;
        int logo;
        CTVSession::eMemoryModel model;
        int width;
        UINT templateId;
    } cases[] = {
        {"[Users]\r\nAppLogo=0\r\n[MEMORY]\r\nMemoryModel=2\r\n", 1, CTVSession::MemoryModelLoadAll, 800, IDD_TV_LOGIN_800},
        {"[Users]\r\nAppLogo=4\r\n[MEMORY]\r\nMemoryModel=CACHE\r\n", 1, CTVSession::MemoryModelOnDemand, 0, IDD_TV_LOGIN},
        {"[Users]\r\nAppLogo=2\r\n[MEMORY]\r\nMemoryModel=\r\n", 2, CTVSession::MemoryModelLoadAll, 1280, IDD_TV_LOGIN},
    };
    for (const Case& c : cases) {
        WriteRootStartupFile(c.lines);
        tv::session::Services().displayWidth = [width = c.width] { return width; };
        m_log.logins.clear();
        ASSERT_TRUE(CTVSession::Login(1, CString()));
        ASSERT_EQ(m_log.logins.size(), 1u);
        EXPECT_EQ(m_log.logins[0].logo, c.logo) << c.lines.constData();
        EXPECT_EQ(m_log.logins[0].templateId, c.templateId) << c.lines.constData();
        EXPECT_EQ(CTVSession::m_eMemoryModel, c.model) << c.lines.constData();
    }
}

TEST_P(SessionStartup, OldAdoStartsTheInstallerAndFails)
{
    WriteRootStartupFile();
    QDir().mkdir(m_folder->FilePath(QStringLiteral("Install")));
    QFile installer(m_folder->FilePath(QStringLiteral("Install/mdac_typ.exe")));
    ASSERT_TRUE(installer.open(QIODevice::WriteOnly));
    installer.close();
    installer.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList started;
    tv::generic::SetLauncher([&started](const QString& program, const QStringList& args) {
        started << program << args;
        return true;
    });
    tv::test::BoxResponder boxes;
    for (const char* version : {"2.6", "2.7", "2.8"}) {
        tv::session::Services().adoVersion = [version](_ConnectionPtr) { return CString(version); };
        m_log.logins.clear();
        const BOOL ok = CTVSession::Login(1, CString());
        EXPECT_EQ(ok, version != std::string("2.6")) << version;
        EXPECT_EQ(m_log.logins.size(), version != std::string("2.6") ? 1u : 0u) << version;
    }
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, CString(TV_STARTUP_UPGRADE));
    ASSERT_EQ(started.size(), 3);
    EXPECT_TRUE(started[0].endsWith(QStringLiteral("/Install/mdac_typ.exe")));
    EXPECT_EQ(started.mid(1), (QStringList{"/Q:A", "/C:dasetup /Q"}));
}

TEST_P(SessionStartup, BuiltInAccountGetsItsPasswordFromTheSetting)
{
    if (IsPostgres())
        GTEST_SKIP() << "the built-in account is not a role of the test server";
    WriteStartupFile("[DataBase]\r\nConnection=" + RootConnectionString().toUtf8() + ";User ID=tarvo\r\n");
    ASSERT_TRUE(CTVSession::Login(1, CString()));
    EXPECT_EQ(CTVSession::m_strRootConnection, CString(RootConnectionString() + QStringLiteral(";User ID=tarvo;Password=1234567")));
    EXPECT_FALSE(m_folder->StartupFileBytes().contains("1234567"));

    WriteStartupFile("[DataBase]\r\nConnection=" + RootConnectionString().toUtf8() + ";User ID=tarvo2\r\n");
    ASSERT_TRUE(CTVSession::Login(1, CString()));
    EXPECT_EQ(CTVSession::m_strRootConnection, CString(RootConnectionString() + QStringLiteral(";User ID=tarvo2")));
}

TEST_P(SessionStartup, ConnectionErrorsAreShownWithoutThePassword)
{
    WriteStartupFile("[DataBase]\r\nConnection=Provider=SQLOLEDB;Backend=Nowhere;Data Source=/nonexistent/folder;Initial Catalog=x;User ID=TARVO\r\n");
    tv::test::BoxResponder boxes;
    EXPECT_FALSE(CTVSession::Login(1, CString()));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    EXPECT_FALSE(boxes.Last().text.qt().contains(QStringLiteral("1234567")));
    EXPECT_TRUE(m_log.logins.empty());
}

// The setting's password goes into the root connection as a quoted value: one holding ';' or
// quotes reaches the server whole and is masked whole.
TEST(SessionStartupFile, TheBuiltInAccountsPasswordIsQuotedAsAValue)
{
    const CString kept = tv::session::BuiltInAccountPassword();
    for (const char* password : {"p;w'd TAIL", "a\";TAIL", "'TAIL"}) {
        tv::session::SetBuiltInAccountPassword(CString(password));
        const QString cs = tv::session::WithBuiltInAccountPassword(CString("Provider=SQLOLEDB;User ID=tarvo")).qt();
        EXPECT_EQ(tv::ado::ConnectionString(cs).Password(), QString::fromUtf8(password)) << password;
        EXPECT_EQ(tv::ado::ConnectionString::Masked(cs), QStringLiteral("Provider=SQLOLEDB;User ID=tarvo;Password=***")) << password;
    }
    tv::session::SetBuiltInAccountPassword(kept);
}

TEST(SessionStartupFile, MissingKeysAreWrittenWithTheirDefaults)
{
    const StartupFolder folder;
    tv::test::BoxResponder boxes;
    EXPECT_FALSE(CTVSession::Login(3, CString()));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, CString(TV_STARTUP_NO_FILE));
    EXPECT_EQ(boxes.Last().type, static_cast<UINT>(MB_OK));

    folder.WriteStartupFile("[DataBase]\r\nConnection=\r\n");
    boxes.Clear();
    EXPECT_FALSE(CTVSession::Login(3, CString())); // an empty connection string does not open
    EXPECT_EQ(folder.StartupFileBytes(), QByteArray("[DataBase]\r\nConnection=\r\nConnectionTimeout=90\r\nCommandTimeout=1800\r\n\r\n"
                                                    "[Users]\r\nShowUserName=0\r\n\r\n"));
    CTVSession::m_nOSBrvPID = 0;
}

TEST_P(SessionStartup, LightParametersLoadNeitherMenusNorBackupPathsNorPrinters)
{
    CTVSession::m_strRootConnection = CString(RootConnectionString());
    ExecRoot(QStringLiteral("INSERT INTO dbo.zFLDTYPE (FLDTYPE, SXOLIO, FL_ORI_PED) VALUES (3, 'Ακέραιος', '1')"));
    EXPECT_TRUE(CTVSession::LoadMainParams(1));
    EXPECT_EQ(m_log.progressTitle, "TARVO - Αρχικοποίηση");
    EXPECT_EQ(m_log.progressUpper, 3);
    EXPECT_EQ(m_log.progressSteps, 3);
    EXPECT_TRUE(m_log.progressDestroyed);
    EXPECT_EQ(m_log.progressTexts.first(), QStringLiteral("Παρακαλώ περιμένετε... \nΣύνδεση με τον SERVER."));
    EXPECT_EQ(CTVSession::m_arrSSMenu.GetSize(), 0);
    EXPECT_TRUE(CTVSession::m_strBkpDataPath.IsEmpty());
    EXPECT_EQ(m_log.printerLoads, 0);
    ASSERT_EQ(CTVSession::m_strDataTypes.GetSize(), 1);
    EXPECT_EQ(CTVSession::m_strDataTypes[0], "3 - Ακέραιος");
}

TEST_P(SessionStartup, FullParametersLoadMenusBackupPathsAndPrinters)
{
    CTVSession::m_strRootConnection = CString(RootConnectionString());
    ExecRoot(QStringLiteral("INSERT INTO dbo.zFLDTYPE (FLDTYPE, SXOLIO, FL_ORI_PED) VALUES (12, 'Κείμενο', '1')"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.zFLDTYPE (FLDTYPE, SXOLIO, FL_ORI_PED) VALUES (13, 'Κρυφό', '0')"));
    EXPECT_TRUE(CTVSession::LoadMainParams(0));
    EXPECT_TRUE(CTVSession::LoadMainParams(0));
    EXPECT_EQ(m_log.progressUpper, 6);
    EXPECT_EQ(m_log.progressSteps, 12);
    EXPECT_EQ(m_log.progressTexts.last(), QStringLiteral("Παρακαλώ περιμένετε... \nΑρχικοποίηση εκτυπωτών."));
    EXPECT_EQ(CTVSession::m_arrSSMenu.GetSize(), 256);
    EXPECT_EQ(CTVSession::m_arrSSMenu[0].strPerYposys, "Αποθήκη");
    EXPECT_EQ(CTVSession::m_strBkpDataPath, "C:\\TARVO\\DATA");
    EXPECT_TRUE(CTVSession::m_strBkpBkpPath.IsEmpty());
    EXPECT_EQ(m_log.printerLoads, 2);
    EXPECT_EQ(CTVSession::m_GenMsgs.GetMessageStr(178, CString("default")).strPrompt, "178, Ο κωδικός δεν βρέθηκε");
    // the field types are appended again by a second call
    ASSERT_EQ(CTVSession::m_strDataTypes.GetSize(), 2);
    EXPECT_EQ(CTVSession::m_strDataTypes[1], "12 - Κείμενο");
}

TEST_P(SessionStartup, CompanySelectionOpensTheMainConnection)
{
    CTVSession::m_strRootConnection = CString(RootConnectionString());
    CTVSession::m_strUserName = CString("μαρία");
    CTVSession::m_strDefCodeEtairias = CString("ΦΑΡΜ02");
    ASSERT_TRUE(CTVSession::InitDBConnections());
    EXPECT_EQ(CTVSession::m_ptrConnection->GetState(), adStateClosed);
    tv::test::BoxResponder boxes;
    ASSERT_TRUE(CTVSession::LoadEtaireia(0));
    EXPECT_EQ(boxes.Count(), 0);  // reading the connection's process id and server raises nothing
    EXPECT_EQ(m_log.companyAccel, IDR_TV_ETAIREIES_ACCEL);
    EXPECT_TRUE(m_log.companyHadRoot);
    EXPECT_EQ(m_log.companyUser, "μαρία");
    EXPECT_EQ(m_log.companyDefault, "ΦΑΡΜ02");
    EXPECT_TRUE(m_log.companyGotMain);
    EXPECT_EQ(m_log.loginRecordedWith, CString(RootConnectionString()));
    EXPECT_EQ(CTVSession::m_ptrConnection->GetState(), adStateOpen);
    EXPECT_EQ(CTVSession::m_ptrConnection->GetCursorLocation(), adUseServer);
    EXPECT_EQ(CTVSession::m_strConnection, CString(CompanyConnectionString()));
    EXPECT_EQ(CTVSession::m_recEtaireia.Kodikos, "ΦΑΡΜ02");
    EXPECT_EQ(CTVSession::m_nOleDBProvider, CADOTypes::dbtMicrosoftSqlServer);
    EXPECT_EQ(QueryCompany(QStringLiteral("SELECT VAL FROM dbo.STO_ETA WHERE NAME = '30EKT_VB_KOD_ETAIR'")), QStringLiteral("ΦΑΡΜ02"));
    EXPECT_EQ(CTVSession::m_nPicDecAxia, 2u);
    EXPECT_EQ(CTVSession::m_nPicDecTimMon, 4u);
    // the company has no parameter row '5': no process id or server is known
    EXPECT_TRUE(CTVSession::m_strPID.IsEmpty());
    EXPECT_TRUE(CTVSession::m_strServer.IsEmpty());

    m_log.companyAnswer = IDCANCEL;
    EXPECT_FALSE(CTVSession::LoadEtaireia(0));
    EXPECT_EQ(CTVSession::m_ptrConnection->GetState(), adStateClosed);
    CTVSession::m_strDefCodeEtairias.Empty();
}

TEST_P(SessionStartup, MainConnectionThatCannotOpenIsReported)
{
    tv::test::BoxResponder boxes;
    CTVSession::m_ptrConnection.Release();
    EXPECT_FALSE(CTVSession::OpenMainConnection());
    EXPECT_EQ(boxes.Count(), 1);
    CTVSession::CloseMainConnection();

    m_log.companyConnection = CString("Provider=SQLOLEDB;Backend=Nowhere;Data Source=/nonexistent;Initial Catalog=x");
    ASSERT_TRUE(CTVSession::InitDBConnections());
    EXPECT_FALSE(CTVSession::LoadEtaireia(0));
    EXPECT_EQ(CTVSession::m_recEtaireia.Kodikos, "ΦΑΡΜ02"); // taken before the connection failed
}

TEST_P(SessionStartup, AWholeStartUpInTheApplicationsOrder)
{
    WriteRootStartupFile();
    tv::test::BoxResponder boxes;
    ASSERT_TRUE(CTVSession::Login(77, CString("C:\\TARVO")));
    ASSERT_TRUE(CTVSession::LoadMainParams(0));
    EXPECT_EQ(m_log.progressTitle, "Φαρμακείο - Αρχικοποίηση");
    ASSERT_TRUE(CTVSession::InitDBConnections()); // what the main frame does when it is created
    EXPECT_EQ(CTVSession::m_ptrConnection->GetCommandTimeout(), 600);
    EXPECT_EQ(CTVSession::m_ptrConnection->GetConnectionTimeout(), 30);
    ASSERT_TRUE(CTVSession::LoadEtaireia(0));
    EXPECT_EQ(boxes.Count(), 0);

    EXPECT_EQ(CTVSession::m_strUserName, "μαρία");
    EXPECT_EQ(m_log.companyUser, "μαρία");
    EXPECT_EQ(CTVSession::m_arrSSMenu[1].strPerYposys, "Πωλήσεις");
    EXPECT_EQ(CTVSession::m_strBkpDataPath, "C:\\TARVO\\DATA");
    EXPECT_EQ(CTVSession::m_recEtaireia.Kodikos, "ΦΑΡΜ02");
    EXPECT_EQ(CTVSession::m_ptrConnection->GetState(), adStateOpen);
    CTVSession::CloseMainConnection();
    EXPECT_EQ(CTVSession::m_ptrConnection->GetState(), adStateClosed);
}

TV_INSTANTIATE_BACKENDS(SessionStartup);

} // namespace
