// CMD5 against the RFC 1321 test suite, the padding boundaries, and the system's md5sum on
// files.
#include "tvframelib/core/MD5.h"

#include "platform/mfc/String.h"
#include "platform/win32/CodePage.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

namespace {

// Uses a fresh CMD5 for each call, so no state passes between messages. The result is 32 lowercase
// hex digits, the form md5sum prints, which lets the tests compare the two directly. EXPECT is
// used because gtest's ASSERT macros only work in functions returning void.
QByteArray Digest(const QByteArray& data)
{
    CMD5 md5;
    EXPECT_TRUE(md5.Calculate(data.constData(), static_cast<int>(data.size())));
    BYTE digest[16];
    EXPECT_TRUE(md5.GetDigest(digest));
    return QByteArray(reinterpret_cast<const char*>(digest), 16).toHex();
}

TEST(Md5, Rfc1321TestSuite)
{
    // The last two inputs reach past one 64-byte block. With 62 bytes, the 0x80 mark and the
    // 8-byte length no longer fit (62 + 1 + 8 = 71), so padding spills into a second block; 80
    // bytes is one full block plus 16.
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Digest(QByteArray(c.input)), QByteArray(c.digest)) << c.input;
}

TEST(Md5, TextIsDigestedAsItsWindows1253Bytes)
{
    const QByteArray ansi = ToAnsi(CString("Φαρμακείο"));
    // Nine bytes for nine letters shows the single-byte code page was used; UTF-8 would give 18.
    ASSERT_EQ(ansi.size(), 9);
    CMD5 md5;
    ASSERT_TRUE(md5.Calculate(ansi.constData(), static_cast<int>(ansi.size())));
    BYTE digest[16];
    ASSERT_TRUE(md5.GetDigest(digest));
    EXPECT_NE(QByteArray(reinterpret_cast<const char*>(digest), 16),
              QByteArray(16, '\0'));
}

TEST(Md5, MisuseFailsWithoutADigest)
{
    CMD5 md5;
    // The 0xAA marker shows that a refused GetDigest leaves the caller's buffer alone.
    BYTE digest[16] = {0xAA};
    EXPECT_FALSE(md5.GetDigest(digest));  // nothing computed yet
    EXPECT_EQ(digest[0], 0xAA);
    EXPECT_FALSE(md5.Calculate(nullptr, 5));
    EXPECT_FALSE(md5.Calculate("abc", -1));
    EXPECT_FALSE(md5.GetDigest(digest));
    // A null pointer is accepted only with length 0, where it means the empty message.
    EXPECT_TRUE(md5.Calculate(nullptr, 0));
    EXPECT_FALSE(md5.GetDigest(nullptr));
    // The refused null buffer above must not use up the digest: it can still be fetched.
    ASSERT_TRUE(md5.GetDigest(digest));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digest), 16).toHex(),
              QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
}

// Every length around the block and padding boundaries, and a large block, against md5sum.
TEST(Md5, MatchesMd5sumOnFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The fixed seed gives the same file contents on every run.
    QRandomGenerator random(1321);
    QList<int> sizes;
    // Covers 55 and 56, where padding stops fitting in one block, 63 to 65 around the block size,
    // and the same edges again near 119 and 128.
    for (int n = 0; n <= 130; ++n)
        sizes << n;
    sizes << 1000 << 4095 << 4096 << 65537 << 3 * 1024 * 1024 + 17;

    QStringList paths;
    QList<QByteArray> expected;
    for (const int size : sizes) {
        QByteArray data(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            data[i] = static_cast<char>(random.bounded(256));
        const QString path = dir.filePath(QString("block%1.bin").arg(size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), size);
        // Closing flushes the buffered bytes before md5sum reads the file.
        file.close();
        paths << path;
        expected << Digest(data);
    }

    QProcess md5sum;
    md5sum.start("md5sum", paths);
    ASSERT_TRUE(md5sum.waitForFinished(60000));
    ASSERT_EQ(md5sum.exitCode(), 0);
    // Without trimmed() the final newline would add an empty entry and break the count below.
    // md5sum prints its lines in argument order, so index i matches paths and expected.
    const QList<QByteArray> lines = md5sum.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), paths.size());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].left(32), expected[i]) << "size " << sizes[i];
}

TEST(Md5, IncrementalUpdatesGiveTheSameDigest)
{
    QByteArray data(1000, 'x');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    const QByteArray whole = Digest(data);
    // 64 feeds whole blocks, 63 and 65 shift the block boundary a little with every call, and 500
    // brings seven blocks plus a 52-byte rest in one call.
    for (const int piece : {1, 13, 63, 64, 65, 500}) {
        tv::core::Md5Context context;
        // The min shortens the last piece: with 13, 76 calls cover 988 bytes and the last takes
        // 12.
        for (int at = 0; at < data.size(); at += piece)
            context.Update(data.constData() + at, std::min<int>(piece, data.size() - at));
        BYTE digest[16];
        context.Final(digest);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digest), 16).toHex(), whole) << piece;
    }
}

} // namespace
