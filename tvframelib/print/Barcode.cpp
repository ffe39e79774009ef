/*
 * Turns text into barcode element sequences and paints them on a device context. Each encoder
 * clears the sequence, maps characters through the tables below, appends flag bytes with Add or
 * AddModules, and ends in Fail when a character or an element is refused. Code 93 and Code 128
 * first build a list of symbol values, checks included, in a static Values function and only then
 * expand it into modules. DrawBarcode and GetEncodeLength read the finished sequence, so encoding
 * has to come first.
 */
#include "tvframelib/print/Barcode.h"

#include "platform/mfc/Gdi.h"

#include <cstring>

namespace {

// Code 39: nine elements (bar, space, ... bar), a set bit is wide, most significant first.
struct Code39Char {
    char ch;
    unsigned short pattern;
};
// Encode39 scans the whole table, so the order of the entries is free. '*' is listed because it
// frames the text as start and stop. Example: 'A' is 0x109, binary 100001001, so its first bar,
// third space and last bar are wide.
const Code39Char kCode39[] = {
    {'0', 0x034}, {'1', 0x121}, {'2', 0x061}, {'3', 0x160}, {'4', 0x031}, {'5', 0x130}, {'6', 0x070},
    {'7', 0x025}, {'8', 0x124}, {'9', 0x064}, {'A', 0x109}, {'B', 0x049}, {'C', 0x148}, {'D', 0x019},
    {'E', 0x118}, {'F', 0x058}, {'G', 0x00D}, {'H', 0x10C}, {'I', 0x04C}, {'J', 0x01C}, {'K', 0x103},
    {'L', 0x043}, {'M', 0x142}, {'N', 0x013}, {'O', 0x112}, {'P', 0x052}, {'Q', 0x007}, {'R', 0x106},
    {'S', 0x046}, {'T', 0x016}, {'U', 0x181}, {'V', 0x0C1}, {'W', 0x1C0}, {'X', 0x091}, {'Y', 0x190},
    {'Z', 0x0D0}, {'-', 0x085}, {'.', 0x184}, {' ', 0x0C4}, {'*', 0x094}, {'$', 0x0A8}, {'/', 0x0A2},
    {'+', 0x08A}, {'%', 0x02A}};

// Interleaved 2 of 5: five elements per digit, a set bit is wide, most significant first.
const unsigned char kI2of5[10] = {0x06, 0x11, 0x09, 0x18, 0x05, 0x14, 0x0C, 0x03, 0x12, 0x0A};

// Code 93: nine modules per value 0..47 (47 start/stop), a set bit is a bar.
const unsigned short kCode93[48] = {
    0x114, 0x148, 0x144, 0x142, 0x128, 0x124, 0x122, 0x150, 0x112, 0x10A, 0x1A8, 0x1A4,
    0x1A2, 0x194, 0x192, 0x18A, 0x168, 0x164, 0x162, 0x134, 0x11A, 0x158, 0x14C, 0x146,
    0x12C, 0x116, 0x1B4, 0x1B2, 0x1AC, 0x1A6, 0x196, 0x19A, 0x16C, 0x166, 0x136, 0x13A,
    0x12E, 0x1D4, 0x1D2, 0x1CA, 0x16E, 0x176, 0x1AE, 0x126, 0x1DA, 0x1D6, 0x132, 0x15E};
// A character's position is its Code 93 value, so the order must not change: 'A' is 10 and '%' is
// 42. The shift values 43 to 46 stand for no character of their own and are named separately.
const char kCode93Basic[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
enum { k93Dollar = 43, k93Percent = 44, k93Slash = 45, k93Plus = 46, k93StartStop = 47 };

// Code 128: bar and space widths of values 0..106 (the stop with its final two-module bar).
const char* const kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
enum { kSetA = 103, kSetB = 104, kSetC = 105, kStop128 = 106 };

// EAN-13: seven modules per digit in the L code; R is its complement and G R reversed.
const unsigned char kEanL[10] = {0x0D, 0x19, 0x13, 0x3D, 0x23, 0x31, 0x2F, 0x3B, 0x37, 0x0B};
// Parity of digits 2..7 by the first digit, most significant first, a set bit is G.
const unsigned char kEanParity[10] = {0x00, 0x0B, 0x0D, 0x0E, 0x13, 0x19, 0x1C, 0x15, 0x16, 0x1A};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bit 0 moves to bit `bits` - 1 and so on; with 7 bits, 1110010 becomes 0100111.
unsigned ReverseBits(unsigned value, int bits)
{
    unsigned out = 0;
    for (int i = 0; i < bits; ++i)
        out |= ((value >> i) & 1u) << (bits - 1 - i);
    return out;
}

// The value of byte c in Code 128 set A (startA) or B; -1 when it has none.
int Value128(unsigned char c, bool setA)
{
    // Tested before the sets because these bytes give the same value in both: 199 gives 99, 202
    // gives 102.
    if (c >= 195 && c <= 206)
        return c - 100;
    // Set A has control characters but no lower case: byte 9 gives 73, 'A' gives 33 and 'a' gives
    // -1. In set B 'a' gives 65.
    if (setA)
        return c < 32 ? c + 64 : (c <= 95 ? c - 32 : -1);
    return c >= 32 && c <= 127 ? c - 32 : -1;
}

} // namespace

// ---- CBarcodeBase ------------------------------------------------------------------------

void CBarcodeBase::Clear()
{
    m_elements.fill(0);
    m_nLength = 0;
}

// Multiply by nModule for the drawn width. The ratio is applied here and in DrawBarcode, not
// stored in the elements, so SetRatio also changes a symbol that is already encoded.
int CBarcodeBase::GetEncodeLength() const
{
    int modules = 0;
    for (int i = 0; i < m_nLength; ++i)
        modules += (m_elements[static_cast<size_t>(i)] & kWide) ? m_nRatio : 1;
    return modules;
}

bool CBarcodeBase::Add(BYTE element)
{
    if (m_nLength >= kMaxElements)
        return false;
    m_elements[static_cast<size_t>(m_nLength++)] = element;
    return true;
}

// Pattern 0x5 with 3 modules gives bar, space, bar. When the buffer fills midway, the modules
// already appended stay until the caller clears them with Fail.
bool CBarcodeBase::AddModules(unsigned pattern, int modules)
{
    for (int i = modules - 1; i >= 0; --i)
        if (!Add((pattern >> i) & 1u ? kBar : 0))
            return false;
    return true;
}

BOOL CBarcodeBase::Fail()
{
    Clear();
    return FALSE;
}

// Spaces are painted as well as bars, so the background inside the symbol is covered. nModule must
// be above 0, or x never advances. With ratio 3 and nModule 2 a wide bar is three lines, at x, x +
// 2 and x + 4.
void CBarcodeBase::DrawBarcode(HDC dc, int x, int y, int yBottom, int yLongBottom, COLORREF clrBar, COLORREF clrSpace, int nModule) const
{
    CDC* cdc = CDC::FromHandle(dc);
    if (!cdc)
        return;
    CPen barPen(PS_SOLID, nModule, clrBar);
    CPen spacePen(PS_SOLID, nModule, clrSpace);
    // The caller's pen is kept and selected again at the end, because both local pens are
    // destroyed on return and must not be selected then.
    CPen* previous = cdc->SelectObject(&barPen);
    for (int i = 0; i < m_nLength; ++i) {
        const BYTE element = m_elements[static_cast<size_t>(i)];
        cdc->SelectObject((element & kBar) ? &barPen : &spacePen);
        const int bottom = (element & kLongBar) ? yLongBottom : yBottom;
        const int modules = (element & kWide) ? m_nRatio : 1;
        for (int m = 0; m < modules; ++m) {
            cdc->MoveTo(x, y);
            cdc->LineTo(x, bottom);
            x += nModule;
        }
    }
    cdc->SelectObject(previous);
}

// ---- Code 39 -----------------------------------------------------------------------------

BOOL CBarcode39::Encode39(const char* text)
{
    Clear();
    if (!text)
        return FALSE;
    const size_t length = std::strlen(text);
    // Two extra rounds add the '*' at both ends. "A" becomes three characters of ten elements, 30
    // in all; each has three wide ones, so at ratio 3 the symbol is 3 * 16 = 48 modules.
    for (size_t i = 0; i < length + 2; ++i) {
        char c = i == 0 || i == length + 1 ? '*' : text[i - 1];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        const Code39Char* found = nullptr;
        for (const Code39Char& entry : kCode39)
            if (entry.ch == c)
                found = &entry;
        if (!found)
            return Fail();
        for (int e = 8; e >= 0; --e) {
            const BYTE kind = ((8 - e) % 2 == 0) ? kBar : 0;
            if (!Add(kind | (((found->pattern >> e) & 1u) ? kWide : 0)))
                return Fail();
        }
        // Without this space the last bar of a character would merge with the first bar of the
        // next.
        if (!Add(0)) // narrow inter-character space
            return Fail();
    }
    return TRUE;
}

// ---- Interleaved 2 of 5 ------------------------------------------------------------------

BOOL CBarcodeI2of5::EncodeI2of5(const char* digits)
{
    Clear();
    if (!digits)
        return FALSE;
    const size_t length = std::strlen(digits);
    // One digit of a pair goes into the bars and the other into the spaces, so a digit without a
    // partner cannot be encoded. An empty text passes and gives the start and stop patterns alone.
    if (length % 2 != 0)
        return Fail();
    const BYTE startPattern[] = {kBar, 0, kBar, 0};
    for (BYTE e : startPattern)
        Add(e);
    for (size_t i = 0; i < length; i += 2) {
        if (!IsDigit(digits[i]) || !IsDigit(digits[i + 1]))
            return Fail();
        // For "12" the bars take 10001 and the spaces 01001: the first and fifth bars and the
        // second and fifth spaces are wide.
        const unsigned bars = kI2of5[digits[i] - '0'];
        const unsigned spaces = kI2of5[digits[i + 1] - '0'];
        for (int e = 4; e >= 0; --e) {
            if (!Add(kBar | (((bars >> e) & 1u) ? kWide : 0)) || !Add(((spaces >> e) & 1u) ? kWide : 0))
                return Fail();
        }
    }
    // The stop is a wide bar, a narrow space and a narrow bar; being unlike the start, it lets a
    // scanner tell the reading direction.
    if (!Add(kBar | kWide) || !Add(0) || !Add(kBar))
        return Fail();
    return TRUE;
}

// ---- Code 93 -----------------------------------------------------------------------------

bool CBarcode93::Values(const char* text, std::vector<int>& values)
{
    values.clear();
    if (!text)
        return false;
    auto basic = [](char c) { return static_cast<int>(std::strchr(kCode93Basic, c) - kCode93Basic); };
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c > 127)
            return false;
        // strchr also finds the terminating zero, hence the test for 0. Characters with a symbol
        // of their own must be taken here, as the ranges below rely on it.
        if (c != 0 && std::strchr(kCode93Basic, static_cast<char>(c))) {
            values.push_back(basic(static_cast<char>(c)));
            continue;
        }
        // Other characters become a shift value and a letter. Since the basic characters are gone,
        // the range up to ',' really begins at '!' and the one up to '_' at '['. Byte 1 gives 43
        // and 'A', 'a' gives 46 and 'A', '?' gives 44 and 'J'.
        int shift = k93Percent;
        char letter = 'U';
        if (c == 0) {
        } else if (c <= 26) {
            shift = k93Dollar, letter = static_cast<char>('A' + c - 1);
        } else if (c <= 31) {
            letter = static_cast<char>('A' + c - 27);
        } else if (c <= ',') {
            shift = k93Slash, letter = static_cast<char>('A' + c - '!');
        } else if (c == ':') {
            shift = k93Slash, letter = 'Z';
        } else if (c <= '?') {
            letter = static_cast<char>('F' + c - ';');
        } else if (c == '@') {
            letter = 'V';
        } else if (c <= '_') {
            letter = static_cast<char>('K' + c - '[');
        } else if (c == '`') {
            letter = 'W';
        } else if (c <= 'z') {
            shift = k93Plus, letter = static_cast<char>('A' + c - 'a');
        } else {
            letter = static_cast<char>('P' + c - '{');
        }
        values.push_back(shift);
        values.push_back(basic(letter));
    }
    // Weights count from the last value backwards and start again at 1 after maxWeight.
    auto check = [&values](int maxWeight) {
        int sum = 0;
        int weight = 1;
        for (auto it = values.rbegin(); it != values.rend(); ++it) {
            sum += *it * weight;
            weight = weight == maxWeight ? 1 : weight + 1;
        }
        return sum % 47;
    };
    // The order matters, since the second check covers the first. "a" is 46, 10: the first check
    // is 10 + 2 * 46 = 102, mod 47 = 8, the second 8 + 2 * 10 + 3 * 46 = 166, mod 47 = 25.
    values.push_back(check(20));
    values.push_back(check(15));
    return true;
}

