// CADORecordset: reading the fields of the current row.
#include "tvframelib/data/ADORecordset.h"

#include "tvframelib/data/ADONumberText.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <limits>
#include <type_traits>

_variant_t CADORecordset::NameKey(const char* name)
{
    return _variant_t(QString::fromUtf8(name ? name : ""));
}

// A field's number, whole: an index beyond the fields is not found, never another field.
_variant_t CADORecordset::IndexKey(int index)
{
    return _variant_t(static_cast<long>(index));
}

CString CADORecordset::NameOp(const char* what, const char* name)
{
    CString op;
    op.Format("%s(%s)", what, name ? name : "");
    return op;
}

CString CADORecordset::IndexOp(const char* what, int index)
{
    CString op;
    op.Format("%s(%ld)", what, static_cast<long>(index));
    return op;
}

bool CADORecordset::ReadField(const char* what, const char* name, int index, _variant_t& out)
{
    try {
        const FieldsPtr& fields = m_pAdoRecordset->GetFields();
        (name ? fields->GetItem(NameKey(name)) : fields->ItemAt(index))->GetValueInto(out);
        return true;
    } catch (const _com_error& e) {
        // the texts are built only when there is something to report
        ADOError(name ? NameOp(what, name) : IndexOp(what, index), CString("CADORecordset::") + CString(what), &e);
        return false;
    }
}

bool CADORecordset::DoubleOf(const _variant_t& v, bool byName, double& value)
{
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: value = 0.0; return true;
    case VT_DATE: value = byName ? v.date : 0.0; return true;
    case VT_BSTR:
    case VT_BOOL:
    case VT_ERROR: value = 0.0; return true;
    default: break;
    }
    double d = 0.0;
    if (tv::data::NumericValue(v, d)) {
        value = d;
        return true;
    }
    value = 0.0;
    return true;
}

bool CADORecordset::TextOf(const _variant_t& v, const CString& dateFormat, CString& value)
{
    double d = 0;
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: value.Empty(); return true;
    case VT_I2: value = FormatIntText(v.iVal); return true;
    case VT_INT: value = FormatIntText(v.intVal); return true;
    case VT_UI1: value = FormatIntText(v.bVal); return true;
    case VT_I4: value = FormatLongText(v.lVal); return true;
    case VT_UI4: value = FormatULongText(v.ulVal); return true;
    case VT_I8: value = CString(QString::number(v.llVal)); return true;
    case VT_R4: value = FormatFloatText(v.fltVal); return true;
    case VT_R8: value = FormatDoubleText(v.dblVal, 20); return true;
    case VT_DECIMAL:
        tv::data::NumericValue(v, d);
        value = FormatDoubleText(d, 20);
        return true;
    case VT_CY: value = tv::data::CurrencyText(v.cyVal); return true;
    case VT_DATE: value = tv::data::FormatOleDate(v.date, dateFormat); return true;
    case VT_BSTR: value = CString(v.BstrText()); return true;
    case VT_BOOL: value = v.boolVal == VARIANT_TRUE ? CString("T") : CString("F"); return true;
    default: return false;
    }
}

// ---- double ----
BOOL CADORecordset::GetFieldValue(const char* name, double& value)
{
    _variant_t v;
    if (!ReadField("GetFieldValue", name ? name : "", 0, v))
        return FALSE;
    return DoubleOf(v, true, value) ? TRUE : FALSE;
}

BOOL CADORecordset::GetFieldValue(int index, double& value)
{
    _variant_t v;
    if (!ReadField("GetFieldValue", nullptr, index, v))
        return FALSE;
    return DoubleOf(v, false, value) ? TRUE : FALSE;
}

