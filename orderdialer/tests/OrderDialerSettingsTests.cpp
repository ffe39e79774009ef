// The order client's command line, program folder and settings file.
#include "ProtocolTestSupport.h"

#include "orderdialer/OrderDialerSettings.h"

#include "platform/dpapi/DataProtection.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "tests/support/TempDrives.h"
#include "tvframelib/core/IniFile.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <functional>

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

namespace {

// What CIniFile reads for a key of the section from the bytes of a file.
CString ReadBack(const QByteArray& bytes, const char* key)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("back.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return CString("<not written>");
    file.close();
    CIniFile ini{CString(file.fileName())};
    if (!ini.ReadFile())
        return CString("<not read>");
    return ini.GetValue(CString(COrderDialerSettings::kSection), CString(key), CString("<missing>"));
}

} // namespace

// Files edited by hand: what the writer sets is what the reader reads back, and every other
// byte stays. Each file is written with three keys, one of them missing from every file.
TEST(SettingsWriteBack, WhatIsWrittenIsWhatIsReadBackAndEveryOtherByteStays)
{
    const std::vector<std::pair<CString, CString>> keys = {{CString("CONNECT_ADSL"), CString("1")},
                                                           {CString("USERNAME"), CString("ΦΑΡΜ")},
                                                           {CString("PWD"), CString("ENC1:x")}};
    struct Case {
        const char* name;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"keys replaced in place, missing ones after the section's last value",
         "; σχόλιο\r\n[ΑΛΛΟ]\r\nUSERNAME=όχι αυτό\r\n\r\n[ORDER_DIALER]\r\nUSERNAME=παλιό\r\nusername=άλλο\r\n; κράτα\r\nX=1\r\n\r\n[ΤΕΛΟΣ]\r\nY=2",
         "; σχόλιο\r\n[ΑΛΛΟ]\r\nUSERNAME=όχι αυτό\r\n\r\n[ORDER_DIALER]\r\nUSERNAME=ΦΑΡΜ\r\nusername=άλλο\r\n; κράτα\r\nX=1\r\n"
         "CONNECT_ADSL=1\r\nPWD=ENC1:x\r\n\r\n[ΤΕΛΟΣ]\r\nY=2"},
        {"a missing section at the end", "[ΑΛΛΟ]\r\nK=v",
         "[ΑΛΛΟ]\r\nK=v\r\n[ORDER_DIALER]\r\nCONNECT_ADSL=1\r\nUSERNAME=ΦΑΡΜ\r\nPWD=ENC1:x\r\n\r\n"},
        {"an empty file", "", "[ORDER_DIALER]\r\nCONNECT_ADSL=1\r\nUSERNAME=ΦΑΡΜ\r\nPWD=ENC1:x\r\n\r\n"},
        {"a key written twice: the last one is read, so the last one changes",
         "[ORDER_DIALER]\r\nUSERNAME=πρώτο\r\nPWD=ENC1:a\r\nUSERNAME=δεύτερο\r\nPWD=ENC1:b\r\n",
         "[ORDER_DIALER]\r\nUSERNAME=πρώτο\r\nPWD=ENC1:a\r\nUSERNAME=ΦΑΡΜ\r\nPWD=ENC1:x\r\nCONNECT_ADSL=1\r\n"},
        {"a section written twice continues the first one",
         "[ORDER_DIALER]\r\nUSERNAME=a\r\nPWD=ENC1:a\r\n\r\n[ΑΛΛΟ]\r\nK=v\r\n\r\n[ORDER_DIALER]\r\nUSERNAME=b\r\nX=1\r\n\r\n",
         "[ORDER_DIALER]\r\nUSERNAME=a\r\nPWD=ENC1:x\r\n\r\n[ΑΛΛΟ]\r\nK=v\r\n\r\n[ORDER_DIALER]\r\nUSERNAME=ΦΑΡΜ\r\nX=1\r\n"
         "CONNECT_ADSL=1\r\n\r\n"},
        {"a heading with a blank after it names no section: its lines stay where the reader puts them",
         "[ORDER_DIALER] \r\nUSERNAME=a\r\n",
         "[ORDER_DIALER] \r\nUSERNAME=a\r\n[ORDER_DIALER]\r\nCONNECT_ADSL=1\r\nUSERNAME=ΦΑΡΜ\r\nPWD=ENC1:x\r\n\r\n"},
        {"an indented heading is no heading: the section goes on past it",
         "[ORDER_DIALER]\r\nUSERNAME=a\r\n  [ΑΛΛΟ]\r\nPWD=ENC1:old\r\n",
         "[ORDER_DIALER]\r\nUSERNAME=ΦΑΡΜ\r\n  [ΑΛΛΟ]\r\nPWD=ENC1:x\r\nCONNECT_ADSL=1\r\n"},
        {"doubled brackets name the section", "[[ORDER_DIALER]]\r\nUSERNAME=a\r\n",
         "[[ORDER_DIALER]]\r\nUSERNAME=ΦΑΡΜ\r\nCONNECT_ADSL=1\r\nPWD=ENC1:x\r\n"},
        {"blanks inside the brackets name another section", "[ ORDER_DIALER ]\r\nUSERNAME=a\r\n",
         "[ ORDER_DIALER ]\r\nUSERNAME=a\r\n[ORDER_DIALER]\r\nCONNECT_ADSL=1\r\nUSERNAME=ΦΑΡΜ\r\nPWD=ENC1:x\r\n\r\n"},
        {"blanks around \"=\" belong to the name", "[ORDER_DIALER]\r\nUSERNAME = a\r\nPWD =ENC1:old\r\n",
         "[ORDER_DIALER]\r\nUSERNAME = a\r\nPWD =ENC1:old\r\nCONNECT_ADSL=1\r\nUSERNAME=ΦΑΡΜ\r\nPWD=ENC1:x\r\n"},
        {"names and sections are compared with case", "[order_dialer]\r\nUSERNAME=a\r\n[ORDER_DIALER]\r\nusername=b\r\n",
         "[order_dialer]\r\nUSERNAME=a\r\n[ORDER_DIALER]\r\nusername=b\r\nCONNECT_ADSL=1\r\nUSERNAME=ΦΑΡΜ\r\nPWD=ENC1:x\r\n"},
        {"a \";\" line is a line like any other", "[ORDER_DIALER]\r\n;USERNAME=old\r\nUSERNAME=a\r\n; τέλος\r\n",
         "[ORDER_DIALER]\r\n;USERNAME=old\r\nUSERNAME=ΦΑΡΜ\r\nCONNECT_ADSL=1\r\nPWD=ENC1:x\r\n; τέλος\r\n"},
        {"LF line ends stay; new lines end in CR LF", "[ORDER_DIALER]\nUSERNAME=a\nX=1\n",
         "[ORDER_DIALER]\nUSERNAME=ΦΑΡΜ\nX=1\nCONNECT_ADSL=1\r\nPWD=ENC1:x\r\n"},
        {"a key before any section belongs to the section named \"\"", "USERNAME=a\r\n[ORDER_DIALER]\r\nX=1\r\n",
         "USERNAME=a\r\n[ORDER_DIALER]\r\nX=1\r\nCONNECT_ADSL=1\r\nUSERNAME=ΦΑΡΜ\r\nPWD=ENC1:x\r\n"},
        {"a section behind Ctrl-Z is not read: the keys go before it",
         "[ΑΛΛΟ]\r\nK=v\r\n\x1A[ORDER_DIALER]\r\nUSERNAME=a\r\n",
         "[ΑΛΛΟ]\r\nK=v\r\n[ORDER_DIALER]\r\nCONNECT_ADSL=1\r\nUSERNAME=ΦΑΡΜ\r\nPWD=ENC1:x\r\n\r\n\x1A[ORDER_DIALER]\r\nUSERNAME=a\r\n"},
        {"Ctrl-Z right after a value", "[ORDER_DIALER]\r\nUSERNAME=a\x1AUSERNAME=b\r\n",
         "[ORDER_DIALER]\r\nUSERNAME=ΦΑΡΜ\r\nCONNECT_ADSL=1\r\nPWD=ENC1:x\x1AUSERNAME=b\r\n"},
        {"an empty section before another", "[ORDER_DIALER]\r\n\r\n[ΑΛΛΟ]\r\nPWD=v\r\n",
         "[ORDER_DIALER]\r\nCONNECT_ADSL=1\r\nUSERNAME=ΦΑΡΜ\r\nPWD=ENC1:x\r\n\r\n[ΑΛΛΟ]\r\nPWD=v\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray written;
        ASSERT_TRUE(COrderDialerSettings::SetKeysInFile(ToAnsi(CString(c.before)), keys, &written));
        EXPECT_EQ(written, ToAnsi(CString(c.after)));
        for (const auto& [key, value] : keys)
            EXPECT_EQ(ReadBack(written, ToAnsi(key).constData()), value) << key.toStdString();
    }
}

