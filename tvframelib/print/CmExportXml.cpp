// The XML road of the export: the whole file is written on the first record, one element per
// record and one per data column, UTF-8 without declaration.
#include "tvframelib/print/CmExport.h"

#include "tvframelib/core/StringEx.h"

namespace {

// The value with "&", "<" and ">" as XML's predefined entity references.
CString EscapeXml(CString value)
{
    // The ampersand goes first, or those brought in by the other two replacements would be escaped
    // again. Quotes can stay, as the values are element content, not attributes.
    value.Replace(CString("&"), CString("&amp;"));
    value.Replace(CString("<"), CString("&lt;"));
    value.Replace(CString(">"), CString("&gt;"));
    return value;
}

} // namespace

QByteArray CCmExport::EncodeANSItoUTF8(CString text)
{
    // The text is already Unicode, so no ANSI conversion takes place here, whatever the name says.
    const QString& unicode = text;
    return unicode.toUtf8();
}

BOOL CCmExport::WriteUtf8Line(const CString& line)
{
    // The bytes travel as their 1253 characters, one each, and leave the engine unchanged.
    return WriteLine(FromAnsi(EncodeANSItoUTF8(line)), CString(), TRUE, CString(), TRUE, TRUE);
}

CString CCmExport::SetXMLTagStart(CString tag) { return CString("<") + tag + CString(">"); }

CString CCmExport::SetXMLTagEnd(CString tag) { return CString("</") + tag + CString(">"); }

CString CCmExport::SetXMLRecordStart(CString indent, CString tag, int number, BOOL withNumber)
{
    if (!withNumber)
        return indent + SetXMLTagStart(tag);
    CString text;
    text.Format("%s<%s Num=\"%d\">", indent, tag, number);
    return text;
}

CString CCmExport::SetXMLRecordEnd(CString indent, CString tag) { return indent + SetXMLTagEnd(tag); }

CString CCmExport::SetXMLElement(CString tag, CString value, CString indent)
{
    // Trailing blanks go before escaping, leading ones stay. The tag is not escaped, so a field
    // name must be a valid XML name by itself.
    return indent + SetXMLTagStart(tag) + EscapeXml(CStringEx::RTrim(value)) + SetXMLTagEnd(tag);
}

void CCmExport::IncrIndentation(CString& indent, int& level)
{
    level += 2;
    indent = CStringEx::Space(level);
}

void CCmExport::DecrIndentation(CString& indent, int& level)
{
    level -= 2;
    indent = level < 1 ? CString() : CStringEx::Space(level);
}

// columnCount is the end index, not a number of columns to read: from column 3 of 8 it takes
// columns 3 to 7. The texts come from the current row, so the cursor must be on the header row.
void CCmExport::GetHdrRowData(int firstColumn, int columnCount)
{
    m_saXMLColNames.RemoveAll();
    m_saXMLColTexts.RemoveAll();
    m_arrXMLColTypes.RemoveAll();
    for (int c = firstColumn; c < columnCount; ++c) {
        m_saXMLColNames.Add(m_GenData.GetFieldName(c));
        m_saXMLColTexts.Add(m_GenData.GetStrField(c));
        m_arrXMLColTypes.Add(m_GenData.GetFieldType(c));
    }
}

