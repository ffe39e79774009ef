#include "platform/office/NumberFormat.h"

#include "platform/win32/OleDateTime.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace tv::office {

namespace {

// ---- decimal digits (invariant 3) ----

// |value| as 0.<digits> × 10^exponent, to 15 significant digits; no digits for 0.
struct Decimal {
    QString digits;   // without leading or trailing zeros
    int exponent = 0;
};

void TrimZeros(Decimal& d)
{
    while (!d.digits.isEmpty() && d.digits.back() == u'0')
        d.digits.chop(1);
}

Decimal ToDecimal(double magnitude)
{
    Decimal d;
    if (magnitude == 0 || !std::isfinite(magnitude))
        return d;
    const QString e = QString::number(std::fabs(magnitude), 'e', 14);   // d.dddddddddddddde±x
    const qsizetype at = e.indexOf(u'e');
    d.digits = e.left(at).remove(u'.');
    d.exponent = e.mid(at + 1).toInt() + 1;
    TrimZeros(d);
    return d;
}

// Half away from zero at the place 10^-decimals.
Decimal Rounded(Decimal d, int decimals)
{
    const qsizetype keep = static_cast<qsizetype>(d.exponent) + decimals;
    if (keep >= d.digits.size())
        return d;
    if (keep < 0)
        return {};
    const bool up = d.digits[keep] >= u'5';
    d.digits.truncate(keep);
    if (up) {
        qsizetype i = keep - 1;
        while (i >= 0 && d.digits[i] == u'9')
            d.digits[i--] = u'0';
        if (i < 0) {
            d.digits.prepend(u'1');
            ++d.exponent;
        } else {
            d.digits[i] = QChar(d.digits[i].unicode() + 1);
        }
    }
    TrimZeros(d);
    return d;
}

// The whole digits (no leading zeros; empty below 1) and exactly `decimals` fraction digits.
void Split(const Decimal& d, int decimals, QString& whole, QString& fraction)
{
    const auto digit = [&](qsizetype i) { return i >= 0 && i < d.digits.size() ? d.digits[i] : QChar(u'0'); };
    whole.clear();
    for (qsizetype i = 0; i < d.exponent; ++i)
        whole += digit(i);
    fraction.clear();
    for (int k = 0; k < decimals; ++k)
        fraction += digit(static_cast<qsizetype>(d.exponent) + k);
}

QString GeneralText(double value, const tv::LocaleProfile& profile)
{
    if (value == 0)
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {   // Excel writes 1E+20, 1.5E-07
        const int exponent = text.mid(e + 1).toInt();
        text = text.left(e) + (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
               QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    }
    return text.replace(u'.', profile.decimalSeparator);
}

// ---- format sections and their tokens (invariant 2) ----

enum class Tok { Literal, Digit, Point, Comma, Percent, Exponent, General, Text, Date, Elapsed, Slash, Colon };

struct Token {
    Tok kind;
    // Literal: its text; Digit: 0 # ?; Exponent: E+ or E-; Date: the code, lower case (".00": the
    // fraction of the seconds); Elapsed: the code inside its brackets, lower case ("h", "mm")
    QString text;
};

// A section's condition ("[>=1000]"): the values it shows.
struct Condition {
    QString op;   // < <= > >= = <>
    double limit = 0;

    bool Holds(double value) const
    {
        if (op == u'<')
            return value < limit;
        if (op == QLatin1String("<="))
            return value <= limit;
        if (op == u'>')
            return value > limit;
        if (op == QLatin1String(">="))
            return value >= limit;
        if (op == u'=')
            return value == limit;
        return value != limit;
    }
    // Only values below zero meet it ("[<0]").
    bool OnlyNegatives() const { return (op == u'<' && limit <= 0) || (op == QLatin1String("<=") && limit < 0); }
};

struct Section {
    std::vector<Token> tokens;
    std::optional<Condition> condition;
    bool isDate = false;
    bool valid = true;       // false: a code the renderer does not take; the value shows as General
    int secondDecimals = 0;  // a date section's digits after the seconds ("ss.00": 2)
};

// Moves `i` past a quoted, escaped, skipped or bracketed part starting there; false when none.
bool SkipQuoted(const QString& s, qsizetype& i, QString* literal)
{
    const QChar c = s[i];
    if (c == u'"') {
        const qsizetype end = s.indexOf(u'"', i + 1);
        const qsizetype stop = end < 0 ? s.size() : end;
        if (literal)
            *literal = s.mid(i + 1, stop - i - 1);
        i = stop + 1;
        return true;
    }
    if ((c == u'\\' || c == u'_' || c == u'*') && i + 1 < s.size()) {
        if (literal)
            *literal = c == u'\\' ? QString(s[i + 1]) : c == u'_' ? QStringLiteral(" ") : QString();
        i += 2;
        return true;
    }
    if (c == u'[') {
        const qsizetype end = s.indexOf(u']', i);
        if (literal)
            literal->clear();
        i = end < 0 ? s.size() : end + 1;
        return true;
    }
    return false;
}

QStringList Sections(const QString& format)
{
    QStringList sections;
    qsizetype start = 0;
    for (qsizetype i = 0; i < format.size();) {
        if (SkipQuoted(format, i, nullptr))
            continue;
        if (format[i] == u';') {
            sections << format.mid(start, i - start);
            start = i + 1;
        }
        ++i;
    }
    sections << format.mid(start);
    return sections;
}

bool IsColourName(const QString& name)
{
    static const QStringList kColours = {QStringLiteral("black"), QStringLiteral("blue"),  QStringLiteral("cyan"),
                                         QStringLiteral("green"), QStringLiteral("magenta"), QStringLiteral("red"),
                                         QStringLiteral("white"), QStringLiteral("yellow")};
    const QString lower = name.toLower();
    if (kColours.contains(lower))
        return true;
    bool isNumber = false;
    const int number = lower.startsWith(QLatin1String("color")) ? lower.mid(5).toInt(&isNumber) : 0;
    return isNumber && number >= 1 && number <= 56;
}

// What a bracketed part says: an elapsed time ("[h]", "[mm]"), a condition ("[>=1000]"), a
// currency symbol ("[$€-408]" shows "€"), a colour or a locale ("[Red]", "[$-409]": shown as
// nothing). False for anything else.
bool ReadBracket(const QString& inside, Section& section)
{
    if (inside.isEmpty())
        return false;
    const QChar first = inside[0].toLower();
    if (QStringLiteral("hms").contains(first) &&
        std::all_of(inside.begin(), inside.end(), [first](QChar c) { return c.toLower() == first; })) {
        section.tokens.push_back({Tok::Elapsed, inside.toLower()});
        section.isDate = true;
        return true;
    }
    if (first == u'$') {
        const qsizetype dash = inside.indexOf(u'-');
        const QString symbol = inside.mid(1, dash < 0 ? -1 : dash - 1);
        if (!symbol.isEmpty())
            section.tokens.push_back({Tok::Literal, symbol});
        return true;
    }
    if (first == u'<' || first == u'>' || first == u'=') {
        const QString two = inside.left(2);
        const qsizetype length = two == QLatin1String("<=") || two == QLatin1String(">=") || two == QLatin1String("<>") ? 2 : 1;
        bool isNumber = false;
        const double limit = inside.mid(length).trimmed().toDouble(&isNumber);
        if (!isNumber || section.condition)
            return false;
        section.condition = Condition{inside.left(length), limit};
        return true;
    }
    return IsColourName(inside);
}

// A date and time section takes digits only as the fraction of its seconds ("ss.0" to
// "ss.000"), which becomes one Date token; a point elsewhere is a literal point.
bool CheckDate(Section& section)
{
    std::vector<Token>& t = section.tokens;
    for (size_t i = 0; i < t.size(); ++i) {
        switch (t[i].kind) {
        case Tok::General:
        case Tok::Text:
        case Tok::Exponent:
        case Tok::Digit: return false;
        case Tok::Point: {
            const bool afterSeconds = i > 0 && (t[i - 1].kind == Tok::Date || t[i - 1].kind == Tok::Elapsed) &&
                                      t[i - 1].text.startsWith(u's');
            size_t end = i + 1;
            while (end < t.size() && t[end].kind == Tok::Digit && t[end].text == u'0')
                ++end;
            const int digits = static_cast<int>(end - i - 1);
            if (!afterSeconds || digits == 0) {
                t[i] = {Tok::Literal, QStringLiteral(".")};
                break;
            }
            if (digits > 3 || section.secondDecimals > 0)
                return false;
            section.secondDecimals = digits;
            t[i] = {Tok::Date, QStringLiteral(".") + QString(digits, u'0')};
            t.erase(t.begin() + static_cast<std::ptrdiff_t>(i) + 1, t.begin() + static_cast<std::ptrdiff_t>(end));
            break;
        }
        default: break;
        }
    }
    return true;
}

// The tokens of one section; a part the renderer does not take (an unknown bracket, an unclosed
// quote or bracket, digits in a date anywhere but after its seconds) leaves the section not valid.
Section ParseSection(const QString& s)
{
    Section section;
    std::vector<Token>& tokens = section.tokens;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c == u'[' || c == u'"') {
            const qsizetype end = s.indexOf(c == u'[' ? u']' : u'"', i + 1);
            const QString inside = s.mid(i + 1, end - i - 1);
            if (end < 0 || (c == u'[' && !ReadBracket(inside, section))) {
                section.valid = false;
                return section;
            }
            if (c == u'"' && !inside.isEmpty())
                tokens.push_back({Tok::Literal, inside});
            i = end + 1;
            continue;
        }
        QString literal;
        if (SkipQuoted(s, i, &literal)) {
            if (!literal.isEmpty())
                tokens.push_back({Tok::Literal, literal});
            continue;
        }
        const QChar lower = c.toLower();
        if (s.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            tokens.push_back({Tok::General, {}});
            i += 7;
        } else if (s.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0 ||
                   s.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            const qsizetype length = s.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0 ? 5 : 3;
            tokens.push_back({Tok::Date, s.mid(i, length).toUpper()});
            section.isDate = true;
            i += length;
        } else if (QStringLiteral("ymdhs").contains(lower)) {
            qsizetype end = i;
            while (end < s.size() && s[end].toLower() == lower)
                ++end;
            tokens.push_back({Tok::Date, s.mid(i, end - i).toLower()});
            section.isDate = true;
            i = end;
        } else if ((c == u'E' || c == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            tokens.push_back({Tok::Exponent, QStringLiteral("E") + s[i + 1]});
            i += 2;
        } else {
            Tok kind = Tok::Literal;
            switch (c.unicode()) {
            case u'0':
            case u'#':
            case u'?': kind = Tok::Digit; break;
            case u'.': kind = Tok::Point; break;
            case u',': kind = Tok::Comma; break;
            case u'%': kind = Tok::Percent; break;
            case u'@': kind = Tok::Text; break;
            case u'/': kind = Tok::Slash; break;
            case u':': kind = Tok::Colon; break;
            default: break;
            }
            tokens.push_back({kind, QString(c)});
            ++i;
        }
    }
    if (section.isDate)
        section.valid = CheckDate(section);
    return section;
}

bool Has(const std::vector<Token>& tokens, Tok kind)
{
    return std::any_of(tokens.begin(), tokens.end(), [kind](const Token& t) { return t.kind == kind; });
}

// The text of a literal-like token.
QString LiteralText(const Token& t)
{
    switch (t.kind) {
    case Tok::Literal:
    case Tok::Slash:
    case Tok::Colon:
    case Tok::Point: return t.text;
    case Tok::Percent: return QStringLiteral("%");
    default: return QString();
    }
}

// ---- numbers ----

struct NumberLayout {
    qsizetype intEnd = 0;        // tokens before it are the whole part
    qsizetype point = -1;        // the decimal point, -1 when none
    qsizetype exponent = -1;     // the exponent marker, -1 when none
    int intDigits = 0, fracDigits = 0, expDigits = 0;
    bool grouping = false;
    int scaling = 0;             // commas that divide by 1000
    int percents = 0;
};

NumberLayout Layout(const std::vector<Token>& t)
{
    NumberLayout l;
    const auto size = static_cast<qsizetype>(t.size());
    for (qsizetype i = 0; i < size; ++i) {
        if (t[i].kind == Tok::Point && l.point < 0 && l.exponent < 0)
            l.point = i;
        else if (t[i].kind == Tok::Exponent && l.exponent < 0)
            l.exponent = i;
        else if (t[i].kind == Tok::Percent)
            ++l.percents;
    }
    const qsizetype numberEnd = l.exponent < 0 ? size : l.exponent;
    l.intEnd = l.point >= 0 ? l.point : numberEnd;
    qsizetype lastDigit = -1;
    for (qsizetype i = 0; i < size; ++i) {
        if (t[i].kind != Tok::Digit)
            continue;
        if (i < l.intEnd)
            ++l.intDigits;
        else if (i < numberEnd)
            ++l.fracDigits;
        else
            ++l.expDigits;
        if (i < numberEnd)
            lastDigit = i;
    }
    bool digitBefore = false;
    for (qsizetype i = 0; i < numberEnd; ++i) {
        if (t[i].kind == Tok::Digit)
            digitBefore = true;
        if (t[i].kind != Tok::Comma)
            continue;
        if (i > lastDigit)
            ++l.scaling;
        else if (digitBefore && i < l.intEnd)
            l.grouping = true;
    }
    return l;
}

// The whole part, placed right to left over its placeholders; extra digits go to the first one.
QString WholePart(const std::vector<Token>& t, const NumberLayout& l, const QString& whole, const tv::LocaleProfile& profile)
{
    qsizetype firstDigit = -1;
    for (qsizetype i = 0; i < l.intEnd && firstDigit < 0; ++i)
        if (t[i].kind == Tok::Digit)
            firstDigit = i;
    QString out;
    int shown = 0;
    qsizetype next = whole.size() - 1;
    const auto put = [&](QChar digit) {
        if (l.grouping && shown > 0 && shown % 3 == 0)
            out.prepend(profile.thousandSeparator);
        out.prepend(digit);
        ++shown;
    };
    for (qsizetype i = l.intEnd - 1; i >= 0; --i) {
        const Token& token = t[i];
        if (token.kind == Tok::Comma)
            continue;
        if (token.kind != Tok::Digit) {
            out.prepend(LiteralText(token));
            continue;
        }
        if (next >= 0)
            put(whole[next--]);
        else if (token.text == u'0')
            put(u'0');
        else if (token.text == u'?')
            out.prepend(u' ');
        if (i == firstDigit)
            while (next >= 0)
                put(whole[next--]);
    }
    return out;
}

// The fraction digits over their placeholders: trailing zeros vanish under '#' and blank under '?'.
QString FractionPart(const std::vector<Token>& t, qsizetype from, qsizetype to, const QString& fraction)
{
    std::vector<QString> shown;
    std::vector<qsizetype> places;
    for (qsizetype i = from; i < to; ++i)
        if (t[i].kind == Tok::Digit) {
            shown.emplace_back(fraction[static_cast<qsizetype>(shown.size())]);
            places.push_back(i);
        }
    for (qsizetype k = static_cast<qsizetype>(shown.size()) - 1; k >= 0 && shown[k] == u'0'; --k) {
        const QString& placeholder = t[places[k]].text;
        if (placeholder == u'0')
            break;
        shown[k] = placeholder == u'?' ? QStringLiteral(" ") : QString();
    }
    QString out;
    size_t k = 0;
    for (qsizetype i = from; i < to; ++i)
        out += t[i].kind == Tok::Digit ? shown[k++] : LiteralText(t[i]);
    return out;
}

// `magnitude` (not negative) through the section's tokens; `zero` tells whether it shows as 0.
QString ShowNumber(double magnitude, const std::vector<Token>& t, const tv::LocaleProfile& profile, bool& zero)
{
    zero = false;
    if (Has(t, Tok::General)) {
        QString out;
        for (const Token& token : t)
            out += token.kind == Tok::General ? GeneralText(magnitude, profile) : LiteralText(token);
        zero = magnitude == 0;
        return out;
    }
    const NumberLayout l = Layout(t);
    magnitude *= std::pow(100.0, l.percents) / std::pow(1000.0, l.scaling);
    Decimal d = ToDecimal(magnitude);
    int exponent = 0;
    if (l.exponent >= 0 && !d.digits.isEmpty()) {
        // The exponent is a multiple of the digit places before the point (with none, the
        // digits all follow it), and the rounding may carry into one more digit.
        for (int magnitudeExponent = d.exponent - 1;;) {
            const int step = std::max(l.intDigits, 1);
            exponent = l.intDigits == 0 ? magnitudeExponent + 1 : magnitudeExponent - (((magnitudeExponent % step) + step) % step);
            const int wholeDigits = d.exponent - exponent;
            Decimal shifted = d;
            shifted.exponent = wholeDigits;
            shifted = Rounded(shifted, l.fracDigits);
            if (shifted.exponent == wholeDigits || shifted.digits.isEmpty()) {
                d = shifted;
                break;
            }
            ++magnitudeExponent;   // 999.96 rounded up to 1000.0: one digit more
            d = shifted;
            d.exponent = magnitudeExponent + 1;
        }
    } else {
        d = Rounded(d, l.fracDigits);
    }
    zero = d.digits.isEmpty();
    QString whole, fraction;
    Split(d, l.fracDigits, whole, fraction);
    QString out = WholePart(t, l, whole, profile);
    const auto size = static_cast<qsizetype>(t.size());
    const qsizetype numberEnd = l.exponent < 0 ? size : l.exponent;
    if (l.point >= 0)
        out += profile.decimalSeparator + FractionPart(t, l.point + 1, numberEnd, fraction);
    if (l.exponent >= 0) {
        out += QStringLiteral("E") + (exponent < 0 ? QStringLiteral("-") : t[l.exponent].text == QLatin1String("E+") ? QStringLiteral("+") : QString());
        int minimum = 0;
        QString tail;
        for (qsizetype i = l.exponent + 1; i < size; ++i) {
            if (t[i].kind == Tok::Digit)
                minimum += t[i].text == u'0' ? 1 : 0;
            else
                tail += LiteralText(t[i]);
        }
        out += QStringLiteral("%1").arg(std::abs(exponent), std::max(minimum, 1), 10, QLatin1Char('0')) + tail;
    }
    return out;
}

// ---- fractions ----

// Where a fraction sits among a section's tokens: the numerator's placeholders run from
// `numerator` to `slash`, the denominator's (or a fixed denominator such as "8") from `slash` + 1
// to `end`; placeholders before the numerator take the whole number.
struct FractionLayout {
    qsizetype numerator = -1, slash = -1, end = -1;
    long long fixedDenominator = 0;   // 0: the best fraction for the placeholders
};

bool IsDigitLiteral(const Token& t)
{
    return t.kind == Tok::Literal && t.text.size() == 1 && t.text[0] >= u'0' && t.text[0] <= u'9';
}

// The first slash with placeholders on both sides; false when the section has none.
bool FindFraction(const std::vector<Token>& t, FractionLayout& f)
{
    const auto size = static_cast<qsizetype>(t.size());
    for (qsizetype slash = 0; slash < size; ++slash) {
        if (t[slash].kind != Tok::Slash)
            continue;
        qsizetype numerator = slash;
        while (numerator > 0 && t[numerator - 1].kind == Tok::Digit)
            --numerator;
        qsizetype end = slash + 1;
        QString fixed;
        if (end < size && IsDigitLiteral(t[end]) && t[end].text != u'0') {
            while (end < size && (IsDigitLiteral(t[end]) || (t[end].kind == Tok::Digit && t[end].text == u'0')))
                fixed += t[end++].text;
        } else {
            while (end < size && t[end].kind == Tok::Digit)
                ++end;
        }
        if (numerator == slash || end == slash + 1 || fixed.size() > 9)
            continue;
        f = {numerator, slash, end, fixed.toLongLong()};
        return true;
    }
    return false;
}

// The fraction nearest `part` (0 <= part < 1, or any size without a whole number) whose
// denominator has at most `digits` digits; the smallest denominator among equally near ones.
void NearestFraction(double part, int digits, long long& numerator, long long& denominator)
{
    long long most = 1;
    for (int k = 0; k < std::min(digits, 5); ++k)
        most *= 10;
    double best = std::numeric_limits<double>::infinity();
    for (long long d = 1; d < most; ++d) {
        const auto n = static_cast<long long>(std::llround(part * static_cast<double>(d)));
        const double error = std::fabs(part - static_cast<double>(n) / static_cast<double>(d));
        if (error < best) {
            best = error;
            numerator = n;
            denominator = d;
        }
    }
}

// Digits over placeholders: a '?' with no digit is a blank, a '0' a zero, a '#' nothing; the
// numerator's padding goes before its digits, the denominator's after them.
QString OverPlaceholders(const QString& digits, const std::vector<Token>& t, qsizetype from, qsizetype to, bool padBefore)
{
    QString padding;
    for (qsizetype i = from; i < to - static_cast<qsizetype>(digits.size()); ++i)
        padding += t[i].text == u'?' ? QStringLiteral(" ") : t[i].text == u'0' ? QStringLiteral("0") : QString();
    return padBefore ? padding + digits : digits + padding;
}

// `magnitude` (not negative) as a fraction ("1 1/2", "3/2", "1 3/8"); a whole number with no
// fraction left shows blanks in place of the fraction.
QString ShowFraction(double magnitude, const std::vector<Token>& t, const FractionLayout& f, const tv::LocaleProfile& profile,
                     bool& zero)
{
    const std::vector<Token> head(t.begin(), t.begin() + f.numerator);
    const NumberLayout l = Layout(head);
    magnitude *= std::pow(100.0, l.percents) / std::pow(1000.0, l.scaling);
    const bool hasWhole = Has(head, Tok::Digit);
    double whole = hasWhole ? std::floor(magnitude) : 0.0;
    const double part = magnitude - whole;
    long long numerator = 0;
    long long denominator = f.fixedDenominator;
    if (denominator > 0)
        numerator = std::llround(part * static_cast<double>(denominator));
    else
        NearestFraction(part, static_cast<int>(f.end - f.slash - 1), numerator, denominator);
    if (hasWhole && numerator == denominator) {
        whole += 1;
        numerator = 0;
    }
    zero = whole == 0 && numerator == 0;
    QString wholeDigits, none;
    Split(ToDecimal(whole), 0, wholeDigits, none);
    if (hasWhole && whole == 0 && numerator == 0)
        wholeDigits = QStringLiteral("0");
    QString out = WholePart(head, l, wholeDigits, profile);
    QString fraction = OverPlaceholders(QString::number(numerator), t, f.numerator, f.slash, true) + QStringLiteral("/") +
                       (f.fixedDenominator > 0 ? QString::number(denominator)
                                               : OverPlaceholders(QString::number(denominator), t, f.slash + 1, f.end, false));
    if (hasWhole && numerator == 0)   // a blank for each placeholder and the slash; a fixed denominator goes
        fraction = QString((f.fixedDenominator > 0 ? f.slash + 1 : f.end) - f.numerator, u' ');
    out += fraction;
    for (qsizetype i = f.end; i < static_cast<qsizetype>(t.size()); ++i)
        out += LiteralText(t[i]);
    return out;
}

// ---- dates and times ----

// `serial` (OLE days) through a date and time section. The value is first rounded to what the
// section shows (whole seconds or their tenths to thousandths); elapsed codes ("[h]", "[mm]",
// "[ss]") count the whole span, and the minutes and seconds after them run within it.
QString ShowDate(double serial, const Section& section, const tv::LocaleProfile& profile)
{
    const QString overflow = QStringLiteral("########");
    const std::vector<Token>& t = section.tokens;
    long long perSecond = 1;
    for (int k = 0; k < section.secondDecimals; ++k)
        perSecond *= 10;
    const double units = std::round(serial * 86400.0 * static_cast<double>(perSecond));
    if (serial < 0 || !(units < 1e17))
        return overflow;
    const auto total = static_cast<long long>(units);
    const long long seconds = total / perSecond;
    const long long day = seconds / 86400;
    SYSTEMTIME st{};
    // The day of the week runs on from the serial; before 1 March 1900 the day of the month is
    // one later than the OLE date's, with Excel's 29 February 1900 and January 0.
    if (!VariantTimeToSystemTime(static_cast<double>(day), &st))
        return overflow;
    if (day < 61) {
        SYSTEMTIME calendar{};
        if (day >= 1 && day <= 59 && VariantTimeToSystemTime(static_cast<double>(day + 1), &calendar)) {
            st.wMonth = calendar.wMonth;
            st.wDay = calendar.wDay;
        } else {
            st.wMonth = day == 60 ? 2 : 1;
            st.wDay = day == 60 ? 29 : 0;
        }
        st.wYear = 1900;
    }
    const auto daySeconds = static_cast<int>(seconds % 86400);
    const int hour = daySeconds / 3600, minute = daySeconds / 60 % 60, second = daySeconds % 60;
    const bool twelveHours = std::any_of(t.begin(), t.end(), [](const Token& k) { return k.kind == Tok::Date && k.text.startsWith(u'A'); });
    const auto padded = [](long long n, qsizetype width) { return QStringLiteral("%1").arg(n, static_cast<int>(width), 10, QLatin1Char('0')); };
    const auto isTime = [](const Token& k, char16_t code) { return (k.kind == Tok::Date || k.kind == Tok::Elapsed) && k.text.startsWith(code); };
    // An m next to an hour before it or a second after it counts minutes.
    const auto isMinute = [&](size_t at) {
        for (size_t i = at; i-- > 0;)
            if (t[i].kind == Tok::Date || t[i].kind == Tok::Elapsed)
                return isTime(t[i], u'h');
        for (size_t i = at + 1; i < t.size(); ++i)
            if (t[i].kind == Tok::Date || t[i].kind == Tok::Elapsed)
                return isTime(t[i], u's');
        return false;
    };
    QString out;
    for (size_t i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        const QString& code = k.text;
        const qsizetype width = std::min<qsizetype>(code.size(), 2);
        if (k.kind == Tok::Slash) {
            out += profile.dateSeparator;
        } else if (k.kind == Tok::Colon) {
            out += profile.timeSeparator;
        } else if (k.kind == Tok::Comma) {
            out += u',';
        } else if (k.kind == Tok::Elapsed) {
            out += padded(code.startsWith(u'h') ? seconds / 3600 : code.startsWith(u'm') ? seconds / 60 : seconds, width);
        } else if (k.kind != Tok::Date) {
            out += LiteralText(k);
        } else if (code.startsWith(u'.')) {
            out += profile.decimalSeparator + padded(total % perSecond, section.secondDecimals);
        } else if (code.startsWith(u'A')) {
            const QString& designator = hour < 12 ? profile.amDesignator : profile.pmDesignator;
            out += code == QLatin1String("AM/PM") ? designator : designator.left(1);
        } else if (code.startsWith(u'y')) {
            out += code.size() <= 2 ? padded(st.wYear % 100, 2) : QString::number(st.wYear);
        } else if (code.startsWith(u'm') && code.size() <= 2 && isMinute(i)) {
            out += padded(minute, width);
        } else if (code.startsWith(u'm')) {
            const int m = st.wMonth - 1;
            out += code.size() <= 2   ? padded(st.wMonth, width)
                   : code.size() == 3 ? profile.abbrevMonthNames.value(m)
                   : code.size() == 4 ? profile.monthNames.value(m)
                                      : profile.monthNames.value(m).left(1);
        } else if (code.startsWith(u'd')) {
            out += code.size() <= 2   ? padded(st.wDay, width)
                   : code.size() == 3 ? profile.abbrevDayNames.value(st.wDayOfWeek)
                                      : profile.dayNames.value(st.wDayOfWeek);
        } else if (code.startsWith(u'h')) {
            out += padded(twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour, width);
        } else if (code.startsWith(u's')) {
            out += padded(second, width);
        }
    }
    return out;
}

// ---- texts ----

QString ShowText(const QString& text, const QStringList& sections)
{
    QString section;
    if (sections.size() >= 4)
        section = sections[3];
    else if (sections.size() == 1 && sections[0].contains(u'@'))
        section = sections[0];
    else
        return text;
    QString out;
    for (const Token& t : ParseSection(section).tokens)
        out += t.kind == Tok::Text ? text : t.kind == Tok::Comma ? QStringLiteral(",") : LiteralText(t);
    return out;
}

// The section that shows `value` (-1: none does), and whether the text takes the value's minus
// sign: only the first section does, unless its condition admits negatives only ("[<0]").
// Without conditions: one section shows all values; two split them at zero (positives and zero,
// negatives); three give zero its own. With conditions, the first section whose condition holds
// shows it, and a section without one takes whatever is left.
int PickSection(const std::vector<Section>& sections, double value, bool& sign)
{
    const int numbers = static_cast<int>(std::min<size_t>(sections.size(), 3));
    int index = -1;
    if (!sections[0].condition && (numbers == 1 || !sections[1].condition)) {
        index = numbers == 1 || value > 0 || (value == 0 && numbers == 2) ? 0 : value == 0 ? 2 : 1;
    } else {
        for (int k = 0; k < numbers && index < 0; ++k)
            if (!sections[k].condition || sections[k].condition->Holds(value))
                index = k;
    }
    sign = value < 0 && index == 0 && !(sections[0].condition && sections[0].condition->OnlyNegatives());
    return index;
}

QString ShowNumberValue(double value, const QString& format, const tv::LocaleProfile& profile)
{
    if (!std::isfinite(value))
        return ErrorName(ErrorValue(CellError::Num));
    const QString general = (value < 0 ? profile.negativeSign : QString()) + GeneralText(std::fabs(value), profile);
    const QStringList texts = Sections(format);
    std::vector<Section> sections;
    for (const QString& text : texts)
        sections.push_back(ParseSection(text));
    if (sections.size() > 4 || std::any_of(sections.begin(), sections.end(), [](const Section& s) { return !s.valid; }))
        return general;
    bool sign = false;
    const int index = PickSection(sections, value, sign);
    if (index < 0)
        return general;
    const Section& section = sections[static_cast<size_t>(index)];
    const std::vector<Token>& tokens = section.tokens;
    if (section.isDate)
        return ShowDate(sign ? value : std::fabs(value), section, profile);
    if (!Has(tokens, Tok::Digit) && !Has(tokens, Tok::General) && (Has(tokens, Tok::Text) || tokens.empty()) &&
        sections.size() == 1)
        return general;
    FractionLayout fraction;
    const bool isFraction = FindFraction(tokens, fraction);
    // A fraction takes no decimal point or exponent, and past 15 digits it has none left to show.
    if (isFraction && (Has(tokens, Tok::Point) || Has(tokens, Tok::Exponent) || Has(tokens, Tok::General) || std::fabs(value) >= 1e15))
        return general;
    bool zero = false;
    const QString shown = isFraction ? ShowFraction(std::fabs(value), tokens, fraction, profile, zero)
                                     : ShowNumber(std::fabs(value), tokens, profile, zero);
    // A section signs the negatives it shows itself, unless they show as zero.
    return sign && !zero ? profile.negativeSign + shown : shown;
}

} // namespace

