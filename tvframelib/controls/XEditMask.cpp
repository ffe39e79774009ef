/*
 * Turns a mask text into a row of elements, one for each shown position, and does the editing and
 * converting of masked input on that row. Compile first lets SyntaxCheck gather the @ codes as
 * flags and write out date and time formats, then PrepareMask builds the elements, so the other
 * methods need a successful Compile to have anything to work on. An element holds both the rule
 * for its position and the character now there. Edits that move characters take the input out as a
 * plain string, rearrange it and put it back through SetInputData, which tests each character
 * against its new place. Dates and numbers are read and written along the text that GetMask
 * rebuilds from the elements.
 */
#include "tvframelib/controls/XEditMask.h"

#include "tvframelib/core/CoreText.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/core/TVMath.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/Locale.h"

#include <QtCore/QChar>

#include <algorithm>

IMPLEMENT_DYNAMIC(CMaskData, CObject)

namespace tv::mask {

bool IsLetterChar(TCHAR ch)
{
    return tv::IsCharAlpha(ch);
}

bool IsDigitChar(TCHAR ch)
{
    // A digit is whatever counts as alphanumeric without being a letter, so the answer follows the
    // same character tables as IsLetterChar.
    return tv::IsCharAlphaNumeric(ch) && !tv::IsCharAlpha(ch);
}

} // namespace tv::mask

using tv::mask::IsDigitChar;
using tv::mask::IsLetterChar;

namespace {

TCHAR UpperChar(TCHAR ch)
{
    return tv::CharToUpper(ch);
}

TCHAR LocaleChar(LCTYPE type, TCHAR fallback)
{
    char16_t buffer[16] = {};
    // The length returned includes the closing zero: 0 is a failure and 1 an empty setting, and
    // both take the fallback. Of a longer separator only the first character is used.
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, type, buffer, 16) <= 1)
        return fallback;
    return buffer[0];
}

// The function codes of the mask language with the flags each sets and its browse value.
struct MaskCode {
    // Case matters in the codes. The flags of several codes add up, while of the browse values
    // that are not 0 the last one read wins.
    TCHAR code;
    DWORD flags;
    DWORD browse;
};
constexpr MaskCode kCodes[] = {
    {u'!', XMF_UPPER, 0},
    {u'D', XMF_DATE, XBV_CALENDAR},
    {u'E', XMF_GREEK | XMF_NUMERIC | XMF_SELECT, 0},
    {u'F', XMF_FILE, XBV_FILE},
    {u'G', XMF_GREEK, 0},
    {u'L', XMF_DATALINK, XBV_DATALINK},
    {u'N', XMF_NUMERIC | XMF_SELECT, 0},
    {u'P', XMF_CUSTOM, XBV_CUSTOM},
    {u'R', XMF_NUMERIC | XMF_SELECT, 0},
    {u'S', XMF_SELECT, 0},
    {u'T', XMF_TIME, 0},
    {u'U', XMF_LATIN, 0},
    {u'W', XMF_FILE2, XBV_FILE2},
    {u'\\', XMF_FOLDER, XBV_FOLDER | XBV_FOLDER_EXTRA},
};

const MaskCode* FindCode(TCHAR ch)
{
    for (const MaskCode& c : kCodes) {
        if (c.code == ch)
            return &c;
    }
    return nullptr;
}

// These letters stand for date and time fields in the text from GetMask; neighbouring equal ones
// form one field, as "yyyy" does.
bool IsRunLetter(TCHAR ch)
{
    return ch == u'H' || ch == u'M' || ch == u'd' || ch == u'm' || ch == u's' || ch == u'y';
}

} // namespace

// ---- CMaskData ----------------------------------------------------------------------------------

CMaskData& CMaskData::operator=(const CMaskData& other)
{
    m_dwFlags = other.m_dwFlags;
    m_nType = other.m_nType;
    m_chData = other.m_chData;
    return *this;
}

