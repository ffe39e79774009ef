// The SQLite back-end: the embedded default. Qt opens the database file; statements then run
// on SQLite's own interface (prepared statements, typed column reads), which is what lets a
// client-side cursor of a million rows load about as fast as a bare forward-only query.
//
// Invariants:
//  1. A database is the file <folder>/<catalog>.sqlite; opening never creates it.
//  2. Each connection registers the collations TVCI (text) and TVDATE (dates), a LIKE, UPPER and
//     LOWER that fold Greek and Latin case, the number functions of SqliteNumbers.h and the T-SQL
//     functions' helpers (SqliteFunctions.cpp); foreign keys are enforced.
//  3. Dates are stored as 'yyyy-mm-dd hh:mm:ss.fff' text; parameters of type VT_DATE are bound in
//     that form, and TVDATE compares other date forms after normalising them.
//  4. A stored integer is never narrowed when it is read: one beyond its column's declared type
//     (SQLite keeps any integer in any column, e.g. 99999 written by another program into a
//     smallint) is read as the wider value (IntegerOfType), so it is shown, and refused on the way
//     back by the field's range, instead of turning into another number.
//  5. A number column holds what SQL Server would hold: the bridge writes every value an INSERT
//     or UPDATE stores in one as tv_cast to the column's type (SqliteNumbers.h), which rounds
//     a decimal to its scale, cuts a fraction made a whole number, and refuses a value beyond the
//     type or a text that is no number with SQL Server's error; arithmetic, CAST, ROUND, SUM and
//     AVG are computed by the same functions to the type SQL Server gives them (TsqlTyper.h), so
//     no engine rule of SQLite's (integer division of a whole decimal, binary noise in sums, the
//     storage class of the first row) decides a value.
//     A decimal the layer binds (a bound adNumeric, AddNew, a field write) is bound as its text,
//     which tv_cast reads whole: rounded to its column's scale, a value that a double would not
//     read back as is refused then (DataOverflow, "... has more significant digits than ...").
//     A double is read through its shortest text, so a value reads back as written
//     (12345678.994 in a decimal(38,10) reads 12345678.9940000000, without binary noise).
//  6. Text columns of a length and date columns hold what SQL Server holds (SqliteColumnRules.h):
//     triggers that each connection adds to a table that lacks them refuse a text too long and
//     a text that is no date, and keep dates in the stored form, rounded and within their type's
//     range.
//
// Why numbers are converted in the statement, and neither by STRICT tables nor by triggers: SQLite's
// STRICT tables refuse a value of the wrong storage class, but SQL Server converts where STRICT
// refuses (2.7 into an int column is 2, 12.505 into decimal(10,2) is 12.51, '12.50' into a
// decimal is 12.50) and refuses where STRICT takes (256 into a tinyint, 99999 into a smallint):
// a STRICT table would still need every value converted on its way in, its columns could no
// longer be declared with SQL Server's types (the layer would keep a catalogue of its own beside
// SQLite's for what the declared type tells today), and a file of an earlier version would have to
// be copied table by table to become STRICT. The triggers of earlier versions rounded each row
// after it was written (a second write of every row: a bulk write of decimals cost half as much
// again as one of doubles) and made the file unwritable by any program without tv_decimal. One
// conversion where a value meets its column costs one function call per value, needs nothing in
// the file, and serves every road (literals, bound values, AddNew, SET, INSERT ... SELECT).
#include "platform/ado/Backend.h"
#include "platform/ado/FieldTypes.h"
#include "platform/ado/Identity.h"
#include "platform/ado/TsqlTokens.h"
#include "platform/ado/RowStore.h"
#include "platform/ado/SqliteColumnRules.h"
#include "platform/ado/SqliteNumbers.h"
#include "platform/ado/SqliteTextFunctions.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSysInfo>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlDriver>
#include <QtSql/QSqlError>

#include <sqlite3.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace tv::ado {

void RegisterTsqlFunctions(sqlite3* db);  // SqliteFunctions.cpp

