// COleDateTime and COleDateTimeSpan over the OLE date conversions.
#include "platform/mfc/OleDateTime.h"

#include "platform/win32/Clock.h"

#include <cmath>

namespace {

// Keeps dates as OLE day numbers and spans as fractional days, each paired with a status that is
// checked before the value is used. Fields become a date through a checked round trip, while date
// arithmetic and ordering convert to a linear day count first. In sums and differences null wins
// over invalid, and invalid over valid. This constant is half a second in days, used for rounding
// spans.
constexpr double kHalfSecond = 1.0 / (2.0 * 86400.0);

// Milliseconds and the day of the week are left out: fields() leaves the weekday at 0, so
// comparing it would reject good dates.
bool sameFields(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour
        && a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// SystemTimeToVariantTime, then back: the fields must survive the round trip.
bool toDateChecked(const SYSTEMTIME& st, DATE& out)
{
    DATE value = 0;
    SYSTEMTIME back{};
    if (!SystemTimeToVariantTime(&st, &value) || !VariantTimeToSystemTime(value, &back))
        return false;
    // Stored before the comparison, so a failed round trip still changes the caller's value. If
    // the conversion turned 31 April into 1 May, the fields would differ and the date would be
    // refused.
    out = value;
    return sameFields(st, back);
}

// Negative arguments wrap in the unsigned fields, -1 becoming 65535; rejecting them is left to the
// round trip.
SYSTEMTIME fields(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    return st;
}

} // namespace

// COleDateTimeSpan

void COleDateTimeSpan::SetDateTimeSpan(LONG days, int hours, int minutes, int seconds)
{
    // Parts may exceed their usual range: 90 minutes count as an hour and a half. One day and 12
    // hours give 1.5.
    m_span = days + hours / 24.0 + minutes / (24.0 * 60.0) + seconds / (24.0 * 60.0 * 60.0);
    m_status = valid;
}

namespace {
// The span rounded to the half second, in `unitsPerDay`, truncated toward zero.
LONG spanUnits(double span, double unitsPerDay)
{
    // The half second keeps a value just under a whole unit from losing one when truncated. Every
    // part starts from the same rounded span, so 59.7 seconds read as 1 minute 0 seconds.
    const double rounded = span + (span < 0 ? -kHalfSecond : kHalfSecond);
    return static_cast<LONG>(static_cast<long long>(rounded * unitsPerDay));
}
} // namespace

LONG COleDateTimeSpan::GetDays() const { return spanUnits(m_span, 1.0); }
// The remainder keeps the sign: -1.25 days are -30 hours, which gives -6 here and -1 from GetDays.
LONG COleDateTimeSpan::GetHours() const { return spanUnits(m_span, 24.0) % 24; }
LONG COleDateTimeSpan::GetMinutes() const { return spanUnits(m_span, 24.0 * 60.0) % 60; }
LONG COleDateTimeSpan::GetSeconds() const { return spanUnits(m_span, 24.0 * 60.0 * 60.0) % 60; }

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& other) const
{
    if (m_status == null || other.m_status == null)
        return COleDateTimeSpan(0.0, null);
    if (m_status == invalid || other.m_status == invalid)
        return COleDateTimeSpan(0.0, invalid);
    return COleDateTimeSpan(m_span + other.m_span);
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& other) const
{
    // Negation keeps the status, so operator+ applies the null and invalid rules for both.
    return *this + (-other);
}

CString COleDateTimeSpan::Format(const CString& format) const
{
    if (m_status == null)
        return CString();
    if (m_status == invalid)
        return CString("Invalid DateTimeSpan");
    const QString& f = format.qt();
    QString out;
    for (qsizetype i = 0; i < f.size(); ++i) {
        // A lone % at the end of the format has no code after it and is copied as it stands.
        if (f[i] != u'%' || i + 1 >= f.size()) {
            out += f[i];
            continue;
        }
        // Advances past the code character too. The time parts are printed without sign, so -1.25
        // days with "%D %H" give "-1 06"; an unknown code discards the whole text.
        const QChar code = f[++i];
        if (code == u'D')
            out += QString::number(GetDays());
        else if (code == u'H')
            out += QStringLiteral("%1").arg(std::abs(GetHours()), 2, 10, QLatin1Char('0'));
        else if (code == u'M')
            out += QStringLiteral("%1").arg(std::abs(GetMinutes()), 2, 10, QLatin1Char('0'));
        else if (code == u'S')
            out += QStringLiteral("%1").arg(std::abs(GetSeconds()), 2, 10, QLatin1Char('0'));
        else if (code == u'%')
            out += u'%';
        else
            return CString();
    }
    return CString(out);
}

// COleDateTime

COleDateTime::COleDateTime(const SYSTEMTIME& st)
{
    *this = st;
}

// Makes an earlier null or invalid object valid again; the number is taken without a range check.
COleDateTime& COleDateTime::operator=(DATE date)
{
    m_dt = date;
    m_status = valid;
    return *this;
}

COleDateTime& COleDateTime::operator=(const SYSTEMTIME& st)
{
    m_status = toDateChecked(st, m_dt) ? valid : invalid;
    return *this;
}

COleDateTime::COleDateTime(const FILETIME& ft)
{
    *this = ft;
}

COleDateTime& COleDateTime::operator=(const FILETIME& ft)
{
    FILETIME local{};
    SYSTEMTIME st{};
    // Converts from UTC to local time before splitting into fields. On failure only the status
    // changes and the old m_dt stays.
    if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) {
        m_status = invalid;
        return *this;
    }
    // Drops the fraction, so 10:00:00.900 becomes 10:00:00.
    st.wMilliseconds = 0;
    return *this = st;
}

