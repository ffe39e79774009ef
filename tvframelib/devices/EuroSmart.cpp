// The EuroSmart cash register (see EuroSmart.h).
#include "tvframelib/devices/EuroSmart.h"

#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"
#include "tvframelib/core/StringEx.h"

#include <chrono>
#include <cmath>

using namespace tv::devices;

namespace {
// Operates a cash register by sending it key-code lines packed in checked byte frames. The
// selling, discount, payment and report methods first make sure with IsConnected that the register
// answers, then build a line starting with 'A' and pass it to WriteRead. That frames and sends the
// line and has ReadData collect the answer. The outcome of enquiries and exchanges alike is left
// in m_nError, so it describes the latest one only.
constexpr BYTE STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, BEL = 0x07, DLE = 0x10, NAK = 0x15,
               ESC = 0x1B;
constexpr BYTE ErrorNoAnswer = 20, ErrorNoEnquiryAnswer = 255;
constexpr int AnswerCapacity = 2048;
} // namespace

CEuroSmart::CEuroSmart() : m_nSequence(0), m_bOemDescriptions(TRUE)
{
    // The wait in milliseconds for a reply to one ENQ; three silent tries thus end an enquiry
    // after about 60 ms.
    m_Deadlines.dwEnquiryPause = 20;
}

BOOL CEuroSmart::Initial(int port, int timeout)
{
    return OpenPort(port, timeout, 9600);
}

BOOL CEuroSmart::WriteRead(BYTE* buffer, DWORD length, int flag)
{
    DiscardInput(m_Port, 256);
    ++m_nSequence;
    QByteArray frame;
    frame += static_cast<char>(DLE);
    frame += static_cast<char>(STX);
    // The extra DLE keeps the sequence from being read as a control pair; it does not enter the
    // check, which takes the sequence once.
    if (m_nSequence == DLE)
        frame += static_cast<char>(DLE);
    frame += static_cast<char>(m_nSequence);
    frame += QByteArray(3, '\0');
    // Worked example: sequence 1 with data 41h 00h starts at 01h ^ 03h = 02h and ends at 43h, so
    // the frame is 10 02 01 00 00 00 41 00 10 03 43.
    BYTE check = m_nSequence ^ ETX;
    // The check covers the data as sent: a doubled DLE cancels out of it.
    for (DWORD i = 0; i < length; ++i) {
        frame += static_cast<char>(buffer[i]);
        check ^= buffer[i];
        if (buffer[i] == DLE) {
            frame += static_cast<char>(DLE);
            check ^= DLE;
        }
    }
    frame += static_cast<char>(DLE);
    frame += static_cast<char>(ETX);
    frame += static_cast<char>(check);
    WriteBytes(m_Port, frame);
    // ReadData alone is not enough: it is TRUE for any completed answer, even one that reports an
    // error.
    return ReadData(flag) && m_nError == 0;
}

BOOL CEuroSmart::WriteRead(const QByteArray& data, int flag)
{
    // Longer data is refused before anything is sent, so the sequence number does not move; the
    // limit also keeps the copy inside the buffer.
    if (data.size() > 251)
        return FALSE;
    BYTE buffer[256] = {};
    memcpy(buffer, data.constData(), static_cast<size_t>(data.size()));
    return WriteRead(buffer, static_cast<DWORD>(data.size()), flag);
}

BOOL CEuroSmart::ReadData(int)
{
    m_nError = 0;
    CDeviceReply reply(m_Port, m_Deadlines.dwReply, AnswerCapacity);
    BYTE byte = 0;
    for (;;) {
        if (!reply.Next(byte)) {
            m_Port.Set0Timeout();
            m_nError = ErrorNoAnswer;
            return FALSE;
        }
        // Bytes ahead of the opening DLE STX (a late answer to an enquiry) are no part of it.
        const QByteArray& got = reply.Bytes();
        // The same byte is tested again below and may itself be the opening DLE: for 10 10 02 the
        // second 10h drops the first, is stored in its place, and 02h then completes the opening.
        if (got.size() == 1 && (static_cast<BYTE>(got[0]) != DLE || byte != STX))
            reply.Forget();
        if (got.isEmpty() && byte != DLE)
            continue;
        reply.Store(byte);
        // The check byte follows DLE ETX, so the end is recognised one byte later, with the pair
        // just before the newest byte.
        const qsizetype n = got.size();
        if (n > 3 && static_cast<BYTE>(got[n - 3]) == DLE && static_cast<BYTE>(got[n - 2]) == ETX)
            break;
    }
    m_Port.Set0Timeout();
    WriteByte(m_Port, ACK);
    const QByteArray& got = reply.Bytes();
    if (got.size() < 15 || reply.Overflowed())
        m_nError = ErrorNoAnswer; // no room for the status: a malformed answer
    else
        m_nError = got[7] == 'E' ? ErrorNoAnswer : static_cast<BYTE>(got[9]);
    return TRUE;
}

