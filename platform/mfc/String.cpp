// CString members. Out-of-range rules follow MFC 9's CStringT.
#include "platform/mfc/String.h"
#include "platform/mfc/Collation.h"

#include "platform/rc/Resources.h"
#include "platform/win32/CodePage.h"

#include <QtCore/QCollator>
#include <QtCore/QHashFunctions>
#include <QtCore/QLocale>
#include <ostream>

namespace {


bool isSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

char16_t ansiChar(char ch)
{
    return tv::DecodeByte(tv::CodePage::Ansi, static_cast<unsigned char>(ch));
}

// The order of strcmp on the Windows-1253 bytes, for characters outside the page after them.
unsigned sortWeight(char16_t c)
{
    if (c < 0x80)
        return c;
    if (tv::HasExactByte(tv::CodePage::Ansi, c))
        return tv::EncodeChar(tv::CodePage::Ansi, c);
    return 0x100u + c;
}

// The case fold of CompareNoCase: the runtime compares lower-cased characters; upper-casing
// first makes final sigma equal to sigma, as a Greek Windows treats them.
char16_t foldCase(char16_t c)
{
    return tv::CharToLower(tv::CharToUpper(c));
}

int compareWeights(const QString& a, const QString& b, bool fold)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = a[i].unicode();
        char16_t cb = b[i].unicode();
        if (fold) {
            ca = foldCase(ca);
            cb = foldCase(cb);
        }
        const unsigned wa = sortWeight(ca);
        const unsigned wb = sortWeight(cb);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Collation as a Greek Windows sorts text for the user (letters before case, accents after).
int collate(const QString& a, const QString& b, Qt::CaseSensitivity cs)
{
    thread_local QCollator sensitive = [] {
        QCollator c(QLocale(QLocale::Greek, QLocale::Greece));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    // without regard to case: the collation the data layer orders texts by
    const int r = cs == Qt::CaseSensitive ? sensitive.compare(a, b) : tv::CompareLinguistic(a, b);
    if (r != 0)
        return r < 0 ? -1 : 1;
    // Equal for the collator: fall back to the byte order so that distinct texts never tie.
    return cs == Qt::CaseSensitive ? compareWeights(a, b, false) : compareWeights(a, b, true);
}

} // namespace

namespace {

// The code units as they are: Qt's UTF-16 decoding would take a leading U+FEFF for a
// byte-order mark and drop it, where a Windows string keeps it as a character.
QString Utf16Units(const char16_t* text, qsizetype length = -1)
{
    return text ? QString(reinterpret_cast<const QChar*>(text), length) : QString();
}

} // namespace

CString::CString(const char* utf8) : m_s(utf8 ? QString::fromUtf8(utf8) : QString()) {}
CString::CString(const char* utf8, int length)
    : m_s(utf8 && length > 0 ? QString::fromUtf8(utf8, length) : QString())
{
}
CString::CString(const char16_t* text) : m_s(Utf16Units(text)) {}
CString::CString(const char16_t* text, int length)
    : m_s(text && length > 0 ? Utf16Units(text, length) : QString())
{
}
CString::CString(const std::string& utf8) : m_s(QString::fromStdString(utf8)) {}
CString::CString(char16_t ch, int repeat)
    : m_s(repeat > 0 ? QString(repeat, QChar(ch)) : QString())
{
}
CString::CString(char ch, int repeat) : m_s(repeat > 0 ? QString(repeat, QChar(ansiChar(ch))) : QString()) {}

CString& CString::operator=(const char* utf8)
{
    m_s = utf8 ? QString::fromUtf8(utf8) : QString();
    return *this;
}
CString& CString::operator=(const char16_t* text)
{
    m_s = Utf16Units(text);
    return *this;
}
CString& CString::operator=(char16_t ch)
{
    m_s = QString(QChar(ch));
    return *this;
}
CString& CString::operator=(char ch)
{
    m_s = QString(QChar(ansiChar(ch)));
    return *this;
}
CString& CString::operator+=(const char* utf8)
{
    if (utf8)
        m_s += QString::fromUtf8(utf8);
    return *this;
}
CString& CString::operator+=(const char16_t* text)
{
    if (text)
        m_s += Utf16Units(text);
    return *this;
}
CString& CString::operator+=(char ch)
{
    m_s += QChar(ansiChar(ch));
    return *this;
}

TCHAR CString::GetAt(int index) const
{
    if (index < 0 || index >= GetLength())
        return 0;
    return m_s[index].unicode();
}

void CString::SetAt(int index, TCHAR ch)
{
    if (index < 0 || index >= GetLength())
        return;
    m_s[index] = QChar(ch);
}

void CString::SetString(const char16_t* text, int length)
{
    m_s = (text && length > 0) ? Utf16Units(text, length) : QString();
}

LPTSTR CString::GetBuffer(int minLength)
{
    const int len = GetLength();
    // Keep the text and leave room for minLength characters and a terminator.
    m_s.reserve(std::max(len, minLength) + 1);
    if (minLength > len) {
        m_s.resize(minLength);
        for (int i = len; i < minLength; ++i)
            m_s[i] = QChar(0);
    }
    return reinterpret_cast<LPTSTR>(m_s.data());
}

LPTSTR CString::GetBufferSetLength(int length)
{
    if (length < 0)
        length = 0;
    GetBuffer(length);
    m_s.resize(length);
    return reinterpret_cast<LPTSTR>(m_s.data());
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0) {
        const qsizetype nul = m_s.indexOf(QChar(0));
        if (nul >= 0)
            m_s.truncate(nul);
        return;
    }
    if (newLength < GetLength())
        m_s.truncate(newLength);
}

