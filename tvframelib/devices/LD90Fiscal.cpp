// The LD90 fiscal printer: transport, status and the receipt commands (see LD90Fiscal.h).
#include "tvframelib/devices/LD90Fiscal.h"

#include "platform/mfc/StdioFile.h"
#include "platform/win32/CodePage.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/core/TVMath.h"

#include <cmath>

using namespace tv::devices;

namespace {

constexpr char ESC = 0x1B;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char LF = 0x0A;
// The longest reply: a counted reply of the largest count.
constexpr int ReplyCapacity = 0xFFFF + 4;

const QByteArray kOpen("\x1B\xB0", 2);
const QByteArray kClose("\x1B\xB3", 2);
const QByteArray kAmount("\x1B\xB1", 2);
const QByteArray kTax("\x1B\xB2", 2);

// The reply is complete (see LD90Fiscal.h, 2).
bool Complete(const QByteArray& r)
{
    if (r.isEmpty())
        return false;
    if (r[0] == ACK || r[0] == NAK)
        return true;
    // Tested before the closing pair, because a counted payload may itself contain ESC B3h. The
    // count bytes are read only once four bytes are there, and are cast to BYTE because a signed
    // char of 80h or more would spoil the sum: 00h 20h means 32, complete at 36 bytes.
    if (r[0] == ESC && r.size() >= 2 && r[1] == 'r') {
        if (r.size() < 4)
            return false;
        const int count = (static_cast<BYTE>(r[2]) << 8) | static_cast<BYTE>(r[3]);
        return r.size() >= count + 4;
    }
    return r.size() > 4 && r.endsWith(kClose);
}

// Returns -1 when the field is no number, which includes a field past the end of the reply.
// Callers test for a negative result before they store anything.
int Digits(const QByteArray& r, int from, int count)
{
    bool ok = false;
    const int v = r.mid(from, count).toInt(&ok);
    return ok ? v : -1;
}

} // namespace

CLD90Fiscal::CLD90Fiscal()
    : m_strQtyPicture("@N9999999.99999"), m_strPricePicture("@N9999999.9999"), m_strAmountPicture("@N999999999.99"),
      m_strSTX(QString(QChar(0x02))), m_strETX(QString(QChar(0x03))),
      m_pJournal(std::make_unique<std::array<BYTE, kJournalCapacity>>())
{
    m_pJournal->fill(0);
}

// Defined here and not in the header, where CStdioFile is only declared: deleting through the
// unique_ptr needs the complete type.
CLD90Fiscal::~CLD90Fiscal() = default;

BOOL CLD90Fiscal::Initial(int port, int timeout)
{
    if (!CRetailEcr::Initial(port, timeout))
        return FALSE;
    // The settings made by the base are read back first, so that just the DTR field differs when
    // they are written again.
    DCB dcb {};
    m_Port.GetState(dcb);
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    m_Port.SetState(dcb);
    return m_Port.IsOpen();
}

// ---- transport ------------------------------------------------------------------------------------

BOOL CLD90Fiscal::SendData(const QByteArray& frame)
{
    // Leftover bytes are dropped before writing; a late ACK would otherwise be taken as the answer
    // to the new frame.
    DiscardInput(m_Port, 512);
    m_Port.Set0WriteTimeout();
    return WriteBytes(m_Port, frame);
}

// TRUE means that a complete reply arrived, not that the printer agreed: a NAK also gives TRUE,
// and callers must ask Acked or Naked. After a FALSE m_Reply is empty, so both of those are FALSE
// too.
BOOL CLD90Fiscal::ReadReply(BOOL enquireOnNak)
{
    m_Reply.clear();
    CDeviceReply reply(m_Port, m_Deadlines.dwReply, ReplyCapacity);
    BYTE byte = 0;
    while (!Complete(reply.Bytes())) {
        // Stops at the reply deadline or when the capacity is used up; the test after the loop
        // then separates a whole reply from a partial one.
        if (!reply.Next(byte) || !reply.Store(byte))
            break;
    }
    m_Port.Set0Timeout();
    if (!Complete(reply.Bytes())) {
        // Half a reply is no reply: nothing of it is judged.
        return FALSE;
    }
    m_Reply = reply.Bytes();
    if (m_Reply[0] == NAK && enquireOnNak) {
        // The enquiry reads its own reply into m_Reply. The NAK is put back afterwards, or Naked
        // would miss the refusal of the original command.
        const QByteArray refused = m_Reply;
        GetDeviceError();
        m_Reply = refused;
    }
    return TRUE;
}

