// CTVMath number helpers: words in Greek and English, euro amounts, whole parts, check digits,
// hexadecimal and binary texts, factorial, the generator, tax and interest.
#include "tvframelib/core/TVMath.h"

#include "tvframelib/core/tests/ShownBoxes.h"

#include "platform/win32/CodePage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// One row for both word tables. The decimals field is the number of places the value is rounded to
// before it is put into words, and withMinus 0 leaves out the minus word without changing the
// rest.
struct WordsCase {
    double value;
    UINT decimals;
    int withMinus;
    const char* greek;
    const char* english;
};

// The fraction is read as a whole number of the requested places, so 12.5 ends in FIVE with one
// place and in FIFTY with two. Rounding comes first: 12.996 at two places becomes 13.00 and has no
// fraction part, and -0.001 becomes zero and loses its MINUS, while -0.25 keeps it before ZERO.
TEST(NumberWords, WholeNumbersAndDecimals)
{
    // Greek forms depend on what follows. 100 is ΕΚΑΤΟ alone or before ΧΙΛΙΑΔΕΣ but ΕΚΑΤΟΝ before
    // a further number; thousands take feminine forms (ΜΙΑ, ΤΡΕΙΣ, ΤΡΙΑΚΟΣΙΕΣ), while millions and
    // units take neuter ones (ΤΡΙΑ); and 1000 is ΧΙΛΙΑ with no word for one. Values whose rounded
    // size reaches 1000000000000 give a row of asterisks in both languages.
    const WordsCase cases[] = {
        {0, 0, 1, "ΜΗΔΕΝ", "ZERO"},
        {1, 0, 1, "ΕΝΑ", "ONE"},
        {13, 0, 1, "ΔΕΚΑ ΤΡΙΑ", "THIRTEEN"},
        {10, 0, 1, "ΔΕΚΑ", "TEN"},
        {100, 0, 1, "ΕΚΑΤΟ", "ONE HUNDRED"},
        {101, 0, 1, "ΕΚΑΤΟΝ ΕΝΑ", "ONE HUNDRED ONE"},
        {105, 0, 1, "ΕΚΑΤΟΝ ΠΕΝΤΕ", "ONE HUNDRED FIVE"},
        {113, 0, 1, "ΕΚΑΤΟΝ ΔΕΚΑ ΤΡΙΑ", "ONE HUNDRED THIRTEEN"},
        {999, 0, 1, "ΕΝΙΑΚΟΣΙΑ ΕΝΕΝΗΝΤΑ ΕΝΝΕΑ", "NINE HUNDRED NINETY NINE"},
        {1000, 0, 1, "ΧΙΛΙΑ", "ONE THOUSAND"},
        {1200, 0, 1, "ΧΙΛΙΑ ΔΙΑΚΟΣΙΑ", "ONE THOUSAND TWO HUNDRED"},
        {2000, 0, 1, "ΔΥΟ ΧΙΛΙΑΔΕΣ", "TWO THOUSAND"},
        {3000, 0, 1, "ΤΡΕΙΣ ΧΙΛΙΑΔΕΣ", "THREE THOUSAND"},
        {4000, 0, 1, "ΤΕΣΣΕΡΕΣ ΧΙΛΙΑΔΕΣ", "FOUR THOUSAND"},
        {13000, 0, 1, "ΔΕΚΑ ΤΡΕΙΣ ΧΙΛΙΑΔΕΣ", "THIRTEEN THOUSAND"},
        {14000, 0, 1, "ΔΕΚΑ ΤΕΣΣΕΡΕΣ ΧΙΛΙΑΔΕΣ", "FOURTEEN THOUSAND"},
        {21000, 0, 1, "ΕΙΚΟΣΙ ΜΙΑ ΧΙΛΙΑΔΕΣ", "TWENTY ONE THOUSAND"},
        {100000, 0, 1, "ΕΚΑΤΟ ΧΙΛΙΑΔΕΣ", "ONE HUNDRED THOUSAND"},
        {101000, 0, 1, "ΕΚΑΤΟΝ ΜΙΑ ΧΙΛΙΑΔΕΣ", "ONE HUNDRED ONE THOUSAND"},
        {300000, 0, 1, "ΤΡΙΑΚΟΣΙΕΣ ΧΙΛΙΑΔΕΣ", "THREE HUNDRED THOUSAND"},
        {1000000, 0, 1, "ΕΝΑ ΕΚΑΤΟΜΜΥΡΙΟ", "ONE MILLION"},
        {2000000, 0, 1, "ΔΥΟ ΕΚΑΤΟΜΜΥΡΙΑ", "TWO MILLION"},
        {3003003, 0, 1, "ΤΡΙΑ ΕΚΑΤΟΜΜΥΡΙΑ ΤΡΕΙΣ ΧΙΛΙΑΔΕΣ ΤΡΙΑ",
         "THREE MILLION THREE THOUSAND THREE"},
        {1000000000, 0, 1, "ΕΝΑ ΔΙΣΕΚΑΤΟΜΜΥΡΙΟ", "ONE BILLION"},
        {999999999999.0, 0, 1,
         "ΕΝΙΑΚΟΣΙΑ ΕΝΕΝΗΝΤΑ ΕΝΝΕΑ ΔΙΣΕΚΑΤΟΜΜΥΡΙΑ ΕΝΙΑΚΟΣΙΑ ΕΝΕΝΗΝΤΑ ΕΝΝΕΑ ΕΚΑΤΟΜΜΥΡΙΑ "
         "ΕΝΙΑΚΟΣΙΕΣ ΕΝΕΝΗΝΤΑ ΕΝΝΕΑ ΧΙΛΙΑΔΕΣ ΕΝΙΑΚΟΣΙΑ ΕΝΕΝΗΝΤΑ ΕΝΝΕΑ",
         "NINE HUNDRED NINETY NINE BILLION NINE HUNDRED NINETY NINE MILLION NINE HUNDRED "
         "NINETY NINE THOUSAND NINE HUNDRED NINETY NINE"},
        {1000000000000.0, 0, 1, "*************", "*************"},
        {-1000000000000.0, 2, 1, "*************", "*************"},
        {999999999999.996, 2, 1, "*************", "*************"},  // rounds past the limit
        {-5, 0, 1, "ΜΕΙΟΝ ΠΕΝΤΕ", "MINUS FIVE"},
        {-5, 0, 0, "ΠΕΝΤΕ", "FIVE"},
        {-0.001, 2, 1, "ΜΗΔΕΝ", "ZERO"},
        {12.5, 1, 1, "ΔΩΔΕΚΑ ΚΑΙ ΠΕΝΤΕ", "TWELVE AND FIVE"},
        {12.5, 2, 1, "ΔΩΔΕΚΑ ΚΑΙ ΠΕΝΗΝΤΑ", "TWELVE AND FIFTY"},
        {1.01, 2, 1, "ΕΝΑ ΚΑΙ ΕΝΑ", "ONE AND ONE"},
        {12.996, 2, 1, "ΔΕΚΑ ΤΡΙΑ", "THIRTEEN"},
        {-2.25, 2, 1, "ΜΕΙΟΝ ΔΥΟ ΚΑΙ ΕΙΚΟΣΙ ΠΕΝΤΕ", "MINUS TWO AND TWENTY FIVE"},
        {-2.25, 2, 0, "ΔΥΟ ΚΑΙ ΕΙΚΟΣΙ ΠΕΝΤΕ", "TWO AND TWENTY FIVE"},
        {-0.25, 2, 1, "ΜΕΙΟΝ ΜΗΔΕΝ ΚΑΙ ΕΙΚΟΣΙ ΠΕΝΤΕ", "MINUS ZERO AND TWENTY FIVE"},
        {1000.001, 3, 1, "ΧΙΛΙΑ ΚΑΙ ΕΝΑ", "ONE THOUSAND AND ONE"},
    };
    CTVMath math;
    for (const WordsCase& c : cases) {
        EXPECT_EQ(math.NumToGreek(c.value, c.decimals, c.withMinus), CString(c.greek)) << c.value;
        EXPECT_EQ(math.NumToEnglish(c.value, c.decimals, c.withMinus), CString(c.english)) << c.value;
        // NumToStr must agree with the two direct methods: its last argument picks the language,
        // and the value 7 has to come out as Greek.
        EXPECT_EQ(math.NumToStr(c.value, c.decimals, c.withMinus, CTVMath::LangEnglish),
                  CString(c.english));
        EXPECT_EQ(math.NumToStr(c.value, c.decimals, c.withMinus, CTVMath::LangTypeEnum(7)),
                  CString(c.greek));
    }
}

