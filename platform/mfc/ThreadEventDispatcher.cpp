// The event dispatcher of CWinThread threads (see ThreadEventDispatcher.h).
#include "platform/mfc/ThreadEventDispatcher.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaMethod>
#include <QtCore/QSocketNotifier>
#include <QtCore/QThread>
#include <QtCore/QTimerEvent>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>

namespace tv {
namespace {

// Runs a thread's Qt events on poll. One processEvents pass delivers posted events, waits on the
// notifiers' sockets and an eventfd for as long as the nearest timer allows, then fires notifiers
// and due timers. wakeUp and interrupt use atomic flags and the eventfd, so another thread can end
// a wait. The notifier and timer lists have no lock and belong to the dispatcher's own thread.
// Handlers may change these lists or start a nested pass, so entries are copied or looked up again
// around the calls.
short PollEvents(QSocketNotifier::Type type)
{
    switch (type) {
    case QSocketNotifier::Read: return POLLIN;
    case QSocketNotifier::Write: return POLLOUT;
    case QSocketNotifier::Exception: return POLLPRI;
    }
    return 0;
}

// The poll results that make a notifier of `type` fire.
short FiringEvents(QSocketNotifier::Type type)
{
    // poll reports hang-ups and errors without being asked. If they did not fire the notifier,
    // poll would return at once on every pass and nobody would hear of it.
    return static_cast<short>(PollEvents(type) | POLLHUP | POLLERR);
}

} // namespace

ThreadEventDispatcher::ThreadEventDispatcher(QObject* parent) : QAbstractEventDispatcher(parent)
{
    // Non-blocking, so that the read in TakeWakeUp returns when nothing has been written.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd for a thread's event dispatcher");
}

ThreadEventDispatcher::~ThreadEventDispatcher()
{
    ::close(m_wakeFd);
}

void ThreadEventDispatcher::connectNotify(const QMetaMethod& signal)
{
    if (IsLoopSignal(signal))
        m_listeners.fetch_add(1, std::memory_order_relaxed);
}

void ThreadEventDispatcher::disconnectNotify(const QMetaMethod& signal)
{
    // An invalid method: everything was disconnected at once.
    if (!signal.isValid())
        m_listeners.store(0, std::memory_order_relaxed);
    else if (IsLoopSignal(signal))
        m_listeners.fetch_sub(1, std::memory_order_relaxed);
}

bool ThreadEventDispatcher::IsLoopSignal(const QMetaMethod& signal)
{
    return signal == QMetaMethod::fromSignal(&QAbstractEventDispatcher::awake)
           || signal == QMetaMethod::fromSignal(&QAbstractEventDispatcher::aboutToBlock);
}

bool ThreadEventDispatcher::InstallOnCurrentThread()
{
    QThread* thread = QThread::currentThread();
    if (QAbstractEventDispatcher::instance(thread))
        return false;
    auto* dispatcher = new ThreadEventDispatcher;
    thread->setEventDispatcher(dispatcher);
    // Checked again because setEventDispatcher may refuse; the dispatcher then has no owner and is
    // deleted here.
    if (QAbstractEventDispatcher::instance(thread) == dispatcher)
        return true;
    delete dispatcher;
    return false;
}

void ThreadEventDispatcher::SendPostedEvents()
{
    // Cleared before delivery, so a post made meanwhile sets it again through wakeUp and is not
    // forgotten.
    if (m_postedMaybe.exchange(false, std::memory_order_acq_rel))
        QCoreApplication::sendPostedEvents();
}

bool ThreadEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    ++m_depth;
    struct Leave {
        ThreadEventDispatcher& self;
        ~Leave()
        {
            // A nested loop may leave events behind that only an outer level may deliver.
            if (--self.m_depth > 0)
                self.m_postedMaybe.store(true, std::memory_order_release);
        }
    } leave{*this};
    m_interrupted.store(false, std::memory_order_relaxed);
    // Nothing listens to these two on a worker thread as a rule: not emitted for nobody.
    const bool listened = m_listeners.load(std::memory_order_relaxed) > 0;
    if (listened)
        emit awake();
    SendPostedEvents();

