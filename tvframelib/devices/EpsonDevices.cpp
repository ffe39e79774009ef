// The Epson-family devices (see EpsonDevices.h).
#include "tvframelib/devices/EpsonDevices.h"

#include "platform/mfc/StdioFile.h"
#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tvframelib/core/StringEx.h"

#include <cstdlib>

namespace {

// Turns sales, discounts, reports and payments into slash-separated text commands for four related
// registers. A sale or discount is first reduced to ready-made field strings by the shared
// helpers; each class then joins them in its own order, sends them through WriteRead and applies
// its own way of waiting. CHitec458G also replaces the byte-level exchange with one that checks
// and repeats. CNCRRealPos further reads answer fields, which it takes straight after the command
// that fetched them, and copies the device's flash records into text files.
enum class Letters { ToLatin, ToGreek };

// The picture pads the number to a fixed width, so the result is trimmed to keep blanks out of the
// command field.
QByteArray Pictured(double value, const CString& picture)
{
    return ToAnsi(CStringEx::AllTrim(CStringEx::Transform(value, picture, 1, 1)));
}

// A description cut to `width`, trimmed, one blank when empty, converted and with '/' (the
// field separator) replaced by '-'; in the OEM code page when `oem` is set.
QByteArray Description(CEpson& ecr, const CString& text, int width, Letters letters, bool oem)
{
    CString d = CStringEx::AllTrim(CStringEx::PadL(text, width));
    if (d.IsEmpty())
        d = CString(" ");
    else
        d = letters == Letters::ToLatin ? ecr.ConvertGr2En(d) : ecr.ConvertEn2Gr(d);
    // Done after the letter conversion, so a '/' in the converted text is caught too. One left in
    // would open a new field and shift all that follow: "A/C" goes out as "A-C".
    d.Replace(u'/', u'-');
    const QByteArray bytes = ToAnsi(d);
    return oem ? CharToOem(bytes) : bytes;
}

// The fields of a sale line as bytes ready to be joined; nothing after MakeSaleLine formats or
// escapes them again.
struct SaleLine {
    QByteArray code, description, quantity, price, department, discount;
};

SaleLine MakeSaleLine(CEpson& ecr, double quantity, double price, const CString& description, int department,
                      double discount, int width, Letters letters, bool oem)
{
    SaleLine line;
    // The sign travels in the code, not in the number: -2 gives "R" with quantity 2, while 2 and
    // also 0 give "S".
    line.code = quantity < 0 ? "R" : "S";
    line.quantity = Pictured(quantity < 0 ? -quantity : quantity, ecr.m_strQtyPicture);
    line.price = Pictured(price, ecr.m_strAmountPicture);
    line.discount = Pictured(discount, ecr.m_strPercentPicture);
    line.department = QByteArray::number(department);
    line.description = Description(ecr, description, width, letters, oem);
    return line;
}

// Joins the layout common to three of the devices. Code S, description TEA, quantity 2, price
// 1.50, department 1 and discount 0 give "3/S/TEA//2/1.50/1/0/"; the empty field after the
// description must stay, as the device counts separators.
QByteArray StandardSale(const SaleLine& l)
{
    return "3/" + l.code + '/' + l.description + "//" + l.quantity + '/' + l.price + '/' + l.department + '/' +
           l.discount + '/';
}

// The fields of a discount line as bytes; the callers differ in the order in which they join them
// and in which ones they use.
struct DiscountLine {
    QByteArray value, description, type, extra, amount;
};

DiscountLine MakeDiscountLine(CEpson& ecr, double value, const CString& description, int amount, int type,
                              int extra, int width)
{
    DiscountLine line;
    // Formatted with the amount picture whether the value is a percentage or a sum.
    line.value = Pictured(value, ecr.m_strAmountPicture);
    line.description = Description(ecr, description, width, Letters::ToGreek, false);
    // A type outside 0 to 3 falls back to 0: 3 stays "3", 5 and -1 become "0".
    line.type = QByteArray::number(type < 0 || type > 3 ? 0 : type);
    line.extra = extra ? "1" : "0";
    line.amount = amount ? "1" : "0";
    return line;
}

QByteArray ReportArgument(int z) { return z ? "7" : "1"; }

} // namespace

// ---- CEpsonDM60 ------------------------------------------------------------------------------

BOOL CEpsonDM60::SaleToDepart(double quantity, double price, const CString& description, int department,
                              double discount)
{
    const SaleLine l = MakeSaleLine(*this, quantity, price, description, department, discount, 20, Letters::ToLatin, false);
    return WriteRead(StandardSale(l));
}

