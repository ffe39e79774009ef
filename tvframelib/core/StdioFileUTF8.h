// CStdioFile_UTF8: a CStdioFile for text files that begin with the UTF-8 byte-order mark
// (EF BB BF). It writes and recognises the mark, and moves the bytes of its lines as they are:
// a text given as bytes is written unchanged, a CString is written as its UTF-8 bytes, and a
// line read into a CString is decoded from UTF-8. Text-mode files still turn "\n" into CR LF
// and back, as the base class does; binary-mode files move every byte unchanged.
//
// Typical use: open, WriteBOM, write lines; or open, ReadBOM (which leaves the position at the
// first text byte either way), read lines.
#pragma once

#include "platform/mfc/StdioFile.h"

class CStdioFile_UTF8 : public CStdioFile {
public:
    CStdioFile_UTF8() = default;
    // Opens or throws CFileException*, as CStdioFile does.
    CStdioFile_UTF8(const CString& fileName, UINT openFlags);
    ~CStdioFile_UTF8() override;

    // Moves to the start of the file and writes the three mark bytes there.
    void WriteBOM();
    // Moves to the start and reads three bytes: TRUE, positioned after them, when they are the
    // mark; otherwise (a shorter file included) FALSE, positioned at the start.
    BOOL ReadBOM();

    // Writes the bytes of a NUL-terminated text as they are (no line end added); null writes
    // nothing. Throws CFileException* (diskFull) when the write fails.
    virtual void WriteString(const char* text);
    // Writes the text's UTF-8 bytes (no line end added).
    void WriteString(const CString& text) override;
    // One line of bytes, its "\n" included, at most size-1 bytes, NUL-terminated. Returns the
    // buffer, or null at the end of the file with nothing read (and for a null buffer or size 0).
    virtual char* ReadString(char* buffer, UINT size);
    // One whole line, without its "\n", decoded from UTF-8. FALSE only at the end of the file
    // with nothing read; an empty line gives TRUE and an empty text. Throws on a read error.
    BOOL ReadString(CString& text) override;
    using CStdioFile::ReadString;
};
