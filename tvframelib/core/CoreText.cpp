/*
 * Turns the leading number of a text into a double, an int or an unsigned count. Atof first copies
 * the characters it accepts into a separate string and converts only that; AtoUnits builds on
 * Atof, while Atoi goes through strtoll.
 */
#include "tvframelib/core/CoreText.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace tv::core {
namespace {

locale_t CLocale()
{
    // Created on first use and kept for the life of the process, so callers must not free it.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

double Atof(const QString& text)
{
    // Only the runtime's own grammar is taken: glibc would also read "inf", "nan" and hex.
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    std::string number;
    if (*p == '+' || *p == '-')
        number += *p++;
    int digits = 0;
    for (; isDigit(*p); ++p, ++digits)
        number += *p;
    if (*p == '.') {
        number += *p++;
        for (; isDigit(*p); ++p, ++digits)
            number += *p;
    }
    if (digits == 0)
        return 0.0;
    // The marker is rewritten as "e" because strtod does not know "d": "1.5D2" becomes "1.5e2", or
    // 150. In "12e+" no digit follows, so the exponent is dropped and 12 remains.
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        const char* q = p + 1;
        std::string exponent = "e";
        if (*q == '+' || *q == '-')
            exponent += *q++;
        if (isDigit(*q)) {
            for (; isDigit(*q); ++q)
                exponent += *q;
            number += exponent;
        }
    }
    return strtod_l(number.c_str(), nullptr, CLocale());
}

int Atoi(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // strtoll saturates at the 64-bit limits, so even longer numbers reach the right clamp below.
    const long long v = strtoll(bytes.constData(), nullptr, 10);
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

UINT AtoUnits(const QString& text)
{
    // The sign is dropped before truncation, so "-3.9" gives 3.
    const double v = std::trunc(std::fabs(Atof(text)));
    // A number too large for a double arrives as infinity and fails this test as well.
    if (!(v < 4294967296.0))
        return 4294967295u;
    return static_cast<UINT>(v);
}

} // namespace tv::core
