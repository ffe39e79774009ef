// The T-SQL bridge (see TsqlBridge.h): a small tokenizer and one pass of rewriting rules.
#include "platform/ado/TsqlBridge.h"
#include "platform/ado/Backend.h"
#include "platform/ado/FieldTypes.h"
#include "platform/ado/PgColumnRules.h"
#include "platform/ado/TsqlCollation.h"
#include "platform/ado/TsqlStatements.h"
#include "platform/ado/TsqlTokens.h"
#include "platform/ado/TsqlTyper.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace tv::ado {

namespace {

using namespace tsql;

struct TypeSpec {
    QString name;  // lower case
    int a = -1;    // first argument (size or precision); -1 none; -2 max
    int b = -1;
};

QString SqliteType(const TypeSpec& t)
{
    const QString& n = t.name;
    auto args = [&]() {
        if (t.a == -2)  // max: no length, which SQLite reads as a number only
            return QString();
        if (t.a < 0)
            return QString();
        return t.b < 0 ? QStringLiteral("(%1)").arg(t.a) : QStringLiteral("(%1,%2)").arg(t.a).arg(t.b);
    };
    if (IsTextSqlType(n))
        return n + args() + QStringLiteral(" COLLATE TVCI");
    // A date column is declared with the word "text" after its type: that gives it SQLite's text
    // affinity. Under the numeric affinity "datetime" alone would give, '20261206' would be stored
    // as the number 20261206 and compared as one, below any date written as text, where SQL
    // Server reads it as that day at midnight. Readers of the declared type drop the word.
    if (n == u"datetime" || n == u"smalldatetime" || n == u"date")
        return n + QStringLiteral(" text COLLATE TVDATE");
    if (n == u"float" || n == u"real")
        return n;
    return n + args();
}

// A text column is bpchar without a length: its equality, keys, DISTINCT, GROUP BY and UNION
// ignore trailing blanks as SQL Server's do, and it keeps the blanks it was given. Its length
// is a check that counts the characters before the trailing blanks (PgTextLengthCheck).
QString PgType(const TypeSpec& t, const QString& column)
{
    const QString& n = t.name;
    if (n == u"char" || n == u"nchar" || n == u"varchar" || n == u"nvarchar" || n == u"sysname") {
        const int size = n == u"sysname" ? 128 : t.a;
        QString type = QStringLiteral("bpchar COLLATE dbo.tv_ci");
        if (size > 0)
            type += QStringLiteral(" CONSTRAINT %1 CHECK (char_length(%2) <= %3)").arg(PgTextLengthCheck(column), column, QString::number(size));
        return type;
    }
    if (n == u"text" || n == u"ntext")
        return QStringLiteral("text COLLATE dbo.tv_ci");
    if (n == u"int" || n == u"integer")
        return QStringLiteral("integer");
    if (n == u"tinyint" || n == u"bit")
        return QStringLiteral("smallint");
    if (n == u"float")
        return (t.a > 0 && t.a <= 24) ? QStringLiteral("real") : QStringLiteral("double precision");
    if (n == u"money")
        return QStringLiteral("numeric(19,4)");
    if (n == u"smallmoney")
        return QStringLiteral("numeric(10,4)");
    if (n == u"datetime" || n == u"smalldatetime")
        return QStringLiteral("timestamp(3)");
    if (n == u"image" || n == u"varbinary" || n == u"binary")
        return QStringLiteral("bytea");
    if (n == u"uniqueidentifier")
        return QStringLiteral("text COLLATE dbo.tv_ci");
    if (n == u"decimal" || n == u"numeric")  // bare, decimal(18, 0) as in SQL Server
        return QStringLiteral("numeric(%1,%2)").arg(t.a > 0 ? t.a : 18).arg(t.b < 0 ? 0 : t.b);
    return n;
}

// The members of LIKE's range `first`-`last` that an upper-cased text holds, by the collation's
// order (InLikeRange), as the inside of a bracket expression of code-point runs.
QString LikeRangeClass(char16_t first, char16_t last)
{
    static QMutex mutex;
    static QHash<quint32, QString> made;
    const quint32 key = (quint32(first) << 16) | last;
    const QMutexLocker lock(&mutex);
    if (const auto found = made.constFind(key); found != made.constEnd())
        return *found;
    const auto member = [first, last](char32_t c) {
        return !QChar::isSurrogate(c) && QChar::toUpper(c) == c && InLikeRange(first, last, static_cast<char16_t>(c));
    };
    const auto code = [](char32_t c) { return QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QChar(u'0')); };
    QString out;
    for (char32_t c = 0x20; c <= 0xFFFF; ++c) {
        if (!member(c))
            continue;
        char32_t end = c;
        while (end < 0xFFFF && member(end + 1))
            ++end;
        out += end == c ? code(c) : code(c) + u'-' + code(end);
        c = end;
    }
    made.insert(key, out);
    return out;
}

// SQL Server's LIKE pattern (% _ [set] [^set] [a-z]) as a PostgreSQL regular expression over
// upper-cased text: letters upper-cased as the compared text is, a range by the collation's
// order, everything else literal.
QString LikeRegex(const QString& pattern)
{
    QString re = QStringLiteral("^");
    const qsizetype n = pattern.size();
    auto literal = [&re](QChar c, bool inSet) {
        const QChar u = c.toUpper();
        if (c == u'ς')
            re += u'Σ';
        else if (u.isLetterOrNumber())
            re += u;
        else if (inSet && c != u'\\' && c != u'[' && c != u']' && c != u'^')
            re += c;  // '-' of a range stays a range
        else
            re += QStringLiteral("\\") + c;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        if (c == u'%') {
            re += QStringLiteral(".*");
        } else if (c == u'_') {
            re += u'.';
        } else if (c == u'[' && pattern.indexOf(u']', i + 1) > i + 1) {
            const qsizetype close = pattern.indexOf(u']', i + 1);
            qsizetype k = i + 1;
            re += u'[';
            if (pattern[k] == u'^') {
                re += u'^';
                ++k;
            }
            for (; k < close; ++k) {
                if (k + 2 < close && pattern[k + 1] == u'-') {
                    const QString members = LikeRangeClass(pattern[k].unicode(), pattern[k + 2].unicode());
                    re += members.isEmpty() ? QStringLiteral("\\uffff") : members;  // an empty range holds no character a text has
                    k += 2;
                    continue;
                }
                literal(pattern[k], true);
            }
            re += u']';
            i = close;
        } else {
            literal(c, false);
        }
    }
    return re + QChar(u'$');
}

// ---- catalogue views ----

enum class Catalog { None, Objects, Databases, Tables, Columns, SysColumns, SysForeignKeys };

// The number a foreign key of SQLite table `rowid` (its n-th, from 0) has in sysobjects and
// sysforeignkeys; apart from tables (their rowid) and procedures (negative).
const char* const kSqliteKeyId = "(1000000 + m.rowid * 1000 + f.id)";

// (VALUES ('a', 1), ('b', 2)) of names numbered from 1; empty when there are none.
QString NameValues(const QStringList& names)
{
    QStringList rows;
    for (int i = 0; i < names.size(); ++i)
        rows << QStringLiteral("(%1, %2)").arg(Literal(names[i]), QString::number(i + 1));
    return rows.isEmpty() ? QString() : QStringLiteral("(VALUES ") + rows.join(QStringLiteral(", ")) + QChar(u')');
}

// PostgreSQL: the spelling CREATE TABLE gave each table of dbo, by its folded name.
const char* const kPgSpellings =
    "LEFT JOIN (SELECT tbl AS k, min(tbl_spelling) AS spelling FROM dbo.tv_columns GROUP BY tbl) s "
    "ON s.k = (c.relname::text COLLATE dbo.tv_ci) ";
const char* const kPgRelations =
    "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace ";
const char* const kPgUserRelations = "WHERE n.nspname = 'dbo' AND c.relkind IN ('r', 'v', 'p') AND c.relname <> 'tv_columns'";
const char* const kSqliteUserRelations = "FROM sqlite_master m WHERE m.type IN ('table', 'view') AND substr(m.name, 1, 7) <> 'sqlite_'";
// The table-valued functions that read a table's columns and keys are always joined with CROSS
// JOIN after the table naming them: it fixes SQLite's join order. Left free, the planner may
// run the function before the table once the view is flattened into a larger query (a sort
// over several joined views), and a function called without its table's name gives no rows.
const char* const kSqliteTableColumns =
    "FROM sqlite_master m CROSS JOIN pragma_table_info(m.name) p WHERE m.type IN ('table', 'view') AND substr(m.name, 1, 7) <> 'sqlite_'";

QString SqliteCatalog(Catalog c, const BridgeContext& ctx)
{
    switch (c) {
    case Catalog::Objects: {
        QString sql = QStringLiteral("SELECT o.name COLLATE TVCI AS name, o.id AS id, o.xtype AS xtype, o.xtype AS type, 1 AS uid, o.parent_obj AS parent_obj FROM ("
                                     "SELECT tv_spelling(m.sql, m.name, 0) AS name, m.rowid AS id, CASE m.type WHEN 'view' THEN 'V' ELSE 'U' END AS xtype, 0 AS parent_obj ") +
                      QLatin1String(kSqliteUserRelations) +
                      QStringLiteral(" UNION ALL SELECT DISTINCT 'FK_' || m.name || '_' || (f.id + 1), %1, 'F', m.rowid FROM sqlite_master m "
                                     "CROSS JOIN pragma_foreign_key_list(m.name) f WHERE m.type = 'table'")
                          .arg(QLatin1String(kSqliteKeyId));
        const QString procedures = NameValues(ctx.procedures);
        if (!procedures.isEmpty())
            sql += QStringLiteral(" UNION ALL SELECT column1, -column2, 'P', 0 FROM ") + procedures;
        return sql + QStringLiteral(") o");
    }
    case Catalog::Databases: {
        const QString values = NameValues(ctx.databases);
        if (values.isEmpty())
            return QStringLiteral("SELECT NULL AS name, NULL AS dbid WHERE 0");
        return QStringLiteral("SELECT column1 COLLATE TVCI AS name, column2 AS dbid FROM ") + values;
    }
    case Catalog::Tables:
        return QStringLiteral("SELECT %1 AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, tv_spelling(m.sql, m.name, 0) COLLATE TVCI AS TABLE_NAME, "
                              "CASE m.type WHEN 'view' THEN 'VIEW' ELSE 'BASE TABLE' END AS TABLE_TYPE ")
                   .arg(Literal(ctx.database)) +
               QLatin1String(kSqliteUserRelations);
    case Catalog::Columns:
        return QStringLiteral(
                   "SELECT %1 AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, tv_spelling(m.sql, m.name, 0) COLLATE TVCI AS TABLE_NAME, "
                   "tv_spelling(m.sql, p.name, 1) COLLATE TVCI AS COLUMN_NAME, "
                   "p.cid + 1 AS ORDINAL_POSITION, CASE WHEN p.dflt_value IS NULL THEN NULL "
                   "WHEN ltrim(trim(p.dflt_value, '()'), '+-') GLOB '[0-9]*' AND NOT ltrim(trim(p.dflt_value, '()'), '+-') GLOB '*[^0-9.]*' "
                   "THEN '((' || trim(p.dflt_value, '()') || '))' ELSE '(' || p.dflt_value || ')' END AS COLUMN_DEFAULT, "
                   "CASE WHEN p.\"notnull\" <> 0 OR p.pk <> 0 THEN 'NO' ELSE 'YES' END AS IS_NULLABLE, "
                   "CASE lower(p.type) WHEN 'integer' THEN 'int' ELSE rtrim(replace(lower(trim(CASE WHEN instr(p.type, '(') > 0 "
                   "THEN substr(p.type, 1, instr(p.type, '(') - 1) ELSE p.type END)) || ' ', ' text ', ' ')) END AS DATA_TYPE, "
                   "CASE WHEN lower(p.type) GLOB '*char*' AND instr(p.type, '(') > 0 THEN CAST(substr(p.type, instr(p.type, '(') + 1) AS INTEGER) "
                   "END AS CHARACTER_MAXIMUM_LENGTH "
                   "%2")
            .arg(Literal(ctx.database), QLatin1String(kSqliteTableColumns));
    case Catalog::SysColumns:
        return QStringLiteral("SELECT m.rowid AS id, p.cid + 1 AS colid, tv_spelling(m.sql, p.name, 1) COLLATE TVCI AS name ") +
               QLatin1String(kSqliteTableColumns);
    case Catalog::SysForeignKeys:
        // a key that names no parent column refers to the parent's primary key, column by column
        return QStringLiteral("SELECT %1 AS constid, m.rowid AS fkeyid, r.rowid AS rkeyid, "
                              "(SELECT c.cid + 1 FROM pragma_table_info(m.name) c WHERE c.name = f.\"from\" COLLATE TVCI) AS fkey, "
                              "(SELECT c.cid + 1 FROM pragma_table_info(r.name) c WHERE (f.\"to\" IS NULL AND c.pk = f.seq + 1) "
                              "OR c.name = f.\"to\" COLLATE TVCI) AS rkey, f.seq + 1 AS keyno "
                              "FROM sqlite_master m CROSS JOIN pragma_foreign_key_list(m.name) f "
                              "JOIN sqlite_master r ON r.type = 'table' AND r.name = f.\"table\" COLLATE TVCI WHERE m.type = 'table'")
            .arg(QLatin1String(kSqliteKeyId));
    case Catalog::None: break;
    }
    return QString();
}

