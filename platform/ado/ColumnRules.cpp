// What a column of SQL Server takes (see ColumnRules.h): dates read from texts and numbers,
// rounded and checked against their type's range, and texts against their column's length.
#include "platform/ado/ColumnRules.h"

#include "platform/ado/FieldTypes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tv::ado {

namespace {

constexpr long long kMsPerDay = 86400000;

// Days from 1970-01-01 to y-m-d (proleptic Gregorian), and back.
long long DaysFromCivil(long long y, int m, int d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, long long& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

bool LeapYear(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(long long y, int m)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

const long long kDay1900 = DaysFromCivil(1900, 1, 1);

const char* KindName(DateKind kind)
{
    switch (kind) {
    case DateKind::SmallDatetime: return "smalldatetime";
    case DateKind::Date: return "date";
    default: return "datetime";
    }
}

DateValue Failed(const QString& text) { return DateValue{QString(), text}; }

DateValue OutOfRange(DateKind kind)
{
    if (kind == DateKind::Date)
        return Failed(kDateConversionFailed);
    return Failed(QStringLiteral("The conversion of a varchar data type to a %1 data type resulted in an out-of-range value.")
                      .arg(QLatin1String(KindName(kind))));
}

DateValue Overflow(DateKind kind)
{
    return Failed(QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(QLatin1String(KindName(kind))));
}

// A moment (days from 1970-01-01, milliseconds into the day) held as `kind`: rounded to the
// type's precision, refused (by `refuse`) outside its range.
DateValue Held(long long day, long long ms, DateKind kind, DateValue (*refuse)(DateKind))
{
    if (kind == DateKind::Date) {
        ms = 0;
    } else {
        // ticks of 1/300 s, half up, shown by the millisecond that the tick falls in
        const long long second = ms / 1000;
        const long long ticks = ((ms % 1000) * 3 + 5) / 10;
        ms = second * 1000 + (ticks * 10 + 1) / 3;
        if (kind == DateKind::SmallDatetime)
            ms = (ms / 60000 + (ms % 60000 >= 30000 ? 1 : 0)) * 60000;
        day += ms / kMsPerDay;
        ms %= kMsPerDay;
    }
    long long first = DaysFromCivil(1753, 1, 1);
    long long last = DaysFromCivil(9999, 12, 31);
    long long lastMs = kMsPerDay;
    if (kind == DateKind::SmallDatetime) {
        first = kDay1900;
        last = DaysFromCivil(2079, 6, 6);
        lastMs = (23 * 60 + 59) * 60000 + 1;
    } else if (kind == DateKind::Date) {
        first = DaysFromCivil(1, 1, 1);
    }
    if (day < first || day > last || (day == last && ms >= lastMs))
        return refuse(kind);
    long long y = 0;
    int m = 0;
    int d = 0;
    CivilFromDays(day, y, m, d);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d %02lld:%02lld:%02lld.%03lld", y, m, d, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return DateValue{QString::fromLatin1(buffer), QString()};
}

// A reader of the text of a date, left to right.
class DateReader {
public:
    explicit DateReader(QStringView text) : m_s(text.trimmed()) {}
    bool AtEnd() const { return m_i >= m_s.size(); }
    QChar Peek(qsizetype k = 0) const { return m_i + k < m_s.size() ? m_s[m_i + k] : QChar(); }
    bool Take(QChar c)
    {
        if (Peek() != c)
            return false;
        ++m_i;
        return true;
    }
    void SkipBlanks()
    {
        while (Peek().isSpace())
            ++m_i;
    }
    // The digits at the reader (ASCII only): their value and count; 0 digits when none.
    int Number(int& digits)
    {
        int v = 0;
        digits = 0;
        while (Peek() >= u'0' && Peek() <= u'9' && digits < 9) {
            v = v * 10 + (Peek().unicode() - u'0');
            ++digits;
            ++m_i;
        }
        return v;
    }
    qsizetype Position() const { return m_i; }
    void Seek(qsizetype i) { m_i = i; }
    bool TakeWord(const char* word)
    {
        const qsizetype n = static_cast<qsizetype>(std::strlen(word));
        if (m_s.mid(m_i, n).compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
            return false;
        m_i += n;
        return true;
    }

    // A time 'hh:mm[:ss[.f|:fff]]' or 'hh[:mm...] AM|PM' to the end of the text; false when
    // the rest is no such time or a part is beyond its range.
    bool Time(long long& ms)
    {
        int digits = 0;
        int h = Number(digits);
        if (digits == 0 || digits > 2)
            return false;
        int mi = 0;
        int s = 0;
        int fraction = 0;
        bool minutes = false;
        if (Take(u':')) {
            mi = Number(digits);
            if (digits == 0 || digits > 2)
                return false;
            minutes = true;
            if (Take(u':')) {
                s = Number(digits);
                if (digits == 0 || digits > 2)
                    return false;
                if (Take(u'.')) {
                    fraction = Number(digits);
                    if (digits == 0 || digits > 3)
                        return false;
                    for (int k = digits; k < 3; ++k)
                        fraction *= 10;
                } else if (Take(u':')) {
                    fraction = Number(digits);
                    if (digits == 0 || digits > 3)
                        return false;
                }
            }
        }
        SkipBlanks();
        const bool am = TakeWord("AM");
        const bool pm = !am && TakeWord("PM");
        if (!AtEnd() || (!minutes && !am && !pm))
            return false;
        if ((am || pm) && h > 12)
            return false;
        if (am && h == 12)
            h = 0;
        if (pm && h < 12)
            h += 12;
        if (h > 23 || mi > 59 || s > 59)
            return false;
        ms = ((h * 60LL + mi) * 60 + s) * 1000 + fraction;
        return true;
    }

private:
    QStringView m_s;
    qsizetype m_i = 0;
};

int FullYear(int year, int digits) { return digits <= 2 ? (year < 50 ? 2000 + year : 1900 + year) : year; }

// Whether the month comes before the day in `order`.
bool MonthFirst(DateOrder order) { return order == DateOrder::MDY || order == DateOrder::MYD || order == DateOrder::YMD; }

} // namespace

bool DateKindOf(const QString& sqlType, DateKind& kind)
{
    if (sqlType == u"datetime")
        kind = DateKind::Datetime;
    else if (sqlType == u"smalldatetime")
        kind = DateKind::SmallDatetime;
    else if (sqlType == u"date")
        kind = DateKind::Date;
    else
        return false;
    return true;
}

bool ReadDateText(QStringView text, DateOrder order, bool dateType, long long& day, long long& ms, bool& outOfRange)
{
    outOfRange = false;
    ms = 0;
    // y-m-d as a day, or out of range
    auto dayOf = [&](long long y, int m, int d) {
        if (m < 1 || m > 12 || d < 1 || y < 1 || y > 9999 || d > DaysInMonth(y, m)) {
            outOfRange = true;
            return false;
        }
        day = DaysFromCivil(y, m, d);
        return true;
    };
    DateReader r(text);
    if (r.AtEnd()) {
        day = kDay1900;
        return true;
    }
    int n1 = 0;
    const int p1 = r.Number(n1);
    // a time alone is that time of 1900-01-01
    if (n1 > 0 && n1 <= 2 && (r.Peek() == u':' || r.Peek().isSpace() || r.Peek().isLetter())) {
        r.Seek(0);
        day = kDay1900;
        return r.Time(ms);
    }
    const QChar sep = r.Peek();
    // unseparated: yyyymmdd, yymmdd, yyyy; ISO 8601 yyyy-mm-ddThh:mm:ss[.fff]
    if (n1 == 8 || n1 == 6 || (n1 == 4 && sep != u'-' && sep != u'/' && sep != u'.')) {
        r.SkipBlanks();
        if (!r.AtEnd() && !r.Time(ms))
            return false;
        if (n1 == 4)
            return dayOf(p1, 1, 1);
        const int y = n1 == 8 ? p1 / 10000 : FullYear(p1 / 10000, 2);
        return dayOf(y, p1 / 100 % 100, p1 % 100);
    }
    if (n1 == 0 || n1 == 3 || n1 > 4 || (sep != u'-' && sep != u'/' && sep != u'.'))
        return false;
    r.Take(sep);
    int n2 = 0;
    const int p2 = r.Number(n2);
    if (n2 == 0 || n2 > 4 || !r.Take(sep))
        return false;
    int n3 = 0;
    const int p3 = r.Number(n3);
    if (n3 == 0 || n3 > 4)
        return false;
    const bool iso = n1 == 4 && sep == u'-' && n2 == 2 && n3 == 2 && r.Peek() == u'T';
    if (iso) {
        r.Take(u'T');
        const qsizetype at = r.Position();
        if (!r.Time(ms) || r.Position() - at < 8)  // hh:mm:ss at least
            return false;
        return dayOf(p1, p2, p3);
    }
    if (!r.AtEnd()) {
        if (!r.Peek().isSpace())
            return false;
        r.SkipBlanks();
        if (!r.Time(ms))
            return false;
    }
    if (n1 == 4) {
        // the year first; the date type reads yyyy-mm-dd as ISO whatever the order
        if (n2 > 2 || n3 > 2)
            return false;
        const bool md = MonthFirst(order) || (dateType && sep == u'-');
        return dayOf(p1, md ? p2 : p3, md ? p3 : p2);
    }
    // the parts in the order's places; the year's part may have 2 or 4 digits
    const int parts[3] = {p1, p2, p3};
    const int counts[3] = {n1, n2, n3};
    int yi = 2;
    int mi = 0;
    int di = 1;
    switch (order) {
    case DateOrder::MDY: yi = 2, mi = 0, di = 1; break;
    case DateOrder::DMY: yi = 2, mi = 1, di = 0; break;
    case DateOrder::YMD: yi = 0, mi = 1, di = 2; break;
    case DateOrder::YDM: yi = 0, mi = 2, di = 1; break;
    case DateOrder::MYD: yi = 1, mi = 0, di = 2; break;
    case DateOrder::DYM: yi = 1, mi = 2, di = 0; break;
    }
    if (counts[mi] > 2 || counts[di] > 2 || counts[yi] == 3)
        return false;
    return dayOf(FullYear(parts[yi], counts[yi]), parts[mi], parts[di]);
}

DateValue DateFromText(QStringView text, DateKind kind, DateOrder order)
{
    long long day = 0;
    long long ms = 0;
    bool outOfRange = false;
    if (!ReadDateText(text, order, kind == DateKind::Date, day, ms, outOfRange))
        return outOfRange ? OutOfRange(kind) : Failed(kDateConversionFailed);
    return Held(day, ms, kind, &OutOfRange);
}

DateOrder DateOrderOf(QStringView dateFormat)
{
    static const char* const kNames[] = {"mdy", "dmy", "ymd", "ydm", "myd", "dym"};
    static const DateOrder kOrders[] = {DateOrder::MDY, DateOrder::DMY, DateOrder::YMD, DateOrder::YDM, DateOrder::MYD, DateOrder::DYM};
    for (int k = 0; k < 6; ++k)
        if (dateFormat.compare(QLatin1String(kNames[k]), Qt::CaseInsensitive) == 0)
            return kOrders[k];
    return DateOrder::MDY;
}

DateValue DateFromDays(double days, DateKind kind)
{
    if (!std::isfinite(days) || std::fabs(days) > 1e7)
        return Overflow(kind);
    const double whole = std::floor(days);
    long long ms = std::llround((days - whole) * static_cast<double>(kMsPerDay));
    long long day = kDay1900 + static_cast<long long>(whole);
    day += ms / kMsPerDay;
    ms %= kMsPerDay;
    return Held(day, ms, kind, &Overflow);
}

DateValue DateFromOle(double oleDate, DateKind kind)
{
    if (!std::isfinite(oleDate) || std::fabs(oleDate) > 1e7)
        return OutOfRange(kind);
    const auto [date, time] = DateAndTime(oleDate);
    return Held(DaysFromCivil(date.year(), date.month(), date.day()), time.msecsSinceStartOfDay(), kind, &OutOfRange);
}

bool IsHeldDate(const char* p, long long n, DateKind kind)
{
    static const char kShape[] = "dddd-dd-dd dd:dd:dd.ddd";
    if (n != 23)
        return false;
    int v[7] = {};
    int part = 0;
    for (int i = 0; i < 23; ++i) {
        const char c = p[i];
        if (kShape[i] != 'd') {
            if (c != kShape[i])
                return false;
            ++part;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        v[part] = v[part] * 10 + (c - '0');
    }
    const int y = v[0], m = v[1], d = v[2], h = v[3], mi = v[4], s = v[5], ms = v[6];
    if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m) || h > 23 || mi > 59 || s > 59)
        return false;
    switch (kind) {
    case DateKind::Datetime: return y >= 1753 && ms == (((ms * 3 + 5) / 10) * 10 + 1) / 3;
    case DateKind::SmallDatetime:
        return s == 0 && ms == 0 && y >= 1900 && (y < 2079 || (y == 2079 && (m < 6 || (m == 6 && d <= 6))));
    case DateKind::Date: return y >= 1 && h == 0 && mi == 0 && s == 0 && ms == 0;
    }
    return false;
}

TextFit FitUtf8(const char* text, long long bytes, long size, long long& keepBytes, long long& units)
{
    units = 0;
    long long i = 0;
    // the bytes of the first `size` UTF-16 units
    for (; i < bytes; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) == 0x80)
            continue;
        const long long width = b >= 0xF0 ? 2 : 1;
        if (units + width > size)
            break;
        units += width;
    }
    keepBytes = i;
    if (i == bytes)
        return TextFit::Fits;
    for (long long k = i; k < bytes; ++k)
        if (text[k] != ' ')
            return TextFit::Refused;
    return TextFit::Cut;
}

} // namespace tv::ado
