// CStringEx: the library's string toolkit, and CStringListEx, a string list with indexed
// access and sorting.
//
// Invariants:
//  1. The static functions keep no state; they never report errors: empty or meaningless
//     input gives an empty text, FALSE or 0, as each one says.
//  2. Texts are handled as a Greek Windows handles its Windows-1253 texts: upper-casing maps
//     Greek letters too, and the keyboard, accent and phonetic tables are the Greek ones.
//  3. Numbers are formatted and read back in the "C" form ('.' decimal point); only
//     Transform/UnTransform with "@E" and ConvPict2USA look at the user's separators, which
//     they read from the locale service on every call.
//  4. The numeric pictures expand their session codes ("@$", "@I", ...) from the widths and
//     decimals in CTVSession at the time of the call.
#pragma once

#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"

class CStringEx {
public:
    CStringEx() = default;
    CStringEx(const CString& text) : m_str(text) {}
    CStringEx(const CStringEx&) = default;
    CStringEx& operator=(const CStringEx&) = default;

    operator const CString&() const { return m_str; }
    const CString& GetString() const { return m_str; }

    // The object's text, with the MFC string's own meaning.
    int GetLength() const { return m_str.GetLength(); }
    BOOL IsEmpty() const { return m_str.IsEmpty(); }
    void Empty() { m_str.Empty(); }
    TCHAR GetAt(int index) const { return m_str.GetAt(index); }
    void SetAt(int index, TCHAR ch) { m_str.SetAt(index, ch); }
    int Compare(const CString& other) const { return m_str.Compare(other); }
    int CompareNoCase(const CString& other) const { return m_str.CompareNoCase(other); }
    int Collate(const CString& other) const { return m_str.Collate(other); }
    int CollateNoCase(const CString& other) const { return m_str.CollateNoCase(other); }
    CString Mid(int first) const { return m_str.Mid(first); }
    CString Mid(int first, int count) const { return m_str.Mid(first, count); }
    CString Left(int count) const { return m_str.Left(count); }
    CString Right(int count) const { return m_str.Right(count); }
    CString SpanIncluding(const CString& set) const { return m_str.SpanIncluding(set); }
    CString SpanExcluding(const CString& set) const { return m_str.SpanExcluding(set); }
    void MakeUpper() { m_str.MakeUpper(); }
    void MakeLower() { m_str.MakeLower(); }
    void MakeReverse() { m_str.MakeReverse(); }
    int Replace(TCHAR oldCh, TCHAR newCh) { return m_str.Replace(oldCh, newCh); }
    int Replace(const CString& oldText, const CString& newText) { return m_str.Replace(oldText, newText); }
    int Remove(TCHAR ch) { return m_str.Remove(ch); }
    int Insert(int index, TCHAR ch) { return m_str.Insert(index, ch); }
    int Insert(int index, const CString& text) { return m_str.Insert(index, text); }
    int Delete(int index, int count = 1) { return m_str.Delete(index, count); }
    template <class... Args>
    void Format(const CString& format, const Args&... args)
    {
        m_str.Format(format, args...);
    }
    // Formats with the string resource `formatId` (an unknown id gives an empty text).
    template <class... Args>
    void Format(UINT formatId, const Args&... args)
    {
        m_str.Format(formatId, args...);
    }
    void FormatV(const CString& format, const tv::FormatArg* args, int count) { m_str.FormatV(format, args, count); }
    void TrimLeft() { m_str.TrimLeft(); }
    void TrimLeft(TCHAR ch) { m_str.TrimLeft(ch); }
    void TrimLeft(const CString& set) { m_str.TrimLeft(set); }
    void TrimRight() { m_str.TrimRight(); }
    void TrimRight(TCHAR ch) { m_str.TrimRight(ch); }
    void TrimRight(const CString& set) { m_str.TrimRight(set); }
    int Find(TCHAR ch) const { return m_str.Find(ch); }
    int Find(TCHAR ch, int start) const { return m_str.Find(ch, start); }
    int Find(const CString& sub) const { return m_str.Find(sub); }
    int Find(const CString& sub, int start) const { return m_str.Find(sub, start); }
    int ReverseFind(TCHAR ch) const { return m_str.ReverseFind(ch); }
    int FindOneOf(const CString& set) const { return m_str.FindOneOf(set); }
    LPTSTR GetBuffer(int minLength) { return m_str.GetBuffer(minLength); }
    void ReleaseBuffer(int newLength = -1) { m_str.ReleaseBuffer(newLength); }
    // Trims white space at both ends of the object's text.
    void AllTrim() { m_str.Trim(); }

