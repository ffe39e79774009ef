// Kernel-object handles: files, events, mutexes, semaphores, threads and ports share one
// handle table, so CloseHandle, ReadFile/WriteFile and the waits take any of them.
//
//  1. A HANDLE is a small number handed out by MakeHandle; it never points at memory, so a
//     closed, forged or null handle is recognised and refused with ERROR_INVALID_HANDLE.
//  2. The table holds one reference per handle; an object lives while a handle or a caller's
//     shared_ptr holds it (a wait in progress keeps its objects alive).
//  3. Subsystems add kinds of objects by deriving from tv::KernelObject (tv::WaitableObject in
//     Sync.h for objects that can be waited on) and overriding what applies.
#pragma once

#include "platform/win32/WinTypes.h"

#include <memory>

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

namespace tv {

class KernelObject {
public:
    virtual ~KernelObject();
    // ReadFile/WriteFile/FlushFileBuffers on this object. The defaults fail with
    // ERROR_INVALID_HANDLE (the object is not a file or port).
    virtual BOOL Read(void* buffer, DWORD count, DWORD* done);
    virtual BOOL Write(const void* buffer, DWORD count, DWORD* done);
    virtual BOOL Flush();
};

// A new handle for `object` (null object: null handle).
HANDLE MakeHandle(std::shared_ptr<KernelObject> object);
// The object of a handle; null with ERROR_INVALID_HANDLE for a closed or unknown one.
std::shared_ptr<KernelObject> ObjectFromHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> ObjectFromHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(ObjectFromHandle(handle));
}

} // namespace tv

// Closes a handle of any kind; FALSE with ERROR_INVALID_HANDLE for a closed or unknown one.
BOOL CloseHandle(HANDLE handle);

constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x00000001;
constexpr DWORD DUPLICATE_SAME_ACCESS = 0x00000002;
// The pseudo-handle of this process (the only process handles here know).
HANDLE GetCurrentProcess();
// A second handle to the object of `source`, which stays valid until that one is closed too.
// Both processes must be GetCurrentProcess(); FALSE with ERROR_INVALID_HANDLE for a bad source
// or process, ERROR_INVALID_PARAMETER for a null `target`. DUPLICATE_CLOSE_SOURCE closes
// `source`; access and inheritance are not kept.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target, DWORD access,
                     BOOL inherit, DWORD options);
// Reads/writes through a file or port handle; FALSE with the last error on failure
// (ERROR_INVALID_HANDLE for a handle that is no file). `done` may be null.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, LPVOID overlapped = nullptr);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, LPVOID overlapped = nullptr);
BOOL FlushFileBuffers(HANDLE file);
