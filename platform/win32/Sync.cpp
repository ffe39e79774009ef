// Waitable objects under one wait lock, and the waits.
#include "platform/win32/Sync.h"

#include "platform/win32/Error.h"
#include "platform/win32/System.h"

#include <QtCore/QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

std::mutex& WaitLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::condition_variable& WaitChanged()
{
    static std::condition_variable* cv = new std::condition_variable;
    return *cv;
}

// A thread blocked in a wait; PulseEvent marks the waiters it releases.
struct Waiter {
    const std::vector<std::shared_ptr<tv::WaitableObject>>* objects;
    bool waitAll;
    std::set<const tv::WaitableObject*> pulsed;
};

std::list<Waiter*>& Waiters()
{
    static std::list<Waiter*>* waiters = new std::list<Waiter*>;
    return *waiters;
}

// Mutexes owned by the current thread, abandoned when the thread ends.
struct OwnedMutexes {
    std::vector<std::weak_ptr<tv::MutexObject>> mutexes;
    ~OwnedMutexes()
    {
        const DWORD self = GetCurrentThreadId();
        for (auto& weak : mutexes) {
            if (auto mutex = weak.lock())
                mutex->Abandon(self);
        }
    }
};
thread_local OwnedMutexes t_owned;

// Named objects of this process.
std::map<QString, std::weak_ptr<tv::WaitableObject>>& Names()
{
    static auto* names = new std::map<QString, std::weak_ptr<tv::WaitableObject>>;
    return *names;
}
std::mutex& NamesLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

bool Contains(const Waiter& w, const tv::WaitableObject* object)
{
    for (const auto& o : *w.objects) {
        if (o.get() == object)
            return true;
    }
    return false;
}

template <class T>
std::shared_ptr<T> ObjectOf(HANDLE handle)
{
    auto object = tv::ObjectFromHandleAs<T>(handle);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// Looks up or creates a named object; `make` creates a new one. Sets ERROR_ALREADY_EXISTS
// for an existing name and ERROR_INVALID_HANDLE when the name belongs to another kind.
template <class T>
HANDLE CreateNamed(LPCTSTR name, const std::function<std::shared_ptr<T>()>& make)
{
    if (!name || !*name) {
        SetLastError(ERROR_SUCCESS);
        return tv::MakeHandle(make());
    }
    const QString key = QString::fromUtf16(name);
    std::lock_guard guard(NamesLock());
    auto& slot = Names()[key];
    if (auto existing = slot.lock()) {
        auto typed = std::dynamic_pointer_cast<T>(existing);
        if (!typed) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        SetLastError(ERROR_ALREADY_EXISTS);
        return tv::MakeHandle(typed);
    }
    auto created = make();
    slot = created;
    SetLastError(ERROR_SUCCESS);
    return tv::MakeHandle(created);
}

// One pass over the objects with the wait lock held: the result, or WAIT_TIMEOUT when the
// wait is not satisfied yet.
DWORD TryTake(Waiter& w, DWORD self)
{
    const auto& objects = *w.objects;
    auto ready = [&](size_t i) { return objects[i]->IsSignalledFor(self) || w.pulsed.count(objects[i].get()); };
    if (!w.waitAll) {
        for (size_t i = 0; i < objects.size(); ++i) {
            if (ready(i)) {
                const bool abandoned = objects[i]->Acquire(self);
                return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
            }
        }
        return WAIT_TIMEOUT;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!ready(i)) {
            w.pulsed.clear(); // a pulse that did not complete the set is lost, as on Windows
            return WAIT_TIMEOUT;
        }
    }
    DWORD result = WAIT_OBJECT_0;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->Acquire(self) && result == WAIT_OBJECT_0)
            result = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
    }
    return result;
}

} // namespace

