// The receipt printer, the barcode collector and the scale (see LineDevices.h).
#include "tvframelib/devices/LineDevices.h"

#include "platform/win32/CodePage.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/devices/RetailEcr.h"

#include <cstdlib>

using namespace tv::devices;

namespace {

constexpr BYTE CR = 0x0D, LF = 0x0A;

// Starting from the identity table leaves unlisted bytes as they are. Several sources share a
// target, such as A2h and C1h for 'A', so the result cannot be turned back. Each byte is mapped
// once: C3h becomes E2h and does not go on to E1h.
ByteTable MakePrinterTable()
{
    ByteTable t = IdentityTable();
    const std::pair<BYTE, BYTE> pairs[] = {
        {0xA2, 'A'},  {0xC1, 'A'},  {0xB8, 'E'},  {0xC5, 'E'},  {0xB9, 'H'},  {0xC7, 'H'},  {0xBA, 'I'},
        {0xC9, 'I'},  {0xDA, 'I'},  {0xBC, 'O'},  {0xCF, 'O'},  {0xBE, 'Y'},  {0xD5, 'Y'},  {0xDB, 'Y'},
        {0xC2, 'B'},  {0xC6, 'Z'},  {0xCA, 'K'},  {0xCC, 'M'},  {0xCD, 'N'},  {0xD1, 'P'},  {0xD4, 'T'},
        {0xD7, 'X'},  {0xC3, 0xE2}, {0xC4, 0xEC}, {0xC8, 0xE9}, {0xD3, 0xE4}, {0xD6, 0xE8}, {0xD9, 0xEA},
        {0xDC, 0xE0}, {0xE1, 0xE0}, {0xE2, 0xE1}, {0xE4, 0xEB}, {0xEC, 0xE6}, {0xEF, 'o'},  {0xF0, 0xE3},
        {0xF3, 0xE5}, {0xF4, 0xE7}};
    for (const auto& [from, to] : pairs)
        t[from] = to;
    return t;
}

// Asks Windows for the port's default configuration, only to learn that the port exists.
void RequirePort(int port)
{
    COMMCONFIG config;
    CSerialCommPort::GetDefaultConfig(port, config);
}

// Writes a request the way the line devices do: stale input dropped, writes without time-out.
BOOL SendRequest(CSerialCommPort& port, const BYTE* buffer, DWORD length, DWORD discard)
{
    DiscardInput(port, discard);
    port.Set0WriteTimeout();
    // A partial write counts as a failure.
    return port.Write(buffer, length) == length;
}

} // namespace

// ---- CSerialPrinter --------------------------------------------------------------------------

CSerialPrinter::CSerialPrinter()
    : m_nBaudRate(9600), m_nParity(0), m_nDataBits(8), m_nStopBits(0), m_nTimeout(300), m_bFileOpen(FALSE)
{
}

CSerialPrinter::~CSerialPrinter()
{
    // The qualified call states what a destructor does in any case: an override of Close in a
    // derived class is not run here.
    CSerialPrinter::Close();
}

BOOL CSerialPrinter::Initial(int port, int timeout, const CString& fileName)
{
    m_bFileOpen = FALSE;
    RequirePort(port);
    m_Port.Open(port, m_nBaudRate, m_nParity, m_nDataBits, m_nStopBits, CSerialCommPort::NoFlowControl, FALSE);
    m_strFileName = fileName;
    m_nTimeout = timeout;
    // The file is tried only once the port is open. If the file cannot be opened, Close releases
    // the port again, so a failed start does not keep it occupied.
    if (m_Port.IsOpen() && !fileName.IsEmpty()) {
        if (!m_File.Open(fileName, CFile::modeRead | CFile::shareDenyNone | CFile::typeText)) {
            Close();
            return FALSE;
        }
        m_bFileOpen = TRUE;
    }
    return m_Port.IsOpen();
}

void CSerialPrinter::Close()
{
    // The flag makes a repeated Close harmless, which matters because the destructor calls it
    // again after an explicit one.
    if (m_bFileOpen) {
        m_File.Close();
        m_bFileOpen = FALSE;
    }
    if (m_Port.IsOpen())
        m_Port.Close();
}

CString CSerialPrinter::ConvertGr2En(const CString& text)
{
    // Built on the first call and then shared by all printers.
    static const ByteTable table = MakePrinterTable();
    return MapText(text, table);
}

CString CSerialPrinter::ConvertEn2Gr(const CString& text)
{
    return MapText(text, CRetailEcr::En2GrTable());
}

BOOL CSerialPrinter::WriteRead(const CString& line)
{
    QByteArray bytes = ToAnsi(line);
    // The limit applies to the converted bytes, before the two line-end bytes; the longest line
    // therefore goes out as 256 bytes.
    if (bytes.size() > 254)
        return FALSE;
    bytes += static_cast<char>(LF);
    bytes += static_cast<char>(CR);
    return WriteRead(reinterpret_cast<const BYTE*>(bytes.constData()), static_cast<DWORD>(bytes.size()));
}

