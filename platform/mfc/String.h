// CString: MFC's string class over QString.
//
// Invariants:
//  1. The text is UTF-16 (one TCHAR per QChar); a CString converts to const QString& without a
//     copy, so widgets and Qt calls take it directly.
//  2. The const char* constructor and every char* argument read UTF-8. Bytes from files and
//     peers never come in this way: they go through FromAnsi/FromOem (below).
//  3. Out-of-range arguments are handled as MFC 9 handles them (clamped or an empty result),
//     never by an assertion or a crash; each member says what it does with them.
//  4. Format and AppendFormat are printf-style in the "C" locale with the Microsoft C runtime's
//     output forms (three-digit exponents, 17 significant digits rounded half up, "1.#INF00");
//     see StringFormat.cpp.
#pragma once

#include "platform/win32/WinTypes.h"

#include <QtCore/QString>
#include <iosfwd>
#include <string>
#include <type_traits>

class CString;

namespace tv {

// One argument of a printf-style call. Built implicitly from the argument's C++ type, so that a
// format call is type-safe: a CString may be passed for "%s" as the system's code does.
struct FormatArg {
    enum class Kind : unsigned char { None, Int, UInt, Double, Char8, Char16, Utf8, Utf16, QStr, Pointer };
    Kind kind = Kind::None;
    union {
        long long i;
        unsigned long long u;
        double d;
        const char* s8;
        const char16_t* s16;
        const QString* qs;
        const void* p;
    };

    FormatArg() : i(0) {}
    template <class T>
        requires(std::is_integral_v<T>)
    FormatArg(T v) : i(0)
    {
        if constexpr (std::is_same_v<T, char>) {
            kind = Kind::Char8;
            u = static_cast<unsigned char>(v);
        } else if constexpr (std::is_same_v<T, char16_t> || std::is_same_v<T, wchar_t>) {
            kind = Kind::Char16;
            u = static_cast<unsigned long long>(v);
        } else if constexpr (std::is_same_v<T, bool>) {
            kind = Kind::Int;
            i = v ? 1 : 0;
        } else if constexpr (std::is_signed_v<T>) {
            kind = Kind::Int;
            i = v;
        } else {
            kind = Kind::UInt;
            u = v;
        }
    }
    template <class T>
        requires(std::is_enum_v<T>)
    FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v))
    {
    }
    FormatArg(double v) : d(v) { kind = Kind::Double; }
    FormatArg(float v) : d(v) { kind = Kind::Double; }
    FormatArg(long double v) : d(static_cast<double>(v)) { kind = Kind::Double; }
    FormatArg(const char* v) : s8(v) { kind = Kind::Utf8; }
    FormatArg(char* v) : s8(v) { kind = Kind::Utf8; }
    FormatArg(const char16_t* v) : s16(v) { kind = Kind::Utf16; }
    FormatArg(char16_t* v) : s16(v) { kind = Kind::Utf16; }
    FormatArg(const QString& v) : qs(&v) { kind = Kind::QStr; }
    FormatArg(const CString& v);
    FormatArg(const std::string& v) : s8(v.c_str()) { kind = Kind::Utf8; }
    FormatArg(QChar v) : u(v.unicode()) { kind = Kind::Char16; }
    FormatArg(const void* v) : p(v) { kind = Kind::Pointer; }
    FormatArg(std::nullptr_t) : p(nullptr) { kind = Kind::Pointer; }
};

// Formats as the Microsoft C runtime's swprintf does; a conversion whose argument is missing
// or of another kind is formatted from what was given (a missing one as 0 or empty).
QString FormatV(const QString& format, const FormatArg* args, int count);

