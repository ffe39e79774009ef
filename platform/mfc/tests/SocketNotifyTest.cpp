// The read notification of CAsyncSocket: one OnReceive until the owner reads (also while its
// handler runs a nested message loop), another while bytes are left, and none after a handler
// closed or deleted its own socket.
#include "platform/mfc/Socket.h"
#include "platform/mfc/WinThread.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A socket whose OnReceive runs a test's step.
class Receiver : public CAsyncSocket {
public:
    int calls = 0;
    std::function<void(Receiver&)> step;
    void OnReceive(int) override
    {
        ++calls;
        auto run = step;   // the step may delete this object
        if (run)
            run(*this);
    }
    int Read(int length)
    {
        char buffer[64] = {};
        return Receive(buffer, length);
    }
};

void Pump(DWORD ms)
{
    tv::WaitWithMessageLoop([] { return false; }, ms);
}

bool PumpUntil(const std::function<bool()>& done)
{
    return tv::WaitWithMessageLoop(done, 5000) == 0;
}

// A client socket connected to an accepted Receiver.
struct Connection {
    CSocket listener;
    CSocket client;
    Receiver* receiver = new Receiver;

    Connection()
    {
        EXPECT_TRUE(listener.Create(0, TV_SOCK_STREAM, u"127.0.0.1"));
        EXPECT_TRUE(listener.Listen());
        CString address;
        UINT port = 0;
        EXPECT_TRUE(listener.GetSockName(address, port));
        client.SetBlockingTimeout(5000);
        listener.SetBlockingTimeout(5000);
        EXPECT_TRUE(client.Create());
        EXPECT_TRUE(client.Connect(u"127.0.0.1", port));
        EXPECT_TRUE(listener.Accept(*receiver));
    }
    ~Connection() { delete receiver; }
    void Send(const char* bytes) { EXPECT_EQ(client.Send(bytes, int(strlen(bytes))), int(strlen(bytes))); }
};

TEST(SocketNotify, OneReceiveNotificationUntilTheOwnerReads)
{
    struct Case {
        const char* name;
        int readPerCall;   // bytes each OnReceive takes (0: none)
        int expectedCalls; // for the 6 bytes sent
    };
    const Case cases[] = {
        {"a handler that never reads hears once", 0, 1},
        {"a handler that reads everything hears once", 64, 1},
        {"a handler that reads in parts hears once per part", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection link;
        const int per = c.readPerCall;
        link.receiver->step = [per](Receiver& r) {
            if (per > 0)
                r.Read(per);
        };
        link.Send("abcdef");
        ASSERT_TRUE(PumpUntil([&] { return link.receiver->calls >= c.expectedCalls; }));
        Pump(100);
        EXPECT_EQ(link.receiver->calls, c.expectedCalls);
    }
}

TEST(SocketNotify, UnreadBytesNotifyAgainOnceTheOwnerReadsLater)
{
    Connection link;
    link.Send("xy");
    ASSERT_TRUE(PumpUntil([&] { return link.receiver->calls == 1; }));
    Pump(50);
    EXPECT_EQ(link.receiver->calls, 1);
    // Reading one byte outside the handler re-arms the notification for the one left.
    EXPECT_EQ(link.receiver->Read(1), 1);
    ASSERT_TRUE(PumpUntil([&] { return link.receiver->calls == 2; }));
    EXPECT_EQ(link.receiver->Read(64), 1);
    Pump(50);
    EXPECT_EQ(link.receiver->calls, 2);
    // New bytes after everything was read notify again.
    link.Send("z");
    ASSERT_TRUE(PumpUntil([&] { return link.receiver->calls == 3; }));
}

TEST(SocketNotify, NestedLoopBeforeTheReadGetsNoSecondNotification)
{
    Connection link;
    int nestedCalls = -1;
    link.receiver->step = [&](Receiver& r) {
        if (r.calls > 1)
            return;
        Pump(100);   // a handler that waits for something, its thread's messages handled
        nestedCalls = r.calls;
        r.Read(64);
    };
    link.Send("data");
    ASSERT_TRUE(PumpUntil([&] { return nestedCalls != -1; }));
    EXPECT_EQ(nestedCalls, 1);
    Pump(50);
    EXPECT_EQ(link.receiver->calls, 1);
    link.Send("more");
    ASSERT_TRUE(PumpUntil([&] { return link.receiver->calls == 2; }));
}

TEST(SocketNotify, HandlerMayCloseOrDeleteItsSocket)
{
    for (const bool deleteIt : {false, true}) {
        SCOPED_TRACE(deleteIt ? "deleted" : "closed");
        Connection link;
        bool done = false;
        link.receiver->step = [&](Receiver& r) {
            r.Read(1);   // bytes stay behind
            if (deleteIt) {
                link.receiver = nullptr;
                delete &r;
            } else {
                r.Close();
            }
            done = true;
            Pump(50);   // a nested loop must not reach the socket any more
        };
        link.Send("abc");
        ASSERT_TRUE(PumpUntil([&] { return done; }));
        Pump(50);
        if (!deleteIt) {
            EXPECT_EQ(link.receiver->calls, 1);
            EXPECT_EQ(link.receiver->m_hSocket, INVALID_SOCKET);
        }
    }
}

} // namespace
