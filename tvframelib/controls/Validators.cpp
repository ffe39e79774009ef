/*
 * Checks text at two moments: IsValidInput judges an entry while it is being typed and may rewrite
 * it in place, and IsValid judges the finished value. Error then returns the message for a failure
 * and shows it on request. The base class holds the table of allowed characters, the working copy
 * m_strInput and the message; the filter, range, date and picture validators build on these. The
 * date check chooses its message during IsValid, so Error has to be called after it. The picture
 * validator runs a small recursive matcher whose positions in picture and input are members shared
 * by its steps.
 */
#include "tvframelib/controls/Validators.h"

#include "tvframelib/core/CoreText.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/TVSession.h"

#include "platform/mfc/MsgBox.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/CodePage.h"

#include <algorithm>
#include <new>

namespace {

// Days since the start of 1900 for comparing calendar dates; a year before 1900 is time zero.
long CalendarDay(const SYSTEMTIME& date)
{
    if (date.wYear < 1900)
        return 0;
    return CGRDate::JulDate(date.wYear, date.wMonth, date.wDay);
}

CString CatalogueText(UINT number, const char* defaultText)
{
    return CTVSession::m_GenMsgs.GetMessageStr(number, CString(defaultText)).strPrompt;
}

} // namespace

// ---- CValidator -------------------------------------------------------------------------------

CValidator::CValidator() = default;

CValidator::CValidator(const CValidator& other)
{
    *this = other;
}

CValidator& CValidator::operator=(const CValidator& other)
{
    // Without this test a self-assignment would replace the character table with a new zeroed one
    // and then copy that onto itself.
    if (this == &other)
        return *this;
    m_nOptions = other.m_nOptions;
    m_nStatus = other.m_nStatus;
    AllocElements(other.m_nElements, static_cast<int>(sizeof(TCHAR)));
    if (m_nElements > 0)
        std::copy_n(other.m_pElements.get(), m_nElements, m_pElements.get());
    m_dwValidatorType = other.m_dwValidatorType;
    m_nLimitText = other.m_nLimitText;
    m_nPos = other.m_nPos;
    m_nPicEnd = other.m_nPicEnd;
    m_nPicPos = other.m_nPicPos;
    m_nInputPos = other.m_nInputPos;
    m_strPicture = other.m_strPicture;
    m_strInput = other.m_strInput;
    m_strErrorMessage = other.m_strErrorMessage;
    m_strSpecials = other.m_strSpecials;
    return *this;
}

CValidator::~CValidator() = default;

BOOL CValidator::IsValid(CString)
{
    return TRUE;
}

BOOL CValidator::IsValidInput(CString& text, BOOL, int& pos)
{
    m_strInput = text;
    m_nPos = pos;
    return TRUE;
}

CString CValidator::Error(int show)
{
    if (show && !m_strErrorMessage.IsEmpty())
        AfxMessageBox(m_strErrorMessage, MB_ICONWARNING, 0);
    return m_strErrorMessage;
}

BOOL CValidator::Valid(const CString& text)
{
    return IsValid(text) ? TRUE : FALSE;
}

// Makes a zeroed table for count elements of size bytes, rounded up to whole TCHARs: three
// one-byte elements need (3 + 2 - 1) / 2 = 2 of them. The old table is replaced only after the
// allocation succeeded, so on failure it stays with its count. A count of zero or less empties the
// table.
BOOL CValidator::AllocElements(int count, int size)
{
    std::unique_ptr<TCHAR[]> elements;
    if (count > 0) {
        const size_t chars = (static_cast<size_t>(count) * static_cast<size_t>(std::max(size, 1)) + sizeof(TCHAR) - 1) /
                             sizeof(TCHAR);
        elements.reset(new (std::nothrow) TCHAR[chars]());
        if (!elements)
            return FALSE;
    }
    m_pElements = std::move(elements);
    m_nElements = count > 0 ? count : 0;
    return TRUE;
}