BOOL CMaskData::IsInputData() const
{
    switch (m_nType) {
    case MT_HOUR:
    case MT_MINUTE:
    case MT_DAY:
    case MT_MONTH:
    case MT_YEAR:
    case MT_LETTER:
    case MT_ALNUM:
    case MT_ANY:
    case MT_DIGIT:
    case MT_DIGITSIGN:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CMaskData::IsValidInput(TCHAR ch) const
{
    // Date and time fields and '#' take a blank, so a field can be left partly filled; '9' does
    // not. A sign fits '#' at all times, but '9' only in a numeric mask.
    switch (m_nType) {
    case MT_HOUR:
    case MT_MINUTE:
    case MT_SECOND:
    case MT_DAY:
    case MT_MONTH:
    case MT_YEAR:
        return IsDigitChar(ch) || ch == u' ';
    case MT_LETTER:
        return IsLetterChar(ch);
    case MT_ALNUM:
        return tv::IsCharAlphaNumeric(ch);
    case MT_ANY:
        // Accepts everything from the blank upwards and keeps out control characters such as Tab
        // and Enter.
        return ch >= 0x20;
    case MT_DIGIT:
        return IsDigitChar(ch) || ((m_dwFlags & XMF_NUMERIC) && (ch == u'-' || ch == u'+'));
    case MT_DIGITSIGN:
        return IsDigitChar(ch) || ch == u'-' || ch == u'+' || ch == u' ';
    default:
        return FALSE;
    }
}

TCHAR CMaskData::PreProcessChar(TCHAR ch) const
{
    // Upper case is applied before the change of language, so the two can be combined. With both
    // language flags set, Greek wins.
    if (m_dwFlags & XMF_UPPER)
        ch = UpperChar(ch);
    if (m_dwFlags & XMF_GREEK)
        return CStringEx::ChangeLang(ch, 1);
    if (m_dwFlags & XMF_LATIN)
        return CStringEx::ChangeLang(ch, 0);
    return ch;
}

// ---- compilation ------------------------------------------------------------------------------

CXEditMask::CXEditMask()
{
    // The user's separators are read once, when the object is made; a later change of the regional
    // settings does not reach it.
    m_chDecimal = LocaleChar(LOCALE_SDECIMAL, u'.');
    m_chThousand = LocaleChar(LOCALE_STHOUSAND, u',');
    m_chTimeSep = LocaleChar(LOCALE_STIME, u':');
    m_chDateSep = LocaleChar(LOCALE_SDATE, u'/');
}

void CXEditMask::DeleteMask()
{
    m_elements.clear();
    m_strWorkMask.Empty();
}

BOOL CXEditMask::Compile(const CString& mask)
{
    // The old elements go first, and with them the typed characters, so a caller that wants to
    // keep the input has to save it and set it again. After a FALSE there are no elements.
    DeleteMask();
    if (!SyntaxCheck(mask))
        return FALSE;
    PrepareMask(m_strWorkMask);
    return TRUE;
}

CString CXEditMask::UpdateMask(const CString& mask) const
{
    return CStringEx::CnvCustomPict(mask, TRUE, TRUE);
}

// "@D" yields the date flag, the calendar as browse mode and a work mask such as "dd/MM/yyyy".
// Codes other than D and T leave only their flags and add nothing to the work mask.
BOOL CXEditMask::SyntaxCheck(const CString& mask)
{
    m_dwMask = 0;
    m_dwBrowse = 0;
    m_strWorkMask.Empty();
    m_strOriginalMask = mask;
    if (mask.IsEmpty())
        return FALSE;
    const CString text = UpdateMask(mask);
    const int n = text.GetLength();
    // A semicolon makes the next character a literal, so it cannot stand last.
    if (n == 0 || text[n - 1] == u';')
        return FALSE;
    // A function letter at the end is accepted only with its @: a text ending in "99D" is refused,
    // one ending in "@D" is not.
    if (CString("DTRNES!GUF\\LPW").Find(text[n - 1]) >= 0 && !(n > 1 && text[n - 2] == u'@'))
        return FALSE;
    for (int i = 0; i < n; ++i) {
        if (text[i] != u'@') {
            m_strWorkMask += text[i];
            continue;
        }
        if (i + 1 >= n)
            return FALSE;
        const MaskCode* code = FindCode(text[++i]);
        if (!code)
            return FALSE;
        m_dwMask |= code->flags;
        // Codes without a browse value must not wipe out one set earlier: "@D@!" keeps the
        // calendar.
        if (code->browse)
            m_dwBrowse = code->browse;
        if (code->code == u'D')
            m_strWorkMask += GetDateMask();
        else if (code->code == u'T')
            m_strWorkMask += GetTimeMask();
    }
    return TRUE;
}

// Day and month are brought to two digits, so that fields have fixed widths: "d.M.yyyy" becomes
// "dd/MM/yyyy" with m_bCentury set and "dd/MM/yy" without.
CString CXEditMask::GetDateMask() const
{
    char16_t buffer[128] = {};
    GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, buffer, 128);
    const QString format = QString::fromUtf16(buffer);
    const QString separator = QString(QChar(m_chDateSep));
    QString out;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        int run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if (c == u'd')
            out += QStringLiteral("dd");
        else if (c == u'M')
            out += QStringLiteral("MM");
        else if (c == u'y')
            out += (run >= 3 && m_bCentury) ? QStringLiteral("yyyy") : QStringLiteral("yy");
        else
            out += QString(run, c);
        i += run;
    }
    // The user's separator is written as '/', the form PrepareMask recognises; it puts the user's
    // own character back into the element for display.
    out.replace(separator, QStringLiteral("/"));
    return CString(out);
}

