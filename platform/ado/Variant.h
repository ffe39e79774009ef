// Variant values, texts and COM errors of the ADO stand-in: _variant_t, _bstr_t, DECIMAL, CY and
// _com_error, with ADO's VT_* type codes.
//
// Invariants:
//  1. A _variant_t owns its value: VT_BSTR holds a QString, VT_ARRAY|VT_UI1 a QByteArray; every
//     other type is a plain number in the union. Copies are cheap (Qt's shared data).
//  2. DECIMAL keeps SQL Server's 96-bit unsigned mantissa, a scale of 0..28 and a sign byte
//     (0x80 negative), so decimals of up to 28 digits travel whole.
//  3. Conversions (ChangeType and the explicit operators) follow the OLE variant rules the code
//     relies on and raise _com_error with DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW when a value
//     cannot be converted; VT_NULL converts to nothing but VT_BSTR's caller-side handling.
#pragma once

#include "platform/ado/AdoDefs.h"
#include "platform/mfc/String.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QDateTime>

#include <cstring>
#include <new>
#include <vector>

struct DECIMAL {
    WORD wReserved = 0;
    BYTE scale = 0;
    BYTE sign = 0;  // 0x80 when negative
    ULONG Hi32 = 0;
    ULONGLONG Lo64 = 0;
};
#define DECIMAL_NEG (static_cast<BYTE>(0x80))

struct CY {
    LONGLONG int64 = 0;  // the amount times 10,000
};

class _variant_t;
class IDispatch;

namespace tv::ado {
// A DECIMAL's exact value as text ("-123.45"); "0" for zero.
QString DecimalToText(const DECIMAL& d);
// Parses "-123.4500" or "1e3" style texts (at most 28 significant digits); FALSE on bad text or
// overflow, `out` then unchanged.
bool DecimalFromText(const QString& text, DECIMAL& out);
// As DecimalFromText for a plain text ("-123.4500", no exponent), but FALSE when a DECIMAL
// cannot hold every significant digit of it (more than 28-29 digits): nothing dropped.
bool DecimalFromTextWhole(const QString& text, DECIMAL& out);
// The DECIMAL with exactly `scale` decimals, rounded half away from zero as SQL Server rounds;
// fewer when more would not fit the 96-bit mantissa.
DECIMAL DecimalRescaled(DECIMAL d, int scale);
// The DECIMAL's value as a double (all 96 bits).
double DecimalToDouble(const DECIMAL& d);
// A double as a DECIMAL with at most 15 significant digits; FALSE when out of range.
bool DecimalFromDouble(double v, DECIMAL& out);
// A DECIMAL as a whole number, exactly, a fraction rounded half to even as OLE rounds; FALSE
// when the result lies outside lo..hi.
bool DecimalToInteger(const DECIMAL& d, long long lo, long long hi, long long& out);
// A DECIMAL as a currency amount, exactly, rounded half away from zero to four decimals as SQL
// Server rounds to money; FALSE past the range a CY holds (a 64-bit count of ten-thousandths).
bool DecimalToCurrency(const DECIMAL& d, CY& out);
// The order of two DECIMALs by their exact values (-1, 0, 1), whatever their scales: 1.50
// equals 1.5, and values that one double cannot tell apart (18 digits and more) stay apart.
int DecimalCompare(const DECIMAL& a, const DECIMAL& b);
// A currency amount as the DECIMAL of its four decimals, exactly.
DECIMAL CurrencyAsDecimal(const CY& amount);
// The value of a whole-number variant (VT_UI1, VT_I2, VT_I4, VT_INT, VT_UI4, VT_I8, and VT_BOOL
// as -1/0); FALSE for any other type, `out` then unchanged.
bool WholeNumberOf(const _variant_t& v, long long& out);
// An exact number's value as a DECIMAL: the whole-number types, VT_BOOL (-1/0), VT_CY and
// VT_DECIMAL; FALSE for any other type (reals, dates, texts, NULL), `out` then unchanged.
bool ExactDecimalOf(const _variant_t& v, DECIMAL& out);
// OLE dates (days since 1899-12-30, time as the fraction) to and from Qt dates.
double DateFromQt(const QDateTime& dt);
QDateTime DateToQt(double oleDate);
}

