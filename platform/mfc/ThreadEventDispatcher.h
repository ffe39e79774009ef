// The event dispatcher of CWinThread threads: one poll over the thread's enabled socket
// notifiers and an eventfd, timers from a small list, posted Qt events through
// QCoreApplication. The GUI thread keeps Qt's own dispatcher.
//
//  1. processEvents sends the thread's posted events, then polls unless told not to wait, a
//     timer is due or a wake-up is pending; it activates the ready notifiers, the due timers,
//     and the events posted while it waited. It returns whether anything was handled.
//  2. wakeUp may be called from any thread; one eventfd write per wake-up, however many
//     posts come before the thread reads it. interrupt() makes the running or the next
//     blocking processEvents return at once (QEventLoop::exit).
//  3. A notifier or timer removed while others are being activated (by a handler) is not
//     activated any more in that pass; a timer does not fire again while its own event
//     handler runs (a nested loop in the handler).
//  4. Read notifiers fire on POLLIN, POLLHUP or POLLERR, write notifiers on POLLOUT, POLLHUP or
//     POLLERR, exception notifiers on POLLPRI, POLLHUP or POLLERR; one whose descriptor is
//     not open is disabled (as Qt's dispatchers do).
#pragma once

#include <QtCore/QAbstractEventDispatcher>

#include <atomic>
#include <chrono>
#include <vector>

#include <poll.h>

namespace tv {

class ThreadEventDispatcher : public QAbstractEventDispatcher {
public:
    // Throws std::system_error when no eventfd can be made.
    explicit ThreadEventDispatcher(QObject* parent = nullptr);
    ~ThreadEventDispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;

    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;

    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    // Milliseconds until the timer fires (0 when due); -1 for an unknown timer.
    int remainingTime(int timerId) override;

    void wakeUp() override;
    void interrupt() override;

    // Makes the calling thread use a new dispatcher of this kind; FALSE (and nothing changed)
    // when the thread has one already.
    static bool InstallOnCurrentThread();

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        int id;
        qint64 interval;   // ms
        Qt::TimerType type;
        QObject* object;
        Clock::time_point due;
        bool inEvent = false;   // its timer event is being delivered
    };

    // Reads the eventfd and clears the pending wake-up; whether one was pending.
    bool TakeWakeUp();
    // Poll time-out in ms for the next due timer (-1: none), counted from `now`.
    int TimerWait(Clock::time_point now) const;
    int ActivateNotifiers();
    int ActivateTimers();
    Timer* FindTimer(int id);

    int m_wakeFd = -1;
    std::atomic<bool> m_wakePending{false};
    std::atomic<bool> m_interrupted{false};
    std::vector<QSocketNotifier*> m_notifiers;   // enabled ones, in registration order
    std::vector<QSocketNotifier*> m_pending;     // ready, not yet activated in this pass
    std::vector<pollfd> m_pollFds;               // m_notifiers' descriptors, then the eventfd
    std::vector<Timer> m_timers;
};

} // namespace tv
