// T-SQL statement forms the back-ends do not have (see TsqlStatements.h).
#include "platform/ado/TsqlStatements.h"
#include "platform/ado/TsqlCollation.h"
#include "platform/ado/TsqlTokens.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace tv::ado {

using namespace tsql;

namespace {

using Tokens = std::vector<Token>;

QString Join(const Tokens& t, int begin, int end)
{
    QString out;
    for (int i = begin; i < end && i < static_cast<int>(t.size()); ++i)
        out += (t[i].national ? QStringLiteral("N") : QString()) + t[i].text;  // N'...' stays national
    return out;
}

// The first significant token at depth 0 from `from` that is one of `words`; `end` when none.
int FindAtDepth0(const Tokens& t, int from, int end, std::initializer_list<const char*> words)
{
    int depth = 0;
    for (int i = std::max(from, 0); i < end; ++i) {
        if (IsP(t[i], u'('))
            ++depth;
        else if (IsP(t[i], u')'))
            --depth;
        else if (depth == 0 && IsAnyOf(t[i], words))
            return i;
    }
    return end;
}

// The end of the statement's text less a trailing ';' and blanks.
int StatementEnd(const Tokens& t)
{
    int end = static_cast<int>(t.size());
    while (end > 0 && (t[end - 1].kind == Tok::Space || t[end - 1].kind == Tok::Comment || IsP(t[end - 1], u';')))
        --end;
    return end;
}

// "name = expression" items of every select list become "expression AS name", in subqueries
// too: the name and its '=' are left out and "AS name" follows the expression's last token.
QString SelectAliases(const Tokens& t)
{
    const int n = static_cast<int>(t.size());
    std::vector<bool> dropped(static_cast<size_t>(n));
    std::vector<QString> after(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (!Is(t[i], "SELECT"))
            continue;
        for (const SelectItem& item : SelectListEntries(t, i)) {
            const int s = item.alias;
            if (s < 0 || s > item.first || !IsNameToken(t[s]) || IsKeyword(t[s]))
                continue;
            const int eq = Next(t, s);
            if (eq + 1 < n && t[eq + 1].kind == Tok::Punct)
                continue;
            for (int k = s; k < item.first; ++k)
                dropped[static_cast<size_t>(k)] = true;
            after[static_cast<size_t>(item.last)] += QStringLiteral(" AS ") + t[s].text;
        }
    }
    QString out;
    for (int k = 0; k < n; ++k)
        if (!dropped[static_cast<size_t>(k)])
            out += Join(t, k, k + 1) + after[static_cast<size_t>(k)];
    return out;
}

// SQLite: "OFFSET n ROW[S] [FETCH FIRST|NEXT m ROW[S] ONLY]" as "LIMIT n, m" (-1: no end).
QString OffsetFetch(const Tokens& t)
{
    QString out;
    const int n = static_cast<int>(t.size());
    int from = 0;
    for (int i = 0; i < n; ++i) {
        if (!Is(t[i], "OFFSET"))
            continue;
        const int count = Next(t, i);
        const int rows = count >= 0 ? Next(t, count) : -1;
        if (rows < 0 || !IsAnyOf(t[rows], {"ROW", "ROWS"}))
            continue;
        QString limit = QStringLiteral("-1");
        int last = rows;
        const int fetch = Next(t, rows);
        if (fetch >= 0 && Is(t[fetch], "FETCH")) {
            const int first = Next(t, fetch);
            const int m = first >= 0 ? Next(t, first) : -1;
            const int rows2 = m >= 0 ? Next(t, m) : -1;
            const int only = rows2 >= 0 ? Next(t, rows2) : -1;
            if (only < 0 || !IsAnyOf(t[first], {"FIRST", "NEXT"}) || !IsAnyOf(t[rows2], {"ROW", "ROWS"}) || !Is(t[only], "ONLY"))
                continue;
            limit = Join(t, m, m + 1);
            last = only;
        }
        out += Join(t, from, i) + QStringLiteral("LIMIT ") + Join(t, count, count + 1) + QStringLiteral(", ") + limit;
        from = last + 1;
        i = last;
    }
    return out + Join(t, from, n);
}

// The table (with its alias) that `target` names in the FROM clause tokens [from, end): the
// first and last tokens of the table's name (dbo.t) and the alias's token (-1 when none); false
// when no table there is named so.
bool FindSource(const Tokens& t, int from, int end, const QString& target, int& table, int& tableLast, int& alias)
{
    for (int i = from; i < end; ++i) {
        const int before = Prev(t, i);
        if (!IsNameToken(t[i]) || before < 0 || !(Is(t[before], "FROM") || Is(t[before], "JOIN") || IsP(t[before], u',')))
            continue;
        int name = i;
        for (int dot = Next(t, name); dot >= 0 && dot < end && IsP(t[dot], u'.');) {  // dbo.t
            name = Next(t, dot);
            if (name < 0 || name >= end || !IsNameToken(t[name]))  // a name cut short: "FROM dbo."
                return false;
            dot = Next(t, name);
        }
        int a = Next(t, name);
        if (a >= 0 && Is(t[a], "AS"))
            a = Next(t, a);
        const bool aliased = a >= 0 && a < end && IsNameToken(t[a]) && !IsKeyword(t[a]) &&
                             !IsAnyOf(t[a], {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "OUTER", "WHERE", "ON", "WITH", "GROUP", "ORDER", "OPTION"});
        const QString shown = aliased ? NameOf(t[a]) : NameOf(t[name]);
        if (shown.compare(target, Qt::CaseInsensitive) == 0) {
            table = i;
            tableLast = name;
            alias = aliased ? a : -1;
            return true;
        }
    }
    return false;
}

// UPDATE x SET ... FROM ... and DELETE x FROM ... FROM ... where x is a table of the FROM clause.
QString JoinedWrite(const Tokens& t, BackendKind kind, bool& rewritten)
{
    rewritten = false;
    const int end = StatementEnd(t);
    const int verb = Next(t, -1);
    if (verb < 0)
        return QString();
    const QString rowId = kind == BackendKind::SQLite ? QStringLiteral("rowid") : QStringLiteral("ctid");
    int target = Next(t, verb);
    const bool update = Is(t[verb], "UPDATE");
    if (!update && !Is(t[verb], "DELETE"))
        return QString();
    if (!update && target >= 0 && Is(t[target], "FROM"))  // DELETE FROM x FROM ...
        target = Next(t, target);
    if (target < 0 || !IsNameToken(t[target]))
        return QString();
    const int after = Next(t, target);
    if (after < 0)
        return QString();
    const int set = update ? after : -1;
    if (update && (set < 0 || !Is(t[set], "SET")))
        return QString();
    const int from = FindAtDepth0(t, update ? set : after, end, {"FROM"});
    if (from >= end || (!update && from != after))
        return QString();
    const int where = FindAtDepth0(t, from, end, {"WHERE"});
    const int search = where < end ? Next(t, where) : end;
    if (where < end && (search < 0 || search >= end))  // a WHERE without its condition: the back-end refuses it
        return QString();
    int table = -1;
    int tableLast = -1;
    int alias = -1;
    if (!FindSource(t, from + 1, where, NameOf(t[target]), table, tableLast, alias))
        return QString();
    // the table as written (dbo.t), the name the statement uses for it
    const QString tableText = Join(t, table, tableLast + 1);
    const QString shown = alias >= 0 ? t[alias].text : t[tableLast].text;
    const QString condition = where < end ? QStringLiteral(" AND (") + Join(t, search, end) + QChar(u')') : QString();
    rewritten = true;
    if (!update)
        return QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %3.%2 %4)").arg(tableText, rowId, shown, Join(t, from, end).trimmed());
    // SET x.c = ...: the column alone (neither back-end takes a qualified column there)
    QString sets;
    bool itemStart = true;
    for (int k = set + 1, depth = 0; k < from; ++k) {
        const Token& tk = t[k];
        if (tk.kind != Tok::Space && tk.kind != Tok::Comment) {
            const int dot = Next(t, k);
            if (itemStart && IsNameToken(tk) && dot >= 0 && IsP(t[dot], u'.') && NameOf(tk).compare(NameOf(t[target]), Qt::CaseInsensitive) == 0) {
                k = dot;
                itemStart = false;
                continue;
            }
            itemStart = false;
            depth += IsP(tk, u'(') ? 1 : IsP(tk, u')') ? -1 : 0;
            itemStart = depth == 0 && IsP(tk, u',');
        }
        sets += tk.text;
    }
    if (kind == BackendKind::PostgreSQL)
        return QStringLiteral("UPDATE %1 AS tv_target SET %2 %3 WHERE tv_target.ctid = %4.ctid%5")
            .arg(tableText, sets.trimmed(), Join(t, from, where).trimmed(), shown, condition);
    // SQLite's UPDATE ... FROM shows no rowid of the tables of its FROM: the target's comes along
    // in a derived table of the same name
    const QString source = QStringLiteral("(SELECT rowid AS tv_rowid, * FROM %1)%2").arg(tableText, alias >= 0 ? QString() : QStringLiteral(" AS ") + shown);
    return QStringLiteral("UPDATE %1 AS tv_target SET %2 %3%4%5 WHERE tv_target.rowid = %6.tv_rowid%7")
        .arg(tableText, sets.trimmed(), Join(t, from, table), source, Join(t, tableLast + 1, where).trimmed().prepend(u' '), shown, condition);
}

} // namespace

