#include "platform/office/NumberFormat.h"

#include "platform/win32/OleDateTime.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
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

enum class Tok { Literal, Digit, Point, Comma, Percent, Exponent, General, Text, Date, Slash, Colon };

struct Token {
    Tok kind;
    QString text;   // Literal: its text; Digit: 0 # ?; Exponent: E+ or E-; Date: the code, lower case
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

std::vector<Token> Tokenize(const QString& s, bool& isDate)
{
    std::vector<Token> tokens;
    isDate = false;
    for (qsizetype i = 0; i < s.size();) {
        QString literal;
        if (SkipQuoted(s, i, &literal)) {
            if (!literal.isEmpty())
                tokens.push_back({Tok::Literal, literal});
            continue;
        }
        const QChar c = s[i];
        const QChar lower = c.toLower();
        if (s.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            tokens.push_back({Tok::General, {}});
            i += 7;
        } else if (s.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0 ||
                   s.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            const qsizetype length = s.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0 ? 5 : 3;
            tokens.push_back({Tok::Date, s.mid(i, length).toUpper()});
            isDate = true;
            i += length;
        } else if (QStringLiteral("ymdhs").contains(lower)) {
            qsizetype end = i;
            while (end < s.size() && s[end].toLower() == lower)
                ++end;
            tokens.push_back({Tok::Date, s.mid(i, end - i).toLower()});
            isDate = true;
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
    return tokens;
}

bool Has(const std::vector<Token>& tokens, Tok kind)
{
    return std::any_of(tokens.begin(), tokens.end(), [kind](const Token& t) { return t.kind == kind; });
}

// The text of a literal-like token in a number section.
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
        const int wholeDigits = std::max(l.intDigits, 1);
        exponent = d.exponent - wholeDigits;
        d.exponent = wholeDigits;
        d = Rounded(d, l.fracDigits);
        if (d.exponent > wholeDigits) {   // 9.99 rounded up to 10.0
            ++exponent;
            d.exponent = wholeDigits;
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

// ---- dates and times ----

QString ShowDate(double serial, const std::vector<Token>& t, const tv::LocaleProfile& profile)
{
    SYSTEMTIME st{};
    if (serial < 0 || !VariantTimeToSystemTime(serial, &st))
        return QStringLiteral("########");
    const bool twelveHours = std::any_of(t.begin(), t.end(), [](const Token& k) { return k.kind == Tok::Date && k.text.startsWith(u'A'); });
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // An m next to an hour before it or a second after it counts minutes.
    const auto isMinute = [&](size_t at) {
        for (size_t i = at; i-- > 0;)
            if (t[i].kind == Tok::Date)
                return t[i].text.startsWith(u'h');
        for (size_t i = at + 1; i < t.size(); ++i)
            if (t[i].kind == Tok::Date)
                return t[i].text.startsWith(u's');
        return false;
    };
    const int hour12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
    QString out;
    for (size_t i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        const QString& code = k.text;
        if (k.kind == Tok::Slash) {
            out += profile.dateSeparator;
        } else if (k.kind == Tok::Colon) {
            out += profile.timeSeparator;
        } else if (k.kind == Tok::Point) {
            out += profile.decimalSeparator;
        } else if (k.kind != Tok::Date) {
            out += k.kind == Tok::Digit ? QStringLiteral("0") : LiteralText(k);
        } else if (code.startsWith(u'A')) {
            const QString& designator = st.wHour < 12 ? profile.amDesignator : profile.pmDesignator;
            out += code == QLatin1String("AM/PM") ? designator : designator.left(1);
        } else if (code.startsWith(u'y')) {
            out += code.size() <= 2 ? two(st.wYear % 100) : QString::number(st.wYear);
        } else if (code.startsWith(u'm') && code.size() <= 2 && isMinute(i)) {
            out += code.size() == 2 ? two(st.wMinute) : QString::number(st.wMinute);
        } else if (code.startsWith(u'm')) {
            const int m = st.wMonth - 1;
            out += code.size() == 1   ? QString::number(st.wMonth)
                   : code.size() == 2 ? two(st.wMonth)
                   : code.size() == 3 ? profile.abbrevMonthNames.value(m)
                   : code.size() == 4 ? profile.monthNames.value(m)
                                      : profile.monthNames.value(m).left(1);
        } else if (code.startsWith(u'd')) {
            out += code.size() == 1   ? QString::number(st.wDay)
                   : code.size() == 2 ? two(st.wDay)
                   : code.size() == 3 ? profile.abbrevDayNames.value(st.wDayOfWeek)
                                      : profile.dayNames.value(st.wDayOfWeek);
        } else if (code.startsWith(u'h')) {
            const int hour = twelveHours ? hour12 : st.wHour;
            out += code.size() == 1 ? QString::number(hour) : two(hour);
        } else if (code.startsWith(u's')) {
            out += code.size() == 1 ? QString::number(st.wSecond) : two(st.wSecond);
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
    bool isDate = false;
    QString out;
    for (const Token& t : Tokenize(section, isDate))
        out += t.kind == Tok::Text ? text : t.kind == Tok::Literal ? t.text : QString();
    return out;
}

QString ShowNumberValue(double value, const QString& format, const tv::LocaleProfile& profile)
{
    if (!std::isfinite(value))
        return ErrorName(ErrorValue(CellError::Num));
    const QStringList sections = Sections(format);
    int section = 0;
    if (value < 0 && sections.size() >= 2)
        section = 1;
    else if (value == 0 && sections.size() >= 3)
        section = 2;
    bool isDate = false;
    const std::vector<Token> tokens = Tokenize(sections[section], isDate);
    if (isDate)
        return ShowDate(section == 1 ? -value : value, tokens, profile);
    if (!Has(tokens, Tok::Digit) && !Has(tokens, Tok::General) && (Has(tokens, Tok::Text) || tokens.empty()) &&
        sections.size() == 1)
        return (value < 0 ? profile.negativeSign : QString()) + GeneralText(std::fabs(value), profile);
    bool zero = false;
    const QString shown = ShowNumber(std::fabs(value), tokens, profile, zero);
    // One section signs its negatives itself, unless they show as zero.
    return value < 0 && section == 0 && !zero ? profile.negativeSign + shown : shown;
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
        number = static_cast<double>(value);
    } catch (const _com_error&) {
        return QString();
    }
    if (format.isEmpty() || format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return (number < 0 ? profile.negativeSign : QString()) + GeneralText(std::fabs(number), profile);
    return ShowNumberValue(number, format, profile);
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
