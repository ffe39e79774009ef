/*
 * Checks rounding and ceiling to a number of decimals, with an optional step for the last kept
 * place. Both functions work on the size of the number and treat negative values as mirror images.
 * They differ in the sign of a zero result, which needs tests of its own because -0.0 compares
 * equal to 0.0.
 */
#include "tvframelib/core/TVMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct RoundCase {
    double value;
    int decimals;
    UINT step;
    double expected;
};

// The parameter is unsigned, but negative decimals are meaningful: -2 converted to UINT rounds to
// hundreds, so 1250 gives 1300.
UINT Dec(int d)
{
    return static_cast<UINT>(d);
}

} // namespace

TEST(CTVMathRound, HalfAwayFromZeroOnThePrintedFraction)
{
    const RoundCase cases[] = {
        {2.345, 2, 0, 2.35},     // 234.4999999... counts as a half
        {-2.345, 2, 0, -2.35},
        {2.5, 0, 0, 3},
        {-2.5, 0, 0, -3},
        {1.005, 2, 0, 1.01},
        {2.675, 2, 0, 2.68},     // printf alone gives 2.67
        {0.494, 2, 0, 0.49},
        {12.3449, 2, 0, 12.34},  // judged after rounding to two places: 0.49 stays below
        {12.3495, 2, 0, 12.35},  // 0.495 prints 0.50
        {1234, -2, 0, 1200},
        {1250, -2, 0, 1300},
        {-1250, -2, 0, -1300},
        {1234.5678, 3, 0, 1234.568},
        {123456789.125, 2, 0, 123456789.13},
        {7, 0, 0, 7},
    };
    for (const RoundCase& c : cases)
        EXPECT_DOUBLE_EQ(CTVMath::Round(c.value, Dec(c.decimals), c.step), c.expected)
            << c.value << " to " << c.decimals;
}

TEST(CTVMathRound, ZeroIsAlwaysPositive)
{
    const double r = CTVMath::Round(-0.001, 2, 0);
    EXPECT_EQ(r, 0.0);
    EXPECT_FALSE(std::signbit(r));
    EXPECT_FALSE(std::signbit(CTVMath::Round(-0.4, 0, 0)));
}

TEST(CTVMathRound, StepBringsTheLastPlaceToTheNearestMultiple)
{
    // The step counts in units of the last decimal. 1.23 with step 5 is 123 units, which go to
    // 125, and a half goes away from zero: 125 with step 10 gives 130.
    const RoundCase cases[] = {
        {1.23, 2, 5, 1.25}, {1.22, 2, 5, 1.20}, {1.275, 2, 10, 1.3}, {-1.22, 2, 5, -1.20},
        {-1.23, 2, 5, -1.25}, {1.25, 2, 5, 1.25}, {1.24, 2, 10, 1.2}, {1.25, 2, 10, 1.3},
        {17, 0, 5, 15}, {18, 0, 5, 20}, {0.02, 2, 5, 0.0}, {99.99, 2, 5, 100.0},
    };
    for (const RoundCase& c : cases)
        EXPECT_DOUBLE_EQ(CTVMath::Round(c.value, Dec(c.decimals), c.step), c.expected)
            << c.value << " step " << c.step;
}

TEST(CTVMathCeiling, AwayFromZeroDroppingNoise)
{
    // A very small excess is dropped before rounding up: 1.00001 is 100.001 hundredths and stays
    // 1.00, but 1.001 is 100.1 and becomes 1.01.
    const RoundCase cases[] = {
        {1.00001, 2, 0, 1.00}, {1.001, 2, 0, 1.01}, {1.01, 1, 0, 1.1},   {-1.01, 1, 0, -1.1},
        {1.21, 2, 5, 1.25},    {1.25, 2, 5, 1.25},  {1.26, 2, 5, 1.30},  {-1.21, 2, 5, -1.25},
        {5, 0, 0, 5},          {5.2, 0, 0, 6},      {1201, -2, 0, 1300},
    };
    for (const RoundCase& c : cases)
        EXPECT_DOUBLE_EQ(CTVMath::Ceiling(c.value, Dec(c.decimals), c.step), c.expected)
            << c.value << " to " << c.decimals << " step " << c.step;
}

TEST(CTVMathCeiling, KeepsNegativeZero)
{
    EXPECT_TRUE(std::signbit(CTVMath::Ceiling(-0.00001, 2, 0)));
}

TEST(CTVMathRound, NonFiniteValuesPassThrough)
{
    // NaN never equals itself, so it needs isnan instead of EXPECT_EQ.
    EXPECT_TRUE(std::isnan(CTVMath::Round(std::numeric_limits<double>::quiet_NaN(), 2, 0)));
    EXPECT_EQ(CTVMath::Round(std::numeric_limits<double>::infinity(), 2, 5),
              std::numeric_limits<double>::infinity());
}
