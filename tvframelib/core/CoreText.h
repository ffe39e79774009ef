// Internal helpers of the core subsystem for reading numbers back from text, as the C runtime
// reads them in the "C" locale whatever the process locale is.
#pragma once

#include "platform/mfc/String.h"

namespace tv::core {

// The value of the text's leading number as the Windows C runtime's atof reads it, in the "C"
// locale: white space skipped, a sign, digits with at most one '.', and an exponent brought by
// e, E, d or D (taken only when digits follow it); 0 when no digit leads the text. "inf",
// "nan" and hexadecimal forms are not numbers ("0x1A" is 0). Out of range: +-HUGE_VAL or 0.
double Atof(const QString& text);
// The text's leading decimal integer as atoi reads it; 0 when none; clamped to the int range.
int Atoi(const QString& text);
// The text's leading number taken toward zero as an unsigned 32-bit count, as the runtime's
// double-to-unsigned conversion of a value in range; values past 4294967295 are clamped.
UINT AtoUnits(const QString& text);

} // namespace tv::core
