// Waitable objects and the waits: events, mutexes, semaphores, thread handles, critical
// sections, WaitForSingleObject / WaitForMultipleObjects.
//
//  1. Every waitable object's state changes under one process-wide wait lock, and every change
//     wakes the waiters, so a wait for all objects takes them all at once or none.
//  2. A wait that succeeds consumes what it took: an auto-reset event is reset, a semaphore's
//     count drops by one, a mutex becomes owned by the waiting thread (recursively).
//  3. A mutex whose owner thread ends without releasing it is abandoned: the next wait that
//     takes it returns WAIT_ABANDONED_0 + index and owns it.
//  4. Named objects are shared inside this process only: creating an existing name returns a
//     new handle to the same object with the last error ERROR_ALREADY_EXISTS.
//
// Threads of other subsystems (CWinThread) get a waitable handle from tv::ThreadObject: create
// one, MakeHandle it, and call MarkExited(code) when the thread ends; waits on the handle then
// return and GetExitCodeThread reports the code (STILL_ACTIVE before).
#pragma once

#include "platform/win32/Handle.h"

#include <functional>

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_ABANDONED_0 = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD STILL_ACTIVE = 259;

namespace tv {

class WaitableObject : public KernelObject {
public:
    // Both are called with the wait lock held. IsSignalledFor: whether a wait by `threadId`
    // would be satisfied now. Acquire: take the object for that thread after a successful wait;
    // returns true when it was abandoned (mutexes only).
    virtual bool IsSignalledFor(DWORD threadId) const = 0;
    virtual bool Acquire(DWORD threadId) = 0;

protected:
    // Runs `change` under the wait lock and wakes every waiter.
    static void ChangeState(const std::function<void()>& change);
};

class EventObject : public WaitableObject {
public:
    EventObject(bool manualReset, bool initialState) : m_manual(manualReset), m_signalled(initialState) {}
    void Set();
    void Reset();
    // Releases the threads waiting now (manual reset) or one of them (auto reset), then resets.
    void Pulse();
    bool IsSignalledFor(DWORD threadId) const override;
    bool Acquire(DWORD threadId) override;
    bool IsManualReset() const { return m_manual; }

private:
    bool m_manual;
    bool m_signalled;
};

class MutexObject : public WaitableObject, public std::enable_shared_from_this<MutexObject> {
public:
    // Releases one level of ownership; false (ERROR_NOT_OWNER) when the caller does not own it.
    bool Release(DWORD threadId);
    bool IsSignalledFor(DWORD threadId) const override;
    bool Acquire(DWORD threadId) override;
    // Called when the owner thread ends (from that thread).
    void Abandon(DWORD threadId);

private:
    DWORD m_owner = 0;
    int m_count = 0;
    bool m_abandoned = false;
};

class SemaphoreObject : public WaitableObject {
public:
    SemaphoreObject(LONG initial, LONG maximum) : m_count(initial), m_max(maximum) {}
    // Adds `count`; false with ERROR_TOO_MANY_POSTS (count unchanged) past the maximum.
    bool Release(LONG count, LONG* previous);
    bool IsSignalledFor(DWORD threadId) const override;
    bool Acquire(DWORD threadId) override;

private:
    LONG m_count;
    LONG m_max;
};

class ThreadObject : public WaitableObject {
public:
    explicit ThreadObject(DWORD threadId = 0) : m_threadId(threadId) {}
    void SetThreadId(DWORD threadId);
    DWORD ThreadId() const;
    // The thread ended with `exitCode`: waits on it are satisfied from now on.
    void MarkExited(DWORD exitCode);
    // STILL_ACTIVE until MarkExited.
    DWORD ExitCode() const;
    // The priority recorded for the thread (THREAD_PRIORITY_NORMAL, 0, until set).
    void SetPriority(int priority);
    int Priority() const;
    bool IsSignalledFor(DWORD threadId) const override;
    bool Acquire(DWORD threadId) override;

private:
    DWORD m_threadId;
    bool m_exited = false;
    DWORD m_exitCode = STILL_ACTIVE;
    int m_priority = 0;
};

// Waits for any or all of `objects` (at most MAXIMUM_WAIT_OBJECTS; duplicates are refused in a
// wait for all) up to `timeout` milliseconds (INFINITE: no limit, 0: a test). Returns
// WAIT_OBJECT_0 + index, WAIT_ABANDONED_0 + index, WAIT_TIMEOUT, or WAIT_FAILED with
// ERROR_INVALID_PARAMETER for a bad set.
DWORD WaitForObjects(const std::vector<std::shared_ptr<WaitableObject>>& objects, bool waitAll, DWORD timeout);

} // namespace tv

// Events. `name` may be null; failure returns null with the last error set.
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCTSTR name);
// The existing named event; null with ERROR_FILE_NOT_FOUND when there is none.
HANDLE OpenEvent(DWORD access, BOOL inherit, LPCTSTR name);
// FALSE with ERROR_INVALID_HANDLE for a handle that is no event.
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL PulseEvent(HANDLE event);
// Mutexes (recursive for their owner thread).
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCTSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);
// Semaphores. A bad count (initial < 0, maximum <= 0, initial > maximum) fails with
// ERROR_INVALID_PARAMETER.
HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCTSTR name);
// FALSE with ERROR_TOO_MANY_POSTS when the count would pass the maximum; count <= 0 fails with
// ERROR_INVALID_PARAMETER. `previous` may be null.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG count, LPLONG previous);
// Waits. A handle that is no waitable object gives WAIT_FAILED with ERROR_INVALID_HANDLE.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
// The exit code of a thread handle (STILL_ACTIVE while it runs); FALSE with
// ERROR_INVALID_HANDLE for a handle that is no thread.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// Critical sections: recursive locks for the owner thread, as on Windows.
struct CRITICAL_SECTION {
    void* impl = nullptr;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
// Enter/Leave/TryEnter on a section that was never initialised initialise it first.
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
