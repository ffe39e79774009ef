// Variant values, decimals, OLE dates and COM errors of the ADO stand-in.
#include "platform/ado/Variant.h"

#include "platform/ado/FieldTypes.h"
#include "platform/com/Dispatch.h"

#include <QtCore/QTimeZone>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

using u128 = unsigned __int128;
// First mantissa that no longer fits: a DECIMAL keeps 96 bits, 32 in Hi32 and 64 in Lo64. The
// 128-bit type leaves headroom, so multiplying a valid mantissa by ten can be tested against this
// limit without wrapping.
constexpr u128 kMantissaLimit = (u128(1) << 96);
// COM's code for an omitted optional argument; vtMissing carries it under VT_ERROR.
constexpr HRESULT kParamNotFound = static_cast<HRESULT>(0x80020004u);  // DISP_E_PARAMNOTFOUND

u128 Mantissa(const DECIMAL& d) { return (u128(d.Hi32) << 64) | d.Lo64; }

// Bits above the 96th are cut off by the casts, so callers must keep m below kMantissaLimit. Sign
// and scale are left as they are.
void SetMantissa(DECIMAL& d, u128 m)
{
    d.Hi32 = static_cast<ULONG>(m >> 64);
    d.Lo64 = static_cast<ULONGLONG>(m);
}

[[noreturn]] void Mismatch() { tv::ado::Raise(AdoHr::TypeMismatch, "Type mismatch."); }
[[noreturn]] void Overflow() { tv::ado::Raise(AdoHr::Overflow, "Overflow."); }

// Numeric value of a variant. Empty counts as 0, but Null, arrays and objects reach the default
// and raise a type mismatch. A true boolean gives -1, as COM stores it, and currency is scaled
// down by 10000.
double ToDouble(const _variant_t& v)
{
    switch (v.vt) {
    case VT_EMPTY: return 0.0;
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_INT: return v.intVal;
    case VT_UI4: return v.ulVal;
    case VT_UINT: return v.uintVal;
    case VT_I8: return static_cast<double>(v.llVal);
    case VT_UI8: return static_cast<double>(v.ullVal);
    case VT_UI1: return v.bVal;
    case VT_I1: return v.cVal;
    case VT_UI2: return v.uiVal;
    case VT_R4: return v.fltVal;
    case VT_R8:
    case VT_DATE: return v.dblVal;
    case VT_BOOL: return v.boolVal ? -1.0 : 0.0;
    case VT_CY: return static_cast<double>(v.cyVal.int64) / 10000.0;
    case VT_DECIMAL: return tv::ado::DecimalToDouble(v.decVal);
    case VT_BSTR: {
        bool ok = false;
        // The whole trimmed text has to parse as a number, so an empty text raises a type mismatch
        // where an empty variant would give 0.
        const double d = v.BstrText().trimmed().toDouble(&ok);
        if (!ok)
            Mismatch();
        return d;
    }
    default: Mismatch();
    }
}

