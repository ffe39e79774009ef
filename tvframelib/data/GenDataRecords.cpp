// CGenData: searching, row edits and typed field access on the current recordset.
//
// Record-level operations pass the data object's show-errors flag to the recordset object; field
// access clears it first, so a failing field access is recorded in the recordset object and never
// shown. The search and edit calls and the setters go to the recordset object's operations of the
// same name (CADORecordset's edits); where the recordset object does not offer one, the facade's
// operation answers FALSE (setters write nothing).
#include "tvframelib/data/GenData.h"

#include "platform/win32/CodePage.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/TVMath.h"
#include "tvframelib/data/GenDataInternal.h"

#include <QtCore/QRegularExpression>

namespace {

// ---- the recordset object's edits, where it has them ----
template <class R>
BOOL CallAddNew(R& rs)
{
    if constexpr (requires { rs.AddNew(); })
        return rs.AddNew();
    else
        return FALSE;
}
template <class R>
BOOL CallUpdate(R& rs)
{
    if constexpr (requires { rs.Update(); })
        return rs.Update();
    else
        return FALSE;
}
template <class R>
BOOL CallDelete(R& rs)
{
    if constexpr (requires { rs.Delete(); })
        return rs.Delete();
    else
        return FALSE;
}
template <class R>
BOOL CallDeleteAll(R& rs)
{
    if constexpr (requires { rs.DeleteAll(); })
        return rs.DeleteAll();
    else
        return FALSE;
}
template <class R>
BOOL CallFindFirst(R& rs, const CString& criterion)
{
    if constexpr (requires { rs.FindFirst(criterion); })
        return rs.FindFirst(criterion);
    else
        return FALSE;
}
template <class R>
BOOL CallFind(R& rs, const CString& criterion)
{
    if constexpr (requires { rs.Find(criterion, 1); })
        return rs.Find(criterion, 1);
    else
        return FALSE;
}
template <class R, class V>
void CallSetFieldValue(R& rs, const CString& name, const V& value)
{
    if constexpr (requires { rs.SetFieldValue(name.qt().toUtf8().constData(), value); })
        rs.SetFieldValue(name.qt().toUtf8().constData(), value);
}

SYSTEMTIME EmptyDate()
{
    SYSTEMTIME st{};
    return st;
}

// The numbers of a date text split at "-/ :." (year, month, day, hour, minute, second).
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
            numbers[count++] = tv::data::detail::TextToInt(CString(piece));
    }
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(numbers[0]);
    st.wMonth = static_cast<WORD>(numbers[1]);
    st.wDay = static_cast<WORD>(numbers[2]);
    st.wHour = static_cast<WORD>(numbers[3]);
    st.wMinute = static_cast<WORD>(numbers[4]);
    st.wSecond = static_cast<WORD>(numbers[5]);
    DATE d = 0;
    if (!SystemTimeToVariantTime(&st, &d))
        return EmptyDate();
    SYSTEMTIME out{};
    VariantTimeToSystemTime(d, &out);
    out.wMilliseconds = 0;
    return out;
}

} // namespace

// ---- record level ----

BOOL CGenData::SeekInTable(CString criterion, int fromFirst)
{
    if (!m_rsCurrent.GetRecordset())
        return FALSE;
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    if (ADOIsEOF())
        return FALSE;
    return fromFirst ? CallFindFirst(m_rsCurrent, criterion) : CallFind(m_rsCurrent, criterion);
}

BOOL CGenData::SeekInTable(CStringList* criteria, int fromFirst)
{
    if (!m_rsCurrent.GetRecordset())
        return FALSE;
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    for (POSITION pos = criteria->GetHeadPosition(); pos;) {
        const CString criterion = criteria->GetNext(pos);
        if (fromFirst ? CallFindFirst(m_rsCurrent, criterion) : CallFind(m_rsCurrent, criterion))
            return TRUE;
    }
    return FALSE;
}

BOOL CGenData::ADOInsertRecord()
{
    if (!m_rsCurrent.GetRecordset())
        return FALSE;
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    if (!m_rsCurrent.IsOpen())
        return FALSE;
    return CallAddNew(m_rsCurrent);
}

BOOL CGenData::ADOUpdateRecord()
{
    if (!m_rsCurrent.GetRecordset())
        return FALSE;
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    return CallUpdate(m_rsCurrent);
}

BOOL CGenData::ADODeleteRecord(int all)
{
    if (!m_rsCurrent.GetRecordset())
        return FALSE;
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    return all ? CallDeleteAll(m_rsCurrent) : CallDelete(m_rsCurrent);
}

