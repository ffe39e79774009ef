#include "platform/office/TextValue.h"

#include "platform/office/NumberFormat.h"
#include "platform/win32/Clock.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <cmath>
#include <vector>

namespace tv::office {

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A reading position in a text.
class Cursor {
public:
    explicit Cursor(const QString& text) : m_s(text) {}

    bool AtEnd() const { return m_i >= m_s.size(); }
    bool Take(const QString& what)
    {
        if (what.isEmpty() || !QStringView(m_s).mid(m_i).startsWith(what))
            return false;
        m_i += what.size();
        return true;
    }
    bool Take(char16_t c)
    {
        if (AtEnd() || m_s[m_i] != c)
            return false;
        ++m_i;
        return true;
    }
    bool Blanks()
    {
        const qsizetype from = m_i;
        while (!AtEnd() && m_s[m_i].isSpace())
            ++m_i;
        return m_i > from;
    }
    QString Digits()
    {
        const qsizetype from = m_i;
        while (!AtEnd() && IsDigit(m_s[m_i]))
            ++m_i;
        return m_s.mid(from, m_i - from);
    }
    QChar Previous() const { return m_s[m_i - 1]; }
    qsizetype Position() const { return m_i; }
    void Return(qsizetype position) { m_i = position; }

private:
    const QString& m_s;
    qsizetype m_i = 0;
};

bool Usable(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kLargestNumber;
}

// The fraction of "1 1/2" after its whole number, to the end of the text; false, with the
// cursor where it was, when what follows is no fraction.
bool ReadFraction(Cursor& c, double& fraction)
{
    const qsizetype start = c.Position();
    c.Blanks();
    const QString numerator = c.Digits();
    QString denominator;
    if (c.Position() > start && !numerator.isEmpty() && c.Take(u'/'))
        denominator = c.Digits();
    if (denominator.isEmpty() || !c.AtEnd() || denominator.toDouble() == 0) {
        c.Return(start);
        return false;
    }
    fraction = numerator.toDouble() / denominator.toDouble();
    return true;
}

// A number as invariant 1 of TextValue.h reads it; `s` has no blanks before or after.
bool ReadNumber(QString s, const tv::LocaleProfile& p, double& value)
{
    bool negative = false, signed_ = false, currency = false;
    if (s.size() > 2 && s.startsWith(u'(') && s.endsWith(u')')) {
        s = s.mid(1, s.size() - 2).trimmed();
        negative = signed_ = true;
    }
    Cursor c(s);
    // A sign and the currency symbol, in either order, before the digits.
    for (int k = 0; k < 2; ++k) {
        if (!signed_ && (c.Take(u'-') || c.Take(u'+'))) {
            negative = c.Previous() == u'-';
            signed_ = true;
        } else if (!currency && c.Take(p.currencySymbol)) {
            currency = true;
            c.Blanks();
        }
    }
    const QString first = c.Digits();
    QString whole = first;
    bool grouped = false;
    while (!first.isEmpty() && c.Take(p.thousandSeparator)) {
        const QString group = c.Digits();
        if (group.size() != 3 || first.size() > 3)
            return false;
        whole += group;
        grouped = true;
    }
    if (double fraction = 0; !first.isEmpty() && !grouped && !currency && ReadFraction(c, fraction)) {
        value = (negative ? -1 : 1) * (whole.toDouble() + fraction);
        return Usable(value);
    }
    QString fraction;
    const bool point = c.Take(p.decimalSeparator);
    if (point)
        fraction = c.Digits();
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    QString exponent;
    if (c.Take(u'E') || c.Take(u'e')) {
        exponent = QStringLiteral("e");
        if (c.Take(u'-') || c.Take(u'+'))
            exponent += c.Previous();
        const QString digits = c.Digits();
        if (digits.isEmpty())
            return false;
        exponent += digits;
    }
    c.Blanks();
    bool percent = false;
    if (!currency && c.Take(p.currencySymbol))
        currency = true;
    else if (!currency && c.Take(u'%'))
        percent = true;
    if (!c.AtEnd())
        return false;
    bool ok = false;
    double magnitude = QString((whole.isEmpty() ? QStringLiteral("0") : whole) + u'.' + fraction + exponent).toDouble(&ok);
    if (!ok)
        return false;
    if (percent)
        magnitude /= 100;
    value = negative ? -magnitude : magnitude;
    return Usable(value);
}

// ---- dates and times ----

struct Piece {
    enum Kind { Number, Word, Separator } kind;
    QString text;   // Separator: "/", "-", ":", ".", "," or " " for a run of blanks
};

std::vector<Piece> Pieces(const QString& s)
{
    std::vector<Piece> pieces;
    for (qsizetype i = 0; i < s.size();) {
        qsizetype end = i + 1;
        if (IsDigit(s[i])) {
            while (end < s.size() && IsDigit(s[end]))
                ++end;
            pieces.push_back({Piece::Number, s.mid(i, end - i)});
        } else if (s[i].isLetter()) {
            while (end < s.size() && s[end].isLetter())
                ++end;
            pieces.push_back({Piece::Word, s.mid(i, end - i)});
        } else if (s[i].isSpace() || s[i] == u',') {
            bool comma = s[i] == u',';
            while (end < s.size() && (s[end].isSpace() || (!comma && s[end] == u','))) {
                comma = comma || s[end] == u',';
                ++end;
            }
            pieces.push_back({Piece::Separator, comma ? QStringLiteral(",") : QStringLiteral(" ")});
        } else {
            pieces.push_back({Piece::Separator, QString(s[i])});
        }
        i = end;
    }
    return pieces;
}

// A word without its accents and case, so that "ΜΑΪ" meets "Μαΐου".
QString Folded(const QString& word)
{
    QString out;
    for (const QChar c : word.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

// The month (1-12) a word names in the locale, full or abbreviated; 0 when none.
int MonthOf(const QString& word, const tv::LocaleProfile& p)
{
    const QString folded = Folded(word);
    for (const QStringList* names : {&p.monthNames, &p.genitiveMonthNames, &p.abbrevMonthNames})
        for (qsizetype m = 0; m < names->size() && m < 12; ++m)
            if (!names->at(m).isEmpty() && Folded(names->at(m)) == folded)
                return static_cast<int>(m) + 1;
    return 0;
}

// 0 for the locale's AM designator, 1 for its PM designator, -1 for any other word.
int HalfOf(const QString& word, const tv::LocaleProfile& p)
{
    const QString folded = Folded(word);
    if (!p.amDesignator.isEmpty() && folded == Folded(p.amDesignator))
        return 0;
    if (!p.pmDesignator.isEmpty() && folded == Folded(p.pmDesignator))
        return 1;
    return -1;
}

// A year as typed: two digits are 2000-2029 or 1930-1999.
int FullYear(const QString& digits)
{
    const int year = digits.toInt();
    if (digits.size() > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

// The serial day of a date in Excel's 1900 date system; false for a day that does not exist
// there (its fictitious 29 February 1900 does) or a year outside 1900-9999.
bool SerialDay(int year, int month, int day, double& serial)
{
    if (year < 1900 || year > 9999)
        return false;
    if (year == 1900 && month == 2 && day == 29) {
        serial = 60;
        return true;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    serial = ExcelSerialFromOleDate(static_cast<double>(QDate(1899, 12, 30).daysTo(date)));
    return true;
}

// The date of the pieces (numbers, at most one month name, one separator between each two).
bool ReadDate(const std::vector<Piece>& pieces, const tv::LocaleProfile& p, double& serial)
{
    std::vector<QString> numbers;
    int month = 0;
    int monthAt = -1;
    QString separator;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (i % 2 == 1) {   // a separator between two parts
            if (piece.kind != Piece::Separator)
                return false;
            const bool dateSeparator = piece.text == u'/' || piece.text == u'-' || piece.text == p.dateSeparator;
            if (!dateSeparator && piece.text != u' ' && piece.text != u',')
                return false;
            if (separator.isEmpty())
                separator = piece.text;
            else if (separator != piece.text)
                separator = QStringLiteral("mixed");
            continue;
        }
        if (piece.kind == Piece::Number) {
            numbers.push_back(piece.text);
        } else if (piece.kind == Piece::Word && month == 0 && (month = MonthOf(piece.text, p)) > 0) {
            monthAt = static_cast<int>(numbers.size());
        } else {
            return false;
        }
    }
    if (pieces.empty() || pieces.size() % 2 == 0)
        return false;
    const int thisYear = tv::LocalNow().date().year();
    const auto isYear = [](const QString& n) { return n.size() == 4; };
    if (month > 0) {
        // "5 Jan 2020", "5-Jan", "Jan 5, 2020", "Jan 5", "Jan 2020"
        if (numbers.size() == 2 && monthAt <= 1)
            return SerialDay(FullYear(numbers[1]), month, numbers[0].toInt(), serial);
        if (numbers.size() == 1 && monthAt == 1)
            return !isYear(numbers[0]) && SerialDay(thisYear, month, numbers[0].toInt(), serial);
        if (numbers.size() == 1 && monthAt == 0)
            return isYear(numbers[0]) ? SerialDay(numbers[0].toInt(), month, 1, serial)
                                      : SerialDay(thisYear, month, numbers[0].toInt(), serial);
        return false;
    }
    // Numbers alone: one separator of dates between them all.
    if (separator != u'/' && separator != u'-' && separator != p.dateSeparator)
        return false;
    if (numbers.size() == 3) {
        const int a = numbers[0].toInt(), b = numbers[1].toInt(), c = numbers[2].toInt();
        if (isYear(numbers[0]) || p.dateOrder == tv::DateOrder::YearMonthDay)
            return SerialDay(FullYear(numbers[0]), b, c, serial);
        if (p.dateOrder == tv::DateOrder::DayMonthYear)
            return SerialDay(FullYear(numbers[2]), b, a, serial);
        return SerialDay(FullYear(numbers[2]), a, b, serial);
    }
    if (numbers.size() == 2) {
        const int a = numbers[0].toInt(), b = numbers[1].toInt();
        if (isYear(numbers[1]))   // a month and its year
            return SerialDay(b, a, 1, serial);
        return p.dateOrder == tv::DateOrder::DayMonthYear ? SerialDay(thisYear, b, a, serial) : SerialDay(thisYear, a, b, serial);
    }
    return false;
}

// A date and a time as invariant 2 of TextValue.h reads them.
bool ReadDateTime(const QString& s, const tv::LocaleProfile& p, double& value)
{
    std::vector<Piece> pieces = Pieces(s);
    const auto endsWithSeparator = [&](const QString& text) {
        return !pieces.empty() && pieces.back().kind == Piece::Separator && pieces.back().text == text;
    };
    int half = -1;   // AM or PM
    if (!pieces.empty() && pieces.back().kind == Piece::Word && (half = HalfOf(pieces.back().text, p)) >= 0) {
        pieces.pop_back();
        if (endsWithSeparator(QStringLiteral(" ")))
            pieces.pop_back();
    }
    // The time: from the number before the first colon to the end, or the hour before AM/PM.
    size_t timeAt = pieces.size();
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].kind == Piece::Separator && pieces[i].text == u':') {
            timeAt = i > 0 ? i - 1 : pieces.size() + 1;
            break;
        }
    if (timeAt > pieces.size())
        return false;
    if (timeAt == pieces.size() && half >= 0)
        timeAt = pieces.empty() ? 1 : pieces.size() - 1;
    const bool hasTime = timeAt < pieces.size();
    double seconds = 0;
    if (hasTime) {
        std::vector<QString> parts;   // hours, minutes, seconds, fraction of a second
        for (size_t i = timeAt; i < pieces.size(); ++i) {
            const Piece& piece = pieces[i];
            const size_t k = i - timeAt;
            const bool point = piece.text == u'.' || piece.text == p.decimalSeparator;
            const bool wanted = k % 2 == 0 ? piece.kind == Piece::Number
                                           : piece.kind == Piece::Separator && (k == 5 ? point : piece.text == u':');
            if (!wanted || k > 6)
                return false;
            if (k % 2 == 0)
                parts.push_back(piece.text);
        }
        const int hour = parts[0].toInt();
        const int minute = parts.size() > 1 ? parts[1].toInt() : 0;
        const int second = parts.size() > 2 ? parts[2].toInt() : 0;
        if (parts[0].size() > 4 || minute > 59 || second > 59 || (parts.size() > 1 && parts[1].size() > 2) ||
            (parts.size() > 2 && parts[2].size() > 2))
            return false;
        if (half >= 0 && hour > 12)
            return false;
        if (timeAt > 0 && hour > 23)
            return false;   // a date's time runs within its day
        const int hours = half >= 0 ? hour % 12 + 12 * half : hour;
        seconds = hours * 3600.0 + minute * 60.0 + second;
        if (parts.size() > 3)
            seconds += QString(QStringLiteral("0.") + parts[3]).toDouble();
        pieces.resize(timeAt);
        if (!pieces.empty()) {
            if (!endsWithSeparator(QStringLiteral(" ")))
                return false;
            pieces.pop_back();
        }
    } else if (half >= 0) {
        return false;
    }
    double day = 0;
    if (!pieces.empty() && !ReadDate(pieces, p, day))
        return false;
    if (pieces.empty() && !hasTime)
        return false;
    value = day + seconds / 86400.0;
    return true;
}

} // namespace

bool NumberFromText(const QString& text, const tv::LocaleProfile& profile, double& value)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    return ReadNumber(s, profile, value) || ReadDateTime(s, profile, value);
}

} // namespace tv::office