    // Formats with the Windows message formatter into the text: inserts %1 to %99, each
    // optionally followed by !printf-spec! (default !s!), and the escapes %0 (end), %% %n %r
    // %t %b %. %!. An insert without an argument is a failure of the formatter and throws
    // std::bad_alloc, the framework's memory exception; the text is then unchanged.
    template <class... Args>
    void FormatMessageA(const CString& format, const Args&... args)
    {
        const tv::FormatArg a[] = {tv::FormatArg(args)..., tv::FormatArg()};
        m_str = FormatMessageV(format, a, static_cast<int>(sizeof...(Args)));
    }
    // The same with the string resource `formatId` as the format (an empty format when no
    // module holds it).
    template <class... Args>
    void FormatMessageA(UINT formatId, const Args&... args)
    {
        CString format;
        format.LoadString(formatId);
        FormatMessageA(format, args...);
    }
    static CString FormatMessageV(const CString& format, const tv::FormatArg* args, int count);

    // Position of `sub` in the text from `start`, both lower-cased; -1 when absent.
    int FindNoCase(const CString& sub, int start = 0) const;
    // Occurrences of `sub` in the text, overlapping ones included ('aaa' holds 'aa' twice);
    // 0 for an empty `sub`.
    UINT CountSubString(const CString& sub) const;
    // Copies at most the first 1,023 characters of `text` and a terminating zero into the
    // buffer `buffer` points to (which must hold 1,024 characters); nothing for a null buffer.
    static void SetLPTSTR(LPTSTR& buffer, const CString& text);

    // Piecewise formatting: InitStrFmt starts over; each StrFmt formats the next segment of
    // the format (from the current position up to the next directive) with its own arguments,
    // appends it to the accumulated text and returns it; GetStrFmt returns the accumulation.
    BOOL InitStrFmt();
    template <class... Args>
    CString StrFmt(const CString& format, const Args&... args)
    {
        const tv::FormatArg a[] = {tv::FormatArg(args)..., tv::FormatArg()};
        return StrFmtV(format, a, static_cast<int>(sizeof...(Args)));
    }
    CString StrFmtV(const CString& format, const tv::FormatArg* args, int count);
    CString GetStrFmt() const { return m_strFmtAccum; }

    // ---- Trimming, padding, repetition --------------------------------------------------
    static CString AllTrim(const CString& text);
    static CString RTrim(const CString& text);
    static CString LTrim(const CString& text);
    // Left-aligned in exactly n characters (longer texts cut to n); empty for n <= 0.
    static CString PadL(const CString& text, int n);
    // Right-aligned in exactly n characters (longer texts cut to their first n); empty for n <= 0.
    static CString PadR(const CString& text, int n);
    // Trimmed and centred in n characters, an odd blank on the left; longer texts as PadL.
    static CString PadC(const CString& text, int n);
    // The text n times; empty for an empty text or n <= 0.
    static CString Replicate(const CString& text, int n);
    // n blanks; empty for n <= 0.
    static CString Space(int n);
    // Leading white space removed and each run of blanks reduced to one.
    static CString RemoveDblSpaces(const CString& text);
    // Zeroes `length` bytes of `buffer`, then copies the text's Windows-1253 bytes, cut to
    // `length`, without a terminator of its own. Nothing for a null buffer or length <= 0.
    static void FillArray(char* buffer, int length, const CString& text);
    static void FillArray(TCHAR* buffer, int length, const CString& text);