// ---- field level: getters ----

namespace {
// The value of a field of the recordset object's current row; a failure is kept in the object
// (silently) and answers false.
bool ReadValue(CADORecordset& rs, const _variant_t& key, _variant_t& out)
{
    rs.SetShowErrorMsg(0);
    try {
        out = rs.GetRecordset()->GetFields()->GetItem(key)->GetValue();
        return true;
    } catch (const _com_error&) {
        return false;
    }
}

CString TextOfValue(const _variant_t& v, int escapes)
{
    CString text = tv::data::detail::VariantText(v);
    if (escapes) {
        text.Replace("\\t", "\t");
        text.Replace("\\n", "\n");
        text.Replace("\\r", "\r");
    }
    return text;
}
} // namespace

CString CGenData::GetStrField(CString name, int escapes)
{
    _variant_t v;
    return ReadValue(m_rsCurrent, _variant_t(name), v) ? TextOfValue(v, escapes) : CString();
}

CString CGenData::GetStrField(int index, int escapes)
{
    _variant_t v;
    return ReadValue(m_rsCurrent, _variant_t(static_cast<long>(index)), v) ? TextOfValue(v, escapes) : CString();
}

CString CGenData::GetStrFieldOEM(CString name)
{
    CString text = FromAnsi(CharToOem(ToAnsi(GetStrField(name, 0))));
    text.TrimRight();
    return text;
}

CString CGenData::GetStrFieldOEM(int index)
{
    CString text = FromAnsi(CharToOem(ToAnsi(GetStrField(index, 0))));
    text.TrimRight();
    return text;
}

CString CGenData::GetStrFieldANSI(CString name)
{
    CString text = FromAnsi(OemToChar(ToAnsi(GetStrField(name, 0))));
    text.TrimRight();
    return text;
}

CString CGenData::GetStrFieldANSI(int index)
{
    CString text = FromAnsi(OemToChar(ToAnsi(GetStrField(index, 0))));
    text.TrimRight();
    return text;
}

int CGenData::GetIntField(CString name)
{
    return static_cast<int>(GetLongField(name));
}

long CGenData::GetLongField(CString name)
{
    _variant_t v;
    if (!ReadValue(m_rsCurrent, _variant_t(name), v) || v.IsNullOrEmpty())
        return 0;
    try {
        return static_cast<long>(v);
    } catch (const _com_error&) {
        return 0;
    }
}

double CGenData::GetDblField(CString name, unsigned decimals)
{
    _variant_t v;
    if (!ReadValue(m_rsCurrent, _variant_t(name), v) || v.IsNullOrEmpty())
        return 0;
    try {
        return CTVMath::Round(static_cast<double>(v), decimals, 0);
    } catch (const _com_error&) {
        return 0;
    }
}

float CGenData::GetFloatField(CString name, unsigned decimals)
{
    return static_cast<float>(GetDblField(name, decimals));
}

BOOL CGenData::GetBoolField(CString name)
{
    _variant_t v;
    if (!ReadValue(m_rsCurrent, _variant_t(name), v) || v.IsNullOrEmpty())
        return FALSE;
    if (v.vt == VT_BSTR) {
        CString text(v.BstrText());
        text.MakeUpper();
        return (text == CString("Ν") || text == CString("1")) ? 1 : 0;
    }
    try {
        _variant_t b;
        b.ChangeType(VT_BOOL, &v);
        return static_cast<BOOL>(b.boolVal);
    } catch (const _com_error&) {
        return FALSE;
    }
}

SYSTEMTIME CGenData::GetDateField(CString name)
{
    _variant_t v;
    if (!ReadValue(m_rsCurrent, _variant_t(name), v) || v.IsNullOrEmpty())
        return EmptyDate();
    if (v.vt == VT_DATE) {
        SYSTEMTIME st{};
        if (!VariantTimeToSystemTime(v.date, &st))
            return EmptyDate();
        st.wMilliseconds = 0;
        return st;
    }
    if (v.vt != VT_BSTR)
        return EmptyDate();
    try {
        _variant_t d;
        d.ChangeType(VT_DATE, &v);
        SYSTEMTIME st{};
        if (VariantTimeToSystemTime(d.date, &st)) {
            st.wMilliseconds = 0;
            return st;
        }
    } catch (const _com_error&) {
        // read the numbers of the text instead
    }
    return DateOfPieces(v.BstrText());
}