// A letter's meaning depends on the flags: 'd' is a day position in a date mask and plain text
// elsewhere. That is why SyntaxCheck must have read all codes before this runs.
void CXEditMask::PrepareMask(const CString& workMask)
{
    m_elements.clear();
    const bool date = IsDate();
    const bool time = IsTime();
    const bool numeric = IsNumeric();
    for (int i = 0; i < workMask.GetLength(); ++i) {
        CMaskData e;
        e.m_dwFlags = m_dwMask;
        const TCHAR c = workMask[i];
        e.m_chData = c;
        e.m_nType = MT_LITERAL;
        if (c == u';') {
            if (i + 1 >= workMask.GetLength())
                break;   // an escape with nothing after it makes no element
            // An escaped character is stored as a literal whatever it is, so ";9" shows a fixed 9
            // and takes no digit.
            e.m_chData = workMask[++i];
            m_elements.push_back(e);
            continue;
        }
        switch (c) {
        case u'/': if (date) { e.m_nType = MT_DATESEP; e.m_chData = m_chDateSep; } break;
        case u'd': if (date) e.m_nType = MT_DAY; break;
        case u'M': if (date) e.m_nType = MT_MONTH; break;
        case u'y': if (date) e.m_nType = MT_YEAR; break;
        case u':': if (time) { e.m_nType = MT_TIMESEP; e.m_chData = m_chTimeSep; } break;
        case u'H': if (time) e.m_nType = MT_HOUR; break;
        case u'm': if (time) e.m_nType = MT_MINUTE; break;
        case u's': if (time) e.m_nType = MT_SECOND; break;
        case u',': if (numeric) { e.m_nType = MT_THOUSAND; e.m_chData = ThousandShown(); } break;
        case u'.':
            if (numeric) {
                e.m_nType = MT_DECIMAL;
                e.m_chData = DecimalShown();
                m_dwMask |= XMF_DECIMAL;
            }
            break;
        case u'9': e.m_nType = MT_DIGIT; break;
        case u'#': e.m_nType = MT_DIGITSIGN; break;
        case u'A': e.m_nType = MT_LETTER; break;
        case u'N': e.m_nType = MT_ALNUM; break;
        case u'X': e.m_nType = MT_ANY; break;
        default: break;
        }
        // Seconds are not input by IsInputData, so they are named here to start with the
        // placeholder instead of the letter 's'.
        if (e.IsInputData() || e.m_nType == MT_SECOND)
            e.m_chData = m_chPlaceholder;
        m_elements.push_back(e);
    }
}

