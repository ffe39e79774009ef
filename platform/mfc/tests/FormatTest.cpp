// Format against the forms the Microsoft C runtime of Visual C++ 2008 prints.
#include "platform/mfc/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct Case {
    const char* expected;
    QString actual;
};

void expectAll(const std::initializer_list<Case>& cases)
{
    int row = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected)) << "row " << row;
        ++row;
    }
}

double fromBits(std::uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

} // namespace

TEST(FormatTest, FloatingPointForms)
{
    expectAll({
        {"1.500000e+003", tv::Format("%e", 1500.0)},
        {"1.230000E-004", tv::Format("%E", 0.000123)},
        {"0.000000e+000", tv::Format("%e", 0.0)},
        {"1e+004", tv::Format("%.0e", 12345.0)},
        {"1.e+004", tv::Format("%#.0e", 12345.0)},
        {"4.940656e-324", tv::Format("%e", std::numeric_limits<double>::denorm_min())},
        {"1e+020", tv::Format("%g", 1e20)},
        {"100000", tv::Format("%g", 100000.0)},
        {"1e+006", tv::Format("%g", 1000000.0)},
        {"0.0001", tv::Format("%g", 0.0001)},
        {"1e-005", tv::Format("%g", 0.00001)},
        {"3.14159", tv::Format("%g", 3.14159265)},
        {"0", tv::Format("%g", 0.0)},
        {"1.00000", tv::Format("%#g", 1.0)},
        {"1e+003", tv::Format("%.3g", 999.6)},
        {"1.5E-010", tv::Format("%G", 1.5e-10)},
        {"1.23457e+008", tv::Format("%g", 123456789.0)},
        {"0.1", tv::Format("%.10g", 0.1)},
        {"100.", tv::Format("%#.3g", 100.0)},
        {"2", tv::Format("%.0g", 2.4)},
    });
}

TEST(FormatTest, FixedRoundingAsTheRuntime)
{
    expectAll({
        {"0.13", tv::Format("%.2f", 0.125)},   // exact half: away from zero
        {"2.67", tv::Format("%.2f", 2.675)},   // 2.67499999...
        {"1.00", tv::Format("%.2f", 1.005)},
        {"0.01", tv::Format("%.2f", 0.005)},
        {"1", tv::Format("%.0f", 0.5)},
        {"3", tv::Format("%.0f", 2.5)},
        {"-3", tv::Format("%.0f", -2.5)},
        {"100.00", tv::Format("%.2f", 99.995)}, // 99.99500000000000454...
        {"0.9", tv::Format("%.1f", 0.95)},
        {"10.0", tv::Format("%.1f", 9.96)},
        // Seventeen significant digits, then zeros.
        {"0.10000000000000001000", tv::Format("%.20f", 0.1)},
        {"99999999999999992000000", tv::Format("%.0f", 1e23)},
        {"-0.000000", tv::Format("%f", -0.0)},
        {"0.000000", tv::Format("%f", 1e-7)},
        {"-0.000000", tv::Format("%f", -1e-7)},
        {"1234567.890000", tv::Format("%f", 1234567.89)},
    });
}