// ---- long / unsigned long ----
namespace {
// The field's value as a whole number for a variable that holds lo..hi: read whole, a fraction
// cut toward zero; a value the variable cannot hold raises an overflow error instead of being
// cut to the variable's width (70000 into an int stays 70000, into a byte it is refused).
long long WholeIn(const _variant_t& v, long long lo, long long hi)
{
    long long x = 0;
    if (tv::ado::WholeNumberOf(v, x)) {
        if (x < lo || x > hi)
            tv::ado::Raise(AdoHr::Overflow, "Overflow.");
        return x;
    }
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: return 0;
    case VT_CY: x = v.cyVal.int64 / 10000; break;
    case VT_DECIMAL: {
        // exact: the digits before the point
        bool ok = false;
        x = tv::ado::DecimalToText(v.decVal).section(u'.', 0, 0).toLongLong(&ok);
        if (!ok)
            tv::ado::Raise(AdoHr::Overflow, "Overflow.");
        break;
    }
    default: {
        double d = 0;
        if (!tv::data::NumericValue(v, d))
            return 0;
        d = std::trunc(d);
        if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)))
            tv::ado::Raise(AdoHr::Overflow, "Overflow.");
        x = static_cast<long long>(d);
    }
    }
    if (x < lo || x > hi)
        tv::ado::Raise(AdoHr::Overflow, "Overflow.");
    return x;
}

template <class T>
T WholeOf(const _variant_t& v)
{
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == sizeof(unsigned long long)) {
        // a 64-bit unsigned variable also holds the decimals past long long
        bool ok = false;
        const unsigned long long past = v.vt == VT_DECIMAL && v.decVal.sign == 0
                                            ? tv::ado::DecimalToText(v.decVal).section(u'.', 0, 0).toULongLong(&ok)
                                            : 0;
        if (ok && past > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return static_cast<T>(past);
    }
    constexpr auto hi = std::min<unsigned long long>(std::numeric_limits<T>::max(), std::numeric_limits<long long>::max());
    return static_cast<T>(WholeIn(v, std::numeric_limits<T>::min(), static_cast<long long>(hi)));
}
} // namespace

