// The order client's command line, program folder and settings file.
#include "ProtocolTestSupport.h"

#include "orderdialer/OrderDialerSettings.h"

#include "platform/dpapi/DataProtection.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

using odtest::MaskProtected;

namespace {

QByteArray Golden(const char* name)
{
    QFile file(qEnvironmentVariable("TV_TEST_DATA") + QStringLiteral("/") + QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing golden>");
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drives.SetProgramFile(QStringLiteral("C:\\TV\\OrderDialer.exe"));
        tv::SetSecretKeyFile(drives.Root() + QStringLiteral("/keys/secret.key"));
    }
    void TearDown() override { tv::SetSecretKeyFile(QString()); }
    tv::test::TempDrives drives;
};

} // namespace

TEST(OrderDialerCommandLine, TokensGiveTheStartValues)
{
    struct Case {
        const char* line;
        int mode;
        BOOL unattended;
        const char* entry;
        BOOL productOnly;
        int sub;
        const char* file;
    };
    const Case cases[] = {
        {"", 1, FALSE, "", FALSE, 0, ""},
        {"   ", 1, FALSE, "", FALSE, 0, ""},
        {"2", 2, FALSE, "", FALSE, 0, ""},
        {"4", 1, FALSE, "", FALSE, 0, ""},
        {"1~", 1, FALSE, "", FALSE, 0, ""},
        {"3~x", 3, TRUE, "", FALSE, 0, ""},
        {"2~~0042", 2, TRUE, "0042", FALSE, 0, ""},
        {"1~x~1234~PF", 1, TRUE, "1234", TRUE, 0, ""},
        {"2~a~b~c~3", 2, TRUE, "", FALSE, 3, ""},
        {"2~a~b~c~3~\"C:\\Data\\Εξετάσεις.txt\"  ", 2, TRUE, "", FALSE, 3, "C:\\Data\\Εξετάσεις.txt"},
        {"2~a~b~c~x3~'", 2, TRUE, "", FALSE, 0, ""},
        {"2~a~b~c~3~f~g", 1, FALSE, "", FALSE, 0, ""},
        {" 2~x", 1, TRUE, "", FALSE, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto cmd = COrderDialerCommandLine::Parse(CString(c.line));
        EXPECT_EQ(cmd.m_nMode, c.mode);
        EXPECT_EQ(cmd.m_bUnattended, c.unattended);
        EXPECT_EQ(cmd.m_strEntryNumber.qt(), QString::fromUtf8(c.entry));
        EXPECT_EQ(cmd.m_bProductFileOnly, c.productOnly);
        EXPECT_EQ(cmd.m_nSubCommand, c.sub);
        EXPECT_EQ(cmd.m_strFileArgument.qt(), QString::fromUtf8(c.file));
    }
}

TEST(OrderDialerPaths, ProgramFolderIsCutBeforeBuildFolders)
{
    struct Case {
        const char* program;
        const char* folder;
        const char* ini;
    };
    const Case cases[] = {
        {"C:\\Prog\\Debug\\OrderDialer.exe", "C:\\Prog\\", "C:\\Prog\\OrderDialer.ini"},
        {"C:\\Prog\\Release\\OrderDialer.exe", "C:\\Prog\\", "C:\\Prog\\OrderDialer.ini"},
        {"C:\\TV\\OrderDialer", "C:\\TV\\", "C:\\TV\\OrderDialer.ini"},
        {"C:\\TV\\debug\\OrderDialer.exe", "C:\\TV\\debug\\", "C:\\TV\\debug\\OrderDialer.ini"},
        {"C:\\MyDebugger\\OD.exe", "C:\\My", "C:\\My\\OD.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(COrderDialerPaths::ProgramFolder(CString(c.program)).qt(), QString::fromUtf8(c.folder));
        EXPECT_EQ(COrderDialerPaths::IniPath(CString(c.program)).qt(), QString::fromUtf8(c.ini));
    }
}

TEST_F(SettingsFileTest, DefaultsAreWrittenInTableOrderWithTheDialUpPasswordProtected)
{
    COrderDialerSettings settings;
    EXPECT_FALSE(settings.Read(CString("C:\\TV\\OrderDialer.ini")));
    ASSERT_TRUE(settings.Write(CString("C:\\TV\\OrderDialer.ini"))) << settings.LastError().toStdString();
    const QByteArray written = drives.Read(QStringLiteral("C:\\TV\\OrderDialer.ini"));
    EXPECT_FALSE(written.contains("kolm"));
    EXPECT_EQ(MaskProtected(written, {QStringLiteral("kolm")}), Golden("settings_defaults.ini"));

    COrderDialerSettings back;
    ASSERT_TRUE(back.Read(CString("C:\\TV\\OrderDialer.ini")));
    EXPECT_EQ(back.m_strDupPassword.qt(), QStringLiteral("kolm"));
    EXPECT_EQ(back.m_strServerPort.qt(), QStringLiteral("10200"));
    EXPECT_EQ(back.m_strPathSite.qt(), QStringLiteral("http://localhost/tvrassite/"));
}

TEST_F(SettingsFileTest, PlainPasswordsAreReadAndWrittenBackProtected)
{
    ASSERT_TRUE(drives.Write(QStringLiteral("C:\\TV\\OrderDialer.ini"), Golden("settings_plain.ini")));
    COrderDialerSettings settings;
    ASSERT_TRUE(settings.Read(CString("C:\\TV\\OrderDialer.ini")));
    EXPECT_EQ(settings.m_strPassword.qt(), QStringLiteral("μυστικό%s"));
    EXPECT_EQ(settings.m_strDupPassword.qt(), QStringLiteral("dial pass"));
    EXPECT_EQ(settings.m_strUserName.qt(), QStringLiteral("ΦΑΡΜ01"));
    EXPECT_EQ(settings.m_nConnectAdsl, 1);
    EXPECT_EQ(settings.m_nEnergBtn3, 1);
    EXPECT_EQ(settings.m_nConnectionId, 2);
    EXPECT_EQ(settings.m_strPathSite.qt(), QStringLiteral("http://localhost/tvrassite/")); // missing key
    EXPECT_EQ(settings.m_strConnection.qt(), QStringLiteral("TARVO RAS"));              // "connection" differs in case
    EXPECT_EQ(settings.m_strUpdatePublicKey.qt(), QStringLiteral("AAAA"));

    ASSERT_TRUE(settings.Write(CString("C:\\TV\\OrderDialer.ini")));
    const QByteArray written = drives.Read(QStringLiteral("C:\\TV\\OrderDialer.ini"));
    EXPECT_FALSE(written.contains(ToAnsi(CString("μυστικό"))));
    EXPECT_EQ(MaskProtected(written, {QStringLiteral("dial pass"), QStringLiteral("μυστικό%s")}),
              Golden("settings_plain_written.ini"));
}

TEST_F(SettingsFileTest, WriteThatDoesNotReachTheFileFailsAndChangesNothing)
{
    const CString path("C:\\TV\\OrderDialer.ini");
    COrderDialerSettings settings;
    ASSERT_TRUE(settings.Write(path));
    const QByteArray before = drives.Read(QStringLiteral("C:\\TV\\OrderDialer.ini"));
    settings.m_nEnergBtn2 = 1;
    // A replace that fails at its last step leaves the old file and no temporary beside it.
    tv::SetAtomicWriteFaultHook([](tv::AtomicWriteStep step, const QString&) -> DWORD {
        return step == tv::AtomicWriteStep::Rename ? ERROR_ACCESS_DENIED : 0;
    });
    EXPECT_FALSE(settings.Write(path));
    tv::SetAtomicWriteFaultHook({});
    EXPECT_TRUE(settings.LastError().qt().startsWith(QStringLiteral("settings file C:\\TV\\OrderDialer.ini cannot be written: ")))
        << settings.LastError().toStdString();
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\TV\\OrderDialer.ini")), before);
    EXPECT_EQ(QDir(drives.Root() + QStringLiteral("/c/TV")).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "OrderDialer.exe and OrderDialer.ini only";
    // A read-only file is not replaced, as on Windows.
    ASSERT_TRUE(SetFileAttributes(path, FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(settings.Write(path));
    EXPECT_EQ(settings.LastError().qt(),
              QStringLiteral("settings file C:\\TV\\OrderDialer.ini cannot be written: the file is read-only"));
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\TV\\OrderDialer.ini")), before);
}

TEST_F(SettingsFileTest, ProtectedPasswordOfAnotherKeyIsNotTakenAsThePassword)
{
    COrderDialerSettings settings;
    settings.m_strPassword = CString("secret");
    ASSERT_TRUE(settings.Write(CString("C:\\TV\\OrderDialer.ini")));
    tv::SetSecretKeyFile(drives.Root() + QStringLiteral("/keys/other.key"));
    COrderDialerSettings other;
    ASSERT_TRUE(other.Read(CString("C:\\TV\\OrderDialer.ini")));
    EXPECT_TRUE(other.m_strPassword.IsEmpty());
    EXPECT_FALSE(other.LastError().IsEmpty());
}
