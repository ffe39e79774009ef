// Exact conversions of a DECIMAL to a whole number and to a currency amount, done on its
// 96-bit mantissa: a double holds only 53 bits, so bigint's ends and money's ends would move.
#include "platform/ado/Variant.h"

#include <limits>

namespace {

using u128 = unsigned __int128;

u128 MantissaOf(const DECIMAL& d) { return (u128(d.Hi32) << 64) | d.Lo64; }

u128 PowerOfTen(int n)
{
    u128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// The magnitude of a whole number of sign `negative` as a long long within lo..hi.
bool Signed(u128 magnitude, bool negative, long long lo, long long hi, long long& out)
{
    if (negative) {
        // -lo without overflowing at LLONG_MIN
        const u128 limit = lo < 0 ? u128(-(lo + 1)) + 1 : 0;
        if (magnitude > limit || (lo > 0 && magnitude != 0))
            return false;
        out = magnitude == 0 ? 0 : -static_cast<long long>(magnitude - 1) - 1;
        return out >= lo;
    }
    if (hi < 0 || magnitude > u128(hi))
        return false;
    out = static_cast<long long>(magnitude);
    return out >= lo;
}

} // namespace

namespace tv::ado {

bool DecimalToInteger(const DECIMAL& d, long long lo, long long hi, long long& out)
{
    u128 q = MantissaOf(d);
    if (d.scale > 0) {
        const u128 p = PowerOfTen(d.scale);
        const u128 r = q % p;
        q /= p;
        // a half goes to the even neighbour, as OLE rounds
        if (2 * r > p || (2 * r == p && (q & 1) != 0))
            ++q;
    }
    return Signed(q, (d.sign & DECIMAL_NEG) != 0, lo, hi, out);
}

int DecimalCompare(const DECIMAL& a, const DECIMAL& b)
{
    u128 ma = MantissaOf(a);
    u128 mb = MantissaOf(b);
    const bool negativeA = (a.sign & DECIMAL_NEG) != 0 && ma != 0;
    const bool negativeB = (b.sign & DECIMAL_NEG) != 0 && mb != 0;
    if (negativeA != negativeB)
        return negativeA ? -1 : 1;
    // both magnitudes at the larger scale; one that cannot be raised is past 128 bits and so
    // above the other's 96
    int magnitude = 0;
    const u128 most = ~u128(0);
    if (a.scale < b.scale) {
        const u128 p = PowerOfTen(b.scale - a.scale);
        if (ma > most / p)
            magnitude = 1;
        else
            ma *= p;
    } else if (b.scale < a.scale) {
        const u128 p = PowerOfTen(a.scale - b.scale);
        if (mb > most / p)
            magnitude = -1;
        else
            mb *= p;
    }
    if (magnitude == 0)
        magnitude = ma < mb ? -1 : (ma > mb ? 1 : 0);
    return negativeA ? -magnitude : magnitude;
}

DECIMAL CurrencyAsDecimal(const CY& amount)
{
    DECIMAL d;
    d.scale = 4;
    d.sign = amount.int64 < 0 ? DECIMAL_NEG : 0;
    d.Lo64 = amount.int64 < 0 ? ULONGLONG(0) - ULONGLONG(amount.int64) : ULONGLONG(amount.int64);
    return d;
}

bool WholeNumberOf(const _variant_t& v, long long& out)
{
    switch (v.vt) {
    case VT_BOOL: out = v.boolVal ? -1 : 0; return true;
    case VT_UI1: out = v.bVal; return true;
    case VT_I2: out = v.iVal; return true;
    case VT_I4: out = v.lVal; return true;
    case VT_INT: out = v.intVal; return true;
    case VT_UI4: out = v.ulVal; return true;
    case VT_I8: out = v.llVal; return true;
    default: return false;
    }
}

bool ExactDecimalOf(const _variant_t& v, DECIMAL& out)
{
    if (v.vt == VT_DECIMAL) {
        out = v.decVal;
        return true;
    }
    if (v.vt == VT_CY) {
        out = CurrencyAsDecimal(v.cyVal);
        return true;
    }
    long long whole = 0;
    if (!WholeNumberOf(v, whole))
        return false;
    DECIMAL d;
    d.sign = whole < 0 ? DECIMAL_NEG : 0;
    d.Lo64 = whole < 0 ? ULONGLONG(0) - ULONGLONG(whole) : ULONGLONG(whole);
    out = d;
    return true;
}

bool DecimalToCurrency(const DECIMAL& d, CY& out)
{
    u128 m = MantissaOf(d);
    if (d.scale > 4) {
        const u128 p = PowerOfTen(d.scale - 4);
        const u128 r = m % p;
        m /= p;
        if (2 * r >= p)  // half away from zero, as SQL Server rounds to money's four decimals
            ++m;
    } else {
        m *= PowerOfTen(4 - d.scale);  // at most 2^96 * 10^4: within 128 bits
    }
    long long amount = 0;
    if (!Signed(m, (d.sign & DECIMAL_NEG) != 0, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), amount))
        return false;
    out.int64 = amount;
    return true;
}

bool DecimalFromTextWhole(const QString& text, DECIMAL& out)
{
    DECIMAL d;
    if (!DecimalFromText(text, d))
        return false;
    // the text's significant digits against the DECIMAL's: DecimalFromText drops the decimals
    // that do not fit
    const auto digitsOf = [](QStringView t) {
        QString digits;
        for (QChar c : t) {
            if (c == u'e' || c == u'E')
                break;
            if (c.isDigit())
                digits += c;
        }
        while (digits.startsWith(u'0'))
            digits.remove(0, 1);
        while (digits.endsWith(u'0'))
            digits.chop(1);
        return digits;
    };
    const QString given = text.trimmed();
    if (given.contains(u'e') || given.contains(u'E'))
        return false;  // only plain texts are checked digit by digit
    if (digitsOf(given) != digitsOf(DecimalToText(d)))
        return false;
    out = d;
    return true;
}

} // namespace tv::ado