// Reads field `name` (or `index`) whole into `value`; a value it cannot hold is reported under
// the reader's name and leaves `value` unchanged.
template <class T>
BOOL CADORecordset::ReadWhole(const char* name, int index, T& value)
{
    _variant_t v;
    if (!ReadField("GetFieldValue", name, index, v))
        return FALSE;
    try {
        value = WholeOf<T>(v);
        return TRUE;
    } catch (const _com_error& e) {
        ADOError(name ? NameOp("GetFieldValue", name) : IndexOp("GetFieldValue", index), CString("CADORecordset::GetFieldValue"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::GetFieldValue(const char* name, long& value) { return ReadWhole(name ? name : "", 0, value); }
BOOL CADORecordset::GetFieldValue(int index, long& value) { return ReadWhole(nullptr, index, value); }
BOOL CADORecordset::GetFieldValue(const char* name, unsigned long& value) { return ReadWhole(name ? name : "", 0, value); }
BOOL CADORecordset::GetFieldValue(int index, unsigned long& value) { return ReadWhole(nullptr, index, value); }

// ---- unsigned char, int ----
BOOL CADORecordset::GetFieldValue(const char* name, unsigned char& value) { return ReadWhole(name ? name : "", 0, value); }
BOOL CADORecordset::GetFieldValue(int index, unsigned char& value) { return ReadWhole(nullptr, index, value); }
BOOL CADORecordset::GetFieldValue(const char* name, int& value) { return ReadWhole(name ? name : "", 0, value); }
BOOL CADORecordset::GetFieldValue(int index, int& value) { return ReadWhole(nullptr, index, value); }

// ---- text ----
BOOL CADORecordset::GetFieldValue(const char* name, CString& value, CString dateFormat)
{
    _variant_t v;
    if (!ReadField("GetFieldValue", name ? name : "", 0, v))
        return FALSE;
    return TextOf(v, dateFormat, value) ? TRUE : FALSE;
}

BOOL CADORecordset::GetFieldValue(int index, CString& value, CString dateFormat)
{
    _variant_t v;
    if (!ReadField("GetFieldValue", nullptr, index, v))
        return FALSE;
    return TextOf(v, dateFormat, value) ? TRUE : FALSE;
}

// ---- bool ----
BOOL CADORecordset::GetFieldValue(const char* name, bool& value)
{
    _variant_t v;
    if (!ReadField("GetFieldValue", name ? name : "", 0, v))
        return FALSE;
    if (v.IsNullOrEmpty()) {
        value = false;
        return TRUE;
    }
    if (v.vt != VT_BOOL)
        return FALSE;
    value = v.boolVal == VARIANT_TRUE;
    return TRUE;
}

BOOL CADORecordset::GetFieldValue(int index, bool& value)
{
    _variant_t v;
    if (!ReadField("GetFieldValue", nullptr, index, v))
        return FALSE;
    if (v.IsNullOrEmpty()) {
        value = false;
        return TRUE;
    }
    if (v.vt != VT_BOOL)
        return FALSE;
    value = v.boolVal == VARIANT_TRUE;
    return TRUE;
}

// ---- date and currency ----
bool CADORecordset::DateOf(const _variant_t& v, COleDateTime& value)
{
    if (v.IsNullOrEmpty()) {
        value.SetStatus(COleDateTime::null);
        return true;
    }
    if (v.vt != VT_DATE)
        return false;
    value = COleDateTime(v.date);
    value.SetStatus(COleDateTime::valid);
    return true;
}

bool CADORecordset::CurrencyOf(const _variant_t& v, COleCurrency& value)
{
    if (v.IsNullOrEmpty()) {
        value.m_cur.int64 = 0;
        value.SetStatus(COleCurrency::null);
        return true;
    }
    if (v.vt != VT_CY)
        return false;
    value.m_cur = v.cyVal;
    value.SetStatus(COleCurrency::valid);
    return true;
}

BOOL CADORecordset::GetFieldValue(const char* name, COleDateTime& value)
{
    _variant_t v;
    return ReadField("GetFieldValue", name ? name : "", 0, v) && DateOf(v, value) ? TRUE : FALSE;
}

BOOL CADORecordset::GetFieldValue(int index, COleDateTime& value)
{
    _variant_t v;
    return ReadField("GetFieldValue", nullptr, index, v) && DateOf(v, value) ? TRUE : FALSE;
}

BOOL CADORecordset::GetFieldValue(const char* name, COleCurrency& value)
{
    _variant_t v;
    return ReadField("GetFieldValue", name ? name : "", 0, v) && CurrencyOf(v, value) ? TRUE : FALSE;
}

BOOL CADORecordset::GetFieldValue(int index, COleCurrency& value)
{
    _variant_t v;
    return ReadField("GetFieldValue", nullptr, index, v) && CurrencyOf(v, value) ? TRUE : FALSE;
}

// ---- variant ----
BOOL CADORecordset::GetFieldValue(const char* name, _variant_t& value)
{
    return ReadField("GetFieldValue", name ? name : "", 0, value) ? TRUE : FALSE;
}

BOOL CADORecordset::GetFieldValue(int index, _variant_t& value)
{
    return ReadField("GetFieldValue", nullptr, index, value) ? TRUE : FALSE;
}

// ---- null / empty ----
BOOL CADORecordset::IsFieldNull(const char* name)
{
    _variant_t v;
    return ReadField("IsFieldNull", name ? name : "", 0, v) && v.vt == VT_NULL ? TRUE : FALSE;
}

BOOL CADORecordset::IsFieldNull(int index)
{
    _variant_t v;
    return ReadField("IsFieldNull", nullptr, index, v) && v.vt == VT_NULL ? TRUE : FALSE;
}

BOOL CADORecordset::IsFieldEmpty(const char* name)
{
    _variant_t v;
    return ReadField("IsFieldEmpty", name ? name : "", 0, v) && v.IsNullOrEmpty() ? TRUE : FALSE;
}

BOOL CADORecordset::IsFieldEmpty(int index)
{
    _variant_t v;
    return ReadField("IsFieldEmpty", nullptr, index, v) && v.IsNullOrEmpty() ? TRUE : FALSE;
}

long CADORecordset::GetFieldCount()
{
    try {
        return m_pAdoRecordset->GetFields()->GetCount();
    } catch (const _com_error& e) {
        ADOError(CString("GetFieldCount"), CString("CADORecordset::GetFieldCount"), &e);
        return 0;
    }
}

// ---- field information ----
BOOL CADORecordset::GetFieldInfo(FieldPtr field, CADOFieldInfo* info)
{
    try {
        std::memset(info, 0, sizeof(*info));
        const QByteArray name = field->GetName().qt().toUtf8();
        std::strncpy(info->m_strName, name.constData(), sizeof(info->m_strName) - 1);
        info->m_lDefinedSize = field->GetDefinedSize();
        info->m_nType = static_cast<short>(field->GetType());
        info->m_lAttributes = field->GetAttributes();
        if (!m_pAdoRecordset->GetEOF())
            info->m_lSize = field->GetActualSize();
        return TRUE;
    } catch (const _com_error& e) {
        ADOError(CString("GetFieldInfo(pField)"), CString("CADORecordset::GetFieldInfo"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::GetFieldInfo(const char* name, CADOFieldInfo* info)
{
    try {
        return GetFieldInfo(m_pAdoRecordset->GetFields()->GetItem(NameKey(name)), info);
    } catch (const _com_error& e) {
        ADOError(NameOp("GetFieldInfo", name), CString("CADORecordset::GetFieldInfo"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::GetFieldInfo(int index, CADOFieldInfo* info)
{
    try {
        return GetFieldInfo(m_pAdoRecordset->GetFields()->GetItem(IndexKey(index)), info);
    } catch (const _com_error& e) {
        ADOError(IndexOp("GetFieldInfo", index), CString("CADORecordset::GetFieldInfo"), &e);
        return FALSE;
    }
}

// ---- chunks ----
BOOL CADORecordset::GetChunk(FieldPtr field, CString& value)
{
    try {
        const long size = field->GetActualSize();
        QString text;
        for (long offset = 0; offset < size; offset += 100) {
            const _variant_t chunk = field->GetChunk(100);
            if (chunk.vt == VT_BSTR)
                text += chunk.BstrText();
        }
        value = CString(text);
        return TRUE;
    } catch (const _com_error& e) {
        ADOError(CString("GetChunk(pField)"), CString("CADORecordset::GetChunk"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::GetChunk(FieldPtr field, void* buffer)
{
    try {
        const long size = field->GetActualSize();
        auto* out = static_cast<unsigned char*>(buffer);
        long written = 0;
        for (long offset = 0; offset < size; offset += 100) {
            const _variant_t chunk = field->GetChunk(100);
            const QByteArray& bytes = chunk.Bytes();
            for (qsizetype i = 0; i < bytes.size() && i < 100; ++i)
                out[written++] = static_cast<unsigned char>(bytes[i]);
        }
        return TRUE;
    } catch (const _com_error& e) {
        ADOError(CString("GetChunk(pField)"), CString("CADORecordset::GetChunk"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::GetChunk(const char* name, CString& value)
{
    try {
        return GetChunk(m_pAdoRecordset->GetFields()->GetItem(NameKey(name)), value);
    } catch (const _com_error& e) {
        ADOError(CString("GetChunk(pField)"), CString("CADORecordset::GetChunk"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::GetChunk(int index, CString& value)
{
    try {
        return GetChunk(m_pAdoRecordset->GetFields()->GetItem(IndexKey(index)), value);
    } catch (const _com_error& e) {
        ADOError(CString("GetChunk(pField)"), CString("CADORecordset::GetChunk"), &e);
        return FALSE;
    }
}

CString CADORecordset::GetString(const char* columnDelimiter, const char* rowDelimiter, const char* nullText, long rows)
{
    const CString col = (columnDelimiter && *columnDelimiter) ? CString(columnDelimiter) : CString("\t");
    const CString row = (rowDelimiter && *rowDelimiter) ? CString(rowDelimiter) : CString("\r");
    const CString null = (nullText && *nullText) ? CString(nullText) : CString();
    try {
        if (rows == 0)
            rows = static_cast<long>(GetRecordCount());
        return CString(m_pAdoRecordset->GetString(adClipString, rows, _bstr_t(col), _bstr_t(row), _bstr_t(null)).qt());
    } catch (const _com_error& e) {
        ADOError(CString("GetString"), CString("CADORecordset::GetString"), &e);
        return CString();
    }
}
