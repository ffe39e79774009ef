// The LD90 electronic journal: CRC-16/ARC frames, the journal download, the line reader and the
// journal program (see LD90Fiscal.h).
//
//  1. A journal frame is ESC B0h ':' STX, command, sequence, length n, n data bytes, the
//     CRC-16/ARC of command..data (high byte first), ETX, ESC B3h. Its reply is a counted reply
//     whose byte 4 is STX, byte 5 the command, byte 6 the sequence, byte 7 the data length.
//  2. Every accepted reply sets the sequence byte to the reply's sequence + 10h.
//  3. The image only grows; the received count is also the offset the next download asks for.
//     A block that would not fit is refused whole.
//  4. The line reader never consumes a line without its LF: the position stays at the line's
//     start until a later download completes it.
#include "tvframelib/devices/LD90Fiscal.h"

#include "platform/mfc/StdioFile.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"
#include "tvframelib/core/MD5.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

namespace {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char LF = 0x0A;

// Passing the size test first is what lets callers read bytes 6 and 7 of the reply. The data
// itself may still be cut short, so a caller that needs it compares the length in byte 7 with the
// reply's size.
bool IsJournalReply(const QByteArray& r)
{
    return r.size() >= 8 && r[0] == 0x1B && r[1] == 'r' && r[4] == STX;
}

} // namespace

// Works bit by bit from the low end, so the polynomial appears in its reflected form, A001h. From
// crc 0, the byte 01h gives A001h after the first step and C0C1h after all eight.
WORD CLD90Fiscal::crc16(WORD crc, BYTE byte)
{
    for (int i = 0; i < 8; ++i) {
        crc = ((crc ^ byte) & 1) ? static_cast<WORD>((crc >> 1) ^ 0xA001) : static_cast<WORD>(crc >> 1);
        byte = static_cast<BYTE>(byte >> 1);
    }
    return crc;
}

// The starting value is a parameter so that a sum can be carried on over further bytes, as
// verify16 does with the key.
WORD CLD90Fiscal::ncrc16(WORD crc, const BYTE* bytes, DWORD count)
{
    for (DWORD i = 0; i < count; ++i)
        crc = crc16(crc, bytes[i]);
    return crc;
}

// The sum runs over the record's data and then the four key bytes, highest first, starting from
// the fiscal memory seed. The stored check has its low byte first, the reverse of a journal frame:
// 1234h is kept as 34h 12h.
BOOL CLD90Fiscal::verify16(DWORD key, const TFM_Data* record)
{
    if (!record)
        return FALSE;
    WORD crc = ncrc16(m_wFiscalMemorySeed, record->data, sizeof record->data);
    for (int shift = 24; shift >= 0; shift -= 8)
        crc = crc16(crc, static_cast<BYTE>((key >> shift) & 0xFF));
    return crc == static_cast<WORD>(record->check[0] | (record->check[1] << 8));
}

// TRUE means only that the frame went out. The result of GetData is not passed on, so callers must
// judge m_Reply themselves. The length travels in one byte, so data may hold at most 255 bytes.
BOOL CLD90Fiscal::SendJournal(char command, BYTE sequence, const QByteArray& data, BOOL readReply)
{
    QByteArray body;
    body += command;
    body += static_cast<char>(sequence);
    body += static_cast<char>(data.size());
    body += data;
    // The sum covers command, sequence, length and data, but not the STX; that is why STX is put
    // in front only when the frame is assembled.
    const WORD crc = ncrc16(0, reinterpret_cast<const BYTE*>(body.constData()), static_cast<DWORD>(body.size()));
    QByteArray frame("\x1B\xB0:", 3);
    frame += STX + body;
    frame += static_cast<char>(crc >> 8);
    frame += static_cast<char>(crc & 0xFF);
    frame += ETX;
    frame += QByteArray("\x1B\xB3", 2);
    if (!SendData(frame)) {
        // An earlier reply must not be taken for the answer to this request.
        m_Reply.clear();
        return FALSE;
    }
    if (readReply)
        GetData();
    else
        m_Reply.clear();
    return TRUE;
}

BOOL CLD90Fiscal::PrepareFiscalSTXETXProtocolPhase1()
{
    return SendJournal('i', 0x01, QByteArray("S\xFF\xFF", 3), TRUE);
}

BOOL CLD90Fiscal::PrepareFiscalSTXETXProtocolPhase2()
{
    return SendJournal('R', 0x01, QByteArray("M"), TRUE);
}

