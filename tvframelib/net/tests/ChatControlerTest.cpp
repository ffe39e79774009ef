// CChatControler over loopback: the message bytes against a fixture, a client and a server
// exchanging texts, read batches and their notices, the ends of a connection, waiting for an
// answer, sub-servers and the port proposals, and the text convention.
#include "tvframelib/net/ChatControler.h"
#include "tvframelib/net/NetIds.h"

#include "platform/mfc/File.h"
#include "platform/mfc/WinThread.h"
#include "tests/support/Loopback.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>

namespace {

constexpr UINT kMsgNotice = WM_APP + 0x40;
constexpr UINT kConNotice = WM_APP + 0x41;

QByteArray Fixture(const char* name)
{
    QFile f(qEnvironmentVariable("TV_TEST_DATA") + "/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A window that records the controller's notices (and may act on each text).
class Sink : public CWnd {
public:
    struct Notice {
        CClientSocket* connection;
        CString text;
    };
    std::vector<Notice> texts;
    std::vector<CClientSocket*> connections;
    CChatControler* ownQueue = nullptr;   // the queue of notices without connection
    bool removeText = false;
    std::function<void(CClientSocket*, const CString&)> onText;

    Sink() { EXPECT_TRUE(CreateEx(0, u"", u"sink", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr)); }
    ~Sink() override { DestroyWindow(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kConNotice) {
            connections.push_back(reinterpret_cast<CClientSocket*>(wParam));
            return 0;
        }
        if (message != kMsgNotice)
            return CWnd::WindowProc(message, wParam, lParam);
        auto* connection = reinterpret_cast<CClientSocket*>(wParam);
        CChatControler* owner = connection ? connection->GetControler() : ownQueue;
        const auto position = reinterpret_cast<POSITION>(lParam);
        const CString text = owner->m_msgList.GetAt(position);
        texts.push_back({connection, text});
        if (removeText)
            owner->m_msgList.RemoveAt(position);
        if (onText)
            onText(connection, text);
        return 0;
    }
};

bool WaitUntil(const std::function<bool()>& done, DWORD ms = 5000)
{
    return tv::WaitWithMessageLoop(done, ms) == 0;
}

UINT FreePort()
{
    CAsyncSocket probe;
    EXPECT_TRUE(probe.Create(0, TV_SOCK_STREAM, FD_ALL_EVENTS, u"127.0.0.1"));
    CString address;
    UINT port = 0;
    probe.GetSockName(address, port);
    return port;
}

// A server controller with its window, listening on a free port.
struct Server {
    Sink sink;
    CChatControler chat;
    UINT port = FreePort();
    Server()
    {
        sink.ownQueue = &chat;
        chat.InitCall(TRUE, port);
        chat.RegIncommingMsg(&sink, kMsgNotice);
        chat.RegIncommingCon(&sink, kConNotice);
        EXPECT_EQ(chat.StartServer(), 1);
    }
};

// A plain socket connected to a port, for writing raw bytes.
struct RawPeer {
    CSocket socket;
    explicit RawPeer(UINT port)
    {
        socket.SetBlockingTimeout(5000);
        EXPECT_TRUE(socket.Create());
        EXPECT_TRUE(socket.Connect(u"127.0.0.1", port));
    }
    void Send(const QByteArray& bytes) { EXPECT_EQ(socket.Send(bytes.constData(), static_cast<int>(bytes.size())), bytes.size()); }
};

QByteArray Message(WORD flag, const QByteArray& ansi)
{
    QByteArray m;
    m.append(static_cast<char>(flag & 0xFF)).append(static_cast<char>(flag >> 8));
    return m.append(static_cast<char>(ansi.size())).append(ansi);
}

TEST(ChatMessage, BytesMatchTheFixtureBothWays)
{
    tv::test::TempDrives drives;
    drives.MapDrive('C');
    const struct {
        WORD flag;
        CString text;
    } messages[] = {{0, CString("HELLO a,\"b,c\",d")}, {0, CString("Γειά")}, {1, CString()}};
    {
        CFile file(CString(u"C:\\chat.bin"), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        for (const auto& m : messages) {
            CMsg msg;
            msg.m_wFlag = m.flag;
            msg.m_strText = m.text;
            msg.m_msgList.AddTail(CString("never sent"));
            msg.Serialize(ar);
        }
        ar.Close();
        file.Close();
    }
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\chat.bin")).toHex(' '), Fixture("chat-messages.bin").toHex(' '));

    CFile file(qEnvironmentVariable("TV_TEST_DATA") + "/chat-messages.bin", CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    for (const auto& m : messages) {
        CMsg msg;
        msg.Serialize(ar);
        EXPECT_EQ(msg.m_wFlag, m.flag);
        EXPECT_EQ(msg.m_strText, m.text);
    }
    EXPECT_TRUE(ar.IsBufferEmpty());
}

TEST(ChatControler, ClientAndServerExchangeTexts)
{
    Server server;
    server.sink.onText = [&](CClientSocket* connection, const CString& text) {
        server.chat.Answer(connection, CString("ΑΠΑΝΤΗΣΗ ") + text);
    };
    Sink clientSink;
    CChatControler client;
    client.InitCall(FALSE, 0);
    client.RegIncommingMsg(&clientSink, kMsgNotice);
    ASSERT_EQ(client.StartClient(CString("127.0.0.1"), server.port), 1);
    EXPECT_EQ(client.GetHost(), CString("127.0.0.1"));
    EXPECT_EQ(client.m_nLastPort, server.port);

    ASSERT_EQ(client.SendMsg2Srv(CString("ΠΑΡΑΓΓΕΛΙΑ 12,\"Α,Β\"")), 1);
    EXPECT_FALSE(client.IsAnswered());
    EXPECT_TRUE(client.ClientWait4Ans(5));

    ASSERT_EQ(server.sink.texts.size(), 1u);
    EXPECT_EQ(server.sink.texts[0].text, CString("ΠΑΡΑΓΓΕΛΙΑ 12,\"Α,Β\""));
    EXPECT_EQ(server.sink.connections, std::vector<CClientSocket*>{server.sink.texts[0].connection});
    ASSERT_TRUE(WaitUntil([&] { return !clientSink.texts.empty(); }));
    EXPECT_EQ(clientSink.texts[0].text, CString("ΑΠΑΝΤΗΣΗ ΠΑΡΑΓΓΕΛΙΑ 12,\"Α,Β\""));
    EXPECT_EQ(client.GetLastMsg(), CString("ΠΑΡΑΓΓΕΛΙΑ 12,\"Α,Β\""));
    EXPECT_EQ(server.chat.GetLastAnsw(), CString("ΑΠΑΝΤΗΣΗ ΠΑΡΑΓΓΕΛΙΑ 12,\"Α,Β\""));

    // The server shuts down: the client sees the end of the stream and stops.
    server.chat.ShutDown();
    EXPECT_TRUE(server.chat.IsStopped());
    EXPECT_TRUE(WaitUntil([&] { return client.IsStopped(); }));
    EXPECT_EQ(client.SendMsg2Srv(CString("late")), 0);
}

TEST(ChatControler, OneBatchGivesOneNoticePerTextInOrder)
{
    for (bool removeText : {false, true}) {
        Server server;
        server.sink.removeText = removeText;
        RawPeer peer(server.port);
        ASSERT_TRUE(WaitUntil([&] { return server.sink.connections.size() == 1; }));
        peer.Send(Message(0, "one") + Message(0, "two") + Message(0, "three"));
        ASSERT_TRUE(WaitUntil([&] { return server.sink.texts.size() >= 3; }));
        tv::WaitWithMessageLoop([] { return false; }, 100);
        ASSERT_EQ(server.sink.texts.size(), 3u) << removeText;
        EXPECT_EQ(server.sink.texts[0].text, CString("one"));
        EXPECT_EQ(server.sink.texts[1].text, CString("two"));
        EXPECT_EQ(server.sink.texts[2].text, CString("three"));
        EXPECT_EQ(server.chat.m_msgList.GetCount(), removeText ? 0 : 3);
    }
}

TEST(ChatControler, ConnectionEndsOnCloseFlagPeerCloseOrCutMessage)
{
    const struct {
        const char* what;
        QByteArray bytes;
        bool close;
    } cases[] = {
        {"close flag", Message(1, "bye"), false},
        {"peer close", QByteArray(), true},
        {"cut message", QByteArray::fromHex("0000" "09") + "abc", true},
    };
    for (const auto& c : cases) {
        Server server;
        auto peer = std::make_unique<RawPeer>(server.port);
        ASSERT_TRUE(WaitUntil([&] { return server.chat.m_connections.GetCount() == 1; })) << c.what;
        if (!c.bytes.isEmpty())
            peer->Send(c.bytes);
        if (c.close)
            peer.reset();
        EXPECT_TRUE(WaitUntil([&] { return server.chat.m_connections.IsEmpty(); })) << c.what;
        EXPECT_TRUE(server.sink.texts.empty()) << c.what;
    }
}

TEST(ChatControler, WaitingForAnAnswerEndsAfterTheLimit)
{
    Server server;   // never answers
    CChatControler client;
    client.InitCall(FALSE, 0);
    ASSERT_EQ(client.StartClient(CString("127.0.0.1"), server.port), 1);
    ASSERT_EQ(client.SendMsg2Srv(CString("hello")), 1);
    EXPECT_FALSE(client.ClientWait4Ans(0));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(client.ClientWait4Ans(1));
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_LT(timer.elapsed(), 3500);
    ASSERT_EQ(server.sink.texts.size(), 1u);
}

TEST(ChatControler, DroppedConnectionAndFailedSends)
{
    Server server;
    RawPeer peer(server.port);
    ASSERT_TRUE(WaitUntil([&] { return server.sink.connections.size() == 1; }));
    CClientSocket* connection = server.sink.connections[0];
    EXPECT_EQ(connection->HasConnectionDropped(), 0);
    EXPECT_EQ(server.chat.Answer(connection, CString("ok")), 1);
    char buffer[16];
    EXPECT_GT(peer.socket.Receive(buffer, sizeof buffer), 0);
    EXPECT_EQ(connection->HasConnectionDropped(), 0);

    // An aborted output sends nothing and says so.
    connection->Abort();
    EXPECT_TRUE(connection->IsAborted());
    EXPECT_EQ(server.chat.Answer(connection, CString("lost")), 0);
    EXPECT_EQ(server.chat.Answer(nullptr, CString("none")), 0);

    // The peer closes: seen at once (no messages are handled, so the connection still lives),
    // then the controller lets the connection go.
    peer.socket.Close();
    QThread::msleep(50);
    EXPECT_EQ(connection->HasConnectionDropped(), 1);
    EXPECT_TRUE(WaitUntil([&] { return server.chat.m_connections.IsEmpty(); }));
}

TEST(ChatControler, RolesAndFailedStarts)
{
    CChatControler server;
    EXPECT_EQ(server.StartClient(CString("127.0.0.1"), 1), 0);   // wrong role
    EXPECT_EQ(server.SendMsg2Srv(CString("x")), 0);
    CChatControler client;
    client.InitCall(FALSE, 0);
    EXPECT_EQ(client.StartServer(), 0);
    CAsyncSocket bound;
    const UINT closedPort = tv::test::BindWithoutListening(bound);
    ASSERT_NE(closedPort, 0u);
    EXPECT_EQ(client.StartClient(CString("127.0.0.1"), closedPort), 0);   // nobody listens
    EXPECT_TRUE(client.IsStopped());

    Server busy;
    CChatControler second;
    second.InitCall(TRUE, busy.port);
    EXPECT_EQ(second.StartServer(), 0);   // the port is taken
    EXPECT_EQ(busy.chat.StartServer(), 0);   // running already
}

TEST(ChatControler, PortProposals)
{
    CChatControler fresh;
    EXPECT_EQ(fresh.GetNewPort(FALSE), 702u);

    CChatControler low;
    EXPECT_EQ(low.RegisterSrvPort(600, nullptr), 1);
    EXPECT_EQ(low.RegisterSrvPort(600, nullptr), 0);
    EXPECT_EQ(low.GetNewPort(FALSE), 602u);

    // A search that cannot go on ends with no port.
    CChatControler top;
    top.RegisterSrvPort(65535, nullptr);
    EXPECT_EQ(top.GetNewPort(TRUE), 0u);
}

TEST(ChatControler, SubServersReportToTheSameWindowAndReleaseTheirPorts)
{
    Server server;
    const UINT port = FreePort();
    ASSERT_EQ(server.chat.CreateSrvAtPort(port), 1);
    EXPECT_EQ(server.chat.CreateSrvAtPort(port), 0);
    ASSERT_TRUE(server.chat.FindSrvPort(port));
    CChatControler* sub = server.chat.GetPortSearch().pControler;
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(server.chat.m_nLastPort, port);

    RawPeer peer(port);
    peer.Send(Message(0, "sub"));
    ASSERT_TRUE(WaitUntil([&] { return !server.sink.texts.empty(); }));
    EXPECT_EQ(server.sink.texts[0].connection->GetControler(), sub);
    EXPECT_EQ(server.sink.texts[0].text, CString("sub"));

    EXPECT_EQ(server.chat.DestroySrvAtPort(port, FALSE), 1);
    EXPECT_TRUE(server.chat.IsSrvPortRegister(port));
    EXPECT_EQ(server.chat.GetPortSearch().pControler, nullptr);
    EXPECT_EQ(server.chat.GetNewPort(FALSE), port);
    EXPECT_EQ(server.chat.DestroySrvAtPort(port, TRUE), 1);
    EXPECT_FALSE(server.chat.IsSrvPortRegister(port));
    EXPECT_EQ(server.chat.DestroySrvAtPort(port, TRUE), 0);

    // With create the proposal is started; shutting the server down takes it along.
    const UINT next = server.chat.GetNewPort(TRUE);
    ASSERT_NE(next, 0u);
    EXPECT_TRUE(server.chat.IsSrvPortRegister(next));
    server.chat.ShutDown();
    EXPECT_TRUE(server.chat.m_srvPorts.empty());
}

TEST(ChatControler, ParseMsgSplitsCommandAndParameters)
{
    const struct {
        const char* text;
        const char* command;
        std::vector<const char*> params;
    } cases[] = {
        {"  SEND 12,\"a, b\",x  ", "SEND", {"12", "\"a, b\"", "x"}},
        {"QUIT", "QUIT", {}},
        {"CMD  one", "CMD", {" one"}},
        {"CMD a,,b", "CMD", {"a", "", "b"}},
        {"CMD \"unclosed, quote", "CMD", {"\"unclosed, quote"}},
        {"", "", {}},
        {"ΕΝΤΟΛΗ α,β", "ΕΝΤΟΛΗ", {"α", "β"}},
    };
    for (const auto& c : cases) {
        CString text(c.text);
        CString command("old");
        CStringList params;
        CChatControler::ParseMsg(text, command, params);
        EXPECT_EQ(command, CString(c.command)) << c.text;
        ASSERT_EQ(params.GetCount(), static_cast<INT_PTR>(c.params.size())) << c.text;
        for (size_t i = 0; i < c.params.size(); ++i)
            EXPECT_EQ(CChatControler::GetParam(static_cast<int>(i), params), CString(c.params[i])) << c.text;
        EXPECT_EQ(CChatControler::GetParam(static_cast<int>(c.params.size()), params), CString()) << c.text;
        EXPECT_EQ(text, CString(c.text).Trim()) << c.text;
    }
}

TEST(ChatControler, AssembleMsgGathersOnlyNewTexts)
{
    Server server;
    RawPeer peer(server.port);
    ASSERT_TRUE(WaitUntil([&] { return server.sink.connections.size() == 1; }));
    CClientSocket* connection = server.sink.connections[0];
    peer.Send(Message(0, "a") + Message(0, "b"));
    ASSERT_TRUE(WaitUntil([&] { return server.sink.texts.size() == 2; }));
    std::unique_ptr<CMsg> first(server.chat.AssembleMsg(connection));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_msgList.GetCount(), 2);
    EXPECT_EQ(first->m_msgList.GetTail(), CString("b"));
    EXPECT_EQ(server.chat.AssembleMsg(connection), nullptr);
    EXPECT_EQ(server.chat.AssembleMsg(nullptr), nullptr);
}

} // namespace

namespace {

TEST(ChatControler, ABatchArrivingDuringANoticeWaitsForIt)
{
    Server server;
    std::vector<CString> events;
    RawPeer first(server.port);
    RawPeer second(server.port);
    ASSERT_TRUE(WaitUntil([&] { return server.sink.connections.size() == 2; }));
    server.sink.onText = [&](CClientSocket*, const CString& text) {
        events.push_back(text + CString(" begins"));
        if (text == CString("first")) {
            // The handler keeps the thread's messages going while the second text arrives.
            second.Send(Message(0, "second"));
            tv::WaitWithMessageLoop([] { return false; }, 300);
        }
        events.push_back(text + CString(" ends"));
    };
    first.Send(Message(0, "first"));
    ASSERT_TRUE(WaitUntil([&] { return events.size() == 4; }));
    const std::vector<CString> expected{CString("first begins"), CString("first ends"), CString("second begins"),
                                        CString("second ends")};
    EXPECT_EQ(events, expected);
}

TEST(ChatControler, ReceiverMayDestroyTheSubServerThatNotifiesIt)
{
    Server server;
    const UINT port = FreePort();
    ASSERT_EQ(server.chat.CreateSrvAtPort(port), 1);
    server.sink.onText = [&](CClientSocket*, const CString& text) {
        if (text == CString("QUIT"))
            server.chat.DestroySrvAtPort(port, TRUE);
    };
    RawPeer peer(port);
    peer.Send(Message(0, "QUIT") + Message(0, "after"));
    ASSERT_TRUE(WaitUntil([&] { return !server.chat.IsSrvPortRegister(port); }));
    tv::WaitWithMessageLoop([] { return false; }, 100);
    ASSERT_EQ(server.sink.texts.size(), 1u);   // the second text died with its sub-server
    EXPECT_EQ(server.chat.GetNewPort(FALSE), port);
}

TEST(ChatControler, APeerThatStopsInsideAMessageIsLetGo)
{
    Server server;
    RawPeer peer(server.port);
    ASSERT_TRUE(WaitUntil([&] { return server.sink.connections.size() == 1; }));
    server.sink.connections[0]->SetBlockingTimeout(200);
    peer.Send(QByteArray::fromHex("0000" "0a") + "abc");   // 10 bytes announced, 3 sent, peer stays
    EXPECT_TRUE(WaitUntil([&] { return server.chat.m_connections.IsEmpty(); }, 3000));
    EXPECT_TRUE(server.sink.texts.empty());
}

} // namespace
