// OLE date texts: strftime-style formatting in the "C" locale and the OLE date parser.
#include "platform/win32/OleDateTime.h"

#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"

#include <QtCore/QDate>

#include <array>
#include <optional>
#include <vector>

namespace {

// Formats dates by strftime codes and parses free-form date texts into DATEs. FormatStrftime
// checks the date, derives weekday and day of the year, then hands each code to formatCode.
// ParseOleDate runs in stages: tokenize turns text into numbers, colons and recognised words,
// split separates time from date numbers, applyAmPm settles the hour, and assembleDate tries the
// possible date orders. SystemTimeToVariantTime then builds the value. The English names below
// serve both halves, since the parser accepts them beside the profile's own.
const std::array<const char*, 7> kDays = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};

QString number(int value, int width, bool noPad)
{
    if (noPad)
        return QString::number(value);
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Week of the year with weeks starting on `firstDay` (0 Sunday, 1 Monday), as %U / %W count.
int weekOfYear(const SYSTEMTIME& st, int yday, int firstDay)
{
    const int wday = st.wDayOfWeek;
    // Days before the year's first firstDay fall in week 0. If 1 January is a Wednesday, it gives
    // (0 + 7 - 3) / 7 = 0 for Sunday weeks, and Sunday 5 January (yday 4) gives (4 + 7 - 0) / 7 =
    // 1. The inner + 7 keeps the remainder from going negative for a Sunday in Monday weeks.
    return (yday + 7 - ((wday - firstDay + 7) % 7)) / 7;
}

// One strftime code; false for a code the runtime rejects.
bool formatCode(QChar code, bool alt, const SYSTEMTIME& st, int yday, QString& out)
{
    // Midnight and noon both read 12 on the 12-hour clock, and 13 becomes 1.
    const int hour12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
    switch (code.unicode()) {
    case u'a': out += QString::fromLatin1(kDays[st.wDayOfWeek]).left(3); return true;
    case u'A': out += QString::fromLatin1(kDays[st.wDayOfWeek]); return true;
    case u'b': out += QString::fromLatin1(kMonths[st.wMonth - 1]).left(3); return true;
    case u'B': out += QString::fromLatin1(kMonths[st.wMonth - 1]); return true;
    case u'c':
        // The '#' flag reaches only the date half; the time half keeps its leading zeros.
        if (alt) {
            formatCode(u'x', true, st, yday, out);
            out += u' ';
            return formatCode(u'X', false, st, yday, out);
        }
        formatCode(u'x', false, st, yday, out);
        out += u' ';
        return formatCode(u'X', false, st, yday, out);
    case u'd': out += number(st.wDay, 2, alt); return true;
    case u'H': out += number(st.wHour, 2, alt); return true;
    case u'I': out += number(hour12, 2, alt); return true;
    case u'j': out += number(yday + 1, 3, alt); return true;
    case u'm': out += number(st.wMonth, 2, alt); return true;
    case u'M': out += number(st.wMinute, 2, alt); return true;
    case u'p': out += st.wHour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); return true;
    case u'S': out += number(st.wSecond, 2, alt); return true;
    case u'U': out += number(weekOfYear(st, yday, 0), 2, alt); return true;
    case u'w': out += QString::number(st.wDayOfWeek); return true;
    case u'W': out += number(weekOfYear(st, yday, 1), 2, alt); return true;
    case u'x':
        if (alt) {
            out += QStringLiteral("%1, %2 %3, %4")
                       .arg(QString::fromLatin1(kDays[st.wDayOfWeek]), QString::fromLatin1(kMonths[st.wMonth - 1]),
                            number(st.wDay, 2, true), QString::number(st.wYear));
            return true;
        }
        out += number(st.wMonth, 2, false) + u'/' + number(st.wDay, 2, false) + u'/' + number(st.wYear % 100, 2, false);
        return true;
    case u'X': out += number(st.wHour, 2, false) + u':' + number(st.wMinute, 2, false) + u':' + number(st.wSecond, 2, false); return true;
    case u'y': out += number(st.wYear % 100, 2, alt); return true;
    case u'Y': out += number(st.wYear, 4, true); return true;
    case u'z':
    case u'Z': out += QDateTime::currentDateTime().timeZoneAbbreviation(); return true;
    case u'%': out += u'%'; return true;
    default: return false;
    }
}

} // namespace