BOOL CEpsonDM60::SaleToEcr(double q, double p, const CString& d, int dept, double disc, int plu)
{
    // Asked before the line is sent, because afterwards the first line of a receipt could no
    // longer be told from a later one.
    const BOOL wasOpen = IsSaleOpened(TRUE);
    const BOOL ok = plu ? SaleToPLU(q, p, d, dept, disc) : SaleToDepart(q, p, d, dept, disc);
    // Only a line that found no open receipt is followed by this longer pause, twice the timeout,
    // and it is made whether or not the line succeeded.
    if (!wasOpen)
        ::Sleep(static_cast<DWORD>(2 * m_nTimeout));
    return ok;
}

BOOL CEpsonDM60::DiscountPercentage(double value, const CString& description, int amount, int type, int extra)
{
    // A zero discount counts as done and sends nothing, so callers may pass it without a test of
    // their own.
    if (value == 0)
        return TRUE;
    const DiscountLine l = MakeDiscountLine(*this, value, description, amount, type, extra, 16);
    return WriteRead("4/" + l.value + '/' + l.description + "//" + l.type + '/' + l.extra + '/' + l.amount + '/');
}

BOOL CEpsonDM60::ReportXZ(int z)
{
    // Without an open day nothing is sent, and the caller gets FALSE at once, without the pauses
    // below.
    if (!IsDateOpened(TRUE))
        return FALSE;
    const QByteArray command = "x/" + ReportArgument(z) + "//";
    ::Sleep(static_cast<DWORD>(m_nTimeout));
    const BOOL ok = WriteRead(command);
    ::Sleep(static_cast<DWORD>(m_nTimeout));
    // The wait runs even after a refused command, so the device has a chance to become idle before
    // the next one; success needs both results.
    const BOOL idle = WaitNotBusy(static_cast<DWORD>(m_nTimeout));
    return ok && idle;
}

// ---- CEpsonFiscal210 -------------------------------------------------------------------------

BOOL CEpsonFiscal210::SaleToDepart(double quantity, double price, const CString& description, int department,
                                   double discount)
{
    const SaleLine l = MakeSaleLine(*this, quantity, price, description, department, discount, 20, Letters::ToGreek, true);
    return WriteRead(StandardSale(l));
}

BOOL CEpsonFiscal210::SaleToEcr(double q, double p, const CString& d, int dept, double disc, int plu)
{
    const BOOL ok = plu ? SaleToPLU(q, p, d, dept, disc) : SaleToDepart(q, p, d, dept, disc);
    // Kept apart from the return expression so that the wait also happens when the line was
    // refused.
    const BOOL idle = WaitNotBusy(static_cast<DWORD>(m_nTimeout));
    return ok && idle;
}

BOOL CEpsonFiscal210::DiscountPercentage(double value, const CString& description, int amount, int type, int extra)
{
    if (value == 0)
        return TRUE;
    const DiscountLine l = MakeDiscountLine(*this, value, description, amount, type, extra, 16);
    return WriteRead("4/" + l.value + '/' + l.description + "//" + l.type + '/' + l.extra + '/' + l.amount + '/');
}

BOOL CEpsonFiscal210::ReportXZ(int z)
{
    // Unlike the CEpsonDM60 form, the command ends in a single separator: "x/7/" for Z and "x/1/"
    // for X.
    return WriteRead("x/" + ReportArgument(z) + '/');
}

// ---- CHitec458G ------------------------------------------------------------------------------

namespace {
constexpr BYTE STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15;
constexpr DWORD HitecPollPause = 50;     // between busy polls after a line
constexpr DWORD HitecReportPause = 2000; // between busy polls after a report
} // namespace

// Starts with the long report command; set m_nReportLayout before calling ReportXZ to choose the
// short one.
CHitec458G::CHitec458G() : m_nReportLayout(0) {}

