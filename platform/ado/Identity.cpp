// SQL Server's identity columns on both back-ends.
//
// Invariants:
//  1. An INSERT whose column list names an identity column is refused with SQL Server's text
//     unless SET IDENTITY_INSERT is ON for that table in this session; one table at a time has
//     it ON, and only a table that has an identity column.
//  2. After an explicit value the next number follows the highest value the column holds, when
//     that is beyond the counter (SQL Server: "If the value inserted is larger than the current
//     identity value for the table, SQL Server automatically uses the new inserted value as the
//     current identity value"). SQLite's numbering (AUTOINCREMENT, or MAX + step in the
//     layer's trigger) does so by itself; PostgreSQL's sequence is set.
//  3. SQLite: @@IDENTITY is the number the layer's trigger gave the row last inserted, while
//     that row is the one last inserted; else the last inserted rowid (a rowid key's number).
#include "platform/ado/Identity.h"
#include "platform/ado/Backend.h"
#include "platform/ado/TsqlBridge.h"
#include "platform/ado/TsqlTokens.h"

#include <QtCore/QRegularExpression>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtCore/QVariant>

#include <sqlite3.h>

#include <algorithm>

namespace tv::ado {

namespace {

// a table name: [dbo].[x], dbo.x, "x", #x
const QString kName = QStringLiteral("((?:\\[[^\\]]+\\]|\"[^\"]+\"|[#\\w]+)(?:\\s*\\.\\s*(?:\\[[^\\]]+\\]|\"[^\"]+\"|[#\\w]+))*)");

QString Unquoted(QString name)
{
    name = name.trimmed();
    if ((name.startsWith(u'[') && name.endsWith(u']')) || (name.startsWith(u'"') && name.endsWith(u'"')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// The last part of a dotted name, unquoted.
QString BareName(const QString& name)
{
    static const QRegularExpression part(QStringLiteral("\\[[^\\]]+\\]|\"[^\"]+\"|[^.\\s]+"));
    QString last;
    for (auto it = part.globalMatch(name); it.hasNext();)
        last = it.next().captured(0);
    return Unquoted(last);
}

QString PgRelation(const QString& table)
{
    const QString quoted = QChar(u'"') + tsql::FoldedName(table).replace(u'"', QLatin1String("\"\"")) + QChar(u'"');
    return table.startsWith(u'#') ? QStringLiteral("pg_temp.") + quoted : QStringLiteral("dbo.") + quoted;
}

struct LastIdentity {
    sqlite3_int64 value = 0;
    sqlite3_int64 rowid = 0;
    bool set = false;
};

void SetIdentity(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* last = static_cast<LastIdentity*>(sqlite3_user_data(ctx));
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        last->value = sqlite3_value_int64(argv[0]);
        last->rowid = sqlite3_value_int64(argv[1]);
        last->set = true;
    }
    sqlite3_result_null(ctx);
}

void Identity(sqlite3_context* ctx, int, sqlite3_value**)
{
    const auto* last = static_cast<const LastIdentity*>(sqlite3_user_data(ctx));
    const sqlite3_int64 rowid = sqlite3_last_insert_rowid(sqlite3_context_db_handle(ctx));
    if (last->set && last->rowid == rowid)
        sqlite3_result_int64(ctx, last->value);
    else if (rowid == 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, rowid);
}

} // namespace

bool ReadIdentityInsert(const QString& tsql, QString& table, bool& on)
{
    static const QRegularExpression re(QStringLiteral("^\\s*SET\\s+IDENTITY_INSERT\\s+") + kName + QStringLiteral("\\s+(ON|OFF)\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = re.match(tsql);
    if (!m.hasMatch())
        return false;
    table = BareName(m.captured(1));
    on = m.captured(2).compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
    return true;
}

bool ReadInsertTarget(const QString& tsql, QString& table, QStringList& columns)
{
    static const QRegularExpression re(QStringLiteral("^\\s*INSERT\\s+(?:INTO\\s+)?") + kName + QStringLiteral("\\s*(\\(([^)]*)\\))?"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = re.match(tsql);
    if (!m.hasMatch())
        return false;
    table = BareName(m.captured(1));
    columns.clear();
    if (!m.captured(2).isEmpty()) {
        for (const QString& c : m.captured(3).split(u','))
            columns << Unquoted(c);
    }
    return true;
}

bool SameTableName(const QString& a, const QString& b) { return !a.isEmpty() && CompareTextCI(a, b) == 0; }

QStringList SqliteIdentityColumns(sqlite3* db, const QString& table)
{
    static const char kSql[] =
        "SELECT p.name FROM (SELECT name, sql FROM sqlite_master WHERE type = 'table' UNION ALL "
        "SELECT name, sql FROM sqlite_temp_master WHERE type = 'table') AS m, pragma_table_info(m.name) AS p "
        "WHERE m.name = ?1 COLLATE TVCI AND p.pk = 1 AND m.sql LIKE '%AUTOINCREMENT%' "
        "UNION ALL SELECT substr(t.name, length('tv_identity_' || t.tbl_name || '_') + 1) FROM (SELECT name, tbl_name FROM sqlite_master "
        "WHERE type = 'trigger' UNION ALL SELECT name, tbl_name FROM sqlite_temp_master WHERE type = 'trigger') AS t "
        "WHERE t.tbl_name = ?1 COLLATE TVCI AND substr(t.name, 1, 12) = 'tv_identity_'";
    QStringList columns;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, kSql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return columns;
    }
    sqlite3_bind_text16(stmt, 1, table.utf16(), static_cast<int>(table.size() * 2), SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        columns << QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(stmt, 0)));
    sqlite3_finalize(stmt);
    return columns;
}

void RegisterIdentityFunctions(sqlite3* db)
{
    auto* last = new LastIdentity;
    sqlite3_create_function_v2(db, "tv_identity_set", 2, SQLITE_UTF8, last, &SetIdentity, nullptr, nullptr, [](void* p) { delete static_cast<LastIdentity*>(p); });
    sqlite3_create_function_v2(db, "tv_identity", 0, SQLITE_UTF8, last, &Identity, nullptr, nullptr, nullptr);
}

QStringList PgIdentityColumns(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT a.attname::text FROM pg_catalog.pg_attribute a WHERE a.attrelid = to_regclass(?) AND a.attidentity <> '' "
                             "AND a.attnum > 0 AND NOT a.attisdropped"));
    q.addBindValue(PgRelation(table));
    QStringList columns;
    if (q.exec()) {
        while (q.next())
            columns << q.value(0).toString();
    }
    return columns;
}

bool PgMoveIdentityPast(const QSqlDatabase& db, const QString& table, const QString& column)
{
    const QString relation = PgRelation(table);
    const QString col = QChar(u'"') + tsql::FoldedName(column).replace(u'"', QLatin1String("\"\"")) + QChar(u'"');
    // the counter's next number: after the last one given, or the seed when none was given yet
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT setval(s.seq, CASE WHEN q.increment_by > 0 THEN x.hi ELSE x.lo END) "
                             "FROM (SELECT pg_get_serial_sequence(?, ?) AS seq) s "
                             "JOIN pg_catalog.pg_sequences q ON (quote_ident(q.schemaname) || '.' || quote_ident(q.sequencename))::regclass = s.seq::regclass "
                             "CROSS JOIN (SELECT max(%1) AS hi, min(%1) AS lo FROM %2) x "
                             "WHERE x.hi IS NOT NULL AND CASE WHEN q.increment_by > 0 "
                             "THEN x.hi >= COALESCE(q.last_value + q.increment_by, q.start_value) "
                             "ELSE x.lo <= COALESCE(q.last_value + q.increment_by, q.start_value) END")
                  .arg(col, relation));
    q.addBindValue(relation);
    q.addBindValue(tsql::FoldedName(column));
    return q.exec();
}

} // namespace tv::ado

