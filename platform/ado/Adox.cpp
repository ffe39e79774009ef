// ADOX: catalog, tables and columns read from the back-end.
#include "platform/ado/Adox.h"
#include "platform/ado/TsqlTokens.h"

#include "platform/ado/RecordsetWrite.h"

#include <QtCore/QRegularExpression>

namespace {
const QString kAdoxSource = QStringLiteral("ADOX.Catalog");

// Because this never returns, the GetItem methods can use their index straight after the check,
// without an else branch.
[[noreturn]] void NotFound()
{
    tv::ado::Raise(AdoHr::ItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."),
                   kAdoxSource);
}

// Reduces a table name to the form used for comparisons and catalogue lookups. "[dbo].[Orders]"
// loses its schema prefix, then its brackets, and becomes "Orders"; a prefix other than dbo stays
// in place.
QString BareName(QString name)
{
    name = name.trimmed();
    for (const char* prefix : {"[dbo].", "dbo."})
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            name = name.mid(static_cast<int>(qstrlen(prefix)));
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    return name;
}

// Decides whether a name may be placed between brackets in SQL text. "Order Details" and "#tmp"
// match; an empty name, a leading digit or a closing bracket, which would end the quoted name
// early, does not.
bool IsPlainName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^#?[\\p{L}_][\\p{L}\\p{N}_$ ]*$"));
    return re.match(name).hasMatch();
}

// Finds an item by name or by zero-based position and returns -1 when there is none, leaving the
// error to the caller. A string is always taken as a name, so "3" looks for an item called 3, not
// for the fourth one.
template <class Items, class NameOf>
long IndexOf(const Items& items, const _variant_t& index, NameOf nameOf)
{
    if (index.vt == VT_BSTR) {
        const QString wanted = BareName(index.BstrText());
        for (size_t i = 0; i < items.size(); ++i)
            if (nameOf(items[i]).compare(wanted, Qt::CaseInsensitive) == 0)
                return static_cast<long>(i);
        return -1;
    }
    // Converting into a local variant leaves the caller's index untouched.
    _variant_t n;
    n.ChangeType(VT_I4, &index);
    // Both ends are checked here because callers cast the result to size_t, where a negative
    // position would become a huge one.
    return (n.lVal >= 0 && n.lVal < static_cast<long>(items.size())) ? n.lVal : -1;
}
} // namespace

namespace ADOX {

Column::Column(const tv::ado::ColumnInfo& info, bool autoIncrement) : m_info(info), m_properties(std::make_shared<Properties>())
{
    m_properties->Set(QStringLiteral("Autoincrement"), _variant_t(autoIncrement));
}

long Column::GetAttributes() const
{
    long a = 0;
    // Either flag is enough: the mask is 0x20 | 0x40 = 0x60.
    if (m_info.attributes & (adFldIsNullable | adFldMayBeNull))
        a |= adColNullable;
    if (m_info.attributes & adFldFixed)
        a |= adColFixed;
    return a;
}

ColumnPtr Columns::GetItem(const _variant_t& index) const
{
    const long i = IndexOf(m_items, index, [](const ColumnPtr& c) { return c->GetName().qt(); });
    if (i < 0)
        NotFound();
    return m_items[static_cast<size_t>(i)];
}

// Columns are read on first use and then kept, so later changes to the table don't show through
// this object. An error raised on the way leaves m_columns unset, and the next call tries again.
ColumnsPtr Table::GetColumns()
{
    if (m_columns)
        return m_columns;
    // The name is spliced into the statement below and can't be passed as a parameter, so it has
    // to be checked first.
    if (!IsPlainName(m_name))
        tv::ado::Raise(AdoHr::NoTable, QStringLiteral("Invalid object name '%1'.").arg(m_name), kAdoxSource);
    // The condition 1=0 matches no row, so the statement delivers only the column descriptions.
    tv::ado::ExecResult r = m_connection->Run(QStringLiteral("SELECT * FROM [%1] WHERE 1=0").arg(m_name), {}, m_connection->GetCommandTimeout());
    ColumnsPtr columns(std::make_shared<Columns>());
    // Each column of an ordinary table costs a further catalogue query for its auto-increment
    // flag. Without a rowset the collection stays empty, and is kept like that.
    if (r.rows)
        for (const tv::ado::ColumnInfo& info : r.rows->Columns())
            columns->Add(ColumnPtr(std::make_shared<Column>(info, tv::ado::IsAutoIncrementColumn(*m_connection, m_name, info.name))));
    m_columns = columns;
    return m_columns;
}

TablePtr Tables::GetItem(const _variant_t& index) const
{
    const long i = IndexOf(m_items, index, [](const TablePtr& t) { return t->GetName().qt(); });
    if (i < 0)
        NotFound();
    return m_items[static_cast<size_t>(i)];
}

void _Catalog::PutActiveConnection(const _ConnectionPtr& connection)
{
    m_connection = connection;
    // The cached list came from the previous connection; dropping it makes the next GetTables read
    // afresh.
    m_tables.Release();
}

TablesPtr _Catalog::GetTables()
{
    if (m_tables)
        return m_tables;
    // Reached only when no list is cached. The null test must come first, since GetState is called
    // through the pointer.
    if (!m_connection || m_connection->GetState() == adStateClosed)
        tv::ado::Raise(AdoHr::InvalidConnection,
                       QStringLiteral("The connection cannot be used to perform this operation. It is either closed or invalid in this context."), kAdoxSource);
    _RecordsetPtr rs = m_connection->OpenSchema(adSchemaTables);
    TablesPtr tables(std::make_shared<Tables>());
    while (!rs->GetEOF()) {
        const QString name = rs->GetFields()->GetItem(_variant_t("TABLE_NAME"))->GetValue().BstrText();
        const QString type = rs->GetFields()->GetItem(_variant_t("TABLE_TYPE"))->GetValue().BstrText();
        tables->Add(TablePtr(std::make_shared<Table>(m_connection, name, type)));
        rs->MoveNext();
    }
    // Stored only after the loop has finished, so an error halfway through never leaves a partial
    // list behind.
    m_tables = tables;
    return m_tables;
}

} // namespace ADOX

