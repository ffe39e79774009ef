// CFileException: a file operation that failed, with the framework's cause code, the Windows
// error code (m_lOsError, -1 when none) and the file's name.
#pragma once

#include "platform/mfc/Exception.h"

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, LONG osError = -1, const CString& fileName = CString());

    // The cause for a Windows error code (ERROR_FILE_NOT_FOUND -> fileNotFound, ...);
    // genericException for a code without one.
    static int OsErrorToException(LONG osError);
    // The cause for a C runtime errno value.
    static int ErrnoToException(int err);
    // Throw a new heap CFileException (never return).
    [[noreturn]] static void ThrowOsError(LONG osError, const CString& fileName = CString());
    [[noreturn]] static void ThrowErrno(int err, const CString& fileName = CString());

    // The framework's English text for the cause, naming the file ("an unnamed file" when the
    // name is empty), e.g. "C:\Data\x.txt was not found.".
    CString GetErrorText() const override;

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, const CString& fileName = CString());
