// The bridge's tokenizer (see TsqlTokens.h).
#include "platform/ado/TsqlTokens.h"
#include "platform/win32/CodePage.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <sqlite3.h>

#include <algorithm>

namespace tv::ado::tsql {

namespace {
// The set of the blank-separated upper-case words of `list`.
QSet<QString> WordSet(const QString& list)
{
    const QStringList words = list.split(u' ');
    return QSet<QString>(words.cbegin(), words.cend());
}

// Whether the back-end could read the plain word `name` as one of its own keywords, so that it
// must be quoted to stand as a name. SQLite answers from its own keyword list. PostgreSQL: every
// keyword that is not free to stand as a name everywhere (reserved, type or function names,
// column-name keywords, and those that cannot be a column label without AS), as
// pg_get_keywords() lists them; quoting one more word than needed changes nothing there.
bool BackendKeyword(const QString& name, BackendKind kind)
{
    if (kind == BackendKind::SQLite) {
        const QByteArray word = name.toLatin1();
        return sqlite3_keyword_check(word.constData(), static_cast<int>(word.size())) != 0;
    }
    static const QSet<QString> kPostgres = WordSet(QStringLiteral(
                 "ALL ANALYSE ANALYZE AND ANY ARRAY AS ASC ASYMMETRIC AUTHORIZATION BETWEEN BIGINT BINARY BIT BOOLEAN "
                 "BOTH CASE CAST CHAR CHARACTER CHECK COALESCE COLLATE COLLATION COLUMN CONCURRENTLY CONSTRAINT CREATE "
                 "CROSS CURRENT_CATALOG CURRENT_DATE CURRENT_ROLE CURRENT_SCHEMA CURRENT_TIME CURRENT_TIMESTAMP "
                 "CURRENT_USER DAY DEC DECIMAL DEFAULT DEFERRABLE DESC DISTINCT DO ELSE END EXCEPT EXISTS EXTRACT FALSE "
                 "FETCH FILTER FLOAT FOR FOREIGN FREEZE FROM FULL GRANT GREATEST GROUP GROUPING HAVING HOUR ILIKE IN "
                 "INITIALLY INNER INOUT INT INTEGER INTERSECT INTERVAL INTO IS ISNULL JOIN LATERAL LEADING LEAST LEFT "
                 "LIKE LIMIT LOCALTIME LOCALTIMESTAMP MINUTE MONTH NATIONAL NATURAL NCHAR NONE NORMALIZE NOT NOTNULL "
                 "NULL NULLIF NUMERIC OFFSET ON ONLY OR ORDER OUT OUTER OVER OVERLAPS OVERLAY PLACING POSITION PRECISION "
                 "PRIMARY REAL REFERENCES RETURNING RIGHT ROW SECOND SELECT SESSION_USER SETOF SIMILAR SMALLINT SOME "
                 "SUBSTRING SYMMETRIC TABLE TABLESAMPLE THEN TIME TIMESTAMP TO TRAILING TREAT TRIM TRUE UNION UNIQUE "
                 "USER USING VALUES VARCHAR VARIADIC VARYING VERBOSE WHEN WHERE WINDOW WITH WITHIN WITHOUT XMLATTRIBUTES "
                 "XMLCONCAT XMLELEMENT XMLEXISTS XMLFOREST XMLNAMESPACES XMLPARSE XMLPI XMLROOT XMLSERIALIZE XMLTABLE YEAR"));
    return kPostgres.contains(name.toUpper());
}

// The words T-SQL reserves (SQL Server's list of reserved keywords): none stands bare as a name
// there, so none is taken for one here.
bool TsqlReserved(const QString& word)
{
    static const QSet<QString> kReserved = WordSet(QStringLiteral(
                 "ADD ALL ALTER AND ANY AS ASC AUTHORIZATION BACKUP BEGIN BETWEEN BREAK BROWSE BULK BY CASCADE CASE CHECK "
                 "CHECKPOINT CLOSE CLUSTERED COALESCE COLLATE COLUMN COMMIT COMPUTE CONSTRAINT CONTAINS CONTAINSTABLE CONTINUE "
                 "CONVERT CREATE CROSS CURRENT CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP CURRENT_USER CURSOR DATABASE DBCC "
                 "DEALLOCATE DECLARE DEFAULT DELETE DENY DESC DISK DISTINCT DISTRIBUTED DOUBLE DROP DUMP ELSE END ERRLVL ESCAPE "
                 "EXCEPT EXEC EXECUTE EXISTS EXIT EXTERNAL FETCH FILE FILLFACTOR FOR FOREIGN FREETEXT FREETEXTTABLE FROM FULL "
                 "FUNCTION GOTO GRANT GROUP HAVING HOLDLOCK IDENTITY IDENTITY_INSERT IDENTITYCOL IF IN INDEX INNER INSERT "
                 "INTERSECT INTO IS JOIN KEY KILL LEFT LIKE LINENO LOAD MERGE NATIONAL NOCHECK NONCLUSTERED NOT NULL NULLIF OF "
                 "OFF OFFSETS ON OPEN OPENDATASOURCE OPENQUERY OPENROWSET OPENXML OPTION OR ORDER OUTER OVER PERCENT PIVOT PLAN "
                 "PRIMARY PRINT PROC PROCEDURE PUBLIC RAISERROR READ READTEXT RECONFIGURE REFERENCES REPLICATION RESTORE "
                 "RESTRICT RETURN REVERT REVOKE RIGHT ROLLBACK ROWCOUNT ROWGUIDCOL RULE SAVE SCHEMA SECURITYAUDIT SELECT "
                 "SEMANTICKEYPHRASETABLE SEMANTICSIMILARITYDETAILSTABLE SEMANTICSIMILARITYTABLE SESSION_USER SET SETUSER "
                 "SHUTDOWN SOME STATISTICS SYSTEM_USER TABLE TABLESAMPLE TEXTSIZE THEN TO TOP TRAN TRANSACTION TRIGGER TRUNCATE "
                 "TRY_CONVERT TSEQUAL UNION UNIQUE UNPIVOT UPDATE UPDATETEXT USE USER VALUES VARYING VIEW WAITFOR WHEN WHERE "
                 "WHILE WITH WRITETEXT"));
    return kReserved.contains(word.toUpper());
}

bool IsWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }
} // namespace