// Needs at least one row, since the control columns are read from the first one. The first line
// that cannot be written ends the run with FALSE; lines already written are not taken back here.
BOOL CCmExport::XMLOut()
{
    m_nRecsExported = 0;
    m_GenData.ADOMoveFirst();
    const int columns = m_GenData.GetFieldCount();
    CString recordTag("Rec");
    int firstData = 0;
    BOOL headerRow = FALSE;
    BOOL withNumber = FALSE;
    // The control columns count at their fixed positions 0, 1 and 2. When all three are there,
    // firstData is 3 and the data starts at the fourth column.
    if (columns > 0 && m_GenData.GetFieldName(0).CompareNoCase(CString("XML_HDR_ROW")) == 0) {
        headerRow = m_GenData.GetIntField(CString("XML_HDR_ROW")) == 1;
        firstData = 1;
    }
    if (columns > 1 && m_GenData.GetFieldName(1).CompareNoCase(CString("XML_TAG_REC_TAG")) == 0) {
        recordTag = m_GenData.GetStrField(CString("XML_TAG_REC_TAG"));
        ++firstData;
    }
    if (columns > 2 && m_GenData.GetFieldName(2).CompareNoCase(CString("XML_TAG_REC_NO")) == 0) {
        withNumber = m_GenData.GetIntField(CString("XML_TAG_REC_NO")) == 1;
        ++firstData;
    }
    // The header row supplies column texts and is stepped over, so it is neither written nor
    // counted.
    if (headerRow) {
        GetHdrRowData(firstData, columns);
        m_GenData.ADOMoveNext();
    }
    if (!WriteUtf8Line(SetXMLTagStart(m_Head.REP_PERIGR)))
        return FALSE;
    CString indent;
    int level = 0;
    BOOL firstRecord = TRUE;
    while (!m_GenData.ADOIsEOF()) {
        ++m_nRecsExported;
        // The level runs from 0 to 2 for the record, 4 for its fields, 2 for the end tag and 0
        // again.
        IncrIndentation(indent, level);
        if (!WriteUtf8Line(SetXMLRecordStart(indent, recordTag, m_nRecsExported, withNumber)))
            return FALSE;
        IncrIndentation(indent, level);
        for (int c = firstData; c < columns; ++c) {
            const CString name = m_GenData.GetFieldName(c);
            const CString value = m_GenData.GetStrField(c);
            if (!headerRow && firstRecord) {
                m_saXMLColNames.Add(name);
                m_saXMLColTexts.Add(name);
                m_arrXMLColTypes.Add(m_GenData.GetFieldType(c));
            }
            if (!WriteUtf8Line(SetXMLElement(name, value, indent)))
                return FALSE;
        }
        DecrIndentation(indent, level);
        if (!WriteUtf8Line(SetXMLRecordEnd(indent, recordTag)))
            return FALSE;
        m_GenData.ADOMoveNext();
        DecrIndentation(indent, level);
        firstRecord = FALSE;
    }
    if (!WriteUtf8Line(SetXMLTagEnd(m_Head.REP_PERIGR)))
        return FALSE;
    // The loop leaves the cursor past the end; this puts it back on the last row, so one move on
    // from here reaches the end again.
    m_GenData.ADOMoveLast();
    return TRUE;
}

// ---- code points ----

QByteArray CCmExport::GetUTF8Value(int codePoint)
{
    QByteArray bytes;
    const unsigned value = static_cast<unsigned>(codePoint);
    if (value < 0x80) {
        bytes.append(static_cast<char>(value));
        return bytes;
    }
    // lead byte marks and payload bits for 2 to 6 bytes
    static const unsigned limits[] = {0x800, 0x10000, 0x200000, 0x4000000, 0x80000000u};
    int count = 2;
    // For 0x20AC the count stops at 3, as the value is below 0x10000; the lead byte is 0xE0 with 2
    // added, and the result is E2 82 AC. A negative number is a large unsigned one and takes six
    // bytes.
    while (count < 6 && value >= limits[count - 2])
        ++count;
    const unsigned char lead = static_cast<unsigned char>(0xFF << (8 - count));
    bytes.append(static_cast<char>(lead | (value >> (6 * (count - 1)))));
    for (int i = count - 2; i >= 0; --i)
        bytes.append(static_cast<char>(0x80 | ((value >> (6 * i)) & 0x3F)));
    return bytes;
}

CString CCmExport::GetUrlEncodedStringUtf8(int codePoint)
{
    CString text;
    for (const char byte : GetUTF8Value(codePoint)) {
        CString piece;
        // The cast keeps bytes from 0x80 up from being sign-extended. Plain letters are encoded
        // too: 0x41 gives %41.
        piece.Format("%%%02X", static_cast<unsigned char>(byte));
        text += piece;
    }
    return text;
}

CString CCmExport::decToHex(char value, int base)
{
    // A negative char is moved to the range 128 to 255, so -1 gives FF in base 16. Results below
    // two digits are padded: 5 gives 05 and 0 gives 00.
    int number = value < 0 ? value + 256 : value;
    if (base < 2 || base > 16)
        return CString();
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    while (number > 0) {
        text.insert(text.begin(), digits[number % base]);
        number /= base;
    }
    while (text.size() < 2)
        text.insert(text.begin(), '0');
    return CString(text.c_str());
}
