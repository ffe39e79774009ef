// printf-style formatting with the Microsoft C runtime's output forms, in the "C" locale:
//  1. %e, %E, %g, %G write at least three exponent digits ("1.500000e+003");
//  2. a floating-point value is first converted to 17 significant digits (correctly rounded),
//     with zeros beyond them ("%.20f" of 0.1 is "0.10000000000000001000"); those digits are
//     then rounded half up to the precision ("%.2f" of 0.125 is "0.13", of 2.675, which is
//     2.67499999999999982..., "2.67"; "%.0f" of 0.5 is "1");
//  3. size prefixes h, l, ll, I64, I32 and L are accepted; without one, %d/%i take the low
//     32 bits and %u/%x/%X/%o the low 32 bits unsigned, as the 32-bit runtime reads them;
//  4. %s takes any text argument; a char argument to %c is a Windows-1253 byte;
//  5. infinities and NaNs are written as the runtime writes them ("1.#INF00", "-1.#IND00",
//     "1.#QNAN0"), and rounded as digits when the precision cuts them ("%.2f" -> "1.#J");
//  6. the 0 flag pads with zeros after the sign or "0x" for every conversion, %s and %c
//     included ("%05s" of "ab" is "000ab"), except integers with a precision;
//  7. a missing argument is formatted as 0 or an empty text; an unknown conversion character
//     is written without its percent sign.
#include "platform/mfc/String.h"

#include "platform/win32/CodePage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tv {
namespace {

struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;
    enum Size { None, Short, Long, LongLong, Int64 } size = None;
    char16_t conv = 0;
};

class ArgReader {
public:
    ArgReader(const FormatArg* args, int count) : m_args(args), m_count(count) {}
    const FormatArg* next()
    {
        static const FormatArg none;
        return m_index < m_count ? &m_args[m_index++] : &none;
    }

private:
    const FormatArg* m_args;
    int m_count;
    int m_index = 0;
};

long long asSigned(const FormatArg& a)
{
    switch (a.kind) {
    case FormatArg::Kind::Int: return a.i;
    case FormatArg::Kind::UInt:
    case FormatArg::Kind::Char8:
    case FormatArg::Kind::Char16: return static_cast<long long>(a.u);
    case FormatArg::Kind::Double: return static_cast<long long>(a.d);
    case FormatArg::Kind::Pointer: return static_cast<long long>(reinterpret_cast<std::uintptr_t>(a.p));
    default: return 0;
    }
}

double asDouble(const FormatArg& a)
{
    switch (a.kind) {
    case FormatArg::Kind::Double: return a.d;
    case FormatArg::Kind::Int: return static_cast<double>(a.i);
    case FormatArg::Kind::UInt:
    case FormatArg::Kind::Char8:
    case FormatArg::Kind::Char16: return static_cast<double>(a.u);
    default: return 0.0;
    }
}

QString asText(const FormatArg& a)
{
    switch (a.kind) {
    case FormatArg::Kind::Utf8: return a.s8 ? QString::fromUtf8(a.s8) : QStringLiteral("(null)");
    case FormatArg::Kind::Utf16: return a.s16 ? QString::fromUtf16(a.s16) : QStringLiteral("(null)");
    case FormatArg::Kind::QStr: return *a.qs;
    case FormatArg::Kind::Char8: return QString(QChar(DecodeByte(CodePage::Ansi, static_cast<unsigned char>(a.u))));
    case FormatArg::Kind::Char16: return QString(QChar(static_cast<char16_t>(a.u)));
    case FormatArg::Kind::Pointer:
        if (!a.p)
            return QStringLiteral("(null)");
        return QString();
    default: return QString();
    }
}

