// The shared line helpers of the device drivers (see DeviceLink.h).
#include "tvframelib/devices/DeviceLink.h"

#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"

using Clock = std::chrono::steady_clock;

CDeviceReply::CDeviceReply(CSerialCommPort& port, DWORD deadlineMs, int capacity)
    : m_port(port), m_deadline(Clock::now() + std::chrono::milliseconds(deadlineMs)), m_nCapacity(capacity)
{
}

BOOL CDeviceReply::Next(BYTE& byte)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
    // Past the deadline one last look at what has arrived; before it, wait for the first byte.
    COMMTIMEOUTS timeouts {MAXDWORD, 0, 0, 0, 0};
    if (left > 0) {
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(left);
    }
    m_port.SetTimeouts(timeouts);
    return m_port.Read(&byte, 1) == 1;
}

BOOL CDeviceReply::Store(BYTE byte)
{
    if (m_bytes.size() >= m_nCapacity) {
        m_bOverflow = TRUE;
        return FALSE;
    }
    m_bytes.append(static_cast<char>(byte));
    return TRUE;
}

namespace tv::devices {

void DiscardInput(CSerialCommPort& port, DWORD count)
{
    port.Set0Timeout();
    char sink[2048];
    port.Read(sink, std::min<DWORD>(count, sizeof sink));
}

BOOL WriteBytes(CSerialCommPort& port, const QByteArray& bytes)
{
    const DWORD count = static_cast<DWORD>(bytes.size());
    return port.Write(bytes.constData(), count) == count;
}

BOOL WriteByte(CSerialCommPort& port, BYTE byte)
{
    return port.Write(&byte, 1) == 1;
}

BOOL WaitWhileBusy(const std::function<BOOL()>& busy, DWORD pauseMs, DWORD deadlineMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    while (busy()) {
        if (Clock::now() >= deadline)
            return FALSE;
        ::Sleep(pauseMs);
    }
    return TRUE;
}

ByteTable IdentityTable()
{
    ByteTable table;
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<BYTE>(i);
    return table;
}

QByteArray MapBytes(const QByteArray& bytes, const ByteTable& table)
{
    QByteArray out = bytes;
    for (char& c : out)
        c = static_cast<char>(table[static_cast<BYTE>(c)]);
    return out;
}

CString MapText(const CString& text, const ByteTable& table)
{
    return FromAnsi(MapBytes(ToAnsi(text), table));
}

int HexPair(char high, char low)
{
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    const int h = digit(high);
    const int l = digit(low);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}

} // namespace tv::devices
