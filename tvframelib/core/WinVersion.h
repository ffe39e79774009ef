// CXWinVersion: which Windows version the process runs on, from the version record that
// GetVersionEx reports (platform/win32/WinVersionInfo.h).
//
// Invariants:
//  1. The record is process-wide and filled by the first construction that succeeds; while
//     GetVersionEx fails the record stays zero, every code is 0, and the next construction
//     tries again.
//  2. On the NT platform from version 5 on the record is read with the extended size, which
//     adds the service-pack numbers, the suite mask and the product type.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/WinVersionInfo.h"

class CXWinVersion {
public:
    // The version codes of GetWinVersion.
    enum {
        WUNKNOWN = 0,
        W95 = 1, W95SP1 = 2, W95OSR2 = 3, W98 = 4, W98SP1 = 5, W98SE = 6, WME = 7,
        WNT351 = 101, WNT4 = 102, W2K = 103, WXP = 104, W2003SERVER = 105,
        WCE = 201
    };

    // The ANSI OSVERSIONINFOEX record (156 bytes).
    using OSVERSIONINFOEXX = OSVERSIONINFOEXA;

    CXWinVersion();

    // The version code, 0 for any version not listed (Vista and later included).
    int GetWinVersion() const;
    // The name of the version code; "unknown Windows version" for 0.
    CString GetWinVersionString() const;
    int GetMajorVersion() const;
    int GetMinorVersion() const;
    // The low 16 bits of the build number.
    int GetBuildNumber() const;
    // The service-pack text ('Service Pack 3'); empty when there is none.
    CString GetServicePackString() const;
    // The number that starts at the first decimal digit of the service-pack text; 0 when the
    // text has no digit.
    int GetServicePackNT() const;
    BOOL IsXP() const;
    BOOL IsXPHome() const;
    BOOL IsXPPro() const;
    BOOL IsXPSP2() const;
    BOOL IsWin2003() const;
    BOOL IsWin2KorLater() const;
    BOOL IsXPorLater() const;

protected:
    static OSVERSIONINFOEXX m_osinfo;
    static int m_bInitialized;
};