// Pads to the width: blanks before the prefix, or with the 0 flag zeros between the prefix (sign,
// "0x") and the body, for every conversion as the runtime does ("%05s" pads with zeros too);
// with the - flag blanks after.
QString pad(const QString& prefix, const QString& body, const Spec& s)
{
    const int len = static_cast<int>(prefix.size() + body.size());
    if (s.width <= len)
        return prefix + body;
    const int fill = s.width - len;
    if (s.left)
        return prefix + body + QString(fill, QLatin1Char(' '));
    if (s.zero)
        return prefix + QString(fill, QLatin1Char('0')) + body;
    return QString(fill, QLatin1Char(' ')) + prefix + body;
}

QString signPrefix(bool negative, const Spec& s)
{
    if (negative)
        return QStringLiteral("-");
    if (s.plus)
        return QStringLiteral("+");
    if (s.space)
        return QStringLiteral(" ");
    return QString();
}

QString formatInteger(const FormatArg& a, const Spec& s)
{
    const bool isSigned = s.conv == u'd' || s.conv == u'i';
    unsigned long long mag = 0;
    bool negative = false;
    long long v = asSigned(a);
    if (isSigned) {
        switch (s.size) {
        case Spec::Short: v = static_cast<short>(v); break;
        case Spec::None:
        case Spec::Long: v = static_cast<int>(v); break;
        default: break;
        }
        negative = v < 0;
        mag = negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    } else {
        unsigned long long u = static_cast<unsigned long long>(v);
        switch (s.size) {
        case Spec::Short: u = static_cast<unsigned short>(u); break;
        case Spec::None:
        case Spec::Long: u = static_cast<unsigned int>(u); break;
        default: break;
        }
        mag = u;
    }
    int base = 10;
    if (s.conv == u'x' || s.conv == u'X')
        base = 16;
    else if (s.conv == u'o')
        base = 8;
    QString digits = QString::number(mag, base);
    if (s.conv == u'X')
        digits = digits.toUpper();
    if (s.precision >= 0) {
        if (s.precision == 0 && mag == 0)
            digits.clear();
        else if (digits.size() < s.precision)
            digits.prepend(QString(s.precision - digits.size(), QLatin1Char('0')));
    }
    QString prefix;
    if (isSigned)
        prefix = signPrefix(negative, s);
    if (s.alt && mag != 0) {
        if (s.conv == u'x')
            prefix += QStringLiteral("0x");
        else if (s.conv == u'X')
            prefix += QStringLiteral("0X");
        else if (s.conv == u'o' && !digits.startsWith(u'0'))
            digits.prepend(u'0');
    }
    Spec sp = s;
    if (s.precision >= 0)
        sp.zero = false;
    return pad(prefix, digits, sp);
}

// The significant digits of a value as the runtime's converter gives them: at most 17
// digits, correctly rounded, and zeros beyond them; value = 0.d1d2d3... x 10^decpt. The
// non-finite values have the runtime's pseudo-digits ("1#INF", "1#QNAN", "1#SNAN", "1#IND")
// with decpt 1, which the rounding below treats as digits, as the runtime does ("%.2f" of an
// infinity is "1.#J").
struct Digits {
    std::string d;
    int decpt = 1;
    bool zero = false;
};

constexpr int kMaxSignificant = 17;

Digits toDigits(double v)
{
    Digits r;
    if (std::isinf(v)) {
        r.d = "1#INF";
        return r;
    }
    if (std::isnan(v)) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        const bool quiet = (bits & 0x0008000000000000ull) != 0;
        if (bits == 0xFFF8000000000000ull)
            r.d = "1#IND";
        else
            r.d = quiet ? "1#QNAN" : "1#SNAN";
        return r;
    }
    if (v == 0.0) {
        r.d = "0";
        r.zero = true;
        return r;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", kMaxSignificant - 1, std::fabs(v));
    const char* e = std::strchr(buf, 'e');
    r.d.assign(1, buf[0]);
    r.d.append(buf + 2, static_cast<size_t>(e - (buf + 2)));
    r.decpt = std::atoi(e + 1) + 1;
    return r;
}