namespace tv::ado {

namespace {
// SQLite keeps the text of each CREATE TABLE statement in sqlite_master, and the AUTOINCREMENT
// keyword is looked for in the column's part of that text. A missing table or a null text gives
// false.
bool SqliteAutoIncrement(_Connection& connection, const QString& table, const QString& column)
{
    ExecResult r = connection.Engine().RunOwnQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                                                   {_variant_t(tsql::StoredName(table, BackendKind::SQLite))}, connection.GetCommandTimeout());
    _variant_t v[1];
    if (!r.rows || !r.rows->Next(v) || v[0].vt != VT_BSTR)
        return false;
    // the column's definition: from its name (and the comment that spells it) up to the next
    // top-level comma
    const QString ddl = v[0].BstrText();
    // For "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)" and column id, the
    // capture is "INTEGER PRIMARY KEY AUTOINCREMENT". Requiring a parenthesis or comma before the
    // name keeps id from matching inside user_id, and escaping makes characters such as $ literal.
    const QRegularExpression def(QStringLiteral("[(,]\\s*[\\[\"`]?%1[\\]\"`]?(?:/\\*[^*]*\\*/)?\\s+([^,]*)")
                                     .arg(QRegularExpression::escape(tsql::StoredName(column, BackendKind::SQLite))),
                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = def.match(ddl);
    return m.hasMatch() && m.captured(1).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
}

// The left join keeps columns that have no default, whose second value is then null. Names are
// compared exactly here, hence the folding of both parameters.
bool PgAutoIncrement(_Connection& connection, const QString& table, const QString& column)
{
    // the server's own catalogue, past the bridge (which answers INFORMATION_SCHEMA in SQL
    // Server's terms and refuses PostgreSQL's functions)
    ExecResult r = connection.Engine().RunOwnQuery(QStringLiteral("SELECT CASE WHEN a.attidentity <> '' THEN 'YES' ELSE 'NO' END, pg_get_expr(d.adbin, d.adrelid) "
                                                 "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                                                 "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                                 "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                                                 "WHERE n.nspname = 'dbo' AND c.relname = ? AND a.attname = ? "
                                                 "AND a.attnum > 0 AND NOT a.attisdropped"),
                                                   {_variant_t(tsql::FoldedName(table)), _variant_t(tsql::FoldedName(column))}, connection.GetCommandTimeout());
    _variant_t v[2];
    if (!r.rows || !r.rows->Next(v))
        return false;
    const QString identity = v[0].vt == VT_BSTR ? v[0].BstrText() : QString();
    const QString deflt = v[1].vt == VT_BSTR ? v[1].BstrText() : QString();
    // Two mechanisms count: identity columns, and columns whose default draws from a sequence,
    // such as nextval('t_id_seq'::regclass).
    return identity.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 || deflt.startsWith(QLatin1String("nextval("));
}
} // namespace

bool IsAutoIncrementColumn(_Connection& connection, const QString& table, const QString& column)
{
    const QString bare = BareName(table);
    // Temporary tables are answered without a query. The test needs the bare name, because
    // "[#tmp]" begins with a bracket.
    if (bare.startsWith(u'#'))
        return false;
    return connection.Engine().Kind() == BackendKind::PostgreSQL ? PgAutoIncrement(connection, bare, column)
                                                                 : SqliteAutoIncrement(connection, bare, column);
}

QStringList PrimaryKeyColumns(_Connection& connection, const QString& table)
{
    const QString bare = BareName(table);
    // An empty list is also the answer for a temporary table, so callers can't conclude from it
    // that the table has no key.
    if (bare.startsWith(u'#'))
        return {};
    return RowWriter::PrimaryKeyNames(connection, bare);
}

} // namespace tv::ado
