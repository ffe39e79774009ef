// The user's locale as Windows' GetLocaleInfo reports it. The default profile is a Greek
// Windows; tests set their own profile. Numbers written by Format and the other
// number-to-text conversions never look here: they use the "C" locale.
#pragma once

#include "platform/win32/WinTypes.h"

#include <QtCore/QString>

namespace tv {

enum class DateOrder { MonthDayYear = 0, DayMonthYear = 1, YearMonthDay = 2 };

struct LocaleProfile {
    QString decimalSeparator = QStringLiteral(",");
    QString thousandSeparator = QStringLiteral(".");
    QString grouping = QStringLiteral("3;0");
    QString dateSeparator = QStringLiteral("/");
    QString timeSeparator = QStringLiteral(":");
    QString shortDate = QStringLiteral("d/M/yyyy");
    QString longDate = QStringLiteral("dddd, d MMMM yyyy");
    QString timeFormat = QStringLiteral("h:mm:ss tt");
    QString amDesignator = QString::fromUtf8("πμ");
    QString pmDesignator = QString::fromUtf8("μμ");
    QString currencySymbol = QString::fromUtf8("€");
    QString negativeSign = QStringLiteral("-");
    DateOrder dateOrder = DateOrder::DayMonthYear;
    int decimalDigits = 2;
    int currencyDigits = 2;
    UINT ansiCodePage = 1253;
    UINT oemCodePage = 737;
    DWORD lcid = 0x0408; // Greek
};

// The profile in force (a Greek Windows unless a test or the user's settings set another).
const LocaleProfile& UserLocale();
void SetUserLocale(const LocaleProfile& profile);
LocaleProfile GreekWindowsProfile();
// An English (United States) Windows, the second profile the tests use.
LocaleProfile EnglishUsWindowsProfile();

} // namespace tv

// GetLocaleInfo's LCTYPE values the system asks for.
using LCID = DWORD;
using LCTYPE = DWORD;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCTYPE LOCALE_ILANGUAGE = 0x00000001;
constexpr LCTYPE LOCALE_SDECIMAL = 0x0000000E;
constexpr LCTYPE LOCALE_STHOUSAND = 0x0000000F;
constexpr LCTYPE LOCALE_SGROUPING = 0x00000010;
constexpr LCTYPE LOCALE_IDIGITS = 0x00000011;
constexpr LCTYPE LOCALE_SCURRENCY = 0x00000014;
constexpr LCTYPE LOCALE_ICURRDIGITS = 0x00000019;
constexpr LCTYPE LOCALE_SDATE = 0x0000001D;
constexpr LCTYPE LOCALE_STIME = 0x0000001E;
constexpr LCTYPE LOCALE_SSHORTDATE = 0x0000001F;
constexpr LCTYPE LOCALE_SLONGDATE = 0x00000020;
constexpr LCTYPE LOCALE_IDATE = 0x00000021;
constexpr LCTYPE LOCALE_S1159 = 0x00000028;
constexpr LCTYPE LOCALE_S2359 = 0x00000029;
constexpr LCTYPE LOCALE_SNEGATIVESIGN = 0x00000051;
constexpr LCTYPE LOCALE_STIMEFORMAT = 0x00001003;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x00001004;
constexpr LCTYPE LOCALE_IDEFAULTCODEPAGE = 0x0000000B;

// Copies the value into `buffer` (at most `size` characters with the terminator) and returns
// the characters written with the terminator; with size 0 returns the size needed; 0 for an
// unknown LCTYPE or a buffer too small.
int GetLocaleInfo(LCID locale, LCTYPE type, char16_t* buffer, int size);
LCID GetUserDefaultLCID();
UINT GetACP();
UINT GetOEMCP();
