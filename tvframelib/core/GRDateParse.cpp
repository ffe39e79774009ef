// CGRDate: reading typed and stored dates back, and validating them.
#include "tvframelib/core/GRDate.h"

#include "platform/mfc/Collections.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Locale.h"
#include "platform/mfc/OleDateTime.h"
#include "tvframelib/core/CoreText.h"

#include <vector>

namespace {

// The runs of digits of a text, each ended by any other character; a last run only when it
// is not empty.
std::vector<CString> DigitRuns(const CString& text)
{
    std::vector<CString> runs;
    CString run;
    for (int i = 0; i < text.GetLength(); ++i) {
        const TCHAR ch = text[i];
        if (ch >= u'0' && ch <= u'9') {
            run += ch;
            continue;
        }
        // Two separators in a row push an empty run, so positions are kept: '1//2' gives '1', an
        // empty text and '2'.
        runs.push_back(run);
        run.Empty();
    }
    if (!run.IsEmpty())
        runs.push_back(run);
    return runs;
}

// LOCALE_IDATE is 0 for month-day-year, 1 for day-month-year and 2 for year-month-day; -1 here
// means that it could not be read.
int LocaleDateOrder()
{
    char16_t buffer[8] = {};
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_IDATE, buffer, 8) <= 0)
        return -1;
    bool ok = false;
    const int order = QString::fromUtf16(buffer).toInt(&ok);
    return ok ? order : -1;
}

// The date and time the OLE date parser reads from `text` in the user's locale.
bool OleParse(const CString& text, SYSTEMTIME& out)
{
    COleDateTime parsed;
    if (!parsed.ParseDateTime(text, 0, LOCALE_USER_DEFAULT))
        return false;
    return parsed.GetAsSystemTime(out) != FALSE;
}

bool IsDateLetter(TCHAR ch)
{
    return ch == u'd' || ch == u'M' || ch == u'y';
}

} // namespace

SYSTEMTIME CGRDate::GetCurDateTime(int withTime) const
{
    SYSTEMTIME now = InitSystemTime();
    GetLocalTime(&now);
    now.wMilliseconds = 0;
    if (withTime)
        return now;
    // The date is rebuilt from its stored text form, which also works out the weekday anew.
    return AnsiToSysTime(DateToAnsi(now, FALSE, FALSE));
}

SYSTEMTIME CGRDate::AnsiToSysTime(const CString& text) const
{
    if (text.IsEmpty())
        return InitSystemTime();
    CString s(text);
    // With the dashes gone, '2024-05-12' and '20240512' are read by the same fixed positions.
    s.Remove(u'-');
    SYSTEMTIME d = InitSystemTime();
    if (s.GetLength() > 7) {
        d.wYear = static_cast<WORD>(tv::core::Atoi(s.Left(4)));
        d.wMonth = static_cast<WORD>(tv::core::Atoi(s.Mid(4, 2)));
        d.wDay = static_cast<WORD>(tv::core::Atoi(s.Mid(6, 2)));
    }
    // The time needs all six digits directly after the date, as in '20240512103000'. A shorter
    // tail is ignored.
    if (s.GetLength() > 13) {
        d.wHour = static_cast<WORD>(tv::core::Atoi(s.Mid(8, 2)));
        d.wMinute = static_cast<WORD>(tv::core::Atoi(s.Mid(10, 2)));
        d.wSecond = static_cast<WORD>(tv::core::Atoi(s.Mid(12, 2)));
    }
    DayOfWeek(d);
    // The display text shows the year with two digits, so it alone cannot tell 29 February
    // 2100 from 29 February 2000: the date itself must exist too.
    const bool exists = d.wMonth >= 1 && d.wMonth <= 12 && d.wDay >= 1 && d.wDay <= DaysOfMonth(d.wYear, d.wMonth);
    if (!exists || !IsValidDate(DTOC(d, FALSE), FALSE))
        return InitSystemTime();
    return d;
}

SYSTEMTIME CGRDate::CTOD(const CString& text)
{
    SYSTEMTIME d = InitSystemTime();
    if (!OleParse(text, d))
        return InitSystemTime();
    d.wMilliseconds = 0;
    DayOfWeek(d);
    return d;
}

void CGRDate::GetDayMonthYear(const CString& text, WORD& day, WORD& month, WORD& year)
{
    // Cleared before parsing, so that three zeros tell the caller that the text was not a date.
    day = month = year = 0;
    SYSTEMTIME d = InitSystemTime();
    if (!OleParse(text, d))
        return;
    day = d.wDay;
    month = d.wMonth;
    year = d.wYear;
}

