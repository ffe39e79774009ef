// CRetailEcr (see RetailEcr.h).
#include "tvframelib/devices/RetailEcr.h"

#include "platform/win32/CodePage.h"
#include "tvframelib/core/StringEx.h"

using tv::devices::ByteTable;

namespace {

// Opens and closes a register driver's serial port and supplies its letter conversions and
// number-text helpers. Each letter table starts as the identity and overwrites only the listed
// entries, so other bytes map to themselves; it is built once, on first use, and then shared by
// all drivers. The folding is not reversible: 0xA2 and 0xC1 both become 'A', and 'A' goes back to
// 0xC1.
ByteTable MakeGr2En()
{
    ByteTable t = tv::devices::IdentityTable();
    const std::pair<BYTE, char> pairs[] = {
        {0xA2, 'A'}, {0xC1, 'A'}, {0xB8, 'E'}, {0xC5, 'E'}, {0xB9, 'H'}, {0xC7, 'H'}, {0xBA, 'I'},
        {0xC9, 'I'}, {0xDA, 'I'}, {0xBC, 'O'}, {0xCF, 'O'}, {0xBE, 'Y'}, {0xD5, 'Y'}, {0xDB, 'Y'},
        {0xC2, 'B'}, {0xC6, 'Z'}, {0xCA, 'K'}, {0xCC, 'M'}, {0xCD, 'N'}, {0xD1, 'P'}, {0xD4, 'T'},
        {0xD7, 'X'}, {0xEF, 'o'}};
    for (const auto& [from, to] : pairs)
        t[from] = static_cast<BYTE>(to);
    return t;
}

ByteTable MakeEn2Gr()
{
    ByteTable t = tv::devices::IdentityTable();
    const std::pair<char, BYTE> pairs[] = {
        {'A', 0xC1}, {'B', 0xC2}, {'E', 0xC5}, {'H', 0xC7}, {'I', 0xC9}, {'K', 0xCA}, {'M', 0xCC}, {'N', 0xCD},
        {'O', 0xCF}, {'P', 0xD1}, {'T', 0xD4}, {'X', 0xD7}, {'Y', 0xD5}, {'Z', 0xC6}, {'o', 0xEF}};
    for (const auto& [from, to] : pairs)
        t[static_cast<BYTE>(from)] = to;
    return t;
}

} // namespace

CRetailEcr::CRetailEcr()
    : m_nBaudRate(9600), m_nParity(0), m_nDataBits(8), m_nStopBits(0), m_nError(0), m_nTimeout(300),
      m_bNewReceipt(TRUE)
{
}

CRetailEcr::~CRetailEcr()
{
    // The qualified call says what a destructor does anyway: a derived class's Close override is
    // not reached from here.
    CRetailEcr::Close();
}

const ByteTable& CRetailEcr::Gr2EnTable()
{
    static const ByteTable table = MakeGr2En();
    return table;
}

BOOL CRetailEcr::OpenPort(int port, int timeout, long baudRate)
{
    COMMCONFIG config;
    CSerialCommPort::GetDefaultConfig(port, config);
    // Zero or a negative rate selects Windows' configured rate, which is how Initial asks for it
    // with -1.
    m_nBaudRate = baudRate > 0 ? static_cast<DWORD>(baudRate) : config.dcb.BaudRate;
    m_nParity = config.dcb.Parity;
    m_nDataBits = config.dcb.ByteSize;
    m_nStopBits = config.dcb.StopBits;
    m_Port.Open(port, m_nBaudRate, m_nParity, m_nDataBits, m_nStopBits, CSerialCommPort::NoFlowControl, FALSE);
    m_nTimeout = timeout;
    return m_Port.IsOpen();
}

BOOL CRetailEcr::Initial(int port, int timeout)
{
    return OpenPort(port, timeout, -1);
}

void CRetailEcr::Close()
{
    if (m_Port.IsOpen())
        m_Port.Close();
}

BOOL CRetailEcr::IsOpened()
{
    return m_Port.IsOpen();
}

CString CRetailEcr::ConvertGr2En(const CString& text)
{
    return tv::devices::MapText(text, Gr2EnTable());
}

const ByteTable& CRetailEcr::En2GrTable()
{
    static const ByteTable table = MakeEn2Gr();
    return table;
}

CString CRetailEcr::ConvertEn2Gr(const CString& text)
{
    return tv::devices::MapText(text, En2GrTable());
}

CString CRetailEcr::SubZeroDec(const CString& text)
{
    // Without a point the zeros are significant: this test keeps "100" from being cut to "1".
    if (text.Find(u'.') < 0)
        return text;
    QString s = text;
    while (s.endsWith(u'0'))
        s.chop(1);
    // "12.500" ends as "12.5", while "10.00" is first cut to "10." and loses its point here.
    if (s.endsWith(u'.') || s.endsWith(u','))
        s.chop(1);
    return CString(s);
}

void CRetailEcr::SplitNumber(const CString& text, CString& integerPart, CString& decimalPart)
{
    integerPart.Empty();
    decimalPart.Empty();
    const QString s = QString(text).trimmed();
    // Only the first point splits: "1.2.3" gives "1" and "2.3".
    const qsizetype point = s.indexOf(u'.');
    if (point < 0) {
        integerPart = CString(s);
        return;
    }
    integerPart = CString(s.left(point));
    decimalPart = CString(s.mid(point + 1));
}

void CRetailEcr::AppendData(BYTE* buffer, DWORD& length, BYTE byte)
{
    // There is no bounds check: the caller provides the room, and length is both the write
    // position and the running count.
    buffer[length++] = byte;
}

void CRetailEcr::AppendData(BYTE* buffer, DWORD& length, const CString& text)
{
    for (char c : ToAnsi(text))
        AppendData(buffer, length, static_cast<BYTE>(c));
}
