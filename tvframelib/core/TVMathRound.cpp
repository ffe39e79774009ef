// Rounding of amounts: CTVMath::Round and CTVMath::Ceiling (see TVMath.h for the invariants).
#include "tvframelib/core/TVMath.h"

#include <cmath>

namespace {

double ReadBack(const CString& text)
{
    return text.qt().toDouble();
}

double Factor(int decimals)
{
    return decimals >= 0 ? std::pow(10.0, decimals) : 1.0 / std::pow(10.0, -decimals);
}

// Brings the last decimal place of `value` to a multiple of `step`; `up` always moves a
// remainder away from zero, otherwise to the nearest multiple (halves up).
double ApplyStep(double value, int decimals, UINT step, bool up)
{
    const double f = Factor(decimals);
    CString printed;
    printed.Format("%.*f", decimals, value * f);
    double unitsD = std::trunc(std::fabs(ReadBack(printed)));
    const UINT units = unitsD < 4294967296.0 ? static_cast<UINT>(unitsD) : 4294967295u;
    const UINT m = units % step;
    double magnitude = units;
    if (m != 0) {
        if (!up && m < step / 2.0)
            magnitude -= m;
        else
            magnitude += step - m;
    }
    const double result = (value < 0 ? -magnitude : magnitude) / f;
    printed.Format("%.*f", decimals, result);
    return ReadBack(printed);
}

double RoundOrCeiling(double value, UINT decimals, UINT step, bool ceiling)
{
    if (!std::isfinite(value))
        return value;
    const int d = static_cast<int>(decimals);
    const double f = Factor(d);
    const double p = value * f;
    const double s = p < 0 ? -1.0 : 1.0;
    const double q = p * s;
    double w = std::floor(q);
    CString fraction;
    fraction.Format("%.2f", q - w);
    const double frac = ReadBack(fraction);
    if (ceiling ? frac > 0.0 : frac >= 0.5)
        w += 1.0;
    CString whole;
    whole.Format("%.0f", s * w);
    double result = ReadBack(whole) / f;
    if (!ceiling && result == 0.0)
        result = 0.0;
    if (step == 0)
        return result;
    return ApplyStep(result, d, step, ceiling);
}

} // namespace

double CTVMath::Round(double value, UINT decimals, UINT step)
{
    return RoundOrCeiling(value, decimals, step, false);
}

double CTVMath::Ceiling(double value, UINT decimals, UINT step)
{
    return RoundOrCeiling(value, decimals, step, true);
}