namespace tv {

void WaitableObject::ChangeState(const std::function<void()>& change)
{
    {
        std::lock_guard guard(WaitLock());
        change();
    }
    WaitChanged().notify_all();
}

void EventObject::Set()
{
    ChangeState([this] { m_signalled = true; });
}

void EventObject::Reset()
{
    ChangeState([this] { m_signalled = false; });
}

void EventObject::Pulse()
{
    ChangeState([this] {
        for (Waiter* w : Waiters()) {
            if (!Contains(*w, this))
                continue;
            w->pulsed.insert(this);
            if (!m_manual)
                break;
        }
        m_signalled = false;
    });
}

bool EventObject::IsSignalledFor(DWORD) const { return m_signalled; }

bool EventObject::Acquire(DWORD)
{
    if (!m_manual)
        m_signalled = false;
    return false;
}

bool MutexObject::Release(DWORD threadId)
{
    bool released = false;
    ChangeState([&] {
        if (m_count == 0 || m_owner != threadId)
            return;
        released = true;
        if (--m_count == 0)
            m_owner = 0;
    });
    if (!released)
        ::SetLastError(ERROR_NOT_OWNER);
    return released;
}

bool MutexObject::IsSignalledFor(DWORD threadId) const { return m_count == 0 || m_owner == threadId; }

bool MutexObject::Acquire(DWORD threadId)
{
    const bool abandoned = m_abandoned;
    m_abandoned = false;
    if (m_count == 0) {
        // Forget mutexes this thread no longer owns, so the list stays short.
        auto& owned = t_owned.mutexes;
        std::erase_if(owned, [threadId](const std::weak_ptr<MutexObject>& weak) {
            const auto mutex = weak.lock();
            return !mutex || mutex->m_count == 0 || mutex->m_owner != threadId;
        });
        owned.push_back(weak_from_this());
    }
    m_owner = threadId;
    ++m_count;
    return abandoned;
}

void MutexObject::Abandon(DWORD threadId)
{
    ChangeState([&] {
        if (m_count == 0 || m_owner != threadId)
            return;
        m_count = 0;
        m_owner = 0;
        m_abandoned = true;
    });
}

bool SemaphoreObject::Release(LONG count, LONG* previous)
{
    bool ok = false;
    ChangeState([&] {
        if (count > m_max - m_count)
            return;
        if (previous)
            *previous = m_count;
        m_count += count;
        ok = true;
    });
    if (!ok)
        ::SetLastError(ERROR_TOO_MANY_POSTS);
    return ok;
}

bool SemaphoreObject::IsSignalledFor(DWORD) const { return m_count > 0; }

bool SemaphoreObject::Acquire(DWORD)
{
    --m_count;
    return false;
}

void ThreadObject::SetThreadId(DWORD threadId)
{
    ChangeState([&] { m_threadId = threadId; });
}

DWORD ThreadObject::ThreadId() const
{
    std::lock_guard guard(WaitLock());
    return m_threadId;
}

void ThreadObject::MarkExited(DWORD exitCode)
{
    ChangeState([&] {
        m_exited = true;
        m_exitCode = exitCode;
    });
}

DWORD ThreadObject::ExitCode() const
{
    std::lock_guard guard(WaitLock());
    return m_exitCode;
}

void ThreadObject::SetPriority(int priority)
{
    std::lock_guard guard(WaitLock());
    m_priority = priority;
}

int ThreadObject::Priority() const
{
    std::lock_guard guard(WaitLock());
    return m_priority;
}

bool ThreadObject::IsSignalledFor(DWORD) const { return m_exited; }
bool ThreadObject::Acquire(DWORD) { return false; }

DWORD WaitForObjects(const std::vector<std::shared_ptr<WaitableObject>>& objects, bool waitAll, DWORD timeout)
{
    if (objects.empty() || objects.size() > MAXIMUM_WAIT_OBJECTS) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    if (waitAll) {
        std::set<const WaitableObject*> distinct;
        for (const auto& o : objects)
            distinct.insert(o.get());
        if (distinct.size() != objects.size()) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
    }
    const DWORD self = GetCurrentThreadId();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    Waiter waiter{&objects, waitAll, {}};
    std::unique_lock guard(WaitLock());
    Waiters().push_back(&waiter);
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        result = TryTake(waiter, self);
        if (result != WAIT_TIMEOUT || timeout == 0)
            break;
        if (timeout == INFINITE) {
            WaitChanged().wait(guard);
            continue;
        }
        if (WaitChanged().wait_until(guard, deadline) == std::cv_status::timeout) {
            result = TryTake(waiter, self);
            break;
        }
    }
    Waiters().remove(&waiter);
    return result;
}

} // namespace tv

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCTSTR name)
{
    return CreateNamed<tv::EventObject>(name, [&] {
        return std::make_shared<tv::EventObject>(manualReset != FALSE, initialState != FALSE);
    });
}

