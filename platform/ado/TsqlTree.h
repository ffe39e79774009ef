// The shape of one T-SQL statement as the bridge reads it: the queries it holds, their select
// cores and the sources of each core's FROM, and every expression in it, over the statement's
// tokens (TsqlTokens.h). The typer (TsqlTyper.h) types and writes the expressions through it,
// resolving names, subqueries and set operators by its scopes; the bridge writes the rest of
// the statement from the same tokens.
//
// What the tree knows:
//   statement   its verb; for INSERT the table written, its column list and the query that
//               fills it; for CREATE VIEW the view's name, its column list and its query; the
//               common table expressions of a WITH before the statement, each with its name,
//               column list and query
//   query       select cores joined by UNION [ALL], EXCEPT or INTERSECT, in order, a branch
//               written in parentheses as well (nested, with its own TOP and ORDER BY), and the
//               '(' and ')' of each such branch; the core it stands in (a derived table, a
//               subquery), or none at the outermost level. A table value constructor, FROM
//               (VALUES (...), ...) AS T (A, B), is a query whose rows are its cores: each row
//               a core of items and no sources, its first token the row's '('
//   core        its SELECT token and last token; the items of its select list (the tokens of
//               each expression, its alias: AS name, name = expression or a trailing name, the
//               name written as a text literal too), or
//               that the list holds '*'; the sources of its FROM and JOINs: a table or view
//               (its last name part) or a derived table (its query), each with its alias and a
//               derived table's column list and tokens; the core whose names it may also see
//               (scope)
//   APPLY       where a CROSS APPLY or OUTER APPLY stands: the bridge refuses the statement
//   UPDATE and DELETE stand as a core of their own (no items): the table written and the
//               sources of their FROM, so that their SET and WHERE resolve names alike.
//   expression  every expression of the statement, wherever it stands (select items, WHERE,
//               ON, SET, VALUES, ORDER BY, call arguments, ...), as nodes (Expr): literals, '?',
//               @@variables, names (qualified or not), calls with their arguments (CAST and
//               CONVERT with the type they convert to), CASE with the values of its THENs and
//               ELSE, scalar subqueries (their query), groups '( )', lists '(a, b)', unary
//               minus and plus, and + - * / % with SQL Server's precedence (signs first, then
//               * / %, then + -, each level left to right), each with its first and last token.
//               Comparisons, AND, OR, NOT, IN, LIKE and the rest are no nodes: they end an
//               expression, and a new one may begin after them. A select item knows the
//               expression that is exactly its tokens; the expressions starting at a token
//               are found from it (ExpressionStartingAt, ExpressionOver, ExpressionWithin).
//
// Invariants:
//  1. Reading is one pass over the tokens with an explicit stack of parentheses: its cost grows
//     linearly with the statement and no nesting recurses on the program's stack. Nesting past
//     kMaxDepth parentheses stops the reading (deep() is true): the tree then holds no queries,
//     and the typer types nothing in the statement.
//  2. Every token index the tree holds lies within the statement, and every range is first <=
//     last; a core's range holds the ranges of the queries nested in it.
//  3. A construct the tree does not read (a query in a clause it does not know, the source of
//     an APPLY, which is refused whole) is left out, never guessed: a name the tree cannot
//     place resolves to nothing, and the typer leaves what it cannot type as it is written.
//     A '(' that holds a query is a branch after a set operator, or where no core of its frame
//     is open and it starts the statement or stands right inside another '(' (a derived
//     table's or a common table expression's body, a branch); anywhere else (after EXISTS,
//     IN, AS, a CTE's own '(') it is a subquery or a body.
//  4. Scopes: a subquery's core sees its own sources first, then those of the core it stands
//     in, outwards; a derived table's and a common table expression's query see no outer
//     core (SQL Server gives them none).
//  5. Expressions are read in a second pass over the tokens, also with an explicit stack (of
//     parentheses and CASEs) and no recursion, in time linear in the statement: each token is
//     looked at once and each node made once. A node is made after the nodes it holds, so its
//     children's indices are smaller than its own; every token index a node holds lies within
//     the statement, first <= last. A literal is one token; a sign written right before a
//     number is read with it as one operand (Signed), the literal still its one token. A
//     '(' or CASE that the text never closes makes no node, and the expression around it
//     ends with what it had read. A statement past kMaxDepth (invariant 1) holds no
//     expressions.
#pragma once

