// Number-to-text conversions of the ADO wrapper classes (parameter and field getters), in the
// C runtime's forms, plus the date formatting of their text getters.
#pragma once

#include "platform/ado/Variant.h"
#include "platform/mfc/String.h"

CString FormatIntText(int value);
CString FormatLongText(long value);             // the value's low 32 bits, signed
CString FormatULongText(unsigned long value);   // the value's low 32 bits, unsigned
// The runtime's _gcvt_s: `digits` significant digits, fixed notation when the exponent is from
// -5 to digits-1, else "d.ddde+XXX"; trailing zeros dropped, the decimal point always kept
// ("2." for 2.0).
CString FormatDoubleText(double value, int digits);
CString FormatFloatText(float value);           // FormatDoubleText with 10 digits

namespace tv::data {
// An OLE date written with COleDateTime's format codes (%Y %y %m %d %H %I %M %S %p %j %%; other
// codes pass through). An empty format means "%Y-%m-%d %H:%M:%S".
CString FormatOleDate(double oleDate, const CString& format);
// The variant's value as a double: integers, reals, VT_CY and VT_DECIMAL (all 96 bits) by value,
// VT_BOOL as -1/0; FALSE for other types.
bool NumericValue(const _variant_t& v, double& out);
// A VT_CY amount in the user's currency form (grouping, currency digits, symbol).
CString CurrencyText(const CY& value);
}
