// CTVMath: the library's number class. This header holds the rounding every amount goes
// through (TVMathRound.cpp).
//
// Rounding invariants:
//  1. Round is half away from zero, judged on the fraction printed with two decimals, so
//     binary noise such as 234.4999999 (2.345 x 100) counts as a half.
//  2. A zero result is +0 for Round; Ceiling keeps a -0.
//  3. A nonzero step brings the last decimal place to a multiple of the step (Round: to the
//     nearest, halves up; Ceiling: away from zero); units are counted as an unsigned 32-bit
//     number, so a value of more than 4294967295 units is outside the step's range.
#pragma once

#include "platform/win32/WinTypes.h"

class CTVMath {
public:
    // value rounded half away from zero to `decimals` places; `decimals` is read as a signed
    // count (UINT(-2) rounds to hundreds). With a nonzero step the last place becomes the
    // nearest multiple of the step. Never fails; NaN and infinities come back unchanged.
    static double Round(double value, UINT decimals, UINT step);
    // value raised away from zero to `decimals` places (fractions of a unit below 0.005 are
    // dropped); with a nonzero step, to the next multiple of the step away from zero.
    static double Ceiling(double value, UINT decimals, UINT step);
};