BOOL CLD90Fiscal::GetData()
{
    return ReadReply(TRUE);
}

void CLD90Fiscal::GetDeviceError()
{
    // Reads with FALSE so that a NAK to the enquiry cannot lead back here without end.
    if (SendData(QByteArray("\x1B+\x09", 3)))
        ReadReply(FALSE);
}

BOOL CLD90Fiscal::Command(const QByteArray& body)
{
    if (!SendData(kOpen + body + kClose)) {
        // Callers judge m_Reply after a command, so the reply to the previous one must not survive
        // a failed write.
        m_Reply.clear();
        return FALSE;
    }
    return GetData();
}

BOOL CLD90Fiscal::Acked() const
{
    return !m_Reply.isEmpty() && m_Reply[0] == ACK;
}

BOOL CLD90Fiscal::Naked() const
{
    return !m_Reply.isEmpty() && m_Reply[0] == NAK;
}

QByteArray CLD90Fiscal::Number(double value, const CString& picture) const
{
    return ToAnsi(CStringEx::AllTrim(CStringEx::Transform(value, picture, 1, 1)));
}

QByteArray CLD90Fiscal::Oem(const CString& text)
{
    return CharToOem(ToAnsi(text));
}

// Departments 1 to 5 become the letters A to E, so 3 gives "C"; any other number is sent as
// digits, so 6 gives "6".
QByteArray CLD90Fiscal::TaxCode(int department) const
{
    if (department >= 1 && department <= 5)
        return QByteArray(1, static_cast<char>('A' + department - 1));
    return QByteArray::number(department);
}

// ---- status ---------------------------------------------------------------------------------------

BOOL CLD90Fiscal::GetPrinterStatus()
{
    // The length test makes the fixed positions below readable, and both numbers are parsed before
    // any member is set. A bad reply thus changes no state, and no half-updated state can arise.
    if (!SendData(QByteArray("\x1B+\x0A", 3)) || !GetData() || m_Reply.size() < 78)
        return FALSE;
    const int receipt = Digits(m_Reply, 18, 6);
    const int day = Digits(m_Reply, 30, 4);
    if (receipt < 0 || day < 0)
        return FALSE;
    const BYTE flags = static_cast<BYTE>(m_Reply[4]);
    m_bDayOpen = (flags & 0x04) ? TRUE : FALSE;
    m_bReceiptOpen = (flags & 0x08) ? TRUE : FALSE;
    m_bBusy = (flags & 0x20) ? TRUE : FALSE;
    m_nReceiptNumber = receipt;
    m_nFiscalDay = day;
    // This replaces m_Reply with the reply to the error enquiry, so the status bytes are gone when
    // the method returns.
    GetDeviceError();
    return TRUE;
}

BOOL CLD90Fiscal::IsDeviceBusy(int refresh)
{
    // When the enquiry fails, the flag of the last good status is returned. A printer that was
    // busy and then stops answering therefore counts as busy until the wait reaches its deadline.
    if (refresh)
        GetPrinterStatus();
    return m_bBusy;
}

BOOL CLD90Fiscal::IsSaleOpened(int refresh)
{
    if (refresh)
        GetPrinterStatus();
    return m_bReceiptOpen;
}

long CLD90Fiscal::GetParNBR()
{
    GetPrinterStatus();
    return m_nReceiptNumber;
}

void CLD90Fiscal::WaitWhileBusy()
{
    // The namespace is spelled out because this method hides the free function of the same name.
    // The pause is at least 1 ms even if the time-out is 0 or negative.
    tv::devices::WaitWhileBusy([this] { return IsDeviceBusy(1); }, static_cast<DWORD>(std::max(m_nTimeout, 1)),
                               m_Deadlines.dwBusy);
}

