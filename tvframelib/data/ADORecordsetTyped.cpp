// CADORecordset: typed access to the fields of the current row - the getters and setters by
// field name, the SetFieldValue family with its writer PutFieldValue, NULL and EMPTY, chunks.
//
// Every COM error is reported through ADOError with the operation text ("GetIntField(name)")
// and the routine ("CADORecordset::GetIntField"), and the operation then answers its empty
// result. The typed getters read through GetVarField, so a wrong name is reported once.
#include "tvframelib/data/ADORecordset.h"

#include "platform/win32/CodePage.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/TVMath.h"

#include <cstdlib>
#include <limits>

namespace {

SYSTEMTIME EmptyDate()
{
    return SYSTEMTIME{};
}

// The C runtime's atoi: optional blanks and sign, then leading digits; no digits give 0.
int AtoI(const QString& text)
{
    return std::atoi(text.toLatin1().constData());
}

// The numbers of a date text split at "-/ :." (year, month, day, hour, minute, second), as a
// valid date and time, or the empty date.
SYSTEMTIME DateOfPieces(const QString& text)
{
    int numbers[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    QString rest = text.trimmed();
    static const QString separators = QStringLiteral("-/ :.");
    while (!rest.isEmpty() && count < 6) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < rest.size(); ++i)
            if (separators.contains(rest[i])) {
                at = i;
                break;
            }
        if (at == 0)
            break;
        const QString piece = at < 0 ? rest : rest.left(at);
        rest = at < 0 ? QString() : rest.mid(at + 1);
        if (!piece.isEmpty())
            numbers[count++] = AtoI(piece);
    }
    const COleDateTime dt(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
    SYSTEMTIME out{};
    if (dt.GetStatus() != COleDateTime::valid || !dt.GetAsSystemTime(out))
        return EmptyDate();
    return out;
}

// The OLE date of the six fields of `st`; false when the conversion yields none.
bool OleDateOf(const SYSTEMTIME& st, DATE& out, bool& exact)
{
    SYSTEMTIME in = st;
    in.wMilliseconds = 0;
    if (!SystemTimeToVariantTime(&in, &out))
        return false;
    SYSTEMTIME back{};
    exact = VariantTimeToSystemTime(out, &back) && back.wYear == st.wYear && back.wMonth == st.wMonth && back.wDay == st.wDay &&
            back.wHour == st.wHour && back.wMinute == st.wMinute && back.wSecond == st.wSecond;
    return true;
}

CString Escapes(CString text)
{
    text.Replace("\\t", "\t");
    text.Replace("\\n", "\n");
    text.Replace("\\r", "\r");
    return text;
}

// A non-NULL value as text by the variant conversion; raises for values without a text form.
CString VariantTextOf(const _variant_t& v)
{
    if (v.IsNullOrEmpty())
        return CString();
    if (v.vt == VT_BSTR)
        return CString(v.BstrText());
    _variant_t text;
    text.ChangeType(VT_BSTR, &v);
    return CString(text.BstrText());
}

CString Op(const char* what, const char* name)
{
    CString op;
    op.Format("%s(%s)", what, name ? name : "");
    return op;
}

CString Routine(const char* what)
{
    return CString("CADORecordset::") + CString(what);
}

} // namespace

// ---- getters ----

_variant_t CADORecordset::GetVarField(const char* name)
{
    _variant_t result = _variant_t::Null();
    if (!name || !*name)
        return result;
    try {
        result = m_pAdoRecordset->GetFields()->GetItem(NameKey(name))->GetValue();
    } catch (const _com_error& e) {
        ADOError(Op("GetVarField", name), Routine("GetVarField"), &e);
        return _variant_t::Null();
    }
    return result;
}

CString CADORecordset::GetStrField(const char* name, int flag)
{
    const _variant_t v = GetVarField(name);
    CString text;
    try {
        text = VariantTextOf(v);
    } catch (const _com_error& e) {
        // a value without a text form (binary data) is reported, not thrown at a reader of text
        ADOError(Op("GetStrField", name), Routine("GetStrField"), &e);
        return CString();
    }
    return flag ? Escapes(text) : text;
}

