// The process-wide handle table.
#include "platform/win32/Handle.h"

#include "platform/win32/Error.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<tv::KernelObject>> objects;
    // Values start at 0x100 and rise by 4, so the first handles are 0x100, 0x104 and 0x108.
    // Closing a handle does not give its value back, so a stale handle does not come to name a
    // newer object. It is read and advanced only under the lock.
    std::uintptr_t next = 0x100;
};

HandleTable& Table()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race to it.
    static HandleTable* table = new HandleTable; // never destroyed: handles may close at exit
    return *table;
}

} // namespace

namespace tv {

KernelObject::~KernelObject() = default;

BOOL KernelObject::Read(void*, DWORD, DWORD* done)
{
    // Clearing the count first means a caller that looks only at the count sees no bytes moved.
    if (done)
        *done = 0;
    ::SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

BOOL KernelObject::Write(const void*, DWORD, DWORD* done)
{
    if (done)
        *done = 0;
    ::SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

BOOL KernelObject::Flush()
{
    ::SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

HANDLE MakeHandle(std::shared_ptr<KernelObject> object)
{
    if (!object)
        return nullptr;
    HandleTable& table = Table();
    std::lock_guard guard(table.lock);
    const std::uintptr_t value = table.next;
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

// The shared_ptr is copied while the lock is held, so a CloseHandle on another thread can drop the
// table's reference but cannot destroy the object under this caller.
std::shared_ptr<KernelObject> ObjectFromHandle(HANDLE handle)
{
    HandleTable& table = Table();
    std::lock_guard guard(table.lock);
    const auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == table.objects.end()) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

} // namespace tv

BOOL CloseHandle(HANDLE handle)
{
    // Declared before the inner block so that it outlives the lock guard. The last reference may
    // run an object's destructor here, and if that destructor closed another handle under the
    // lock, it would block on the non-recursive mutex.
    std::shared_ptr<tv::KernelObject> released; // destroyed outside the table's lock
    HandleTable& table = Table();
    {
        std::lock_guard guard(table.lock);
        const auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        released = std::move(it->second);
        table.objects.erase(it);
    }
    return TRUE;
}

// All bits set is not a multiple of 4, so this value cannot equal one that MakeHandle gives out.
HANDLE GetCurrentProcess()
{
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
}

BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target, DWORD, BOOL,
                     DWORD options)
{
    if (sourceProcess != GetCurrentProcess() || targetProcess != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // This reference keeps the object alive across the whole exchange. On failure ObjectFromHandle
    // has already set the last error.
    auto object = tv::ObjectFromHandle(source);
    if (!object)
        return FALSE;
    *target = tv::MakeHandle(std::move(object));
    // Closing comes after the new handle exists. Since `source` was passed by value, `target` may
    // point at the caller's own source variable: the old value is still the one closed.
    if (options & DUPLICATE_CLOSE_SOURCE)
        CloseHandle(source);
    return TRUE;
}

namespace {

// The object of a handle for a transfer; null (with *done cleared) for a bad handle.
std::shared_ptr<tv::KernelObject> TransferObject(HANDLE file, LPDWORD done)
{
    auto object = tv::ObjectFromHandle(file);
    if (!object && done)
        *done = 0;
    return object;
}

// Transfers finish before they return; an OVERLAPPED given with one gets its status and byte
// count in its first two members (Internal, InternalHigh), where GetOverlappedResult finds them.
BOOL StoreOverlappedResult(LPVOID overlapped, BOOL ok, DWORD done)
{
    // The last error is read straight after the transfer, before another call can replace it.
    if (overlapped) {
        auto* result = static_cast<ULONG_PTR*>(overlapped);
        result[0] = ok ? 0 : ::GetLastError();
        result[1] = done;
    }
    return ok;
}

} // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, LPVOID overlapped)
{
    // The object counts into a local, so it gets a valid pointer even when `done` is null, and a
    // bad handle leaves the count at 0 for both `done` and the OVERLAPPED.
    DWORD got = 0;
    const auto object = TransferObject(file, done);
    const BOOL ok = object ? object->Read(buffer, count, &got) : FALSE;
    if (done)
        *done = got;
    return StoreOverlappedResult(overlapped, ok, got);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, LPVOID overlapped)
{
    // Same scheme as ReadFile: a local count, then copied to whichever outputs the caller gave.
    DWORD put = 0;
    const auto object = TransferObject(file, done);
    const BOOL ok = object ? object->Write(buffer, count, &put) : FALSE;
    if (done)
        *done = put;
    return StoreOverlappedResult(overlapped, ok, put);
}

BOOL FlushFileBuffers(HANDLE file)
{
    const auto object = tv::ObjectFromHandle(file);
    return object ? object->Flush() : FALSE;
}
