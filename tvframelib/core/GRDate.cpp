// CGRDate: the object, database date texts and SQL literals, display masks and texts, hours
// and Internet time. Parsing of typed dates is in GRDateParse.cpp.
#include "tvframelib/core/GRDate.h"

#include "platform/win32/Clock.h"
#include "platform/win32/Locale.h"
#include "tvframelib/core/ADOTypes.h"
#include "tvframelib/core/CoreText.h"
#include "tvframelib/core/SessionFormats.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/core/TVMath.h"

#include <ctime>

namespace {

// Gives an empty string when the query fails, which includes a value too long for the buffer.
// GetDateMask and GetTimeMask then build an empty mask, and Transform an empty text.
CString LocaleInfo(LCTYPE type)
{
    char16_t buffer[96] = {};
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, type, buffer, 96) <= 0)
        return CString();
    return CString(buffer);
}

// Needs pos inside the text. The result is then at least 1, so the mask loops that advance by it
// come to an end.
int RunLength(const CString& text, int pos)
{
    int end = pos;
    while (end < text.GetLength() && text[end] == text[pos])
        ++end;
    return end - pos;
}

// Case matters here: 'M' is the month and 'm' the minute. A lower-case 'h' is no field letter, so
// GetTimeMask writes the hours as "HH".
bool IsFieldLetter(TCHAR ch)
{
    return ch == u'd' || ch == u'M' || ch == u'y' || ch == u'H' || ch == u'm' || ch == u's';
}

// The local zone's standard offset from UTC in minutes, west positive (daylight saving not
// applied), as the C runtime's time zone setting gives it.
long StandardOffsetWestMinutes()
{
    // Sets the runtime's timezone variable, in seconds west of UTC, before it is read. A zone two
    // hours east gives -7200, so -120 minutes.
    tzset();
    return static_cast<long>(timezone / 60);
}

bool HasDigit(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9')
            return true;
    }
    return false;
}

} // namespace

// The kind is copied once, so a later change of the session's provider does not alter the literals
// of an object that already exists.
CGRDate::CGRDate() : m_nDbKind(CSessionFormats::m_nOleDBProvider)
{
}

CGRDate::CGRDate(int dbKind) : m_nDbKind(dbKind)
{
}

CGRDate::~CGRDate() = default;

int CGRDate::SetCentury(int flag)
{
    const int previous = m_nCentury;
    m_nCentury = flag;
    return previous;
}

void CGRDate::StartTimer()
{
    m_nTimerStart = static_cast<int>(GetTickCount());
}

double CGRDate::GetTimer() const
{
    // Unsigned subtraction stays right when the 32-bit tick count wraps: a start of 0xFFFFFF00 and
    // a present count of 0x100 give 0x200, or 0.512 seconds. Spans longer than about 49.7 days
    // lose their whole wraps.
    const DWORD elapsed = GetTickCount() - static_cast<DWORD>(m_nTimerStart);
    return elapsed / 1000.0;
}

// ---- The date value -----------------------------------------------------------------------------

SYSTEMTIME CGRDate::InitSystemTime()
{
    return SYSTEMTIME{0, 0, 0, 0, 0, 0, 0, 0};
}

void CGRDate::MakeDate(SYSTEMTIME& date)
{
    date.wHour = date.wMinute = date.wSecond = date.wMilliseconds = 0;
}

void CGRDate::MakeTime(SYSTEMTIME& date)
{
    date.wYear = date.wMonth = date.wDayOfWeek = date.wDay = 0;
}

BOOL CGRDate::IsEmpty(const SYSTEMTIME& d)
{
    // The day of week counts too: a value with that field alone set is not empty. Midnight left by
    // MakeTime has all fields zero (when its milliseconds are zero) and cannot be told from the
    // empty date.
    return d.wYear == 0 && d.wMonth == 0 && d.wDayOfWeek == 0 && d.wDay == 0 && d.wHour == 0
        && d.wMinute == 0 && d.wSecond == 0 && d.wMilliseconds == 0;
}

BOOL CGRDate::IsEmpty(const CString& text)
{
    // Works on a copy, so an unfilled field such as "  /  /    " is reduced to blanks and then to
    // nothing. The guard skips the replacement when the locale gave no separator.
    CString s(text);
    const CString separator = GetDateSeparator();
    if (!separator.IsEmpty())
        s.Replace(separator, CString());
    return s.Trim().IsEmpty();
}

// ---- Database texts and SQL literals ----------------------------------------------------------------

CString CGRDate::DateToAnsi(const SYSTEMTIME& d, int withTime, int withMs) const
{
    // Zero-padded fields in year, month, day order make the text order the same as the date order,
    // and Compare relies on that.
    CString text(tv::Format(CADOTypes::IsDB2Kind(m_nDbKind) ? "%04d-%02d-%02d" : "%04d%02d%02d", d.wYear,
                            d.wMonth, d.wDay));
    if (withTime) {
        text += tv::Format(" %02d:%02d:%02d", d.wHour, d.wMinute, d.wSecond);
        if (withMs)
            text += tv::Format(".%03d", d.wMilliseconds);
    }
    return text;
}

