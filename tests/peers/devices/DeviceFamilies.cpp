// The device side of each family (see DeviceFamilies.h).
#include "tests/peers/devices/DeviceFamilies.h"

namespace tv::peers {

namespace {
constexpr char STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, NAK = 0x15, DLE = 0x10, CR = 0x0D,
               LF = 0x0A;

// The low byte as two upper-case digits: 10 gives "0A", and 256 wraps to "00".
QByteArray Hex2(int value)
{
    return QByteArray::number(value & 0xFF, 16).toUpper().rightJustified(2, '0');
}

// The second modulo keeps the result within two decimal digits. "AB" sums to 65 + 66 = 131, which
// gives 31. The cast makes bytes from 80h up count as positive values.
int EpsonCheckSum(const QByteArray& text)
{
    unsigned sum = 0;
    for (char c : text)
        sum += static_cast<unsigned char>(c);
    return static_cast<int>((sum % 256) % 100);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

QString Shown(const QByteArray& bytes)
{
    return QString::fromLatin1(DevicePeer::Printable(bytes));
}

QString Hex(unsigned value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper() + u'h';
}

// STX, the command text, two decimal digits of (sum of the text's bytes mod 256) mod 100, ETX.
void CheckEpsonFrame(const QByteArray& frame, DevicePeer& peer)
{
    const qsizetype n = frame.size();
    // Four bytes are the least a frame can have: STX, two digits and ETX. The length is tested
    // first, so the indexes after it stay inside the frame.
    if (n < 4 || frame[n - 1] != ETX || !IsDigit(frame[n - 3]) || !IsDigit(frame[n - 2])) {
        peer.Fault(QStringLiteral("Epson frame %1: no two checksum digits before ETX").arg(Shown(frame)));
        return;
    }
    const int sent = (frame[n - 3] - '0') * 10 + (frame[n - 2] - '0');
    // Leaves out STX in front and the two digits and ETX behind. For STX "AB31" ETX, n is 6, so
    // two bytes from position 1 are summed and the result matches the 31 sent.
    const int sum = EpsonCheckSum(frame.mid(1, n - 4));
    if (sent != sum)
        peer.Fault(QStringLiteral("Epson frame %1: checksum %2, the text gives %3").arg(Shown(frame)).arg(sent).arg(sum));
}
} // namespace

// Appends to what is still queued. The lock is needed because a test adds replies while the peer's
// thread takes them.
void EnquiryScript::Enquiries(std::initializer_list<int> replies)
{
    std::lock_guard guard(m_lock);
    m_replies.insert(m_replies.end(), replies.begin(), replies.end());
}

void EnquiryScript::OtherwiseEnquiries(int reply)
{
    std::lock_guard guard(m_lock);
    m_otherwise = reply;
}

// Takes the next queued reply, or the standing one when the queue is empty. A negative value
// becomes an empty array, which DevicePeer::Write turns into silence.
QByteArray EnquiryScript::NextEnquiryReply()
{
    std::lock_guard guard(m_lock);
    int reply = m_otherwise;
    if (!m_replies.empty()) {
        reply = m_replies.front();
        m_replies.pop_front();
    }
    return reply < 0 ? QByteArray() : QByteArray(1, static_cast<char>(reply));
}

// ---- Epson family ----------------------------------------------------------------------------

QByteArray EpsonFamily::AnswerFrame(int error, int device, int fiscal, const QByteArray& data)
{
    const QByteArray text = Hex2(error) + '/' + Hex2(device) + '/' + Hex2(fiscal) + '/' + data;
    // The checksum covers the text with its slashes, without STX and ETX. Error 0, device 1,
    // fiscal 0 and data "X" give "00/01/00/X", whose bytes sum to 518; mod 256 that is 6, sent as
    // "06".
    const int sum = EpsonCheckSum(text);
    return STX + text + QByteArray::number(sum).rightJustified(2, '0') + ETX;
}

// Returns the length of the first complete request, or 0 to wait for more. The control bytes count
// as requests of their own, so an ENQ directly followed by a frame is split from it.
int EpsonFamily::RequestLength(const QByteArray& pending) const
{
    if (pending.isEmpty())
        return 0;
    const char first = pending[0];
    if (first == ENQ || first == ACK || first == NAK)
        return 1;
    // A stray first byte also gives 0. DevicePeer::Run then hands everything over once the line
    // has been quiet, and Respond reports it as a fault.
    if (first != STX)
        return 0;
    const qsizetype end = pending.indexOf(ETX);
    return end < 0 ? 0 : static_cast<int>(end + 1);
}

QByteArray EpsonFamily::Respond(const QByteArray& request, DevicePeer& peer)
{
    const char first = request[0];
    if (first == ENQ)
        return NextEnquiryReply();
    // Repeats the stored answer without its leading ACK and without using up a script action.
    // Before the first answer it is empty, so nothing is sent.
    if (first == NAK && m_verifying)
        return m_lastAnswer;
    if (first != STX) {
        if (first != ACK && first != NAK)
            peer.Fault(QStringLiteral("Epson request %1: neither ENQ, ACK, NAK nor a frame").arg(Shown(request)));
        return {};
    }
    // The check only records a fault. A bad frame still uses up an action and is answered, so the
    // script stays in step with the driver's frames.
    CheckEpsonFrame(request, peer);
    const DeviceAction action = peer.NextAction();
    switch (action.kind) {
    case DeviceAction::Answer:
    case DeviceAction::Busy:
        // Kept so that a verifying driver's NAK can be answered with the same frame again.
        m_lastAnswer = AnswerFrame(action.error, action.kind == DeviceAction::Busy ? 1 : 0, action.status, action.data);
        return ACK + m_lastAnswer;
    case DeviceAction::Nak: return QByteArray(1, NAK);
    case DeviceAction::Silent: return {};
    case DeviceAction::Garbled: {
        // The correct frame is stored and the damaged one sent, so the repeat after a NAK
        // succeeds.
        m_lastAnswer = AnswerFrame(action.error, 0, action.status, action.data);
        if (!m_verifying)
            return QByteArray(1, ACK) + STX + "Z?/00/00/" + action.data + "00" + ETX;
        QByteArray bad = m_lastAnswer;
        // The byte before ETX is the checksum's last digit. Changing it to another digit keeps the
        // frame well formed with a wrong sum: "06" becomes "07", and a final 9 becomes 0.
        bad[bad.size() - 2] = static_cast<char>(bad[bad.size() - 2] == '9' ? '0' : bad[bad.size() - 2] + 1);
        return ACK + bad;
    }
    // left(5) applies to the frame alone, so six bytes go out: ACK, STX and "00/0". The action's
    // error and status are not used.
    case DeviceAction::Cut: return ACK + AnswerFrame(0, 0, 0, action.data).left(5);
    case DeviceAction::Hangup: peer.HangUp(); return {};
    }
    return {};
}

// ---- ICS ---------------------------------------------------------------------------------------

int IcsFamily::RequestLength(const QByteArray& pending) const
{
    // One command up to and including its CR. Further commands that arrived with it stay pending,
    // and Run takes them in turn.
    const qsizetype end = pending.indexOf(CR);
    return end < 0 ? 0 : static_cast<int>(end + 1);
}

QByteArray IcsFamily::Respond(const QByteArray& request, DevicePeer& peer)
{
    // Every command is "KX" and key codes, one line ended by CR.
    if (!request.startsWith("KX") || !request.endsWith(CR))
        peer.Fault(QStringLiteral("ICS command %1: not \"KX\" and keys ended by CR").arg(Shown(request)));
    // Taken even when the command was faulty, so each command uses exactly one action.
    const DeviceAction action = peer.NextAction();
    switch (action.kind) {
    case DeviceAction::Answer:
    case DeviceAction::Busy: return action.data + EOT + CR;
    case DeviceAction::Garbled: return action.data + EOT;
    // Integer division: five bytes of data send two, and neither EOT nor CR follows.
    case DeviceAction::Cut: return action.data.left(action.data.size() / 2);
    case DeviceAction::Hangup: peer.HangUp(); return {};
    case DeviceAction::Nak:
    case DeviceAction::Silent: return {};
    }
    return {};
}

// ---- EuroSmart ---------------------------------------------------------------------------------

int EuroSmartFamily::RequestLength(const QByteArray& pending) const
{
    if (pending.isEmpty())
        return 0;
    const char first = pending[0];
    if (first == ENQ || first == EOT || first == ACK)
        return 1;
    // A DLE on its own also waits here, as its STX may still be on the way.
    if (first != DLE || pending.size() < 2 || pending[1] != STX)
        return 0;
    // Searches for the closing DLE ETX one pair at a time. A doubled DLE is stepped over whole;
    // otherwise data ending in DLE followed by an ETX byte would look like the frame's end.
    for (qsizetype i = 2; i + 1 < pending.size(); ++i) {
        if (pending[i] != DLE)
            continue;
        if (pending[i + 1] == DLE) {
            ++i;
            continue;
        }
        // The frame is complete once the check byte after ETX is there. In DLE STX 01 00 00 00 41
        // DLE ETX and a check byte, the closing DLE is at 7, so the length is 7 + 3 = 10.
        if (pending[i + 1] == ETX)
            return i + 2 < pending.size() ? static_cast<int>(i + 3) : 0;
    }
    return 0;
}

void EuroSmartFamily::ExpectSequence(int sequence)
{
    // Kept to one byte, as the sequence on the line is. The member is atomic because a test may
    // set it while the peer's thread checks frames.
    m_nextSequence = sequence & 0xFF;
}

// DLE STX, the sequence (DLE DLE for 10h), three 00h, the data with every DLE doubled, DLE ETX
// and the check byte: the XOR of the sequence, every data byte as sent and ETX. Each frame
// carries the sequence after the one before.
void EuroSmartFamily::CheckFrame(const QByteArray& frame, DevicePeer& peer)
{
    // Reports and returns nothing, so "return fault(...)" gives up on the frame, while a plain
    // call lets the checks go on. One frame can thus leave several faults.
    const auto fault = [&](const QString& why) { peer.Fault(QStringLiteral("EuroSmart frame %1: %2").arg(Shown(frame), why)); };
    const qsizetype n = frame.size();
    // Reads past the end give 0 instead of leaving the array, so the scan below tests the length
    // separately where it looks for a following byte.
    const auto at = [&](qsizetype i) { return i < n ? static_cast<unsigned char>(frame[i]) : 0u; };
    if (n < 2 || at(0) != DLE || at(1) != STX)
        return fault(QStringLiteral("no DLE STX"));
    qsizetype i = 2;
    unsigned sequence = at(i++);
    // Also steps over the second DLE, so i stands at the three 00h bytes in either case.
    if (sequence == DLE && at(i++) != DLE)
        return fault(QStringLiteral("a sequence DLE that is not doubled"));
    if (frame.mid(i, 3) != QByteArray(3, '\0'))
        fault(QStringLiteral("the three bytes after the sequence are not 00h"));
    i += 3;
    // Starts with the sequence, counted once even when doubled, and ETX. The three 00h would not
    // change an XOR. For sequence 01h and data 41h the result is 01h ^ 03h ^ 41h = 43h.
    unsigned check = sequence ^ static_cast<unsigned char>(ETX);
    for (; i < n; ++i) {
        const unsigned byte = at(i);
        if (byte == DLE && at(i + 1) == static_cast<unsigned char>(ETX) && i + 1 < n)
            break;
        if (byte == DLE && (at(i + 1) != DLE || i + 1 >= n))
            return fault(QStringLiteral("a DLE in the data that is not doubled"));
        check ^= byte;
        // Both bytes of a doubled DLE enter the XOR, where they cancel each other.
        if (byte == DLE)
            check ^= at(++i);
    }
    // i stands at the closing DLE, or at n when none was found; both a missing end and surplus
    // bytes fail this test.
    if (i + 3 != n)
        return fault(QStringLiteral("no DLE ETX followed by exactly one check byte"));
    if (at(i + 2) != check)
        fault(QStringLiteral("check byte %1, the frame's bytes give %2").arg(Hex(at(i + 2)), Hex(check)));
    // The expected number follows the frame just received, not the old expectation, so one gap
    // gives one fault: if 5 was due and 7 came, 8 is due next. After FFh comes 00h. A frame
    // abandoned earlier leaves the expectation unchanged.
    const unsigned expected = m_nextSequence.exchange((sequence + 1) & 0xFF);
    if (sequence != expected)
        fault(QStringLiteral("sequence %1, the one after the last frame is %2").arg(Hex(sequence), Hex(expected)));
}

QByteArray EuroSmartFamily::Respond(const QByteArray& request, DevicePeer& peer)
{
    const char first = request[0];
    if (first == ENQ)
        return NextEnquiryReply();
    // EOT and ACK end here without an answer and without using up a script action.
    if (first != DLE) {
        if (request.size() != 1 || (first != EOT && first != ACK))
            peer.Fault(QStringLiteral("EuroSmart request %1: neither ENQ, EOT, ACK nor a frame").arg(Shown(request)));
        return {};
    }
    CheckFrame(request, peer);
    const DeviceAction action = peer.NextAction();
    auto frame = [](char kind, int error) {
        // Ten bytes, with the length given for the literal because its 00h bytes would otherwise
        // end it. With DLE STX, DLE ETX and the check byte the frame has 15.
        QByteArray body = QByteArray("\x01\x00\x00\x00", 4) + 'A' + kind + '\0' + static_cast<char>(error) +
                          QByteArray(2, '\0');
        // Same rule as for received frames. Kind 'O' with error 0 gives 01h ^ 41h ^ 4Fh ^ 03h =
        // 0Ch.
        char check = ETX;
        for (char c : body)
            check = static_cast<char>(check ^ c);
        return QByteArray() + DLE + STX + body + DLE + ETX + check;
    };
    switch (action.kind) {
    case DeviceAction::Answer:
    // An error of 'E' selects the other kind of frame, whose error byte is then 0; other values
    // travel in the error byte of an 'O' frame.
    case DeviceAction::Busy: return action.error == 'E' ? frame('E', 0) : frame('O', action.error);
    case DeviceAction::Garbled: return frame('E', 0);
    case DeviceAction::Nak: return QByteArray(1, NAK);
    case DeviceAction::Cut: return frame('O', 0).left(5);
    case DeviceAction::Hangup: peer.HangUp(); return {};
    case DeviceAction::Silent: return {};
    }
    return {};
}

// ---- SP300 ------------------------------------------------------------------------------------

namespace {

// Length of the command with its code byte, without prefix and check bytes. The code is at index
// 3, so the caller must have at least four bytes.
int StarCommandLength(const QByteArray& pending)
{
    switch (static_cast<unsigned char>(pending[3])) {
    case 0x60: return 3;
    case 0x90:
    case 0x91:
    case 0x99: return 2;
    case 0x80: return 9;
    case '8': return 121;
    case 'd': return 37;
    case 'i':
    case 'k': return 5;
    case 'q': return 33;
    // This command has two lengths, told apart by byte 8. While that byte is missing the answer is
    // 6, a total of 11 bytes; since 11 pending bytes include byte 8, a frame is not accepted
    // before the choice can be made properly.
    case 'o': return pending.size() > 8 && pending[8] == 11 ? 31 : 6;
    default: return 1;
    }
}

// Least significant byte first: 1234 is 4D2h and gives D2 04 00 00. The unsigned cast keeps the
// shift well defined for negative values.
QByteArray Le32(int value)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xFF);
    return out;
}

} // namespace

