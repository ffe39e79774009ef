// CStdioFile: a file read and written as the C runtime's buffered streams do.
//
// Text mode (typeText, and the default when neither typeText nor typeBinary is given):
//  1. "\n" is written as CR LF; CR LF reads back as "\n" (a CR without LF is kept);
//  2. a Ctrl-Z byte (0x1A) ends reading, as end of file;
//  3. strings are Windows-1253 bytes on disk (CString inside), one byte per character.
// Binary mode (typeBinary) moves bytes unchanged. Positions are byte offsets in the file.
#pragma once

#include "platform/mfc/File.h"

class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    // Opens or throws CFileException*.
    CStdioFile(const CString& fileName, UINT openFlags);

    BOOL Open(const CString& fileName, UINT openFlags, CFileException* error = nullptr) override;

    // Reads the next line without its "\n" into `text`. FALSE (text empty) when the end of the
    // file was reached before any character; an empty line gives TRUE. Throws on a read error.
    virtual BOOL ReadString(CString& text);
    // fgets: at most maxChars-1 characters, the "\n" kept, a terminator added. Null at the end
    // of the file with nothing read (and for a null buffer or maxChars 0). Throws on a read error.
    virtual LPTSTR ReadString(LPTSTR buffer, UINT maxChars);
    // Writes the text (1253 bytes, "\n" as CR LF in text mode); throws diskFull on failure.
    virtual void WriteString(const CString& text);

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG newLength) override;
    void Flush() override;
    void Close() override;
    void Abort() override;

    bool IsTextMode() const { return m_text; }

private:
    // Returns the next byte after text-mode translation, or -1 at the end (or Ctrl-Z).
    int NextByte();
    // Makes sure at least one unread byte is buffered; false at the end of the file.
    bool Fill();
    // Drops read-ahead so the file's position is the logical one again.
    void DropReadAhead();
    void WriteRaw(const char* data, qsizetype length);

    bool m_text = true;
    bool m_ctrlZ = false;
    QByteArray m_ahead;
    qsizetype m_aheadPos = 0;
};
