/*
 * Reads and writes UTF-8 text through the byte-wise Read and Write of CStdioFile, with an optional
 * three-byte mark at the start. The line reader for CString collects raw pieces from the buffer
 * reader and decodes them together.
 */
#include "tvframelib/core/StdioFileUTF8.h"

#include "platform/win32/CodePage.h"

#include <cstring>

namespace {

const char kMark[3] = {'\xEF', '\xBB', '\xBF'};
constexpr UINT kPiece = 128;

} // namespace

CStdioFile_UTF8::CStdioFile_UTF8(const CString& fileName, UINT openFlags) : CStdioFile(fileName, openFlags) {}

CStdioFile_UTF8::~CStdioFile_UTF8() = default;

void CStdioFile_UTF8::WriteBOM()
{
    Seek(0, begin);
    Write(kMark, sizeof kMark);
}

BOOL CStdioFile_UTF8::ReadBOM()
{
    Seek(0, begin);
    char head[3] = {};
    if (Read(head, sizeof head) == sizeof head && std::memcmp(head, kMark, sizeof kMark) == 0)
        return TRUE;
    // Without a mark these bytes are text and must be read again; after a mark the position stays
    // behind it.
    Seek(0, begin);
    return FALSE;
}

void CStdioFile_UTF8::WriteString(const char* text)
{
    if (text)
        Write(text, static_cast<UINT>(std::strlen(text)));
}

void CStdioFile_UTF8::WriteString(const CString& text)
{
    const QByteArray bytes = text.toUtf8();
    Write(bytes.constData(), static_cast<UINT>(bytes.size()));
}

char* CStdioFile_UTF8::ReadString(char* buffer, UINT size)
{
    if (!buffer || size == 0)
        return nullptr;
    UINT done = 0;
    while (done + 1 < size) {
        char c = 0;
        if (Read(&c, 1) != 1)
            break;
        buffer[done++] = c;
        if (c == '\n')
            break;
    }
    buffer[done] = '\0';
    // A size of 1 has room only for the terminator, so it gives an empty string, not the null that
    // means end of file.
    return done == 0 && size > 1 ? nullptr : buffer;
}

BOOL CStdioFile_UTF8::ReadString(CString& text)
{
    text.Empty();
    QByteArray line;
    bool any = false;
    char piece[kPiece + 1];
    while (ReadString(piece, kPiece + 1)) {
        any = true;
        const size_t length = std::strlen(piece);
        line.append(piece, static_cast<qsizetype>(length));
        if (length < kPiece || piece[length - 1] == '\n')
            break;
    }
    if (line.endsWith('\n'))
        line.chop(1);
    // Decoding waits for the whole line, since a piece boundary may split a multi-byte character.
    text = CString(tv::DecodeUtf8(line));
    return any ? TRUE : FALSE;
}