namespace {

std::atomic<long> g_nextSpid{51};
std::atomic<int> g_connectionSerial{0};

QString SqliteFile(const ConnectionString& cs)
{
    const QString catalog = cs.Catalog().trimmed();
    if (!IsSafeDatabaseName(catalog))
        Raise(E_FAIL, QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(catalog), kProviderSource);
    // Database names are case-insensitive, as on SQL Server: an existing file is found whatever
    // the case the name is written in.
    const QDir folder(cs.SqliteFolder());
    const QString name = catalog + QStringLiteral(".sqlite");
    if (!folder.exists(name)) {
        for (const QString& file : folder.entryList({QStringLiteral("*.sqlite")}, QDir::Files)) {
            if (file.compare(name, Qt::CaseInsensitive) == 0)
                return folder.filePath(file);
        }
    }
    return folder.filePath(name);
}

int CollateText(void*, int n1, const void* s1, int n2, const void* s2)
{
    return CompareTextCI(static_cast<const char16_t*>(s1), n1 / 2, static_cast<const char16_t*>(s2), n2 / 2);
}

// TVDATE: dates compare as the moments they name. The stored form 'yyyy-mm-dd hh:mm:ss.fff'
// compares as it is; another text (a bound value) is read as SQL Server reads a text it compares
// with a date, under the connection's DATEFORMAT (`order`), and a text that is no date compares
// as it stands.
int CollateDate(void* order, int n1, const void* s1, int n2, const void* s2)
{
    const auto moment = [order](const void* s, int n) {
        const char* text = static_cast<const char*>(s);
        if (IsHeldDate(text, n, DateKind::Datetime))
            return QByteArray::fromRawData(text, n);
        const DateValue v = DateFromText(QString::fromUtf8(text, n), DateKind::Datetime, *static_cast<const DateOrder*>(order));
        return v.ok() ? v.stored.toUtf8() : QByteArray(text, n);
    };
    const QByteArray a = moment(s1, n1);
    const QByteArray b = moment(s2, n2);
    const int c = std::memcmp(a.constData(), b.constData(), static_cast<size_t>(std::min(a.size(), b.size())));
    return c != 0 ? c : a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* pattern = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    const qsizetype np = sqlite3_value_bytes16(argv[0]) / 2;
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(argv[1]));
    const qsizetype nt = sqlite3_value_bytes16(argv[1]) / 2;
    char16_t escape = 0;
    if (argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        const auto* e = static_cast<const char16_t*>(sqlite3_value_text16(argv[2]));
        if (sqlite3_value_bytes16(argv[2]) != 2) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    sqlite3_result_int(ctx, LikeMatchCI(text, nt, pattern, np, escape) ? 1 : 0);
}

// The stored date form 'yyyy-mm-dd hh:mm:ss.fff' (an expression over dates gives it untyped).
bool IsStoredDate(const unsigned char* text)
{
    static const char kPattern[] = "dddd-dd-dd dd:dd:dd.ddd";
    if (!text)
        return false;
    for (int i = 0; kPattern[i]; ++i) {
        const unsigned char c = text[i];
        if (kPattern[i] == 'd' ? (c < '0' || c > '9') : c != static_cast<unsigned char>(kPattern[i]))
            return false;
    }
    return text[sizeof(kPattern) - 1] == 0;
}

// ParseDateText of a NUL-terminated UTF-8 text; a short ASCII one (every stored date) is read
// without allocating a QString.
bool ParseDateUtf8(const char* text, double& oleDate)
{
    if (text && ParseStoredDate(text, static_cast<qsizetype>(std::strlen(text)), oleDate))
        return true;
    char16_t wide[40];
    int n = 0;
    for (; text && text[n] && n < 40; ++n) {
        if (static_cast<unsigned char>(text[n]) >= 0x80)
            break;
        wide[n] = static_cast<char16_t>(text[n]);
    }
    if (text && text[n] == 0)
        return ParseDateText(QString::fromRawData(reinterpret_cast<const QChar*>(wide), n), oleDate);
    return ParseDateText(QString::fromUtf8(text), oleDate);
}

DataTypeEnum TypeOfStorage(int storage)
{
    switch (storage) {
    case SQLITE_INTEGER: return adInteger;
    case SQLITE_FLOAT: return adDouble;
    case SQLITE_BLOB: return adVarBinary;
    default: return adVarChar;
    }
}

double Pow10(int n)
{
    static const double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    return kPowers[n < 0 ? 0 : (n > 18 ? 18 : n)];
}

// The shortest text that reads back as `d` (at most 17 significant digits).
QString ShortestText(double d)
{
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

// A DECIMAL of value scaled / 10^scale.
bool DecimalFromScaled(long long scaled, int scale, DECIMAL& d)
{
    d = DECIMAL();
    d.scale = static_cast<BYTE>(scale);
    d.sign = scaled < 0 ? DECIMAL_NEG : 0;
    d.Lo64 = scaled < 0 ? 0ull - static_cast<unsigned long long>(scaled) : static_cast<unsigned long long>(scaled);
    return true;
}

// A decimal is stored as a 64-bit integer when whole, else as a double, which keeps 15
// significant digits whole: a value the stored double would not read back as (its shortest
// text has other digits) is refused with kNotKeptWhole when written, never stored changed.

// tv_spelling(sql, name, column): the spelling that the CREATE text `sql` records for `name`, the
// object's own (column 0) or a column's (SpellingsOf); `name` itself when none is recorded. The
// catalogue views report names through it. The last text read is kept: a catalogue query asks
// for every column of one table in a row.
struct SpellingCache {
    QString sql;
    StoredSpellings spellings;
};

void SpellingFunction(sqlite3_context* ctx, int, sqlite3_value** v)
{
    const auto text = [](sqlite3_value* value) {
        const auto* p = static_cast<const char16_t*>(sqlite3_value_text16(value));
        return p ? QString::fromUtf16(p, sqlite3_value_bytes16(value) / 2) : QString();
    };
    const QString name = text(v[1]);
    if (!tsql::HoldsNonAscii(name) || sqlite3_value_type(v[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, v[1]);
        return;
    }
    auto* cache = static_cast<SpellingCache*>(sqlite3_user_data(ctx));
    const QString sql = text(v[0]);
    if (sql != cache->sql) {
        cache->sql = sql;
        cache->spellings = SpellingsOf(sql);
    }
    QString spelled = sqlite3_value_int(v[2]) != 0 ? cache->spellings.columns.value(tsql::FoldedName(name)) : cache->spellings.object;
    if (!tsql::SameName(spelled, name))
        spelled = name;
    sqlite3_result_text16(ctx, spelled.utf16(), static_cast<int>(spelled.size() * 2), SQLITE_TRANSIENT);
}

class SqliteBackend;

class SqliteRows final : public RowSource {
public:
    SqliteRows(SqliteBackend* owner, sqlite3_stmt* st, const QString& verb);
    ~SqliteRows() override { sqlite3_finalize(m_st); }
    bool Next(_variant_t* out) override;
    bool NextInto(RowStore& store) override;
    void FirstStep();
    void TypeComputedColumns(const std::vector<SqlType>& types, const std::vector<bool>& plain) override
    {
        RowSource::TypeComputedColumns(types, plain);
        for (size_t i = 0; i < types.size() && i < m_guessed.size(); ++i)
            if (types[i].IsKnown() && types[i].kind != SqlType::Null && !(i < plain.size() && plain[i] && !m_columns[i].baseTable.isEmpty()))
                m_guessed[i] = false;
    }

private:
    void Describe();
    // Gives the columns whose names the engine keeps folded their declared spelling.
    void SpellAsDeclared();
    // Steps to the next row unless the first one is still pending; false at the end.
    bool Step();
    // Column i of the current row, to `out` (a VariantOut or a CellOut); an integer beyond its
    // declared type is read wide (invariant 4).
    template <class Out>
    void Convert(int i, Out& out) const;
    SqliteBackend* m_owner;
    sqlite3_stmt* m_st;
    QString m_verb;
    bool m_havePending = false;
    bool m_done = false;
    std::vector<bool> m_typed;  // column has a declared type
    // A column of no known type, described by its first value: each value is read by its own
    // storage class, so that a fraction after a whole first value is never made whole.
    std::vector<bool> m_guessed;
};

class SqliteBackend final : public Backend {
public:
    ~SqliteBackend() override { Close(); }
    BackendKind Kind() const override { return BackendKind::SQLite; }

    void Open(const ConnectionString& cs, long timeoutSeconds) override
    {
        Close();
        const QString file = SqliteFile(cs);
        if (!QFileInfo::exists(file))
            Raise(E_FAIL, QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(cs.Catalog()), kProviderSource);
        m_name = QStringLiteral("tvado-sqlite-%1").arg(++g_connectionSerial);
        {
            // Held, not looked up by name again: a connection may be closed on another thread
            // than the one that opened it, and Qt hands a named connection only to its own.
            m_qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            m_qdb.setDatabaseName(file);
            m_qdb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg((timeoutSeconds > 0 ? timeoutSeconds : 15) * 1000));
            if (!m_qdb.open()) {
                const QString text = m_qdb.lastError().text();
                m_qdb = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
                m_name.clear();
                Raise(E_FAIL, QStringLiteral("Cannot open database \"%1\" requested by the login. %2").arg(cs.Catalog(), text), kProviderSource);
            }
            const QVariant h = m_qdb.driver()->handle();
            if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
                m_db = *static_cast<sqlite3* const*>(h.constData());
        }
        if (!m_db) {
            Close();
            Raise(E_FAIL, QStringLiteral("The SQLite driver gave no database handle."), kProviderSource);
        }
        m_catalog = cs.Catalog();
        m_folder = cs.SqliteFolder();
        m_spid = g_nextSpid++;
        sqlite3_create_collation(m_db, "TVCI", SQLITE_UTF16, nullptr, &CollateText);
        sqlite3_create_collation(m_db, "TVDATE", SQLITE_UTF8, &m_dateOrder, &CollateDate);
        sqlite3_create_function(m_db, "like", 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, &LikeFunction, nullptr, nullptr);
        sqlite3_create_function(m_db, "like", 3, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, &LikeFunction, nullptr, nullptr);
        RegisterNumberFunctions(m_db);
        RegisterColumnRuleFunctions(m_db, &m_dateOrder);
        RegisterTextFunctions(m_db);
        RegisterIdentityFunctions(m_db);
        RegisterTsqlFunctions(m_db);
        sqlite3_create_function_v2(m_db, "tv_spelling", 3, SQLITE_UTF16 | SQLITE_DETERMINISTIC, new SpellingCache, &SpellingFunction, nullptr, nullptr,
                                   [](void* p) { delete static_cast<SpellingCache*>(p); });
        sqlite3_exec(m_db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
        ReindexUnderCollationOrder(m_db);
        // a database of an earlier version loses its rounding triggers and gets the column rules'
        // triggers; one that cannot be written now (read-only, locked) keeps what it has
        try {
            DropScaleTriggers();
            KeepColumnRules(m_db, "main");
        } catch (const _com_error&) {
        }
    }

    void Close() override
    {
        m_db = nullptr;
        m_tranCount = 0;
        if (m_name.isEmpty())
            return;
        m_qdb.close();
        m_qdb = QSqlDatabase();   // removing a connection while a copy of it lives leaves it dangling
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
    }

    bool IsOpen() const override { return m_db != nullptr; }
    QString DatabaseName() const override { return m_catalog; }
    long SessionId() const override { return m_spid; }
    QString ServerName() const override { return QSysInfo::machineHostName(); }

    void Begin() override
    {
        if (m_tranCount > 0)
            Raise(E_FAIL, QStringLiteral("Only one transaction can be active on this session."), kProviderSource);
        // SQLite's transactions are serializable; the stricter levels take the write lock at
        // once, so that two of them cannot both read and then fail on their first write.
        ExecSimple(m_isolation >= adXactRepeatableRead ? "BEGIN IMMEDIATE" : "BEGIN", QStringLiteral("BEGIN"));
        m_tranCount = 1;
    }
    void Commit() override
    {
        if (m_tranCount == 0)
            Raise(E_FAIL, QStringLiteral("No transaction is active."), kProviderSource);
        // some errors (a full disk, a lost lock) make SQLite roll the whole transaction back
        if (sqlite3_get_autocommit(m_db)) {
            m_tranCount = 0;
            TransactionLost();
        }
        ExecSimple("COMMIT", QStringLiteral("COMMIT"));
        m_tranCount = 0;
    }
    void Rollback() override
    {
        if (m_tranCount == 0)
            Raise(E_FAIL, QStringLiteral("No transaction is active."), kProviderSource);
        m_tranCount = 0;
        if (!sqlite3_get_autocommit(m_db))
            ExecSimple("ROLLBACK", QStringLiteral("ROLLBACK"));
    }

    [[noreturn]] void RaiseLast(int rc, const QString& verb)
    {
        const int ext = sqlite3_extended_errcode(m_db);
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        if ((rc & 0xff) == SQLITE_CONSTRAINT) {
            QString kind = QStringLiteral("CHECK");
            if (ext == SQLITE_CONSTRAINT_FOREIGNKEY)
                kind = verb == u"DELETE" ? QStringLiteral("REFERENCE") : QStringLiteral("FOREIGN KEY");
            else if (ext == SQLITE_CONSTRAINT_PRIMARYKEY)
                kind = QStringLiteral("PRIMARY KEY");
            else if (ext == SQLITE_CONSTRAINT_UNIQUE)
                kind = QStringLiteral("UNIQUE KEY");
            else if (ext == SQLITE_CONSTRAINT_NOTNULL)
                kind = QStringLiteral("NOT NULL");
            const QString detail = msg.section(u':', 1).trimmed();
            Raise(AdoHr::IntegrityViolation, IntegrityDescription(verb, kind, QChar(u'\'') + (detail.isEmpty() ? msg : detail) + QChar(u'\'')), kProviderSource);
        }
        if (msg == u"parser stack overflow" || msg.startsWith(QLatin1String("Expression tree is too large")))
            CommandError(QLatin1String(tsql::kNestedTooDeeply));  // SQLite nests less deeply than SQL Server
        if (msg == kTruncatedText || msg.endsWith(QLatin1String(kNotKeptWhole)))
            Raise(AdoHr::DataOverflow, msg, kProviderSource);
        if ((rc & 0xff) == SQLITE_INTERRUPT)
            Raise(AdoHr::Timeout, QStringLiteral("Query timeout expired"), kProviderSource);
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            Raise(AdoHr::Timeout, QStringLiteral("Lock request time out period exceeded."), kProviderSource);
        if (msg.startsWith(QLatin1String("no such table: ")))
            Raise(AdoHr::NoTable, QStringLiteral("Invalid object name '%1'.").arg(msg.mid(15)), kProviderSource);
        EngineError(msg);
    }

    void StartDeadline(long seconds)
    {
        if (seconds <= 0) {
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
            return;
        }
        m_deadline.start();
        m_deadlineMs = seconds * 1000;
        sqlite3_progress_handler(m_db, 2000, &SqliteBackend::Progress, this);
    }
    void EndDeadline() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }

    // Whether SQLite finds no statement in [tail, end): blanks, comments and ';' only.
    bool OnlyBlanksFollow(const char* tail, const char* end) const
    {
        while (tail && tail < end) {
            sqlite3_stmt* st = nullptr;
            const char* next = nullptr;
            const int rc = sqlite3_prepare_v2(m_db, tail, static_cast<int>(end - tail), &st, &next);
            const bool statement = st != nullptr;
            sqlite3_finalize(st);
            if (rc != SQLITE_OK || statement || next <= tail)
                return false;
            tail = next;
        }
        return true;
    }

protected:
    ExecResult Run(const QString& sql, const QString& verb, const std::vector<_variant_t>& params, long timeoutSeconds) override
    {
        QString table, column, expression;
        if (verb == u"ALTER" && SplitSetDefault(sql, table, column, expression)) {
            SetColumnDefault(table, column, expression);
            return ExecResult();
        }
        // a column dropped loses its triggers first; should the statement fail, they come back
        struct RulesKept {
            sqlite3* db;
            bool armed;
            ~RulesKept()
            {
                if (!armed || std::uncaught_exceptions() == 0)
                    return;
                try {
                    KeepColumnRules(db, "main");
                    KeepColumnRules(db, "temp");
                } catch (const _com_error&) {
                }
            }
        } kept{m_db, verb == u"ALTER" && ForgetColumnRules(m_db, sql)};
        if (sql.contains(QChar(u'\0')))
            CommandError(QLatin1String(tsql::kNulInStatement));
        const QByteArray utf8 = sql.toUtf8();
        const char* end = utf8.constData() + utf8.size();
        const char* tail = nullptr;
        sqlite3_stmt* st = nullptr;
        ExecResult result;
        StartDeadline(timeoutSeconds);
        int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &st, &tail);
        if (rc != SQLITE_OK) {
            EndDeadline();
            RaiseLast(rc, verb);
        }
        // exactly the one statement the layer wrote runs: anything after it but blanks and
        // comments refuses the whole
        if (!OnlyBlanksFollow(tail, end)) {
            sqlite3_finalize(st);
            EndDeadline();
            CommandError(QLatin1String(tsql::kMoreThanOneStatement));
        }
        if (st) {
            const QString stmtVerb = StatementVerb(sql);
            try {
                const int count = sqlite3_bind_parameter_count(st);
                for (int i = 1; i <= count && static_cast<size_t>(i) <= params.size(); ++i)
                    Bind(st, i, params[static_cast<size_t>(i - 1)]);
            } catch (...) {
                sqlite3_finalize(st);  // a value refused as it is bound leaves no statement behind
                EndDeadline();
                throw;
            }
            if (sqlite3_column_count(st) > 0) {
                auto rows = std::make_unique<SqliteRows>(this, st, stmtVerb);
                rows->FirstStep();
                EndDeadline();
                result.rows = std::move(rows);
                return result;
            }
            do
                rc = sqlite3_step(st);
            while (rc == SQLITE_ROW);
            if (rc != SQLITE_DONE) {
                sqlite3_finalize(st);
                EndDeadline();
                RaiseLast(rc, stmtVerb);
            }
            if (stmtVerb == u"INSERT" || stmtVerb == u"UPDATE" || stmtVerb == u"DELETE")
                result.affected = sqlite3_changes(m_db);
            sqlite3_finalize(st);
        }
        EndDeadline();
        if (verb == u"CREATE" || verb == u"ALTER") {
            KeepColumnRules(m_db, "main");
            KeepColumnRules(m_db, "temp");
        }
        return result;
    }

    void Declare(const std::vector<DeclaredColumn>&) override {}
    void StatementStarts() override { m_schemaChecked = false; }

    SqlType ColumnType(const QString& table, const QString& column) override { return Table(table).types.value(tsql::FoldedName(column)); }
    QStringList TableColumns(const QString& table) override { return Table(table).names; }

public:
    // The spelling CREATE TABLE or CREATE VIEW gave `column` of `table`; empty when the table
    // has no such column.
    QString DeclaredSpelling(const QString& table, const QString& column)
    {
        for (const QString& name : Table(table).names)
            if (tsql::SameName(name, column))
                return name;
        return QString();
    }

protected:
    QStringList IdentityColumns(const QString& table) override { return SqliteIdentityColumns(m_db, table); }

    QStringList CatalogDatabases() const override
    {
        QStringList names;
        for (const QString& file : QDir(m_folder).entryList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name))
            names << file.left(file.size() - 7);
        return names;
    }

private:
    struct TableInfo {
        QStringList names;               // in order, spelled as declared
        QHash<QString, SqlType> types;   // by folded name
    };

