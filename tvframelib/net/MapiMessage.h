// CMapiMessage: one mail (recipients, carbon copies, subject, body, file attachments) handed
// to MAPISendMail of the mail library "MAPI32.DLL", which is loaded at run time.
//
//  1. The library is loaded by the first message object and shared by all of them; the last
//     object that uses it releases it.
//  2. m_nError: 0 all well; 1 the library cannot be loaded; 2 it has no MAPISendMail; 3 a To
//     recipient, 4 a CC recipient, 5 an attachment could not be added.
//  3. Texts given to AddTo / AddCc / AddAttachment are copied; the subject is the caller's:
//     m_message.lpszSubject points at a text that must stay valid until Send returns.
//  4. Send returns TRUE for success and for the user's cancel of the mail system's logon or
//     dialog (results 0, 1, 3); any other result shows prompt 61842 and returns FALSE.
#pragma once

#include "platform/mapi/Mapi.h"

#include <memory>
#include <vector>

class CMapiMessage {
public:
    // Loads the library when no object has; shows prompt 61840 (error 1) or 61841 (error 2)
    // when it cannot.
    CMapiMessage();
    ~CMapiMessage();
    CMapiMessage(const CMapiMessage&) = delete;
    CMapiMessage& operator=(const CMapiMessage&) = delete;

    // Append a recipient of class MAPI_TO / MAPI_CC whose name is the text (the mail system
    // resolves it); FALSE with error 3 / 4 when the array cannot grow.
    BOOL AddTo(LPCTSTR address);
    BOOL AddCc(LPCTSTR address);
    // Appends an attachment (display name optional); FALSE with error 5 when the array
    // cannot grow.
    BOOL AddAttachment(LPCTSTR path, LPCTSTR name = nullptr);
    // Sends with `flags` | MAPI_LOGON_UI while the application's main window is disabled
    // (invariant 4); FALSE without sending when the library or its entry point is missing.
    // The recipients and attachments are released afterwards.
    BOOL Send(ULONG flags = 0);

    MapiMessage m_message;
    CString m_strNoteText;
    int m_nError = 0;

private:
    BOOL AddRecipient(LPCTSTR address, ULONG recipClass, int error);
    LPTSTR Copy(LPCTSTR text);
    void Release();

    MapiRecipDesc m_originator;
    std::vector<MapiRecipDesc> m_recips;
    std::vector<MapiFileDesc> m_files;
    std::vector<std::unique_ptr<std::u16string>> m_texts;   // copies the records point at
    std::u16string m_note;
    LPMAPISENDMAIL m_pfnSendMail = nullptr;
    bool m_usesLibrary = false;
};