// Sends the frame once, then sorts the incoming bytes in a loop until a verified answer, a fourth
// NAK or silence ends it. Control bytes steer the loop and are not stored, so the reply holds only
// the text between STX and ETX. Every way out after the frame is sent first calls Set0Timeout on
// the port.
BOOL CHitec458G::WriteRead(BYTE* buffer, DWORD length)
{
    if (!SetEnquireState(TRUE))
        return FALSE;
    const QByteArray frame = Frame(buffer, length);
    // Leftover bytes of an earlier exchange must go before the frame is sent, or they would be
    // read as the start of this answer.
    tv::devices::DiscardInput(m_Port, 256);
    tv::devices::WriteBytes(m_Port, frame);
    m_strAnswer.Empty();
    CDeviceReply reply(m_Port, m_Deadlines.dwReply, 256);
    int resends = 0;
    BYTE byte = 0;
    for (;;) {
        if (!reply.Next(byte)) {
            m_Port.Set0Timeout();
            return FALSE;
        }
        if (byte == STX)
            continue;
        // An ACK is not yet the answer: it is acknowledged in turn, whatever was collected is
        // dropped, and the loop goes on waiting.
        if (byte == ACK) {
            tv::devices::WriteByte(m_Port, ACK);
            reply.Forget();
            continue;
        }
        if (byte == NAK) {
            // Three NAKs each cause a repeat and the fourth gives up, so the frame goes out at
            // most four times in all.
            if (++resends > 3) {
                m_Port.Set0Timeout();
                return FALSE;
            }
            tv::devices::WriteBytes(m_Port, frame);
            reply.Forget();
            continue;
        }
        if (byte != ETX) {
            reply.Store(byte);
            continue;
        }
        const QByteArray& got = reply.Bytes();
        const int n = static_cast<int>(got.size());
        // The last two stored bytes are the checksum as decimal digits: '4' and '7' give 47. The
        // length test comes first because the indexes need two bytes, and the casts keep isdigit
        // away from negative values.
        const bool digits = n >= 2 && std::isdigit(static_cast<unsigned char>(got[n - 2])) &&
                            std::isdigit(static_cast<unsigned char>(got[n - 1]));
        const BYTE sum = digits ? static_cast<BYTE>((got[n - 2] - '0') * 10 + (got[n - 1] - '0')) : 0;
        // An answer that outgrew its buffer is treated like a bad checksum. The sum covers the
        // bytes before its own two digits.
        if (!digits || reply.Overflowed() ||
            !VerifyCheckSum(reinterpret_cast<const BYTE*>(got.constData()), static_cast<DWORD>(n - 2), sum)) {
            // These requests for a repetition are not counted; a device that never sends a good
            // answer is given up when reply.Next fails.
            tv::devices::WriteByte(m_Port, NAK);
            reply.Forget();
            continue;
        }
        tv::devices::WriteByte(m_Port, ACK);
        break;
    }
    m_Port.Set0Timeout();
    // Stored positions (1-based): 1-2 error, 4-5 device, 7-8 fiscal, 10..n-3 data.
    m_bGarbled = FALSE;
    // With 20 stored bytes the data ends at position 17, ahead of the checksum at 19 and 20.
    if (!TakeAnswer(reply.Bytes(), 0, 9, reply.Count() - 3))
        return FALSE;
    return m_nError == 0;
}

BOOL CHitec458G::SaleToDepart(double quantity, double price, const CString& description, int department,
                              double discount)
{
    const SaleLine l = MakeSaleLine(*this, quantity, price, description, department, discount, 20, Letters::ToGreek, false);
    return WriteRead(StandardSale(l));
}

BOOL CHitec458G::SaleToEcr(double q, double p, const CString& d, int dept, double disc, int plu)
{
    const BOOL ok = plu ? SaleToPLU(q, p, d, dept, disc) : SaleToDepart(q, p, d, dept, disc);
    // A refused line returns at once; the device is polled only after an accepted one.
    return ok && WaitNotBusy(HitecPollPause);
}

BOOL CHitec458G::DiscountPercentage(double value, const CString& description, int amount, int type, int extra)
{
    if (value == 0)
        return TRUE;
    const DiscountLine l = MakeDiscountLine(*this, value, description, amount, type, extra, 16);
    // The empty field stands before the description here, not after it as in the other two devices
    // using command 4 with these fields.
    const BOOL ok =
        WriteRead("4/" + l.value + "//" + l.description + '/' + l.type + '/' + l.extra + '/' + l.amount + '/');
    return ok && WaitNotBusy(HitecPollPause);
}

BOOL CHitec458G::ReportXZ(int z)
{
    // A Z report is "x/7///" in the long layout and "x/7/" in the short one.
    const QByteArray command = "x/" + ReportArgument(z) + (m_nReportLayout == 0 ? "///" : "/");
    const BOOL ok = WriteRead(command);
    return ok && WaitNotBusy(HitecReportPause);
}

