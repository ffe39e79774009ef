// Windows, message maps, focus messages, cross-thread sends, timers and thread loops.
#include "platform/mfc/Controls.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/MdiMessages.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinThread.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/Exception.h"
#include "platform/mfc/MsgBox.h"
#include "tests/support/GuiHelpers.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Windows, their messages and their threads are exercised on top of Qt, with handlers that write
// what they receive into logs, counters or atomics for the test to compare. The thread that runs
// the tests is the GUI thread, and it has to pump, through pumpFor or tv::WaitWithMessageLoop,
// before a timer fires or a worker's SendMessage returns. Joining such a worker without pumping
// first would hang both threads. Tests that need a thread's handle or id mostly create it
// suspended, copy these, and only then let it run, because an object that deletes itself may be
// gone soon after.
constexpr UINT WM_PING = WM_USER + 1225;

// Records the messages it gets, in order, as "name(other id)".
class RecordingWnd : public CWnd {
public:
    // Must be set before the window can get the focus, because both focus handlers write through
    // it. Windows that share one log also show the order of messages between them.
    std::vector<std::string>* log = nullptr;
    std::vector<UINT_PTR> timers;
    // The thread that ran OnPing last, or 0 while no ping has been handled. The tests read it on
    // the GUI thread, for windows whose handlers run there too, so it need not be atomic.
    DWORD pingThread = 0;

protected:
    void OnSetFocus(CWnd* old)
    {
        // A null other window is written as id 0, so a change from window 1 to window 2 gives
        // "set2(1)" here, while focus coming from no known window gives "set2(0)".
        log->push_back("set" + std::to_string(GetDlgCtrlID()) + "(" + std::to_string(old ? old->GetDlgCtrlID() : 0) + ")");
        CWnd::OnSetFocus(old);
    }
    void OnKillFocus(CWnd* next)
    {
        log->push_back("kill" + std::to_string(GetDlgCtrlID()) + "(" + std::to_string(next ? next->GetDlgCtrlID() : 0) + ")");
        CWnd::OnKillFocus(next);
    }
    void OnTimer(UINT_PTR id) { timers.push_back(id); }
    // Packs both parameters into the result, so a lost or swapped one shows: 7 and 3 give 703,
    // while 3 and 7 would give 307.
    LRESULT OnPing(WPARAM w, LPARAM l)
    {
        pingThread = GetCurrentThreadId();
        return static_cast<LRESULT>(w * 100 + l);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RecordingWnd, CWnd)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_TIMER()
    ON_MESSAGE(WM_PING, OnPing)
END_MESSAGE_MAP()

void pumpFor(int ms)
{
    // The predicate below is always false, so each wait ends at its 5 ms limit and the loop
    // repeats until ms have passed. With 0 the loop body does not run at all.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        tv::WaitWithMessageLoop([] { return false; }, 5);
}

TEST(Wnd, ChildWindowsHaveIdsParentsAndTexts)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, u"", u"Κύριο", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 110, 30), &top, 1001));
    EXPECT_EQ(top.GetDlgItem(1001), &edit);
    EXPECT_EQ(edit.GetParent(), &top);
    EXPECT_EQ(edit.GetDlgCtrlID(), 1001);
    edit.SetWindowText(u"Καλημέρα");
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString("Καλημέρα"));
    CRect r;
    edit.GetClientRect(&r);
    // The client rectangle starts at 0,0 whatever the position in the parent: 110 - 10 gives the
    // width 100 and 30 - 10 the height 20.
    EXPECT_EQ(r, CRect(0, 0, 100, 20));
    // EnableWindow answers whether the window was disabled before the call: false here, since it
    // was enabled, and true for the call that enables it again.
    EXPECT_FALSE(edit.EnableWindow(FALSE));
    EXPECT_FALSE(edit.IsWindowEnabled());
    EXPECT_TRUE(edit.EnableWindow(TRUE));

    // Kept aside because the destruction of the parent also ends the edit and sets its m_hWnd to
    // null.
    HWND h = edit.m_hWnd;
    EXPECT_TRUE(top.DestroyWindow());
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(edit.m_hWnd, nullptr);
    EXPECT_EQ(::SendMessage(h, WM_PING, 1, 2), 0);   // a stale handle finds nothing
}