// Cents are counted in hundredths whatever number of places is asked for. The cents part is left
// out when it is zero, but zero euros are still named when there are cents. One cent takes the
// singular, and the word for euro does not change.
TEST(NumberWords, EuroAmounts)
{
    // Places act before the split into euros and cents: 12.46 at one place becomes 12.5 and so
    // fifty cents, and 12.5 at none becomes 13 euros. With four places, 1.2345 still gives 23
    // cents.
    const WordsCase cases[] = {
        {1.01, 2, 1, "ΕΝΑ ΕΥΡΩ ΚΑΙ ΕΝΑ ΛΕΠΤΟ", "ONE EURO AND ONE CENT"},
        {12.50, 2, 1, "ΔΩΔΕΚΑ ΕΥΡΩ ΚΑΙ ΠΕΝΗΝΤΑ ΛΕΠΤΑ", "TWELVE EURO AND FIFTY CENTS"},
        {0.50, 2, 1, "ΜΗΔΕΝ ΕΥΡΩ ΚΑΙ ΠΕΝΗΝΤΑ ΛΕΠΤΑ", "ZERO EURO AND FIFTY CENTS"},
        {-3, 2, 1, "ΜΕΙΟΝ ΤΡΙΑ ΕΥΡΩ", "MINUS THREE EURO"},
        {-3, 2, 0, "ΤΡΙΑ ΕΥΡΩ", "THREE EURO"},
        {-3.02, 2, 1, "ΜΕΙΟΝ ΤΡΙΑ ΕΥΡΩ ΚΑΙ ΔΥΟ ΛΕΠΤΑ", "MINUS THREE EURO AND TWO CENTS"},
        {0, 2, 1, "ΜΗΔΕΝ ΕΥΡΩ", "ZERO EURO"},
        {1.2345, 4, 1, "ΕΝΑ ΕΥΡΩ ΚΑΙ ΕΙΚΟΣΙ ΤΡΙΑ ΛΕΠΤΑ", "ONE EURO AND TWENTY THREE CENTS"},
        // Cents are hundredths also when one decimal is asked for.
        {12.5, 1, 1, "ΔΩΔΕΚΑ ΕΥΡΩ ΚΑΙ ΠΕΝΗΝΤΑ ΛΕΠΤΑ", "TWELVE EURO AND FIFTY CENTS"},
        {12.46, 1, 1, "ΔΩΔΕΚΑ ΕΥΡΩ ΚΑΙ ΠΕΝΗΝΤΑ ΛΕΠΤΑ", "TWELVE EURO AND FIFTY CENTS"},
        {12.5, 0, 1, "ΔΕΚΑ ΤΡΙΑ ΕΥΡΩ", "THIRTEEN EURO"},
        {1000000000000.0, 2, 1, "*************", "*************"},
        {-5e15, 2, 1, "*************", "*************"},
    };
    CTVMath math;
    for (const WordsCase& c : cases) {
        EXPECT_EQ(math.GetEuro(c.value, c.decimals, c.withMinus, CTVMath::LangGreek), CString(c.greek))
            << c.value;
        EXPECT_EQ(math.GetEuro(c.value, c.decimals, c.withMinus, CTVMath::LangEnglish),
                  CString(c.english))
            << c.value;
    }
}