TCHAR CXEditMask::DecimalShown() const
{
    // Only a Greek mask shows the user's decimal sign; other masks use the point whatever the
    // regional settings say. ThousandShown goes by the same rule.
    return (m_dwMask & XMF_GREEK) ? m_chDecimal : u'.';
}

TCHAR CXEditMask::ThousandShown() const
{
    return (m_dwMask & XMF_GREEK) ? m_chThousand : u',';
}

CString CXEditMask::GetMask() const
{
    // Indexed by the element type, so the order of these characters must match the values of the
    // MT_ constants; a type added or moved there has to be added or moved here.
    static const char16_t letters[] = u".,:Hms/dMyANX9#";
    CString out;
    for (const CMaskData& e : m_elements) {
        // Each element gives exactly one character, so positions in this text and in the mask
        // agree. Escapes are not written back, so the result is meant for walking along, not for
        // compiling again.
        switch (e.m_nType) {
        case MT_DATESEP: out += m_chDateSep; break;
        case MT_LITERAL: out += e.m_chData; break;
        default: out += letters[e.m_nType]; break;
        }
    }
    return out;
}

CString CXEditMask::ShowMask() const
{
    CString out;
    for (const CMaskData& e : m_elements)
        out += e.m_chData;
    return out;
}

// ---- input --------------------------------------------------------------------------------------

CString CXEditMask::GetInputData() const
{
    CString out;
    for (const CMaskData& e : m_elements) {
        if (e.IsInputData())
            out += e.m_chData;
    }
    return out;
}

CString CXEditMask::GetInputData(const CString& text) const
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        // Characters beyond the end of the mask are kept, not dropped: with "99/99", the text
        // "12/34x" gives "1234x".
        if (i >= GetLength() || Element(i).IsInputData())
            out += text[i];
    }
    return out;
}

int CXEditMask::InputCount() const
{
    return static_cast<int>(std::count_if(m_elements.begin(), m_elements.end(),
                                          [](const CMaskData& e) { return e.IsInputData(); }));
}

// Keeps the first characters of the present input, as many as start says, and lays data after
// them. In the mask "9999" holding 1234, start 2 and data "x5" make "12x5": x fits no digit and is
// skipped, so 125 and one placeholder remain and the result is FALSE.
BOOL CXEditMask::SetInputData(const CString& data, int start, BOOL keepBlanks)
{
    CString input = GetInputData().Left(std::max(start, 0));
    for (int i = 0; i < data.GetLength(); ++i) {
        // Without keepBlanks the placeholders in data vanish and what follows moves up; with it
        // they hold their places.
        if (keepBlanks || data[i] != m_chPlaceholder)
            input += data[i];
    }
    BOOL ok = TRUE;
    int k = 0;
    for (CMaskData& e : m_elements) {
        if (!e.IsInputData())
            continue;
        bool stored = false;
        // A character that does not fit is used up and the same element tries the next one, so
        // FALSE means that something was lost, not that nothing was stored.
        while (k < input.GetLength() && !stored) {
            const TCHAR ch = input[k++];
            if (ch == m_chPlaceholder) {
                e.m_chData = m_chPlaceholder;
                stored = true;
            } else if (e.IsValidInput(ch)) {
                e.m_chData = e.PreProcessChar(ch);
                stored = true;
            } else {
                ok = FALSE;
            }
        }
        // Elements left over when the input runs out are emptied, otherwise characters of the
        // previous input would stay behind the new ones.
        if (!stored)
            e.m_chData = m_chPlaceholder;
    }
    return ok;
}

BOOL CXEditMask::IsInputEmpty() const
{
    for (const CMaskData& e : m_elements) {
        if (e.IsInputData() && e.m_chData != m_chPlaceholder)
            return FALSE;
    }
    return TRUE;
}

