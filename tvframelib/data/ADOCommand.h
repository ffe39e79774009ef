// CADOCommand and CADOParameter: an ADO Command with its text, type, time-out, connection and
// parameters, and one ADO Parameter with typed setters and getters.
//
// Invariants:
//  1. A value is never cut to fit a width. An `int` travels as a 16-bit integer (VT_I2) when it
//     fits one and whole as a 32-bit integer (VT_I4) when it does not, so 2,000,000 is sent as
//     2,000,000: the parameter's declared type then decides, and a value it cannot hold (40000
//     declared adSmallInt) is refused when the command runs, with an error that names the
//     parameter. A `long` travels as VT_I4. GetValue into an int reads the value whole and
//     answers FALSE (a recorded overflow error) for one beyond 32 bits.
//  2. AddParameter, RemoveParameters, Execute, SetValue and GetValue catch COM errors: they record
//     the formatted text and the code, show the text in an error box while the show-errors flag
//     is set (the default) and throw CADOException while the throw flag is set; then answer FALSE.
//     The other ADO calls let _com_error reach the caller.
//  3. Copies share the ADO object and copy every other field.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"
#include "platform/mfc/OleDateTime.h"

class CADODatabase;

class CADOParameter {
public:
    CADOParameter(int type, long size = 0, int direction = adParamInput, const CString& name = CString());
    CADOParameter(const CADOParameter&) = default;
    CADOParameter& operator=(const CADOParameter&) = default;
    virtual ~CADOParameter();

    void SetName(const CString& name) { m_strName = name; }
    CString GetName() const { return m_strName; }
    int GetType() const { return m_nType; }
    void SetPrecision(int precision);
    void SetScale(int scale);
    _ParameterPtr GetParameter() const { return m_pParameter; }

    BOOL SetValue(int value);
    BOOL SetValue(long value);
    BOOL SetValue(double value);
    BOOL SetValue(const CString& value);
    BOOL SetValue(const char* value) { return SetValue(CString(value)); }
    // A date travels as VT_DATE of its value whatever its status; size 8 when the size is 0.
    BOOL SetValue(const COleDateTime& value);
    BOOL SetValue(const _variant_t& value);

    BOOL GetValue(int& value);
    BOOL GetValue(long& value);
    BOOL GetValue(double& value);
    BOOL GetValue(CString& value, const CString& dateFormat = CString());
    // VT_EMPTY and VT_NULL give a date with the null status, VT_DATE the date; any other type
    // answers FALSE and leaves `value` unchanged.
    BOOL GetValue(COleDateTime& value);
    BOOL GetValue(_variant_t& value);

    void SetThrowException(int on) { m_nThrowException = on; }
    int GetThrowException() const { return m_nThrowException; }
    void SetShowErrorMsg(int on) { m_nShowErrorMsg = on; }
    int GetShowErrorMsg() const { return m_nShowErrorMsg; }
    CString GetLastErrorString() const { return m_strLastError; }
    DWORD GetLastError() const { return m_dwLastError; }

protected:
    void dump_com_error(const _com_error& e);

private:
    BOOL Assign(const _variant_t& v, long sizeWhenZero);
    _ParameterPtr m_pParameter;
    CString m_strName;
    int m_nType;
    CString m_strLastError;
    DWORD m_dwLastError = 0;
    int m_nThrowException = 0;
    int m_nShowErrorMsg = 1;
};

class CADOCommand {
public:
    // Empty text and type 4 (adCmdStoredProc) by default; time-out CTVSession::m_nCommandTimeOut.
    explicit CADOCommand(const CString& commandText = CString(), int commandType = adCmdStoredProc);
    CADOCommand(CADODatabase* database, const CString& commandText = CString(), int commandType = adCmdStoredProc);
    CADOCommand(const CADOCommand&) = default;
    CADOCommand& operator=(const CADOCommand&) = default;
    virtual ~CADOCommand();

    void SetText(const CString& text);
    CString GetText() const { return m_strCommandText; }
    void SetType(int type);
    int GetType() const { return m_nCommandType; }
    void SetTimeout(long seconds);
    void SetConnection(_ConnectionPtr connection);
    _ConnectionPtr GetConnection();
    _CommandPtr GetCommand() const { return m_pCommand; }

    BOOL AddParameter(CADOParameter* parameter);
    BOOL AddParameter(const CString& name, int type, int direction, long size, const _variant_t& value, int precision = 0, int scale = 0);
    BOOL AddParameter(const CString& name, int type, int direction, long size, int value);
    BOOL AddParameter(const CString& name, int type, int direction, long size, long value);
    BOOL AddParameter(const CString& name, int type, int direction, long size, double value, int precision = 0, int scale = 0);
    BOOL AddParameter(const CString& name, int type, int direction, long size, const CString& value);
    BOOL AddParameter(const CString& name, int type, int direction, long size, const char* value)
    {
        return AddParameter(name, type, direction, size, CString(value));
    }
    // The date's value as VT_DATE (its status is not looked at).
    BOOL AddParameter(const CString& name, int type, int direction, long size, const COleDateTime& value);
    BOOL RemoveParameters();
    BOOL Execute(int commandType = adCmdStoredProc);
    int GetRecordsAffected() const { return m_nRecordsAffected; }

    void SetThrowException(int on) { m_nThrowException = on; }
    int GetThrowException() const { return m_nThrowException; }
    void SetShowErrorMsg(int on) { m_nShowErrorMsg = on; }
    int GetShowErrorMsg() const { return m_nShowErrorMsg; }
    CString GetLastErrorString() const { return m_strLastError; }
    DWORD GetLastError() const { return m_dwLastError; }

protected:
    void dump_com_error(const _com_error& e);

private:
    void Init(const CString& text, int type);
    _CommandPtr m_pCommand;
    int m_nCommandType = adCmdStoredProc;
    int m_nRecordsAffected = 0;
    CString m_strCommandText;
    CString m_strLastError;
    DWORD m_dwLastError = 0;
    int m_nThrowException = 0;
    int m_nShowErrorMsg = 1;
};
