// Number helpers of CTVMath: check digits of bank accounts and EAN codes, hexadecimal and
// binary texts, factorial, the Park-Miller generator, interest and the removal of tax.
#include "tvframelib/core/TVMath.h"

#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"

#include "platform/mfc/MsgBox.h"

#include <cmath>
#include <limits>

namespace {

// The modulus is the prime 2^31 - 1, so a state in 1..2147483646 never becomes 0. The 64-bit type
// is needed because the product with the multiplier reaches about 1.04e14.
constexpr std::uint64_t kModulus = 2147483647u;
constexpr std::uint64_t kMultiplier = 48271u;

int DigitValue(TCHAR ch)
{
    // Anything but a digit counts as 0, so a minus sign in a formatted number adds nothing to a
    // sum.
    return (ch >= u'0' && ch <= u'9') ? ch - u'0' : 0;
}

CString CheckText(const char* format, LONG digit)
{
    CString text;
    text.Format(format, digit);
    return text;
}

// The real part cut toward zero; outside the int range (or NaN) INT_MIN, as the processor's
// conversion gives it.
int TruncToInt(double value)
{
    const double t = std::trunc(value);
    // The condition is written as a negation so that NaN, which fails every comparison, takes this
    // branch too and never reaches the cast.
    if (!(t >= static_cast<double>(std::numeric_limits<int>::min()) &&
          t <= static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

} // namespace

void CTVMath::ShowComplexValueError(const char* text)
{
    AfxMessageBox(CString(text), MB_OK);
}

// ---- Check digits ---------------------------------------------------------------------------

CString CTVMath::Module(LONG number, BankTypeEnum bank)
{
    switch (bank) {
    case BankModulo7: return Module7(number);
    case BankModulo11: return Module11(number);
    case BankModulo11Blank: return Module11a(number, 0);
    case BankModulo11Rest: return Module11e(number);
    case BankModulo11Dash: return Module11a(number, 1);
    case BankLuhn: return Module10(number);
    default: return Module0(number);
    }
}

CString CTVMath::Module0(LONG)
{
    return CString("  ");
}

CString CTVMath::Module7(LONG number)
{
    return CheckText("-%01ld", number % 7);
}

CString CTVMath::Module11(LONG number)
{
    CString text;
    text.Format("%07ld", number);
    LONG sum = 0;
    // The seven digits are weighted 64, 32, 16, 8, 4, 2, 1. For 1234567 the sum is 247, the
    // remainder by 11 is 5 and the result is "-6".
    for (int i = 0; i < 7; ++i)
        sum += DigitValue(text[i]) * (1 << (6 - i));
    const LONG r = sum % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
    return CheckText("-%01ld", r <= 1 ? 0 : 11 - r);
}

CString CTVMath::Module11a(LONG number, int dashPrefix)
{
    CString text;
    text.Format("%08ld", number);
    LONG sum = 0;
    // The weights fall from 9 to 2 over eight digits. For 12345678 the sum is 156, the remainder
    // is 2 and the digit is 9.
    for (int i = 0; i < 8; ++i)
        sum += DigitValue(text[i]) * (9 - i);
    const LONG r = sum % 11;
    // Unlike Module11, the two special remainders stay apart: 0 gives 1, and 1 gives 0.
    const LONG digit = r == 0 ? 1 : (r == 1 ? 0 : 11 - r);
    return CheckText(dashPrefix ? "-%01ld" : " %01ld", digit);
}

CString CTVMath::Module11e(LONG number)
{
    // The remainder itself is the digit, not its complement to 11; 21 leaves 10, which is written
    // as 0.
    LONG r = number % 11;
    if (r == 10)
        r = 0;
    return CheckText("-%01ld", r);
}

CString CTVMath::Module10(double number)
{
    CString text;
    text.Format("%.0f", number);
    CString products;
    // Doubling starts at the last digit because the check digit will stand to the right of it.
    bool doubled = true;
    for (int i = text.GetLength() - 1; i >= 0; --i) {
        if (text[i] < u'0' || text[i] > u'9')
            continue;
        // The products are joined as text so that the loop below adds their digits, not their
        // values. For 1789 they are 18, 8, 14, 1; the digits sum to 23 and the check digit is 7.
        products.AppendFormat("%d", DigitValue(text[i]) * (doubled ? 2 : 1));
        doubled = !doubled;
    }
    LONG sum = 0;
    for (int i = 0; i < products.GetLength(); ++i)
        sum += DigitValue(products[i]);
    return CheckText("%ld", sum % 10 == 0 ? 0 : 10 - sum % 10);
}

CString CTVMath::GetCheckDigit(CString digits)
{
    int total = 0;
    bool odd = true;
    for (int i = digits.GetLength() - 1; i >= 0; --i) {
        // The weights 3 and 1 alternate from the right, so the length of the code does not matter.
        // "1234568" sums to 63 and gives 7.
        total += DigitValue(digits[i]) * (odd ? 3 : 1);
        odd = !odd;
    }
    CString text;
    text.Format("%d", total % 10 == 0 ? 0 : 10 - total % 10);
    return text;
}

int CTVMath::IsEANCode(CString code)
{
    const int n = code.GetLength();
    // Shorter texts, the empty one included, are accepted without looking at their characters.
    if (n < 8)
        return 1;
    for (int i = 0; i < n; ++i) {
        if (!tv::core::IsCharDigit(code[i]))
            return 0;
    }
    return code.Right(1).CompareNoCase(GetCheckDigit(code.Left(n - 1))) == 0 ? 1 : 0;
}

// ---- Hexadecimal and binary -----------------------------------------------------------------

CString CTVMath::Dec2Hex(int value)
{
    CString text;
    text.Format("0x%X", value);
    return text;
}

CString CTVMath::Dec2Bin(int value)
{
    DWORD bits = static_cast<DWORD>(value);
    CString digits;
    // The shift works on an unsigned copy, so zeros come in from the left and the loop also ends
    // for negative numbers.
    while (bits != 0) {
        digits.Insert(0, (bits & 1u) ? u'1' : u'0');
        bits >>= 1;
    }
    // Rounds the length up to whole groups of eight: 5 gives "0b 00000101", and 256 has nine
    // digits and takes two groups. Zero has no digits and still gets one group.
    const int width = digits.IsEmpty() ? 8 : (digits.GetLength() + 7) / 8 * 8;
    digits = CString(u'0', width - digits.GetLength()) + digits;
    CString text("0b");
    for (int i = 0; i < digits.GetLength(); i += 8)
        text += CString(" ") + digits.Mid(i, 8);
    return text;
}

int CTVMath::Hex2Dec(CString text)
{
    // ReadPrefixedNumber counts only lower-case letters into the length, so the upper-case digits
    // written by Dec2Hex have to be lowered first. Bin2Dec then evaluates either prefix.
    text.MakeLower();
    return Bin2Dec(text);
}

int CTVMath::Bin2Dec(CString text)
{
    try {
        const CComplex value = Evaluate(text);
        RequireReal(value);
        return TruncToInt(value.real());
    } catch (const char* error) {
        ShowComplexValueError(error);
        return 0;
    }
}

// ---- Factorial, absolute value, random numbers ----------------------------------------------

double CTVMath::Factorial(double x)
{
    if (x < 0)
        ThrowError("Fractorial do not handle negative values");
    // A fraction is dropped, so 3.9 gives 3! = 6; 0 and 1 skip the loop and give 1.
    const double n = std::trunc(x);
    double result = 1.0;
    // Past 170! the product is infinite; stop there instead of counting on.
    for (double i = 2.0; i <= n && !std::isinf(result); i += 1.0)
        result *= i;
    return result;
}

double CTVMath::AbsDbl(double value)
{
    return value < 0 ? value * -1 : value;
}

double CTVMath::Random()
{
    // The new state is also the returned number, a whole value in 1..2147483646.
    m_nSeed = static_cast<DWORD>(static_cast<std::uint64_t>(m_nSeed) * kMultiplier % kModulus);
    return static_cast<double>(m_nSeed);
}

double CTVMath::Random(double scale)
{
    return Random() * scale / 32767.0;
}

double CTVMath::Random(double low, double high)
{
    // The first draw is thrown away, so each call moves the generator two steps. Removing it would
    // change the sequence for a given seed.
    Random();
    const double s = Random();
    // Maps the state to 0 <= u < 1. For low 1 and high 6 the span is 6, so u = 0.5 gives 4, while
    // u = 0.9 gives 6.4 and is cut to 6. The result is not rounded to a whole number.
    const double u = (s - 1.0) / 2147483646.0;
    const double result = low + u * (high - low + 1.0);
    return result > high ? high : result;
}

// ---- Tax and interest -----------------------------------------------------------------------

double CTVMath::Apoforol(double grossAmount, double ratePercent, double quantity, int decimals)
{
    // The tax is contained in the gross amount, so it is removed by division: 124 at 24 percent is
    // 124 / 1.24 = 100.
    const double divisor = ratePercent / 100.0 + 1.0;
    if (quantity == 0)
        return grossAmount / divisor;
    // The net price of one unit is rounded and then multiplied. With 10 for 3 units at 24 percent
    // and 2 decimals, 2.69 * 3 = 8.07, whereas the whole amount would give about 8.06. A zero
    // quantity has no unit price and returns the unrounded net amount above.
    return quantity * Round(grossAmount / quantity / divisor, static_cast<UINT>(decimals), 0);
}

double CTVMath::CalcInterest(double amount, double ratePercent, double days, double daysOfYear,
                             UINT decimals, UINT)
{
    // Simple interest: 1000 at 5 percent for 73 of 365 days is 10. daysOfYear must not be 0.
    return Round(ratePercent / 100.0 * amount * days / daysOfYear, decimals, 0);
}

double CTVMath::CalcInterest(double amount, double ratePercent, SYSTEMTIME from, SYSTEMTIME to,
                             UINT decimals, UINT unused)
{
    // The empty date stands for no date: no period, no interest (rather than the days since
    // year 0).
    const auto isEmpty = [](const SYSTEMTIME& d) { return d.wYear == 0 && d.wMonth == 0 && d.wDay == 0; };
    if (isEmpty(from) || isEmpty(to))
        return 0.0;
    // No weekend days or holidays left out; both ends counted.
    const double days = CGRDate::GetDays(from, to, 0, 0);
    if (days == 0)
        return 0.0;
    // The year is fixed at 365 days, in leap years as well.
    return CalcInterest(amount, ratePercent, days, 365.0, decimals, unused);
}

double CTVMath::CalcIncStamp(double amount, double ratePercent, UINT decimals, UINT)
{
    // A plain percentage of the amount with no time factor: 1000 at 2.4 percent is 24.
    return Round(ratePercent / 100.0 * amount, decimals, 0);
}