BOOL CValidator::SetValidChars(const CString& chars)
{
    if (!AllocElements(chars.GetLength(), static_cast<int>(sizeof(TCHAR))))
        return FALSE;
    for (int i = 0; i < m_nElements; ++i)
        m_pElements[static_cast<size_t>(i)] = chars[i];
    return TRUE;
}

BOOL CValidator::SetValidChars(const char* chars)
{
    return SetValidChars(chars ? CString(chars) : CString());
}

BOOL CValidator::IsValidChar(TCHAR ch) const
{
    // With an empty table both ends of the search are equal, so no character is valid.
    return std::find(m_pElements.get(), m_pElements.get() + m_nElements, ch) != m_pElements.get() + m_nElements;
}

BOOL CValidator::IsNumber(TCHAR ch)
{
    // A digit is recognised as alphanumeric but not alphabetic. The blank counts as well, so a '#'
    // in a picture also accepts a blank.
    return (tv::IsCharAlphaNumeric(ch) && !tv::IsCharAlpha(ch)) || ch == u' ';
}

void CValidator::ArrangeSign()
{
    if (m_strInput.Find(u'+') < 0 && m_strInput.Find(u'-') < 0)
        return;
    // The added blank reserves a place for the sign: "12-" becomes " 12-", the '-' is written over
    // the blank and its old place deleted, leaving "-12". Text without a sign returned above and
    // gets no blank.
    CString s = CString(" ") + m_strInput;
    for (int i = 1; i < s.GetLength(); ++i) {
        if (s[i] == u'+' || s[i] == u'-') {
            s.SetAt(0, s[i]);
            s.Delete(i);
        }
    }
    m_strInput = s;
}

// ---- CFilterValidator ---------------------------------------------------------------------------

CFilterValidator::CFilterValidator(const CString& validChars)
{
    SetValidChars(validChars);
    m_strErrorMessage = "Μή έγκυρος χαρακτήρας για εισαγωγή";
    m_dwValidatorType = XVT_FILTER;
}

BOOL CFilterValidator::IsValid(CString text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        if (!IsValidChar(text[i]))
            return FALSE;
    }
    return TRUE;
}

BOOL CFilterValidator::IsValidInput(CString& text, BOOL, int&)
{
    return IsValid(text);
}

// ---- CRangeValidator ----------------------------------------------------------------------------

CRangeValidator::CRangeValidator(double minimum, double maximum)
    : CFilterValidator(minimum < 0 ? CString("0123456789.+- ") : CString("0123456789.+ ")), m_dMax(maximum),
      m_dMin(minimum)
{
    m_strErrorMessage = "Ο αριθμός δεν ανήκει στο εύρος %.5f - %.5f";
    m_dwValidatorType = XVT_RANGE;
}

double CRangeValidator::ReadNumber(const CString& text) const
{
    if (!m_strNumberPicture.IsEmpty())
        return CStringEx::UnTransform(text, m_strNumberPicture, TRUE, TRUE);
    CString s(text);
    const CString decimal = CStringEx::GetLOCALEDecimal();
    // The local decimal sign is turned into a point only when the text has none yet; where it is a
    // comma, "12,5" is read as 12.5. Removing the blanks afterwards lets "1 250" be read as 1250.
    if (s.Find(u'.') < 0 && !decimal.IsEmpty())
        s.Replace(decimal, CString("."));
    s.Remove(u' ');
    return tv::core::Atof(s.qt());
}

BOOL CRangeValidator::IsValid(CString text)
{
    m_strInput = text;
    ArrangeSign();
    const double value = ReadNumber(m_strInput);
    // Both limits belong to the range: with 1 to 10, the values 1 and 10 pass.
    return m_dMin <= value && value <= m_dMax;
}