int StarFamily::RequestLength(const QByteArray& pending) const
{
    if (pending.size() < 4 || !pending.startsWith("\xE5\xF1\xFE"))
        return 0;
    // Prefix, command and two check bytes: code 60h needs 3 + 3 + 2 = 8.
    const int length = 3 + StarCommandLength(pending) + 2;
    return pending.size() >= length ? length : 0;
}

namespace {
// E5h F1h FEh, the command, then the XOR of the command's bytes and their sum modulo 256.
void CheckStarFrame(const QByteArray& frame, DevicePeer& peer)
{
    if (frame.size() < 6 || !frame.startsWith("\xE5\xF1\xFE")) {
        peer.Fault(QStringLiteral("SP300 frame %1: no prefix, command and two check bytes").arg(Shown(frame)));
        return;
    }
    unsigned x = 0, sum = 0;
    // Just the command: three prefix bytes and two check bytes are left out. A command of 90h 90h
    // gives XOR 00h and sum 120h, of which 20h is sent.
    for (char c : frame.mid(3, frame.size() - 5)) {
        x ^= static_cast<unsigned char>(c);
        sum += static_cast<unsigned char>(c);
    }
    const unsigned sentX = static_cast<unsigned char>(frame[frame.size() - 2]);
    const unsigned sentSum = static_cast<unsigned char>(frame[frame.size() - 1]);
    if (sentX != x || sentSum != (sum & 0xFF))
        peer.Fault(QStringLiteral("SP300 frame %1: check bytes %2 %3, the command gives %4 %5")
                       .arg(Shown(frame), Hex(sentX), Hex(sentSum), Hex(x), Hex(sum & 0xFF)));
}
} // namespace

