// CTVSocket over loopback: both framings with data split byte by byte and in bursts, the close
// messages, the listening socket's accept message, and the layer's socket basics.
#include "tvframelib/net/NetIds.h"
#include "tvframelib/net/TVSocket.h"

#include "platform/mfc/WinThread.h"
#include "platform/win32/CodePage.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/Loopback.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

namespace {

// Owner window that records what the socket hands it.
class Owner : public CWnd {
public:
    QStringList lines;
    QList<QByteArray> messages;
    QList<QPair<UINT, LPARAM>> closes;
    int accepts = 0;
    bool textMode = true;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TVSOCKET_RECEIVED) {
            if (textMode)
                lines << QString(*reinterpret_cast<const CString*>(wParam));
            else
                messages << QByteArray(reinterpret_cast<const char*>(wParam));
            return 0;
        }
        if (message == WM_TVSOCKET_CLOSED || message == WM_TVSOCKET_CLOSED_ID) {
            closes << qMakePair(message, lParam);
            return 0;
        }
        if (message == WM_TVSOCKET_ACCEPT) {
            ++accepts;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

bool WaitUntil(const std::function<bool()>& done, DWORD ms = 5000)
{
    return tv::WaitWithMessageLoop(done, ms) == 0;
}

// A connected pair on loopback: `server` is a CTVSocket handed to the owner, `client` sends.
struct Pair {
    Owner owner;
    CSocket listener;
    CTVSocket server;
    CSocket client;

    explicit Pair(bool textMode)
    {
        owner.textMode = textMode;
        EXPECT_TRUE(owner.CreateEx(0, u"", u"owner", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr));
        tv::test::ConnectOnLoopback(listener, client, server);
        server.m_hNotifyWnd = owner.GetSafeHwnd();
        server.m_nSocketID = 7;
        server.m_bTextMode = textMode;
    }
    ~Pair() { owner.DestroyWindow(); }

    void SendPieces(const QByteArray& bytes, int pieceSize)
    {
        for (qsizetype i = 0; i < bytes.size(); i += pieceSize) {
            const QByteArray piece = bytes.mid(i, pieceSize);
            ASSERT_EQ(client.Send(piece.constData(), int(piece.size())), piece.size());
            // Let the receiver see every piece on its own.
            tv::WaitWithMessageLoop([] { return false; }, 2);
        }
    }
};

QByteArray Framed(const QByteArray& body)
{
    QByteArray out(4, '\0');
    const quint32 n = quint32(body.size());
    for (int i = 0; i < 4; ++i)
        out[i] = char((n >> (8 * i)) & 0xFF);
    return out + body;
}

} // namespace

TEST(TVSocket, TextModeCutsLinesWhateverThePieces)
{
    // OEM bytes of Greek text: the owner gets them decoded.
    const QString greek = QString::fromUtf8("ΠΑΡΑΓΓΕΛΙΑ 12");
    const QByteArray wire = "A\r\nB\r\r\n\r" + tv::Encode(tv::CodePage::Oem, greek) + "\rC\nD\rtail";
    for (int pieceSize : {1, 3, 4096}) {
        SCOPED_TRACE(pieceSize);
        Pair pair(true);
        pair.SendPieces(wire, pieceSize);
        ASSERT_TRUE(WaitUntil([&] { return pair.owner.lines.size() >= 4; }));
        EXPECT_EQ(pair.owner.lines, (QStringList{"A", "B", greek, "CD"}));
        // "tail" has no CR yet: it waits in the buffer until its CR arrives.
        EXPECT_EQ(QString(pair.server.m_strBuffer), "tail");
        pair.SendPieces("\r", 1);
        ASSERT_TRUE(WaitUntil([&] { return pair.owner.lines.size() == 5; }));
        EXPECT_EQ(pair.owner.lines.last(), "tail");
    }
}

TEST(TVSocket, LengthModeCollectsMessagesThatArriveInPieces)
{
    const QByteArray small = Framed("hello") + Framed(QByteArray("a\0b", 3)) + QByteArray(4, '\0') + Framed("last");
    for (int pieceSize : {1, 7, 4096}) {
        SCOPED_TRACE(pieceSize);
        Pair pair(false);
        pair.SendPieces(small, pieceSize);
        ASSERT_TRUE(WaitUntil([&] { return pair.owner.messages.size() == 3; }));
        EXPECT_EQ(pair.owner.messages[0], "hello");
        EXPECT_EQ(pair.owner.messages[1], "a");   // zero-ended: the owner reads up to the zero
        EXPECT_EQ(pair.owner.messages[2], "last"); // the length 0 between them was dropped
    }
    // The longest message, in bursts larger and smaller than one receive.
    const QByteArray big(99999, 'x');
    for (int burst : {1000, 65536}) {
        Pair pair(false);
        pair.SendPieces(Framed(big) + Framed("end"), burst);
        ASSERT_TRUE(WaitUntil([&] { return pair.owner.messages.size() == 2; }, 10000));
        EXPECT_EQ(pair.owner.messages[0], big);
        EXPECT_EQ(pair.owner.messages[1], "end");
    }
}

TEST(TVSocket, LengthOutOfRangeHandsNothingOn)
{
    Pair pair(false);
    QByteArray tooLong(4, '\0');
    const quint32 n = 100000;
    for (int i = 0; i < 4; ++i)
        tooLong[i] = char((n >> (8 * i)) & 0xFF);
    pair.SendPieces(tooLong + Framed("ok"), 4096);
    ASSERT_TRUE(WaitUntil([&] { return pair.owner.messages.size() == 1; }));
    EXPECT_EQ(pair.owner.messages[0], "ok");
}

TEST(TVSocket, CloseMessagesFollowTheFlag)
{
    for (BOOL closeMessage : {FALSE, TRUE}) {
        Pair pair(true);
        pair.server.m_bCloseMessage = closeMessage;
        pair.client.Close();
        ASSERT_TRUE(WaitUntil([&] { return !pair.owner.closes.isEmpty(); }));
        const auto expected = closeMessage ? qMakePair(WM_TVSOCKET_CLOSED, LPARAM(0))
                                           : qMakePair(WM_TVSOCKET_CLOSED_ID, LPARAM(7));
        EXPECT_EQ(pair.owner.closes.first(), expected);
    }
}

TEST(TVSocket, ListeningSocketAnnouncesAWaitingConnection)
{
    Owner owner;
    ASSERT_TRUE(owner.CreateEx(0, u"", u"owner", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr));
    CTVSocket listener;
    listener.m_hNotifyWnd = owner.GetSafeHwnd();
    ASSERT_TRUE(listener.Create(0, TV_SOCK_STREAM, u"127.0.0.1"));
    ASSERT_TRUE(listener.Listen());
    CString address;
    UINT port = 0;
    ASSERT_TRUE(listener.GetSockName(address, port));
    EXPECT_EQ(QString(address), "127.0.0.1");
    CSocket client;
    client.SetBlockingTimeout(5000);
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Connect(u"127.0.0.1", port));
    ASSERT_TRUE(WaitUntil([&] { return owner.accepts == 1; }));
    CTVSocket accepted;
    ASSERT_TRUE(listener.Accept(accepted));
    CString peer;
    UINT peerPort = 0;
    EXPECT_TRUE(accepted.GetPeerName(peer, peerPort));
    EXPECT_EQ(QString(peer), "127.0.0.1");
    owner.DestroyWindow();
}

