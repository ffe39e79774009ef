// CArchive over files and sockets: the string prefixes, little-endian integers, the wide
// string marker, truncated and malformed input, and the buffer state on a socket stream.
#include "platform/mfc/Archive.h"
#include "platform/mfc/File.h"
#include "platform/mfc/Socket.h"
#include "platform/mfc/SocketFile.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { m_drives.MapDrive('C'); }

    // Stores with `store` into C:\a.bin and returns the file's bytes.
    QByteArray Stored(const std::function<void(CArchive&)>& store)
    {
        CFile file(CString(u"C:\\a.bin"), CFile::modeCreate | CFile::modeWrite);
        {
            CArchive ar(&file, CArchive::store);
            store(ar);
        }
        file.Close();
        return m_drives.Read(QStringLiteral("C:\\a.bin"));
    }

    // Loads from `bytes` with `load`; the cause of a CArchiveException, or -1 when none.
    int Loaded(const QByteArray& bytes, const std::function<void(CArchive&)>& load)
    {
        EXPECT_TRUE(m_drives.Write(QStringLiteral("C:\\b.bin"), bytes));
        CFile file(CString(u"C:\\b.bin"), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        try {
            load(ar);
        } catch (CArchiveException* e) {
            const int cause = e->m_cause;
            e->Delete();
            return cause;
        }
        return -1;
    }

    tv::test::TempDrives m_drives;
};

QByteArray Prefix(const QByteArray& stored, int length)
{
    return stored.left(stored.size() - length);
}

TEST_F(ArchiveTest, StringLengthPrefixHasOneThreeOrSevenBytes)
{
    const struct {
        int length;
        QByteArray prefix;
    } cases[] = {
        {0, QByteArray::fromHex("00")},
        {254, QByteArray::fromHex("fe")},
        {255, QByteArray::fromHex("ffff00")},
        {65533, QByteArray::fromHex("fffdff")},
        {65534, QByteArray::fromHex("ffffff" "feff0000")},
        {65535, QByteArray::fromHex("ffffff" "ffff0000")},
        {70000, QByteArray::fromHex("ffffff" "70110100")},
    };
    for (const auto& c : cases) {
        const CString text(QString(c.length, u'x'));
        const QByteArray stored = Stored([&](CArchive& ar) { ar << text; });
        EXPECT_EQ(Prefix(stored, c.length).toHex(), c.prefix.toHex()) << c.length;
        EXPECT_EQ(stored.right(c.length), QByteArray(c.length, 'x')) << c.length;
        CString back;
        EXPECT_EQ(Loaded(stored, [&](CArchive& ar) { ar >> back; }), -1) << c.length;
        EXPECT_EQ(back, text) << c.length;
    }
}

TEST_F(ArchiveTest, IntegersAreLittleEndianAndTextIsAnsi)
{
    const QByteArray stored = Stored([](CArchive& ar) {
        ar << static_cast<WORD>(0x1234) << static_cast<DWORD>(0x89ABCDEF) << static_cast<LONGLONG>(-2) << 1.5
           << CString("Γειά");
    });
    EXPECT_EQ(stored.toHex(' '), QByteArray("34 12 ef cd ab 89 fe ff ff ff ff ff ff ff 00 00 00 00 00 00 f8 3f "
                                            "04 c3 e5 e9 dc"));
    WORD w = 0;
    DWORD d = 0;
    LONGLONG q = 0;
    double f = 0;
    CString s;
    EXPECT_EQ(Loaded(stored, [&](CArchive& ar) { ar >> w >> d >> q >> f >> s; }), -1);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(d, 0x89ABCDEFu);
    EXPECT_EQ(q, -2);
    EXPECT_EQ(f, 1.5);
    EXPECT_EQ(s, CString("Γειά"));
}

TEST_F(ArchiveTest, WideMarkerLoadsSixteenBitCharacters)
{
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray::fromHex("fffeff" "03" "9303b103b503"), QString::fromUtf8("Γαε")},   // Γ α ε as UTF-16LE
        {QByteArray::fromHex("fffeff" "00"), QString()},
        {QByteArray::fromHex("fffeff" "ff0001") + QByteArray::fromHex(QByteArray("6100").repeated(256)),
         QString(256, u'a')},
    };
    for (const auto& c : cases) {
        CString s("unchanged");
        EXPECT_EQ(Loaded(c.bytes, [&](CArchive& ar) { ar >> s; }), -1) << c.bytes.toHex().constData();
        EXPECT_EQ(s.qt(), c.text) << c.bytes.toHex().constData();
    }
}

