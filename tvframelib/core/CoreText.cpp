#include "tvframelib/core/CoreText.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace tv::core {
namespace {

locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

double Atof(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return strtod_l(bytes.constData(), nullptr, CLocale());
}

int Atoi(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const long long v = strtoll(bytes.constData(), nullptr, 10);
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

UINT AtoUnits(const QString& text)
{
    const double v = std::trunc(std::fabs(Atof(text)));
    if (!(v < 4294967296.0))
        return 4294967295u;
    return static_cast<UINT>(v);
}

} // namespace tv::core
