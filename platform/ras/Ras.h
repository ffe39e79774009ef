// Dial-up (the Remote Access Service calls the order client makes) over pppd.
//
// A phonebook entry is a pppd peer: the file "<peers folder>/<entry>" holding the device, the
// PPP options and the connect line that runs "chat -f <entry>.chat" through /bin/sh (the
// script's path quoted for the shell, the whole line for pppd), beside it the chat script
// "<entry>.chat" (the modem dialogue with the telephone number), and "<entry>.dial" with the
// stored user name and the password protected per user (platform/dpapi), never in clear. The
// peers folder is TV_RAS_PEERS, else "/etc/ppp/peers".
//
// Dialling runs "pppd call <entry> linkname <entry> nodetach ..." as a child process (an
// argument list, no shell), the password handed over in a private options file that exists
// only while pppd starts. The state is read from the process and from its ppp interface:
// connected once the interface has an IPv4 address, disconnected once pppd has ended (its
// exit code turned into the RAS error), dialling otherwise. Hanging up ends that pppd. The
// program is "pppd" from the system folders, or TV_RAS_PPPD.
//
// The scripted back-end (TV_RAS_SCRIPT, or tv::ras::SetScript) plays dial-ups without a modem:
// a comma-separated list of outcomes used in order, one per dial:
//   connect[:<client ip>:<server ip>]   connected after two state queries (default addresses
//                                       127.0.0.1 at both ends, so a loopback server is reached)
//   busy | noanswer | nocarrier | auth  the dial fails with 676, 678, 679 or 691
//   drop                                connected, then the line drops at the next query
//   hang                                stays in dialling until hung up
// TV_RAS_ACTIVE=<entry> makes an entry count as already connected (scripted back-end only).
//
// Invariants:
//  1. Every function returns 0 on success and a RAS error number otherwise, as Windows does.
//  2. Entry names are bare names of safe characters (IsValidEntryName); any other name is an
//     entry that cannot be found, written or listed (ERROR_CANNOT_FIND_PHONEBOOK_ENTRY). Every
//     entry written is listed by RasEnumEntries, and its files stay in the peers folder.
//  3. Connection handles are never reused; a stale handle gives ERROR_INVALID_HANDLE.
//  4. Texts written into pppd's files (device, user, password, the connect line) are quoted
//     as one word each, so no text becomes a second option or a shell command.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/System.h"
#include "platform/win32/WinTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

TV_DECLARE_HANDLE(HRASCONN);

constexpr int RAS_MaxEntryName = 256;
constexpr int RAS_MaxPhoneNumber = 128;
constexpr int RAS_MaxCallbackNumber = 128;
constexpr int RAS_MaxDeviceType = 16;
constexpr int RAS_MaxDeviceName = 128;
constexpr int RAS_MaxAreaCode = 10;
constexpr int PWLEN = 256;
constexpr int DNLEN = 15;
constexpr int RAS_MaxIpAddress = 15;

constexpr DWORD ERROR_INVALID_HANDLE_RAS = 6;
constexpr DWORD ERROR_BUFFER_TOO_SMALL = 603;
constexpr DWORD ERROR_INVALID_SIZE = 632;
constexpr DWORD ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;
constexpr DWORD ERROR_CANNOT_OPEN_PHONEBOOK = 621;
constexpr DWORD ERROR_CANNOT_WRITE_PHONEBOOK = 624;
constexpr DWORD ERROR_PORT_DISCONNECTED = 628;
constexpr DWORD ERROR_HARDWARE_FAILURE = 630;
constexpr DWORD ERROR_USER_DISCONNECTION = 631;
constexpr DWORD ERROR_PORT_NOT_AVAILABLE = 633;
constexpr DWORD ERROR_PROJECTION_NOT_COMPLETE = 730;
constexpr DWORD ERROR_LINE_BUSY = 676;
constexpr DWORD ERROR_NO_ANSWER = 678;
constexpr DWORD ERROR_NO_CARRIER = 679;
constexpr DWORD ERROR_NO_DIALTONE = 680;
constexpr DWORD ERROR_AUTHENTICATION_FAILURE = 691;
constexpr DWORD ERROR_PPP_TIMEOUT = 718;
constexpr DWORD ERROR_INVALID_COUNTRY = 0x3F0; // country id without a record (1008)