bool tv::FormatStrftime(const SYSTEMTIME& st, const QString& f, QString& out)
{
    // This check must come before any formatting, because formatCode indexes kMonths with wMonth -
    // 1 unchecked.
    const QDate date(st.wYear, st.wMonth, st.wDay);
    if (!date.isValid() || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59)
        return false;
    SYSTEMTIME t = st;
    // The weekday is worked out from the date in a copy, so a stale or unset wDayOfWeek from the
    // caller has no effect and the index into kDays stays within 0..6.
    t.wDayOfWeek = static_cast<WORD>(date.dayOfWeek() % 7);
    const int yday = date.dayOfYear() - 1;
    out.clear();
    for (qsizetype i = 0; i < f.size(); ++i) {
        if (f[i] != u'%') {
            out += f[i];
            continue;
        }
        // A '%' or "%#" that ends the format has no code to apply and fails the whole call.
        if (++i >= f.size())
            return false;
        bool alt = false;
        if (f[i] == u'#') {
            alt = true;
            if (++i >= f.size())
                return false;
        }
        if (!formatCode(f[i], alt, t, yday, out))
            return false;
    }
    return true;
}

// The OLE date parser.
namespace tv {
namespace {

struct Token {
    enum Kind { Number, Colon, Month, AmPm, Skip } kind;
    int value = 0;  // number, month 1..12, or 1 for PM / 0 for AM
    int digits = 0; // digits of a number
};

// Upper case without accents, for matching names.
QString folded(const QString& s)
{
    // Decomposition splits an accented letter into its base letter and a combining mark, and the
    // loop drops the mark, so "février" and "FEVRIER" compare equal.
    QString d = ToUpper(s).normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

std::optional<Token> wordToken(const QString& word, const LocaleProfile& p)
{
    const QString w = folded(word);
    // Months are tried before designators and day names, so a word that fits several kinds is
    // taken as a month. Empty profile names are skipped.
    for (int m = 0; m < 12; ++m) {
        const QString names[] = {p.monthNames.value(m), p.genitiveMonthNames.value(m), p.abbrevMonthNames.value(m),
                                 QString::fromLatin1(kMonths[static_cast<size_t>(m)]),
                                 QString::fromLatin1(kMonths[static_cast<size_t>(m)]).left(3)};
        for (const QString& n : names)
            if (!n.isEmpty() && folded(n) == w)
                return Token{Token::Month, m + 1, 0};
    }
    for (const QString& am : {p.amDesignator, QStringLiteral("AM")})
        if (!am.isEmpty() && folded(am) == w)
            return Token{Token::AmPm, 0, 0};
    for (const QString& pm : {p.pmDesignator, QStringLiteral("PM")})
        if (!pm.isEmpty() && folded(pm) == w)
            return Token{Token::AmPm, 1, 0};
    // Weekday names are accepted but carry no information: tokenize drops them, and they are not
    // compared with the date.
    for (int d = 0; d < 7; ++d) {
        const QString names[] = {p.dayNames.value(d), p.abbrevDayNames.value(d), QString::fromLatin1(kDays[static_cast<size_t>(d)]),
                                 QString::fromLatin1(kDays[static_cast<size_t>(d)]).left(3)};
        for (const QString& n : names)
            if (!n.isEmpty() && folded(n) == w)
                return Token{Token::Skip, 0, 0};
    }
    return std::nullopt;
}

bool isDateSeparator(QChar c, const LocaleProfile& p)
{
    return c.isSpace() || c == u'/' || c == u'-' || c == u'.' || c == u',' || p.dateSeparator.contains(c);
}

bool isTimeSeparator(QChar c, const LocaleProfile& p)
{
    // A profile time separator that also separates dates does not count here, so with '.' in both
    // roles "10.30" is read as two date numbers. A colon always belongs to a time.
    return c == u':' || (!p.timeSeparator.isEmpty() && p.timeSeparator.contains(c) && !isDateSeparator(c, p));
}

bool tokenize(const QString& text, const LocaleProfile& p, std::vector<Token>& tokens)
{
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            Token t{Token::Number, 0, 0};
            while (i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9') {
                // The value stops growing once it reaches 1000000, which keeps a long run of
                // digits from overflowing int yet leaves it far above any valid year, day or hour.
                // The digit count goes on, as assembleDate uses it to recognise years.
                if (t.value < 1000000)
                    t.value = t.value * 10 + (text[i].unicode() - u'0');
                ++t.digits;
                ++i;
            }
            tokens.push_back(t);
        } else if (isTimeSeparator(c, p)) {
            tokens.push_back(Token{Token::Colon, 0, 0});
            ++i;
        } else if (isDateSeparator(c, p)) {
            // Date separators leave no token, so "3/4", "3-4" and "3 4" look the same to the later
            // stages.
            ++i;
        } else if (c.isLetter()) {
            const qsizetype start = i;
            while (i < text.size() && text[i].isLetter())
                ++i;
            const auto t = wordToken(text.mid(start, i - start), p);
            // One unknown word makes the whole text invalid.
            if (!t)
                return false;
            if (t->kind != Token::Skip)
                tokens.push_back(*t);
        } else {
            return false;
        }
    }
    return true;
}

struct Parsed {
    std::vector<Token> dateNumbers;
    int month = 0; // from a month name
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0;
    // -1 means no designator, 0 AM and 1 PM. Until applyAmPm runs, the hour is the number as
    // written.
    int ampm = -1;
};

// Splits the tokens into the time (numbers joined by colons, or an hour before AM/PM) and the
// date numbers. False for a malformed text.
bool split(const std::vector<Token>& tokens, Parsed& out)
{
    auto isNumber = [&tokens](size_t i) { return i < tokens.size() && tokens[i].kind == Token::Number; };
    auto isColon = [&tokens](size_t i) { return i < tokens.size() && tokens[i].kind == Token::Colon; };
    std::vector<bool> inTime(tokens.size(), false);
    // The first pass claims the time, so that the second sees only what is left. A second time, or
    // a colon without a number after it, is malformed.
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!isNumber(i) || !isColon(i + 1))
            continue;
        if (out.hasTime || !isNumber(i + 2))
            return false;
        out.hasTime = true;
        out.hour = tokens[i].value;
        out.minute = tokens[i + 2].value;
        inTime[i] = inTime[i + 1] = inTime[i + 2] = true;
        const bool withSeconds = isColon(i + 3);
        if (withSeconds) {
            if (!isNumber(i + 4))
                return false;
            out.second = tokens[i + 4].value;
            inTime[i + 3] = inTime[i + 4] = true;
        }
        // Together with the loop's own increment this steps past the tokens just claimed: three
        // for h:mm, five for h:mm:ss.
        i += withSeconds ? 4 : 2;
    }
    bool lastWasDateNumber = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (inTime[i]) {
            lastWasDateNumber = false;
            continue;
        }
        const Token& t = tokens[i];
        switch (t.kind) {
        // A colon still unclaimed belongs to no time, such as the third one in "1:2:3:4".
        case Token::Colon: return false;
        case Token::Month:
            if (out.month)
                return false;
            out.month = t.value;
            break;
        case Token::AmPm:
            if (out.ampm >= 0)
                return false;
            out.ampm = t.value;
            // In "3/4/2024 10 PM" the 10 was already stored as a fourth date number, so it is
            // taken back out as the hour. The number must come directly before the designator; "PM
            // 10" fails.
            if (!out.hasTime) { // "10 PM": the number before it is the hour
                if (!lastWasDateNumber)
                    return false;
                out.hasTime = true;
                out.hour = out.dateNumbers.back().value;
                out.dateNumbers.pop_back();
            }
            break;
        case Token::Number: out.dateNumbers.push_back(t); break;
        case Token::Skip: break;
        }
        lastWasDateNumber = t.kind == Token::Number;
    }
    return true;
}

