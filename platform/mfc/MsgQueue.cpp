// Message queues: the handle registry, per-thread queues, SendMessage across threads,
// PostMessage, PostThreadMessage, timers and registered messages.
//
// A send to a window of another thread puts a SentItem into that thread's queue and waits on
// the sender's own queue; while it waits, the sender handles items sent to it, so two threads
// that send to each other do not deadlock (as on Windows). A thread handles its queue when
// its pump object gets the wake event (GUI thread and CWinThread loops run Qt's dispatcher)
// or when it waits in a send.
#include "platform/mfc/WndPrivate.h"
#include "platform/mfc/WndProc.h"
#include "platform/mfc/Exception.h"
#include "platform/mfc/WinThread.h"
#include "platform/rc/Resources.h"
#include "platform/win32/Clock.h"
#include "platform/win32/System.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtCore/QThread>
#include <QtCore/QTimerEvent>
#include <QtGui/QGuiApplication>

#include <sys/syscall.h>
#include <unistd.h>

namespace tv {
namespace {

// Receives wake-ups and thread timers in its thread.
class PumpObject : public QObject {
    Q_OBJECT
public:
    explicit PumpObject(std::weak_ptr<ThreadQueue> queue) : m_queue(std::move(queue)) {}
    // Other threads post to the pump under the queue's lock; it leaves the queue under that
    // lock before it goes (the GUI pump ends with the application object, not through
    // EndCurrentQueue), so no post can reach it while it is being destroyed.
    ~PumpObject() override
    {
        auto q = m_queue.lock();
        if (!q)
            return;
        std::lock_guard<std::mutex> lock(q->mutex);
        if (q->pump == this)
            q->pump = nullptr;
    }

private slots:
    // The wake-up, called in the pump's thread (see ThreadQueue::Wake).
    void OnWake()
    {
        if (auto q = m_queue.lock()) {
            std::lock_guard<std::mutex> lock(q->mutex);
            q->wakePending = false;
        }
        ProcessQueue();
    }

protected:
    void timerEvent(QTimerEvent* e) override
    {
        auto q = m_queue.lock();
        if (!q)
            return;
        for (const auto& [id, qtId] : q->threadTimers) {
            if (qtId != e->timerId())
                continue;
            MSG msg{};
            msg.message = WM_TIMER;
            msg.wParam = id;
            auto proc = q->threadTimerProcs.find(id);
            msg.lParam = proc == q->threadTimerProcs.end() ? 0 : reinterpret_cast<LPARAM>(proc->second);
            msg.time = GetTickCount();
            ProcessQueuedMessage(msg);
            return;
        }
    }

private:
    std::weak_ptr<ThreadQueue> m_queue;
};

struct Registry {
    std::mutex mutex;
    QHash<quintptr, std::shared_ptr<WindowData>> windows;
    quintptr nextHandle = 0x10010;
    std::map<DWORD, std::weak_ptr<ThreadQueue>> queues;
    QHash<QString, UINT> registeredMessages;
    UINT nextRegistered = WM_REGISTERED_FIRST;
    UINT_PTR nextThreadTimer = 0x7F00;
};

Registry& registry()
{
    static Registry* r = new Registry;  // never destroyed: used by threads ending late
    return *r;
}

struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        if (!queue)
            return;
        EndQueue(queue);
    }
    static void EndQueue(const std::shared_ptr<ThreadQueue>& q);
};

void QueueHolder::EndQueue(const std::shared_ptr<ThreadQueue>& q)
{
    std::deque<std::shared_ptr<SentItem>> pending;
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        if (q->ended)
            return;
        q->ended = true;
        pending.swap(q->sent);
    }
    for (auto& item : pending) {
        if (!item->sender)
            continue;
        std::lock_guard<std::mutex> lock(item->sender->mutex);
        item->done = true;
        item->sender->cv.notify_all();
    }
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto it = registry().queues.find(q->threadId);
    if (it != registry().queues.end() && it->second.lock() == q)
        registry().queues.erase(it);
}

