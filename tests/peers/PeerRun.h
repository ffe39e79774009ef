// The run of one peer: its thread, its listening socket on 127.0.0.1, its deadline and the
// bounded waits of its owner. The peers' shared states derive from it.
//
// Invariants:
//  1. start() returns only once the thread has tried to listen; port is then set, or
//     listenError says why not and the run is already finished.
//  2. The thread sees stop() or the deadline within one wait slice (20 ms) and ends by itself.
//  3. Everything the thread and the owner share is guarded by mutex; changed is signalled on
//     every change the owner may wait for.
#pragma once

#include <QtCore/QDeadlineTimer>
#include <QtCore/QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QTcpServer;

namespace tvpeers {

// Longest single blocking wait of a peer's thread.
inline constexpr int kPeerSliceMs = 20;

struct PeerRun
{
    int deadlineMs = 60000;
    quint16 fixedPort = 0;
    std::atomic<bool> stopRequested{false};

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool startDone = false;
    bool finished = false;
    quint16 port = 0;
    QString listenError;
    std::thread thread;

    // True once stop() was called or the deadline has passed.
    bool stopped(const QDeadlineTimer& deadline) const { return stopRequested.load() || deadline.hasExpired(); }
    // On the peer's thread: listens on 127.0.0.1 (fixedPort, 0 for an ephemeral one) and
    // reports the outcome to start(). Returns false when it cannot listen; the run is then over.
    bool listen(QTcpServer& server);
    // On the peer's thread: marks the run over and wakes the owner.
    void finish();

    // Runs body on a new thread and returns once it has listened. Returns false when already
    // started (listenError says so) or when it could not listen.
    bool start(const std::function<void()>& body);
    // Asks the thread to end and joins it (within one slice plus the current write's time-out).
    void stop();
    // Waits at most ms for done() (checked under mutex). When pumpEvents is set and the calling
    // thread runs a Qt event dispatcher, its events are processed meanwhile, so windows and
    // timers of the code under test keep working. Returns done() at the end.
    bool waitUntil(int ms, bool pumpEvents, const std::function<bool()>& done);
};

} // namespace tvpeers
