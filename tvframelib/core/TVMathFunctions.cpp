// The built-in functions of the CTVMath formula evaluator: the name table, argument lists and
// the computation of each function. Names are matched with their "(" and without regard to
// case, in the order of the table.
#include "tvframelib/core/TVMath.h"

#include <cmath>
#include <limits>

namespace {

// In degrees mode the trigonometric functions multiply their argument by this factor, and the
// inverse functions multiply their result by the next one.
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 360.0 / (2.0 * 3.141592653589793);

// A new function needs a value here, a row in kBuiltIns and a case in CallBuiltin. Without the
// case, the default branch answers 0.
enum Function {
    FnAbs, FnAsin, FnAcos, FnAtan, FnCeil, FnCos, FnCosh, FnCpx, FnExp, FnFactorial, FnFloor,
    FnImag, FnInt, FnIfEQ, FnIfNEQ, FnIfGT, FnIfLT, FnLog, FnLog10, FnMax, FnMin, FnNeg, FnNorm,
    FnPow, FnPolar, FnReal, FnRound, FnRoundTo, FnRandom, FnRndCmpl, FnSqr, FnSin, FnSqrn,
    FnSinh, FnTan, FnTanh, FnBang, FnParen
};

// `count` is the number of arguments to split off. The name includes its "(", so "cos(" cannot
// match "cosh(" and a variable called "sin" is not mistaken for a function.
struct BuiltIn {
    const char* name;
    UINT count;
    Function function;
};

// In the order of trial; only the names that start with the text's first character are tried.
constexpr BuiltIn kBuiltIns[] = {
    {"abs(", 1, FnAbs},         {"asin(", 1, FnAsin},       {"acos(", 1, FnAcos},
    {"atan(", 1, FnAtan},       {"ceil(", 1, FnCeil},       {"cos(", 1, FnCos},
    {"cosh(", 1, FnCosh},       {"cpx(", 2, FnCpx},         {"exp(", 1, FnExp},
    {"Factorial(", 1, FnFactorial}, {"floor(", 1, FnFloor}, {"imag(", 1, FnImag},
    {"int(", 1, FnInt},         {"ifEQ(", 4, FnIfEQ},       {"ifNEQ(", 4, FnIfNEQ},
    {"ifGT(", 4, FnIfGT},       {"ifLT(", 4, FnIfLT},       {"log(", 1, FnLog},
    {"log10(", 1, FnLog10},     {"max(", 2, FnMax},         {"min(", 2, FnMin},
    {"neg(", 1, FnNeg},         {"norm(", 1, FnNorm},       {"pow(", 2, FnPow},
    {"polar(", 2, FnPolar},     {"real(", 1, FnReal},       {"Round(", 2, FnRound},
    {"RoundTo(", 3, FnRoundTo}, {"Random(", 2, FnRandom},   {"rndcmpl(", 1, FnRndCmpl},
    {"sqr(", 1, FnSqr},         {"sin(", 1, FnSin},         {"sqrn(", 2, FnSqrn},
    {"sinh(", 1, FnSinh},       {"tan(", 1, FnTan},         {"tanh(", 1, FnTanh},
    {"!(", 1, FnBang},          {"(", 1, FnParen},
};

TCHAR Lower(TCHAR ch)
{
    return (ch >= u'A' && ch <= u'Z') ? static_cast<TCHAR>(ch - u'A' + u'a') : ch;
}

bool StartsWithNoCase(const CString& text, const CString& name)
{
    return text.GetLength() >= name.GetLength() &&
           text.Left(name.GetLength()).CompareNoCase(name) == 0;
}

// A whole part toward zero, clamped to the int range (NaN gives 0).
int WholePart(double value)
{
    // NaN is tested first because it would pass both range checks below and reach the cast.
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    // The range must be checked before the cast, since converting a double outside the int range
    // is undefined.
    if (t >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

} // namespace

// Real results are tried first because the polar and logarithmic forms leave rounding residue in
// the imaginary part. What remains takes the principal value: (-8)^(1/3) has modulus 2 and angle
// pi/3, about 1 + 1.732i, not -2.
CTVMath::CComplex CTVMath::Power(const CComplex& base, const CComplex& exponent)
{
    if (exponent.IsReal()) {
        const double y = exponent.real();
        // A real base gives a real power where one exists: any base > 0 and a negative base
        // with a whole exponent ('-2^2' is exactly 4, with no imaginary residue).
        if (base.IsReal() && (base.real() >= 0.0 || y == std::trunc(y)))
            return CComplex(std::pow(base.real(), y));
        if (base == CComplex())
            return CComplex();
        return CComplex(std::polar(std::pow(std::abs(base), y), y * std::arg(base)));
    }
    // The logarithm of zero is infinite, so a zero base with a complex exponent is answered with 0
    // beforehand.
    if (base == CComplex())
        return CComplex();
    return CComplex(std::exp(exponent * std::log(base)));
}

CTVMath::CComplex CTVMath::ToRadians(const CComplex& angle) const
{
    // With m_bGrads set the angle is taken as degrees, so 180 becomes pi; otherwise it is already
    // in radians.
    return m_bGrads ? CComplex(angle * kDegreesToRadians) : angle;
}

int CTVMath::IsFunction(CString text, int& length, CComplexPlus& result)
{
    if (text.IsEmpty())
        return 0;
    const TCHAR first = Lower(text[0]);
    for (const BuiltIn& f : kBuiltIns) {
        // A cheap filter on the first letter, which avoids building a string and comparing it for
        // most rows.
        if (Lower(static_cast<TCHAR>(f.name[0])) != first)
            continue;
        CComplexPlusArray args;
        if (!IsFunction(text, CString(f.name), static_cast<int>(f.count), length, args))
            continue;
        // A bracketed group is a function with an empty name and one argument. Its operand is
        // passed on whole, so a text keeps its kind, whereas the other functions return only a
        // number.
        if (f.function == FnParen) {
            result = args[0];
            return 1;
        }
        result = CComplexPlus(CallBuiltin(f.function, args));
        return 1;
    }
    return 0;
}

int CTVMath::IsFunction(CString text, CString name, int count, int& length, CComplexPlusArray& args)
{
    if (!StartsWithNoCase(text, name))
        return 0;
    m_strLastFunction = name;
    args.RemoveAll();
    const int consumed = GetParameters(text.Mid(name.GetLength()), count > 0 ? count : 1, args);
    // Name and argument list together, closing bracket included. For "sin(0)+1" that is 4 + 2 = 6,
    // and Calculate goes on at the "+".
    length = name.GetLength() + consumed;
    return 1;
}

int CTVMath::GetParameters(CString list, UINT count, CComplexPlusArray& args)
{
    // Starts at 1 because the opening bracket was already consumed as part of the function name.
    int depth = 1;
    int close = -1;
    for (int i = 0; i < list.GetLength() && close < 0; ++i) {
        if (list[i] == u'(')
            ++depth;
        else if (list[i] == u')' && --depth == 0)
            close = i;
    }
    if (close < 0)
        ThrowError("Error: Missing ')'");

    CString rest = list.Left(close);
    std::vector<CString> texts;
    // Takes off all arguments but the last, which is whatever remains. A surplus comma therefore
    // ends up in the last text, as in "max(1,2,3)", where Calculate rejects "2,3".
    for (UINT i = 1; i < count; ++i)
        texts.push_back(GetParameter(rest));
    texts.push_back(rest);
    // Every argument is computed before the function runs, including the branch an "if" function
    // will not choose. In the plain syntax ifEQ(a,0,0,1/a) still throws for a = 0.
    for (const CString& argument : texts)
        args.Add(Calculate(argument));
    return close + 1;
}

// Returns the text before the first comma outside brackets and shortens `list` to what follows it.
// "pow(1,2),3" gives "pow(1,2)" and leaves "3". In the extended syntax commas and brackets inside
// quotes do not count.
CString CTVMath::GetParameter(CString& list)
{
    int depth = 0;
    bool quoted = false;
    for (int i = 0; i < list.GetLength(); ++i) {
        const TCHAR ch = list[i];
        if (m_bExtendedSyntax && ch == u'"')
            quoted = !quoted;
        if (quoted)
            continue;
        if (ch == u'(')
            ++depth;
        else if (ch == u')')
            --depth;
        else if (ch == u',' && depth == 0) {
            const CString first = list.Left(i);
            list = list.Mid(i + 1);
            return first;
        }
    }
    ThrowError("Error: Missing ','");
}

CTVMath::CComplexPlus CTVMath::GetComplexPlus(int index, CComplexPlusArray& args)
{
    // Checks the index against the arguments actually read, so a case that asks for more than its
    // table row supplies gets an error instead of reading past the array.
    if (index < 0 || index >= args.GetSize()) {
        CString text;
        text.Format("Function %s takes %d argument(s)\nInvalid argument index %d",
                    m_strLastFunction, args.GetSize(), index);
        ThrowError(text);
    }
    return args[index];
}

CTVMath::CComplex CTVMath::GetNumber(int index, CComplexPlusArray& args)
{
    return GetComplexPlus(index, args).m_Value;
}

CString CTVMath::GetString(int index, CComplexPlusArray& args)
{
    return GetComplexPlus(index, args).m_strText;
}

CTVMath::CComplex CTVMath::CallBuiltin(int function, CComplexPlusArray& args)
{
    // `arg` accepts complex values; `real` throws through RequireReal when there is an imaginary
    // part. The choice between them in a case decides what that function accepts.
    const auto arg = [&](int i) { return GetNumber(i, args); };
    const auto real = [&](int i) {
        const CComplex v = GetNumber(i, args);
        RequireReal(v);
        return v.real();
    };
    using C = std::complex<double>;
    switch (function) {
    // The modulus, so 3+4i gives 5; norm below gives its square, 25.
    case FnAbs: return CComplex(std::abs(C(arg(0))));
    case FnAsin: return CComplex(std::asin(real(0)) * (m_bGrads ? kRadiansToDegrees : 1.0));
    case FnAcos: return CComplex(std::acos(real(0)) * (m_bGrads ? kRadiansToDegrees : 1.0));
    case FnAtan: return CComplex(std::atan(real(0)) * (m_bGrads ? kRadiansToDegrees : 1.0));
    case FnCeil: return CComplex(std::ceil(real(0)));
    case FnCos: return CComplex(std::cos(C(ToRadians(arg(0)))));
    case FnCosh: return CComplex(std::cosh(C(ToRadians(arg(0)))));
    // Tests the stored variable "x" against the half-open range from a up to but not including b.
    // With x = 2, cpx(1,2) is 0 and cpx(2,3) is 1, so adjoining ranges count x once. Without an
    // "x" the answer is 0.
    case FnCpx: {
        CComplex x;
        if (!GetVariable(CString("x"), x))
            return CComplex();
        RequireReal(x);
        const double a = real(0);
        const double b = real(1);
        return CComplex(a <= x.real() && x.real() < b ? 1.0 : 0.0);
    }
    case FnExp: return CComplex(std::exp(C(arg(0))));
    case FnFactorial:
    case FnBang: return CComplex(Factorial(real(0)));
    case FnFloor: return CComplex(std::floor(real(0)));
    case FnImag: return CComplex(arg(0).imag());
    // Cuts toward zero, unlike floor: int(-2.5) is -2 and floor(-2.5) is -3.
    case FnInt: return CComplex(std::trunc(real(0)));
    // The comparison is exact, with no tolerance, so values that differ only by rounding count as
    // different.
    case FnIfEQ: return arg(0) == arg(1) ? arg(2) : arg(3);
    case FnIfNEQ: return arg(0) != arg(1) ? arg(2) : arg(3);
    case FnIfGT: return real(0) > real(1) ? arg(2) : arg(3);
    case FnIfLT: return real(0) < real(1) ? arg(2) : arg(3);
    case FnLog: return CComplex(std::log(C(arg(0))));
    case FnLog10: return CComplex(std::log10(C(arg(0))));
    // The larger and the smaller of the two, as the names say.
    case FnMax: return CComplex(std::max(real(0), real(1)));
    case FnMin: return CComplex(std::min(real(0), real(1)));
    case FnNeg: {
        const double a = real(0);
        // Negating 0.0 would give a negative zero, which prints with a minus sign.
        return CComplex(a == 0.0 ? 0.0 : -a);
    }
    case FnNorm: return CComplex(std::norm(C(arg(0))));
    case FnPow: return Power(arg(0), arg(1));
    case FnPolar: {
        const double modulus = real(0);
        const double angle = real(1) * (m_bGrads ? kDegreesToRadians : 1.0);
        return CComplex(modulus * std::cos(angle), modulus * std::sin(angle));
    }
    case FnReal: return CComplex(arg(0).real());
    case FnRound: {
        const double a = real(0);
        return CComplex(Round(a, static_cast<UINT>(WholePart(real(1))), 0));
    }
    case FnRoundTo: {
        const double a = real(0);
        const int n = WholePart(real(1));
        const int s = WholePart(real(2));
        return CComplex(Round(a, static_cast<UINT>(n), static_cast<UINT>(s)));
    }
    case FnRandom: {
        const double low = real(0);
        return CComplex(Random(low, real(1)));
    }
    case FnRndCmpl: {
        const CComplex a = arg(0);
        // The factor for the imaginary part is drawn first. Swapping the two draws would change
        // the results for a given seed.
        const double r2 = Random();
        const double r1 = Random();
        return CComplex(a.real() * r1 / 4294967295.0, a.imag() * r2 / 4294967295.0);
    }
    // This is the square root, not the square: sqr(9) is 3. The complex form also takes negative
    // numbers, so sqr(-4) is 2i.
    case FnSqr: return CComplex(std::sqrt(C(arg(0))));
    case FnSin: return CComplex(std::sin(C(ToRadians(arg(0)))));
    case FnSqrn: {
        const CComplex a = arg(0);
        // The n-th root as a power with exponent 1/n: sqrn(27,3) is 3 within rounding. A negative
        // base gives the principal complex root, as Power describes.
        return Power(a, CComplex(1.0 / real(1)));
    }
    case FnSinh: return CComplex(std::sinh(C(ToRadians(arg(0)))));
    case FnTan: return CComplex(std::tan(C(ToRadians(arg(0)))));
    case FnTanh: return CComplex(std::tanh(C(ToRadians(arg(0)))));
    default: return CComplex();
    }
}