thread_local QueueHolder t_queue;
// The process's first thread: the one that loads the library and runs QApplication.
const DWORD g_mainThreadId = static_cast<DWORD>(::syscall(SYS_gettid));
thread_local Translation* t_translation = nullptr;
thread_local CurrentMsg t_lastMessage{};
thread_local const QEvent* t_passing = nullptr;

void completeItem(const std::shared_ptr<SentItem>& item, LRESULT result, std::exception_ptr error = nullptr)
{
    if (!item->sender) {
        item->result = result;
        item->error = std::move(error);
        item->done = true;
        return;
    }
    std::lock_guard<std::mutex> lock(item->sender->mutex);
    item->result = result;
    item->error = std::move(error);
    item->done = true;
    item->sender->cv.notify_all();
}

// Stands for an exception that is not one of the framework's when a handler threw it.
class ForeignException : public CException {
public:
    explicit ForeignException(const char* what) : CException(FALSE), m_text(what ? what : "") {}
    CString GetErrorText() const override { return m_text; }

private:
    CString m_text;
};

// What a window procedure answers when its handler threw: the thread decides and reports
// (CWinThread::ProcessWndProcException); a thread without a CWinThread reports as the base does.
LRESULT handlerFailed(CException* e, const MSG& msg)
{
    if (CWinThread* thread = AfxGetThread())
        return thread->ProcessWndProcException(e, &msg);
    return CWinThread::ReportWndProcException(e, &msg);
}

// Waits until `item` is done, handling what is sent to this thread meanwhile.
LRESULT waitForItem(const std::shared_ptr<ThreadQueue>& self, const std::shared_ptr<SentItem>& item)
{
    for (;;) {
        std::unique_lock<std::mutex> lock(self->mutex);
        self->cv.wait(lock, [&] { return item->done || !self->sent.empty(); });
        if (item->done) {
            if (item->error)
                std::rethrow_exception(item->error);
            return item->result;
        }
        lock.unlock();
        ProcessSent();
    }
}

bool enqueueSent(const std::shared_ptr<ThreadQueue>& target, const std::shared_ptr<SentItem>& item)
{
    {
        std::lock_guard<std::mutex> lock(target->mutex);
        if (target->ended)
            return false;
        target->sent.push_back(item);
        target->cv.notify_all();
    }
    target->Wake();
    return true;
}

} // namespace

void ThreadQueue::Wake()
{
    // Posted under the lock, so the pump cannot be deleted in between (EndCurrentQueue takes
    // it away under the same lock before deleting it).
    std::lock_guard<std::mutex> lock(mutex);
    if (!pump || wakePending)
        return;
    wakePending = true;
    // A queued call, not an event of our own: Qt makes, hands over and deletes the event that
    // carries it. The application-wide event filters look at every event before its receiver
    // does, without the queue's lock, so an event made here would reach the pump's thread
    // ordered by Qt's posting lock alone.
    QMetaObject::invokeMethod(pump.data(), "OnWake", Qt::QueuedConnection);
}

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    if (t_queue.queue)
        return t_queue.queue;
    const DWORD tid = GetCurrentThreadId();
    if (tid == GuiThreadId()) {
        t_queue.queue = GuiQueue();
        return t_queue.queue;
    }
    auto q = std::make_shared<ThreadQueue>();
    q->threadId = tid;
    t_queue.queue = q;
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().queues[q->threadId] = q;
    return q;
}

ThreadQueue& CurrentQueueRef()
{
    if (ThreadQueue* q = t_queue.queue.get())
        return *q;
    return *CurrentQueue();
}

