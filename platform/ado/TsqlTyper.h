// The bridge's typing of expressions: it takes each expression of a statement (operands, the
// arithmetic operators + - * / % with SQL Server's precedence, ISNULL, CASE, SUM, AVG, MIN, MAX,
// COUNT, CAST and CONVERT, ROUND), gives each part the type SQL Server gives it (SqlTypes.h) from the
// declared types of the columns the statement reads, the types of its literals and bound values,
// and writes it for the back-end so that it computes what SQL Server computes:
//   SQLite      arithmetic, CAST to a number, ROUND, SUM and AVG of exact numbers become the
//               calls of SqliteNumbers.h, told their result type; text + text becomes ||
//   PostgreSQL  a decimal division is cut to SQL Server's scale (trunc), a product of money
//               rounded to four places, AVG of whole numbers cut to a whole number, CAST of a
//               fraction to a whole number cut toward zero, date ± n counts days, text + text ||
// An expression with a part of unknown type (a column the catalogue does not know) is left as it
// is written, but for what is known of it.
//
// The typer has no parser of its own: the statement's tree (TsqlTree.h), built once with the
// typer, holds every expression as nodes, and the typer types those nodes and writes them.
//  - a node's type (and whether it is written otherwise than it stands) is worked out once,
//    its children's first, on a stack of the typer's own: nesting, however deep, does not
//    recurse. Writing (Emit) recurses by the depth of the expression written, which the bridge
//    bounds before it builds a typer (StatementTextError: kMaxNesting, kMaxOperatorChain).
//  - an expression is found by its tokens: Write takes the outermost one that starts at its
//    token and ends before `end`, TypeOf the one that is exactly [first, last] (Unknown where
//    no expression is exactly those tokens, as for a part of a name after its '.')
//  - operands the typer leaves as they stand (a column, a call it does not rewrite, the
//    arguments of one it does) are written by the caller's `leaf`, through the bridge's rules.
//
// Names and queries are read through the same tree:
//  - a name is the column of the nearest source that has it: the core's own FROM first, then
//    the cores around a subquery, outwards; a qualified name only of the source so named
//  - a derived table's, a common table expression's and a view's columns have the types of
//    their query's items (a view's as its CREATE VIEW recorded them: ViewColumns)
//  - a whole-number literal that meets a decimal in arithmetic takes part as the least decimal
//    that holds it (3 as decimal(1, 0)); a column, a bound value or an expression of a
//    whole-number type as its type's digits (int decimal(10, 0))
//  - a scalar subquery has the type of its one item; NULLIF the type of its first argument;
//    IIF, CASE and COALESCE, and every UNION, EXCEPT or INTERSECT column, the type of highest
//    precedence over all their values (UnionType)
//  - each branch's value whose type is not its query column's is written converted to it, where
//    it is written; INSERT ... SELECT converts every branch's values to the columns they meet
//  - a text that meets a number is converted to the number's type as CAST converts it (SQL
//    Server's precedence): an operand of arithmetic to the other operand's type, a value of a
//    CASE, IIF or COALESCE of a number type and a UNION branch's item to that type (Converted;
//    the bridge's comparisons through the same); SUM and AVG of a text are refused
//  - an item's type is worked out once and kept; a query that reads itself (a recursive common
//    table expression) is not known, so typing ends; a statement past the tree's nesting bound
//    is left as it is written.
#pragma once

#include "platform/ado/ConnectionString.h"
#include "platform/ado/SqlTypes.h"
#include "platform/ado/TsqlTokens.h"
#include "platform/ado/TsqlTree.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <functional>
#include <vector>

namespace tv::ado::tsql {

// The declared type of column `column` of table `table` (names as the statement writes them,
// without brackets); Unknown when there is none.
using ColumnTypeLookup = std::function<SqlType(const QString& table, const QString& column)>;
// The columns of a table in their order; empty when unknown.
using TableColumnsLookup = std::function<QStringList(const QString& table)>;

class ExpressionTyper {
public:
    // `markers`: the types of the values bound to the '?' markers, in order.
    ExpressionTyper(const std::vector<Token>& tokens, BackendKind kind, ColumnTypeLookup columns, TableColumnsLookup tableColumns,
                    std::vector<SqlType> markers);

