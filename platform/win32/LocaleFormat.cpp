// GetDateFormat, GetTimeFormat and GetNumberFormat on the locale profile in force.
#include "platform/win32/Clock.h"
#include "platform/win32/Locale.h"

#include <QtCore/QDate>

#include <algorithm>

namespace tv {
namespace {

// QDate applies month lengths and leap years, so 31 April is refused. The structure's own weekday
// is not consulted.
bool validDate(const SYSTEMTIME& st)
{
    return st.wYear >= 1 && QDate(st.wYear, st.wMonth, st.wDay).isValid();
}

bool validTime(const SYSTEMTIME& st)
{
    return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

// The length of the run of `c` starting at `i`.
qsizetype runLength(const QString& s, qsizetype i)
{
    // The result is at least 1, which keeps the scanning loops moving forward. `i` must be a valid
    // index.
    qsizetype n = 1;
    while (i + n < s.size() && s[i + n] == s[i])
        ++n;
    return n;
}

// Copies a quoted run ('text', with '' for a quote) starting at the opening quote; returns the
// index after it.
qsizetype copyQuoted(const QString& s, qsizetype i, QString& out)
{
    for (++i; i < s.size(); ++i) {
        if (s[i] != u'\'') {
            out += s[i];
            continue;
        }
        // A doubled quote is one literal quote and the run goes on: 'o''clock' gives o'clock.
        if (i + 1 < s.size() && s[i + 1] == u'\'') {
            out += u'\'';
            ++i;
            continue;
        }
        return i + 1;
    }
    // With no closing quote, the rest of the picture is taken as literal text and the scan ends.
    return i;
}

// Pads but does not cut: 7 gives "07" and 12 stays "12".
QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// A picture that shows a day number takes the genitive month name.
bool hasDayNumber(const QString& picture)
{
    for (qsizetype i = 0; i < picture.size();) {
        // Quoted text is skipped so that a "d" inside it does not count as a day number.
        if (picture[i] == u'\'') {
            QString skipped;
            i = copyQuoted(picture, i, skipped);
            continue;
        }
        const qsizetype n = runLength(picture, i);
        // Only "d" and "dd" are numbers; "ddd" and longer are weekday names. "dddd, d MMMM"
        // therefore takes the genitive, while "dddd MMMM" does not.
        if (picture[i] == u'd' && n <= 2)
            return true;
        i += n;
    }
    return false;
}

} // namespace

QString FormatDatePicture(const SYSTEMTIME& st, const QString& picture, const LocaleProfile& p)
{
    if (!validDate(st))
        return QString();
    // QDate numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, the first entry of
    // the profile's day lists.
    const int dow = QDate(st.wYear, st.wMonth, st.wDay).dayOfWeek() % 7;
    // Decided from the whole picture beforehand, since the day number may stand after the month.
    const bool genitive = hasDayNumber(picture);
    QString out;
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture[i];
        if (c == u'\'') {
            i = copyQuoted(picture, i, out);
            continue;
        }
        const qsizetype n = runLength(picture, i);
        if (c == u'd') {
            if (n == 1)
                out += QString::number(st.wDay);
            else if (n == 2)
                out += twoDigits(st.wDay);
            else
                out += (n == 3 ? p.abbrevDayNames : p.dayNames).value(dow);
        } else if (c == u'M') {
            // The lists start at index 0, hence the month minus 1. Runs of four or more take the
            // full name.
            if (n == 1)
                out += QString::number(st.wMonth);
            else if (n == 2)
                out += twoDigits(st.wMonth);
            else if (n == 3)
                out += p.abbrevMonthNames.value(st.wMonth - 1);
            else
                out += (genitive ? p.genitiveMonthNames : p.monthNames).value(st.wMonth - 1);
        } else if (c == u'y') {
            // For 2005, "y" gives "5", "yy" gives "05", and three or more give "2005".
            if (n == 1)
                out += QString::number(st.wYear % 100);
            else if (n == 2)
                out += twoDigits(st.wYear % 100);
            else
                out += QString::number(st.wYear);
        } else if (c == u'g') {
            // The era: the Gregorian calendar's only one, not shown by the profiles we carry.
        } else {
            // Other characters are copied as they stand, including the whole run of repeats.
            out += QString(n, c);
        }
        i += n;
    }
    return out;
}

QString FormatTimePicture(const SYSTEMTIME& st, const QString& picture, DWORD flags, const LocaleProfile& p)
{
    if (!validTime(st))
        return QString();
    const bool force24 = flags & TIME_FORCE24HOURFORMAT;
    const bool noMinutes = flags & TIME_NOMINUTESORSECONDS;
    // Dropping the minutes drops the seconds as well.
    const bool noSeconds = noMinutes || (flags & TIME_NOSECONDS);
    const bool noMarker = flags & TIME_NOTIMEMARKER;
    QString out;
    // Length of the output just after the last field written. Whatever lies beyond it is separator
    // or quoted text that goes if the next field is dropped. With "h:mm:ss tt" at 14:05 and
    // TIME_NOSECONDS, the output "2:05:" is cut back to "2:05", and the marker then follows with
    // its own space.
    qsizetype lastFieldEnd = 0;
    bool dropped = false;
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture[i];
        if (c == u'\'') {
            i = copyQuoted(picture, i, out);
            continue;
        }
        const qsizetype n = runLength(picture, i);
        const bool field = c == u'h' || c == u'H' || c == u'm' || c == u's' || c == u't';
        if (!field) {
            out += QString(n, c);
            i += n;
            continue;
        }
        // A 24-hour time needs no AM/PM marker, so forcing it drops "t" fields too.
        const bool drop = (c == u'm' && noMinutes) || (c == u's' && noSeconds) || (c == u't' && (noMarker || force24));
        if (drop) {
            // A dropped field takes the separator text before it along.
            out.truncate(lastFieldEnd);
            dropped = true;
            i += n;
            continue;
        }
        int value = 0;
        // On the 12-hour clock, hours 0 and 12 both show as 12, and 14 shows as 2. With the
        // 24-hour flag, "h" behaves like "H".
        if (c == u'h' && !force24)
            value = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
        else if (c == u'h' || c == u'H')
            value = st.wHour;
        else if (c == u'm')
            value = st.wMinute;
        else if (c == u's')
            value = st.wSecond;
        if (c == u't') {
            const QString marker = st.wHour < 12 ? p.amDesignator : p.pmDesignator;
            // A single "t" takes only the first character of the designator, "P" for "PM".
            out += n == 1 ? marker.left(1) : marker;
        } else {
            out += n == 1 ? QString::number(value) : twoDigits(value);
        }
        lastFieldEnd = out.size();
        i += n;
    }
    // A dropped field at the start leaves the separator after it, as "tt h:mm" without its marker
    // would begin with a space. Pictures that lost no field keep their outer spaces.
    return dropped ? out.trimmed() : out;
}

