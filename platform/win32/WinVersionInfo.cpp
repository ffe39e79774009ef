// GetVersionEx over a configurable version record (see WinVersionInfo.h).
#include "platform/win32/WinVersionInfo.h"

#include <cstring>
#include <mutex>

namespace {

std::mutex g_mutex;
tv::OsVersionSource g_source;

} // namespace

namespace tv {

OSVERSIONINFOEXA DefaultOsVersion()
{
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    info.dwMajorVersion = 5;
    info.dwMinorVersion = 1;
    info.dwBuildNumber = 2600;
    info.dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::strcpy(info.szCSDVersion, "Service Pack 3");
    info.wServicePackMajor = 3;
    info.wServicePackMinor = 0;
    info.wSuiteMask = VER_SUITE_SINGLEUSERTS;
    info.wProductType = VER_NT_WORKSTATION;
    return info;
}

void SetOsVersionSource(OsVersionSource source)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_source = std::move(source);
}

} // namespace tv

BOOL GetVersionExA(LPOSVERSIONINFOA info)
{
    if (!info)
        return FALSE;
    const DWORD size = info->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA))
        return FALSE;

    std::optional<OSVERSIONINFOEXA> record;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        record = g_source ? g_source() : std::optional<OSVERSIONINFOEXA>(tv::DefaultOsVersion());
    }
    if (!record)
        return FALSE;
    record->dwOSVersionInfoSize = size;
    record->szCSDVersion[sizeof record->szCSDVersion - 1] = 0;
    std::memcpy(info, &*record, size);
    return TRUE;
}