TEST(Wnd, WindowsEndWithTheirWidgets)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, u"", u"top", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &top, 5));
    // Both handles are copied first, since the objects' own m_hWnd members are null once the
    // widget is gone.
    const HWND topHandle = top.m_hWnd;
    const HWND editHandle = edit.m_hWnd;
    // Only the widget is deleted. The two CWnd objects are on the stack and outlive their windows,
    // so they must be told that the handles no longer hold.
    delete top.GetWidget();   // e.g. a Qt parent deleted it
    EXPECT_FALSE(IsWindow(topHandle));
    EXPECT_FALSE(IsWindow(editHandle));
    EXPECT_EQ(top.m_hWnd, nullptr);
    EXPECT_EQ(edit.m_hWnd, nullptr);
    EXPECT_EQ(top.GetDlgItem(5), nullptr);
}

TEST(Wnd, FocusMovesSendKillThenSetWithTheOtherWindow)
{
    std::vector<std::string> log;
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, u"", u"focus", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    RecordingWnd a, b;
    a.log = b.log = &log;
    ASSERT_TRUE(a.Create(u"Edit", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 50, 20), &top, 1));
    ASSERT_TRUE(b.Create(u"Edit", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 30, 50, 50), &top, 2));
    top.ShowWindow(SW_SHOW);
    a.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &a);
    // Giving the focus to a has already logged entries, and only the move from a to b is to be
    // compared.
    log.clear();
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(b.SetFocus(), &a);
    EXPECT_EQ(CWnd::GetFocus(), &b);
    // The window losing the focus hears of it first, and each message names the other window.
    EXPECT_EQ(log, (std::vector<std::string>{"kill1(2)", "set2(1)"}));
    top.DestroyWindow();
}

TEST(Wnd, WorkerSendMessageBlocksAndReturnsTheHandlersResult)
{
    RecordingWnd w;
    ASSERT_TRUE(w.CreateEx(0, u"", u"sink", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr));
    const HWND h = w.m_hWnd;
    // Starts at -1, so the 703 expected below can only come from the handler's answer.
    std::atomic<LRESULT> result{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = ::SendMessage(h, WM_PING, 7, 3);
        done = true;
    });
    // The worker waits until the GUI thread handles the message.
    pumpFor(0);
    // A return of 0 means the predicate became true within the limit. This wait must come before
    // the join: the worker is blocked in SendMessage until this thread handles the message, and a
    // join would stop this thread from doing so.
    EXPECT_EQ(tv::WaitWithMessageLoop([&] { return done.load(); }, 5000), 0u);
    worker.join();
    EXPECT_EQ(result.load(), 703);
    EXPECT_EQ(w.pingThread, GetCurrentThreadId());
    // PostMessage queues; the handler runs when the GUI thread pumps.
    w.pingThread = 0;
    EXPECT_TRUE(w.PostMessage(WM_PING, 0, 0));
    // Still 0 straight after the post, because nothing has pumped yet.
    EXPECT_EQ(w.pingThread, 0u);
    pumpFor(20);
    EXPECT_EQ(w.pingThread, GetCurrentThreadId());
    w.DestroyWindow();
}

