// The read notification of CAsyncSocket: one OnReceive until the owner reads (also while its
// handler runs a nested message loop), another while bytes are left, and none after a handler
// closed or deleted its own socket.
#include "platform/mfc/Socket.h"
#include "platform/mfc/WinThread.h"
#include "tests/support/Loopback.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/socket.h>

namespace {

// A socket whose OnReceive runs a test's step.
class Receiver : public CAsyncSocket {
public:
    int calls = 0;
    std::vector<int> closes;   // the error codes OnClose was given
    std::function<void(Receiver&)> step;
    void SetPeekFree(bool on) { m_peekFreeReceive = on; }
    void OnReceive(int) override
    {
        ++calls;
        auto run = step;   // the step may delete this object
        if (run)
            run(*this);
    }
    void OnClose(int error) override { closes.push_back(error); }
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

    Connection() { tv::test::ConnectOnLoopback(listener, client, *receiver); }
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
    for (const bool peekFree : {false, true})
    for (const bool deleteIt : {false, true}) {
        SCOPED_TRACE(deleteIt ? "deleted" : "closed");
        SCOPED_TRACE(peekFree ? "without peek" : "with peek");
        Connection link;
        link.receiver->SetPeekFree(peekFree);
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

// With or without the peek before each notification, a handler that reads never sees 0 from
// Receive: a close or a reset of the peer comes as OnClose with its code, once.
TEST(SocketNotify, ACloseComesAsOnCloseWithOrWithoutThePeek)
{
    for (const bool peekFree : {false, true})
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(peekFree ? "without peek" : "with peek");
        SCOPED_TRACE(reset ? "reset" : "closed");
        Connection link;
        link.receiver->SetPeekFree(peekFree);
        std::vector<int> reads;
        link.receiver->step = [&](Receiver& r) {
            char buffer[64];
            const int n = r.Receive(buffer, sizeof buffer);
            reads.push_back(n < 0 ? -WSAGetLastError() : n);
        };
        link.Send("abc");
        ASSERT_TRUE(PumpUntil([&] { return !reads.empty(); }));
        EXPECT_EQ(reads.front(), 3);
        if (reset) {
            const linger hard{1, 0};
            ::setsockopt(static_cast<int>(link.client.m_hSocket), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
        link.client.Close();
        ASSERT_TRUE(PumpUntil([&] { return !link.receiver->closes.empty(); }));
        Pump(50);
        ASSERT_EQ(link.receiver->closes.size(), 1u);
        EXPECT_EQ(link.receiver->closes[0], reset ? WSAECONNRESET : 0);
        for (size_t i = 1; i < reads.size(); ++i)
            EXPECT_EQ(reads[i], -WSAEWOULDBLOCK) << "read " << i;
        EXPECT_LE(reads.size(), peekFree ? 2u : 1u);
    }
}

} // namespace