BOOL CRangeValidator::IsValidInput(CString& text, BOOL, int&)
{
    // Characters only: the range of a value being typed ("5" on the way to "50") is not known yet.
    CString accepted(text);
    const CString decimal = CStringEx::GetLOCALEDecimal();
    const CString thousand = CStringEx::GetLOCALEThousand();
    // The local signs are normalised in a copy that serves only the character test. It therefore
    // does no harm that a point made from the decimal sign is removed again where the thousands
    // separator is a point.
    if (!decimal.IsEmpty())
        accepted.Replace(decimal, CString("."));
    if (!thousand.IsEmpty())
        accepted.Remove(thousand[0]);
    accepted.Remove(u',');
    // The base version is named explicitly, because the virtual IsValid would test the range. A
    // '-' passes only when the minimum is below zero, since the constructor leaves it out of the
    // set otherwise.
    if (!CFilterValidator::IsValid(accepted))
        return FALSE;
    m_strInput = text;
    ArrangeSign();
    // The caller's text changes too: a '-' typed after "5" comes back as "-5".
    text = m_strInput;
    return TRUE;
}

CString CRangeValidator::Error(int show)
{
    if (m_strErrorMessage.IsEmpty())
        return CString();
    CString message;
    // The two %.5f of the message take the minimum and the maximum, in that order.
    message.Format(m_strErrorMessage, m_dMin, m_dMax);
    if (show)
        AfxMessageBox(message, MB_ICONWARNING, 0);
    return message;
}

// ---- CDateValidator -------------------------------------------------------------------------------

CDateValidator::CDateValidator(int allowEmpty, CWnd* fromEdit) : m_bAllowEmpty(allowEmpty), m_pFromEdit(fromEdit)
{
    m_strMsgInvalid = CatalogueText(IDM_DATE_INVALID, "Η ημερομηνία δεν είναι έγκυρη.");
    m_strMsgFromInvalid = CatalogueText(IDM_DATE_FROM_INVALID, "Η ημερομηνία ΑΠΟ δεν είναι έγκυρη.");
    m_strMsgFromAfterTo = CatalogueText(IDM_DATE_FROM_AFTER_TO,
                                        "Η ημερομηνία ΑΠΟ πρέπει να είναι μικρότερη από την ημερομηνία ΕΩΣ.");
    m_strErrorMessage = m_strMsgInvalid;
    m_dwValidatorType = XVT_DATE;
}

BOOL CDateValidator::IsValid(CString text)
{
    m_strInput = text;
    // The comparison with the other date runs only once this date is valid in itself; CheckApo
    // then chooses the message for its own failures.
    if (m_pFromEdit && CGRDate::IsValidDate(text, m_bAllowEmpty))
        return CheckApo(text);
    m_strErrorMessage = m_strMsgInvalid;
    return CGRDate::IsValidDate(text, m_bAllowEmpty);
}

BOOL CDateValidator::IsValidInput(CString&, BOOL, int&)
{
    // A date being typed is incomplete until its last character, so nothing is refused before
    // IsValid.
    return TRUE;
}

BOOL CDateValidator::CheckApo(const CString& toDate)
{
    CString fromDate;
    // Without a window the start date stays empty, and m_bAllowEmpty decides below whether that is
    // acceptable.
    if (m_pFromEdit->GetSafeHwnd())
        m_pFromEdit->GetWindowText(fromDate);
    if (!CGRDate::IsValidDate(fromDate, m_bAllowEmpty)) {
        m_strErrorMessage = m_strMsgFromInvalid;
        return FALSE;
    }
    // Equal days pass; only a start later than the end fails. Years before 1900 all count as day
    // 0, so two such dates are never out of order.
    if (CalendarDay(CGRDate::CTOD(fromDate)) > CalendarDay(CGRDate::CTOD(toDate))) {
        m_strErrorMessage = m_strMsgFromAfterTo;
        return FALSE;
    }
    // A message left by an earlier failed comparison must not survive a success.
    m_strErrorMessage = m_strMsgInvalid;
    return TRUE;
}

// ---- CPictureExValidator ---------------------------------------------------------------------------

