#include "platform/ado/FieldTypes.h"

#include <QtCore/QRegularExpression>

#include <cstdint>

namespace tv::ado {

namespace {
struct TypeRow {
    const char16_t* name;
    DataTypeEnum type;
    long size;  // -1: the declared size
    BYTE precision;
    BYTE scale;
    bool fixed;
    bool isLong;
};

const TypeRow kTypes[] = {
    {u"int", adInteger, 4, 10, 255, true, false},
    {u"integer", adInteger, 4, 10, 255, true, false},
    {u"smallint", adSmallInt, 2, 5, 255, true, false},
    {u"tinyint", adUnsignedTinyInt, 1, 3, 255, true, false},
    {u"bigint", adBigInt, 8, 19, 255, true, false},
    {u"bit", adBoolean, 2, 255, 255, true, false},
    {u"float", adDouble, 8, 15, 255, true, false},
    {u"double", adDouble, 8, 15, 255, true, false},
    {u"real", adSingle, 4, 7, 255, true, false},
    {u"money", adCurrency, 8, 19, 255, true, false},
    {u"smallmoney", adCurrency, 8, 10, 255, true, false},
    {u"decimal", adNumeric, 19, 18, 0, true, false},
    {u"numeric", adNumeric, 19, 18, 0, true, false},
    {u"datetime", adDBTimeStamp, 16, 23, 3, true, false},
    {u"smalldatetime", adDBTimeStamp, 16, 16, 0, true, false},
    {u"date", adDBTimeStamp, 16, 23, 3, true, false},
    {u"char", adChar, -1, 255, 255, true, false},
    {u"nchar", adWChar, -1, 255, 255, true, false},
    {u"varchar", adVarChar, -1, 255, 255, false, false},
    {u"nvarchar", adVarWChar, -1, 255, 255, false, false},
    {u"sysname", adVarWChar, 128, 255, 255, false, false},
    {u"text", adLongVarChar, 2147483647, 255, 255, false, true},
    {u"ntext", adLongVarWChar, 1073741823, 255, 255, false, true},
    {u"binary", adBinary, -1, 255, 255, true, false},
    {u"varbinary", adVarBinary, -1, 255, 255, false, false},
    {u"image", adLongVarBinary, 2147483647, 255, 255, false, true},
    {u"uniqueidentifier", adGUID, 16, 255, 255, true, false},
};
}

void DescribeSqlType(ColumnInfo& col, const QString& sqlType, int size, int precision, int scale, bool nullable, bool updatable)
{
    const TypeRow* row = nullptr;
    for (const TypeRow& r : kTypes)
        if (sqlType == QStringView(r.name)) {
            row = &r;
            break;
        }
    long attrs = 0;
    if (!row) {
        col.type = adVarChar;
        col.definedSize = 8000;
        col.precision = 255;
        col.scale = 255;
    } else {
        col.type = row->type;
        col.definedSize = row->size >= 0 ? row->size : (size > 0 ? size : (size == -2 ? 2147483647 : 1));
        col.precision = row->precision;
        col.scale = row->scale;
        if (row->type == adNumeric) {
            col.precision = static_cast<BYTE>(precision > 0 ? precision : 18);
            col.scale = static_cast<BYTE>(scale > 0 ? scale : 0);
        }
        if (row->fixed)
            attrs |= adFldFixed;
        if (row->isLong || col.definedSize == 2147483647)
            attrs |= adFldLong;
    }
    if (nullable)
        attrs |= adFldIsNullable | adFldMayBeNull;
    attrs |= updatable ? adFldUpdatable : adFldUnknownUpdatable;
    col.attributes = attrs;
}

void ParseDeclaredType(const QString& decl, QString& name, int& a, int& b)
{
    a = 0;
    b = 0;
    const QString d = decl.trimmed().toLower();
    const int open = static_cast<int>(d.indexOf(u'('));
    name = (open < 0 ? d : d.left(open)).trimmed();
    if (name == u"double precision")
        name = QStringLiteral("float");
    else if (name.endsWith(QLatin1String(" text")))
        name.chop(5);  // a date column of the embedded database, declared with text affinity
    if (open < 0)
        return;
    const QString inner = d.mid(open + 1, d.indexOf(u')', open) - open - 1);
    const QStringList parts = inner.split(u',');
    if (!parts.isEmpty())
        a = parts[0].trimmed() == u"max" ? -2 : parts[0].trimmed().toInt();
    if (parts.size() > 1)
        b = parts[1].trimmed().toInt();
}

namespace {
// Days from 1899-12-30 to y-m-d (proleptic Gregorian).
long long DaysFromEpoch(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468 + 25569;  // 1970-01-01 is day 25569
}

template <class Char>
int Digits(const Char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < u'0' || p[i] > u'9')
            return -1;
        v = v * 10 + (p[i] - u'0');
    }
    return v;
}

