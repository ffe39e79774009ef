// The database's collation on text expressions. A text column carries the collation of the
// database (case ignored, accents kept, trailing blanks ignored); SQL Server gives the same
// collation to every text a statement computes from columns, literals or bound values, so that
// an expression compares, groups, sorts and de-duplicates as a column does. The bridge asks
// here which calls yield text, where in a statement the collation decides the answer, and how
// each back-end writes a text expression under it.
//
// Invariants:
//  1. The type of a call's result (FunctionType, SqlTypes.h) is the one place that says which
//     functions give text; the typer (TsqlTyper.h) reads it, and so every rule that asks an
//     expression's type.
//  2. A plain column is never rewritten: it has its collation already, and an index on it stays
//     usable. Only computed texts are put under the collation.
//  3. UnderCollation gives an expression its collation without changing its value: SQLite
//     COLLATE TVCI; PostgreSQL the domain dbo.tv_ci_char (bpchar under dbo.tv_ci, made with the
//     database's other helpers), whose collation is implicit as a column's is, so that it
//     combines with a column's and with text literals, and a collation written inside the
//     expression (dbo.tv_case of UPPER) does not leak out of it.
#pragma once

#include "platform/ado/ConnectionString.h"
#include "platform/ado/SqlTypes.h"
#include "platform/ado/TsqlTokens.h"

#include <QtCore/QString>

#include <vector>

namespace tv::ado::tsql {

// A place in a statement where a text's collation decides the answer, beside the comparison
// operators: the first and last token of the expression.
struct CollatedItem {
    enum Kind {
        Group,     // an item of GROUP BY
        Order,     // an item of ORDER BY (an expression, an alias or a position)
        Select,    // an item of a SELECT DISTINCT list, of a UNION, EXCEPT or INTERSECT branch
                   // (in parentheses too), or of a subquery after IN; a value of a row of a
                   // table value constructor, FROM (VALUES (...), ...)
        Aggregate, // the argument of MIN or MAX, or of COUNT(DISTINCT ...)
        CaseValue  // the value a simple CASE compares with each WHEN
    };
    Kind kind;
    int first;
    int last;
    int select;  // the SELECT the item belongs to
};

// Every such place of `t`, in order of the first token.
std::vector<CollatedItem> CollatedItems(const std::vector<Token>& t);

// The first token of the select list after the SELECT at token `select`, past DISTINCT, ALL and
// TOP n [PERCENT] [WITH TIES]; -1 when there is none.
int SelectListStart(const std::vector<Token>& t, int select);

// The items of the select list after the SELECT at token `select`: the first and last token of
// each expression, and `alias` the token of its name (-1 when none is given; a text literal
// where the alias is written as one: AliasOf; before `first` where it is written name =
// expression). SelectListEntries gives every item, '*' and name.* too (`star`);
// SelectListItems none at all when the list holds '*'.
struct SelectItem {
    int first;
    int last;
    int alias;
    bool star = false;
};
std::vector<SelectItem> SelectListEntries(const std::vector<Token>& t, int select);
std::vector<SelectItem> SelectListItems(const std::vector<Token>& t, int select);

// The items of the ORDER BY list whose first item is at token `first`, up to a word that ends the
// clause (or ROWS / RANGE of a window's frame), a ')' that closes an outer group or the end of
// the tokens: the first and last token of each expression, `collate` the token of a COLLATE of
// its own and `direction` that of its ASC or DESC (-1 where not written).
struct OrderItem {
    int first;
    int last;
    int collate = -1;
    int direction = -1;
};
std::vector<OrderItem> OrderByItems(const std::vector<Token>& t, int first);

// Whether the token ranges [a, aLast] and [b, bLast] write the same expression (blanks,
// comments and the case of words aside).
bool SameExpression(const std::vector<Token>& t, int a, int aLast, int b, int bLast);

// `sql`, a text expression, under the database's collation (invariant 3).
QString UnderCollation(const QString& sql, BackendKind kind);

} // namespace tv::ado::tsql
