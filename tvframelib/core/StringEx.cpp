// CStringEx: the object's own members, trimming and padding, searching, HTML and SQL
// fragments, check digits and yes/no answers.
#include "tvframelib/core/StringEx.h"

#include "platform/win32/CodePage.h"
#include "tvframelib/core/CoreMessages.h"

#include <cstring>

namespace tv::core {

bool IsCharDigit(TCHAR ch)
{
    return tv::HasExactByte(tv::CodePage::Ansi, ch) && tv::IsCharAlphaNumeric(ch) && !tv::IsCharAlpha(ch);
}

} // namespace tv::core

// ---- Object members ---------------------------------------------------------------------

int CStringEx::FindNoCase(const CString& sub, int start) const
{
    // Both sides are lower-cased as copies, so the object's own text and `sub` keep their case.
    CString text(m_str);
    CString what(sub);
    text.MakeLower();
    what.MakeLower();
    return text.Find(what, start);
}

UINT CStringEx::CountSubString(const CString& sub) const
{
    return static_cast<UINT>(CountChar(m_str, sub));
}

void CStringEx::SetLPTSTR(LPTSTR& buffer, const CString& text)
{
    if (!buffer)
        return;
    const int count = text.GetLength() < 1023 ? text.GetLength() : 1023;
    std::memcpy(buffer, text.GetString(), static_cast<size_t>(count) * sizeof(TCHAR));
    buffer[count] = 0;
}

BOOL CStringEx::InitStrFmt()
{
    m_nFmtPos = 0;
    // Starting at -1 makes the first formatted segment number 0, since StrFmtV raises the count
    // before it formats.
    m_nFmtCount = -1;
    m_strFmtAccum.Empty();
    return TRUE;
}

CString CStringEx::StrFmtV(const CString& format, const tv::FormatArg* args, int count)
{
    // The search starts at m_nFmtPos, an index into `format`, so each call between two InitStrFmt
    // calls has to pass the same format text.
    const int percent = format.Find(u'%', m_nFmtPos);
    if (percent < 0 || percent == format.GetLength() - 1) {
        m_strFmtAccum = format;
        return format;
    }
    ++m_nFmtCount;
    // A segment takes in the literal text after its directive. With "a%d b%s" the first call finds
    // percent 1 and end 5 and formats "a%d b"; the second starts at 5, finds no further percent
    // and formats "%s".
    int end = format.Find(u'%', percent + 1);
    if (end < 0 || end == percent + 1)
        end = format.GetLength();
    CString segment;
    segment.FormatV(format.Mid(m_nFmtPos, end - m_nFmtPos), args, count);
    m_nFmtPos = end;
    m_strFmtAccum += segment;
    return segment;
}

// ---- Trimming and padding -----------------------------------------------------------------

CString CStringEx::AllTrim(const CString& text)
{
    CString s(text);
    return s.Trim();
}

CString CStringEx::RTrim(const CString& text)
{
    CString s(text);
    return s.TrimRight();
}

CString CStringEx::LTrim(const CString& text)
{
    CString s(text);
    return s.TrimLeft();
}

CString CStringEx::PadL(const CString& text, int n)
{
    if (n <= 0)
        return CString();
    if (text.GetLength() >= n)
        return text.Left(n);
    return text + Space(n - text.GetLength());
}

CString CStringEx::PadR(const CString& text, int n)
{
    if (n <= 0)
        return CString();
    if (text.GetLength() >= n)
        return text.Left(n);
    return Space(n - text.GetLength()) + text;
}

CString CStringEx::PadC(const CString& text, int n)
{
    const CString trimmed = AllTrim(text);
    if (trimmed.GetLength() >= n)
        return PadL(trimmed, n);
    // Halving rounds down, and PadR then adds the missing blank on the left: "abc" in 6 gets one
    // blank on each side, which makes 5 characters, and PadR puts a second blank in front.
    const CString side = Space((n - trimmed.GetLength()) / 2);
    return PadR(side + trimmed + side, n);
}

CString CStringEx::Replicate(const CString& text, int n)
{
    if (text.IsEmpty() || n <= 0)
        return CString();
    return CString(text.qt().repeated(n));
}

CString CStringEx::Space(int n)
{
    return n <= 0 ? CString() : CString(u' ', n);
}

