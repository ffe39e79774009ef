#include "tvframelib/data/ADONumberText.h"

#include "platform/win32/Locale.h"

#include <cmath>

CString FormatIntText(int value)
{
    return CString(QString::number(value));
}

CString FormatLongText(long value)
{
    return CString(QString::number(static_cast<LONG>(value)));
}

CString FormatULongText(unsigned long value)
{
    return CString(QString::number(static_cast<ULONG>(value)));
}

CString FormatDoubleText(double value, int digits)
{
    if (digits < 1)
        digits = 1;
    if (std::isnan(value) || std::isinf(value)) {
        CString s;
        s.Format("%.*g", digits, value);
        return s;
    }
    CString e;
    e.Format("%.*e", digits - 1, value);  // d.ddde+XXX, rounded to the digits
    const int epos = e.Find(u'e');
    const int exponent = e.Mid(epos + 1).qt().toInt();
    CString out;
    if (value != 0.0 && (exponent < -5 || exponent >= digits)) {
        CString mantissa = e.Left(epos);
        while (mantissa.GetLength() > 0 && mantissa[mantissa.GetLength() - 1] == u'0')
            mantissa = mantissa.Left(mantissa.GetLength() - 1);
        out = mantissa + e.Mid(epos);
        return out;
    }
    const int decimals = value == 0.0 ? 0 : std::max(0, digits - 1 - exponent);
    out.Format("%.*f", decimals, value);
    if (out.Find(u'.') >= 0) {
        while (out[out.GetLength() - 1] == u'0')
            out = out.Left(out.GetLength() - 1);
    } else {
        out += ".";
    }
    return out;
}

CString FormatFloatText(float value)
{
    return FormatDoubleText(static_cast<double>(value), 10);
}

namespace tv::data {

CString FormatOleDate(double oleDate, const CString& format)
{
    const QString f = format.IsEmpty() ? QStringLiteral("%Y-%m-%d %H:%M:%S") : format.qt();
    const QDateTime dt = tv::ado::DateToQt(oleDate);
    QString out;
    for (int i = 0; i < f.size(); ++i) {
        if (f[i] != u'%' || i + 1 >= f.size()) {
            out += f[i];
            continue;
        }
        const QChar c = f[++i];
        switch (c.unicode()) {
        case u'Y': out += QString::number(dt.date().year()); break;
        case u'y': out += QStringLiteral("%1").arg(dt.date().year() % 100, 2, 10, QChar(u'0')); break;
        case u'm': out += QStringLiteral("%1").arg(dt.date().month(), 2, 10, QChar(u'0')); break;
        case u'd': out += QStringLiteral("%1").arg(dt.date().day(), 2, 10, QChar(u'0')); break;
        case u'H': out += QStringLiteral("%1").arg(dt.time().hour(), 2, 10, QChar(u'0')); break;
        case u'I': out += QStringLiteral("%1").arg((dt.time().hour() + 11) % 12 + 1, 2, 10, QChar(u'0')); break;
        case u'M': out += QStringLiteral("%1").arg(dt.time().minute(), 2, 10, QChar(u'0')); break;
        case u'S': out += QStringLiteral("%1").arg(dt.time().second(), 2, 10, QChar(u'0')); break;
        case u'p': out += dt.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); break;
        case u'j': out += QStringLiteral("%1").arg(dt.date().dayOfYear(), 3, 10, QChar(u'0')); break;
        case u'%': out += u'%'; break;
        default:
            out += u'%';
            out += c;
        }
    }
    return CString(out);
}

bool NumericValue(const _variant_t& v, double& out)
{
    switch (v.vt) {
    case VT_I2: out = v.iVal; return true;
    case VT_I4: out = v.lVal; return true;
    case VT_INT: out = v.intVal; return true;
    case VT_UI4: out = v.ulVal; return true;
    case VT_I8: out = static_cast<double>(v.llVal); return true;
    case VT_UI1: out = v.bVal; return true;
    case VT_R4: out = v.fltVal; return true;
    case VT_R8: out = v.dblVal; return true;
    case VT_CY: out = static_cast<double>(v.cyVal.int64) / 10000.0; return true;
    case VT_DECIMAL: out = tv::ado::DecimalToDouble(v.decVal); return true;
    case VT_BOOL: out = v.boolVal ? -1.0 : 0.0; return true;
    default: return false;
    }
}

CString CurrencyText(const CY& value)
{
    const tv::LocaleProfile& loc = tv::UserLocale();
    const double amount = static_cast<double>(value.int64) / 10000.0;
    CString fixed;
    fixed.Format("%.*f", loc.currencyDigits, std::fabs(amount));
    QString digits = fixed.qt();
    const int point = static_cast<int>(digits.indexOf(u'.'));
    QString whole = point < 0 ? digits : digits.left(point);
    const QString frac = point < 0 ? QString() : digits.mid(point + 1);
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, loc.thousandSeparator);
    QString number = frac.isEmpty() ? whole : whole + loc.decimalSeparator + frac;
    const bool prefix = (loc.lcid & 0x3ff) == 0x09;  // English: symbol first
    QString out = prefix ? loc.currencySymbol + number : number + QStringLiteral(" ") + loc.currencySymbol;
    if (amount < 0)
        out.prepend(loc.negativeSign);
    return CString(out);
}

} // namespace tv::data
