// Parallel port status.
#include "tvframelib/print/LPTStatus.h"

#include <QtCore/QFileInfo>

namespace {

CLPTStatus::ReadinessCheck& Check()
{
    // One check for the whole process, shared by every CLPTStatus object and built on first use.
    static CLPTStatus::ReadinessCheck check;
    return check;
}

bool PortDeviceExists(UINT port)
{
    // Ports count from 1 but devices from 0, so LPT1 is /dev/lp0. The range test comes first and
    // keeps port 0 from wrapping round in the subtraction.
    return port >= 1 && port <= 3 && QFileInfo::exists(QStringLiteral("/dev/lp%1").arg(port - 1));
}

} // namespace

BYTE CLPTStatus::NumOfLPT()
{
    BYTE count = 0;
    for (UINT port = 1; port <= 3; ++port)
        if (PortDeviceExists(port))
            ++count;
    return count;
}

BYTE CLPTStatus::LPTStatus(UINT port)
{
    return PortDeviceExists(port) ? kSelected : 0;
}

BOOL CLPTStatus::IsOutOfPaper(BYTE s)
{
    // Needs all three bits, as in 0x38; 0x30 is "off" and 0x18 is only "not ready".
    return (s & kOutOfPaper) && (s & kSelected) && (s & kIOError) ? TRUE : FALSE;
}

BOOL CLPTStatus::IsOff(BYTE s)
{
    return (s & kSelected) && (s & kOutOfPaper) && !(s & kIOError) ? TRUE : FALSE;
}

BOOL CLPTStatus::IsNotReady(BYTE s)
{
    if (IsOutOfPaper(s) || IsOff(s))
        return TRUE;
    return (s & kIOError) && (s & kSelected) && !(s & kOutOfPaper) ? TRUE : FALSE;
}

BOOL CLPTStatus::IsLPTReady(UINT port)
{
    return Check() ? Check()(port) : TRUE;
}

void CLPTStatus::SetReadinessCheck(ReadinessCheck check)
{
    Check() = std::move(check);
}

namespace tv::print {

UINT ParallelPortOf(const CString& name)
{
    CString upper = name;
    upper.MakeUpper();
    if (CString("LPT1:,LPT2:,LPT3:").Find(upper) < 0)
        return 0;
    upper.Remove(u':');
    // "LPT" alone also passes the substring search above, and has no character at index 3 to read.
    if (upper.GetLength() <= 3)
        return 0;
    // "lpt2:" has become "LPT2" by now, so index 3 holds '2' and the result is 2.
    const int port = upper[3] - u'0';
    return port > 0 && port <= 9 ? UINT(port) : 0;
}

BOOL IsPortReady(const CString& name)
{
    const UINT port = ParallelPortOf(name);
    return port > 0 && !CLPTStatus().IsLPTReady(port) ? FALSE : TRUE;
}

} // namespace tv::print
