// Report lines column by column: a value padded to its field's print width behind a separator
// (a tab in the unpaged export), typed values read from a data facade, measuring and slicing
// of values, and the classification of ADO variants.
#include "tvframelib/print/Print2Txt.h"

#include "tvframelib/core/StringEx.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace {

constexpr VARTYPE kVtLpStr = 30;
constexpr VARTYPE kVtLpWStr = 31;
constexpr VARTYPE kVtFileTime = 64;
constexpr VARTYPE kVtClsid = 72;

} // namespace

// The output mode decides what happens to bSep and sep. The paged modes, from ID_PRINTOUT_PREVIEW
// to ID_PRINTOUT_FILE, put sep in front only when bSep is set. A mode outside that range that is
// not the export gives an empty string, so the value is dropped. The range test rests on the
// numeric order of the ID_PRINTOUT_ constants: renumbering them changes which modes print.
CString CPrint2Txt::AddColumn(CString value, int bSep, CString sep)
{
    if (m_nOutputMode >= ID_PRINTOUT_PREVIEW && m_nOutputMode <= ID_PRINTOUT_FILE)
        return bSep ? sep + value : value;
    if (m_nOutputMode == ID_PRINTOUT_EXPORT) {
        if (m_bXLSOutput || m_bToWord)
            return bSep ? sep + value : value;
        // The plain export ignores bSep, so even the first column of a line starts with a tab when
        // it comes through here.
        return CString("\t") + value;
    }
    return CString();
}

CString CPrint2Txt::AddColumn(CString key, CString value, int bSep, CString sep)
{
    CString on;
    // A column is printed only when the map holds exactly "1" for its key. A missing key or
    // another value leaves out the separator too, so the columns after it move left.
    if (!m_mapColumns.Lookup(key, on) || on != CString("1"))
        return CString();
    return AddColumn(value, bSep, sep);
}

CString CPrint2Txt::Pad(const CString& text, const FLDINFO& field)
{
    // The codes are the ones AlignOf in Print2TxtEx.cpp returns: 0 for L, 1 for C, 2 for R. 0 and
    // unknown values share the default.
    switch (field.nAlign) {
    case 1: return CStringEx::PadC(text, field.nWidth);
    case 2: return CStringEx::PadR(text, field.nWidth);
    default: return CStringEx::PadL(text, field.nWidth);
    }
}

CString CPrint2Txt::GetDateFieldValue(const FLDINFO& field, const SYSTEMTIME& date)
{
    // An all-zero date stands for no date. It still returns blanks of the field's width, because
    // an empty string would shift the columns after it.
    if (date.wYear == 0 && date.wMonth == 0 && date.wDay == 0)
        return Pad(CString(), field);
    return Pad(m_Date.DTOC(date, 0), field);
}

CString CPrint2Txt::GetDblFieldValue(const FLDINFO& field, double value)
{
    return Pad(CStringEx::Transform(value, field.strPrnPicture, 1, 1), field);
}

CString CPrint2Txt::GetFieldValue(const FLDINFO& field, CGenData* data)
{
    switch (field.nFldType) {
    // The decimals are raised to at least 0 before the cast, since -1 as an unsigned would ask for
    // over four billion of them.
    case 5: return GetDblFieldValue(field, data->GetDblField(field.strFldName, static_cast<unsigned>(std::max(field.nFldDec, 0))));
    case 7: return GetDateFieldValue(field, data->GetDateField(field.strFldName));
    default: return GetStrFieldValue(field, data->GetStrField(field.strFldName));
    }
}

CString CPrint2Txt::GetFieldHeader(const FLDINFO& field) { return CStringEx::PadC(field.strPrnLabel, field.nWidth); }

CString CPrint2Txt::GetFieldChar(const FLDINFO& field, const CString& ch) { return CStringEx::Replicate(ch, field.nWidth); }

// Raises len to the longest text of the field in the whole recordset and never lowers it, so one
// len can be passed through several calls. The walk loses the caller's place: the recordset is
// left on its first record.
void CPrint2Txt::GetMaxColLen(const CString& field, int& len)
{
    if (!m_GenData.GetRecordsetPtr())
        return;
    m_GenData.ADOMoveFirst();
    for (; !m_GenData.ADOIsEOF(); m_GenData.ADOMoveNext())
        len = std::max(len, m_GenData.GetStrField(field).GetLength());
    m_GenData.ADOMoveFirst();
}