#include "platform/ado/TsqlTokens.h"

#include <QtCore/QStringList>

#include <span>
#include <utility>
#include <vector>

namespace tv::ado::tsql {

// The table name that starts at token i of `t` (schema parts skipped, master..x): its last part
// in `name` and the token after it; -1 when no name starts there.
int ReadTableName(const std::vector<Token>& t, int i, QString& name);

class StatementTree {
public:
    static constexpr int kMaxDepth = 500;

    struct Item {
        int first = -1;  // the expression's tokens
        int last = -1;
        QString alias;   // empty when none: a plain column's name is its own
        int textAlias = -1;  // the token of an alias written as a text literal ('x' = e, e AS 'x')
        int expression = -1; // the expression that is exactly [first, last], or -1
    };
    struct Source {
        QString table;    // a table or view (last name part); empty for a derived table
        QString alias;
        int query = -1;   // a derived table's, or a common table expression's once resolved
        QStringList columns;  // a derived table's column list: T (A, B)
        int open = -1;        // a derived table's '(' and the last token of its alias or list
        int last = -1;
        bool values = false;  // a derived table that is a table value constructor
    };
    struct Core {
        int first = -1;  // the SELECT (or UPDATE, DELETE) token
        int last = -1;
        int query = -1;  // the query it belongs to; -1 for UPDATE and DELETE
        int scope = -1;  // the core whose names it sees next, or -1
        bool star = false;
        std::vector<Item> items;
        std::vector<Source> sources;
    };
    struct Query {
        int first = -1;
        int last = -1;
        std::vector<int> cores;  // in order
        int outer = -1;          // the core it stands in, or -1
    };
    struct Cte {
        QString name;
        QStringList columns;
        int query = -1;
    };

    // An expression's node. Children come before their parents in Expressions().
    enum class Expr : unsigned char {
        Number,    // a number literal: one token
        Signed,    // a sign written right before a number literal, read as one operand: `left` the literal
        String,    // a text literal, 'x' or N'x': one token
        Marker,    // '?'
        Null,      // NULL
        Variable,  // @@SPID, @x
        Name,      // a column, qualified or not: its parts and dots
        Call,      // name(arguments); CAST(value AS type) and CONVERT(type, value[, style]) with their type
        Case,      // CASE ... END: the values of its THENs and its ELSE, in order, as its arguments
        Subquery,  // (SELECT ...): `query`
        Group,     // (e): `left`
        List,      // a '(' that holds no single expression: (a, b), (a = b), (): its comma-separated parts
        Negative,  // - e: `left`
        Positive,  // + e: `left`
        Binary,    // `left` op `right`, op one of + - * / %
    };
    struct Argument {
        int first = -1;  // its tokens
        int last = -1;
        int expression = -1;  // the expression that is exactly [first, last], or -1
    };
    struct Expression {
        Expr kind = Expr::Name;
        char op = 0;     // Binary: its operator
        int first = -1;  // its tokens
        int last = -1;
        int left = -1;   // Binary, Negative, Positive, Group, Signed: the operand(s)
        int right = -1;
        int query = -1;  // Subquery: its query, or -1 where the tree holds none starting there
        int open = -1;   // Call, Subquery, Group, List: its '('
        int arguments = 0;  // Call, Case, Subquery, Group, List: its parts in Arguments()
        int count = 0;
        int typeFirst = -1;  // CAST and CONVERT: the tokens of the type converted to, or -1
        int typeLast = -1;
    };

    explicit StatementTree(const std::vector<Token>& tokens);

    const std::vector<Query>& Queries() const { return m_queries; }
    const std::vector<Core>& Cores() const { return m_cores; }
    const Query& QueryAt(int q) const { return m_queries[static_cast<size_t>(q)]; }
    const Core& CoreAt(int c) const { return m_cores[static_cast<size_t>(c)]; }
    bool Deep() const { return m_deep; }

