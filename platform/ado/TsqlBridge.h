// The T-SQL bridge: rewrites the SQL Server statements the system sends into the dialect of the
// back-end. It is bounded: it knows the constructs the system uses and nothing more.
//
// Constructs and their rewriting (SQLite / PostgreSQL):
//   [dbo].x, dbo.x        → x / dbo.x (PostgreSQL keeps the schema dbo, which is on the path)
//   [name]                → name when it is a plain word, else [name] / "lowercased name"
//   SELECT TOP n ...      → SELECT ... LIMIT n (outermost statement); TOP (?) binds its value
//                           last (markerOrder); TOP n PERCENT counts the rows first, rounding up
//   ISNULL(a, b)          → COALESCE(a, b)
//   UPPER(x), LOWER(x)    → unchanged (the layer's own, each character by itself) /
//                           upper((x)::text COLLATE dbo.tv_case), the same mapping
//   the functions of TsqlFunctions.cpp's table (LEN, CHARINDEX, DATEADD, CONVERT, ...), and
//   CAST(x AS date | datetime | smalldatetime) → the table's forms for the back-end
//   @@ROWCOUNT, @@DATEFIRST → the context's count and setting, as numbers
//   GETDATE()             → the local time as 'yyyy-mm-dd hh:mm:ss.fff' / LOCALTIMESTAMP(3)
//   @@IDENTITY            → tv_identity() (the number the layer's trigger gave the row last
//                           inserted, else last_insert_rowid()) / lastval()
//   ORDER BY items        → (PostgreSQL) with NULLS FIRST when ascending, NULLS LAST when
//                           descending: NULL is the lowest value, as on SQL Server
//   @@TRANCOUNT, @@SPID   → the connection's nesting count / session number, as numbers
//   @@SERVERNAME, DB_NAME() → the server's name / the connection's database, as text literals
//   text + text           → text || text where one operand is a string literal, @@SERVERNAME or
//                           DB_NAME() and neither is a number literal, or where the typer knows
//                           both operands for texts (NULL joins to NULL on all three)
//   WITH (NOLOCK), WITH(NOLOCK) → removed
//   arithmetic, CAST to a number, ROUND, SUM, AVG → as SQL Server computes them, from the types
//                           SQL Server gives each part (TsqlTyper.h), in every query of the
//                           statement: views, derived tables, common table expressions,
//                           subqueries and UNION branches, each branch converted to its column's
//                           type; names resolved by scope through the statement's tree
//                           (TsqlTree.h). SQLite: a chain of operators (a + b - c ...) is one
//                           flat tv_chain call (SqliteNumbers.h), however long the chain
//   (SELECT ...) UNION (SELECT ...) → unchanged / each parenthesised branch as SELECT * FROM
//                           (branch) (SQLite reads no branch in parentheses); ((x)) → (x) on
//                           SQLite, whose parser nests fewer parentheses
//   (query) AS T (A, B), (VALUES (...), ...) AS T (A, B) → unchanged / (WITH tv_derived (A, B)
//                           AS (query) SELECT * FROM tv_derived) AS T; a constructor's columns
//                           are typed over its rows as UNION ALL's are, its texts collated
//   'x' = e, e AS 'x', e 'x' (a column alias written as a text literal) → e AS x, x as the
//                           back-end spells a name
//   CROSS APPLY, OUTER APPLY → refused (kApplyUnsupported): neither back-end joins laterally here
//   TOP n WITH TIES → refused (kTiesUnsupported): a LIMIT keeps no ties
//   CREATE VIEW           → unchanged; its columns are typed from its query and recorded as a
//                           table's are (declared; SQLite: a comment after the query that lists
//                           them, ViewTypesComment), so that a view reads as a table does
//   a text compared with a number or a date (=, <>, <, >, [NOT] BETWEEN, [NOT] IN a list or a
//                           subquery, NULLIF) → the text converted to the other's type, as SQL
//                           Server converts the operand of lower precedence (a number as CAST
//                           converts it: ExpressionTyper::Converted; a date under DATEFORMAT)
//   text comparisons      → as SQL Server's collation compares: case ignored, trailing blanks
//                           ignored, for every operand, not only a column against a value.
//                           A computed text (a literal, a bound text, a call that gives text, a
//                           CASE, a join; TsqlCollation.h) is put under the database's collation
//                           (SQLite COLLATE TVCI, PostgreSQL the domain dbo.tv_ci_char) where the
//                           collation decides: before =, <>, <, >, IN or BETWEEN, as an item of
//                           GROUP BY or ORDER BY (also by alias or position), of a SELECT
//                           DISTINCT list or a UNION, EXCEPT or INTERSECT branch, and inside MIN,
//                           MAX and COUNT(DISTINCT ...); PostgreSQL puts the same expression under
//                           it wherever its query writes it, so that a grouped item still matches.
//                           PostgreSQL also rtrim()s a text operand compared with a literal, ?
//                           or another text operand, [NOT] BETWEEN two of them, or [NOT] IN a
//                           list of literals and ?, on both sides, a computed one put under the
//                           collation; assignments in SET lists stay as they are
//   a LIKE b, a NOT LIKE b  → unchanged (SQLite: the layer's LIKE folds case) / both operands
//                           upper-cased under an ICU collation (PostgreSQL), since LIKE is not
//                           served by the case-insensitive collation there, with ESCAPE '' unless
//                           the statement names an escape (no backslash escapes); a literal pattern with
//                           [set] becomes a regular expression (~, !~) over the upper-cased text,
//                           and so does a bound pattern (LIKE ?), whose value the caller turns
//                           into the expression (BridgeResult::likePatternMarkers)
//   #name                 → "#name" (TEMP table in CREATE TABLE)
//   catalogue views after FROM, JOIN or ',' (with or without dbo., master.dbo., master..):
//     sysobjects          → name, id, xtype, type ('U' table, 'V' view, 'F' foreign key (PostgreSQL),
//                           'P' a procedure of the layer's registry), uid, parent_obj
//     sysdatabases        → name, dbid: the databases of the server (SQLite: of the data folder)
//     INFORMATION_SCHEMA.TABLES  → TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE
//     INFORMATION_SCHEMA.COLUMNS → TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME,
//                           ORDINAL_POSITION, COLUMN_DEFAULT ("(expression)", a number as
//                           "((n))", as SQL Server writes them), IS_NULLABLE,
//                           DATA_TYPE, CHARACTER_MAXIMUM_LENGTH
//                           each becomes a derived table over the back-end's own catalogue, with
//                           names spelled as declared and compared as SQL Server compares them
//   ALTER TABLE t [WITH NOCHECK] ADD CONSTRAINT n DEFAULT e FOR c
//                         → ALTER TABLE t ALTER COLUMN c SET DEFAULT (e) on both (the SQLite
//                           back-end writes the default into the table's definition)
//   CREATE TABLE types    → SQL Server types to the back-end's (see the .cpp table); text
//                           columns get the case-insensitive collation (SQLite TVCI, PostgreSQL dbo.tv_ci)
//                           ; IDENTITY(s,i) on a primary key (SQLite, step 1: AUTOINCREMENT from
//                           the seed) or any column becomes the back-end's identity (SQLite: another
//                           column or step is numbered by a trigger after each insert; PostgreSQL:
//                           decimal(p,0) is numbered as bigint);
//                           a size or precision of 0 is refused; the declared types are recorded
// String literals, quoted identifiers and comments are never rewritten; a comment that a back-end
// would read otherwise (a nested one) is left out.
#pragma once

