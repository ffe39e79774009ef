// The formula evaluator of CTVMath: values, evaluation order, variables, errors and their
// kinds, the extended syntax and the hooks of a derived class.
#include "tvframelib/core/TVMath.h"

#include "tvframelib/core/tests/ShownBoxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using C = CTVMath::CComplex;

// The outcome of one formula: a value, an evaluation error (CString) or the complex-value
// error (const char*).
struct Outcome {
    std::optional<C> value;
    std::optional<CString> error;
    bool complexError = false;
};

Outcome Eval(CTVMath& math, const char* formula)
{
    Outcome out;
    try {
        out.value = math.Evaluate(CString(formula));
    } catch (const CString& e) {
        out.error = e;
    } catch (const char* e) {
        EXPECT_STREQ(e, "Error: Complex value");
        out.complexError = true;
    }
    return out;
}

struct ValueCase {
    const char* formula;
    double re;
    double im;
};

TEST(Formula, ValuesFollowTheEvaluationOrder)
{
    const ValueCase cases[] = {
        {"", 0, 0},
        {"   ", 0, 0},
        {"2*3^2", 36, 0},      // one rank, left to right
        {"5-2^2", 9, 0},       // the sign belongs to the operand that follows it
        {"-2^2", 4, 0},
        {"10-2-3", 5, 0},
        {"2*-3", -6, 0},
        {"-+5", -5, 0},
        {"--5", 5, 0},
        {"2^-1", 0.5, 0},
        {"8/2/2", 2, 0},
        {"1 + 2 * 3", 7, 0},  // blanks removed; "+" starts the summand 2*3
        {"5%3", 2, 0},
        {"-5%3", -2, 0},
        {"7.5%2", 1.5, 0},
        {"1.5e2+1", 151, 0},
        {".5*4", 2, 0},
        {"3i*3i", -9, 0},
        {"1i*2", 0, 2},
        {"sqr(0-4)", 0, 2},
        {"0xff", 255, 0},
        {"0xffffffff", -1, 0},
        {"0x7fffffff+1", 2147483648.0, 0},
        {"0b101", 5, 0},
        {"0B11", 3, 0},
        {"ABS(-3)", 3, 0},
        {"abs(3+4i)", 5, 0},
        {"Round(2.345,2)", 2.35, 0},
        {"Round(1234,-2)", 1200, 0},
        {"RoundTo(1.23,2,5)", 1.25, 0},
        {"max(1,2)", 2, 0},
        {"min(1,2)", 1, 0},
        {"max(-1,-2)", -1, 0},
        {"pow(2,10)", 1024, 0},
        {"sqrn(27,3)", 3, 0},
        {"int(-2.7)", -2, 0},
        {"ceil(1.2)", 2, 0},
        {"floor(-1.2)", -2, 0},
        {"neg(0)", 0, 0},
        {"neg(2)", -2, 0},
        {"real(3+4i)", 3, 0},
        {"imag(3+4i)", 4, 0},
        {"norm(3+4i)", 25, 0},
        {"ifEQ(1,1,10,20)", 10, 0},
        {"ifNEQ(1,1,10,20)", 20, 0},
        {"ifGT(2,1,10,20)", 10, 0},
        {"ifLT(2,1,10,20)", 20, 0},
        {"Factorial(5.9)", 120, 0},
        {"!(4)", 24, 0},
        {"(2+3)*2", 10, 0},
        {"2*(3+(4-1))", 12, 0},
        {"exp(0)", 1, 0},
        {"log(E)", 1, 0},
        {"log10(1000)", 3, 0},
        {"pi", 3.141592653589793, 0},
        {"2*PI", 6.283185307179586, 0},
        {"e", 2.718281828459045, 0},
        {"cpx(1,2)", 0, 0},  // no variable x
        {"abs()", 0, 0},     // an empty argument is 0
    };
    for (const ValueCase& c : cases) {
        CTVMath math;
        const Outcome out = Eval(math, c.formula);
        ASSERT_TRUE(out.value.has_value()) << c.formula << " " << out.error.value_or(CString("complex"));
        EXPECT_NEAR(out.value->real(), c.re, 1e-12 * std::max(1.0, std::fabs(c.re))) << c.formula;
        EXPECT_NEAR(out.value->imag(), c.im, 1e-12) << c.formula;
    }
}