CString CADORecordset::GetStrField(int index, int flag)
{
    _variant_t v;
    try {
        v = m_pAdoRecordset->GetFields()->GetItem(IndexKey(index))->GetValue();
    } catch (const _com_error& e) {
        ADOError(IndexOp("GetStrField", index), Routine("GetStrField"), &e);
        return CString();
    }
    CString text;
    try {
        text = VariantTextOf(v);
    } catch (const _com_error& e) {
        ADOError(IndexOp("GetStrField", index), Routine("GetStrField"), &e);
        return CString();
    }
    return flag ? Escapes(text) : text;
}

CString CADORecordset::GetStrFieldOEM(const char* name)
{
    CString text = FromAnsi(CharToOem(ToAnsi(GetStrField(name, 0))));
    text.TrimRight();
    return text;
}

CString CADORecordset::GetStrFieldOEM(int index)
{
    CString text = FromAnsi(CharToOem(ToAnsi(GetStrField(index, 0))));
    text.TrimRight();
    return text;
}

CString CADORecordset::GetStrFieldANSI(const char* name)
{
    CString text = FromAnsi(OemToChar(ToAnsi(GetStrField(name, 0))));
    text.TrimRight();
    return text;
}

CString CADORecordset::GetStrFieldANSI(int index)
{
    CString text = FromAnsi(OemToChar(ToAnsi(GetStrField(index, 0))));
    text.TrimRight();
    return text;
}

int CADORecordset::GetIntField(const char* name)
{
    const _variant_t v = GetVarField(name);
    if (v.IsNullOrEmpty())
        return 0;
    try {
        return static_cast<int>(static_cast<long>(v));
    } catch (const _com_error& e) {
        ADOError(Op("GetIntField", name), Routine("GetIntField"), &e);
        return 0;
    }
}

long CADORecordset::GetLongField(const char* name)
{
    const _variant_t v = GetVarField(name);
    if (v.IsNullOrEmpty())
        return 0;
    try {
        return static_cast<long>(v);
    } catch (const _com_error& e) {
        ADOError(Op("GetLongField", name), Routine("GetLongField"), &e);
        return 0;
    }
}

double CADORecordset::GetDblField(const char* name, unsigned decimals)
{
    const _variant_t v = GetVarField(name);
    if (v.IsNullOrEmpty())
        return 0;
    try {
        return CTVMath::Round(static_cast<double>(v), static_cast<int>(decimals), 0);
    } catch (const _com_error& e) {
        ADOError(Op("GetDblField", name), Routine("GetDblField"), &e);
        return 0;
    }
}

float CADORecordset::GetFloatField(const char* name, unsigned decimals)
{
    const _variant_t v = GetVarField(name);
    if (v.IsNullOrEmpty())
        return 0;
    try {
        return static_cast<float>(CTVMath::Round(static_cast<double>(static_cast<float>(v)), static_cast<int>(decimals), 0));
    } catch (const _com_error& e) {
        ADOError(Op("GetFloatField", name), Routine("GetFloatField"), &e);
        return 0;
    }
}

BOOL CADORecordset::GetBoolField(const char* name)
{
    const _variant_t v = GetVarField(name);
    if (v.IsNullOrEmpty())
        return FALSE;
    if (v.vt == VT_BSTR) {
        CString text(v.BstrText());
        text.MakeUpper();
        return (text.CompareNoCase(CString("Ν")) == 0 || text == CString("1")) ? 1 : 0;
    }
    if (v.vt == VT_BOOL)
        return static_cast<BOOL>(v.boolVal);
    try {
        _variant_t b;
        b.ChangeType(VT_BOOL, &v);
        return static_cast<BOOL>(b.boolVal);
    } catch (const _com_error& e) {
        ADOError(Op("GetBoolField", name), Routine("GetBoolField"), &e);
        return FALSE;
    }
}