CPictureExValidator::CPictureExValidator(const CString& picture, BOOL autoFill)
{
    m_strPicture = picture;
    // Bit 0 switches automatic filling on, and IsValidInput tests it: 5 has it, 4 does not.
    m_nOptions = autoFill ? 5 : 4;
    m_strSpecials = "#?&!@X$*{}[]";
    CString empty;
    // An empty text makes Picture stop right after its syntax check, so any result but prEmpty
    // means the picture itself is malformed.
    if (Picture(empty, FALSE) != prEmpty)
        m_nStatus = 1;
    m_strErrorMessage = "Δεδομένα μη συμμορφώσιμα της μορφής:\n %s";
    m_dwValidatorType = XVT_PICTURE;
}

TCHAR CPictureExValidator::PicAt(int pos) const
{
    // Outside the picture a null character comes back, so the matcher can look one place ahead
    // without testing the length.
    return pos >= 0 && pos < m_strPicture.GetLength() ? m_strPicture[pos] : u'\0';
}

BOOL CPictureExValidator::SyntaxCheck() const
{
    const int n = m_strPicture.GetLength();
    if (n == 0 || m_strPicture[n - 1] == u';')
        return FALSE;
    // A repeat needs an item after it, so a final '*' is refused unless a ';' makes it a literal.
    if (m_strPicture[n - 1] == u'*' && !(n > 1 && m_strPicture[n - 2] == u';'))
        return FALSE;
    int brackets = 0;
    int braces = 0;
    for (int i = 0; i < n; ++i) {
        switch (m_strPicture[i]) {
        // The escaped character is stepped over, so the bracket in ";[" does not count as an
        // opening one.
        case u';': ++i; break;
        case u'[': ++brackets; break;
        case u']': --brackets; break;
        case u'{': ++braces; break;
        case u'}': --braces; break;
        default: break;
        }
    }
    return brackets == 0 && braces == 0;
}

// Moves pos past one whole picture item: a bracketed group with all it contains, an escaped pair,
// a repeat with its count and item, or a single character. In "[#]#" it goes from 0 to 3; in
// "*3#A" it steps over '*' and '3', calls itself for '#', and also ends at 3.
void CPictureExValidator::ToGroupEnd(int& pos) const
{
    if (pos == m_nPicEnd)
        return;
    int brackets = 0;
    int braces = 0;
    do {
        if (pos >= m_nPicEnd)
            return;
        switch (PicAt(pos)) {
        case u'[': ++brackets; ++pos; break;
        case u']': --brackets; ++pos; break;
        case u'{': ++braces; ++pos; break;
        case u'}': --braces; ++pos; break;
        case u';': pos += 2; break;
        case u'*':
            ++pos;
            while (IsNumber(PicAt(pos)) && PicAt(pos) != u'\0')
                ++pos;
            ToGroupEnd(pos);
            break;
        default: ++pos; break;
        }
    } while (brackets != 0 || braces != 0);
}

int CPictureExValidator::CalcTerm() const
{
    int pos = m_nPicPos;
    ToGroupEnd(pos);
    return pos;
}

// The character is written back into the input, which is how upper-casing and literals typed as
// blanks reach the caller's text. Input and picture advance together.
void CPictureExValidator::Consume(TCHAR ch)
{
    m_strInput.SetAt(m_nInputPos, ch);
    ++m_nInputPos;
    ++m_nPicPos;
}

void CPictureExValidator::SkipToComma()
{
    while (m_nPicPos < m_nPicEnd) {
        const int before = m_nPicPos;
        ToGroupEnd(m_nPicPos);
        if (m_nPicPos == before)
            break;
    }
}

// Decides what it means that the input has run out. If the rest of the picture is only optional
// groups and uncounted repeats, the entry may already stand: with "#[#]" the text "5" gives
// prAmbiguous, which Picture reports as complete. Any required item left keeps the incomplete
// result.
int CPictureExValidator::CheckComplete(int result)
{
    if (!IsIncomplete(result))
        return result;
    int pos = m_nPicPos;
    while (pos < m_nPicEnd) {
        const TCHAR c = PicAt(pos);
        if (c != u'[' && !(c == u'*' && !IsNumber(PicAt(pos + 1))))
            break;
        const int before = pos;
        ToGroupEnd(pos);
        if (pos == before)
            break;
    }
    return pos >= m_nPicEnd ? prAmbiguous : result;
}

