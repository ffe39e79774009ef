// The formula evaluator of CTVMath: Evaluate, the expression reader (Calculate), operands,
// comparisons of the extended syntax, variables and the text form of a complex value.
// The built-in function table is in TVMathFunctions.cpp.
#include "tvframelib/core/TVMath.h"

#include "tvframelib/core/CoreText.h"

#include "platform/win32/CodePage.h"

#include <cmath>
#include <ctime>

// RequireReal throws this as a const char*, while ThrowError throws a CString. Str2Complex and
// Bin2Dec catch by that type: this error becomes a message box and a zero result, and the CString
// errors pass on to their caller.
const char* const CTVMath::kComplexValueError = "Error: Complex value";

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;

bool IsAsciiDigit(TCHAR ch) { return ch >= u'0' && ch <= u'9'; }

// The name token: the text up to the first operator, "," or ")", or the whole text.
CString NameToken(const CString& text)
{
    // The stop characters must stay in step with IsDelimiterChar, which ends the constants PI and
    // E. FindOneOf gives -1 when none occurs, and then the whole text is the name.
    const int end = text.FindOneOf(CString("+-*/%^,)"));
    return end < 0 ? text : text.Left(end);
}

// Reads a run of digits of `base` (letters only in lower case for 16) after a two-character
// prefix; `valueEnd` also accepts upper-case hexadecimal digits for the value.
DWORD ReadPrefixedNumber(const CString& text, int base, int& length)
{
    const auto digitOf = [base](TCHAR ch, bool upperToo) -> int {
        if (ch >= u'0' && ch <= u'9' && ch - u'0' < base)
            return ch - u'0';
        if (base == 16 && ch >= u'a' && ch <= u'f')
            return ch - u'a' + 10;
        if (base == 16 && upperToo && ch >= u'A' && ch <= u'F')
            return ch - u'A' + 10;
        return -1;
    };
    // `length` counts what the caller skips and starts at 2 for the prefix, so "0b1010+1" gives
    // length 6 and value 10.
    length = 2;
    while (length < text.GetLength() && digitOf(text[length], false) >= 0)
        ++length;
    // The value is read as the runtime's strtoul reads it: saturating at 32 bits.
    unsigned long long value = 0;
    for (int i = 2; i < text.GetLength(); ++i) {
        const int d = digitOf(text[i], true);
        if (d < 0)
            break;
        // The 64-bit accumulator cannot overflow, because the value is cut back to 32 bits after
        // each digit. Once cut, a further digit other than a leading run of zeros cannot bring it
        // back down: 0x123456789 ends as 0xFFFFFFFF.
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > 0xFFFFFFFFull)
            value = 0xFFFFFFFFull;
    }
    return static_cast<DWORD>(value);
}

