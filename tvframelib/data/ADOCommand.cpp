// CADOCommand and CADOParameter.
#include "tvframelib/data/ADOCommand.h"

#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/ADONumberText.h"
#include "tvframelib/data/DataIds.h"
#include "tvframelib/data/DataUi.h"
#include "tvframelib/data/TVSession.h"

namespace {
CString ErrorText(const char* format, const _com_error& e)
{
    CString text;
    text.Format(format, static_cast<DWORD>(e.Error()), e.ErrorMessage(), CString(e.Source().qt()), CString(e.Description().qt()));
    return text;
}

// An int as a parameter's value: a 16-bit integer when it fits one, else the whole 32-bit
// number; never its low 16 bits alone, which would be another number.
_variant_t IntValue(int value)
{
    if (value >= -32768 && value <= 32767)
        return _variant_t(static_cast<short>(value));
    return _variant_t(static_cast<long>(value));
}
}

// ---- CADOParameter ----

CADOParameter::CADOParameter(int type, long size, int direction, const CString& name) : m_strName(name), m_nType(type)
{
    m_pParameter.CreateInstance();
    m_pParameter->PutDirection(static_cast<ParameterDirectionEnum>(direction));
    m_pParameter->PutName(_bstr_t(name));
    m_pParameter->PutType(static_cast<DataTypeEnum>(type));
    m_pParameter->PutSize(size);
}

CADOParameter::~CADOParameter()
{
    m_pParameter.Release();
    m_strName.Empty();
}

void CADOParameter::SetPrecision(int precision)
{
    m_pParameter->PutPrecision(static_cast<BYTE>(precision));
}

void CADOParameter::SetScale(int scale)
{
    m_pParameter->PutNumericScale(static_cast<BYTE>(scale));
}

void CADOParameter::dump_com_error(const _com_error& e)
{
    m_strLastError = ErrorText(TV_ADOPARAM_ERROR_FORMAT, e);
    m_dwLastError = static_cast<DWORD>(e.Error());
    if (m_nShowErrorMsg)
        tv::data::ShowMessageBox(m_strLastError, MB_OK | MB_ICONERROR);
    if (m_nThrowException)
        throw CADOException(static_cast<long>(e.Error()), CString(e.Description().qt()));
}

BOOL CADOParameter::Assign(const _variant_t& v, long sizeWhenZero)
{
    try {
        if (m_pParameter->GetSize() == 0)
            m_pParameter->PutSize(sizeWhenZero);
        m_pParameter->PutValue(v);
        return TRUE;
    } catch (const _com_error& e) {
        dump_com_error(e);
        return FALSE;
    }
}

BOOL CADOParameter::SetValue(int value) { return Assign(IntValue(value), 4); }
BOOL CADOParameter::SetValue(long value) { return Assign(_variant_t(value), 4); }
BOOL CADOParameter::SetValue(double value) { return Assign(_variant_t(value), 8); }
BOOL CADOParameter::SetValue(const _variant_t& value) { return Assign(value, 16); }
BOOL CADOParameter::SetValue(const COleDateTime& value) { return Assign(_variant_t(static_cast<DATE>(value), VT_DATE), 8); }

BOOL CADOParameter::SetValue(const CString& value)
{
    return Assign(value.IsEmpty() ? _variant_t::Null() : _variant_t(value), value.GetLength());
}

BOOL CADOParameter::GetValue(int& value)
{
    try {
        const _variant_t v = m_pParameter->GetValue();
        if (v.IsNullOrEmpty())
            value = 0;
        else if (v.vt == VT_INT)
            value = v.intVal;
        else if (v.vt == VT_I2)
            value = v.iVal;
        else
            value = static_cast<int>(static_cast<long>(v));  // whole; beyond 32 bits an overflow error
        return TRUE;
    } catch (const _com_error& e) {
        dump_com_error(e);
        return FALSE;
    }
}

