// CStringEx: numeric pictures. A picture such as '99,999.99' or "@$" fixes the width, the
// decimals, the thousands separators and the fill and sign options of a number's text.
//
// Invariants:
//  1. Session codes ("@V", "@%", "@$", "@I", "@C", "@^", "@R") are expanded first, from the
//     session's widths and decimals (CSessionFormats) at the time of the call.
//  2. A value that does not fit its picture gives the overflow text: the working picture with
//     every '9' replaced by '*'. A wrong number is never shown.
//  3. Values are rounded with CTVMath::Round before they are printed.
#include "tvframelib/core/StringEx.h"

#include "platform/win32/Locale.h"
#include "tvframelib/core/CoreText.h"
#include "tvframelib/core/SessionFormats.h"
#include "tvframelib/core/TVMath.h"

namespace {

CString LocaleInfo(LCTYPE type)
{
    // Room for fifteen characters and the terminator; a longer value makes the query fail and
    // gives an empty text.
    char16_t buffer[16] = {};
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, type, buffer, 16) <= 0)
        return CString();
    return CString(buffer);
}

// The first character of a locale separator; 0 when the query failed.
TCHAR FirstChar(const CString& s)
{
    return s.IsEmpty() ? TCHAR(0) : s[0];
}

// Every '.' becomes `decimal` and every ',' `thousands`, in one pass (a failed locale query
// leaves the character as it is).
void ToEuropean(CString& text, TCHAR decimal, TCHAR thousands)
{
    // Two replacements in a row would undo each other when the locale swaps both characters; here
    // "1,234.50" becomes "1.234,50" directly.
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == u'.' && decimal)
            text.SetAt(i, decimal);
        else if (text[i] == u',' && thousands)
            text.SetAt(i, thousands);
    }
}

// Commas and the point stay in place: "99,999.99" gives "**,***.**".
CString Overflow(const CString& workingPicture)
{
    CString stars(workingPicture);
    stars.Replace(u'9', u'*');
    return stars;
}

bool IsAsciiDigit(TCHAR ch)
{
    return ch >= u'0' && ch <= u'9';
}

// Puts ',' into `text` (right-aligned in the working picture's length) wherever the working
// picture has one, moving the digits left into the blanks. Returns false when no blank was
// left to absorb a separator.
bool InsertSeparators(CString& text, const CString& working)
{
    const int length = working.GetLength();
    const int point = working.Find(u'.');
    // Starts left of the point and walks toward the front, so the decimals are passed over. With
    // "99,999" the text "  1234" becomes " 1,234".
    for (int pos = (point >= 0 ? point : length) - 1; pos >= 0; --pos) {
        // A blank or a sign ends the number, so no separator is put between a sign and the first
        // digit.
        if (!IsAsciiDigit(text[pos]))
            break;
        if (working[pos] != u',')
            continue;
        text.Insert(pos + 1, u',');
        // The insertion made the text one character longer; only a leading blank can be given up
        // to restore the length.
        if (text[0] != u' ')
            return false;
        text.Delete(0);
    }
    return true;
}

} // namespace

CString CStringEx::GetLOCALEDecimal()
{
    return LocaleInfo(LOCALE_SDECIMAL);
}

CString CStringEx::GetLOCALEThousand()
{
    return LocaleInfo(LOCALE_STHOUSAND);
}

CString CStringEx::MakePicture(UINT length, UINT decimals, const CString& digit,
                               const CString& thousandsSeparator, const CString& decimalPoint, int european)
{
    // Counts the places left of the point, separators included: length 10 with 2 decimals leaves 7
    // and gives "999,999.99". The signed type keeps a length smaller than its decimals from
    // wrapping; at least one digit is then used.
    long long positions = decimals ? static_cast<long long>(length) - decimals - 1 : length;
    if (positions < 1)
        positions = 1;
    CString integer;
    int inGroup = 0;
    while (positions > 0) {
        // The integer part grows from right to left. A separator needs two free places, itself and
        // a digit before it, so the part never starts with one: 4 places give "9999", 5 give
        // "9,999".
        if (inGroup == 3) {
            if (thousandsSeparator.IsEmpty()) {
                inGroup = 0;
            } else if (positions >= 2) {
                integer = thousandsSeparator + integer;
                --positions;
                inGroup = 0;
            }
        }
        integer = digit + integer;
        --positions;
        ++inGroup;
    }
    CString picture = CString(european ? "@E" : "@N") + integer;
    if (decimals)
        picture += decimalPoint + Replicate(digit, static_cast<int>(decimals));
    return picture;
}

