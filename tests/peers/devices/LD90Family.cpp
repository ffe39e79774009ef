// The LD90 fiscal printer's side of the line (see LD90Family.h).
#include "tests/peers/devices/LD90Family.h"

namespace tv::peers {

namespace {
// ESC, STX and the other constants stay below 80h, so they compare correctly with QByteArray's
// chars even where char is signed; B0h and B3h do not, which is why B0h is compared through a cast
// to unsigned char.
constexpr char ESC = 0x1B, STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15, LF = 0x0A;
const QByteArray kClose("\x1B\xB3", 2);

// Zero-padded on the left and cut to the last `width` digits, so the result has exactly that
// width: 41 in six places gives "000041", 1234567 gives "234567". Status relies on this to keep
// its field offsets.
QByteArray Digits(int value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0').right(width);
}

// CRC-16/ARC: reflected polynomial 8005h (A001h), initial value 0, no final XOR.
unsigned Crc16Arc(const QByteArray& bytes)
{
    unsigned crc = 0;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        // The low bit goes out first, as the reflected polynomial requires. A single byte 01h
        // gives A001h after the first round and C0C1h after the eighth.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

QString Shown(const QByteArray& bytes)
{
    return QString::fromLatin1(DevicePeer::Printable(bytes));
}

// The two requests that bring a block of the journal: 'R' with 'P' data starts the download, 'a'
// asks for the next block.
bool IsJournalDownload(char command, const QByteArray& data)
{
    return command == 'a' || (command == 'R' && data.startsWith('P'));
}
} // namespace

// The count covers the payload alone, not the four bytes before it: 300 bytes are announced as 01h
// 2Ch. It has room for 65535 bytes at most.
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

// The data length travels in one byte, so data, and with it State::blockSize, must not exceed 255
// bytes. Once Counted has put its four bytes in front, STX stands at index 4 and the sequence at
// index 6, where NoteJournalReply looks for them.
QByteArray LD90Family::JournalReply(char command, unsigned char sequence, const QByteArray& data)
{
    QByteArray payload;
    payload += STX;
    payload += command;
    payload += static_cast<char>(sequence);
    payload += static_cast<char>(data.size());
    payload += data;
    // The explicit length is needed: built from the bare literal, the array would end at the first
    // zero and be empty.
    payload += QByteArray("\0\0", 2); // the printer's CRC, which the driver does not read
    payload += ETX;
    return Counted(payload);
}

LD90Family::State LD90Family::state()
{
    std::lock_guard guard(m_lock);
    return m_state;
}

// Replaces the whole state, counters included. A test that edits a copy from state() should do so
// while no request is being answered, or a receipt number advanced in between is set back. The
// download position and the driver's sequence byte are kept apart and stay as they are.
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
    // The closing pair is not searched for here, because data or CRC bytes may happen to be 1Bh
    // B3h.
    if (pending[2] == ':') {
        // A journal frame: its length is in the frame.
        if (pending.size() < 7)
            return 0;
        // Seven bytes up to and including the length, two of CRC, ETX and the closing pair make
        // 12; a status request with the single data byte "S" is 13 long.
        const int length = 12 + static_cast<unsigned char>(pending[6]);
        return pending.size() >= length ? length : 0;
    }
    const qsizetype end = pending.indexOf(kClose, 2);
    return end < 0 ? 0 : static_cast<int>(end + 2);
}

// Reads m_state without locking: Reply already holds m_lock, which is not recursive. The same
// holds for Answer and JournalAnswer, so none of them may call state().
QByteArray LD90Family::Status(bool busy) const
{
    QByteArray payload(74, '0');
    // The flags add up: an open day with an open receipt gives 4Ch, and 6Ch when busy.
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
    // Drops the two opening and the two closing bytes, leaving the command text.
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
    // The first byte alone selects the change of state, and the state before it is not examined:
    // 'E' advances the receipt number even when no receipt is open. Other commands, and an empty
    // body, are just acknowledged.
    switch (body.isEmpty() ? 0 : body[0]) {
    case 'A': m_state.dayOpen = true; break;
    case 'C': m_state.receiptOpen = true; break;
    case 'E': m_state.receiptOpen = false; ++m_state.receiptNumber; break;
    case 'O':
    case 'B': m_state.dayOpen = false; break;
    case 'T':
        // Such a 'T' ends the receipt just as 'E' does. The "c" is part of the test, so a body
        // ending in "c10.00" leaves the receipt open.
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
        // Bytes 1 and 40 carry the two areas: journalReady 3 gives 03h and 03h, 1 gives 03h and
        // 00h, 2 gives 07h and 03h.
        QByteArray status(78, '\0');
        status[1] = static_cast<char>((m_state.journalReady & 1) ? 0x03 : 0x07);
        status[40] = static_cast<char>((m_state.journalReady & 2) ? 0x03 : 0x00);
        return JournalReply('R', sequence, status);
    }
    // The offset is four bytes, high byte first, after 'P' and one byte that is skipped: 00h 00h
    // 01h 00h starts at 256. With fewer than six data bytes no download starts and the reply
    // carries no data.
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
    // Past the end mid() gives an empty block, which is still sent and ends the download. A
    // journal of 150 bytes in blocks of 64 goes out as 64, 64, 22 and 0 bytes.
    const QByteArray block = m_state.journal.mid(m_journalOffset, m_state.blockSize);
    m_journalOffset += static_cast<int>(block.size());
    if (block.isEmpty())
        m_downloading = false;
    return JournalReply('R', sequence, block);
}

void LD90Family::ExpectJournalSequence(unsigned char sequence)
{
    std::lock_guard guard(m_lock);
    m_driverSequence = sequence;
}

// The text frames: ESC B0h ... ESC B3h, or the three bytes of an enquiry.
void LD90Family::CheckTextFrame(const QByteArray& request, DevicePeer& peer) const
{
    const bool enquiry = request.size() == 3 && request[1] == '+' && (request[2] == 0x09 || request[2] == 0x0A);
    const bool framed = request.size() >= 4 && request.startsWith("\x1B\xB0") && request.endsWith(kClose);
    if (!enquiry && !framed)
        peer.Fault(QStringLiteral("LD90 request %1: neither an enquiry nor ESC B0h ... ESC B3h").arg(Shown(request)));
}

// A journal frame: ESC B0h ':' STX, command, sequence, length n, n data bytes, the CRC-16/ARC of
// command to data high byte first, ETX, ESC B3h. The sequence is the one each command carries:
// 01h for the preparations, the block request, the acknowledgement and the checks; 00h for the
// identification; 21h for the clock; the driver's sequence byte (the last accepted reply's
// sequence plus 10h) for the status and the "saved" confirmation.
void LD90Family::CheckJournalFrame(const QByteArray& request, DevicePeer& peer)
{
    // Both texts go into one arg() call, so a "%2" within the request's bytes is not taken for a
    // placeholder. Only the two length checks return early, since the indexes below depend on
    // them; after that one frame can collect several faults.
    const auto fault = [&](const QString& why) { peer.Fault(QStringLiteral("LD90 journal frame %1: %2").arg(Shown(request), why)); };
    if (request.size() < 12 || request[3] != STX)
        return fault(QStringLiteral("too short or no STX"));
    const int n = static_cast<unsigned char>(request[6]);
    if (request.size() != 12 + n)
        return fault(QStringLiteral("length %1 does not fit the frame").arg(n));
    // The CRC runs from the command, leaving out STX: for n = 1 it covers bytes 4 to 7 and is
    // compared with bytes 8 and 9.
    const unsigned crc = Crc16Arc(request.mid(4, 3 + n));
    const unsigned sent = (static_cast<unsigned char>(request[7 + n]) << 8) | static_cast<unsigned char>(request[8 + n]);
    if (sent != crc)
        fault(QStringLiteral("CRC %1, the frame gives %2").arg(sent, 4, 16, QLatin1Char('0')).arg(crc, 4, 16, QLatin1Char('0')));
    if (request[9 + n] != ETX || !request.endsWith(kClose))
        fault(QStringLiteral("no ETX and ESC B3h at its end"));

    const char command = request[4];
    const QByteArray data = request.mid(7, n);
    const auto sequence = static_cast<unsigned char>(request[5]);
    // Stays -1 for an unknown command, which then gets no second fault about its sequence.
    int expected = -1;
    switch (command) {
    case 'i': expected = 0x01; break;
    case 's': expected = 0x00; break;
    // The 21h holds only until a reply is accepted: NoteJournalReply then overwrites it, but after
    // a silent or cut answer the next status request must carry 21h.
    case 'a': expected = 0x01; m_driverSequence = 0x21; break;
    case 'I': expected = data == "PSaved OK" ? m_driverSequence : 0x01; break;
    case 'R':
        if (data == "S")
            expected = m_driverSequence;
        else if (data == "D")
            expected = m_driverSequence = 0x21;
        else if (data.startsWith('P'))
            expected = m_driverSequence = 0x01;
        else
            expected = 0x01;
        break;
    default: fault(QStringLiteral("unknown command")); break;
    }
    if (expected >= 0 && sequence != expected)
        fault(QStringLiteral("sequence %1h, expected %2h").arg(unsigned(sequence), 2, 16, QLatin1Char('0')).arg(expected, 2, 16, QLatin1Char('0')));
}

// A journal reply that the driver accepts (STX in byte 4) sets its sequence byte to the reply's
// sequence plus 10h; during a download a reply sequence of FFh sets it to 0.
void LD90Family::NoteJournalReply(const QByteArray& request, const QByteArray& reply)
{
    const char command = request[4];
    const QByteArray data = request.mid(7, static_cast<unsigned char>(request[6]));
    // Replies to 'i' and 'I' leave the driver's sequence byte alone.
    const bool taken = command == 's' || IsJournalDownload(command, data) || (command == 'R' && (data == "S" || data == "D"));
    // Filters out what the script spoils: NAK, a cut answer and the five-byte garbled reply are
    // all shorter than seven bytes.
    if (!taken || reply.size() < 7 || reply[0] != ESC || reply[1] != 'r' || reply[4] != STX)
        return;
    const auto sequence = static_cast<unsigned char>(reply[6]);
    // The sum wraps at one byte: 05h gives 15h, F5h gives 05h. FFh gives 0Fh outside a download.
    m_driverSequence = IsJournalDownload(command, data) && sequence == 0xFF ? 0 : static_cast<unsigned char>(sequence + 0x10);
}

// The request is checked before its reply is noted, because its sequence byte answers to the
// earlier replies. The lock is released in between, as Reply takes it itself. A faulty request is
// still answered.
QByteArray LD90Family::Respond(const QByteArray& request, DevicePeer& peer)
{
    const bool journal = request.size() > 6 && request[2] == ':';
    if (journal) {
        std::lock_guard guard(m_lock);
        CheckJournalFrame(request, peer);
    } else {
        CheckTextFrame(request, peer);
    }
    const QByteArray reply = Reply(request, peer);
    if (journal) {
        std::lock_guard guard(m_lock);
        NoteJournalReply(request, reply);
    }
    return reply;
}

QByteArray LD90Family::Reply(const QByteArray& request, DevicePeer& peer)
{
    if (request.size() == 3 && request[1] == '+' && request[2] == 0x09)
        return Counted("00");
    const bool journal = request.size() > 4 && request[2] == ':';
    // An acknowledgement of a journal block takes no action of the script.
    if (journal && request[4] == 'a') {
        std::lock_guard guard(m_lock);
        // After the empty last block the download is over, so its acknowledgement gets no answer.
        return m_downloading ? JournalAnswer(request) : QByteArray();
    }
    const DeviceAction action = peer.NextAction();
    std::lock_guard guard(m_lock);
    switch (action.kind) {
    case DeviceAction::Answer:
        // Scripted data bypasses Answer and JournalAnswer, so the printer's state does not move.
        if (!action.data.isEmpty())
            return action.data;
        return journal ? JournalAnswer(request) : Answer(request);
    // Only the status enquiry shows the flag; a text command is carried out as usual.
    case DeviceAction::Busy: return request[1] == '+' ? Status(true) : Answer(request);
    case DeviceAction::Nak: return QByteArray(1, NAK);
    // The full answer is built first, so the receipt number or journal offset advances although
    // the driver gets two bytes.
    case DeviceAction::Cut: return (journal ? JournalAnswer(request) : Answer(request)).left(2);
    case DeviceAction::Garbled: return Counted("?");
    case DeviceAction::Hangup: peer.HangUp(); return {};
    case DeviceAction::Silent: return {};
    }
    return {};
}

} // namespace tv::peers