QString PgCatalog(Catalog c, const BridgeContext& ctx)
{
    switch (c) {
    case Catalog::Objects: {
        QString sql = QStringLiteral("SELECT o.name COLLATE dbo.tv_ci AS name, o.id AS id, o.xtype AS xtype, o.xtype AS type, 1 AS uid, o.parent_obj AS parent_obj "
                                     "FROM (SELECT COALESCE(s.spelling, c.relname::text COLLATE \"default\") AS name, c.oid::int AS id, "
                                     "(CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END)::text AS xtype, 0 AS parent_obj ") +
                      QLatin1String(kPgRelations) + QLatin1String(kPgSpellings) + QLatin1String(kPgUserRelations) +
                      QStringLiteral(" UNION ALL SELECT k.conname::text COLLATE \"default\", k.oid::int, 'F', k.conrelid::int FROM pg_catalog.pg_constraint k "
                                     "JOIN pg_catalog.pg_namespace n ON n.oid = k.connamespace WHERE k.contype = 'f' AND n.nspname = 'dbo'");
        const QString procedures = NameValues(ctx.procedures);
        if (!procedures.isEmpty())
            sql += QStringLiteral(" UNION ALL SELECT column1, -column2, 'P', 0 FROM ") + procedures + QStringLiteral(" v");
        return sql + QStringLiteral(") o");
    }
    case Catalog::Databases:
        return QStringLiteral("SELECT d.datname::text COLLATE dbo.tv_ci AS name, d.oid::int AS dbid FROM pg_catalog.pg_database d "
                              "WHERE NOT d.datistemplate AND d.datname <> 'postgres'");
    case Catalog::Tables:
        return QStringLiteral("SELECT current_database()::text AS table_catalog, 'dbo'::text AS table_schema, "
                              "COALESCE(s.spelling, c.relname::text COLLATE \"default\") COLLATE dbo.tv_ci AS table_name, "
                              "(CASE c.relkind WHEN 'v' THEN 'VIEW' ELSE 'BASE TABLE' END)::text AS table_type ") +
               QLatin1String(kPgRelations) + QLatin1String(kPgSpellings) + QLatin1String(kPgUserRelations);
    case Catalog::Columns:
        return QStringLiteral(
            "SELECT current_database()::text AS table_catalog, 'dbo'::text AS table_schema, "
            "COALESCE(d.tbl_spelling, c.table_name::text COLLATE \"default\") COLLATE dbo.tv_ci AS table_name, "
            "COALESCE(d.col_spelling, c.column_name::text COLLATE \"default\") COLLATE dbo.tv_ci AS column_name, "
            "c.ordinal_position::int AS ordinal_position, CASE WHEN c.column_default IS NULL THEN NULL "
            "WHEN c.column_default ~ '^\\(*''?[-+]?[0-9]+(\\.[0-9]+)?''?(::(integer|bigint|smallint|numeric|real|double precision))?\\)*$' "
            "THEN '((' || btrim(regexp_replace(c.column_default::text, '::[a-z ]+\\)*$', ''), '()''') || '))' ELSE "
            "'(' || regexp_replace(c.column_default::text, '::[a-z][a-z ]*(\\([0-9, ]*\\))?', '', 'g') || ')' END AS column_default, "
            "c.is_nullable::text AS is_nullable, COALESCE(d.sqltype, c.data_type::text) AS data_type, "
            "CASE WHEN d.size > 0 THEN d.size ELSE c.character_maximum_length::int END AS character_maximum_length "
            "FROM information_schema.columns c LEFT JOIN dbo.tv_columns d ON d.tbl = (c.table_name::text COLLATE dbo.tv_ci) "
            "AND d.col = (c.column_name::text COLLATE dbo.tv_ci) WHERE c.table_schema = 'dbo' AND c.table_name <> 'tv_columns'");
    case Catalog::SysColumns:
        return QStringLiteral("SELECT a.attrelid::int AS id, a.attnum::int AS colid, "
                              "COALESCE(d.col_spelling, a.attname::text COLLATE \"default\") COLLATE dbo.tv_ci AS name "
                              "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid ") +
               QLatin1String("JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace ") +
               QStringLiteral("LEFT JOIN dbo.tv_columns d ON d.tbl = (c.relname::text COLLATE dbo.tv_ci) AND d.col = (a.attname::text COLLATE dbo.tv_ci) "
                              "WHERE n.nspname = 'dbo' AND c.relkind IN ('r', 'v', 'p') AND c.relname <> 'tv_columns' AND a.attnum > 0 AND NOT a.attisdropped");
    case Catalog::SysForeignKeys:
        return QStringLiteral("SELECT k.oid::int AS constid, k.conrelid::int AS fkeyid, k.confrelid::int AS rkeyid, u.fkey::int AS fkey, "
                              "u.rkey::int AS rkey, u.keyno::int AS keyno FROM pg_catalog.pg_constraint k "
                              "JOIN pg_catalog.pg_namespace n ON n.oid = k.connamespace "
                              "CROSS JOIN LATERAL unnest(k.conkey, k.confkey) WITH ORDINALITY AS u(fkey, rkey, keyno) "
                              "WHERE k.contype = 'f' AND n.nspname = 'dbo'");
    case Catalog::None: break;
    }
    return QString();
}

Catalog CatalogNamed(const QString& name)
{
    if (name.compare(QLatin1String("sysobjects"), Qt::CaseInsensitive) == 0)
        return Catalog::Objects;
    if (name.compare(QLatin1String("sysdatabases"), Qt::CaseInsensitive) == 0)
        return Catalog::Databases;
    if (name.compare(QLatin1String("syscolumns"), Qt::CaseInsensitive) == 0)
        return Catalog::SysColumns;
    if (name.compare(QLatin1String("sysforeignkeys"), Qt::CaseInsensitive) == 0)
        return Catalog::SysForeignKeys;
    return Catalog::None;
}

const char* CatalogAlias(Catalog c)
{
    switch (c) {
    case Catalog::Objects: return "sysobjects";
    case Catalog::Databases: return "sysdatabases";
    case Catalog::Tables: return "tables";
    case Catalog::Columns: return "columns";
    case Catalog::SysColumns: return "syscolumns";
    case Catalog::SysForeignKeys: return "sysforeignkeys";
    case Catalog::None: break;
    }
    return "";
}

// `text` with `re` replaced by `after` where it stands outside string literals, quoted names and
// comments, which come through as they are.
QString ReplacedOutsideLiterals(const QString& text, const QRegularExpression& re, const QString& after)
{
    QString out;
    QString plain;
    for (const Token& t : Tokenize(text)) {
        if (t.kind != Tok::String && t.kind != Tok::Quoted && t.kind != Tok::Bracket && t.kind != Tok::Comment) {
            plain += t.text;
            continue;
        }
        out += plain.replace(re, after) + (t.national ? QStringLiteral("N") : QString()) + t.text;
        plain.clear();
    }
    return out + plain.replace(re, after);
}

// The tokens as the back-ends are to read them: a comment that not every back-end would read as
// one becomes a blank (a nested block comment, which SQLite ends at its first "*/"; a line comment
// with a carriage return, where PostgreSQL ends it), and a literal or quoted name right
// after a word, a number or '&' gets a blank before it (PostgreSQL reads E'...' and U&'...' as
// one token, with escapes).
std::vector<Token> Separated(std::vector<Token> t)
{
    std::vector<Token> out;
    out.reserve(t.size());
    for (Token& k : t) {
        if (k.kind == Tok::Comment && (k.text.indexOf(QLatin1String("/*"), 1) >= 0 || k.text.contains(u'\r'))) {
            k.kind = Tok::Space;
            k.text = QStringLiteral(" ");
        } else if ((k.kind == Tok::String || k.kind == Tok::Quoted) && !out.empty() &&
                   (out.back().kind == Tok::Word || out.back().kind == Tok::Number || IsP(out.back(), u'&'))) {
            out.push_back({Tok::Space, QStringLiteral(" ")});
        }
        out.push_back(std::move(k));
    }
    return out;
}

class Rewriter {
public:
    Rewriter(const QString& sql, BackendKind kind, const BridgeContext& ctx)
        : m_t(Separated(Tokenize(sql))), m_kind(kind), m_ctx(ctx)
    {
        // PostgreSQL: NULLS FIRST / LAST join the tokens here, before the typer's tree reads them
        FindOrderItems();
        m_typer.emplace(m_t, kind, ctx.columnType, ctx.tableColumns, ctx.markerTypes);
        m_typer->SetDateFormat(ctx.session.dateFormat);
        FindLikes();
        FindAssignments();
        FindCollatedItems();
        for (const tsql::StatementTree::Core& core : m_typer->Tree().Cores())
            for (const tsql::StatementTree::Item& item : core.items)
                if (item.textAlias >= 0)
                    m_textAliases.insert(item.textAlias, item);
        if (m_kind == BackendKind::SQLite)
            FindSqliteShapes();
    }

    BridgeResult Run()
    {
        BridgeResult r;
        if (m_typer->Tree().ApplyAt() >= 0) {
            r.error = QLatin1String(tsql::kApplyUnsupported);
            return r;
        }
        if (m_typer->Tree().TiesAt() >= 0) {
            r.error = QLatin1String(tsql::kTiesUnsupported);
            return r;
        }
        if (IsCreateTable())
            r.sql = RewriteCreateTable(r.declared);
        else if (!RewriteAddDefault(r.sql) && !RewriteAddColumn(r.sql, r.declared))
            r.sql = RewriteRange(0, static_cast<int>(m_t.size()));
        if (m_error.isEmpty())
            m_error = m_typer->AggregateRefusal();
        r.resultTypes = m_typer->SelectListTypes(&r.resultPlain);
        DeclareView(r);
        r.error = m_error;
        r.following.assign(m_following.begin(), m_following.end());
        r.likePatternMarkers = std::move(m_likeMarkers);
        for (const auto& [marker, past] : m_markerMoves) {
            if (r.markerOrder.empty())
                for (int k = 0, markers = MarkersBefore(static_cast<int>(m_t.size())); k < markers; ++k)
                    r.markerOrder.push_back(k);
            const auto at = std::find(r.markerOrder.begin(), r.markerOrder.end(), marker);
            if (at == r.markerOrder.end())
                continue;
            const auto from = static_cast<size_t>(at - r.markerOrder.begin());
            r.markerOrder.erase(at);
            r.markerOrder.insert(r.markerOrder.begin() + static_cast<std::ptrdiff_t>(std::min(from + static_cast<size_t>(past), r.markerOrder.size())), marker);
        }
        return r;
    }

private:
    struct LikeSpan {
        int leftEnd;     // one past the left operand
        int rightBegin;  // first token of the right operand
        int rightLast;   // last token of the right operand
        bool negated;
    };
    std::vector<Token> m_t;
    BackendKind m_kind;
    BridgeContext m_ctx;
    QHash<int, LikeSpan> m_likes;  // by the first token of the left operand
    std::vector<int> m_likeMarkers;  // PostgreSQL: markers bound as LIKE patterns
    std::vector<std::pair<int, int>> m_markerMoves;  // TOP (?): the marker, moved past this many
    QHash<int, int> m_orderItems;  // SQLite: ORDER BY expressions to collate, first token → last
    QHash<int, int> m_collated;    // texts put under the collation (TsqlCollation.h), first token → last
    struct SqliteIdentity {
        QString column;
        int seed;
        int step;
        bool rowid;  // the rowid key, numbered by AUTOINCREMENT
    };
    std::vector<SqliteIdentity> m_sqliteIdentities;  // CREATE TABLE: identities that are not the key
    QString m_error;                                 // what SQL Server refuses in the statement
    QStringList m_following;                         // statements of the layer's own after it
    std::vector<bool> m_assignment;  // '=' tokens that assign in a SET list
    QHash<int, tsql::StatementTree::Item> m_textAliases;  // select items whose alias is a text literal, by its token
    QSet<int> m_branchOpens;         // SQLite: the '(' of parenthesised branches of a query
    QSet<int> m_redundant;           // SQLite: the '(' and ')' of groups left out: ((x)) is (x)
    QHash<int, const tsql::StatementTree::Source*> m_namedDerived;  // SQLite: derived tables with a column list, by '('
    std::optional<tsql::ExpressionTyper> m_typer;  // over m_t once its tokens are final

    // A column alias written as a text literal, at token i: as the back-end's name ('x' = e
    // becomes e AS x; PostgreSQL reads no literal there). False when none stands at token i.
    bool TextAlias(int i, int end, QString& out, int& last)
    {
        const auto alias = m_textAliases.constFind(i);
        if (alias == m_textAliases.constEnd())
            return false;
        const tsql::StatementTree::Item item = alias.value();
        const QString name = NameFor(item.alias, m_kind);
        if (i > item.last) {  // e [AS] 'x'
            const int before = Prev(m_t, i);
            out = (before >= 0 && Is(m_t[before], "AS") ? QString() : QStringLiteral("AS ")) + name;
            last = i;
            return true;
        }
        if (item.last >= end)
            return false;
        m_textAliases.remove(i);
        out = RewriteRange(item.first, item.last + 1).trimmed() + QStringLiteral(" AS ") + name;
        last = item.last;
        return true;
    }

    // SQLite reads neither a branch of a query in parentheses nor a derived table's column list
    // (T (A, B)): a branch is written as a derived table, SELECT * FROM (branch), and a derived
    // table with a column list as (WITH tv_derived (A, B) AS (query) SELECT * FROM tv_derived) T.
    void FindSqliteShapes()
    {
        FindRedundantGroups();
        for (const auto& [open, close] : m_typer->Tree().Branches())
            m_branchOpens.insert(open);
        for (const tsql::StatementTree::Source* s : m_typer->Tree().DerivedTables())
            if (!s->columns.isEmpty() && !s->alias.isEmpty())
                m_namedDerived.insert(s->open, s);
    }

    // SQLite's parser reads fewer parentheses nested than SQL Server's: a group that is all
    // that the group around it holds, ((x)), is left out (its two tokens, in m_redundant). A
    // group that holds a list (a, b), a branch of a query or a derived table's query stays.
    void FindRedundantGroups()
    {
        struct Open {
            int at;
            bool list;
        };
        std::vector<Open> opens;
        std::vector<std::pair<int, int>> groups;  // '(' and ')' of each group without a list
        for (int k = 0; k < static_cast<int>(m_t.size()); ++k) {
            if (IsP(m_t[k], u'(')) {
                opens.push_back({k, false});
            } else if (IsP(m_t[k], u',') && !opens.empty()) {
                opens.back().list = true;
            } else if (IsP(m_t[k], u')') && !opens.empty()) {
                if (!opens.back().list)
                    groups.emplace_back(opens.back().at, k);
                opens.pop_back();
            }
        }
        QSet<int> kept;  // the '(' the tree reads as a query's own
        for (const auto& [open, close] : m_typer->Tree().Branches())
            kept.insert(open);
        for (const tsql::StatementTree::Source* s : m_typer->Tree().DerivedTables())
            kept.insert(s->open);
        for (const auto& [open, close] : groups) {
            const int outerOpen = Prev(m_t, open);
            const int outerClose = Next(m_t, close);
            if (outerOpen >= 0 && IsP(m_t[outerOpen], u'(') && outerClose >= 0 && IsP(m_t[outerClose], u')') && !kept.contains(open)) {
                m_redundant.insert(open);
                m_redundant.insert(close);
            }
        }
    }

