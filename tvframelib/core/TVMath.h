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
//
// The same class is the formula evaluator (TVMathEval.cpp, TVMathFunctions.cpp) and carries
// the number helpers: words (TVMathWords.cpp), check digits, conversions, the pseudo-random
// generator and interest (TVMathHelpers.cpp).
//
// Evaluator invariants:
//  1. Formulas are computed over complex numbers; a value is real when its imaginary part is
//     exactly 0. Where a real number is required and the value is not real, the complex-value
//     error is thrown as the plain character pointer "Error: Complex value" (const char*), and
//     m_strLastError is left alone.
//  2. Every other evaluation error is first stored in m_strLastError and then thrown as a
//     CString. Nothing inside the class catches either kind, except Str2Complex, Hex2Dec and
//     Bin2Dec, which catch the complex-value error only.
//  3. There is no precedence table: a "+" or "-" starts the rest of the expression as one
//     summand ('10-2-3' is 10 + (-2 + (-3)), '5-2^2' is 5 + (-2)^2), while "*", "/", "%" and
//     "^" share one rank and apply left to right ('2*3^2' is 36). Stored formulas rely on this
//     order; it must not change.
//  4. A failed formula leaves the variables as they were: an assignment is stored only after
//     its expression was computed and its name checked.
//  5. Every "+", "-", parenthesis and function argument reads its rest recursively; a formula
//     that would nest deeper than kMaxDepth levels fails with the evaluation error
//     "Error: Formula nested too deeply" instead of exhausting the stack.
#pragma once

#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

#include <complex>
#include <functional>

class CTVMath {
public:
    // value rounded half away from zero to `decimals` places; `decimals` is read as a signed
    // count (UINT(-2) rounds to hundreds). With a nonzero step the last place becomes the
    // nearest multiple of the step. Never fails; NaN and infinities come back unchanged.
    static double Round(double value, UINT decimals, UINT step);
    // value raised away from zero to `decimals` places (fractions of a unit below 0.005 are
    // dropped); with a nonzero step, to the next multiple of the step away from zero.
    static double Ceiling(double value, UINT decimals, UINT step);

    // ---- Formula evaluator ----------------------------------------------------------------

    // A complex number with the standard double-precision complex arithmetic.
    class CComplex : public std::complex<double> {
    public:
        CComplex(double re = 0.0, double im = 0.0) : std::complex<double>(re, im) {}
        CComplex(const std::complex<double>& c) : std::complex<double>(c) {}
        bool IsReal() const { return imag() == 0.0; }
    };

    // One evaluated operand: a number (kind 0) or, with the extended syntax, a text (kind 1,
    // value 0).
    class CComplexPlus {
    public:
        enum { KindNumber = 0, KindText = 1 };
        CComplexPlus(double re = 0.0, double im = 0.0) : m_Value(re, im) {}
        CComplexPlus(const CComplex& value) : m_Value(value) {}

        int m_nKind = KindNumber;
        CString m_strText;
        CComplex m_Value;
    };

    // The evaluated arguments of one function call.
    class CComplexPlusArray : public CArray<CComplexPlus, const CComplexPlus&> {
    };

    // The language of words: 1 is English, any other value Greek.
    enum LangTypeEnum { LangGreek = 0, LangEnglish = 1 };
    // The check-digit scheme of Module; any value not listed gives Module0.
    enum BankTypeEnum {
        BankNone = 0,            // Module0
        BankModulo7 = 1,         // Module7
        BankModulo11 = 2,        // Module11, weights 1 to 64
        BankModulo11Blank = 3,   // Module11a, blank prefix
        BankModulo11Rest = 4,    // Module11e
        BankModulo11Dash = 5,    // Module11a, dash prefix
        BankLuhn = 6             // Module10
    };

    // The complex-value error, thrown as const char*.
    static const char* const kComplexValueError;
    // The deepest nesting of expressions one formula may reach.
    static constexpr int kMaxDepth = 1000;

    CTVMath();
    virtual ~CTVMath();