TEST(Formula, DeepNestingFailsWithAnErrorAndTheObjectStaysUsable)
{
    CTVMath math;
    CString sum("1");
    for (int i = 0; i < 900; ++i)
        sum += "+1";
    EXPECT_EQ(math.Evaluate(sum), C(901, 0));

    CString nested = CString('(', 5000) + CString("1") + CString(')', 5000);
    CString additive("1");
    for (int i = 0; i < 50000; ++i)
        additive += "-1";
    for (const CString& formula : {nested, additive}) {
        try {
            math.Evaluate(formula);
            FAIL() << "a formula nested this deep must fail";
        } catch (const CString& e) {
            EXPECT_EQ(e, CString("Error: Formula nested too deeply"));
        }
        EXPECT_EQ(math.Evaluate(CString("(((2)))*3")), C(6, 0));
    }
}

TEST(Formula, PowersOfRealNumbersStayReal)
{
    CTVMath math;
    EXPECT_EQ(math.Evaluate(CString("-2^2")), C(4, 0));
    EXPECT_EQ(math.Evaluate(CString("(0-2)^3")), C(-8, 0));
    // A real result can go on into functions that require real numbers.
    EXPECT_EQ(math.Evaluate(CString("floor(-2^2)")), C(4, 0));
}

struct ErrorCase {
    const char* formula;
    const char* error;
};

TEST(Formula, EvaluationErrorsAreThrownAndKept)
{
    const ErrorCase cases[] = {
        {"1/0", "Division by Zero"},
        {"1%0", "Division by Zero"},
        {"0xFF", "What ??? 'F'"},
        {"abs(5", "Error: Missing ')'"},
        {"pow(2)", "Error: Missing ','"},
        {"abs(1,2)", "What ??? ','"},
        {"pow(1,2,3)", "What ??? ','"},
        {"i", "Syntax Error: 'i'"},
        {"foo+1", "Syntax Error: 'foo'"},
        {"2*", "Syntax Error"},
        {"2*)", "Syntax Error: ''"},
        {"2x", "What ??? 'x'"},
        {"1<2", "What ??? '<'"},
        {"pi=3", "Error: Reserved name"},
        {"E=1", "Error: Reserved name"},
        {"Pi=3", "Error: Reserved name"},
        {"2x=1", "Variable must begin with alpha"},
        {"=1", "Variable must begin with alpha"},
        {"a.b=1", "A non alphanumeric value in variable"},
        {"x=1/0", "Division by Zero"},  // the expression is computed before the name is checked
        {"2x=1/0", "Division by Zero"},
        {"Factorial(-1)", "Fractorial do not handle negative values"},
    };
    for (const ErrorCase& c : cases) {
        CTVMath math;
        const Outcome out = Eval(math, c.formula);
        ASSERT_TRUE(out.error.has_value()) << c.formula;
        EXPECT_EQ(*out.error, CString(c.error)) << c.formula;
        EXPECT_EQ(math.GetLastError(), CString(c.error)) << c.formula;
    }
}

TEST(Formula, ComplexValueErrorIsAPlainTextAndLeavesTheLastError)
{
    const char* formulas[] = {"floor(1+1i)", "1i%2", "Round(1i,2)", "max(1i,2)", "!(1i)"};
    for (const char* f : formulas) {
        CTVMath math;
        Eval(math, "1/0");  // sets a last error
        const Outcome out = Eval(math, f);
        EXPECT_TRUE(out.complexError) << f;
        EXPECT_EQ(math.GetLastError(), CString("Division by Zero")) << f;
    }
}

TEST(Formula, VariablesAndFlags)
{
    CTVMath math;
    EXPECT_EQ(math.Evaluate(CString("x=")), C(0, 0));
    EXPECT_TRUE(math.m_bNewVariable);

    EXPECT_EQ(math.Evaluate(CString("x = 5")), C(5, 0));
    EXPECT_EQ(math.IsVariable(), 1);
    EXPECT_EQ(math.m_bNewVariable, 0);  // x existed

    EXPECT_EQ(math.Evaluate(CString("x*2")), C(10, 0));
    EXPECT_EQ(math.IsVariable(), 0);

    EXPECT_EQ(math.Evaluate(CString("x=5")), C(5, 0));
    EXPECT_EQ(math.IsVariable(), 1);

    // An empty formula leaves both flags as they were.
    math.Evaluate(CString(""));
    EXPECT_EQ(math.IsVariable(), 1);

    EXPECT_EQ(math.Evaluate(CString("Πλάτος_2=3")), C(3, 0));  // Greek letters are letters
    EXPECT_EQ(math.Evaluate(CString("Πλάτος_2*x")), C(15, 0));

    // Variables are case-sensitive by default.
    EXPECT_FALSE(Eval(math, "X+1").value.has_value());

    // A failed assignment leaves the old value.
    Eval(math, "x=1/0");
    C x;
    ASSERT_EQ(math.GetVariable(CString("x"), x), 1);
    EXPECT_EQ(x, C(5, 0));

    C untouched(7, 7);
    EXPECT_EQ(math.GetVariable(CString("none"), untouched), 0);
    EXPECT_EQ(untouched, C(7, 7));

    math.SetVariable(CString("z"), C(1, 2));
    EXPECT_EQ(math.Evaluate(CString("z*2")), C(2, 4));
    EXPECT_EQ(math.Evaluate(CString("cpx(0,10)")), C(1, 0));  // x is 5
    EXPECT_EQ(math.Evaluate(CString("cpx(5,10)")), C(1, 0));
    EXPECT_EQ(math.Evaluate(CString("cpx(6,10)")), C(0, 0));
}