QByteArray StarFamily::Respond(const QByteArray& request, DevicePeer& peer)
{
    CheckStarFrame(request, peer);
    // Too short to hold a code. The fault is already recorded, and no script action is used.
    if (request.size() < 4)
        return {};
    const char code = request[3];
    const DeviceAction action = peer.NextAction();
    // The reply's length depends on the code. The fields written below fit within it: for '1',
    // bytes 42 to 45 of 48.
    const int length = code == '0' ? 8 : code == '1' ? 48 : code == '6' ? 8 : 2;
    QByteArray reply(length, '\0');
    reply[0] = ACK;
    reply[1] = static_cast<char>(action.error);
    if (code == '0')
        reply[4] = static_cast<char>(action.status);
    if (code == '1')
        reply.replace(42, 4, Le32(action.status));
    if (code == '6')
        reply.replace(2, 4, Le32(action.status));
    switch (action.kind) {
    case DeviceAction::Answer:
    // Scripted data replaces the whole reply, so the action's error and status have no effect
    // then.
    case DeviceAction::Busy: return action.data.isEmpty() ? reply : action.data;
    case DeviceAction::Nak: return QByteArray(1, NAK) + '\x01';
    case DeviceAction::Cut:
    // The ACK alone, leaving the driver without the rest of the reply.
    case DeviceAction::Garbled: return reply.left(1);
    case DeviceAction::Hangup: peer.HangUp(); return {};
    case DeviceAction::Silent: return {};
    }
    return {};
}

// ---- Line devices ------------------------------------------------------------------------------

int LineFamily::RequestLength(const QByteArray& pending) const
{
    // Takes whatever has arrived. With nothing pending this is 0, which ends the loop in Run.
    if (m_kind == Collector)
        return static_cast<int>(pending.size());
    const qsizetype end = pending.indexOf(CR);
    return end < 0 ? 0 : static_cast<int>(end + 1);
}

QByteArray LineFamily::Respond(const QByteArray&, DevicePeer& peer)
{
    // Printer and scale requests are recorded by the peer but use no script action and get no
    // answer.
    if (m_kind != Collector)
        return {};
    const DeviceAction action = peer.NextAction();
    switch (action.kind) {
    case DeviceAction::Answer:
    case DeviceAction::Busy: return action.data + CR + LF;
    case DeviceAction::Cut:
    case DeviceAction::Garbled: return action.data;
    case DeviceAction::Hangup: peer.HangUp(); return {};
    case DeviceAction::Nak:
    case DeviceAction::Silent: return {};
    }
    return {};
}

} // namespace tv::peers
