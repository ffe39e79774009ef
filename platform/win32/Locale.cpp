/*
 * Keeps one process-wide locale profile and answers the Windows locale queries from it. A query
 * reads the profile through UserLocale, turns the requested item into text, and hands that text to
 * CopyOut, which applies the Windows rules for buffer sizes. SetUserLocale replaces the contents
 * of the shared profile, and ScopedUserLocale wraps that in a save and restore. The locale
 * identifier passed to GetLocaleInfo plays no part in the answer.
 */
#include "platform/win32/Locale.h"

#include <QtCore/QMutex>

namespace tv {
namespace {
QMutex g_mutex;
// A function-local static, so the profile is built on first use and does not depend on the order
// in which globals are initialised.
LocaleProfile& profile()
{
    static LocaleProfile p = GreekWindowsProfile();
    return p;
}
} // namespace

// The reference is to the live profile, not a snapshot: its values change with the next
// SetUserLocale. Copy it to keep the present values, as ScopedUserLocale does.
const LocaleProfile& UserLocale()
{
    return profile();
}

// Assigns into the existing object, so references already obtained from UserLocale stay bound to
// it.
void SetUserLocale(const LocaleProfile& p)
{
    QMutexLocker lock(&g_mutex);
    profile() = p;
}

// The Greek values are the member defaults of LocaleProfile, so changing a default there changes
// this profile.
LocaleProfile GreekWindowsProfile()
{
    return LocaleProfile();
}

LocaleProfile EnglishUsWindowsProfile()
{
    // Starts from the Greek defaults and overrides what differs. Grouping, the date and time
    // separators, the negative sign, the digit counts, the leading zero and the negative order are
    // inherited, so a change to those defaults reaches this profile too.
    LocaleProfile p;
    p.decimalSeparator = QStringLiteral(".");
    p.thousandSeparator = QStringLiteral(",");
    p.shortDate = QStringLiteral("M/d/yyyy");
    p.longDate = QStringLiteral("dddd, MMMM d, yyyy");
    p.timeFormat = QStringLiteral("h:mm:ss tt");
    p.amDesignator = QStringLiteral("AM");
    p.pmDesignator = QStringLiteral("PM");
    p.currencySymbol = QStringLiteral("$");
    p.dateOrder = DateOrder::MonthDayYear;
    p.monthNames = QStringLiteral("January February March April May June July August September October November December")
                       .split(u' ');
    // English month names have no separate genitive, but the list must be filled or "MMMM" beside
    // a day number would give the Greek name.
    p.genitiveMonthNames = p.monthNames;
    p.abbrevMonthNames = QStringLiteral("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec").split(u' ');
    p.dayNames = QStringLiteral("Sunday Monday Tuesday Wednesday Thursday Friday Saturday").split(u' ');
    p.abbrevDayNames = QStringLiteral("Sun Mon Tue Wed Thu Fri Sat").split(u' ');
    p.ansiCodePage = 1252;
    p.oemCodePage = 437;
    p.lcid = 0x0409;
    return p;
}

int CopyOut(const QString& value, char16_t* buffer, int size)
{
    // Sizes count UTF-16 units including the terminator. For "PM" this is 3: size 0 returns 3,
    // size 2 returns 0 and writes nothing, size 3 writes the text and returns 3.
    const int needed = static_cast<int>(value.size()) + 1;
    // Tested before the buffer, so a size query may pass a null buffer.
    if (size == 0)
        return needed;
    if (!buffer || size < needed)
        return 0;
    std::copy(value.utf16(), value.utf16() + value.size(), buffer);
    buffer[value.size()] = 0;
    return needed;
}

// The member initialiser copies the current profile before the body replaces it. Nested objects
// must end in reverse order, as block scope ensures, for the first profile to come back.
ScopedUserLocale::ScopedUserLocale(const LocaleProfile& p) : m_previous(UserLocale())
{
    SetUserLocale(p);
}

ScopedUserLocale::~ScopedUserLocale()
{
    SetUserLocale(m_previous);
}

} // namespace tv

