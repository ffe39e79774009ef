// The formula evaluator: each line of the input is one formula, evaluated in order by one
// evaluator (so assignments of earlier lines are variables of later ones). The leading byte
// picks the evaluator's modes and which number helpers see the result.
#include "tests/fuzz/FuzzTargets.h"

#include "tvframelib/core/TVMath.h"

#include <QtCore/QStringList>

#include <cmath>

namespace tv::fuzz {

namespace {

// The evaluator with the extended syntax (texts, comparisons) switched on or off.
class FuzzMath : public CTVMath {
public:
    explicit FuzzMath(bool extended) { m_bExtendedSyntax = extended ? 1 : 0; }
};

} // namespace

void FuzzFormula(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    FuzzMath math((mode & 1) != 0);
    math.SetVariableNoCase((mode & 2) != 0);
    math.SetGrads((mode & 4) != 0);
    math.SetPrecision((mode >> 4) & 0x0F);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const CString formula(line);
        try {
            if (mode & 8) {
                math.Hex2Dec(formula);
                math.Bin2Dec(formula);
                continue;
            }
            const CTVMath::CComplex value = math.Evaluate(formula);
            math.Complex2Str(value);
            if (value.IsReal() && std::isfinite(value.real())) {
                math.NumToStr(value.real(), 2, 1, CTVMath::LangGreek);
                math.GetEuro(value.real(), 2, 0, CTVMath::LangEnglish);
                math.GetIntOfDbl(value.real(), 2);
                CTVMath::Round(value.real(), 2, mode & 0x40 ? 5 : 0);
                CTVMath::Ceiling(value.real(), 2, mode & 0x40 ? 5 : 0);
            }
        } catch (const CString&) {
        } catch (const char*) {
        }
    }
}

} // namespace tv::fuzz