CString CStringEx::RemoveDblSpaces(const CString& text)
{
    CString s(text);
    s.TrimLeft();
    CString out;
    for (int i = 0; i < s.GetLength(); ++i) {
        const TCHAR ch = s[i];
        // The test looks at the source, not at `out`, so a run of any length keeps just its first
        // blank. Tabs inside the text are not collapsed, and trailing blanks shrink to one: "a  b
        // " gives "a b ".
        if (ch == u' ' && i > 0 && s[i - 1] == u' ')
            continue;
        out += ch;
    }
    return out;
}

void CStringEx::FillArray(char* buffer, int length, const CString& text)
{
    if (!buffer || length <= 0)
        return;
    std::memset(buffer, 0, static_cast<size_t>(length));
    const QByteArray bytes = ToAnsi(text.Left(length));
    // The cut above counts characters, while this minimum bounds the converted bytes. A text that
    // fills all `length` bytes leaves no zero at the end, so readers must go by the length.
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(std::min<qsizetype>(bytes.size(), length)));
}

void CStringEx::FillArray(TCHAR* buffer, int length, const CString& text)
{
    if (!buffer || length <= 0)
        return;
    // Here `length` counts characters, hence the factor sizeof(TCHAR) in both the clearing and the
    // copy.
    std::memset(buffer, 0, static_cast<size_t>(length) * sizeof(TCHAR));
    const CString cut = text.Left(length);
    std::memcpy(buffer, cut.GetString(), static_cast<size_t>(cut.GetLength()) * sizeof(TCHAR));
}

// ---- Searching and comparing -----------------------------------------------------------------

int CStringEx::CountChar(const CString& text, const CString& sub)
{
    if (sub.IsEmpty())
        return 0;
    int count = 0;
    // Moving on by one character, not by the length of `sub`, is what finds overlapping matches:
    // "aa" in "aaa" is met at 0 and at 1.
    for (int pos = text.Find(sub); pos >= 0; pos = text.Find(sub, pos + 1))
        ++count;
    return count;
}

BOOL CStringEx::ContainsLetter(const CString& text, const CString& letters)
{
    // Only presence counts, not number: the letters "aa" are satisfied by a single "a". The case
    // must match.
    for (int i = 0; i < letters.GetLength(); ++i) {
        if (text.Find(letters[i]) < 0)
            return FALSE;
    }
    return TRUE;
}

BOOL CStringEx::StrCmpMask(const CString& mask, const CString& text, const CString& wildcard)
{
    const CString m = RTrim(mask);
    // Whatever lies beyond the shorter length is ignored, so mask "AB" accepts "ABCD", and an
    // empty mask or text matches.
    const int common = std::min(m.GetLength(), text.GetLength());
    const int wild = wildcard.GetLength();
    int i = 0;
    while (i < common) {
        if (wild > 0 && i + wild <= m.GetLength() && i + wild <= text.GetLength()
            && m.Mid(i, wild) == wildcard) {
            i += wild;
            continue;
        }
        if (m[i] != text[i])
            return FALSE;
        ++i;
    }
    return TRUE;
}

int CStringEx::GetWord(const CString& text, int start, int maxLength, CString& word)
{
    static const QString white = QStringLiteral(" \t\r\n\v\f");
    word.Empty();
    int pos = start < 0 ? 0 : start;
    while (pos < text.GetLength() && white.contains(QChar(text[pos])))
        ++pos;
    // A word longer than maxLength is split over calls that pass the returned position back as
    // `start`: "abcdef" with 4 gives "abcd", then "ef". With maxLength below 1 the position stays
    // in front of the word, so a loop over the words would not advance.
    while (pos < text.GetLength() && word.GetLength() < maxLength && !white.contains(QChar(text[pos])))
        word += text[pos++];
    return pos;
}