    // Evaluates `formula`, optionally "name=expression" (no assignment with the extended
    // syntax). Blanks are removed first; an empty formula gives 0 and leaves the flags alone.
    // Throws a CString (also kept by GetLastError) or the complex-value error; the variables
    // are unchanged after a failure.
    CComplex Evaluate(CString formula);
    // Stores `value` under `name` exactly as given (no case folding, no name check).
    void SetVariable(CString name, CComplex value);
    // 1 and the value when the variable exists (the name lower-cased in no-case mode), else 0
    // with `value` untouched.
    int GetVariable(CString name, CComplex& value);
    // Sets the no-case mode (formulas and names lower-cased); returns the previous setting.
    int SetVariableNoCase(int noCase);
    int IsVariableNoCase() const { return m_bVariableNoCase; }
    // 1 when the last non-empty Evaluate was an assignment.
    int IsVariable() const { return m_bAssigned; }
    // Decimals of Complex2Str; values above 15 are stored as 15. Returns the previous value.
    UINT SetPrecision(UINT precision);
    // Degrees (non-zero) or radians for the angle functions; returns the previous value.
    int SetGrads(int grads);
    CString GetLastError() const { return m_strLastError; }
    // The last built-in function recognised, with its "(", e.g. "abs(".
    CString GetLastFunction() const { return m_strLastFunction; }
    // The value as text: '3', '1.5 - 2i', '0 + 1i' (m_nPrecision decimals, trailing zeros cut).
    CString Complex2Str(const CComplex& value);
    // Evaluate; the complex-value error is shown in a message box and gives 0. Evaluation
    // errors (CString) reach the caller.
    CComplex Str2Complex(CString formula);

    int m_bGrads = 0;
    int m_bNewVariable = 0;
    int m_bAssigned = 0;

    // ---- Number helpers ---------------------------------------------------------------------

    // Round(ratePercent / 100 * amount * days / daysOfYear, decimals, 0); the last argument
    // has no effect.
    static double CalcInterest(double amount, double ratePercent, double days, double daysOfYear,
                               UINT decimals, UINT unused);
    // As above over the days from `from` to `to` (CGRDate::GetDays, both included, no days
    // left out) and a year of 365 days; 0 when the dates give no days or either is the empty
    // (all-zero) date.
    static double CalcInterest(double amount, double ratePercent, SYSTEMTIME from, SYSTEMTIME to,
                               UINT decimals, UINT unused);
    // Round(ratePercent / 100 * amount, decimals, 0); the last argument has no effect.
    static double CalcIncStamp(double amount, double ratePercent, UINT decimals, UINT unused);

    // The whole part of the value rounded to `decimals`; 0 for a value whose whole part does
    // not fit twelve digits (sign included).
    double GetIntOfDbl(double value, UINT decimals);
    // The number text without trailing decimal zeros (and without a bare point); a text
    // without the point character is returned unchanged.
    CString SubDecZero(CString number, char point);
    // Words of the value with `decimals` decimals: English for LangEnglish, else Greek. A
    // whole part above 999999999999 gives "*************" (thirteen stars) alone.
    CString NumToStr(double value, UINT decimals, int withMinus, LangTypeEnum language);
    CString NumToGreek(double value, UINT decimals, int withMinus);
    CString NumToEnglish(double value, UINT decimals, int withMinus);
    // The amount in words with "ΕΥΡΩ"/"ΛΕΠΤΑ" or "EURO"/"CENTS"; decimals above 2 count as 2;
    // an amount too wide for words gives the thirteen stars alone.
    CString GetEuro(double amount, UINT decimals, int withMinus, LangTypeEnum language);

    // Check digits: the text to append to the number (most begin with "-").
    CString Module(LONG number, BankTypeEnum bank);
    CString Module0(LONG number);
    CString Module7(LONG number);
    CString Module11(LONG number);
    CString Module11a(LONG number, int dashPrefix);
    CString Module11e(LONG number);
    CString Module10(double number);
    // The GS1 check digit of the digits of an EAN/UPC code (non-digits count 0).
    CString GetCheckDigit(CString digits);
    // 1 for a code shorter than eight characters or an all-digit code whose last digit is
    // the check digit of the others; else 0.
    int IsEANCode(CString code);