BOOL CLD90Fiscal::GetHeaderLines()
{
    // The high count byte must be 0, so the low byte alone is the whole count, at most 255. The
    // lines are collected in a local list, and the old ones stay if the reply is rejected.
    if (!Command("Ln") || m_Reply.size() < 6 || m_Reply[0] != ESC || m_Reply[1] != 'r' || m_Reply[2] != 0)
        return FALSE;
    const int count = static_cast<BYTE>(m_Reply[3]);
    if (m_Reply.size() < count + 4)
        return FALSE;
    QStringList lines;
    for (const QByteArray& line : m_Reply.mid(4, count).split(LF)) {
        if (!line.isEmpty())
            lines << FromAnsi(OemToChar(line)).qt();
    }
    m_HeaderLines = lines;
    return TRUE;
}

BOOL CLD90Fiscal::GetDateTime(SYSTEMTIME& time)
{
    CGRDate date;
    // The time is preset here and TRUE is returned in every case: a missing or malformed reply
    // leaves this preset value, and the caller is not told which clock it got.
    time = date.GetCurDateTime(1);
    time.wMilliseconds = 0;
    // The length 4 is given because the expected prefix contains a zero byte. Its count 20h plus
    // the four leading bytes makes the 36 bytes asked for.
    if (!Command("LG") || m_Reply.size() < 36 || !m_Reply.startsWith(QByteArray("\x1Br\x00\x20", 4)) ||
        static_cast<BYTE>(m_Reply[17]) != 0x80)
        return TRUE;
    const int hour = Digits(m_Reply, 4, 2);
    const int minute = Digits(m_Reply, 6, 2);
    const int day = Digits(m_Reply, 8, 2);
    const int month = Digits(m_Reply, 10, 2);
    const int year = Digits(m_Reply, 12, 2);
    if (hour < 0 || minute < 0 || day < 1 || month < 1 || month > 12 || year < 0)
        return TRUE;
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wDay = static_cast<WORD>(day);
    time.wMonth = static_cast<WORD>(month);
    time.wYear = static_cast<WORD>(2000 + year);
    // SYSTEMTIME counts the days of the week from Sunday as 0, hence the minus 1.
    time.wDayOfWeek = static_cast<WORD>(CGRDate::DayOfWeek(time.wYear, time.wMonth, time.wDay) - 1);
    return TRUE;
}

CString CLD90Fiscal::GetID()
{
    if (!Command("LP") || m_Reply.size() < 4 || m_Reply[0] != ESC || m_Reply[1] != 'r')
        return CString();
    // Only the payload's first line is used, up to the LF; without an LF the whole payload is.
    QByteArray payload = m_Reply.mid(4);
    const qsizetype end = payload.indexOf(LF);
    if (end >= 0)
        payload.truncate(end);
    return CString(FromAnsi(OemToChar(payload)).qt().remove(u' '));
}

// ---- day and receipt --------------------------------------------------------------------------------

BOOL CLD90Fiscal::OpenFiscalDay()
{
    // FALSE also means that the day was open already, so callers look at m_bDayOpen afterwards and
    // not at the result. The status is asked because the printer's day may be open while the
    // driver's flag is still FALSE.
    if (m_bDayOpen)
        return FALSE;
    GetPrinterStatus();
    if (m_bDayOpen)
        return FALSE;
    // The header lines read from the printer are sent back as the fields of the "A" command. If
    // they cannot be read, the lines held from before are used.
    GetHeaderLines();
    QByteArray body("A");
    for (const QString& line : m_HeaderLines)
        body += Oem(CString(line)) + LF;
    if (!Command(body) || !Acked())
        return FALSE;
    m_bDayOpen = TRUE;
    return TRUE;
}

BOOL CLD90Fiscal::BeginFiscalReceipt()
{
    if (!m_bDayOpen)
        OpenFiscalDay();
    // Checked after OpenFiscalDay because its status enquiry may also report a receipt that is
    // already open.
    if (!m_bDayOpen || m_bReceiptOpen)
        return FALSE;
    if (!Command("C") || !Acked())
        return FALSE;
    m_bReceiptOpen = TRUE;
    // The total and the refusal mark start afresh only after the ACK, since they belong to the
    // receipt just opened.
    m_dReceiptTotal = 0;
    m_bTotalRefused = FALSE;
    return TRUE;
}

