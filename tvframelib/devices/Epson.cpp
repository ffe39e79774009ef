// CEpson (see Epson.h).
#include "tvframelib/devices/Epson.h"

#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"

#include <cstdlib>

using namespace tv::devices;

namespace {
constexpr BYTE STX = 0x02, ETX = 0x03, ENQ = 0x05, ACK = 0x06, NAK = 0x15;
constexpr int AnswerCapacity = 256;
} // namespace

CEpson::CEpson() : m_nDeviceStatus(0), m_nFiscalStatus(0)
{
    m_strQtyPicture = CString("@N") + CString("99999.999");
    m_strAmountPicture = CString("@N") + CString("99999999.99");
    m_strPercentPicture = CString("@N") + CString("999.99");
}

int CEpson::CheckSumOf(const BYTE* buffer, DWORD length)
{
    unsigned sum = 0;
    for (DWORD i = 0; i < length; ++i)
        sum += buffer[i];
    return static_cast<int>((sum % 256) % 100);
}

void CEpson::CalcCheckSum(BYTE* buffer, DWORD& length)
{
    const int sum = CheckSumOf(buffer, length);
    buffer[length++] = static_cast<BYTE>('0' + sum / 10);
    buffer[length++] = static_cast<BYTE>('0' + sum % 10);
}

BOOL CEpson::VerifyCheckSum(const BYTE* buffer, DWORD length, BYTE value)
{
    return CheckSumOf(buffer, length) == value;
}

QByteArray CEpson::Frame(BYTE* buffer, DWORD& length)
{
    CalcCheckSum(buffer, length);
    QByteArray frame;
    frame.append(static_cast<char>(STX));
    frame.append(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(length));
    frame.append(static_cast<char>(ETX));
    return frame;
}