CString CString::Left(int count) const
{
    if (count < 0)
        count = 0;
    return CString(m_s.left(count));
}

CString CString::Right(int count) const
{
    if (count < 0)
        count = 0;
    return CString(m_s.right(count));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength() - first);
}

CString CString::Mid(int first, int count) const
{
    if (first < 0)
        first = 0;
    if (count < 0)
        count = 0;
    const int len = GetLength();
    if (first > len)
        return CString();
    if (count > len - first)
        count = len - first;
    return CString(m_s.mid(first, count));
}

CString CString::SpanIncluding(const CString& charSet) const
{
    int n = 0;
    while (n < GetLength() && charSet.m_s.contains(m_s[n]))
        ++n;
    return Left(n);
}

CString CString::SpanExcluding(const CString& charSet) const
{
    int n = 0;
    while (n < GetLength() && !charSet.m_s.contains(m_s[n]))
        ++n;
    return Left(n);
}

CString CString::Tokenize(const CString& delimiters, int& start) const
{
    const int len = GetLength();
    if (start < 0) {
        start = -1;
        return CString();
    }
    if (delimiters.IsEmpty()) {
        if (start < len)
            return Mid(start);
        start = -1;
        return CString();
    }
    if (start < len) {
        int pos = start;
        while (pos < len && delimiters.m_s.contains(m_s[pos]))
            ++pos;
        if (pos < len) {
            int end = pos;
            while (end < len && !delimiters.m_s.contains(m_s[end]))
                ++end;
            start = end + 1;
            return Mid(pos, end - pos);
        }
    }
    start = -1;
    return CString();
}

int CString::Find(TCHAR ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    return static_cast<int>(m_s.indexOf(QChar(ch), start));
}

int CString::Find(char ch, int start) const
{
    return Find(ansiChar(ch), start);
}

int CString::Find(const CString& sub, int start) const
{
    if (start < 0 || start > GetLength())
        return -1;
    return static_cast<int>(m_s.indexOf(sub.m_s, start));
}

int CString::ReverseFind(TCHAR ch) const
{
    return static_cast<int>(m_s.lastIndexOf(QChar(ch)));
}

int CString::ReverseFind(char ch) const
{
    return ReverseFind(ansiChar(ch));
}

int CString::FindOneOf(const CString& charSet) const
{
    for (int i = 0; i < GetLength(); ++i)
        if (charSet.m_s.contains(m_s[i]))
            return i;
    return -1;
}

int CString::Replace(TCHAR oldCh, TCHAR newCh)
{
    int n = 0;
    if (oldCh == newCh)
        return 0;
    for (auto& c : m_s) {
        if (c.unicode() == oldCh) {
            c = QChar(newCh);
            ++n;
        }
    }
    return n;
}

int CString::Replace(char oldCh, char newCh)
{
    return Replace(ansiChar(oldCh), ansiChar(newCh));
}

int CString::Replace(const CString& oldText, const CString& newText)
{
    if (oldText.IsEmpty())
        return 0;
    // Non-overlapping occurrences, left to right (QString::count would count overlaps).
    int n = 0;
    for (qsizetype at = m_s.indexOf(oldText.m_s); at >= 0; at = m_s.indexOf(oldText.m_s, at + oldText.m_s.size()))
        ++n;
    if (n)
        m_s.replace(oldText.m_s, newText.m_s);
    return n;
}

int CString::Remove(TCHAR ch)
{
    const int before = GetLength();
    m_s.remove(QChar(ch));
    return before - GetLength();
}

int CString::Remove(char ch)
{
    return Remove(ansiChar(ch));
}

int CString::Insert(int index, TCHAR ch)
{
    return Insert(index, CString(ch));
}

int CString::Insert(int index, char ch)
{
    return Insert(index, CString(ch));
}

