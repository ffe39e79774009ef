// The T-SQL bridge's tokenizer and the small readers of its tokens, shared by the bridge's rules
// (TsqlBridge.cpp) and the statement and function rewriting beside it (TsqlFunctions.cpp,
// TsqlStatements.cpp).
#pragma once

#include "platform/ado/ConnectionString.h"

#include <QtCore/QString>
#include <initializer_list>
#include <vector>

namespace tv::ado::tsql {

enum class Tok { Word, Number, String, Bracket, Quoted, Comment, Space, Var, Punct };

struct Token {
    Tok kind;
    QString text;
    bool national = false;  // a string literal written N'...'
    bool unclosed = false;  // a literal, quoted name or comment that the text ends inside
};

// The tokens of `s`, blanks and comments included, so that joining their texts gives `s` back
// (less the N of N'...' literals).
std::vector<Token> Tokenize(const QString& s);

// How deep a statement may nest, as SQL Server bounds it: parentheses (and runs of signs such
// as "- - 1"), CASE inside CASE, subqueries inside subqueries, and the arithmetic operators that
// one expression chains at one level. Every reader of the tokens recurses no deeper than these.
constexpr int kMaxNesting = 128;
constexpr int kMaxCaseNesting = 10;
constexpr int kMaxSubqueryNesting = 32;
constexpr int kMaxOperatorChain = 1000;

// The refusals of a statement that holds a NUL character, of one nested beyond the bounds below
// (or beyond a back-end's own), and of a text handed to a back-end that holds more than the one
// statement the layer wrote.
inline constexpr const char* kNulInStatement = "Incorrect syntax near NUL (character 0x0000): a statement cannot hold it.";
inline constexpr const char* kNestedTooDeeply =
    "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into smaller queries.";
// CROSS APPLY and OUTER APPLY: neither back-end joins laterally through the bridge, so the layer
// refuses them rather than answer otherwise.
inline constexpr const char* kApplyUnsupported =
    "The data layer does not support CROSS APPLY or OUTER APPLY; write the query with a join or a subquery.";
// TOP n WITH TIES: neither back-end's LIMIT keeps the rows that tie with the last one, so the
// layer refuses it rather than return fewer rows than SQL Server.
inline constexpr const char* kTiesUnsupported =
    "The data layer does not support TOP ... WITH TIES; compare with the sort key of the n-th row in a subquery instead.";
inline constexpr const char* kMoreThanOneStatement = "The statement holds more than one statement; none of it was run.";

// SQL Server's refusal of a statement (or batch) with tokens `t`, before anything reads it
// further: a comment, string literal or quoted name still open at the end, a NUL character,
// nesting beyond the bounds above. Empty when the tokens can be read.
QString StatementTextError(const std::vector<Token>& t);

// Whether `t` is the word (any case).
bool Is(const Token& t, const char* word);
bool IsServerName(const Token& t);
// Whether `t` is the punctuation character `ch`.
bool IsP(const Token& t, char16_t ch);
// Index of the next significant token after i (skipping blanks and comments), or -1.
int Next(const std::vector<Token>& t, int i);
// Index of the significant token before i, or -1.
int Prev(const std::vector<Token>& t, int i);
// The index of the ')' closing the '(' at `open`, or `end` when none does before it.
int Closing(const std::vector<Token>& t, int open, int end);
bool IsNameToken(const Token& t);
// Whether `t` is one of the words (any case).
bool IsAnyOf(const Token& t, std::initializer_list<const char*> words);
bool IsKeyword(const Token& t);
// SQL Server's reserved keywords that begin no value: after an operator or a '.', one of them
// means the operand is missing, and none of them names a column, a table or an alias. NOT and
// EXISTS begin a condition only; CASE and NULL, reserved too, begin a value and are not here;
// LEFT and RIGHT are also functions, which IsReservedAt tells apart. LIMIT and OFFSET are names
// to SQL Server.
bool IsReserved(const Token& t);
// Whether the word at i is reserved there: LEFT or RIGHT called with '(' is a function.
bool IsReservedAt(const std::vector<Token>& t, int i);
// Whether token t ends an operand, so that a binary operator or an alias may follow it: a
// literal, a variable, a name or a word that is no keyword (NULL, a column), END of a CASE, ')'
// or a '?' marker.
bool EndsOperand(const Token& t);
// Words that begin a clause after a select list (and so end its last item at its depth).
bool BeginsClause(const Token& t);
// Words that end a select list, a FROM clause or a table source, and so are never taken for an
// alias: the reserved ones, the keywords, the clause words above, APPLY and USING (which follow a
// source in a join), and NULL (a value).
bool CannotBeAlias(const Token& t);
bool IsPlainName(const QString& s);
QString BracketInner(const QString& b);
// A name token (word, [bracketed], "quoted", #temp) as plain text.
QString NameOf(const Token& t);
// The one form of a name by which the layer tells names apart, as the database's collation
// (Greek_CI_AS) does: each character upper-cased as a Greek Windows does (ς and σ both Σ, accents
// kept), then lower-cased. ΠΟΣΟΣ, Ποσος and ποσοσ fold to one name; Όνομα and Ονομα do not. A
// name of ASCII characters folds to its lower case, as PostgreSQL folds a plain word.
QString FoldedName(const QString& name);
// Whether `name` holds a character beyond ASCII: such a name reaches the back-end folded, since
// neither back-end folds its case (SQLite folds ASCII letters only, PostgreSQL none in a quoted
// name and only ASCII ones in a plain word).
bool HoldsNonAscii(const QString& name);
// Whether two names are one name (their folded forms are equal).
bool SameName(const QString& a, const QString& b);
// The name a back-end keeps for `name` when the bridge writes it (NameFor): PostgreSQL keeps
// every name folded; SQLite a #table's name and a name beyond ASCII folded, any other as written.
QString StoredName(const QString& name, BackendKind kind);
// A name as the back-end spells it: as it stands where it is a plain ASCII word that the
// back-end cannot read as a keyword, else quoted; a name beyond ASCII folded (FoldedName), and
// on PostgreSQL every quoted name folded, as it folds plain words.
QString NameFor(const QString& name, BackendKind kind);
// The word token at `i` as the back-end reads it: a name beyond ASCII, or a plain word that the
// back-end reserves standing where T-SQL reads a name (StandsAsName), as NameFor writes it; any
// other word (a keyword, a function, a type, a date part) as it stands.
QString WordFor(const std::vector<Token>& t, int i, BackendKind kind);
// Whether the word at `i` stands where T-SQL reads a name: qualified (x.w, w.x), after FROM,
// JOIN, INTO, UPDATE, TABLE, VIEW, an AS that does not name CAST's type, or as an operand or a
// select item that no '(' follows (a call), ending at a ',', ')', an operator or a clause.
bool StandsAsName(const std::vector<Token>& t, int i);
// `text` as a string literal.
QString Literal(QString text);
// The text of a string literal token, quotes taken off and doubled quotes undone.
QString LiteralText(const Token& t);
// The name a column alias token gives: a name token's (NameOf) or, for an alias written as a
// text literal ('x' = e, e AS 'x'), the literal's text.
QString AliasOf(const Token& t);
// The select item [first, last] read for its alias: `alias` the token of the name it is given
// (name = expression, expression AS name or expression name; a name token or a text literal), -1
// where none is written, and [first, last] the expression's own tokens.
struct AliasedItem {
    int first;
    int last;
    int alias;
};
AliasedItem ItemAlias(const std::vector<Token>& t, int first, int last);

} // namespace tv::ado::tsql