// Integer conversion with OLE's rounding (banker's rounding of halves) and range check.
LONGLONG ToInteger(const _variant_t& v, LONGLONG lo, LONGLONG hi)
{
    LONGLONG r = 0;
    long long whole = 0;
    if (tv::ado::WholeNumberOf(v, whole)) {
        if (whole < lo || whole > hi)
            Overflow();
        return whole;
    }
    switch (v.vt) {
    case VT_EMPTY: r = 0; break;
    // DecimalToInteger does the range check itself and reports failure through its result, which
    // becomes an overflow here.
    case VT_DECIMAL:
        // exactly, on the mantissa: a double would move bigint's ends
        if (!tv::ado::DecimalToInteger(v.decVal, lo, hi, whole))
            Overflow();
        r = whole;
        break;
    case VT_CY: {
        if (!tv::ado::DecimalToInteger(tv::ado::CurrencyAsDecimal(v.cyVal), lo, hi, whole))
            Overflow();
        r = whole;
        break;
    }
    default: {
        // A number written as text converts exactly (a double holds only 53 bits).
        bool exact = false;
        // Text is tried as a plain integer, then as a decimal. "12.5" fails the first and passes
        // the second as mantissa 125, scale 1. What both refuse goes on to the double below:
        // "1e40" overflows there, and "abc" is a type mismatch.
        if (v.vt == VT_BSTR) {
            const QString text = v.BstrText().trimmed();
            r = text.toLongLong(&exact);
            DECIMAL d;
            if (!exact && tv::ado::DecimalFromText(text, d)) {
                if (!tv::ado::DecimalToInteger(d, lo, hi, whole))
                    Overflow();
                r = whole;
                exact = true;
            }
        }
        if (exact)
            break;
        // nearbyint follows the current rounding mode, by default half to even: 2.5 becomes 2 and
        // 3.5 becomes 4.
        const double d = std::nearbyint(ToDouble(v));
        // hi + 1 as the bound: hi itself may round up to a double beyond the range (2^63).
        if (!(d >= static_cast<double>(lo) && d < static_cast<double>(hi) + 1.0))
            Overflow();
        r = static_cast<LONGLONG>(d);
    }
    }
    // Still needed for text read by toLongLong, which checks just the 64-bit range: "300" asked
    // for as 0 to 255 is stopped here.
    if (r < lo || r > hi)
        Overflow();
    return r;
}