    // Writes the value that an INSERT (VALUES or SELECT) or an UPDATE's SET list writes to a
    // number column, starting at token i, converted to the column's type as SQL Server converts
    // it: SQLite rounds a decimal to its scale, cuts a fraction made a whole number, refuses a
    // value beyond the type and a text that is no number (tv_cast); PostgreSQL cuts a
    // fraction written to a whole-number column. False when token i starts no such value.
    bool WriteStored(int i, int end, const std::function<QString(int first, int last)>& leaf, QString& out, int& last);
    // The session's DATEFORMAT ("mdy", ...), by which a text written to a date column is read.
    void SetDateFormat(const QString& dateFormat) { m_dateFormat = dateFormat; }

    // Writes for the back-end the expression that starts at token i (before `end`) when it needs
    // it: `out` gets the text, `last` its last token. `leaf` writes a range of tokens [first,
    // last] as the bridge writes it. False, nothing written, when the expression is left as it is.
    // A statement SQL Server refuses (text - text) sets `error`.
    bool Write(int i, int end, const std::function<QString(int first, int last)>& leaf, QString& out, int& last, QString& error);

    // The types of the outermost query's items, in order (over every branch of a UNION);
    // Unknown for what is not known. `plain` gets, for each, whether it is a column read as it
    // stands from one table or view (whose engine may describe it itself). Empty when the
    // statement is no SELECT or its list has '*'.
    std::vector<SqlType> SelectListTypes(std::vector<bool>* plain = nullptr);

    // CREATE VIEW: the view's columns with the types of its query's items, as CREATE TABLE
    // declares a table's (names as the view gives them); empty for any other statement.
    struct ViewColumn {
        QString name;
        SqlType type;
    };
    std::vector<ViewColumn> ViewColumns();
    const QString& ViewName() const { return m_tree.ViewName(); }

    // The statement's tree, read once with the typer.
    const StatementTree& Tree() const { return m_tree; }

    // The type of the expression that is exactly the tokens [first, last]; Unknown when no
    // expression is, or its type is not known.
    SqlType TypeOf(int first, int last);

    // The type the value [first, last] is written as where it stands: the type of the query
    // column of a UNION branch's item, or of a CASE, IIF or COALESCE of one of their values,
    // where it is converted to it; else its own (TypeOf).
    SqlType ValueType(int first, int last);
    // Converts the first item of every branch of query `q` that is a text to number type `to`
    // where it is written: a subquery of IN whose texts are compared with a number.
    void ConvertQueryItems(int q, const SqlType& to);
    // SQL Server's refusal of SUM or AVG of a text, the first in the statement; empty when none.
    QString AggregateRefusal();