BOOL CEpson::SetEnquireState(BOOL acknowledge)
{
    DiscardInput(m_Port, 256);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The device has the enquiry pause to answer; a try that draws nothing ends with it.
        WriteByte(m_Port, ENQ);
        CDeviceReply reply(m_Port, m_Deadlines.dwEnquiryPause, 1);
        BYTE byte = 0;
        const BOOL got = reply.Next(byte);
        m_Port.Set0Timeout();
        if (got && byte == ACK) {
            if (acknowledge)
                WriteByte(m_Port, ACK);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CEpson::TakeAnswer(const QByteArray& bytes, int first, int dataFirst, int dataEnd)
{
    const int n = static_cast<int>(bytes.size());
    auto hexAt = [&](int p) { return p + 1 < n ? HexPair(bytes[p], bytes[p + 1]) : -2; };
    const int error = hexAt(first);
    const int device = hexAt(first + 3);
    const int fiscal = hexAt(first + 6);
    if (error == -1 || device == -1 || fiscal == -1 || error == -2) {
        m_bGarbled = TRUE;
        return FALSE;
    }
    m_nError = static_cast<BYTE>(error);
    if (device >= 0)
        m_nDeviceStatus = static_cast<BYTE>(device);
    if (fiscal >= 0)
        m_nFiscalStatus = static_cast<BYTE>(fiscal);
    if (dataEnd > dataFirst)
        m_strAnswer = FromAnsi(bytes.mid(dataFirst, dataEnd - dataFirst));
    return TRUE;
}

BOOL CEpson::ReadData(BYTE)
{
    m_strAnswer.Empty();
    m_bNak = FALSE;
    m_bGarbled = FALSE;
    CDeviceReply reply(m_Port, m_Deadlines.dwReply, AnswerCapacity);
    BOOL stx = FALSE;
    BOOL etx = FALSE;
    BYTE byte = 0;
    while (!(stx && etx)) {
        if (!reply.Next(byte))
            return FALSE;
        reply.Store(byte);
        if (byte == NAK) {
            m_bNak = TRUE;
            return TRUE;
        }
        stx = stx || byte == STX;
        etx = etx || byte == ETX;
    }
    if (reply.Overflowed()) {
        m_bGarbled = TRUE;
        return TRUE;
    }
    // Positions (1-based) of the answer: 3-4 error, 6-7 device, 9-10 fiscal, 12..n-4 data.
    const int n = reply.Count();
    m_nError = 0;
    TakeAnswer(reply.Bytes(), 2, 11, n - 4);
    return TRUE;
}

BOOL CEpson::WriteRead(BYTE* buffer, DWORD length)
{
    DiscardInput(m_Port, 256);
    SetEnquireState(FALSE);
    if (!SetEnquireState(FALSE))
        return FALSE;
    const QByteArray frame = Frame(buffer, length);
    DiscardInput(m_Port, 256);
    for (int attempt = 0; attempt < 3; ++attempt) {
        WriteBytes(m_Port, frame);
        const BOOL complete = ReadData(0);
        m_Port.Set0Timeout();
        if (!complete || m_bNak)
            continue;
        WriteByte(m_Port, ACK);
        return !m_bGarbled && m_nError == 0;
    }
    return FALSE;
}

BOOL CEpson::WriteRead(const QByteArray& command)
{
    if (command.size() > 254)
        return FALSE;
    BYTE buffer[256] = {};
    std::memcpy(buffer, command.constData(), static_cast<size_t>(command.size()));
    return WriteRead(buffer, static_cast<DWORD>(command.size()));
}

BOOL CEpson::WriteRead(const CString& command)
{
    return WriteRead(ToAnsi(command));
}

CStringList* CEpson::AnswerFields(CStringList& fields) const
{
    CStringEx::GetKoma(m_strAnswer, fields, CString("/"));
    return &fields;
}

int CEpson::FieldCount() const
{
    CStringList fields;
    return static_cast<int>(AnswerFields(fields)->GetCount());
}

CString CEpson::Field(int number) const
{
    CStringList fields;
    AnswerFields(fields);
    POSITION pos = fields.FindIndex(number - 1);
    return pos ? fields.GetAt(pos) : CString();
}

CString CEpson::GetStatus()
{
    WriteRead(CString("?/"));
    return m_strAnswer;
}

CString CEpson::GetVersion()
{
    WriteRead(CString("v/"));
    return m_strAnswer;
}

BOOL CEpson::CutPaper() { return WriteRead(CString("k/")); }
BOOL CEpson::OpenDrawer() { return WriteRead(CString("q/")); }

BOOL CEpson::IsSaleOpened(int refresh)
{
    if (refresh)
        GetStatus();
    return (m_nFiscalStatus & 0x04) != 0;
}

BOOL CEpson::IsDateOpened(int refresh)
{
    if (refresh)
        GetStatus();
    return (m_nFiscalStatus & 0x02) != 0;
}

BOOL CEpson::IsDeviceBusy(int refresh)
{
    if (refresh)
        GetStatus();
    return (m_nDeviceStatus & 0x01) != 0;
}

BOOL CEpson::WaitNotBusy(DWORD pauseMs)
{
    return WaitWhileBusy([this] { return IsDeviceBusy(TRUE); }, pauseMs, m_Deadlines.dwBusy);
}

CString CEpson::GetID()
{
    ::Sleep(static_cast<DWORD>(m_nTimeout));
    if (!WriteRead(CString("a/")) || FieldCount() < 3)
        return CString();
    return Field(3) + Field(1);
}

long CEpson::GetParNBR()
{
    ::Sleep(static_cast<DWORD>(m_nTimeout));
    if (!WriteRead(CString("9/")) || FieldCount() < 6)
        return 0;
    return std::atol(ToAnsi(Field(6)).constData());
}

void CEpson::GetDateTime(SYSTEMTIME& dateTime)
{
    dateTime = CGRDate().GetCurDateTime(1);
    if (!WriteRead(CString("t/")))
        return;
    const CString day = Field(1);
    if (day.GetLength() == 6)
        dateTime = CGRDate::UnTransform(day, CString("ddMMyy"));
}

QByteArray CEpson::Amount(double value) const
{
    return ToAnsi(CStringEx::AllTrim(CStringEx::Transform(value, m_strAmountPicture, 1, 1)));
}

BOOL CEpson::CloseSale(int paymentKind, double amount)
{
    ::Sleep(static_cast<DWORD>(2 * m_nTimeout));
    const QByteArray kind = ToAnsi(CStringEx::StrZero(paymentKind, 2, 0));
    return WriteRead(QByteArray("5/") + kind + '/' + Amount(amount) + "//1.000000//");
}

BOOL CEpson::SaleToDepart(double, double, const CString&, int, double)
{
    return FALSE;
}

BOOL CEpson::DiscountPercentage(double, const CString&, int, int, int)
{
    return FALSE;
}

BOOL CEpson::SaleToPLU(double quantity, double price, const CString& description, int department, double discount)
{
    return SaleToDepart(quantity, price, description, department, discount);
}

BOOL CEpson::DiscountAmount(double value, const CString& description, int amount, int type, int extra)
{
    return DiscountPercentage(value, description, amount, type, extra);
}