CString CGRDate::SqlDate(const SYSTEMTIME& d, int withTime, int slashForm, int withMs) const
{
    if (!slashForm)
        return CString("'") + DateToAnsi(d, withTime, withMs) + CString("'");
    const QString date = tv::Format("%04d/%02d/%02d", d.wYear, d.wMonth, d.wDay);
    if (!withTime)
        return CString(tv::Format("'%s'", date));
    const QString time = tv::Format("%02d:%02d:%02d", d.wHour, d.wMinute, d.wSecond);
    if (!withMs)
        return CString(tv::Format("'%s %s'", date, time));
    return CString(tv::Format("'%s %s.%s'", date, time, tv::Format("%03d", d.wMilliseconds)));
}

CString CGRDate::AnsiToDate(const CString& text) const
{
    if (text.IsEmpty())
        return DTOC(InitSystemTime(), FALSE);
    SYSTEMTIME d = InitSystemTime();
    d.wYear = static_cast<WORD>(tv::core::Atoi(text.Left(4)));
    // The month begins at index 5 in "2024-03-15" but at 4 in "20240315". The day is taken from
    // the right end in both forms, so the text must hold a date with no time after it.
    d.wMonth = static_cast<WORD>(tv::core::Atoi(text.Mid(CADOTypes::IsDB2Kind(m_nDbKind) ? 5 : 4, 2)));
    d.wDay = static_cast<WORD>(tv::core::Atoi(text.Right(2)));
    return DTOC(d, FALSE);
}

// ---- Display masks and texts ---------------------------------------------------------------------------

CString CGRDate::GetDateSeparator()
{
    return LocaleInfo(LOCALE_SDATE);
}

CString CGRDate::GetDateMask() const
{
    const CString format = LocaleInfo(LOCALE_SSHORTDATE);
    CString mask;
    // Each run of a field letter becomes one field of fixed width, so a locale format of
    // "d/M/yyyy" gives "dd/MM/yyyy", or "dd/MM/yy" once the century flag is found to be 0.
    // UnTransform depends on such fixed widths.
    for (int pos = 0; pos < format.GetLength();) {
        const TCHAR ch = format[pos];
        const int run = RunLength(format, pos);
        pos += run;
        if (ch == u'd')
            mask += "dd";
        else if (ch == u'M')
            mask += "MM";
        else if (ch == u'y')
            mask += run >= 3 ? "yyyy" : "yy";
        else
            mask += CString(ch, run);
    }
    if (!m_nCentury)
        mask.Replace("yyyy", "yy");
    return mask;
}

CString CGRDate::GetTimeMask() const
{
    const CString format = LocaleInfo(LOCALE_STIMEFORMAT);
    CString mask;
    for (int pos = 0; pos < format.GetLength();) {
        const TCHAR ch = format[pos];
        const int run = RunLength(format, pos);
        pos += run;
        if (ch == u'H' || ch == u'h')
            mask += "HH";
        else if (ch == u'm')
            mask += "mm";
        else if (ch == u's')
            mask += "ss";
        else if (ch == u't')
            mask.TrimRight(); // the hours are 24-hour: an AM/PM marker would show as letters
        else
            mask += CString(ch, run);
    }
    // Removes the blank left at the front when the AM/PM marker comes first: "tt h:mm" has become
    // " HH:mm" by now.
    return mask.Trim();
}

CString CGRDate::Transform(const SYSTEMTIME& d, const CString& mask) const
{
    CString out;
    bool hasDay = false, hasMonth = false, hasYear = false, allZero = true;
    for (int pos = 0; pos < mask.GetLength();) {
        const TCHAR ch = mask[pos];
        if (!IsFieldLetter(ch)) {
            out += ch;
            ++pos;
            continue;
        }
        const int run = RunLength(mask, pos);
        pos += run;
        int value = 0;
        bool zero = false;
        switch (ch) {
        case u'd': value = d.wDay; hasDay = true; break;
        case u'M': value = d.wMonth; hasMonth = true; break;
        case u'H': value = d.wHour; break;
        case u'm': value = d.wMinute; break;
        case u's': value = d.wSecond; break;
        default: // 'y'
            hasYear = true;
            value = d.wYear;
            // With the century flag 0, a short year field shows 2024 as "24" and 1987 as "87".
            // With the flag set the year is not reduced, and since the run is only a minimum
            // width, "yy" prints "2024". The years 1900 and 2000 count as zero in the blank test
            // below.
            if (run < 4) {
                zero = value == 1900 || value == 2000;
                if (!m_nCentury && value >= 1901 && value <= 2999)
                    value -= value < 2000 ? 1900 : 2000;
            }
            break;
        }
        if (ch == u'y' ? (d.wYear != 0 && !zero) : value != 0)
            allZero = false;
        out += tv::Format("%0*d", run, value);
    }
    // Blanks the zeros only for a mask with day, month and year, so the empty date shows "  /  /
    // " while midnight by a time mask still shows "00:00:00". One nonzero field, even a time field
    // in the same mask, keeps the zeros.
    if (hasDay && hasMonth && hasYear && allZero)
        out.Replace(u'0', u' ');
    return out;
}