void CXEditMask::EmptyData()
{
    for (CMaskData& e : m_elements) {
        if (e.IsInputData())
            e.m_chData = m_chPlaceholder;
    }
}

CString CXEditMask::GetTextByMask(const CString& windowText) const
{
    CString shown(windowText);
    shown.TrimRight();
    CString input = GetInputData();
    input.TrimRight();
    CString out;
    int k = 0;
    // Stops with the last typed character, so no separators trail behind. With "99/99" and blank
    // placeholders, the input 12 gives "12" and the input 123 gives "12/3".
    for (int p = 0; p < GetLength() && k < input.GetLength(); ++p) {
        if (Element(p).IsInputData())
            out += input[k++];
        else
            out += p < shown.GetLength() ? shown[p] : Element(p).m_chData;
    }
    return out;
}

// Turns a position in the shown text into an index among the input positions: in "99/99" position
// 3 gives 2, and position 2, the separator, gives -1. LPtoRP goes the other way and turns 2 into
// 3.
int CXEditMask::RPtoLP(int p) const
{
    if (!IsInputData(p))
        return -1;
    int index = 0;
    for (int i = 0; i < p; ++i) {
        if (Element(i).IsInputData())
            ++index;
    }
    return index;
}

int CXEditMask::LPtoRP(int index) const
{
    if (index < 0)
        return -1;
    for (int p = 0; p < GetLength(); ++p) {
        // The index counts down on input positions only, because the second half of the condition
        // is not evaluated for the others.
        if (Element(p).IsInputData() && index-- == 0)
            return p;
    }
    return -1;
}

// ---- positions ---------------------------------------------------------------------------------

int CXEditMask::GetNextInputLocation(int p) const
{
    // Gives the length of the mask when no input follows, which is the caret place after the last
    // character and not an element; callers must not index with it.
    for (int i = std::max(p, 0); i < GetLength(); ++i) {
        if (Element(i).IsInputData())
            return i;
    }
    return GetLength();
}

int CXEditMask::GetPreviousInputLocation(int p) const
{
    if (IsInputData(p))
        return p;
    // From a separator it looks left for the nearest input and returns the place just behind it:
    // in "99--", position 3 gives 2. With no input to the left it searches forward instead.
    for (int i = std::min(p, GetLength()) - 1; i >= 0; --i) {
        if (Element(i).IsInputData())
            return i + 1;
    }
    return GetNextInputLocation(p);
}

int CXEditMask::GetEmptyInputLocation(int p) const
{
    for (int i = std::max(p, 0); i < GetLength(); ++i) {
        if (Element(i).IsInputData() && Element(i).m_chData == m_chPlaceholder)
            return i;
    }
    return GetLength();
}

int CXEditMask::GetNextSeparatorLocation(int p, TCHAR ch) const
{
    for (int i = std::max(p, 0); i < GetLength(); ++i) {
        // Input positions are passed over even if they hold the same character. Unlike the input
        // searches, a failure here is -1, not the length.
        if (Element(i).m_chData == ch && !Element(i).IsInputData())
            return i;
    }
    return -1;
}

int CXEditMask::GetSeparatorLocation(int p, TCHAR ch) const
{
    // A typed separator counts only in a mask of its kind, so a point typed into a mask without
    // the numeric flag finds nothing and the answer is -1.
    if (IsDate() && ch == m_chDateSep)
        return GetNextSeparatorLocation(p, ch);
    if (IsTime() && ch == m_chTimeSep)
        return GetNextSeparatorLocation(p, ch);
    if (IsNumeric() && (ch == DecimalShown() || ch == ThousandShown()))
        return GetNextSeparatorLocation(p, ch);
    return -1;
}

// ---- editing ------------------------------------------------------------------------------------