TEST(Wnd, WorkerPostsReachAWindowWhoseThreadIsBusyWithQtsOwnEvents)
{
    // The GUI thread does not sleep for the wake-up: it takes it among Qt's posted events
    // while busy, so the event reaches it through Qt's delivery alone, past the application's
    // event filters, before the queue is looked at.
    RecordingWnd w;
    ASSERT_TRUE(w.CreateEx(0, u"", u"sink", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr));
    const HWND h = w.m_hWnd;
    // Several rounds show that a wake-up taken in one round does not keep a later post from being
    // delivered.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        w.pingThread = 0;
        std::thread worker([h] { ::PostMessage(h, WM_PING, 0, 0); });
        QElapsedTimer waited;
        waited.start();
        // Only sendPostedEvents runs here, with no wait and no event loop, so the ping has to be
        // handled from within that call. The 5 second limit turns a lost message into a failure of
        // the check below instead of an endless loop.
        while (!w.pingThread && waited.elapsed() < 5000)
            QCoreApplication::sendPostedEvents();
        worker.join();
        EXPECT_EQ(w.pingThread, GetCurrentThreadId());
    }
    w.DestroyWindow();
}

TEST(Wnd, TimersFireWithTheirIdsUntilKilled)
{
    RecordingWnd w;
    ASSERT_TRUE(w.CreateEx(0, u"", u"timers", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // SetTimer returns the id it was given, and the same id later reaches OnTimer.
    EXPECT_EQ(w.SetTimer(1, 10), 1u);
    EXPECT_EQ(w.SetTimer(7, 15), 7u);
    // In 120 ms a 10 ms timer could tick about 12 times and a 15 ms one about 8 times. Only two
    // ticks of each are demanded, so a slow machine does not fail the test.
    pumpFor(120);
    EXPECT_TRUE(std::count(w.timers.begin(), w.timers.end(), 1u) >= 2);
    EXPECT_TRUE(std::count(w.timers.begin(), w.timers.end(), 7u) >= 2);
    EXPECT_TRUE(w.KillTimer(1));
    // The timer is already gone, so a second kill reports failure.
    EXPECT_FALSE(w.KillTimer(1));
    // Cleared after the kill, so any tick of timer 1 counted below would be one that came too
    // late. Timer 7 must go on ticking, which shows that only the named timer was stopped.
    w.timers.clear();
    pumpFor(60);
    EXPECT_EQ(std::count(w.timers.begin(), w.timers.end(), 1u), 0);
    EXPECT_TRUE(std::count(w.timers.begin(), w.timers.end(), 7u) >= 1);
    w.DestroyWindow();
}

class LoopThread : public CWinThread {
public:
    // Points to a counter owned by the test, since the thread object deletes itself and cannot be
    // asked afterwards.
    std::atomic<int>* seen = nullptr;
    BOOL InitInstance() override { return TRUE; }
    int ExitInstance() override
    {
        // Adds 100 to stand apart from the small numbers that OnCount adds, so the total shows
        // both that the messages were handled and that ExitInstance ran once.
        seen->fetch_add(100);
        return CWinThread::ExitInstance();
    }

protected:
    void OnCount(WPARAM w, LPARAM) { seen->fetch_add(static_cast<int>(w)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LoopThread, CWinThread)
    ON_THREAD_MESSAGE(WM_USER + 5, OnCount)
END_MESSAGE_MAP()

TEST(WinThread, SuspendedThreadRunsItsLoopUntilWmQuitWithTheExitCode)
{
    std::atomic<int> seen{0};
    auto* t = new LoopThread;
    t->seen = &seen;
    // The object deletes itself when its thread ends, so the id is copied below while the thread
    // is still suspended.
    t->m_bAutoDelete = TRUE;
    ASSERT_TRUE(AfxBeginThread(t, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    const DWORD threadId = t->m_nThreadID;
    ASSERT_NE(threadId, 0u);
    // Posted before it runs: kept in its queue.
    EXPECT_TRUE(::PostThreadMessage(threadId, WM_USER + 5, 2, 0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // Both calls return the suspend count as it was before. Created suspended, the thread has
    // count 1, and this raises it to 2; ResumeThread then returns 2 and leaves 1, so the thread
    // still has not run.
    EXPECT_EQ(t->SuspendThread(), 1u);
    EXPECT_EQ(t->ResumeThread(), 2u);
    // From here on the object may delete itself at any time, so the test uses only this handle and
    // the copied id.
    const HANDLE handle = tv::test::ResumeKeepingHandle(t);
    EXPECT_TRUE(::PostThreadMessage(threadId, WM_USER + 5, 3, 0));
    // Queued behind the two counting messages, so both are handled before the loop ends. Its
    // wParam, 1, becomes the exit code.
    EXPECT_TRUE(::PostThreadMessage(threadId, WM_QUIT, 1, 0));
    EXPECT_EQ(tv::WaitWithMessageLoop(handle, 5000), 0u);
    EXPECT_TRUE(GetExitCodeThread(handle, &code));
    EXPECT_EQ(code, 1u);
    // 2 from the message posted while suspended, 3 from the one posted after, and 100 from
    // ExitInstance.
    EXPECT_EQ(seen.load(), 105);
    EXPECT_TRUE(CloseHandle(handle));
}

// A thread that deletes itself at once: its id and handle are set before it runs, and its
// handle is closed with it.
class QuickThread : public CWinThread {
public:
    std::atomic<DWORD>* idSeen = nullptr;
    std::atomic<HANDLE>* handleSeen = nullptr;
    // The id is stored before the handle because the test waits for the handle: once that is not
    // null, the id is there too. Returning FALSE ends the thread without entering its message
    // loop.
    BOOL InitInstance() override
    {
        *idSeen = m_nThreadID;
        *handleSeen = m_hThread;
        return FALSE;
    }
};

TEST(WinThread, ObjectIsFilledInBeforeItRunsAndItsHandleClosesWithIt)
{
    // Repeated because the new thread races with the creating one, and a member filled in too late
    // would not show in every run.
    for (int round = 0; round < 20; ++round) {
        std::atomic<DWORD> idSeen{0};
        std::atomic<HANDLE> handleSeen{nullptr};
        auto* t = new QuickThread;
        t->idSeen = &idSeen;
        t->handleSeen = &handleSeen;
        // The thread is not created suspended, so t may already be deleted when this returns and
        // must not be used after it.
        ASSERT_TRUE(t->CreateThread());
        ASSERT_TRUE(tv::WaitWithMessageLoop([&] { return handleSeen.load() != nullptr; }, 5000) == 0u);
        EXPECT_NE(idSeen.load(), 0u);
        // The wait below polls until GetThreadPriority gives 0x7FFFFFFF, its error value, which
        // shows that the handle is no longer valid.
        const HANDLE handle = handleSeen.load();
        // The object deletes itself and closes its handle.
        EXPECT_EQ(tv::WaitWithMessageLoop([&] { return GetThreadPriority(handle) == 0x7FFFFFFF; }, 5000), 0u);
        // The thread object has already closed the handle, so closing it again must fail.
        EXPECT_FALSE(CloseHandle(handle));
    }
}

TEST(WinThread, ObjectThatIsNotAutoDeletedClosesItsHandleWhenDeleted)
{
    CWinThread* t = AfxBeginThread([](LPVOID) -> UINT { return 6; }, nullptr, THREAD_PRIORITY_NORMAL, 0,
                                   CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    // Must be cleared while the thread is still suspended. Once resumed, the thread could end and
    // delete the object before the flag was changed.
    t->m_bAutoDelete = FALSE;
    const HANDLE handle = t->m_hThread;
    t->ResumeThread();
    EXPECT_EQ(tv::WaitWithMessageLoop(handle, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(handle, &code));
    EXPECT_EQ(code, 6u);
    // The thread has ended, but the object still holds its handle open, so the priority can still
    // be set and read back.
    EXPECT_TRUE(t->SetThreadPriority(THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(handle), THREAD_PRIORITY_HIGHEST);
    delete t;
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
}

// Runs on the worker and blocks until the thread that owns the target window answers. 4 and 2 come
// back as 402, which becomes the thread's exit code.
UINT workerProc(LPVOID p)
{
    auto* target = static_cast<HWND>(p);
    return static_cast<UINT>(::SendMessage(target, WM_PING, 4, 2));
}

TEST(WinThread, ThreadsStartAfterAWorkerRanAProgram)
{
    // A worker runs a program while other threads live (as a backup runs pg_dump), then
    // starts a thread of its own.
    int programExit = -1;
    // Plain ints are enough, because each is read only after a join with the thread that wrote it.
    int innerResult = 0;
    std::thread worker([&] {
        QProcess program;
        program.start(QStandardPaths::findExecutable(QStringLiteral("true")), {});
        if (program.waitForFinished(10000))
            programExit = program.exitCode();
        // Started on the worker itself after the program has ended, and joined there, so the outer
        // join covers both threads.
        std::thread inner([&] { innerResult = 9; });
        inner.join();
    });
    // Joining without pumping is fine here, since the worker sends nothing to the GUI thread.
    worker.join();
    EXPECT_EQ(programExit, 0);
    EXPECT_EQ(innerResult, 9);
}

TEST(WinThread, WorkerFunctionResultIsTheExitCode)
{
    RecordingWnd w;
    ASSERT_TRUE(w.CreateEx(0, u"", u"sink", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr));
    CWinThread* t = AfxBeginThread(workerProc, w.m_hWnd, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    const HANDLE handle = tv::test::ResumeKeepingHandle(t);
    // This wait also pumps, which workerProc needs: its SendMessage is answered on this thread.
    EXPECT_EQ(tv::WaitWithMessageLoop(handle, 5000), 0u);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(handle, &code));
    EXPECT_EQ(code, 402u);
    CloseHandle(handle);
    w.DestroyWindow();
}

// Throws what its wParam names: 1 a framework exception, 2 a user exception (already
// reported), 3 a standard exception, 4 anything else; 0 answers 42.
class ThrowingWnd : public CWnd {
protected:
    LRESULT OnPing(WPARAM w, LPARAM)
    {
        // No case needs a break, because each one throws or returns.
        switch (w) {
        case 1: AfxThrowNotSupportedException();
        case 2: AfxThrowUserException();
        case 3: throw std::runtime_error("queue is corrupt");
        case 4: throw 7;
        default: return 42;
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ThrowingWnd, CWnd)
    ON_MESSAGE(WM_PING, OnPing)
END_MESSAGE_MAP()

TEST(Messages, HandlerExceptionsAnswerTheSenderAreReportedAndTheLoopGoesOn)
{
    struct Case {
        WPARAM kind;
        const char* reported;   // null: no box
    };
    const Case cases[] = {
        {1, "Unsupported operation was attempted."},
        {2, nullptr},
        {3, "queue is corrupt"},
        {4, "Internal application error."},
    };
    ThrowingWnd w;
    ASSERT_TRUE(w.CreateEx(0, u"", u"thrower", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr));
    const HWND h = w.m_hWnd;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Made anew for each case, so Shown holds only the boxes of that case.
        tv::test::MessageBoxAnswers answers;
        // On the window's own thread and from a worker, which must not wait for ever.
        EXPECT_EQ(::SendMessage(h, WM_PING, c.kind, 0), 0);
        // Starts at -1 so that the 0 expected below is known to have been returned to the worker.
        std::atomic<LRESULT> result{-1};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            result = ::SendMessage(h, WM_PING, c.kind, 0);
            done = true;
        });
        EXPECT_EQ(tv::WaitWithMessageLoop([&] { return done.load(); }, 5000), 0u);
        worker.join();
        EXPECT_EQ(result.load(), 0);
        const auto shown = answers.Shown();
        // A reported exception shows two boxes, one for the send from this thread and one for the
        // worker's. The user exception shows none.
        ASSERT_EQ(shown.size(), c.reported ? 2u : 0u);
        for (const auto& box : shown) {
            EXPECT_EQ(box.text, CString(c.reported));
            EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONEXCLAMATION);
        }
    }
    // The window keeps working.
    EXPECT_EQ(::SendMessage(h, WM_PING, 0, 0), 42);
    w.DestroyWindow();
}

TEST(Messages, CallsOnAnotherThreadGiveTheirExceptionToTheCaller)
{
    std::atomic<bool> done{false};
    std::string caught;
    std::thread worker([&] {
        try {
            // The lambda throws on the GUI thread, and the exception has to come out of this call
            // on the worker, with its type and text kept.
            tv::RunOnGuiThread([]() -> LRESULT { throw std::runtime_error("no printer"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        // Set after the try block, so the wait below ends whether or not the call threw.
        done = true;
    });
    EXPECT_EQ(tv::WaitWithMessageLoop([&] { return done.load(); }, 5000), 0u);
    worker.join();
    EXPECT_EQ(caught, "no printer");
}

// The accessors called the way the framework's users call them, on objects that may be null
// (read through volatile, so the compiler cannot see which); the sanitizer's own report of
// the null call is not what is tested here.
__attribute__((no_sanitize("undefined"))) HWND SafeHwndOf(CWnd* volatile* wnd)
{
    return (*wnd)->GetSafeHwnd();
}
__attribute__((no_sanitize("undefined"))) HMENU SafeHmenuOf(CMenu* volatile* menu)
{
    return (*menu)->GetSafeHmenu();
}
__attribute__((no_sanitize("undefined"))) HGDIOBJ SafeHandleOf(CGdiObject* volatile* object)
{
    return (*object)->GetSafeHandle();
}

TEST(Wnd, SafeHandleAccessorsAnswerNullForANullObject)
{
    CWnd* volatile noWnd = nullptr;
    CMenu* volatile noMenu = nullptr;
    CGdiObject* volatile noGdi = nullptr;
    EXPECT_EQ(SafeHwndOf(&noWnd), nullptr);
    EXPECT_EQ(SafeHmenuOf(&noMenu), nullptr);
    EXPECT_EQ(SafeHandleOf(&noGdi), nullptr);
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, u"", u"safe", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr));
    // The same accessor on a live window must give its handle, so an accessor that always answered
    // null would fail.
    CWnd* volatile some = &w;
    EXPECT_EQ(SafeHwndOf(&some), w.m_hWnd);
    w.DestroyWindow();
}

TEST(Messages, RegisteredMessagesAreStablePerName)
{
    const UINT a = RegisterWindowMessage("TV_Notify");
    // Registered messages are numbered from 0xC000 up, clear of the WM_USER range used by WM_PING.
    EXPECT_GE(a, 0xC000u);
    // Case does not matter, and the narrow and the wide form of a name lead to the same number.
    EXPECT_EQ(RegisterWindowMessage(u"tv_notify"), a);
    EXPECT_NE(RegisterWindowMessage("TV_Other"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

} // namespace

namespace {

// Counted on the sink thread and read on the GUI thread, hence atomic. It is global because a
// timer procedure is a plain function that gets no pointer to the test's data.
std::atomic<int> g_threadTimerTicks{0};

void CountTick(HWND, UINT, UINT_PTR, DWORD)
{
    g_threadTimerTicks.fetch_add(1);
}

// A user-interface thread that owns a message-only window and a thread timer.
class SinkThread : public CWinThread {
    // Lets AfxBeginThread create the object from its runtime class.
    DECLARE_DYNCREATE(SinkThread)

public:
    RecordingWnd sink;
    // Tells the GUI thread that the window exists; null until InitInstance has made it.
    std::atomic<HWND> sinkHandle{nullptr};
    BOOL InitInstance() override
    {
        if (!sink.CreateEx(0, AfxRegisterWndClass(0), u"Socket Server Notification Sink", WS_POPUP, 0, 0, 0, 0,
                           nullptr, nullptr))
            return FALSE;
        ::SetTimer(nullptr, 0, 5, CountTick);
        // Set last, so whoever sees the handle finds the window made and the timer requested. If
        // the window could not be made it stays null and the test's wait runs out.
        sinkHandle = sink.m_hWnd;
        return TRUE;
    }
    int ExitInstance() override
    {
        // Destroyed here because ExitInstance still runs on the thread that created the window.
        sink.DestroyWindow();
        return CWinThread::ExitInstance();
    }
};

IMPLEMENT_DYNCREATE(SinkThread, CWinThread)

TEST(WinThread, WindowsOfAWorkerAreServedOnItsThread)
{
    CWinThread* t = AfxBeginThread(RUNTIME_CLASS(SinkThread), THREAD_PRIORITY_HIGHEST, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    auto* sink = static_cast<SinkThread*>(t);
    const DWORD id = t->m_nThreadID;
    const HANDLE handle = tv::test::ResumeKeepingHandle(t);
    EXPECT_EQ(GetThreadPriority(handle), THREAD_PRIORITY_HIGHEST);
    // The object may be read here because its loop runs until WM_QUIT is posted below. After that
    // only the handle and the id are used.
    ASSERT_EQ(tv::WaitWithMessageLoop([&] { return sink->sinkHandle.load() != nullptr; }, 5000), 0u);
    const HWND h = sink->sinkHandle.load();
    // Handled by the sink thread's own loop, with 2 * 100 + 5 as the answer.
    EXPECT_EQ(::SendMessage(h, WM_PING, 2, 5), 205);
    EXPECT_EQ(GetWindowThreadProcessId(h), id);
    EXPECT_EQ(tv::WaitWithMessageLoop([] { return g_threadTimerTicks.load() >= 3; }, 5000), 0u);
    EXPECT_TRUE(::PostThreadMessage(id, WM_QUIT, 0, 0));
    EXPECT_EQ(tv::WaitWithMessageLoop(handle, 5000), WAIT_OBJECT_0);
    CloseHandle(handle);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(AfxBeginThread(static_cast<CRuntimeClass*>(nullptr)), nullptr);
    EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CWnd)), nullptr);   // not a thread class
}

} // namespace

namespace {

// Records the sizes it is told of, and stands for an MDI client when made of class "MDICLIENT":
// it records the maximise and restore requests of its children and carries them out.
class SizeRecordingWnd : public CWnd {
public:
    std::vector<UINT> sizeTypes;
    std::vector<std::pair<UINT, HWND>> mdiRequests;

    // WM_SIZE is noted and still goes on to the base class, while the two MDI requests are carried
    // out here and end with 0.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SIZE)
            sizeTypes.push_back(static_cast<UINT>(wParam));
        if (message == WM_MDIMAXIMIZE || message == WM_MDIRESTORE) {
            mdiRequests.emplace_back(message, reinterpret_cast<HWND>(wParam));
            ::ShowWindow(reinterpret_cast<HWND>(wParam), message == WM_MDIMAXIMIZE ? SW_SHOWMAXIMIZED : SW_RESTORE);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A child window maximised fills its parent's client area and is told so; restored, it goes back
// to where it was, also from minimised. The style and IsZoomed/IsIconic follow.
TEST(Wnd, ChildWindowsMaximiseIntoTheirParentAndRestoreToTheirPlace)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, u"", u"Κύριο", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr));
    SizeRecordingWnd child;
    ASSERT_TRUE(child.CreateEx(0, u"", u"Παιδί", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, 20, 30, 200, 100,
                               parent.m_hWnd, nullptr));
    const CRect normal(20, 30, 220, 130);
    // GetWindowRect gives screen coordinates, so they are turned into the parent's client
    // coordinates before they are compared with the table.
    auto place = [&] {
        CRect r;
        child.GetWindowRect(&r);
        parent.ScreenToClient(&r);
        return r;
    };
    // The steps depend on their order, since each starts from the state the one before it left.
    // The second, for example, checks that maximising again sends no WM_SIZE.
    struct Step {
        int command;
        CRect rect;
        bool zoomed, iconic;
        UINT sizeType;   // the last WM_SIZE; ~0u none
    } steps[] = {
        {SW_SHOWMAXIMIZED, CRect(0, 0, 500, 400), true, false, SIZE_MAXIMIZED},
        {SW_SHOWMAXIMIZED, CRect(0, 0, 500, 400), true, false, ~0u},   // already maximised: nothing new
        {SW_RESTORE, normal, false, false, SIZE_RESTORED},
        {SW_MINIMIZE, normal, false, true, SIZE_MINIMIZED},
        {SW_SHOWNORMAL, normal, false, false, SIZE_RESTORED},
        {SW_MAXIMIZE, CRect(0, 0, 500, 400), true, false, SIZE_MAXIMIZED},
        {SW_SHOWNORMAL, normal, false, false, SIZE_RESTORED},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        // Cleared at each step, so the check below sees only this command's messages and demands
        // exactly one, or none where the table says ~0u.
        child.sizeTypes.clear();
        child.ShowWindow(s.command);
        EXPECT_EQ(place(), s.rect);
        EXPECT_EQ(child.IsZoomed() != FALSE, s.zoomed);
        EXPECT_EQ((child.GetStyle() & WS_MAXIMIZE) != 0, s.zoomed);
        EXPECT_EQ(child.IsIconic() != FALSE, s.iconic);
        EXPECT_EQ((child.GetStyle() & WS_MINIMIZE) != 0, s.iconic);
        EXPECT_TRUE(child.IsWindowVisible());
        if (s.sizeType == ~0u)
            EXPECT_TRUE(child.sizeTypes.empty());
        else
            EXPECT_EQ(child.sizeTypes, std::vector<UINT>{s.sizeType});
    }
    parent.DestroyWindow();
}

// The system commands maximise and restore of an MDI child go to its client area as
// WM_MDIMAXIMIZE / WM_MDIRESTORE; any other child carries them out itself.
TEST(Wnd, SystemMaximiseOfAnMdiChildGoesThroughItsClient)
{
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, u"", u"Κύριο", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr));
    // The same commands run against two parents that differ only in window class, to show that the
    // class decides the route.
    for (const char16_t* clientClass : {u"MDICLIENT", u"Static"}) {
        const bool mdi = clientClass[0] == u'M';
        SCOPED_TRACE(mdi);
        SizeRecordingWnd client;
        ASSERT_TRUE(client.CreateEx(0, clientClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, main.m_hWnd, nullptr));
        CWnd child;
        ASSERT_TRUE(child.CreateEx(0, u"", u"Παιδί", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, 10, 10, 100, 80,
                                   client.m_hWnd, nullptr));
        child.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        EXPECT_TRUE(child.IsZoomed());
        CRect r;
        child.GetClientRect(&r);
        // The maximised child covers the client's whole 400 by 300 area, with no frame taking part
        // of it.
        EXPECT_EQ(r, CRect(0, 0, 400, 300));
        child.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
        EXPECT_FALSE(child.IsZoomed());
        using Requests = std::vector<std::pair<UINT, HWND>>;
        // Both requests name the child in wParam, in the order sent. A "Static" parent must
        // receive none, although the child was maximised and restored there as well.
        const Requests expected = mdi ? Requests{{WM_MDIMAXIMIZE, child.m_hWnd}, {WM_MDIRESTORE, child.m_hWnd}} : Requests{};
        EXPECT_EQ(client.mdiRequests, expected);
        // Destroyed in each round, while its CWnd object is still in scope; main is kept for the
        // next round.
        client.DestroyWindow();
    }
    main.DestroyWindow();
}

} // namespace