bool applyAmPm(Parsed& p)
{
    // Without a designator the hour is on the 24-hour clock.
    if (p.ampm < 0)
        return p.hour <= 23;
    if (p.hour > 12)
        return false;
    // 12 counts as 0 before PM adds its 12 hours, so 12 AM gives 0, 12 PM gives 12 and 10 PM gives
    // 22.
    if (p.hour == 12)
        p.hour = 0;
    if (p.ampm == 1)
        p.hour += 12;
    return true;
}

int fullYear(const Token& t)
{
    // The same split as in SystemTimeToVariantTime: 29 is 2029 and 30 is 1930. Results are never
    // below 100, so that function does not expand them again.
    if (t.value < 30)
        return 2000 + t.value;
    if (t.value < 100)
        return 1900 + t.value;
    return t.value;
}

struct Ymd {
    int year, month, day;
};

bool validDay(const Ymd& d)
{
    // The month is checked before QDate is asked for its length, and leap years are covered by
    // daysInMonth.
    return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.year >= 100 && d.year <= 9999
        && d.day <= QDate(d.year, d.month, 1).daysInMonth();
}

// Picks the date from the numbers and month name. Returns S_OK with `out` set, or an error.
HRESULT assembleDate(const Parsed& p, const LocaleProfile& profile, Ymd& out)
{
    const auto& n = p.dateNumbers;
    const int thisYear = LocalNow().date().year();
    // Possible readings in order of preference; the first one that is a real date wins.
    std::vector<Ymd> candidates;
    // Three or more digits mark a year even when the value is small, so "005" is a year (2005)
    // while "05" can be a day.
    auto isYear = [](const Token& t) { return t.digits >= 3 || t.value > 31; };
    // With a named month the numbers can only be day and year: "March 2024" is 1 March 2024,
    // "March 5" falls in the current year, and "5 March 2024" and "2024 March 5" agree. A month
    // name alone is no date.
    if (p.month) {
        if (n.size() == 1)
            candidates.push_back(isYear(n[0]) ? Ymd{fullYear(n[0]), p.month, 1} : Ymd{thisYear, p.month, n[0].value});
        else if (n.size() == 2)
            candidates.push_back(isYear(n[0]) ? Ymd{fullYear(n[0]), p.month, n[1].value}
                                              : Ymd{fullYear(n[1]), p.month, n[0].value});
        else
            return DISP_E_TYPEMISMATCH;
    } else if (n.size() == 2) {
        const Ymd dm{thisYear, n[1].value, n[0].value};
        const Ymd md{thisYear, n[0].value, n[1].value};
        if (profile.dateOrder == DateOrder::DayMonthYear) {
            candidates = {dm, md};
        } else {
            candidates = {md, dm};
        }
        // Tried last, when neither day-and-month reading exists: "5/2024" is 1 May 2024, and
        // "2/30" becomes 1 February 1930.
        candidates.push_back(Ymd{fullYear(n[1]), n[0].value, 1}); // month and year
    } else if (n.size() == 3) {
        const Ymd dmy{fullYear(n[2]), n[1].value, n[0].value};
        const Ymd mdy{fullYear(n[2]), n[0].value, n[1].value};
        const Ymd ymd{fullYear(n[0]), n[1].value, n[2].value};
        // A leading year outranks the locale's order, so "2024-3-4" is 4 March 2024 everywhere.
        if (isYear(n[0]))
            candidates.push_back(ymd);
        // The other orders follow as fallbacks: under month-day-year "13/2/2024" has no month 13,
        // so the day-first reading gives 13 February 2024.
        switch (profile.dateOrder) {
        case DateOrder::DayMonthYear: candidates.insert(candidates.end(), {dmy, mdy, ymd}); break;
        case DateOrder::MonthDayYear: candidates.insert(candidates.end(), {mdy, dmy, ymd}); break;
        case DateOrder::YearMonthDay: candidates.insert(candidates.end(), {ymd, mdy, dmy}); break;
        }
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    for (const Ymd& c : candidates) {
        // Reaching a reading with such a year ends the search at once, so "1/2/10000" reports an
        // overflow rather than a type mismatch.
        if (c.year > 9999)
            return DISP_E_OVERFLOW;
        if (validDay(c)) {
            out = c;
            return S_OK;
        }
    }
    return DISP_E_TYPEMISMATCH;
}

} // namespace