    // The innermost core holding token i, or -1.
    int CoreOf(int i) const { return i >= 0 && i < static_cast<int>(m_coreOf.size()) ? m_coreOf[static_cast<size_t>(i)] : -1; }
    // The query whose first SELECT is token i, or -1.
    int QueryStartingAt(int i) const;
    // The outermost query of the statement (a SELECT, the query of INSERT ... SELECT or of
    // CREATE VIEW), or -1.
    int MainQuery() const { return m_main; }
    // Expressions, by index.
    const std::vector<Expression>& Expressions() const { return m_expressions; }
    const Expression& ExpressionAt(int e) const { return m_expressions[static_cast<size_t>(e)]; }
    // The parts of a Call, Case or parenthesised expression `e` (see Expr).
    std::span<const Argument> ArgumentsOf(int e) const;
    // The outermost expression that starts at token i, or -1.
    int ExpressionStartingAt(int i) const;
    // The expression that is exactly the tokens [first, last], or -1.
    int ExpressionOver(int first, int last) const;
    // The outermost expression that starts at token i and ends before token `end`, or -1.
    int ExpressionWithin(int i, int end) const;
    // The operand (no binary operator at its top) that starts at token i and ends before
    // `end`, or -1.
    int OperandWithin(int i, int end) const;
    // The expression whose '(' is token `open` (a call's argument list, a group, a subquery, a
    // list), or -1.
    int ExpressionOpenedAt(int open) const;
    // The common table expression named `name`, or nullptr.
    const Cte* CteNamed(const QString& name) const;

    // INSERT: the table written, its column list (empty when none is written) and the query
    // that fills it (-1 for VALUES).
    const QString& InsertTable() const { return m_insertTable; }
    const QStringList& InsertColumns() const { return m_insertColumns; }
    int InsertQuery() const { return m_insertQuery; }
    // The '(' and ')' of every parenthesised branch of a query, in order.
    const std::vector<std::pair<int, int>>& Branches() const { return m_branches; }
    // The CROSS or OUTER of the first CROSS APPLY or OUTER APPLY, or -1.
    int ApplyAt() const { return m_apply; }
    // The WITH of the first TOP n WITH TIES, or -1.
    int TiesAt() const { return m_ties; }
    // The derived tables of the statement's cores, in order.
    std::vector<const Source*> DerivedTables() const;
    // CREATE VIEW: the view's name (empty for any other statement) and its column list.
    const QString& ViewName() const { return m_viewName; }
    const QStringList& ViewColumns() const { return m_viewColumns; }

private:
    void Read();
    int ReadName(int i, QString& name) const { return ReadTableName(m_t, i, name); }
    // The alias after a source's last token `i`: the token after the alias (or i's next).
    int ReadAlias(int i, QString& alias) const;
    // The names of the list in parentheses at `open`; the token after ')'.
    int ReadNameList(int open, QStringList& names) const;
    void AddItem(Core& core, int first, int last) const;
    // Reads the expressions of the whole statement (see invariant 5).
    class ExpressionReader;
    friend class ExpressionReader;
    void ReadExpressions();
    int AddExpression(const Expression& e);

    const std::vector<Token>& m_t;
    std::vector<Query> m_queries;
    std::vector<Core> m_cores;
    std::vector<Cte> m_ctes;
    std::vector<int> m_coreOf;
    std::vector<std::pair<int, int>> m_branches;
    int m_apply = -1;
    int m_ties = -1;
    int m_main = -1;
    bool m_deep = false;
    QString m_insertTable;
    QStringList m_insertColumns;
    int m_insertQuery = -1;
    QString m_viewName;
    QStringList m_viewColumns;
    std::vector<Expression> m_expressions;
    std::vector<Argument> m_arguments;
    std::vector<int> m_expressionAt;  // by token: the outermost expression starting there, or -1
};

} // namespace tv::ado::tsql
