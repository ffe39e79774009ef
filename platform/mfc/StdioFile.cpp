// CStdioFile: text-mode translation over CFile with a read-ahead buffer.
#include "platform/mfc/StdioFile.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/Error.h"

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
constexpr char kCtrlZ = 0x1A;
constexpr qsizetype kBlock = 4096;
} // namespace

CStdioFile::CStdioFile(const CString& fileName, UINT openFlags)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

BOOL CStdioFile::Open(const CString& fileName, UINT openFlags, CFileException* error)
{
    m_text = !(openFlags & typeBinary);
    m_ctrlZ = false;
    m_ahead.clear();
    m_aheadPos = 0;
    return CFile::Open(fileName, openFlags & ~UINT(typeText | typeBinary), error);
}

bool CStdioFile::Fill()
{
    if (m_aheadPos < m_ahead.size())
        return true;
    m_ahead.resize(kBlock);
    m_aheadPos = 0;
    const UINT got = CFile::Read(m_ahead.data(), static_cast<UINT>(kBlock));
    m_ahead.resize(got);
    return got > 0;
}

void CStdioFile::DropReadAhead()
{
    const qsizetype unread = m_ahead.size() - m_aheadPos;
    m_ahead.clear();
    m_aheadPos = 0;
    if (unread > 0)
        CFile::Seek(-static_cast<LONGLONG>(unread), current);
}

int CStdioFile::NextByte()
{
    if (m_ctrlZ || !Fill())
        return -1;
    const char c = m_ahead[m_aheadPos];
    if (!m_text)
        return static_cast<unsigned char>(m_ahead[m_aheadPos++]);
    if (c == kCtrlZ) {
        m_ctrlZ = true; // stays at the Ctrl-Z, as the runtime does
        return -1;
    }
    ++m_aheadPos;
    if (c != '\r')
        return static_cast<unsigned char>(c);
    if (Fill() && m_ahead[m_aheadPos] == '\n') {
        ++m_aheadPos;
        return '\n';
    }
    return '\r';
}

UINT CStdioFile::Read(void* buffer, UINT count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const int c = NextByte();
        if (c < 0)
            break;
        out[done++] = static_cast<unsigned char>(c);
    }
    return done;
}

BOOL CStdioFile::ReadString(CString& text)
{
    QByteArray line;
    bool any = false;
    for (;;) {
        const int c = NextByte();
        if (c < 0)
            break;
        any = true;
        if (c == '\n')
            break;
        line.append(static_cast<char>(c));
    }
    text = FromAnsi(line);
    return any ? TRUE : FALSE;
}

LPTSTR CStdioFile::ReadString(LPTSTR buffer, UINT maxChars)
{
    if (!buffer || maxChars == 0)
        return nullptr;
    QByteArray line;
    bool atEnd = false;
    while (static_cast<UINT>(line.size()) + 1 < maxChars) {
        const int c = NextByte();
        if (c < 0) {
            atEnd = true;
            break;
        }
        line.append(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    if (atEnd && line.isEmpty())
        return nullptr;
    const QString text = FromAnsi(line).qt();
    for (qsizetype i = 0; i < text.size(); ++i)
        buffer[i] = text[i].unicode();
    buffer[text.size()] = 0;
    return buffer;
}

void CStdioFile::WriteRaw(const char* data, qsizetype length)
{
    DropReadAhead();
    if (length == 0)
        return;
    DWORD done = 0;
    const auto object = Object();
    if (!object->Write(data, static_cast<DWORD>(length), &done) || done != static_cast<DWORD>(length))
        AfxThrowFileException(CFileException::diskFull, static_cast<LONG>(GetLastError()), m_strFileName);
}

void CStdioFile::Write(const void* buffer, UINT count)
{
    const auto* in = static_cast<const char*>(buffer);
    if (!m_text) {
        WriteRaw(in, count);
        return;
    }
    QByteArray out;
    out.reserve(count + count / 16);
    for (UINT i = 0; i < count; ++i) {
        if (in[i] == '\n')
            out.append('\r');
        out.append(in[i]);
    }
    WriteRaw(out.constData(), out.size());
}

void CStdioFile::WriteString(const CString& text)
{
    const QByteArray bytes = ToAnsi(text);
    Write(bytes.constData(), static_cast<UINT>(bytes.size()));
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
    DropReadAhead();
    m_ctrlZ = false;
    return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const
{
    return CFile::GetPosition() - static_cast<ULONGLONG>(m_ahead.size() - m_aheadPos);
}

ULONGLONG CStdioFile::GetLength() const { return CFile::GetLength(); }

void CStdioFile::SetLength(ULONGLONG newLength)
{
    DropReadAhead();
    CFile::SetLength(newLength);
}

void CStdioFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    DropReadAhead();
    CFile::Flush();
}

void CStdioFile::Close()
{
    m_ahead.clear();
    m_aheadPos = 0;
    m_ctrlZ = false;
    CFile::Close();
}

void CStdioFile::Abort()
{
    m_ahead.clear();
    m_aheadPos = 0;
    m_ctrlZ = false;
    CFile::Abort();
}