// Works on digit strings throughout, so long numbers lose no precision to floating point. The
// steps are parse, round, split, group, then add the sign; the order matters because rounding can
// add an integer digit that grouping must see.
QString FormatNumber(const QString& number, const LocaleProfile& p, const NUMBERFMTW* format)
{
    const QString text = number.trimmed();
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative)
        ++i;
    QString intDigits, fracDigits;
    // QChar::isDigit also accepts digits of other scripts; the 0x80 limit leaves 0 to 9.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80)
        intDigits += text[i++];
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80)
            fracDigits += text[i++];
    }
    // Leftover text such as in "1,234" or "1e3" makes the number malformed, as does having no
    // digit at all. "5." and ".5" are both accepted.
    if (i != text.size() || (intDigits.isEmpty() && fracDigits.isEmpty()))
        return QString();

    const int digits = format ? static_cast<int>(format->NumDigits) : p.decimalDigits;
    const bool leadingZero = format ? format->LeadingZero != 0 : p.leadingZero != 0;
    const QString decimalSep = format && format->lpDecimalSep ? QString::fromUtf16(format->lpDecimalSep) : p.decimalSeparator;
    const QString thousandSep =
        format && format->lpThousandSep ? QString::fromUtf16(format->lpThousandSep) : p.thousandSeparator;
    const int negativeOrder = format ? static_cast<int>(format->NegativeOrder) : p.negativeOrder;
    // Groups of `group` digits; Grouping 32 is 3;2 (three, then twos).
    int group = p.grouping.startsWith(u'0') ? 0 : 3;
    // Zero means each further group has the first group's size.
    int repeatGroup = 0;
    if (format) {
        group = format->Grouping == 32 ? 3 : static_cast<int>(format->Grouping);
        repeatGroup = format->Grouping == 32 ? 2 : 0;
    }

    // Round half up on the digit string.
    QString all = intDigits + fracDigits.leftJustified(digits, u'0', false);
    // The fraction was padded to at least `digits` places, so this many characters exist. "1.5"
    // with two decimals is "150" here, with the point implied before the last two.
    const qsizetype keep = intDigits.size() + digits;
    // The first discarded digit alone decides the rounding, and the sign has no part in it: -2.5
    // with no decimals becomes -3.
    const bool up = fracDigits.size() > digits && fracDigits[digits] >= u'5';
    all.truncate(keep);
    if (up) {
        // Carries through trailing nines. "9.99" to one decimal keeps "99", which turns to "00"
        // and gains a leading 1: "100", read as 10.0.
        qsizetype k = all.size();
        while (k > 0 && all[k - 1] == u'9')
            all[--k] = u'0';
        if (k == 0)
            all.prepend(u'1');
        else
            all[k - 1] = QChar(all[k - 1].unicode() + 1);
    }
    // Split from the right, because a carry may have lengthened the integer part.
    QString intPart = all.left(all.size() - digits);
    const QString fracPart = all.right(digits);
    while (intPart.size() > 1 && intPart[0] == u'0')
        intPart.remove(0, 1);
    if (intPart == u"0" && !leadingZero && digits > 0)
        intPart.clear();
    // ".5" has no integer digits, so the zero is supplied here. With no decimals it is needed
    // whatever the leading-zero setting, or the text would be empty.
    if (intPart.isEmpty() && (leadingZero || digits == 0))
        intPart = QStringLiteral("0");

    QString grouped;
    if (group > 0) {
        qsizetype end = intPart.size();
        int size = group;
        // Builds from the right. "1234567" in threes gives 1.234.567 with the Greek separator;
        // with 3;2 the size falls to 2 after the first group, giving 12.34.567. The strict
        // comparison avoids a separator before the first digit.
        while (end > size) {
            grouped.prepend(thousandSep + intPart.mid(end - size, size));
            end -= size;
            if (repeatGroup)
                size = repeatGroup;
        }
        grouped.prepend(intPart.left(end));
    } else {
        grouped = intPart;
    }
    QString body = digits > 0 ? grouped + decimalSep + fracPart : grouped;
    // Tested after rounding, so -0.001 to two decimals is written as zero without a sign.
    const bool isZero = std::all_of(all.begin(), all.end(), [](QChar c) { return c == u'0'; });
    if (!negative || isZero)
        return body;
    switch (negativeOrder) {
    case 0: return u'(' + body + u')';
    case 2: return QStringLiteral("- ") + body;
    case 3: return body + u'-';
    case 4: return body + QStringLiteral(" -");
    // Order 1, and values not listed above, put the minus directly before the number.
    default: return u'-' + body;
    }
}

} // namespace tv