// A currency amount: decimals, texts and whole numbers exactly (rounded half away from zero to
// four decimals), other numbers through a double; a value past the CY range is an overflow,
// never wrapped.
CY ToCurrency(const _variant_t& v)
{
    CY c;
    DECIMAL d;
    // d is filled only when the variant is text and DecimalFromText accepts it; the choice on the
    // next line relies on that. Text it refuses falls through to the double route at the end.
    if (v.vt == VT_DECIMAL || (v.vt == VT_BSTR && tv::ado::DecimalFromText(v.BstrText(), d))) {
        if (!tv::ado::DecimalToCurrency(v.vt == VT_DECIMAL ? v.decVal : d, c))
            Overflow();
        return c;
    }
    switch (v.vt) {
    case VT_EMPTY:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_I8:
    case VT_UI1:
    case VT_UI4:
    case VT_BOOL: {
        // The product is formed in 128 bits because a valid LONGLONG can leave the range once
        // scaled: 10^15 times 10000 is 10^19, above the 64-bit maximum of about 9.22 * 10^18.
        const __int128 amount = static_cast<__int128>(ToInteger(v, std::numeric_limits<LONGLONG>::min(), std::numeric_limits<LONGLONG>::max())) * 10000;
        if (amount < std::numeric_limits<LONGLONG>::min() || amount > std::numeric_limits<LONGLONG>::max())
            Overflow();
        c.int64 = static_cast<LONGLONG>(amount);
        return c;
    }
    default: {
        const double amount = ToDouble(v) * 10000.0;
        // 2^63 is the first amount past the range (a double cannot hold 2^63 - 1)
        if (!(amount >= -9223372036854775808.0 && amount < 9223372036854775808.0))
            Overflow();
        // The range test has to come first, since llround has no defined result for a value that
        // does not fit.
        c.int64 = std::llround(amount);
        return c;
    }
    }
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as "0.3". The early return also
// turns negative zero into a plain "0", and exponents get a capital E, as in "1E+20".
QString DoubleText(double d)
{
    if (d == 0.0)
        return QStringLiteral("0");
    QString s = QString::number(d, 'g', 15);
    s.replace(QLatin1String("e+"), QLatin1String("E+")).replace(QLatin1String("e-"), QLatin1String("E-"));
    return s;
}

QString DateText(double ole)
{
    const QDateTime dt = tv::ado::DateToQt(ole);
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Text form used for _bstr_t and for conversion to VT_BSTR. Empty gives an empty string, while
// Null and types without a case raise a type mismatch.
QString ToText(const _variant_t& v)
{
    switch (v.vt) {
    case VT_EMPTY: return QString();
    case VT_BSTR: return v.BstrText();
    case VT_I2: return QString::number(v.iVal);
    case VT_I4: return QString::number(v.lVal);
    case VT_INT: return QString::number(v.intVal);
    case VT_I8: return QString::number(v.llVal);
    case VT_UI1: return QString::number(v.bVal);
    case VT_UI4: return QString::number(v.ulVal);
    case VT_R4: return DoubleText(v.fltVal);
    case VT_R8: return DoubleText(v.dblVal);
    case VT_BOOL: return v.boolVal ? QStringLiteral("True") : QStringLiteral("False");
    case VT_CY: return tv::ado::DecimalToText(tv::ado::CurrencyAsDecimal(v.cyVal));
    case VT_DECIMAL: return tv::ado::DecimalToText(v.decVal);
    case VT_DATE: return DateText(v.date);
    default: Mismatch();
    }
}

} // namespace

namespace tv::ado {

// Mismatch and Overflow are marked noreturn on the strength of this throw, so it must not become a
// path that returns.
void Raise(HRESULT hr, const QString& description, const QString& source)
{
    throw _com_error(hr, description, source);
}

// Writes the digits of the mantissa and places the point by the scale, keeping trailing zeros:
// mantissa 1500 with scale 2 gives "15.00".
QString DecimalToText(const DECIMAL& d)
{
    u128 m = Mantissa(d);
    QString digits;
    if (m == 0)
        digits = QStringLiteral("0");
    while (m != 0) {
        digits.prepend(QChar(static_cast<char16_t>(u'0' + static_cast<int>(m % 10))));
        m /= 10;
    }
    const int scale = d.scale;
    if (scale > 0) {
        // Pads until at least one digit stands before the point: mantissa 5 with scale 3 becomes
        // "0005", then "0.005".
        while (digits.size() <= scale)
            digits.prepend(u'0');
        digits.insert(digits.size() - scale, u'.');
    }
    // Reads the mantissa again because the loop above has reduced m to zero. A zero with the sign
    // bit set prints without a minus.
    if ((d.sign & DECIMAL_NEG) && Mantissa(d) != 0)
        digits.prepend(u'-');
    return digits;
}

// Reads an optional sign, digits with at most one point and an optional exponent. "-12.50e1"
// collects mantissa 1250 and scale 2, and the exponent lowers the scale to 1, giving -125.0. On
// failure it returns false and leaves out untouched.
bool DecimalFromText(const QString& text, DECIMAL& out)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = (t[i++] == u'-');
    u128 m = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    bool any = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (!c.isDigit())
            break;
        any = true;
        const int dgt = c.unicode() - u'0';
        // Leading zeros of the integer part do not use up the digit allowance, but any is already
        // set, so "0" is accepted. Zeros after the point do count, because they raise the scale:
        // "0.001" ends as mantissa 1, scale 3.
        if (m == 0 && dgt == 0 && !point)
            continue;
        if (digits >= 29 || m * 10 + dgt >= kMantissaLimit) {
            if (!point)
                return false;  // integer part too large
            continue;          // further decimals are dropped
        }
        m = m * 10 + static_cast<unsigned>(dgt);
        ++digits;
        if (point)
            ++scale;
    }
    int exponent = 0;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        bool ok = false;
        // Everything after the e must be an integer, so "1e" and "1e5x" are refused. Moving i to
        // the end then lets the check for leftover characters pass.
        exponent = t.mid(i + 1).toInt(&ok);
        if (!ok)
            return false;
        i = static_cast<int>(t.size());
    }
    if (!any || i != t.size())
        return false;
    scale -= exponent;
    // A DECIMAL has no negative scale, so the missing powers of ten go into the mantissa: "1.5e3"
    // arrives as 15 with scale -2 and becomes 1500 with scale 0.
    while (scale < 0) {
        m *= 10;
        if (m >= kMantissaLimit)
            return false;
        ++scale;
    }
    // The largest scale is 28; digits beyond it are cut, not rounded. "1e-30" becomes zero with
    // scale 28, and the sign test below then drops the minus of "-1e-30".
    while (scale > 28) {
        m /= 10;
        --scale;
    }
    DECIMAL d;
    d.scale = static_cast<BYTE>(scale);
    d.sign = (negative && m != 0) ? DECIMAL_NEG : 0;
    SetMantissa(d, m);
    out = d;
    return true;
}

