#include "tests/support/DbSnapshot.h"

#include <algorithm>

namespace tv::test {

namespace {

_RecordsetPtr OpenRows(const _ConnectionPtr& connection, const QString& sql)
{
    _RecordsetPtr rs;
    rs.CreateInstance();
    rs->Open(_variant_t(sql), connection, adOpenStatic, adLockReadOnly, adCmdText);
    return rs;
}

QString Text(const _variant_t& v)
{
    return v.IsNullOrEmpty() ? QStringLiteral("<null>") : static_cast<_bstr_t>(v).qt();
}

// Each row of the query as its values joined by `separator`, after `prefix`.
QStringList Lines(const _ConnectionPtr& connection, const QString& sql, const QString& prefix, const QString& separator)
{
    QStringList lines;
    _RecordsetPtr rs = OpenRows(connection, sql);
    const long count = rs->GetFields()->GetCount();
    for (; !rs->GetEOF(); rs->MoveNext()) {
        QStringList values;
        for (long i = 0; i < count; ++i)
            values << Text(rs->GetFields()->ItemAt(i)->GetValue());
        lines << prefix + values.join(separator);
    }
    rs->Close();
    return lines;
}

} // namespace

QStringList DatabaseSnapshot(_ConnectionPtr connection)
{
    QStringList lines;
    QStringList tables;
    _RecordsetPtr rs = OpenRows(connection, QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES"));
    for (; !rs->GetEOF(); rs->MoveNext()) {
        const QString name = Text(rs->GetFields()->ItemAt(0)->GetValue());
        const QString type = Text(rs->GetFields()->ItemAt(1)->GetValue());
        lines << QStringLiteral("table %1 %2").arg(name, type);
        if (type == QLatin1String("BASE TABLE"))
            tables << name;
    }
    rs->Close();
    QStringList columns = Lines(connection,
                                QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, "
                                               "IS_NULLABLE, COLUMN_DEFAULT FROM INFORMATION_SCHEMA.COLUMNS"),
                                QStringLiteral("column "), QStringLiteral(" "));
    QStringList keys = Lines(connection,
                             QStringLiteral("SELECT o.name, c.name, r.name, rc.name FROM sysforeignkeys k "
                                            "JOIN sysobjects o ON o.id = k.fkeyid JOIN syscolumns c ON c.id = k.fkeyid AND c.colid = k.fkey "
                                            "JOIN sysobjects r ON r.id = k.rkeyid JOIN syscolumns rc ON rc.id = k.rkeyid AND rc.colid = k.rkey"),
                             QStringLiteral("key "), QStringLiteral(" "));
    lines << columns << keys;
    std::sort(lines.begin(), lines.end());
    std::sort(tables.begin(), tables.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& table : tables) {
        QStringList rows = Lines(connection, QStringLiteral("SELECT * FROM [%1]").arg(table), QStringLiteral("row %1: ").arg(table), QStringLiteral("|"));
        std::sort(rows.begin(), rows.end());
        lines << rows;
    }
    return lines;
}

} // namespace tv::test
