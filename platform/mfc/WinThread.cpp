// CWinThread over std::thread with an event dispatcher of our own per thread (see WinThread.h).
#include "platform/mfc/WinThread.h"

#include "platform/mfc/Exception.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/ThreadEventDispatcher.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WndPrivate.h"
#include "platform/win32/Clock.h"
#include "platform/win32/FileSystem.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>

#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace tv {

// The start-up side of a thread: its id and suspend count before it runs. The waitable side
// is a tv::ThreadObject in the handle table.
struct ThreadControl {
    std::mutex mutex;
    std::condition_variable cv;
    DWORD threadId = 0;
    bool started = false;     // the thread reported its id and has its queue
    bool filledIn = false;    // the creator has set the object's id and handle
    DWORD suspendCount = 0;
    std::shared_ptr<ThreadObject> object;

    static void Run(std::shared_ptr<ThreadControl> control, CWinThread* thread);
};

namespace {

thread_local CWinThread* t_thread = nullptr;

} // namespace

void ThreadControl::Run(std::shared_ptr<ThreadControl> control, CWinThread* thread)
{
    // The queue exists before the creator learns the id, so early posts are kept.
    auto queue = CurrentQueue();
    {
        std::unique_lock<std::mutex> lock(control->mutex);
        control->threadId = GetCurrentThreadId();
        control->started = true;
        control->cv.notify_all();
        // The object is not touched (and cannot delete itself) before its creator is done
        // with it, even when it was not created suspended.
        control->cv.wait(lock, [&] { return control->filledIn && control->suspendCount == 0; });
    }
    t_thread = thread;
    queue->winThread = thread;
    ThreadEventDispatcher::InstallOnCurrentThread();
    QEventLoop loop;   // gives the thread an event dispatcher when it has none yet
    EnsurePump();
    DWORD exitCode = 0;
    if (thread->m_pfnThreadProc) {
        exitCode = thread->m_pfnThreadProc(thread->m_pThreadParams);
    } else if (thread->InitInstance()) {
        exitCode = static_cast<DWORD>(thread->Run());
    } else {
        exitCode = static_cast<DWORD>(thread->ExitInstance());
    }
    queue->winThread = nullptr;
    t_thread = nullptr;
    thread->Delete();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DeleteRetiredSocketNotifiers();
    EndCurrentQueue();
    control->object->MarkExited(exitCode);
}

DWORD WaitWithMessageLoop(const std::function<bool()>& isSignalled, DWORD timeoutMs, bool restartOnMessage)
{
    auto queue = CurrentQueue();
    DWORD start = GetTickCount();
    for (;;) {
        if (isSignalled())
            return 0;
        if (timeoutMs != 0xFFFFFFFF && GetTickCount() - start >= timeoutMs)
            return 258;
        bool handled = false;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            handled = !queue->sent.empty() || !queue->posted.empty();
        }
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            handled = dispatcher->processEvents(QEventLoop::AllEvents) || handled;
        ProcessQueue();
        if (handled && restartOnMessage)
            start = GetTickCount();
        if (!handled) {
            std::unique_lock<std::mutex> lock(queue->mutex);
            queue->cv.wait_for(lock, std::chrono::milliseconds(5),
                               [&] { return !queue->sent.empty() || !queue->posted.empty(); });
        }
    }
}

namespace {
// A port that keeps a thread waiting (Write to a printer that is off line) lets the thread's
// windows go on answering meanwhile, as every wait of this layer does.
[[maybe_unused]] const bool g_portWaiter = (SetPortWaiter([](const std::function<bool()>& ready, DWORD milliseconds) {
                                                return WaitWithMessageLoop(ready, milliseconds) == 0;
                                            }),
                                            true);
} // namespace

DWORD WaitWithMessageLoop(HANDLE handle, DWORD timeoutMs, bool restartOnMessage)
{
    DWORD result = WAIT_TIMEOUT;
    WaitWithMessageLoop(
        [&] {
            result = WaitForSingleObject(handle, 0);
            return result != WAIT_TIMEOUT;
        },
        timeoutMs, restartOnMessage);
    return result;
}

LRESULT RunOnGuiThread(const std::function<LRESULT()>& call)
{
    if (IsGuiThread())
        return call();
    return RunOnQueue(GuiQueue(), call);
}

} // namespace tv

using namespace tv;

IMPLEMENT_DYNCREATE(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}

CWinThread::~CWinThread()
{
    if (t_thread == this)
        t_thread = nullptr;
    if (m_hThread)
        ::CloseHandle(m_hThread);
    delete m_control;
}

BOOL CWinThread::CreateThread(DWORD flags, UINT, LPSECURITY_ATTRIBUTES)
{
    if (m_control)
        return FALSE;
    auto control = std::make_shared<ThreadControl>();
    control->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
    control->object = std::make_shared<ThreadObject>();
    try {
        std::thread(&ThreadControl::Run, control, this).detach();
    } catch (const std::system_error&) {
        return FALSE;
    }
    std::unique_lock<std::mutex> lock(control->mutex);
    control->cv.wait(lock, [&] { return control->started; });
    m_nThreadID = control->threadId;
    control->object->SetThreadId(m_nThreadID);
    m_control = new std::shared_ptr<ThreadControl>(control);
    m_hThread = MakeHandle(control->object);
    SetThreadPriority(m_nPriority);
    control->filledIn = true;
    control->cv.notify_all();
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    if (!m_control)
        return 0xFFFFFFFF;
    ThreadControl& c = **m_control;
    std::lock_guard<std::mutex> lock(c.mutex);
    const DWORD before = c.suspendCount;
    if (before > 0 && --c.suspendCount == 0)
        c.cv.notify_all();
    return before;
}

