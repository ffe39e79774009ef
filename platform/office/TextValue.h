// The number Excel reads from a text where a formula needs a number (="1"+"$4.00" is 5): the
// text is read as Excel reads a number, a date or a time typed into a cell, in the user's
// locale, and no further.
//
//  1. Blanks before and after are dropped. A number is digits with the locale's decimal
//     separator and its thousands separator between groups of three digits of the whole part
//     ("1,000", "12,345.5"; not "1,00"), with a sign before it or parentheses around it for a
//     negative ("-5", "+5", "(100)"), the locale's currency symbol before or after it ("$1,000",
//     "($1,000)", "5 €"), a percent sign after it ("50%" is 0.5), an exponent ("1.5E+3"), or a
//     whole number, a blank and a fraction ("1 1/2", "0 1/2"). Excel's largest number
//     (9.99999999999999E+307) is the limit.
//  2. A date, a time, or a date and then a time gives its serial in Excel's 1900 date system
//     (NumberFormat.h): day, month and year in the locale's order, separated by "/", "-" or the
//     locale's date separator; the year first when it has four digits ("2020-01-15"); a year of
//     two digits 00-29 in the 2000s and 30-99 in the 1900s; a day and a month alone in the
//     current year, a month and a four-digit year alone on the month's first day; the locale's
//     month names, full or abbreviated ("5-Jan-2020", "Jan 5, 2020"). Times are h:mm, h:mm:ss or
//     h:mm:ss.000, with hours past 24 when no date comes before them ("25:00" is 1 day and 1
//     hour), or an hour and the locale's AM/PM designator ("3 PM"). Years 1900 to 9999 only.
//  3. Anything else is no number ("inf", "nan", "0x10", "TRUE", "1e400", "1,00", a day that does
//     not exist, the separators of another locale): the formula meets #VALUE!.
#pragma once

#include "platform/win32/Locale.h"

#include <QtCore/QString>

namespace tv::office {

// Excel's largest number typed or computed: a text beyond it is no number.
constexpr double kLargestNumber = 9.99999999999999e307;

// The number Excel reads from `text` in the locale `profile`; false when it reads none.
bool NumberFromText(const QString& text, const tv::LocaleProfile& profile, double& value);

} // namespace tv::office