    // The columns of `table` as declared, looked up once while the schema stays as it is.
    const TableInfo& Table(const QString& table)
    {
        if (!m_schemaChecked) {
            // another connection may have changed the tables since they were looked up
            m_schemaChecked = true;
            sqlite3_stmt* st = nullptr;
            long long version = -1;
            if (sqlite3_prepare_v2(m_db, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                version = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            if (version != m_schemaVersion)
                m_tables.clear();
            m_schemaVersion = version;
        }
        const QString key = tsql::FoldedName(table);
        auto it = m_tables.constFind(key);
        if (it != m_tables.constEnd())
            return it.value();
        TableInfo info;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT name, type FROM pragma_table_info(?1)", -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray name = tsql::StoredName(table, BackendKind::SQLite).toUtf8();
            sqlite3_bind_text(st, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW) {
                QString type;
                int a = 0;
                int b = 0;
                ParseDeclaredType(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))), type, a, b);
                const QString column = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                info.names << column;
                info.types.insert(tsql::FoldedName(column), ColumnSqlType(type, a, b));
            }
        }
        sqlite3_finalize(st);
        // a view's computed columns have no declared type: the layer wrote theirs in its text,
        // as it wrote there the spelling of names it keeps folded
        const bool untyped = std::any_of(info.types.cbegin(), info.types.cend(), [](const SqlType& t) { return !t.IsKnown(); });
        const bool folded = std::any_of(info.names.cbegin(), info.names.cend(), [](const QString& n) { return tsql::HoldsNonAscii(n); });
        if (!untyped && !folded)
            return m_tables.insert(key, info).value();
        const QString create = Single(QStringLiteral("SELECT sql FROM sqlite_temp_master WHERE name = ?1 COLLATE NOCASE AND type IN ('table', 'view') "
                                                     "UNION ALL SELECT sql FROM sqlite_master WHERE name = ?1 COLLATE NOCASE AND type IN ('table', 'view')"),
                                      {tsql::StoredName(table, BackendKind::SQLite)});
        const std::vector<SqlType> types = untyped ? ViewTypesOf(create) : std::vector<SqlType>();
        for (size_t k = 0; k < types.size() && k < static_cast<size_t>(info.names.size()); ++k) {
            SqlType& t = info.types[tsql::FoldedName(info.names[static_cast<qsizetype>(k)])];
            if (!t.IsKnown())
                t = types[k];
        }
        const StoredSpellings spellings = folded ? SpellingsOf(create) : StoredSpellings();
        for (QString& name : info.names)
            name = spellings.columns.value(tsql::FoldedName(name), name);
        return m_tables.insert(key, info).value();
    }

    // Runs one statement with text parameters; the first column of its first row ("" when none).
    QString Single(const QString& sql, const QStringList& texts = {})
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &st, nullptr);
        if (rc != SQLITE_OK)
            RaiseLast(rc, QStringLiteral("ALTER"));
        for (int i = 0; i < texts.size(); ++i) {
            const QByteArray v = texts[i].toUtf8();
            sqlite3_bind_text(st, i + 1, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        }
        QString value;
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            RaiseLast(rc, QStringLiteral("ALTER"));
        return value;
    }

    // A column's default cannot be altered in SQLite: the default is written into the table's
    // stored definition instead, which changes nothing stored in the rows (the way SQLite
    // documents for changing defaults). Temporary tables are looked up first, as SQLite does.
    void SetColumnDefault(const QString& table, const QString& column, const QString& expression)
    {
        QString schema;
        QString create;
        for (const char* candidate : {"temp", "main"}) {
            create = Single(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE").arg(QLatin1String(candidate)),
                            {table});
            if (!create.isEmpty()) {
                schema = QLatin1String(candidate);
                break;
            }
        }
        if (create.isEmpty())
            Raise(AdoHr::NoTable, QStringLiteral("Invalid object name '%1'.").arg(table), kProviderSource);
        bool hadDefault = false;
        const QString changed = WithColumnDefault(create, column, expression, hadDefault);
        if (hadDefault)
            CommandError(QStringLiteral("Column already has a DEFAULT bound to it."));
        if (changed.isEmpty())
            CommandError(QStringLiteral("Invalid column name '%1'.").arg(column));
        // the new definition must compile (a default SQLite refuses would leave a schema that
        // does not read back): try it on a scratch table first
        Single(QStringLiteral("CREATE TEMP TABLE tv_default_probe ") + changed.mid(changed.indexOf(u'(')));
        Single(QStringLiteral("DROP TABLE temp.tv_default_probe"));
        Single(QStringLiteral("SAVEPOINT tv_set_default"));
        try {
            const long version = Single(QStringLiteral("PRAGMA %1.schema_version").arg(schema)).toLong();
            Single(QStringLiteral("PRAGMA writable_schema = ON"));
            Single(QStringLiteral("UPDATE %1.sqlite_master SET sql = ?1 WHERE type = 'table' AND name = ?2 COLLATE NOCASE").arg(schema), {changed, table});
            Single(QStringLiteral("PRAGMA %1.schema_version = %2").arg(schema).arg(version + 1));
            Single(QStringLiteral("PRAGMA writable_schema = OFF"));
            Single(QStringLiteral("SELECT * FROM %1.sqlite_master LIMIT 0").arg(schema));  // the schema reads back
            Single(QStringLiteral("RELEASE tv_set_default"));
        } catch (...) {
            sqlite3_exec(m_db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "ROLLBACK TO tv_set_default", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE tv_set_default", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // Databases of earlier versions round what is written to their exact-number columns by
    // triggers that call tv_decimal (one pair per column, named tv_scale_<table>_<column>_i and
    // _u). The bridge converts every value written to a number column now (invariant 5); the
    // triggers would cost a second write of each row and keep other programs from writing the
    // file, so they go. Raises as a statement does.
    void DropScaleTriggers()
    {
        QStringList drops;
        sqlite3_stmt* st = nullptr;
        const char* const sql = "SELECT name FROM main.sqlite_master WHERE type = 'trigger' AND name GLOB 'tv_scale_*'";
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            RaiseLast(sqlite3_errcode(m_db), QStringLiteral("DROP"));
        while (sqlite3_step(st) == SQLITE_ROW)
            drops << QStringLiteral("DROP TRIGGER IF EXISTS main.\"%1\"")
                         .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).replace(u'"', QLatin1String("\"\"")));
        sqlite3_finalize(st);
        for (const QString& drop : drops)
            Single(drop);
    }

    static int Progress(void* self)
    {
        auto* b = static_cast<SqliteBackend*>(self);
        return b->m_deadline.elapsed() > b->m_deadlineMs ? 1 : 0;
    }

    void ExecSimple(const char* sql, const QString& verb)
    {
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            RaiseLast(rc, verb);
    }

    static void Bind(sqlite3_stmt* st, int i, const _variant_t& v)
    {
        switch (v.vt) {
        case VT_EMPTY:
        case VT_NULL: sqlite3_bind_null(st, i); return;
        case VT_I2: sqlite3_bind_int(st, i, v.iVal); return;
        case VT_I4:
        case VT_INT: sqlite3_bind_int(st, i, v.lVal); return;
        case VT_I8: sqlite3_bind_int64(st, i, v.llVal); return;
        case VT_UI1: sqlite3_bind_int(st, i, v.bVal); return;
        case VT_UI4: sqlite3_bind_int64(st, i, v.ulVal); return;
        case VT_BOOL: sqlite3_bind_int(st, i, v.boolVal ? 1 : 0); return;
        case VT_R4: sqlite3_bind_double(st, i, v.fltVal); return;
        case VT_R8: sqlite3_bind_double(st, i, v.dblVal); return;
        case VT_DATE: {
            const QByteArray t = StoredDateText(v.date).toUtf8();
            sqlite3_bind_text(st, i, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            return;
        }
        case VT_BSTR: {
            const QString& s = v.BstrText();
            sqlite3_bind_text16(st, i, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
            return;
        }
        case VT_ARRAY | VT_UI1: {
            const QByteArray& b = v.Bytes();
            sqlite3_bind_blob(st, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            return;
        }
        default: {
            _variant_t text;
            text.ChangeType(VT_BSTR, &v);
            const QByteArray t = text.BstrText().toUtf8();
            sqlite3_bind_text(st, i, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
        }
    }

    QString m_name;
    QSqlDatabase m_qdb;
    QString m_catalog;
    QString m_folder;
    sqlite3* m_db = nullptr;
    long m_spid = 0;
    QElapsedTimer m_deadline;
    qint64 m_deadlineMs = 0;
    QHash<QString, TableInfo> m_tables;                     // declared columns by table (lower case)
    long long m_schemaVersion = -1;                         // of the database when they were looked up
    bool m_schemaChecked = false;                           // in this statement
};

SqliteRows::SqliteRows(SqliteBackend* owner, sqlite3_stmt* st, const QString& verb) : m_owner(owner), m_st(st), m_verb(verb)
{
    Describe();
}

void SqliteRows::Describe()
{
    const int n = sqlite3_column_count(m_st);
    m_columns.resize(n);
    m_typed.assign(n, false);
    m_guessed.assign(n, false);
    for (int i = 0; i < n; ++i) {
        ColumnInfo& c = m_columns[i];
        c.name = QString::fromUtf8(sqlite3_column_name(m_st, i));
        const char* table = sqlite3_column_table_name(m_st, i);
        const char* origin = sqlite3_column_origin_name(m_st, i);
        bool nullable = true;
        if (table && origin) {
            c.baseTable = QString::fromUtf8(table);
            c.baseColumn = QString::fromUtf8(origin);
            int notNull = 0;
            int primaryKey = 0;
            int autoinc = 0;
            if (sqlite3_table_column_metadata(sqlite3_db_handle(m_st), sqlite3_column_database_name(m_st, i), table, origin, nullptr, nullptr,
                                              &notNull, &primaryKey, &autoinc) == SQLITE_OK)
                nullable = !notNull && !primaryKey;
        }
        const char* decl = sqlite3_column_decltype(m_st, i);
        if (!decl) {
            DescribeSqlType(c, QStringLiteral("varchar"), 8000, 0, 0, true, false);
            continue;
        }
        m_typed[i] = true;
        QString name;
        int a = 0;
        int b = 0;
        ParseDeclaredType(QString::fromUtf8(decl), name, a, b);
        DescribeSqlType(c, name, a, a, b, nullable, !c.baseTable.isEmpty());
    }
    SpellAsDeclared();
}

void SqliteRows::SpellAsDeclared()
{
    // a name beyond ASCII is kept folded: its table's or view's record spells it as declared,
    // looked up in the column's own table, else in the tables and views the statement names
    QStringList sources;
    bool read = false;
    for (ColumnInfo& c : m_columns) {
        if (!tsql::HoldsNonAscii(c.name) || tsql::FoldedName(c.name) != c.name)
            continue;
        QString spelling = !c.baseTable.isEmpty() && tsql::SameName(c.name, c.baseColumn) ? m_owner->DeclaredSpelling(c.baseTable, c.name) : QString();
        if (!read) {
            sources = StatementIdentifiers(QString::fromUtf8(sqlite3_sql(m_st)));
            read = true;
        }
        for (qsizetype k = 0; spelling.isEmpty() && k < sources.size(); ++k)
            spelling = m_owner->DeclaredSpelling(sources[k], c.name);
        if (!spelling.isEmpty())
            c.name = spelling;
    }
}

void SqliteRows::FirstStep()
{
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW) {
        m_havePending = true;
        // columns without a declared type take the type of their first value
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (m_typed[i])
                continue;
            const int storage = sqlite3_column_type(m_st, static_cast<int>(i));
            const DataTypeEnum t = TypeOfStorage(storage);
            m_guessed[i] = true;
            if (t == adInteger)
                DescribeSqlType(m_columns[i], QStringLiteral("int"), 0, 0, 0, true, false);
            else if (t == adDouble)
                DescribeSqlType(m_columns[i], QStringLiteral("float"), 0, 0, 0, true, false);
            else if (t == adVarBinary)
                DescribeSqlType(m_columns[i], QStringLiteral("varbinary"), 8000, 0, 0, true, false);
            else if (t == adVarChar && IsStoredDate(sqlite3_column_text(m_st, static_cast<int>(i))))
                DescribeSqlType(m_columns[i], QStringLiteral("datetime"), 0, 0, 0, true, false);  // GETDATE(), MAX(date), ...
        }
        return;
    }
    m_done = true;
    if (rc != SQLITE_DONE)
        m_owner->RaiseLast(rc, m_verb);
}

bool SqliteRows::Step()
{
    if (m_done)
        return false;
    if (!m_havePending) {
        const int rc = sqlite3_step(m_st);
        if (rc != SQLITE_ROW) {
            m_done = true;
            if (rc != SQLITE_DONE)
                m_owner->RaiseLast(rc, m_verb);
            return false;
        }
    }
    m_havePending = false;
    return true;
}

bool SqliteRows::Next(_variant_t* out)
{
    if (!Step())
        return false;
    const int n = static_cast<int>(m_columns.size());
    for (int i = 0; i < n; ++i) {
        VariantOut to{out[i]};
        Convert(i, to);
    }
    return true;
}

bool SqliteRows::NextInto(RowStore& store)
{
    if (!Step())
        return false;
    StoredCell* cells = store.NewRow();
    const int n = static_cast<int>(m_columns.size());
    for (int i = 0; i < n; ++i) {
        CellOut to{store, cells[i]};
        Convert(i, to);
    }
    return true;
}

template <class Out>
void SqliteRows::Convert(int i, Out& v) const
{
    const ColumnInfo& c = m_columns[i];
    if (IsTextual(c.type)) {
        // a text needs no look at its storage first: only a NULL has no text
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
        if (!p && sqlite3_column_type(m_st, i) == SQLITE_NULL)
            v = _variant_t::Null();
        else
            v.Utf8(p, sqlite3_column_bytes(m_st, i), c.type == adChar || c.type == adWChar ? c.definedSize : 0);
        return;
    }
    const int storage = sqlite3_column_type(m_st, i);
    if (storage == SQLITE_NULL) {
        v = _variant_t::Null();
        return;
    }
    // a column described by its first value: a fraction or a text after it is read as it is
    // stored (m_guessed), an integer in a float column as the double it is
    if (m_guessed[static_cast<size_t>(i)] && ((storage == SQLITE_FLOAT && c.type == adInteger) || (storage == SQLITE_TEXT && c.type != adDBTimeStamp))) {
        if (storage == SQLITE_FLOAT)
            v = _variant_t(sqlite3_column_double(m_st, i));
        else
            v = _variant_t(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, i)), sqlite3_column_bytes(m_st, i)));
        return;
    }
    switch (c.type) {
    case adInteger:
    case adSmallInt:
    case adUnsignedTinyInt:
    case adBigInt: {
        // SQLite keeps whatever integer it is given whatever the declared type: a value beyond
        // the type (stored by another program) is read whole, as a wider integer, not cut to it
        const sqlite3_int64 x = storage == SQLITE_FLOAT ? std::llround(sqlite3_column_double(m_st, i)) : sqlite3_column_int64(m_st, i);
        v = IntegerOfType(x, c.type);
        return;
    }
    case adBoolean: v = _variant_t(sqlite3_column_int64(m_st, i) != 0); return;
    case adDouble: v = _variant_t(sqlite3_column_double(m_st, i)); return;
    case adSingle: v = _variant_t(static_cast<float>(sqlite3_column_double(m_st, i))); return;
    case adNumeric:
    case adCurrency: {
        DECIMAL d;
        bool ok;
        const int scale = c.type == adCurrency ? 4 : c.scale;
        // a stored number is read once
        const sqlite3_int64 whole = storage == SQLITE_INTEGER ? sqlite3_column_int64(m_st, i) : 0;
        const double real = storage == SQLITE_FLOAT ? sqlite3_column_double(m_st, i) : 0.0;
        if (storage == SQLITE_INTEGER && scale <= 18)
            ok = DecimalFromScaled(whole, 0, d);
        else if (storage == SQLITE_FLOAT && scale <= 15 && std::fabs(real) < 1e15 / Pow10(scale))
            ok = DecimalFromScaled(std::llround(real * Pow10(scale)), scale, d);
        else if (storage == SQLITE_INTEGER)
            ok = DecimalFromText(QString::number(whole), d);
        else if (storage == SQLITE_FLOAT)
            ok = DecimalFromText(ShortestText(real), d);  // the digits it was written with, no binary noise
        else
            ok = DecimalFromText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, i))), d);
        if (!ok) {
            v = _variant_t(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, i))));
            return;
        }
        d = DecimalRescaled(d, c.type == adCurrency ? 4 : c.scale);
        if (c.type == adNumeric) {
            v = _variant_t(d);
            return;
        }
        CY cy;
        if (DecimalToCurrency(d, cy))
            v = _variant_t(cy);
        else
            v = _variant_t(d);  // past money's range (another program wrote it): read whole, never wrapped
        return;
    }
    case adDBTimeStamp: {
        double ole = 0;
        if (storage == SQLITE_TEXT && ParseDateUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, i)), ole))
            v = _variant_t(ole, VT_DATE);
        else if (storage == SQLITE_TEXT)
            v = _variant_t(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, i))));
        else
            v = _variant_t(sqlite3_column_double(m_st, i), VT_DATE);
        return;
    }
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: {
        const void* p = sqlite3_column_blob(m_st, i);
        v.Bytes(QByteArrayView(static_cast<const char*>(p), sqlite3_column_bytes(m_st, i)), p == nullptr);
        return;
    }
    default: {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
        v.Utf8(p, sqlite3_column_bytes(m_st, i), c.type == adChar || c.type == adWChar ? c.definedSize : 0);
    }
    }
}

} // namespace

