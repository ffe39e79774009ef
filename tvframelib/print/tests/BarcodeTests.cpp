// Barcodes: element sequences of the five symbologies against known check characters and the
// structure of their standards, failures on foreign characters, and drawing on a device.
#include "tvframelib/print/Barcode.h"

#include "platform/mfc/Gdi.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The sequence as modules: 'B' for a bar module, '.' for a space module.
std::string Modules(const CBarcodeBase& code)
{
    std::string out;
    for (int i = 0; i < code.GetBufferLength(); ++i) {
        const BYTE e = code.GetAt(i);
        out.append((e & CBarcodeBase::kWide) ? code.GetRatio() : 1, (e & CBarcodeBase::kBar) ? 'B' : '.');
    }
    return out;
}

int Runs(const std::string& modules, char kind)
{
    int runs = 0;
    for (size_t i = 0; i < modules.size(); ++i)
        if (modules[i] == kind && (i == 0 || modules[i - 1] != kind))
            ++runs;
    return runs;
}

TEST(Barcode39, FramesUpperCasesAndCounts)
{
    CBarcode39 code;
    ASSERT_TRUE(code.Encode39("abc"));
    EXPECT_EQ(50, code.GetBufferLength());
    EXPECT_EQ(80, code.GetEncodeLength());
    const std::string once = Modules(code);
    CBarcode39 upper;
    ASSERT_TRUE(upper.Encode39("ABC"));
    EXPECT_EQ(once, Modules(upper));
    ASSERT_TRUE(code.Encode39("abc")); // a second encoding starts afresh
    EXPECT_EQ(once, Modules(code));
    EXPECT_EQ("B...B.BBB.BBB.B.", once.substr(0, 16)); // "*": n w n n w n w n n, then the gap

    // every character of the table: five bars, four spaces, exactly three wide of nine
    for (const char* c = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%"; *c; ++c) {
        const char text[2] = {*c, 0};
        ASSERT_TRUE(code.Encode39(text)) << *c;
        EXPECT_EQ(30 + 9 * 2, code.GetEncodeLength()) << *c;
        EXPECT_EQ(15, Runs(Modules(code), 'B')) << *c;
    }
    code.SetRatio(0);
    EXPECT_EQ(1, code.GetRatio());
    ASSERT_TRUE(code.Encode39("abc"));
    EXPECT_EQ(50, code.GetEncodeLength());

    EXPECT_FALSE(code.Encode39("AB_C"));
    EXPECT_EQ(0, code.GetBufferLength());
    EXPECT_FALSE(code.Encode39("\xc1"));
}

TEST(BarcodeI2of5, PairsAndRejects)
{
    CBarcodeI2of5 code;
    ASSERT_TRUE(code.EncodeI2of5("1234"));
    EXPECT_EQ(27, code.GetBufferLength());
    // start, then "12": bars of 1 (w n n n w) interleaved with spaces of 2 (n w n n w)
    EXPECT_EQ("B.B.BBB.B...B.B.BBB...", Modules(code).substr(0, 22));
    EXPECT_EQ("BBB.B", Modules(code).substr(Modules(code).size() - 5));
    for (const char* bad : {"123", "12a4", "1/", "0:"}) {
        EXPECT_FALSE(code.EncodeI2of5(bad)) << bad;
        EXPECT_EQ(0, code.GetBufferLength());
    }
}

TEST(Barcode93, CheckCharactersAndFullAscii)
{
    struct Case {
        const char* text;
        std::vector<int> values; // data, C, K
    };
    const Case cases[] = {
        {"TEST93", {29, 14, 28, 29, 9, 3, 41, 6}},
        {"a", {46, 10, (46 * 2 + 10) % 47, (((46 * 2 + 10) % 47) + 10 * 2 + 46 * 3) % 47}},
        {"A\x01", {10, 43, 10, (10 + 43 * 2 + 10 * 3) % 47, (((10 + 43 * 2 + 10 * 3) % 47) + 10 * 2 + 43 * 3 + 10 * 4) % 47}},
    };
    for (const Case& c : cases) {
        std::vector<int> values;
        ASSERT_TRUE(CBarcode93::Values(c.text, values)) << c.text;
        EXPECT_EQ(c.values, values) << c.text;
        CBarcode93 code;
        ASSERT_TRUE(code.Encode93(c.text));
        const std::string modules = Modules(code);
        ASSERT_EQ(9 * (values.size() + 2) + 1, modules.size());
        for (size_t v = 0; v + 1 < modules.size(); v += 9) { // three bars and three spaces each
            EXPECT_EQ(3, Runs(modules.substr(v, 9), 'B'));
            EXPECT_EQ('B', modules[v]);
        }
        EXPECT_EQ('B', modules.back());
    }
    CBarcode93 code;
    EXPECT_FALSE(code.Encode93("\xe1"));
    EXPECT_EQ(0, code.GetBufferLength());
}