BOOL CADOParameter::GetValue(long& value)
{
    try {
        const _variant_t v = m_pParameter->GetValue();
        value = v.IsNullOrEmpty() ? 0 : static_cast<long>(v);
        return TRUE;
    } catch (const _com_error& e) {
        dump_com_error(e);
        return FALSE;
    }
}

BOOL CADOParameter::GetValue(double& value)
{
    try {
        const _variant_t v = m_pParameter->GetValue();
        switch (v.vt) {
        case VT_I2:
        case VT_I4:
        case VT_INT:
        case VT_UI1:
        case VT_R4:
        case VT_R8:
        case VT_DECIMAL: tv::data::NumericValue(v, value); break;
        default: value = 0.0;
        }
        return TRUE;
    } catch (const _com_error& e) {
        dump_com_error(e);
        return FALSE;
    }
}

BOOL CADOParameter::GetValue(CString& value, const CString& dateFormat)
{
    try {
        const _variant_t v = m_pParameter->GetValue();
        double d = 0;
        switch (v.vt) {
        case VT_EMPTY:
        case VT_NULL: value.Empty(); return TRUE;
        case VT_I2: value = FormatIntText(v.iVal); return TRUE;
        case VT_INT: value = FormatIntText(v.intVal); return TRUE;
        case VT_UI1: value = FormatIntText(v.bVal); return TRUE;
        case VT_I4: value = FormatLongText(v.lVal); return TRUE;
        case VT_R4: value = FormatFloatText(v.fltVal); return TRUE;
        case VT_R8: value = FormatDoubleText(v.dblVal, 20); return TRUE;
        case VT_DECIMAL:
            tv::data::NumericValue(v, d);
            value = FormatDoubleText(d, 20);
            return TRUE;
        case VT_BSTR: value = CString(v.BstrText()); return TRUE;
        case VT_DATE: value = tv::data::FormatOleDate(v.date, dateFormat); return TRUE;
        default: return FALSE;
        }
    } catch (const _com_error& e) {
        dump_com_error(e);
        return FALSE;
    }
}

BOOL CADOParameter::GetValue(COleDateTime& value)
{
    try {
        const _variant_t v = m_pParameter->GetValue();
        if (v.IsNullOrEmpty()) {
            value = COleDateTime();
            value.SetStatus(COleDateTime::null);
            return TRUE;
        }
        if (v.vt != VT_DATE)
            return FALSE;
        value = COleDateTime(v.date);
        return TRUE;
    } catch (const _com_error& e) {
        dump_com_error(e);
        return FALSE;
    }
}

BOOL CADOParameter::GetValue(_variant_t& value)
{
    try {
        value = m_pParameter->GetValue();
        return TRUE;
    } catch (const _com_error& e) {
        dump_com_error(e);
        return FALSE;
    }
}

// ---- CADOCommand ----

CADOCommand::CADOCommand(const CString& commandText, int commandType)
{
    Init(commandText, commandType);
}

CADOCommand::CADOCommand(CADODatabase* database, const CString& commandText, int commandType)
{
    Init(commandText, commandType);
    if (database)
        m_pCommand->PutRefActiveConnection(database->GetActiveConnection());
}

void CADOCommand::Init(const CString& text, int type)
{
    m_pCommand.CreateInstance();
    m_strCommandText = text;
    m_pCommand->PutCommandText(_bstr_t(text));
    m_nCommandType = type;
    m_pCommand->PutCommandType(static_cast<CommandTypeEnum>(type));
    m_nRecordsAffected = 0;
    m_pCommand->PutCommandTimeout(CTVSession::m_nCommandTimeOut);
}

CADOCommand::~CADOCommand()
{
    m_pCommand.Release();
    m_strCommandText.Empty();
}

void CADOCommand::SetText(const CString& text)
{
    m_strCommandText = text;
    m_pCommand->PutCommandText(_bstr_t(text));
}

void CADOCommand::SetType(int type)
{
    m_nCommandType = type;
    m_pCommand->PutCommandType(static_cast<CommandTypeEnum>(type));
}