BOOL CLD90Fiscal::GetFiscalPrinterIdentification()
{
    if (!SendJournal('s', 0x00, {}, TRUE) || !IsJournalReply(m_Reply))
        return FALSE;
    // The sum wraps within a byte: a reply sequence of F5h gives 05h.
    m_nSequence = static_cast<BYTE>(m_Reply[6] + 0x10);
    const int length = static_cast<BYTE>(m_Reply[7]);
    // Only the new data is converted: text taken before is ANSI already.
    m_strIdentification += FromAnsi(OemToChar(m_Reply.mid(8, length)));
    return TRUE;
}

// Chooses the journal area that GetEJData puts in its request, so it has to succeed before a
// download. On failure m_nJournalArea keeps its earlier value.
BOOL CLD90Fiscal::GetFiscalPrinterStatus()
{
    if (!SendJournal('R', m_nSequence, QByteArray("S"), TRUE) || !IsJournalReply(m_Reply))
        return FALSE;
    m_nSequence = static_cast<BYTE>(m_Reply[6] + 0x10);
    if (static_cast<BYTE>(m_Reply[7]) != 78 || m_Reply.size() < 8 + 78)
        return FALSE;
    // Only the low three bits count and they must be 011: 0Bh passes, 07h does not. Data bytes 1
    // and 40 are reply bytes 9 and 48; when both pass, area 0 wins.
    auto ready = [this](int dataByte) { return (static_cast<BYTE>(m_Reply[8 + dataByte]) & 0x07) == 0x03; };
    if (ready(1))
        m_nJournalArea = 0;
    else if (ready(40))
        m_nJournalArea = 1;
    else
        return FALSE;
    return TRUE;
}

BOOL CLD90Fiscal::GetCurrentDateTime()
{
    m_nSequence = 0x21;
    if (!SendJournal('R', m_nSequence, QByteArray("D"), TRUE) || !IsJournalReply(m_Reply))
        return FALSE;
    m_nSequence = static_cast<BYTE>(m_Reply[6] + 0x10);
    return TRUE;
}

void CLD90Fiscal::SendAck()
{
    m_nSequence = 0x21;
    SendJournal('a', 0x01, {}, FALSE);
}

// Asks once for everything after m_nReceived, then stores and acknowledges block after block.
// Silence or an empty block ends the download with TRUE. Blocks stored before a failure stay, so
// the next call goes on behind them.
BOOL CLD90Fiscal::GetEJData()
{
    m_nSequence = 0x01;
    QByteArray request("P");
    request += static_cast<char>(m_nJournalArea);
    // The offset goes out as four bytes, highest first: 500 received bytes are sent as 00 00 01
    // F4.
    for (int shift = 24; shift >= 0; shift -= 8)
        request += static_cast<char>((m_nReceived >> shift) & 0xFF);
    if (!SendJournal('R', m_nSequence, request, FALSE))
        return FALSE;
    for (;;) {
        if (!GetData())
            return TRUE;
        if (!IsJournalReply(m_Reply))
            return FALSE;
        const BYTE sequence = static_cast<BYTE>(m_Reply[6]);
        m_nSequence = sequence == 0xFF ? 0 : static_cast<BYTE>(sequence + 0x10);
        const int length = static_cast<BYTE>(m_Reply[7]);
        if (length == 0)
            return TRUE;
        // Both tests come before the copy, so a short or oversized block leaves image and count
        // untouched. A block that fills the image exactly is still accepted.
        if (m_Reply.size() < 8 + length || m_nReceived + static_cast<DWORD>(length) > kJournalCapacity)
            return FALSE;
        std::copy_n(reinterpret_cast<const BYTE*>(m_Reply.constData()) + 8, length, m_pJournal->data() + m_nReceived);
        m_nReceived += static_cast<DWORD>(length);
        // The acknowledgement follows the copy because SendAck empties m_Reply, which still holds
        // the block until then.
        SendAck();
    }
}

QByteArray CLD90Fiscal::JournalImage() const
{
    return QByteArray(reinterpret_cast<const char*>(m_pJournal->data()), static_cast<qsizetype>(m_nReceived));
}

// The digest is taken over all bytes received so far, so this belongs after a complete download.
// The printer's verdict is the command byte of its reply, 'a' for a match.
BOOL CLD90Fiscal::VerifyCorrectnessOfReception()
{
    CMD5 md5;
    if (!md5.Calculate(reinterpret_cast<const char*>(m_pJournal->data()), static_cast<int>(m_nReceived)))
        return FALSE;
    BYTE digest[16] = {};
    if (!md5.GetDigest(digest))
        return FALSE;
    QByteArray data("M");
    // The zero is added as a character because a string literal passed without a length would end
    // at it.
    data += '\0';
    data += QByteArray(reinterpret_cast<const char*>(digest), 16);
    return SendJournal('I', 0x01, data, TRUE) && m_Reply.size() > 5 && m_Reply[5] == 'a';
}

