/*
 * Builds the parameters of TV_UserLogin, runs it and decodes the row it answers with.
 * SessionUserLoginParams fills them from the static members of CTVSession, leaving the database
 * name for the caller to add. CallUserLogin runs the procedure, and after a call with readRow set
 * ReadUserLoginRow takes the values from the same data object.
 */
#include "tvframelib/admin/UserLogin.h"

#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/data/TVSession.h"

namespace tv::admin {

// 5 March 2024, 09:07:02 and 45 ms gives "20240305 09:07:02.045", 21 characters for a parameter of
// 25. An all-zero time gives zeros, not an empty text.
CString LoginTimeText(const SYSTEMTIME& t)
{
    CString text;
    text.Format(CString("%04d%02d%02d %02d:%02d:%02d.%03d"), t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    return text;
}

UserLoginParams SessionUserLoginParams(int status)
{
    UserLoginParams params;
    params.computerName = CTVSession::m_strOSComputerName;
    params.userName = CTVSession::m_strUserName;
    params.osUserName = CTVSession::m_strOSUserName;
    params.computerIP = CTVSession::m_strOSComputerIP;
    params.computerMAC = CTVSession::m_strOSComputerMAC;
    params.clientPID = CTVSession::m_nOSBrvPID;
    params.loginTime = LoginTimeText(CTVSession::m_stLoginTime);
    params.status = status;
    return params;
}

BOOL CallUserLogin(CGenData& data, const UserLoginParams& p, BOOL readRow)
{
    CADOCommand command(CString("TV_UserLogin"), adCmdStoredProc);
    command.AddParameter(CString("@OSComputerNm"), adChar, adParamInput, 50, p.computerName);
    command.AddParameter(CString("@AppUserNm"), adChar, adParamInput, 25, p.userName);
    command.AddParameter(CString("@OSUserNm"), adChar, adParamInput, 50, p.osUserName);
    command.AddParameter(CString("@OSComputerIP"), adChar, adParamInput, 20, p.computerIP);
    command.AddParameter(CString("@OSComputerMAC"), adChar, adParamInput, 20, p.computerMAC);
    command.AddParameter(CString("@OSClientPID"), adInteger, adParamInput, 4, p.clientPID);
    command.AddParameter(CString("@LoginTime"), adChar, adParamInput, 25, p.loginTime);
    command.AddParameter(CString("@Status"), adSmallInt, adParamInput, 4, p.status);
    command.AddParameter(CString("@DBNm"), adChar, adParamInput, 20, p.databaseName.Left(20));
    // The data object runs the command itself when the row is wanted. Otherwise the command runs
    // on its own and must first be given the connection and the error setting of the data object.
    if (readRow)
        return data.ADOExecuteCommand(&command);
    command.SetConnection(data.GetConnectionPtr());
    command.SetShowErrorMsg(data.m_bShowErrors ? 1 : 0);
    return command.Execute(adCmdStoredProc);
}

BOOL ReadUserLoginRow(CGenData& data, CString& spid, SYSTEMTIME& loginTime)
{
    // Tested before either output is written, which keeps both unchanged when there is no row.
    if (data.IsRecSetEmpty() || data.ADOIsEOF())
        return FALSE;
    spid = data.GetStrField(CString("SPID"));
    SYSTEMTIME t = data.GetDateField(CString("LOGIN_TIME"));
    // The time of day comes from the integer columns and replaces whatever the date field held
    // there.
    t.wHour = static_cast<WORD>(data.GetIntField(CString("LOGIN_HR")));
    t.wMinute = static_cast<WORD>(data.GetIntField(CString("LOGIN_MI")));
    t.wSecond = static_cast<WORD>(data.GetIntField(CString("LOGIN_SS")));
    t.wMilliseconds = static_cast<WORD>(data.GetIntField(CString("LOGIN_MS")));
    loginTime = t;
    return TRUE;
}

} // namespace tv::admin