TEST(Formula, NoCaseModeAddressesOneVariable)
{
    CTVMath math;
    EXPECT_EQ(math.SetVariableNoCase(1), 0);
    EXPECT_EQ(math.IsVariableNoCase(), 1);
    math.Evaluate(CString("Total=1"));
    EXPECT_EQ(math.Evaluate(CString("TOTAL+1")), C(2, 0));
    C v;
    EXPECT_EQ(math.GetVariable(CString("ToTaL"), v), 1);
    EXPECT_EQ(v, C(1, 0));
    // Direct stores keep the name as given: a mixed-case name is not found.
    math.SetVariable(CString("Mixed"), C(3, 0));
    EXPECT_EQ(math.GetVariable(CString("Mixed"), v), 0);
}

TEST(Formula, LastFunctionPrecisionAndGrads)
{
    CTVMath math;
    math.Evaluate(CString("ABS(-3)"));
    EXPECT_EQ(math.GetLastFunction(), CString("abs("));

    EXPECT_EQ(math.SetPrecision(20), 12u);
    EXPECT_EQ(math.m_nPrecision, 15u);

    EXPECT_EQ(math.SetGrads(1), 0);
    EXPECT_NEAR(math.Evaluate(CString("cos(60)")).real(), 0.5, 1e-12);
    EXPECT_NEAR(math.Evaluate(CString("atan(1)")).real(), 45, 1e-12);
    EXPECT_NEAR(math.Evaluate(CString("asin(1)")).real(), 90, 1e-12);
    const C p = math.Evaluate(CString("polar(2,90)"));
    EXPECT_NEAR(p.real(), 0, 1e-12);
    EXPECT_NEAR(p.imag(), 2, 1e-12);
    math.SetGrads(0);
    EXPECT_NEAR(math.Evaluate(CString("sin(pi/2)")).real(), 1, 1e-12);
}

TEST(Formula, Complex2StrCutsTrailingZeros)
{
    CTVMath math;
    EXPECT_EQ(math.Complex2Str(C(1.5, -2)), CString("1.5 - 2i"));
    EXPECT_EQ(math.Complex2Str(C(3, 0)), CString("3"));
    EXPECT_EQ(math.Complex2Str(C(0, 1)), CString("0 + 1i"));
    EXPECT_EQ(math.Complex2Str(math.Evaluate(CString("1i*2"))), CString("0 + 2i"));
    EXPECT_EQ(math.Complex2Str(C(1.0 / 3, 0)), CString("0.333333333333"));
    math.SetPrecision(2);
    EXPECT_EQ(math.Complex2Str(C(2.345, 0)), CString("2.35"));
    EXPECT_EQ(math.Complex2Str(C(1200, 0)), CString("1200"));
}

TEST(Formula, Str2ComplexShowsOnlyTheComplexValueError)
{
    ShownBoxes boxes;
    const std::vector<CString>& shown = boxes.texts;
    CTVMath math;
    EXPECT_EQ(math.Str2Complex(CString("floor(1i)")), C(0, 0));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], CString("Error: Complex value"));
    EXPECT_EQ(math.Str2Complex(CString("2+3")), C(5, 0));
    EXPECT_THROW(math.Str2Complex(CString("1/0")), CString);
    EXPECT_EQ(shown.size(), 1u);
}

TEST(Formula, RandomStaysInItsBounds)
{
    CTVMath math;
    for (int i = 0; i < 2000; ++i) {
        const double r = math.Evaluate(CString("Random(10,20)")).real();
        ASSERT_GE(r, 10);
        ASSERT_LE(r, 20);
    }
    const C c = math.Evaluate(CString("rndcmpl(4294967295+4294967295i)"));
    EXPECT_GE(c.real(), 1);
    EXPECT_LT(c.real(), 2147483647);
    EXPECT_GE(c.imag(), 1);
}

