/*
 * Turns typed text into date and time fields by the user's locale. OleDateParse has ReadTime cut a
 * time off the end of the text first, so that what is left is either empty or the date alone. That
 * rest is split into numbers, which the locale's order assigns to day, month and year, and the
 * result is checked against the calendar. The fields are gathered in locals and reach the caller
 * only when every check has passed.
 */
#include "tvframelib/core/OleDateParse.h"

#include "platform/win32/Clock.h"
#include "platform/win32/Locale.h"

#include <QtCore/QRegularExpression>

namespace tv::core {
namespace {

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12, as it indexes the table; the caller tests the month first.
int MonthDays(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Splits the text into its date part and its time part (the time begins at the first
// number followed by ':').
bool ReadTime(QString& rest, int& hour, int& minute, int& second)
{
    const LocaleProfile& loc = UserLocale();
    static const QRegularExpression timeRe(
        QStringLiteral("(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([^\\d\\s:]*)\\s*$"));
    const QRegularExpressionMatch m = timeRe.match(rest);
    hour = minute = second = 0;
    // A missing time is no failure: the text stays whole as the date, and the time is midnight.
    if (!m.hasMatch())
        return true; // no time
    hour = m.captured(1).toInt();
    minute = m.captured(2).toInt();
    second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString marker = m.captured(4);
    if (!marker.isEmpty()) {
        const bool am = marker.compare(loc.amDesignator, Qt::CaseInsensitive) == 0
            || marker.compare(QStringLiteral("AM"), Qt::CaseInsensitive) == 0;
        const bool pm = marker.compare(loc.pmDesignator, Qt::CaseInsensitive) == 0
            || marker.compare(QStringLiteral("PM"), Qt::CaseInsensitive) == 0;
        if ((!am && !pm) || hour < 1 || hour > 12)
            return false;
        // The remainder maps 12 to 0 before the afternoon is added: 12 AM gives 0, 12 PM gives 12
        // and 5 PM gives 17.
        hour = pm ? (hour % 12) + 12 : hour % 12;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    rest.truncate(m.capturedStart());
    return true;
}

} // namespace

bool OleDateParse(const CString& text, SYSTEMTIME& out)
{
    QString rest = text.qt().trimmed();
    if (rest.isEmpty())
        return false;
    int hour = 0, minute = 0, second = 0;
    if (!ReadTime(rest, hour, minute, second))
        return false;
    // ReadTime also returns true when it finds no time, so only the shortened text tells that one
    // was cut off.
    const bool hadTime = rest.size() != text.qt().trimmed().size();
    rest = rest.trimmed();

    int year = 1899, month = 12, day = 30;
    if (!rest.isEmpty()) {
        const LocaleProfile& loc = UserLocale();
        QString normalised = rest;
        // The guard matters because replacing an empty string would put a blank between all the
        // characters.
        if (!loc.dateSeparator.isEmpty())
            normalised.replace(loc.dateSeparator, QStringLiteral(" "));
        static const QRegularExpression separators(QStringLiteral("[/\\-. ]+"));
        const QStringList parts = normalised.split(separators, Qt::SkipEmptyParts);
        if (parts.size() < 2 || parts.size() > 3)
            return false;
        int values[3] = {0, 0, 0};
        int lengths[3] = {0, 0, 0};
        for (int i = 0; i < parts.size(); ++i) {
            bool ok = false;
            values[i] = parts[i].toInt(&ok);
            lengths[i] = static_cast<int>(parts[i].size());
            if (!ok || values[i] < 0)
                return false;
        }
        int yearLength = 4;
        if (parts.size() == 2) {
            year = LocalNow().date().year();
            const bool yearFirst = loc.dateOrder == DateOrder::YearMonthDay;
            const bool monthFirst = loc.dateOrder == DateOrder::MonthDayYear || yearFirst;
            month = monthFirst ? values[0] : values[1];
            day = monthFirst ? values[1] : values[0];
        } else if (loc.dateOrder == DateOrder::MonthDayYear) {
            month = values[0], day = values[1], year = values[2], yearLength = lengths[2];
        } else if (loc.dateOrder == DateOrder::DayMonthYear) {
            day = values[0], month = values[1], year = values[2], yearLength = lengths[2];
        } else {
            year = values[0], month = values[1], day = values[2], yearLength = lengths[0];
        }
        // The digits typed decide, not the value alone: "24" becomes 2024 and "85" 1985, while
        // "0024" stays 24 and is refused below.
        if (yearLength <= 2 && year < 100)
            year += year < 30 ? 2000 : 1900;
        // The order of the tests matters: the month is known to be 1 to 12 before MonthDays uses
        // it.
        if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > MonthDays(year, month))
            return false;
    } else if (!hadTime) {
        return false;
    }
    out.wYear = static_cast<WORD>(year);
    out.wMonth = static_cast<WORD>(month);
    out.wDay = static_cast<WORD>(day);
    out.wHour = static_cast<WORD>(hour);
    out.wMinute = static_cast<WORD>(minute);
    out.wSecond = static_cast<WORD>(second);
    return true;
}

} // namespace tv::core