// Changes the number of decimals. Scaling up stops early when another zero would overflow the
// mantissa, so the returned scale can be smaller than the one asked for.
DECIMAL DecimalRescaled(DECIMAL d, int scale)
{
    u128 m = Mantissa(d);
    int s = d.scale;
    while (s < scale && m * 10 < kMantissaLimit) {
        m *= 10;
        ++s;
    }
    while (s > scale) {
        const unsigned digit = static_cast<unsigned>(m % 10);
        m /= 10;
        // Only the last digit removed decides the rounding, half away from zero as the sign is
        // kept apart. 1.2346 to two decimals drops 6, then 4, and gives 1.23; rounding at each
        // step would pass through 1.235 and give 1.24.
        if (s - 1 == scale && digit >= 5)
            ++m;
        --s;
    }
    SetMantissa(d, m);
    d.scale = static_cast<BYTE>(s);
    return d;
}

double DecimalToDouble(const DECIMAL& d)
{
    // the powers of ten a double holds exactly from a table; pow only for the rest
    static const double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // 10^22 is the largest power of ten a double holds exactly. With an exact divisor and a
    // mantissa up to 2^53, the division rounds just once, giving the double nearest to the
    // decimal.
    const double power = d.scale < std::size(kExact) ? kExact[d.scale] : std::pow(10.0, d.scale);
    const double v = static_cast<double>(Mantissa(d)) / power;
    return (d.sign & DECIMAL_NEG) ? -v : v;
}

// Goes through text of 15 significant digits, so 0.1 becomes mantissa 1 with scale 1 and not the
// long binary expansion. Infinities, NaN and values too large for the mantissa return false.
bool DecimalFromDouble(double v, DECIMAL& out)
{
    if (!std::isfinite(v))
        return false;
    return DecimalFromText(QString::number(v, 'g', 15), out);
}

// OLE dates count days from 1899-12-30, and the fraction is the time of day even when the day is
// negative. It therefore moves away from zero: 1899-12-29 06:00 is -1.25, not -0.75.
double DateFromQt(const QDateTime& dt)
{
    static const QDate epoch(1899, 12, 30);
    const double days = static_cast<double>(epoch.daysTo(dt.date()));
    const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + fraction : days - fraction;
}

// Joins the pair from DateAndTime into a QDateTime in local time, the constructor's default.
QDateTime DateToQt(double oleDate)
{
    const auto [date, time] = DateAndTime(oleDate);
    return QDateTime(date, time);
}

std::pair<QDate, QTime> DateAndTime(double oleDate)
{
    static const QDate epoch(1899, 12, 30);
    // trunc cuts toward zero, matching how DateFromQt builds the value: -1.25 splits into day -1
    // and 0.25, which is 06:00.
    const double whole = std::trunc(oleDate);
    double fraction = std::fabs(oleDate - whole);
    qint64 ms = std::llround(fraction * 86400000.0);
    qint64 days = static_cast<qint64>(whole);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += oleDate < 0 ? -1 : 1;
    }
    return {epoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms))};
}

} // namespace tv::ado

// ---- _bstr_t ----

_bstr_t::_bstr_t(const _variant_t& v)
{
    if (v.vt == VT_NULL)
        Mismatch();
    m_s = ToText(v);
}

// ---- _variant_t ----

const _variant_t vtMissing(kParamNotFound, VT_ERROR);