enum RASCONNSTATE {
    RASCS_OpenPort = 0,
    RASCS_PortOpened,
    RASCS_ConnectDevice,
    RASCS_DeviceConnected,
    RASCS_Authenticate = 7,
    RASCS_Authenticated = 14,
    RASCS_Connected = 0x2000,
    RASCS_Disconnected = 0x2001,
};

struct RASCONN {
    DWORD dwSize = sizeof(RASCONN);
    HRASCONN hrasconn = nullptr;
    TCHAR szEntryName[RAS_MaxEntryName + 1] = {};
};

struct RASCONNSTATUS {
    DWORD dwSize = sizeof(RASCONNSTATUS);
    RASCONNSTATE rasconnstate = RASCS_OpenPort;
    DWORD dwError = 0;
    TCHAR szDeviceType[RAS_MaxDeviceType + 1] = {};
    TCHAR szDeviceName[RAS_MaxDeviceName + 1] = {};
};

struct RASDIALPARAMS {
    DWORD dwSize = sizeof(RASDIALPARAMS);
    TCHAR szEntryName[RAS_MaxEntryName + 1] = {};
    TCHAR szPhoneNumber[RAS_MaxPhoneNumber + 1] = {};
    TCHAR szCallbackNumber[RAS_MaxCallbackNumber + 1] = {};
    TCHAR szUserName[UNLEN + 1] = {};
    TCHAR szPassword[PWLEN + 1] = {};
    TCHAR szDomain[DNLEN + 1] = {};
};

enum RASPROJECTION { RASP_PppIp = 0x8021 };

struct RASPPPIP {
    DWORD dwSize = sizeof(RASPPPIP);
    DWORD dwError = 0;
    TCHAR szIpAddress[RAS_MaxIpAddress + 1] = {};
    TCHAR szServerIpAddress[RAS_MaxIpAddress + 1] = {};
};

struct RASENTRYNAME {
    DWORD dwSize = sizeof(RASENTRYNAME);
    TCHAR szEntryName[RAS_MaxEntryName + 1] = {};
};

struct RASDEVINFO {
    DWORD dwSize = sizeof(RASDEVINFO);
    TCHAR szDeviceType[RAS_MaxDeviceType + 1] = {};
    TCHAR szDeviceName[RAS_MaxDeviceName + 1] = {};
};

// A country record; the country's name follows at dwCountryNameOffset bytes from its start.
struct RASCTRYINFO {
    DWORD dwSize = sizeof(RASCTRYINFO);
    DWORD dwCountryID = 0;
    DWORD dwNextCountryID = 0;
    DWORD dwCountryCode = 0;
    DWORD dwCountryNameOffset = 0;
};

struct RASIPADDR {
    BYTE a = 0, b = 0, c = 0, d = 0;
};

constexpr DWORD RASEO_UseCountryAndAreaCodes = 0x1;
constexpr DWORD RASEO_SpecificIpAddr = 0x2;
constexpr DWORD RASEO_SpecificNameServers = 0x4;
constexpr DWORD RASEO_IpHeaderCompression = 0x8;
constexpr DWORD RASEO_RemoteDefaultGateway = 0x10;
constexpr DWORD RASEO_ModemLights = 0x100;
constexpr DWORD RASEO_SwCompression = 0x200;
constexpr DWORD RASEO_UseLogonCredentials = 0x4000;
constexpr DWORD RASNP_Ip = 0x4;
constexpr DWORD RASFP_Ppp = 0x1;