int CXEditMask::SetAt(int p, TCHAR ch)
{
    // Returns the position written, the position of a separator that was typed to jump ahead, or
    // -1 when the character has no use here.
    if (IsInputData(p) && Element(p).IsValidInput(ch)) {
        At(p).m_chData = Element(p).PreProcessChar(ch);
        if (IsNumeric() && IsSign(ch))
            ArrangeSign();
        return p;
    }
    p = GetSeparatorLocation(p, ch);
    // Typing the decimal sign finishes the whole part, so the digits on both sides of it are put
    // in order before the caret moves on.
    if (IsNumeric() && p >= 0) {
        ArrangeNumber(p);
        ArrangeSign();
    }
    return p;
}

int CXEditMask::InsertAt(int p, TCHAR ch)
{
    int target = -1;
    // The character goes to the first position from p onwards that accepts it, which may lie
    // behind separators or fields of another type.
    for (int i = std::max(p, 0); i < GetLength(); ++i) {
        if (Element(i).IsInputData() && Element(i).IsValidInput(ch)) {
            target = i;
            break;
        }
    }
    if (target < 0) {
        const int separator = GetSeparatorLocation(p, ch);
        if (IsNumeric() && separator >= 0) {
            ArrangeNumber(separator);
            ArrangeSign();
        }
        return separator;
    }
    const CString saved = GetInputData();
    CString input(saved);
    input.Insert(RPtoLP(target), ch);
    // The input keeps its length, so the last character falls off: inserting 9 at position 1 of
    // 1234 gives 1923. If a shifted character does not fit its new place, the saved input is put
    // back and nothing changes.
    if (!SetInputData(input.Left(saved.GetLength()), 0, TRUE)) {
        SetInputData(saved, 0, TRUE);
        return -1;
    }
    if (IsNumeric() && IsSign(ch))
        ArrangeSign();
    return target;
}

// The end is not included, and separators within the range stay. The rest closes up: removing
// position 0 from "12/34" leaves "23/4" and a placeholder. The result counts input positions,
// empty ones too, so it may be above 0 without visible change.
int CXEditMask::DeleteRange(int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, GetLength());
    CString kept;
    int removed = 0;
    for (int i = 0; i < GetLength(); ++i) {
        if (!Element(i).IsInputData())
            continue;
        if (i >= from && i < to)
            ++removed;
        else
            kept += Element(i).m_chData;
    }
    if (removed > 0)
        SetInputData(kept, 0, TRUE);
    return removed;
}

// Brings the sign to the first input position, wherever it was typed: "12-" becomes "-12". Of
// several signs the last one wins, so typing + after - changes the sign instead of adding one.
void CXEditMask::ArrangeSign()
{
    CString input = GetInputData();
    TCHAR sign = 0;
    CString rest;
    for (int i = 0; i < input.GetLength(); ++i) {
        if (IsSign(input[i]))
            sign = input[i];
        else
            rest += input[i];
    }
    if (!sign)
        return;
    // An empty first position takes the sign in place, so the digits need not move; otherwise they
    // shift by one and the text is cut to its old width.
    if (!rest.IsEmpty() && rest[0] == m_chPlaceholder)
        rest.SetAt(0, sign);
    else
        rest.Insert(0, sign);
    SetInputData(rest.Left(input.GetLength()), 0, TRUE);
}