TEST(NumberWords, GreekWordsAreWindows1253Text)
{
    CTVMath math;
    const QByteArray bytes = ToAnsi(math.NumToGreek(21000, 0, 1));
    // The trip to bytes and back must lose nothing. A '?' is the usual substitute for a character
    // the code page lacks, so none may appear.
    EXPECT_EQ(FromAnsi(bytes), CString("ΕΙΚΟΣΙ ΜΙΑ ΧΙΛΙΑΔΕΣ"));
    EXPECT_EQ(bytes.indexOf('?'), -1);
}

TEST(NumberHelpers, WholePartAndDecimalZeros)
{
    CTVMath math;
    // Rounds to the given places first and then takes the whole part: 12.996 becomes 13.00 and
    // gives 13, 12.994 becomes 12.99 and gives 12. With 0 places this is plain rounding to
    // nearest, for negative values too.
    EXPECT_EQ(math.GetIntOfDbl(12.996, 2), 13);
    EXPECT_EQ(math.GetIntOfDbl(12.994, 2), 12);
    EXPECT_EQ(math.GetIntOfDbl(-7.4, 0), -7);
    EXPECT_EQ(math.GetIntOfDbl(-7.6, 0), -8);
    // A value needing more than twelve places gives 0, not an error. The minus sign takes one
    // place, so eleven nines still fit when negative and twelve do not.
    EXPECT_EQ(math.GetIntOfDbl(1e13, 0), 0);
    EXPECT_EQ(math.GetIntOfDbl(999999999999.0, 2), 999999999999.0);
    EXPECT_EQ(math.GetIntOfDbl(-99999999999.0, 0), -99999999999.0);  // sign in the twelve places
    EXPECT_EQ(math.GetIntOfDbl(-999999999999.0, 0), 0);
    EXPECT_EQ(math.GetIntOfDbl(std::nan(""), 2), 0);

    // Only zeros after the separator are removed, and the separator goes too once nothing follows
    // it. A text without a separator, such as 1200, keeps its zeros.
    EXPECT_EQ(math.SubDecZero(CString("12.500"), '.'), CString("12.5"));
    EXPECT_EQ(math.SubDecZero(CString("12.000"), '.'), CString("12"));
    EXPECT_EQ(math.SubDecZero(CString("12."), '.'), CString("12"));
    EXPECT_EQ(math.SubDecZero(CString("0.000"), '.'), CString("0"));
    EXPECT_EQ(math.SubDecZero(CString("1200"), '.'), CString("1200"));
    EXPECT_EQ(math.SubDecZero(CString("12,50"), ','), CString("12,5"));
}

