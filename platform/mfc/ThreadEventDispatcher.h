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
//  4. A DirectSocketNotifier is activated by a plain call of its Activate, not through an event
//     sent through the application (no event filter sees it); other notifiers get the
//     QEvent::SockAct event as with Qt's dispatchers.
//  5. Posted events are sent when something may have been posted since the last time: a
//     wake-up (every post wakes the receiver's thread) or the end of a nested pass (events a
//     nested loop could not deliver, such as a deferred delete of an outer level).
//  6. Read notifiers fire on POLLIN, POLLHUP or POLLERR, write notifiers on POLLOUT, POLLHUP or
//     POLLERR, exception notifiers on POLLPRI, POLLHUP or POLLERR; one whose descriptor is
//     not open is disabled (as Qt's dispatchers do).
#pragma once

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QSocketNotifier>

#include <atomic>
#include <chrono>
#include <vector>

#include <poll.h>

namespace tv {

// A socket notifier whose owner is called straight from ThreadEventDispatcher. It still emits
// `activated` when another dispatcher (the GUI thread's) delivers it; Activate must do what the
// owner's connection to that signal does.
class DirectSocketNotifier : public QSocketNotifier {
public:
    using QSocketNotifier::QSocketNotifier;
    virtual void Activate() = 0;
};

// Deletes the socket notifiers retired on the calling thread whose deferred deletion has not
// run yet. A worker thread calls it as it ends: its loop may stop before Qt lets a deletion
// through, and what is left would hold the thread's data for good.
void DeleteRetiredSocketNotifiers();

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

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    static bool IsLoopSignal(const QMetaMethod& signal);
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
    void SendPostedEvents();
    // Poll time-out in ms for the next due timer (-1: none), counted from `now`.
    int TimerWait(Clock::time_point now) const;
    int ActivateNotifiers();
    int ActivateTimers();
    Timer* FindTimer(int id);

    int m_wakeFd = -1;
    std::atomic<bool> m_wakePending{false};
    std::atomic<bool> m_interrupted{false};
    // Something may wait among the posted events (see 5 above); the first pass always looks.
    std::atomic<bool> m_postedMaybe{true};
    int m_depth = 0;
    std::atomic<int> m_listeners{0};   // connections to awake and aboutToBlock   // processEvents calls on the stack
    struct Notifier {
        QSocketNotifier* notifier;
        // The same object when it is called straight (told when it is registered: one still
        // being made is not yet one, and goes through `activated`, which serves as well).
        DirectSocketNotifier* direct;
    };
    std::vector<Notifier> m_notifiers;   // enabled ones, in registration order
    std::vector<Notifier> m_pending;     // ready, not yet activated in this pass
    std::vector<pollfd> m_pollFds;               // m_notifiers' descriptors, then the eventfd
    std::vector<Timer> m_timers;
};

} // namespace tv