void CXEditMask::ArrangeNumber(int p)
{
    // The position is one in the mask, while the input string has no separators, so the input
    // positions before p are counted to find where to cut.
    int split = 0;
    for (int i = 0; i < p && i < GetLength(); ++i) {
        if (Element(i).IsInputData())
            ++split;
    }
    const CString input = GetInputData();
    CString whole = input.Left(split);
    CString fraction = input.Mid(split);
    const int wholeWidth = whole.GetLength();
    const int fractionWidth = fraction.GetLength();
    whole.Remove(u' ');
    fraction.Remove(u' ');
    // Signs typed among the decimals are discarded; only the one in the whole part counts.
    fraction.Remove(u'+');
    fraction.Remove(u'-');

    const int value = tv::core::Atoi(whole.qt());
    CString wholeText;
    // The number 0 prints without its minus, so "-" or "-0" is handled apart; otherwise the sign
    // of an entry like -0.50 would be lost before its decimals are typed.
    if (value == 0 && whole.Find(u'-') >= 0)
        wholeText = CString("-") + CStringEx::PadR(CString("0"), wholeWidth - 1);
    else
        wholeText = CStringEx::PadR(CString(tv::Format("%d", value)), wholeWidth);
    // The decimals keep their digits as typed (".05" stays ".05"), padded with zeros.
    CString fractionText = fraction.Left(fractionWidth);
    // Two decimal positions with only a 5 typed become "50", so that .5 keeps its value.
    while (fractionText.GetLength() < fractionWidth)
        fractionText += u'0';
    SetInputData(wholeText.Right(wholeWidth) + fractionText, 0, TRUE);
}

// ---- numbers --------------------------------------------------------------------------------------

CString CXEditMask::NumberPicture() const
{
    return (m_dwMask & XMF_GREEK) ? CString("@E") + GetMask() : GetMask();
}

double CXEditMask::GetNumber(const CString& text) const
{
    // The answer 0 also stands for a missing or non-numeric mask, so it cannot be told from a real
    // zero.
    if (!HasMask() || !IsNumeric())
        return 0;
    return CStringEx::UnTransform(text, NumberPicture(), TRUE, TRUE);
}

CString CXEditMask::NumberText(double value) const
{
    if (!HasMask()) {
        // Without a mask, whole values print without decimals and others with two: 5 gives "5" and
        // 5.25 gives "5.25".
        CTVMath math;
        const bool whole = value == math.GetIntOfDbl(value, 2);
        return CString(tv::Format(whole ? "%.0f" : "%.2f", value));
    }
    if (IsNumeric())
        return CStringEx::Transform(value, NumberPicture(), TRUE, TRUE);
    CTVMath math;
    // Under a mask that is not numeric the number is set to the right in the mask's width: 42 in
    // six positions has four blanks before it.
    if (value == math.GetIntOfDbl(value, 2))
        return CString(tv::Format("%*.0f", GetLength(), value));
    return CString(tv::Format("%*.2f", GetLength() - 3, value));
}

BOOL CXEditMask::VAtoi(const CString& text, int& value)
{
    CString s(text);
    // Blanks are taken out everywhere, so a half-filled field such as "5 " still reads as 5. A
    // blank text is refused, and value is then left as it was.
    s.Remove(u' ');
    if (s.IsEmpty())
        return FALSE;
    s.MakeLower();
    for (int i = 0; i < s.GetLength(); ++i) {
        if (!(IsDigitChar(s[i]) || (i == 0 && (s[i] == u'+' || s[i] == u'-'))))
            return FALSE;
    }
    value = tv::core::Atoi(s.qt());
    return TRUE;
}

BOOL CXEditMask::VAtof(const CString& text, double& value) const
{
    CString s(text);
    s.Remove(u' ');
    if (s.IsEmpty())
        return FALSE;
    // In a Greek mask the user's decimal sign is turned into a point before the test, so with a
    // decimal comma "3,5" reads as 3.5; in other masks the comma is refused.
    if (m_dwMask & XMF_GREEK)
        s.Replace(m_chDecimal, u'.');
    s.MakeLower();
    for (int i = 0; i < s.GetLength(); ++i) {
        if (!(IsDigitChar(s[i]) || s[i] == u'.' || (i == 0 && (s[i] == u'+' || s[i] == u'-'))))
            return FALSE;
    }
    value = tv::core::Atof(s.qt());
    return TRUE;
}

// ---- dates --------------------------------------------------------------------------------------

int CXEditMask::ExpandYear(int value, int digits)
{
    // Years of one or two digits fall into 1960 to 2059: 59 gives 2059 and 60 gives 1960.
    // DateTimeText shortens years over the same span, so the two must be changed together.
    if (digits > 2)
        return value;
    return value + (value < 60 ? 2000 : 1900);
}