// ---- Extended syntax -------------------------------------------------------------------------

class ExtendedMath : public CTVMath {
public:
    ExtendedMath() { m_bExtendedSyntax = 1; }
};

TEST(Formula, ExtendedSyntaxComparisonsAndTexts)
{
    const ValueCase values[] = {
        {"1<2+5", 1, 0},  // the operand after a comparison ends the expression
        {"3>2", 1, 0},
        {"2<=2", 1, 0},
        {"1>=2", 0, 0},
        {"2==2", 1, 0},
        {"2!=2", 0, 0},
        {"(\"abc\")==\"ABC\"", 1, 0},
        {"(\"abc\")!=\"abd\"", 1, 0},
        {"1&&0", 0, 0},
        {"1||0", 1, 0},
        {"1/0", 0, 0},       // division by zero gives 0 and ends the expression
        {"1/0+5", 0, 0},
        {"(1i)==1i", 1, 0},
    };
    for (const ValueCase& c : values) {
        ExtendedMath math;
        math.SetVariable(CString("x"), C(4, 0));
        const Outcome out = Eval(math, c.formula);
        ASSERT_TRUE(out.value.has_value()) << c.formula << " " << out.error.value_or(CString("complex"));
        EXPECT_EQ(*out.value, C(c.re, c.im)) << c.formula;
    }

    const ErrorCase errors[] = {
        {"1=1", "Invalid Operation (=)"},
        {"1!1", "Invalid Operation (!)"},
        {"1&1", "Invalid Operation (&)"},
        {"1|1", "Invalid Operation (|)"},
        {"1<\"a\"", "Invalid Operation (<)"},
        {"1>\"a\"", "Invalid Operation (>)"},
        {"1<=\"a\"", "Invalid Operation (<)"},
        {"1>=\"a\"", "Invalid Operation (>)"},
        {"1=\"a\"", "Invalid Operation (=)"},
        {"x<5", "Syntax Error: 'x<5'"},
        {"x=1", "Syntax Error: 'x=1'"},  // no assignment: "=" belongs to the expression
        {"(x)=1", "Invalid Operation (=)"},
    };
    for (const ErrorCase& c : errors) {
        ExtendedMath math;
        math.SetVariable(CString("x"), C(4, 0));
        const Outcome out = Eval(math, c.formula);
        ASSERT_TRUE(out.error.has_value()) << c.formula;
        EXPECT_EQ(*out.error, CString(c.error)) << c.formula;
    }
    ExtendedMath math;
    math.SetVariable(CString("x"), C(4, 0));
    EXPECT_EQ(math.Evaluate(CString("(x)<5")), C(1, 0));
    EXPECT_TRUE(Eval(math, "(1i)<2").complexError);
}

// A derived class with a function that takes a text and a number, and a variable.
class CustomMath : public CTVMath {
public:
    CustomMath() { m_bExtendedSyntax = 1; }

    CString lastIndexError;

protected:
    int IsUDFunction(CString text, int& length, CComplexPlus& result) override
    {
        CComplexPlusArray args;
        if (IsFunction(text, CString("len("), 2, length, args)) {
            result = CComplexPlus(GetString(1, args).GetLength() * GetNumber(0, args).real());
            return 1;
        }
        if (IsFunction(text, CString("bad("), 1, length, args)) {
            GetNumber(3, args);
            return 1;
        }
        return 0;
    }
    int IsUDVariable(CString name, CComplexPlus& result) override
    {
        if (name != CString("vat"))
            return 0;
        result = CComplexPlus(24.0);
        return 1;
    }
};

TEST(Formula, DerivedClassHooks)
{
    CustomMath math;
    // A comma inside a quoted text does not split the arguments; the text is the last operand.
    EXPECT_EQ(math.Evaluate(CString("len(2,\"a,bc\")")), C(8, 0));
    EXPECT_EQ(math.Evaluate(CString("1+len(2,\"a,bc\")")), C(9, 0));
    EXPECT_EQ(math.GetLastFunction(), CString("len("));
    EXPECT_EQ(math.Evaluate(CString("100*vat/100")), C(24, 0));
    try {
        math.Evaluate(CString("bad(1)"));
        FAIL() << "an argument index outside the list must fail";
    } catch (const CString& e) {
        const int newline = e.Find(u'\n');
        ASSERT_GT(newline, 0);
        EXPECT_GE(e.Left(newline).Find(CString("1")), 0);  // the number of arguments
        EXPECT_GE(e.Mid(newline + 1).Find(CString("3")), 0);  // the invalid index
        EXPECT_EQ(math.GetLastError(), e);
    }
}

} // namespace