    // ---- Splitting and joining -----------------------------------------------------------
    // Appends the pieces of `text` between one-character separators; a trailing separator
    // adds no empty piece; an empty text adds nothing.
    static void GetKoma(const CString& text, CStringList& list, const CString& separator);
    // Appends every piece between separators, empty ones included ('a,b,' gives 'a','b','');
    // nothing for an empty text; the whole text for an empty separator.
    static void Split(const CString& text, CStringList& list, const CString& separator);
    // Appends pieces of `width` characters; returns the element count afterwards (1 for a
    // text shorter than width), 0 for an empty text or width <= 0.
    static int Split(const CString& text, CStringArray& array, int width);
    // The elements joined with ",", each formatted with `format` (one string argument) when
    // it is not empty; empty for a null or empty list.
    static CString MakeKomas(const CStringList* list, const CString& format);
    // TRUE when `word` equals, ignoring case, a GetKoma piece of `list`; FALSE when either is empty.
    static BOOL FindExact(const CString& word, const CString& list, const CString& separator);
    // Appends `text` cut into pieces of `width`; FALSE for width <= 0.
    static BOOL StrWrap(const CString& text, int width, CStringList& lines);
    // Word wrap into `lines` (emptied first); FALSE for width < 1 or a text that is empty or
    // only blanks.
    static BOOL StrWrapSpace(const CString& text, int width, CStringList& lines);
    // Splits `text` into words and the delimiter runs after them (two lists of equal count);
    // FALSE for an empty text.
    static BOOL GetWords(CStringList& words, CStringList& separators, const CString& text,
                         const CString& delimiters);

    // ---- Searching and comparing --------------------------------------------------------
    // Occurrences of `sub`, overlapping ones included; 0 for an empty `sub`.
    static int CountChar(const CString& text, const CString& sub);
    // TRUE when every character of `letters` occurs in `text` (TRUE for empty letters).
    static BOOL ContainsLetter(const CString& text, const CString& letters);
    // Position-by-position comparison over the common length, skipping the places of the
    // wildcard text in the mask (trimmed at its end). An empty wildcard skips nothing.
    static BOOL StrCmpMask(const CString& mask, const CString& text, const CString& wildcard);
    // Skips white space from `start`, takes up to maxLength non-white characters into
    // `word`; returns the position after the word (the text's length at its end).
    static int GetWord(const CString& text, int start, int maxLength, CString& word);
    // Replaces whole-word, case-sensitive occurrences of `word` bounded by delimiter
    // characters or the ends of the text. Nothing for an empty text or word.
    static void ReplaceWrd(CString& text, const CString& word, const CString& replacement,
                           const CString& delimiters);

    // ---- Greek keyboard, look-alikes, accents, phonetics --------------------------------
    // The character at the same key of the other keyboard layout (toGreek: Latin to Greek);
    // characters of neither table come back unchanged.
    static TCHAR ChangeLang(TCHAR ch, int toGreek);
    static CString ChangeLang(const CString& text, int toGreek);
    static CString ConvertEn2Gr(const CString& text);
    static CString ConvertGr2En(const CString& text);
    // Accents removed (small letters only unless capitalsOnly; capitals always).
    static TCHAR MakeNonAccent(TCHAR ch, int capitalsOnly);
    static CString MakeNonAccent(const CString& text, int capitalsOnly);
    // The phonetic search key of Greek or Latin text.
    static CString Cnv2Phonetic(const CString& text);

    // ---- HTML and SQL --------------------------------------------------------------------
    static CString Cnv2Html(const CString& text, int breaks);
    // Every "'" doubled, for an SQL string literal.
    static CString Cnv2SQL(const CString& text);
    // A quoted IN list: 'a,b' gives 'a','b' (values escaped with Cnv2SQL).
    static CString Cnv2IN(const CString& text);
    static void FormatSQLTextVal(CString& text);
    static void FormatSQLNumVal(CString& text);
    // A LIKE pattern that matches the text typed in either keyboard layout, with or without
    // accents and in either case; wildcards, digits and punctuation stay as they are.
    static CString CnvSQLLikeIgnoreKeyb(const CString& text);

    // ---- Check digits and answers ---------------------------------------------------------
    // The GS1 modulo-10 check digit of `digits` (non-digits weigh 0), as one character.
    static CString CalcCheckDigit(const CString& digits);
    // TRUE for a text of more than 7 digits whose last one is the check digit of the rest.
    static BOOL IsEANCode(const CString& text);
    // TRUE when the character is one of the catalogue's "yes" letters (default "ΝνNn").
    static BOOL IsYes(TCHAR ch);
    // FALSE for an empty text, else IsYes of its first character.
    static BOOL IsYes(const CString& text);
    // TRUE when the character is one of the catalogue's "no" letters (default "ΟοOo").
    static BOOL IsNo(TCHAR ch);

    // ---- Numeric pictures -------------------------------------------------------------------
    // The value written by the picture; stars in place of the 9s when it does not fit;
    // empty for a picture with no positions.
    static CString Transform(double value, const CString& picture, int noThousands, int european);

