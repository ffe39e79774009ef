// The framework's synchronisation classes over the layer's waitable objects (win32/Sync.h):
// CCriticalSection, CMutex, CSemaphore, CEvent, and the lock helpers CSingleLock and CMultiLock.
//
//  1. Lock returns TRUE only when the object was taken (WAIT_OBJECT_0); a time-out or an
//     abandoned mutex gives FALSE, as the framework's Lock does.
//  2. CCriticalSection is recursive for its owner thread and has no handle, so it cannot be
//     used with CMultiLock (its Lock fails there).
//  3. CSingleLock and CMultiLock release what they hold when destroyed.
#pragma once

#include "platform/mfc/Object.h"
#include "platform/mfc/String.h"
#include "platform/win32/Sync.h"

class CSyncObject : public CObject {
    DECLARE_DYNAMIC(CSyncObject)
public:
    explicit CSyncObject(LPCTSTR name = nullptr);
    ~CSyncObject() override;

    // TRUE when the object was taken within `timeout` milliseconds.
    virtual BOOL Lock(DWORD timeout = INFINITE);
    virtual BOOL Unlock() = 0;
    virtual BOOL Unlock(LONG count, LPLONG previous = nullptr);
    operator HANDLE() const { return m_hObject; }

    HANDLE m_hObject = nullptr;
};

class CCriticalSection : public CSyncObject {
    DECLARE_DYNAMIC(CCriticalSection)
public:
    CCriticalSection();
    ~CCriticalSection() override;
    // Waits without limit (the time-out is ignored, as in the framework).
    BOOL Lock() { ::EnterCriticalSection(&m_sect); return TRUE; }
    BOOL Lock(DWORD) override { return Lock(); }
    BOOL Unlock() override { ::LeaveCriticalSection(&m_sect); return TRUE; }
    operator CRITICAL_SECTION*() { return &m_sect; }

    CRITICAL_SECTION m_sect;
};

class CMutex : public CSyncObject {
    DECLARE_DYNAMIC(CMutex)
public:
    // A named mutex is shared with the other CMutex objects of the same name in this process.
    explicit CMutex(BOOL initiallyOwn = FALSE, LPCTSTR name = nullptr, LPSECURITY_ATTRIBUTES attributes = nullptr);
    // FALSE when the calling thread does not own the mutex.
    BOOL Unlock() override;
};

class CSemaphore : public CSyncObject {
    DECLARE_DYNAMIC(CSemaphore)
public:
    explicit CSemaphore(LONG initialCount = 1, LONG maxCount = 1, LPCTSTR name = nullptr,
                        LPSECURITY_ATTRIBUTES attributes = nullptr);
    BOOL Unlock() override { return Unlock(1, nullptr); }
    // FALSE when the count would pass the maximum.
    BOOL Unlock(LONG count, LPLONG previous = nullptr) override;
};

class CEvent : public CSyncObject {
    DECLARE_DYNAMIC(CEvent)
public:
    // Auto-reset and not signalled by default; `initiallyOwn` is the initial signalled state.
    explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, LPCTSTR name = nullptr,
                    LPSECURITY_ATTRIBUTES attributes = nullptr);
    BOOL SetEvent() { return ::SetEvent(m_hObject); }
    BOOL PulseEvent() { return ::PulseEvent(m_hObject); }
    BOOL ResetEvent() { return ::ResetEvent(m_hObject); }
    BOOL Unlock() override { return TRUE; }
};

class CSingleLock {
public:
    // A null object makes every Lock fail.
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    BOOL Lock(DWORD timeout = INFINITE);
    // Releases the object if this lock holds it; TRUE when nothing was held.
    BOOL Unlock();
    BOOL Unlock(LONG count, LPLONG previous = nullptr);
    BOOL IsLocked() const { return m_bAcquired; }

protected:
    CSyncObject* m_pObject;
    HANDLE m_hObject;
    BOOL m_bAcquired = FALSE;
};

class CMultiLock {
public:
    explicit CMultiLock(CSyncObject* objects[], DWORD count, BOOL initialLock = FALSE);
    ~CMultiLock() { Unlock(); }
    CMultiLock(const CMultiLock&) = delete;
    CMultiLock& operator=(const CMultiLock&) = delete;

    // WaitForMultipleObjects over the objects: WAIT_OBJECT_0 + n (with waitForAll, n is 0 and
    // every object is held), WAIT_ABANDONED_0 + n, WAIT_TIMEOUT, or WAIT_FAILED (a bad set, an
    // object without a handle). `wakeMask` is not used here: message-aware waits belong to
    // the windowing layer.
    DWORD Lock(DWORD timeout = INFINITE, BOOL waitForAll = TRUE, DWORD wakeMask = 0);
    // Releases every object held; TRUE when all releases succeeded.
    BOOL Unlock();
    BOOL Unlock(LONG count, LPLONG previous = nullptr);
    // FALSE for an index outside the set.
    BOOL IsLocked(DWORD index) const;

protected:
    std::vector<CSyncObject*> m_objects;
    std::vector<HANDLE> m_handles;
    std::vector<BOOL> m_acquired;
};