struct CheckCase {
    LONG number;
    int bank;
    // The whole text counts, including the lead character: a dash, a space or none, depending on
    // the scheme. Two spaces mean that the bank number has no scheme.
    const char* expected;
};

// In the weighted schemes r is the sum modulo 11 and the digit is 11 - r: 247 = 22 * 11 + 5 gives
// 6, and 156 = 14 * 11 + 2 gives 9.
TEST(NumberHelpers, BankCheckDigits)
{
    // Worked by hand from each scheme's weights.
    const CheckCase cases[] = {
        {1234567, 0, "  "},
        {1234567, 99, "  "},
        {1234567, 1, "-5"},    // 1234567 = 7 * 176366 + 5
        {1234567, 2, "-6"},    // weights 64..1: 64+64+48+32+20+12+7 = 247, r 5 -> 6
        {12345678, 3, " 9"},   // weights 9..2: 156, r 2 -> 9
        {12345678, 5, "-9"},
        {21, 4, "-0"},         // a remainder of 10 becomes 0
        {25, 4, "-3"},
        {18, 6, "2"},          // Luhn: 8*2 = 16, 1*1 -> 1+6+1 = 8 -> 2
    };
    CTVMath math;
    for (const CheckCase& c : cases) {
        EXPECT_EQ(math.Module(c.number, CTVMath::BankTypeEnum(c.bank)), CString(c.expected))
            << c.number << " bank " << c.bank;
    }
    // Module11: 0000022 -> 2*2 + 2 = 6 -> 5; 0000011 -> 3 -> 8; remainders 0 and 1 give 0.
    EXPECT_EQ(math.Module11(22), CString("-5"));
    EXPECT_EQ(math.Module11(11), CString("-8"));
    // Here 11 - r would be 11 or 10, neither of them a single digit, so both cases fall to 0.
    EXPECT_EQ(math.Module11(0), CString("-0"));
    EXPECT_EQ(math.Module11(1), CString("-0"));  // r = 1
    // Module11a: 00000000 gives r 0 -> 1; 00000005 gives 10 -> r 10 -> 1; 00000006: 12 -> r 1 -> 0.
    EXPECT_EQ(math.Module11a(0, 1), CString("-1"));
    // The second argument picks the lead character: 1 gives a dash, 0 a space. The digits in these
    // cases fit the last digit of 11 - r: r 0 gives 11 and so 1, r 10 gives 1, r 1 gives 10 and so
    // 0.
    EXPECT_EQ(math.Module11a(5, 0), CString(" 1"));
    EXPECT_EQ(math.Module11a(6, 1), CString("-0"));
    // Luhn, doubling from the right: 2+7+7+9+6+7+4+9+9+7 = 67, and 3 more reach 70. The ten-digit
    // number is passed as a double because it would not fit a 32-bit LONG.
    EXPECT_EQ(math.Module10(7992739871.0), CString("3"));
    EXPECT_EQ(math.Module10(0), CString("0"));
}