std::shared_ptr<ThreadQueue> GuiQueue()
{
    static std::shared_ptr<ThreadQueue> gui = [] {
        auto q = std::make_shared<ThreadQueue>();
        q->threadId = GuiThreadId();
        std::lock_guard<std::mutex> lock(registry().mutex);
        registry().queues[q->threadId] = q;
        return q;
    }();
    // The pump needs the application object; make it as soon as one exists. Other threads
    // read the pump (Wake) under the queue's lock, so it is only looked at under that lock.
    // It is made and moved to the GUI thread outside the lock.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return gui;
    {
        std::lock_guard<std::mutex> lock(gui->mutex);
        if (gui->pump)
            return gui;
    }
    const bool onGuiThread = QThread::currentThread() == app->thread();
    auto* pump = new PumpObject(gui);
    if (onGuiThread)
        pump->setParent(app);
    else
        pump->moveToThread(app->thread());
    bool installed = false;
    {
        std::lock_guard<std::mutex> lock(gui->mutex);
        if (!gui->pump) {
            gui->pump = pump;
            gui->wakePending = false;
            installed = true;
        }
    }
    if (!installed) {   // another thread made one meanwhile
        if (onGuiThread)
            delete pump;
        else
            pump->deleteLater();
    }
    return gui;
}

DWORD GuiThreadId()
{
    return g_mainThreadId;
}

std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId)
{
    if (threadId == GuiThreadId())
        return GuiQueue();
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto it = registry().queues.find(threadId);
    return it == registry().queues.end() ? nullptr : it->second.lock();
}

void EnsurePump()
{
    if (IsGuiThread()) {
        GuiQueue();
        return;
    }
    auto q = CurrentQueue();
    bool needWake = false;
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        if (q->pump)
            return;
        q->pump = new PumpObject(q);
        needWake = !q->posted.empty() || !q->sent.empty();
    }
    if (needWake)
        q->Wake();
}

void EndCurrentQueue()
{
    if (!t_queue.queue)
        return;
    auto q = t_queue.queue;
    QObject* pump = nullptr;
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        pump = q->pump.data();
        q->pump = nullptr;
    }
    delete pump;
    QueueHolder::EndQueue(q);
}

void ProcessSent()
{
    ThreadQueue& self = CurrentQueueRef();
    for (;;) {
        std::shared_ptr<SentItem> item;
        {
            std::lock_guard<std::mutex> lock(self.mutex);
            if (self.sent.empty())
                return;
            item = self.sent.front();
            self.sent.pop_front();
        }
        if (!item->call) {
            completeItem(item, CallWindowProc(item->msg.hwnd, item->msg.message, item->msg.wParam, item->msg.lParam));
            continue;
        }
        // A call's exception belongs to the thread that asked for the call.
        try {
            completeItem(item, item->call());
        } catch (...) {
            completeItem(item, 0, std::current_exception());
        }
    }
}

bool TakePosted(MSG& msg)
{
    ThreadQueue& self = CurrentQueueRef();
    std::lock_guard<std::mutex> lock(self.mutex);
    if (self.posted.empty())
        return false;
    msg = self.posted.front();
    self.posted.pop_front();
    if (msg.message == WM_QUIT && msg.hwnd == nullptr) {
        self.quit = true;
        self.quitCode = static_cast<int>(msg.wParam);
    }
    return true;
}

void ProcessQueuedMessage(MSG& msg)
{
    CWinThread* thread = AfxGetThread();
    if (thread) {
        if (thread->PreTranslateMessage(&msg))
            return;
    } else if (msg.hwnd && CWnd::WalkPreTranslateTree(nullptr, &msg)) {
        return;
    }
    DispatchMessage(&msg);
}