std::vector<Token> Tokenize(const QString& s)
{
    std::vector<Token> out;
    bool national = false;
    const int n = static_cast<int>(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            out.push_back({Tok::Space, s.mid(start, i - start)});
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            out.push_back({Tok::Comment, s.mid(start, i - start)});
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            // comments nest: each "/*" inside needs its own "*/"
            int depth = 0;
            bool closed = false;
            while (i < n && !closed) {
                if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (s[i] == u'*' && i + 1 < n && s[i + 1] == u'/') {
                    i += 2;
                    closed = --depth == 0;
                } else {
                    ++i;
                }
            }
            out.push_back({Tok::Comment, s.mid(start, i - start), false, !closed});
        } else if (c == u'\'' || c == u'"' || c == u'[') {
            // a doubled closing mark stands for itself: 'it''s', "a""b", [a]]b]
            const QChar close = c == u'[' ? QChar(u']') : c;
            bool closed = false;
            ++i;
            while (i < n && !closed) {
                if (s[i] == close && i + 1 < n && s[i + 1] == close)
                    i += 2;
                else
                    closed = s[i++] == close;
            }
            const Tok kind = c == u'\'' ? Tok::String : c == u'"' ? Tok::Quoted : Tok::Bracket;
            out.push_back({kind, s.mid(start, i - start), national && kind == Tok::String, !closed});
            national = false;
        } else if ((c == u'N' || c == u'n') && i + 1 < n && s[i + 1] == u'\'') {
            ++i;  // N'...' literal: the prefix is dropped, the literal kept
            national = true;
            continue;
        } else if (c == u'@') {
            ++i;
            while (i < n && (IsWordChar(s[i]) || s[i] == u'@'))
                ++i;
            out.push_back({Tok::Var, s.mid(start, i - start)});
        } else if (IsWordStart(c) || c == u'#') {
            ++i;
            while (i < n && IsWordChar(s[i]))
                ++i;
            out.push_back({Tok::Word, s.mid(start, i - start)});
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                ++i;
                if (i < n && (s[i] == u'+' || s[i] == u'-'))
                    ++i;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            out.push_back({Tok::Number, s.mid(start, i - start)});
        } else {
            ++i;
            out.push_back({Tok::Punct, s.mid(start, 1)});
        }
    }
    return out;
}

