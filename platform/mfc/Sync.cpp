// The framework's synchronisation classes.
#include "platform/mfc/Sync.h"

#include "platform/mfc/Exception.h"
#include "platform/win32/Error.h"

// Wraps mutexes, semaphores and events as objects that own one handle, plus a critical section
// that has none, and adds helpers that take and release them. Constructors fill m_hObject, the
// base Lock waits on it and the base destructor closes it. CSingleLock and CMultiLock keep plain
// pointers and record what they took, so their Unlock releases just that. The objects must outlive
// the helpers, whose destructors still call Unlock.
IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)
IMPLEMENT_DYNAMIC(CMutex, CSyncObject)
IMPLEMENT_DYNAMIC(CSemaphore, CSyncObject)
IMPLEMENT_DYNAMIC(CEvent, CSyncObject)

CSyncObject::CSyncObject(LPCTSTR) {}

CSyncObject::~CSyncObject()
{
    // The handle stays null for a critical section, and when a derived constructor threw because
    // creation failed.
    if (m_hObject)
        ::CloseHandle(m_hObject);
    m_hObject = nullptr;
}

BOOL CSyncObject::Lock(DWORD timeout)
{
    return ::WaitForSingleObject(m_hObject, timeout) == WAIT_OBJECT_0 ? TRUE : FALSE;
}

// The counted form releases nothing here; CSemaphore overrides it to add to its count.
BOOL CSyncObject::Unlock(LONG, LPLONG) { return TRUE; }

CCriticalSection::CCriticalSection() { ::InitializeCriticalSection(&m_sect); }
CCriticalSection::~CCriticalSection() { ::DeleteCriticalSection(&m_sect); }

CMutex::CMutex(BOOL initiallyOwn, LPCTSTR name, LPSECURITY_ATTRIBUTES attributes) : CSyncObject(name)
{
    m_hObject = ::CreateMutex(attributes, initiallyOwn, name);
    if (!m_hObject)
        AfxThrowResourceException();
}

BOOL CMutex::Unlock() { return ::ReleaseMutex(m_hObject); }

CSemaphore::CSemaphore(LONG initialCount, LONG maxCount, LPCTSTR name, LPSECURITY_ATTRIBUTES attributes)
    : CSyncObject(name)
{
    m_hObject = ::CreateSemaphore(attributes, initialCount, maxCount, name);
    if (!m_hObject)
        AfxThrowResourceException();
}

BOOL CSemaphore::Unlock(LONG count, LPLONG previous) { return ::ReleaseSemaphore(m_hObject, count, previous); }

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCTSTR name, LPSECURITY_ATTRIBUTES attributes)
    : CSyncObject(name)
{
    // The two flags swap places: CreateEvent takes the reset mode before the initial state.
    m_hObject = ::CreateEvent(attributes, manualReset, initiallyOwn, name);
    if (!m_hObject)
        AfxThrowResourceException();
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock)
    : m_pObject(object), m_hObject(object ? object->m_hObject : nullptr)
{
    if (initialLock)
        Lock();
}

BOOL CSingleLock::Lock(DWORD timeout)
{
    if (!m_pObject)
        return FALSE;
    // A second Lock takes nothing more, so one Unlock is enough even for a recursive object.
    if (m_bAcquired)
        return TRUE;
    m_bAcquired = m_pObject->Lock(timeout);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    if (!m_pObject || !m_bAcquired)
        return TRUE;
    // A failed release leaves the flag set, so a later Unlock or the destructor tries again.
    m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG count, LPLONG previous)
{
    if (!m_pObject || !m_bAcquired)
        return TRUE;
    m_bAcquired = !m_pObject->Unlock(count, previous);
    return !m_bAcquired;
}

CMultiLock::CMultiLock(CSyncObject* objects[], DWORD count, BOOL initialLock)
{
    for (DWORD i = 0; objects && i < count; ++i) {
        m_objects.push_back(objects[i]);
        // A null object keeps its slot, because the three vectors are matched by index.
        m_handles.push_back(objects[i] ? objects[i]->m_hObject : nullptr);
    }
    m_acquired.assign(m_objects.size(), FALSE);
    if (initialLock)
        Lock();
}

DWORD CMultiLock::Lock(DWORD timeout, BOOL waitForAll, DWORD)
{
    if (m_handles.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    const DWORD result = ::WaitForMultipleObjects(static_cast<DWORD>(m_handles.size()), m_handles.data(),
                                                  waitForAll, timeout);
    const DWORD count = static_cast<DWORD>(m_handles.size());
    // Time-out and failure codes lie outside both ranges. An abandoned mutex belongs to the
    // waiter, so it counts as held.
    if (result < WAIT_OBJECT_0 + count || (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + count)) {
        if (waitForAll) {
            m_acquired.assign(m_objects.size(), TRUE);
        } else {
            // With WAIT_ABANDONED_0 at 128, a result of 129 gives index 1, as a plain result of 1
            // does.
            const DWORD index = result >= WAIT_ABANDONED_0 ? result - WAIT_ABANDONED_0 : result - WAIT_OBJECT_0;
            m_acquired[index] = TRUE;
        }
    }
    return result;
}

BOOL CMultiLock::Unlock()
{
    BOOL all = TRUE;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (!m_acquired[i])
            continue;
        m_acquired[i] = !m_objects[i]->Unlock();
        if (m_acquired[i])
            all = FALSE;
    }
    return all;
}

BOOL CMultiLock::Unlock(LONG count, LPLONG previous)
{
    BOOL all = TRUE;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (!m_acquired[i])
            continue;
        // Each held object gets the same pointer, so a later semaphore overwrites the count an
        // earlier one stored.
        m_acquired[i] = !m_objects[i]->Unlock(count, previous);
        if (m_acquired[i])
            all = FALSE;
    }
    return all;
}

BOOL CMultiLock::IsLocked(DWORD index) const
{
    return index < m_acquired.size() ? m_acquired[index] : FALSE;
}
