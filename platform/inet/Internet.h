// WinINet's download calls over QtNetwork: open a session, open an http(s) address, read its
// body in pieces, close. Usable from any thread that has no event loop of its own: each call
// waits in a local event loop of the calling thread, bounded by the session's time-out.
//
// Invariants:
//  1. A handle belongs to the thread that opened it; all calls on it come from that thread.
//  2. InternetOpenUrl succeeds only when the server answered with a success status (2xx); a
//     404 or 500 answer is an address that cannot be opened (its error page is never read as
//     the file). Failures set the last error (ERROR_INTERNET_* codes, public values).
//  3. InternetReadFile reports a transfer that broke off (connection closed before the
//     announced length, a network error) as a failure, never as the end of the file.
//  4. Every wait is bounded: connecting and each read wait at most the time-out (default 30 s,
//     INTERNET_OPTION_RECEIVE_TIMEOUT through SetInternetTimeout).
#pragma once

#include "platform/mfc/String.h"

using HINTERNET = void*;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_RESYNCHRONIZE = 0x00000800;
constexpr DWORD INTERNET_FLAG_HYPERLINK = 0x00000400;
constexpr DWORD INTERNET_FLAG_NEED_FILE = 0x00000010;
constexpr DWORD ICU_BROWSER_MODE = 0x02000000;
constexpr DWORD INTERNET_CONNECTION_LAN = 0x02;

constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_INTERNET_ITEM_NOT_FOUND = 12014; // used here for an HTTP status >= 300

// A session handle; null (last error set) when it cannot be made. The agent name is sent as
// the User-Agent. Proxy arguments are accepted and the system's configuration is used.
HINTERNET InternetOpen(LPCTSTR agent, DWORD accessType, LPCTSTR proxy, LPCTSTR proxyBypass, DWORD flags);
// TRUE when the machine can reach a network (flags: INTERNET_CONNECTION_LAN); tests may set
// the answer with tv::SetInternetConnectedState.
BOOL InternetGetConnectedState(LPDWORD flags, DWORD reserved);
// The canonical form of an address (browser mode: blanks and unsafe characters escaped,
// "%xx" escapes kept). With *size too small: FALSE, ERROR_INSUFFICIENT_BUFFER, *size the
// characters needed. An address without scheme and host: FALSE, ERROR_INTERNET_INVALID_URL.
BOOL InternetCanonicalizeUrl(LPCTSTR url, LPTSTR buffer, LPDWORD size, DWORD flags);
// Opens an http or https address for reading (GET). Null with the last error when the address
// is bad, the server cannot be reached, the answer is not 2xx or the time-out passes.
HINTERNET InternetOpenUrl(HINTERNET session, LPCTSTR url, LPCTSTR headers, DWORD headersLength, DWORD flags,
                          DWORD_PTR context);
// Reads `size` bytes (fewer only where the body ends); *read 0 with TRUE at the end. FALSE with the last error when the
// transfer broke off or timed out, or for a bad handle.
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD size, LPDWORD read);
// Closes a session or address handle; FALSE for a null or unknown handle.
BOOL InternetCloseHandle(HINTERNET handle);

namespace tv {
// Test seams: the connected state (true by default) and the time-out of waits (ms).
void SetInternetConnectedState(bool connected);
void SetInternetTimeout(int ms);
} // namespace tv