_variant_t::_variant_t(const _variant_t& o) : llVal(0) { CopyFrom(o); }
_variant_t::_variant_t(_variant_t&& o) noexcept : llVal(0) { MoveFrom(o); }

// Without the self test, Clear would destroy the value that is about to be copied.
_variant_t& _variant_t::operator=(const _variant_t& o)
{
    if (this != &o) {
        Clear();
        CopyFrom(o);
    }
    return *this;
}

_variant_t& _variant_t::operator=(_variant_t&& o) noexcept
{
    if (this != &o) {
        Clear();
        MoveFrom(o);
    }
    return *this;
}

// Builds the value directly in the raw storage, so the target must hold nothing. Array elements
// are copied into a new vector, strings and byte arrays share their data through Qt's copy on
// write, and an object gains a reference.
void _variant_t::CopyFrom(const _variant_t& o)
{
    if (o.vt == VT_BSTR)
        new (m_storage) QString(o.str());
    else if (o.vt == (VT_ARRAY | VT_UI1))
        new (m_storage) QByteArray(o.bytes());
    else if (o.vt == (VT_ARRAY | VT_VARIANT))
        m_pArray = new std::vector<_variant_t>(*o.m_pArray);
    else {
        std::memcpy(m_storage, o.m_storage, sizeof(m_storage));
        if (o.vt == VT_DISPATCH && pdispVal)
            pdispVal->AddRef();
    }
    // The tag is set last: if an allocation above throws, vt does not claim a value that was not
    // built.
    vt = o.vt;
}

// Takes over the source's string, vector or object reference without AddRef, so the target must be
// empty. Marking the source VT_EMPTY is what prevents a second release or delete.
void _variant_t::MoveFrom(_variant_t& o) noexcept
{
    // QString and QByteArray are relocatable: their bytes move as they are.
    std::memcpy(m_storage, o.m_storage, sizeof(m_storage));
    vt = o.vt;
    o.vt = VT_EMPTY;
    std::memset(o.m_storage, 0, sizeof(o.m_storage));
}

// Destroys whatever the tag says is held, then leaves VT_EMPTY with zeroed storage. A held object
// is released once, whichever constructor took it.
void _variant_t::ClearHeld()
{
    if (vt == VT_BSTR)
        str().~QString();
    else if (vt == (VT_ARRAY | VT_UI1))
        bytes().~QByteArray();
    else if (vt == (VT_ARRAY | VT_VARIANT))
        delete m_pArray;
    else if (vt == VT_DISPATCH && pdispVal) {
        // Released after the variant is emptied: the object's destructor may reach this variant.
        IDispatch* object = pdispVal;
        vt = VT_EMPTY;
        std::memset(m_storage, 0, sizeof(m_storage));
        object->Release();
        return;
    }
    vt = VT_EMPTY;
    std::memset(m_storage, 0, sizeof(m_storage));
}

_variant_t::_variant_t(short v, VARTYPE type) : llVal(0)
{
    // Any nonzero value is stored as VARIANT_TRUE (-1), so comparisons of boolVal hold. Types
    // other than VT_BOOL give VT_I2.
    if (type == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    }
    vt = VT_I2;
    iVal = v;
}

_variant_t::_variant_t(int v, VARTYPE type) : llVal(0)
{
    // Only VT_INT and VT_ERROR are kept; another requested type becomes VT_I4.
    vt = (type == VT_INT || type == VT_ERROR) ? type : static_cast<VARTYPE>(VT_I4);
    lVal = v;
}

_variant_t::_variant_t(long v, VARTYPE type) : llVal(0)
{
    // VT_ERROR skips the range test because an HRESULT given as a positive long, such as
    // 0x80020004, exceeds LONG's maximum and has to be narrowed to its 32 bits.
    if (type != VT_ERROR && (v < std::numeric_limits<LONG>::min() || v > std::numeric_limits<LONG>::max())) {
        // this platform's long is wider than COM's 32 bits: a value beyond them is kept whole
        vt = VT_I8;
        llVal = v;
        return;
    }
    vt = static_cast<VARTYPE>(type == VT_ERROR ? VT_ERROR : VT_I4);
    lVal = static_cast<LONG>(v);
}

