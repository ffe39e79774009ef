// Self-update against the local update site: result codes 0 to 7, the signature check, the
// package placed next to the program, and its unpacking by the "VERDN" exchange.
#include "ProtocolTestSupport.h"

#include "orderdialer/SelfUpdate.h"
#include "platform/inet/VersionInfo.h"
#include "platform/kits/ZipArchive.h"
#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/Path.h"
#include "tests/peers/OrderGateExchanges.h"
#include "tests/peers/PackageSigner.h"
#include "tests/peers/UpdateSite.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <memory>

namespace {

class SelfUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drives.SetProgramFile(QStringLiteral("C:\\TV\\OrderDialer.exe"));
        SetOwnVersion(true);
        siteFolder = drives.Root() + QStringLiteral("/site");
        QDir().mkpath(siteFolder);
        WriteSiteFile(QStringLiteral("update.txt"), "5.1");
        MakePackage({{QStringLiteral("OrderDialer.exe"), Program(5, 1)}});
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& box) {
            boxes << box.text.qt();
            return answer;
        });
        site = std::make_unique<tvpeers::UpdateSite>(siteFolder, QStringLiteral("/tvrassite/"));
        ASSERT_TRUE(site->start()) << site->error().toStdString();
    }
    void TearDown() override
    {
        tv::SetMessageBoxResponder({});
        tv::SetInternetConnectedState(true);
    }

    // A program file with its version block.
    static QByteArray Program(WORD major, WORD minor, WORD build = 0)
    {
        return QByteArray("ELF!") + tv::FixedFileInfoBytes(major, minor, build, 0) + "new program";
    }
    void SetOwnVersion(bool withBlock)
    {
        drives.Write(QStringLiteral("C:\\TV\\OrderDialer.exe"),
                     QByteArray("ELF!") + (withBlock ? tv::FixedFileInfoBytes(5, 0, 3, 0) : QByteArray()) + "tail");
    }
    void WriteSiteFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(siteFolder + QStringLiteral("/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The package with these entries, signed with the test key (or the other key).
    void MakePackage(const QList<QPair<QString, QByteArray>>& entries, bool trustedKey = true)
    {
        const QString source = drives.Root() + QStringLiteral("/src");
        QDir().mkpath(source);
        const QString package = siteFolder + QStringLiteral("/OrderDialer.zip");
        CZipArchive zip;
        ASSERT_TRUE(zip.Open(package, CZipArchive::zipCreate));
        int n = 0;
        for (const auto& entry : entries) {
            const QString file = source + QStringLiteral("/f%1").arg(++n);
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(entry.second);
            out.close();
            ASSERT_TRUE(zip.AddNewFile(file, CString(entry.first)));
        }
        zip.Close();
        const auto keys = trustedKey ? tvpeers::TestSigningKeys() : tvpeers::OtherSigningKeys();
        QString error;
        ASSERT_TRUE(tvpeers::SignFile(package, keys.secretKey, &error)) << error.toStdString();
    }
    int Check(const QString& key = tvpeers::TestSigningKeys().publicKeyBase64())
    {
        CAutoUpdater updater;
        updater.SetPublicKey(CString(key));
        return updater.CheckForUpdate(CString(site->url()));
    }
    QByteArray Placed() const { return drives.Read(QStringLiteral("C:\\TV\\OrderDialer.zip")); }
    QByteArray Package() const
    {
        QFile file(siteFolder + QStringLiteral("/OrderDialer.zip"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    tv::test::TempDrives drives;
    QString siteFolder;
    std::unique_ptr<tvpeers::UpdateSite> site;
    QStringList boxes;
    int answer = IDYES;
};

} // namespace

TEST(AutoUpdater, CompareVersions)
{
    struct Case {
        const char* published;
        const char* own;
        int result;
    };
    const Case cases[] = {
        {"5.1", "5.0.3.0", 1},      {"5.0", "5.0.0.0", 0},     {"5..1", "5.0.1.0", 1},
        {"5..1", "5.1.0.0", 0},     {"4.9.9.9", "5.0", -1},    {"...", "5.0", -21},
        {"5.0.2.1\n", "5.0", -21},  {"1.2.3.4.5", "1.0", -21}, {"5.0", "x", -22},
        {"5.a", "x", -21},          {"", "5.0", -21},          {"5.0.0.10", "5.0.0.9", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAutoUpdater::CompareVersions(CString(c.published), CString(c.own)), c.result)
            << c.published << " vs " << c.own;
    EXPECT_EQ(CAutoUpdater::PackageName(CString("OrderDialer.exe")).qt(), QStringLiteral("OrderDialer.zip"));
    EXPECT_EQ(CAutoUpdater::PackageName(CString("OrderDialer")).qt(), QStringLiteral("OrderDialer.zip"));
}

TEST_F(SelfUpdateTest, SignedNewerPackageIsPlacedNextToTheProgram)
{
    drives.Write(QStringLiteral("C:\\TV\\OrderDialer.zip"), "old package");
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(Placed(), Package());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("An update of OrderDialer.zip is now available. Proceed with the update?"));
    EXPECT_EQ(CAutoUpdater::GetFileVersion(CString("C:\\TV\\OrderDialer.exe")).qt(), QStringLiteral("5.0.3.0"));
}

TEST_F(SelfUpdateTest, SignedPackageMustBringANewerProgram)
{
    const struct {
        const char* why;
        QList<QPair<QString, QByteArray>> entries;
    } cases[] = {
        {"older program", {{QStringLiteral("OrderDialer.exe"), Program(4, 9)}}},
        {"same program", {{QStringLiteral("OrderDialer.exe"), Program(5, 0, 3)}}},
        {"program without a version", {{QStringLiteral("OrderDialer.exe"), QByteArray("no block")}}},
        {"no program", {{QStringLiteral("readme.txt"), QByteArray("x")}}},
        {"program only in a folder", {{QStringLiteral("sub/OrderDialer.exe"), Program(6, 0)}}},
    };
    for (const auto& c : cases) {
        MakePackage(c.entries);
        EXPECT_EQ(Check(), 4) << c.why;
        EXPECT_EQ(Placed(), QByteArray("<missing>")) << c.why;
    }
    // The name is matched as Windows matches names.
    MakePackage({{QStringLiteral("orderdialer.EXE"), Program(5, 0, 4)}});
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(Placed(), Package());
}

TEST_F(SelfUpdateTest, DownloadNeverFollowsWhatWasPlantedInTheTemporaryFolder)
{
    // Links at the names a shared download would use lead to a file of the user's.
    const QString victim = drives.Root() + QStringLiteral("/victim.txt");
    drives.Write(victim, "precious");
    QDir().mkpath(tv::TempFolder());
    ASSERT_TRUE(QFile::link(victim, tv::TempFolder() + QStringLiteral("/OrderDialer.zip")));
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(drives.Read(victim), QByteArray("precious"));
    EXPECT_EQ(Placed(), Package());
    // Nothing of the run is left behind.
    EXPECT_EQ(QDir(tv::TempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("OrderDialer.zip")});
}

TEST_F(SelfUpdateTest, EveryFailureHasItsResultCode)
{
    EXPECT_EQ(Check(QString()), 4) << "no key";
    EXPECT_EQ(Check(tvpeers::OtherSigningKeys().publicKeyBase64()), 4) << "wrong key";
    EXPECT_EQ(Placed(), QByteArray("<missing>"));
    EXPECT_FALSE(QFile::exists(tv::TempFolder() + QStringLiteral("/OrderDialer.zip")));

    tvpeers::FileAnswer truncated;
    truncated.kind = tvpeers::FileAnswer::Kind::Truncated;
    truncated.sendBytes = 20;
    site->setAnswer(QStringLiteral("OrderDialer.zip"), truncated);
    EXPECT_EQ(Check(), 4) << "truncated download";
    site->setAnswer(QStringLiteral("OrderDialer.zip"), tvpeers::FileAnswer{});

    answer = IDNO;
    EXPECT_EQ(Check(), 7) << "declined";
    answer = IDYES;

    tvpeers::FileAnswer missing;
    missing.kind = tvpeers::FileAnswer::Kind::NotFound;
    site->setAnswer(QStringLiteral("OrderDialer.zip"), missing);
    EXPECT_EQ(Check(), 2) << "package missing";
    site->setAnswer(QStringLiteral("OrderDialer.zip"), tvpeers::FileAnswer{});

    WriteSiteFile(QStringLiteral("update.txt"), "5.0.2.1\r\n");
    EXPECT_EQ(Check(), 6) << "line end after the version";
    WriteSiteFile(QStringLiteral("update.txt"), "5.0.3");
    EXPECT_EQ(Check(), 6) << "equal";
    WriteSiteFile(QStringLiteral("update.txt"), "");
    EXPECT_EQ(Check(), 3) << "empty";
    QFile::remove(siteFolder + QStringLiteral("/update.txt"));
    EXPECT_EQ(Check(), 2) << "no update.txt";

    WriteSiteFile(QStringLiteral("update.txt"), "5.1");
    SetOwnVersion(false);
    EXPECT_EQ(Check(), 5) << "no version block";

    tv::SetInternetConnectedState(false);
    EXPECT_EQ(Check(), 1) << "offline";
    EXPECT_EQ(Placed(), QByteArray("<missing>"));
}

TEST_F(SelfUpdateTest, NewVersionExchangeUnpacksThePackageIntoNewVersion)
{
    CExchangeSettings exchange;
    exchange.m_nChoice = 6;
    exchange.m_strSiteUrl = CString(site->url());
    exchange.m_strUpdatePublicKey = CString(tvpeers::TestSigningKeys().publicKeyBase64());
    odtest::RecordingLink link;
    link.realUpdate = true;
    {
        CProtocolHandler handler(exchange, link);
        tvpeers::OrderGateScript script;
        script.send(tvpeers::gate::NewVersionReady()).expect(QStringLiteral("BYE"));
        EXPECT_TRUE(odtest::Play(script, handler, link).isEmpty());
    }
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\TV\\NewVersion\\OrderDialer.exe")), Program(5, 1));
    EXPECT_EQ(boxes.last(), QStringLiteral("Η νέα έκδοση θα είναι διαθέσιμη την επόμενη φορά που θα εκτελέσετε την εφαρμογή."));

    // A signed package whose entry would land outside "NewVersion" is not unpacked.
    MakePackage({{QStringLiteral("../Evil.txt"), QByteArray("evil")}});
    boxes.clear();
    {
        CProtocolHandler handler(exchange, link);
        tvpeers::OrderGateScript script;
        script.send(tvpeers::gate::NewVersionReady()).expect(QStringLiteral("BYE"));
        EXPECT_TRUE(odtest::Play(script, handler, link).isEmpty());
    }
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\TV\\Evil.txt")), QByteArray("<missing>"));
    EXPECT_FALSE(boxes.contains(QStringLiteral("Η νέα έκδοση θα είναι διαθέσιμη την επόμενη φορά που θα εκτελέσετε την εφαρμογή.")));
}