SYSTEMTIME CADORecordset::GetDateField(const char* name)
{
    SYSTEMTIME result = EmptyDate();
    try {
        const _variant_t v = GetVarField(name);
        if (v.vt == VT_DATE) {
            const COleDateTime dt(v.date);
            if (dt.GetStatus() == COleDateTime::valid)
                dt.GetAsSystemTime(result);
            return result;
        }
        if (v.vt != VT_BSTR)
            return result;
        COleDateTime parsed;
        if (parsed.ParseDateTime(CString(v.BstrText())) && parsed.GetStatus() == COleDateTime::valid) {
            parsed.GetAsSystemTime(result);
            return result;
        }
        return DateOfPieces(v.BstrText());
    } catch (const _com_error& e) {
        ADOError(Op("GetDateField", name), Routine("GetDateField"), &e);
    } catch (...) {
        // dropped without a report; the date held so far stands
    }
    return result;
}

CString CADORecordset::GetDateAnsiField(const char* name)
{
    return CGRDate().DateToAnsi(GetDateField(name), 0, 0);
}

// ---- setters by name ----


void CADORecordset::SetNamed(const char* what, const char* name, const _variant_t& value)
{
    try {
        m_pAdoRecordset->GetFields()->GetItem(NameKey(name))->PutValue(value);
    } catch (const _com_error& e) {
        ADOError(Op(what, name), Routine(what), &e);
    }
}

void CADORecordset::SetVarField(const char* name, _variant_t value)
{
    SetNamed("SetVarField", name, value);
}

void CADORecordset::SetIntField(const char* name, int value)
{
    SetNamed("SetIntField", name, _variant_t(static_cast<long>(value)));
}

void CADORecordset::SetLongField(const char* name, long value)
{
    SetNamed("SetLongField", name, _variant_t(value));
}

void CADORecordset::SetBoolField(const char* name, int value)
{
    SetNamed("SetBoolField", name, _variant_t(static_cast<long>(value)));
}

void CADORecordset::SetDblField(const char* name, double value, unsigned decimals)
{
    SetNamed("SetDblField", name, _variant_t(CTVMath::Round(value, static_cast<int>(decimals), 0)));
}

void CADORecordset::SetFltField(const char* name, float value, unsigned decimals)
{
    SetNamed("SetFltField", name, _variant_t(static_cast<float>(CTVMath::Round(static_cast<double>(value), static_cast<int>(decimals), 0))));
}

void CADORecordset::SetDateField(const char* name, SYSTEMTIME date)
{
    try {
        _variant_t value;
        if (CADOTypes::IsDB2Kind(m_eDbKind)) {
            value = _variant_t(CGRDate(m_eDbKind).DateToAnsi(date, 0, 0));
        } else {
            DATE ole = 0;
            bool exact = false;
            if (!OleDateOf(date, ole, exact) || !exact)
                ole = 0;
            value = _variant_t(static_cast<double>(ole), VT_DATE);
        }
        m_pAdoRecordset->GetFields()->GetItem(NameKey(name))->PutValue(value);
    } catch (const _com_error& e) {
        ADOError(Op("SetDateField", name), Routine("SetDateField"), &e);
    } catch (...) {
        // dropped without a report; nothing is written
    }
}

void CADORecordset::SetDateTimeField(const char* name, SYSTEMTIME date)
{
    try {
        _variant_t value;
        if (CADOTypes::IsDB2Kind(m_eDbKind)) {
            value = _variant_t(CGRDate(m_eDbKind).DateToAnsi(date, 1, 1));
        } else {
            DATE ole = 0;
            bool exact = false;
            if (!OleDateOf(date, ole, exact))
                ole = 0;
            value = _variant_t(static_cast<double>(ole), VT_DATE);
        }
        m_pAdoRecordset->GetFields()->GetItem(NameKey(name))->PutValue(value);
    } catch (const _com_error& e) {
        ADOError(Op("SetDateTimeField", name), Routine("SetDateTimeField"), &e);
    } catch (...) {
        // dropped without a report; nothing is written
    }
}

void CADORecordset::SetStrField(const char* name, CString value)
{
    try {
        CADOFieldInfo info{};
        if (!GetFieldInfo(name, &info))
            return;
        if (info.m_nType == adDouble || info.m_nType == adDecimal || info.m_nType == adNumeric) {
            value.TrimLeft();
            value.Replace(",", ".");
        }
        m_pAdoRecordset->GetFields()->GetItem(NameKey(name))->PutValue(_variant_t(value));
    } catch (const _com_error& e) {
        ADOError(Op("SetStrField", name), Routine("SetStrField"), &e);
    } catch (...) {
        // dropped without a report; nothing is written
    }
}