#include "platform/ado/ConnectionString.h"
#include "platform/ado/SqlTypes.h"
#include "platform/ado/TsqlFunctions.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <vector>

namespace tv::ado {

// A column as CREATE TABLE declared it, in SQL Server terms.
struct DeclaredColumn {
    QString table;   // spelling as declared
    QString column;  // spelling as declared
    QString sqlType; // lower-case SQL Server type name ("varchar", "int", "decimal", ...)
    int size = 0;    // characters for text types, 0 otherwise
    int precision = 0;
    int scale = 0;
    bool identity = false;
    bool notNull = false;
    bool view = false;  // a column of a view, typed from its query
};

struct BridgeContext {
    long tranCount = 0;
    long spid = 0;
    QString database;        // the connection's database (TABLE_CATALOG, DB_NAME())
    QString serverName;      // @@SERVERNAME
    QStringList databases;   // SQLite: the databases of the data folder, for sysdatabases
    QStringList procedures;  // the layer's registered procedures, for sysobjects
    // PostgreSQL: whether a column name is declared with a text type in the database: 1 text,
    // 0 another type, -1 unknown. Unset: no comparison is rewritten.
    std::function<int(const QString& column)> columnKind;
    // The declared type of a column of a table (names without brackets); Unknown when none.
    // Unset: expressions are not typed.
    std::function<SqlType(const QString& table, const QString& column)> columnType;
    // The columns of a table in their order (an INSERT without a column list); empty when unknown.
    std::function<QStringList(const QString& table)> tableColumns;
    // The types of the values bound to the statement's '?' markers, in order.
    std::vector<SqlType> markerTypes;
    TsqlSession session;  // SET DATEFORMAT, SET DATEFIRST
    long rowCount = 0;    // @@ROWCOUNT: the rows the statement before touched; -1 unknown
};

// Whether `sql` names one of the catalogue views above (a cheap test before filling the
// context's lists).
bool MentionsCatalog(const QString& sql, const char* view);

struct BridgeResult {
    QString sql;
    // Filled for CREATE TABLE: the declared columns, for the back-end's type dictionary; for
    // CREATE VIEW the view's columns, typed from its query (SQLite keeps them in the view's
    // own text: ViewTypesComment).
    std::vector<DeclaredColumn> declared;
    // SQL Server's error text for a statement it refuses (a column of size 0); empty otherwise.
    // The statement must not run when it is set.
    QString error;
    // PostgreSQL: the markers (numbered from 0 in the statement) written as "text ~ ?" in place
    // of "text LIKE ?": their values are bound as LikePatternRegex(value).
    std::vector<int> likePatternMarkers;
    // The SQL Server types of the outermost select list's computed items, in order (Unknown for
    // a plain column and for what the bridge cannot type); empty when not known.
    std::vector<SqlType> resultTypes;
    // For each of resultTypes: whether the item is a column as it stands (TypeComputedColumns).
    std::vector<bool> resultPlain;
    // The values to bind, by the statement's markers in the rewritten text: markerOrder[k] is the
    // index of the value the k-th marker takes (TOP (?) moves its marker to the LIMIT at the end).
    // Empty: in order.
    std::vector<int> markerOrder;
    // Statements of the layer's own that run after `sql`, each on its own (SQLite, CREATE TABLE:
    // the trigger and seed of an identity column); `sql` itself is always one statement.
    std::vector<QString> following;
};

// SQL Server's LIKE pattern (% _ [set] [^set] [a-z], no escape character) as a PostgreSQL
// regular expression that matches the upper-cased text the bridge compares it with. Every
// other character stands for itself.
QString LikePatternRegex(const QString& pattern);

// Whether a lower-case SQL Server type name is a text type (char, nchar, varchar, nvarchar, text,
// ntext, sysname).
bool IsTextSqlType(const QString& name);

// The precision and scale that values of a lower-case SQL Server exact-number type are kept at,
// given the type's arguments (0 when absent): decimal and numeric (18,0 by default), money
// (19,4), smallmoney (10,4). False, outputs unchanged, for any other type.
bool ExactNumberShape(const QString& name, int precision, int scale, int& storedPrecision, int& storedScale);

// SQLite keeps a view's column types in the view's own text, as a comment after its query that
// lists them in the view's column order: "/*tv_types:int|decimal(21,2)||money*/" (empty for a
// column of no known type). The comment for `columns`, and the types read back from a stored
// CREATE VIEW text (empty when it has none).
QString ViewTypesComment(const std::vector<DeclaredColumn>& columns);
std::vector<SqlType> ViewTypesOf(const QString& createSql);

// SQLite keeps a name beyond ASCII folded (tsql::StoredName) and its declared spelling in the
// stored text of its CREATE statement: a table's name and each of its columns' in a comment right
// after the name, "[όνομα]/*tv_name:Όνομα*/" (ALTER TABLE ... ADD keeps a new column's with its
// definition), a view's name and columns in one comment after its query,
// "/*tv_names:Σύνολα|Κωδικός|Διπλό*/" ('%', '*', '/' and '|' of a name written %25, %2A, %2F, %7C).
// SpellingComment is empty for a name that is stored as declared. SpellingsOf reads them back
// from a stored text, by folded name: a spelling that another comment there gives is only ever
// taken for a name it folds to, so no text can rename anything.
QString SpellingComment(const QString& name);
QString ViewSpellingComment(const QString& view, const std::vector<DeclaredColumn>& columns);
struct StoredSpellings {
    QString object;                      // the table's or view's; empty when none is recorded
    QHash<QString, QString> columns;     // by folded name
};
StoredSpellings SpellingsOf(const QString& createSql);

// Rewrites one statement for `kind`. Never raises: text it does not know passes unchanged, and
// what SQL Server would refuse comes back in `error`.
BridgeResult RewriteTsql(const QString& sql, BackendKind kind, const BridgeContext& context);

// Every identifier-like word of `sql` outside literals and comments, in order of appearance
// (used to give result columns back the spelling of the statement).
QStringList StatementIdentifiers(const QString& sql);

// The identifiers that can name result columns: those of the outermost select list of a SELECT
// (a "*" there adds nothing), else every identifier of the statement.
QStringList ResultIdentifiers(const QString& sql);

// A column that a statement sets to, or compares with, one value: a literal (a number with its
// sign, or the inside of a text literal) or the `marker`-th '?' marker (0-based; -1 for a literal).
struct AssignedValue {
    QString column;
    QString literal;
    int marker = -1;
    bool text = false;  // the literal is a text literal ('...'), not a number
    int offset = -1;    // where the literal (with its sign or quotes) stands in the statement
    int length = 0;
};
// The single values of a statement by column, in order: every "column = value" (SET lists and
// conditions) and, for "INSERT INTO t (a, b) VALUES (x, y), ...", each value with the column of
// its position. `table` gets the table an INSERT or UPDATE writes (without its schema), else is
// emptied. Expressions are no single value and are left out.
std::vector<AssignedValue> AssignedValues(const QString& sql, QString& table);

// One statement of a batch: its text and the number of '?' markers in it.
struct BatchStatement {
    QString text;
    int markers = 0;
};
// Splits a batch at the ';' that end statements (outside literals, comments and parentheses),
// and where a line starts a statement that cannot continue the one before (SQL Server needs no
// ';' there): after ALTER, DROP or CREATE TABLE / INDEX / VIEW, a line starting ALTER TABLE,
// CREATE TABLE / INDEX / VIEW, DROP TABLE, INSERT, UPDATE or DELETE; after INSERT, UPDATE,
// DELETE or SELECT, one starting ALTER TABLE, CREATE ... or DROP TABLE. Blank statements are dropped. One element (or none for blank text) when there is nothing to split.
std::vector<BatchStatement> SplitBatch(const QString& sql);

// "ALTER TABLE t ALTER COLUMN c SET DEFAULT expr" as the bridge writes it: true with the table
// and column (quotes and brackets taken off) and the expression; false for any other text.
bool SplitSetDefault(const QString& sql, QString& table, QString& column, QString& expression);

// `createSql` (a CREATE TABLE statement) with " DEFAULT expression" added to the definition of
// `column`. Empty when the column is not defined there, or when it has a default already
// (then `hadDefault` is true).
QString WithColumnDefault(const QString& createSql, const QString& column, const QString& expression, bool& hadDefault);

// "IF [NOT] EXISTS (query) statement": true with the query, whether NOT is there and the
// statement; false (outputs unchanged) for any other text.
bool SplitConditional(const QString& sql, QString& query, bool& negated, QString& statement);

// The first keyword of a statement ("SELECT", "INSERT", ...), upper-cased; empty when none.
QString StatementVerb(const QString& sql);

} // namespace tv::ado
