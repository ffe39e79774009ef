// The database engines behind the ADO stand-in. A Backend runs statements that the T-SQL bridge
// has already rewritten, and hands rows back with ADO's field metadata, as variants or straight
// into a client cursor's row store (RowStore.h).
//
// Invariants:
//  1. Every failure leaves as _com_error with the HRESULT SQL Server's provider gives for it
//     (integrity violations 0x80040E2F with a description that begins with the statement's
//     verb, time-outs 0x80040E31, other statement errors 0x80040E14); no text carries a password.
//  2. A RowSource yields each row once, in order; the first row has been fetched (and the
//     statement's errors raised) before Execute returns.
//  3. Column names come back spelled as the schema or the statement spells them.
#pragma once

#include "platform/ado/ColumnRules.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/TsqlBridge.h"
#include "platform/ado/TsqlTokens.h"
#include "platform/ado/Variant.h"

#include <QtCore/QHash>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tv::ado {

struct ColumnInfo {
    QString name;
    DataTypeEnum type = adVarChar;
    long definedSize = 0;
    long attributes = 0;
    BYTE precision = 255;
    BYTE scale = 255;
    QString baseTable;
    QString baseColumn;
};

class RowStore;

class RowSource {
public:
    virtual ~RowSource() = default;
    const std::vector<ColumnInfo>& Columns() const { return m_columns; }
    // Writes the next row's values to out[0..columns-1]; false at the end. Raises _com_error.
    virtual bool Next(_variant_t* out) = 0;
    // Appends the next row to `store` (whose columns are this source's); false at the end.
    // Raises as Next. The default stores what Next gives; a back-end may write its values
    // straight into the store.
    virtual bool NextInto(RowStore& store);
    // Gives each column the spelling the statement uses for it (SQL Server echoes the select
    // list's spelling); columns the statement does not name keep theirs.
    // Gives each computed column the SQL Server type the bridge found for it
    // (BridgeResult::resultTypes; Unknown leaves a column as it is, a plain column is Unknown
    // there). `plain`: for each, whether it is a column read as it stands from a table, a view or
    // a derived table: its type then serves only where the engine knows no table for it (a
    // view's or a derived table's computed column). Called before the first Next.
    virtual void TypeComputedColumns(const std::vector<SqlType>& types, const std::vector<bool>& plain = {});
    void SpellAsStatement(const QStringList& identifiers)
    {
        for (ColumnInfo& c : m_columns)
            for (const QString& id : identifiers)
                if (tsql::SameName(id, c.name)) {
                    c.name = id;
                    break;
                }
    }

protected:
    std::vector<ColumnInfo> m_columns;

private:
    std::vector<_variant_t> m_scratch;  // NextInto's row
};

struct ExecResult {
    std::unique_ptr<RowSource> rows;  // null for a statement without a result set
    long affected = -1;               // rows changed by the last data statement; -1 when none
    // A batch of several statements: the result sets after `rows`, in order (each already read
    // into memory); null when there are none.
    std::unique_ptr<ExecResult> next;
};

// Rows held in memory: a result read whole, so that the statements after it may run, or rows
// computed by the layer itself (columns and rows added before the first Next).
class BufferedRows : public RowSource {
public:
    BufferedRows() = default;
    // Reads every row of `source`; raises what its Next raises.
    explicit BufferedRows(RowSource& source);
    void AddColumn(const ColumnInfo& column) { m_columns.push_back(column); }
    // A row of one value per column.
    void AddRow(std::vector<_variant_t> row) { m_rows.push_back(std::move(row)); }
    bool Next(_variant_t* out) override;
    long Count() const { return static_cast<long>(m_rows.size()); }

private:
    std::vector<std::vector<_variant_t>> m_rows;
    size_t m_next = 0;
};

// The part [from, to) of the bound values (or of their declared types) of a statement, cut to
// their end: the part that one statement of several takes.
template <class T>
std::vector<T> BoundPart(const std::vector<T>& values, size_t from, size_t to)
{
    from = std::min(from, values.size());
    to = std::clamp(to, from, values.size());
    return std::vector<T>(values.begin() + static_cast<std::ptrdiff_t>(from), values.begin() + static_cast<std::ptrdiff_t>(to));
}