namespace {

// Whether an arithmetic chain at one level of parentheses ends at `t`: the typer reads + - * /
// % between operands (a group in parentheses among them), and stops at any other punctuation and
// at these words. Not every reserved word ends one: COLLATE and a call of LEFT or RIGHT stand
// inside an operand.
bool EndsChain(const Token& t)
{
    if (t.kind == Tok::Punct)
        return !(IsP(t, u'+') || IsP(t, u'-') || IsP(t, u'*') || IsP(t, u'/') || IsP(t, u'%') || IsP(t, u'.') || IsP(t, u'?') || IsP(t, u'(') ||
                 IsP(t, u')'));
    return IsKeyword(t) || IsAnyOf(t, {"FROM", "AS", "IS", "LIKE", "BETWEEN", "BY", "END", "JOIN", "UNION", "SET", "VALUES", "INTO"});
}

// SQL Server's refusal of the operator (+ - / %, or a word that takes a condition after it) at
// `op` when no operand follows it; empty when one does (or another sign, or '=' of a compound
// assignment).
QString MissingOperandError(const std::vector<Token>& t, int op)
{
    const int next = Next(t, op);
    if (next < 0)
        return QStringLiteral("Incorrect syntax near '%1'.").arg(t[static_cast<size_t>(op)].text);
    const Token& k = t[static_cast<size_t>(next)];
    const bool condition = IsAnyOf(t[static_cast<size_t>(op)], {"WHERE", "HAVING", "AND", "OR"});
    if (IsReservedAt(t, next) && !(condition && IsAnyOf(k, {"NOT", "EXISTS"})))
        return QStringLiteral("Incorrect syntax near the keyword '%1'.").arg(k.text.toUpper());
    if (k.kind != Tok::Punct || IsP(k, u'(') || IsP(k, u'?') || IsP(k, u'+') || IsP(k, u'-') || IsP(k, u'~') || IsP(k, u'$') ||
        IsP(k, u'{') || IsP(k, u'='))
        return QString();
    return QStringLiteral("Incorrect syntax near '%1'.").arg(k.text);
}

QString UnclosedError(const Token& t)
{
    if (t.kind == Tok::Comment)
        return QStringLiteral("Missing end comment mark '*/'.");
    return QStringLiteral("Unclosed quotation mark after the character string '%1'.").arg(t.text.mid(1));
}

} // namespace

QString StatementTextError(const std::vector<Token>& t)
{
    struct Level {
        bool subquery = false;
        int chain = 0;  // arithmetic operators since the chain began
    };
    std::vector<Level> levels(1);
    int subqueries = 0;
    int cases = 0;
    int signs = 0;  // operators in a row with no operand between
    for (size_t i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        if (k.text.contains(QChar(u'\0')))
            return QLatin1String(kNulInStatement);
        if (k.unclosed)
            return UnclosedError(k);
        if (k.kind == Tok::Space || k.kind == Tok::Comment)
            continue;
        const bool sign = IsP(k, u'+') || IsP(k, u'-') || IsP(k, u'*') || IsP(k, u'/') || IsP(k, u'%');
        signs = sign ? signs + 1 : 0;
        if (sign && !IsP(k, u'*')) {  // '*' also stands for every column
            const QString missing = MissingOperandError(t, static_cast<int>(i));
            if (!missing.isEmpty())
                return missing;
        }
        if (k.kind == Tok::Word && IsAnyOf(k, {"WHERE", "HAVING", "AND", "OR"})) {
            const QString missing = MissingOperandError(t, static_cast<int>(i));
            if (!missing.isEmpty())
                return missing;
        }
        if (IsP(k, u'.')) {  // a name cut short: "dbo." at the end or before a clause's word
            const int next = Next(t, static_cast<int>(i));
            if (next < 0 || IsReservedAt(t, next))
                return MissingOperandError(t, static_cast<int>(i));
        }
        if (sign && ++levels.back().chain > kMaxOperatorChain)
            return QLatin1String(kNestedTooDeeply);
        if (IsP(k, u'(')) {
            const int inner = Next(t, static_cast<int>(i));
            levels.push_back({inner >= 0 && Is(t[static_cast<size_t>(inner)], "SELECT"), 0});
            subqueries += levels.back().subquery ? 1 : 0;
            if (subqueries > kMaxSubqueryNesting)
                return QLatin1String(kNestedTooDeeply);
        } else if (IsP(k, u')') && levels.size() > 1) {
            subqueries -= levels.back().subquery ? 1 : 0;
            levels.pop_back();
        } else if (Is(k, "CASE") && ++cases > kMaxCaseNesting) {
            return QStringLiteral("Case expressions may only be nested to level %1.").arg(kMaxCaseNesting);
        } else if (Is(k, "END") && cases > 0) {
            --cases;
        }
        if (!sign && EndsChain(k))
            levels.back().chain = 0;
        if (static_cast<int>(levels.size()) - 1 + signs > kMaxNesting)
            return QLatin1String(kNestedTooDeeply);
    }
    return QString();
}