    const bool includeTimers = !(flags & QEventLoop::X11ExcludeTimers);
    const bool includeNotifiers = !(flags & QEventLoop::ExcludeSocketNotifiers);
    // A posted event just delivered may have called interrupt, and then the pass must not sleep.
    const bool canWait = (flags & QEventLoop::WaitForMoreEvents) && !m_interrupted.load(std::memory_order_relaxed);
    if (canWait && listened)
        emit aboutToBlock();
    if (m_interrupted.load(std::memory_order_relaxed))
        return false;

    // A timeout of -1 waits without limit and 0 only looks. With a timer due in 40 ms the wait
    // becomes 40; with timers excluded it stays unlimited.
    int timeout = canWait ? -1 : 0;
    if (includeTimers && timeout != 0)
        timeout = TimerWait(Clock::now());

    m_pollFds.clear();
    if (includeNotifiers) {
        for (const Notifier& n : m_notifiers)
            m_pollFds.push_back(pollfd{static_cast<int>(n.notifier->socket()), PollEvents(n.notifier->type()), 0});
    }
    // The wake descriptor comes last and is polled even without notifiers, so wakeUp can end the
    // wait in either case.
    m_pollFds.push_back(pollfd{m_wakeFd, POLLIN, 0});

    int handled = 0;
    bool woken = false;
    const int ready = ::poll(m_pollFds.data(), m_pollFds.size(), timeout);
    if (ready < 0 && errno != EINTR)
        qErrnoWarning("poll in a thread's event dispatcher");
    if (ready > 0) {
        if (m_pollFds.back().revents & POLLIN) {
            woken = TakeWakeUp();
            ++handled;
        }
        m_pending.clear();
        // Collected first: disabling a notifier unregisters it, which would shift m_notifiers
        // while index i still has to match m_pollFds.
        std::vector<QSocketNotifier*> invalid;
        const size_t polled = m_pollFds.size() - 1;
        for (size_t i = 0; i < polled; ++i) {
            const short revents = m_pollFds[i].revents;
            if (revents == 0)
                continue;
            const Notifier& n = m_notifiers[i];
            if (revents & POLLNVAL)
                invalid.push_back(n.notifier);
            else if (revents & FiringEvents(n.notifier->type()))
                m_pending.push_back(n);
        }
        for (QSocketNotifier* notifier : invalid) {
            qWarning("QSocketNotifier: Invalid socket %d, disabling...", static_cast<int>(notifier->socket()));
            notifier->setEnabled(false);
        }
        handled += ActivateNotifiers();
    }
    if (includeTimers)
        handled += ActivateTimers();
    // What other threads posted while this one waited goes out in this pass.
    if (woken && !m_interrupted.load(std::memory_order_relaxed))
        SendPostedEvents();
    // Posted events alone do not count; a wake-up, a notifier or a timer does.
    return handled > 0;
}