void CStringEx::ReplaceWrd(CString& text, const CString& word, const CString& replacement,
                           const CString& delimiters)
{
    if (text.IsEmpty() || word.IsEmpty())
        return;
    auto isDelimiter = [&delimiters](TCHAR ch) { return delimiters.Find(ch) >= 0; };
    int pos = text.Find(word);
    while (pos >= 0) {
        const int end = pos + word.GetLength();
        const bool leftOk = pos == 0 || isDelimiter(text[pos - 1]);
        const bool rightOk = end == text.GetLength() || isDelimiter(text[end]);
        int resume = end;
        if (leftOk && rightOk) {
            text = text.Left(pos) + replacement + text.Mid(end);
            // Searching on behind the inserted text keeps a replacement that contains the word,
            // such as "a" by "a a", from being matched again without end.
            resume = pos + replacement.GetLength();
        }
        pos = text.Find(word, resume);
    }
}

// ---- HTML and SQL -------------------------------------------------------------------------------

CString CStringEx::Cnv2Html(const CString& text, int breaks)
{
    CString s(text);
    // The ampersand has to go first; later it would also change the "&" of the entities inserted
    // below.
    s.Replace("&", "&amp;");
    s.Replace("<", "&lt;");
    s.Replace(">", "&gt;");
    s.Replace("\"", "&quot;");
    if (breaks == 1) {
        // The pair goes before the single characters, otherwise one CR LF would give two breaks.
        s.Replace("\r\n", "<br>");
        s.Replace("\r", "<br>");
        s.Replace("\n", "<br>");
    }
    return s;
}

CString CStringEx::Cnv2SQL(const CString& text)
{
    CString s(text);
    s.Replace("'", "''");
    return s;
}

CString CStringEx::Cnv2IN(const CString& text)
{
    // Inner quotes are doubled before the outer ones are added, so the enclosing quotes stay
    // single. Every comma then separates values, and a blank after it stays in the value: "a, b"
    // gives 'a',' b'.
    CString s = Cnv2SQL(text);
    s.TrimRight();
    s = CString("'") + s + CString("'");
    s.Replace(",", "','");
    return s;
}

void CStringEx::FormatSQLTextVal(CString& text)
{
    // The result only makes sense between single quotes supplied by the caller: O'Neil becomes O'
    // + CHAR(39) + 'Neil, which closes the literal, adds the quote character and opens it again.
    text.Replace("'", "' + CHAR(39) + '");
}

void CStringEx::FormatSQLNumVal(CString& text)
{
    // Every comma is changed, so the number must come without thousands separators: "1,5" gives
    // "1.5", but "1.234,5" gives "1.234.5".
    text.Replace(",", ".");
}

// ---- Check digits and answers ----------------------------------------------------------------------

CString CStringEx::CalcCheckDigit(const CString& digits)
{
    int sum = 0;
    // Weights run from the right, starting with 3, so the result does not depend on leading zeros.
    // A non-digit adds nothing but still uses up a weight.
    int weight = 3;
    for (int i = digits.GetLength() - 1; i >= 0; --i) {
        const TCHAR ch = digits[i];
        if (ch >= u'0' && ch <= u'9')
            sum += weight * (ch - u'0');
        weight = weight == 3 ? 1 : 3;
    }
    // The outer modulo turns 10 into 0: "1234567" sums to 21+6+15+4+9+2+3 = 60, and 10 - 0 becomes
    // check digit 0.
    const int check = (10 - sum % 10) % 10;
    return CString(static_cast<char16_t>(u'0' + check));
}

BOOL CStringEx::IsEANCode(const CString& text)
{
    // The digits-only test is needed because CalcCheckDigit passes over other characters. Eight
    // characters is the minimum and there is no upper limit; "12345670" passes.
    if (text.GetLength() <= 7 || !IsDigitAll(text))
        return FALSE;
    const CString body = text.Left(text.GetLength() - 1);
    return text.Right(1) == CalcCheckDigit(body);
}

BOOL CStringEx::IsYes(TCHAR ch)
{
    // The search is case-sensitive, so the catalogue text must list both cases of a letter. The
    // zero character is refused before the lookup.
    return ch != 0 && tv::core::GeneralMessage(tv::core::MSG_YES_LETTERS).Find(ch) >= 0;
}

BOOL CStringEx::IsYes(const CString& text)
{
    return !text.IsEmpty() && IsYes(text[0]);
}

BOOL CStringEx::IsNo(TCHAR ch)
{
    // A character may be in neither list, so a FALSE from IsYes does not mean "no"; callers have
    // to test both.
    return ch != 0 && tv::core::GeneralMessage(tv::core::MSG_NO_LETTERS).Find(ch) >= 0;
}
