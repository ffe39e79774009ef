// Internal helpers of the core subsystem for reading numbers back from text, as the C runtime
// reads them in the "C" locale whatever the process locale is.
#pragma once

#include "platform/mfc/String.h"

namespace tv::core {

// The value of the text's leading number as atof reads it (white space skipped, sign, digits,
// '.', exponent); 0 when nothing numeric leads the text.
double Atof(const QString& text);
// The text's leading decimal integer as atoi reads it; 0 when none; clamped to the int range.
int Atoi(const QString& text);
// The text's leading number taken toward zero as an unsigned 32-bit count, as the runtime's
// double-to-unsigned conversion of a value in range; values past 4294967295 are clamped.
UINT AtoUnits(const QString& text);

} // namespace tv::core