HRESULT ParseOleDate(const QString& text, DWORD flags, const LocaleProfile& profile, DATE& result)
{
    std::vector<Token> tokens;
    // The token list is also empty for a text of nothing but separators or weekday names.
    if (!tokenize(text.trimmed(), profile, tokens) || tokens.empty())
        return DISP_E_TYPEMISMATCH;
    Parsed p;
    if (!split(tokens, p))
        return DISP_E_TYPEMISMATCH;
    // applyAmPm changes the hour in place, so it has to run before the time is copied into the
    // SYSTEMTIME below.
    if (p.hasTime && (!applyAmPm(p) || p.minute > 59 || p.second > 59))
        return DISP_E_TYPEMISMATCH;
    if (!p.hasTime && p.ampm >= 0)
        return DISP_E_TYPEMISMATCH;
    const bool hasDate = !p.dateNumbers.empty() || p.month;
    if (!hasDate && !p.hasTime)
        return DISP_E_TYPEMISMATCH;
    // The default date is day 0, so a text with only a time yields a plain fraction: "06:00" gives
    // 0.25.
    Ymd date{1899, 12, 30};
    if (hasDate) {
        const HRESULT hr = assembleDate(p, profile, date);
        if (FAILED(hr))
            return hr;
    }
    // The flags act after parsing, so a bad date fails even when only the time is wanted, and a
    // bad time fails even when only the date is. With both flags set the value is 0.
    if (flags & VAR_TIMEVALUEONLY)
        date = Ymd{1899, 12, 30};
    if (flags & VAR_DATEVALUEONLY)
        p.hour = p.minute = p.second = 0;
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(date.year);
    st.wMonth = static_cast<WORD>(date.month);
    st.wDay = static_cast<WORD>(date.day);
    st.wHour = static_cast<WORD>(p.hour);
    st.wMinute = static_cast<WORD>(p.minute);
    st.wSecond = static_cast<WORD>(p.second);
    DATE value = 0;
    if (!SystemTimeToVariantTime(&st, &value))
        return DISP_E_TYPEMISMATCH;
    // The caller's result is written only on success; every error return leaves it as it was.
    result = value;
    return S_OK;
}

} // namespace tv