BOOL CEuroSmart::IsConnected()
{
    DiscardInput(m_Port, 256);
    // Stands unless the register sends something, so a silent one is left with 255.
    m_nError = ErrorNoEnquiryAnswer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_Deadlines.dwReply);
    // Counts all silent tries of the enquiry, not only consecutive ones; a reply in between does
    // not reset it.
    int silent = 0;
    while (silent < 3 && std::chrono::steady_clock::now() < deadline) {
        WriteByte(m_Port, ENQ);
        CDeviceReply reply(m_Port, m_Deadlines.dwEnquiryPause, 1);
        BYTE byte = 0;
        const BOOL got = reply.Next(byte);
        m_Port.Set0Timeout();
        if (!got) {
            ++silent;
            continue;
        }
        if (byte == ACK) {
            m_nError = 0;
            return TRUE;
        }
        // The code is kept while ENQ is repeated, so after a failed enquiry it tells the last
        // reply.
        m_nError = byte == BEL ? 2 : (byte == NAK || byte == ESC) ? 3 : 10;
    }
    // Reached only without an ACK, when m_nError is non-zero, so the result is FALSE.
    return m_nError == 0;
}

BOOL CEuroSmart::Disconnect()
{
    DiscardInput(m_Port, 256);
    WriteByte(m_Port, EOT);
    ::Sleep(20);
    // Takes at most one byte of reply out of the port and ignores it; the result is TRUE either
    // way.
    BYTE sink = 0;
    m_Port.Read(&sink, 1);
    return TRUE;
}

BOOL CEuroSmart::Clear()
{
    // The explicit length is needed because the data contains a 00h, at which a plain string would
    // end.
    return WriteRead(QByteArray("A\0", 2), 0);
}

// Prints the value and maps each character to its key: 10.50 with two decimals gives 01 0A 0D 05
// 0A, and 01 0A 0D 05 when trimmed. The buffer must have room for the whole printed number, for
// which a width of 13 is requested.
void CEuroSmart::ConvertNum(double value, BYTE* buffer, DWORD& length, int decimals, BOOL trim)
{
    CString text = CStringEx::Str(value, 13, static_cast<UINT>(decimals));
    if (trim)
        text = SubZeroDec(text);
    length = 0;
    for (char c : ToAnsi(CStringEx::AllTrim(text))) {
        if (c >= '1' && c <= '9')
            buffer[length++] = static_cast<BYTE>(c - '0');
        else if (c == '0')
            buffer[length++] = 0x0A;
        else if (c == '.')
            buffer[length++] = 0x0D;
    }
}

QByteArray CEuroSmart::Number(double value, int decimals, BOOL trim)
{
    BYTE codes[32];
    DWORD length = 0;
    ConvertNum(value, codes, length, decimals, trim);
    return QByteArray(reinterpret_cast<const char*>(codes), static_cast<qsizetype>(length));
}