// The stored form 'yyyy-mm-dd hh:mm:ss.fff' read by position (the common case, kept fast).
template <class Char>
bool ParseStoredForm(const Char* p, qsizetype n, double& oleDate)
{
    if (n != 23)
        return false;
    if (p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' || p[16] != ':' || p[19] != '.')
        return false;
    const int y = Digits(p, 4), mo = Digits(p + 5, 2), d = Digits(p + 8, 2), h = Digits(p + 11, 2), mi = Digits(p + 14, 2),
              s = Digits(p + 17, 2), ms = Digits(p + 20, 3);
    if (y < 100 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0)
        return false;
    if (!QDate::isValid(y, mo, d))
        return false;
    const double days = static_cast<double>(DaysFromEpoch(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)));
    const double fraction = ((h * 60 + mi) * 60 + s) / 86400.0 + ms / 86400000.0;
    oleDate = days >= 0 ? days + fraction : days - fraction;
    return true;
}
}

bool ParseStoredDate(const char* text, qsizetype n, double& oleDate) { return ParseStoredForm(text, n, oleDate); }

bool ParseTimestampText(const char* text, qsizetype n, double& oleDate)
{
    // yyyy-mm-dd (10), then " hh:mm:ss" (19), then "." and 1 to 3 digits
    if (n != 10 && (n < 19 || n == 20 || n > 23))
        return false;
    if (text[4] != '-' || text[7] != '-')
        return false;
    const int y = Digits(text, 4), mo = Digits(text + 5, 2), d = Digits(text + 8, 2);
    if (y < 1 || !QDate::isValid(y, mo, d))
        return false;
    int msecs = 0;
    if (n > 10) {
        if (text[10] != ' ' || text[13] != ':' || text[16] != ':' || (n > 19 && text[19] != '.'))
            return false;
        const int h = Digits(text + 11, 2), mi = Digits(text + 14, 2), s = Digits(text + 17, 2);
        int ms = n > 19 ? Digits(text + 20, static_cast<int>(n - 20)) : 0;
        if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0)
            return false;
        for (qsizetype i = n; i < 23 && n > 19; ++i)
            ms *= 10;  // ".5" is 500 ms
        msecs = ((h * 60 + mi) * 60 + s) * 1000 + ms;
    }
    // as DateFromQt computes it, so that the value is the one a QDateTime of the text gives
    const double days = static_cast<double>(DaysFromEpoch(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)));
    const double fraction = msecs / 86400000.0;
    oleDate = days >= 0 ? days + fraction : days - fraction;
    return true;
}

bool ParseDateText(const QString& text, double& oleDate)
{
    if (ParseStoredForm(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), oleDate))
        return true;
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})-?(\\d{2})-?(\\d{2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,3})\\d*)?)?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return false;
    int ms = 0;
    if (!m.captured(7).isEmpty()) {
        QString f = m.captured(7);
        while (f.size() < 3)
            f += u'0';
        ms = f.toInt();
    }
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!time.isValid())
        return false;
    oleDate = DateFromQt(QDateTime(date, time));
    return true;
}

QString StoredDateText(double oleDate)
{
    const auto [date, time] = DateAndTime(oleDate);
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QChar(u' ') + time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

bool IntegerRange(int type, long long& lo, long long& hi)
{
    switch (type) {
    case adTinyInt: lo = -128, hi = 127; return true;
    case adUnsignedTinyInt: lo = 0, hi = 255; return true;
    case adSmallInt: lo = -32768, hi = 32767; return true;
    case adUnsignedSmallInt: lo = 0, hi = 65535; return true;
    case adInteger: lo = INT32_MIN, hi = INT32_MAX; return true;
    case adUnsignedInt: lo = 0, hi = UINT32_MAX; return true;
    case adBigInt: lo = INT64_MIN, hi = INT64_MAX; return true;
    case adUnsignedBigInt: lo = 0, hi = INT64_MAX; return true;
    default: return false;
    }
}

_variant_t IntegerOfType(long long value, DataTypeEnum type)
{
    long long lo = 0;
    long long hi = 0;
    if (IntegerRange(type, lo, hi) && value >= lo && value <= hi) {
        switch (type) {
        case adUnsignedTinyInt: return _variant_t(static_cast<BYTE>(value));
        case adTinyInt:
        case adSmallInt: return _variant_t(static_cast<short>(value));
        case adBigInt:
        case adUnsignedInt:
        case adUnsignedBigInt: return _variant_t(value);
        default: break;
        }
    }
    if (value >= INT32_MIN && value <= INT32_MAX)
        return _variant_t(static_cast<long>(value));
    return _variant_t(value);
}

DataTypeEnum ParameterTypeOf(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_I2: return adSmallInt;
    case VT_UI2:
    case VT_I4:
    case VT_INT: return adInteger;
    case VT_UI4:
    case VT_UINT:
    case VT_I8: return adBigInt;
    case VT_UI1: return adUnsignedTinyInt;
    case VT_R4: return adSingle;
    case VT_R8: return adDouble;
    case VT_CY: return adCurrency;
    case VT_DECIMAL: return adDecimal;
    case VT_BOOL: return adBoolean;
    case VT_DATE: return adDBTimeStamp;
    case VT_BSTR: return adVarChar;
    case VT_ARRAY | VT_UI1: return adVarBinary;
    default: return adEmpty;
    }
}

} // namespace tv::ado
