// Simple MAPI: the mail library that programs load by name ("MAPI32.DLL") and its
// MAPISendMail, over the desktop's mail programs.
//
//  1. A send with MAPI_DIALOG opens the desktop's mail composer (xdg-email, started with an
//     argument list, never through a shell) pre-filled with recipients, subject, body and
//     attachments; the user finishes the mail there. SUCCESS_SUCCESS then means the composer
//     took the mail over.
//  2. A send without MAPI_DIALOG hands a MIME message to the local mail transfer program
//     (sendmail -t -oi, which every MTA provides); without one it fails with
//     MAPI_E_NOT_SUPPORTED. It never reports a mail as sent that was not handed over.
//  3. Recipients are resolved as a mail system does: the address when given (an "SMTP:"
//     prefix dropped), else the name, which may hold several addresses separated by ";" or
//     ",". A recipient with a line break, or starting with "-" (it would read as an option),
//     is refused with MAPI_E_UNKNOWN_RECIPIENT. Attachment paths go through the path layer;
//     a missing file gives MAPI_E_ATTACHMENT_NOT_FOUND before anything is started.
//  4. The programs are found on PATH, or named by TV_MAPI_COMPOSER / TV_MAPI_SENDMAIL
//     (or SetMailPrograms). Each runs at most 60 s (SetMailProgramTimeout) and is killed
//     after it; a program that cannot start, fails or is killed gives MAPI_E_FAILURE.
//  5. Texts in the records are UTF-16 (the layer's TCHAR), as the Unicode form of the calls.
//  6. Tests install a handler (SetMailHandler) that receives every request instead of the
//     programs, or switch the library off (SetMailAvailable) to see it fail to load.
#pragma once

#include "platform/mfc/String.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <functional>
#include <vector>

using LHANDLE = ULONG_PTR;
using FLAGS = ULONG;

// Recipient classes.
constexpr ULONG MAPI_ORIG = 0;
constexpr ULONG MAPI_TO = 1;
constexpr ULONG MAPI_CC = 2;
constexpr ULONG MAPI_BCC = 3;

// Flags of the calls.
constexpr FLAGS MAPI_LOGON_UI = 0x00000001;
constexpr FLAGS MAPI_NEW_SESSION = 0x00000002;
constexpr FLAGS MAPI_DIALOG = 0x00000008;

// Attachment flags.
constexpr ULONG MAPI_OLE = 0x00000001;
constexpr ULONG MAPI_OLE_STATIC = 0x00000002;

// Results.
constexpr ULONG SUCCESS_SUCCESS = 0;
constexpr ULONG MAPI_USER_ABORT = 1;
constexpr ULONG MAPI_E_USER_ABORT = MAPI_USER_ABORT;
constexpr ULONG MAPI_E_FAILURE = 2;
constexpr ULONG MAPI_E_LOGON_FAILURE = 3;
constexpr ULONG MAPI_E_LOGIN_FAILURE = MAPI_E_LOGON_FAILURE;
constexpr ULONG MAPI_E_DISK_FULL = 4;
constexpr ULONG MAPI_E_INSUFFICIENT_MEMORY = 5;
constexpr ULONG MAPI_E_ACCESS_DENIED = 6;
constexpr ULONG MAPI_E_TOO_MANY_SESSIONS = 8;
constexpr ULONG MAPI_E_TOO_MANY_FILES = 9;
constexpr ULONG MAPI_E_TOO_MANY_RECIPIENTS = 10;
constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
constexpr ULONG MAPI_E_ATTACHMENT_OPEN_FAILURE = 12;
constexpr ULONG MAPI_E_ATTACHMENT_WRITE_FAILURE = 13;
constexpr ULONG MAPI_E_UNKNOWN_RECIPIENT = 14;
constexpr ULONG MAPI_E_BAD_RECIPTYPE = 15;
constexpr ULONG MAPI_E_NO_MESSAGES = 16;
constexpr ULONG MAPI_E_INVALID_MESSAGE = 17;
constexpr ULONG MAPI_E_TEXT_TOO_LARGE = 18;
constexpr ULONG MAPI_E_INVALID_SESSION = 19;
constexpr ULONG MAPI_E_TYPE_NOT_SUPPORTED = 20;
constexpr ULONG MAPI_E_AMBIGUOUS_RECIPIENT = 21;
constexpr ULONG MAPI_E_MESSAGE_IN_USE = 22;
constexpr ULONG MAPI_E_NETWORK_FAILURE = 23;
constexpr ULONG MAPI_E_INVALID_EDITFIELDS = 24;
constexpr ULONG MAPI_E_INVALID_RECIPS = 25;
constexpr ULONG MAPI_E_NOT_SUPPORTED = 26;

