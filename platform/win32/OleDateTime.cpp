// OLE dates: the variant-time conversions.
#include "platform/win32/OleDateTime.h"

#include "platform/win32/Clock.h"

#include <QtCore/QDate>

#include <cmath>

namespace {

// Converts between DATE and SYSTEMTIME and writes DATEs as locale text. Both conversions go
// through Julian day numbers, so QDate does the calendar work and this constant only shifts the
// origin to day 0. The time of day is handled as an unsigned amount that moves a value away from
// zero on either side of the epoch. FormatOleDate relies on VariantTimeToSystemTime for range
// checking and rounding.
constexpr qint64 kEpochJulianDay = 2415019; // 1899-12-30

} // namespace

INT SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* out)
{
    if (!st || !out)
        return FALSE;
    if (st->wMonth < 1 || st->wMonth > 12 || st->wDay > 31)
        return FALSE;
    if (st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wYear > 9999)
        return FALSE;
    int year = st->wYear;
    if (year < 30)
        year += 2000;
    else if (year < 100)
        year += 1900;
    // Day 0 and days past the month's end roll into the neighbouring months.
    const qint64 julian = QDate(year, st->wMonth, 1).toJulianDay() + st->wDay - 1;
    const qint64 days = julian - kEpochJulianDay;
    // The casts drop the fraction of the limits, so whole days are compared and every time of day
    // on 9999-12-31 passes. Day 0 of January 100 fails here, one day below the minimum.
    if (days < static_cast<qint64>(tv::kMinOleDate) || days > static_cast<qint64>(tv::kMaxOleDate))
        return FALSE;
    // 1899-12-29 06:00 has day -1 and time 0.25; subtracting the time gives -1.25, where adding it
    // would give -0.75.
    const double time = (st->wHour * 3600.0 + st->wMinute * 60.0 + st->wSecond) / 86400.0;
    *out = days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
    return TRUE;
}

INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* st)
{
    // The day part must lie from 0100-01-01 to 9999-12-31 (any time on those days).
    if (!st || !(date > tv::kMinOleDate - 1.0 && date < std::floor(tv::kMaxOleDate) + 1.0))
        return FALSE;
    // Rounding toward zero splits day and time on both sides: -1.25 gives day -1 and 21600
    // seconds, which is 06:00.
    const double dayPart = date < 0 ? std::ceil(date) : std::floor(date);
    const double seconds = std::fabs(date - dayPart) * 86400.0;
    qint64 whole = static_cast<qint64>(std::floor(seconds));
    if (seconds - static_cast<double>(whole) > 0.5)
        ++whole;
    qint64 julian = kEpochJulianDay + static_cast<qint64>(dayPart);
    // Rounding up can reach 86400 seconds, which is midnight of the following day.
    if (whole >= 86400) {
        whole -= 86400;
        ++julian;
    }
    QDate d = QDate::fromJulianDay(julian);
    if (d.year() > 9999) { // the last second of 9999 does not round into year 10000
        d = QDate(9999, 12, 31);
        whole = 86399;
    }
    st->wYear = static_cast<WORD>(d.year());
    st->wMonth = static_cast<WORD>(d.month());
    st->wDay = static_cast<WORD>(d.day());
    st->wDayOfWeek = static_cast<WORD>(d.dayOfWeek() % 7);
    st->wHour = static_cast<WORD>(whole / 3600);
    st->wMinute = static_cast<WORD>(whole / 60 % 60);
    st->wSecond = static_cast<WORD>(whole % 60);
    st->wMilliseconds = 0;
    return TRUE;
}

HRESULT VarDateFromStr(LPCWSTR text, LCID, ULONG flags, DATE* result)
{
    if (!text || !result)
        return E_INVALIDARG;
    return tv::ParseOleDate(QString::fromUtf16(text), flags, tv::UserLocale(), *result);
}

namespace tv {

double DoubleFromDate(DATE date)
{
    if (date >= 0)
        return date;
    // -1.25 becomes -1 + 0.25 = -0.75, a quarter day after -1.
    const double whole = std::ceil(date);
    return whole - (date - whole);
}

DATE DateFromDouble(double value)
{
    if (value >= 0)
        return value;
    // Undoes DoubleFromDate: -0.75 lies 0.25 above its floor of -1, so the result is -1.25.
    const double whole = std::floor(value);
    return whole + (whole - value);
}

QString FormatOleDate(DATE date, DWORD flags, const LocaleProfile& profile)
{
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st))
        return QString();
    const bool noDate = std::fabs(date) < 1.0;
    const bool noTime = st.wHour == 0 && st.wMinute == 0 && st.wSecond == 0;
    bool showDate = !noDate;
    // A DATE of 0 has neither part to show, so midnight is written rather than an empty text.
    bool showTime = !noTime || noDate;
    if (flags & VAR_DATEVALUEONLY) {
        showDate = true;
        showTime = false;
    } else if (flags & VAR_TIMEVALUEONLY) {
        showDate = false;
        showTime = true;
    }
    QString out;
    if (showDate)
        out = FormatDatePicture(st, profile.shortDate, profile);
    if (showTime) {
        if (!out.isEmpty())
            out += u' ';
        out += FormatTimePicture(st, profile.timeFormat, 0, profile);
    }
    return out;
}

} // namespace tv
