#include "platform/ado/FieldTypes.h"

#include <QtCore/QRegularExpression>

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
    if (open < 0)
        return;
    const QString inner = d.mid(open + 1, d.indexOf(u')', open) - open - 1);
    const QStringList parts = inner.split(u',');
    if (!parts.isEmpty())
        a = parts[0].trimmed() == u"max" ? -2 : parts[0].trimmed().toInt();
    if (parts.size() > 1)
        b = parts[1].trimmed().toInt();
}

bool ParseDateText(const QString& text, double& oleDate)
{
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
    return DateToQt(oleDate).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString CanonicalDateText(const QString& text)
{
    double d = 0;
    return ParseDateText(text, d) ? StoredDateText(d) : text;
}

} // namespace tv::ado
