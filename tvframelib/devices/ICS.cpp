// The ICS cash registers (see ICS.h).
#include "tvframelib/devices/ICS.h"

#include "platform/win32/CodePage.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/core/TVMath.h"

#include <cmath>
#include <cstdlib>

using namespace tv::devices;

namespace {

// An answer is over only at a CR that comes after EOT; a CR without EOT before it does not end the
// read.
constexpr BYTE EOT = 0x04, CR = 0x0D;
constexpr int MicroAnswerCapacity = 2048;
constexpr int ElegantAnswerCapacity = 256;

// Starts from a copy of the base table and replaces only the listed bytes, so every other byte
// keeps its base mapping.
ByteTable MakeIcsTable(const ByteTable& base)
{
    ByteTable t = base;
    const std::pair<BYTE, BYTE> pairs[] = {{0xC3, 0xC6}, {0xC4, 0xC7}, {0xC8, 0xC8}, {0xCB, 0xC9}, {0xCE, 0xCA},
                                           {0xD0, 0xCB}, {0xD3, 'f'},  {0xD6, 0xCC}, {0xD8, 0xCD}, {0xD9, 0xCE}};
    for (const auto& [from, to] : pairs)
        t[from] = to;
    return t;
}

// Gives a whole number of cents without sign or point: 12.5 becomes "1250". A return or discount
// is therefore told to the register by the minus key, not by the amount, and a zero amount yields
// the plain "0" that Pay compares with.
QByteArray Cents(double value)
{
    return QByteArray::number(std::fabs(CTVMath::Round(value * 100, 0, 0)), 'f', 0);
}

} // namespace

CICSMicro::CICSMicro() : m_bAnswered(FALSE), m_nDescriptionWidth(24), m_nReturnKeys(1) {}

BOOL CICSMicro::Initial(int port, int timeout)
{
    // Set before the first command, so that a receipt number in the answer to "KX792ST" can
    // already be taken by WriteRead.
    m_bNewReceipt = TRUE;
    if (!OpenPort(port, timeout, 9600))
        return FALSE;
    return WriteRead(CString("KX792ST"));
}

CString CICSMicro::ConvertGr2En(const CString& text)
{
    // Built once, on the first call, and shared by all objects of the class.
    static const ByteTable table = MakeIcsTable(Gr2EnTable());
    return MapText(text, table);
}

// storeEnd selects both the capacity and the form of the text: with it CR and EOT are kept, the
// closing pair included, without it neither is stored. The port's time-out is put back by
// Set0Timeout on both ways out.
BOOL CICSMicro::ReadAnswer(BOOL storeEnd, QByteArray& text)
{
    const int capacity = storeEnd ? MicroAnswerCapacity : ElegantAnswerCapacity;
    CDeviceReply reply(m_Port, m_Deadlines.dwReply, capacity);
    BOOL eot = FALSE;
    BYTE byte = 0;
    for (;;) {
        if (!reply.Next(byte)) {
            m_Port.Set0Timeout();
            return FALSE;
        }
        if (byte == CR && eot)
            break;
        if (byte == EOT) {
            eot = TRUE;
            if (storeEnd)
                reply.Store(byte);
            continue;
        }
        if (byte != CR || storeEnd)
            reply.Store(byte);
        // Another byte after EOT cancels it: EOT, 'A', CR does not end the answer, while EOT, CR
        // does.
        if (byte != CR)
            eot = FALSE;
    }
    m_Port.Set0Timeout();
    if (storeEnd)
        reply.Store(CR);
    text = reply.Bytes();
    // Store's result is not looked at in the loop, so an answer that was too long for the capacity
    // is turned down here.
    return !reply.Overflowed();
}

BOOL CICSMicro::WriteRead(BYTE* buffer, DWORD length)
{
    // Input still waiting from an earlier command is dropped before the write, or it would be read
    // as the answer to this one.
    DiscardInput(m_Port, 256);
    QByteArray line(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(length));
    WriteBytes(m_Port, line + static_cast<char>(CR));
    QByteArray answer;
    if (!ReadAnswer(TRUE, answer))
        return FALSE;
    m_bAnswered = TRUE;
    // The number is taken only while no line of the receipt has been confirmed, so later answers
    // cannot change it. The length test covers the two letters and the five characters cut out:
    // "XN00042" and its ending give "00042".
    if (m_bNewReceipt && answer.size() >= 8 && answer.startsWith("XN"))
        m_strNumber = FromAnsi(answer.mid(2, 5));
    return TRUE;
}

BOOL CICSMicro::WriteRead(const QByteArray& command)
{
    // The limit keeps the copy inside the 256-byte buffer. The call below is virtual, so a derived
    // class's own answer handling also serves commands given as text.
    if (command.size() > 255)
        return FALSE;
    BYTE buffer[256] = {};
    memcpy(buffer, command.constData(), static_cast<size_t>(command.size()));
    return WriteRead(buffer, static_cast<DWORD>(command.size()));
}

BOOL CICSMicro::WriteRead(const CString& command)
{
    return WriteRead(ToAnsi(command));
}

BOOL CICSMicro::IsConnected()
{
    // Cleared first because this class's WriteRead only ever sets the flag; a TRUE from an earlier
    // command would otherwise remain.
    m_bAnswered = FALSE;
    return WriteRead(CString("KXCL")) && m_bAnswered;
}

QByteArray CICSMicro::Description(const CString& text, int width)
{
    CString d = CStringEx::AllTrim(CStringEx::PadL(text, width));
    d.MakeUpper();
    return CharToOem(ToAnsi(ConvertGr2En(d)));
}

