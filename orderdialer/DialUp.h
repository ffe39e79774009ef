// CRasDialUp: the dial-up object of one exchange: finds, dials, watches and hangs up a
// phonebook entry and reads the two ends of its PPP link (platform/ras).
//
// Invariants:
//  1. The dial callback records the first non-zero error of a dial and ignores later ones; the
//     record is cleared before each dial, so a failed dial never fails the next one.
//  2. Texts longer than their field of the dial parameters are refused with a dial error
//     (ERROR_INVALID_SIZE), never cut silently.
#pragma once

#include "platform/mfc/String.h"
#include "platform/ras/Ras.h"

class CRasDialUp {
public:
    CRasDialUp();

    // TRUE when an active connection's entry name equals `entry` without regard to case (the
    // handle of the last such connection in *connection).
    BOOL FindConnection(const CString& entry, HRASCONN* connection) const;
    // Starts a dial; 0 or the RAS error. Empty texts mean no override.
    DWORD Dial(const CString& entry, RASDIALFUNC2 callback, const CString& userName, const CString& password,
               const CString& phoneNumber = CString(), const CString& domain = CString(),
               const CString& phonebook = CString());
    // 1 with *connected 1 when connected, 1 with *connected 0 when disconnected, 0 while the
    // dial is in progress; *stateText names the state.
    int GetState(CString* stateText, BOOL* connected);
    // The platform's text of the error, " Extended Error Code: %d" appended when extended is
    // not 0; "Fail to get error string" when there is none.
    static CString ErrorText(DWORD error, DWORD extended);
    // The address of this computer (end 0) or of the server (any other end) on the entry's
    // PPP link; empty when it is not connected or the projection cannot be read.
    CString Address(int end, const CString& entry) const;
    // Hangs up the dialled connection, or the entry's one when this object did not dial.
    BOOL HangUp(const CString& entry);

    // The callback of a dial and its record.
    static void RecordDialError(ULONG_PTR, DWORD, HRASCONN, UINT, RASCONNSTATE, DWORD error, DWORD extended);
    static void ClearDialError();
    static DWORD DialError(DWORD* extended = nullptr);

    HRASCONN Handle() const { return m_hConnection; }

private:
    RASCONNSTATUS m_status;
    HRASCONN m_hConnection = nullptr;
};