TEST(Socket, ConnectToAClosedPortIsRefused)
{
    CSocket probe;
    const UINT port = tv::test::BindWithoutListening(probe);
    ASSERT_NE(port, 0u);
    CSocket client;
    client.SetBlockingTimeout(5000);
    ASSERT_TRUE(client.Create());
    EXPECT_FALSE(client.Connect(u"127.0.0.1", port));
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
}

TEST(Socket, AsyncConnectReportsThroughOnConnect)
{
    struct Async : CAsyncSocket {
        int result = -1;
        void OnConnect(int error) override { result = error; }
    };
    CSocket listener;
    ASSERT_TRUE(listener.Create(0, TV_SOCK_STREAM, u"127.0.0.1"));
    ASSERT_TRUE(listener.Listen());
    CString address;
    UINT port = 0;
    ASSERT_TRUE(listener.GetSockName(address, port));
    Async client;
    ASSERT_TRUE(client.Create());
    if (!client.Connect(u"127.0.0.1", port)) {
        EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    }
    ASSERT_TRUE(WaitUntil([&] { return client.result != -1; }));
    EXPECT_EQ(client.result, 0);
    char byte = 0;
    EXPECT_EQ(client.Receive(&byte, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
}

TEST(Socket, DescriptorMovesToAnotherThread)
{
    CSocket listener, client, accepted;
    ASSERT_TRUE(tv::test::ConnectOnLoopback(listener, client, accepted));
    const SOCKET handle = accepted.Detach();
    ASSERT_NE(handle, INVALID_SOCKET);
    EXPECT_EQ(accepted.m_hSocket, INVALID_SOCKET);

    struct Param { SOCKET handle; QByteArray got; };
    Param param{handle, {}};
    CWinThread* worker = AfxBeginThread(
        [](LPVOID p) -> UINT {
            auto* param = static_cast<Param*>(p);
            CSocket socket;
            socket.SetBlockingTimeout(5000);
            if (!socket.Attach(param->handle))
                return 1;
            char buffer[16] = {};
            const int n = socket.Receive(buffer, sizeof buffer);
            if (n > 0)
                param->got = QByteArray(buffer, n);
            socket.Send("pong", 4);
            return 0;
        },
        &param, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(worker, nullptr);
    HANDLE thread = tv::test::ResumeKeepingHandle(worker);
    ASSERT_EQ(client.Send("ping", 4), 4);
    char reply[8] = {};
    EXPECT_EQ(client.Receive(reply, sizeof reply), 4);
    EXPECT_EQ(QByteArray(reply, 4), "pong");
    EXPECT_EQ(tv::WaitWithMessageLoop(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(param.got, "ping");
}

TEST(TVSocket, AddressFunctions)
{
    const CString name = CTVSocket::GetComputerNameA();
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_LE(name.GetLength(), 24);
    EXPECT_EQ(QString(CTVSocket::GetHostIP(u"127.0.0.1")), "127.0.0.1");
    EXPECT_EQ(QString(CTVSocket::GetHostIP(u"localhost")), "127.0.0.1");
    EXPECT_TRUE(CTVSocket::GetHostIP(u"").IsEmpty());
    EXPECT_TRUE(CTVSocket::GetHostIP(u"no-such-host.invalid").IsEmpty());
    const QString ip = CTVSocket::GetCurrentIP();
    if (!ip.isEmpty()) {
        EXPECT_EQ(ip.count('.'), 3);
    }
}