struct RASENTRY {
    DWORD dwSize = sizeof(RASENTRY);
    DWORD dwfOptions = 0;
    DWORD dwCountryID = 0;
    DWORD dwCountryCode = 0;
    TCHAR szAreaCode[RAS_MaxAreaCode + 1] = {};
    TCHAR szLocalPhoneNumber[RAS_MaxPhoneNumber + 1] = {};
    RASIPADDR ipaddr, ipaddrDns, ipaddrDnsAlt, ipaddrWins, ipaddrWinsAlt;
    DWORD dwfNetProtocols = 0;
    DWORD dwFramingProtocol = 0;
    TCHAR szDeviceType[RAS_MaxDeviceType + 1] = {};
    TCHAR szDeviceName[RAS_MaxDeviceName + 1] = {};
};

// The notifier of RasDial (kind 2 on Windows): connection, message, state, error, extended error.
using RASDIALFUNC2 = void (*)(ULONG_PTR callbackId, DWORD subEntry, HRASCONN connection, UINT message,
                              RASCONNSTATE state, DWORD error, DWORD extendedError);

DWORD RasEnumConnections(RASCONN* connections, LPDWORD bytes, LPDWORD count);
// Starts dialling the entry of `params` and returns at once (the handle in *connection);
// progress is read with RasGetConnectStatus. An error found before dialling is returned and
// also reported to the notifier.
DWORD RasDial(void* extensions, LPCTSTR phonebook, const RASDIALPARAMS* params, DWORD notifierType, void* notifier,
              HRASCONN* connection);
DWORD RasGetConnectStatus(HRASCONN connection, RASCONNSTATUS* status);
DWORD RasHangUp(HRASCONN connection);
DWORD RasGetErrorString(UINT error, LPTSTR buffer, DWORD size);
DWORD RasGetProjectionInfo(HRASCONN connection, RASPROJECTION projection, void* info, LPDWORD size);
DWORD RasEnumEntries(LPCTSTR reserved, LPCTSTR phonebook, RASENTRYNAME* entries, LPDWORD bytes, LPDWORD count);
DWORD RasEnumDevices(RASDEVINFO* devices, LPDWORD bytes, LPDWORD count);
// `info->dwCountryID` names the country; *size is the buffer's size (record and name).
DWORD RasGetCountryInfo(RASCTRYINFO* info, LPDWORD size);
// Reports the entry record's size in *size when `entry` is null.
DWORD RasGetEntryProperties(LPCTSTR phonebook, LPCTSTR entryName, RASENTRY* entry, LPDWORD size, void* deviceInfo,
                            LPDWORD deviceInfoSize);
DWORD RasSetEntryProperties(LPCTSTR phonebook, LPCTSTR entryName, const RASENTRY* entry, DWORD size,
                            void* deviceInfo, DWORD deviceInfoSize);
DWORD RasSetEntryDialParams(LPCTSTR phonebook, const RASDIALPARAMS* params, BOOL removePassword);

namespace tv::ras {
// The peers folder (absolute native path; a relative TV_RAS_PEERS is taken in the current
// folder).
QString PeersFolder();
// Whether `name` can name a phonebook entry: a bare name of safe characters
// (tv::IsSafeFileName: letters, digits, blanks, '.', '-', '_') that does not end in ".chat" or
// ".dial", the entry's own files.
bool IsValidEntryName(const QString& name);
// Replaces the scripted outcomes (see the header comment); an empty list with `scripted`
// false goes back to pppd (or to TV_RAS_SCRIPT when it is set).
void SetScript(const QStringList& outcomes, bool scripted = true);
// The argument list a dial of `entry` gives pppd (the options file is a placeholder).
QStringList PppdArguments(const QString& entry, const QString& optionsFile);
// The texts of the peers file and the chat script that RasSetEntryProperties writes.
QByteArray PeersFileText(const QString& entry, const RASENTRY& properties);
QByteArray ChatScriptText(const RASENTRY& properties);
// The RAS error of a pppd exit code.
DWORD ErrorOfPppdExit(int exitCode);
} // namespace tv::ras