std::unique_ptr<Backend> CreateSqliteBackend() { return std::make_unique<SqliteBackend>(); }

void CreateSqliteDatabase(const ConnectionString& cs)
{
    const QString file = SqliteFile(cs);
    if (QFileInfo::exists(file))
        Raise(E_FAIL, QStringLiteral("Database '%1' already exists.").arg(cs.Catalog()), kProviderSource);
    QDir().mkpath(QFileInfo(file).absolutePath());
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        MarkCollationOrder(db);
    }
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        Raise(E_FAIL, QStringLiteral("CREATE DATABASE failed for '%1'.").arg(cs.Catalog()), kProviderSource);
}

namespace {

// Copies every page of `from` into `to` in one step (a consistent picture of the source), waiting
// while either side is locked by another connection, up to the time-out (0: without end).
int CopyPages(sqlite3* from, sqlite3* to, long timeoutSeconds)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return sqlite3_errcode(to);
    QElapsedTimer waited;
    waited.start();
    int rc;
    for (;;) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        if (timeoutSeconds > 0 && waited.elapsed() > timeoutSeconds * 1000)
            break;
        sqlite3_sleep(50);
    }
    const int finished = sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? finished : rc;
}

// Opens a database file without creating it (or creating it when `create`); null on failure.
sqlite3* OpenFile(const QString& file, bool create)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