TEST(Barcode128, SetsAndCheckValues)
{
    struct Case {
        const char* text;
        int start;
        std::vector<int> values; // without start, check and stop
    };
    const Case cases[] = {
        {"123456", 105, {12, 34, 56}},
        {"Ab", 104, {33, 66}},
        {"A\x01", 103, {33, 65}},
        {"A\xc8" "b", 103, {33, 100, 66}},       // CODE B from set A
        {"12\xc9" "A", 105, {12, 101, 33}},      // CODE A from set C
        {"\xca" "0102", 105, {102, 1, 2}},       // FNC1 stays in set C
        {"x\xc7" "99", 104, {88, 99, 99}},       // CODE C from set B
    };
    for (const Case& c : cases) {
        std::vector<int> values;
        ASSERT_TRUE(CBarcode128::Values(c.text, c.start, values)) << c.text;
        long sum = c.start;
        for (size_t i = 0; i < c.values.size(); ++i)
            sum += c.values[i] * static_cast<long>(i + 1);
        std::vector<int> expected {c.start};
        expected.insert(expected.end(), c.values.begin(), c.values.end());
        expected.push_back(static_cast<int>(sum % 103));
        expected.push_back(106);
        EXPECT_EQ(expected, values) << c.text;
    }
    std::vector<int> values;
    ASSERT_TRUE(CBarcode128::Values("123456", 105, values));
    EXPECT_EQ(44, values[4]);

    CBarcode128 code;
    ASSERT_TRUE(code.Encode128C("123456"));
    EXPECT_EQ(11 * 5 + 13, code.GetBufferLength());
    EXPECT_EQ("BB.B..BBB..", Modules(code).substr(0, 11)); // start C
    EXPECT_EQ("BB...BBB.B.BB", Modules(code).substr(Modules(code).size() - 13));

    // every value of set B: three bars, an even number of bar modules, bar first, space last
    for (int c = 32; c < 128; ++c) {
        const char text[2] = {static_cast<char>(c), 0};
        ASSERT_TRUE(code.Encode128B(text));
        const std::string symbol = Modules(code).substr(11, 11);
        EXPECT_EQ(3, Runs(symbol, 'B')) << c;
        EXPECT_EQ(0, std::count(symbol.begin(), symbol.end(), 'B') % 2) << c;
        EXPECT_EQ('.', symbol.back()) << c;
    }

    for (auto [text, start] : {std::pair {"a", 103}, {"\x01", 104}, {"\x80", 104}, {"12345", 105}, {"1A", 105}, {"AB", 105}}) {
        EXPECT_FALSE(CBarcode128::Values(text, start, values)) << text;
        EXPECT_FALSE(start == 103 ? code.Encode128A(text) : start == 104 ? code.Encode128B(text) : code.Encode128C(text));
        EXPECT_EQ(0, code.GetBufferLength());
    }
}

TEST(BarcodeEan13, CheckDigitsAndStructure)
{
    struct Case {
        const char* twelve;
        int check;
    };
    const Case cases[] = {{"400638133393", 1}, {"590123412345", 7}, {"978030640615", 7}, {"000000000000", 0}, {"123456780000", 4}};
    for (const Case& c : cases)
        EXPECT_EQ(c.check, CBarcodeEan13::CheckDigit(c.twelve)) << c.twelve;

    CBarcodeEan13 code;
    ASSERT_TRUE(code.EncodeEan13("400638133393"));
    const std::string twelve = Modules(code);
    ASSERT_EQ(95u, twelve.size());
    ASSERT_TRUE(code.EncodeEan13("4006381333939")); // a wrong check digit is computed again
    EXPECT_EQ(twelve, Modules(code));
    ASSERT_TRUE(code.EncodeEan13("4006381333931"));
    EXPECT_EQ(twelve, Modules(code));
    EXPECT_EQ("B.B", twelve.substr(0, 3));
    EXPECT_EQ(".B.B.", twelve.substr(45, 5));
    EXPECT_EQ("B.B", twelve.substr(92, 3));
    // digits 2..7 after a leading 4: L G L L G G (an L code has an odd number of bar modules)
    const char* parity = "LGLLGG";
    for (int d = 0; d < 6; ++d) {
        const std::string digit = twelve.substr(3 + 7 * static_cast<size_t>(d), 7);
        EXPECT_EQ(parity[d] == 'L' ? 1 : 0, std::count(digit.begin(), digit.end(), 'B') % 2) << d;
        EXPECT_EQ('.', digit.front());
    }
    EXPECT_EQ("BB..BB.", twelve.substr(50 + 7 * 5, 7)); // the check digit 1 in the R code

    ASSERT_TRUE(code.EncodeEan13("12345678"));
    CBarcodeEan13 padded;
    ASSERT_TRUE(padded.EncodeEan13("123456780000"));
    EXPECT_EQ(Modules(padded), Modules(code));
    EXPECT_FALSE(code.EncodeEan13("12345a789012"));
    EXPECT_EQ(0, code.GetBufferLength());
}

TEST(BarcodeDraw, PaintsBarsAndSpacesModuleByModule)
{
    CBarcode39 code;
    ASSERT_TRUE(code.Encode39("1"));
    const std::string modules = Modules(code);
    QImage image(static_cast<int>(modules.size()) + 10, 30, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    {
        CDC dc;
        ASSERT_TRUE(dc.AttachDevice(&image));
        code.Draw39(dc.GetSafeHdc(), 5, 2, 20, RGB(0, 0, 0), RGB(255, 255, 255), 1);
        dc.ReleaseDevice();
    }
    std::string drawn;
    for (int x = 5; x < 5 + static_cast<int>(modules.size()); ++x)
        drawn += image.pixelColor(x, 10) == QColor(0, 0, 0) ? 'B' : image.pixelColor(x, 10) == QColor(255, 255, 255) ? '.' : '?';
    EXPECT_EQ(modules, drawn);
    EXPECT_EQ(QColor(128, 128, 128), image.pixelColor(4, 10));
    EXPECT_EQ(QColor(128, 128, 128), image.pixelColor(5, 25));
}

} // namespace
