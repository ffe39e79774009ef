// The date rules of PgColumnRules.h.
#include "platform/ado/PgColumnRules.h"

#include "platform/ado/Backend.h"
#include "platform/ado/TsqlTokens.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace tv::ado {

const char* const kPgDatetimeFunction =
    "CREATE OR REPLACE FUNCTION dbo.tv_datetime(v timestamp, kind integer) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $$\n"
    "DECLARE s timestamp; ms bigint;\n"
    "BEGIN\n"
    "  IF v IS NULL THEN RETURN NULL; END IF;\n"
    "  IF kind = 2 THEN\n"
    "    v := date_trunc('day', v);\n"
    "    IF v < '0001-01-01' OR v >= '10000-01-01' THEN\n"
    "      RAISE EXCEPTION USING ERRCODE = '22008', MESSAGE = 'Conversion failed when converting date and/or time from character string.';\n"
    "    END IF;\n"
    "    RETURN v;\n"
    "  END IF;\n"
    "  s := date_trunc('second', v);\n"
    "  ms := round(extract(epoch FROM v - s) * 1000);\n"
    "  v := s + (((ms * 3 + 5) / 10 * 10 + 1) / 3) * interval '1 millisecond';\n"
    "  IF kind = 1 THEN\n"
    "    s := date_trunc('minute', v);\n"
    "    IF v - s >= interval '30 seconds' THEN s := s + interval '1 minute'; END IF;\n"
    "    v := s;\n"
    "    IF v < '1900-01-01' OR v > '2079-06-06 23:59' THEN\n"
    "      RAISE EXCEPTION USING ERRCODE = '22008', MESSAGE = 'The conversion of a varchar data type to a smalldatetime data type resulted in an out-of-range value.';\n"
    "    END IF;\n"
    "  ELSIF v < '1753-01-01' OR v >= '10000-01-01' THEN\n"
    "    RAISE EXCEPTION USING ERRCODE = '22008', MESSAGE = 'The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.';\n"
    "  END IF;\n"
    "  RETURN v;\n"
    "END $$";

const char* const kPgTablesLackingDateTrigger =
    "SELECT DISTINCT d.tbl_spelling FROM dbo.tv_columns d JOIN pg_class c ON (c.relname::text COLLATE dbo.tv_ci) = d.tbl "
    "JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = 'dbo' WHERE d.sqltype IN ('datetime', 'smalldatetime', 'date') "
    "AND NOT EXISTS (SELECT 1 FROM pg_trigger t WHERE t.tgrelid = c.oid AND t.tgname = 'tv_dates')";

namespace {

QString Quoted(const QString& name) { return QChar(u'"') + QString(name).replace(u'"', QLatin1String("\"\"")) + QChar(u'"'); }

// A table or column name as the bridge writes it for the server.
QString ServerName(const QString& name) { return tsql::NameFor(name, BackendKind::PostgreSQL); }

// The days a bound number stands for; false for a value of another type.
bool DaysOf(const _variant_t& v, double& days)
{
    switch (v.vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_DECIMAL:
    case VT_CY: {
        _variant_t d;
        d.ChangeType(VT_R8, &v);
        days = d.dblVal;
        return true;
    }
    default: return false;
    }
}

} // namespace

QString PgTableName(const QString& table)
{
    return table.startsWith(u'#') ? ServerName(table) : QStringLiteral("dbo.") + ServerName(table);
}

QStringList PgDateTriggerStatements(const std::vector<DeclaredColumn>& columns)
{
    QStringList assignments;
    for (const DeclaredColumn& c : columns) {
        DateKind kind;
        if (DateKindOf(c.sqlType, kind))
            assignments << QStringLiteral("NEW.%1 := dbo.tv_datetime(NEW.%1, %2);").arg(ServerName(c.column), QString::number(static_cast<int>(kind)));
        else if (c.size > 0 && IsTextSqlType(c.sqlType))
            // blanks beyond the length are cut (the length check refuses anything else beyond
            // it, counting the characters before the trailing blanks); concat keeps the blanks
            // within the length, which a cast of bpchar to text would drop
            assignments << QStringLiteral("IF octet_length(NEW.%1) > %2 AND char_length(NEW.%1) <= %2 THEN NEW.%1 := left(concat(NEW.%1), %2); END IF;")
                               .arg(ServerName(c.column), QString::number(c.size));
    }
    if (assignments.isEmpty())
        return {};
    const QString table = columns.front().table;
    const bool temporary = table.startsWith(u'#');
    // a #table's trigger function lives and dies with the session, as the table does
    const QString function = (temporary ? QStringLiteral("pg_temp.") : QStringLiteral("dbo.")) + Quoted(QStringLiteral("tv_dates_") + tsql::FoldedName(table).left(50));
    const QString target = PgTableName(table);
    return {QString::fromLatin1(kPgDatetimeFunction),
            QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %2 RETURN NEW; END $$")
                .arg(function, assignments.join(u' ')),
            QStringLiteral("CREATE OR REPLACE TRIGGER tv_dates BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION %2()").arg(target, function)};
}

QString PgDateValues(const QString& sql, std::vector<_variant_t>& params, const DeclaredLookup& declared, DateOrder order)
{
    QString table;
    std::vector<AssignedValue> values = AssignedValues(sql, table);
    if (table.isEmpty() || values.empty())
        return sql;
    // the literals are replaced from the last: the places of those before stay as they are
    std::sort(values.begin(), values.end(), [](const AssignedValue& a, const AssignedValue& b) { return a.offset > b.offset; });
    QString out = sql;
    for (const AssignedValue& a : values) {
        const DeclaredColumn* column = declared(table, a.column);
        DateKind kind;
        if (!column || !DateKindOf(column->sqlType, kind))
            continue;
        DateValue date;
        double days = 0;
        if (a.marker >= 0) {
            if (static_cast<size_t>(a.marker) >= params.size())
                continue;
            _variant_t& v = params[static_cast<size_t>(a.marker)];
            if (v.vt == VT_BSTR)
                date = DateFromText(v.BstrText(), kind, order);
            else if (DaysOf(v, days))
                date = DateFromDays(days, kind);
            else
                continue;  // NULL, and a date: the trigger keeps it
            if (!date.ok())
                CommandError(date.error);
            v = _variant_t(date.stored);
            continue;
        }
        date = a.text ? DateFromText(a.literal, kind, order) : DateFromDays(a.literal.toDouble(), kind);
        if (!date.ok())
            CommandError(date.error);
        out.replace(a.offset, a.length, QChar(u'\'') + date.stored + QChar(u'\''));
    }
    return out;
}

QString PgTextLengthCheck(const QString& column)
{
    QString bare = column;
    if (bare.startsWith(u'"'))
        bare = bare.mid(1, bare.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return QChar(u'"') + (QStringLiteral("tv_len_") + tsql::FoldedName(bare)).left(63).replace(u'"', QLatin1String("\"\"")) + QChar(u'"');
}

bool IsPgTextLengthCheck(const QString& constraint) { return constraint.startsWith(QLatin1String("tv_len_")); }

bool PgDateError(const QString& state, const QString& serverText, QString& text)
{
    if (state != u"22007" && state != u"22008")
        return false;
    for (const char* own : {"The conversion of a ", "Conversion failed when converting date"}) {
        const qsizetype at = serverText.indexOf(QLatin1String(own));
        if (at >= 0) {
            text = serverText.mid(at).section(u'\n', 0, 0).trimmed();
            return true;
        }
    }
    text = state == u"22007" ? kDateConversionFailed
                             : QStringLiteral("The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.");
    return true;
}

} // namespace tv::ado