    // ---- Tax signature (tvframelib/devices/TaxSignature.cpp) -----------------------------------
    // Has `source` signed through the exchange folder's command and answer files (variant 1, 2
    // or 3); TRUE with the signature, FALSE when the user cancels the printing. Another variant
    // gives TRUE at once; an empty name gives FALSE.
    BOOL GetTaxSignFrom(const CString& source, const CString& name, const CString& folder, CString& signature,
                        int variant);
    // The number a picture-formatted text holds; 0 when none leads it.
    static double UnTransform(const CString& text, const CString& picture, int noThousands, int european);
    // The text UnTransform reads its number from: blanks removed, "*" as "0" under "@*", the
    // user's separators as "." and "," under "@E", then every "," removed ("1234.5"). Any other
    // character stays, so a text that holds no number gives no number text.
    static CString UnTransformText(const CString& text, const CString& picture, int noThousands, int european);
    // The picture upper-cased, with the session codes replaced by generated pictures.
    static CString CnvCustomPict(const CString& picture, int noThousands, int european);
    // A picture of `length` positions with `decimals` decimals, prefixed "@E" or "@N".
    // A length below decimals + 2 (or 0) still gives one integer position.
    static CString MakePicture(UINT length, UINT decimals, const CString& digit,
                               const CString& thousandsSeparator, const CString& decimalPoint, int european);
    // Positions after the first '.' of the expanded picture; 0 without one.
    static int GetDecLen(const CString& picture);
    // The number text with '.' as its decimal point (see the .cpp for the two directions).
    static CString ConvPict2USA(const CString& text, int fromLocale, int dropDots);
    // Trailing decimal zeros and then a bare point removed, when `point` is ',' or '.' and
    // the text holds it; any other text comes back unchanged.
    static CString SubZeroDec(const CString& text, TCHAR point);
    // "%*.*f": fixed point with `decimals`, right-aligned in at least `width` characters.
    static CString Str(double value, int width, UINT decimals);
    // As Str, padded with leading zeros.
    static CString StrZero(double value, int width, UINT decimals);
    // The user locale's separators; empty when the query fails.
    static CString GetLOCALEDecimal();
    static CString GetLOCALEThousand();
    // Number syntax: [sign] digits [sep digits] [e [sign] digits] [i], blanks ignored;
    // the separator is ',' with commaDecimal, else '.'. FALSE for an empty or blank text.
    static BOOL IsNumber(const CString& text, int commaDecimal);
    // A digit or a blank.
    static BOOL IsNumber2(TCHAR ch);
    // TRUE for a non-empty text of digits only.
    static BOOL IsDigitAll(const CString& text);
    // The trailing run of digits and blanks of the trimmed text ('ABC 123' gives ' 123').
    static CString GetRightNumber(const CString& text);

private:
    CString m_str;
    int m_nFmtPos = 0;
    int m_nFmtCount = 0;
    CString m_strFmtAccum;
    CString m_strSpare1;
    CString m_strSpare2;
    double m_dSpare1 = 0;
    double m_dSpare2 = 0;
    double m_dSpare3 = 0;
    int m_nSpare1 = 0;
    int m_nSpare2 = 0;
};

// A string list (block size 10) with indexed access, sorting and reversal. An index outside
// the list throws std::out_of_range, as the framework's collections here do for their
// invalid-argument exception.
class CStringListEx : public CStringList {
public:
    CStringListEx();
    CStringListEx(const CStringListEx& other);
    ~CStringListEx() override;
    // Empties the list, then copies every element of `other` in order.
    CStringListEx& operator=(const CStringListEx& other);
    CString& operator[](int index);
    const CString& operator[](int index) const;
    // Case-sensitive selection sort; always TRUE.
    BOOL Sort(int ascending);
    // Exchanges the texts of two elements.
    void swap(int i, int j);
    // Reverses the order of the elements; always TRUE.
    BOOL Reverse();

protected:
    // Quicksort of [first, last] ascending without regard to case; last -1 means the last element.
    void QuickSort(int first, int last);
};

namespace tv::core {
// A digit as the system's character classification counts one: a character of the process's
// code page that is alphanumeric and not a letter.
bool IsCharDigit(TCHAR ch);
} // namespace tv::core