void ProcessQueue()
{
    ThreadQueue& self = CurrentQueueRef();
    {
        // Most passes of a loop find nothing queued: one look under the lock.
        std::lock_guard<std::mutex> lock(self.mutex);
        if (!self.HasWorkLocked())
            return;
    }
    for (;;) {
        ProcessSent();
        {
            std::lock_guard<std::mutex> lock(self.mutex);
            if (self.quit)
                return;   // WM_QUIT waits for the loop that owns the thread
        }
        MSG msg{};
        if (!TakePosted(msg))
            return;
        if (msg.message == WM_QUIT && msg.hwnd == nullptr) {
            // Wake the loop that is waiting for it: the thread's, or QApplication's.
            if (IsGuiThread())
                QCoreApplication::exit(static_cast<int>(msg.wParam));
            else if (CWinThread* t = AfxGetThread())
                t->OnQuitPosted();
            return;
        }
        ProcessQueuedMessage(msg);
    }
}

LRESULT RunOnQueue(const std::shared_ptr<ThreadQueue>& queue, std::function<LRESULT()> call)
{
    auto self = CurrentQueue();
    if (!queue || queue == self)
        return call();
    auto item = std::make_shared<SentItem>();
    item->call = std::move(call);
    item->sender = self;
    if (!enqueueSent(queue, item))
        return 0;
    return waitForItem(self, item);
}

std::shared_ptr<WindowData> FindWindowData(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto it = registry().windows.constFind(reinterpret_cast<quintptr>(hwnd));
    if (it == registry().windows.constEnd())
        return nullptr;
    return it.value();
}

std::shared_ptr<WindowData> NewWindowData()
{
    auto data = std::make_shared<WindowData>();
    data->queue = CurrentQueue();
    data->threadId = data->queue->threadId;
    std::lock_guard<std::mutex> lock(registry().mutex);
    const quintptr h = registry().nextHandle;
    registry().nextHandle += 4;
    data->handle = reinterpret_cast<HWND>(h);
    registry().windows.insert(h, data);
    return data;
}

void UnregisterWindow(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().windows.remove(reinterpret_cast<quintptr>(hwnd));
}

std::vector<HWND> OwnedWindows(HWND owner)
{
    std::vector<std::pair<quintptr, HWND>> found;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        for (auto it = registry().windows.constBegin(); it != registry().windows.constEnd(); ++it) {
            if (owner && it.value()->owner == owner && !it.value()->IsChild() && it.value()->alive)
                found.emplace_back(it.key(), it.value()->handle);
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<HWND> out;
    for (auto& f : found)
        out.push_back(f.second);
    return out;
}

Translation* CurrentTranslation()
{
    return t_translation;
}

void PushTranslation(Translation* t)
{
    t->outer = t_translation;
    t_translation = t;
}

void PopTranslation(Translation* t)
{
    t_translation = t->outer;
}

void DeliverEvent(Translation* t)
{
    if (!t || t->delivered || !t->receiver)
        return;
    t->delivered = true;
    const QEvent* outer = t_passing;
    t_passing = t->event;
    QCoreApplication::sendEvent(t->receiver, t->event);
    t_passing = outer;
}

bool IsPassingThrough(const QEvent* event)
{
    return event && event == t_passing;
}

CurrentMsg& LastMessage()
{
    return t_lastMessage;
}

bool IsGuiThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

LRESULT CallWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto data = FindWindowData(hwnd);
    if (!data || !data->alive || !data->wnd)
        return 0;
    if (auto* proc = data->wndProc) {
        const CurrentMsg saved = t_lastMessage;
        t_lastMessage = {hwnd, message, wParam, lParam};
        const LRESULT result = proc(hwnd, message, wParam, lParam);
        t_lastMessage = saved;
        return result;
    }
    return ObjectWindowProc(hwnd, message, wParam, lParam);
}

WNDPROC GetWindowProc(HWND hwnd)
{
    auto data = FindWindowData(hwnd);
    if (!data)
        return nullptr;
    return data->wndProc ? data->wndProc : &ObjectWindowProc;
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc)
{
    auto data = FindWindowData(hwnd);
    if (!data)
        return nullptr;
    const WNDPROC previous = data->wndProc ? data->wndProc : &ObjectWindowProc;
    data->wndProc = proc == &ObjectWindowProc ? nullptr : proc;
    return previous;
}