// Only session codes react to noThousands and european; a picture written out in nines keeps its
// own commas and is merely upper-cased.
CString CStringEx::CnvCustomPict(const CString& picture, int noThousands, int european)
{
    CString pic(picture);
    pic.MakeUpper();
    const CString sep = noThousands ? CString() : CString(",");
    struct Code {
        const char* code;
        int width;
        UINT decimals;
    };
    const Code codes[] = {
        {"@V", CSessionFormats::m_nPicLenFPA, CSessionFormats::m_nPicDecFPA},
        {"@%", CSessionFormats::m_nPicLenEkptosi, CSessionFormats::m_nPicDecEkptosi},
        {"@$", CSessionFormats::m_nPicLenAxia, CSessionFormats::m_nPicDecAxia},
        {"@I", CSessionFormats::m_nPicLenPosot, CSessionFormats::m_nPicDecPosot},
        {"@C", CSessionFormats::m_nPicLenTimMon, CSessionFormats::m_nPicDecTimMon},
        {"@^", CSessionFormats::m_nPicLenAxia, CSessionFormats::m_nDecIsoNom},
    };
    // The expansions hold only "@E" or "@N", nines, commas and points, so no later code can match
    // inside an earlier result.
    for (const Code& c : codes) {
        if (pic.Find(c.code) >= 0)
            pic.Replace(CString(c.code),
                        MakePicture(static_cast<UINT>(c.width), c.decimals, CString("9"), sep, CString("."), european));
    }
    // This one is built without separators and decimals, whatever noThousands says.
    if (pic.Find("@R") >= 0)
        pic.Replace(CString("@R"),
                    MakePicture(static_cast<UINT>(CSessionFormats::m_nPicLenPosot), 0, CString("9"), CString(),
                                CString(), european));
    return pic;
}

CString CStringEx::Transform(double value, const CString& picture, int noThousands, int european)
{
    const TCHAR decimal = FirstChar(GetLOCALEDecimal());
    const TCHAR thousands = FirstChar(GetLOCALEThousand());
    CString working = CnvCustomPict(picture, noThousands, european);
    // The options must be read before the loop below removes their codes, which would otherwise
    // count toward the width.
    const bool europeanOut = working.Find("@E") >= 0;
    const bool zeroFill = working.Find("@Z") >= 0;
    const bool starFill = working.Find("@*") >= 0;
    const bool alwaysSign = working.Find("@+") >= 0;
    for (const char* code : {"@E", "@Z", "@*", "@+"})
        working.Replace(code, "");
    working.Remove(u' ');

    // The number is first printed without separators, so commas do not count here: "99,999.99"
    // gives width 8 and 2 decimals.
    CString digits(working);
    digits.Remove(u',');
    if (digits.IsEmpty())
        return CString();
    const int width = digits.GetLength();
    const int point = digits.Find(u'.');
    const int decimals = point >= 0 ? width - point - 1 : 0;

    // Rounding first settles the halves: printing 0.125 directly with two decimals can give 0.12,
    // while Round gives 0.13.
    const double rounded = CTVMath::Round(value, static_cast<UINT>(decimals), 0);
    CString text(tv::Format(alwaysSign ? "%+*.*f" : "%*.*f", width, decimals, rounded));
    // The width given to the format is only a minimum, so a number that is too large shows itself
    // by its length.
    if (text.GetLength() > working.GetLength()) {
        text = Overflow(working);
    } else {
        // A number may still fit by using the places of the commas: 123456 in "99,999" has 6
        // characters and passes the length test. InsertSeparators then finds no blank to give up,
        // and the result is the overflow text.
        text = PadR(text, working.GetLength());
        if (!InsertSeparators(text, working))
            text = Overflow(working);
    }
    // Must follow InsertSeparators, which works with ',' and '.'.
    if (europeanOut && (text.Find(u',') >= 0 || text.Find(u'.') >= 0))
        ToEuropean(text, decimal, thousands);
    // Fills the blanks left over from alignment: "@Z9999" shows 12 as "0012". Zeros win when both
    // fill options are given.
    if (zeroFill)
        text.Replace(u' ', u'0');
    else if (starFill)
        text.Replace(u' ', u'*');
    return text;
}

double CStringEx::UnTransform(const CString& text, const CString& picture, int noThousands, int european)
{
    return tv::core::Atof(UnTransformText(text, picture, noThousands, european));
}

CString CStringEx::UnTransformText(const CString& text, const CString& picture, int noThousands, int european)
{
    // The picture is expanded although only its options are needed, because european brings in
    // "@E" through a session code.
    const CString pic = CnvCustomPict(picture, noThousands, european);
    const bool europeanIn = pic.Find("@E") >= 0;
    const bool starFill = pic.Find("@*") >= 0;
    CString s(text);
    s.Remove(u' ');
    // The fill stars become leading zeros, which do not change the number's value.
    if (starFill)
        s.Replace(u'*', u'0');
    if (europeanIn && (s.Find(u',') >= 0 || s.Find(u'.') >= 0)) {
        const TCHAR decimal = FirstChar(GetLOCALEDecimal());
        const TCHAR thousands = FirstChar(GetLOCALEThousand());
        // As in ToEuropean, one pass keeps the two characters apart. Where ',' is the decimal
        // character and '.' the thousands one, "1.234,50" becomes "1,234.50", and removing the
        // commas below leaves "1234.50".
        for (int i = 0; i < s.GetLength(); ++i) {
            if (decimal && s[i] == decimal)
                s.SetAt(i, u'.');
            else if (thousands && s[i] == thousands)
                s.SetAt(i, u',');
        }
    }
    s.Remove(u',');
    return s;
}