// Keeps `count` significant digits, rounding half up on the digit characters (a carry out of
// the first digit adds a leading '1' and moves the decimal point). A count past the digits
// pads with zeros; a negative count leaves nothing.
void roundTo(Digits& x, int count)
{
    if (x.zero) {
        x.d.assign(static_cast<size_t>(std::max(count, 0)), '0');
        return;
    }
    if (count < 0) {
        x.d.clear();
        return;
    }
    const size_t keep = static_cast<size_t>(count);
    if (x.d.size() <= keep) {
        x.d.append(keep - x.d.size(), '0');
        return;
    }
    const bool up = x.d[keep] >= '5';
    x.d.resize(keep);
    if (!up)
        return;
    size_t i = keep;
    while (i > 0 && x.d[i - 1] == '9')
        x.d[--i] = '0';
    if (i > 0) {
        ++x.d[i - 1];
        return;
    }
    x.d.insert(x.d.begin(), '1');
    ++x.decpt;
    x.d.resize(keep > 0 ? keep : 1);
}

char digitAt(const Digits& x, int k)
{
    return (k >= 0 && static_cast<size_t>(k) < x.d.size()) ? x.d[static_cast<size_t>(k)] : '0';
}

// Fixed notation with `prec` decimals.
std::string fixedText(Digits x, int prec, bool alt)
{
    roundTo(x, x.decpt + prec);
    std::string out;
    if (x.decpt <= 0 || x.zero)
        out = "0";
    else
        for (int k = 0; k < x.decpt; ++k)
            out += digitAt(x, k);
    if (prec > 0 || alt)
        out += '.';
    for (int j = 0; j < prec; ++j)
        out += x.zero ? '0' : digitAt(x, x.decpt + j);
    return out;
}

std::string expText(int exponent, bool upper)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%c%03d", upper ? 'E' : 'e', exponent < 0 ? '-' : '+', std::abs(exponent));
    return buf;
}

// Scientific notation with `prec` decimals in the mantissa.
std::string sciText(Digits x, int prec, bool upper, bool alt)
{
    roundTo(x, prec + 1);
    std::string out(1, digitAt(x, 0));
    if (prec > 0 || alt)
        out += '.';
    for (int j = 1; j <= prec; ++j)
        out += digitAt(x, j);
    return out + expText(x.zero ? 0 : x.decpt - 1, upper);
}

void stripZeros(std::string& s)
{
    const size_t point = s.find('.');
    if (point == std::string::npos)
        return;
    size_t end = s.size();
    while (end > point + 1 && s[end - 1] == '0')
        --end;
    if (end == point + 1)
        end = point;
    s.resize(end);
}

std::string generalText(const Digits& x, int prec, bool upper, bool alt)
{
    if (prec == 0)
        prec = 1;
    Digits rounded = x;
    roundTo(rounded, prec);
    const int exponent = rounded.zero ? 0 : rounded.decpt - 1;
    std::string body;
    if (exponent < -4 || exponent >= prec) {
        body = sciText(x, prec - 1, upper, alt);
        if (!alt) {
            const size_t ep = body.find_first_of("eE");
            std::string mant = body.substr(0, ep);
            stripZeros(mant);
            body = mant + body.substr(ep);
        }
        return body;
    }
    body = fixedText(x, prec - 1 - exponent, alt);
    if (!alt)
        stripZeros(body);
    return body;
}

QString formatDouble(double v, const Spec& s)
{
    const bool negative = std::signbit(v);
    const int prec = s.precision < 0 ? 6 : s.precision;
    const Digits x = toDigits(v);
    std::string body;
    switch (s.conv) {
    case u'f':
        body = fixedText(x, prec, s.alt);
        break;
    case u'e':
    case u'E':
        body = sciText(x, prec, s.conv == u'E', s.alt);
        break;
    default: // g, G
        body = generalText(x, prec, s.conv == u'G', s.alt);
        break;
    }
    return pad(signPrefix(negative, s), QString::fromLatin1(body), s);
}

} // namespace

