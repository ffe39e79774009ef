// CWinThread: a thread with its own message queue and loop; AfxBeginThread; thread handles
// that can be waited on; the GUI invoker; waits that keep the messages flowing.
//
//  1. A thread object is created (suspended or not), may be filled while suspended, and runs
//     after ResumeThread. Its id (m_nThreadID) and handle (m_hThread) are valid from
//     creation, so messages can be posted to it before it runs; they wait in its queue.
//  2. A user-interface thread runs InitInstance, then Run (its message loop) when InitInstance
//     succeeded, and always ExitInstance; the exit code is ExitInstance's result, which is the
//     wParam of the WM_QUIT that ended the loop unless ExitInstance says otherwise.
//     A worker-function thread's exit code is the function's result.
//  3. With m_bAutoDelete (the default) the object deletes itself when the thread ends. The
//     thread handle (a waitable handle of the handle table, Sync.h) is closed with the object.
//     To wait for an auto-deleting thread or ask its exit code after its end, duplicate the
//     handle (DuplicateHandle) while the object surely lives (created suspended, before
//     ResumeThread) and close the copy when done; or clear m_bAutoDelete and delete the
//     object after the wait. A wait already in progress when the handle closes still ends.
//     The object is not run, and so cannot delete itself, before CreateThread has filled in
//     its id and handle.
//  4. Priorities are recorded and reported back; Linux does not apply them to normal threads.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/win32/Sync.h"

#include <functional>
#include <memory>

class CException;
class CWnd;

using AFX_THREADPROC = UINT (*)(LPVOID);

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

namespace tv {
struct ThreadControl;
}

class CWinThread : public CCmdTarget {
    DECLARE_DYNCREATE(CWinThread)

public:
    CWinThread();
    CWinThread(AFX_THREADPROC proc, LPVOID param);
    ~CWinThread() override;

    // Starts the thread (suspended with CREATE_SUSPENDED). FALSE when it already exists or
    // the system cannot start one.
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES security = nullptr);
    // The suspend count before the call; a count that reaches 0 lets the thread run.
    // 0xFFFFFFFF when there is no thread.
    DWORD ResumeThread();
    // Counts a suspension; a running thread is not stopped (Linux cannot), the count is kept.
    DWORD SuspendThread();
    int GetThreadPriority() const;
    BOOL SetThreadPriority(int priority);
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    operator HANDLE() const { return m_hThread; }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;
    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    MSG m_msgCur{};
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;

    virtual BOOL InitInstance();
    // The message loop: pumps until WM_QUIT, calling OnIdle while nothing is waiting; then
    // returns ExitInstance().
    virtual int Run();
    virtual int ExitInstance();
    // Thread messages (hwnd 0) go to the map's ON_THREAD_MESSAGE entries; window messages walk
    // the windows' PreTranslateMessage up to the main window. TRUE when the message is done.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Idle work; TRUE asks for more idle calls. The base sends update-UI to the main window
    // on count 0.
    virtual BOOL OnIdle(LONG count);
    // Handles what is waiting; FALSE once WM_QUIT arrived.
    virtual BOOL PumpMessage();
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual CWnd* GetMainWnd();
    // Deletes the object when m_bAutoDelete is set.
    virtual void Delete();

    // Dispatch of a thread message nobody pre-translated (map entries, else dropped).
    void DispatchThreadMessage(const MSG* msg);
    // TRUE when the map had an entry for the thread message.
    BOOL DispatchThreadMessageEx(MSG* msg);
    // Called by the queue when WM_QUIT was taken.
    void OnQuitPosted();
    // What a window procedure of this thread returns when a handler threw `e` while handling
    // `msg` (the caller frees `e`). The base is ReportWndProcException.
    virtual LRESULT ProcessWndProcException(CException* e, const MSG* msg);
    // -1 for WM_CREATE (the window is not made), else 0; every exception but a CUserException
    // (already reported to the user) is shown in a message box with its text, or
    // "Internal application error." when it has none.
    static LRESULT ReportWndProcException(CException* e, const MSG* msg);

protected:
    DECLARE_MESSAGE_MAP()

private:
    friend struct tv::ThreadControl;
    std::shared_ptr<tv::ThreadControl>* m_control = nullptr;
    int m_nPriority = THREAD_PRIORITY_NORMAL;
    bool m_quit = false;
};

// Starts a worker-function thread. Null when the thread cannot start.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
// Starts a user-interface thread of a class with dynamic creation. Null when the class is null,
// cannot be created or is not a CWinThread, or when the thread cannot start.
CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
// Starts a user-interface thread of an object the caller made (the layer's own form).
CWinThread* AfxBeginThread(CWinThread* thread, int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD flags = 0);
// The CWinThread of the calling thread: its thread object, the application on the GUI thread,
// null on other threads.
CWinThread* AfxGetThread();
// Ends the calling CWinThread's loop with `exitCode` (posts WM_QUIT).
void AfxEndThread(UINT exitCode, BOOL deleteObject = TRUE);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

namespace tv {

// Waits until `isSignalled` says TRUE or `timeoutMs` passes, handling the calling thread's
// messages and Qt events meanwhile. With `restartOnMessage` the time-out starts again after
// each message handled. 0 (WAIT_OBJECT_0) when signalled, 258 (WAIT_TIMEOUT) otherwise.
DWORD WaitWithMessageLoop(const std::function<bool()>& isSignalled, DWORD timeoutMs,
                          bool restartOnMessage = false);
// The same for any waitable handle (thread, event, mutex, ...): WAIT_OBJECT_0 when it was
// signalled (and taken, as WaitForSingleObject takes it), WAIT_TIMEOUT, or WAIT_FAILED for a
// handle that cannot be waited on.
DWORD WaitWithMessageLoop(HANDLE handle, DWORD timeoutMs, bool restartOnMessage = false);

// Runs `call` on the GUI thread and returns its result; the calling thread keeps handling
// messages sent to it while it waits. Runs at once on the GUI thread.
LRESULT RunOnGuiThread(const std::function<LRESULT()>& call);
// The GUI thread's id.
DWORD GuiThreadId();

} // namespace tv