// A string of the COM interface layer: UTF-16 text, NULL distinguished from empty is not kept.
class _bstr_t {
public:
    _bstr_t() = default;
    _bstr_t(const char* utf8) : m_s(QString::fromUtf8(utf8)) {}
    _bstr_t(const char16_t* text) : m_s(text ? QString::fromUtf16(text) : QString()) {}
    _bstr_t(const QString& s) : m_s(s) {}
    _bstr_t(const CString& s) : m_s(s.qt()) {}
    explicit _bstr_t(const _variant_t& v);
    unsigned int length() const { return static_cast<unsigned int>(m_s.size()); }
    const QString& qt() const { return m_s; }
    operator const QString&() const { return m_s; }
    operator CString() const { return CString(m_s); }
    operator const char16_t*() const { return reinterpret_cast<const char16_t*>(m_s.utf16()); }
    bool operator==(const _bstr_t& o) const { return m_s == o.m_s; }
    bool operator!() const { return m_s.isEmpty(); }
    _bstr_t& operator+=(const _bstr_t& o)
    {
        m_s += o.m_s;
        return *this;
    }

private:
    QString m_s;
};

class _variant_t {
public:
    VARTYPE vt = VT_EMPTY;
    union {
        LONGLONG llVal;
        ULONGLONG ullVal;
        LONG lVal;
        ULONG ulVal;
        INT intVal;
        UINT uintVal;
        SHORT iVal;
        USHORT uiVal;
        BYTE bVal;
        CHAR cVal;
        float fltVal;
        double dblVal;
        DATE date;
        VARIANT_BOOL boolVal;
        CY cyVal;
        DECIMAL decVal;
        HRESULT scode;
        IDispatch* pdispVal;                  // VT_DISPATCH: one reference held
        std::vector<_variant_t>* m_pArray;    // VT_ARRAY | VT_VARIANT: owned
        alignas(8) unsigned char m_storage[sizeof(QString) > sizeof(QByteArray) ? sizeof(QString) : sizeof(QByteArray)];
    };

    _variant_t() : llVal(0) {}
    _variant_t(const _variant_t& o);
    _variant_t(_variant_t&& o) noexcept;
    ~_variant_t() { Clear(); }
    _variant_t& operator=(const _variant_t& o);
    _variant_t& operator=(_variant_t&& o) noexcept;

    // Typed constructors; `type` picks among the forms one C++ type can carry, as in COM:
    // short → VT_I2 (or VT_BOOL), long → VT_I4 (or VT_ERROR), double → VT_R8 (or VT_DATE). A
    // long beyond 32 bits (this platform's long has 64) becomes VT_I8, whole.
    _variant_t(short v, VARTYPE type = VT_I2);
    _variant_t(int v, VARTYPE type = VT_I4);
    _variant_t(long v, VARTYPE type = VT_I4);
    _variant_t(long long v) : vt(VT_I8), llVal(v) {}
    _variant_t(unsigned int v) : vt(VT_UI4), llVal(0) { ulVal = v; }
    _variant_t(BYTE v) : vt(VT_UI1), llVal(0) { bVal = v; }
    _variant_t(float v) : vt(VT_R4), llVal(0) { fltVal = v; }
    _variant_t(double v, VARTYPE type = VT_R8);
    _variant_t(bool v) : vt(VT_BOOL), llVal(0) { boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; }
    _variant_t(const CY& v) : vt(VT_CY), llVal(0) { cyVal = v; }
    _variant_t(const DECIMAL& v) : vt(VT_DECIMAL), llVal(0) { decVal = v; }
    _variant_t(const char* utf8);
    _variant_t(const char16_t* text);
    _variant_t(const QString& text);
    _variant_t(QString&& text) noexcept;
    _variant_t(const CString& text) : _variant_t(text.qt()) {}
    _variant_t(const _bstr_t& text) : _variant_t(text.qt()) {}
    // An automation object (VT_DISPATCH); the variant takes a reference of its own unless
    // `addRef` is false (then it takes over the caller's). A null pointer is a null object.
    _variant_t(IDispatch* object, bool addRef = true);
    // A byte array (VT_ARRAY | VT_UI1).
    static _variant_t FromBytes(const QByteArray& bytes);
    // A one-dimensional array of variants (VT_ARRAY | VT_VARIANT).
    static _variant_t FromArray(std::vector<_variant_t> items);
    static _variant_t Null();

