// Rounding of amounts: half away from zero on the printed fraction, with an optional step.
// Every intermediate value is printed and read back as the runtime does, so that results
// match, digit for digit, the amounts stored and printed elsewhere by the same rule.
#include "tvframelib/core/TVMath.h"

#include "tvframelib/core/CoreText.h"

#include <cmath>

namespace {

enum class Mode { Nearest, AwayFromZero };

double Factor(int decimals)
{
    if (decimals >= 0)
        return std::pow(10.0, decimals);
    return 1.0 / std::pow(10.0, -static_cast<double>(decimals));  // INT_MIN has no int negation
}

double ReadBack(const QString& printed)
{
    return tv::core::Atof(printed);
}

QString FixedFormat(int decimals)
{
    // The "%%.%df" format of the last place; a negative count has no places to print.
    return tv::Format("%%.%df", decimals < 0 ? 0 : decimals);
}

// Brings the last decimal place of `value` (already rounded to `decimals`) to a multiple of
// `step`: to the nearest multiple (halves up) or to the next one away from zero.
double ApplyStep(double value, int decimals, double factor, UINT step, Mode mode)
{
    const QString format = FixedFormat(decimals);
    const double sign = value < 0 ? -1.0 : 1.0;
    const UINT units = tv::core::AtoUnits(tv::Format(format, value * factor));
    const UINT m = units % step;
    double moved = units;
    if (m != 0) {
        if (mode == Mode::Nearest && 2.0 * m < step)
            moved -= m;
        else
            moved += step - m;
    }
    return ReadBack(tv::Format(format, sign * moved / factor));
}

double RoundImpl(double value, UINT decimals, UINT step, Mode mode)
{
    if (!std::isfinite(value))
        return value;
    const int d = static_cast<int>(decimals);
    const double f = Factor(d);
    const double p = value * f;
    const double s = p < 0 ? -1.0 : 1.0;
    const double q = p * s;
    double w = std::floor(q);
    const double fraction = ReadBack(tv::Format("%.2f", q - w));
    if (mode == Mode::Nearest ? fraction >= 0.5 : fraction > 0.0)
        w += 1.0;
    double result = ReadBack(tv::Format("%.0f", s * w)) / f;
    if (mode == Mode::Nearest && result == 0.0)
        result = 0.0; // +0, never -0
    if (step == 0)
        return result;
    return ApplyStep(result, d, f, step, mode);
}

} // namespace

double CTVMath::Round(double value, UINT decimals, UINT step)
{
    return RoundImpl(value, decimals, step, Mode::Nearest);
}

double CTVMath::Ceiling(double value, UINT decimals, UINT step)
{
    return RoundImpl(value, decimals, step, Mode::AwayFromZero);
}