LRESULT ObjectWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto data = FindWindowData(hwnd);
    if (!data || !data->alive || !data->wnd)
        return 0;
    const CurrentMsg saved = t_lastMessage;
    t_lastMessage = {hwnd, message, wParam, lParam};
    // A handler's exception ends here, as in the framework's own window procedure: the sender
    // gets an answer, the thread reports it and its loop goes on.
    const MSG msg{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}};
    LRESULT result = 0;
    try {
        result = data->wnd->WindowProc(message, wParam, lParam);
    } catch (CException* e) {
        result = handlerFailed(e, msg);
        e->Delete();
    } catch (const std::exception& e) {
        ForeignException wrapped(e.what());
        result = handlerFailed(&wrapped, msg);
    } catch (...) {
        ForeignException wrapped(nullptr);
        result = handlerFailed(&wrapped, msg);
    }
    t_lastMessage = saved;
    return result;
}

} // namespace tv

using namespace tv;

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto data = FindWindowData(hwnd);
    if (!data || !data->alive)
        return 0;
    auto self = CurrentQueue();
    if (data->queue == self)
        return CallWindowProc(hwnd, message, wParam, lParam);
    auto item = std::make_shared<SentItem>();
    item->msg = MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}};
    item->sender = self;
    if (!enqueueSent(data->queue, item))
        return 0;
    return waitForItem(self, item);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto data = FindWindowData(hwnd);
    if (!data || !data->alive)
        return FALSE;
    auto& q = data->queue;
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        if (q->ended)
            return FALSE;
        q->posted.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}});
        q->cv.notify_all();
    }
    q->Wake();
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto q = FindQueue(threadId);
    if (!q)
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        if (q->ended)
            return FALSE;
        q->posted.push_back(MSG{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}});
        q->cv.notify_all();
    }
    q->Wake();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    PostThreadMessage(GetCurrentThreadId(), WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

UINT RegisterWindowMessage(LPCTSTR name)
{
    if (!name || !*name)
        return 0;
    const QString key = QString::fromUtf16(name).toCaseFolded();
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto it = registry().registeredMessages.constFind(key);
    if (it != registry().registeredMessages.constEnd())
        return it.value();
    if (registry().nextRegistered > 0xFFFF)
        return 0;
    const UINT id = registry().nextRegistered++;
    registry().registeredMessages.insert(key, id);
    return id;
}

UINT RegisterWindowMessage(const char* name)
{
    if (!name || !*name)
        return 0;
    const QString s = QString::fromUtf8(name);
    return RegisterWindowMessage(reinterpret_cast<LPCTSTR>(s.utf16()));
}

BOOL IsWindow(HWND hwnd)
{
    auto data = FindWindowData(hwnd);
    return data && data->alive;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    auto data = FindWindowData(hwnd);
    if (processId)
        *processId = data ? static_cast<DWORD>(::getpid()) : 0;
    return data ? data->threadId : 0;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (elapse == 0)
        elapse = 1;   // Windows runs a zero interval at its minimum
    if (!hwnd) {
        auto q = CurrentQueue();
        EnsurePump();
        UINT_PTR newId = id;
        if (!newId || !q->threadTimers.count(newId)) {
            std::lock_guard<std::mutex> lock(registry().mutex);
            newId = registry().nextThreadTimer++;
        }
        if (auto it = q->threadTimers.find(newId); it != q->threadTimers.end())
            q->pump->killTimer(it->second);
        q->threadTimers[newId] = q->pump->startTimer(static_cast<int>(elapse));
        if (proc)
            q->threadTimerProcs[newId] = proc;
        else
            q->threadTimerProcs.erase(newId);
        return newId;
    }
    auto data = FindWindowData(hwnd);
    if (!data || !data->alive || !data->hook)
        return 0;
    if (data->queue != CurrentQueue()) {
        return static_cast<UINT_PTR>(RunOnQueue(data->queue, [=] {
            return static_cast<LRESULT>(::SetTimer(hwnd, id, elapse, proc));
        }));
    }
    if (auto it = data->timers.find(id); it != data->timers.end())
        data->hook->killTimer(it->second);
    data->timers[id] = data->hook->startTimer(static_cast<int>(elapse));
    if (proc)
        data->timerProcs[id] = proc;
    else
        data->timerProcs.erase(id);
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    if (!hwnd) {
        auto q = CurrentQueue();
        auto it = q->threadTimers.find(id);
        if (it == q->threadTimers.end() || !q->pump)
            return FALSE;
        q->pump->killTimer(it->second);
        q->threadTimers.erase(it);
        q->threadTimerProcs.erase(id);
        return TRUE;
    }
    auto data = FindWindowData(hwnd);
    if (!data || !data->hook)
        return FALSE;
    if (data->queue != CurrentQueue())
        return static_cast<BOOL>(RunOnQueue(data->queue, [=] { return static_cast<LRESULT>(::KillTimer(hwnd, id)); }));
    auto it = data->timers.find(id);
    if (it == data->timers.end())
        return FALSE;
    data->hook->killTimer(it->second);
    data->timers.erase(it);
    data->timerProcs.erase(id);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd) {
        if (CWinThread* t = AfxGetThread())
            t->DispatchThreadMessage(msg);
        return 0;
    }
    return CallWindowProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PumpWaitingMessages(int* exitCode)
{
    auto q = CurrentQueue();
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->processEvents(QEventLoop::AllEvents);
    ProcessQueue();
    std::lock_guard<std::mutex> lock(q->mutex);
    if (q->quit) {
        if (exitCode)
            *exitCode = q->quitCode;
        return FALSE;
    }
    return TRUE;
}

DWORD GetMessageTime()
{
    return GetTickCount();
}

void WndHook::timerEvent(QTimerEvent* event)
{
    auto data = FindWindowData(m_hwnd);
    if (!data || !data->alive)
        return;
    for (const auto& [id, qtId] : data->timers) {
        if (qtId != event->timerId())
            continue;
        MSG msg{};
        msg.hwnd = m_hwnd;
        msg.message = WM_TIMER;
        msg.wParam = id;
        auto proc = data->timerProcs.find(id);
        msg.lParam = proc == data->timerProcs.end() ? 0 : reinterpret_cast<LPARAM>(proc->second);
        msg.time = GetTickCount();
        ProcessQueuedMessage(msg);
        return;
    }
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    const QPoint p = QCursor::pos();
    point->x = p.x();
    point->y = p.y();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    return TRUE;
}

HWND WindowFromPoint(POINT point)
{
    QWidget* widget = QApplication::widgetAt(QPoint(point.x, point.y));
    if (!widget)
        return nullptr;
    auto data = tv::WindowOfWidget(widget);
    return data ? data->handle : nullptr;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg)
{
    if (!hwnd || !msg)
        return 0;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !charMsg)
        return 0;
    const auto* entries = tv::rc::AcceleratorsOf(table);
    if (!entries)
        return 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    for (const tv::rc::AccelEntry& e : *entries) {
        bool match = false;
        if (e.flags & FVIRTKEY) {
            match = keyDown && msg->wParam == e.key && shift == ((e.flags & FSHIFT) != 0) &&
                    ctrl == ((e.flags & FCONTROL) != 0) && alt == ((e.flags & FALT) != 0);
        } else {
            match = charMsg && msg->wParam == e.key && alt == ((e.flags & FALT) != 0);
        }
        if (!match)
            continue;
        SendMessage(hwnd, WM_COMMAND, MAKELONG(e.command, 1), 0);
        return 1;
    }
    return 0;
}

#include "MsgQueue.moc"