    void Clear()
    {
        // only texts, bytes, arrays and objects hold anything to let go of
        if (vt == VT_BSTR || vt == VT_DISPATCH || (vt & VT_ARRAY) != 0) {
            ClearHeld();
            return;
        }
        vt = VT_EMPTY;
        std::memset(m_storage, 0, sizeof(m_storage));
    }
    // Makes the variant a VT_BSTR holding a copy of `text` (a null view: a null text). A text
    // the variant already holds alone and that has the room is written over, so reading many
    // texts into one variant allocates once.
    void SetText(QStringView text);
    // Converts in place; raises _com_error (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW) on failure and
    // leaves the value unchanged then.
    void ChangeType(VARTYPE type, const _variant_t* source = nullptr);

    bool IsNullOrEmpty() const { return vt == VT_NULL || vt == VT_EMPTY; }
    // The text of a VT_BSTR (empty for other types).
    const QString& BstrText() const;
    // The bytes of a VT_ARRAY|VT_UI1 (empty for other types).
    const QByteArray& Bytes() const;
    // The elements of a VT_ARRAY|VT_VARIANT (empty for other types).
    const std::vector<_variant_t>& Array() const;
    // The object of a VT_DISPATCH, without a reference (null for other types).
    IDispatch* Dispatch() const { return vt == VT_DISPATCH ? pdispVal : nullptr; }

    // Conversions by the variant rules; raise _com_error when impossible.
    explicit operator short() const;
    explicit operator long() const;
    explicit operator int() const;
    explicit operator long long() const;
    explicit operator BYTE() const;
    explicit operator double() const;
    explicit operator float() const;
    explicit operator bool() const;
    explicit operator _bstr_t() const;
    explicit operator CY() const;
    explicit operator DECIMAL() const;

    // Equality as VarCmp for equal types: same type and value (texts exactly).
    bool operator==(const _variant_t& o) const;
    bool operator!=(const _variant_t& o) const { return !(*this == o); }

private:
    // Storage of the two owning types, overlaid on the number union.
    QString& str() { return *std::launder(reinterpret_cast<QString*>(m_storage)); }
    const QString& str() const { return *std::launder(reinterpret_cast<const QString*>(m_storage)); }
    QByteArray& bytes() { return *std::launder(reinterpret_cast<QByteArray*>(m_storage)); }
    const QByteArray& bytes() const { return *std::launder(reinterpret_cast<const QByteArray*>(m_storage)); }
    void ClearHeld();
    void CopyFrom(const _variant_t& o);
    void MoveFrom(_variant_t& o) noexcept;
};
using COleVariant = _variant_t;

// A currency amount (CY, the amount times 10,000) with a status, as the framework's class.
class COleCurrency {
public:
    enum CurrencyStatus { valid = 0, invalid = 1, null = 2 };
    COleCurrency() = default;
    COleCurrency(const CY& cy) : m_cur(cy) {}
    // `units` and `fractionalUnits` (ten-thousandths) of the same sign.
    COleCurrency(long units, long fractionalUnits) { SetCurrency(units, fractionalUnits); }
    void SetCurrency(long units, long fractionalUnits)
    {
        m_cur.int64 = static_cast<LONGLONG>(units) * 10000 + fractionalUnits;
        m_status = valid;
    }
    CurrencyStatus GetStatus() const { return m_status; }
    void SetStatus(CurrencyStatus status) { m_status = status; }
    operator CY() const { return m_cur; }
    CY m_cur;
    CurrencyStatus m_status = valid;
};

// The missing optional argument (VT_ERROR, DISP_E_PARAMNOTFOUND).
extern const _variant_t vtMissing;

// A COM error: HRESULT, description and source, as the interface layer raises it.
class _com_error {
public:
    explicit _com_error(HRESULT hr, const QString& description = QString(), const QString& source = QString());
    HRESULT Error() const { return m_hr; }
    _bstr_t Description() const { return _bstr_t(m_description); }
    _bstr_t Source() const { return _bstr_t(m_source); }
    // The system's message for the code ("IDispatch error #3119" for the provider's codes).
    CString ErrorMessage() const;
    // 16-bit interface code: the HRESULT less 0x80040200 for 0x80040200..0x8004FFFF, else 0.
    WORD WCode() const;

private:
    HRESULT m_hr;
    QString m_description;
    QString m_source;
};

namespace tv::ado {
// Throws _com_error(hr, description, source).
[[noreturn]] void Raise(HRESULT hr, const QString& description = QString(), const QString& source = QString());
}