void CGRDate::Date2Lst(const CString& text, CStringList& list)
{
    // Runs are appended behind whatever the list already holds, empty runs included.
    for (const CString& run : DigitRuns(text))
        list.AddTail(run);
}

BOOL CGRDate::ParseDate(const CString& text)
{
    SYSTEMTIME parsed = InitSystemTime();
    // The OLE parser is a first filter. The digits are then read again in the locale's order,
    // because the parser's success does not show which number it took as the day.
    if (!OleParse(text, parsed))
        return FALSE;
    const int order = LocaleDateOrder();
    if (order < 0 || order > 2)
        return FALSE;
    const std::vector<CString> runs = DigitRuns(text);
    if (runs.size() <= 2)
        return FALSE;
    const CString& first = runs.front();
    const CString& second = runs[1];
    const CString& last = runs.back();
    // With order 0, '05/12/2024' gives month 5 and day 12; with order 1 it gives day 5 and month
    // 12. The year is the last run in both, so the text must not carry a clock time after the
    // date.
    const CString& dayRun = order == 0 ? second : (order == 1 ? first : last);
    const CString& monthRun = order == 2 ? second : (order == 0 ? first : second);
    const CString& yearRun = order == 2 ? first : last;
    if (yearRun.GetLength() < 2)
        return FALSE;
    const int day = tv::core::Atoi(dayRun);
    const int month = tv::core::Atoi(monthRun);
    const int year = tv::core::Atoi(yearRun);
    if (month < 1 || month > 12 || year < 0 || year > 9998)
        return FALSE;
    // The year is used as typed, without adding a century, so '29/02/24' is checked against year
    // 24, which is a leap year too.
    return day >= 1 && day <= DaysOfMonth(year, month);
}

COleDateTime CGRDate::GetDate(const CString& text) const
{
    const QDateTime now = tv::LocalNow();
    // Today's date is the starting value for any part left blank. With a mask of dd/MM/yyyy, a
    // text with 05 as day and spaces elsewhere gives the 5th of the current month.
    int day = now.date().day(), month = now.date().month(), year = now.date().year();
    const CString mask = GetDateMask();
    int at = 0;
    for (int pos = 0; pos < mask.GetLength();) {
        const TCHAR ch = mask[pos];
        if (!IsDateLetter(ch)) {
            // The mask's separators must stand in the text at the same places, even around blank
            // parts; a text that ends too early is invalid as well.
            if (at >= text.GetLength() || text[at] != ch) {
                COleDateTime invalid;
                invalid.SetStatus(COleDateTime::invalid);
                return invalid;
            }
            ++at;
            ++pos;
            continue;
        }
        int run = 0;
        while (pos + run < mask.GetLength() && mask[pos + run] == ch)
            ++run;
        pos += run;
        CString field = text.Mid(at, run);
        at += field.GetLength();
        field.Remove(u' ');
        if (field.IsEmpty())
            continue; // not supplied: today's value stays
        int value = tv::core::Atoi(field);
        // Two-digit years are split at 60: 24 becomes 2024 and 75 becomes 1975. Values from 100 up
        // are taken as typed.
        if (ch == u'd')
            day = value;
        else if (ch == u'M')
            month = value;
        else
            year = value < 100 ? value + (value < 60 ? 2000 : 1900) : value;
    }
    // Ranges are not checked in the loop. The COleDateTime constructor marks a day such as 31
    // April as invalid, and IsValid relies on that status.
    return COleDateTime(year, month, day, now.time().hour(), now.time().minute(), now.time().second());
}

BOOL CGRDate::IsValid(const CString& text, int allowEmpty) const
{
    // Checks the text against the input mask, whereas IsValidDate reads it by the user's locale.
    if (GetDate(text).GetStatus() == COleDateTime::valid)
        return TRUE;
    return allowEmpty && IsEmpty(text);
}

BOOL CGRDate::IsValidDate(const CString& text, int allowEmpty)
{
    if (ParseDate(text))
        return TRUE;
    return allowEmpty && (text.IsEmpty() || IsEmpty(text));
}

BOOL CGRDate::IsValidDate(const SYSTEMTIME& date, int allowEmpty) const
{
    // The display text is what gets judged, so a caller that must be sure of the full year has to
    // check the fields too, as AnsiToSysTime does.
    return IsValidDate(DTOC(date, FALSE), allowEmpty);
}