BOOL CLD90Fiscal::Verify()
{
    QByteArray data("P");
    data += '\0';
    data += QByteArray(20, 'a');
    data += QByteArray("\x00\x00\x03", 3);
    data += QByteArray(87, 'a');
    // Either command, 'a' or 'n', counts as success here, unlike in VerifyCorrectnessOfReception,
    // which takes 'a' alone.
    return SendJournal('I', 0x01, data, TRUE) && m_Reply.size() > 5 && (m_Reply[5] == 'a' || m_Reply[5] == 'n');
}

BOOL CLD90Fiscal::EJFileSaved()
{
    // The expected answer has 06h in byte 4, where a journal reply has STX, so IsJournalReply
    // would reject it.
    return SendJournal('I', m_nSequence, QByteArray("PSaved OK"), TRUE) && m_Reply.size() > 4 && m_Reply[4] == 0x06;
}

BOOL CLD90Fiscal::OpenJournalTextFile(const CString& path)
{
    // The previous file is let go first, so an empty path or a failed open leaves no text file and
    // GetDataOfFlash then skips its writing.
    m_pJournalText.reset();
    if (path.IsEmpty())
        return FALSE;
    auto file = std::make_unique<CStdioFile>();
    if (!file->Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::typeText))
        return FALSE;
    // An existing file is kept by modeNoTruncate; without this seek the new text would overwrite
    // its beginning.
    file->SeekToEnd();
    m_pJournalText = std::move(file);
    return TRUE;
}

// Returns the next complete line. Kind is -1 for none, 3 for the end mark, 0 for a line starting
// with 'p' and 2 for the rest.
BOOL CLD90Fiscal::GetDataOfFlash(int& kind, CString& text)
{
    kind = -1;
    text.Empty();
    const BYTE* image = m_pJournal->data();
    DWORD end = m_nReadPosition;
    while (end < m_nReceived && image[end] != LF)
        ++end;
    if (end >= m_nReceived)
        return FALSE;   // no LF yet: the line waits for the next download
    QByteArray line;
    for (DWORD i = m_nReadPosition; i < end; ++i) {
        if (image[i] != 0)
            line += static_cast<char>(image[i]);
    }
    // The line is consumed before it is examined, so a failed write below does not bring it back.
    m_nReadPosition = end + 1;
    const CString whole = FromAnsi(line);
    if (line.startsWith("zej.end")) {
        kind = 3;
        // The last character before the LF is cut off here: "zej.end=1234" followed by CR gives
        // "1234". Without an equals sign the text is empty.
        const CString cut = whole.Left(whole.GetLength() - 1);
        const int equals = cut.Find(u'=');
        text = equals < 0 ? CString() : cut.Mid(equals + 1);
        return TRUE;
    }
    text = whole;
    // Tested before the 'p' rule below, so a line starting "pend:" is kind 2, not 0.
    if (line.mid(1, 4) == "end:") {
        kind = 2;
        const int equals = whole.Find(u'=');
        if (m_pJournalText && equals >= 0) {
            try {
                m_pJournalText->WriteString(whole.Mid(equals + 1).Left(40));
            } catch (CFileException* e) {
                // A write error costs only the copy in the text file; the caller still gets the
                // line.
                e->Delete();
            }
        }
        return TRUE;
    }
    kind = line.startsWith('p') ? 0 : 2;
    return TRUE;
}

BOOL CLD90Fiscal::GetFileName(CString& name)
{
    SYSTEMTIME time {};
    GetDateTime(time);
    CString id = GetID();
    id.Remove(u' ');
    // Fiscal day 57 on 9 March 2024 with the id "AB 123" gives "AB123005720240309". No extension
    // is added.
    name.Format("%s%04ld%02d%02d%02d", id, m_nFiscalDay, static_cast<int>(time.wYear), static_cast<int>(time.wMonth),
                static_cast<int>(time.wDay));
    return TRUE;
}

BOOL CLD90Fiscal::ReadFlash(const CString& folder)
{
    // The program runs only from a folder the application names in full, never from a search.
    static const QRegularExpression absolute(QStringLiteral("^([A-Za-z]:[\\\\/]|/)"));
    if (folder.IsEmpty() || !absolute.match(folder.qt()).hasMatch())
        return FALSE;
    const CString program = folder.Right(1) == CString("\\") ? folder + "ejdump.exe" : folder + "\\ejdump.exe";
    const QString native = tv::NativePath(program.qt());
    if (native.isEmpty() || !QFileInfo(native).isFile())
        return FALSE;
    // TRUE means the program was started; nothing waits for it to finish.
    return QProcess::startDetached(native, {QStringLiteral("-nowin")}) ? TRUE : FALSE;
}
