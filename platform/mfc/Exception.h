// The framework's exception classes. The framework throws them by pointer, as MFC does:
//     try { ... } catch (CFileException* e) { ...; e->Delete(); }
// Delete() frees an exception that was created on the heap by a throw; each Afx... thrower
// creates it that way.
#pragma once

#include "platform/mfc/Object.h"
#include "platform/mfc/String.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}

    // Frees the exception when it was thrown from the heap; does nothing otherwise.
    void Delete();
    // Copies at most maxChars-1 characters of the description and a terminator; FALSE with an
    // empty buffer when there is no description. `helpContext` (may be null) is set to 0.
    virtual BOOL GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext = nullptr) const;
    // The description as a string (empty when there is none).
    virtual CString GetErrorText() const { return CString(); }

    BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    CString GetErrorText() const override;
};

class CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CString GetErrorText() const override;
};

class CInvalidArgException : public CException {
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    CString GetErrorText() const override;
};

class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};

class CResourceException : public CException {
    DECLARE_DYNAMIC(CResourceException)
public:
    CString GetErrorText() const override;
};

// Throw a new heap exception of the kind (never return).
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowResourceException();