BOOL CBarcode93::Encode93(const char* text)
{
    Clear();
    std::vector<int> values;
    if (!Values(text, values))
        return Fail();
    if (!AddModules(kCode93[k93StartStop], 9))
        return Fail();
    for (int v : values)
        if (!AddModules(kCode93[v], 9))
            return Fail();
    // The stop pattern ends in a space, which needs this last bar to close it.
    if (!AddModules(kCode93[k93StartStop], 9) || !Add(kBar))
        return Fail();
    return TRUE;
}

// ---- Code 128 ----------------------------------------------------------------------------

bool CBarcode128::Values(const char* text, int start, std::vector<int>& values)
{
    values.clear();
    if (!text || start < kSetA || start > kSetC)
        return false;
    values.push_back(start);
    int set = start;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (set == kSetC) {
            const int value = Value128(c, true);
            if (value == 101 || value == 100) {
                values.push_back(value);
                set = value == 101 ? kSetA : kSetB;
            } else if (value == 102) {
                values.push_back(value);
            } else {
                // p[1] may be the terminator, which is no digit, so an odd digit fails here and
                // nothing is read past the end.
                if (!IsDigit(p[0]) || !IsDigit(p[1]))
                    return false;
                values.push_back((p[0] - '0') * 10 + (p[1] - '0'));
                ++p;
            }
            continue;
        }
        const int value = Value128(c, set == kSetA);
        if (value < 0)
            return false;
        values.push_back(value);
        // A change of set applies from the next byte on. Value 101 in set A and 100 in set B are
        // emitted without changing the set.
        if (value == 99)
            set = kSetC;
        else if (set == kSetA && value == 100)
            set = kSetB;
        else if (set == kSetB && value == 101)
            set = kSetA;
    }
    // The start value counts once and each later value by its position. "1234" in set C is 105,
    // 12, 34: 105 + 12 + 2 * 34 = 185, mod 103 = 82.
    long sum = start;
    for (size_t i = 1; i < values.size(); ++i)
        sum += static_cast<long>(values[i]) * static_cast<long>(i);
    values.push_back(static_cast<int>(sum % 103));
    values.push_back(kStop128);
    return true;
}