TEST(NumberHelpers, EanCheckDigits)
{
    CTVMath math;
    // Weights 3 and 1 alternate from the right, so one rule serves every length. Here the sum is
    // 89, and 1 more reaches 90.
    EXPECT_EQ(math.GetCheckDigit(CString("400638133393")), CString("1"));
    EXPECT_EQ(math.GetCheckDigit(CString("9638507")), CString("4"));   // EAN-8 96385074
    EXPECT_EQ(math.GetCheckDigit(CString("03600029145")), CString("2"));  // UPC-A 036000291452
    // No digits give a sum of 0, and so the digit 0.
    EXPECT_EQ(math.GetCheckDigit(CString("")), CString("0"));
    EXPECT_EQ(math.IsEANCode(CString("4006381333931")), 1);
    EXPECT_EQ(math.IsEANCode(CString("4006381333932")), 0);
    EXPECT_EQ(math.IsEANCode(CString("96385074")), 1);
    // Must pass although the weighted sum of 1234 is 22, which would ask for 8 as the last digit:
    // this length is not held to the EAN check digit.
    EXPECT_EQ(math.IsEANCode(CString("12345")), 1);
    // A letter or a space inside the text makes it fail, even at the right length.
    EXPECT_EQ(math.IsEANCode(CString("40063813339A1")), 0);
    EXPECT_EQ(math.IsEANCode(CString("4006381 33931")), 0);
}

TEST(NumberHelpers, HexadecimalAndBinaryTexts)
{
    // Held by pointer so that it can be dropped before the test ends. The reference below points
    // into it and must not be read after the reset.
    auto boxes = std::make_unique<ShownBoxes>();
    const std::vector<CString>& shown = boxes->texts;
    CTVMath math;
    EXPECT_EQ(math.Dec2Hex(255), CString("0xFF"));
    // Negative numbers are written as their 32-bit two's complement pattern, and Hex2Dec below
    // turns the same eight digits back into -1.
    EXPECT_EQ(math.Dec2Hex(-1), CString("0xFFFFFFFF"));
    EXPECT_EQ(math.Dec2Hex(0), CString("0x0"));
    // Output comes in whole bytes with leading zero bytes left out; 0 still prints one byte, and
    // 256 needs two.
    EXPECT_EQ(math.Dec2Bin(5), CString("0b 00000101"));
    EXPECT_EQ(math.Dec2Bin(0), CString("0b 00000000"));
    EXPECT_EQ(math.Dec2Bin(256), CString("0b 00000001 00000000"));
    EXPECT_EQ(math.Dec2Bin(-1), CString("0b 11111111 11111111 11111111 11111111"));

    EXPECT_EQ(math.Hex2Dec(CString("0xFF")), 255);
    EXPECT_EQ(math.Hex2Dec(CString("0x1F")), 31);
    EXPECT_EQ(math.Hex2Dec(CString("0xFFFFFFFF")), -1);
    // Without a prefix the digits are read as decimal, and the fraction is cut off, not rounded.
    EXPECT_EQ(math.Hex2Dec(CString("10.9")), 10);
    EXPECT_EQ(math.Bin2Dec(CString("0b101")), 5);
    EXPECT_EQ(math.Bin2Dec(CString("-0b11")), -3);
    EXPECT_TRUE(shown.empty());

    // The complex-value error is shown and gives 0; other errors reach the caller.
    EXPECT_EQ(math.Hex2Dec(CString("1i")), 0);
    EXPECT_EQ(math.Bin2Dec(CString("floor(1i)")), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], CString("Error: Complex value"));
    EXPECT_THROW(math.Hex2Dec(CString("0xzz")), CString);
    EXPECT_THROW(math.Bin2Dec(CString("0b2")), CString);
    boxes.reset();
    // Without a responder on the offscreen platform the box answers OK; nothing waits.
    EXPECT_EQ(math.Hex2Dec(CString("1i")), 0);
}