// ---- the SetFieldValue family ----

BOOL CADORecordset::PutFieldValue(const char* name, const _variant_t& value)
{
    try {
        if (m_pAdoRecordset->GetLockType() == adLockReadOnly)
            return TRUE;
        m_pAdoRecordset->GetFields()->GetItem(NameKey(name))->PutValue(value);
        return TRUE;
    } catch (const _com_error& e) {
        ADOError(Op("PutFieldValue", name), Routine("PutFieldValue"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::PutFieldValue(const _variant_t& index, const _variant_t& value)
{
    try {
        if (m_pAdoRecordset->GetLockType() == adLockReadOnly)
            return TRUE;
        m_pAdoRecordset->GetFields()->GetItem(index)->PutValue(value);
        return TRUE;
    } catch (const _com_error& e) {
        long n = 0;
        try {
            n = static_cast<long>(index);
        } catch (const _com_error&) {
        }
        ADOError(IndexOp("PutFieldValue", static_cast<int>(n)), Routine("PutFieldValue"), &e);
        return FALSE;
    }
}

namespace {
_variant_t TextValue(const CString& value)
{
    return value.IsEmpty() ? _variant_t::Null() : _variant_t(value);
}
_variant_t BoolValue(bool value)
{
    _variant_t v(false);
    v.boolVal = value ? 1 : 0;  // 1 for true, as the framework writes it
    return v;
}
// An unsigned long whole (this platform's has 64 bits): within 32 bits as COM's unsigned long,
// beyond them as a 64-bit integer, and past that as an exact decimal, so that the column's own
// range takes or refuses it as it does every other number.
_variant_t UnsignedValue(unsigned long value)
{
    if (value <= std::numeric_limits<unsigned int>::max())
        return _variant_t(static_cast<unsigned int>(value));
    if (value <= static_cast<unsigned long>(std::numeric_limits<long long>::max()))
        return _variant_t(static_cast<long long>(value));
    DECIMAL whole;
    whole.Lo64 = value;
    return _variant_t(whole);
}
} // namespace

BOOL CADORecordset::SetFieldValue(int index, CString value) { return PutFieldValue(IndexKey(index), TextValue(value)); }
BOOL CADORecordset::SetFieldValue(const char* name, CString value) { return PutFieldValue(name, TextValue(value)); }
BOOL CADORecordset::SetFieldValue(int index, unsigned char value) { return PutFieldValue(IndexKey(index), _variant_t(static_cast<BYTE>(value))); }
BOOL CADORecordset::SetFieldValue(const char* name, unsigned char value) { return PutFieldValue(name, _variant_t(static_cast<BYTE>(value))); }
// An int is written whole: keeping only its low 16 bits would store another number.
BOOL CADORecordset::SetFieldValue(int index, int value) { return PutFieldValue(IndexKey(index), _variant_t(static_cast<long>(value))); }
BOOL CADORecordset::SetFieldValue(const char* name, int value) { return PutFieldValue(name, _variant_t(static_cast<long>(value))); }
BOOL CADORecordset::SetFieldValue(int index, long value) { return PutFieldValue(IndexKey(index), _variant_t(value)); }
BOOL CADORecordset::SetFieldValue(const char* name, long value) { return PutFieldValue(name, _variant_t(value)); }
BOOL CADORecordset::SetFieldValue(int index, unsigned long value) { return PutFieldValue(IndexKey(index), UnsignedValue(value)); }
BOOL CADORecordset::SetFieldValue(const char* name, unsigned long value) { return PutFieldValue(name, UnsignedValue(value)); }
BOOL CADORecordset::SetFieldValue(int index, double value) { return PutFieldValue(IndexKey(index), _variant_t(value)); }
BOOL CADORecordset::SetFieldValue(const char* name, double value) { return PutFieldValue(name, _variant_t(value)); }
BOOL CADORecordset::SetFieldValue(int index, COleDateTime value) { return PutFieldValue(IndexKey(index), _variant_t(static_cast<DATE>(value), VT_DATE)); }
BOOL CADORecordset::SetFieldValue(const char* name, COleDateTime value) { return PutFieldValue(name, _variant_t(static_cast<DATE>(value), VT_DATE)); }
BOOL CADORecordset::SetFieldValue(int index, bool value) { return PutFieldValue(IndexKey(index), BoolValue(value)); }
BOOL CADORecordset::SetFieldValue(const char* name, bool value) { return PutFieldValue(name, BoolValue(value)); }
BOOL CADORecordset::SetFieldValue(int index, _variant_t value) { return PutFieldValue(IndexKey(index), value); }
BOOL CADORecordset::SetFieldValue(const char* name, _variant_t value) { return PutFieldValue(name, value); }

BOOL CADORecordset::SetFieldValue(int index, COleCurrency value)
{
    if (value.GetStatus() == COleCurrency::invalid)
        return FALSE;
    return PutFieldValue(IndexKey(index), _variant_t(static_cast<CY>(value)));
}

BOOL CADORecordset::SetFieldValue(const char* name, COleCurrency value)
{
    if (value.GetStatus() == COleCurrency::invalid)
        return FALSE;
    return PutFieldValue(name, _variant_t(static_cast<CY>(value)));
}

BOOL CADORecordset::SetFieldNull(const char* name) { return PutFieldValue(name, _variant_t::Null()); }
BOOL CADORecordset::SetFieldNull(int index) { return PutFieldValue(IndexKey(index), _variant_t::Null()); }
BOOL CADORecordset::SetFieldEmpty(const char* name) { return PutFieldValue(name, _variant_t()); }
BOOL CADORecordset::SetFieldEmpty(int index) { return PutFieldValue(IndexKey(index), _variant_t()); }

// ---- chunks ----

BOOL CADORecordset::GetChunk(const char* name, void* buffer)
{
    FieldPtr field;
    try {
        field = m_pAdoRecordset->GetFields()->GetItem(NameKey(name));
    } catch (const _com_error& e) {
        ADOError(Op("GetChunk", name), Routine("GetChunk"), &e);
        return FALSE;
    }
    return GetChunk(field, buffer);
}

BOOL CADORecordset::GetChunk(int index, void* buffer)
{
    FieldPtr field;
    try {
        field = m_pAdoRecordset->GetFields()->GetItem(IndexKey(index));
    } catch (const _com_error& e) {
        ADOError(IndexOp("GetChunk", index), Routine("GetChunk"), &e);
        return FALSE;
    }
    return GetChunk(field, buffer);
}

BOOL CADORecordset::AppendChunk(FieldPtr field, const void* data, UINT length)
{
    try {
        const QByteArray bytes(static_cast<const char*>(data), static_cast<qsizetype>(length));
        const DataTypeEnum type = field->GetType();
        const bool binary = type == adBinary || type == adVarBinary || type == adLongVarBinary;
        field->AppendChunk(binary ? _variant_t::FromBytes(bytes) : _variant_t(FromAnsi(bytes)));
        return TRUE;
    } catch (const _com_error& e) {
        ADOError(CString("AppendChunk(pField)"), Routine("AppendChunk"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::AppendChunk(const char* name, const void* data, UINT length)
{
    FieldPtr field;
    try {
        field = m_pAdoRecordset->GetFields()->GetItem(NameKey(name));
    } catch (const _com_error& e) {
        ADOError(Op("AppendChunk", name), Routine("AppendChunk"), &e);
        return FALSE;
    }
    return AppendChunk(field, data, length);
}

BOOL CADORecordset::AppendChunk(int index, const void* data, UINT length)
{
    FieldPtr field;
    try {
        field = m_pAdoRecordset->GetFields()->GetItem(IndexKey(index));
    } catch (const _com_error& e) {
        ADOError(IndexOp("AppendChunk", index), Routine("AppendChunk"), &e);
        return FALSE;
    }
    return AppendChunk(field, data, length);
}