BOOL CBarcode128::Encode(const char* text, int start)
{
    Clear();
    std::vector<int> values;
    if (!Values(text, start, values))
        return Fail();
    for (int v : values) {
        // Every symbol starts with a bar. The widths are spread into single modules, so the ratio
        // has no effect here.
        bool bar = true;
        for (const char* w = kCode128[v]; *w; ++w, bar = !bar)
            for (int m = 0; m < *w - '0'; ++m)
                if (!Add(bar ? kBar : 0))
                    return Fail();
    }
    return TRUE;
}

// ---- EAN-13 ------------------------------------------------------------------------------

int CBarcodeEan13::CheckDigit(const char* twelveDigits)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        if (!IsDigit(twelveDigits[i]))
            return -1;
        sum += (twelveDigits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    }
    // The outer modulo turns 10 into 0 when the sum is a multiple of 10. For 400638133393 the sum
    // is 89 and the digit 1.
    return (10 - sum % 10) % 10;
}

BOOL CBarcodeEan13::EncodeEan13(const char* digits)
{
    Clear();
    if (!digits)
        return FALSE;
    char code[13];
    const size_t length = std::strlen(digits);
    // Characters after the twelfth are ignored, so a check digit that came with the text is
    // replaced, not compared.
    for (size_t i = 0; i < 12; ++i)
        code[i] = i < length ? digits[i] : '0';
    const int check = CheckDigit(code);
    if (check < 0)
        return Fail();
    code[12] = static_cast<char>('0' + check);

    // The results of AddModules can be ignored: 3 + 42 + 5 + 42 + 3 = 95 modules always fit a
    // cleared sequence.
    AddModules(0x5, 3);
    const unsigned parity = kEanParity[code[0] - '0'];
    for (int i = 1; i <= 6; ++i) {
        const unsigned l = kEanL[code[i] - '0'];
        // The first digit is not drawn but shown by the choice of L and G codes. Digit 1 has
        // parity 01011, so the six left digits are L, L, G, L, G, G; the first of them is L in
        // every case.
        const bool even = i >= 2 && ((parity >> (6 - i)) & 1u);
        AddModules(even ? ReverseBits(~l & 0x7Fu, 7) : l, 7);
    }
    AddModules(0x0A, 5);
    for (int i = 7; i <= 12; ++i)
        AddModules(~kEanL[code[i] - '0'] & 0x7Fu, 7);
    AddModules(0x5, 3);
    return TRUE;
}
