// The SP300 fiscal printer (see StarSP300.h).
#include "tvframelib/devices/StarSP300.h"

#include "platform/win32/CodePage.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/core/TVMath.h"

#include <cmath>

using namespace tv::devices;

namespace {

// Drives the printer by building a command, framing it with two check bytes and reading a reply
// whose length follows from the command code. Public operations assemble the bytes and pass them
// to WriteRead, which sends the frame and calls ReadData; that stores the reply, its status byte
// and any value decoded from it in members. Queries return those members, so each one holds the
// result of the last command of its kind. Sales and discounts also keep totals in hundredths,
// which stand in when the printer cannot report the amount due.
constexpr BYTE NAK = 0x15;
constexpr int ReplyCapacity = 4096;

LONG Hundredths(double amount)
{
    return static_cast<LONG>(CTVMath::Round(amount * 100, 0, 0));
}

QByteArray Le32(LONG value)
{
    // Made unsigned so that negative amounts travel as two's complement. 1234 is 4D2h and goes out
    // as D2 04 00 00; -1 goes out as four FFh bytes.
    const auto v = static_cast<quint32>(value);
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

quint32 Le32At(const QByteArray& bytes, int at)
{
    quint32 v = 0;
    // Takes the highest byte first; the caller makes sure that at + 3 lies inside the array.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<BYTE>(bytes[at + i]);
    return v;
}

// The reply length of a command, as far as the bytes in hand tell it.
qint64 ExpectedLength(BYTE code, const QByteArray& got)
{
    // A refusal is two bytes long whatever the command, so this comes before the lengths by code;
    // otherwise the reader would wait for bytes that never come.
    if (!got.isEmpty() && static_cast<BYTE>(got[0]) == NAK)
        return 2;
    switch (code) {
    case ' ': return 15;
    case '#': return 10;
    case '*':
    case ';': return 5;
    // The count is byte 2, so 5 is the provisional length until three bytes are in; a count of 3
    // then makes it 29.
    case '/': return got.size() > 2 ? 5 + 8 * static_cast<BYTE>(got[2]) : 5;
    case ',': return 96;
    case '0': return 8;
    case '1': return 48;
    case '2': return 6;
    case '6': return 8;
    // The count fills bytes 2 to 5, so it is used only once six bytes are in. A count of 2 makes
    // 58 bytes; 163 makes 4083, the most that fits in ReplyCapacity.
    case '7': return got.size() > 5 ? 8 + 25 * static_cast<qint64>(Le32At(got, 2)) : 8;
    case '=': return 24;
    case '?': return 6;
    default: return 2;
    }
}

} // namespace

CStarSP300::CStarSP300()
    : m_nLastLineAmount(0), m_nReceiptTotal(0), m_dAmountDue(0), m_nReceiptNumber(0), m_nSaleState {0, 0}
{
}

void CStarSP300::CalcCheckSum(BYTE* buffer, DWORD& length)
{
    BYTE x = 0;
    BYTE sum = 0;
    for (DWORD i = 0; i < length; ++i) {
        x ^= buffer[i];
        sum = static_cast<BYTE>(sum + buffer[i]);
    }
    // Appended after the loop so that neither check byte enters the other. For 60 01 01 the XOR is
    // 60h and the sum 62h. The buffer needs two spare bytes, and length grows by 2.
    buffer[length++] = x;
    buffer[length++] = sum;
}

BOOL CStarSP300::WriteRead(const BYTE* buffer, DWORD length)
{
    // The limit also protects the frame: 3 header bytes, 254 of command and 2 check bytes make 259
    // of its 262.
    if (length == 0 || length > 254)
        return FALSE;
    BYTE frame[262] = {0xE5, 0xF1, 0xFE};
    memcpy(frame + 3, buffer, length);
    DWORD checked = length;
    CalcCheckSum(frame + 3, checked);
    DiscardInput(m_Port, 512);
    m_Port.Set0WriteTimeout();
    m_Port.Write(frame, checked + 3);
    return ReadData(buffer[0]);
}

BOOL CStarSP300::WriteRead(const QByteArray& command)
{
    return WriteRead(reinterpret_cast<const BYTE*>(command.constData()), static_cast<DWORD>(command.size()));
}

BOOL CStarSP300::ReadData(BYTE code)
{
    m_nError = 0;
    m_Reply.clear();
    // Cleared before reading, so a failed query leaves "no sale open" and receipt number 0 instead
    // of an older answer.
    if (code == '0')
        m_nSaleState[0] = m_nSaleState[1] = 0;
    if (code == '6')
        m_nReceiptNumber = 0;
    CDeviceReply reply(m_Port, m_Deadlines.dwReply, ReplyCapacity);
    BYTE byte = 0;
    // The expected length is worked out again after each byte, since a NAK or a count can change
    // it. A length beyond the buffer fails at once, without reading the rest.
    while (reply.Count() < ExpectedLength(code, reply.Bytes())) {
        if (ExpectedLength(code, reply.Bytes()) > ReplyCapacity || !reply.Next(byte)) {
            m_Port.Set0Timeout();
            return FALSE;
        }
        reply.Store(byte);
    }
    m_Port.Set0Timeout();
    m_Reply = reply.Bytes();
    if (m_Reply.size() > 1)
        m_nError = static_cast<BYTE>(m_Reply[1]);
    // Byte 0 exists here because no expected length is below 2. The reply and its status are
    // already stored, so they can be read after a refusal.
    if (static_cast<BYTE>(m_Reply[0]) == NAK)
        return FALSE;
    if (code == '0') {
        m_nSaleState[0] = static_cast<BYTE>(m_Reply[4]);
        m_nSaleState[1] = static_cast<BYTE>(m_Reply[5]);
    } else if (code == '1') {
        // Read as signed, so a negative amount stays negative; bytes 42 to 45 lie within the 48 of
        // this reply.
        m_dAmountDue = static_cast<qint32>(Le32At(m_Reply, 42)) / 100.0;
    } else if (code == '6') {
        m_nReceiptNumber = Le32At(m_Reply, 2);
    }
    return TRUE;
}

QByteArray CStarSP300::Text(const CString& text, int width)
{
    // The letters are exchanged while the text is still in the ANSI code page, which the table is
    // written for; the OEM conversion has to come last.
    return CharToOem(ToAnsi(CStringEx::PadL(ConvertEn2Gr(text), width)));
}

void CStarSP300::StartSale()
{
    m_nError = 0;
    WriteRead(QByteArray("\x60\x01\x01", 3));
}

BOOL CStarSP300::IsSaleOpened(int refresh)
{
    // With refresh 0 the answer is the state from the last '0' query, without traffic.
    if (refresh)
        WriteRead(QByteArray("0"));
    return m_nSaleState[0] == 1;
}

BOOL CStarSP300::SaleToEcr(double q, double p, const CString& d, int dept, double disc, int plu)
{
    if (!IsSaleOpened(1))
        StartSale();
    return plu ? SaleToPLU(q, p, d, dept, disc) : SaleToDepart(q, p, d, dept, disc);
}

BOOL CStarSP300::SaleToDepart(double quantity, double price, const CString& description, int department,
                              double discount)
{
    const bool isReturn = quantity < 0;
    if (isReturn)
        quantity = -quantity;
    // The quantity field holds only hundredths, so a finer quantity is sold as one piece at the
    // line's price: 1.235 at 2.00 becomes 1 at 2.47.
    if (quantity != CTVMath::Round(quantity, 2, 0)) {
        price = CTVMath::Round(quantity * price, 2, 0);
        quantity = 1;
    }
    const LONG qty = Hundredths(quantity);
    LONG unit = std::abs(Hundredths(price));
    if (isReturn)
        unit = -unit;
    // Widened because the product can exceed 32 bits. The division drops fractions: 1.50 at 2.99
    // is 299 * 150 / 100 = 448, and a return gives -448.
    const LONG amount = static_cast<LONG>(static_cast<qint64>(unit) * qty / 100);

    QByteArray command("d");
    command += Le32(qty);
    command += Text(CStringEx::AllTrim(description), 25);
    command += static_cast<char>(static_cast<int>(discount) & 0xFF);
    command += static_cast<char>(department);
    command += static_cast<char>(isReturn ? 1 : 0);
    command += Le32(unit);
    if (!WriteRead(command))
        return FALSE;
    m_nLastLineAmount = amount;
    m_nReceiptTotal += amount;
    return TRUE;
}

BOOL CStarSP300::SaleToPLU(double q, double p, const CString& d, int dept, double disc)
{
    return SaleToDepart(q, p, d, dept, disc);
}

BOOL CStarSP300::DiscountPercentage(double value, const CString& description, int kind, int sign, int subtotal)
{
    if (value == 0)
        return TRUE;
    LONG amount = Hundredths(value);
    // For kind 0 the value is a percentage and replaces the amount above: 10 on a base of 2000
    // hundredths gives 200, that is 2.00.
    if (!kind) {
        const LONG base = subtotal ? m_nReceiptTotal : m_nLastLineAmount;
        amount = static_cast<LONG>(CTVMath::Round(base * value / 100, 0, 0));
    }
    amount = std::abs(amount);
    if (!WriteRead(QByteArray(subtotal ? "k" : "i") + Le32(amount)))
        return FALSE;
    const LONG change = sign == 1 ? amount : -amount;
    if (!subtotal)
        m_nLastLineAmount += change;
    m_nReceiptTotal += change;
    const CString text = CStringEx::AllTrim(description);
    if (text.IsEmpty())
        return TRUE;
    // The text is a second command, sent after the discount is booked and the totals are changed.
    // FALSE from here concerns the text only, so repeating the whole call would apply the discount
    // twice.
    return WriteRead("q" + Text(text, 32));
}

BOOL CStarSP300::DiscountAmount(double value, const CString& d, int kind, int sign, int subtotal)
{
    return DiscountPercentage(value, d, kind, sign, subtotal);
}

double CStarSP300::GetRestReceipt()
{
    // The result decides, not m_dAmountDue, which keeps its old value when the query fails.
    return WriteRead(QByteArray("1")) ? m_dAmountDue : m_nReceiptTotal / 100.0;
}

long CStarSP300::GetParNBR()
{
    WriteRead(QByteArray("6"));
    return static_cast<long>(m_nReceiptNumber);
}

BOOL CStarSP300::CloseSale(int paymentType, double paid, const CString& text)
{
    const double due = GetRestReceipt();
    QByteArray command("o");
    // A paid amount of 0, or one below the amount due, is sent as the exact amount due.
    command += Le32(Hundredths(std::max(paid, due)));
    command += static_cast<char>(paymentType);
    if (paymentType == 11)
        command += Text(CStringEx::AllTrim(text), 25);
    return WriteRead(command);
}

BOOL CStarSP300::ReportXZ(int z)
{
    // The length is given explicitly, as in the other commands written as raw bytes, so the array
    // does not depend on a terminator.
    return WriteRead(QByteArray(z ? "\x99\x01" : "\x90\x01", 2));
}

BOOL CStarSP300::ReportOfCash()
{
    return WriteRead(QByteArray("\x91\x01", 2));
}

BOOL CStarSP300::TransOfCash(double first, double second)
{
    const LONG a = Hundredths(first);
    const LONG b = Hundredths(second);
    // Two amounts that round to zero count as done and nothing is sent. With 1.50 and 0 the
    // command is 80 01, then 96 00 00 00 and four zero bytes.
    if (a == 0 && b == 0)
        return TRUE;
    return WriteRead(QByteArray("\x80\x01", 2) + Le32(a) + Le32(b));
}

BOOL CStarSP300::SetComments(const CString& first, const CString& second, const CString& third)
{
    const CString a = CStringEx::AllTrim(first);
    const CString b = CStringEx::AllTrim(second);
    const CString c = CStringEx::AllTrim(third);
    if (a.IsEmpty() && b.IsEmpty() && c.IsEmpty())
        return TRUE;
    // One filled line is enough to send all three, as the fields have fixed places: 1 + 3 * 40 =
    // 121 bytes.
    return WriteRead("8" + Text(a, 40) + Text(b, 40) + Text(c, 40));
}
