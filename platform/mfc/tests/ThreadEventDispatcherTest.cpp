// The event dispatcher of CWinThread threads, driven on a plain thread of its own: posted
// events and wake-ups from other threads, interrupt, timers (order, stop, no re-entry from a
// nested loop), socket notifiers (readiness, one stopped by an earlier handler of the pass,
// direct ones called without an event), a deferred delete left by a nested loop, the loop
// signals for their listeners.
#include "platform/mfc/ThreadEventDispatcher.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QSocketNotifier>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using tv::ThreadEventDispatcher;

// Runs `body` on a new thread that uses the dispatcher; the thread's failures are the test's.
void OnDispatcherThread(const std::function<void(ThreadEventDispatcher&)>& body)
{
    std::thread([&] {
        ASSERT_TRUE(ThreadEventDispatcher::InstallOnCurrentThread());
        auto* dispatcher = dynamic_cast<ThreadEventDispatcher*>(QAbstractEventDispatcher::instance());
        ASSERT_NE(dispatcher, nullptr);
        EXPECT_FALSE(ThreadEventDispatcher::InstallOnCurrentThread()) << "a second install replaced the first";
        body(*dispatcher);
    }).join();
}

// Processes events until `done` or 5 s have passed; whether `done` came.
bool ProcessUntil(QAbstractEventDispatcher& dispatcher, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        dispatcher.processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

struct SocketPair {
    int fds[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    ~SocketPair()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
};

TEST(ThreadEventDispatcher, EventsPostedFromAnotherThreadEndAWait)
{
    OnDispatcherThread([](ThreadEventDispatcher& dispatcher) {
        QObject target;
        std::atomic<int> delivered{0};
        std::atomic<int> posted{0};   // calls whose posting has returned
        std::thread poster([&] {
            QThread::msleep(30);   // the dispatcher is blocked in its poll by then
            for (int i = 0; i < 3; ++i) {
                QMetaObject::invokeMethod(&target, [&, i] {
                    // A queued call is freed by whichever thread lets go of it last, as a
                    // reference count inside Qt decides, which the thread sanitizer cannot see.
                    // Waiting until the poster has let go makes this thread the last one, in an
                    // order the sanitizer sees.
                    while (posted.load(std::memory_order_acquire) <= i)
                        std::this_thread::yield();
                    ++delivered;
                }, Qt::QueuedConnection);
                posted.store(i + 1, std::memory_order_release);
            }
        });
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(ProcessUntil(dispatcher, [&] { return delivered == 3; }));
        EXPECT_LT(clock.elapsed(), 2000);
        poster.join();
    });
}

TEST(ThreadEventDispatcher, ExitFromAnotherThreadEndsTheLoop)
{
    OnDispatcherThread([](ThreadEventDispatcher&) {
        QEventLoop loop;
        std::thread other([&] {
            QElapsedTimer clock;
            clock.start();
            while (!loop.isRunning() && clock.elapsed() < 5000)
                QThread::msleep(1);
            QThread::msleep(20);   // blocked in its poll by then
            loop.exit(7);
        });
        QTimer guard;   // ends a hanging run
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, [&] { loop.exit(-1); });
        guard.start(5000);
        EXPECT_EQ(loop.exec(), 7);
        other.join();
    });
}

TEST(ThreadEventDispatcher, TimersFireInOrderAndStopWhenKilled)
{
    OnDispatcherThread([](ThreadEventDispatcher& dispatcher) {
        std::string fired;
        QTimer late, early, killed;
        // Far enough apart that a slow start of the three (a loaded machine, a sanitizer)
        // cannot change which one is due first.
        const struct {
            QTimer* timer;
            int ms;
            char mark;
        } timers[] = {{&late, 400, 'L'}, {&early, 10, 'E'}, {&killed, 200, 'K'}};
        QElapsedTimer clock;
        clock.start();
        for (const auto& t : timers) {
            t.timer->setSingleShot(true);
            t.timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(t.timer, &QTimer::timeout, [&fired, mark = t.mark] { fired += mark; });
            t.timer->start(t.ms);
        }
        const int killedId = killed.timerId();
        const int remaining = dispatcher.remainingTime(killedId);   // 0 once due, -1 for no timer
        EXPECT_GE(remaining, 0);
        EXPECT_LE(remaining, 200);
        killed.stop();
        EXPECT_EQ(dispatcher.remainingTime(killedId), -1);
        EXPECT_TRUE(ProcessUntil(dispatcher, [&] { return fired.size() == 2; }));
        EXPECT_GE(clock.elapsed(), 400);
        EXPECT_EQ(fired, "EL");
        EXPECT_TRUE(dispatcher.registeredTimers(&early).isEmpty());
    });
}

TEST(ThreadEventDispatcher, ATimerDoesNotFireAgainInsideItsOwnHandler)
{
    OnDispatcherThread([](ThreadEventDispatcher& dispatcher) {
        QTimer repeating;
        repeating.setInterval(0);
        int depth = 0, deepest = 0, calls = 0;
        QObject::connect(&repeating, &QTimer::timeout, [&] {
            ++calls;
            deepest = std::max(deepest, ++depth);
            if (calls == 1) {   // a nested loop inside the handler: the timer keeps still
                for (int i = 0; i < 5; ++i)
                    dispatcher.processEvents(QEventLoop::AllEvents);
            }
            --depth;
        });
        repeating.start();
        EXPECT_TRUE(ProcessUntil(dispatcher, [&] { return calls >= 3; }));
        EXPECT_EQ(deepest, 1);
    });
}

TEST(ThreadEventDispatcher, NotifiersFireOnReadinessAndNotAfterBeingStopped)
{
    struct Case {
        const char* name;
        bool dataWaiting;      // bytes are written to the read side's peer
        bool peerClosed;       // the peer is closed (a hang-up fires the read notifier)
        bool firstStopsSecond; // the first handler of the pass disables the other notifier
        int expectedReads;
        int expectedWrites;
    };
    const Case cases[] = {
        {"nothing waiting: only the write side is ready", false, false, false, 0, 1},
        {"bytes waiting: both fire", true, false, false, 1, 1},
        {"a hang-up counts as readable", false, true, false, 1, 1},
        {"a notifier stopped by an earlier handler is not activated", true, false, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnDispatcherThread([&c](ThreadEventDispatcher& dispatcher) {
            SocketPair pair;
            if (c.dataWaiting) {
                ASSERT_EQ(::write(pair.fds[1], "x", 1), 1);
            }
            if (c.peerClosed) {
                ::close(pair.fds[1]);
                pair.fds[1] = -1;
            }
            QSocketNotifier read(pair.fds[0], QSocketNotifier::Read);
            QSocketNotifier write(pair.fds[0], QSocketNotifier::Write);
            int reads = 0, writes = 0;
            QObject::connect(&read, &QSocketNotifier::activated, [&] {
                ++reads;
                read.setEnabled(false);
                if (c.firstStopsSecond)
                    write.setEnabled(false);
            });
            QObject::connect(&write, &QSocketNotifier::activated, [&] {
                ++writes;
                write.setEnabled(false);
            });
            dispatcher.processEvents(QEventLoop::AllEvents);
            dispatcher.processEvents(QEventLoop::AllEvents);
            EXPECT_EQ(reads, c.expectedReads);
            EXPECT_EQ(writes, c.expectedWrites);
        });
    }
}

TEST(ThreadEventDispatcher, DirectNotifiersAreCalledStraightAndStillWorkWhenMadeEnabled)
{
    OnDispatcherThread([](ThreadEventDispatcher& dispatcher) {
        SocketPair pair;
        ASSERT_EQ(::write(pair.fds[1], "x", 1), 1);
        struct Direct : tv::DirectSocketNotifier {
            using DirectSocketNotifier::DirectSocketNotifier;
            int calls = 0;
            void Activate() override
            {
                ++calls;
                setEnabled(false);
            }
        } direct(pair.fds[0], QSocketNotifier::Read);
        int signalled = 0;
        QObject::connect(&direct, &QSocketNotifier::activated, [&] {
            ++signalled;
            direct.setEnabled(false);
        });
        // Made enabled, it was registered before it was a direct one: the signal serves.
        dispatcher.processEvents(QEventLoop::AllEvents);
        EXPECT_EQ(signalled, 1);
        EXPECT_EQ(direct.calls, 0);
        // Enabled again once made: called straight, no event and no signal.
        direct.setEnabled(true);
        dispatcher.processEvents(QEventLoop::AllEvents);
        EXPECT_EQ(direct.calls, 1);
        EXPECT_EQ(signalled, 1);
    });
}

TEST(ThreadEventDispatcher, ADeferredDeleteLeftByANestedLoopGoesOnceThatLoopEnds)
{
    OnDispatcherThread([](ThreadEventDispatcher&) {
        QEventLoop outer;
        QObject context;
        auto* doomed = new QObject;
        bool deleted = false;
        QObject::connect(doomed, &QObject::destroyed, [&] {
            deleted = true;
            outer.quit();
        });
        QTimer::singleShot(0, &context, [&] {
            doomed->deleteLater();
            QEventLoop inner;
            QTimer::singleShot(0, &inner, &QEventLoop::quit);
            inner.exec();
            EXPECT_FALSE(deleted) << "deleted inside the nested loop";
        });
        // Nothing is posted after the nested loop: only its end may bring the delete.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &outer, &QEventLoop::quit);
        guard.start(3000);
        outer.exec();
        EXPECT_TRUE(deleted);
    });
}

TEST(ThreadEventDispatcher, LoopSignalsReachTheirListenersOnly)
{
    OnDispatcherThread([](ThreadEventDispatcher& dispatcher) {
        int awakened = 0;
        const auto connection = QObject::connect(&dispatcher, &QAbstractEventDispatcher::awake, [&] { ++awakened; });
        dispatcher.processEvents(QEventLoop::AllEvents);
        EXPECT_EQ(awakened, 1);
        QObject::disconnect(connection);
        dispatcher.processEvents(QEventLoop::AllEvents);
        EXPECT_EQ(awakened, 1);
    });
}

} // namespace