int CString::Insert(int index, const CString& text)
{
    if (index < 0)
        index = 0;
    if (index > GetLength())
        index = GetLength();
    m_s.insert(index, text.m_s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    if (count < 0)
        count = 0;
    const int len = GetLength();
    if (count + index > len)
        count = len - index;
    if (count > 0)
        m_s.remove(index, count);
    return GetLength();
}

CString& CString::MakeUpper()
{
    m_s = tv::ToUpper(m_s);
    return *this;
}

CString& CString::MakeLower()
{
    m_s = tv::ToLower(m_s);
    return *this;
}

void CString::AnsiToOem()
{
    m_s = tv::Decode(tv::CodePage::Ansi, CharToOem(tv::Encode(tv::CodePage::Ansi, m_s)));
}

void CString::OemToAnsi()
{
    m_s = tv::Decode(tv::CodePage::Ansi, OemToChar(tv::Encode(tv::CodePage::Ansi, m_s)));
}

CString& CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}
CString& CString::Trim(TCHAR ch)
{
    return TrimRight(ch).TrimLeft(ch);
}
CString& CString::Trim(const CString& charSet)
{
    return TrimRight(charSet).TrimLeft(charSet);
}

CString& CString::TrimLeft()
{
    int n = 0;
    while (n < GetLength() && isSpace(m_s[n].unicode()))
        ++n;
    m_s.remove(0, n);
    return *this;
}
CString& CString::TrimLeft(TCHAR ch)
{
    int n = 0;
    while (n < GetLength() && m_s[n].unicode() == ch)
        ++n;
    m_s.remove(0, n);
    return *this;
}
CString& CString::TrimLeft(const CString& charSet)
{
    int n = 0;
    while (n < GetLength() && charSet.m_s.contains(m_s[n]))
        ++n;
    m_s.remove(0, n);
    return *this;
}
CString& CString::TrimRight()
{
    int n = GetLength();
    while (n > 0 && isSpace(m_s[n - 1].unicode()))
        --n;
    m_s.truncate(n);
    return *this;
}
CString& CString::TrimRight(TCHAR ch)
{
    int n = GetLength();
    while (n > 0 && m_s[n - 1].unicode() == ch)
        --n;
    m_s.truncate(n);
    return *this;
}
CString& CString::TrimRight(const CString& charSet)
{
    int n = GetLength();
    while (n > 0 && charSet.m_s.contains(m_s[n - 1]))
        --n;
    m_s.truncate(n);
    return *this;
}

int CString::Compare(const CString& other) const
{
    return compareWeights(m_s, other.m_s, false);
}

int CString::CompareNoCase(const CString& other) const
{
    return compareWeights(m_s, other.m_s, true);
}

int CString::Collate(const CString& other) const
{
    return collate(m_s, other.m_s, Qt::CaseSensitive);
}

int CString::CollateNoCase(const CString& other) const
{
    return collate(m_s, other.m_s, Qt::CaseInsensitive);
}

BOOL CString::LoadString(UINT id)
{
    QString text;
    if (!tv::rc::FindString(id, text))
        return FALSE;
    m_s = text;
    return TRUE;
}

CString operator+(const CString& a, const CString& b) { return CString(a.qt() + b.qt()); }
CString operator+(const CString& a, const char* b) { return CString(a.qt() + CString(b).qt()); }
CString operator+(const char* a, const CString& b) { return CString(CString(a).qt() + b.qt()); }
CString operator+(const CString& a, const char16_t* b) { return CString(a.qt() + CString(b).qt()); }
CString operator+(const char16_t* a, const CString& b) { return CString(CString(a).qt() + b.qt()); }
CString operator+(const CString& a, const QString& b) { return CString(a.qt() + b); }
CString operator+(const QString& a, const CString& b) { return CString(a + b.qt()); }

bool operator==(const CString& a, const CString& b) { return a.qt() == b.qt(); }
bool operator==(const CString& a, const char* b) { return a.qt() == CString(b).qt(); }
bool operator==(const char* a, const CString& b) { return b == a; }
bool operator==(const CString& a, const char16_t* b) { return a.qt() == CString(b).qt(); }
bool operator==(const char16_t* a, const CString& b) { return b == a; }
bool operator==(const CString& a, const QString& b) { return a.qt() == b; }
bool operator==(const QString& a, const CString& b) { return a == b.qt(); }

std::ostream& operator<<(std::ostream& os, const CString& s)
{
    return os << s.qt().toStdString();
}

void PrintTo(const CString& s, std::ostream* os)
{
    *os << '"' << s.qt().toStdString() << '"';
}

size_t qHash(const CString& s, size_t seed) noexcept
{
    return qHash(s.qt(), seed);
}

CString FromAnsi(const QByteArray& bytes) { return tv::Decode(tv::CodePage::Ansi, bytes); }
CString FromAnsi(const char* bytes, qsizetype length) { return tv::Decode(tv::CodePage::Ansi, bytes, length); }
QByteArray ToAnsi(const CString& text) { return tv::Encode(tv::CodePage::Ansi, text.qt()); }
CString FromOem(const QByteArray& bytes) { return tv::Decode(tv::CodePage::Oem, bytes); }
CString FromOem(const char* bytes, qsizetype length) { return tv::Decode(tv::CodePage::Oem, bytes, length); }
QByteArray ToOem(const CString& text) { return tv::Encode(tv::CodePage::Oem, text.qt()); }
