// SQL Server's date arithmetic and date texts (see TsqlDates.h).
#include "platform/ado/TsqlDates.h"

#include "platform/ado/ColumnRules.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <climits>
#include <cmath>

namespace tv::ado {

namespace {

constexpr long long kMsPerDay = 86400000;

// Floor division, for counts that run before the reference day.
long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

long long Days(const TsqlMoment& m) { return m.date.toJulianDay(); }

} // namespace

QString CanonicalDatePart(const QString& word)
{
    static const QHash<QString, QString> kParts = [] {
        QHash<QString, QString> h;
        const char* const table[][4] = {
            {"year", "yy", "yyyy", nullptr}, {"quarter", "qq", "q", nullptr}, {"month", "mm", "m", nullptr},
            {"dayofyear", "dy", "y", nullptr}, {"day", "dd", "d", nullptr},    {"week", "wk", "ww", nullptr},
            {"weekday", "dw", "w", nullptr},   {"hour", "hh", nullptr, nullptr}, {"minute", "mi", "n", nullptr},
            {"second", "ss", "s", nullptr},    {"millisecond", "ms", nullptr, nullptr},
        };
        for (const auto& row : table)
            for (const char* name : row)
                if (name)
                    h.insert(QLatin1String(name), QLatin1String(row[0]));
        return h;
    }();
    return kParts.value(word.toLower());
}

QString CanonicalDateFormat(const QString& word)
{
    const QString w = word.toLower();
    static const QStringList kOrders = {QStringLiteral("mdy"), QStringLiteral("dmy"), QStringLiteral("ymd"),
                                        QStringLiteral("ydm"), QStringLiteral("myd"), QStringLiteral("dym")};
    return kOrders.contains(w) ? w : QString();
}

bool ParseTsqlDate(const QString& text, const QString& dateFormat, TsqlMoment& out, bool* outOfRange)
{
    constexpr long long kJulianDay1970 = 2440588;
    long long day = 0;
    long long ms = 0;
    bool badPart = false;
    const bool ok = ReadDateText(text, DateOrderOf(dateFormat), false, day, ms, badPart);
    if (outOfRange)
        *outOfRange = !ok && badPart;
    if (!ok)
        return false;
    out = {QDate::fromJulianDay(day + kJulianDay1970), static_cast<int>(ms)};
    return true;
}

QString StoredMoment(const TsqlMoment& m)
{
    const int ms = m.ms;
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
        .arg(m.date.year(), 4, 10, QChar(u'0'))
        .arg(m.date.month(), 2, 10, QChar(u'0'))
        .arg(m.date.day(), 2, 10, QChar(u'0'))
        .arg(ms / 3600000, 2, 10, QChar(u'0'))
        .arg(ms / 60000 % 60, 2, 10, QChar(u'0'))
        .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
        .arg(ms % 1000, 3, 10, QChar(u'0'));
}

bool MomentFromStored(const QString& stored, TsqlMoment& out)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})\\.(\\d{3})$"));
    const QRegularExpressionMatch m = shape.match(stored);
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return false;
    out = {date, ((hour * 60 + minute) * 60 + second) * 1000 + m.captured(7).toInt()};
    return true;
}

bool MomentFromDays(double days, TsqlMoment& out, QString& error)
{
    const DateValue v = DateFromDays(days, DateKind::Datetime);
    if (!v.ok()) {
        error = v.error;
        return false;
    }
    return MomentFromStored(v.stored, out);
}

bool HoldMoment(const TsqlMoment& m, DateKind kind, TsqlMoment& out, QString& error)
{
    const DateValue v = DateFromText(StoredMoment(m), kind, DateOrder::YMD);
    if (!v.ok()) {
        error = v.error;
        return false;
    }
    return MomentFromStored(v.stored, out);
}

bool DateAddNumber(double number, long long& out, QString& error)
{
    const double whole = std::trunc(number);
    if (!std::isfinite(number) || whole < INT_MIN || whole > INT_MAX) {
        error = QStringLiteral("Arithmetic overflow error converting expression to data type int.");
        return false;
    }
    out = static_cast<long long>(whole);
    return true;
}

bool DateAdd(const QString& part, long long number, const TsqlMoment& m, TsqlMoment& out)
{
    if (number < INT_MIN || number > INT_MAX || !m.date.isValid())
        return false;
    static const QDate kFirst(1753, 1, 1);
    static const QDate kLast(9999, 12, 31);
    long long months = 0;
    long long ms = 0;
    if (part == u"year")
        months = number * 12;
    else if (part == u"quarter")
        months = number * 3;
    else if (part == u"month")
        months = number;
    else if (part == u"day" || part == u"dayofyear" || part == u"weekday")
        ms = number * kMsPerDay;
    else if (part == u"week")
        ms = number * 7 * kMsPerDay;
    else if (part == u"hour")
        ms = number * 3600000;
    else if (part == u"minute")
        ms = number * 60000;
    else if (part == u"second")
        ms = number * 1000;
    else if (part == u"millisecond")
        ms = number;
    else
        return false;
    if (months > 12 * 10000 || months < -12 * 10000)
        return false;
    QDate date = m.date.addMonths(static_cast<int>(months));
    const long long total = m.ms + ms;
    const long long days = FloorDiv(total, kMsPerDay);
    if (days > 4000000 || days < -4000000)
        return false;
    date = date.addDays(days);
    if (!date.isValid() || date < kFirst || date > kLast)
        return false;
    QString error;
    return HoldMoment(TsqlMoment{date, static_cast<int>(total - days * kMsPerDay)}, DateKind::Datetime, out, error);
}