// Matches one stretch of the picture, up to end. On an error the input position goes back, so the
// caller can try what follows from the same character, while the picture position moves to the end
// of the stretch. That skip must come before m_nPicEnd is restored, or it would run on into the
// outer picture.
int CPictureExValidator::Process(int end)
{
    const int savedInput = m_nInputPos;
    const int savedEnd = m_nPicEnd;
    m_nPicEnd = end;
    const int result = Scan();
    if (result == prError) {
        m_nInputPos = savedInput;
        SkipToComma();
    }
    m_nPicEnd = savedEnd;
    return result;
}

int CPictureExValidator::Group()
{
    // For "{##}A" the group ends at 4, so positions 1 to 3 are matched without the braces and the
    // scan resumes at 'A'.
    const int end = CalcTerm();
    ++m_nPicPos;
    const int result = Process(end - 1);
    // After an incomplete group the picture position stays where the input ended, so that filling
    // can continue from inside the group.
    if (!IsIncomplete(result))
        m_nPicPos = end;
    return result;
}

int CPictureExValidator::Iteration()
{
    ++m_nPicPos;
    int count = 0;
    while (IsNumber(PicAt(m_nPicPos)) && PicAt(m_nPicPos) != u'\0') {
        count = count * 10 + (PicAt(m_nPicPos) - u'0');
        ++m_nPicPos;
    }
    if (m_nPicPos > m_nPicEnd)
        return prSyntax;
    const int itemStart = m_nPicPos;
    const int itemEnd = CalcTerm();
    int result = prComplete;
    if (count < 0) {
        result = prError;
    } else if (count > 0) {
        // Each round starts again at the item while the input moves on. With "*3#" and "12" the
        // third round finds no input and returns prEmpty, which becomes prIncomplete because a
        // digit is still owed.
        for (int i = 0; i < count; ++i) {
            m_nPicPos = itemStart;
            result = Process(itemEnd);
            if (!IsComplete(result)) {
                if (result == prEmpty)
                    result = prIncomplete;
                break;
            }
        }
    } else {
        for (;;) {
            m_nPicPos = itemStart;
            const int inputBefore = m_nInputPos;
            result = Process(itemEnd);
            // An item that matches without taking a character would repeat for ever.
            if (!IsComplete(result) || m_nInputPos == inputBefore)
                break;
        }
        // An uncounted repeat may match any number of times, none included, so the round that
        // fails only ends it. With "*#" and "12a" the digits are taken, the 'a' is handed back by
        // Process, and Picture later refuses it as left-over input.
        if (result == prEmpty || result == prError || IsComplete(result))
            result = prAmbiguous;
    }
    m_nPicPos = itemEnd;
    return result;
}