namespace {
char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }
} // namespace

bool Is(const Token& t, const char* word)
{
    if (t.kind != Tok::Word)
        return false;
    // the words asked for are ASCII: most tokens differ at their first letters, so they are
    // told apart here without measuring the word; a token of other letters takes Qt's folding
    const QChar* c = t.text.constData();
    const qsizetype n = t.text.size();
    qsizetype i = 0;
    for (; i < n && word[i] != 0; ++i) {
        const char16_t u = c[i].unicode();
        if (u >= 0x80)
            return t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
        const auto w = static_cast<char16_t>(static_cast<unsigned char>(word[i]));
        if (AsciiUpper(u) != AsciiUpper(w))
            return false;
    }
    return i == n && word[i] == 0;
}
bool IsServerName(const Token& t) { return t.kind == Tok::Var && t.text.compare(QLatin1String("@@SERVERNAME"), Qt::CaseInsensitive) == 0; }

bool IsP(const Token& t, char16_t ch) { return t.kind == Tok::Punct && t.text.size() == 1 && t.text[0] == ch; }

// Index of the next significant token after i (skipping blanks and comments), or -1.
int Next(const std::vector<Token>& t, int i)
{
    for (int j = i + 1; j < static_cast<int>(t.size()); ++j)
        if (t[j].kind != Tok::Space && t[j].kind != Tok::Comment)
            return j;
    return -1;
}

int Prev(const std::vector<Token>& t, int i)
{
    for (int j = i - 1; j >= 0; --j)
        if (t[j].kind != Tok::Space && t[j].kind != Tok::Comment)
            return j;
    return -1;
}

// The index of the ')' closing the '(' at `open`, or `end` when none does before it.
int Closing(const std::vector<Token>& t, int open, int end)
{
    int depth = 0;
    for (int i = open; i < end; ++i) {
        if (IsP(t[i], u'('))
            ++depth;
        else if (IsP(t[i], u')') && --depth == 0)
            return i;
    }
    return end;
}

bool IsNameToken(const Token& t)
{
    return t.kind == Tok::Word || t.kind == Tok::Bracket || t.kind == Tok::Quoted;
}

// Whether `t` is one of the words (any case).
bool IsAnyOf(const Token& t, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (Is(t, w))
            return true;
    return false;
}

bool IsKeyword(const Token& t)
{
    return IsAnyOf(t, {"AND", "OR", "NOT", "WHERE", "ON", "WHEN", "THEN", "ELSE", "HAVING", "SELECT", "CASE", "IN", "EXISTS"});
}

bool IsReserved(const Token& t)
{
    return t.kind == Tok::Word &&
           IsAnyOf(t, {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "EXISTS", "AS", "ON", "IN", "IS", "LIKE", "BETWEEN", "ORDER", "GROUP",
                       "BY", "HAVING", "WHEN", "THEN", "ELSE", "END", "JOIN", "UNION", "EXCEPT", "INTERSECT", "SET", "VALUES", "INTO", "ASC",
                       "DESC", "TOP", "DISTINCT", "ALL", "INNER", "LEFT", "RIGHT", "OUTER", "CROSS", "FULL", "ESCAPE", "COLLATE", "FETCH",
                       "INSERT", "UPDATE", "DELETE", "DROP", "WITH", "PERCENT"});
}

bool IsReservedAt(const std::vector<Token>& t, int i)
{
    const Token& k = t[static_cast<size_t>(i)];
    if (!IsReserved(k))
        return false;
    const int call = Next(t, i);
    return !(IsAnyOf(k, {"LEFT", "RIGHT"}) && call >= 0 && IsP(t[static_cast<size_t>(call)], u'('));
}

bool EndsOperand(const Token& t)
{
    return t.kind == Tok::Number || t.kind == Tok::String || t.kind == Tok::Var || t.kind == Tok::Bracket || t.kind == Tok::Quoted ||
           (t.kind == Tok::Word && !IsReserved(t) && !IsKeyword(t)) || Is(t, "END") || IsP(t, u')') || IsP(t, u'?');
}

