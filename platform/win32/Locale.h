// The user's locale as Windows' GetLocaleInfo reports it, and the texts that GetDateFormat,
// GetTimeFormat and GetNumberFormat write with it (LocaleFormat.cpp). The default profile is a
// Greek Windows (decimal ",", thousands ".", "d/M/yyyy", "h:mm:ss tt" with "πμ"/"μμ", Greek
// month and day names with the genitive after a day number); an English (United States)
// Windows is the second profile. Tests set a profile explicitly (ScopedUserLocale). Numbers
// written by Format and the other number-to-text conversions never look here: they use the
// "C" locale.
#pragma once

#include "platform/win32/WinTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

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
    int leadingZero = 1;    // LOCALE_ILZERO: "0,5" rather than ",5"
    int negativeOrder = 1;  // LOCALE_INEGNUMBER: 0 "(1,1)", 1 "-1,1", 2 "- 1,1", 3 "1,1-", 4 "1,1 -"
    // Month names January..December: nominative, genitive (after a day number, as in
    // "15 Ιανουαρίου") and abbreviated; day names Sunday..Saturday, full and abbreviated.
    QStringList monthNames = QString::fromUtf8("Ιανουάριος Φεβρουάριος Μάρτιος Απρίλιος Μάιος Ιούνιος Ιούλιος "
                                               "Αύγουστος Σεπτέμβριος Οκτώβριος Νοέμβριος Δεκέμβριος")
                                 .split(u' ');
    QStringList genitiveMonthNames = QString::fromUtf8("Ιανουαρίου Φεβρουαρίου Μαρτίου Απριλίου Μαΐου Ιουνίου "
                                                       "Ιουλίου Αυγούστου Σεπτεμβρίου Οκτωβρίου Νοεμβρίου Δεκεμβρίου")
                                         .split(u' ');
    QStringList abbrevMonthNames =
        QString::fromUtf8("Ιαν Φεβ Μαρ Απρ Μαϊ Ιουν Ιουλ Αυγ Σεπ Οκτ Νοε Δεκ").split(u' ');
    QStringList dayNames = QString::fromUtf8("Κυριακή Δευτέρα Τρίτη Τετάρτη Πέμπτη Παρασκευή Σάββατο").split(u' ');
    QStringList abbrevDayNames = QString::fromUtf8("Κυρ Δευ Τρι Τετ Πεμ Παρ Σαβ").split(u' ');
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

// Copies `value` and a terminator into `buffer` as the Windows locale calls do: returns the
// characters written with the terminator, the size needed when `size` is 0, and 0 when the
// buffer is null or too small.
int CopyOut(const QString& value, char16_t* buffer, int size);

// Sets a profile for the lifetime of the object and restores the previous one (tests).
class ScopedUserLocale {
public:
    explicit ScopedUserLocale(const LocaleProfile& profile);
    ~ScopedUserLocale();
    ScopedUserLocale(const ScopedUserLocale&) = delete;
    ScopedUserLocale& operator=(const ScopedUserLocale&) = delete;

private:
    LocaleProfile m_previous;
};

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
constexpr LCTYPE LOCALE_ILZERO = 0x00000012;
constexpr LCTYPE LOCALE_INEGNUMBER = 0x00001010;
constexpr LCTYPE LOCALE_SDAYNAME1 = 0x0000002A;        // Monday; ..7 is Sunday
constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x00000031;  // Monday; ..7 is Sunday
constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x00000038;      // ..12 (LOCALE_SMONTHNAME12 = 0x43)
constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x00000044; // ..12 (0x4F)
constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;
constexpr LCID LANG_USER_DEFAULT = 0x0400;

// Copies the value into `buffer` (at most `size` characters with the terminator) and returns
// the characters written with the terminator; with size 0 returns the size needed; 0 for an
// unknown LCTYPE or a buffer too small.
int GetLocaleInfo(LCID locale, LCTYPE type, char16_t* buffer, int size);
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
UINT GetACP();
UINT GetOEMCP();

// GetDateFormat / GetTimeFormat / GetNumberFormat with the profile in force.
constexpr DWORD DATE_SHORTDATE = 0x00000001;
constexpr DWORD DATE_LONGDATE = 0x00000002;
constexpr DWORD TIME_NOMINUTESORSECONDS = 0x00000001;
constexpr DWORD TIME_NOSECONDS = 0x00000002;
constexpr DWORD TIME_NOTIMEMARKER = 0x00000004;
constexpr DWORD TIME_FORCE24HOURFORMAT = 0x00000008;

struct NUMBERFMTW {
    UINT NumDigits;
    UINT LeadingZero;
    UINT Grouping;        // 3 for groups of three, 0 for none, 32 for 3;2
    LPWSTR lpDecimalSep;
    LPWSTR lpThousandSep;
    UINT NegativeOrder;
};
using NUMBERFMT = NUMBERFMTW;

namespace tv {
// The date written by a picture (d, dd, ddd, dddd, M, MM, MMM, MMMM, y, yy, yyyy, gg, 'quoted
// text'); MMMM is the genitive name when the picture has a day number. An invalid date gives
// an empty string.
QString FormatDatePicture(const SYSTEMTIME& st, const QString& picture, const LocaleProfile& profile);
// The time written by a picture (h, hh, H, HH, m, mm, s, ss, t, tt, 'quoted text'), with the
// TIME_ flags. An invalid time gives an empty string.
QString FormatTimePicture(const SYSTEMTIME& st, const QString& picture, DWORD flags, const LocaleProfile& profile);
// A number text ("-1234.567": optional minus, digits, optional point and digits) in the
// profile's number format, rounded half up to its decimals; empty for a malformed number.
QString FormatNumber(const QString& number, const LocaleProfile& profile, const NUMBERFMTW* format = nullptr);
} // namespace tv

// The Windows calls: `date`/`time` null means now; `format` null means the profile's format
// (DATE_SHORTDATE or DATE_LONGDATE for dates). They return the characters written with the
// terminator, the size needed when `size` is 0, and 0 for an invalid date or time, a malformed
// number or a buffer too small.
int GetDateFormat(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR buffer, int size);
int GetTimeFormat(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size);
int GetNumberFormat(LCID locale, DWORD flags, LPCWSTR value, const NUMBERFMTW* format, LPWSTR buffer, int size);