    // The shape at token i that SQLite reads otherwise (FindSqliteShapes): its text in `out`
    // and its last token; false when none starts there.
    bool SqliteShape(int i, int end, QString& out, int& last)
    {
        if (m_redundant.contains(i)) {
            out.clear();
            last = i;
            return true;
        }
        if (m_branchOpens.remove(i)) {
            out = QStringLiteral("SELECT * FROM (");
            last = i;
            return true;
        }
        const auto derived = m_namedDerived.constFind(i);
        if (derived == m_namedDerived.constEnd())
            return false;
        const tsql::StatementTree::Source& s = *derived.value();
        const int close = Closing(m_t, i, end);
        if (close >= end || s.last >= end)
            return false;
        m_namedDerived.remove(i);
        QStringList columns;
        for (const QString& c : s.columns)
            columns << NameFor(c, m_kind);
        out = QStringLiteral("(WITH tv_derived (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") AS (") + RewriteRange(i + 1, close) +
              QStringLiteral(") SELECT * FROM tv_derived) AS ") + NameFor(s.alias, m_kind);
        last = s.last;
        return true;
    }

    // Marks the '=' of every SET list (UPDATE ... SET a = ?, b = ? up to WHERE or FROM).
    void FindAssignments()
    {
        m_assignment.assign(m_t.size(), false);
        for (int k = 0; k < static_cast<int>(m_t.size()); ++k) {
            if (!Is(m_t[k], "SET"))
                continue;
            int depth = 0;
            for (int j = k + 1; j < static_cast<int>(m_t.size()); ++j) {
                if (IsP(m_t[j], u'('))
                    ++depth;
                else if (IsP(m_t[j], u')') && --depth < 0)
                    break;
                else if (depth == 0 && (Is(m_t[j], "WHERE") || Is(m_t[j], "FROM") || IsP(m_t[j], u';')))
                    break;
                else if (depth == 0 && IsP(m_t[j], u'='))
                    m_assignment[static_cast<size_t>(j)] = true;
            }
        }
    }

    // Whether `condition` after the operand ending at token j is the '=' of a SET list.
    bool Assigns(const QString& condition, int j) const
    {
        const int op = Next(m_t, j);
        return condition == u"=" && op >= 0 && op < static_cast<int>(m_assignment.size()) && m_assignment[static_cast<size_t>(op)];
    }

    // A comparison operator at token j ("=", "<>", "!=", "<", ">", "<=", ">="): its text and last
    // token; empty when there is none.
    QString ComparisonAt(int j, int& last) const
    {
        if (j < 0 || m_t[j].kind != Tok::Punct)
            return QString();
        const QChar c = m_t[j].text[0];
        if (c != u'=' && c != u'<' && c != u'>' && c != u'!')
            return QString();
        last = j;
        const bool hasSecond = j + 1 < static_cast<int>(m_t.size()) && m_t[j + 1].kind == Tok::Punct;
        const QChar d = hasSecond ? m_t[j + 1].text[0] : QChar();
        if ((c == u'<' && (d == u'>' || d == u'=')) || (c == u'>' && d == u'=') || (c == u'!' && d == u'=')) {
            last = j + 1;
            return QString(c) + d;
        }
        return c == u'!' ? QString() : QString(c);
    }

    // Whether token i can begin an operand of a condition: the statement's or a group's start,
    // or after a keyword, '(' or ','.
    bool BeginsOperand(int i) const
    {
        const int before = Prev(m_t, i);
        return before < 0 || IsKeyword(m_t[before]) || IsAnyOf(m_t[before], {"BY", "WHERE", "HAVING"}) || IsP(m_t[before], u'(') ||
               IsP(m_t[before], u',');
    }

    // The END of the CASE at token i (before `end`); -1 when it has none.
    int CaseEnd(int i, int end) const
    {
        for (int j = i, depth = 0; j >= 0 && j < end; j = Next(m_t, j)) {
            if (Is(m_t[j], "CASE"))
                ++depth;
            else if (Is(m_t[j], "END") && --depth == 0)
                return j;
        }
        return -1;
    }

    // Whether [first, last] is a column named by itself (with its table or alias).
    bool IsPlainColumn(int first, int last) const
    {
        for (int j = first; j >= 0 && j <= last; j = Next(m_t, j))
            if (!(IsP(m_t[j], u'.') || (IsNameToken(m_t[j]) && !IsKeyword(m_t[j]) && !Is(m_t[j], "NULL"))) || (j == last && IsP(m_t[j], u'.')))
                return false;
        return first >= 0 && first <= last && !(Next(m_t, first) >= 0 && Next(m_t, first) <= last && IsP(m_t[Next(m_t, first)], u'('));
    }

    // Whether the expression [first, last] is a text that the collation is put on: a computed
    // text (not a plain column, which has its own); on SQLite also an expression whose type is
    // not known, as it would otherwise compare byte by byte (a number compares as one still).
    bool NeedsCollation(int first, int last)
    {
        if (first < 0 || last < first || IsPlainColumn(first, last))
            return false;
        const SqlType type = m_typer->TypeOf(first, last);
        if (type.kind == SqlType::Text)
            return true;
        return m_kind == BackendKind::SQLite && !type.IsKnown() && m_t[first].kind != Tok::Number && !IsP(m_t[first], u'?');
    }

    // The expression [first, last] as the back-end writes it, under the collation when it needs it.
    QString Collated(int first, int last)
    {
        const QString written = RewriteRange(first, last + 1).trimmed();
        if (!NeedsCollation(first, last) || written.endsWith(QLatin1String("COLLATE TVDATE)")))  // a date keeps its own
            return written;
        return UnderCollation(written, m_kind);
    }

    // The number of significant tokens of [first, last].
    int Span(int first, int last) const
    {
        int n = 0;
        for (int j = first; j >= 0 && j <= last; j = Next(m_t, j))
            ++n;
        return n;
    }

    // Where the collation decides beside the comparisons (GROUP BY, DISTINCT, UNION, MIN, MAX,
    // ORDER BY), the texts to put under it. PostgreSQL refuses a select item that a GROUP BY
    // names otherwise than it is grouped, and an ORDER BY of a SELECT DISTINCT that is not in
    // its list: the same expression is put under the collation wherever the query writes it.
    void FindCollatedItems()
    {
        const std::vector<CollatedItem> items = CollatedItems(m_t);
        const bool pg = m_kind == BackendKind::PostgreSQL;
        for (const CollatedItem& item : items) {
            int first = item.first;
            int last = item.last;
            if (item.kind == CollatedItem::Order) {
                if (!pg && !(first == last && m_t[first].kind == Tok::Number))
                    continue;  // SQLite: FindOrderItems has them
                // an alias or a position names a select item: that item is sorted
                const std::vector<SelectItem> list = first == last ? SelectListItems(m_t, item.select) : std::vector<SelectItem>();
                for (size_t k = 0; k < list.size(); ++k) {
                    const bool position = m_t[first].kind == Tok::Number && m_t[first].text.toInt() == static_cast<int>(k) + 1;
                    const bool alias = list[k].alias >= 0 && IsNameToken(m_t[first]) && AliasOf(m_t[list[k].alias]).compare(NameOf(m_t[first]), Qt::CaseInsensitive) == 0;
                    if (position || alias) {
                        first = list[k].first;
                        last = list[k].last;
                        break;
                    }
                }
            }
            if (m_collated.contains(first) || !NeedsCollation(first, last))
                continue;
            m_collated.insert(first, last);
            if (!pg || item.select < 0)
                continue;
            // the same expression elsewhere in its query
            const int span = Span(first, last);
            const int queryEnd = ScopeEnd(item.select, static_cast<int>(m_t.size()));
            for (int j = Next(m_t, item.select); j >= 0 && j < queryEnd; j = Next(m_t, j)) {
                int jLast = j;
                for (int k = 1; k < span && jLast >= 0; ++k)
                    jLast = Next(m_t, jLast);
                if (jLast >= 0 && j != first && !m_collated.contains(j) && SameExpression(m_t, j, jLast, first, last))
                    m_collated.insert(j, jLast);
            }
        }
    }

    // The operand of a condition that starts at token i: a name chain, a call, a parenthesised
    // group, a literal or '?', joined by '+' or '||' to more of them. Its last token (-1 when
    // token i starts none), whether it is a single name chain, and whether it is text (a text
    // column, a literal, ISNULL/COALESCE of one, a text join) as far as the bridge can tell.
    int ConditionOperand(int i, int end, bool& plain, bool& text) const
    {
        plain = true;
        text = false;
        int last = -1;
        for (int j = i;;) {
            if (j < 0 || j >= end)
                return -1;
            int primaryLast;
            if (m_t[j].kind == Tok::String || IsP(m_t[j], u'?') || m_t[j].kind == Tok::Number) {
                primaryLast = j;
                text = text || m_t[j].kind == Tok::String;
                if (j != i)
                    plain = false;
            } else if (Is(m_t[j], "CASE")) {
                primaryLast = CaseEnd(j, end);
                if (primaryLast < 0)
                    return -1;
                plain = false;
            } else if (IsP(m_t[j], u'(') || (IsNameToken(m_t[j]) && !IsKeyword(m_t[j]))) {
                primaryLast = OperandLast(j);
                if (primaryLast >= end)
                    return -1;
                const bool call = IsP(m_t[primaryLast], u')');
                if (call || j != i)
                    plain = false;
                if (!call)
                    text = text || (m_ctx.columnKind && m_ctx.columnKind(NameOf(m_t[primaryLast])) == 1);
                else if (Is(m_t[j], "ISNULL") || Is(m_t[j], "COALESCE")) {
                    bool innerPlain = false;
                    bool innerText = false;
                    const int open = Next(m_t, j);
                    const int first = open >= 0 ? Next(m_t, open) : -1;
                    text = text || (first >= 0 && ConditionOperand(first, primaryLast, innerPlain, innerText) >= 0 && innerText);
                }
            } else {
                return -1;
            }
            last = primaryLast;
            const int op = Next(m_t, last);
            if (op < 0 || op >= end)
                return last;
            int next = -1;
            if (IsP(m_t[op], u'+'))
                next = Next(m_t, op);
            else if (IsP(m_t[op], u'|') && op + 1 < end && IsP(m_t[op + 1], u'|'))
                next = Next(m_t, op + 1);
            if (next < 0)
                return last;
            plain = false;
            j = next;
        }
    }

    // The condition that follows an operand ending at token j: a comparison operator (its text
    // and last token), "[NOT] IN", "[NOT] BETWEEN" or "[NOT] LIKE" (the word, upper-cased, and
    // its last token); empty when none follows.
    QString ConditionAfter(int j, int end, int& last) const
    {
        const int op = Next(m_t, j);
        if (op < 0 || op >= end)
            return QString();
        const QString comparison = ComparisonAt(op, last);
        if (!comparison.isEmpty())
            return comparison;
        int word = op;
        if (Is(m_t[op], "NOT"))
            word = Next(m_t, op);
        if (word < 0 || word >= end || !IsAnyOf(m_t[word], {"IN", "BETWEEN", "LIKE"}))
            return QString();
        last = word;
        return (word == op ? QString() : QStringLiteral("NOT ")) + m_t[word].text.toUpper();
    }

    // The comparison (not LIKE) whose left operand starts at token i: its condition as
    // ConditionAfter gives it, with the operand's last token and what ConditionOperand tells of
    // it; empty when token i starts none.
    QString ComparisonFrom(int i, int end, bool& plain, bool& text, int& operandLast, int& conditionLast) const
    {
        if (!BeginsOperand(i))
            return QString();
        operandLast = ConditionOperand(i, end, plain, text);
        if (operandLast < 0)
            return QString();
        const QString condition = ConditionAfter(operandLast, end, conditionLast);
        return condition.endsWith(QLatin1String("LIKE")) ? QString() : condition;
    }

    // A text compared with a value of higher precedence (a number or a date: SqlTypes.h,
    // invariant 1) is converted to that value's type, as SQL Server converts it: `a op b`,
    // `a [NOT] BETWEEN b AND c`, `a [NOT] IN (b, ...)` and a text `a [NOT] IN (subquery)`, for the
    // operand at token i. The type compared at is the left operand's when it is no text, else
    // the one of highest precedence over the others; each text operand is written converted to
    // it (AsType), the rest as written. False when no text meets such a value there, or the
    // type of an operand is not known.
    bool ConvertedComparison(int i, int end, QString& out, int& last)
    {
        if (!BeginsOperand(i))
            return false;
        const int operandLast = OperandLastAt(i, end);
        int conditionLast = -1;
        const QString condition = operandLast < 0 ? QString() : ConditionAfter(operandLast, end, conditionLast);
        if (condition.endsWith(QLatin1String("LIKE")))
            return false;
        const int right = condition.isEmpty() ? -1 : Next(m_t, conditionLast);
        // '=' of a SET list assigns: the value is converted where it is stored
        if (right < 0 || right >= end || Assigns(condition, operandLast))
            return false;
        const bool range = condition.endsWith(QLatin1String("BETWEEN"));
        const bool list = condition.endsWith(QLatin1String("IN"));
        // the operands on the right, [first, last] each; a subquery of IN as one
        std::vector<std::pair<int, int>> operands;
        bool subquery = false;
        if (list) {
            const int first = Next(m_t, right);
            if (!IsP(m_t[right], u'(') || first < 0)
                return false;
            const int close = Closing(m_t, right, end);
            if (close >= end || first >= close)
                return false;
            subquery = Is(m_t[first], "SELECT");
            if (subquery)
                operands.emplace_back(right, close);
            for (int from = first, j = first; !subquery && j >= 0 && j <= close; j = Next(m_t, j)) {
                if (IsP(m_t[j], u'('))
                    j = Closing(m_t, j, close);
                else if (j == close || IsP(m_t[j], u',')) {
                    if (from >= j)
                        return false;
                    operands.emplace_back(from, Prev(m_t, j));
                    from = Next(m_t, j);
                }
            }
            last = close;
        } else {
            int rightLast = OperandLastAt(right, end);
            if (rightLast < 0)
                return false;
            operands.emplace_back(right, rightLast);
            if (range) {
                const int word = Next(m_t, rightLast);
                const int high = word >= 0 && word < end && Is(m_t[word], "AND") ? Next(m_t, word) : -1;
                rightLast = high >= 0 && high < end ? OperandLastAt(high, end) : -1;
                if (rightLast < 0)
                    return false;
                operands.emplace_back(high, rightLast);
            }
            last = rightLast;
        }
        const SqlType at = ComparedAt(i, operandLast, operands);
        if (!at.IsKnown())
            return false;
        // a subquery's texts compared with a number are converted where its query writes them
        if (subquery && m_typer->TypeOf(i, operandLast).kind != SqlType::Text) {
            const int e = m_typer->Tree().ExpressionOpenedAt(right);
            if (e < 0 || X(e).kind != tsql::StatementTree::Expr::Subquery || X(e).query < 0 || !at.IsNumber())
                return false;
            m_typer->ConvertQueryItems(X(e).query, at);
        }
        QStringList written;
        for (const auto& [first, operandEnd] : operands)
            written << (subquery ? RewriteRange(first, operandEnd + 1).trimmed() : AsType(first, operandEnd, at));
        out = AsType(i, operandLast, at) + u' ' + condition + u' ';
        if (list && !subquery)
            out += QChar(u'(') + written.join(QStringLiteral(", ")) + QChar(u')');
        else
            out += written.join(QStringLiteral(" AND "));
        return true;
    }

    // The type that the operand [first, last] and the operands it is compared with are compared
    // at, where a text meets a number or a date: the operand's own type when it is no text, else
    // the one of highest precedence over the others. Unknown where no text meets such a value
    // or the type of an operand is not known: they compare as they stand.
    SqlType ComparedAt(int first, int last, const std::vector<std::pair<int, int>>& others)
    {
        const SqlType left = m_typer->TypeOf(first, last);
        if (!left.IsKnown() || left.kind == SqlType::Null || others.empty())
            return SqlType();
        bool texts = left.kind == SqlType::Text;
        SqlType at = texts ? SqlType() : left;
        for (const auto& [otherFirst, otherLast] : others) {
            const SqlType type = m_typer->TypeOf(otherFirst, otherLast);
            if (!type.IsKnown())
                return SqlType();
            if (type.kind == SqlType::Text)
                texts = true;
            else if (left.kind == SqlType::Text && type.kind != SqlType::Null)
                at = at.IsKnown() ? UnionType(at, type) : type;
        }
        return texts && (at.IsNumber() || at.kind == SqlType::Date) ? at : SqlType();
    }

    // CASE a WHEN b THEN ... (a simple CASE) at token i: a and each WHEN value compare as '='
    // compares them, a text beside numbers or dates converted to their type as in
    // ConvertedComparison. False for a searched CASE, or where no text meets such a value.
    bool ConvertedSimpleCase(int i, int end, QString& out, int& last)
    {
        const int input = Next(m_t, i);
        const int caseEnd = CaseEnd(i, end);
        if (input < 0 || caseEnd < 0 || Is(m_t[input], "WHEN"))
            return false;
        const int inputLast = OperandLastAt(input, caseEnd);
        if (inputLast < 0)
            return false;
        // the WHEN values of this CASE, at its own level
        std::vector<std::pair<int, int>> values;
        for (int j = Next(m_t, inputLast); j >= 0 && j < caseEnd; j = Next(m_t, j)) {
            if (IsP(m_t[j], u'(')) {
                j = Closing(m_t, j, caseEnd);
            } else if (Is(m_t[j], "CASE")) {
                j = CaseEnd(j, caseEnd);
                if (j < 0)
                    return false;
            } else if (Is(m_t[j], "WHEN")) {
                const int first = Next(m_t, j);
                const int valueLast = first >= 0 && first < caseEnd ? OperandLastAt(first, caseEnd) : -1;
                const int then = valueLast >= 0 ? Next(m_t, valueLast) : -1;
                if (then < 0 || !Is(m_t[then], "THEN"))
                    return false;
                values.emplace_back(first, valueLast);
                j = then;
            }
        }
        const SqlType at = ComparedAt(input, inputLast, values);
        if (!at.IsKnown())
            return false;
        out = m_t[i].text + u' ' + AsType(input, inputLast, at);
        int from = inputLast + 1;
        for (const auto& [first, valueLast] : values) {
            out += RewriteRange(from, first) + AsType(first, valueLast, at);
            from = valueLast + 1;
        }
        out += RewriteRange(from, caseEnd + 1);
        last = caseEnd;
        return true;
    }

    // The last token of the operand of a comparison that starts at token i: the expression of
    // the statement's tree there (arithmetic whole: a * b), else as ConditionOperand reads it;
    // -1 when none starts there.
    int OperandLastAt(int i, int end) const
    {
        const int e = m_typer->Tree().ExpressionWithin(i, end);
        if (e >= 0)
            return X(e).last;
        bool plain = false;
        bool text = false;
        return ConditionOperand(i, end, plain, text);
    }

    // NULLIF(a, b) whose '(' is token `open`, where a text meets a number: they are compared as
    // SQL Server compares them, the text converted to the number's type, and the value is a's.
    // A text a is written once more for the comparison: not when it holds a '?' marker. False
    // for any other NULLIF.
    bool ConvertedNullIf(int open, int end, QString& out, int& last)
    {
        const int e = m_typer->Tree().ExpressionOpenedAt(open);
        if (e < 0 || X(e).kind != tsql::StatementTree::Expr::Call || X(e).first != Prev(m_t, open))
            return false;
        const auto args = m_typer->Tree().ArgumentsOf(e);
        if (args.size() != 2 || X(e).last >= end)
            return false;
        const SqlType a = m_typer->TypeOf(args[0].first, args[0].last);
        const SqlType b = m_typer->TypeOf(args[1].first, args[1].last);
        const bool textFirst = a.kind == SqlType::Text && b.IsNumber();
        if (!textFirst && !(a.IsNumber() && b.kind == SqlType::Text))
            return false;
        for (int j = args[0].first; textFirst && j <= args[0].last; ++j)
            if (IsP(m_t[j], u'?'))
                return false;
        const QString value = RewriteRange(args[0].first, args[0].last + 1).trimmed();
        const QString other = RewriteRange(args[1].first, args[1].last + 1).trimmed();
        out = textFirst ? QStringLiteral("(CASE WHEN %1 = %2 THEN NULL ELSE %3 END)").arg(m_typer->Converted(value, a, b), other, value)
                        : QStringLiteral("NULLIF(%1, %2)").arg(value, m_typer->Converted(other, b, a));
        last = X(e).last;
        return true;
    }

    const tsql::StatementTree::Expression& X(int e) const { return m_typer->Tree().ExpressionAt(e); }

    // The operand [first, last] as a value of type `type` (a number or a date) when it is a
    // text, as it is written otherwise.
    QString AsType(int first, int last, const SqlType& type)
    {
        if (type.kind == SqlType::Date)
            return AsDate(first, last, type);
        const QString written = RewriteRange(first, last + 1).trimmed();
        const SqlType from = m_typer->TypeOf(first, last);
        if (from.kind == SqlType::Text)
            return m_typer->Converted(written, from, type);
        // SQLite takes a bound decimal or money as its text: read as the number it is, beside
        // a converted text, which has no column's affinity to read it so
        if (m_kind == BackendKind::SQLite && first == last && IsP(m_t[first], u'?') && from.IsNumber())
            return m_typer->Converted(written, from, from);
        return written;
    }

    // The operand [first, last] as a value of the date type `type` (date, smalldatetime or
    // datetime) when it is a text, as it is written otherwise.
    QString AsDate(int first, int last, const SqlType& type)
    {
        const QString written = RewriteRange(first, last + 1).trimmed();
        if (m_typer->TypeOf(first, last).kind != SqlType::Text)
            return written;
        TsqlArgument a;
        a.literal = first == last && m_t[first].kind == Tok::String;
        a.national = a.literal && m_t[first].national;
        a.text = a.literal ? LiteralText(m_t[first]) : QString();
        a.sql = written;
        QString error;
        const QString form = TsqlCastForm(a, type.name == u"date" ? QStringLiteral("date") : QStringLiteral("datetime"), m_kind, m_ctx.session, error);
        if (m_error.isEmpty())
            m_error = error;
        return form;
    }

    // Text comparisons as SQL Server makes them, for the operand that starts at token i:
    //  - SQLite: an operand that is an expression (ISNULL(col, ''), a join of texts) has no
    //    collation of its own and would compare byte by byte; it is given TVCI.
    //  - PostgreSQL: a text operand compared with a literal or '?', or with a list of them in
    //    [NOT] IN, is right-trimmed on both sides (the collation already ignores case); '=' of
    //    a SET list assigns and stays.
    // False when nothing is rewritten at token i.
    bool CollatedComparison(int i, int end, QString& out, int& last)
    {
        bool plain = false;
        bool text = false;
        int operandLast = -1;
        int conditionLast = -1;
        const QString condition = ComparisonFrom(i, end, plain, text, operandLast, conditionLast);
        if (condition.isEmpty())
            return false;
        if (m_kind == BackendKind::SQLite) {
            // a literal and a bound value take the collation too: two of them compare under it
            if (!NeedsCollation(i, operandLast))
                return false;
            out = Collated(i, operandLast);
            last = operandLast;
            return true;
        }
        text = text || m_typer->TypeOf(i, operandLast).kind == SqlType::Text;
        if (!text || Assigns(condition, operandLast))
            return false;
        // written only where the comparison is: writing marks the operands done
        const auto left = [&]() { return QStringLiteral("rtrim(") + Collated(i, operandLast) + QStringLiteral(") "); };
        // a literal or a bound value takes the left operand's collation; a computed text (a
        // call, a CASE, a join) is put under the database's, since a collation written inside
        // it (UPPER's) would decide otherwise
        const auto right = [&](int first, int rightLast) {
            const bool bare = first == rightLast && (m_t[first].kind == Tok::String || IsP(m_t[first], u'?'));
            return QStringLiteral("rtrim(") + (bare ? RewriteRange(first, rightLast + 1).trimmed() : Collated(first, rightLast)) + QChar(u')');
        };
        // the left operand alone under its collation, where the right side is of another kind:
        // the comparison then takes the left operand's
        const auto leftAlone = [&]() {
            if (!NeedsCollation(i, operandLast))
                return false;
            out = Collated(i, operandLast);
            last = operandLast;
            return true;
        };
        if (condition.endsWith(QLatin1String("BETWEEN"))) {
            // both bounds compare as '=' compares
            bool boundPlain = false;
            bool boundText = false;
            const int low = Next(m_t, conditionLast);
            const int lowLast = low >= 0 && low < end ? ConditionOperand(low, end, boundPlain, boundText) : -1;
            const int word = lowLast >= 0 ? Next(m_t, lowLast) : -1;
            const int high = word >= 0 && word < end && Is(m_t[word], "AND") ? Next(m_t, word) : -1;
            const int highLast = high >= 0 && high < end ? ConditionOperand(high, end, boundPlain, boundText) : -1;
            if (highLast >= 0) {
                out = left() + condition + u' ' + right(low, lowLast) + QStringLiteral(" AND ") + right(high, highLast);
                last = highLast;
                return true;
            }
            return leftAlone();  // bounds of another kind
        }
        const int first = Next(m_t, conditionLast);
        if (first < 0 || first >= end)
            return false;
        if (!condition.endsWith(QLatin1String("IN"))) {
            // a literal, a marker, or another text operand (a column of a join, ISNULL(...))
            bool rightPlain = false;
            bool rightText = false;
            const int rightLast = ConditionOperand(first, end, rightPlain, rightText);
            if (rightLast < 0 || !(rightText || (first == rightLast && IsP(m_t[first], u'?')) || m_typer->TypeOf(first, rightLast).kind == SqlType::Text))
                return false;
            out = left() + condition + u' ' + right(first, rightLast);
            last = rightLast;
            return true;
        }
        // IN (a, b, ...) of literals and markers only
        if (!IsP(m_t[first], u'('))
            return false;
        const int close = Closing(m_t, first, end);
        if (close >= end)
            return false;
        QStringList items;
        for (int j = Next(m_t, first); j >= 0 && j < close; j = Next(m_t, j)) {
            if (!(m_t[j].kind == Tok::String || IsP(m_t[j], u'?')))
                return leftAlone();
            items << QStringLiteral("rtrim(") + m_t[j].text + QChar(u')');
            j = Next(m_t, j);
            if (j == close)
                break;
            if (j < 0 || !IsP(m_t[j], u','))
                return leftAlone();
        }
        if (items.isEmpty())
            return leftAlone();
        out = left() + condition + QStringLiteral(" (") + items.join(QStringLiteral(", ")) + QChar(u')');
        last = close;
        return true;
    }

    // Start of the operand that ends at token j (a name chain, a call, a parenthesised group or
    // a CASE expression).
    int OperandStart(int j) const
    {
        if (Is(m_t[j], "END")) {
            for (int k = j, depth = 0; k >= 0; k = Prev(m_t, k)) {
                if (Is(m_t[k], "END"))
                    ++depth;
                else if (Is(m_t[k], "CASE") && --depth == 0)
                    return k;
            }
            return j;
        }
        if (IsP(m_t[j], u')')) {
            int depth = 0;
            for (int k = j; k >= 0; --k) {
                if (IsP(m_t[k], u')'))
                    ++depth;
                else if (IsP(m_t[k], u'(') && --depth == 0) {
                    const int f = Prev(m_t, k);
                    return (f >= 0 && m_t[f].kind == Tok::Word && !IsKeyword(m_t[f])) ? f : k;
                }
            }
            return j;
        }
        int start = j;
        for (;;) {
            const int dot = Prev(m_t, start);
            if (dot < 0 || !IsP(m_t[dot], u'.'))
                break;
            const int name = Prev(m_t, dot);
            if (name < 0 || !IsNameToken(m_t[name]))
                break;
            start = name;
        }
        return start;
    }

    // Last token of the operand that starts at token j.
    int OperandLast(int j) const
    {
        const int end = static_cast<int>(m_t.size());
        if (IsP(m_t[j], u'('))
            return Closing(m_t, j, end);
        if (IsNameToken(m_t[j])) {
            int last = j;
            for (;;) {
                const int nx = Next(m_t, last);
                if (nx >= 0 && IsP(m_t[nx], u'(') && m_t[last].kind == Tok::Word)
                    return Closing(m_t, nx, end);
                if (nx < 0 || !IsP(m_t[nx], u'.'))
                    return last;
                const int name = Next(m_t, nx);
                if (name < 0 || !IsNameToken(m_t[name]))
                    return last;
                last = name;
            }
        }
        return j;
    }

    // The aliases that the select list owning the ORDER BY at token `order` gives to
    // expressions ("ISNULL(a, '') AS k", "a + b [k]"); not those of plain columns, which keep
    // their own collation.
    QStringList ExpressionAliases(int order) const
    {
        int depth = 0;
        int select = -1;
        for (int j = order - 1; j >= 0 && select < 0; --j) {
            if (IsP(m_t[j], u')'))
                ++depth;
            else if (IsP(m_t[j], u'(') && --depth < 0)
                break;
            else if (depth == 0 && Is(m_t[j], "SELECT"))
                select = j;
        }
        QStringList aliases;
        if (select < 0)
            return aliases;
        for (const SelectItem& item : SelectListEntries(m_t, select))
            if (!item.star && item.alias >= 0 && !IsPlainColumn(item.first, item.last))
                aliases << AliasOf(m_t[item.alias]);
        return aliases;
    }

    // SQLite: the ORDER BY items that are expressions (not a column or a position) or the
    // aliases of expressions, which would otherwise sort byte by byte. PostgreSQL: NULL sorts
    // first in ascending order and last in descending order as on SQL Server, where PostgreSQL
    // does the opposite; the clause is put into the tokens after each item.
    void FindOrderItems()
    {
        std::vector<std::pair<int, bool>> nullsAfter;  // PostgreSQL: token, descending
        const int n = static_cast<int>(m_t.size());
        for (int k = 0; k < n; ++k) {
            if (!Is(m_t[k], "ORDER"))
                continue;
            const int by = Next(m_t, k);
            if (by < 0 || !Is(m_t[by], "BY"))
                continue;
            const bool sqlite = m_kind == BackendKind::SQLite;
            for (const OrderItem& item : OrderByItems(m_t, Next(m_t, by))) {
                if (m_kind == BackendKind::PostgreSQL && item.collate < 0)
                    nullsAfter.emplace_back(item.direction >= 0 ? item.direction : item.last, item.direction >= 0 && Is(m_t[item.direction], "DESC"));
                bool plain = false;
                bool text = false;
                if (sqlite && m_t[item.first].kind != Tok::Number && ConditionOperand(item.first, item.last + 1, plain, text) == item.last && !plain)
                    m_orderItems.insert(item.first, item.last);
                else if (sqlite && item.last == item.first && IsNameToken(m_t[item.first]) &&
                         ExpressionAliases(k).contains(NameOf(m_t[item.first]), Qt::CaseInsensitive))
                    m_orderItems.insert(item.first, item.last);
            }
        }
        std::sort(nullsAfter.begin(), nullsAfter.end());
        for (auto it = nullsAfter.rbegin(); it != nullsAfter.rend(); ++it)
            m_t.insert(m_t.begin() + it->first + 1, Token{Tok::Space, it->second ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST")});
    }

    void FindLikes()
    {
        for (int k = 0; k < static_cast<int>(m_t.size()); ++k) {
            if (!Is(m_t[k], "LIKE"))
                continue;
            int j = Prev(m_t, k);
            bool negated = false;
            if (j >= 0 && Is(m_t[j], "NOT")) {
                negated = true;
                j = Prev(m_t, j);
            }
            const int r = Next(m_t, k);
            if (j < 0 || r < 0)
                continue;
            // the left operand is the whole sum or join before LIKE (its operators bind tighter)
            int l = OperandStart(j);
            for (int op = Prev(m_t, l); op > 0 && IsArithmeticToken(m_t[op]) && Prev(m_t, op) >= 0; op = Prev(m_t, l))
                l = OperandStart(Prev(m_t, op));
            m_likes.insert(l, LikeSpan{j + 1, r, OperandLast(r), negated});
        }
    }

    // How many '?' markers come before token j.
    int MarkersBefore(int j) const
    {
        int n = 0;
        for (int k = 0; k < j; ++k)
            n += IsP(m_t[k], u'?') ? 1 : 0;
        return n;
    }

    bool FollowedByEscape(int j) const
    {
        const int nx = Next(m_t, j);
        return nx >= 0 && Is(m_t[nx], "ESCAPE");
    }

    // A LIKE operand as upper-cased text, each character by itself (dbo.tv_case: no letter
    // becomes several, so '_' stays one character). SQL Server compares a number or a date with
    // a pattern as its text; PostgreSQL takes a collation and upper() on texts alone, so the
    // operand is made text first (a no-op for the text columns).
    QString UpperEach(const QString& operand) const
    {
        return QStringLiteral("upper((%1)::text COLLATE dbo.tv_case)").arg(operand.trimmed());
    }

    // The matched expression of LIKE [first, last] with the trailing blanks SQL Server matches:
    // when the expression or the pattern is Unicode (nchar, nvarchar, ntext, N'...') all of them,
    // a char(n) value's padding too; for other data none (the LIKE remarks of the Transact-SQL
    // reference: trailing blanks of the matched expression are ignored, but are significant
    // for Unicode data). A bound pattern counts as neither.
    QString LikeOperand(int first, int last, const LikeSpan& span)
    {
        const SqlType left = m_typer->TypeOf(first, last);
        // a bound pattern leaves it to the expression: the bridge sees its value, not its ADO type
        const bool bound = span.rightBegin == span.rightLast && IsP(m_t[span.rightBegin], u'?');
        const SqlType pattern = bound ? SqlType() : m_typer->TypeOf(span.rightBegin, span.rightLast);
        const auto national = [](const SqlType& t) { return t.kind == SqlType::Text && (t.name.startsWith(u'n') || t.name == u"sysname"); };
        const bool unicode = national(left) || national(pattern) || (m_t[span.rightBegin].kind == Tok::String && m_t[span.rightBegin].text.startsWith(u'N'));
        const QString operand = RewriteRange(first, last + 1).trimmed();
        if (m_kind == BackendKind::SQLite)
            return unicode ? operand : QStringLiteral("rtrim(%1, ' ')").arg(operand);
        if (!unicode)
            return QStringLiteral("rtrim((%1)::text, ' ')").arg(operand);
        return left.kind == SqlType::Text ? PgPaddedText(operand, left) : operand;
    }

    bool IsCreateTable() const
    {
        int i = Next(m_t, -1);
        if (i < 0 || !Is(m_t[i], "CREATE"))
            return false;
        i = Next(m_t, i);
        return i >= 0 && Is(m_t[i], "TABLE");
    }


    QString RewriteRange(int begin, int end)
    {
        QString out;
        for (int i = begin; i < end; ++i) {
            const Token& t = m_t[i];
            int storedLast = -1;
            QString stored;
            if (TextAlias(i, end, stored, storedLast) || (m_kind == BackendKind::SQLite && SqliteShape(i, end, stored, storedLast))) {
                out += stored;
                i = storedLast;
                continue;
            }
            if (m_typer->WriteStored(i, end, [this](int first, int last) { return RewriteRange(first, last + 1); }, stored, storedLast)) {
                out += stored;
                i = storedLast;
                continue;
            }
            if (!m_likes.isEmpty()) {
                const auto like = m_likes.constFind(i);
                if (like != m_likes.constEnd() && like->rightLast < end) {
                    const LikeSpan span = like.value();
                    m_likes.remove(i);
                    if (m_kind == BackendKind::SQLite) {  // the layer's like() does the rest
                        out += LikeOperand(i, span.leftEnd - 1, span);
                        i = span.leftEnd - 1;
                        continue;
                    }
                    const QString operand = UpperEach(LikeOperand(i, span.leftEnd - 1, span));
                    const Token& pattern = m_t[span.rightBegin];
                    if (span.rightBegin == span.rightLast && IsP(pattern, u'?') && !FollowedByEscape(span.rightLast)) {
                        // a bound pattern is not known here: it is bound as its regular expression
                        m_likeMarkers.push_back(MarkersBefore(span.rightBegin));
                        out += operand + (span.negated ? QStringLiteral(" !~ ?") : QStringLiteral(" ~ ?"));
                    } else if (span.rightBegin == span.rightLast && pattern.kind == Tok::String && pattern.text.contains(u'[') &&
                               !FollowedByEscape(span.rightLast)) {
                        // PostgreSQL's LIKE has no [set]: the pattern becomes a regular expression
                        out += operand + (span.negated ? QStringLiteral(" !~ ") : QStringLiteral(" ~ ")) +
                               Literal(LikeRegex(pattern.text.mid(1, pattern.text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"))));
                    } else {
                        // SQL Server's LIKE has no escape character unless ESCAPE names one
                        out += operand + (span.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) +
                               UpperEach(RewriteRange(span.rightBegin, span.rightLast + 1)) +
                               (FollowedByEscape(span.rightLast) ? QString() : QStringLiteral(" ESCAPE ''"));
                    }
                    i = span.rightLast;
                    continue;
                }
            }
            int comparisonLast = -1;
            QString comparison;
            if (!m_orderItems.isEmpty()) {
                const auto item = m_orderItems.constFind(i);
                if (item != m_orderItems.constEnd() && item.value() < end) {
                    const int itemLast = item.value();
                    m_orderItems.remove(i);
                    out += QChar(u'(') + RewriteRange(i, itemLast + 1) + QStringLiteral(") COLLATE TVCI");
                    i = itemLast;
                    continue;
                }
            }
            if (!m_collated.isEmpty()) {
                const auto item = m_collated.constFind(i);
                if (item != m_collated.constEnd() && item.value() < end) {
                    const int itemLast = item.value();
                    m_collated.remove(i);
                    out += Collated(i, itemLast);
                    i = itemLast;
                    continue;
                }
            }
            if (ConvertedComparison(i, end, comparison, comparisonLast) || CollatedComparison(i, end, comparison, comparisonLast)) {
                out += comparison;
                i = comparisonLast;
                continue;
            }
            if (m_typer->Write(i, end, [this](int first, int last) { return RewriteRange(first, last + 1); }, comparison, comparisonLast, m_error) ||
                (Is(t, "CASE") && ConvertedSimpleCase(i, end, comparison, comparisonLast))) {
                out += comparison;
                i = comparisonLast;
                continue;
            }
            int catalogLast = -1;
            const Catalog catalog = CatalogAt(i, end, catalogLast);
            if (catalog != Catalog::None) {
                out += CatalogSource(catalog, catalogLast, end);
                i = catalogLast;
                continue;
            }
            int objectLast = -1;
            const QString object = ObjectFunction(i, end, objectLast);
            if (!object.isEmpty()) {
                out += object;
                i = objectLast;
                continue;
            }
            const int ownName = OwnDatabasePrefix(i, end);
            if (ownName >= 0) {
                i = ownName - 1;  // on with "dbo.name" or "name"
                continue;
            }
            const int nx = Next(m_t, i);
            const bool nextInRange = nx >= 0 && nx < end;
            // owner prefixes
            if ((Is(t, "dbo") || (t.kind == Tok::Bracket && BracketInner(t.text).compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)) &&
                nextInRange && IsP(m_t[nx], u'.')) {
                if (m_kind == BackendKind::PostgreSQL)
                    out += QStringLiteral("dbo.");
                i = nx;
                continue;
            }
            if (t.kind == Tok::Bracket || t.kind == Tok::Quoted) {  // "name" as [name] (QUOTED_IDENTIFIER ON)
                out += NameFor(NameOf(t), m_kind);
                continue;
            }
            if (t.kind == Tok::Word && t.text.startsWith(u'#')) {
                out += NameFor(t.text, m_kind);
                continue;
            }
            // WITH (NOLOCK)
            if (Is(t, "WITH") && nextInRange && IsP(m_t[nx], u'(')) {
                const int w = Next(m_t, nx);
                const int c = w >= 0 ? Next(m_t, w) : -1;
                if (w >= 0 && c >= 0 && c < end && Is(m_t[w], "NOLOCK") && IsP(m_t[c], u')')) {
                    out += u' ';
                    i = c;
                    continue;
                }
            }
            int callLast = -1;
            const QString call = BridgedCall(i, end, callLast);
            if (callLast >= 0) {
                out += call;
                i = callLast;
                continue;
            }
            QString nullIf;
            if (Is(t, "NULLIF") && nextInRange && IsP(m_t[nx], u'(') && ConvertedNullIf(nx, end, nullIf, callLast)) {
                out += nullIf;
                i = callLast;
                continue;
            }
            if (Is(t, "ISNULL") && nextInRange && IsP(m_t[nx], u'(')) {
                out += QStringLiteral("COALESCE");
                continue;
            }
            if (m_kind == BackendKind::PostgreSQL && (Is(t, "UPPER") || Is(t, "LOWER")) && nextInRange && IsP(m_t[nx], u'(')) {
                // each character by itself, as SQL Server maps it (PostgreSQL's ICU mapping
                // turns 'ß' into 'SS' and a final 'Σ' into 'ς')
                const int close = Closing(m_t, nx, end);
                if (close < end) {
                    const SqlType type = Next(m_t, nx) < close ? m_typer->TypeOf(Next(m_t, nx), Prev(m_t, close)) : SqlType();
                    out += t.text.toLower() + u'(' + PgPaddedText(RewriteRange(nx + 1, close).trimmed(), type) + QStringLiteral(" COLLATE dbo.tv_case)");
                    i = close;
                    continue;
                }
            }
            const int emptyCall = Is(t, "GETDATE") || Is(t, "DB_NAME") ? EmptyCallEnd(i, end) : -1;
            if (emptyCall >= 0) {
                if (Is(t, "DB_NAME"))
                    out += Literal(m_ctx.database);
                else if (Prev(m_t, i) >= 0 && Is(m_t[Prev(m_t, i)], "DEFAULT"))  // held by the column's rules when stored
                    out += m_kind == BackendKind::PostgreSQL ? QStringLiteral("LOCALTIMESTAMP(3)") : QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))");
                else  // a datetime: to its tick of 1/300 s
                    out += m_kind == BackendKind::PostgreSQL ? QStringLiteral("dbo.tv_datetime(LOCALTIMESTAMP(3), 0)")
                                                             : QStringLiteral("tv_todate(strftime('%Y-%m-%d %H:%M:%f','now','localtime'), 0, 'ymd')");
                i = emptyCall;
                continue;
            }
            if (IsP(t, u'+') && IsTextConcatenation(i, end)) {
                out += QStringLiteral("||");
                continue;
            }
            if (t.kind == Tok::Var) {
                out += Variable(t.text);
                continue;
            }
            if (Is(t, "TOP") && IsAfterSelect(i) && nextInRange) {
                int numTok = nx;
                int last = nx;
                if (IsP(m_t[nx], u'(')) {
                    numTok = Next(m_t, nx);
                    last = numTok >= 0 ? Next(m_t, numTok) : -1;
                }
                const int percent = last >= 0 ? Next(m_t, last) : -1;
                const bool isPercent = percent >= 0 && percent < end && Is(m_t[percent], "PERCENT");
                if (numTok >= 0 && last >= 0 && (m_t[numTok].kind == Tok::Number || IsP(m_t[numTok], u'?'))) {
                    const int scopeEnd = ScopeEnd(i, end);
                    const int markersAfter = MarkersBefore(scopeEnd) - MarkersBefore(numTok) - 1;
                    if (IsP(m_t[numTok], u'?'))  // bound last now: its value moves behind the query's own
                        m_markerMoves.push_back({MarkersBefore(numTok), markersAfter});
                    QString rest = RewriteRange((isPercent ? percent : last) + 1, scopeEnd);
                    while (!rest.isEmpty() && rest[0].isSpace())
                        rest.remove(0, 1);  // the blank before TOP stays
                    // keep a trailing ';' and blanks after the LIMIT
                    int cut = static_cast<int>(rest.size());
                    while (cut > 0 && (rest[cut - 1].isSpace() || rest[cut - 1] == u';'))
                        --cut;
                    QString n = m_t[numTok].text;
                    if (isPercent && (markersAfter > 0 || IsP(m_t[numTok], u'?')) && m_error.isEmpty())
                        m_error = QStringLiteral("TOP ... PERCENT is bridged with a number and a query without parameters.");
                    if (isPercent) {
                        // rounded up, as SQL Server rounds a fraction of the rows
                        const int decimals = n.contains(u'.') ? static_cast<int>(n.size() - n.indexOf(u'.') - 1) : 0;
                        const QString scaled = QString(n).remove(u'.');
                        const QString whole = QStringLiteral("1") + QString(decimals + 2, u'0');
                        n = QStringLiteral("(SELECT (COUNT(*) * %1 + %2 - 1) / %2 FROM (SELECT %3) AS tv_all)").arg(scaled, whole, rest.left(cut));
                    }
                    out += rest.left(cut) + QStringLiteral(" LIMIT ") + n + rest.mid(cut);
                    i = scopeEnd - 1;
                    continue;
                }
            }
            out += t.kind == Tok::Word ? WordFor(m_t, i, m_kind) : t.text;
        }
        return out;
    }

    // The ')' closing the argument list that opens right after token i, with `open` its '(';
    // -1 when no '(' follows or it is not closed before `end`.
    int CallArguments(int i, int end, int& open) const
    {
        open = Next(m_t, i);
        if (open < 0 || open >= end || !IsP(m_t[open], u'('))
            return -1;
        const int close = Closing(m_t, open, end);
        return close < end ? close : -1;
    }

    // A call at token i of a function of the T-SQL table, or CAST(x AS a date or text type): its form
    // for the back-end, with `last` its closing ')'; -1 in `last` for anything else.
    QString BridgedCall(int i, int end, int& last)
    {
        const int after = Next(m_t, i);
        if (m_t[i].kind != Tok::Word || after < 0 || !IsP(m_t[after], u'('))
            return QString();
        const int before = Prev(m_t, i);
        const TsqlFunction* f = m_t[i].kind == Tok::Word && !(before >= 0 && IsP(m_t[before], u'.')) ? FindTsqlFunction(m_t[i].text) : nullptr;
        int open = -1;
        const int close = f || Is(m_t[i], "CAST") ? CallArguments(i, end, open) : -1;
        if (close < 0)
            return QString();
        // the arguments end at depth-0 commas (CAST: at its AS, the type after it)
        std::vector<int> ends;
        for (int depth = 0, j = open + 1; j <= close; ++j) {
            depth += IsP(m_t[j], u'(') ? 1 : IsP(m_t[j], u')') ? -1 : 0;
            if (j == close || (depth == 0 && (f ? IsP(m_t[j], u',') : Is(m_t[j], "AS") && ends.empty())))
                ends.push_back(j);
        }
        QString castType;
        if (!f) {
            for (int k = ends.front() + 1; ends.size() == 2 && k < close; ++k)
                castType += m_t[k].text;
            if (!TsqlCastConverts(castType))
                return QString();
        }
        std::vector<TsqlArgument> args;
        for (size_t k = 0, from = static_cast<size_t>(open + 1); k < ends.size(); from = static_cast<size_t>(ends[k++] + 1)) {
            TsqlArgument a;
            for (int j = static_cast<int>(from); j < ends[k]; ++j)
                a.raw += m_t[j].text;
            if (a.raw.trimmed().isEmpty() && ends.size() == 1)
                break;  // no arguments
            const int first = Next(m_t, static_cast<int>(from) - 1);
            const bool single = first >= 0 && first < ends[k] && (Next(m_t, first) < 0 || Next(m_t, first) >= ends[k]);
            a.literal = single && m_t[first].kind == Tok::String;
            a.national = a.literal && m_t[first].national;
            a.number = single && m_t[first].kind == Tok::Number;
            a.text = a.literal ? LiteralText(m_t[first]) : QString();
            const bool typeArgument = f ? (k == 0 && Is(m_t[i], "CONVERT")) : k == 1;
            if (!typeArgument && first >= 0 && first < ends[k]) {
                a.type = m_typer->ValueType(first, Prev(m_t, ends[k]));
                a.sql = RewriteRange(static_cast<int>(from), ends[k]).trimmed();
            }
            args.push_back(a);
        }
        QString error;
        const QString form = f ? TsqlCallForm(*f, args, m_kind, m_ctx.session, error) : TsqlCastForm(args[0], castType.trimmed(), m_kind, m_ctx.session, error);
        if (m_error.isEmpty())
            m_error = error;
        last = close;
        return form;
    }

    // The objects of sysobjects as a derived table of the back-end.
    QString ObjectsSource() const
    {
        return QChar(u'(') + (m_kind == BackendKind::SQLite ? SqliteCatalog(Catalog::Objects, m_ctx) : PgCatalog(Catalog::Objects, m_ctx)) +
               QStringLiteral(") AS tv_o");
    }

    // OBJECT_ID('[owner.]name') and OBJECTPROPERTY(id, 'property') at token i, answered from
    // sysobjects (NULL for an object or property that is not there): the rewritten text, with
    // `last` the closing ')'; empty for anything else.
    QString ObjectFunction(int i, int end, int& last)
    {
        const bool objectId = Is(m_t[i], "OBJECT_ID");
        int open = -1;
        const int close = objectId || Is(m_t[i], "OBJECTPROPERTY") ? CallArguments(i, end, open) : -1;
        if (close < 0)
            return QString();
        // the last argument: one text literal
        int literal = Prev(m_t, close);
        if (literal <= open || m_t[literal].kind != Tok::String)
            return QString();
        QString value = m_t[literal].text.mid(1, m_t[literal].text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        last = close;
        if (objectId) {
            if (Next(m_t, open) != literal)
                return QString();
            QString name = value.section(u'.', -1).trimmed();
            if (name.startsWith(u'[') && name.endsWith(u']'))
                name = name.mid(1, name.size() - 2);
            return QStringLiteral("(SELECT tv_o.id FROM ") + ObjectsSource() + QStringLiteral(" WHERE tv_o.name = ") + Literal(name) + QChar(u')');
        }
        const int comma = Prev(m_t, literal);
        if (comma <= open || !IsP(m_t[comma], u','))
            return QString();
        static const QHash<QString, QString> kTypes = {{QStringLiteral("isusertable"), QStringLiteral("U")}, {QStringLiteral("istable"), QStringLiteral("U")},
                                                        {QStringLiteral("isview"), QStringLiteral("V")}, {QStringLiteral("isprocedure"), QStringLiteral("P")},
                                                        {QStringLiteral("isforeignkey"), QStringLiteral("F")}};
        const auto type = kTypes.constFind(value.trimmed().toLower());
        if (type == kTypes.constEnd())
            return QStringLiteral("NULL");
        // the argument stays outside the subqueries, where its names belong
        const QString id = QChar(u'(') + RewriteRange(open + 1, comma).trimmed() + QChar(u')');
        return QStringLiteral("(CASE WHEN %1 IN (SELECT tv_o.id FROM %2 WHERE tv_o.xtype = '%3') THEN 1 WHEN %1 IN (SELECT tv_o.id FROM %2) THEN 0 END)")
            .arg(id, ObjectsSource(), type.value());
    }

    // "server.database.owner.name", "database.owner.name" or "database..name" at token i where
    // the server and database are the connection's own: the token of the owner (or of the name
    // when none is written), from which the reference is rewritten as usual; -1 otherwise.
    int OwnDatabasePrefix(int i, int end) const
    {
        if (!IsNameToken(m_t[i]) || IsKeyword(m_t[i]) || m_ctx.database.isEmpty())
            return -1;
        const int before = Prev(m_t, i);
        if (before >= 0 && IsP(m_t[before], u'.'))
            return -1;
        // the parts, -1 for an empty one ("db..name")
        std::vector<int> parts{i};
        for (int j = i; parts.size() <= 4;) {
            const int dot = Next(m_t, j);
            if (dot < 0 || dot >= end || !IsP(m_t[dot], u'.'))
                break;
            int name = Next(m_t, dot);
            if (name >= 0 && name < end && IsP(m_t[name], u'.')) {
                parts.push_back(-1);
                j = dot;
                continue;
            }
            if (name < 0 || name >= end || !IsNameToken(m_t[name]))
                return -1;
            parts.push_back(name);
            j = name;
        }
        if (parts.size() != 3 && parts.size() != 4)
            return -1;
        const size_t db = parts.size() - 3;
        if (parts[db] < 0 || NameOf(m_t[parts[db]]).compare(m_ctx.database, Qt::CaseInsensitive) != 0)
            return -1;
        if (db == 1 && (parts[0] < 0 || NameOf(m_t[parts[0]]).compare(m_ctx.serverName, Qt::CaseInsensitive) != 0))
            return -1;
        const int owner = parts[db + 1];
        if (owner >= 0 && NameOf(m_t[owner]).compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0)
            return -1;
        return owner >= 0 ? owner : parts[db + 2];
    }

    // A catalogue view named from token i (after FROM, JOIN or ','; not a column reference):
    // its kind, with `last` its last token; Catalog::None otherwise.
    Catalog CatalogAt(int i, int end, int& last) const
    {
        if (!IsNameToken(m_t[i]))
            return Catalog::None;
        const int before = Prev(m_t, i);
        if (before < 0 || !(Is(m_t[before], "FROM") || Is(m_t[before], "JOIN") || IsP(m_t[before], u',')))
            return Catalog::None;
        // up to four dotted parts: [[server.]database.][dbo.]name, database..name (the database
        // master or this connection's own), INFORMATION_SCHEMA.view
        std::vector<int> parts{i};
        int j = i;
        for (;;) {
            const int dot = Next(m_t, j);
            if (dot < 0 || dot >= end || !IsP(m_t[dot], u'.'))
                break;
            int name = Next(m_t, dot);
            if (name >= 0 && name < end && IsP(m_t[name], u'.')) {  // master..name
                parts.push_back(-1);
                name = Next(m_t, name);
            }
            if (name < 0 || name >= end || !IsNameToken(m_t[name]))
                return Catalog::None;
            parts.push_back(name);
            j = name;
        }
        // server.database.owner.view names this connection's own server
        if (parts.size() == 4 && !m_ctx.serverName.isEmpty() && NameOf(m_t[parts[0]]).compare(m_ctx.serverName, Qt::CaseInsensitive) == 0)
            parts.erase(parts.begin());
        if (parts.size() > 3)
            return Catalog::None;
        const QString view = NameOf(m_t[parts.back()]);
        Catalog c = Catalog::None;
        if (parts.size() == 2 && NameOf(m_t[parts[0]]).compare(QLatin1String("INFORMATION_SCHEMA"), Qt::CaseInsensitive) == 0) {
            if (view.compare(QLatin1String("TABLES"), Qt::CaseInsensitive) == 0)
                c = Catalog::Tables;
            else if (view.compare(QLatin1String("COLUMNS"), Qt::CaseInsensitive) == 0)
                c = Catalog::Columns;
        } else {
            c = CatalogNamed(view);
            for (size_t k = 0; c != Catalog::None && k + 1 < parts.size(); ++k) {
                const QString owner = parts[k] < 0 ? QString() : NameOf(m_t[parts[k]]);
                const bool ok = (k == 0 && parts.size() == 3)
                                    ? (owner.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0 ||
                                       (!m_ctx.database.isEmpty() && owner.compare(m_ctx.database, Qt::CaseInsensitive) == 0))
                                    : (owner.isEmpty() || owner.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0);
                if (!ok)
                    c = Catalog::None;
            }
        }
        last = j;
        return c;
    }

    // The derived table for a catalogue view, with the view's name as alias unless one follows.
    QString CatalogSource(Catalog c, int last, int end) const
    {
        QString out = QChar(u'(') + (m_kind == BackendKind::SQLite ? SqliteCatalog(c, m_ctx) : PgCatalog(c, m_ctx)) + QChar(u')');
        const int nx = Next(m_t, last);
        const bool aliased = nx >= 0 && nx < end && (Is(m_t[nx], "AS") || (IsNameToken(m_t[nx]) && !CannotBeAlias(m_t[nx])));
        if (!aliased)
            out += QStringLiteral(" AS ") + QLatin1String(CatalogAlias(c));
        return out;
    }

    bool IsAfterSelect(int i) const
    {
        for (int j = i - 1; j >= 0; --j) {
            if (m_t[j].kind == Tok::Space || m_t[j].kind == Tok::Comment)
                continue;
            if (Is(m_t[j], "DISTINCT") || Is(m_t[j], "ALL"))
                continue;
            return Is(m_t[j], "SELECT");
        }
        return false;
    }

    // End of the (sub)query that holds token i: its closing parenthesis or `end`.
    int ScopeEnd(int i, int end) const
    {
        int depth = 0;
        for (int j = i; j < end; ++j) {
            if (IsP(m_t[j], u'('))
                ++depth;
            else if (IsP(m_t[j], u')')) {
                if (depth == 0)
                    return j;
                --depth;
            }
        }
        return end;
    }

    // The ')' of "name()" when the name at token i is called without arguments before `end`; -1
    // otherwise.
    int EmptyCallEnd(int i, int end) const
    {
        const int open = Next(m_t, i);
        if (open < 0 || open >= end || !IsP(m_t[open], u'('))
            return -1;
        const int close = Next(m_t, open);
        return close >= 0 && close < end && IsP(m_t[close], u')') ? close : -1;
    }

    static bool IsArithmeticToken(const Token& t)
    {
        return IsP(t, u'+') || IsP(t, u'-') || IsP(t, u'*') || IsP(t, u'/') || IsP(t, u'%');
    }

    // Whether the operand ending at token j is text the statement itself shows: a string
    // literal, @@SERVERNAME or DB_NAME().
    bool EndsKnownText(int j) const
    {
        if (m_t[j].kind == Tok::String || IsServerName(m_t[j]))
            return true;
        if (!IsP(m_t[j], u')'))
            return false;
        const int open = Prev(m_t, j);
        const int fn = open >= 0 ? Prev(m_t, open) : -1;
        return fn >= 0 && IsP(m_t[open], u'(') && Is(m_t[fn], "DB_NAME");
    }

    // Whether the operand starting at token j is such text.
    bool StartsKnownText(int j) const
    {
        if (m_t[j].kind == Tok::String || IsServerName(m_t[j]))
            return true;
        return Is(m_t[j], "DB_NAME") && EmptyCallEnd(j, static_cast<int>(m_t.size())) >= 0;
    }

    // A binary '+' at token i that joins text: one operand is known text and neither is a number
    // literal (SQL Server adds a number to text that reads as a number; that stays '+').
    bool IsTextConcatenation(int i, int end) const
    {
        const int p = Prev(m_t, i);
        const int n = Next(m_t, i);
        if (p < 0 || n < 0 || n >= end || m_t[p].kind == Tok::Number || m_t[n].kind == Tok::Number)
            return false;
        return EndsOperand(m_t[p]) && (EndsKnownText(p) || StartsKnownText(n));
    }

    QString Variable(const QString& v)
    {
        const QString u = v.toUpper();
        if (u == u"@@IDENTITY")
            return m_kind == BackendKind::SQLite ? QStringLiteral("tv_identity()") : QStringLiteral("dbo.tv_identity()");
        if (u == u"@@TRANCOUNT")
            return QString::number(m_ctx.tranCount);
        if (u == u"@@SPID")
            return QString::number(m_ctx.spid);
        if (u == u"@@SERVERNAME")
            return Literal(m_ctx.serverName);
        if (u == u"@@DATEFIRST")
            return QString::number(m_ctx.session.dateFirst);
        if (u == u"@@ROWCOUNT" && m_ctx.rowCount < 0 && m_error.isEmpty())
            m_error = QStringLiteral("@@ROWCOUNT after a query whose rows are read as they are fetched is not bridged; read it in the query's batch.");
        if (u == u"@@ROWCOUNT")
            return QString::number(m_ctx.rowCount);
        return v;
    }

    // "ALTER TABLE t [WITH [NO]CHECK] ADD CONSTRAINT name DEFAULT expr FOR col" becomes
    // "ALTER TABLE t ALTER COLUMN col SET DEFAULT (expr)" (the constraint's name is not kept).
    // False, `out` unchanged, for any other text.
    bool RewriteAddDefault(QString& out)
    {
        std::vector<int> w;  // the significant tokens
        for (int i = 0; i < static_cast<int>(m_t.size()); ++i)
            if (m_t[i].kind != Tok::Space && m_t[i].kind != Tok::Comment)
                w.push_back(i);
        while (!w.empty() && IsP(m_t[w.back()], u';'))
            w.pop_back();
        if (w.size() < 9 || !Is(m_t[w[0]], "ALTER") || !Is(m_t[w[1]], "TABLE"))
            return false;
        size_t k = 2;
        const int nameBegin = w[k];
        if (k + 2 < w.size() && IsP(m_t[w[k + 1]], u'.'))
            k += 2;
        const int nameEnd = w[k] + 1;
        ++k;
        if (k + 1 < w.size() && Is(m_t[w[k]], "WITH") && (Is(m_t[w[k + 1]], "CHECK") || Is(m_t[w[k + 1]], "NOCHECK")))
            k += 2;
        if (k + 5 >= w.size() || !Is(m_t[w[k]], "ADD") || !Is(m_t[w[k + 1]], "CONSTRAINT") || !Is(m_t[w[k + 3]], "DEFAULT"))
            return false;
        const size_t exprFirst = k + 4;
        const size_t forAt = w.size() - 2;
        if (forAt <= exprFirst || !Is(m_t[w[forAt]], "FOR") || !IsNameToken(m_t[w.back()]))
            return false;
        QString expression = RewriteRange(w[exprFirst], w[forAt]).trimmed();
        if (!expression.startsWith(u'(') || Closing(m_t, w[exprFirst], w[forAt]) != w[forAt - 1])
            expression = QChar(u'(') + expression + QChar(u')');
        out = QStringLiteral("ALTER TABLE ") + RewriteRange(nameBegin, nameEnd).trimmed() + QStringLiteral(" ALTER COLUMN ") +
              NameFor(NameOf(m_t[w.back()]), m_kind) + QStringLiteral(" SET DEFAULT ") + expression;
        return true;
    }

    // "ALTER TABLE t ADD [COLUMN] name type ..." (not a constraint): the column defined as CREATE
    // TABLE defines one, its type recorded. False, `out` unchanged, for any other text.
    bool RewriteAddColumn(QString& out, std::vector<DeclaredColumn>& declared)
    {
        const int alter = Next(m_t, -1);
        const int table = alter >= 0 && Is(m_t[alter], "ALTER") ? Next(m_t, alter) : -1;
        if (table < 0 || !Is(m_t[table], "TABLE"))
            return false;
        int name = Next(m_t, table);
        int add = name >= 0 ? Next(m_t, name) : -1;
        while (add >= 0 && IsP(m_t[add], u'.')) {
            name = Next(m_t, add);
            add = name >= 0 ? Next(m_t, name) : -1;
        }
        if (add < 0 || !Is(m_t[add], "ADD"))
            return false;
        int first = Next(m_t, add);
        if (first >= 0 && Is(m_t[first], "COLUMN"))
            first = Next(m_t, first);
        if (first < 0 || IsAnyOf(m_t[first], {"CONSTRAINT", "PRIMARY", "FOREIGN", "UNIQUE", "CHECK", "DEFAULT"}))
            return false;
        int end = static_cast<int>(m_t.size());
        while (end > first && (m_t[end - 1].kind == Tok::Space || m_t[end - 1].kind == Tok::Comment || IsP(m_t[end - 1], u';')))
            --end;
        if (Closing(m_t, first, end) != end) {
            // one column only: a second definition after a ',' is left to the engine
            for (int j = first, depth = 0; j < end; ++j) {
                if (IsP(m_t[j], u'('))
                    ++depth;
                else if (IsP(m_t[j], u')'))
                    --depth;
                else if (depth == 0 && IsP(m_t[j], u','))
                    return false;
            }
        }
        const QString definition = ColumnDefinition(first, end, NameOf(m_t[name]), declared);
        if (definition.isEmpty())
            return false;
        out = RewriteRange(0, add) + QStringLiteral("ADD ") + definition;
        return true;
    }

    // CREATE VIEW: the view's columns, typed from its query, for the back-end's catalogue.
    void DeclareView(BridgeResult& r)
    {
        std::vector<DeclaredColumn> columns;
        for (const tsql::ExpressionTyper::ViewColumn& c : m_typer->ViewColumns()) {
            DeclaredColumn d;
            d.table = m_typer->ViewName();
            d.column = c.name;
            d.view = true;
            if (c.type.IsKnown() && c.type.kind != SqlType::Null) {
                d.sqlType = c.type.SqlName();
                d.size = c.type.size;
                d.precision = c.type.precision;
                d.scale = c.type.scale;
            }
            columns.push_back(d);
        }
        if (columns.empty())
            return;
        if (m_kind == BackendKind::SQLite) {
            r.sql += QChar(u' ') + ViewTypesComment(columns);
            const QString spellings = ViewSpellingComment(m_typer->ViewName(), columns);
            if (!spellings.isEmpty())
                r.sql += QChar(u' ') + spellings;
        }
        // only the typed columns enter the dictionary
        for (DeclaredColumn& d : columns)
            if (!d.sqlType.isEmpty() && !d.column.isEmpty())
                r.declared.push_back(std::move(d));
    }

    QString RewriteCreateTable(std::vector<DeclaredColumn>& declared)
    {
        int i = Next(m_t, -1);          // CREATE
        const int tableKw = Next(m_t, i);  // TABLE
        int nameTok = Next(m_t, tableKw);
        if (nameTok < 0)
            return RewriteRange(0, static_cast<int>(m_t.size()));
        // optional owner
        QString table = NameOf(m_t[nameTok]);
        int afterName = Next(m_t, nameTok);
        if (afterName >= 0 && IsP(m_t[afterName], u'.')) {
            nameTok = Next(m_t, afterName);
            if (nameTok < 0)
                return RewriteRange(0, static_cast<int>(m_t.size()));
            table = NameOf(m_t[nameTok]);
            afterName = Next(m_t, nameTok);
        }
        if (afterName < 0 || !IsP(m_t[afterName], u'('))
            return RewriteRange(0, static_cast<int>(m_t.size()));
        const int close = Closing(m_t, afterName, static_cast<int>(m_t.size()));
        const bool temp = table.startsWith(u'#');
        QString out = QStringLiteral("CREATE ") + (temp ? QStringLiteral("TEMP ") : QString()) + QStringLiteral("TABLE ");
        if (!temp && m_kind == BackendKind::PostgreSQL)
            out += QStringLiteral("dbo.");
        out += NameFor(table, m_kind) + (m_kind == BackendKind::SQLite ? SpellingComment(table) : QString()) + QStringLiteral(" (");
        // split the definitions at depth-1 commas
        int defStart = afterName + 1;
        int depth = 0;
        QStringList defs;
        for (int j = afterName + 1; j <= close; ++j) {
            if (j < close && IsP(m_t[j], u'('))
                ++depth;
            else if (j < close && IsP(m_t[j], u')'))
                --depth;
            if (j == close || (depth == 0 && IsP(m_t[j], u','))) {
                defs << ColumnDefinition(defStart, j, table, declared);
                defStart = j + 1;
            }
        }
        out += defs.join(QStringLiteral(", ")) + QChar(u')');
        QString tail = RewriteRange(close + 1, static_cast<int>(m_t.size()));
        while (tail.endsWith(u';') || (!tail.isEmpty() && tail.back().isSpace()))
            tail.chop(1);
        out += tail;
        // SQLite numbers a rowid key by itself, one by one from its seed; any other identity
        // column (or a key with another step) is filled right after its row is inserted, one
        // step past the highest number so far (the lowest for a negative step), and gives
        // @@IDENTITY its number
        const QString tableName = NameFor(table, m_kind);
        for (const SqliteIdentity& id : m_sqliteIdentities) {
            const QString column = NameFor(id.column, m_kind);
            if (id.rowid) {
                const QString stored = StoredName(table, m_kind);
                if (id.seed != 1)
                    m_following << QStringLiteral("INSERT INTO %1sqlite_sequence (name, seq) VALUES (%2, %3)")
                               .arg(temp ? QStringLiteral("temp.") : QString(), Literal(stored), QString::number(static_cast<qlonglong>(id.seed) - 1));
                continue;
            }
            m_following << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW WHEN NEW.%3 IS NULL BEGIN UPDATE %2 SET %3 = "
                                  "(SELECT COALESCE(%6(%3) + %4, %5) FROM %2) WHERE rowid = NEW.rowid; "
                                  "SELECT tv_identity_set(%3, rowid) FROM %2 WHERE rowid = NEW.rowid; END")
                       .arg(QChar(u'"') + QStringLiteral("tv_identity_%1_%2").arg(FoldedName(table), FoldedName(id.column)).replace(u'"', QLatin1String("\"\"")) +
                                QChar(u'"'),
                            tableName, column, QString::number(id.step), QString::number(id.seed),
                            id.step < 0 ? QStringLiteral("MIN") : QStringLiteral("MAX"));
        }
        return out;
    }

    QString ColumnDefinition(int begin, int end, const QString& table, std::vector<DeclaredColumn>& declared)
    {
        const int first = Next(m_t, begin - 1);
        if (first < 0 || first >= end)
            return QString();
        const Token& ft = m_t[first];
        if (Is(ft, "CONSTRAINT") || Is(ft, "PRIMARY") || Is(ft, "FOREIGN") || Is(ft, "UNIQUE") || Is(ft, "CHECK"))
            return RewriteRange(first, end).trimmed();
        DeclaredColumn col;
        col.table = table;
        col.column = NameOf(ft);
        int typeTok = Next(m_t, first);
        if (typeTok < 0 || typeTok >= end)
            return RewriteRange(first, end).trimmed();
        // owner-qualified types do not occur; the type is one word (or "double precision")
        TypeSpec spec;
        spec.name = NameOf(m_t[typeTok]).toLower();
        int after = Next(m_t, typeTok);
        if (after >= 0 && after < end && IsP(m_t[after], u'(')) {
            const int c = Closing(m_t, after, end);
            QStringList args;
            for (int j = after + 1; j < c; ++j)
                if (m_t[j].kind == Tok::Number || Is(m_t[j], "MAX"))
                    args << m_t[j].text;
            if (!args.isEmpty())
                spec.a = args[0].compare(QLatin1String("max"), Qt::CaseInsensitive) == 0 ? -2 : args[0].toInt();
            if (args.size() > 1)
                spec.b = args[1].toInt();
            after = Next(m_t, c);
        }
        const bool sized = IsTextSqlType(spec.name) || spec.name == u"binary" || spec.name == u"varbinary" || spec.name == u"decimal" ||
                           spec.name == u"numeric" || spec.name == u"float";
        if (sized && spec.a == 0 && m_error.isEmpty()) {
            int line = 1;
            for (int k = 0; k < typeTok; ++k)
                line += static_cast<int>(m_t[k].text.count(u'\n'));
            m_error = QStringLiteral("Line %1: A length or precision of 0 is invalid.").arg(line);
        }
        col.sqlType = spec.name;
        col.size = spec.a > 0 && (spec.name.contains(QLatin1String("char")) || spec.name.contains(QLatin1String("binary"))) ? spec.a : 0;
        col.precision = (spec.name == u"decimal" || spec.name == u"numeric") ? (spec.a > 0 ? spec.a : 18) : 0;
        col.scale = (spec.name == u"decimal" || spec.name == u"numeric") ? (spec.b > 0 ? spec.b : 0) : 0;
        // the rest: IDENTITY(s,i), NULL / NOT NULL, DEFAULT, [CONSTRAINT name] PRIMARY KEY, in any
        // order; IDENTITY(s,i) is taken out, everything else goes through the rules
        QString rest;
        bool primaryKey = false;
        int identityStart = 1;
        int identityStep = 1;
        int restFrom = after;
        for (int j = after; j >= 0 && j < end; j = Next(m_t, j)) {
            if (IsP(m_t[j], u'(')) {  // DEFAULT (...), CHECK (...): nothing to find inside
                j = Closing(m_t, j, end);
                continue;
            }
            if (Is(m_t[j], "IDENTITY")) {
                col.identity = true;
                rest += RewriteRange(restFrom, j);
                int last = j;
                const int p = Next(m_t, j);
                if (p >= 0 && p < end && IsP(m_t[p], u'(')) {
                    const int c = Closing(m_t, p, end);
                    QStringList nums;
                    for (int k = p + 1; k < c; ++k)
                        if (m_t[k].kind == Tok::Number)  // with the sign before it: IDENTITY(-1,-5)
                            nums << (Prev(m_t, k) > p && IsP(m_t[Prev(m_t, k)], u'-') ? QStringLiteral("-") : QString()) + m_t[k].text;
                    if (nums.size() == 2) {
                        identityStart = nums[0].toInt();
                        identityStep = nums[1].toInt();
                    }
                    last = c;
                }
                j = last;
                restFrom = last + 1;
                continue;
            }
            if (Is(m_t[j], "PRIMARY")) {
                primaryKey = true;
                col.notNull = true;
            }
            if (Is(m_t[j], "NOT")) {
                const int nn = Next(m_t, j);
                if (nn >= 0 && Is(m_t[nn], "NULL"))
                    col.notNull = true;
            }
        }
        if (restFrom >= 0 && restFrom < end)
            rest += RewriteRange(restFrom, end);
        rest = rest.trimmed();
        declared.push_back(col);
        const QString name = NameFor(col.column, m_kind);
        QString type;
        if (m_kind == BackendKind::SQLite) {
            // AUTOINCREMENT counts one by one from 1 up: a key of another step or seed below 1 is
            // numbered as other columns
            const bool rowidKey = col.identity && primaryKey && identityStep == 1 && identityStart >= 1;
            type = rowidKey ? QStringLiteral("INTEGER") : SqliteType(spec);
            if (rowidKey) {
                rest = ReplacedOutsideLiterals(rest, QRegularExpression(QStringLiteral("PRIMARY\\s+KEY(\\s+(CLUSTERED|NONCLUSTERED))?"), QRegularExpression::CaseInsensitiveOption),
                                               QStringLiteral("PRIMARY KEY AUTOINCREMENT"));
                m_sqliteIdentities.push_back({col.column, identityStart, identityStep, true});
            } else if (col.identity) {
                // the row goes in without its number, which the trigger then gives it
                rest = ReplacedOutsideLiterals(rest, QRegularExpression(QStringLiteral("\\bNOT\\s+NULL\\b"), QRegularExpression::CaseInsensitiveOption), QString());
                m_sqliteIdentities.push_back({col.column, identityStart, identityStep, false});
            }
        } else {
            // PostgreSQL numbers only integer columns; decimal(p,0) IDENTITY holds whole numbers
            const bool wholeDecimal = (spec.name == u"decimal" || spec.name == u"numeric") && spec.b <= 0;
            type = col.identity && wholeDecimal ? QStringLiteral("bigint") : PgType(spec, name);
            if (col.identity)
                // a sequence starts inside its bounds: 1 up or -1 down unless told otherwise
                type += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY (START WITH %1 INCREMENT BY %2%3)")
                            .arg(identityStart)
                            .arg(identityStep)
                            .arg(identityStep > 0 && identityStart < 1   ? QStringLiteral(" MINVALUE %1").arg(identityStart)
                                 : identityStep < 0 && identityStart > -1 ? QStringLiteral(" MAXVALUE %1").arg(identityStart)
                                                                           : QString());
        }
        rest = ReplacedOutsideLiterals(rest, QRegularExpression(QStringLiteral("\\b(NONCLUSTERED|CLUSTERED)\\b"), QRegularExpression::CaseInsensitiveOption), QString());
        const QString spelling = m_kind == BackendKind::SQLite ? SpellingComment(col.column) : QString();
        return (name + spelling + QChar(u' ') + type + QChar(u' ') + rest.trimmed()).trimmed();
    }
};

} // namespace

bool IsTextSqlType(const QString& name)
{
    return name == u"char" || name == u"nchar" || name == u"varchar" || name == u"nvarchar" || name == u"text" || name == u"ntext" ||
           name == u"sysname";
}

bool ExactNumberShape(const QString& name, int precision, int scale, int& storedPrecision, int& storedScale)
{
    if (name == u"money" || name == u"smallmoney") {
        storedPrecision = name == u"money" ? 19 : 10;
        storedScale = 4;
        return true;
    }
    if (name != u"decimal" && name != u"numeric")
        return false;
    storedPrecision = precision > 0 ? precision : 18;
    storedScale = scale > 0 ? scale : 0;
    return true;
}

QString LikePatternRegex(const QString& pattern) { return LikeRegex(pattern); }

QString ViewTypesComment(const std::vector<DeclaredColumn>& columns)
{
    QStringList types;
    for (const DeclaredColumn& c : columns) {
        QString type = c.sqlType;
        if (c.sqlType == u"decimal" || c.sqlType == u"numeric")
            type += QStringLiteral("(%1,%2)").arg(c.precision).arg(c.scale);
        else if (IsTextSqlType(c.sqlType) && c.size > 0)
            type += QStringLiteral("(%1)").arg(c.size);
        types << type;
    }
    return QStringLiteral("/*tv_types:") + types.join(u'|') + QStringLiteral("*/");
}

std::vector<SqlType> ViewTypesOf(const QString& createSql)
{
    static const QLatin1String kStart("/*tv_types:");
    const QString text = createSql.trimmed();
    const qsizetype at = text.lastIndexOf(kStart);
    if (at < 0 || !text.endsWith(QLatin1String("*/")))
        return {};
    std::vector<SqlType> types;
    for (const QString& decl : text.mid(at + kStart.size(), text.size() - 2 - at - kStart.size()).split(u'|')) {
        QString name;
        int a = 0;
        int b = 0;
        ParseDeclaredType(decl, name, a, b);
        types.push_back(decl.isEmpty() ? SqlType() : DeclaredSqlType(name.toLower(), a, b));
    }
    return types;
}

namespace {
const QLatin1String kSpellingStart("/*tv_name:");
const QLatin1String kViewSpellingStart("/*tv_names:");

// A name as a comment holds it: '%', '*', '/' and '|' as %XX.
QString EncodedSpelling(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        if (c == u'%' || c == u'*' || c == u'/' || c == u'|')
            out += QChar(u'%') + QString::number(c.unicode(), 16).toUpper();
        else
            out += c;
    }
    return out;
}

QString DecodedSpelling(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        const ushort code = i + 2 < text.size() && text[i] == u'%' ? text.mid(i + 1, 2).toUShort(&ok, 16) : 0;
        if (ok) {
            out += QChar(code);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Whether `name` is kept other than declared (so that its spelling needs recording).
bool StoredOtherwise(const QString& name) { return tsql::StoredName(name, BackendKind::SQLite) != name; }
} // namespace

QString SpellingComment(const QString& name)
{
    return StoredOtherwise(name) ? kSpellingStart + EncodedSpelling(name) + QStringLiteral("*/") : QString();
}

QString ViewSpellingComment(const QString& view, const std::vector<DeclaredColumn>& columns)
{
    QStringList names{EncodedSpelling(view)};
    bool needed = StoredOtherwise(view);
    for (const DeclaredColumn& c : columns) {
        names << EncodedSpelling(c.column);
        needed = needed || StoredOtherwise(c.column);
    }
    return needed ? kViewSpellingStart + names.join(u'|') + QStringLiteral("*/") : QString();
}

StoredSpellings SpellingsOf(const QString& createSql)
{
    StoredSpellings out;
    if (!createSql.contains(QLatin1String("/*tv_name")))
        return out;
    bool inColumns = false;  // past the table's '('
    for (const Token& t : Tokenize(createSql)) {
        inColumns = inColumns || IsP(t, u'(');
        if (t.kind != Tok::Comment || !t.text.endsWith(QLatin1String("*/")))
            continue;
        QStringList names;
        if (t.text.startsWith(kSpellingStart)) {
            const QString name = DecodedSpelling(t.text.mid(kSpellingStart.size(), t.text.size() - kSpellingStart.size() - 2));
            if (inColumns)
                out.columns.insert(FoldedName(name), name);
            else
                out.object = name;
        } else if (t.text.startsWith(kViewSpellingStart)) {
            const QStringList list = t.text.mid(kViewSpellingStart.size(), t.text.size() - kViewSpellingStart.size() - 2).split(u'|');
            out.object = DecodedSpelling(list.front());
            for (qsizetype k = 1; k < list.size(); ++k) {
                const QString name = DecodedSpelling(list[k]);
                out.columns.insert(FoldedName(name), name);
            }
        }
    }
    return out;
}

BridgeResult RewriteTsql(const QString& sql, BackendKind kind, const BridgeContext& context)
{
    BridgeResult refused;
    const std::vector<Token> tokens = Tokenize(sql);
    refused.error = StatementTextError(tokens);
    if (refused.error.isEmpty())
        refused.error = UnbridgedCallError(tokens);
    if (!refused.error.isEmpty())
        return refused;
    return Rewriter(RewriteStatementForms(sql, kind), kind, context).Run();
}

bool MentionsCatalog(const QString& sql, const char* view)
{
    return sql.contains(QLatin1String(view), Qt::CaseInsensitive);
}

QStringList StatementIdentifiers(const QString& sql)
{
    QStringList out;
    for (const Token& t : Tokenize(sql)) {
        if (t.kind == Tok::Word && !t.text.startsWith(u'#'))
            out << t.text;
        else if (t.kind == Tok::Bracket || t.kind == Tok::Quoted)
            out << NameOf(t);
    }
    return out;
}

QStringList ResultIdentifiers(const QString& sql)
{
    const std::vector<Token> t = Tokenize(sql);
    // the aliases written as text literals ('x' = e, e AS 'x') name columns too
    QStringList out;
    const tsql::StatementTree tree(t);
    if (tree.MainQuery() >= 0 && !tree.QueryAt(tree.MainQuery()).cores.empty())
        for (const tsql::StatementTree::Item& item : tree.CoreAt(tree.QueryAt(tree.MainQuery()).cores.front()).items)
            if (item.textAlias >= 0)
                out << item.alias;
    const int select = Next(t, -1);
    if (select < 0 || !Is(t[select], "SELECT"))
        return out + StatementIdentifiers(sql);
    int depth = 0;
    for (int i = select + 1; i < static_cast<int>(t.size()); ++i) {
        if (IsP(t[i], u'('))
            ++depth;
        else if (IsP(t[i], u')'))
            --depth;
        else if (depth == 0 && (IsAnyOf(t[i], {"FROM", "INTO", "UNION"}) || IsP(t[i], u';')))
            break;
        else if (t[i].kind == Tok::Word && !t[i].text.startsWith(u'#'))
            out << t[i].text;
        else if (t[i].kind == Tok::Bracket || t[i].kind == Tok::Quoted)
            out << NameOf(t[i]);
    }
    return out;
}

std::vector<AssignedValue> AssignedValues(const QString& sql, QString& table)
{
    const std::vector<Token> t = Tokenize(sql);
    const int count = static_cast<int>(t.size());
    std::vector<int> markerAt(t.size(), -1);
    for (int i = 0, markers = 0; i < count; ++i)
        if (IsP(t[i], u'?'))
            markerAt[static_cast<size_t>(i)] = markers++;
    // where each token starts in `sql` (the N of an N'...' literal has no token)
    std::vector<int> startAt(t.size(), 0);
    for (int i = 0, pos = 0; i < count; ++i) {
        if (!QStringView(sql).mid(pos).startsWith(t[i].text))
            ++pos;
        startAt[static_cast<size_t>(i)] = pos;
        pos += static_cast<int>(t[i].text.size());
    }
    // The single value that starts at token i, ended by a ',', a ')', a ';', a keyword or the end.
    auto valueAt = [&](int i, AssignedValue& v) {
        QString sign;
        const int first = i;
        if (i >= 0 && (IsP(t[i], u'-') || IsP(t[i], u'+'))) {
            sign = t[i].text == u"-" ? QStringLiteral("-") : QString();
            i = Next(t, i);
            if (i < 0 || t[i].kind != Tok::Number)
                return false;
        }
        if (i < 0)
            return false;
        if (t[i].kind == Tok::Number)
            v.literal = sign + t[i].text;
        else if (t[i].kind == Tok::String)
            v.literal = t[i].text.mid(1, t[i].text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        else if (markerAt[static_cast<size_t>(i)] >= 0)
            v.marker = markerAt[static_cast<size_t>(i)];
        else
            return false;
        v.text = t[i].kind == Tok::String;
        v.offset = startAt[static_cast<size_t>(first)];
        v.length = startAt[static_cast<size_t>(i)] + static_cast<int>(t[i].text.size()) - v.offset;
        const int after = Next(t, i);
        return after < 0 || IsP(t[after], u',') || IsP(t[after], u')') || IsP(t[after], u';') || IsKeyword(t[after])
               || IsAnyOf(t[after], {"FROM", "RETURNING"});
    };
    // A possibly qualified name at token i (schema.table): its last part; `end` past it.
    auto nameAt = [&](int i, int& end) {
        QString name;
        while (i >= 0 && IsNameToken(t[i])) {
            name = NameOf(t[i]);
            end = i;
            const int dot = Next(t, i);
            if (dot < 0 || !IsP(t[dot], u'.'))
                break;
            i = Next(t, dot);
        }
        return name;
    };
    std::vector<AssignedValue> out;
    table.clear();
    const int verb = Next(t, -1);
    if (verb >= 0 && (Is(t[verb], "INSERT") || Is(t[verb], "UPDATE"))) {
        int at = Next(t, verb);
        if (at >= 0 && Is(t[verb], "INSERT") && Is(t[at], "INTO"))
            at = Next(t, at);
        int end = at;
        table = nameAt(at, end);
        const int open = Next(t, end);
        if (Is(t[verb], "INSERT") && open >= 0 && IsP(t[open], u'(')) {
            QStringList columns;
            const int close = Closing(t, open, count);
            for (int i = Next(t, open); i >= 0 && i < close; i = Next(t, i))
                if (IsNameToken(t[i]))
                    columns << NameOf(t[i]);
            int row = Next(t, close);
            if (row >= 0 && Is(t[row], "VALUES")) {
                // every row of values, each value with the column of its position
                for (row = Next(t, row); row >= 0 && IsP(t[row], u'(');) {
                    const int rowEnd = Closing(t, row, count);
                    int position = 0;
                    int depth = 0;
                    bool first = true;
                    for (int i = Next(t, row); i >= 0 && i < rowEnd; i = Next(t, i)) {
                        AssignedValue v;
                        if (first && depth == 0 && position < columns.size() && valueAt(i, v)) {
                            v.column = columns[position];
                            out.push_back(v);
                        }
                        first = false;
                        if (IsP(t[i], u'('))
                            ++depth;
                        else if (IsP(t[i], u')'))
                            --depth;
                        else if (depth == 0 && IsP(t[i], u',')) {
                            ++position;
                            first = true;
                        }
                    }
                    const int comma = Next(t, rowEnd);
                    if (comma < 0 || !IsP(t[comma], u','))
                        break;
                    row = Next(t, comma);
                }
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        if (!IsNameToken(t[i]))
            continue;
        const int eq = Next(t, i);
        AssignedValue v;
        if (eq >= 0 && IsP(t[eq], u'=') && valueAt(Next(t, eq), v)) {
            v.column = NameOf(t[i]);
            out.push_back(v);
        }
    }
    return out;
}

namespace {

// Whether a batch's statement `text` ends where a line starts the statement at token i: a
// definition (ALTER, DROP, CREATE TABLE / INDEX / VIEW; not a procedure or trigger, whose body
// holds statements) ends before any of them, a data statement before ALTER, CREATE or DROP.
bool EndsBefore(const QString& text, const std::vector<Token>& t, int i)
{
    const std::vector<Token> own = Tokenize(text);
    const int first = Next(own, -1);
    if (first < 0)
        return false;
    const int second = Next(own, first);
    const bool definition = IsAnyOf(own[first], {"ALTER", "DROP"}) ||
                            (Is(own[first], "CREATE") && second >= 0 && IsAnyOf(own[second], {"TABLE", "INDEX", "VIEW", "UNIQUE"}));
    if (definition)
        return true;
    return IsAnyOf(own[first], {"INSERT", "UPDATE", "DELETE", "SELECT"}) && IsAnyOf(t[i], {"ALTER", "CREATE", "DROP"});
}

// Whether token i starts a line with a statement that cannot continue a definition: ALTER TABLE,
// CREATE TABLE / INDEX / VIEW, DROP TABLE, or INSERT / UPDATE / DELETE that no ON, FOR, OF or
// AFTER precedes (those belong to a foreign key or trigger clause).
bool StartsStatementOnNewLine(const std::vector<Token>& t, int i)
{
    const int before = i - 1;
    if (before < 0 || t[before].kind != Tok::Space || !t[before].text.contains(u'\n'))
        return false;
    const int next = Next(t, i);
    if (IsAnyOf(t[i], {"ALTER", "DROP"}))
        return next >= 0 && Is(t[next], "TABLE");
    if (Is(t[i], "CREATE"))
        return next >= 0 && IsAnyOf(t[next], {"TABLE", "INDEX", "VIEW", "UNIQUE"});
    if (!IsAnyOf(t[i], {"INSERT", "UPDATE", "DELETE"}))
        return false;
    const int p = Prev(t, i);
    return p < 0 || !(IsAnyOf(t[p], {"ON", "FOR", "OF", "AFTER"}) || IsP(t[p], u','));
}

} // namespace

std::vector<BatchStatement> SplitBatch(const QString& sql)
{
    std::vector<BatchStatement> out;
    BatchStatement current;
    bool blank = true;
    int depth = 0;
    auto finish = [&]() {
        if (!blank)
            out.push_back(current);
        current = BatchStatement();
        blank = true;
    };
    const std::vector<Token> tokens = Tokenize(sql);
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
        const Token& t = tokens[static_cast<size_t>(i)];
        if (IsP(t, u';') && depth == 0) {
            finish();
            continue;
        }
        if (depth == 0 && !blank && StartsStatementOnNewLine(tokens, i) && EndsBefore(current.text, tokens, i))
            finish();
        if (IsP(t, u'('))
            ++depth;
        else if (IsP(t, u')') && depth > 0)
            --depth;
        else if (IsP(t, u'?'))
            ++current.markers;
        if (t.kind != Tok::Space && t.kind != Tok::Comment)
            blank = false;
        current.text += t.text;
    }
    finish();
    return out;
}

bool SplitConditional(const QString& sql, QString& query, bool& negated, QString& statement)
{
    const std::vector<Token> t = Tokenize(sql);
    int i = Next(t, -1);
    if (i < 0 || !Is(t[i], "IF"))
        return false;
    i = Next(t, i);
    const bool isNot = i >= 0 && Is(t[i], "NOT");
    if (isNot)
        i = Next(t, i);
    if (i < 0 || !Is(t[i], "EXISTS"))
        return false;
    const int open = Next(t, i);
    if (open < 0 || !IsP(t[open], u'('))
        return false;
    const int close = Closing(t, open, static_cast<int>(t.size()));
    if (close >= static_cast<int>(t.size()) || Next(t, close) < 0)
        return false;
    QString inner;
    for (int j = open + 1; j < close; ++j)
        inner += t[j].text;
    QString rest;
    for (int j = close + 1; j < static_cast<int>(t.size()); ++j)
        rest += t[j].text;
    query = inner.trimmed();
    statement = rest.trimmed();
    negated = isNot;
    return true;
}

QString StatementVerb(const QString& sql)
{
    for (const Token& t : Tokenize(sql)) {
        if (t.kind == Tok::Space || t.kind == Tok::Comment || IsP(t, u'('))
            continue;
        return t.kind == Tok::Word ? t.text.toUpper() : QString();
    }
    return QString();
}

bool SplitSetDefault(const QString& sql, QString& table, QString& column, QString& expression)
{
    static const QRegularExpression re(QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(\"[^\"]+\"|\\[[^\\]]+\\]|\\S+)\\s+ALTER\\s+COLUMN\\s+"
                                                      "(\"[^\"]+\"|\\[[^\\]]+\\]|\\S+)\\s+SET\\s+DEFAULT\\s+(.+?)\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return false;
    auto unquote = [](QString name) {
        if (name.size() >= 2 && (name.startsWith(u'"') || name.startsWith(u'[')))
            name = name.mid(1, name.size() - 2);
        return name;
    };
    table = unquote(m.captured(1));
    column = unquote(m.captured(2));
    expression = m.captured(3);
    return true;
}

QString WithColumnDefault(const QString& createSql, const QString& column, const QString& expression, bool& hadDefault)
{
    hadDefault = false;
    const std::vector<Token> t = Tokenize(createSql);
    int open = -1;
    for (int i = 0; i < static_cast<int>(t.size()) && open < 0; ++i)
        if (IsP(t[i], u'('))
            open = i;
    if (open < 0)
        return QString();
    int depth = 0;
    int defFirst = Next(t, open);
    for (int i = open; i < static_cast<int>(t.size()); ++i) {
        if (IsP(t[i], u'(')) {
            ++depth;
            continue;
        }
        const bool closes = IsP(t[i], u')') && depth == 1;
        if (IsP(t[i], u')'))
            --depth;
        if (!(closes || (depth == 1 && IsP(t[i], u','))))
            continue;
        // the definition from defFirst to i (exclusive)
        if (defFirst >= 0 && defFirst < i && NameOf(t[defFirst]).compare(column, Qt::CaseInsensitive) == 0 &&
            !IsAnyOf(t[defFirst], {"CONSTRAINT", "PRIMARY", "UNIQUE", "FOREIGN", "CHECK"})) {
            for (int j = defFirst; j < i; ++j)
                hadDefault = hadDefault || Is(t[j], "DEFAULT");
            if (hadDefault)
                return QString();
            QString out;
            int last = i - 1;
            while (last > defFirst && (t[last].kind == Tok::Space || t[last].kind == Tok::Comment))
                --last;
            for (int j = 0; j < static_cast<int>(t.size()); ++j) {
                out += t[j].text;
                if (j == last)
                    out += QStringLiteral(" DEFAULT ") + expression;
            }
            return out;
        }
        if (closes)
            break;
        defFirst = Next(t, i);
    }
    return QString();
}

} // namespace tv::ado
