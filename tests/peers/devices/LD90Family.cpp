// The LD90 fiscal printer's side of the line (see LD90Family.h).
#include "tests/peers/devices/LD90Family.h"

namespace tv::peers {

namespace {
constexpr char ESC = 0x1B, STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15, LF = 0x0A;
const QByteArray kClose("\x1B\xB3", 2);

QByteArray Digits(int value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0').right(width);
}
} // namespace

QByteArray LD90Family::Counted(const QByteArray& payload)
{
    const auto n = static_cast<int>(payload.size());
    QByteArray r;
    r += ESC;
    r += 'r';
    r += static_cast<char>((n >> 8) & 0xFF);
    r += static_cast<char>(n & 0xFF);
    return r + payload;
}

QByteArray LD90Family::JournalReply(char command, unsigned char sequence, const QByteArray& data)
{
    QByteArray payload;
    payload += STX;
    payload += command;
    payload += static_cast<char>(sequence);
    payload += static_cast<char>(data.size());
    payload += data;
    payload += QByteArray("\0\0", 2); // the printer's CRC, which the driver does not read
    payload += ETX;
    return Counted(payload);
}

LD90Family::State LD90Family::state()
{
    std::lock_guard guard(m_lock);
    return m_state;
}

void LD90Family::setState(const State& s)
{
    std::lock_guard guard(m_lock);
    m_state = s;
}

int LD90Family::RequestLength(const QByteArray& pending) const
{
    if (pending.size() < 3 || pending[0] != ESC)
        return 0;
    if (pending[1] == '+')
        return 3;
    if (static_cast<unsigned char>(pending[1]) != 0xB0)
        return 0;
    if (pending[2] == ':') {
        // A journal frame: its length is in the frame.
        if (pending.size() < 7)
            return 0;
        const int length = 12 + static_cast<unsigned char>(pending[6]);
        return pending.size() >= length ? length : 0;
    }
    const qsizetype end = pending.indexOf(kClose, 2);
    return end < 0 ? 0 : static_cast<int>(end + 2);
}

QByteArray LD90Family::Status(bool busy) const
{
    QByteArray payload(74, '0');
    char flags = 0x40;
    if (m_state.dayOpen)
        flags |= 0x04;
    if (m_state.receiptOpen)
        flags |= 0x08;
    if (busy)
        flags |= 0x20;
    payload[0] = flags;
    payload.replace(14, 6, Digits(m_state.receiptNumber, 6));
    payload.replace(26, 4, Digits(m_state.fiscalDay, 4));
    return Counted(payload);
}

QByteArray LD90Family::Answer(const QByteArray& request)
{
    if (request[1] == '+')
        return Status(false);
    const QByteArray body = request.mid(2, request.size() - 4);
    if (body == "Ln")
        return Counted(m_state.headerOem);
    if (body == "LP")
        return Counted(m_state.identity + LF);
    if (body == "LG") {
        QByteArray payload(32, '0');
        payload.replace(0, 10, "0930030309"); // 09:30, 3 March 2009
        payload[13] = static_cast<char>(0x80);
        return Counted(payload);
    }
    switch (body.isEmpty() ? 0 : body[0]) {
    case 'A': m_state.dayOpen = true; break;
    case 'C': m_state.receiptOpen = true; break;
    case 'E': m_state.receiptOpen = false; ++m_state.receiptNumber; break;
    case 'O':
    case 'B': m_state.dayOpen = false; break;
    case 'T':
        if (body.endsWith("c0.00")) {
            m_state.receiptOpen = false;
            ++m_state.receiptNumber;
        }
        break;
    default: break;
    }
    return QByteArray(1, ACK);
}

QByteArray LD90Family::JournalAnswer(const QByteArray& request)
{
    const char command = request[4];
    const QByteArray data = request.mid(7, static_cast<unsigned char>(request[6]));
    const unsigned char sequence = m_state.journalSequence;
    if (command == 's')
        return JournalReply('s', sequence, "LD90 EJ " + m_state.identity);
    if (command == 'R' && data.startsWith('S')) {
        QByteArray status(78, '\0');
        status[1] = static_cast<char>((m_state.journalReady & 1) ? 0x03 : 0x07);
        status[40] = static_cast<char>((m_state.journalReady & 2) ? 0x03 : 0x00);
        return JournalReply('R', sequence, status);
    }
    if (command == 'R' && data.startsWith('P') && data.size() >= 6) {
        m_journalOffset = 0;
        for (int i = 2; i < 6; ++i)
            m_journalOffset = (m_journalOffset << 8) | static_cast<unsigned char>(data[i]);
        m_downloading = true;
    } else if (command == 'a' && m_downloading) {
        // The next block follows the acknowledgement.
    } else if (command == 'I') {
        return JournalReply(m_state.checkRefused ? 'n' : 'a', sequence, {});
    } else {
        return JournalReply(command, sequence, {});
    }
    const QByteArray block = m_state.journal.mid(m_journalOffset, m_state.blockSize);
    m_journalOffset += static_cast<int>(block.size());
    if (block.isEmpty())
        m_downloading = false;
    return JournalReply('R', sequence, block);
}

QByteArray LD90Family::Respond(const QByteArray& request, DevicePeer& peer)
{
    if (request.size() == 3 && request[1] == '+' && request[2] == 0x09)
        return Counted("00");
    const bool journal = request.size() > 4 && request[2] == ':';
    // An acknowledgement of a journal block takes no action of the script.
    if (journal && request[4] == 'a') {
        std::lock_guard guard(m_lock);
        return m_downloading ? JournalAnswer(request) : QByteArray();
    }
    const DeviceAction action = peer.NextAction();
    std::lock_guard guard(m_lock);
    switch (action.kind) {
    case DeviceAction::Answer:
        if (!action.data.isEmpty())
            return action.data;
        return journal ? JournalAnswer(request) : Answer(request);
    case DeviceAction::Busy: return request[1] == '+' ? Status(true) : Answer(request);
    case DeviceAction::Nak: return QByteArray(1, NAK);
    case DeviceAction::Cut: return (journal ? JournalAnswer(request) : Answer(request)).left(2);
    case DeviceAction::Garbled: return Counted("?");
    case DeviceAction::Hangup: peer.HangUp(); return {};
    case DeviceAction::Silent: return {};
    }
    return {};
}

} // namespace tv::peers