HANDLE OpenEvent(DWORD, BOOL, LPCTSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard guard(NamesLock());
    const auto it = Names().find(QString::fromUtf16(name));
    auto event = it == Names().end() ? nullptr : std::dynamic_pointer_cast<tv::EventObject>(it->second.lock());
    if (!event) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return tv::MakeHandle(event);
}

namespace {

BOOL OnEvent(HANDLE event, void (tv::EventObject::*change)())
{
    const auto object = ObjectOf<tv::EventObject>(event);
    if (!object)
        return FALSE;
    ((*object).*change)();
    return TRUE;
}

} // namespace

BOOL SetEvent(HANDLE event) { return OnEvent(event, &tv::EventObject::Set); }
BOOL ResetEvent(HANDLE event) { return OnEvent(event, &tv::EventObject::Reset); }
BOOL PulseEvent(HANDLE event) { return OnEvent(event, &tv::EventObject::Pulse); }

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCTSTR name)
{
    bool created = false;
    HANDLE handle = CreateNamed<tv::MutexObject>(name, [&] {
        created = true;
        return std::make_shared<tv::MutexObject>();
    });
    const DWORD error = GetLastError();
    if (handle && created && initialOwner)
        WaitForSingleObject(handle, 0);
    SetLastError(error);
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex)
{
    const auto object = ObjectOf<tv::MutexObject>(mutex);
    if (!object)
        return FALSE;
    return object->Release(GetCurrentThreadId()) ? TRUE : FALSE;
}

HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCTSTR name)
{
    if (initialCount < 0 || maximumCount <= 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateNamed<tv::SemaphoreObject>(name, [&] {
        return std::make_shared<tv::SemaphoreObject>(initialCount, maximumCount);
    });
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG count, LPLONG previous)
{
    if (count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto object = ObjectOf<tv::SemaphoreObject>(semaphore);
    if (!object)
        return FALSE;
    return object->Release(count, previous) ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (!handles || count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<tv::WaitableObject>> objects;
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto object = ObjectOf<tv::WaitableObject>(handles[i]);
        if (!object)
            return WAIT_FAILED;
        objects.push_back(std::move(object));
    }
    return tv::WaitForObjects(objects, waitAll != FALSE, milliseconds);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    const auto object = ObjectOf<tv::ThreadObject>(thread);
    if (!object || !exitCode) {
        if (object)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *exitCode = object->ExitCode();
    return TRUE;
}

namespace {

std::recursive_mutex* SectionLock(LPCRITICAL_SECTION section)
{
    auto* slot = reinterpret_cast<std::atomic<void*>*>(&section->impl);
    void* current = slot->load(std::memory_order_acquire);
    if (current)
        return static_cast<std::recursive_mutex*>(current);
    auto* created = new std::recursive_mutex;
    void* expected = nullptr;
    if (slot->compare_exchange_strong(expected, created, std::memory_order_acq_rel))
        return created;
    delete created;
    return static_cast<std::recursive_mutex*>(expected);
}

} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    if (section)
        section->impl = new std::recursive_mutex;
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    if (section)
        SectionLock(section)->lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    return section && SectionLock(section)->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    if (section && section->impl)
        static_cast<std::recursive_mutex*>(section->impl)->unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    if (!section || !section->impl)
        return;
    delete static_cast<std::recursive_mutex*>(section->impl);
    section->impl = nullptr;
}