namespace {
// Names by LCTYPE: day 1 is Monday and 7 Sunday; months 1..12.
bool nameValue(const tv::LocaleProfile& p, LCTYPE type, QString& value)
{
    // The LCTYPEs count from Monday but the profile's lists start at Sunday. Monday gives (0 + 1)
    // % 7 = 1 and Sunday gives (6 + 1) % 7 = 0.
    auto dayIndex = [](LCTYPE first, LCTYPE t) { return static_cast<int>((t - first + 1) % 7); };
    if (type >= LOCALE_SDAYNAME1 && type < LOCALE_SDAYNAME1 + 7) {
        // QStringList::value returns an empty string for an index past the end, so a short list in
        // a profile does not read out of bounds.
        value = p.dayNames.value(dayIndex(LOCALE_SDAYNAME1, type));
        return true;
    }
    if (type >= LOCALE_SABBREVDAYNAME1 && type < LOCALE_SABBREVDAYNAME1 + 7) {
        value = p.abbrevDayNames.value(dayIndex(LOCALE_SABBREVDAYNAME1, type));
        return true;
    }
    if (type >= LOCALE_SMONTHNAME1 && type < LOCALE_SMONTHNAME1 + 12) {
        value = p.monthNames.value(static_cast<int>(type - LOCALE_SMONTHNAME1));
        return true;
    }
    if (type >= LOCALE_SABBREVMONTHNAME1 && type < LOCALE_SABBREVMONTHNAME1 + 12) {
        value = p.abbrevMonthNames.value(static_cast<int>(type - LOCALE_SABBREVMONTHNAME1));
        return true;
    }
    return false;
}
} // namespace

int GetLocaleInfo(LCID, LCTYPE type, char16_t* buffer, int size)
{
    const tv::LocaleProfile& p = tv::UserLocale();
    QString value;
    // The flag is the top bit; 0x8000001F becomes 0x1F and then matches LOCALE_SSHORTDATE.
    type &= ~LOCALE_NOUSEROVERRIDE;
    // With the top bit just cleared, no caller's type can equal this marker.
    if (nameValue(p, type, value))
        type = 0xFFFFFFFFu; // handled
    switch (type) {
    case 0xFFFFFFFFu: break;
    case LOCALE_ILZERO: value = QString::number(p.leadingZero); break;
    case LOCALE_INEGNUMBER: value = QString::number(p.negativeOrder); break;
    // Four hex digits padded with zeros: 0x0408 gives "0408".
    case LOCALE_ILANGUAGE: value = QStringLiteral("%1").arg(p.lcid, 4, 16, QLatin1Char('0')); break;
    case LOCALE_SDECIMAL: value = p.decimalSeparator; break;
    case LOCALE_STHOUSAND: value = p.thousandSeparator; break;
    case LOCALE_SGROUPING: value = p.grouping; break;
    case LOCALE_IDIGITS: value = QString::number(p.decimalDigits); break;
    case LOCALE_SCURRENCY: value = p.currencySymbol; break;
    case LOCALE_ICURRDIGITS: value = QString::number(p.currencyDigits); break;
    case LOCALE_SDATE: value = p.dateSeparator; break;
    case LOCALE_STIME: value = p.timeSeparator; break;
    case LOCALE_SSHORTDATE: value = p.shortDate; break;
    case LOCALE_SLONGDATE: value = p.longDate; break;
    // The enumerators carry the numbers reported here, so DayMonthYear gives "1"; renumbering them
    // would change the result.
    case LOCALE_IDATE: value = QString::number(static_cast<int>(p.dateOrder)); break;
    case LOCALE_S1159: value = p.amDesignator; break;
    case LOCALE_S2359: value = p.pmDesignator; break;
    case LOCALE_SNEGATIVESIGN: value = p.negativeSign; break;
    case LOCALE_STIMEFORMAT: value = p.timeFormat; break;
    case LOCALE_IDEFAULTANSICODEPAGE: value = QString::number(p.ansiCodePage); break;
    case LOCALE_IDEFAULTCODEPAGE: value = QString::number(p.oemCodePage); break;
    default: return 0;
    }
    return tv::CopyOut(value, buffer, size);
}

LCID GetUserDefaultLCID() { return tv::UserLocale().lcid; }
LCID GetSystemDefaultLCID() { return tv::UserLocale().lcid; }
UINT GetACP() { return 1253; }
UINT GetOEMCP() { return 737; }