QString RewriteStatementForms(const QString& sql, BackendKind kind)
{
    // most statements have none of the forms: a look at the text first, before any tokens
    const bool select = sql.contains(QLatin1String("SELECT"), Qt::CaseInsensitive);
    const bool aliases = select && sql.contains(u'=');
    const bool offset = kind == BackendKind::SQLite && select && sql.contains(QLatin1String("OFFSET"), Qt::CaseInsensitive);
    const QString verb = sql.trimmed().left(6).toUpper();
    const bool write = (verb == u"UPDATE" || verb == u"DELETE") && sql.contains(QLatin1String("FROM"), Qt::CaseInsensitive);
    if (!aliases && !offset && !write)
        return sql;
    Tokens t = Tokenize(sql);
    bool joined = false;
    const QString rewritten = write ? JoinedWrite(t, kind, joined) : QString();
    QString out = joined ? rewritten : sql;
    if (joined)
        t = Tokenize(out);
    if (aliases)
        out = SelectAliases(t);
    if (offset)
        out = OffsetFetch(Tokenize(out));
    return out;
}

TransactionVerb TransactionStatement(const QString& sql)
{
    const QChar first = sql.trimmed().isEmpty() ? QChar() : sql.trimmed()[0].toUpper();
    if (first != u'B' && first != u'C' && first != u'R')
        return TransactionVerb::None;
    static const QRegularExpression re(QStringLiteral("^\\s*(BEGIN\\s+TRAN(?:SACTION)?|COMMIT(?:\\s+TRAN(?:SACTION)?|\\s+WORK)?|ROLLBACK(?:\\s+TRAN(?:SACTION)?|\\s+WORK)?)"
                                                      "(?:\\s+(\\w+))?\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return TransactionVerb::None;
    const QString verb = m.captured(1).left(1).toUpper();
    return verb == u"B" ? TransactionVerb::Begin : verb == u"C" ? TransactionVerb::Commit : TransactionVerb::Rollback;
}

int UnnamedSelectItem(const QString& query)
{
    const Tokens t = Tokenize(query);
    const int select = Next(t, -1);
    if (select < 0 || !Is(t[select], "SELECT"))
        return 0;
    const std::vector<SelectItem> items = SelectListEntries(t, select);
    for (size_t k = 0; k < items.size(); ++k) {
        const SelectItem& item = items[k];
        if (item.star || item.alias >= 0)
            continue;
        // a column, written with its table's name or not, keeps its name; NULL is a value
        bool column = true;
        for (int j = item.first, part = 0; column && j >= 0 && j <= item.last; j = Next(t, j), ++part)
            column = part % 2 == 0 ? IsNameToken(t[j]) && !Is(t[j], "NULL") : IsP(t[j], u'.');
        if (!column)
            return static_cast<int>(k) + 1;
    }
    return 0;
}

bool SplitSelectInto(const QString& sql, QString& table, QString& query)
{
    if (!sql.contains(QLatin1String("INTO"), Qt::CaseInsensitive) || !sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        return false;
    const Tokens t = Tokenize(sql);
    const int select = Next(t, -1);
    if (select < 0 || !Is(t[select], "SELECT"))
        return false;
    const int end = StatementEnd(t);
    const int into = FindAtDepth0(t, select, end, {"INTO"});
    const int name = into < end ? Next(t, into) : -1;
    if (name < 0 || !IsNameToken(t[name]))
        return false;
    int last = name;
    for (int dot = Next(t, last); dot >= 0 && dot < end && IsP(t[dot], u'.');) {
        last = Next(t, dot);
        dot = last >= 0 ? Next(t, last) : -1;
    }
    if (last < 0)
        return false;
    table = Join(t, name, last + 1).trimmed();
    query = (Join(t, 0, into) + Join(t, last + 1, end)).trimmed();
    return true;
}

} // namespace tv::ado