namespace tv::ado {

QStringList Backend::Identities(const QString& table)
{
    const QString key = tsql::FoldedName(table);
    auto it = m_identities.constFind(key);
    if (it == m_identities.constEnd())
        it = m_identities.insert(key, IdentityColumns(table));
    return it.value();
}

bool Backend::IdentityRules(const QString& tsql, QString& explicitTable, QString& explicitColumn)
{
    const QString verb = StatementVerb(tsql);
    if (verb == u"CREATE" || verb == u"ALTER" || verb == u"DROP")
        m_identities.clear();
    QString table;
    bool on = false;
    if (ReadIdentityInsert(tsql, table, on)) {
        m_identities.remove(tsql::FoldedName(table));
        if (Identities(table).isEmpty())
            CommandError(QStringLiteral("Table '%1' does not have the identity property. Cannot perform SET operation.").arg(table));
        if (on && !m_identityInsert.isEmpty() && !SameTableName(m_identityInsert, table))
            CommandError(QStringLiteral("IDENTITY_INSERT is already ON for table '%1.dbo.%2'. Cannot perform SET operation for table '%3'.")
                             .arg(DatabaseName(), m_identityInsert, table));
        if (on)
            m_identityInsert = table;
        else if (SameTableName(m_identityInsert, table))
            m_identityInsert.clear();
        return true;
    }
    QStringList columns;
    if (verb != u"INSERT" || !ReadInsertTarget(tsql, table, columns) || columns.isEmpty())
        return false;
    for (const QString& identity : Identities(table)) {
        if (std::none_of(columns.cbegin(), columns.cend(), [&](const QString& c) { return tsql::SameName(c, identity); }))
            continue;
        if (!SameTableName(m_identityInsert, table))
            CommandError(QStringLiteral("Cannot insert explicit value for identity column in table '%1' when IDENTITY_INSERT is set to OFF.").arg(table));
        explicitTable = table;
        explicitColumn = identity;
    }
    return false;
}

} // namespace tv::ado