_variant_t::_variant_t(double v, VARTYPE type) : llVal(0)
{
    vt = static_cast<VARTYPE>(type == VT_DATE ? VT_DATE : VT_R8);
    dblVal = v;
}

_variant_t::_variant_t(const char* utf8) : _variant_t(QString::fromUtf8(utf8)) {}
// A null pointer still makes a VT_BSTR with empty text, not an empty or Null variant.
_variant_t::_variant_t(const char16_t* text) : _variant_t(text ? QString::fromUtf16(text) : QString()) {}

_variant_t::_variant_t(const QString& text) : llVal(0)
{
    new (m_storage) QString(text);
    vt = VT_BSTR;
}

_variant_t::_variant_t(QString&& text) noexcept : llVal(0)
{
    new (m_storage) QString(std::move(text));
    vt = VT_BSTR;
}

// Overwrites the held string in place when no copy shares its buffer and the capacity suffices,
// which avoids an allocation; otherwise a new VT_BSTR is assigned. The text must not point into
// this variant's own string, as memcpy needs separate ranges.
void _variant_t::SetText(QStringView text)
{
    if (vt == VT_BSTR && !text.isNull() && text.size() > 0 && str().isDetached() && str().capacity() >= text.size()) {
        QString& s = str();
        s.resize(text.size());
        std::memcpy(s.data(), text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
        return;
    }
    *this = _variant_t(text.isNull() ? QString() : text.toString());
}

_variant_t _variant_t::FromBytes(const QByteArray& b)
{
    _variant_t v;
    new (v.m_storage) QByteArray(b);
    v.vt = VT_ARRAY | VT_UI1;
    return v;
}

// With addRef false the variant takes over the caller's reference; it releases one reference when
// cleared in either case.
_variant_t::_variant_t(IDispatch* object, bool addRef) : llVal(0)
{
    vt = VT_DISPATCH;
    pdispVal = object;
    if (object && addRef)
        object->AddRef();
}

_variant_t _variant_t::FromArray(std::vector<_variant_t> items)
{
    _variant_t v;
    v.m_pArray = new std::vector<_variant_t>(std::move(items));
    v.vt = VT_ARRAY | VT_VARIANT;
    return v;
}

// For other types this returns a shared empty vector, so callers can iterate without checking vt.
// The reference to a held array ends when the variant is cleared or reassigned.
const std::vector<_variant_t>& _variant_t::Array() const
{
    static const std::vector<_variant_t> empty;
    return vt == (VT_ARRAY | VT_VARIANT) ? *m_pArray : empty;
}

_variant_t _variant_t::Null()
{
    _variant_t v;
    v.vt = VT_NULL;
    return v;
}

const QString& _variant_t::BstrText() const
{
    static const QString empty;
    return vt == VT_BSTR ? str() : empty;
}

const QByteArray& _variant_t::Bytes() const
{
    static const QByteArray empty;
    return vt == (VT_ARRAY | VT_UI1) ? bytes() : empty;
}

// Converts from source, or in place when source is null. The result is built in r and moved in at
// the end, so a conversion that raises leaves this variant unchanged.
void _variant_t::ChangeType(VARTYPE type, const _variant_t* source)
{
    const _variant_t& src = source ? *source : *this;
    if (src.vt == type) {
        if (source)
            *this = *source;
        return;
    }
    // Empty and Null are handled before the source check below, so even arrays and objects can be
    // turned into them.
    if (type == VT_EMPTY) {
        Clear();
        return;
    }
    if (type == VT_NULL) {
        Clear();
        vt = VT_NULL;
        return;
    }
    if (src.vt == VT_NULL || src.vt == VT_DISPATCH || (src.vt & VT_ARRAY))
        Mismatch();
    _variant_t r;
    switch (type) {
    case VT_I2: r = _variant_t(static_cast<short>(ToInteger(src, -32768, 32767)), VT_I2); break;
    // The LONG limits passed here also ensure that the long constructor picks VT_I4 and not its
    // VT_I8 branch.
    case VT_I4: r = _variant_t(static_cast<long>(ToInteger(src, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()))); break;
    case VT_INT: r = _variant_t(static_cast<int>(ToInteger(src, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max())), VT_INT); break;
    case VT_I8: r = _variant_t(static_cast<long long>(ToInteger(src, std::numeric_limits<LONGLONG>::min(), std::numeric_limits<LONGLONG>::max()))); break;
    case VT_UI1: r = _variant_t(static_cast<BYTE>(ToInteger(src, 0, 255))); break;
    case VT_UI4: r = _variant_t(static_cast<unsigned int>(ToInteger(src, 0, 0xFFFFFFFFll))); break;
    case VT_R4: r = _variant_t(static_cast<float>(ToDouble(src))); break;
    case VT_R8: r = _variant_t(ToDouble(src)); break;
    case VT_BOOL:
        if (src.vt == VT_BSTR) {
            // Text is matched against true and false in any case, then read as a number: "0" is
            // false, "2" is true and "abc" is a type mismatch.
            const QString t = src.BstrText().trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                r = _variant_t(true);
            else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                r = _variant_t(false);
            else
                r = _variant_t(ToDouble(src) != 0.0);
        } else {
            r = _variant_t(ToDouble(src) != 0.0);
        }
        break;
    case VT_DATE:
        if (src.vt == VT_BSTR) {
            const QString t = src.BstrText().trimmed();
            // The formats are tried in turn and the first valid one wins; "1900-01-01 12:00:00"
            // ends as 2.5. Sources other than text are taken as a count of days.
            QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
            if (!dt.isValid())
                dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
            if (!dt.isValid())
                Mismatch();
            r = _variant_t(tv::ado::DateFromQt(dt), VT_DATE);
        } else {
            r = _variant_t(ToDouble(src), VT_DATE);
        }
        break;
    case VT_CY: r = _variant_t(ToCurrency(src)); break;
    case VT_DECIMAL: {
        DECIMAL d;
        bool ok = false;
        // Text, the listed integer types and currency go through decimal text to stay exact;
        // 9223372036854775807 has 19 digits, more than the 15 that DecimalFromDouble keeps. The
        // remaining types use that double route.
        if (src.vt == VT_BSTR)
            ok = tv::ado::DecimalFromText(src.BstrText(), d);
        else if (src.vt == VT_I2 || src.vt == VT_I4 || src.vt == VT_INT || src.vt == VT_I8 || src.vt == VT_UI1 || src.vt == VT_UI4 || src.vt == VT_BOOL)
            ok = tv::ado::DecimalFromText(QString::number(ToInteger(src, std::numeric_limits<LONGLONG>::min(), std::numeric_limits<LONGLONG>::max())), d);
        else if (src.vt == VT_CY)
            ok = tv::ado::DecimalFromText(ToText(src), d);
        else
            ok = tv::ado::DecimalFromDouble(ToDouble(src), d);
        if (!ok)
            Mismatch();
        r = _variant_t(d);
        break;
    }
    case VT_BSTR: r = _variant_t(ToText(src)); break;
    default: Mismatch();
    }
    *this = std::move(r);
}

// Compares without converting: a VT_I2 of 5 differs from a VT_I4 of 5. Two Nulls are equal, unlike
// in SQL.
bool _variant_t::operator==(const _variant_t& o) const
{
    if (vt != o.vt)
        return false;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_BSTR: return str() == o.str();
    case VT_ARRAY | VT_UI1: return bytes() == o.bytes();
    case VT_ARRAY | VT_VARIANT: return *m_pArray == *o.m_pArray;
    case VT_I2: return iVal == o.iVal;
    case VT_UI1: return bVal == o.bVal;
    case VT_BOOL: return boolVal == o.boolVal;
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_ERROR: return lVal == o.lVal;
    case VT_R4: return fltVal == o.fltVal;
    case VT_R8:
    case VT_DATE: return dblVal == o.dblVal;
    case VT_DECIMAL:
        // Decimals compare by representation, so 1.0 and 1.00 differ because their scales do.
        return decVal.scale == o.decVal.scale && decVal.sign == o.decVal.sign && decVal.Hi32 == o.decVal.Hi32 && decVal.Lo64 == o.decVal.Lo64;
    default: return llVal == o.llVal;
    }
}

