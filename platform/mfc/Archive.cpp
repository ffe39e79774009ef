// CArchive: buffered little-endian serialisation over a CFile.
#include "platform/mfc/Archive.h"

#include "platform/mfc/File.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Error.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {

constexpr UINT kMinBuffer = 128;
// Strings are read in pieces of this many bytes, so memory follows the data that arrives.
constexpr ULONGLONG kStringPiece = 64 * 1024;

template <class T>
void PutLittleEndian(BYTE* out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<BYTE>((static_cast<ULONGLONG>(value) >> (8 * i)) & 0xFF);
}

template <class T>
T GetLittleEndian(const BYTE* in)
{
    ULONGLONG v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<ULONGLONG>(in[i]) << (8 * i);
    return static_cast<T>(v);
}

} // namespace

CArchiveException::CArchiveException(int cause, const CString& archiveName)
    : m_cause(cause), m_strFileName(archiveName)
{
}

CString CArchiveException::GetErrorText() const
{
    static const char* const texts[] = {
        "No error occurred.",
        "An unexpected error occurred while reading %1.",
        "Tried to write to %1 while it was opened for reading.",
        "An unexpected end of file was met while reading %1.",
        "Tried to read from %1 while it was opened for writing.",
        "%1 has an invalid format.",
        "%1 contained an unexpected object.",
        "%1 has an incorrect schema.",
        "The buffer of %1 is too small.",
    };
    const int cause = m_cause >= none && m_cause <= bufferFull ? m_cause : genericException;
    const QString name = m_strFileName.IsEmpty() ? QStringLiteral("an unnamed file") : m_strFileName.qt();
    return CString(tv::FormatMessageText(QString::fromUtf8(texts[cause]), {name}));
}

void AfxThrowArchiveException(int cause, LPCTSTR archiveName)
{
    throw new CArchiveException(cause, archiveName ? CString(archiveName) : CString());
}

CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void* buffer) : m_nMode(mode), m_pFile(file)
{
    m_size = static_cast<UINT>(std::max<int>(bufferSize, static_cast<int>(kMinBuffer)));
    if (buffer && bufferSize >= static_cast<int>(kMinBuffer)) {
        m_buf = static_cast<BYTE*>(buffer);
        return;
    }
    m_own.resize(m_size);
    m_buf = m_own.data();
}

CArchive::~CArchive()
{
    if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
    Abort();
}

BOOL CArchive::IsBufferEmpty() const
{
    return IsLoading() ? m_cur == m_max : m_cur == 0;
}

void CArchive::Throw(int cause) const
{
    AfxThrowArchiveException(cause, m_pFile ? m_pFile->GetFilePath().GetString() : nullptr);
}

void CArchive::CheckLoading() const
{
    if (!IsLoading())
        Throw(CArchiveException::writeOnly);
    if (!m_pFile)
        Throw(CArchiveException::genericException);
}

void CArchive::CheckStoring() const
{
    if (!IsStoring())
        Throw(CArchiveException::readOnly);
    if (!m_pFile)
        Throw(CArchiveException::genericException);
}

void CArchive::Flush()
{
    if (!m_pFile)
        return;
    if (IsStoring()) {
        if (m_cur > 0) {
            const UINT n = m_cur;
            m_cur = 0;
            m_pFile->Write(m_buf, n);
        }
        return;
    }
    if (m_max > m_cur) {
        const LONGLONG unread = static_cast<LONGLONG>(m_max - m_cur);
        m_cur = m_max = 0;
        m_pFile->Seek(-unread, CFile::current);
    }
}

void CArchive::Close()
{
    try {
        Flush();
    } catch (...) {
        m_pFile = nullptr;
        throw;
    }
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_pFile = nullptr;
    m_cur = m_max = 0;
}

void CArchive::FillBuffer(UINT needed)
{
    CheckLoading();
    if (needed > m_size)
        Throw(CArchiveException::bufferFull);
    // Unread bytes move to the front; then the file is read until enough are there.
    const UINT unread = m_max - m_cur;
    if (unread >= needed)
        return;
    if (m_cur > 0 && unread > 0)
        std::memmove(m_buf, m_buf + m_cur, unread);
    m_cur = 0;
    m_max = unread;
    while (m_max < needed) {
        const UINT got = m_pFile->Read(m_buf + m_max, m_size - m_max);
        if (got == 0)
            Throw(CArchiveException::endOfFile);
        m_max += got;
    }
}

UINT CArchive::Read(void* buffer, UINT count)
{
    CheckLoading();
    BYTE* out = static_cast<BYTE*>(buffer);
    UINT done = std::min(count, m_max - m_cur);
    std::memcpy(out, m_buf + m_cur, done);
    m_cur += done;
    while (done < count) {
        const UINT left = count - done;
        if (left >= m_size) {   // large reads go straight to the caller's memory
            const UINT got = m_pFile->Read(out + done, left);
            if (got == 0)
                break;
            done += got;
            continue;
        }
        m_cur = 0;
        m_max = m_pFile->Read(m_buf, m_size);
        if (m_max == 0)
            break;
        const UINT n = std::min(left, m_max);
        std::memcpy(out + done, m_buf, n);
        m_cur = n;
        done += n;
    }
    return done;
}

void CArchive::ReadExact(void* buffer, UINT count)
{
    if (Read(buffer, count) != count)
        Throw(CArchiveException::endOfFile);
}