bool BeginsClause(const Token& t)
{
    return IsAnyOf(t, {"FROM", "INTO", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT", "INTERSECT", "OPTION", "FOR", "OFFSET", "LIMIT"});
}

bool CannotBeAlias(const Token& t)
{
    return t.kind == Tok::Word && (IsReserved(t) || IsKeyword(t) || BeginsClause(t) || IsAnyOf(t, {"APPLY", "USING", "NULL"}));
}

bool IsPlainName(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

QString BracketInner(const QString& b) { return b.mid(1, b.size() - 2).replace(QLatin1String("]]"), QLatin1String("]")); }

// A name token (word, [bracketed], "quoted", #temp) as plain text.
QString NameOf(const Token& t)
{
    if (t.kind == Tok::Bracket)
        return BracketInner(t.text);
    if (t.kind == Tok::Quoted)
        return t.text.mid(1, t.text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return t.text;
}

QString FoldedName(const QString& name)
{
    QString folded = name;
    for (QChar& c : folded)
        c = QChar(tv::CharToLower(tv::CharToUpper(c.unicode())));
    return folded;
}

bool HoldsNonAscii(const QString& name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() > 0x7F; });
}

bool SameName(const QString& a, const QString& b) { return a.size() == b.size() && FoldedName(a) == FoldedName(b); }

QString StoredName(const QString& name, BackendKind kind)
{
    return kind == BackendKind::PostgreSQL || name.startsWith(u'#') || HoldsNonAscii(name) ? FoldedName(name) : name;
}

QString NameFor(const QString& name, BackendKind kind)
{
    const QString stored = StoredName(name, kind);
    if (!name.startsWith(u'#') && !HoldsNonAscii(name) && IsPlainName(name) && !BackendKeyword(name, kind))
        return name;
    if (kind == BackendKind::SQLite && !name.startsWith(u'#') && !stored.contains(u']'))
        return QChar(u'[') + stored + QChar(u']');
    return QChar(u'"') + QString(stored).replace(u'"', QLatin1String("\"\"")) + QChar(u'"');  // SQLite's [name] has no way to hold a ']'
}

namespace {
bool IsOperator(const Token& t)
{
    static const QString kOperators = QStringLiteral("=<>!+-*/%&|^~");
    return t.kind == Tok::Punct && t.text.size() == 1 && kOperators.contains(t.text[0]);
}

// The '(' whose parentheses hold token i, or -1.
int EnclosingOpen(const std::vector<Token>& t, int i)
{
    for (int j = i - 1, depth = 0; j >= 0; --j) {
        if (IsP(t[j], u')'))
            ++depth;
        else if (IsP(t[j], u'(') && depth-- == 0)
            return j;
    }
    return -1;
}

// Whether the '(' at `open` is a call of one of `functions`.
bool CallOf(const std::vector<Token>& t, int open, std::initializer_list<const char*> functions)
{
    const int f = open >= 0 ? Prev(t, open) : -1;
    return f >= 0 && IsAnyOf(t[f], functions);
}

// A plain name token (a word that is no keyword of T-SQL, or a quoted name).
bool IsNameWord(const Token& t)
{
    return t.kind == Tok::Bracket || t.kind == Tok::Quoted || (t.kind == Tok::Word && !TsqlReserved(t.text));
}
} // namespace

bool StandsAsName(const std::vector<Token>& t, int i)
{
    if (t[i].kind != Tok::Word || TsqlReserved(t[i].text))
        return false;
    const int before = Prev(t, i);
    const int after = Next(t, i);
    const Token* b = before >= 0 ? &t[before] : nullptr;
    const Token* a = after >= 0 ? &t[after] : nullptr;
    const bool call = a && IsP(*a, u'(');
    if (a && IsP(*a, u'.'))
        return true;  // w.x: a table or an alias qualifying a column
    if (b && IsP(*b, u'.'))
        return !call;
    if (b && IsAnyOf(*b, {"FROM", "JOIN", "INTO", "UPDATE", "TABLE", "VIEW"}))
        return true;  // INSERT INTO w (a, b) too
    if (b && Is(*b, "AS"))  // an alias, or the type of CAST(x AS w)
        return !CallOf(t, EnclosingOpen(t, before), {"CAST", "TRY_CAST"});
    if (b && Is(*b, "WITH"))  // a common table expression: WITH w AS (...), WITH w (a, b) AS (...)
        return a && (Is(*a, "AS") || call);
    if (call)
        return false;
    // the first argument of CONVERT is a type, of DATEADD and its kin a date part
    if (b && IsP(*b, u'(') && CallOf(t, before, {"CONVERT", "TRY_CONVERT", "DATEADD", "DATEDIFF", "DATEDIFF_BIG", "DATEPART", "DATENAME", "DATETRUNC"}))
        return false;
    const bool ends = !a || IsP(*a, u',') || IsP(*a, u')') || IsP(*a, u';') || IsOperator(*a) ||
                      IsAnyOf(*a, {"FROM", "WHERE", "AS", "AND", "OR", "IS", "IN", "NOT", "LIKE", "BETWEEN", "ORDER", "GROUP", "HAVING", "UNION",
                                   "EXCEPT", "INTERSECT", "ASC", "DESC", "THEN", "WHEN", "ELSE", "END", "JOIN", "INNER", "LEFT", "RIGHT", "FULL",
                                   "CROSS", "ON", "SET", "COLLATE", "ESCAPE", "OPTION", "OFFSET", "LIMIT"});
    // a select item followed by its alias without AS: SELECT w x, ...
    const bool itemStart = b && (IsP(*b, u',') || IsAnyOf(*b, {"SELECT", "DISTINCT"}));
    if (!ends && !(itemStart && a && IsNameWord(*a)))
        return false;
    if (!b || IsP(*b, u',') || IsP(*b, u'(') || IsOperator(*b) ||
        IsAnyOf(*b, {"SELECT", "DISTINCT", "WHERE", "AND", "OR", "ON", "BY", "SET", "NOT", "WHEN", "THEN", "ELSE", "CASE", "HAVING", "BETWEEN",
                     "LIKE", "IN", "IS", "PERCENT", "TIES"}))
        return true;  // an operand, a select item, a column of a list
    const int source = Prev(t, before);
    if (b->kind == Tok::Number && source >= 0 && Is(t[source], "TOP"))
        return true;  // the first select item after TOP n
    // an alias without AS: of a select item (e w, ending at ',' or FROM) or of a table (FROM t w)
    if (IsNameWord(*b) && source >= 0 && IsAnyOf(t[source], {"FROM", "JOIN"}))
        return true;
    // e w, ending at ',' or FROM: a select item's alias, never a word of a table's definition
    // (REFERENCES ... DEFERRABLE INITIALLY DEFERRED, ...)
    const int verb = Next(t, -1);
    if (verb >= 0 && IsAnyOf(t[verb], {"CREATE", "ALTER"}) && Next(t, verb) >= 0 && Is(t[Next(t, verb)], "TABLE"))
        return false;
    return (IsNameWord(*b) || IsP(*b, u')') || b->kind == Tok::String) && a && (IsP(*a, u',') || Is(*a, "FROM"));
}

QString WordFor(const std::vector<Token>& t, int i, BackendKind kind)
{
    const QString& word = t[i].text;
    if (HoldsNonAscii(word) || (BackendKeyword(word, kind) && StandsAsName(t, i)))
        return NameFor(word, kind);
    return word;
}

QString Literal(QString text) { return QChar(u'\'') + text.replace(u'\'', QLatin1String("''")) + QChar(u'\''); }

QString LiteralText(const Token& t) { return t.text.mid(1, t.text.size() - 2).replace(QLatin1String("''"), QLatin1String("'")); }

QString AliasOf(const Token& t) { return t.kind == Tok::String ? LiteralText(t) : NameOf(t); }

AliasedItem ItemAlias(const std::vector<Token>& t, int first, int last)
{
    AliasedItem item{first, last, -1};
    const auto aliasToken = [&](int i) { return (t[i].kind == Tok::String || IsNameToken(t[i])) && !CannotBeAlias(t[i]); };
    const int eq = Next(t, first);
    if (eq >= 0 && eq < last && IsP(t[eq], u'=') && aliasToken(first)) {  // name = expression
        item.alias = first;
        item.first = Next(t, eq);
        return item;
    }
    const int before = Prev(t, last);
    if (last <= first || !aliasToken(last) || before < first)
        return item;
    // the alias follows the end of an operand (or AS); after an operator, a '.' or a word that
    // takes an operand after it, the last token is the expression's own
    const Token& b = t[before];
    if (Is(b, "AS") || EndsOperand(b)) {
        item.alias = last;
        item.last = Is(b, "AS") ? Prev(t, before) : before;
    }
    return item;
}

} // namespace tv::ado::tsql
