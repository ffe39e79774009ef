// CGenData: the company-parameter cache over STO_ETA.
#include "tvframelib/data/GenData.h"

#include "tvframelib/core/GRDate.h"
#include "tvframelib/data/GenDataInternal.h"

#include <algorithm>
#include <cstdlib>

using tv::data::detail::FieldText;

namespace tv::data::detail {

CString VariantText(const _variant_t& value)
{
    if (value.IsNullOrEmpty())
        return CString();
    if (value.vt == VT_BSTR)
        return CString(value.BstrText());
    try {
        _variant_t text;
        text.ChangeType(VT_BSTR, &value);
        return CString(text.BstrText());
    } catch (const _com_error&) {
        return CString();
    }
}

CString FieldText(const _RecordsetPtr& rs, const char* name)
{
    return VariantText(rs->GetFields()->GetItem(_variant_t(name))->GetValue());
}

int TextToInt(const CString& text)
{
    return std::atoi(text.qt().toLatin1().constData());
}

long TextToLong(const CString& text)
{
    return std::atol(text.qt().toLatin1().constData());
}

double TextToDouble(const CString& text)
{
    return std::atof(text.qt().toLatin1().constData());
}

} // namespace tv::data::detail

namespace {
const char kSelectParam[] = "SELECT * FROM dbo.STO_ETA WHERE NAME = ?";

CString TextOf(const SYSTEMTIME& v)
{
    return CGRDate().DateToAnsi(v, 0, 0);
}
CString TextOf(double v)
{
    CString s;
    s.Format("%.6f", v);
    return s;
}
CString TextOf(long v)
{
    CString s;
    s.Format("%ld", v);
    return s;
}
CString TextOf(unsigned long v)
{
    return TextOf(static_cast<long>(v));
}
CString TextOf(int v)
{
    CString s;
    s.Format("%d", v);
    return s;
}

void FromText(const CString& text, SYSTEMTIME& v)
{
    CString t = text;
    t.Trim();
    v = CGRDate().AnsiToSysTime(t);
}
void FromText(const CString& text, double& v) { v = tv::data::detail::TextToDouble(text); }
void FromText(const CString& text, long& v) { v = tv::data::detail::TextToLong(text); }
void FromText(const CString& text, unsigned long& v) { v = static_cast<unsigned long>(tv::data::detail::TextToLong(text)); }
void FromText(const CString& text, int& v) { v = tv::data::detail::TextToInt(text); }

SYSTEMTIME EmptyDate()
{
    SYSTEMTIME st{};
    return st;
}
} // namespace