namespace {
// Converts into a temporary so the operators below leave their operand as it is. Failures are
// raised by ChangeType, so reading a Null as a number throws.
_variant_t Converted(const _variant_t& v, VARTYPE type)
{
    _variant_t r;
    r.ChangeType(type, &v);
    return r;
}
}

_variant_t::operator short() const { return Converted(*this, VT_I2).iVal; }
_variant_t::operator long() const { return Converted(*this, VT_I4).lVal; }
_variant_t::operator int() const { return Converted(*this, VT_I4).lVal; }
_variant_t::operator long long() const { return Converted(*this, VT_I8).llVal; }
_variant_t::operator BYTE() const { return Converted(*this, VT_UI1).bVal; }
_variant_t::operator double() const { return Converted(*this, VT_R8).dblVal; }
_variant_t::operator float() const { return Converted(*this, VT_R4).fltVal; }
_variant_t::operator bool() const { return Converted(*this, VT_BOOL).boolVal != VARIANT_FALSE; }
_variant_t::operator _bstr_t() const { return _bstr_t(*this); }
_variant_t::operator CY() const { return Converted(*this, VT_CY).cyVal; }
_variant_t::operator DECIMAL() const { return Converted(*this, VT_DECIMAL).decVal; }

// ---- _com_error ----

