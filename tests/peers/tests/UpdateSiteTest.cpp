// The update site: what it serves, refuses and records; the package signatures.
#include "tests/peers/PackageSigner.h"
#include "tests/peers/UpdateSite.h"

#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>

namespace tvpeers {
namespace {

struct RawAnswer
{
    QByteArray statusLine;
    QByteArray body;
    qint64 contentLength = -1;
};

// One request on its own connection; reads until the site closes (bounded).
RawAnswer Fetch(quint16 port, const QByteArray& method, const QByteArray& target)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return {};
    socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray all;
    const QDeadlineTimer until(5000);
    while (!until.hasExpired()) {
        socket.waitForReadyRead(50);
        all += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
    }
    RawAnswer answer;
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (end < 0)
        return answer;
    const QList<QByteArray> head = all.left(end).split('\n');
    answer.statusLine = head.first().trimmed();
    for (const QByteArray& line : head)
        if (line.toLower().startsWith("content-length:"))
            answer.contentLength = line.mid(15).trimmed().toLongLong();
    answer.body = all.mid(end + 4);
    return answer;
}

class UpdateSiteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        write(QStringLiteral("update.txt"), "5.1");
        m_package = QByteArray(5000, 'z');
        write(QStringLiteral("OrderDialer.zip"), m_package);
    }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(QDir(m_dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
    QByteArray m_package;
};

TEST_F(UpdateSiteTest, ServesRefusesAndRecords)
{
    UpdateSite site(m_dir.path(), QStringLiteral("/updates/"));
    ASSERT_TRUE(site.start()) << site.error().toStdString();
    EXPECT_EQ(site.url(), QStringLiteral("http://127.0.0.1:%1/updates/").arg(site.port()));

    const RawAnswer version = Fetch(site.port(), "GET", "/updates/update.txt");
    EXPECT_EQ(version.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(version.body, "5.1");
    EXPECT_EQ(version.contentLength, 3);

    const struct
    {
        QByteArray method;
        QByteArray target;
        QByteArray status;
    } refused[] = {
        {"GET", "/updates/missing.zip", "HTTP/1.1 404 Not Found"},
        {"GET", "/update.txt", "HTTP/1.1 404 Not Found"},                   // outside the prefix
        {"GET", "/updates/..%2F..%2Fetc%2Fpasswd", "HTTP/1.1 404 Not Found"}, // out of the folder
        {"GET", "/updates/", "HTTP/1.1 404 Not Found"},
        {"POST", "/updates/update.txt", "HTTP/1.1 405 Method Not Allowed"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.target.toStdString());
        EXPECT_EQ(Fetch(site.port(), r.method, r.target).statusLine, r.status);
    }

    const RawAnswer head = Fetch(site.port(), "HEAD", "/updates/OrderDialer.zip");
    EXPECT_EQ(head.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(head.contentLength, m_package.size());
    EXPECT_TRUE(head.body.isEmpty());

    ASSERT_TRUE(site.waitForRequests(7, 3000));
    EXPECT_EQ(site.requestLog(),
              (QStringList{QStringLiteral("GET /updates/update.txt 200"), QStringLiteral("GET /updates/missing.zip 404"),
                           QStringLiteral("GET /update.txt 404"), QStringLiteral("GET /updates/../../etc/passwd 404"),
                           QStringLiteral("GET /updates/ 404"), QStringLiteral("POST /updates/update.txt 405"),
                           QStringLiteral("HEAD /updates/OrderDialer.zip 200")}));
    EXPECT_EQ(site.requests().first().target, "/updates/update.txt");
}

TEST_F(UpdateSiteTest, ChosenFaultsPerFile)
{
    UpdateSite site(m_dir.path());
    site.setAnswer(QStringLiteral("update.txt"), {FileAnswer::Kind::ServerError});
    FileAnswer cut{FileAnswer::Kind::Truncated};
    cut.sendBytes = 1000;
    site.setAnswer(QStringLiteral("OrderDialer.zip"), cut);
    ASSERT_TRUE(site.start());

    EXPECT_EQ(Fetch(site.port(), "GET", "/update.txt").statusLine, "HTTP/1.1 500 Internal Server Error");
    const RawAnswer truncated = Fetch(site.port(), "GET", "/OrderDialer.zip");
    EXPECT_EQ(truncated.contentLength, m_package.size());
    EXPECT_EQ(truncated.body, m_package.left(1000));

    FileAnswer slow{FileAnswer::Kind::Slow};
    slow.pieceBytes = 2000;
    slow.pauseMs = 100;
    site.setAnswer(QStringLiteral("OrderDialer.zip"), slow);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(Fetch(site.port(), "GET", "/OrderDialer.zip").body, m_package);
    EXPECT_GE(elapsed.elapsed(), 300); // three pieces, a pause before each
}

TEST_F(UpdateSiteTest, NetworkAccessManagerDownloadsThePackage)
{
    UpdateSite site(m_dir.path());
    ASSERT_TRUE(site.start());
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(site.url() + QStringLiteral("OrderDialer.zip"))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    ASSERT_TRUE(reply->isFinished());
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(reply->readAll(), m_package);
    reply->deleteLater();
}

TEST(PackageSigner, SignatureFileVerifiesWithTheTestKeyOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString package = QDir(dir.path()).filePath(QStringLiteral("OrderDialer.zip"));
    {
        QFile file(package);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 package bytes");
    }
    QString error;
    ASSERT_TRUE(SignFile(package, TestSigningKeys().secretKey, &error)) << error.toStdString();
    QFile sig(package + QStringLiteral(".sig"));
    ASSERT_TRUE(sig.open(QIODevice::ReadOnly));
    const QByteArray signature = sig.readAll();
    EXPECT_EQ(signature.size(), 64);

    const QByteArray data("PK\x03\x04 package bytes");
    EXPECT_TRUE(VerifyDetached(data, signature, TestSigningKeys().publicKey));
    EXPECT_FALSE(VerifyDetached(data, signature, OtherSigningKeys().publicKey));
    EXPECT_FALSE(VerifyDetached(data + "x", signature, TestSigningKeys().publicKey));
    EXPECT_EQ(TestSigningKeys().publicKey.size(), 32);

    EXPECT_FALSE(SignFile(QDir(dir.path()).filePath(QStringLiteral("missing.zip")), TestSigningKeys().secretKey, &error));
    EXPECT_FALSE(SignFile(package, QByteArray("short"), &error));
}

} // namespace
} // namespace tvpeers