BOOL CLD90Fiscal::EndFiscalReceipt()
{
    if (!m_bReceiptOpen)
        return FALSE;
    // Must be saved before the status enquiry below overwrites it. A normal end is proved by the
    // printer's own counter, for example 41 before and 42 after; a failed enquiry leaves 41 and
    // the result is FALSE.
    const long before = m_nReceiptNumber;
    const QByteArray body = m_bTotalRefused ? QByteArray("T") + kAmount + "c0.00" : QByteArray("E");
    if (!SendData(kOpen + body + kClose))
        return FALSE;
    const BOOL answered = GetData();
    GetPrinterStatus();
    m_bReceiptOpen = FALSE;
    // After a refused total the receipt was ended with a zero total instead of "E", so a reply is
    // enough here and the counter is not consulted.
    if (m_bTotalRefused)
        return answered;
    return m_nReceiptNumber == before + 1;
}

BOOL CLD90Fiscal::SaleToEcr(double quantity, double price, const CString& description, int department,
                            double discount, int plu)
{
    if (!m_bDayOpen)
        OpenFiscalDay();
    if (!m_bDayOpen)
        return FALSE;
    if (!m_bReceiptOpen && !BeginFiscalReceipt())
        return FALSE;
    const BOOL done = plu ? SaleToPLU(quantity, price, description, department, discount)
                          : SaleToDepart(quantity, price, description, department, discount);
    if (done)
        WaitWhileBusy();
    return done;
}

// The printer gets quantity and amount without sign, and the amount part carries the direction. A
// quantity of -2 at 1.50 is sent as 2 with "c-" and 3.00, and the receipt total falls by 3.00.
// Unlike the day and receipt openings, which need an ACK, a line counts as taken on any complete
// reply but a NAK.
BOOL CLD90Fiscal::SaleToDepart(double quantity, double price, const CString& description, int department, double)
{
    const int sign = quantity < 0 ? -1 : 1;
    quantity = std::fabs(quantity);
    CString text = description;
    text.Remove(u'%');
    text = text.Left(40);
    text.TrimRight();
    // An empty text is replaced by one blank so that the field is not empty.
    text = text.IsEmpty() ? CString(" ") : ConvertGr2En(text);
    const double amount = CTVMath::Round(quantity * price, 2, 0);
    const QByteArray departmentText = QByteArray::number(department);

    QByteArray body("Dn");
    body += Oem(text) + LF;
    body += Number(quantity, m_strQtyPicture) + LF;
    body += Number(price, m_strPricePicture) + LF;
    body += QByteArray(" ") + LF;
    body += departmentText + LF + departmentText;
    body += kAmount + (sign < 0 ? QByteArray("c-") : QByteArray("a")) + Number(amount, m_strAmountPicture);
    body += kTax + TaxCode(department);
    // Kept for a discount that follows: DiscountPercentage works on this amount and books to this
    // department.
    m_dLastLineAmount = amount;
    m_nLastDepartment = department;
    // The line counts only once the printer has taken it.
    if (!Command(body) || Naked())
        return FALSE;
    m_dReceiptTotal += sign * amount;
    return TRUE;
}

BOOL CLD90Fiscal::SaleToPLU(double quantity, double price, const CString& description, int department,
                            double discount)
{
    return SaleToDepart(quantity, price, description, department, discount);
}

BOOL CLD90Fiscal::DiscountPercentage(double value, const CString& description, int kind, int, int)
{
    if (value == 0)
        return TRUE;
    // A percentage sends the line amount and the rate, an amount sends only itself. With a last
    // line of 3.00, 10 percent goes out as 'd', 3.00, LF, 10.00 and lowers the total by 0.30.
    const bool percentage = kind == 0;
    const QByteArray valueText = Number(CTVMath::Round(value, 2, 0), m_strAmountPicture);
    const QByteArray lineText = percentage ? Number(m_dLastLineAmount, m_strAmountPicture) : valueText;
    CString text = description.Left(35);
    text.Trim();
    const QByteArray textBytes = text.IsEmpty() ? Oem(CString("ΜΕΙΟΝ ΠΟΣΟ")) : Oem(text);
    const QByteArray departmentText = QByteArray::number(m_nLastDepartment);

    QByteArray body("dn");
    body += textBytes + LF + 'a';
    body += kAmount + (percentage ? 'd' : 'S') + lineText;
    if (percentage)
        body += LF + valueText;
    body += kTax + TaxCode(m_nLastDepartment) + LF + departmentText + LF + departmentText;
    if (!Command(body) || Naked())
        return FALSE;
    m_dReceiptTotal -= percentage ? CTVMath::Round(m_dLastLineAmount * value / 100, 2, 0) : value;
    WaitWhileBusy();
    return TRUE;
}