COleDateTime CXEditMask::GetDateTime(const CString& text) const
{
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // Fields missing from the mask keep these values, so a mask of hours and minutes gives that
    // time today, and a date mask gives midnight.
    int year = now.GetYear(), month = now.GetMonth(), day = now.GetDay();
    int hour = 0, minute = 0, second = 0;
    const CString mask = GetMask();
    int t = 0;
    for (int i = 0; i < mask.GetLength();) {
        const TCHAR c = mask[i];
        if (!IsRunLetter(c)) {
            // Text and mask are walked side by side, and a separator must match exactly; text that
            // ends too early is invalid as well.
            if (t >= text.GetLength() || text[t] != c)
                return invalid;
            ++t;
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < mask.GetLength() && mask[i + run] == c)
            ++run;
        const CString part = text.Mid(t, run);
        t += part.GetLength();
        i += run;
        int value = 0;
        if (!VAtoi(part, value))
            return invalid;
        switch (c) {
        case u'H': hour = value; break;
        case u'm': minute = value; break;
        case u's': second = value; break;
        case u'd': day = value; break;
        case u'M': month = value; break;
        default:
            // The width of the field decides, not the size of the number, so in a field of four a
            // year typed as 0024 stays 24.
            year = ExpandYear(value, part.GetLength());
            break;
        }
    }
    COleDateTime result;
    // A result other than 0 means that the fields make no date, as with day 31 in month 2.
    if (result.SetDateTime(year, month, day, hour, minute, second) != 0)
        return invalid;
    return result;
}

CString CXEditMask::DateTimeText(const COleDateTime& value)
{
    const bool valid = value.GetStatus() == COleDateTime::valid;
    // The second round is needed only when a year does not fit two digits and the mask had to be
    // compiled again; it then prints along the new mask.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const CString mask = GetMask();
        CString out;
        bool allZero = true;
        bool widened = false;
        for (int i = 0; i < mask.GetLength();) {
            const TCHAR c = mask[i];
            if (!IsRunLetter(c)) {
                out += c;
                ++i;
                continue;
            }
            int run = 1;
            while (i + run < mask.GetLength() && mask[i + run] == c)
                ++run;
            i += run;
            int field = 0;
            if (valid) {
                switch (c) {
                case u'H': field = value.GetHour(); break;
                case u'm': field = value.GetMinute(); break;
                case u's': field = value.GetSecond(); break;
                case u'd': field = value.GetDay(); break;
                case u'M': field = value.GetMonth(); break;
                default: field = value.GetYear(); break;
                }
            }
            // The year 2005 becomes 5 and prints as "05", and 1999 prints as "99". Years outside
            // the span keep four digits, since ExpandYear would read their short form as another
            // year.
            if (c == u'y' && !m_bCentury && field >= 1960 && field <= 2059)
                field -= field >= 2000 ? 2000 : 1900;
            const CString printed(tv::Format("%0*d", run, field));
            // 1950 in a field of two prints as "1950" and is too long, which asks for the wider
            // mask. Once m_bCentury is set this cannot happen again, so the second round always
            // ends.
            if (c == u'y' && printed.GetLength() > run && !m_bCentury)
                widened = true;
            if ((c == u'd' || c == u'M' || c == u'y') && field != 0)
                allZero = false;
            out += printed;
        }
        if (widened && attempt == 0) {
            m_bCentury = TRUE;
            // Compile throws the typed characters away, so they are saved before and set again
            // after it.
            const CString kept = GetInputData();
            Compile(m_strOriginalMask);
            SetInputData(kept, 0, TRUE);
            continue;
        }
        // A value that is not valid prints zeros, and an empty date should look empty:
        // "00/00/0000" turns into blanks between the separators. A mask with time alone keeps
        // "00:00", which is a real time.
        if (allZero && (IsDate() || mask.Find(u'd') >= 0))
            out.Replace(u'0', u' ');
        return out;
    }
    return CString();
}