_com_error::_com_error(HRESULT hr, const QString& description, const QString& source)
    : m_hr(hr), m_description(description), m_source(source)
{
}

// Maps 0x80040200 to 0x8004FFFF onto 0 to 0xFDFF, which fits a WORD: 0x80040205 gives 5. The
// lowest code gives 0, the same as a code outside the range. The unsigned cast is needed because
// failure HRESULTs are negative.
WORD _com_error::WCode() const
{
    const auto u = static_cast<DWORD>(m_hr);
    if (u >= 0x80040200u && u <= 0x8004FFFFu)
        return static_cast<WORD>(u - 0x80040200u);
    return 0;
}

// The text depends on the HRESULT alone; the stored description is not used.
CString _com_error::ErrorMessage() const
{
    const WORD w = WCode();
    if (w != 0)
        return CString(QStringLiteral("IDispatch error #%1").arg(w));
    switch (m_hr) {
    case S_OK: return CString("No error");
    case E_FAIL: return CString("Unspecified error");
    case E_POINTER: return CString("Invalid pointer");
    case E_NOTIMPL: return CString("Not implemented");
    case E_INVALIDARG: return CString("The parameter is incorrect.");
    case E_OUTOFMEMORY: return CString("Ran out of memory");
    case E_UNEXPECTED: return CString("Catastrophic failure");
    case AdoHr::TypeMismatch: return CString("Type mismatch.");
    case AdoHr::Overflow: return CString("Overflow.");
    default: break;
    }
    // toUpper applies to the digits alone, keeping the prefix a lowercase 0x. The DWORD cast
    // prints a negative HRESULT as its eight hex digits, without a minus.
    return CString(QStringLiteral("Unknown error 0x") + QStringLiteral("%1").arg(static_cast<DWORD>(m_hr), 8, 16, QChar(u'0')).toUpper());
}