BOOL CICSMicro::SendNumber(double value, const QByteArray& key, const QByteArray& tail)
{
    CString integerPart, decimalPart;
    SplitNumber(SubZeroDec(CStringEx::Str(value, 13, 3)), integerPart, decimalPart);
    if (decimalPart.IsEmpty())
        return WriteRead("KX" + ToAnsi(integerPart) + key + tail);
    WriteRead("KX" + ToAnsi(integerPart) + ". ");
    return WriteRead("KX" + ToAnsi(decimalPart) + key + tail);
}

BOOL CICSMicro::SaleToDepart(double quantity, double price, const CString& description, int department, double)
{
    // The minus presses must come before quantity and price. A return of 2 pieces at 1.50 in
    // department 3 sends "KX- " m_nReturnKeys times, then the quantity 2 with "* ", then "KX150R3"
    // and the description.
    if (quantity < 0) {
        for (int i = 0; i < m_nReturnKeys; ++i)
            WriteRead(QByteArray("KX- "));
        quantity = -quantity;
    }
    if (quantity != 1)
        SendNumber(quantity, "* ", {});
    // Department 10 is sent as key 0; the others use their own number.
    const QByteArray key = department == 10 ? QByteArray("R0") : "R" + QByteArray::number(department);
    return WriteRead("KX" + Cents(price) + key + Description(description, m_nDescriptionWidth));
}

BOOL CICSMicro::SaleToPLU(double q, double p, const CString& d, int dept, double disc)
{
    return SaleToDepart(q, p, d, dept, disc);
}

BOOL CICSMicro::SaleToEcr(double q, double p, const CString& d, int dept, double disc, int plu)
{
    if (!IsConnected())
        return FALSE;
    const BOOL ok = plu ? SaleToPLU(q, p, d, dept, disc) : SaleToDepart(q, p, d, dept, disc);
    // Cleared only after the sale was answered, so a failed first line still leaves the next one
    // as the opening line.
    if (ok)
        m_bNewReceipt = FALSE;
    return ok;
}

BOOL CICSMicro::DiscountPercentage(double value, const CString& description, int amount, int, int)
{
    if (value == 0)
        return TRUE;
    const QByteArray text = Description(description, m_nDescriptionWidth);
    // The sign is read before fabs removes it. A negative value is a surcharge and goes without
    // the minus key; a discount of 2.50 as an amount sends "KX- " and then 250 with the key "GE".
    const bool surcharge = value < 0;
    if (amount)
        value = CTVMath::Round(value * 100, 0, 0);
    value = std::fabs(value);
    if (!surcharge)
        WriteRead(QByteArray("KX- "));
    return SendNumber(value, amount ? "GE" : "% ", text);
}

BOOL CICSMicro::DiscountAmount(double value, const CString& d, int amount, int type, int extra)
{
    return DiscountPercentage(value, d, amount, type, extra);
}

BOOL CICSMicro::CloseSale(int paymentKind, double amount)
{
    if (!IsConnected())
        return FALSE;
    return Pay(paymentKind, amount);
}

// A zero amount is left out of the command: kind 1 gives "KXT1", while 12.50 gives "KX1250T1".
BOOL CICSMicro::Pay(int paymentKind, double amount)
{
    const QByteArray cents = Cents(amount);
    const QByteArray kind = QByteArray::number(paymentKind);
    const BOOL ok = WriteRead(cents == "0" ? "KXT" + kind : "KX" + cents + 'T' + kind);
    if (ok)
        m_bNewReceipt = TRUE;
    return ok;
}

// Works from the last stored number without asking the register; a text that does not start with a
// number gives 0.
long CICSMicro::GetParNBR()
{
    return std::atol(ToAnsi(m_strNumber).constData());
}

BOOL CICSMicro::ReportXZ(int z)
{
    if (!IsConnected())
        return FALSE;
    return WriteRead("KX" + QByteArray(z ? "021" : "0") + "T1");
}

// ---- CICSElegant -----------------------------------------------------------------------------

CICSElegant::CICSElegant()
{
    // The base constructor has already set 24 and 1. The inherited sale code reads these two
    // fields, so they are all it needs to suit this register.
    m_nDescriptionWidth = 20;
    m_nReturnKeys = 2;
}

BOOL CICSElegant::WriteRead(BYTE* buffer, DWORD length)
{
    DiscardInput(m_Port, 256);
    QByteArray line(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(length));
    WriteBytes(m_Port, line + static_cast<char>(CR));
    QByteArray text;
    m_bAnswered = ReadAnswer(FALSE, text);
    // An empty answer keeps the previous text, but any other answer replaces it, whatever the
    // command was.
    if (m_bAnswered && !text.isEmpty())
        m_strNumber = FromAnsi(text);
    return m_bAnswered;
}

BOOL CICSElegant::SaleToEcr(double q, double p, const CString& d, int dept, double disc, int plu)
{
    if (!IsConnected())
        return FALSE;
    return plu ? SaleToPLU(q, p, d, dept, disc) : SaleToDepart(q, p, d, dept, disc);
}

BOOL CICSElegant::CloseSale(int paymentKind, double amount)
{
    if (!IsConnected())
        return FALSE;
    WriteRead(QByteArray("KXST"));
    return Pay(paymentKind, amount);
}

long CICSElegant::GetParNBR()
{
    // The order matters: the answer to the "KXCL" of IsConnected may also overwrite m_strNumber,
    // so "KXRE" is sent last and its text is the one converted.
    if (!IsConnected() || !WriteRead(QByteArray("KXRE")))
        return 0;
    return std::atol(ToAnsi(m_strNumber).constData());
}