int CGenData::CompareSTDParam(const STD_PARAM_REC& a, const STD_PARAM_REC& b)
{
    const int c = a.NAME.CompareNoCase(b.NAME);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CGenData::FindSTDParam()
{
    const auto less = [](const STD_PARAM_REC& a, const STD_PARAM_REC& b) { return CompareSTDParam(a, b) < 0; };
    const auto it = std::lower_bound(m_saSTDParams.begin(), m_saSTDParams.end(), m_recSTDParam, less);
    if (it == m_saSTDParams.end() || CompareSTDParam(*it, m_recSTDParam) != 0)
        return -1;
    return static_cast<int>(it - m_saSTDParams.begin());
}

void CGenData::AddSTDParam(const STD_PARAM_REC& rec)
{
    m_saSTDParams.push_back(rec);
    std::stable_sort(m_saSTDParams.begin(), m_saSTDParams.end(), [](const STD_PARAM_REC& a, const STD_PARAM_REC& b) { return CompareSTDParam(a, b) < 0; });
}

_RecordsetPtr CGenData::QueryBound(const CString& sql, const std::vector<_variant_t>& params)
{
    CString text = sql;
    ConvertSqlCmd(text);
    tv::ado::ExecResult r = m_pConnection->Run(text.qt(), params, m_pConnection->GetCommandTimeout());
    _RecordsetPtr rs(std::make_shared<_Recordset>());
    rs->Attach(std::move(r), m_pConnection, text.qt(), params, adOpenStatic, adLockReadOnly, adUseClient);
    return rs;
}

long CGenData::ExecBound(const CString& sql, const std::vector<_variant_t>& params)
{
    CString text = sql;
    ConvertSqlCmd(text);
    return m_pConnection->Run(text.qt(), params, m_pConnection->GetCommandTimeout()).affected;
}

void CGenData::InitSTDParams(const CString& keyList, const CString& statement)
{
    m_saSTDParams.clear();
    CString sql("SELECT NAME, VAL, PERIGR FROM dbo.STO_ETA ORDER BY NAME ");
    std::vector<_variant_t> keys;
    if (!keyList.IsEmpty()) {
        QString list = keyList.qt();
        list.remove(u' ');
        QString markers;
        for (const QString& key : list.split(u',')) {
            keys.emplace_back(key);
            markers += markers.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        }
        sql = CString(QStringLiteral("SELECT NAME, VAL, PERIGR FROM dbo.STO_ETA WHERE NAME IN (%1) ORDER BY NAME ").arg(markers));
    }
    if (!statement.IsEmpty()) {
        sql = statement;
        keys.clear();
    }
    try {
        _RecordsetPtr rs = QueryBound(sql, keys);
        if (rs->GetState() != adStateOpen)
            return;
        for (; !rs->GetEOF(); rs->MoveNext()) {
            STD_PARAM_REC rec;
            rec.NAME = FieldText(rs, "NAME");
            if (!rec.NAME.IsEmpty()) {
                rec.VAL = FieldText(rs, "VAL");
                rec.PERIGR = FieldText(rs, "PERIGR");
            }
            m_saSTDParams.push_back(rec);
        }
    } catch (const _com_error&) {
        // the cache keeps what was read; it is sorted below
    }
    std::stable_sort(m_saSTDParams.begin(), m_saSTDParams.end(), [](const STD_PARAM_REC& a, const STD_PARAM_REC& b) { return CompareSTDParam(a, b) < 0; });
}

int CGenData::GetSTDParam(CString key, CString& value)
{
    if (key.IsEmpty())
        return 3;
    if (!m_pConnection)
        return 1;
    _RecordsetPtr rs;
    try {
        rs = QueryBound(CString(kSelectParam), {_variant_t(key)});
    } catch (const _com_error& e) {
        Report(CString("GetSTDParam : ") + CString(kSelectParam), CString("Σφάλμα!"), e);
        return 1;
    }
    value.Empty();
    try {
        if (rs->GetState() != adStateOpen || rs->GetEOF())
            return 2;
        value = FieldText(rs, "VAL");
    } catch (const _com_error& e) {
        Report(CString("GetSTDParam : ") + CString(kSelectParam), CString("Σφάλμα!"), e);
        return 1;
    }
    return 0;
}

template <class T>
static int GetTyped(CGenData& data, const CString& key, T& value)
{
    CString text;
    const int result = data.GetSTDParam(key, text);
    if (result == 0)
        FromText(text, value);
    return result;
}

int CGenData::GetSTDParam(CString key, SYSTEMTIME& value)
{
    value = EmptyDate();
    return GetTyped(*this, key, value);
}
int CGenData::GetSTDParam(CString key, double& value) { return GetTyped(*this, key, value); }
int CGenData::GetSTDParam(CString key, long& value) { return GetTyped(*this, key, value); }
int CGenData::GetSTDParam(CString key, unsigned long& value) { return GetTyped(*this, key, value); }
int CGenData::GetSTDParam(CString key, int& value) { return GetTyped(*this, key, value); }

int CGenData::GetFromSTDParam(CString key, CString& value)
{
    m_recSTDParam.NAME = key;
    const int at = FindSTDParam();
    if (at >= 0) {
        value = m_saSTDParams[static_cast<size_t>(at)].VAL;
        return 0;
    }
    const int result = GetSTDParam(key, value);
    if (result != 0)
        return result;
    m_recSTDParam.NAME = key;
    m_recSTDParam.PERIGR.Empty();
    m_recSTDParam.VAL = value;
    AddSTDParam(m_recSTDParam);
    return 0;
}

template <class T>
static int GetFromTyped(CGenData& data, const CString& key, T& value)
{
    CString text;
    const int result = data.GetFromSTDParam(key, text);
    if (result == 0)
        FromText(text, value);
    return result;
}

int CGenData::GetFromSTDParam(CString key, SYSTEMTIME& value)
{
    value = EmptyDate();
    CString text;
    const int result = GetFromSTDParam(key, text);
    if (result == 0 && !text.IsEmpty())
        FromText(text, value);
    return result;
}
int CGenData::GetFromSTDParam(CString key, long& value) { return GetFromTyped(*this, key, value); }
int CGenData::GetFromSTDParam(CString key, unsigned long& value) { return GetFromTyped(*this, key, value); }
int CGenData::GetFromSTDParam(CString key, double& value) { return GetFromTyped(*this, key, value); }
int CGenData::GetFromSTDParam(CString key, int& value) { return GetFromTyped(*this, key, value); }

int CGenData::SetSTDParam(CString key, CString value)
{
    if (key.IsEmpty())
        return 3;
    static const char kUpdate[] = "UPDATE dbo.STO_ETA SET NAME = ?, VAL = ? WHERE NAME = ?";
    try {
        if (!m_pConnection)
            tv::ado::Raise(E_POINTER, QStringLiteral("Invalid pointer"));
        const _variant_t val = value.IsEmpty() ? _variant_t::Null() : _variant_t(value);
        const long affected = ExecBound(CString(kUpdate), {_variant_t(key), val, _variant_t(key)});
        return affected > 0 ? 0 : 2;
    } catch (const _com_error& e) {
        Report(CString("SetSTDParam : ") + CString(kSelectParam), CString("Σφάλμα!"), e);
        return 1;
    }
}

int CGenData::SetSTDParam(CString key, SYSTEMTIME value) { return SetSTDParam(key, TextOf(value)); }
int CGenData::SetSTDParam(CString key, double value) { return SetSTDParam(key, TextOf(value)); }
int CGenData::SetSTDParam(CString key, long value) { return SetSTDParam(key, TextOf(value)); }
int CGenData::SetSTDParam(CString key, unsigned long value) { return SetSTDParam(key, TextOf(value)); }
int CGenData::SetSTDParam(CString key, int value) { return SetSTDParam(key, TextOf(value)); }

int CGenData::SetToSTDParam(CString key, CString value)
{
    m_recSTDParam.NAME = key;
    const int at = FindSTDParam();
    if (at >= 0) {
        STD_PARAM_REC& entry = m_saSTDParams[static_cast<size_t>(at)];
        const bool unchanged = entry.VAL == value;
        entry.VAL = value;
        if (unchanged)
            return 0;
    }
    return SetSTDParam(key, value);
}

int CGenData::SetToSTDParam(CString key, SYSTEMTIME value) { return SetToSTDParam(key, TextOf(value)); }
int CGenData::SetToSTDParam(CString key, long value) { return SetToSTDParam(key, TextOf(value)); }
int CGenData::SetToSTDParam(CString key, unsigned long value) { return SetToSTDParam(key, TextOf(value)); }
int CGenData::SetToSTDParam(CString key, double value) { return SetToSTDParam(key, TextOf(value)); }
int CGenData::SetToSTDParam(CString key, int value) { return SetToSTDParam(key, TextOf(value)); }
