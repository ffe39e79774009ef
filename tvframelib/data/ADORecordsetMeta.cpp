// CADORecordset: field names, positions and types, and Clone.
#include "tvframelib/data/ADORecordset.h"

BOOL CADORecordset::Clone(CADORecordset& target)
{
    try {
        target.m_pAdoRecordset = m_pAdoRecordset->Clone(adLockUnspecified);
        return TRUE;
    } catch (const _com_error& e) {
        ADOError(CString("Clone()"), CString("CADORecordset::Clone"), &e);
        return FALSE;
    }
}

CString CADORecordset::GetFieldName(int index)
{
    CADOFieldInfo info {};
    if (!GetFieldInfo(index, &info))
        return CString();
    return CString(info.m_strName);
}

int CADORecordset::GetFieldPosition(const CString& name)
{
    try {
        const long count = GetFieldCount();
        for (int i = 0; i < count; ++i) {
            if (GetFieldName(i).CompareNoCase(name) == 0)
                return i;
        }
        return -1;
    } catch (const _com_error& e) {
        CString op;
        op.Format("GetFieldPosition(%s)", name);
        ADOError(op, CString("CADORecordset::GetFieldPosition"), &e);
        return -1;
    }
}

DataTypeEnum CADORecordset::GetFieldType(int index)
{
    CADOFieldInfo info {};
    return GetFieldInfo(index, &info) ? static_cast<DataTypeEnum>(info.m_nType) : adVarChar;
}

DataTypeEnum CADORecordset::GetFieldType(const CString& name)
{
    CADOFieldInfo info {};
    const QByteArray utf8 = name.qt().toUtf8();
    return GetFieldInfo(utf8.constData(), &info) ? static_cast<DataTypeEnum>(info.m_nType) : adVarChar;
}

BOOL CADORecordset::IsFieldExist(const CString& name)
{
    return GetFieldPosition(name) >= 0 ? TRUE : FALSE;
}