class Backend {
public:
    virtual ~Backend() = default;
    static std::unique_ptr<Backend> Create(BackendKind kind);

    virtual BackendKind Kind() const = 0;
    // Opens the database the connection string names; raises _com_error (E_FAIL with "Cannot
    // open database", 0x80040E4D for a refused login).
    virtual void Open(const ConnectionString& cs, long timeoutSeconds) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual QString DatabaseName() const = 0;
    virtual long SessionId() const = 0;
    // The name @@SERVERNAME answers: the Data Source the connection names (PostgreSQL) or this
    // machine's name (SQLite, and a local server named ".", "(local)" or nothing).
    virtual QString ServerName() const = 0;

    // Runs T-SQL text: the bridge rewrites it, then the engine runs it with `params` bound to its
    // '?' markers in order. A time-out of 0 waits without end. A batch of statements separated
    // by ';' runs statement by statement, in order and whole: the first result set comes back
    // in `rows`, the later ones in `next`; `affected` counts the last data statement's rows.
    // `declared`: the types the caller declared for the values, by place (a command's
    // parameters: Command::InputTypes); a value without one (Unknown, or none) is typed by its
    // own variant type as SQL Server types a bound value.
    ExecResult Execute(const QString& tsql, const std::vector<_variant_t>& params, long timeoutSeconds, const std::vector<SqlType>& declared = {});
    // Runs a query the layer wrote itself in the engine's own dialect (never text from a
    // caller) as it stands, past the bridge; errors as Execute raises them.
    ExecResult RunOwnQuery(const QString& sql, const std::vector<_variant_t>& params, long timeoutSeconds)
    {
        return Run(sql, QStringLiteral("SELECT"), params, timeoutSeconds);
    }

    // Transactions started from now on run at `level` (an ADO adXact* value).
    void SetIsolationLevel(long level) { m_isolation = level; }
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    long TranCount() const { return m_tranCount; }

protected:
    // The databases beside this one that sysdatabases lists (SQLite: the data folder's); the
    // PostgreSQL catalogue answers for itself.
    virtual QStringList CatalogDatabases() const { return {}; }
    // Whether columns of this name are declared with a text type: 1 text, 0 another type, -1
    // unknown (the bridge's BridgeContext::columnKind); only PostgreSQL needs to know.
    virtual int ColumnKind(const QString&) { return -1; }
    // The declared type of a column of a table (BridgeContext::columnType); Unknown when none.
    virtual SqlType ColumnType(const QString&, const QString&) { return SqlType(); }
    // The columns of a table in their order (BridgeContext::tableColumns); empty when unknown.
    virtual QStringList TableColumns(const QString&) { return {}; }
    // Called as each statement begins, before the bridge reads it.
    virtual void StatementStarts() {}
    // One statement of a batch through the bridge and Run.
    ExecResult ExecuteOne(const QString& tsql, const std::vector<_variant_t>& params, long timeoutSeconds, const std::vector<SqlType>& declared = {});
    virtual ExecResult Run(const QString& sql, const QString& verb, const std::vector<_variant_t>& params, long timeoutSeconds) = 0;
    // BEGIN TRAN, COMMIT TRAN, ROLLBACK TRAN (nested BEGINs counted as SQL Server counts them):
    // true when `tsql` is one of them and has run.
    bool RunTransactionStatement(const QString& tsql);
    // SELECT ... INTO table: the table made with the query's column types, then filled.
    ExecResult SelectInto(const QString& table, const QString& query, const std::vector<_variant_t>& params, long timeoutSeconds,
                          const std::vector<SqlType>& declared);
    virtual void Declare(const std::vector<DeclaredColumn>& columns) = 0;
    // The identity columns of `table` (named as a statement names it); after an explicit value
    // went into one, its counter is moved past the column's values where the engine does not.
    virtual QStringList IdentityColumns(const QString& table) = 0;
    virtual void MoveIdentityPast(const QString&, const QString&) {}
    long m_tranCount = 0;
    long m_isolation = adXactReadCommitted;
    TsqlSession m_session;  // SET DATEFORMAT, SET DATEFIRST of this connection
    DateOrder m_dateOrder = DateOrder::MDY;  // m_session's DATEFORMAT, for texts written into date columns
    long m_rowCount = 0;    // @@ROWCOUNT; -1 after a query whose rows are read as they are fetched
    long m_nestedBegins = 0;  // BEGIN TRAN inside a transaction: counted, committed by the outermost

private:
    // SQL Server's rules of identity columns for the statement `tsql` (Identity.cpp): true when
    // it is SET IDENTITY_INSERT, now done; raises SQL Server's error for an explicit value that
    // is not allowed; names the table and column an allowed explicit value goes into.
    bool IdentityRules(const QString& tsql, QString& explicitTable, QString& explicitColumn);
    QStringList Identities(const QString& table);
    QString m_identityInsert;                 // the table SET IDENTITY_INSERT ... ON names
    QHash<QString, QStringList> m_identities;  // identity columns by table, until the next DDL
};