QString FormatV(const QString& format, const FormatArg* args, int count)
{
    ArgReader reader(args, count);
    QString out;
    out.reserve(format.size() + 16);
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i + 1 < n && format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        Spec s;
        qsizetype j = i + 1;
        for (; j < n; ++j) {
            const char16_t f = format[j].unicode();
            if (f == u'-') s.left = true;
            else if (f == u'+') s.plus = true;
            else if (f == u' ') s.space = true;
            else if (f == u'#') s.alt = true;
            else if (f == u'0') s.zero = true;
            else break;
        }
        if (j < n && format[j] == u'*') {
            s.width = static_cast<int>(asSigned(*reader.next()));
            if (s.width < 0) {
                s.left = true;
                s.width = -s.width;
            }
            ++j;
        } else {
            while (j < n && format[j].isDigit())
                s.width = s.width * 10 + (format[j++].unicode() - u'0');
        }
        if (j < n && format[j] == u'.') {
            ++j;
            s.precision = 0;
            if (j < n && format[j] == u'*') {
                s.precision = static_cast<int>(asSigned(*reader.next()));
                if (s.precision < 0)
                    s.precision = -1;
                ++j;
            } else {
                while (j < n && format[j].isDigit())
                    s.precision = s.precision * 10 + (format[j++].unicode() - u'0');
            }
        }
        // Size prefixes.
        if (j < n) {
            if (format[j] == u'h') {
                s.size = Spec::Short;
                ++j;
            } else if (format[j] == u'l') {
                ++j;
                s.size = Spec::Long;
                if (j < n && format[j] == u'l') {
                    s.size = Spec::LongLong;
                    ++j;
                }
            } else if (format[j] == u'L' || format[j] == u'w') {
                ++j;
            } else if (format.mid(j, 3) == QLatin1String("I64")) {
                s.size = Spec::Int64;
                j += 3;
            } else if (format.mid(j, 3) == QLatin1String("I32")) {
                s.size = Spec::Long;
                j += 3;
            } else if (format[j] == u'I') {
                s.size = Spec::LongLong; // pointer-sized
                ++j;
            }
        }
        if (j >= n) {
            out += format.mid(i);
            break;
        }
        s.conv = format[j].unicode();
        switch (s.conv) {
        case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
            out += formatInteger(*reader.next(), s);
            break;
        case u'f': case u'e': case u'E': case u'g': case u'G':
            out += formatDouble(asDouble(*reader.next()), s);
            break;
        case u'c': case u'C': {
            const FormatArg& a = *reader.next();
            char16_t ch = 0;
            if (a.kind == FormatArg::Kind::Char16)
                ch = static_cast<char16_t>(a.u);
            else {
                const long long v = asSigned(a);
                ch = (v >= 0 && v < 0x100) ? DecodeByte(CodePage::Ansi, static_cast<unsigned char>(v))
                                           : static_cast<char16_t>(v);
            }
            out += pad(QString(), QString(QChar(ch)), s);
            break;
        }
        case u's': case u'S': {
            QString text = asText(*reader.next());
            if (s.precision >= 0 && text.size() > s.precision)
                text.truncate(s.precision);
            out += pad(QString(), text, s);
            break;
        }
        case u'p': {
            const FormatArg& a = *reader.next();
            const auto v = static_cast<unsigned long long>(asSigned(a));
            out += pad(QString(), QStringLiteral("%1").arg(v, sizeof(void*) * 2, 16, QLatin1Char('0')).toUpper(), s);
            break;
        }
        case u'n':
            reader.next();
            break;
        default:
            // An unknown conversion is written as it stands, without the percent sign.
            out += format[j];
            break;
        }
        i = j;
    }
    return out;
}

} // namespace tv
