// CMapiMessage: building a Simple MAPI message and sending it through the shared library.
#include "tvframelib/net/MapiMessage.h"

#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"

#include <cstring>
#include <mutex>
#include <new>

namespace {

// The library shared by all message objects.
struct SharedLibrary {
    std::mutex mutex;
    HINSTANCE handle = nullptr;
    int users = 0;
};

SharedLibrary& library()
{
    static SharedLibrary s;
    return s;
}

// Disables the application's main window while the mail system runs, and restores it.
class ModalForMail {
public:
    ModalForMail() : m_owner(AfxGetMainWnd())
    {
        if (m_owner && m_owner->GetSafeHwnd())
            m_wasDisabled = m_owner->EnableWindow(FALSE);
        else
            m_owner = nullptr;
    }
    ~ModalForMail()
    {
        if (!m_owner || !::IsWindow(m_owner->GetSafeHwnd()))
            return;
        if (!m_wasDisabled)
            m_owner->EnableWindow(TRUE);
        m_owner->SetActiveWindow();
        m_owner->SetFocus();
    }
    HWND Handle() const { return m_owner ? m_owner->GetSafeHwnd() : nullptr; }

private:
    CWnd* m_owner;
    BOOL m_wasDisabled = FALSE;
};

} // namespace

CMapiMessage::CMapiMessage()
{
    std::memset(&m_message, 0, sizeof m_message);
    std::memset(&m_originator, 0, sizeof m_originator);
    m_message.lpOriginator = &m_originator;
    SharedLibrary& lib = library();
    {
        std::lock_guard<std::mutex> lock(lib.mutex);
        if (!lib.handle)
            lib.handle = tv::mapi::LoadMailLibrary(u"MAPI32.DLL");
        if (lib.handle) {
            ++lib.users;
            m_usesLibrary = true;
            m_pfnSendMail = reinterpret_cast<LPMAPISENDMAIL>(tv::mapi::GetMailProcAddress(lib.handle, "MAPISendMail"));
        }
    }
    if (!m_usesLibrary) {
        m_nError = 1;
        AfxMessageBox(AFX_IDP_FAILED_MAPI_LOAD, MB_OK);
        return;
    }
    if (!m_pfnSendMail) {
        m_nError = 2;
        AfxMessageBox(AFX_IDP_INVALID_MAPI_DLL, MB_OK);
    }
}

CMapiMessage::~CMapiMessage()
{
    Release();
    if (!m_usesLibrary)
        return;
    SharedLibrary& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    if (--lib.users == 0) {
        tv::mapi::FreeMailLibrary(lib.handle);
        lib.handle = nullptr;
    }
}

LPTSTR CMapiMessage::Copy(LPCTSTR text)
{
    m_texts.push_back(std::make_unique<std::u16string>(text ? text : u""));
    return m_texts.back()->data();
}

BOOL CMapiMessage::AddRecipient(LPCTSTR address, ULONG recipClass, int error)
{
    try {
        MapiRecipDesc r{};
        r.ulRecipClass = recipClass;
        r.lpszName = Copy(address);
        m_recips.push_back(r);
    } catch (const std::bad_alloc&) {
        m_nError = error;
        return FALSE;
    }
    m_message.nRecipCount = static_cast<ULONG>(m_recips.size());
    m_message.lpRecips = m_recips.data();
    return TRUE;
}

BOOL CMapiMessage::AddTo(LPCTSTR address)
{
    return AddRecipient(address, MAPI_TO, 3);
}

BOOL CMapiMessage::AddCc(LPCTSTR address)
{
    return AddRecipient(address, MAPI_CC, 4);
}

BOOL CMapiMessage::AddAttachment(LPCTSTR path, LPCTSTR name)
{
    try {
        MapiFileDesc f{};
        f.lpszPathName = Copy(path);
        f.lpszFileName = name && *name ? Copy(name) : nullptr;
        m_files.push_back(f);
    } catch (const std::bad_alloc&) {
        m_nError = 5;
        return FALSE;
    }
    m_message.nFileCount = static_cast<ULONG>(m_files.size());
    m_message.lpFiles = m_files.data();
    return TRUE;
}

void CMapiMessage::Release()
{
    m_recips.clear();
    m_files.clear();
    m_texts.clear();
    m_message.nRecipCount = 0;
    m_message.lpRecips = nullptr;
    m_message.nFileCount = 0;
    m_message.lpFiles = nullptr;
}

BOOL CMapiMessage::Send(ULONG flags)
{
    if (!m_usesLibrary || !m_pfnSendMail)
        return FALSE;
    CWinApp* app = AfxGetApp();
    if (app)
        app->BeginWaitCursor();
    // Each attachment sits on a blank of its own after the text.
    const int bodyLength = m_strNoteText.GetLength();
    for (size_t i = 0; i < m_files.size(); ++i) {
        m_strNoteText += u' ';
        m_files[i].nPosition = static_cast<ULONG>(bodyLength) + static_cast<ULONG>(i);
    }
    m_note.assign(m_strNoteText.GetString(), static_cast<size_t>(m_strNoteText.GetLength()));
    m_message.lpszNoteText = m_note.data();
    ULONG result = MAPI_E_FAILURE;
    {
        ModalForMail modal;
        result = m_pfnSendMail(0, reinterpret_cast<ULONG_PTR>(modal.Handle()), &m_message, flags | MAPI_LOGON_UI, 0);
    }
    m_message.lpszNoteText = nullptr;
    Release();
    const BOOL ok = result == SUCCESS_SUCCESS || result == MAPI_E_USER_ABORT || result == MAPI_E_LOGIN_FAILURE;
    if (!ok)
        AfxMessageBox(AFX_IDP_FAILED_MAPI_SEND, MB_OK);
    if (app)
        app->EndWaitCursor();
    return ok;
}