TEST(NumberHelpers, FactorialAbsAndRandom)
{
    CTVMath math;
    // The argument is cut to its whole part first: 5.9 gives 5! and 0.5 gives 0!, which is 1.
    EXPECT_EQ(math.Factorial(5.9), 120);
    EXPECT_EQ(math.Factorial(0), 1);
    EXPECT_EQ(math.Factorial(0.5), 1);
    // A double overflows at 171!, so the loop has to stop there and not count on to 1e12.
    EXPECT_TRUE(std::isinf(math.Factorial(1e12)));  // ends promptly
    // Caught by hand, not with EXPECT_THROW, so that the thrown text can also be compared with
    // what GetLastError keeps.
    try {
        math.Factorial(-1);
        FAIL();
    } catch (const CString& e) {
        EXPECT_EQ(e, CString("Fractorial do not handle negative values"));
        EXPECT_EQ(math.GetLastError(), e);
    }
    EXPECT_EQ(math.AbsDbl(-2.5), 2.5);
    EXPECT_EQ(math.AbsDbl(2.5), 2.5);

    // Park-Miller with 48271: from state 1 the states are 48271, 182605794, 1291394886.
    math.m_nSeed = 1;
    EXPECT_EQ(math.Random(), 48271);
    // The state is multiplied and then reduced modulo 2147483647: 48271 * 48271 = 2330089441, less
    // the modulus, is 182605794.
    EXPECT_EQ(math.Random(), 182605794);
    // With one argument the result is still the bare next state, not a number limited to 32767.
    EXPECT_EQ(math.Random(32767), 1291394886);
    math.m_nSeed = 1;
    // The two-argument form advances the state twice and uses the second one. Here the fraction is
    // about 0.085, so r is about 1.85.
    const double r = math.Random(1, 10);  // second state 182605794
    EXPECT_DOUBLE_EQ(r, 1 + (182605794.0 - 1) / 2147483646.0 * 10);

    CTVMath fresh;
    // A state of 0 would stay 0 under multiplication, and the modulus itself reduces to 0, so a
    // new object's seed must lie strictly between them.
    EXPECT_GE(fresh.m_nSeed, 1u);
    EXPECT_LT(fresh.m_nSeed, 2147483647u);
    for (int i = 0; i < 5000; ++i) {
        const double v = fresh.Random(10000000, 99999999);
        ASSERT_GE(v, 10000000);
        ASSERT_LE(v, 99999999);
        // Equal bounds must give exactly that value, with no fraction added.
        const double w = fresh.Random(-3, -3);
        ASSERT_EQ(w, -3);
    }
}

TEST(NumberHelpers, TaxAndInterest)
{
    CTVMath math;
    EXPECT_DOUBLE_EQ(math.Apoforol(124, 24, 0, 2), 100);
    // A third argument above 0 divides the amount into that many units, takes the tax off one
    // unit, rounds it and multiplies back: 124 / 2 / 1.24 = 50, times 2 is 100. With 0 the amount
    // is taken whole and left unrounded, as the 8.0645 result below shows.
    EXPECT_DOUBLE_EQ(math.Apoforol(124, 24, 2, 2), 100);
    EXPECT_DOUBLE_EQ(math.Apoforol(10, 24, 3, 2), 3 * 2.69);  // 10/3/1.24 = 2.688...
    EXPECT_NEAR(math.Apoforol(10, 24, 0, 2), 8.064516129, 1e-9);

    // Amount times rate times days over the year's length: 1000 * 10% * 73 / 365 = 20. The next
    // line gives 0.1944, rounded to two places.
    EXPECT_DOUBLE_EQ(CTVMath::CalcInterest(1000, 10, 73, 365, 2, 99), 20);
    EXPECT_DOUBLE_EQ(CTVMath::CalcInterest(1000, 7, 1, 360, 2, 0), 0.19);
    EXPECT_DOUBLE_EQ(CTVMath::CalcIncStamp(1234.56, 2.4, 2, 5), 29.63);

    // The third SYSTEMTIME field is the day of the week and the fourth the day, so this is 1
    // January and the other 13 March: 31 + 29 + 13 = 73 days.
    const SYSTEMTIME from{2024, 1, 1, 1, 0, 0, 0, 0};
    const SYSTEMTIME to{2024, 3, 3, 13, 0, 0, 0, 0};  // 73 days, both ends counted
    // The year counts as 365 days even in leap year 2024; 366 would give 19.95.
    EXPECT_DOUBLE_EQ(CTVMath::CalcInterest(1000, 10, from, to, 2, 0), 20);
    // The order of the two dates does not matter.
    EXPECT_DOUBLE_EQ(CTVMath::CalcInterest(1000, 10, to, from, 2, 0), 20);
    // The same date twice counts as one day: 365 * 100% * 1 / 365 = 1.
    EXPECT_DOUBLE_EQ(CTVMath::CalcInterest(365, 100, from, from, 2, 0), 1);
    const SYSTEMTIME empty{};
    EXPECT_EQ(CTVMath::CalcInterest(1000, 10, empty, to, 2, 0), 0);  // no date, no interest
    EXPECT_EQ(CTVMath::CalcInterest(1000, 10, from, empty, 2, 0), 0);
}

} // namespace