void RemoveDatabaseFiles(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

// Copies `source` into the new file `target` through a temporary file renamed at the end;
// `journal` is the journal mode the copy keeps. The SQLite result code.
int CopyToNewFile(sqlite3* source, const QString& target, const char* journal, long timeoutSeconds)
{
    const QString part = target + QStringLiteral(".part");
    RemoveDatabaseFiles(part);
    sqlite3* out = OpenFile(part, true);
    if (!out)
        return SQLITE_CANTOPEN;
    int rc = CopyPages(source, out, timeoutSeconds);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(out, QByteArray("PRAGMA journal_mode=").append(journal).constData(), nullptr, nullptr, nullptr);
    sqlite3_close(out);
    if (rc == SQLITE_OK && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        rc = SQLITE_IOERR;
    if (rc != SQLITE_OK)
        RemoveDatabaseFiles(part);
    return rc;
}

} // namespace

bool SqliteDatabaseExists(const ConnectionString& cs) { return QFileInfo::exists(SqliteFile(cs)); }

void SqliteBackupDatabase(const ConnectionString& cs, const QString& nativeFile, long timeoutSeconds)
{
    sqlite3* source = OpenFile(SqliteFile(cs), false);
    if (!source)
        CommandError(QStringLiteral("Could not open database '%1'.\nBACKUP DATABASE is terminating abnormally.").arg(cs.Catalog()));
    const int rc = CopyToNewFile(source, nativeFile, "DELETE", timeoutSeconds);
    sqlite3_close(source);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        CommandError(QStringLiteral("Lock request time out period exceeded.\nBACKUP DATABASE is terminating abnormally."));
    if (rc != SQLITE_OK)
        CommandError(QStringLiteral("Write on \"%1\" failed: %2\nBACKUP DATABASE is terminating abnormally.")
                         .arg(QDir::toNativeSeparators(nativeFile), QString::fromUtf8(sqlite3_errstr(rc))));
}

void SqliteRestoreDatabase(const ConnectionString& cs, const QString& nativeFile, long timeoutSeconds)
{
    sqlite3* source = OpenFile(nativeFile, false);
    if (!source)
        CommandError(QStringLiteral("Cannot open backup device '%1'.\nRESTORE DATABASE is terminating abnormally.").arg(QDir::toNativeSeparators(nativeFile)));
    const QString target = SqliteFile(cs);
    int rc;
    if (QFileInfo::exists(target)) {
        // over an existing database: SQLite writes it inside one transaction of its own
        sqlite3* out = OpenFile(target, false);
        rc = out ? CopyPages(source, out, timeoutSeconds) : SQLITE_CANTOPEN;
        sqlite3_close(out);
    } else {
        rc = CopyToNewFile(source, target, "WAL", timeoutSeconds);
    }
    sqlite3_close(source);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        CommandError(QStringLiteral("Exclusive access could not be obtained because the database is in use.\nRESTORE DATABASE is terminating abnormally."));
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
        MalformedBackup(QDir::toNativeSeparators(nativeFile));
    if (rc != SQLITE_OK)
        CommandError(QStringLiteral("RESTORE of database '%1' failed: %2\nRESTORE DATABASE is terminating abnormally.")
                         .arg(cs.Catalog(), QString::fromUtf8(sqlite3_errstr(rc))));
}

void DropSqliteDatabase(const ConnectionString& cs)
{
    const QString file = SqliteFile(cs);
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    QFile::remove(file + QStringLiteral("-journal"));
}

} // namespace tv::ado
