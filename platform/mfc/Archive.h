// CArchive: the framework's binary serialisation stream over a CFile (a disk file or a
// CSocketFile), with its buffer, its little-endian integers and its string form.
//
//  1. An archive is loading or storing for its whole life. Storing collects bytes in the
//     buffer and writes them to the file when the buffer is full, on Flush and on Close;
//     loading fills the buffer from the file with what one read delivers (up to the buffer's
//     free space, never blocking for more than the value being read needs).
//  2. Integers are written least significant byte first, whatever the machine.
//  3. Strings are a length prefix and the characters, the framework's form:
//        length < 255           1 byte
//        length < 0xFFFE        0xFF, then a 16-bit length
//        length < 0xFFFFFFFF    0xFF, 0xFFFF, then a 32-bit length
//     Stored strings are written as Windows-1253 bytes (one byte per character). On loading,
//     the prefix 0xFF 0xFFFE announces a string of 16-bit characters, whose own length prefix
//     follows in the same form and counts 2-byte characters. A string is read in pieces as
//     its bytes arrive, so an announced length never allocates memory ahead of the data.
//  4. Failures throw heap exceptions, as the framework does: CArchiveException* (reading past
//     the end of the file: endOfFile; a string longer than the form allows: badIndex; loading
//     on a storing archive or the reverse: writeOnly / readOnly), and whatever the file throws
//     (CFileException* from CFile and CSocketFile, CNotSupportedException* for a seek on a
//     socket file).
#pragma once

#include "platform/mfc/Exception.h"
#include "platform/mfc/String.h"

#include <vector>

class CFile;

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum {
        none = 0,
        genericException = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
        bufferFull = 8,
    };

    explicit CArchiveException(int cause = none, const CString& archiveName = CString());
    // The framework's English text for the cause, naming the archive's file
    // ("an unnamed file" when it has none).
    CString GetErrorText() const override;

    int m_cause;
    CString m_strFileName;
};

// Throws a new heap CArchiveException (never returns).
[[noreturn]] void AfxThrowArchiveException(int cause, LPCTSTR archiveName = nullptr);

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    // `file` must stay valid while the archive uses it. `bufferSize` below 128 is raised to
    // 128; `buffer` (may be null) is used instead of an own buffer when given and must hold
    // `bufferSize` bytes.
    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    // An archive that is still open is closed (Flush) unless bNoFlushOnDelete was given; a
    // failure of that flush is swallowed (use Close to see it).
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    // TRUE when the buffer holds no byte that has not been read (loading) or written to the
    // file (storing).
    BOOL IsBufferEmpty() const;
    // The file; null after Close or Abort.
    CFile* GetFile() const { return m_pFile; }

    // Storing: writes the buffer to the file. Loading: gives the unread bytes back to the
    // file by seeking back (throws what the file's Seek throws, e.g. on a socket file).
    void Flush();
    // Flushes and detaches the file (which stays open). Throws what Flush throws; the
    // archive is detached even then.
    void Close();
    // Detaches the file without flushing and without throwing; buffered bytes are lost.
    void Abort();

    // Reads up to `count` bytes; fewer only at the end of the file. Throws on a file error.
    UINT Read(void* buffer, UINT count);
    // Writes `count` bytes through the buffer.
    void Write(const void* buffer, UINT count);
    // Makes at least `needed` unread bytes available in the buffer; endOfFile when the file
    // ends first.
    void FillBuffer(UINT needed);

    CArchive& operator<<(BYTE value);
    CArchive& operator<<(char value) { return *this << static_cast<BYTE>(value); }
    CArchive& operator<<(bool value) { return *this << static_cast<BYTE>(value ? 1 : 0); }
    CArchive& operator<<(WORD value);
    CArchive& operator<<(short value) { return *this << static_cast<WORD>(value); }
    CArchive& operator<<(DWORD value);
    CArchive& operator<<(int value) { return *this << static_cast<DWORD>(value); }
    CArchive& operator<<(ULONGLONG value);
    CArchive& operator<<(LONGLONG value) { return *this << static_cast<ULONGLONG>(value); }
    CArchive& operator<<(float value);
    CArchive& operator<<(double value);
    // The string form of invariant 3, as Windows-1253 bytes.
    CArchive& operator<<(const CString& text);

    // Each throws endOfFile when the file ends before the value.
    CArchive& operator>>(BYTE& value);
    CArchive& operator>>(char& value);
    CArchive& operator>>(bool& value);
    CArchive& operator>>(WORD& value);
    CArchive& operator>>(short& value);
    CArchive& operator>>(DWORD& value);
    CArchive& operator>>(int& value);
    CArchive& operator>>(ULONGLONG& value);
    CArchive& operator>>(LONGLONG& value);
    CArchive& operator>>(float& value);
    CArchive& operator>>(double& value);
    // The string form of invariant 3 (either character size); badIndex for a length of
    // 2^31-1 characters or more, which no string can hold.
    CArchive& operator>>(CString& text);

    // The length prefix alone (invariant 3), and back; ReadStringLength sets `charSize` to 1
    // or 2.
    void WriteStringLength(ULONGLONG length, bool wide = false);
    ULONGLONG ReadStringLength(int& charSize);

    UINT m_nMode;

private:
    void CheckLoading() const;
    void CheckStoring() const;
    void ReadExact(void* buffer, UINT count);
    CString ReadChars(ULONGLONG length, int charSize);
    [[noreturn]] void Throw(int cause) const;

    CFile* m_pFile;
    std::vector<BYTE> m_own;
    BYTE* m_buf = nullptr;
    UINT m_size = 0;
    UINT m_cur = 0;   // next byte to read or to write
    UINT m_max = 0;   // loading: end of the valid bytes
};
