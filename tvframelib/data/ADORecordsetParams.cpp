// CADORecordset: executing a prepared CADOCommand into the recordset, and the parameters of the
// recordset's own command (used by its stored-procedure open).
#include "tvframelib/data/ADORecordset.h"

#include "tvframelib/data/ADOCommand.h"

BOOL CADORecordset::Execute(CADOCommand* command)
{
    if (IsOpen())
        Close();
    try {
        m_pAdoConnection->PutCursorLocation(adUseClient);
        m_pAdoRecordset = command->GetCommand()->Execute(nullptr, nullptr, command->GetType());
        return TRUE;
    } catch (const _com_error& e) {
        CString op;
        op.Format("Execute(%s)", command->GetText().qt().toUtf8().constData());
        ADOError(op, CString("CADORecordset::Execute"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::RemoveParameters()
{
    const ParametersPtr parameters = m_pAdoCommand->GetParameters();
    for (long i = parameters->GetCount() - 1; i >= 0; --i) {
        try {
            parameters->Delete(_variant_t(i));
        } catch (const _com_error& e) {
            ADOError(CString("RemoveParameters()"), CString("CADORecordset::RemoveParameters"), &e);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CADORecordset::AddParameter(CADOParameter* parameter)
{
    try {
        m_pAdoCommand->GetParameters()->Append(parameter->GetParameter());
        return TRUE;
    } catch (const _com_error& e) {
        ADOError(CString("AddParameter()"), CString("CADORecordset::AddParameter"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::AddParameter(CString name, int type, int direction, long size, _variant_t value, int precision, int scale)
{
    try {
        _ParameterPtr p = m_pAdoCommand->CreateParameter(_bstr_t(name), static_cast<DataTypeEnum>(type), static_cast<ParameterDirectionEnum>(direction),
                                                         size, value);
        p->PutPrecision(static_cast<BYTE>(precision));
        p->PutNumericScale(static_cast<BYTE>(scale));
        m_pAdoCommand->GetParameters()->Append(p);
        return TRUE;
    } catch (const _com_error& e) {
        ADOError(CString("AddParameter()"), CString("CADORecordset::AddParameter"), &e);
        return FALSE;
    }
}

// An int is passed whole: keeping only its low 16 bits would pass another number.
BOOL CADORecordset::AddParameter(CString name, int type, int direction, long size, int value)
{
    return AddParameter(name, type, direction, size, _variant_t(static_cast<long>(value)), 0, 0);
}

BOOL CADORecordset::AddParameter(CString name, int type, int direction, long size, long value)
{
    return AddParameter(name, type, direction, size, _variant_t(value), 0, 0);
}

BOOL CADORecordset::AddParameter(CString name, int type, int direction, long size, double value, int precision, int scale)
{
    return AddParameter(name, type, direction, size, _variant_t(value), precision, scale);
}

BOOL CADORecordset::AddParameter(CString name, int type, int direction, long size, CString value)
{
    const long length = static_cast<long>(value.GetLength());
    const long bounded = std::max(1L, std::min(size, length));
    return AddParameter(name, type, direction, bounded, _variant_t(value), 0, 0);
}

BOOL CADORecordset::AddParameter(CString name, int type, int direction, long size, COleDateTime value)
{
    return AddParameter(name, type, direction, size, _variant_t(static_cast<DATE>(value), VT_DATE), 0, 0);
}
