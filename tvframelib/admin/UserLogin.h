// The login record: what the library sends to the root database's stored procedure
// TV_UserLogin at a login (status 1), at the choice of a company (status 2) and at a logout
// (status 0), and what it reads back.
//
//  1. The nine parameters always go in the same order and with the same ADO types: text as
//     adChar of a fixed size, the client's process id as adInteger, the status as adSmallInt.
//  2. The login time travels as "yyyymmdd hh:mm:ss.fff" (empty at the login itself); the
//     database name is cut to its first 20 characters.
//  3. For status 1 and 2 the answer is one row: SPID, LOGIN_TIME and its parts LOGIN_HR,
//     LOGIN_MI, LOGIN_SS, LOGIN_MS; the parts give the time its hour, minute, second and
//     millisecond.
#pragma once

#include "tvframelib/data/GenData.h"

#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

namespace tv::admin {

enum UserLoginStatus { kUserLogout = 0, kUserLogin = 1, kUserCompanyChosen = 2 };

struct UserLoginParams {
    CString computerName;
    CString userName;
    CString osUserName;
    CString computerIP;
    CString computerMAC = CString("MAC");
    long clientPID = 0;
    CString loginTime; // LoginTimeText of the session's login time, or empty
    int status = kUserLogin;
    CString databaseName;
};

// The login time as the procedure takes it: "yyyymmdd hh:mm:ss.fff".
CString LoginTimeText(const SYSTEMTIME& time);

// The parameters of a company choice or logout: the session's identity and login time.
UserLoginParams SessionUserLoginParams(int status);

// Runs TV_UserLogin on `data`'s connection. With `readRow` the result set is opened on `data`
// (its current recordset afterwards) and TRUE means the procedure ran; without it the
// procedure only runs. FALSE when the call failed (the data object reports it as it is set to).
BOOL CallUserLogin(CGenData& data, const UserLoginParams& params, BOOL readRow);

// Reads SPID and the login time of `data`'s current row (the answer of CallUserLogin); FALSE
// when there is no row (the outputs are left as they were).
BOOL ReadUserLoginRow(CGenData& data, CString& spid, SYSTEMTIME& loginTime);

} // namespace tv::admin