void CArchive::Write(const void* buffer, UINT count)
{
    CheckStoring();
    const BYTE* in = static_cast<const BYTE*>(buffer);
    while (count > 0) {
        if (m_cur == m_size)
            Flush();
        const UINT n = std::min(count, m_size - m_cur);
        std::memcpy(m_buf + m_cur, in, n);
        m_cur += n;
        in += n;
        count -= n;
    }
}

CArchive& CArchive::operator<<(BYTE value)
{
    Write(&value, 1);
    return *this;
}

CArchive& CArchive::operator<<(WORD value)
{
    BYTE b[2];
    PutLittleEndian(b, value);
    Write(b, sizeof b);
    return *this;
}

CArchive& CArchive::operator<<(DWORD value)
{
    BYTE b[4];
    PutLittleEndian(b, value);
    Write(b, sizeof b);
    return *this;
}

CArchive& CArchive::operator<<(ULONGLONG value)
{
    BYTE b[8];
    PutLittleEndian(b, value);
    Write(b, sizeof b);
    return *this;
}

CArchive& CArchive::operator<<(float value)
{
    DWORD bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return *this << bits;
}

CArchive& CArchive::operator<<(double value)
{
    ULONGLONG bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return *this << bits;
}

void CArchive::WriteStringLength(ULONGLONG length, bool wide)
{
    if (wide) {
        *this << static_cast<BYTE>(0xFF);
        *this << static_cast<WORD>(0xFFFE);
    }
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
        return;
    }
    *this << static_cast<BYTE>(0xFF);
    if (length < 0xFFFE) {
        *this << static_cast<WORD>(length);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (length < 0xFFFFFFFFULL) {
        *this << static_cast<DWORD>(length);
        return;
    }
    *this << static_cast<DWORD>(0xFFFFFFFF);
    *this << length;
}

CArchive& CArchive::operator<<(const CString& text)
{
    const QByteArray bytes = ToAnsi(text);
    WriteStringLength(static_cast<ULONGLONG>(bytes.size()));
    Write(bytes.constData(), static_cast<UINT>(bytes.size()));
    return *this;
}

CArchive& CArchive::operator>>(BYTE& value)
{
    ReadExact(&value, 1);
    return *this;
}

CArchive& CArchive::operator>>(char& value)
{
    BYTE b = 0;
    *this >> b;
    value = static_cast<char>(b);
    return *this;
}

CArchive& CArchive::operator>>(bool& value)
{
    BYTE b = 0;
    *this >> b;
    value = b != 0;
    return *this;
}

CArchive& CArchive::operator>>(WORD& value)
{
    BYTE b[2];
    ReadExact(b, sizeof b);
    value = GetLittleEndian<WORD>(b);
    return *this;
}

CArchive& CArchive::operator>>(short& value)
{
    WORD w = 0;
    *this >> w;
    value = static_cast<short>(w);
    return *this;
}

CArchive& CArchive::operator>>(DWORD& value)
{
    BYTE b[4];
    ReadExact(b, sizeof b);
    value = GetLittleEndian<DWORD>(b);
    return *this;
}

CArchive& CArchive::operator>>(int& value)
{
    DWORD d = 0;
    *this >> d;
    value = static_cast<int>(d);
    return *this;
}

CArchive& CArchive::operator>>(ULONGLONG& value)
{
    BYTE b[8];
    ReadExact(b, sizeof b);
    value = GetLittleEndian<ULONGLONG>(b);
    return *this;
}

CArchive& CArchive::operator>>(LONGLONG& value)
{
    ULONGLONG u = 0;
    *this >> u;
    value = static_cast<LONGLONG>(u);
    return *this;
}

CArchive& CArchive::operator>>(float& value)
{
    DWORD bits = 0;
    *this >> bits;
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

CArchive& CArchive::operator>>(double& value)
{
    ULONGLONG bits = 0;
    *this >> bits;
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

ULONGLONG CArchive::ReadStringLength(int& charSize)
{
    charSize = 1;
    BYTE b = 0;
    *this >> b;
    if (b < 0xFF)
        return b;
    WORD w = 0;
    *this >> w;
    if (w == 0xFFFE) {   // a string of 16-bit characters: its own prefix follows
        charSize = 2;
        *this >> b;
        if (b < 0xFF)
            return b;
        *this >> w;
    }
    if (w < 0xFFFF)
        return w;
    DWORD d = 0;
    *this >> d;
    if (d < 0xFFFFFFFF)
        return d;
    ULONGLONG q = 0;
    *this >> q;
    return q;
}

CString CArchive::ReadChars(ULONGLONG length, int charSize)
{
    const ULONGLONG total = length * static_cast<ULONGLONG>(charSize);
    QByteArray bytes;
    while (static_cast<ULONGLONG>(bytes.size()) < total) {
        const ULONGLONG piece = std::min(kStringPiece, total - static_cast<ULONGLONG>(bytes.size()));
        const qsizetype at = bytes.size();
        bytes.resize(at + static_cast<qsizetype>(piece));
        ReadExact(bytes.data() + at, static_cast<UINT>(piece));
    }
    if (charSize == 1)
        return FromAnsi(bytes);
    QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(GetLittleEndian<WORD>(reinterpret_cast<const BYTE*>(bytes.constData()) + 2 * i));
    return CString(text);
}

CArchive& CArchive::operator>>(CString& text)
{
    int charSize = 1;
    const ULONGLONG length = ReadStringLength(charSize);
    // A QString holds at most 2^31 characters; longer texts cannot be held and are refused.
    if (length >= 0x7FFFFFFFULL)
        Throw(CArchiveException::badIndex);
    text = ReadChars(length, charSize);
    return *this;
}
