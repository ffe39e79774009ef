// CFileOperation: copies, moves, renames and deletes files and whole folder trees.
//
// Paths are Windows paths ("C:\Data\a.txt") or native ones; "\" and "/" both separate, and each
// path reaches the disk through the path layer, so existing names are found without regard to
// case. Inside, errors travel as newly allocated CFExeption objects; each public operation
// catches them and keeps the last failure's text and code (never cleared by a success).
//
// Invariants:
//  1. A failure ends the operation where it occurred: what was already copied, moved or deleted
//     stays so.
//  2. Copies never write over a file of the destination's name unless overwrite mode is on;
//     instead the next free "Copy of ..." / "Copy (n) of ..." name is taken.
//  3. Copying or moving a folder into its own parent does nothing (paths compared as resolved
//     on disk); copying a folder into its own subtree stops after as many levels as lie between
//     the two; moving a folder into its own subtree is refused ("Wrong operation").
//  4. A file is never copied onto itself; links to folders met inside a tree are not entered
//     (a delete removes the link, not what it points to).
//  5. m_nRecursionLimit is -1 outside Copy and Replace.
#pragma once

#include "platform/mfc/String.h"

// The error object of CFileOperation: a text and a Windows error code.
class CFExeption {
public:
    // From a Windows error code: the system's text for it (empty when it has none).
    explicit CFExeption(DWORD dwErrorCode);
    // From a text of the class: code 0.
    explicit CFExeption(CString sErrorText);
    CString GetErrorText() const { return m_sError; }
    DWORD GetErrorCode() const { return m_dwError; }

private:
    CString m_sError;
    DWORD m_dwError;
};

class CFileOperation {
public:
    CFileOperation();

    // Copies a file or folder tree into the existing destination (a folder, or a file for a
    // file source). false with the error kept when the source or destination is missing
    // ("<path> not found"), a folder goes onto a file ("Wrong operation") or a system call fails.
    bool Copy(CString sSource, CString sDest);
    // Moves: copies, then deletes the source; read-only sources are deleted without asking.
    // false as Copy, and for a folder moved into its own subtree ("Wrong operation").
    bool Replace(CString sSource, CString sDest);
    // Renames or moves one file or folder; false when the new name exists or the move fails.
    bool Rename(CString sSource, CString sDest);
    // Deletes a file or folder tree. false on a system failure; true with IsAborted when the
    // user declined a read-only file or cancelled.
    bool Delete(CString sPathName);
    // Makes a read-only file deletable, asking first when m_bAskIfReadOnly is set. false when
    // its attributes cannot be read or changed, or the user says No. On Cancel sets m_bAborted
    // and throws a new CFExeption(0), which the caller deletes.
    bool CanDelete(CString sPathName);
    // 0 the path does not exist, 1 a file, 2 a folder, -1 any other failure.
    int CheckPath(CString sPath);

    // A box with the last error text, title "Error".
    void ShowError();
    CString GetErrorString() const { return m_sError; }
    DWORD GetErrorCode() const { return m_dwError; }
    void SetAskIfReadOnly(bool bAsk = true) { m_bAskIfReadOnly = bAsk; }
    bool IsAskIfReadOnly() const { return m_bAskIfReadOnly; }
    void SetOverwriteMode(bool bOverwrite = false) { m_bOverwriteMode = bOverwrite; }
    bool IsOverwriteMode() const { return m_bOverwriteMode; }
    bool IsAborted() const { return m_bAborted; }

protected:
    void DoCopy(CString sSource, CString sDest, bool bDelteAfterCopy = false);
    void DoFileCopy(CString sSourceFile, CString sDestFile, bool bDelteAfterCopy = false);
    void DoFolderCopy(CString sSourceFolder, CString sDestFolder, bool bDelteAfterCopy = false);
    void DoDelete(CString sPathName);
    void DoRename(CString sSource, CString sDest);
    CString ChangeFileName(CString sFileName);
    CString ParseFolderName(CString sPathName);
    void PreparePath(CString& sPath);
    bool IsFileExist(CString sPathName);
    bool CheckSelfCopy(CString sSource, CString sDest);
    void CheckSelfRecursion(CString sSource, CString sDest);
    void Initialize();

private:
    void KeepError(CFExeption* e);

    CString m_sError;
    DWORD m_dwError;
    bool m_bAskIfReadOnly;
    bool m_bOverwriteMode;
    bool m_bAborted;
    int m_nRecursionLimit;
    int m_nDeclined = 0;  // read-only files the user chose to keep, over the object's life
};