bool ThreadEventDispatcher::TakeWakeUp()
{
    // Cleared before the read: a wake-up that comes in between writes again, so the next poll
    // returns at once rather than missing it.
    const bool pending = m_wakePending.exchange(false, std::memory_order_acq_rel);
    std::uint64_t count = 0;
    while (::read(m_wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    return pending || count != 0;
}

int ThreadEventDispatcher::ActivateNotifiers()
{
    int activated = 0;
    QEvent event(QEvent::SockAct);
    // Sockets left over after an interrupt can be dropped, as poll reports them again while they
    // stay ready.
    while (!m_pending.empty() && !m_interrupted.load(std::memory_order_relaxed)) {
        const Notifier n = m_pending.front();
        // Removed before the call, since the handler may unregister notifiers or run a nested pass
        // that refills m_pending.
        m_pending.erase(m_pending.begin());
        if (n.direct)
            n.direct->Activate();
        else
            QCoreApplication::sendEvent(n.notifier, &event);
        ++activated;
    }
    m_pending.clear();
    return activated;
}

void ThreadEventDispatcher::registerSocketNotifier(QSocketNotifier* notifier)
{
    const auto same = [notifier](const Notifier& n) { return n.notifier == notifier; };
    // A repeated registration is ignored. The cast is done once here, not at each firing.
    if (std::find_if(m_notifiers.begin(), m_notifiers.end(), same) == m_notifiers.end())
        m_notifiers.push_back(Notifier{notifier, dynamic_cast<DirectSocketNotifier*>(notifier)});
}

void ThreadEventDispatcher::unregisterSocketNotifier(QSocketNotifier* notifier)
{
    const auto same = [notifier](const Notifier& n) { return n.notifier == notifier; };
    std::erase_if(m_notifiers, same);
    // Also dropped from the pending ones, so a notifier that a handler has just deleted is not
    // called.
    std::erase_if(m_pending, same);
}

// ---- timers ----

ThreadEventDispatcher::Timer* ThreadEventDispatcher::FindTimer(int id)
{
    // The pointer goes into the vector and is good only until a timer is added or removed.
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    return it == m_timers.end() ? nullptr : &*it;
}

void ThreadEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object)
{
    const qint64 ms = std::max<qint64>(interval, 0);
    m_timers.push_back(Timer{timerId, ms, timerType, object, Clock::now() + std::chrono::milliseconds(ms)});
}

bool ThreadEventDispatcher::unregisterTimer(int timerId)
{
    return std::erase_if(m_timers, [timerId](const Timer& t) { return t.id == timerId; }) != 0;
}

bool ThreadEventDispatcher::unregisterTimers(QObject* object)
{
    return std::erase_if(m_timers, [object](const Timer& t) { return t.object == object; }) != 0;
}

QList<QAbstractEventDispatcher::TimerInfo> ThreadEventDispatcher::registeredTimers(QObject* object) const
{
    QList<TimerInfo> list;
    for (const Timer& t : m_timers) {
        if (t.object == object)
            list.append(TimerInfo(t.id, static_cast<int>(t.interval), t.type));
    }
    return list;
}

int ThreadEventDispatcher::remainingTime(int timerId)
{
    const Timer* timer = FindTimer(timerId);
    if (!timer)
        return -1;
    // Rounded up: 0.3 ms left gives 1, while an overdue timer gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(timer->due - Clock::now()).count();
    return static_cast<int>(std::max<qint64>(left, 0));
}

int ThreadEventDispatcher::TimerWait(Clock::time_point now) const
{
    qint64 wait = -1;
    for (const Timer& t : m_timers) {
        // A timer inside its own handler cannot fire in a nested pass, so counting it would make
        // poll return at once for nothing.
        if (t.inEvent)
            continue;
        // Rounded up so that poll does not time out before the timer is due: 2.4 ms gives 3. With
        // no usable timer, wait stays -1, which means no limit.
        const qint64 left = std::max<qint64>(std::chrono::ceil<std::chrono::milliseconds>(t.due - now).count(), 0);
        if (wait < 0 || left < wait)
            wait = left;
    }
    return static_cast<int>(std::min<qint64>(wait, INT32_MAX));
}

int ThreadEventDispatcher::ActivateTimers()
{
    if (m_timers.empty())
        return 0;
    const Clock::time_point now = Clock::now();
    // Ids, not pointers, because handlers may add or stop timers and so move the vector's
    // elements.
    std::vector<int> due;
    for (const Timer& t : m_timers) {
        if (!t.inEvent && t.due <= now)
            due.push_back(t.id);
    }
    int activated = 0;
    for (int id : due) {
        Timer* timer = FindTimer(id);   // a handler before may have stopped it
        if (!timer || timer->inEvent)
            continue;
        const std::chrono::milliseconds interval(timer->interval);
        // Keeps the rhythm unless a whole interval was missed. With 100 ms and due at 1000,
        // running at 1030 sets 1100; running at 1250 finds 1100 past and sets 1350, so missed
        // ticks are not made up.
        timer->due += interval;
        if (timer->due < now)
            timer->due = now + interval;
        timer->inEvent = true;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(timer->object, &event);
        ++activated;
        // Looked up again: the handler may have stopped the timer or moved it in memory.
        if (Timer* after = FindTimer(id))
            after->inEvent = false;
    }
    return activated;
}

void ThreadEventDispatcher::wakeUp()
{
    // Set before the early return, because a call that skips the write may still announce a new
    // event.
    m_postedMaybe.store(true, std::memory_order_release);
    if (m_wakePending.exchange(true, std::memory_order_acq_rel))
        return;
    const std::uint64_t one = 1;
    while (::write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void ThreadEventDispatcher::interrupt()
{
    // Set before the wake-up, so the thread that leaves poll finds it.
    m_interrupted.store(true, std::memory_order_relaxed);
    wakeUp();
}

} // namespace tv
