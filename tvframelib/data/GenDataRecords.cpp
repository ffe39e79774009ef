// CGenData: searching, row edits and typed field access on the current recordset.
//
// Every operation goes to the recordset object's operation of the same name (CADORecordset),
// where conversions, rounding, code pages, NULL results and the reports of failures live. What
// this layer adds is how failures are shown: the record-level operations (search and edits)
// pass the data object's show-errors flag to the recordset object; field access clears it
// first, so a failing field access is recorded in the recordset object and never shown.
#include "tvframelib/data/GenData.h"


namespace {
// A field name as the recordset object takes it.
QByteArray Utf8(const CString& name)
{
    return name.qt().toUtf8();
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
    const QByteArray text = Utf8(criterion);
    return fromFirst ? m_rsCurrent.FindFirst(text.constData()) : m_rsCurrent.Find(text.constData(), 1);
}

BOOL CGenData::SeekInTable(CStringList* criteria, int fromFirst)
{
    if (!m_rsCurrent.GetRecordset())
        return FALSE;
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    for (POSITION pos = criteria->GetHeadPosition(); pos;) {
        const QByteArray text = Utf8(criteria->GetNext(pos));
        if (fromFirst ? m_rsCurrent.FindFirst(text.constData()) : m_rsCurrent.Find(text.constData(), 1))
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
    return m_rsCurrent.AddNew();
}

BOOL CGenData::ADOUpdateRecord()
{
    if (!m_rsCurrent.GetRecordset())
        return FALSE;
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    return m_rsCurrent.Update();
}

BOOL CGenData::ADODeleteRecord(int all)
{
    if (!m_rsCurrent.GetRecordset())
        return FALSE;
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    return all ? m_rsCurrent.DeleteAll() : m_rsCurrent.Delete();
}

// ---- field level: getters ----

CString CGenData::GetStrField(CString name, int escapes)
{
    m_rsCurrent.SetShowErrorMsg(0);
    return m_rsCurrent.GetStrField(Utf8(name).constData(), escapes);
}

CString CGenData::GetStrField(int index, int escapes)
{
    m_rsCurrent.SetShowErrorMsg(0);
    return m_rsCurrent.GetStrField(index, escapes);
}

CString CGenData::GetStrFieldOEM(CString name)
{
    m_rsCurrent.SetShowErrorMsg(0);
    return m_rsCurrent.GetStrFieldOEM(Utf8(name).constData());
}

CString CGenData::GetStrFieldOEM(int index)
{
    m_rsCurrent.SetShowErrorMsg(0);
    return m_rsCurrent.GetStrFieldOEM(index);
}

CString CGenData::GetStrFieldANSI(CString name)
{
    m_rsCurrent.SetShowErrorMsg(0);
    return m_rsCurrent.GetStrFieldANSI(Utf8(name).constData());
}

CString CGenData::GetStrFieldANSI(int index)
{
    m_rsCurrent.SetShowErrorMsg(0);
    return m_rsCurrent.GetStrFieldANSI(index);
}

int CGenData::GetIntField(CString name)
{
    m_rsCurrent.SetShowErrorMsg(0);
    return m_rsCurrent.GetIntField(Utf8(name).constData());
}

long CGenData::GetLongField(CString name)
{
    m_rsCurrent.SetShowErrorMsg(0);
    return m_rsCurrent.GetLongField(Utf8(name).constData());
}

double CGenData::GetDblField(CString name, unsigned decimals)
{
    m_rsCurrent.SetShowErrorMsg(0);
    return m_rsCurrent.GetDblField(Utf8(name).constData(), decimals);
}

float CGenData::GetFloatField(CString name, unsigned decimals)
{
    m_rsCurrent.SetShowErrorMsg(0);
    return m_rsCurrent.GetFloatField(Utf8(name).constData(), decimals);
}

BOOL CGenData::GetBoolField(CString name)
{
    m_rsCurrent.SetShowErrorMsg(0);
    return m_rsCurrent.GetBoolField(Utf8(name).constData());
}

SYSTEMTIME CGenData::GetDateField(CString name)
{
    m_rsCurrent.SetShowErrorMsg(0);
    return m_rsCurrent.GetDateField(Utf8(name).constData());
}

_variant_t CGenData::GetVarField(CString name)
{
    m_rsCurrent.SetShowErrorMsg(0);
    return m_rsCurrent.GetVarField(Utf8(name).constData());
}

CString CGenData::GetDateAnsiField(CString name)
{
    m_rsCurrent.SetShowErrorMsg(0);
    return m_rsCurrent.GetDateAnsiField(Utf8(name).constData());
}

// ---- field level: setters ----

void CGenData::SetIntField(CString name, int value)
{
    m_rsCurrent.SetShowErrorMsg(0);
    m_rsCurrent.SetIntField(Utf8(name).constData(), value);
}

void CGenData::SetLongField(CString name, long value)
{
    m_rsCurrent.SetShowErrorMsg(0);
    m_rsCurrent.SetLongField(Utf8(name).constData(), value);
}

void CGenData::SetDblField(CString name, double value, unsigned decimals)
{
    m_rsCurrent.SetShowErrorMsg(0);
    m_rsCurrent.SetDblField(Utf8(name).constData(), value, decimals);
}

void CGenData::SetFltField(CString name, float value, unsigned decimals)
{
    m_rsCurrent.SetShowErrorMsg(0);
    m_rsCurrent.SetFltField(Utf8(name).constData(), value, decimals);
}

void CGenData::SetBoolField(CString name, int value)
{
    m_rsCurrent.SetShowErrorMsg(0);
    m_rsCurrent.SetBoolField(Utf8(name).constData(), value);
}

void CGenData::SetDateField(CString name, SYSTEMTIME value)
{
    m_rsCurrent.SetShowErrorMsg(0);
    m_rsCurrent.SetDateField(Utf8(name).constData(), value);
}

void CGenData::SetDateTimeField(CString name, SYSTEMTIME value)
{
    m_rsCurrent.SetShowErrorMsg(0);
    m_rsCurrent.SetDateTimeField(Utf8(name).constData(), value);
}

void CGenData::SetVarField(CString name, _variant_t value)
{
    m_rsCurrent.SetShowErrorMsg(0);
    m_rsCurrent.SetVarField(Utf8(name).constData(), value);
}

void CGenData::SetStrField(CString name, CString value)
{
    m_rsCurrent.SetShowErrorMsg(0);
    m_rsCurrent.SetStrField(Utf8(name).constData(), value);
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