QString InvariantNumberFormat(const QString& local)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < local.size(); ++i) {
        const QChar c = local[i];
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c == u'\\' && i + 1 < local.size()) {
            out += c;
            out += local[++i];
            continue;
        }
        if (!quoted && c == u'.')
            out += u',';
        else if (!quoted && c == u',')
            out += u'.';
        else
            out += c;
    }
    return out;
}

QString ShowValue(const _variant_t& value, const QString& format, const tv::LocaleProfile& profile)
{
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL: return QString();
    case VT_BSTR: return ShowText(value.BstrText(), Sections(format));
    case VT_BOOL: return value.boolVal ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case VT_ERROR: return ErrorName(value);
    default: break;
    }
    double number = 0;
    try {
        number = value.vt == VT_DATE ? ExcelSerialFromOleDate(value.date) : static_cast<double>(value);
    } catch (const _com_error&) {
        return QString();
    }
    if (format.isEmpty() || format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return (number < 0 ? profile.negativeSign : QString()) + GeneralText(std::fabs(number), profile);
    return ShowNumberValue(number, format, profile);
}

double ExcelSerialFromOleDate(double date)
{
    const double linear = tv::DoubleFromDate(date);
    return linear >= 1 && linear < 61 ? linear - 1 : linear;
}

double RoundDecimal(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const Decimal d = Rounded(ToDecimal(value), decimals);
    if (d.digits.isEmpty())
        return 0.0;
    const double magnitude = QStringLiteral("0.%1e%2").arg(d.digits).arg(d.exponent).toDouble();
    return value < 0 ? -magnitude : magnitude;
}

_variant_t ErrorValue(CellError error)
{
    return _variant_t(static_cast<long>(0x800A0000u + static_cast<unsigned>(error)), VT_ERROR);
}

QString ErrorName(const _variant_t& value)
{
    if (value.vt != VT_ERROR || (static_cast<unsigned>(value.scode) & 0xFFFF0000u) != 0x800A0000u)
        return QString();
    switch (static_cast<CellError>(static_cast<unsigned>(value.scode) & 0xFFFFu)) {
    case CellError::Null: return QStringLiteral("#NULL!");
    case CellError::Div0: return QStringLiteral("#DIV/0!");
    case CellError::Value: return QStringLiteral("#VALUE!");
    case CellError::Ref: return QStringLiteral("#REF!");
    case CellError::Name: return QStringLiteral("#NAME?");
    case CellError::Num: return QStringLiteral("#NUM!");
    case CellError::NA: return QStringLiteral("#N/A");
    }
    return QString();
}

} // namespace tv::office
