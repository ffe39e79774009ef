// printf-style formatting with the Microsoft C runtime's output forms, in the "C" locale:
//  1. %e, %E, %g, %G write at least three exponent digits ("1.500000e+003");
//  2. %f, %e and %g round a value that lies exactly halfway away from zero ("%.2f" of 0.125
//     is "0.13"), on the exact binary value otherwise (2.675 is 2.67499999... -> "2.67");
//  3. size prefixes h, l, ll, I64, I32 and L are accepted; without one, %d/%i take the low
//     32 bits and %u/%x/%X/%o the low 32 bits unsigned, as the 32-bit runtime reads them;
//  4. %s takes any text argument; a char argument to %c is a Windows-1253 byte;
//  5. infinities and NaNs are written as the runtime writes them ("1.#INF00", "-1.#IND00").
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

QString pad(const QString& body, const Spec& s, bool numeric)
{
    const int len = static_cast<int>(body.size());
    if (s.width <= len)
        return body;
    const int fill = s.width - len;
    if (s.left)
        return body + QString(fill, QLatin1Char(' '));
    if (s.zero && numeric) {
        // Zeros go after the sign and any 0x prefix.
        int at = 0;
        if (!body.isEmpty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' '))
            at = 1;
        if (body.size() >= at + 2 && body[at] == u'0' && (body[at + 1] == u'x' || body[at + 1] == u'X'))
            at += 2;
        return body.left(at) + QString(fill, QLatin1Char('0')) + body.mid(at);
    }
    return QString(fill, QLatin1Char(' ')) + body;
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
    return pad(prefix + digits, sp, true);
}

// Rounds the decimal digit string `digits` (no sign, no point) to `keep` digits, half away from
// zero. Returns true when the rounding carried into a new leading digit.
bool roundDigits(std::string& digits, size_t keep)
{
    if (digits.size() <= keep)
        return false;
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (!up)
        return false;
    for (size_t i = keep; i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
            continue;
        }
        ++digits[i];
        return false;
    }
    digits.insert(digits.begin(), '1');
    return true;
}

// Extra digits printed beyond the requested precision before our own rounding: enough for
// glibc's exact expansion to show whether a value lies exactly halfway.
constexpr int kGuardDigits = 40;

// Fixed notation of |v| with `prec` decimals, rounding halves away from zero.
std::string fixedDigits(double v, int prec)
{
    const int guard = std::min(prec + kGuardDigits, 1100);
    std::vector<char> buf(static_cast<size_t>(guard) + 400);
    std::snprintf(buf.data(), buf.size(), "%.*f", guard, std::fabs(v));
    std::string s(buf.data());
    const size_t point = s.find('.');
    std::string intPart = s.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : s.substr(point + 1);
    std::string all = intPart + frac;
    const size_t keep = intPart.size() + static_cast<size_t>(prec);
    roundDigits(all, keep);
    std::string outInt = all.substr(0, all.size() - static_cast<size_t>(prec));
    std::string outFrac = all.substr(all.size() - static_cast<size_t>(prec));
    return prec > 0 ? outInt + "." + outFrac : outInt;
}

// Scientific notation of |v|: mantissa digits (1 + prec) and decimal exponent.
void sciDigits(double v, int prec, std::string& mantissa, int& exponent)
{
    const int guard = std::min(prec + kGuardDigits, 1100);
    std::vector<char> buf(static_cast<size_t>(guard) + 64);
    std::snprintf(buf.data(), buf.size(), "%.*e", guard, std::fabs(v));
    std::string s(buf.data());
    const size_t e = s.find('e');
    exponent = std::atoi(s.c_str() + e + 1);
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    if (roundDigits(digits, static_cast<size_t>(prec) + 1)) {
        digits.pop_back();
        ++exponent;
    }
    mantissa = digits;
}

std::string expText(int exponent, bool upper)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%c%03d", upper ? 'E' : 'e', exponent < 0 ? '-' : '+', std::abs(exponent));
    return buf;
}

std::string sciText(double v, int prec, bool upper, bool alt)
{
    std::string m;
    int e = 0;
    sciDigits(v, prec, m, e);
    if (v == 0.0)
        e = 0;
    std::string out = m.substr(0, 1);
    if (prec > 0 || alt)
        out += ".";
    out += m.substr(1);
    return out + expText(e, upper);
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

QString formatNonFinite(double v, const Spec& s)
{
    // The runtime writes 1.#INF, 1.#IND (indefinite, the sign bit set) and 1.#QNAN, then fills
    // to the precision with zeros.
    const bool negative = std::signbit(v);
    std::string word;
    if (std::isinf(v))
        word = "1.#INF";
    else if (negative)
        word = "1.#IND";
    else
        word = "1.#QNAN";
    const int prec = s.precision < 0 ? 6 : s.precision;
    const int have = static_cast<int>(word.size()) - 2;
    if (prec > have)
        word += std::string(static_cast<size_t>(prec - have), '0');
    if (s.conv == u'E' || s.conv == u'G')
        for (auto& c : word)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Spec sp = s;
    sp.zero = false;
    return pad(signPrefix(negative, s) + QString::fromLatin1(word), sp, true);
}

QString formatDouble(double v, const Spec& s)
{
    if (!std::isfinite(v))
        return formatNonFinite(v, s);
    const bool negative = std::signbit(v);
    int prec = s.precision < 0 ? 6 : s.precision;
    std::string body;
    switch (s.conv) {
    case u'f':
        body = fixedDigits(v, prec);
        if (prec == 0 && s.alt)
            body += ".";
        break;
    case u'e':
    case u'E':
        body = sciText(v, prec, s.conv == u'E', s.alt);
        break;
    default: { // g, G
        if (prec == 0)
            prec = 1;
        std::string m;
        int e = 0;
        sciDigits(v, prec - 1, m, e);
        if (v == 0.0)
            e = 0;
        if (e < -4 || e >= prec) {
            body = sciText(v, prec - 1, s.conv == u'G', s.alt);
            if (!s.alt) {
                const size_t ep = body.find_first_of("eE");
                std::string mant = body.substr(0, ep);
                stripZeros(mant);
                body = mant + body.substr(ep);
            }
        } else {
            body = fixedDigits(v, prec - 1 - e);
            if (!s.alt)
                stripZeros(body);
        }
        break;
    }
    }
    return pad(signPrefix(negative, s) + QString::fromLatin1(body), s, true);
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
            Spec sp = s;
            sp.zero = false;
            out += pad(QString(QChar(ch)), sp, false);
            break;
        }
        case u's': case u'S': {
            QString text = asText(*reader.next());
            if (s.precision >= 0 && text.size() > s.precision)
                text.truncate(s.precision);
            out += pad(text, s, false);
            break;
        }
        case u'p': {
            const FormatArg& a = *reader.next();
            const auto v = static_cast<unsigned long long>(asSigned(a));
            out += pad(QStringLiteral("%1").arg(v, sizeof(void*) * 2, 16, QLatin1Char('0')).toUpper(), s, false);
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