// Length of the decimal number at the start of `text`: digits, an optional point, digits and
// an exponent when digits follow its "e" (and optional sign).
int DecimalLength(const CString& text)
{
    const int n = text.GetLength();
    int i = 0;
    while (i < n && IsAsciiDigit(text[i]))
        ++i;
    if (i < n && text[i] == u'.')
        ++i;
    while (i < n && IsAsciiDigit(text[i]))
        ++i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        // The exponent is looked at through a second index, so that an "e" without digits stays
        // unread. "1.5e+3*2" gives 6, but "2e" gives 1 and leaves the "e" to the caller.
        int j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < n && IsAsciiDigit(text[j])) {
            while (j < n && IsAsciiDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

bool IsConstant(const CString& text, const char* name, int length, bool (*delimiter)(TCHAR))
{
    // The character after the name is checked as well, so "PI*2" is the constant while "PIE" is
    // not.
    if (text.GetLength() < length || text.Left(length).CompareNoCase(CString(name)) != 0)
        return false;
    return text.GetLength() == length || delimiter(text[length]);
}

bool IsDelimiterChar(TCHAR ch)
{
    return ch == 0 || ch == u'%' || ch == u')' || ch == u'*' || ch == u'+' || ch == u',' ||
           ch == u'-' || ch == u'/' || ch == u'^';
}

// Letters and digits as the system classifies them (Greek letters count).
bool IsSystemLetter(TCHAR ch) { return ::IsCharAlpha(ch) != FALSE; }
bool IsNameCharacter(TCHAR ch) { return ::IsCharAlphaNumeric(ch) != FALSE || ch == u'_'; }

} // namespace

CTVMath::CTVMath()
{
    // The seed must lie in 1..2147483646. The generator only multiplies and takes a remainder, so
    // a seed of 0 would yield 0 for good.
    const unsigned long long now = static_cast<unsigned long long>(std::time(nullptr));
    m_nSeed = static_cast<DWORD>(now & 0xFFFFFFFFull) % 2147483647u;
    if (m_nSeed == 0)
        m_nSeed = 1;
}

CTVMath::~CTVMath()
{
    m_mapVariables.RemoveAll();
}

// Must not return: GetNumber and GetParameter end in this call and have no value to give after it.
// The text is also kept in m_strLastError.
void CTVMath::ThrowError(const CString& text)
{
    m_strLastError = text;
    throw CString(text);
}

void CTVMath::RequireReal(const CComplex& value)
{
    if (!value.IsReal())
        throw kComplexValueError;
}

// Zero means "not recognised", and GetNumber then goes on to numbers and names. An implementation
// that answers nonzero must also set the length, since Calculate moves ahead by exactly that many
// characters.
int CTVMath::IsUDFunction(CString, int&, CComplexPlus&)
{
    return 0;
}

// GetNumber asks here before it tries decimal numbers, stored variables, PI and E, so a name
// accepted here wins over all of those. It is given the token that NameToken cut off.
int CTVMath::IsUDVariable(CString, CComplexPlus&)
{
    return 0;
}

int CTVMath::IsDelimiter(TCHAR ch)
{
    return IsDelimiterChar(ch) ? 1 : 0;
}

CTVMath::CComplex CTVMath::Evaluate(CString formula)
{
    // With the blanks gone beforehand, the reader needs no code to skip them. This is also what
    // lets Bin2Dec take the grouped text that Dec2Bin writes.
    formula.Remove(u' ');
    if (formula.IsEmpty())
        return CComplex();
    if (m_bVariableNoCase)
        formula.MakeLower();
    // In the extended syntax "=" belongs to the comparisons, so no assignment is looked for there.
    // Otherwise the first "=" separates the variable name from its formula.
    const int equals = m_bExtendedSyntax ? -1 : formula.Find(u'=');
    m_bNewVariable = 0;
    m_bAssigned = 0;
    // The right side is computed before the name is checked or the map touched. If it throws, the
    // variable keeps its old value and m_bAssigned stays 0.
    const CComplexPlus result = Calculate(equals < 0 ? formula : formula.Mid(equals + 1));
    if (equals < 0)
        return result.m_Value;

    const CString name = formula.Left(equals);
    if (name.IsEmpty() || !IsSystemLetter(name[0]))
        ThrowError("Variable must begin with alpha");
    for (int i = 0; i < name.GetLength(); ++i) {
        if (!IsNameCharacter(name[i]))
            ThrowError("A non alphanumeric value in variable");
    }
    // GetNumber looks at stored variables before the constants, so a variable with one of these
    // names would hide the constant.
    if (name.CompareNoCase(CString("E")) == 0 || name.CompareNoCase(CString("PI")) == 0)
        ThrowError("Error: Reserved name");

    CComplex old;
    // m_bNewVariable tells a first assignment from a later one, and the map is written only when
    // the value differs. m_bAssigned is set in either case.
    if (!m_mapVariables.Lookup(name, old)) {
        m_mapVariables.SetAt(name, result.m_Value);
        m_bNewVariable = 1;
    } else if (old != result.m_Value) {
        m_mapVariables.SetAt(name, result.m_Value);
    }
    m_bAssigned = 1;
    return result.m_Value;
}

// Works from left to right on one level. Products, quotients, remainders and powers are applied as
// they come, so 2*3^2 is (2*3)^2 = 36. A "+" or "-" hands the rest to a recursive call, and
// brackets come back here through GetNumber and the argument lists.
CTVMath::CComplexPlus CTVMath::Calculate(CString expression)
{
    const int n = expression.GetLength();
    if (n == 0)
        return CComplexPlus();
    // Sums count against this limit as well as brackets, because each "+" or "-" opens another
    // level that stays open until the rest is computed.
    if (m_nDepth >= kMaxDepth)
        ThrowError("Error: Formula nested too deeply");
    // The destructor lowers the depth on every way out, exceptions included. Without that, a
    // failed formula would leave less depth for the next one.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m_nDepth);

    // Takes any run of signs; each "-" flips the result, so "--3" is 3 and "+-3" is -3.
    const auto readSigns = [&](int& pos) {
        bool negative = false;
        while (pos < n && (expression[pos] == u'+' || expression[pos] == u'-')) {
            if (expression[pos] == u'-')
                negative = !negative;
            ++pos;
        }
        return negative;
    };
    // The sign belongs to the operand and is applied before any operator. That makes "2^-1" and
    // "4*-2" readable, and gives "-2^2" the value 4.
    const auto readOperand = [&](int& pos) {
        const bool negative = readSigns(pos);
        int length = 0;
        CComplexPlus operand = GetNumber(expression.Mid(pos), length);
        if (negative)
            operand.m_Value = CComplex(-operand.m_Value.real(), -operand.m_Value.imag());
        pos += length;
        return operand;
    };

    int pos = 0;
    CComplexPlus value = readOperand(pos);
    while (pos < n) {
        const TCHAR op = expression[pos];
        if (op == u'+' || op == u'-') {
            // `pos` still points at the sign, so the rest carries it as its own and can simply be
            // added. For "5-3-1" the inner call gets "-3-1", gives -4, and the sum is 1.
            const CComplexPlus rest = Calculate(expression.Mid(pos));
            value.m_Value = CComplex(value.m_Value + rest.m_Value);
            return value;
        }
        if (op == u'*' || op == u'/' || op == u'%' || op == u'^') {
            ++pos;
            const CComplexPlus operand = readOperand(pos);
            const CComplex& b = operand.m_Value;
            // The extended syntax gives 0 here and leaves the rest of this level unread; the plain
            // syntax throws.
            if ((op == u'/' || op == u'%') && b == CComplex()) {
                if (m_bExtendedSyntax) {
                    value.m_Value = CComplex();
                    return value;
                }
                ThrowError("Division by Zero");
            }
            CComplex& a = value.m_Value;
            switch (op) {
            case u'*': a = CComplex(a * b); break;
            case u'/': a = CComplex(a / b); break;
            case u'^': a = Power(a, b); break;
            default:
                RequireReal(a);
                RequireReal(b);
                // fmod takes the sign of the left operand, so -7%3 is -1. It is defined for real
                // numbers only, hence the two checks above.
                a = CComplex(std::fmod(a.real(), b.real()));
                break;
            }
            continue;
        }
        if (m_bExtendedSyntax && CString("<>=!&|").Find(op) >= 0)
            return Compare(value, expression, pos);
        CString text;
        text.Format("What ??? '%c'", op);
        ThrowError(text);
    }
    return value;
}

// A comparison or logical operator at `pos` and its one right-hand operand; the result ends
// the computation of the current expression.
CTVMath::CComplexPlus CTVMath::Compare(const CComplexPlus& left, const CString& expression, int& pos)
{
    const TCHAR first = expression[pos++];
    // Only "&" and "|" can be doubled, and they must be; a single one is rejected below. The
    // remaining operators may be followed by one "=".
    const bool doubled = pos < expression.GetLength() &&
                         ((first == u'&' && expression[pos] == u'&') ||
                          (first == u'|' && expression[pos] == u'|'));
    if ((first == u'&' || first == u'|') && !doubled) {
        CString text;
        text.Format("Invalid Operation (%c)", first);
        ThrowError(text);
    }
    const bool withEquals =
        !doubled && pos < expression.GetLength() && expression[pos] == u'=';
    if (doubled || withEquals)
        ++pos;

    int length = 0;
    const CComplexPlus right = GetNumber(expression.Mid(pos), length);
    pos += length;

    // The result starts as a copy of the left operand, so its kind and text carry over unless a
    // branch resets them.
    CComplexPlus result = left;
    const CComplex& a = left.m_Value;
    const CComplex& b = right.m_Value;
    const auto setResult = [&result](bool yes) { result.m_Value = CComplex(yes ? 1.0 : 0.0); };

    if (doubled) {
        // Only the real parts decide, and any nonzero value is true. Both operands are already
        // computed, so nothing is short-circuited.
        const bool l = a.real() != 0.0;
        const bool r = b.real() != 0.0;
        setResult(first == u'&' ? (l && r) : (l || r));
        return result;
    }
    const bool rightIsText = right.m_nKind == CComplexPlus::KindText;
    // Equality works on complex numbers too. A text on the right switches to comparing the texts
    // without regard to case, and the result is then turned back into a plain number.
    if (withEquals && (first == u'=' || first == u'!')) {
        bool equal;
        if (rightIsText) {
            equal = left.m_strText.CompareNoCase(right.m_strText) == 0;
            result.m_nKind = CComplexPlus::KindNumber;
            result.m_strText.Empty();
        } else {
            equal = a == b;
        }
        setResult(first == u'=' ? equal : !equal);
        return result;
    }
    // A "=" or "!" that gets here had no "=" after it. Texts have no order, so "<" and ">" refuse
    // them.
    if (rightIsText || first == u'=' || first == u'!') {
        CString text;
        text.Format("Invalid Operation (%c)", first);
        ThrowError(text);
    }
    // Complex numbers have no order either; an imaginary part ends in the const char* error.
    RequireReal(a);
    RequireReal(b);
    if (first == u'<')
        setResult(withEquals ? a.real() <= b.real() : a.real() < b.real());
    else
        setResult(withEquals ? a.real() >= b.real() : a.real() > b.real());
    return result;
}

// The order of the attempts sets the priority: text, functions, prefixed numbers, user-defined
// variables, decimals, stored variables, constants. The prefixes must come before the decimals,
// which would read the "0" of "0x1f" and stop. `length` reports how much was used.
CTVMath::CComplexPlus CTVMath::GetNumber(CString text, int& length)
{
    if (text.IsEmpty())
        ThrowError("Syntax Error");

    CComplexPlus result;
    // A text operand takes the whole rest of the expression, and every quote in it is dropped.
    if (m_bExtendedSyntax && text[0] == u'"') {
        result.m_nKind = CComplexPlus::KindText;
        result.m_strText = text;
        result.m_strText.Remove(u'"');
        length = text.GetLength();
        return result;
    }
    if (IsFunction(text, length, result))
        return result;
    if (IsUDFunction(text, length, result))
        return result;

    if (text.GetLength() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        const DWORD bits = ReadPrefixedNumber(text, 16, length);
        // The 32 bits are reinterpreted as signed, so 0xffffffff is -1. Dec2Hex and Dec2Bin write
        // negative numbers in that same form.
        return CComplexPlus(static_cast<double>(static_cast<INT>(bits)));
    }
    if (text.GetLength() >= 2 && text[0] == u'0' && (text[1] == u'b' || text[1] == u'B')) {
        const DWORD bits = ReadPrefixedNumber(text, 2, length);
        return CComplexPlus(static_cast<double>(static_cast<INT>(bits)));
    }

    CString token = NameToken(text);
    if (m_bVariableNoCase)
        token.MakeLower();
    if (IsUDVariable(token, result)) {
        length = token.GetLength();
        return result;
    }

    if (IsAsciiDigit(text[0]) || text[0] == u'.') {
        length = DecimalLength(text);
        const double value = tv::core::Atof(text);
        // A directly attached "i" makes the number imaginary: "3i" has length 2 and the value (0,
        // 3).
        if (length < text.GetLength() && text[length] == u'i') {
            ++length;
            return CComplexPlus(0.0, value);
        }
        return CComplexPlus(value);
    }

    CComplex variable;
    if (m_mapVariables.Lookup(token, variable)) {
        length = token.GetLength();
        return CComplexPlus(variable);
    }
    if (IsConstant(text, "PI", 2, IsDelimiterChar)) {
        length = 2;
        return CComplexPlus(kPi);
    }
    if (IsConstant(text, "E", 1, IsDelimiterChar)) {
        length = 1;
        return CComplexPlus(kE);
    }
    CString message;
    message.Format("Syntax Error: '%s'", token);
    ThrowError(message);
}

void CTVMath::SetVariable(CString name, CComplex value)
{
    m_mapVariables.SetAt(name, value);
}

// Returns 0 when the name is not stored. In the no-case mode only the lower-case form is looked
// up.
int CTVMath::GetVariable(CString name, CComplex& value)
{
    if (m_bVariableNoCase)
        name.MakeLower();
    return m_mapVariables.Lookup(name, value) ? 1 : 0;
}

// Returns the previous setting so that a caller can restore it. Names already in the map are not
// rewritten.
int CTVMath::SetVariableNoCase(int noCase)
{
    const int previous = m_bVariableNoCase;
    m_bVariableNoCase = noCase;
    return previous;
}

UINT CTVMath::SetPrecision(UINT precision)
{
    const UINT previous = m_nPrecision;
    // Complex2Str uses this as its number of decimals; values above 15 are cut to 15.
    m_nPrecision = precision > 15 ? 15 : precision;
    return previous;
}

int CTVMath::SetGrads(int grads)
{
    const int previous = m_bGrads;
    m_bGrads = grads;
    return previous;
}

CString CTVMath::Complex2Str(const CComplex& value)
{
    CString format;
    // Builds the format for the next step: a precision of 3 gives "%.3f", and "%%" leaves the
    // single percent sign.
    format.Format("%%.%df", m_nPrecision);
    CString text;
    text.Format(format, value.real());
    text = SubDecZero(text, '.');
    if (value.imag() == 0.0)
        return text;
    CString imaginary;
    // The magnitude is written without its sign because the sign appears as the operator, as in "2
    // - 3i".
    imaginary.Format(format, std::fabs(value.imag()));
    text.AppendFormat(value.imag() > 0 ? " + %si" : " - %si", SubDecZero(imaginary, '.'));
    return text;
}

CTVMath::CComplex CTVMath::Str2Complex(CString formula)
{
    try {
        return Evaluate(formula);
    } catch (const char* error) {
        ShowComplexValueError(error);
        return CComplex();
    }
}
