// GetVersionEx: the operating-system version record, as the ANSI interface of Windows fills it.
//
// The record is reported by the layer, not read from the host: by default a Windows XP
// Professional Service Pack 3 (5.1, build 2600), the version the system was built and tested
// on, so that code which asks "XP or later" takes its usual path. Tests and installations
// set another record (or a failing call) through SetOsVersionSource.
//
// Invariants:
//  1. The caller's dwOSVersionInfoSize decides how much is filled: 148 bytes (OSVERSIONINFOA)
//     fills the basic fields, 156 bytes (OSVERSIONINFOEXA) also the service-pack numbers,
//     suite mask and product type; any other size fails as on Windows.
//  2. Nothing is written to the record when the call fails.
#pragma once

#include "platform/win32/WinTypes.h"

#include <functional>
#include <optional>

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_PLATFORM_WIN32_CE 3

#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003

#define VER_SUITE_SMALLBUSINESS 0x00000001
#define VER_SUITE_ENTERPRISE 0x00000002
#define VER_SUITE_TERMINAL 0x00000010
#define VER_SUITE_SINGLEUSERTS 0x00000100
#define VER_SUITE_PERSONAL 0x00000200

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};

struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA is 148 bytes on Windows");
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "OSVERSIONINFOEXA is 156 bytes on Windows");

using OSVERSIONINFO = OSVERSIONINFOA;
using OSVERSIONINFOEX = OSVERSIONINFOEXA;
using LPOSVERSIONINFOA = OSVERSIONINFOA*;

// Fills the record whose dwOSVersionInfoSize the caller set (148 or 156). FALSE for a null
// record, another size, or when the installed source reports a failure.
BOOL GetVersionExA(LPOSVERSIONINFOA info);
inline BOOL GetVersionEx(LPOSVERSIONINFOA info) { return GetVersionExA(info); }

namespace tv {

// The default record: Windows XP Professional, Service Pack 3.
OSVERSIONINFOEXA DefaultOsVersion();
// A source returns the full record to report, or nothing for a failing call. An empty
// function restores the default record.
using OsVersionSource = std::function<std::optional<OSVERSIONINFOEXA>()>;
void SetOsVersionSource(OsVersionSource source);

} // namespace tv