// The framework's standard mail prompts (string resources of the layer).
constexpr UINT AFX_IDP_FAILED_MAPI_LOAD = 61840;    // mail support cannot be loaded
constexpr UINT AFX_IDP_INVALID_MAPI_DLL = 61841;    // the mail library is invalid
constexpr UINT AFX_IDP_FAILED_MAPI_SEND = 61842;    // sending failed

struct MapiRecipDesc {
    ULONG ulReserved;
    ULONG ulRecipClass;
    LPTSTR lpszName;
    LPTSTR lpszAddress;
    ULONG ulEIDSize;
    LPVOID lpEntryID;
};
using lpMapiRecipDesc = MapiRecipDesc*;

struct MapiFileDesc {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;        // where the attachment sits in the note text; 0xFFFFFFFF: anywhere
    LPTSTR lpszPathName;
    LPTSTR lpszFileName;    // the name the recipient sees; null: the path's file name
    LPVOID lpFileType;
};
using lpMapiFileDesc = MapiFileDesc*;

struct MapiMessage {
    ULONG ulReserved;
    LPTSTR lpszSubject;
    LPTSTR lpszNoteText;
    LPTSTR lpszMessageType;
    LPTSTR lpszDateReceived;
    LPTSTR lpszConversationID;
    FLAGS flFlags;
    lpMapiRecipDesc lpOriginator;
    ULONG nRecipCount;
    lpMapiRecipDesc lpRecips;
    ULONG nFileCount;
    lpMapiFileDesc lpFiles;
};
using lpMapiMessage = MapiMessage*;

using LPMAPISENDMAIL = ULONG (*)(LHANDLE session, ULONG_PTR uiParam, lpMapiMessage message, FLAGS flags,
                                 ULONG reserved);

// Sends (or, with MAPI_DIALOG, opens for composing) one message; SUCCESS_SUCCESS or a MAPI_E_
// code (invariants 1-4). MAPI_E_INVALID_MESSAGE for a null message; MAPI_E_BAD_RECIPTYPE for
// a recipient class other than To, Cc or Bcc; MAPI_E_INVALID_RECIPS when a send without
// dialog has no recipient.
ULONG MAPISendMail(LHANDLE session, ULONG_PTR uiParam, lpMapiMessage message, FLAGS flags, ULONG reserved);

namespace tv::mapi {

// The mail library as a program loads it by name: a handle for "MAPI32.DLL" (any case, with
// or without a folder), null for any other name or while mail is switched off. Each handle
// is released with FreeMailLibrary.
HINSTANCE LoadMailLibrary(LPCTSTR name);
// The library's entry point of that name; null for a null handle or an unknown name (the
// library has "MAPISendMail").
void* GetMailProcAddress(HINSTANCE library, const char* name);
// FALSE for a null handle.
BOOL FreeMailLibrary(HINSTANCE library);
// How many loads are not released yet.
int MailLibraryLoadCount();

// One request as MAPISendMail resolved it (invariant 3).
struct MailRecipient {
    ULONG recipClass = MAPI_TO;
    CString address;
};
struct MailAttachment {
    CString path;           // as given
    CString nativePath;     // resolved
    CString name;           // the name shown (the given one, else the path's file name)
    ULONG position = 0;
};
struct MailRequest {
    FLAGS flags = 0;
    ULONG_PTR uiParam = 0;
    CString subject;
    CString body;
    std::vector<MailRecipient> recipients;
    std::vector<MailAttachment> attachments;
};

// Test seams. A handler receives every valid request and gives the result; empty removes it.
using MailHandler = std::function<ULONG(const MailRequest&)>;
void SetMailHandler(MailHandler handler);
// FALSE makes LoadMailLibrary fail, as on a machine without a mail client.
void SetMailAvailable(bool available);
// The composer and transfer programs (paths or names on PATH); empty: the environment's or
// the default ("xdg-email", "sendmail").
void SetMailPrograms(const QString& composer, const QString& sendmail);
// The longest run of a mail program, in ms (default 60000).
void SetMailProgramTimeout(int ms);

// The arguments xdg-email gets for a request (without the program).
QStringList ComposerArguments(const MailRequest& request);
// The MIME message (CR LF lines) handed to the transfer program: headers with the
// recipients and the subject (RFC 2047 where not ASCII), the body as UTF-8, each attachment
// as a base64 part. `boundary` separates the parts.
QByteArray MimeMessage(const MailRequest& request, const QByteArray& boundary);

} // namespace tv::mapi