_variant_t CGenData::GetVarField(CString name)
{
    _variant_t v;
    if (name.IsEmpty() || !ReadValue(m_rsCurrent, _variant_t(name), v))
        return _variant_t::Null();
    return v;
}

CString CGenData::GetDateAnsiField(CString name)
{
    return CGRDate().DateToAnsi(GetDateField(name), 0, 0);
}

// ---- field level: setters ----

void CGenData::SetIntField(CString name, int value)
{
    m_rsCurrent.SetShowErrorMsg(0);
    CallSetFieldValue(m_rsCurrent, name, static_cast<long>(value));
}

void CGenData::SetLongField(CString name, long value)
{
    m_rsCurrent.SetShowErrorMsg(0);
    CallSetFieldValue(m_rsCurrent, name, value);
}

void CGenData::SetDblField(CString name, double value, unsigned decimals)
{
    m_rsCurrent.SetShowErrorMsg(0);
    CallSetFieldValue(m_rsCurrent, name, CTVMath::Round(value, decimals, 0));
}

void CGenData::SetFltField(CString name, float value, unsigned decimals)
{
    m_rsCurrent.SetShowErrorMsg(0);
    CallSetFieldValue(m_rsCurrent, name, static_cast<float>(CTVMath::Round(value, decimals, 0)));
}

void CGenData::SetBoolField(CString name, int value)
{
    m_rsCurrent.SetShowErrorMsg(0);
    CallSetFieldValue(m_rsCurrent, name, static_cast<long>(value));
}

void CGenData::SetDateField(CString name, SYSTEMTIME value)
{
    m_rsCurrent.SetShowErrorMsg(0);
    value.wHour = value.wMinute = value.wSecond = value.wMilliseconds = 0;
    DATE d = 0;
    if (SystemTimeToVariantTime(&value, &d))
        CallSetFieldValue(m_rsCurrent, name, _variant_t(static_cast<double>(d), VT_DATE));
}

void CGenData::SetDateTimeField(CString name, SYSTEMTIME value)
{
    m_rsCurrent.SetShowErrorMsg(0);
    DATE d = 0;
    if (SystemTimeToVariantTime(&value, &d))
        CallSetFieldValue(m_rsCurrent, name, _variant_t(static_cast<double>(d), VT_DATE));
}

void CGenData::SetVarField(CString name, _variant_t value)
{
    m_rsCurrent.SetShowErrorMsg(0);
    CallSetFieldValue(m_rsCurrent, name, value);
}

void CGenData::SetStrField(CString name, CString value)
{
    m_rsCurrent.SetShowErrorMsg(0);
    CallSetFieldValue(m_rsCurrent, name, value);
}

// ---- field metadata ----

int CGenData::GetFieldCount()
{
    m_rsCurrent.SetShowErrorMsg(0);
    try {
        return static_cast<int>(m_rsCurrent.GetRecordset()->GetFields()->GetCount());
    } catch (const _com_error&) {
        return 0;
    }
}

CString CGenData::GetFieldName(int index)
{
    m_rsCurrent.SetShowErrorMsg(0);
    try {
        return CString(m_rsCurrent.GetRecordset()->GetFields()->ItemAt(index)->GetName().qt());
    } catch (const _com_error&) {
        return CString();
    }
}

int CGenData::GetFieldPosition(CString name)
{
    m_rsCurrent.SetShowErrorMsg(0);
    try {
        return static_cast<int>(m_rsCurrent.GetRecordset()->GetFields()->IndexOf(name.qt()));
    } catch (const _com_error&) {
        return -1;
    }
}

DataTypeEnum CGenData::GetFieldType(int index)
{
    m_rsCurrent.SetShowErrorMsg(0);
    try {
        return m_rsCurrent.GetRecordset()->GetFields()->ItemAt(index)->GetType();
    } catch (const _com_error&) {
        return adEmpty;
    }
}

DataTypeEnum CGenData::GetFieldType(CString name)
{
    m_rsCurrent.SetShowErrorMsg(0);
    try {
        return m_rsCurrent.GetRecordset()->GetFields()->GetItem(_variant_t(name))->GetType();
    } catch (const _com_error&) {
        return adEmpty;
    }
}

BOOL CGenData::IsFieldExist(CString name)
{
    return GetFieldPosition(name) >= 0 ? TRUE : FALSE;
}

void CGenData::GetRecSetFlds(CStringArray& names)
{
    names.RemoveAll();
    const int count = GetFieldCount();
    for (int i = 0; i < count; ++i)
        names.Add(GetFieldName(i));
}