void CADOCommand::SetTimeout(long seconds)
{
    m_pCommand->PutCommandTimeout(seconds);
}

void CADOCommand::SetConnection(_ConnectionPtr connection)
{
    m_pCommand->PutRefActiveConnection(connection);
}

_ConnectionPtr CADOCommand::GetConnection()
{
    return m_pCommand->GetActiveConnection();
}

void CADOCommand::dump_com_error(const _com_error& e)
{
    m_strLastError = ErrorText(TV_ADOCMD_ERROR_FORMAT, e);
    m_dwLastError = static_cast<DWORD>(e.Error());
    if (m_nShowErrorMsg)
        tv::data::ShowMessageBox(m_strLastError, MB_OK | MB_ICONERROR);
    if (m_nThrowException)
        throw CADOException(static_cast<long>(e.Error()), CString(e.Description().qt()));
}

BOOL CADOCommand::AddParameter(CADOParameter* parameter)
{
    try {
        m_pCommand->GetParameters()->Append(parameter ? parameter->GetParameter() : _ParameterPtr());
        return TRUE;
    } catch (const _com_error& e) {
        dump_com_error(e);
        return FALSE;
    }
}

BOOL CADOCommand::AddParameter(const CString& name, int type, int direction, long size, const _variant_t& value, int precision, int scale)
{
    try {
        _ParameterPtr p = m_pCommand->CreateParameter(_bstr_t(name), static_cast<DataTypeEnum>(type), static_cast<ParameterDirectionEnum>(direction),
                                                      size, value);
        p->PutPrecision(static_cast<BYTE>(precision));
        p->PutNumericScale(static_cast<BYTE>(scale));
        m_pCommand->GetParameters()->Append(p);
        return TRUE;
    } catch (const _com_error& e) {
        dump_com_error(e);
        return FALSE;
    }
}

BOOL CADOCommand::AddParameter(const CString& name, int type, int direction, long size, int value)
{
    return AddParameter(name, type, direction, size, IntValue(value), 0, 0);
}

BOOL CADOCommand::AddParameter(const CString& name, int type, int direction, long size, long value)
{
    return AddParameter(name, type, direction, size, _variant_t(value), 0, 0);
}

BOOL CADOCommand::AddParameter(const CString& name, int type, int direction, long size, double value, int precision, int scale)
{
    return AddParameter(name, type, direction, size, _variant_t(value), precision, scale);
}

BOOL CADOCommand::AddParameter(const CString& name, int type, int direction, long size, const CString& value)
{
    const long declared = std::max<long>(1, std::min<long>(size, value.GetLength()));
    return AddParameter(name, type, direction, declared, _variant_t(value), 0, 0);
}

BOOL CADOCommand::AddParameter(const CString& name, int type, int direction, long size, const COleDateTime& value)
{
    return AddParameter(name, type, direction, size, _variant_t(static_cast<DATE>(value), VT_DATE), 0, 0);
}

BOOL CADOCommand::RemoveParameters()
{
    try {
        ParametersPtr params = m_pCommand->GetParameters();
        for (long i = params->GetCount() - 1; i >= 0; --i)
            params->Delete(_variant_t(static_cast<long>(i)));
        return TRUE;
    } catch (const _com_error& e) {
        dump_com_error(e);
        return FALSE;
    }
}

BOOL CADOCommand::Execute(int commandType)
{
    m_nRecordsAffected = 0;
    m_nCommandType = commandType;
    try {
        _variant_t affected;
        m_pCommand->PutCommandType(static_cast<CommandTypeEnum>(commandType));
        _RecordsetPtr rs = m_pCommand->Execute(&affected, nullptr, commandType);
        rs.Release();
        m_nRecordsAffected = static_cast<int>(affected.lVal);
        return TRUE;
    } catch (const _com_error& e) {
        dump_com_error(e);
        return FALSE;
    }
}
