// CLPTStatus: whether a parallel printer port is ready before raw text is copied to it, the
// number of parallel ports, and the meaning of a port's status byte (bit 0x08 I/O error, 0x10
// selected, 0x20 out of paper; the other bits unused).
//
// There is no BIOS printer service to ask: the number of ports is that of the parallel port
// devices the system has (/dev/lp0 to /dev/lp2), a port's status byte is "selected" (0x10) when
// its device exists and 0 otherwise, and the readiness check reports every port ready, unless
// a program or a test installs its own check.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

#include <functional>

class CLPTStatus {
public:
    static constexpr BYTE kIOError = 0x08;
    static constexpr BYTE kSelected = 0x10;
    static constexpr BYTE kOutOfPaper = 0x20;

    CLPTStatus() = default;
    CLPTStatus(const CLPTStatus&) = default;
    CLPTStatus& operator=(const CLPTStatus&) = default;
    virtual ~CLPTStatus() = default;

    BYTE NumOfLPT();
    // The status byte of port `port` (1 for LPT1).
    BYTE LPTStatus(UINT port);
    // Out of paper, selected and I/O error all set.
    BOOL IsLPTOOP(UINT port) { return IsOutOfPaper(LPTStatus(port)); }
    // Selected and out of paper set, I/O error clear.
    BOOL IsLPTOff(UINT port) { return IsOff(LPTStatus(port)); }
    // Out of paper, off, or I/O error and selected set with out of paper clear.
    BOOL IsNOLLPT(UINT port) { return IsNotReady(LPTStatus(port)); }
    // TRUE for every port unless a check is installed.
    BOOL IsLPTReady(UINT port);

    // The three tests on a status byte.
    static BOOL IsOutOfPaper(BYTE status);
    static BOOL IsOff(BYTE status);
    static BOOL IsNotReady(BYTE status);

    // Replaces the readiness check (empty: every port is ready).
    using ReadinessCheck = std::function<BOOL(UINT port)>;
    static void SetReadinessCheck(ReadinessCheck check);
};

namespace tv::print {
// The parallel port a printer name names: 1 to 3 for "LPT1:" to "LPT3:" in any letter case,
// with or without the colon; 0 for anything else ("LPT", a network printer, a file).
UINT ParallelPortOf(const CString& name);
// FALSE only for a parallel port that the readiness check reports not ready.
BOOL IsPortReady(const CString& name);
} // namespace tv::print