BOOL CSerialPrinter::WriteRead(const BYTE* buffer, DWORD length)
{
    const BOOL sent = SendRequest(m_Port, buffer, length, 256);
    // Input is discarded again after sending, and no answer is awaited here; waiting for the
    // printer is left to ReadData.
    DiscardInput(m_Port, 256);
    return sent;
}

BOOL CSerialPrinter::ReadData()
{
    // The capacity is 0 because no byte is stored: only the arrival of CR and LF matters, in
    // either order and with other bytes between them.
    CDeviceReply reply(m_Port, m_Deadlines.dwReply, 0);
    BOOL cr = FALSE;
    BOOL lf = FALSE;
    BYTE byte = 0;
    while (!(cr && lf)) {
        if (!reply.Next(byte))
            break;
        cr = cr || byte == CR;
        lf = lf || byte == LF;
    }
    m_Port.Set0Timeout();
    return cr && lf;
}

// Needs the file that Initial opened. Reading goes on from the current position, so once the end
// is reached a further call sends nothing and returns TRUE.
BOOL CSerialPrinter::ReadWriteData()
{
    BOOL result = TRUE;
    BYTE block[256];
    for (UINT got = m_File.Read(block, sizeof block); got > 0; got = m_File.Read(block, sizeof block))
        result = WriteRead(block, got);
    return result;
}

// ---- CMicroScan ------------------------------------------------------------------------------

namespace {
constexpr int CollectorCapacity = 512;
}

CMicroScan::CMicroScan() : m_nBaudRate(9600), m_nParity(0), m_nDataBits(8), m_nStopBits(0), m_nTimeout(300) {}

CMicroScan::~CMicroScan()
{
    m_arrRecords.RemoveAll();
    CMicroScan::Close();
}

BOOL CMicroScan::Initial(int port, int timeout)
{
    RequirePort(port);
    m_Port.Open(port, m_nBaudRate, m_nParity, m_nDataBits, m_nStopBits, CSerialCommPort::NoFlowControl, FALSE);
    m_nTimeout = timeout;
    m_strLine.Empty();
    return m_Port.IsOpen();
}

void CMicroScan::Close()
{
    if (m_Port.IsOpen())
        m_Port.Close();
}

// The command goes out exactly as given, with no line end added, so the caller must include one if
// the collector needs it.
BOOL CMicroScan::WriteRead(const CString& command)
{
    const QByteArray bytes = ToAnsi(command);
    if (bytes.size() > CollectorCapacity)
        return FALSE;
    return WriteRead(reinterpret_cast<const BYTE*>(bytes.constData()), static_cast<DWORD>(bytes.size()));
}

// CR and LF may come in either order and are not stored, so the capacity counts only the text. An
// overlong line is still read to its end before it is refused. On failure m_strLine stays empty.
BOOL CMicroScan::ReadData()
{
    m_strLine.Empty();
    CDeviceReply reply(m_Port, m_Deadlines.dwReply, CollectorCapacity);
    BOOL cr = FALSE;
    BOOL lf = FALSE;
    BYTE byte = 0;
    while (!(cr && lf)) {
        if (!reply.Next(byte))
            break;
        if (byte == CR)
            cr = TRUE;
        else if (byte == LF)
            lf = TRUE;
        else
            reply.Store(byte);
    }
    m_Port.Set0Timeout();
    if (!(cr && lf) || reply.Overflowed())
        return FALSE;
    m_strLine = FromAnsi(reply.Bytes());
    return TRUE;
}

// Of two answers the longer one stays in m_strLine: after 40 characters, a new answer of 25 is
// replaced by the earlier one, while one of equal length takes its place. Without an answer the
// line is left empty, even if an earlier one was there.
BOOL CMicroScan::Ask(const BYTE* buffer, DWORD length)
{
    SendRequest(m_Port, buffer, length, CollectorCapacity);
    const CString remembered = m_strLine;
    const BOOL answered = ReadData();
    if (answered && remembered.GetLength() > m_strLine.GetLength())
        m_strLine = remembered;
    return answered;
}

BOOL CMicroScan::WriteRead(const BYTE* buffer, DWORD length)
{
    // A reading starts afresh: the line of an earlier reading never stands in for this one.
    m_strLine.Empty();
    BOOL answered = Ask(buffer, length);
    // The second request is made only after a first answer, and both must be answered before
    // records are taken.
    if (answered)
        answered = Ask(buffer, length);
    // The old records go even when the collector stayed silent, so GetCount never reports an
    // earlier reading.
    m_arrRecords.RemoveAll();
    // No comparison function is set while TakeLine adds records; it is installed just before the
    // one Sort at the end. TakeLine searches from front to back and so does not rely on any order.
    m_arrRecords.SetCompareFunction(nullptr);
    if (answered)
        TakeLine();
    m_arrRecords.SetCompareFunction(&CompareBarcode);
    m_arrRecords.Sort();
    return answered;
}

