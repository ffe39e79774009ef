// The run of one peer: thread, listening socket, bounded waits.
#include "tests/peers/PeerRun.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

#include <chrono>

namespace tvpeers {

// Runs a peer's body on its own thread and gives the owner bounded waits on it. start() blocks
// until the body has called listen(), which publishes either the port or an error under mutex.
// finish() marks the end, and stop() raises an atomic flag before joining.
bool PeerRun::listen(QTcpServer& server)
{
    const bool listening = server.listen(QHostAddress::LocalHost, fixedPort);
    {
        std::lock_guard lock(mutex);
        startDone = true;
        if (listening)
            port = server.serverPort();
        else
            listenError = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(fixedPort).arg(server.errorString());
        finished = !listening;
    }
    changed.notify_all();
    return listening;
}

void PeerRun::finish()
{
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    changed.notify_all();
}

bool PeerRun::start(const std::function<void()>& body)
{
    std::unique_lock lock(mutex);
    if (started) {
        listenError = QStringLiteral("the peer was started twice");
        return false;
    }
    started = true;
    thread = std::thread(body);
    // The wait releases mutex, which listen() needs to report its outcome.
    changed.wait(lock, [this] { return startDone; });
    return port != 0;
}

void PeerRun::stop()
{
    stopRequested.store(true);
    // Joined before mutex is taken: the thread locks it in listen() and finish(), so holding it
    // here would deadlock.
    if (thread.joinable())
        thread.join();
    std::lock_guard lock(mutex);
    finished = true;
}

bool PeerRun::waitUntil(int ms, bool pumpEvents, const std::function<bool()>& done)
{
    const QDeadlineTimer until(std::max(ms, 0));
    const bool pump = pumpEvents && QCoreApplication::instance() != nullptr
                      && QAbstractEventDispatcher::instance(QThread::currentThread()) != nullptr;
    for (;;) {
        // Events run before the lock is taken, so a handler may lock mutex itself.
        if (pump)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::unique_lock lock(mutex);
        if (done())
            return true;
        if (until.hasExpired())
            return false;
        // Without pumping, 120 ms left gives waits of up to 50, 50 and 20 ms.
        const auto slice = std::chrono::milliseconds(pump ? 5 : std::min<qint64>(until.remainingTime(), 50));
        changed.wait_for(lock, slice);
        if (done())
            return true;
    }
}

} // namespace tvpeers