// Walks picture and input side by side until one of them ends. The state starts as prEmpty and
// tells CheckComplete, when the input ends first, whether anything has been matched and whether
// filling is allowed.
int CPictureExValidator::Scan()
{
    int state = prEmpty;
    if (m_nPicPos == m_nPicEnd)
        return prComplete;
    for (;;) {
        if (m_nInputPos >= m_strInput.GetLength())
            return CheckComplete(state);
        const TCHAR ch = m_strInput[m_nInputPos];
        const TCHAR pc = PicAt(m_nPicPos);
        int result = prComplete;
        bool skippedOptional = false;
        switch (pc) {
        case u'#':
            if (!IsNumber(ch))
                return prError;
            Consume(ch);
            break;
        case u'?':
            if (!tv::IsCharAlpha(ch))
                return prError;
            Consume(ch);
            break;
        case u'&':
            if (!tv::IsCharAlpha(ch))
                return prError;
            Consume(tv::CharToUpper(ch));
            break;
        case u'!': Consume(tv::CharToUpper(ch)); break;
        case u'@':
        case u'X': Consume(ch); break;
        case u'$':
            if (!tv::IsCharAlphaNumeric(ch))
                return prError;
            Consume(ch);
            break;
        case u'*':
            result = Iteration();
            if (!IsComplete(result))
                return result;
            break;
        case u'{':
            result = Group();
            if (!IsComplete(result))
                return result;
            break;
        case u'[':
            result = Group();
            if (IsIncomplete(result))
                return result;
            // A failed optional group is simply passed over: with "[+]#" and "5" the '+' does not
            // match, the input position is restored and '#' takes the 5. A failed '{' group ends
            // the scan instead.
            skippedOptional = result == prError;
            break;
        case u';': {
            const TCHAR literal = PicAt(m_nPicPos + 1);
            if (ch != literal && ch != u' ')
                return prError;
            // Steps over the ';' only; Consume then passes the literal itself.
            ++m_nPicPos;
            Consume(literal);
            break;
        }
        default:
            // A blank stands for the expected literal and is replaced by it: with "##/##" the
            // entry "12 05" becomes "12/05".
            if (ch != pc && ch != u' ')
                return prError;
            Consume(pc);
            break;
        }
        // After an uncounted repeat or a skipped option, more of the same may still be typed, so
        // filling is held back. With "*#/#" and "12" a third digit could follow, and the '/' is
        // not added.
        state = (result == prAmbiguous || skippedOptional) ? prIncompNoFill : prIncomplete;
        if (m_nPicPos >= m_nPicEnd)
            return state == prIncompNoFill ? prAmbiguous : prComplete;
    }
}

int CPictureExValidator::Picture(CString& text, BOOL fill)
{
    m_nPicPos = 0;
    m_nInputPos = 0;
    m_nPicEnd = m_strPicture.GetLength();
    m_strInput = text;
    if (!SyntaxCheck())
        return prSyntax;
    if (text.IsEmpty())
        return prEmpty;
    const int length = m_strPicture.GetLength();
    int result = Process(length);
    // Input left after the end of the picture is an error, as "123" is for "##".
    if (result != prError && result != prSyntax && m_nInputPos < m_strInput.GetLength()) {
        result = prError;
    } else if (result == prIncomplete && fill) {
        CString added;
        // Appends the literals that must come next, up to the first special character: with
        // "##/##" the text "12" becomes "12/". An escaped character is added without its ';'.
        for (int pos = m_nPicPos; pos < length && !IsSpecial(PicAt(pos), m_strSpecials);) {
            if (PicAt(pos) == u';') {
                added += PicAt(pos + 1);
                pos += 2;
            } else {
                added += PicAt(pos++);
            }
        }
        if (!added.IsEmpty()) {
            m_strInput += added;
            // The lengthened text is matched again from the start, since the literals may have
            // completed it.
            m_nPicPos = 0;
            m_nInputPos = 0;
            result = Process(length);
        }
    }
    // Callers see only the plain results; the distinctions needed for filling end here.
    if (result == prAmbiguous)
        result = prComplete;
    else if (result == prIncompNoFill)
        result = prIncomplete;
    text = m_strInput;
    return result;
}

BOOL CPictureExValidator::IsValid(CString text)
{
    if (m_strPicture.IsEmpty())
        return TRUE;
    // The text is a copy, so changes made by the matcher do not reach the caller. Nothing is
    // filled in, so "12" is not valid for "##/##", whereas an empty text is.
    const int result = Picture(text, FALSE);
    return result == prComplete || result == prEmpty;
}

BOOL CPictureExValidator::IsValidInput(CString& text, BOOL suppressFill, int&)
{
    if (m_strPicture.IsEmpty())
        return TRUE;
    // An unfinished entry has to pass, or nothing could be typed. With suppressFill the caller
    // prevents a deleted '/' from being put back at once.
    return Picture(text, (m_nOptions & 1) && !suppressFill) != prError;
}

CString CPictureExValidator::Error(int show)
{
    if (m_strErrorMessage.IsEmpty())
        return CString();
    CString message;
    message.Format(m_strErrorMessage, m_strPicture);
    if (show)
        AfxMessageBox(message, MB_ICONWARNING, 0);
    return message;
}
