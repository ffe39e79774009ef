// CXWinVersion: version codes, names and questions over the process-wide version record.
#include "tvframelib/core/WinVersion.h"

#include <cstring>

// Shared by all objects. While it is zero, the platform id matches no case of GetWinVersion and no
// platform test below, so the version questions answer FALSE.
CXWinVersion::OSVERSIONINFOEXX CXWinVersion::m_osinfo = {};
int CXWinVersion::m_bInitialized = 0;

namespace {

struct VersionName {
    int code;
    const char* name;
};

// WUNKNOWN has no row, which is what leads GetWinVersionString to its fallback text. A new version
// code needs a row here or it is reported as unknown.
constexpr VersionName kNames[] = {
    {CXWinVersion::W95, "Windows 95"},
    {CXWinVersion::W95SP1, "Windows 95 SP1"},
    {CXWinVersion::W95OSR2, "Windows 95 OSR2"},
    {CXWinVersion::W98, "Windows 98"},
    {CXWinVersion::W98SP1, "Windows 98 SP1"},
    {CXWinVersion::W98SE, "Windows 98 SE"},
    {CXWinVersion::WME, "Windows ME"},
    {CXWinVersion::WNT351, "Windows NT 3.51"},
    {CXWinVersion::WNT4, "Windows NT 4"},
    {CXWinVersion::W2K, "Windows 2000"},
    {CXWinVersion::WXP, "Windows XP"},
    {CXWinVersion::W2003SERVER, "Windows Server 2003"},
    {CXWinVersion::WCE, "Windows CE"},
};

// Splits the 4.x family by build within each minor version. Builds below the first known one, 950
// or 1998, are unknown; above it the ranges leave no gap, so build 2222 of minor 10 is W98SE.
int Windows9xCode(DWORD minor, DWORD build)
{
    if (minor < 10) {
        if (build == 950)
            return CXWinVersion::W95;
        if (build >= 951 && build <= 1080)
            return CXWinVersion::W95SP1;
        return build > 1080 ? CXWinVersion::W95OSR2 : CXWinVersion::WUNKNOWN;
    }
    if (minor == 10) {
        if (build == 1998)
            return CXWinVersion::W98;
        if (build >= 1999 && build <= 2182)
            return CXWinVersion::W98SP1;
        return build >= 2183 ? CXWinVersion::W98SE : CXWinVersion::WUNKNOWN;
    }
    return minor == 90 ? CXWinVersion::WME : CXWinVersion::WUNKNOWN;
}

// Matches exact pairs, so a later version such as 6.0 gives WUNKNOWN.
int WindowsNTCode(DWORD major, DWORD minor)
{
    if (major == 3 && minor == 51)
        return CXWinVersion::WNT351;
    if (major == 4 && minor == 0)
        return CXWinVersion::WNT4;
    if (major == 5 && minor == 0)
        return CXWinVersion::W2K;
    if (major == 5 && minor == 1)
        return CXWinVersion::WXP;
    if (major == 5 && minor == 2)
        return CXWinVersion::W2003SERVER;
    return CXWinVersion::WUNKNOWN;
}

} // namespace

CXWinVersion::CXWinVersion()
{
    if (m_bInitialized)
        return;
    OSVERSIONINFOEXA info{};
    // The buffer is the extended record, but the basic size is announced first because older
    // systems reject the extended one. The extra fields then stay zero.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info))) {
        std::memset(&m_osinfo, 0, sizeof m_osinfo);
        return;
    }
    m_bInitialized = 1;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 5) {
        // GetVersionExA decides from the size field how much to fill, so the record is cleared and
        // the larger size set before the second call.
        std::memset(&info, 0, sizeof info);
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
        GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info));
    }
    m_osinfo = info;
}

