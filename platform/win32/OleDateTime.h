// OLE dates: DATE values (days since 1899-12-30 as a double), the conversions between them and
// SYSTEMTIME, the OLE date parser and the date texts (COleDateTime builds on them).
//
// Invariants:
//  1. A DATE's integer part counts days from 1899-12-30 and its fraction is the time of day;
//     before the epoch the integer part is negative and the fraction still counts forward
//     (-1.25 is 1899-12-29 06:00), so DATEs are not continuous below 0: arithmetic goes
//     through the linear value (DoubleFromDate / DateFromDouble).
//  2. Valid DATEs lie from 0100-01-01 (-657434) to 9999-12-31 23:59:59 (2958465.99999...);
//     conversions resolve to the second, rounding to the nearest one.
//  3. Parsing uses the user locale's date order, separators, month names and AM/PM
//     designators (Locale.h); the current time comes from the injectable clock (Clock.h).
#pragma once

#include "platform/win32/Locale.h"
#include "platform/win32/WinTypes.h"

constexpr DWORD VAR_TIMEVALUEONLY = 0x00000001;
constexpr DWORD VAR_DATEVALUEONLY = 0x00000002;
#ifndef DISP_E_TYPEMISMATCH
#define DISP_E_TYPEMISMATCH (static_cast<HRESULT>(0x80020005u))
#endif
#ifndef DISP_E_OVERFLOW
#define DISP_E_OVERFLOW (static_cast<HRESULT>(0x8002000Au))
#endif

// Windows' conversions. SystemTimeToVariantTime fails (FALSE) for a month outside 1..12, a
// day above 31, a time field out of range or a year above 9999; a day past the month's end
// rolls into the next month and day 0 is the last day of the previous month, as on Windows.
// Years 0..29 are 2000..2029 and 30..99 are 1930..1999. Milliseconds are ignored.
INT SystemTimeToVariantTime(const SYSTEMTIME* systemTime, DATE* variantTime);
// FALSE outside the valid range (then `systemTime` is unchanged); fills the day of the week and
// sets milliseconds to 0.
INT VariantTimeToSystemTime(DATE variantTime, SYSTEMTIME* systemTime);
// The OLE date parser (see tv::ParseOleDate).
HRESULT VarDateFromStr(LPCWSTR text, LCID locale, ULONG flags, DATE* result);

namespace tv {
// The valid range of DATE values (invariant 2).
constexpr double kMinOleDate = -657434.0;         // 0100-01-01
constexpr double kMaxOleDate = 2958465.99999999;  // 9999-12-31 23:59:59
// DATE <-> the linear day count used for arithmetic and ordering.
double DoubleFromDate(DATE date);
DATE DateFromDouble(double value);
// Parses a date and/or time as the OLE date parser does in the profile's locale: numbers
// separated by the date separator, '/', '-', '.', ',' or blanks; times as h:mm[:ss] with an
// optional AM/PM designator; month names (the profile's and English, any case, accents
// ignored). Three date numbers take the locale's order, falling back to month-day-year or
// day-month-year when the locale's order gives no valid date, and to year-month-day when the
// first is a year; two numbers are a day and a month of the current year (or a month and a
// year). A text with only a time gives that time on 1899-12-30. Returns S_OK, or
// DISP_E_TYPEMISMATCH for a text that is no date (empty, unknown words, impossible days) and
// DISP_E_OVERFLOW for a year beyond 9999.
HRESULT ParseOleDate(const QString& text, DWORD flags, const LocaleProfile& profile, DATE& result);
// The date written by strftime codes in the "C" locale, as the C runtime's strftime writes them
// (%a %A %b %B %c %d %H %I %j %m %M %p %S %U %w %W %x %X %y %Y %z %Z %%, with '#' removing
// leading zeros and giving the long forms of %c and %x). FALSE (and `out` unspecified) for a
// code the runtime rejects or a date that is not valid. CTime and COleDateTime format with it.
bool FormatStrftime(const SYSTEMTIME& st, const QString& format, QString& out);
// The date as VarBstrFromDate writes it in the profile: short date and time, the date alone
// when the time is midnight, the time alone on 1899-12-30 (flags VAR_DATEVALUEONLY and
// VAR_TIMEVALUEONLY restrict it). Empty for an invalid DATE.
QString FormatOleDate(DATE date, DWORD flags, const LocaleProfile& profile);
} // namespace tv
