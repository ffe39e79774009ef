// The database's collation on text expressions (see TsqlCollation.h).
#include "platform/ado/TsqlCollation.h"

#include <algorithm>

namespace tv::ado::tsql {

namespace {

bool IsCompoundWord(const Token& t) { return IsAnyOf(t, {"UNION", "EXCEPT", "INTERSECT"}); }

// Whether token i follows UNION, EXCEPT or INTERSECT (with ALL).
bool FollowsSetOperator(const std::vector<Token>& t, int i)
{
    // One ALL directly before token i is stepped over, so both UNION SELECT and UNION ALL SELECT
    // count as following the operator.
    const int before = Prev(t, i);
    const int op = before >= 0 && Is(t[before], "ALL") ? Prev(t, before) : before;
    return op >= 0 && IsCompoundWord(t[op]);
}

// The items of a list that starts at token `first`: [first, last] of each, split at the commas
// at its own depth, up to a word that ends the clause, a ')' that closes an outer group or the
// end of the tokens.
std::vector<std::pair<int, int>> ListItems(const std::vector<Token>& t, int first)
{
    // Parentheses and CASE ... END share one depth count, so a comma inside either does not split.
    // From "a, f(b, c))" come two items, a and f(b, c): the inner comma is met at depth 1, and the
    // last ')' takes the depth to -1 and ends the list.
    std::vector<std::pair<int, int>> items;
    const int n = static_cast<int>(t.size());
    int depth = 0;
    int from = first;
    int last = -1;
    for (int j = first; j >= 0 && j < n; j = Next(t, j)) {
        if (IsP(t[j], u'(') || Is(t[j], "CASE")) {
            ++depth;
        } else if (IsP(t[j], u')') || Is(t[j], "END")) {
            if (--depth < 0)
                break;
        } else if (depth == 0 && (BeginsClause(t[j]) || IsP(t[j], u';') || IsP(t[j], u','))) {
            // An empty item, as between two commas, leaves last at -1 and is not reported.
            if (last >= from)
                items.emplace_back(from, last);
            if (!IsP(t[j], u','))
                return items;
            from = Next(t, j);
            last = -1;
            continue;
        }
        last = j;
    }
    // Adds the item still open when an outer ')' or END, or the end of the tokens, stopped the
    // loop. After a trailing comma from can be -1, equal to last, hence the test on from.
    if (from >= 0 && last >= from)
        items.emplace_back(from, last);
    return items;
}

// The end of the query whose SELECT is at token `select`: the ')' that closes the group around
// it, or the end of the tokens.
int QueryEnd(const std::vector<Token>& t, int select)
{
    // The result is an exclusive bound: the closing ')' itself, or the token count when no group
    // encloses the query.
    const int n = static_cast<int>(t.size());
    int depth = 0;
    for (int j = select; j < n; ++j) {
        if (IsP(t[j], u'('))
            ++depth;
        else if (IsP(t[j], u')') && --depth < 0)
            return j;
    }
    return n;
}

// The first token after the clause word (GROUP BY, ORDER BY) at token `word`; -1 when BY does
// not follow.
int AfterBy(const std::vector<Token>& t, int word)
{
    const int by = Next(t, word);
    return by >= 0 && Is(t[by], "BY") ? Next(t, by) : -1;
}

} // namespace

// Steps over DISTINCT, ALL and TOP with its count to the first token of the list itself, -1 when
// nothing is left. For "SELECT DISTINCT TOP (5) PERCENT WITH TIES a" it goes from DISTINCT to TOP,
// jumps from '(' to its ')', then passes PERCENT and the pair WITH TIES and returns a.
int SelectListStart(const std::vector<Token>& t, int select)
{
    int i = Next(t, select);
    while (i >= 0 && IsAnyOf(t[i], {"DISTINCT", "ALL", "TOP"})) {
        if (Is(t[i], "TOP")) {
            i = Next(t, i);
            if (i >= 0 && IsP(t[i], u'('))
                i = Closing(t, i, static_cast<int>(t.size()));
            i = i >= 0 ? Next(t, i) : -1;
            if (i >= 0 && Is(t[i], "PERCENT"))
                i = Next(t, i);
            // WITH is skipped together with a following TIES; without TIES it is left as the start
            // of what follows.
            const int ties = i >= 0 ? Next(t, i) : -1;
            if (i >= 0 && Is(t[i], "WITH") && ties >= 0 && Is(t[ties], "TIES"))
                i = Next(t, ties);
            continue;
        }
        i = Next(t, i);
    }
    return i;
}

std::vector<SelectItem> SelectListEntries(const std::vector<Token>& t, int select)
{
    const int i = SelectListStart(t, select);
    std::vector<SelectItem> items;
    if (i < 0)
        return items;
    for (const auto& [first, last] : ListItems(t, i)) {
        // Matches both "*" and "t.*", since the test is on the item's last token. Such an entry
        // keeps its whole range and has no alias.
        if (IsP(t[last], u'*')) {
            items.push_back({first, last, -1, true});
            continue;
        }
        const AliasedItem read = ItemAlias(t, first, last);
        const SelectItem item{read.first, read.last, read.alias};
        if (item.first >= 0 && item.last >= item.first)
            items.push_back(item);
    }
    return items;
}

// One star empties the whole result: the tokens do not tell how many columns it stands for, so the
// places of the items after it would be unknown. Callers that can handle a star use
// SelectListEntries.
std::vector<SelectItem> SelectListItems(const std::vector<Token>& t, int select)
{
    std::vector<SelectItem> items = SelectListEntries(t, select);
    if (std::any_of(items.begin(), items.end(), [](const SelectItem& item) { return item.star; }))
        return {};
    return items;
}

// Makes one pass over the tokens and does not jump past what it has matched, so nested constructs
// are reported too and ranges may lie inside one another: MAX(CASE x WHEN ...) gives the whole
// CASE as an Aggregate and x as a CaseValue. The last field is the SELECT token for items of a
// query's clauses, -1 for the others.
std::vector<CollatedItem> CollatedItems(const std::vector<Token>& t)
{
    std::vector<CollatedItem> out;
    const int n = static_cast<int>(t.size());
    for (int s = 0; s < n; ++s) {
        const Token& tok = t[s];
        // MIN(x), MAX(x), COUNT(DISTINCT x)
        const int open = Next(t, s);
        if (tok.kind == Tok::Word && open >= 0 && IsP(t[open], u'(') && IsAnyOf(tok, {"MIN", "MAX", "COUNT"})) {
            const int close = Closing(t, open, n);
            int first = Next(t, open);
            const bool distinct = first >= 0 && Is(t[first], "DISTINCT");
            if (distinct)
                first = Next(t, first);
            const int last = close < n ? Prev(t, close) : -1;
            // A plain COUNT(x) is left out because it counts non-null values, which no collation
            // changes; with DISTINCT the collation decides which values are equal.
            if ((distinct || !Is(tok, "COUNT")) && first >= 0 && last >= first && !IsP(t[first], u'*'))
                out.push_back({CollatedItem::Aggregate, first, last, -1});
            continue;
        }
        // CASE value WHEN ...: the value up to the first WHEN at its depth
        if (Is(tok, "CASE") && open >= 0 && !Is(t[open], "WHEN")) {
            // Depth keeps the WHEN of a nested CASE from ending the value: in "CASE CASE a WHEN 1
            // THEN 2 END WHEN 2 ..." the first WHEN is at depth 1, and the value runs to the inner
            // END. Without a WHEN at depth 0 nothing is reported.
            int last = -1;
            bool when = false;
            for (int j = open, depth = 0; j >= 0 && j < n && depth >= 0; j = Next(t, j)) {
                if (IsP(t[j], u'(') || Is(t[j], "CASE"))
                    ++depth;
                else if (IsP(t[j], u')') || Is(t[j], "END"))
                    --depth;
                else if (depth == 0 && Is(t[j], "WHEN"))
                    when = true;
                if (when)
                    break;
                last = j;
            }
            if (when && last >= open)
                out.push_back({CollatedItem::CaseValue, open, last, -1});
            continue;
        }
        // the values of each row of a table value constructor, FROM (VALUES (...), ...)
        if (Is(tok, "VALUES") && Prev(t, s) >= 0 && IsP(t[Prev(t, s)], u'(')) {
            // Goes from row to row over "(...), (...)" and stops where no comma follows a row. The
            // VALUES of an INSERT does not come here, as no '(' stands directly before it.
            for (int row = open; row >= 0 && IsP(t[row], u'(');) {
                for (const auto& [first, last] : ListItems(t, Next(t, row)))
                    out.push_back({CollatedItem::Select, first, last, -1});
                const int close = Closing(t, row, n);
                const int comma = close < n ? Next(t, close) : -1;
                row = comma >= 0 && IsP(t[comma], u',') ? Next(t, comma) : -1;
            }
            continue;
        }
        if (!Is(tok, "SELECT"))
            continue;
        const int end = QueryEnd(t, s);
        const int before = Prev(t, s);
        const int beforeThat = before >= 0 ? Prev(t, before) : -1;
        bool compound = FollowsSetOperator(t, s);
        // a branch in parentheses, ( SELECT ... ) UNION ( SELECT ... ), the parentheses nested
        for (int paren = before; !compound && paren >= 0 && IsP(t[paren], u'('); paren = Prev(t, paren)) {
            // Each enclosing parenthesis is tried from the inside out, so in "((SELECT a)) UNION
            // (SELECT b)" the first branch is recognised by the word after its outer ')' and the
            // second by the word before its '('.
            const int close = Closing(t, paren, n);
            const int after = close < n ? Next(t, close) : -1;
            compound = FollowsSetOperator(t, paren) || (after >= 0 && IsCompoundWord(t[after]));
        }
        const int second = Next(t, s);
        const bool distinct = second >= 0 && Is(t[second], "DISTINCT");
        int group = -1;
        int order = -1;
        // Clause words are taken at depth 0, so a subquery's GROUP BY or the ORDER BY inside OVER
        // (...) is not mistaken for this query's own.
        for (int j = s + 1, depth = 0; j < end; ++j) {
            if (IsP(t[j], u'('))
                ++depth;
            else if (IsP(t[j], u')'))
                --depth;
            else if (depth == 0 && IsCompoundWord(t[j])) {
                compound = true;  // the next branch has its own clauses; the last has the ORDER BY
                break;
            } else if (depth == 0 && Is(t[j], "GROUP"))
                group = j;
            else if (depth == 0 && Is(t[j], "ORDER"))
                order = j;
        }
        // x IN (SELECT item ...) compares x with the item
        const bool inList = before >= 0 && IsP(t[before], u'(') && beforeThat >= 0 && Is(t[beforeThat], "IN");
        // With a star in the list SelectListItems returns nothing, so SELECT DISTINCT * adds no
        // Select items here.
        if (distinct || compound || inList)
            for (const SelectItem& item : SelectListItems(t, s))
                out.push_back({CollatedItem::Select, item.first, item.last, s});
        if (group >= 0 && AfterBy(t, group) >= 0)
            for (const auto& [first, last] : ListItems(t, AfterBy(t, group)))
                out.push_back({CollatedItem::Group, first, last, s});
        if (order >= 0 && AfterBy(t, order) >= 0)
            for (const OrderItem& item : OrderByItems(t, AfterBy(t, order)))
                if (item.collate < 0)  // else a collation of its own
                    out.push_back({CollatedItem::Order, item.first, item.last, s});
    }
    // The pass finds items out of text order: for "SELECT MAX(a) ... ORDER BY b" it adds b on
    // reaching SELECT and a on reaching MAX. Sorting by first token puts a before b again.
    std::stable_sort(out.begin(), out.end(), [](const CollatedItem& a, const CollatedItem& b) { return a.first < b.first; });
    return out;
}

// Splits an ORDER BY list into expressions, noting apart where each one's COLLATE and ASC or DESC
// stand. "f(a, b) DESC, c" gives f(a, b) with direction at DESC, then c with none. ROWS and RANGE
// also end the list, because in a window the frame follows it.
std::vector<OrderItem> OrderByItems(const std::vector<Token>& t, int first)
{
    std::vector<OrderItem> items;
    const int n = static_cast<int>(t.size());
    int depth = 0;
    bool tail = false;  // past the expression: at its COLLATE name or its ASC / DESC
    OrderItem item{first, -1};
    for (int j = first; j >= 0 && j < n; j = Next(t, j)) {
        const Token& k = t[j];
        if (!tail && (IsP(k, u'(') || Is(k, "CASE"))) {
            ++depth;
        } else if (!tail && depth > 0) {
            // Within a group or CASE the other branches are not reached, so commas and words there
            // just extend the expression.
            if (IsP(k, u')') || Is(k, "END"))
                --depth;
        } else if (IsP(k, u',') || IsP(k, u';') || IsP(k, u')') || Is(k, "END") || BeginsClause(k) || IsAnyOf(k, {"ROWS", "RANGE"})) {
            if (item.last >= item.first)
                items.push_back(item);
            if (!IsP(k, u','))
                return items;
            item = OrderItem{Next(t, j), -1};
            tail = false;
            continue;
        } else if (Is(k, "COLLATE") || IsAnyOf(k, {"ASC", "DESC"})) {
            (Is(k, "COLLATE") ? item.collate : item.direction) = j;
            // From here to the next comma item.last stays put, which keeps the collation's name
            // out of the expression's range.
            tail = true;
            continue;
        }
        if (!tail)
            item.last = j;
    }
    if (item.first >= 0 && item.last >= item.first)
        items.push_back(item);
    return items;
}

// Compares two inclusive token ranges by spelling, not meaning: t.a and a differ. Case counts
// inside string literals and nowhere else, and N'x' differs from 'x' through the national flag.
bool SameExpression(const std::vector<Token>& t, int a, int aLast, int b, int bLast)
{
    while (a >= 0 && b >= 0 && a <= aLast && b <= bLast) {
        if (t[a].kind != t[b].kind || t[a].national != t[b].national ||
            t[a].text.compare(t[b].text, t[a].kind == Tok::String ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
            return false;
        a = Next(t, a);
        b = Next(t, b);
    }
    // Both ranges must run out together; otherwise "a" would equal the start of "a + b".
    return (a < 0 || a > aLast) && (b < 0 || b > bLast);
}

QString UnderCollation(const QString& sql, BackendKind kind)
{
    // COLLATE binds tighter than any binary operator in SQLite, so without the parentheses "a || b
    // COLLATE TVCI" would put b alone under the collation. The CAST form encloses its expression
    // already.
    if (kind == BackendKind::SQLite)
        return QChar(u'(') + sql + QStringLiteral(") COLLATE TVCI");
    return QStringLiteral("CAST(") + sql + QStringLiteral(" AS dbo.tv_ci_char)");
}

} // namespace tv::ado::tsql