    // "0x%X" of the 32 bits; "0b" and the 32 bits in groups of eight ("0b 00000101").
    CString Dec2Hex(int value);
    CString Dec2Bin(int value);
    // The text evaluated as a formula (Hex2Dec lower-cases it first, so '0x1F' reads), the
    // real part cut toward zero (INT_MIN outside the int range). The complex-value error is
    // shown and gives 0; evaluation errors (CString) reach the caller.
    int Hex2Dec(CString text);
    int Bin2Dec(CString text);

    // 1 x 2 x ... x n for n = x cut toward zero; 1 for x below 1. Throws the evaluation error
    // "Fractorial do not handle negative values" for a negative x.
    double Factorial(double x);
    double AbsDbl(double value);

    // Park-Miller minimal standard generator (48271, 2^31 - 1): the next state, 1..2147483646.
    double Random();
    // Random() * scale / 32767.
    double Random(double scale);
    // A real number from low up to high (high itself with probability 1 / (high - low + 1)).
    double Random(double low, double high);

    // The net amount of a tax-inclusive gross amount; with a quantity the net unit amount is
    // rounded to `decimals` before it is multiplied back.
    double Apoforol(double grossAmount, double ratePercent, double quantity, int decimals);

protected:
    // Hooks of a derived class. IsUDFunction: on success fill `result`, set `length` to the
    // characters consumed and return 1. IsUDVariable: fill `result` for the name token.
    virtual int IsUDFunction(CString text, int& length, CComplexPlus& result);
    virtual int IsUDVariable(CString name, CComplexPlus& result);

    // 1 when `text` starts with `name` (ignoring case); then the name is kept as the last
    // function, `count` arguments are read into `args` and `length` covers the name and the
    // argument list through its ")". Throws the evaluation errors of the argument list.
    int IsFunction(CString text, CString name, int count, int& length, CComplexPlusArray& args);
    // The argument at `index`; an index outside the array is an evaluation error.
    CComplexPlus GetComplexPlus(int index, CComplexPlusArray& args);
    CComplex GetNumber(int index, CComplexPlusArray& args);
    CString GetString(int index, CComplexPlusArray& args);

    // Words of a whole number (its magnitude above 999999999999 gives the thirteen stars).
    CString NumToGreek(double value);
    CString NumToEnglish(double value);

    // Records `text` as the last error and throws it as a CString.
    [[noreturn]] void ThrowError(const CString& text);
    // Throws the complex-value error unless the value is real.
    static void RequireReal(const CComplex& value);

    int m_bExtendedSyntax = 0;

private:
    CComplexPlus Calculate(CString expression);
    CComplexPlus GetNumber(CString text, int& length);
    int IsFunction(CString text, int& length, CComplexPlus& result);
    int GetParameters(CString list, UINT count, CComplexPlusArray& args);
    CString GetParameter(CString& list);
    int IsDelimiter(TCHAR ch);

    CComplexPlus Compare(const CComplexPlus& left, const CString& expression, int& pos);
    CComplex CallBuiltin(int function, CComplexPlusArray& args);
    CComplex ToRadians(const CComplex& angle) const;
    static CComplex Power(const CComplex& base, const CComplex& exponent);
    CString WholeWords(double value, LangTypeEnum language);
    CString DecimalWords(double value, UINT decimals, int withMinus, LangTypeEnum language);
    void ShowComplexValueError(const char* text);

public:
    UINT m_nPrecision = 12;
    CString m_strLastError;
    CString m_strLastFunction;
    DWORD m_nSeed = 1;
    int m_bVariableNoCase = 0;
    int m_nDepth = 0;  // expressions being computed, outermost included
    CMap<CString, const CString&, CComplex, const CComplex&> m_mapVariables;
};