// The name of SQL Server's provider: the source of its errors and its friendly name.
inline const QString kProviderSource = QStringLiteral("Microsoft OLE DB Provider for SQL Server");
// Raises a statement error (0x80040E14) with SQL Server's `text`, as the provider's.
[[noreturn]] void CommandError(const QString& text);
// Raises SQL Server's error for a commit of a transaction that the engine has already rolled
// back (a statement error that spoiled it, a lost lock): the work is gone, nothing committed.
[[noreturn]] void TransactionLost();
// SQL Server's error for a value with more whole digits than an exact-number type holds
// (decimal(p,s): p - s digits before the point), raised as the provider raises it.
inline const QString kArithmeticOverflow = QStringLiteral("Arithmetic overflow error converting numeric to data type numeric.");
[[noreturn]] void ArithmeticOverflow();
// Raises an engine's error `text` as SQL Server's provider raises it: an arithmetic overflow as
// 0x80040E57, any other as a statement error.
[[noreturn]] void EngineError(const QString& text);
// Raises SQL Server's error for a restore from a file that holds no backup it can read;
// `device` is the file as the error names it.
[[noreturn]] void MalformedBackup(const QString& device);

// The description SQL Server gives for an integrity violation of `constraintKind` ("FOREIGN KEY",
// "CHECK", "UNIQUE", "PRIMARY KEY", "NOT NULL") in a statement of `verb`.
QString IntegrityDescription(const QString& verb, const QString& constraintKind, const QString& detail);

// Test seam of a restore on PostgreSQL: the hook is asked before each rename that puts the
// restored database in place, with the database about to be renamed; true makes that rename
// fail as if the server refused it. Null removes it.
enum class RestoreStep { MoveOldAside, MoveNewIn, MoveOldBack };
using RestoreFaultHook = std::function<bool(RestoreStep step, const QString& database)>;
void SetRestoreFaultHook(RestoreFaultHook hook);

// Creates an empty database on the back-end named by `cs` (the SQLite file, or a PostgreSQL
// database with the citext extension and the schema dbo). Raises _com_error on failure; an
// existing database is an error (SQL Server's "Database ... already exists").
void CreateDatabase(const ConnectionString& cs);
// Drops it; a missing database is not an error.
void DropDatabase(const ConnectionString& cs);

// Comparison of texts as SQL Server's Greek case-insensitive, accent-sensitive collation: ordered
// by base letter first (Ά with Α), accents breaking ties, without regard to case; equal when they
// differ only in case (as Windows upper-cases them); trailing blanks ignored. <0, 0, >0.
int CompareTextCI(const QString& a, const QString& b);
int CompareTextCI(const char16_t* a, qsizetype na, const char16_t* b, qsizetype nb);
// SQL Server's LIKE (% _ [set] [^set], optional escape) with the same case folding; a range
// [a-f] holds what the collation puts between its ends (InLikeRange).
bool LikeMatchCI(const char16_t* text, qsizetype nt, const char16_t* pattern, qsizetype np, char16_t escape = 0);
// Whether `c` lies in LIKE's range `first`-`last` by the collation's order (CompareTextCI):
// [α-γ] holds 'ά' and 'Ά' as it holds 'β'.
bool InLikeRange(char16_t first, char16_t last, char16_t c);

} // namespace tv::ado