// ---- CNCRRealPos -----------------------------------------------------------------------------

BOOL CNCRRealPos::Initial(int port, int timeout)
{
    if (!OpenPort(port, timeout, 115200))
        return FALSE;
    // The current settings are read first and written back with only the DTR field changed, so the
    // speed set by OpenPort is kept.
    DCB dcb;
    m_Port.GetState(dcb);
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    m_Port.SetState(dcb);
    return TRUE;
}

CString CNCRRealPos::GetID()
{
    ::Sleep(static_cast<DWORD>(m_nTimeout));
    // The field count guards Field(1) against an answer that succeeded but carries no data.
    if (!WriteRead(CString("a/")) || FieldCount() < 1)
        return CString();
    return Field(1);
}

BOOL CNCRRealPos::SaleToDepart(double quantity, double price, const CString& description, int department,
                               double discount)
{
    const SaleLine l = MakeSaleLine(*this, quantity, price, description, department, discount, 35, Letters::ToLatin, false);
    // The department appears twice and the empty fields sit elsewhere than in StandardSale: the
    // same sample sale gives "3/S//TEA///2/1.50/1/0/1/".
    return WriteRead("3/" + l.code + "//" + l.description + "///" + l.quantity + '/' + l.price + '/' + l.department +
                     '/' + l.discount + '/' + l.department + '/');
}

BOOL CNCRRealPos::SaleToEcr(double q, double p, const CString& d, int dept, double disc, int plu)
{
    IsSaleOpened(TRUE);
    const BOOL ok = plu ? SaleToPLU(q, p, d, dept, disc) : SaleToDepart(q, p, d, dept, disc);
    return ok && WaitNotBusy(static_cast<DWORD>(m_nTimeout));
}

BOOL CNCRRealPos::DiscountPercentage(double value, const CString& description, int amount, int type, int extra)
{
    if (value == 0)
        return TRUE;
    const DiscountLine l = MakeDiscountLine(*this, value, description, amount, type, extra, 35);
    // With extra set the command starts "4/2/1/" whatever the type; otherwise type 3 gives
    // "4/1/3/".
    const QByteArray kind = extra ? "2" : "1";
    const QByteArray t = extra ? QByteArray("1") : QByteArray::number(type);
    const BOOL ok = WriteRead("4/" + kind + '/' + t + '/' + l.description + "//" + l.value + "/0/0/0/0/0/");
    return ok && WaitNotBusy(static_cast<DWORD>(m_nTimeout));
}

BOOL CNCRRealPos::ReportXZ(int z)
{
    // The digits differ from ReportArgument: "0" asks for Z and "1" for X.
    const BOOL ok = WriteRead("x/" + QByteArray(z ? "0" : "1") + '/');
    // Saved before the wait, whose polling may overwrite m_nError.
    const BYTE error = m_nError;
    const DWORD pause = static_cast<DWORD>(m_nTimeout);
    if (!WaitNotBusy(pause))
        return FALSE;
    // Only a Z report refused with error 0x51 goes on to the second attempt; an X report, a
    // success or any other error returns the first result.
    if (ok || !z || error != 0x51)
        return ok;
    // The day's Z report must wait for the device's date: ask for it, then close the day.
    SYSTEMTIME now;
    GetDateTime(now);
    if (!WaitNotBusy(pause))
        return FALSE;
    const BOOL closed = WriteRead(QByteArray("x/2/"));
    // The wait stands first so that it is made even when the closing command was refused.
    return WaitNotBusy(pause) && closed;
}

BOOL CNCRRealPos::CloseSale(int paymentKind, double amount)
{
    ::Sleep(static_cast<DWORD>(m_nTimeout));
    // When the query fails or gives too few fields, the caller's amount is used as it is.
    if (WriteRead(CString("9/")) && FieldCount() >= 7) {
        const double total = std::atof(ToAnsi(Field(7)).constData());
        // With a total of 7.20, an amount of 5 is raised to 7.20 while 10 stays 10, which leaves
        // room for change.
        if (total > amount)
            amount = total;
    }
    // Kind 2 is named as card, 3 as credit and any other as cash; the number itself is still sent
    // as given.
    const char* name = paymentKind == 2 ? "ΚΑΡΤΑ" : paymentKind == 3 ? "ΠΙΣΤΩΣΗ" : "ΜΕΤΡΗΤΑ";
    const QByteArray kind = ToAnsi(CStringEx::StrZero(paymentKind, 1, 0));
    if (!WriteRead("5/" + kind + '/' + ToAnsi(CString(name)) + "//" + Amount(amount) + '/'))
        return FALSE;
    if (!WaitNotBusy(static_cast<DWORD>(m_nTimeout)))
        return FALSE;
    // Sent only after the payment was accepted and the device is idle again; an earlier failure
    // returns without it.
    return WriteRead(QByteArray("O/1/"));
}