namespace {
SYSTEMTIME nowOr(const SYSTEMTIME* st)
{
    if (st)
        return *st;
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now;
}
} // namespace

int GetDateFormat(LCID, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR buffer, int size)
{
    const tv::LocaleProfile& p = tv::UserLocale();
    // The flags matter only when no picture is given; without DATE_LONGDATE the short date is
    // used.
    const QString picture = format ? QString::fromUtf16(format) : ((flags & DATE_LONGDATE) ? p.longDate : p.shortDate);
    const SYSTEMTIME st = nowOr(date);
    if (st.wYear < 1601 || st.wYear > 30827) // Windows' range for GetDateFormat
        return 0;
    const QString text = tv::FormatDatePicture(st, picture, p);
    // An empty picture is allowed to give empty text; CopyOut then returns 1 for the terminator.
    if (text.isEmpty() && !picture.isEmpty())
        return 0;
    return tv::CopyOut(text, buffer, size);
}

int GetTimeFormat(LCID, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size)
{
    const tv::LocaleProfile& p = tv::UserLocale();
    const QString picture = format ? QString::fromUtf16(format) : p.timeFormat;
    const SYSTEMTIME st = nowOr(time);
    // Checked here because empty text is not proof of a bad time: the picture "tt" with
    // TIME_NOTIMEMARKER is empty for a valid one and still succeeds.
    if (st.wHour >= 24 || st.wMinute >= 60 || st.wSecond >= 60 || st.wMilliseconds >= 1000)
        return 0;
    return tv::CopyOut(tv::FormatTimePicture(st, picture, flags, p), buffer, size);
}

int GetNumberFormat(LCID, DWORD, LPCWSTR value, const NUMBERFMTW* format, LPWSTR buffer, int size)
{
    if (!value)
        return 0;
    const QString text = tv::FormatNumber(QString::fromUtf16(value), tv::UserLocale(), format);
    // A well-formed number yields at least one digit, so empty text means the input was malformed.
    if (text.isEmpty())
        return 0;
    return tv::CopyOut(text, buffer, size);
}