DWORD CWinThread::SuspendThread()
{
    if (!m_control)
        return 0xFFFFFFFF;
    ThreadControl& c = **m_control;
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.suspendCount++;
}

int CWinThread::GetThreadPriority() const
{
    return m_nPriority;
}

BOOL CWinThread::SetThreadPriority(int priority)
{
    m_nPriority = priority;
    if (m_hThread)
        ::SetThreadPriority(m_hThread, priority);
    return TRUE;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return static_cast<int>(m_msgCur.wParam);
}

void CWinThread::OnQuitPosted()
{
    m_quit = true;
}

LRESULT CWinThread::ProcessWndProcException(CException* e, const MSG* msg)
{
    return ReportWndProcException(e, msg);
}

LRESULT CWinThread::ReportWndProcException(CException* e, const MSG* msg)
{
    if (e && !e->IsKindOf(RUNTIME_CLASS(CUserException))) {
        CString text = e->GetErrorText();
        if (text.IsEmpty())
            text = CString("Internal application error.");
        AfxMessageBox(text, MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    }
    return msg && msg->message == WM_CREATE ? -1 : 0;
}

BOOL CWinThread::PumpMessage()
{
    ThreadQueue& queue = CurrentQueueRef();
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        bool waiting = false;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            waiting = !queue.sent.empty() || !queue.posted.empty() || queue.quit;
        }
        dispatcher->processEvents(waiting ? QEventLoop::AllEvents : QEventLoop::WaitForMoreEvents);
    }
    ProcessQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.quit) {
        m_msgCur = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), {0, 0}};
        return FALSE;
    }
    return TRUE;
}

int CWinThread::Run()
{
    ThreadQueue& queue = CurrentQueueRef();
    LONG idleCount = 0;
    bool idle = true;
    for (;;) {
        while (idle) {
            {
                std::lock_guard<std::mutex> lock(queue.mutex);
                if (!queue.sent.empty() || !queue.posted.empty())
                    break;
            }
            if (!OnIdle(idleCount++))
                idle = false;
        }
        if (!PumpMessage())
            return ExitInstance();
        idle = true;
        idleCount = 0;
    }
}

BOOL CWinThread::IsIdleMessage(MSG* msg)
{
    return msg && msg->message != WM_TIMER && msg->message != WM_PAINT;
}

BOOL CWinThread::OnIdle(LONG count)
{
    if (count <= 0) {
        if (CWnd* main = GetMainWnd(); main && main->m_hWnd && main->IsWindowVisible())
            main->SendIdleUpdate(TRUE);
    }
    return FALSE;
}

CWnd* CWinThread::GetMainWnd()
{
    return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd;
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* msg)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            UINT message = e->nMessage;
            if (message == WM_REGISTERED_FIRST + 1)
                message = *reinterpret_cast<const UINT*>(e->nSig);
            else if (e->nSig != AfxSig_v_wl)
                continue;
            if (message != msg->message)
                continue;
            auto fn = tv::FromPmsg<void (CWinThread::*)(WPARAM, LPARAM)>(e->pfn);
            (this->*fn)(msg->wParam, msg->lParam);
            return TRUE;
        }
        if (map->pfnGetBaseMap == nullptr || map->pfnGetBaseMap() == map)
            break;
    }
    return FALSE;
}

void CWinThread::DispatchThreadMessage(const MSG* msg)
{
    MSG copy = *msg;
    DispatchThreadMessageEx(&copy);
}

BOOL CWinThread::PreTranslateMessage(MSG* msg)
{
    if (!msg->hwnd)
        return DispatchThreadMessageEx(msg);
    CWnd* main = GetMainWnd();
    return CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, msg);
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD flags,
                           LPSECURITY_ATTRIBUTES security)
{
    if (!proc)
        return nullptr;
    auto* thread = new CWinThread(proc, param);
    if (!thread->CreateThread(flags | CREATE_SUSPENDED, stackSize, security)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    if (!(flags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

CWinThread* AfxBeginThread(CWinThread* thread, int priority, UINT stackSize, DWORD flags)
{
    if (!thread)
        return nullptr;
    if (!thread->CreateThread(flags | CREATE_SUSPENDED, stackSize, nullptr)) {
        thread->Delete();
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    if (!(flags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int priority, UINT stackSize, DWORD flags,
                           LPSECURITY_ATTRIBUTES)
{
    if (!threadClass || !threadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        return nullptr;
    CObject* object = threadClass->CreateObject();
    if (!object)
        return nullptr;
    return AfxBeginThread(static_cast<CWinThread*>(object), priority, stackSize, flags);
}

CWinThread* AfxGetThread()
{
    if (t_thread)
        return t_thread;
    if (IsGuiThread())
        return AfxGetApp();
    return nullptr;
}

void AfxEndThread(UINT exitCode, BOOL)
{
    PostQuitMessage(static_cast<int>(exitCode));
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    auto object = ObjectFromHandleAs<ThreadObject>(thread);
    if (!object)
        return FALSE;
    object->SetPriority(priority);
    return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
    auto object = ObjectFromHandleAs<ThreadObject>(thread);
    return object ? object->Priority() : 0x7FFFFFFF;   // THREAD_PRIORITY_ERROR_RETURN
}