    // `value`, written for the back-end, of type `from`, converted to number type `to` as SQL
    // Server converts it (CAST): where a text meets a number in arithmetic or a comparison, in
    // CAST and CONVERT, and where a value is stored.
    QString Converted(const QString& value, const SqlType& from, const SqlType& to) const;

private:
    bool WriteStoredDate(int i, int last, const SqlType& from, const std::function<QString()>& text, QString& out) const;
    using Expr = StatementTree::Expr;
    const StatementTree::Expression& X(int e) const { return m_tree.ExpressionAt(e); }
    // `e` without the unary pluses around it, which change nothing.
    int Through(int e) const;
    // Whether `e` is an operand written whole (a literal, a name, a call, a CASE, a subquery...):
    // no operator, sign or parentheses of its own around what it holds.
    bool IsOperand(int e) const;
    // The type of expression `e`, worked out once with those of its children (kept by node).
    SqlType TypeOfExpression(int e);
    SqlType TypeOfArgument(const StatementTree::Argument& a);
    // The type of `e`, its children typed.
    void TypeOne(int e);
    SqlType TypeOfName(int first, int last);
    SqlType TypeOfCall(int e);
    // CAST(x AS type) or CONVERT(type, x[, style]), the call `e`: x, with `to` the type it is
    // converted to; nullptr for any other call or an unknown type.
    const StatementTree::Argument* Conversion(int e, SqlType& to) const;
    SqlType TypeOfCase(int e);
    // The type operand `e` takes part with in arithmetic beside an operand of type `other`: its
    // own, but for a whole-number literal beside a decimal, the least decimal that holds it
    // (parentheses and a sign around the literal kept to it).
    SqlType OperandType(int e, const SqlType& other) const;
    QString Emit(int e, const std::function<QString(int, int)>& leaf, QString& error);
    // Operand `e` of arithmetic written beside an operand of type `other`: a text converted to
    // the number's type, as SQL Server converts the operand of lower precedence.
    QString EmitOperand(int e, const SqlType& other, const std::function<QString(int, int)>& leaf, QString& error);
    // SQLite: whether `e` is arithmetic written as a call of SqliteNumbers.h, and a chain of
    // them (a + b - c ...) written as one flat tv_chain call, which SQLite's parser reads
    // however long the chain is.
    bool IsSqliteCall(int e) const;
    QString EmitChain(int e, const std::function<QString(int, int)>& leaf, QString& error);
    QString EmitCall(int e, const std::function<QString(int, int)>& leaf, bool& rewritten);
    // Whether `e` (typed) is written otherwise than it stands, it or an operand in it; kept by
    // node once typed (Needs works it out from its children's).
    bool NeedsWriting(int e) const { return m_needs[static_cast<size_t>(e)] != 0; }
    bool Needs(int e);
    bool CallNeeds(int e);
    // A bare '?' bound to a number.
    bool IsNumberMarker(int e) const;
    // ISNULL(a, b), the call `e`, whose replacement b is converted to a's type: a's type and b's differ.
    bool IsNullConverts(int e, SqlType& a, SqlType& b);
    // The operand [first, last] as the back-end reads it whole.
    QString Operand(int first, int last, const std::function<QString(int, int)>& leaf) const;
    void FindTables();
    // Names by scope (TsqlTree.h): the type of column `column` (qualified by `qualifier`, or
    // empty) seen from core `core` outwards; Unknown when no source of theirs has it.
    SqlType TypeInScope(int core, const QString& qualifier, const QString& column);
    // The type of the column `column` of a source of a core.
    SqlType TypeOfSource(const StatementTree::Source& source, const QString& column);
    // The type of column `column` (by its name) or of item `k` of query `q`: over every branch.
    SqlType QueryColumnType(int q, const QStringList& names, const QString& column);
    SqlType QueryItemType(int q, size_t k);
    // The name an item gives its column: its alias, or a plain column's name; empty for none.
    QString ItemName(const StatementTree::Item& item) const;
    // The columns of SELECT * over the core's sources, in order; empty when the list holds more
    // than '*' or a source's columns are not known.
    std::vector<ViewColumn> StarColumns(const StatementTree::Core& core);
    // A source's column names in order (a table's or view's from the database, a derived table's
    // or common table expression's from its list or query); empty when not known.
    QStringList SourceColumnNames(const StatementTree::Source& source);
    // The conversions of each UNION branch's values to the query's column type.
    void FindBranchConversions();
    // The conversions of a text among the values of a CASE, IIF or COALESCE of a number type.
    void FindValueConversions();
    // Converts the value [first, last] to `to` where it is written (once, the first kept).
    void AddConversion(int first, int last, const SqlType& to);
    void FindWrites();
    void FindColumnWrites();
    const std::vector<Token>& m_t;
    StatementTree m_tree;
    BackendKind m_kind;
    ColumnTypeLookup m_columns;
    std::vector<SqlType> m_markers;
    struct TableRef {
        QString table;
        QString alias;
    };
    std::vector<TableRef> m_tables;
    bool m_tablesFound = false;
    TableColumnsLookup m_tableColumns;
    struct StoredValue {
        int last;
        SqlType column;
        QString name;  // the column's
    };
    std::vector<std::pair<int, StoredValue>> m_writes;  // by first token
    bool m_writesFound = false;
    struct ValueConversion {
        int first;
        int last;
        SqlType to;
    };
    std::vector<ValueConversion> m_conversions;  // the values converted where they stand (not stored)
    QSet<int> m_declined;  // first tokens of operands written as they stand
    std::vector<int> m_markersBefore;  // by token: the '?' markers before it; filled when first needed
    struct ItemType {
        int q;
        size_t k;
        SqlType type;
        bool done;  // false while it is being typed (a recursive common table expression)
    };
    std::vector<ItemType> m_itemTypes;
    std::vector<SqlType> m_types;       // by expression of the tree, once typed
    std::vector<unsigned char> m_typed;
    std::vector<unsigned char> m_needs;
    QString m_dateFormat = QStringLiteral("mdy");
};

} // namespace tv::ado::tsql