COleDateTime COleDateTime::GetCurrentTime()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    st.wMilliseconds = 0;
    return COleDateTime(st);
}

BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    // The status is tested first, so st is left untouched unless this date is valid.
    return m_status == valid && VariantTimeToSystemTime(m_dt, &st) ? TRUE : FALSE;
}

namespace {
// Shared by the part getters: the lambda picks one field, and a failed conversion becomes -1 in
// one place.
template <class F>
int part(const COleDateTime& d, F field)
{
    SYSTEMTIME st{};
    if (!d.GetAsSystemTime(st))
        return AFX_OLE_DATETIME_ERROR;
    return field(st);
}
} // namespace

int COleDateTime::GetYear() const { return part(*this, [](const SYSTEMTIME& st) { return int(st.wYear); }); }
int COleDateTime::GetMonth() const { return part(*this, [](const SYSTEMTIME& st) { return int(st.wMonth); }); }
int COleDateTime::GetDay() const { return part(*this, [](const SYSTEMTIME& st) { return int(st.wDay); }); }
int COleDateTime::GetHour() const { return part(*this, [](const SYSTEMTIME& st) { return int(st.wHour); }); }
int COleDateTime::GetMinute() const { return part(*this, [](const SYSTEMTIME& st) { return int(st.wMinute); }); }
int COleDateTime::GetSecond() const { return part(*this, [](const SYSTEMTIME& st) { return int(st.wSecond); }); }
int COleDateTime::GetDayOfWeek() const
{
    // SYSTEMTIME counts Sunday as 0; adding 1 makes Sunday 1 and Saturday 7.
    return part(*this, [](const SYSTEMTIME& st) { return int(st.wDayOfWeek) + 1; });
}
int COleDateTime::GetDayOfYear() const
{
    return part(*this, [](const SYSTEMTIME& st) { return QDate(st.wYear, st.wMonth, st.wDay).dayOfYear(); });
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    m_status = toDateChecked(fields(year, month, day, hour, minute, second), m_dt) ? valid : invalid;
    return m_status;
}

bool COleDateTime::ParseDateTime(const CString& text, DWORD flags, LCID)
{
    // The locale argument is ignored in favour of the user locale. The parser writes straight into
    // m_dt, which is why the failure path below sets it again.
    const HRESULT hr = tv::ParseOleDate(text.qt(), flags, tv::UserLocale(), m_dt);
    if (SUCCEEDED(hr)) {
        m_status = valid;
        return true;
    }
    m_dt = hr == DISP_E_OVERFLOW ? -1.0 : 0.0;
    m_status = invalid;
    return false;
}

bool COleDateTime::ParseDateTime(const char16_t* text, DWORD flags, LCID locale)
{
    return ParseDateTime(CString(text), flags, locale);
}

bool COleDateTime::ParseDateTime(const char* text, DWORD flags, LCID locale)
{
    return ParseDateTime(CString(text), flags, locale);
}

void COleDateTime::CheckRange()
{
    // Both limits are themselves allowed. This only ever lowers the status, so the caller must
    // start from a valid one.
    if (m_dt > tv::kMaxOleDate || m_dt < tv::kMinOleDate)
        m_status = invalid;
}

bool COleDateTime::operator<(const COleDateTime& o) const
{
    // Before the epoch the fraction of an OLE date still counts forward: -1.25 is 06:00 and -1.75
    // is 18:00 on 29 December 1899. Raw comparison would put 18:00 first.
    if (m_status == valid && o.m_status == valid)
        return tv::DoubleFromDate(m_dt) < tv::DoubleFromDate(o.m_dt);
    // With a status other than valid on either side, the enum order decides: valid, then invalid,
    // then null. Two null dates are therefore not less than each other.
    return m_status < o.m_status;
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const
{
    COleDateTime result;
    if (m_status == null || span.GetStatus() == COleDateTimeSpan::null) {
        result.m_status = null;
        return result;
    }
    if (m_status == invalid || span.GetStatus() == COleDateTimeSpan::invalid) {
        result.m_status = invalid;
        return result;
    }
    // Adding on the linear count crosses the epoch correctly: -1.75 is linear -0.25, and half a
    // day more gives 0.25, 06:00 on 30 December 1899.
    result.m_dt = tv::DateFromDouble(tv::DoubleFromDate(m_dt) + span.m_span);
    result.CheckRange();
    return result;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const
{
    return *this + (-span);
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const
{
    COleDateTimeSpan result;
    if (m_status == null || other.m_status == null) {
        result.SetStatus(COleDateTimeSpan::null);
        return result;
    }
    if (m_status == invalid || other.m_status == invalid) {
        result.SetStatus(COleDateTimeSpan::invalid);
        return result;
    }
    // Subtracts linear counts, so the span is the true elapsed time even when the dates lie on
    // either side of the epoch.
    return COleDateTimeSpan(tv::DoubleFromDate(m_dt) - tv::DoubleFromDate(other.m_dt));
}

CString COleDateTime::Format(DWORD flags, LCID) const
{
    if (m_status == null)
        return CString();
    if (m_status == invalid)
        return CString("Invalid DateTime");
    return CString(tv::FormatOleDate(m_dt, flags, tv::UserLocale()));
}

CString COleDateTime::Format(const CString& format) const
{
    if (m_status == null)
        return CString();
    SYSTEMTIME st{};
    // A value the conversion refuses gives the same text as an invalid status.
    if (m_status == invalid || !VariantTimeToSystemTime(m_dt, &st))
        return CString("Invalid DateTime");
    QString out;
    if (!tv::FormatStrftime(st, format.qt(), out))
        return CString();
    return CString(out);
}
