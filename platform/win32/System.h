// Process, thread, computer and user identity as Windows reports them, and the interlocked
// operations.
#pragma once

#include "platform/win32/WinTypes.h"

#include <QtCore/QString>

constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
constexpr DWORD UNLEN = 256;

// The kernel's id of the calling thread (never 0) and of the process.
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

// The computer's NetBIOS-style name: the host name up to its first dot, upper-cased, at most
// 15 characters. `size` holds the buffer's size in characters; on success it becomes the
// length without the terminator. A buffer too small: FALSE, ERROR_BUFFER_OVERFLOW, and `size`
// the size needed with the terminator. Null arguments: FALSE, ERROR_INVALID_PARAMETER.
BOOL GetComputerName(LPTSTR buffer, LPDWORD size);
// The login name of the process's user as spelt by the system. On success `size` becomes the
// length with the terminator; a buffer too small: FALSE, ERROR_INSUFFICIENT_BUFFER, and `size`
// the size needed. Null arguments: FALSE, ERROR_INVALID_PARAMETER.
BOOL GetUserName(LPTSTR buffer, LPDWORD size);

namespace tv {
// The same names as QStrings. A test may replace the host name the computer name comes from
// (empty restores the real one).
QString ComputerName();
QString UserName();
void SetHostNameForTests(const QString& hostName);
} // namespace tv

// Atomic operations on 32-bit values; they return the new value (Increment, Decrement) or
// the previous one (Exchange, CompareExchange, ExchangeAdd).
LONG InterlockedIncrement(LONG volatile* value);
LONG InterlockedDecrement(LONG volatile* value);
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand);
LONG InterlockedExchangeAdd(LONG volatile* addend, LONG value);