// Turns the comma-separated line into distinct codes. "ABC RP12,abc,X1" gives ABC with value 12
// and count 2, and X1 with value 0 and count 1.
void CMicroScan::TakeLine()
{
    CStringList pieces;
    CStringEx::GetKoma(m_strLine, pieces, CString(","));
    for (POSITION pos = pieces.GetHeadPosition(); pos;) {
        const CString piece = CStringEx::AllTrim(pieces.GetNext(pos));
        REC_BARCODE record;
        const int blank = piece.Find(u' ');
        record.code = blank < 0 ? piece : piece.Left(blank);
        if (blank >= 0) {
            CString rest = CStringEx::AllTrim(piece.Mid(blank + 1));
            rest.Replace(CString("RP"), CString());
            // Text that does not start with a number after the removal of "RP" gives 0.
            record.value = std::atoi(ToAnsi(rest).constData());
        }
        INT_PTR found = -1;
        for (INT_PTR i = 0; i < m_arrRecords.GetSize() && found < 0; ++i) {
            // Case is ignored, and the first occurrence sets the spelling and the value; a repeat
            // only raises the count.
            if (m_arrRecords[i].code.CompareNoCase(record.code) == 0)
                found = i;
        }
        if (found >= 0) {
            ++m_arrRecords[found].count;
            continue;
        }
        record.count = 1;
        m_arrRecords.Add(record);
    }
}

int CMicroScan::GetCount() const
{
    return static_cast<int>(m_arrRecords.GetSize());
}

BOOL CMicroScan::GetAt(int index, CString& code, int& count)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    // The whole record is kept because the outputs leave out its value; a caller can read that
    // from m_recCurrent until the next successful call.
    m_recCurrent = m_arrRecords[index];
    code = m_recCurrent.code;
    count = m_recCurrent.count;
    return TRUE;
}

// Orders by value, not by code. The zero padding makes text order agree with number order from 0
// to 999: 7 becomes "007" and sorts before "012".
int CMicroScan::CompareBarcode(const REC_BARCODE& a, const REC_BARCODE& b)
{
    CString left, right;
    left.Format(CString("%03d"), a.value);
    right.Format(CString("%03d"), b.value);
    const int order = left.CompareNoCase(right);
    return order > 0 ? 1 : (order < 0 ? -1 : 0);
}

// ---- CLeonEng --------------------------------------------------------------------------------

CLeonEng::CLeonEng()
    : m_nStatus(0), m_nBaudRate(1200), m_nParity(2), m_nDataBits(7), m_nStopBits(0), m_nTimeout(500), m_dWeight(0)
{
}

CLeonEng::~CLeonEng()
{
    CLeonEng::Close();
}

// The settings given here replace the constructor's defaults, whereas the printer and the
// collector open with the values in their members.
BOOL CLeonEng::Initial(int port, int timeout, DWORD baudRate, BYTE parity, BYTE dataBits, BYTE stopBits)
{
    RequirePort(port);
    m_nBaudRate = baudRate;
    m_nParity = parity;
    m_nDataBits = dataBits;
    m_nStopBits = stopBits;
    m_nTimeout = timeout;
    m_Port.Open(port, baudRate, parity, dataBits, stopBits, CSerialCommPort::CtsDtrFlowControl, FALSE);
    return m_Port.IsOpen();
}

void CLeonEng::Close()
{
    if (m_Port.IsOpen())
        m_Port.Close();
}

BOOL CLeonEng::ReadData()
{
    m_Port.Set0Timeout();
    // Cleared first, so a failed reading never leaves an earlier weight behind.
    m_dWeight = 0.0;
    m_strWeight.Empty();
    CDeviceReply reply(m_Port, m_Deadlines.dwReply, 16);
    int count = 0;
    BYTE byte = 0;
    while (reply.Next(byte)) {
        ++count;
        reply.Store(byte);
        if (byte != CR)
            continue;
        // A CR after any other number of bytes ends a fragment, as when listening starts in
        // mid-frame. The count and the stored bytes are reset together, so the next frame again
        // begins with its status byte.
        if (count != 9 && count != 10) {
            count = 0;
            reply.Forget();
            continue;
        }
        m_Port.Set0Timeout();
        const QByteArray& frame = reply.Bytes();
        m_nStatus = static_cast<BYTE>(frame[0]);
        // Both bits must be set: 58h passes, 40h does not. m_nStatus keeps the refused value for
        // the caller, and the weight stays 0.
        if ((m_nStatus & 0x50) != 0x50)
            return FALSE;
        // Leaves out the status byte in front and the CR at the end. "P  1.250" and CR make 9
        // bytes, whose middle 7 characters give 1.25.
        const QByteArray weight = frame.mid(1, frame.size() - 2);
        m_strWeight = FromAnsi(weight);
        m_dWeight = std::atof(weight.constData());
        return TRUE;
    }
    m_Port.Set0Timeout();
    return FALSE;
}