SYSTEMTIME CGRDate::UnTransform(const CString& text, const CString& mask)
{
    SYSTEMTIME d = InitSystemTime();
    int at = 0;
    for (int pos = 0; pos < mask.GetLength();) {
        const TCHAR ch = mask[pos];
        if (!IsFieldLetter(ch)) {
            // Fields are cut by the mask's widths, so unpadded text stops here: in "1/2/2024" read
            // by "dd/MM/yyyy", the day takes "1/" and the next character is '2', not '/'.
            if (at >= text.GetLength() || text[at] != ch)
                return d; // a separator that does not match: the fields read so far
            ++at;
            ++pos;
            continue;
        }
        const int run = RunLength(mask, pos);
        pos += run;
        const CString piece = text.Mid(at, run);
        at += piece.GetLength();
        int value = tv::core::Atoi(piece);
        // Two-digit years fall in 1960 to 2059: "59" gives 2059 and "60" gives 1960. The digit
        // test keeps a blank year at 0, so a blank date reads back as the empty date, whereas "00"
        // means 2000.
        if (ch == u'y' && value <= 99 && HasDigit(piece))
            value += value < 60 ? 2000 : 1900;
        const WORD w = static_cast<WORD>(value);
        switch (ch) {
        case u'd': d.wDay = w; break;
        case u'M': d.wMonth = w; break;
        case u'y': d.wYear = w; break;
        case u'H': d.wHour = w; break;
        case u'm': d.wMinute = w; break;
        default: d.wSecond = w; break;
        }
    }
    if (d.wYear || d.wMonth || d.wDay)
        DayOfWeek(d); // the empty date has no day of week
    return d;
}

CString CGRDate::DTOC(const SYSTEMTIME& date, int withTime) const
{
    CString text = Transform(date, GetDateMask());
    if (withTime)
        text += CString(" ") + Transform(date, GetTimeMask());
    return text;
}

// ---- Hours and Internet time ------------------------------------------------------------------------------

BOOL CGRDate::IsEmptyHour(const CString& text, int fixedWidth)
{
    CString s(text);
    s.Trim();
    if (fixedWidth)
        return s.GetLength() != 5;
    // A blank field "  :  " trims to ":", hence the limit of one character.
    return s.GetLength() <= 1;
}

BOOL CGRDate::IsValidHour(const CString& text, int allowEmpty, int fixedWidth)
{
    if (allowEmpty && IsEmptyHour(text, fixedWidth))
        return TRUE;
    if (text.GetLength() != 5)
        return FALSE;
    for (int i : {0, 1, 3, 4}) {
        const TCHAR ch = text[i];
        if (ch != u' ' && (ch < u'0' || ch > u'9'))
            return FALSE; // letters are no hour, whatever they compare as
    }
    const double hours = CStringEx::UnTransform(text.Left(2), CString("99"), 0, 0);
    const double minutes = CStringEx::UnTransform(text.Mid(3, 2), CString("99"), 0, 0);
    if (hours < 0 || hours > 24 || minutes < 0 || minutes > 59)
        return FALSE;
    // The range test above lets 24 go with any minutes; this comparison turns down "24:01" and
    // later. It also turns down " 9:30", because a blank sorts before '0'.
    return text.CompareNoCase(CString("00:00")) >= 0 && text.CompareNoCase(CString("24:00")) <= 0;
}

CString CGRDate::Cnv2InternetTime(const SYSTEMTIME& time)
{
    // Local time plus the westward offset is UTC, and 60 minutes more gives UTC+1, the zone of
    // Internet time. At UTC+2, 12:00 becomes 720 - 120 + 60 = 660 minutes, about 458.3 beats.
    long minutes = time.wHour * 60L + time.wMinute + StandardOffsetWestMinutes() + 60;
    minutes %= 1440;
    // The remainder keeps the sign of a negative number: 00:30 at UTC+2 gives -30, which becomes
    // 1410, a time on the day before.
    if (minutes < 0)
        minutes += 1440;
    const double beats = CTVMath::Round(minutes * 0.6944, 0, 0);
    return CString(tv::Format("@%03d", static_cast<int>(beats)));
}

CString CGRDate::Cnv2InternetTime(const CString& text)
{
    SYSTEMTIME t = InitSystemTime();
    // An empty field is not accepted as valid here, so it leaves t at zero and is converted as
    // midnight.
    if (IsValidHour(text, FALSE, FALSE)) {
        t.wHour = static_cast<WORD>(tv::core::Atoi(text.Left(2)));
        t.wMinute = static_cast<WORD>(tv::core::Atoi(text.Mid(3, 2)));
    }
    return Cnv2InternetTime(t);
}

int CGRDate::Compare(const CString& a, const CString& b)
{
    const int c = a.CompareNoCase(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CGRDate::Compare(const SYSTEMTIME& a, const SYSTEMTIME& b) const
{
    // Both texts come from the same object and so have the same form, which the comparison needs:
    // "20240229" sorts before "20240301".
    return Compare(DateToAnsi(a, FALSE, FALSE), DateToAnsi(b, FALSE, FALSE));
}