int CStringEx::GetDecLen(const CString& picture)
{
    // The two flags affect only the prefix and the integer part, so they do not alter the count.
    // The point is '.' in every picture that MakePicture builds here.
    const CString pic = CnvCustomPict(picture, 1, 1);
    const int point = pic.Find(u'.');
    return point < 0 ? 0 : pic.GetLength() - point - 1;
}

CString CStringEx::ConvPict2USA(const CString& text, int fromLocale, int dropDots)
{
    CString s(text);
    if (fromLocale) {
        if (s.Find(u',') < 0 && s.Find(u'.') < 0)
            return s;
        const TCHAR decimal = FirstChar(GetLOCALEDecimal());
        const TCHAR thousands = FirstChar(GetLOCALEThousand());
        for (int i = 1; i < s.GetLength(); ++i) {
            if (decimal && s[i] == decimal)
                s.SetAt(i, u'.');
            else if (thousands && s[i] == thousands)
                s.SetAt(i, u',');
        }
        return s;
    }
    if (dropDots)
        s.Remove(u'.');
    // No comma and at most one point is already the wanted form. Otherwise points count as
    // grouping and a comma as the decimal sign: "1.234,5" becomes "1234.5" and "1.234.567" becomes
    // "1234567".
    if (s.Find(u',') < 0 && CountChar(s, CString(".")) <= 1)
        return s;
    s.Remove(u'.');
    s.Replace(u',', u'.');
    return s;
}

CString CStringEx::SubZeroDec(const CString& text, TCHAR point)
{
    // Without a point the zeros belong to the whole part and must stay, or "100" would become "1".
    if ((point != u',' && point != u'.') || text.Find(point) < 0)
        return text;
    CString s(text);
    s.TrimRight(u'0');
    // "3.00" is trimmed to "3." and then loses its bare point; "2.50" just becomes "2.5".
    if (!s.IsEmpty() && s[s.GetLength() - 1] == point)
        s.Delete(s.GetLength() - 1);
    return s;
}

// The width is a minimum: a longer number is printed in full, with no overflow text as in
// Transform.
CString CStringEx::Str(double value, int width, UINT decimals)
{
    return CString(tv::Format("%*.*f", width, static_cast<int>(decimals), value));
}

// The zeros go between the sign and the digits: -5 with width 4 and no decimals gives "-005".
CString CStringEx::StrZero(double value, int width, UINT decimals)
{
    return CString(tv::Format("%0*.*f", width, static_cast<int>(decimals), value));
}

// Accepts a sign, digits, the separator with more digits, an exponent and a closing "i", in that
// order. Runs of digits may be empty, so "5." and ".5" both pass, and blanks are ignored wherever
// they stand.
BOOL CStringEx::IsNumber(const CString& text, int commaDecimal)
{
    CString s(text);
    s.Remove(u' ');
    if (s.IsEmpty())
        return FALSE;
    const TCHAR sep = commaDecimal ? u',' : u'.';
    int i = 0;
    const int n = s.GetLength();
    // Both helpers move the shared index i and may consume nothing, which makes their parts
    // optional.
    auto digits = [&] {
        while (i < n && IsAsciiDigit(s[i]))
            ++i;
    };
    auto sign = [&] {
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
    };
    sign();
    digits();
    if (i < n && s[i] == sep) {
        ++i;
        digits();
    }
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        sign();
        digits();
    }
    if (i < n && s[i] == u'i')
        ++i;
    // The text is a number only if the scan used all of it: "12a" stops at 2 of 3 characters.
    return i == n;
}

// A blank counts as part of a number, which lets GetRightNumber read across gaps between digit
// groups.
BOOL CStringEx::IsNumber2(TCHAR ch)
{
    return ch == u' ' || tv::core::IsCharDigit(ch);
}

// Signs, blanks and separators all give FALSE, and so does an empty text.
BOOL CStringEx::IsDigitAll(const CString& text)
{
    if (text.IsEmpty())
        return FALSE;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (!tv::core::IsCharDigit(text[i]))
            return FALSE;
    }
    return TRUE;
}

CString CStringEx::GetRightNumber(const CString& text)
{
    const CString s = AllTrim(text);
    // Walks back from the end while digits or blanks continue. "No 12 34" gives " 12 34", with the
    // blank before the digits kept; a text that ends in another character gives an empty result.
    int start = s.GetLength();
    while (start > 0 && IsNumber2(s[start - 1]))
        --start;
    return s.Mid(start);
}