// Convenience: tv::Format("%d items", n).
template <class... Args>
QString Format(const QString& format, const Args&... args)
{
    const FormatArg a[] = {FormatArg(args)..., FormatArg()};
    return FormatV(format, a, static_cast<int>(sizeof...(Args)));
}

} // namespace tv

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const QString& s) : m_s(s) {}
    CString(QString&& s) noexcept : m_s(std::move(s)) {}
    // UTF-8; NULL gives an empty string.
    CString(const char* utf8);
    // The first `length` bytes of UTF-8 text (a negative length gives an empty string).
    CString(const char* utf8, int length);
    CString(const char16_t* text);
    CString(const char16_t* text, int length);
    CString(const std::string& utf8);
    // `repeat` copies of one character (none when repeat <= 0). A char is a Windows-1253 byte.
    explicit CString(char16_t ch, int repeat = 1);
    explicit CString(char ch, int repeat = 1);

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* utf8);
    CString& operator=(const char16_t* text);
    CString& operator=(const QString& s)
    {
        m_s = s;
        return *this;
    }
    CString& operator=(char16_t ch);
    CString& operator=(char ch);

    CString& operator+=(const CString& s)
    {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(const char* utf8);
    CString& operator+=(const char16_t* text);
    CString& operator+=(const QString& s)
    {
        m_s += s;
        return *this;
    }
    CString& operator+=(char16_t ch)
    {
        m_s += QChar(ch);
        return *this;
    }
    CString& operator+=(char ch);

    // Access
    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.isEmpty(); }
    void Empty() { m_s.clear(); }
    // The character at `index`, or 0 when the index is outside the string.
    TCHAR GetAt(int index) const;
    TCHAR operator[](int index) const { return GetAt(index); }
    // Sets the character at `index`; nothing when the index is outside the string.
    void SetAt(int index, TCHAR ch);
    // A NUL-terminated UTF-16 pointer, valid until the string changes.
    LPCTSTR GetString() const { return reinterpret_cast<LPCTSTR>(m_s.utf16()); }
    operator LPCTSTR() const { return GetString(); }
    operator const QString&() const { return m_s; }
    const QString& qt() const { return m_s; }
    QString& qt() { return m_s; }
    std::string toStdString() const { return m_s.toStdString(); }
    QByteArray toUtf8() const { return m_s.toUtf8(); }
    void SetString(const CString& s) { m_s = s.m_s; }
    void SetString(const char16_t* text, int length);
    void Append(const CString& s) { m_s += s.m_s; }
    void AppendChar(TCHAR ch) { m_s += QChar(ch); }

    // Buffers: GetBuffer returns a writable buffer of at least `minLength` characters plus a
    // terminator; ReleaseBuffer(-1) takes the length up to the first NUL.
    LPTSTR GetBuffer(int minLength);
    LPTSTR GetBuffer() { return GetBuffer(0); }
    LPTSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void Preallocate(int length) { m_s.reserve(length > 0 ? length : 0); }
    void FreeExtra() { m_s.squeeze(); }

    // Extraction: counts below 0 count as 0, counts past the end are cut at the end.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(const CString& charSet) const;
    CString SpanExcluding(const CString& charSet) const;
    // Next token after `start` (skipping leading delimiters); start becomes the position after
    // the token's delimiter, or -1 with an empty result when no token is left.
    CString Tokenize(const CString& delimiters, int& start) const;

    // Search: -1 when not found or when `start` is outside the string.
    int Find(TCHAR ch, int start = 0) const;
    int Find(char ch, int start = 0) const;
    int Find(const CString& sub, int start = 0) const;
    int Find(const char* sub, int start = 0) const { return Find(CString(sub), start); }
    int Find(const char16_t* sub, int start = 0) const { return Find(CString(sub), start); }
    int ReverseFind(TCHAR ch) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const CString& charSet) const;

    // Changes: results are as MFC's (counts of replacements, new lengths).
    int Replace(TCHAR oldCh, TCHAR newCh);
    int Replace(char oldCh, char newCh);
    int Replace(const CString& oldText, const CString& newText);
    int Replace(const char* oldText, const char* newText) { return Replace(CString(oldText), CString(newText)); }
    int Remove(TCHAR ch);
    int Remove(char ch);
    int Insert(int index, TCHAR ch);
    int Insert(int index, char ch);
    int Insert(int index, const CString& text);
    int Insert(int index, const char* text) { return Insert(index, CString(text)); }
    int Delete(int index, int count = 1);
    // Upper and lower case as a Greek Windows maps them, character by character (ά -> Ά, ς -> Σ).
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    // The framework's in-place CharToOem / OemToChar of an ANSI build, where the string holds
    // bytes: AnsiToOem replaces the text by the 737 bytes Windows makes of its 1253 bytes, each
    // byte held as the character it is in 1253, so that writing the string as ANSI (ToAnsi)
    // writes exactly those OEM bytes; OemToAnsi is the reverse. Both keep the length.
    void AnsiToOem();
    void OemToAnsi();
    // White space is space, \t, \n, \v, \f and \r.
    CString& Trim();
    CString& Trim(TCHAR ch);
    CString& Trim(char ch) { return Trim(static_cast<TCHAR>(static_cast<unsigned char>(ch))); }
    CString& Trim(const CString& charSet);
    CString& Trim(const char* charSet) { return Trim(CString(charSet)); }
    CString& TrimLeft();
    CString& TrimLeft(TCHAR ch);
    CString& TrimLeft(char ch) { return TrimLeft(static_cast<TCHAR>(static_cast<unsigned char>(ch))); }
    CString& TrimLeft(const CString& charSet);
    CString& TrimLeft(const char* charSet) { return TrimLeft(CString(charSet)); }
    CString& TrimRight();
    CString& TrimRight(TCHAR ch);
    CString& TrimRight(char ch) { return TrimRight(static_cast<TCHAR>(static_cast<unsigned char>(ch))); }
    CString& TrimRight(const CString& charSet);
    CString& TrimRight(const char* charSet) { return TrimRight(CString(charSet)); }

    // Comparison: -1, 0, 1. Compare orders as strcmp on the Windows-1253 bytes (characters
    // outside the page after all of them); CompareNoCase compares as _stricmp does (lower-cased)
    // with Greek letters folded too (final sigma equals sigma); Collate and CollateNoCase sort as
    // a Greek Windows sorts for the user (dictionary order, accents and case secondary) and
    // fall back to Compare's order between texts that collate equal but differ.
    int Compare(const CString& other) const;
    int CompareNoCase(const CString& other) const;
    int Collate(const CString& other) const;
    int CollateNoCase(const CString& other) const;

    template <class... Args>
    void Format(const CString& format, const Args&... args)
    {
        const tv::FormatArg a[] = {tv::FormatArg(args)..., tv::FormatArg()};
        m_s = tv::FormatV(format.m_s, a, static_cast<int>(sizeof...(Args)));
    }
    template <class... Args>
    void AppendFormat(const CString& format, const Args&... args)
    {
        const tv::FormatArg a[] = {tv::FormatArg(args)..., tv::FormatArg()};
        m_s += tv::FormatV(format.m_s, a, static_cast<int>(sizeof...(Args)));
    }
    // The format is string resource `formatId`; an unknown id gives an empty string.
    template <class... Args>
    void Format(UINT formatId, const Args&... args)
    {
        CString format;
        format.LoadString(formatId);
        Format(format, args...);
    }
    template <class... Args>
    void AppendFormat(UINT formatId, const Args&... args)
    {
        CString format;
        format.LoadString(formatId);
        AppendFormat(format, args...);
    }
    void FormatV(const CString& format, const tv::FormatArg* args, int count)
    {
        m_s = tv::FormatV(format.m_s, args, count);
    }

    // Loads string resource `id`; FALSE (string unchanged) when no module holds it.
    BOOL LoadString(UINT id);

