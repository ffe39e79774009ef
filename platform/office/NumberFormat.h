// The text a cell shows: a value rendered through an Excel number format, as Excel shows it.
//
//  1. Formats come in two forms. The system hands them over as a Greek Excel shows them ("local":
//     ',' decimals, '.' thousands); the file and this renderer take the invariant form ('.'
//     decimals, ',' thousands), which InvariantNumberFormat makes. The separators, the date and
//     time separators and the month and day names that appear in the shown text are those of the
//     locale profile the caller passes.
//  2. A format has up to four sections separated by ';' (positive, negative, zero, text), or
//     sections chosen by conditions ("[>=1000]0.0,\"K\";0": the first whose condition holds, a
//     section without one takes the rest). Only the first section shows a minus sign. Digits "0",
//     "#" and "?", the decimal point, thousands grouping and scaling commas, "%", "E+"/"E-",
//     fractions ("# ?/?", "# ??/??", a fixed denominator as in "# ?/8"), quoted and escaped
//     literals, "_x" (a blank), "*x" (no fill), colours and locales ("[Red]", "[$-409]": shown as
//     nothing), currency symbols ("[$€-408]" shows "€"), "General" and "@" are understood. A
//     section with y, m, d, h or s is a date and time: serial days (invariant 5), "AM/PM", "A/P",
//     elapsed spans ("[h]:mm:ss", "[mm]:ss", "[s]"), fractions of a second ("ss.0" to "ss.000",
//     the value rounded to them, else to whole seconds) and literal text among the codes.
//     Numbers in scientific form show their exponent as a multiple of the digit places before
//     the point ("##0.0E+0" is engineering notation: 22543 shows "22.5E+3").
//     A format with a part not understood (an unknown bracket, an unclosed quote or bracket,
//     digits in a date anywhere but after its seconds) shows the value as General, never part of
//     a text.
//  3. Numbers are rounded for showing as Excel does: half away from zero, on the number's first
//     15 significant decimal digits (so 2.675 shows 2.68 with two decimals), and RoundDecimal is
//     the same rounding for the ROUND function.
//  4. Texts show as they are (through the text section when there is one), booleans as
//     TRUE/FALSE, Excel's error values by their names ("#DIV/0!"), empty values as nothing; a date
//     outside the calendar (a negative serial) shows as "#" signs, as a cell too narrow for it.
//  5. Serials are days in Excel's 1900 date system: 1 is 1 January 1900, 60 the 29 February 1900
//     that Excel counts though it never was, 61 is 1 March 1900 (from there on the same days as
//     OLE dates), and 0 is "January 0, 1900", so that a duration of 1.5 days under
//     d "days" hh:mm shows "1 days 12:00". A date value (VT_DATE, an OLE date) is shown, computed
//     and written to a workbook as its serial in this system (ExcelSerialFromOleDate).
#pragma once

#include "platform/ado/Variant.h"
#include "platform/win32/Locale.h"

#include <QtCore/QString>

namespace tv::office {

// The format a cell takes for a date value when it has none of its own (also in the file).
inline constexpr const char* kDefaultDateFormat = "dd/mm/yyyy";

// The invariant form of a format written in the local form (invariant 1): '.' and ',' change
// places outside quoted and escaped parts.
QString InvariantNumberFormat(const QString& local);

// The text `value` shows under the invariant format `format` (empty or "General": General),
// with the separators and names of `profile`. Never fails: what the format does not say is
// shown as General.
QString ShowValue(const _variant_t& value, const QString& format, const tv::LocaleProfile& profile);

// The serial of an OLE date (VT_DATE) in Excel's 1900 date system (invariant 5): the same from
// 1 March 1900 on and for times alone (below 1); a day less from 31 December 1899 to
// 28 February 1900. Dates before 30 December 1899 stay negative, which no date format shows.
double ExcelSerialFromOleDate(double date);

// `value` rounded to `decimals` places (negative: tens, hundreds, ...) as Excel rounds
// (invariant 3). Values that are not finite come back unchanged.
double RoundDecimal(double value, int decimals);

// Excel's error values as automation hands them over: VT_ERROR with 0x800A0000 + the error's
// number (2007 #DIV/0!, 2015 #VALUE!, 2023 #REF!, 2029 #NAME?, 2036 #NUM!, 2042 #N/A).
enum class CellError { Null = 2000, Div0 = 2007, Value = 2015, Ref = 2023, Name = 2029, Num = 2036, NA = 2042 };
_variant_t ErrorValue(CellError error);
// The name of an error value ("#DIV/0!"); empty for anything else.
QString ErrorName(const _variant_t& value);

} // namespace tv::office
