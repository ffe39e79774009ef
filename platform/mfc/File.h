// CFile: a binary file over the layer's file handles, with the framework's open flags, share
// modes and exceptions.
//
//  1. Names are Windows or native paths, resolved by the path layer; GetFilePath gives the
//     Windows form of the full path ("C:\Data\Orders.txt").
//  2. Open reports failure by its result (and the optional CFileException); the other members
//     throw a heap CFileException* on failure, as the framework does.
//  3. shareCompat and shareExclusive open the file for this handle alone: a second open of the
//     same file in the process fails with a sharing violation until the first is closed.
#pragma once

#include "platform/mfc/FileException.h"
#include "platform/mfc/Time.h"
#include "platform/win32/FileSystem.h"

struct CFileStatus {
    CTime m_ctime;
    CTime m_mtime;
    CTime m_atime;
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;
    BYTE m_padding = 0;
    TCHAR m_szFullName[MAX_PATH] = {};
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x00000,
        modeWrite = 0x00001,
        modeReadWrite = 0x00002,
        shareCompat = 0x00000,
        shareExclusive = 0x00010,
        shareDenyWrite = 0x00020,
        shareDenyRead = 0x00030,
        shareDenyNone = 0x00040,
        modeNoInherit = 0x00080,
        modeCreate = 0x01000,
        modeNoTruncate = 0x02000,
        typeText = 0x04000,
        typeBinary = 0x08000,
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
    };
    enum Attribute : BYTE { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08, directory = 0x10, archive = 0x20 };
    enum SeekPosition : UINT { begin = 0x0, current = 0x1, end = 0x2 };

    static const HANDLE hFileNull;

    CFile();
    // Takes over an open file handle (closed by the destructor).
    explicit CFile(HANDLE file);
    // Opens or throws CFileException*.
    CFile(const CString& fileName, UINT openFlags);
    ~CFile() override;

    // FALSE on failure, with `error` (may be null) filled: cause, Windows code, the name given.
    virtual BOOL Open(const CString& fileName, UINT openFlags, CFileException* error = nullptr);
    // The bytes read (0 at the end); throws on a read error.
    virtual UINT Read(void* buffer, UINT count);
    // Throws on failure (diskFull when fewer bytes could be written).
    virtual void Write(const void* buffer, UINT count);
    // The new position; throws badSeek before the start of the file.
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG newLength);
    virtual ULONGLONG GetPosition() const;
    virtual void Flush();
    // Closes; throws when the close fails. Nothing happens on a closed file.
    virtual void Close();
    // Closes and ignores every failure.
    virtual void Abort();

    // The last component, the name without extension, the full Windows path.
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    virtual CString GetFilePath() const { return m_strFileName; }
    virtual void SetFilePath(const CString& newName) { m_strFileName = newName; }

    // FALSE (status untouched) when the file is closed or cannot be queried.
    BOOL GetStatus(CFileStatus& status) const;
    // FALSE when the name does not exist.
    static BOOL GetStatus(const CString& fileName, CFileStatus& status);
    // Throw CFileException* on failure.
    static void Rename(const CString& oldName, const CString& newName);
    static void Remove(const CString& fileName);

    operator HANDLE() const { return m_hFile; }

    HANDLE m_hFile;

protected:
    // The file object of m_hFile; throws invalidFile when the file is closed.
    std::shared_ptr<tv::FileObject> Object() const;
    [[noreturn]] void ThrowLastError() const;

    BOOL m_bCloseOnDelete;
    CString m_strFileName;
};