bool DateDiff(const QString& part, const TsqlMoment& a, const TsqlMoment& b, long long& out)
{
    const long long days = Days(b) - Days(a);
    const long long months = (b.date.year() - a.date.year()) * 12LL + b.date.month() - a.date.month();
    static const long long kSunday = QDate(1900, 1, 7).toJulianDay();
    if (part == u"year")
        out = b.date.year() - a.date.year();
    else if (part == u"quarter")
        out = (b.date.year() - a.date.year()) * 4LL + (b.date.month() - 1) / 3 - (a.date.month() - 1) / 3;
    else if (part == u"month")
        out = months;
    else if (part == u"day" || part == u"dayofyear" || part == u"weekday")
        out = days;
    else if (part == u"week")
        out = FloorDiv(Days(b) - kSunday, 7) - FloorDiv(Days(a) - kSunday, 7);
    else if (part == u"hour")
        out = days * 24 + b.ms / 3600000 - a.ms / 3600000;
    else if (part == u"minute")
        out = days * 1440 + b.ms / 60000 - a.ms / 60000;
    else if (part == u"second")
        out = days * 86400 + b.ms / 1000 - a.ms / 1000;
    else if (part == u"millisecond")
        out = days * kMsPerDay + b.ms - a.ms;
    else
        return false;
    return out >= INT_MIN && out <= INT_MAX;
}

long long DatePart(const QString& part, const TsqlMoment& m, int dateFirst)
{
    const QDate& d = m.date;
    // days since the week's first day, 0 .. 6 (dayOfWeek: Monday 1 .. Sunday 7)
    const auto intoWeek = [dateFirst](const QDate& day) { return (day.dayOfWeek() - dateFirst + 7) % 7; };
    if (part == u"year")
        return d.year();
    if (part == u"quarter")
        return (d.month() - 1) / 3 + 1;
    if (part == u"month")
        return d.month();
    if (part == u"dayofyear")
        return d.dayOfYear();
    if (part == u"day")
        return d.day();
    if (part == u"weekday")
        return intoWeek(d) + 1;
    if (part == u"week")
        return (d.dayOfYear() - 1 + intoWeek(QDate(d.year(), 1, 1))) / 7 + 1;
    if (part == u"hour")
        return m.ms / 3600000;
    if (part == u"minute")
        return m.ms / 60000 % 60;
    if (part == u"second")
        return m.ms / 1000 % 60;
    if (part == u"millisecond")
        return m.ms % 1000;
    return 0;
}

QString DateName(const QString& part, const TsqlMoment& m, int dateFirst)
{
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    static const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    if (!m.date.isValid())
        return QString();
    if (part == u"month")
        return QLatin1String(kMonths[m.date.month() - 1]);
    if (part == u"weekday")
        return QLatin1String(kDays[m.date.dayOfWeek() - 1]);
    return QString::number(DatePart(part, m, dateFirst));
}

QString ConvertMoment(const TsqlMoment& m, int style)
{
    const QString stored = StoredMoment(m);  // yyyy-mm-dd hh:mi:ss.mmm
    const QString yyyy = stored.left(4);
    const QString mm = stored.mid(5, 2);
    const QString dd = stored.mid(8, 2);
    switch (style) {
    case 0:
    case 100: {  // mon dd yyyy hh:miAM, day and hour blank-padded
        static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const int hour = m.ms / 3600000;
        return QStringLiteral("%1 %2 %3 %4:%5%6")
            .arg(QLatin1String(kMonths[m.date.month() - 1]))
            .arg(m.date.day(), 2)
            .arg(yyyy)
            .arg((hour + 11) % 12 + 1, 2)
            .arg(stored.mid(14, 2), hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    }
    case 23: return stored.left(10);  // yyyy-mm-dd, the date type's own
    case 103: return dd + u'/' + mm + u'/' + yyyy;
    case 104: return dd + u'.' + mm + u'.' + yyyy;
    case 108: return stored.mid(11, 8);
    case 112: return yyyy + mm + dd;
    case 120: return stored.left(19);
    default: return QString();
    }
}

QString StyleDateFormat(int style)
{
    switch (style) {
    case 103:
    case 104: return QStringLiteral("dmy");
    case 112:
    case 120: return QStringLiteral("ymd");
    default: return QString();
    }
}

QString DateConversionError(bool outOfRange)
{
    return outOfRange ? QStringLiteral("The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.")
                      : QStringLiteral("Conversion failed when converting date and/or time from character string.");
}

QString DateAddOverflowError() { return QStringLiteral("Adding a value to a 'datetime' column caused an overflow."); }

} // namespace tv::ado