BOOL CNCRRealPos::GetFileName(CString& name)
{
    ::Sleep(static_cast<DWORD>(m_nTimeout));
    if (!WriteRead(CString("A/")))
        return FALSE;
    // TRUE does not promise a name: with fewer than two fields the caller's string is left
    // untouched.
    if (FieldCount() >= 2)
        name = Field(2);
    return TRUE;
}

BOOL CNCRRealPos::GetDataOfFlash(int& status, CString& data)
{
    // Both outputs are reset first, so a failed or short answer cannot pass off the previous
    // record as a new one.
    status = -1;
    data.Empty();
    ::Sleep(static_cast<DWORD>(m_nTimeout));
    if (!WriteRead(CString("Q/")))
        return FALSE;
    const int count = FieldCount();
    if (count >= 1)
        status = std::atoi(ToAnsi(Field(1)).constData());
    if (count >= 2)
        data = Field(2);
    return TRUE;
}

// Asks the device for its date, identity and file name, prepares the folders, then copies record
// after record until the device marks the last. Each query is settled before the next, and both
// files are open before the first record is fetched, so a path that cannot be written costs no
// records.
BOOL CNCRRealPos::ReadFlash(const CString& baseFolder)
{
    SYSTEMTIME date;
    GetDateTime(date);
    const DWORD pause = static_cast<DWORD>(m_nTimeout);
    if (!WaitNotBusy(pause))
        return FALSE;
    CString identity = GetID();
    if (!WaitNotBusy(pause))
        return FALSE;
    // The identity and the file name come from the device: only a bare name of safe
    // characters names a folder or a file, anything else gives way to a name of our own.
    if (!tv::IsSafeFileName(identity.qt()))
        identity = CString("NCR7109");

    CString folder;
    // A base that already ends in a backslash gets no second one.
    if (baseFolder.Right(1) == CString("\\"))
        folder.Format(CString("%s%s"), baseFolder, identity);
    else
        folder.Format(CString("%s\\%s"), baseFolder, identity);
    ::CreateDirectory(folder, nullptr);
    // CreateDirectory makes one level at a time, so identity, year and month are created in that
    // order, and the base folder must already exist. An existing folder is no obstacle; a folder
    // that could not be made shows up when the files are opened.
    CString year;
    year.Format(CString("%s\\%04d"), folder, static_cast<int>(date.wYear));
    ::CreateDirectory(year, nullptr);
    CString month;
    month.Format(CString("%s\\%02d"), year, static_cast<int>(date.wMonth));
    ::CreateDirectory(month, nullptr);

    CString name;
    if (!GetFileName(name))
        return FALSE;
    if (!name.IsEmpty() && !tv::IsSafeFileName(name.qt()))
        name.Format(CString("%04d%02d%02d"), static_cast<int>(date.wYear), static_cast<int>(date.wMonth),
                    static_cast<int>(date.wDay));
    CString nameA, nameB;
    nameA.Format(CString("%s\\%s_a.txt"), month, name);
    nameB.Format(CString("%s\\%s_b.txt"), month, name);
    CStdioFile fileA, fileB;
    // modeCreate empties an existing file, so reading the same name again in the same month
    // replaces the earlier copy.
    const UINT mode = CFile::modeCreate | CFile::modeWrite | CFile::typeText;
    if (!fileA.Open(nameA, mode))
        return FALSE;
    if (!fileB.Open(nameB, mode)) {
        fileA.Close();
        return FALSE;
    }
    int status = -1;
    CString data;
    BOOL ok = FALSE;
    // Status 0 adds a line to the first file and reads on; status 3 puts the final line in the
    // second and stops with ok TRUE. Other statuses write nothing and the reading continues. A
    // failed exchange ends the loop with ok FALSE, leaving in the files what was read so far.
    while ((ok = GetDataOfFlash(status, data))) {
        if (status == 0)
            fileA.WriteString(data + CString("\n"));
        else if (status == 3) {
            fileB.WriteString(data + CString("\n"));
            break;
        }
    }
    fileA.Close();
    fileB.Close();
    return ok;
}
