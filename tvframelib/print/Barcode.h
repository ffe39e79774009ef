// Linear barcodes: Code 39, Interleaved 2 of 5, Code 93 (full ASCII), Code 128 (sets A, B, C)
// and EAN-13, turned into a sequence of bar and space elements and drawn on a device context.
//
// Invariants:
//  1. An element byte is a set of flags: kBar (clear: a space), kWide (m_nRatio modules wide,
//     else one), kLongBar (drawn down to the long-bar bottom; no encoder sets it).
//  2. Code 39 and Interleaved 2 of 5 give narrow and wide elements; Code 93, Code 128 and
//     EAN-13 give one narrow element per module.
//  3. No quiet zone and no human-readable text: the sequence runs from the first bar of the
//     start pattern to the last element of the stop pattern.
//  4. Every encoder starts from an empty sequence; on FALSE (a character outside the
//     symbology, or more than 4096 elements) the sequence is cleared and must not be drawn.
#pragma once

#include "platform/win32/WinTypes.h"

#include <array>
#include <vector>

class CBarcodeBase {
public:
    enum : BYTE { kBar = 1, kWide = 2, kLongBar = 4 };
    static constexpr int kMaxElements = 4096;

    CBarcodeBase() { Clear(); }
    virtual ~CBarcodeBase() = default;
    CBarcodeBase(const CBarcodeBase&) = default;
    CBarcodeBase& operator=(const CBarcodeBase&) = default;

    // All elements zero, length 0; the ratio stays.
    void Clear();
    int GetBufferLength() const { return m_nLength; }
    // Width in modules: one per element, m_nRatio for each wide one.
    int GetEncodeLength() const;
    // Element byte i; 0 outside the sequence.
    BYTE GetAt(int i) const { return i >= 0 && i < m_nLength ? m_elements[static_cast<size_t>(i)] : BYTE(0); }
    int GetRatio() const { return m_nRatio; }
    // Values of 0 or less become 1.
    void SetRatio(int n) { m_nRatio = n > 0 ? n : 1; }

    // One vertical line of width nModule per module, bars in clrBar and spaces in clrSpace,
    // from y to yBottom (yLongBottom for long bars); nothing for an unknown dc.
    void DrawBarcode(HDC dc, int x, int y, int yBottom, int yLongBottom, COLORREF clrBar, COLORREF clrSpace, int nModule) const;

protected:
    // Appends one element; FALSE when the sequence is full.
    bool Add(BYTE element);
    // Appends `modules` bits (most significant first, 1 a bar) as one-module elements.
    bool AddModules(unsigned pattern, int modules);
    // Clears the sequence and answers FALSE, for a failed encoding.
    BOOL Fail();

private:
    std::array<BYTE, kMaxElements> m_elements {};
    int m_nLength = 0;
    int m_nRatio = 3;
};

class CBarcode39 : public CBarcodeBase {
public:
    // "*text*" upper-cased; FALSE for a character outside the 44 of Code 39.
    BOOL Encode39(const char* text);
    void Draw39(HDC dc, int x, int y, int yBottom, COLORREF clrBar, COLORREF clrSpace, int nModule) const
    {
        DrawBarcode(dc, x, y, yBottom, yBottom, clrBar, clrSpace, nModule);
    }
};

class CBarcodeI2of5 : public CBarcodeBase {
public:
    // Digit pairs without a check digit; FALSE for a non-digit or an odd number of digits.
    BOOL EncodeI2of5(const char* digits);
    void DrawI2of5(HDC dc, int x, int y, int yBottom, COLORREF clrBar, COLORREF clrSpace, int nModule) const
    {
        DrawBarcode(dc, x, y, yBottom, yBottom, clrBar, clrSpace, nModule);
    }
};

class CBarcode93 : public CBarcodeBase {
public:
    // Full ASCII with the two check characters; FALSE for a byte above 127.
    BOOL Encode93(const char* text);
    void Draw93(HDC dc, int x, int y, int yBottom, COLORREF clrBar, COLORREF clrSpace, int nModule) const
    {
        DrawBarcode(dc, x, y, yBottom, yBottom, clrBar, clrSpace, nModule);
    }
    // The data values of text (shifts included) and the two check values; false for a byte
    // above 127.
    static bool Values(const char* text, std::vector<int>& values);
};

class CBarcode128 : public CBarcodeBase {
public:
    // Start in set A, B or C. Bytes 195..206 give the special values 95..106 (199 CODE C,
    // 200 CODE B, 201 CODE A, 202 FNC1). In set C the digits go in pairs; FALSE for a byte
    // without a value in the current set or a set-C pair that is not two digits.
    BOOL Encode128A(const char* text) { return Encode(text, 103); }
    BOOL Encode128B(const char* text) { return Encode(text, 104); }
    BOOL Encode128C(const char* text) { return Encode(text, 105); }
    void Draw128(HDC dc, int x, int y, int yBottom, COLORREF clrBar, COLORREF clrSpace, int nModule) const
    {
        DrawBarcode(dc, x, y, yBottom, yBottom, clrBar, clrSpace, nModule);
    }
    // The values an encoding starting with `start` (103, 104 or 105) emits: start, data,
    // check, stop; false when the text cannot be encoded.
    static bool Values(const char* text, int start, std::vector<int>& values);

private:
    BOOL Encode(const char* text, int start);
};

class CBarcodeEan13 : public CBarcodeBase {
public:
    // The first twelve digits (a shorter text padded with "0"), the check digit computed
    // again; FALSE for a non-digit.
    BOOL EncodeEan13(const char* digits);
    void DrawEan13(HDC dc, int x, int y, int yBottom, int yLongBottom, COLORREF clrBar, COLORREF clrSpace, int nModule) const
    {
        DrawBarcode(dc, x, y, yBottom, yLongBottom, clrBar, clrSpace, nModule);
    }
    // The check digit of twelve digits (weights 1 and 3 from the first); -1 for a non-digit.
    static int CheckDigit(const char* twelveDigits);
};
