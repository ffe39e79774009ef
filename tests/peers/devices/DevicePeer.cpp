// The pseudo-terminal device simulator (see DevicePeer.h).
#include "tests/peers/devices/DevicePeer.h"

#include "platform/win32/Path.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tv::peers {

namespace {

// From the steady clock, so a change of the system time cannot disturb the quiet periods. Only
// differences between two values mean anything.
long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// After this much silence Run passes on an incomplete request as it stands, so that the family can
// report it instead of waiting forever.
constexpr int QuietRequestMs = 100;

} // namespace

DevicePeer::DevicePeer(std::unique_ptr<DeviceFamily> family) : m_family(std::move(family))
{
    char name[256] = {};
    termios raw {};
    // Raw mode turns off echo and line translation; otherwise CR, EOT and other control bytes
    // would be altered or interpreted on their way.
    cfmakeraw(&raw);
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_deviceFile = QString::fromLocal8Bit(name);
    m_lastActivityMs = NowMs();
    // Started last, because Run uses the descriptor and the activity time set above.
    m_thread = std::thread([this] { Run(); });
}

DevicePeer::~DevicePeer()
{
    m_stop = true;
    // The thread must have ended before the descriptors are closed, since Run polls the master.
    m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    ::close(m_slave);
}

void DevicePeer::AttachAsPort(int port) const
{
    tv::SetPortTarget(QStringLiteral("COM%1").arg(port), m_deviceFile);
}

void DevicePeer::Script(std::initializer_list<DeviceAction> actions)
{
    std::lock_guard guard(m_lock);
    m_script.insert(m_script.end(), actions.begin(), actions.end());
}

// Takes the next scripted action. Once the script is empty the standing action is returned, as
// often as asked.
DeviceAction DevicePeer::NextAction()
{
    std::lock_guard guard(m_lock);
    if (m_script.empty())
        return m_otherwise;
    DeviceAction action = m_script.front();
    m_script.pop_front();
    return action;
}

void DevicePeer::Otherwise(DeviceAction action)
{
    std::lock_guard guard(m_lock);
    m_otherwise = std::move(action);
}

// Makes each byte visible for transcripts and fault texts: 05h, 'A', '<', 80h becomes
// "<ENQ>A<<{80}".
QByteArray DevicePeer::Printable(const QByteArray& bytes)
{
    static const char* const names[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT", "LF",
                                          "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                          "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    QByteArray out;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32)
            out += '<' + QByteArray(names[b]) + '>';
        else if (b >= 0x7F)
            out += '{' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0') + '}';
        else if (c == '<' || c == '{')
            out += QByteArray(1, c) + c; // doubled, so the names stay unambiguous
        else
            out += c;
    }
    return out;
}

void DevicePeer::Record(char direction, const QByteArray& bytes)
{
    std::lock_guard guard(m_lock);
    m_transcript += direction;
    m_transcript += ' ';
    m_transcript += Printable(bytes);
    m_transcript += '\n';
}

void DevicePeer::Write(const QByteArray& bytes)
{
    if (bytes.isEmpty() || m_hungUp)
        return;
    // Recorded before writing, so the transcript shows the whole answer even if the write fails
    // partway.
    Record('<', bytes);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        else {
            // The terminal is full or the call was interrupted: wait up to 10 ms for room, then
            // continue after the bytes already accepted.
            pollfd p {m_master, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
    m_lastActivityMs = NowMs();
}

void DevicePeer::Send(const QByteArray& bytes)
{
    Write(bytes);
}

void DevicePeer::HangUp()
{
    // Printable doubles the first '<', so the transcript line reads "< <<HANGUP>".
    Record('<', "<HANGUP>");
    m_hungUp = true;
    ::close(m_master);
    // Tells the destructor that the master is already closed.
    m_master = -1;
}

// The device's thread: gathers bytes, cuts them into requests by the family's rule and writes each
// answer before looking at the next request. The 10 ms limits on waiting let it notice m_stop.
void DevicePeer::Run()
{
    QByteArray pending;
    while (!m_stop) {
        if (m_hungUp) {
            // Leftover bytes will not be answered after a hang-up; without this, Settle could wait
            // for them endlessly.
            m_pendingBytes = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        pollfd p {m_master, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                pending.append(buffer, n);
                m_lastActivityMs = NowMs();
            }
        }
        // One read can bring several requests, so this goes on until the rest is incomplete.
        for (;;) {
            int length = m_family->RequestLength(pending);
            if (length == 0 && !pending.isEmpty() && NowMs() - m_lastActivityMs >= QuietRequestMs)
                length = static_cast<int>(pending.size());
            if (length == 0)
                break;
            const QByteArray request = pending.left(length);
            pending.remove(0, length);
            Record('>', request);
            {
                // Released again before Respond, whose calls to NextAction and Fault take the same
                // lock.
                std::lock_guard guard(m_lock);
                ++m_requests;
            }
            Write(m_family->Respond(request, *this));
            if (m_hungUp)
                break;
        }
        m_pendingBytes = static_cast<int>(pending.size());
    }
}

void DevicePeer::Settle(int quietMs)
{
    const auto unread = [this] {
        int n = 0;
        return !m_hungUp && ::ioctl(m_master, FIONREAD, &n) == 0 && n > 0;
    };
    // The terminal hands the driver's bytes to this side a little later than the driver wrote
    // them: the quiet time counts from this call at the earliest.
    const long long start = NowMs();
    // Three things must hold: nothing unread in the terminal, no partial request, and quietMs
    // without traffic in either direction. If the last byte passed 200 ms ago and quietMs is 50,
    // this still waits 50 ms from the call.
    while (unread() || m_pendingBytes > 0 || NowMs() - std::max<long long>(m_lastActivityMs, start) < quietMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Goes both into the list and, marked "!", into the transcript, where it stands next to the
// request that caused it.
void DevicePeer::Fault(const QString& what)
{
    std::lock_guard guard(m_lock);
    m_faults << what;
    m_transcript += "! " + what.toUtf8() + '\n';
}

QStringList DevicePeer::Faults() const
{
    std::lock_guard guard(m_lock);
    return m_faults;
}

QStringList DevicePeer::TakeFaults()
{
    std::lock_guard guard(m_lock);
    QStringList faults;
    // Reading and emptying are one step under the lock, so a fault reported meanwhile is kept for
    // the next call.
    faults.swap(m_faults);
    return faults;
}

QByteArray DevicePeer::Transcript() const
{
    std::lock_guard guard(m_lock);
    return m_transcript;
}

void DevicePeer::ClearTranscript()
{
    std::lock_guard guard(m_lock);
    // Faults and the request count are kept.
    m_transcript.clear();
}

int DevicePeer::RequestCount() const
{
    std::lock_guard guard(m_lock);
    // Counted before the answer is written, so a new count does not mean that the reply has gone
    // out.
    return m_requests;
}

} // namespace tv::peers