// Widens a numeric picture until the largest value fits. With "999.99" and a value of 12345.67, d
// is 2 and the text has 8 characters, so count becomes 7 and integers 5. The digit part is rebuilt
// as "99,999.99", 9 long against the old 6, so picture takes it and len becomes 9. Text in front
// of the first 9 is kept as the prefix.
void CPrint2Txt::GetMaxColLen(const CString& field, int& len, CString& picture)
{
    const int point = picture.Find(u'.');
    const int d = point < 0 ? 0 : picture.GetLength() - point - 1;
    int count = 0;
    for (int i = 0; i < picture.GetLength(); ++i)
        count += picture[i] == u'9' ? 1 : 0;
    // Without a 9 there is no digit part to widen, and firstNine below would be -1.
    if (count == 0 || !m_GenData.GetRecordsetPtr())
        return;
    const int firstNine = picture.Find(u'9');
    const CString prefix = picture.Left(firstNine);
    const int oldDigits = picture.GetLength() - firstNine;

    m_GenData.ADOMoveFirst();
    for (; !m_GenData.ADOIsEOF(); m_GenData.ADOMoveNext()) {
        const QString text = QString::number(m_GenData.GetDblField(field, static_cast<unsigned>(d)), 'f', d);
        count = std::max(count, static_cast<int>(text.size()) - 1);
    }
    m_GenData.ADOMoveFirst();

    // The digit part again, built from the right: decimals, point, grouped integer digits.
    QString digits;
    const int integers = std::max(count - d, 0);
    for (int i = 0; i < integers; ++i) {
        if (i > 0 && i % 3 == 0)
            digits.prepend(u',');
        digits.prepend(u'9');
    }
    if (d > 0)
        digits += u'.' + QString(std::min(d, count), u'9');
    if (digits.startsWith(u','))
        digits.remove(0, 1);
    // The rebuilt part is taken when either the given length or the old picture is too short for
    // it; picture and len then change together, so they agree.
    if (len < digits.size() || oldDigits < digits.size()) {
        picture = prefix + CString(digits);
        len = static_cast<int>(digits.size());
    }
}

// Lines count from 0. A line past the end and an empty line inside the text both come back empty,
// so the result alone does not tell the caller where the text ends.
CString CPrint2Txt::GetValueLine(const CString& text, int n)
{
    if (n < 0)
        return CString();
    QStringList lines = text.qt().split(u'\n');
    if (text.qt().endsWith(u'\n'))
        lines.removeLast();
    return n < lines.size() ? CString(lines[n]) : CString();
}

CString CPrint2Txt::GetValueLine(const CString& text, int width, int n)
{
    // The product is formed in 64 bits because n * width could overflow an int. Once it is known
    // to be below the text length, the int product in Mid is in range. With 25 characters and
    // width 10, slice 2 returns the last 5 and slice 3 is empty.
    if (width <= 0 || n < 0 || static_cast<long long>(n) * width >= text.GetLength())
        return CString();
    return text.Mid(n * width, width);
}

// nType tells the caller which member of the result was filled. Types without a case, such as
// VT_NULL, VT_EMPTY and VT_DATE, return the result as it was default-built. The variant is passed
// by value, so Clear at the end works on this method's own copy.
CPrint2Txt::VarResult CPrint2Txt::VarValue(_variant_t value)
{
    VarResult r;
    switch (value.vt) {
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case kVtFileTime:
    case kVtClsid:
        r.nType = 1;
        r.lVal = static_cast<long long>(value);
        break;
    case VT_I1: r.nType = 2; r.ulVal = static_cast<unsigned long long>(static_cast<long long>(value)); break;
    case VT_UI1: r.nType = 2; r.ulVal = value.bVal; break;
    case VT_UI2: r.nType = 2; r.ulVal = value.uiVal; break;
    case VT_UI4:
    case VT_UINT: r.nType = 2; r.ulVal = value.ulVal; break;
    case VT_UI8: r.nType = 2; r.ulVal = value.ullVal; break;
    case VT_R4: r.nType = 5; r.fltVal = value.fltVal; break;
    case VT_R8: r.nType = 6; r.dblVal = value.dblVal; break;
    case VT_BSTR:
    case kVtLpStr:
    case kVtLpWStr: r.nType = 3; r.strVal = CString(value.BstrText()); break;
    case VT_ERROR: r.nType = 7; r.scode = value.scode; break;
    case VT_BOOL: r.nType = 8; r.boolVal = value.boolVal; break;
    default: break;
    }
    value.Clear();
    return r;
}