BOOL CLD90Fiscal::DiscountAmount(double value, const CString& description, int kind, int a, int b)
{
    return DiscountPercentage(value, description, kind, a, b);
}

BOOL CLD90Fiscal::SendTotalReceipt(double value)
{
    return Command(QByteArray("T") + kAmount + 'a' + Number(value, m_strAmountPicture)) && !Naked();
}

BOOL CLD90Fiscal::CloseSale(int paymentType, double paid)
{
    // The paid amount is never sent lower than the total, so a payment given as 0 counts as exact.
    if (m_dReceiptTotal > paid)
        paid = m_dReceiptTotal;
    // The first try reports the paid amount as the total. If it fails, the driver's own total is
    // tried and paid is set to it, which also rules out a change line. If that fails too, the
    // receipt is ended with a zero total.
    if (!SendTotalReceipt(paid)) {
        paid = m_dReceiptTotal;
        if (!SendTotalReceipt(m_dReceiptTotal)) {
            m_bTotalRefused = TRUE;
            return EndFiscalReceipt();
        }
    }
    const char* label = paymentType == 2 ? "ΚΑΡΤΑ" : paymentType == 3 ? "ΠΙΣΤΩΣΗ" : "ΜΕΤΡΗΤΑ";
    // Any type other than 2 and 3 is sent as cash.
    const char digit = paymentType == 2 ? '2' : paymentType == 3 ? '3' : '1';
    const QByteArray payment = QByteArray("R") + Oem(CString(label)) + kAmount + 'a' + Number(paid, m_strAmountPicture) +
                               kTax + digit;
    if (!SendData(kOpen + payment + kClose))
        return FALSE;
    GetData();
    if (Naked())
        return FALSE;
    BOOL result = TRUE;
    // Both sides are rounded because sums of doubles drift: 0.70 and 0.10 add up to
    // 0.7999999999999999, which would ask for change on a payment of 0.80. With 12.50 due and
    // 20.00 paid, the change line carries 7.50.
    if (CTVMath::Round(m_dReceiptTotal, 2, 0) < CTVMath::Round(paid, 2, 0)) {
        const QByteArray change = QByteArray("R") + Oem(CString("ΡΕΣΤΑ")) + kAmount + "c-" +
                                  Number(paid - m_dReceiptTotal, m_strAmountPicture) + kTax + digit;
        if (!SendData(kOpen + change + kClose))
            return result;
        GetData();
        if (Naked())
            return FALSE;
    }
    result = EndFiscalReceipt();
    WaitWhileBusy();
    return result;
}

BOOL CLD90Fiscal::CloseFiscalDay(int flag)
{
    // The printer is asked only when the driver believes the day is closed; the comma expression
    // then yields the refreshed flag.
    const BOOL open = m_bDayOpen ? TRUE : (GetPrinterStatus(), m_bDayOpen);
    if (!open && flag == 0)
        return FALSE;
    // Flag 0 sends "O"; other flags send "B" on an open day and "BR" on a closed one.
    const QByteArray body = flag == 0 ? QByteArray("O") : (open ? QByteArray("B") : QByteArray("BR"));
    if (!Command(body) || !Acked())
        return FALSE;
    // With the flag cleared, the next SaleToEcr goes through OpenFiscalDay, which asks the printer
    // for its state first.
    m_bDayOpen = FALSE;
    return TRUE;
}

BOOL CLD90Fiscal::ReportXZ(int flag)
{
    const BOOL done = CloseFiscalDay(flag);
    // Waits even if the command failed, so the method returns when the printer is free or the busy
    // deadline has passed.
    WaitWhileBusy();
    return done;
}