int CXWinVersion::GetWinVersion() const
{
    switch (m_osinfo.dwPlatformId) {
    case VER_PLATFORM_WIN32_WINDOWS:
        if (m_osinfo.dwMajorVersion != 4)
            return WUNKNOWN;
        // On this platform the high word of the build number repeats the version: 0x040A07CE masks
        // to 0x07CE, which is 1998 and so W98.
        return Windows9xCode(m_osinfo.dwMinorVersion, m_osinfo.dwBuildNumber & 0xFFFFu);
    case VER_PLATFORM_WIN32_NT:
        return WindowsNTCode(m_osinfo.dwMajorVersion, m_osinfo.dwMinorVersion);
    case VER_PLATFORM_WIN32_CE:
        return WCE;
    default:
        return WUNKNOWN;
    }
}

CString CXWinVersion::GetWinVersionString() const
{
    const int code = GetWinVersion();
    for (const VersionName& entry : kNames) {
        if (entry.code == code)
            return CString(entry.name);
    }
    return CString("unknown Windows version");
}

int CXWinVersion::GetMajorVersion() const
{
    return static_cast<int>(m_osinfo.dwMajorVersion);
}

int CXWinVersion::GetMinorVersion() const
{
    return static_cast<int>(m_osinfo.dwMinorVersion);
}

int CXWinVersion::GetBuildNumber() const
{
    return static_cast<int>(m_osinfo.dwBuildNumber & 0xFFFFu);
}

CString CXWinVersion::GetServicePackString() const
{
    const char* text = m_osinfo.szCSDVersion;
    // The length is bounded by the array, so a text that fills it without a terminator is not read
    // past its end.
    return CString(text, static_cast<int>(strnlen(text, sizeof m_osinfo.szCSDVersion)));
}

int CXWinVersion::GetServicePackNT() const
{
    const char* text = m_osinfo.szCSDVersion;
    const size_t n = strnlen(text, sizeof m_osinfo.szCSDVersion);
    size_t i = 0;
    while (i < n && (text[i] < '0' || text[i] > '9'))
        ++i;
    int number = 0;
    // Stops before a further digit could overflow: the last value that may still grow is 99999999,
    // giving at most 999999999, which fits an int. Later digits are ignored.
    for (; i < n && text[i] >= '0' && text[i] <= '9' && number < 100000000; ++i)
        number = number * 10 + (text[i] - '0');
    return number;
}

BOOL CXWinVersion::IsXP() const
{
    return GetWinVersion() == WXP;
}

BOOL CXWinVersion::IsXPHome() const
{
    return IsXP() && (m_osinfo.wSuiteMask & VER_SUITE_PERSONAL) != 0;
}

BOOL CXWinVersion::IsXPPro() const
{
    // The product type alone does not tell Home from Professional, as both are workstations, so
    // Home is excluded by its suite bit.
    return IsXP() && m_osinfo.wProductType == VER_NT_WORKSTATION && !IsXPHome();
}

BOOL CXWinVersion::IsXPSP2() const
{
    // Means exactly service pack 2; service pack 3 answers FALSE.
    return IsXP() && GetServicePackNT() == 2;
}

BOOL CXWinVersion::IsWin2003() const
{
    return m_osinfo.dwPlatformId == VER_PLATFORM_WIN32_NT && m_osinfo.dwMajorVersion == 5 &&
           m_osinfo.dwMinorVersion == 2;
}

BOOL CXWinVersion::IsWin2KorLater() const
{
    // Compares the record instead of the version code, since 6.0 and later have only WUNKNOWN as a
    // code and must still answer TRUE.
    return m_osinfo.dwPlatformId == VER_PLATFORM_WIN32_NT && m_osinfo.dwMajorVersion > 4;
}

BOOL CXWinVersion::IsXPorLater() const
{
    // 5.1, 5.2 and 6.0 pass; 5.0, which is Windows 2000, does not.
    return m_osinfo.dwPlatformId == VER_PLATFORM_WIN32_NT &&
           (m_osinfo.dwMajorVersion > 5 ||
            (m_osinfo.dwMajorVersion == 5 && m_osinfo.dwMinorVersion > 0));
}
