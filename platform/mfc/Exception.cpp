// The framework's exception classes.
#include "platform/mfc/Exception.h"

#include <cstring>

// Gives the exception classes their run-time type data, fixed descriptions and throwers. A thrower
// throws a pointer made with new, so the handler that catches it must end it with Delete.
// GetErrorMessage copies out whatever the virtual GetErrorText returns.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)

void CException::Delete()
{
    // The object may be gone after this call, so a handler reads what it needs first.
    if (m_bAutoDelete > 0)
        delete this;
}

BOOL CException::GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buffer || maxChars == 0)
        return FALSE;
    const CString text = GetErrorText();
    // One place is kept for the terminator: with maxChars 8, "Out of memory." (14 characters) is
    // cut to 7, and the result is still TRUE.
    const UINT length = std::min<UINT>(static_cast<UINT>(text.GetLength()), maxChars - 1);
    std::memcpy(buffer, text.GetString(), length * sizeof(TCHAR));
    buffer[length] = 0;
    return text.IsEmpty() ? FALSE : TRUE;
}

CString CMemoryException::GetErrorText() const { return CString("Out of memory."); }
CString CNotSupportedException::GetErrorText() const { return CString("Unsupported operation was attempted."); }
CString CResourceException::GetErrorText() const { return CString("A required resource was unavailable."); }
CString CInvalidArgException::GetErrorText() const { return CString("Encountered an improper argument."); }

void AfxThrowMemoryException() { throw new CMemoryException; }
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AfxThrowUserException() { throw new CUserException; }
void AfxThrowResourceException() { throw new CResourceException; }