TEST_F(ArchiveTest, ShortOrImpossibleInputThrows)
{
    const struct {
        QByteArray bytes;
        int cause;
    } cases[] = {
        {QByteArray(), CArchiveException::endOfFile},
        {QByteArray::fromHex("05414243"), CArchiveException::endOfFile},            // 5 announced, 3 there
        {QByteArray::fromHex("ff10"), CArchiveException::endOfFile},                // cut inside the prefix
        {QByteArray::fromHex("ffffffffffffff" "0000000001000000"), CArchiveException::badIndex},   // 2^32 characters
        {QByteArray::fromHex("ffffff" "ffffff7f"), CArchiveException::badIndex},   // more than a string holds
    };
    for (const auto& c : cases) {
        CString s;
        EXPECT_EQ(Loaded(c.bytes, [&](CArchive& ar) { ar >> s; }), c.cause) << c.bytes.toHex().constData();
    }
}

TEST_F(ArchiveTest, DirectionIsChecked)
{
    CFile file(CString(u"C:\\c.bin"), CFile::modeCreate | CFile::modeReadWrite);
    CArchive storing(&file, CArchive::store);
    BYTE b = 0;
    try {
        storing >> b;
        FAIL() << "loading from a storing archive";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::writeOnly);
        e->Delete();
    }
    storing.Abort();
}

// A connected pair of sockets on loopback.
struct SocketPair {
    CSocket listener, a, b;
    SocketPair()
    {
        EXPECT_TRUE(listener.Create(0, TV_SOCK_STREAM, u"127.0.0.1"));
        EXPECT_TRUE(listener.Listen());
        CString address;
        UINT port = 0;
        listener.GetSockName(address, port);
        a.SetBlockingTimeout(5000);
        b.SetBlockingTimeout(5000);
        listener.SetBlockingTimeout(5000);
        EXPECT_TRUE(a.Create());
        EXPECT_TRUE(a.Connect(u"127.0.0.1", port));
        EXPECT_TRUE(listener.Accept(b));
    }
};

TEST_F(ArchiveTest, SocketStreamBuffersWhatOneReceiveDelivers)
{
    SocketPair pair;
    CSocketFile outFile(&pair.a), inFile(&pair.b);
    CArchive out(&outFile, CArchive::store), in(&inFile, CArchive::load);
    out << CString("one") << CString("two");
    out.Flush();
    EXPECT_TRUE(out.IsBufferEmpty());

    CString first, second;
    in >> first;
    EXPECT_EQ(first, CString("one"));
    EXPECT_FALSE(in.IsBufferEmpty());   // "two" came with the same receive
    in >> second;
    EXPECT_EQ(second, CString("two"));
    EXPECT_TRUE(in.IsBufferEmpty());

    // A long string arrives in many pieces and is read whole.
    const CString longText(QString(100000, u'z'));
    out << longText;
    out.Flush();
    CString back;
    in >> back;
    EXPECT_EQ(back, longText);

    // The peer's close in the middle of a string is the end of the file.
    const char cut[] = {'\x09', 'a', 'b'};
    pair.a.Send(cut, sizeof cut);
    pair.a.Close();
    try {
        in >> back;
        FAIL() << "a cut string was read";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        e->Delete();
    }
    // A socket file has no position: giving unread bytes back is not supported.
    try {
        inFile.Seek(0, CFile::current);
        FAIL() << "a socket file moved its position";
    } catch (CNotSupportedException* e) {
        e->Delete();
    }
    in.Abort();
    out.Abort();
}

} // namespace

namespace {

TEST_F(ArchiveTest, ClosingALoadingArchiveGivesUnreadBytesBackToTheFile)
{
    ASSERT_TRUE(m_drives.Write(QStringLiteral("C:\\d.bin"), QByteArray::fromHex("0102030405")));
    CFile file(CString(u"C:\\d.bin"), CFile::modeRead);
    {
        CArchive ar(&file, CArchive::load);
        BYTE b = 0;
        ar >> b;
        EXPECT_EQ(b, 1);
    }
    EXPECT_EQ(file.GetPosition(), 1u);
    file.Close();
}

} // namespace