TEST(FormatTest, FlagsWidthAndPrecision)
{
    expectAll({
        {"     3.142", tv::Format("%10.3f", 3.14159)},
        {"3.14      |", tv::Format("%-10.2f|", 3.14159)},
        {"-000003.14", tv::Format("%010.2f", -3.14159)},
        {"+2.0", tv::Format("%+.1f", 2.0)},
        {" 2.0", tv::Format("% .1f", 2.0)},
        {"2.", tv::Format("%#.0f", 2.0)},
        {"  3.1", tv::Format("%*.*f", 5, 1, 3.14159)},
        {"3.1  |", tv::Format("%*.1f|", -5, 3.14159)},
        {"3.141590", tv::Format("%.*f", -1, 3.14159)},
        {"   42|-7  |", tv::Format("%5d|%-4d|", 42, -7)},
        {"-0042", tv::Format("%05d", -42)},
        {"+5 5", tv::Format("%+d% d", 5, 5)},
        {"007", tv::Format("%.3d", 7)},
        {"     007", tv::Format("%08.3d", 7)},
        {"[]", tv::Format("[%.0d]", 0)},
        {"ff 0xff 0XFF 0", tv::Format("%x %#x %#X %#x", 255, 255, 255, 0)},
        {"0x0000ff", tv::Format("%#08x", 255)},
        {"010 10", tv::Format("%#o %o", 8, 8)},
        {"4294967295", tv::Format("%u", -1)},
        {"123456", tv::Format("%ld", 123456L)},
        {"12345678901", tv::Format("%I64d", 12345678901LL)},
        {"18446744073709551615", tv::Format("%I64u", std::numeric_limits<unsigned long long>::max())},
        {"705032704", tv::Format("%d", 5000000000LL)}, // int reads the low 32 bits
        {"4464", tv::Format("%hd", 70000)},
        {"-1", tv::Format("%lld", -1LL)},
        {"   42", tv::Format("%*d", 5, 42)},
        {"100%", tv::Format("%d%%", 100)},
    });
}

TEST(FormatTest, CharactersAndStrings)
{
    const CString greek("Αθήνα");
    const char* none = nullptr;
    expectAll({
        {"  Αθήνα|", tv::Format("%7s|", greek)},
        {"ab        |", tv::Format("%-10s|", "ab")},
        {"abc", tv::Format("%.3s", "abcdef")},
        {"   ab|", tv::Format("%5.2s|", "abc")},
        {"000ab", tv::Format("%05s", "ab")},
        {"(null)", tv::Format("%s", none)},
        {"Αθήνα Αθήνα", tv::Format("%s %s", greek.qt(), u"Αθήνα")},
        {"A", tv::Format("%c", 'A')},
        {"α", tv::Format("%c", static_cast<char>(0xE1))}, // a Windows-1253 byte
        {"Ω", tv::Format("%c", u'Ω')},
        {"  x|x  |", tv::Format("%3c|%-3c|", 'x', 'x')},
        {"x=", tv::Format("x=%s", CString())},
        {"1 2 ", tv::Format("%d %d %s", 1, 2)}, // a missing argument is 0 or empty
    });
}

TEST(FormatTest, InfinityAndNaNAsTheRuntimeWritesThem)
{
    const double inf = HUGE_VAL;
    const double qnan = fromBits(0x7FF8000000000000ull);
    const double indefinite = fromBits(0xFFF8000000000000ull);
    expectAll({
        {"1.#INF00", tv::Format("%f", inf)},
        {"-1.#INF00", tv::Format("%f", -inf)},
        {"1.#J", tv::Format("%.2f", inf)},
        {"1.$", tv::Format("%.1f", inf)},
        {"1", tv::Format("%.0f", inf)},
        {"1.#INF00e+000", tv::Format("%e", inf)},
        {"1.#INF", tv::Format("%g", inf)},
        {"  1.#INF00", tv::Format("%10f", inf)},
        {"1.#QNAN0", tv::Format("%f", qnan)},
        {"1.#R", tv::Format("%.2f", qnan)},
        {"1.#QNAN", tv::Format("%g", qnan)},
        {"-1.#IND00", tv::Format("%f", indefinite)},
        {"-1.#IND", tv::Format("%g", indefinite)},
    });
}

TEST(FormatTest, CStringMembers)
{
    CString s;
    s.Format("%d-%s", 7, CString("α"));
    EXPECT_EQ(s, "7-α");
    s.AppendFormat(" %.1f", 2.25);
    EXPECT_EQ(s, "7-α 2.3");
    s.Format(u"%05.1f", -2.0);
    EXPECT_EQ(s, "-02.0");
}