TEST_F(SettingsFileTest, AValueThatWouldNotReadBackFailsTheWriteAndChangesNothing)
{
    const CString path("C:\\TV\\OrderDialer.ini");
    COrderDialerSettings settings;
    ASSERT_TRUE(settings.Write(path));
    const QByteArray before = drives.Read(QStringLiteral("C:\\TV\\OrderDialer.ini"));
    settings.m_strUserName = CString("FARM\r\nPWD=plain");
    EXPECT_FALSE(settings.Write(path));
    EXPECT_EQ(settings.LastError().qt(),
              QStringLiteral("settings file C:\\TV\\OrderDialer.ini cannot be written: value \"USERNAME\" of key "
                             "\"ORDER_DIALER\" holds a line break, Ctrl-Z or NUL"));
    settings.m_strUserName = CString("ФАРМ"); // Cyrillic: Windows-1253 would write "????"
    EXPECT_FALSE(settings.Write(path));
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\TV\\OrderDialer.ini")), before);
}

// A run that cannot open the protected passwords (another account's key, a key file whose
// rights the protection refuses) reads them as empty and, at its end, writes them back as they
// were stored; a password the user types replaces its stored text.
TEST_F(SettingsFileTest, PasswordsThatCannotBeOpenedAreWrittenBackAsTheyWereStored)
{
    const CString path("C:\\TV\\OrderDialer.ini");
    const QString keyFile = drives.Root() + QStringLiteral("/keys/secret.key");
    COrderDialerSettings owner;
    owner.m_strDupPassword = CString("dial pass");
    owner.m_strPassword = CString("μυστικό");
    ASSERT_TRUE(owner.Write(path));
    const QByteArray stored = drives.Read(QStringLiteral("C:\\TV\\OrderDialer.ini"));
    const auto storedValue = [&stored](const char* key) {
        for (const QByteArray& line : stored.split('\n'))
            if (line.startsWith(QByteArray(key) + '='))
                return line.mid(qstrlen(key) + 1).trimmed();
        return QByteArray();
    };
    ASSERT_TRUE(storedValue("DUPPWD").startsWith("ENC1:"));
    ASSERT_TRUE(storedValue("PWD").startsWith("ENC1:"));

    const std::function<void()> refusals[] = {
        [&] { tv::SetSecretKeyFile(drives.Root() + QStringLiteral("/keys/other.key")); },
        [&] { ASSERT_TRUE(QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup)); },
    };
    for (const auto& refuse : refusals) {
        ASSERT_TRUE(drives.Write(QStringLiteral("C:\\TV\\OrderDialer.ini"), stored));
        tv::SetSecretKeyFile(keyFile);
        QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner);
        refuse();
        COrderDialerSettings run;
        ASSERT_TRUE(run.Read(path));
        EXPECT_TRUE(run.m_strDupPassword.IsEmpty());
        EXPECT_TRUE(run.m_strPassword.IsEmpty());
        EXPECT_FALSE(run.LastError().IsEmpty());
        run.m_nEnergBtn1 = 1;
        ASSERT_TRUE(run.Write(path)) << run.LastError().toStdString();
        QByteArray expected = stored;
        expected.replace("ENERG_BTN1=0", "ENERG_BTN1=1");
        EXPECT_EQ(drives.Read(QStringLiteral("C:\\TV\\OrderDialer.ini")), expected);
    }

    // Under another account's key a new password replaces the stored text; the other stays.
    tv::SetSecretKeyFile(drives.Root() + QStringLiteral("/keys/other.key"));
    COrderDialerSettings run;
    ASSERT_TRUE(run.Read(path));
    run.m_strPassword = CString("νέο");
    ASSERT_TRUE(run.Write(path));
    COrderDialerSettings back;
    ASSERT_TRUE(back.Read(path));
    EXPECT_EQ(back.m_strPassword, CString("νέο"));
    EXPECT_TRUE(back.m_strDupPassword.IsEmpty());
    EXPECT_EQ(back.m_strDupPasswordUnopened.qt().toLatin1(), storedValue("DUPPWD"));
}