private:
    QString m_s;
};

inline tv::FormatArg::FormatArg(const CString& v) : qs(&v.qt()) { kind = Kind::QStr; }

// Concatenation
CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, const char16_t* b);
CString operator+(const char16_t* a, const CString& b);
CString operator+(const CString& a, const QString& b);
CString operator+(const QString& a, const CString& b);
// The character forms take a CString (or a class derived from it) only, never a QString
// converted to one, so that QString +
// u'x' and QString == u'x' keep Qt's meaning without ambiguity. A char is a Windows-1253 byte.
// The restriction is a substitution failure of the result type rather than a requires-clause:
// some compilers check an operator's parameter types before its constraints and would reject
// the operator for every comparison of two numbers.
namespace tv {
template <class S, class R>
using IfCString = std::enable_if_t<std::is_base_of_v<CString, S>, R>;
}
template <class S>
tv::IfCString<S, CString> operator+(const S& a, char16_t b)
{
    CString r(a);
    r += b;
    return r;
}
template <class S>
tv::IfCString<S, CString> operator+(char16_t a, const S& b)
{
    CString r(a);
    r += b;
    return r;
}
template <class S>
tv::IfCString<S, CString> operator+(const S& a, char b)
{
    CString r(a);
    r += b;
    return r;
}
template <class S>
tv::IfCString<S, CString> operator+(char a, const S& b)
{
    CString r(a);
    r += b;
    return r;
}

// Equality is exact (case-sensitive); ordering is Compare's.
bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator==(const CString& a, const char16_t* b);
bool operator==(const char16_t* a, const CString& b);
bool operator==(const CString& a, const QString& b);
bool operator==(const QString& a, const CString& b);
template <class S>
tv::IfCString<S, bool> operator==(const S& a, char16_t b)
{
    return a.GetLength() == 1 && a.GetAt(0) == b;
}
template <class S>
tv::IfCString<S, bool> operator==(const S& a, char b)
{
    return a == CString(b);
}
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const char16_t* b) { return !(a == b); }
inline bool operator!=(const char16_t* a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const QString& b) { return !(a == b); }
inline bool operator!=(const QString& a, const CString& b) { return !(a == b); }
template <class S>
tv::IfCString<S, bool> operator!=(const S& a, char16_t b)
{
    return !(a == b);
}
template <class S>
tv::IfCString<S, bool> operator!=(const S& a, char b)
{
    return !(a == b);
}
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(CString(b)) < 0; }
inline bool operator>(const CString& a, const char* b) { return a.Compare(CString(b)) > 0; }

// Prints as UTF-8 (test output, diagnostics).
// Windows-1253 bytes <-> text (files, INI files, traces, exports).
CString FromAnsi(const QByteArray& bytes);
CString FromAnsi(const char* bytes, qsizetype length);
QByteArray ToAnsi(const CString& text);
// Code page 737 bytes <-> text (the order line).
CString FromOem(const QByteArray& bytes);
CString FromOem(const char* bytes, qsizetype length);
QByteArray ToOem(const CString& text);

std::ostream& operator<<(std::ostream& os, const CString& s);
void PrintTo(const CString& s, std::ostream* os);

size_t qHash(const CString& s, size_t seed = 0) noexcept;
template <>
struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return qHash(s); }
};

using CStringA = CString;
using CStringW = CString;