BOOL CEuroSmart::SetDescr(const CString& description, int mode)
{
    CString text = CStringEx::AllTrim(description);
    if (text.IsEmpty())
        return TRUE;
    text.MakeUpper();
    text = CStringEx::AllTrim(ConvertGr2En(text));
    if (mode == 0)
        text = CStringEx::AllTrim(text.Left(19));
    const QByteArray ansi = ToAnsi(text);
    // Counted before the OEM conversion, which maps byte for byte and so leaves the length valid.
    const char n = static_cast<char>(ansi.size());
    const QByteArray bytes = m_bOemDescriptions ? CharToOem(ansi) : ansi;
    QByteArray block;
    // For "TEA" mode 0 sends 'A' '*' 13h 03h, the text and 91h. Mode 1 sends a length of 05h,
    // because its two extra bytes 03h 00h are counted with the text.
    if (mode == 0)
        block = QByteArray("A*\x13", 3) + n + bytes + '\x91';
    else if (mode == 1)
        block = QByteArray("A\x13", 2) + static_cast<char>(n + 2) + QByteArray("\x03\x00", 2) + bytes + '8';
    else if (mode == 2)
        block = QByteArray("A\x13", 2) + n + bytes + '\x91';
    else
        return TRUE;
    return WriteRead(block, 0);
}

BOOL CEuroSmart::SaleToEcr(double q, double p, const CString& d, int dept, double disc, int plu)
{
    if (!IsConnected())
        return FALSE;
    const BOOL ok = plu ? SaleToPLU(q, p, d, dept, disc) : SaleToDepart(q, p, d, dept, disc);
    if (ok)
        m_bNewReceipt = FALSE;
    return ok;
}

BOOL CEuroSmart::SaleToDepart(double quantity, double price, const CString& description, int department, double)
{
    // The description goes ahead in a frame of its own; its result is not used, so the sale line
    // is sent even if the text was refused.
    SetDescr(CStringEx::AllTrim(CStringEx::PadL(description, 24)), 0);
    QByteArray line("A");
    if (quantity < 0)
        line += '\x1C';
    // A quantity of exactly 1 is left out, but -1 is sent. For -2.5 at 1.50 in department 3 the
    // line is 41 1C 02 0D 05 1B 01 0D 05 0A 1A 03 18, with 1Ch marking the negative quantity.
    if (std::fabs(quantity) != 1 || quantity < 0)
        line += Number(std::fabs(quantity), 3, TRUE) + '\x1B';
    line += Number(std::fabs(price), 2, FALSE);
    line += '\x1A';
    line += static_cast<char>(department);
    line += '\x18';
    return WriteRead(line, 0);
}

BOOL CEuroSmart::SaleToPLU(double q, double p, const CString& d, int dept, double disc)
{
    return SaleToDepart(q, p, d, dept, disc);
}

BOOL CEuroSmart::DiscountPercentage(double value, const CString& description, int amount, int, int)
{
    if (value == 0)
        return TRUE;
    if (value < 0 || !IsConnected())
        return FALSE;
    // The last key tells the two kinds apart: 21h for a sum, 1Fh for a percentage.
    if (!WriteRead("A" + Number(value, 2, FALSE) + (amount ? '\x21' : '\x1F'), 0))
        return FALSE;
    // Unlike in a sale, the text follows the line it belongs to, and is sent only once the
    // discount was accepted.
    SetDescr(CStringEx::AllTrim(CStringEx::PadL(description, 24)), 1);
    return TRUE;
}

// The value is taken as money only when the amount flag is set; the name of the method does not
// force it.
BOOL CEuroSmart::DiscountAmount(double value, const CString& d, int amount, int type, int extra)
{
    return DiscountPercentage(value, d, amount, type, extra);
}

BOOL CEuroSmart::CloseSale(int paymentKind, double amount)
{
    if (!IsConnected())
        return FALSE;
    QByteArray line("A\0E", 3);
    // A zero amount is left out altogether. An amount of 20 with kind 1 gives 41 00 45 02 0A 0D 0A
    // 0A 01.
    if (amount != 0)
        line += Number(std::fabs(amount), 2, FALSE);
    line += static_cast<char>(paymentKind);
    return WriteRead(line, 0);
}

BOOL CEuroSmart::ReportXZ(int z)
{
    if (!IsConnected())
        return FALSE;
    Clear();
    // Sent with sizeof, since the closing 00h is part of the nine data bytes; the second byte
    // selects Z (03h) or X (02h).
    const char report[] = {'A', static_cast<char>(z ? 0x03 : 0x02), 0x0E, 0x01, 'E', '1', 0x01, 0x0E, 0x00};
    return WriteRead(QByteArray(report, sizeof report), 1);
}
