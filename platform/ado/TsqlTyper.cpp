// The bridge's typing of expressions (see TsqlTyper.h).
#include "platform/ado/TsqlTyper.h"
#include "platform/ado/TsqlCollation.h"

#include <algorithm>
#include <cstring>

namespace tv::ado::tsql {

namespace {

// Types every expression of a T-SQL statement as SQL Server would and rewrites those that SQLite
// or PostgreSQL would compute or store differently. The constructor builds a StatementTree from
// the tokens; TypeOfExpression then fills m_types and m_needs, both indexed by the tree's
// expression numbers, children before parents. FindWrites collects once the values that meet a
// column or a common type, and WriteStored uses them up as it writes them. Write handles the other
// expressions: it types the one at a token, then Emit builds the new text and calls `leaf` for the
// parts that keep their form. Emit reads m_types directly, so typing must come first.
bool IsArithmetic(const Token& t)
{
    return IsP(t, u'+') || IsP(t, u'-') || IsP(t, u'*') || IsP(t, u'/') || IsP(t, u'%');
}

// The PostgreSQL type of a number type, for casts.
QString PgNumberType(const SqlType& t)
{
    // Bit and tinyint share smallint, PostgreSQL having no one-byte integer. The default takes
    // float and also any kind that is not a number, so callers test for a number type first. A
    // decimal with precision 10 and scale 2 gives numeric(10,2).
    switch (t.kind) {
    case SqlType::Bit:
    case SqlType::TinyInt:
    case SqlType::SmallInt: return QStringLiteral("smallint");
    case SqlType::Int: return QStringLiteral("integer");
    case SqlType::BigInt: return QStringLiteral("bigint");
    case SqlType::Money: return QStringLiteral("numeric(19,4)");
    case SqlType::SmallMoney: return QStringLiteral("numeric(10,4)");
    case SqlType::Decimal: return QStringLiteral("numeric(%1,%2)").arg(t.precision).arg(t.scale);
    case SqlType::Real: return QStringLiteral("real");
    default: return QStringLiteral("double precision");
    }
}

// PostgreSQL: `value` converted to a type the server keeps wider than SQL Server (tinyint as
// smallint, money and smallmoney as numeric) by the database's function that checks SQL
// Server's range; empty for other types.
QString PgChecked(const SqlType& t, const QString& value)
{
    const QString number = QStringLiteral("CAST(%1 AS numeric)").arg(value);  // a float as well
    // An empty result tells the caller that the type has no check function and a plain CAST will
    // do. WriteStored also calls this with an empty value just to ask that question. Smallint is
    // not among the cases: Converted checks it itself.
    switch (t.kind) {
    case SqlType::TinyInt: return QStringLiteral("dbo.tv_tinyint(%1)").arg(number);
    case SqlType::Money: return QStringLiteral("dbo.tv_money(%1)").arg(number);
    case SqlType::SmallMoney: return QStringLiteral("dbo.tv_smallmoney(%1)").arg(number);
    default: return QString();
    }
}

// PostgreSQL: text `value` as whole-number type `t`, read as SQL Server reads it: digits only,
// with blanks around and a sign, the empty text 0; anything else refused with its message.
QString PgWholeFromText(const QString& value, const SqlType& t)
{
    // The collation is fixed so that the comparisons made on this text do not depend on the
    // collation the value brings along.
    const QString text = QStringLiteral("CAST(%1 AS text) COLLATE \"C\"").arg(value);
    const QString digits = QStringLiteral("dbo.tv_whole_text(%1, '%2')").arg(text, t.SqlName());
    // The text stands twice in this CASE: compared with the two words, and read as digits only
    // when it is neither. '-5' reaches the ELSE and becomes sign(abs(-5)), which is 1.
    if (t.kind == SqlType::Bit)  // also the texts TRUE and FALSE
        return QStringLiteral("CAST(CASE upper(btrim(%1)) WHEN 'TRUE' THEN 1 WHEN 'FALSE' THEN 0 ELSE sign(abs(%2)) END AS smallint)").arg(text, digits);
    // For tinyint the digits go on through the range check; a type without a check function is
    // cast, and the server refuses what does not fit.
    const QString checked = PgChecked(t, digits);
    return checked.isEmpty() ? QStringLiteral("CAST(%1 AS %2)").arg(digits, PgNumberType(t)) : checked;
}

// PostgreSQL: number `value` as bit: any value but 0 is 1.
QString PgBit(const QString& value)
{
    // abs comes first because the sign of a negative number is -1: -0.5 becomes 0.5 and then 1,
    // while 0 stays 0 and NULL stays NULL.
    return QStringLiteral("CAST(sign(abs(CAST(%1 AS numeric))) AS smallint)").arg(value);
}

// Money differs from the other fractions in two ways below: it is range-checked by a database
// function, and it is rounded, not cut, when it becomes a whole number.
bool IsMoney(const SqlType& t) { return t.kind == SqlType::Money || t.kind == SqlType::SmallMoney; }

// PostgreSQL: POWER(x, y) of result type t, computed in numeric where t is exact (a whole
// exponent gives the exact power) and brought to t as SQL Server brings a float: a whole
// number cut, a decimal rounded to its scale, beyond the type refused.
QString PgPower(const QString& x, const QString& y, const SqlType& t)
{
    if (t.kind == SqlType::Float || t.kind == SqlType::Real)
        return QStringLiteral("power(CAST(%1 AS double precision), CAST(%2 AS double precision))").arg(x, y);
    const QString power = QStringLiteral("power(CAST(%1 AS numeric), CAST(%2 AS numeric))").arg(x, y);
    // With an int result, a power of 2 and -1 is 0.5 and is cut to 0; a CAST alone would round it.
    if (t.IsWhole())
        return QStringLiteral("CAST(trunc(%1) AS %2)").arg(power, PgNumberType(t));
    // Money skips the rounding below because its check function is what brings the power to the
    // type.
    if (IsMoney(t))
        return PgChecked(t, power);
    // For numeric(5,1), 2.5 to the power 2 is 6.25 and is rounded to 6.3; the CAST then refuses a
    // result with too many whole digits.
    return QStringLiteral("CAST(round(%1, %2) AS %3)").arg(power, QString::number(t.scale), PgNumberType(t));
}

// PostgreSQL: text `value` as float or real `t`, read as SQL Server reads it: a plain number, also
// with an exponent, the empty text 0; anything else refused with its message.
QString PgFloatFromText(const QString& value, const SqlType& t)
{
    // The function is told the type's SQL Server name as well as the text, and the outer CAST
    // brings its result to real or double precision.
    return QStringLiteral("CAST(dbo.tv_float_text(CAST(%1 AS text), '%2') AS %3)").arg(value, t.SqlName(), PgNumberType(t));
}

const char* SqliteFunction(char op)
{
    // Whatever is not one of the four cases becomes tv_mod, so another operator would need a case
    // of its own before the default.
    switch (op) {
    case '+': return "tv_add";
    case '-': return "tv_sub";
    case '*': return "tv_mul";
    case '/': return "tv_div";
    default: return "tv_mod";
    }
}

} // namespace

// Only the tree is built here; typing and the search for written values wait for their first use.
// `markers` holds the types of the ? parameters in the order they stand in the statement. Without
// a `columns` lookup names stay untyped and no column writes are collected.
ExpressionTyper::ExpressionTyper(const std::vector<Token>& tokens, BackendKind kind, ColumnTypeLookup columns, TableColumnsLookup tableColumns,
                                 std::vector<SqlType> markers)
    : m_t(tokens), m_tree(tokens), m_kind(kind), m_columns(std::move(columns)), m_markers(std::move(markers)), m_tableColumns(std::move(tableColumns))
{
}

void ExpressionTyper::FindWrites()
{
    // This must run only once: WriteStored removes entries from m_writes as it writes them, and a
    // second run would bring them back.
    if (m_writesFound)
        return;
    m_writesFound = true;
    if (m_tree.Deep())
        return;
    // The order sets the priority. AddConversion skips a value whose first token already has an
    // entry, so a column's type wins over the common type of a UNION, and that one over the type
    // of a CASE or COALESCE.
    FindColumnWrites();
    FindBranchConversions();
    FindValueConversions();
}

void ExpressionTyper::FindValueConversions()
{
    // CASE, IIF and COALESCE have the type of highest precedence over their values: a text among
    // numbers is converted to it where it stands
    for (int e = 0; e < static_cast<int>(m_tree.Expressions().size()); ++e) {
        const StatementTree::Expression& n = X(e);
        const bool call = n.kind == Expr::Call && (Is(m_t[n.first], "COALESCE") || Is(m_t[n.first], "IIF"));
        if (n.kind != Expr::Case && !call)
            continue;
        // A result that is not a number leaves the values alone: text among texts needs no
        // conversion here.
        const SqlType to = TypeOfExpression(e);
        if (!to.IsNumber())
            continue;
        const auto args = m_tree.ArgumentsOf(e);
        // The first argument of IIF is its condition, not a value, so the loop starts at 1 there.
        // In COALESCE(n, '5') with an int n, the '5' is recorded for conversion to int.
        for (size_t k = Is(m_t[n.first], "IIF") ? 1 : 0; k < args.size(); ++k)
            if (args[k].expression >= 0 && TypeOfArgument(args[k]).kind == SqlType::Text)
                AddConversion(args[k].first, args[k].last, to);
    }
}

void ExpressionTyper::AddConversion(int first, int last, const SqlType& to)
{
    // Only the first token is compared, because WriteStored looks entries up by the token where a
    // value starts. The earliest entry for a token stands.
    const bool written = std::any_of(m_writes.begin(), m_writes.end(), [&](const auto& w) { return w.first == first; });
    if (written)
        return;
    // The empty name marks a conversion to a common type; a write to a column carries the column's
    // name, and WriteStored tells the two apart by it.
    m_writes.emplace_back(first, StoredValue{last, to, QString()});
    // This second list is kept when WriteStored erases the entry from m_writes, so ValueType gives
    // the same answer before and after the value is written.
    m_conversions.push_back({first, last, to});
}

// The type a value has once its conversion is applied. Both ends of the range must match a
// recorded conversion; otherwise the value's own type is returned. A write to a column is not
// counted, as it is not in m_conversions.
SqlType ExpressionTyper::ValueType(int first, int last)
{
    FindWrites();
    for (const ValueConversion& c : m_conversions)
        if (c.first == first && c.last == last)
            return c.to;
    return TypeOf(first, last);
}

// Records a conversion to `to` for the first item of each branch of query `q`, where that item is
// text. Further items are not looked at, and an item that already has an entry keeps it.
void ExpressionTyper::ConvertQueryItems(int q, const SqlType& to)
{
    FindWrites();
    for (const int c : m_tree.QueryAt(q).cores) {
        const auto& items = m_tree.CoreAt(c).items;
        if (!items.empty() && TypeOf(items[0].first, items[0].last).kind == SqlType::Text)
            AddConversion(items[0].first, items[0].last, to);
    }
}

// Returns the message for the first SUM or AVG over a text, or an empty string when there is none.
// An argument of unknown type is passed over, so a refusal is given only where the type is
// certain.
QString ExpressionTyper::AggregateRefusal()
{
    if (m_tree.Deep())
        return QString();
    for (int e = 0; e < static_cast<int>(m_tree.Expressions().size()); ++e) {
        const StatementTree::Expression& n = X(e);
        if (n.kind != Expr::Call || !(Is(m_t[n.first], "SUM") || Is(m_t[n.first], "AVG")))
            continue;
        const auto args = m_tree.ArgumentsOf(e);
        int value = args.size() == 1 ? args[0].first : -1;
        // In SUM(DISTINCT name) the argument starts at DISTINCT; typing has to start at the token
        // after it.
        if (value >= 0 && IsAnyOf(m_t[value], {"ALL", "DISTINCT"}))
            value = Next(m_t, value);
        const SqlType type = value >= 0 && value <= args[0].last ? TypeOf(value, args[0].last) : SqlType();
        if (type.kind == SqlType::Text)
            return QStringLiteral("Operand data type %1 is invalid for %2 operator.").arg(type.SqlName(), m_t[n.first].text.toLower());
    }
    return QString();
}

void ExpressionTyper::FindBranchConversions()
{
    if (!m_columns)
        return;
    for (size_t q = 0; q < m_tree.Queries().size(); ++q) {
        const StatementTree::Query& query = m_tree.Queries()[q];
        // A query with a single branch has no other type to agree with.
        if (query.cores.size() < 2)
            continue;
        for (size_t k = 0; k < m_tree.CoreAt(query.cores[0]).items.size(); ++k) {
            // The type is unknown as soon as one branch lacks this item or has an unknown type
            // there, and then no branch is converted.
            const SqlType to = QueryItemType(static_cast<int>(q), k);
            if (!to.IsNumber())
                continue;
            for (int c : query.cores) {
                const auto& items = m_tree.CoreAt(c).items;
                if (k >= items.size())
                    continue;
                const StatementTree::Item& item = items[k];
                const SqlType from = TypeOf(item.first, item.last);
                // a number of another type, or a text (converted as CAST converts it)
                if (!(from.IsNumber() || from.kind == SqlType::Text) || (from.kind == to.kind && from.precision == to.precision && from.scale == to.scale))
                    continue;
                // A branch that already has the column's kind, precision and scale was skipped
                // above. With an int branch in a decimal column only the int is recorded, so both
                // branches reach the server with one type.
                AddConversion(item.first, item.last, to);
            }
        }
    }
}

void ExpressionTyper::FindColumnWrites()
{
    // The verb has to be the first token: a statement that begins with anything but UPDATE or
    // INSERT records no column writes.
    const int verb = Next(m_t, -1);
    if (verb < 0 || !m_columns)
        return;
    const int n = static_cast<int>(m_t.size());
    // the table written: its last name part, and the token after it
    auto tableAt = [&](int i, QString& table) { return ReadTableName(m_t, i, table); };
    auto add = [&](const QString& table, const QString& column, int first, int last) {
        // Only number and date columns need SQL Server's conversion rules here. A column the
        // lookup does not know records nothing, and its value is written like any other
        // expression.
        const SqlType t = m_columns(table, column);
        if ((t.IsNumber() || t.kind == SqlType::Date) && first >= 0 && last >= first)
            m_writes.emplace_back(first, StoredValue{last, t, column});
    };
    QString table;
    if (Is(m_t[verb], "UPDATE")) {
        int set = tableAt(Next(m_t, verb), table);
        while (set >= 0 && !Is(m_t[set], "SET"))
            set = Next(m_t, set);
        if (set < 0)
            return;
        // col = expression, ... up to FROM, WHERE or the end, at depth 0
        for (int i = Next(m_t, set); i >= 0;) {
            // The name may be qualified: in t.Price = 1 the loop moves `column` from t to Price
            // and `eq` to the equals sign.
            int eq = Next(m_t, i);
            int column = i;
            while (eq >= 0 && IsP(m_t[eq], u'.')) {  // alias.column
                column = Next(m_t, eq);
                eq = column >= 0 ? Next(m_t, column) : -1;
            }
            // Anything but a name followed by = ends the search; the assignments found before it
            // stay recorded.
            if (eq < 0 || !IsP(m_t[eq], u'=') || column < 0)
                return;
            const int first = Next(m_t, eq);
            // CASE and END count like parentheses, so only a comma or keyword outside both ends
            // the value. In SET a = ISNULL(b, 0), c = 1 the first comma stands at depth 1 and is
            // passed over; the second, at depth 0, ends the value of a.
            int depth = 0;
            int last = -1;
            int j = first;
            for (; j >= 0 && j < n; j = Next(m_t, j)) {
                if (IsP(m_t[j], u'(') || Is(m_t[j], "CASE"))
                    ++depth;
                else if (IsP(m_t[j], u')') || Is(m_t[j], "END"))
                    --depth;
                if (depth == 0 && (IsP(m_t[j], u',') || IsP(m_t[j], u';') || IsAnyOf(m_t[j], {"FROM", "WHERE"})))
                    break;
                last = j;
            }
            add(table, NameOf(m_t[column]), first, last);
            // Only a comma leads to another assignment; FROM, WHERE, a semicolon or the end of the
            // statement finishes the list.
            if (j < 0 || j >= n || !IsP(m_t[j], u','))
                return;
            i = Next(m_t, j);
        }
        return;
    }
    if (!Is(m_t[verb], "INSERT"))
        return;
    int at = Next(m_t, verb);
    if (at >= 0 && Is(m_t[at], "INTO"))
        at = Next(m_t, at);
    at = tableAt(at, table);
    QStringList columns;
    // A parenthesis right after the table is the column list. Its names decide which value goes to
    // which column, whatever the order in the table.
    if (at >= 0 && IsP(m_t[at], u'(')) {
        const int list = m_tree.ExpressionOpenedAt(at);
        if (list < 0)
            return;
        for (const StatementTree::Argument& column : m_tree.ArgumentsOf(list))
            columns << NameOf(m_t[column.last]);
        at = Next(m_t, m_tree.ExpressionAt(list).last);
    } else if (m_tableColumns) {
        // Without a list the values meet the table's columns in the table's own order.
        columns = m_tableColumns(table);
    }
    if (at < 0 || columns.isEmpty())
        return;
    if (m_tree.InsertQuery() >= 0) {
        // every branch's values meet the columns
        for (int c : m_tree.QueryAt(m_tree.InsertQuery()).cores) {
            const auto& items = m_tree.CoreAt(c).items;
            // Items are paired with columns by position, and the shorter of the two ends the
            // pairing.
            for (size_t k = 0; k < items.size() && k < static_cast<size_t>(columns.size()); ++k)
                add(table, columns[static_cast<qsizetype>(k)], items[k].first, items[k].last);
        }
        return;
    }
    if (!Is(m_t[at], "VALUES"))
        return;
    // Each row is an expression in parentheses of its own. In VALUES (1, 'a'), (2, 'b') both 1 and
    // 2 are checked against the first column, 'a' and 'b' against the second.
    for (int open = Next(m_t, at); open >= 0 && IsP(m_t[open], u'(');) {
        const int row = m_tree.ExpressionOpenedAt(open);
        if (row < 0)
            return;
        const auto values = m_tree.ArgumentsOf(row);
        for (size_t k = 0; k < values.size() && k < static_cast<size_t>(columns.size()); ++k)
            add(table, columns[static_cast<qsizetype>(k)], values[k].first, values[k].last);
        const int comma = Next(m_t, m_tree.ExpressionAt(row).last);
        if (comma < 0 || !IsP(m_t[comma], u','))
            return;
        open = Next(m_t, comma);
    }
}

QString ExpressionTyper::Operand(int first, int last, const std::function<QString(int, int)>& leaf) const
{
    // SQLite reads a number literal as a double, which keeps 15 significant digits: a longer one
    // goes to the functions as its text, which they read whole
    int digits = 0;
    // Only a literal, alone or behind a minus sign, is looked at; PostgreSQL keeps all digits of a
    // numeric literal and needs none of this.
    if (m_kind == BackendKind::SQLite && m_t[last].kind == Tok::Number && (first == last || IsP(m_t[first], u'-'))) {
        const QString& text = m_t[last].text;
        bool leading = true;
        for (QChar c : text) {
            // A literal with an exponent is a float, so a double holds it as well as SQL Server
            // does.
            if (c == u'e' || c == u'E')
                return leaf(first, last).trimmed();
            // Leading zeros carry no precision: 0.00123 counts 3 digits. 12345678901234.5 counts
            // 15 and stays a number, while 1234567890.123456 counts 16 and is quoted.
            if (c.isDigit() && !(leading && c == u'0')) {
                leading = false;
                ++digits;
            }
        }
    }
    if (digits > 15)
        return QChar(u'\'') + (first == last ? QString() : QStringLiteral("-")) + m_t[last].text + QChar(u'\'');
    return leaf(first, last).trimmed();
}

// Writes the value starting at token `i` if it is recorded in m_writes and ends before `end`.
// False means the caller writes it by the ordinary rules; by then the entry may already be used
// up, so it is not found a second time.
bool ExpressionTyper::WriteStored(int i, int end, const std::function<QString(int, int)>& leaf, QString& out, int& last)
{
    FindWrites();
    for (auto it = m_writes.begin(); it != m_writes.end(); ++it) {
        if (it->first != i || it->second.last >= end)
            continue;
        // The entry is copied because erasing it ends the life of what `it` points to. It must be
        // gone before text() runs, or a callback for the same token would find it again and never
        // finish.
        const StoredValue value = it->second;
        m_writes.erase(it);  // the value itself is written through the rules from here
        last = value.last;
        const SqlType from = TypeOf(i, last);
        // written only when this function writes the value: writing it marks its operands done
        const auto text = [&] { return Operand(i, last, leaf); };
        if (value.name.isEmpty()) {  // a branch of a UNION, to the query's column type
            // On PostgreSQL a text needs SQL Server's reading of its characters, which Converted
            // supplies; a number only needs the common type.
            if (m_kind == BackendKind::SQLite || from.kind == SqlType::Text)
                out = Converted(text(), from, value.column);
            else
                out = QStringLiteral("CAST(%1 AS %2)").arg(text(), PgNumberType(value.column));
            return true;
        }
        if (value.column.kind == SqlType::Date)
            return WriteStoredDate(i, last, from, text, out);
        if (m_kind == BackendKind::SQLite) {
            // The column's name goes along as a fourth argument. It stands inside a quoted
            // literal, so a quote in the name is doubled.
            out = QStringLiteral("tv_cast(%1, %2, %3, '%4')").arg(text(), QString::number(TypeCode(value.column)), QString::number(TypeCode(from)), QString(value.name).replace(u'\'', QLatin1String("''")));
            return true;
        }
        // Bit is left out: a text for a bit column passes all the cases below and is left as
        // written.
        if (value.column.IsWhole() && value.column.kind != SqlType::Bit && from.kind == SqlType::Text) {
            out = PgWholeFromText(text(), value.column);
            return true;
        }
        if ((value.column.kind == SqlType::Float || value.column.kind == SqlType::Real) && from.kind == SqlType::Text) {
            out = PgFloatFromText(text(), value.column);
            return true;
        }
        if (value.column.kind == SqlType::Bit && from.IsNumber()) {  // any value but 0 is 1
            out = PgBit(text());
            return true;
        }
        // a text column or an expression of text into a decimal or money column (a literal and
        // a bound text the server reads as the column's type itself)
        if ((value.column.kind == SqlType::Decimal || IsMoney(value.column)) && from.kind == SqlType::Text &&
            !(i == last && (m_t[i].kind == Tok::String || IsP(m_t[i], u'?')))) {
            out = Converted(QStringLiteral("CAST(%1 AS text)").arg(text()), from, value.column);
            return true;
        }
        // a fraction into a whole-number column: cut (PostgreSQL would round it), money rounded;
        // the server refuses a smallint or an int beyond its type with the column named
        const bool fraction = from.IsNumber() && !from.IsWhole() && !(from.kind == SqlType::Decimal && from.scale == 0);
        const bool cut = value.column.IsWhole() && fraction;
        // The empty value only asks whether the type has a range check; calling text() for that
        // would mark the operands as done although nothing is written. A literal text for a money
        // column is still checked from here.
        if (!cut && PgChecked(value.column, QString()).isEmpty())
            return false;
        // A decimal 2.7 for an int column becomes trunc(CAST(2.7 AS numeric)), which is 2; money
        // of 2.5 is rounded to 3. A value that is not cut goes to the range check as it is.
        const QString whole =
            cut ? QStringLiteral("%1(CAST(%2 AS numeric))").arg(IsMoney(from) ? QStringLiteral("round") : QStringLiteral("trunc"), text()) : text();
        const QString checked = PgChecked(value.column, whole);
        out = checked.isEmpty() ? whole : checked;
        return true;
    }
    return false;
}

// Called from WriteStored for date columns only. True means `out` holds the converted text; false
// leaves the value to the ordinary rules. A value not known to be text is left alone as well.
bool ExpressionTyper::WriteStoredDate(int i, int last, const SqlType& from, const std::function<QString()>& text, QString& out) const
{
    // SQLite's column rules read every text written to a date column; on PostgreSQL they read a
    // literal or a bound value that stands alone in VALUES or SET, and the server refuses any
    // other text (an ISNULL, a CASE, a text column, a literal of INSERT ... SELECT): it is read
    // here by SQL Server's rules, under the session's DATEFORMAT
    if (m_kind == BackendKind::SQLite || from.kind != SqlType::Text)
        return false;
    if (i == last && (IsP(m_t[i], u'?') || m_t[i].kind == Tok::String)) {
        bool selected = false;
        // Depth is counted so that a SELECT inside parentheses, such as a subquery in an earlier
        // value, does not make a lone literal look selected. In INSERT INTO t (d) SELECT '...' the
        // SELECT stands at depth 0 and the literal is converted here.
        for (int j = Next(m_t, -1), depth = 0; j >= 0 && j < i; j = Next(m_t, j)) {
            depth += IsP(m_t[j], u'(') ? 1 : IsP(m_t[j], u')') ? -1 : 0;
            if (depth == 0 && Is(m_t[j], "SELECT"))
                selected = true;
        }
        if (!selected)
            return false;
    }
    // The date format is passed in a quoted literal, so its quotes are doubled.
    out = QStringLiteral("dbo.tv_todatetime(CAST(%1 AS text) COLLATE \"C\", '%2')").arg(text(), QString(m_dateFormat).replace(u'\'', QLatin1String("''")));
    return true;
}

void ExpressionTyper::FindTables()
{
    // A flat list of the tables in the statement, built once. TypeOfName falls back to it only for
    // names that lie in no query core.
    if (m_tablesFound)
        return;
    m_tablesFound = true;
    const int n = static_cast<int>(m_t.size());
    bool inFrom = false;
    int depth = 0;
    std::vector<int> fromDepth;
    for (int i = 0; i < n; ++i) {
        const Token& t = m_t[i];
        if (IsP(t, u'('))
            ++depth;
        else if (IsP(t, u')'))
            --depth;
        // `inFrom` tells the commas of a FROM list, which start another table, from those of a
        // select list or a SET, which do not.
        if (Is(t, "FROM"))
            inFrom = true;
        else if (IsAnyOf(t, {"WHERE", "GROUP", "ORDER", "HAVING", "SET", "UNION", "VALUES", "SELECT"}))
            inFrom = false;
        const bool starts = Is(t, "FROM") || Is(t, "JOIN") || Is(t, "UPDATE") || Is(t, "INTO") || (inFrom && IsP(t, u','));
        if (!starts)
            continue;
        int name = Next(m_t, i);
        // A subquery after FROM starts with a parenthesis, not a name, and adds no table here.
        if (name < 0 || !IsNameToken(m_t[name]) || IsReserved(m_t[name]))
            continue;
        // Of a qualified name only the last part is kept: dbo.Orders is listed as Orders.
        for (int dot = Next(m_t, name); dot >= 0 && IsP(m_t[dot], u'.');) {
            const int after = Next(m_t, dot);
            if (after < 0 || !IsNameToken(m_t[after]))
                break;
            name = after;
            dot = Next(m_t, name);
        }
        TableRef ref{NameOf(m_t[name]), QString()};
        int alias = Next(m_t, name);
        if (alias >= 0 && Is(m_t[alias], "AS"))
            alias = Next(m_t, alias);
        // The token after the table may open the next clause or be a hint, so it counts as an
        // alias only when it can be one.
        if (alias >= 0 && IsNameToken(m_t[alias]) && !CannotBeAlias(m_t[alias]) && !Is(m_t[alias], "NOLOCK"))
            ref.alias = NameOf(m_t[alias]);
        m_tables.push_back(ref);
    }
}

SqlType ExpressionTyper::TypeOfName(int first, int last)
{
    if (!m_columns)
        return SqlType();
    FindTables();
    const QString column = NameOf(m_t[last]);
    QString qualifier;
    if (first != last) {
        // The qualifier is the part right before the column: in dbo.Orders.Id it is Orders, and
        // dbo is not used.
        const int dot = Prev(m_t, last);
        const int q = dot >= 0 ? Prev(m_t, dot) : -1;
        if (q >= 0)
            qualifier = NameOf(m_t[q]);
    }
    // Inside a query the scopes decide, and their answer is final even when it is unknown; the
    // flat table list is not asked after them.
    const int core = m_tree.CoreOf(first);
    if (core >= 0)
        return TypeInScope(core, qualifier, column);
    for (const TableRef& ref : m_tables) {
        // A qualifier may be the alias or the table's own name, in any case. Without one, the
        // first table that knows the column gives the type.
        if (!qualifier.isEmpty() && ref.alias.compare(qualifier, Qt::CaseInsensitive) != 0 && ref.table.compare(qualifier, Qt::CaseInsensitive) != 0)
            continue;
        const SqlType t = m_columns(ref.table, column);
        if (t.IsKnown())
            return t;
    }
    return SqlType();
}

// Skips unary plus signs, which change neither value nor type, so that callers see the kind of
// expression behind them.
int ExpressionTyper::Through(int e) const
{
    while (e >= 0 && X(e).kind == Expr::Positive)
        e = X(e).left;
    return e;
}

// True for what Emit writes as one piece: literals, names, markers, calls, CASE and subqueries.
// Groups, negations and binary operations are taken apart instead.
bool ExpressionTyper::IsOperand(int e) const
{
    const Expr kind = X(Through(e)).kind;
    return kind != Expr::Binary && kind != Expr::Negative && kind != Expr::Group;
}

// An argument for which the tree holds no expression has an unknown type.
SqlType ExpressionTyper::TypeOfArgument(const StatementTree::Argument& a)
{
    return a.expression >= 0 ? TypeOfExpression(a.expression) : SqlType();
}

// Reads a CAST or CONVERT call: returns the argument that is converted and sets `to`, or returns
// null when the call is neither, has an unexpected form or names a type that is not known. `to` is
// meaningful only with a result that is not null.
const StatementTree::Argument* ExpressionTyper::Conversion(int e, SqlType& to) const
{
    const StatementTree::Expression& x = X(e);
    if (x.kind != Expr::Call || x.typeFirst < 0)
        return nullptr;
    const bool cast = Is(m_t[x.first], "CAST");
    if (!cast && !Is(m_t[x.first], "CONVERT"))
        return nullptr;
    // CAST(x AS type[(a[, b])]) or CONVERT(type[(a[, b])], x[, style])
    const auto args = m_tree.ArgumentsOf(e);
    // The value and its type form one argument of CAST, while CONVERT has the type first, then the
    // value and perhaps a style.
    if (cast ? args.size() != 1 : args.size() < 2 || args.size() > 3)
        return nullptr;
    const StatementTree::Argument& value = args[cast ? 0 : 1];
    const int type = x.typeFirst;
    const int typeLast = x.typeLast;
    if (type > typeLast || value.last < value.first || !IsNameToken(m_t[type]))
        return nullptr;
    // The numbers in parentheses in their order: decimal(10,2) gives a = 10 and b = 2, varchar(20)
    // gives 20 and 0, and a type without parentheses gives 0 and 0.
    int a = 0;
    int b = 0;
    const int paren = Next(m_t, type);
    if (paren >= 0 && paren < typeLast && IsP(m_t[paren], u'(')) {
        int k = 0;
        for (int j = paren + 1; j < typeLast && !IsP(m_t[j], u')'); ++j)
            if (m_t[j].kind == Tok::Number)
                (k++ == 0 ? a : b) = m_t[j].text.toInt();
            else if (k == 0 && Is(m_t[j], "max"))
                a = -2;  // DeclaredSqlType's (max)
    } else if (paren >= 0 && paren <= typeLast) {
        // The type has a second word, as in double precision; such names are not read.
        return nullptr;
    }
    to = DeclaredSqlType(NameOf(m_t[type]).toLower(), a, b);
    return to.IsKnown() ? &value : nullptr;
}

// A conversion has the type it names whatever its argument is; any other function gets its type
// from its name and the types of its arguments.
SqlType ExpressionTyper::TypeOfCall(int e)
{
    SqlType to;
    if (Conversion(e, to))
        return to;
    std::vector<SqlType> args;
    for (const StatementTree::Argument& a : m_tree.ArgumentsOf(e))
        args.push_back(TypeOfArgument(a));
    return FunctionType(NameOf(m_t[X(e).first]), args);
}

// Combines the types of the CASE's values from left to right with UnionType. The first is taken as
// it is, because combining it with the unknown start value would be a different question.
SqlType ExpressionTyper::TypeOfCase(int e)
{
    SqlType t;
    bool any = false;
    for (const StatementTree::Argument& value : m_tree.ArgumentsOf(e)) {
        const SqlType result = TypeOfArgument(value);
        t = any ? UnionType(t, result) : result;
        any = true;
    }
    return t;
}

// The type of the expression that covers these tokens; unknown when the tree is too deep or no
// single expression covers them.
SqlType ExpressionTyper::TypeOf(int first, int last)
{
    if (m_tree.Deep())
        return SqlType();
    const int e = m_tree.ExpressionOver(first, last);
    return e < 0 ? SqlType() : TypeOfExpression(e);
}

SqlType ExpressionTyper::TypeOfExpression(int e)
{
    // The three arrays are sized together on first use and keep that size, so a nested call made
    // while typing a subquery shares them and finds finished results.
    if (m_typed.empty()) {
        m_typed.assign(m_tree.Expressions().size(), 0);
        m_needs.assign(m_tree.Expressions().size(), 0);
        m_types.assign(m_tree.Expressions().size(), SqlType());
    }
    // children first, on a stack of their own: an expression as deep as the statement allows
    // is typed without recursion (a subquery's items are typed through its query)
    std::vector<std::pair<int, bool>> stack{{e, false}};
    while (!stack.empty()) {
        // This refers to an element of the stack, which the pushes below may move. The index is
        // therefore copied first and `expanded` is set before anything is pushed.
        auto& [x, expanded] = stack.back();
        const int at = x;
        // The expression may have been typed since it was pushed, for instance through a subquery.
        if (m_typed[static_cast<size_t>(at)]) {
            stack.pop_back();
            continue;
        }
        // The second visit: all children are typed by now. For a + b the sum is marked, a and b
        // are pushed and typed above it, and the sum comes up again to be typed from them.
        if (expanded) {
            stack.pop_back();
            TypeOne(at);
            continue;
        }
        expanded = true;
        const StatementTree::Expression& n = X(at);
        for (const int kid : {n.left, n.right})
            if (kid >= 0 && !m_typed[static_cast<size_t>(kid)])
                stack.emplace_back(kid, false);
        // The arguments of a call and the values of a CASE are kept apart from `left` and `right`
        // and have to be pushed as well.
        if (n.kind == Expr::Call || n.kind == Expr::Case)
            for (const StatementTree::Argument& a : m_tree.ArgumentsOf(at))
                if (a.expression >= 0 && !m_typed[static_cast<size_t>(a.expression)])
                    stack.emplace_back(a.expression, false);
    }
    return m_types[static_cast<size_t>(e)];
}

// Types a single expression and decides whether it must be rewritten. The types of its children
// must be in m_types already, which the stack in TypeOfExpression sees to.
void ExpressionTyper::TypeOne(int e)
{
    const StatementTree::Expression& n = X(e);
    const Token& t = m_t[n.first];
    SqlType type;
    switch (n.kind) {
    case Expr::Number: type = NumberLiteralType(t.text); break;
    // A minus belongs to the literal and takes part in choosing its type; a plus is dropped.
    case Expr::Signed: type = NumberLiteralType(IsP(t, u'-') ? QStringLiteral("-") + m_t[n.last].text : m_t[n.last].text); break;
    case Expr::String:
        // A string literal is as long as its text without the quotes: 'abc' is a varchar of 3,
        // N'abc' an nvarchar of 3.
        type = DeclaredSqlType(t.national ? QStringLiteral("nvarchar") : QStringLiteral("varchar"), static_cast<int>(LiteralText(t).size()), 0);
        break;
    case Expr::Marker: {
        // For each token, the number of ? before it, counted once. In a = ? AND b = ? the second
        // marker has one before it and takes m_markers[1]; a marker beyond the given types stays
        // unknown.
        if (m_markersBefore.empty()) {
            m_markersBefore.assign(m_t.size(), 0);
            for (size_t j = 1; j < m_t.size(); ++j)
                m_markersBefore[j] = m_markersBefore[j - 1] + (IsP(m_t[j - 1], u'?') ? 1 : 0);
        }
        const int k = m_markersBefore[static_cast<size_t>(n.first)];
        type = k < static_cast<int>(m_markers.size()) ? m_markers[static_cast<size_t>(k)] : SqlType();
        break;
    }
    case Expr::Null: type.kind = SqlType::Null; break;
    case Expr::Variable:
    case Expr::List: break;
    case Expr::Name: type = TypeOfName(n.first, n.last); break;
    case Expr::Call: type = TypeOfCall(e); break;
    case Expr::Case: type = TypeOfCase(e); break;
    // A subquery used as a value has the type of its first column.
    case Expr::Subquery: type = n.query >= 0 ? QueryItemType(n.query, 0) : SqlType(); break;
    case Expr::Group:
    case Expr::Negative:
    case Expr::Positive: type = m_types[static_cast<size_t>(n.left)]; break;
    case Expr::Binary: {
        const SqlType& l = m_types[static_cast<size_t>(n.left)];
        const SqlType& r = m_types[static_cast<size_t>(n.right)];
        // Each operand is typed in view of the other one, because a whole literal beside a decimal
        // counts differently.
        type = ArithmeticType(n.op, OperandType(n.left, r), OperandType(n.right, l));
        break;
    }
    }
    m_types[static_cast<size_t>(e)] = type;
    m_typed[static_cast<size_t>(e)] = 1;
    // This comes last because Needs reads the type of the expression itself, stored just above.
    m_needs[static_cast<size_t>(e)] = Needs(e) ? 1 : 0;
}

// An int literal beside a decimal is typed from its own digits, not as a full int. With d * 2 the
// 2 thus does not widen the result by the ten digits an int may have.
SqlType ExpressionTyper::OperandType(int e, const SqlType& other) const
{
    const SqlType& type = m_types[static_cast<size_t>(e)];
    if (other.kind != SqlType::Decimal || type.kind != SqlType::Int)
        return type;
    // Signs and parentheses around the literal do not matter: -(2) is found as 2.
    int literal = Through(e);
    while (X(literal).kind == Expr::Group || X(literal).kind == Expr::Negative)
        literal = Through(X(literal).left);
    if ((X(literal).kind != Expr::Number && X(literal).kind != Expr::Signed) || m_t[X(literal).last].kind != Tok::Number)
        return type;
    return LiteralDecimalType(m_t[X(literal).last].text);
}

// A bound parameter whose given type is a number; PostgreSQL needs an explicit type for it.
bool ExpressionTyper::IsNumberMarker(int e) const
{
    e = Through(e);
    return X(e).kind == Expr::Marker && m_types[static_cast<size_t>(e)].IsNumber();
}

bool ExpressionTyper::Needs(int e)
{
    const StatementTree::Expression& n = X(e);
    const SqlType& type = m_types[static_cast<size_t>(e)];
    // The need passes upward: if a part is rewritten, the whole around it has to go through Emit
    // too. A signed literal is one piece, so its parts are not asked.
    for (const int kid : {n.left, n.right})
        if (kid >= 0 && n.kind != Expr::Signed && m_needs[static_cast<size_t>(kid)])
            return true;
    const bool sqlite = m_kind == BackendKind::SQLite;
    switch (n.kind) {
    case Expr::Negative:  // the least whole number has no opposite in its type
        return sqlite && type.IsExact() && type.kind != SqlType::Decimal;
    case Expr::Binary: break;
    case Expr::Call: return CallNeeds(e);
    default: return false;
    }
    const SqlType& a = m_types[static_cast<size_t>(n.left)];
    const SqlType& b = m_types[static_cast<size_t>(n.right)];
    // Joining texts with + and counting days on dates are written differently by both backends.
    if (type.kind == SqlType::Text || type.kind == SqlType::Date)
        return true;
    if (!type.IsNumber())
        return false;
    if (sqlite)
        return true;
    // PostgreSQL needs a cast for a text used as a number and for a bound number.
    if (a.kind == SqlType::Text || b.kind == SqlType::Text || IsNumberMarker(n.left) || IsNumberMarker(n.right))
        return true;
    const bool money = type.kind == SqlType::Money || type.kind == SqlType::SmallMoney;
    // the server keeps a tinyint as a smallint and money as numeric: SQL Server's range is checked
    if (money || type.kind == SqlType::TinyInt)
        return true;
    // the scale the server would give the result, where SQL Server's is smaller (a result past 38
    // digits keeps its whole digits and loses decimals, down to six)
    const int sa = a.kind == SqlType::Decimal ? a.scale : 0;
    const int sb = b.kind == SqlType::Decimal ? b.scale : 0;
    // Multiplying numeric(38,10) by numeric(38,10) has a natural scale of 20, where SQL Server's
    // rule leaves 6, so the result must be rounded. Adding scales 2 and 4 with a result scale of 4
    // needs nothing. A decimal division is always rewritten, since PostgreSQL chooses the
    // quotient's scale by its own rule.
    const int natural = n.op == '*' ? sa + sb : std::max(sa, sb);
    return (n.op == '/' && type.kind == SqlType::Decimal) || (type.kind == SqlType::Decimal && type.scale < natural);
}

// Calls: SUM, AVG, ROUND, POWER, SIGN, ABS, SQRT, ISNULL and CAST to a number.
bool ExpressionTyper::CallNeeds(int e)
{
    const StatementTree::Expression& n = X(e);
    const SqlType& type = m_types[static_cast<size_t>(e)];
    const bool sqlite = m_kind == BackendKind::SQLite;
    const Token& f = m_t[n.first];
    // A conversion to text or date is not rewritten by these rules.
    if (Is(f, "CAST") || Is(f, "CONVERT"))
        return type.IsNumber();
    if (Is(f, "SUM"))  // the server sums an int to a bigint: SQL Server's int refuses the overflow
        return type.IsExact() && (sqlite || type.kind == SqlType::Int);
    if (Is(f, "AVG"))
        return type.IsExact();
    // PostgreSQL rounds to a number of places only in numeric, so float and real need a cast; a
    // decimal needs its type back, and a third argument needs a form of its own.
    if (Is(f, "ROUND"))
        return type.IsNumber() && (sqlite || type.kind == SqlType::Decimal || type.kind == SqlType::Float || type.kind == SqlType::Real || n.count > 2);
    if (Is(f, "POWER"))
        return type.IsNumber();
    if (Is(f, "SIGN"))
        return !sqlite && type.IsWhole();
    if (Is(f, "ABS"))
        return sqlite && type.IsExact() && type.kind != SqlType::Decimal;
    // On PostgreSQL the root of a numeric would be numeric, where SQL Server gives a float.
    if (Is(f, "SQRT"))
        return !sqlite;
    SqlType a;
    SqlType b;
    return Is(f, "ISNULL") && IsNullConverts(e, a, b);
}

// Writes `value`, already SQL text, as a conversion between two types. On PostgreSQL the text
// cases come first because text needs its own reader; the steps after them expect a number.
QString ExpressionTyper::Converted(const QString& value, const SqlType& from, const SqlType& to) const
{
    if (m_kind == BackendKind::SQLite)
        return QStringLiteral("tv_cast(%1, %2, %3)").arg(value, QString::number(TypeCode(to)), QString::number(TypeCode(from)));
    if (to.IsWhole() && from.kind == SqlType::Text)
        return PgWholeFromText(value, to);
    if ((to.kind == SqlType::Float || to.kind == SqlType::Real) && from.kind == SqlType::Text)
        return PgFloatFromText(value, to);
    if (to.kind == SqlType::Bit)
        return PgBit(value);
    // money made a whole number is rounded, any other fraction cut (PostgreSQL rounds them all)
    QString whole = value;
    // Money of 2.5 becomes 3 as an int, while a decimal 2.9 becomes 2.
    if (to.IsWhole() && IsMoney(from))
        whole = QStringLiteral("round(CAST(%1 AS numeric))").arg(value);
    else if (to.IsWhole() && from.IsNumber() && !from.IsWhole())
        whole = QStringLiteral("trunc(CAST(%1 AS numeric))").arg(value);
    // Smallint has its own check here and not in PgChecked, so that a value stored in a smallint
    // column is left for the server to refuse.
    const QString checked = to.kind == SqlType::SmallInt ? QStringLiteral("dbo.tv_smallint(CAST(%1 AS numeric))").arg(whole) : PgChecked(to, whole);
    return checked.isEmpty() ? QStringLiteral("CAST(%1 AS %2)").arg(whole, PgNumberType(to)) : checked;
}

// Tells whether ISNULL must convert its second argument, since its result has the type of the
// first. Also hands back both types, which EmitCall uses; they are set only when there are exactly
// two arguments.
bool ExpressionTyper::IsNullConverts(int e, SqlType& a, SqlType& b)
{
    const auto args = m_tree.ArgumentsOf(e);
    if (args.size() != 2)
        return false;
    a = TypeOfArgument(args[0]);
    b = TypeOfArgument(args[1]);
    if (!b.IsKnown() || b.kind == SqlType::Null)
        return false;
    // A varchar(5) with a replacement of 10 characters needs the cut. A first argument without a
    // positive size sets no limit, and a replacement of size 0 is treated as possibly longer.
    if (a.kind == SqlType::Text)  // a longer text is cut to the first one's length
        return b.kind == SqlType::Text && a.size > 0 && (b.size == 0 || b.size > a.size);
    return a.IsNumber() && (b.IsNumber() || b.kind == SqlType::Text) && TypeCode(a) != TypeCode(b);
}

// Writes a call in the backend's own form. `rewritten` is false when no rule applies, and the
// caller then writes the call as it stands. The types must be settled, as the result type is read
// from m_types.
QString ExpressionTyper::EmitCall(int e, const std::function<QString(int, int)>& leaf, bool& rewritten)
{
    rewritten = false;
    const StatementTree::Expression& n = X(e);
    const SqlType& type = m_types[static_cast<size_t>(e)];
    const Token& f = m_t[n.first];
    const auto args = m_tree.ArgumentsOf(e);
    if (args.empty())
        return QString();
    // Arguments are written on demand and not up front, because writing one through `leaf` has
    // side effects on what is still to be written.
    auto argText = [&](size_t k) { return k < args.size() ? leaf(args[k].first, args[k].last).trimmed() : QString(); };
    const bool sqlite = m_kind == BackendKind::SQLite;
    const QString code = QString::number(TypeCode(type));
    rewritten = true;
    // On PostgreSQL the sum of ints is a bigint, and the cast back fails beyond the int range as
    // SQL Server does. With DISTINCT no rule here applies and the call keeps its form.
    if (Is(f, "SUM") && !Is(m_t[args[0].first], "DISTINCT"))
        return sqlite ? QStringLiteral("tv_sum(%1, %2)").arg(argText(0), code) : QStringLiteral("CAST(SUM(%1) AS integer)").arg(argText(0));
    if (Is(f, "AVG") && !Is(m_t[args[0].first], "DISTINCT")) {
        if (sqlite)
            return QStringLiteral("tv_avg(%1, %2)").arg(argText(0), code);
        // The average of the ints 1 and 2 is 1.5 on PostgreSQL and is cut to 1, as SQL Server
        // divides whole numbers.
        if (type.IsWhole())
            return QStringLiteral("CAST(trunc(AVG(%1)) AS %2)").arg(argText(0), PgNumberType(type));
        return QStringLiteral("trunc(AVG(%1), %2)").arg(argText(0), QString::number(type.scale));
    }
    if (Is(f, "ROUND") && args.size() >= 2) {
        if (sqlite)
            return QStringLiteral("tv_round(%1, %2, %3%4)").arg(argText(0), argText(1), code, args.size() > 2 ? QStringLiteral(", ") + argText(2) : QString());
        const bool isFloat = type.kind == SqlType::Float || type.kind == SqlType::Real;
        const QString value = isFloat ? QStringLiteral("CAST(%1 AS numeric)").arg(argText(0)) : argText(0);
        // A third argument other than 0 asks for cutting: ROUND(2.567, 2, 1) gives 2.56, and with
        // 0 it gives 2.57. The choice is made in the SQL because the argument may be an
        // expression.
        QString rounded = args.size() > 2 ? QStringLiteral("(CASE WHEN (%3) <> 0 THEN trunc(%1, %2) ELSE round(%1, %2) END)").arg(value, argText(1), argText(2))
                                          : QStringLiteral("round(%1, %2)").arg(value, argText(1));
        // the result keeps the argument's type: a decimal that outgrows its digits is refused
        return type.kind == SqlType::Decimal || isFloat ? QStringLiteral("CAST(%1 AS %2)").arg(rounded, PgNumberType(type)) : rounded;
    }
    if (Is(f, "POWER") && args.size() == 2) {
        if (sqlite)
            return QStringLiteral("tv_power(%1, %2, %3)").arg(argText(0), argText(1), code);
        return PgPower(argText(0), argText(1), type);
    }
    if (Is(f, "SIGN"))  // the server's sign of a whole number is numeric
        return QStringLiteral("CAST(sign(%1) AS %2)").arg(argText(0), PgNumberType(type));
    if (Is(f, "ABS"))  // the type's least value has no positive: refused as beyond the type
        return QStringLiteral("tv_cast(abs(%1), %2, %2)").arg(argText(0), code);
    if (Is(f, "SQRT"))
        return QStringLiteral("sqrt(CAST(%1 AS double precision))").arg(argText(0));
    SqlType first;
    SqlType second;
    if (Is(f, "ISNULL") && IsNullConverts(e, first, second)) {
        // The replacement takes the first argument's type, or its length for texts: with a
        // varchar(3) first, 'abcdef' is cut to 'abc'. COALESCE alone would keep the whole text.
        const QString replacement =
            first.kind != SqlType::Text ? Converted(Operand(args[1].first, args[1].last, leaf), second, first)
            : sqlite                    ? QStringLiteral("substr(%1, 1, %2)").arg(argText(1), QString::number(first.size))
                                        : QStringLiteral("left(CAST(%1 AS text), %2)").arg(argText(1), QString::number(first.size));
        return QStringLiteral("COALESCE(%1, %2)").arg(argText(0), replacement);
    }
    SqlType to;
    if (const StatementTree::Argument* value = Conversion(e, to))
        return Converted(Operand(value->first, value->last, leaf), TypeOfArgument(*value), type);
    rewritten = false;
    return QString();
}

// True for arithmetic on SQLite that becomes a function call with a number as result. Text joins
// and dates are written in other forms, so a chain ends at them.
bool ExpressionTyper::IsSqliteCall(int e) const
{
    const SqlType& type = m_types[static_cast<size_t>(e)];
    return m_kind == BackendKind::SQLite && X(e).kind == Expr::Binary && NeedsWriting(e) && type.kind != SqlType::Text && type.kind != SqlType::Date;
}

QString ExpressionTyper::EmitChain(int e, const std::function<QString(int, int)>& leaf, QString& error)
{
    // the steps from the innermost (leftmost) out: a + b - c is (a + b) - c
    std::vector<int> steps;
    int first = e;
    // Walks down the left side in a loop, so a long sum needs neither deep recursion here nor
    // deeply nested calls in the SQL.
    for (; IsSqliteCall(first); first = Through(X(first).left))
        steps.push_back(first);
    std::reverse(steps.begin(), steps.end());
    // SQLite takes 127 arguments to a call: a longer chain continues in the next call
    constexpr size_t kStepsPerCall = 40;
    // The innermost operand is written in view of the operand beside it, so that a text next to a
    // number is converted.
    QString value = steps.empty() ? Emit(first, leaf, error) : EmitOperand(first, m_types[static_cast<size_t>(X(steps.front()).right)], leaf, error);
    // Each step adds three arguments to the starting value, so a full call has 1 + 40 * 3 = 121. A
    // chain of 90 steps gives three calls of 40, 40 and 10 steps, each the starting value of the
    // next.
    for (size_t k = 0; k < steps.size(); k += kStepsPerCall) {
        QString call = QStringLiteral("tv_chain(") + value;
        for (size_t j = k; j < steps.size() && j < k + kStepsPerCall; ++j) {
            const StatementTree::Expression& step = X(steps[j]);
            QString refusal;
            // Called only for its refusal; the result type was settled in TypeOne. The first
            // refusal found is the one kept.
            ArithmeticType(step.op, m_types[static_cast<size_t>(step.left)], m_types[static_cast<size_t>(step.right)], &refusal);
            if (!refusal.isEmpty() && error.isEmpty())
                error = refusal;
            // The operator is passed as its character code: a + b - c becomes tv_chain(a, 43, b,
            // type of a + b, 45, c, type of the whole).
            call += QStringLiteral(", ") + QString::number(step.op) + QStringLiteral(", ") +
                    EmitOperand(step.right, m_types[static_cast<size_t>(step.left)], leaf, error) + QStringLiteral(", ") +
                    QString::number(TypeCode(m_types[static_cast<size_t>(steps[j])]));
        }
        value = call + QChar(u')');
    }
    return value;
}

// Builds the text of expression `e` from the inside out. TypeOfExpression must have run for it.
// `error` receives the first refusal; text is still returned then, so the caller has to look at
// `error`.
QString ExpressionTyper::Emit(int e, const std::function<QString(int, int)>& leaf, QString& error)
{
    e = Through(e);
    const StatementTree::Expression& n = X(e);
    const SqlType& type = m_types[static_cast<size_t>(e)];
    const bool sqlite = m_kind == BackendKind::SQLite;
    if (IsOperand(e)) {
        bool rewritten = false;
        const QString call = NeedsWriting(e) ? EmitCall(e, leaf, rewritten) : QString();
        if (rewritten)
            return call;
        // This has to happen before the calls below: `leaf` may come back to Write at this same
        // token, which would start the same work again.
        m_declined.insert(n.first);  // written as it stands: not offered here again
        // a bound number is typed by its value: the server would guess it from the other operand
        if (m_kind == BackendKind::PostgreSQL && IsNumberMarker(e))
            return QStringLiteral("CAST(%1 AS %2)").arg(leaf(n.first, n.last).trimmed(), PgNumberType(type));
        return Operand(n.first, n.last, leaf);
    }
    if (n.kind == Expr::Group && sqlite && X(Through(n.left)).kind == Expr::Group)  // ((x)) is (x): SQLite nests fewer
        return Emit(n.left, leaf, error);
    if (n.kind == Expr::Group)
        return QChar(u'(') + Emit(n.left, leaf, error) + QChar(u')');
    // A subtraction from 0 lets the function check the result against the type; the opposite of
    // -2147483648 does not fit an int.
    if (n.kind == Expr::Negative && sqlite && type.IsExact() && type.kind != SqlType::Decimal)
        return QStringLiteral("tv_sub(0, %1, %2)").arg(Emit(n.left, leaf, error), QString::number(TypeCode(type)));
    if (n.kind == Expr::Negative)
        return QStringLiteral("-") + Emit(n.left, leaf, error);
    // A chain needs at least two steps; a single operation is written as a plain function call
    // further down.
    if (IsSqliteCall(e) && IsSqliteCall(Through(n.left)))
        return EmitChain(e, leaf, error);
    const SqlType& lt = m_types[static_cast<size_t>(n.left)];
    const SqlType& rt = m_types[static_cast<size_t>(n.right)];
    // Each operand gets the type of the other one, so a text beside a number is converted to that
    // number's type.
    const QString a = EmitOperand(n.left, rt, leaf, error);
    const QString b = EmitOperand(n.right, lt, leaf, error);
    QString refusal;
    ArithmeticType(n.op, lt, rt, &refusal);
    if (!refusal.isEmpty() && error.isEmpty())
        error = refusal;
    const QString op(QChar(static_cast<char16_t>(n.op)));
    if (!NeedsWriting(e))
        return a + QChar(u' ') + op + QChar(u' ') + b;
    // The parentheses keep the join together as one operand within a larger expression.
    if (type.kind == SqlType::Text)
        return sqlite ? QChar(u'(') + a + QStringLiteral(" || ") + b + QChar(u')') : QStringLiteral("dbo.tv_join(%1, %2)").arg(PgPaddedText(a, lt), PgPaddedText(b, rt));
    if (sqlite && type.kind == SqlType::Date)  // a stored date's text, compared as a date
        return QStringLiteral("(%1(%2, %3, %4) COLLATE TVDATE)").arg(QLatin1String(SqliteFunction(n.op)), a, b, QString::number(TypeCode(type)));
    if (sqlite)
        return QStringLiteral("%1(%2, %3, %4)").arg(QLatin1String(SqliteFunction(n.op)), a, b, QString::number(TypeCode(type)));
    // SQL Server gives the difference of two datetimes as a datetime counted from 1900-01-01: two
    // days apart is 1900-01-03. PostgreSQL gives an interval, so that base date is added.
    if (type.kind == SqlType::Date) {
        if (lt.kind == SqlType::Date && rt.kind == SqlType::Date)
            return QStringLiteral("(timestamp '1900-01-01' + (%1 - %2))").arg(a, b);
        // The number of days may stand on either side of a plus: 1 + d is written with the date
        // first. A fraction works as well, half a day being 12 hours.
        const QString date = lt.kind == SqlType::Date ? a : b;
        const QString days = lt.kind == SqlType::Date ? b : a;
        return QStringLiteral("(%1 %2 (%3) * interval '1 day')").arg(date, op, days);
    }
    const bool money = type.kind == SqlType::Money || type.kind == SqlType::SmallMoney;
    QString result = a + QChar(u' ') + op + QChar(u' ') + b;
    // The quotient is cut, not rounded: with a scale of 4, 2 / 3 is 0.6666. The cast keeps two
    // whole operands from being divided as integers.
    if (n.op == '/' && (type.kind == SqlType::Decimal || money))
        result = QStringLiteral("trunc(CAST(%1 AS numeric) / %2, %3)").arg(a, b, QString::number(type.scale));
    else if (type.kind == SqlType::Decimal || money)
        result = QStringLiteral("round(%1 %2 %3, %4)").arg(a, op, b, QString::number(type.scale));
    const QString checked = PgChecked(type, result);
    return checked.isEmpty() ? result : checked;
}

// Writes an operand and converts it when it is a text and the other side a number: in '5' + 1 the
// '5' is read as an int.
QString ExpressionTyper::EmitOperand(int e, const SqlType& other, const std::function<QString(int, int)>& leaf, QString& error)
{
    const QString written = Emit(e, leaf, error);
    const SqlType& type = m_types[static_cast<size_t>(e)];
    return type.kind == SqlType::Text && other.IsNumber() ? Converted(written, type, other) : written;
}

// Offers token `i` as the start of an expression that must end before `end`. On true, `out` is the
// new text and `last` the last token it covers, where the caller goes on; on false the caller
// writes the token itself.
bool ExpressionTyper::Write(int i, int end, const std::function<QString(int, int)>& leaf, QString& out, int& last, QString& error)
{
    if (m_tree.Deep())
        return false;
    const Token& t = m_t[i];
    if (m_declined.contains(i))
        return false;
    // Only a token that can begin an expression is considered; a keyword in its reserved place is
    // not a name.
    if (!(t.kind == Tok::Number || t.kind == Tok::String || IsP(t, u'?') || IsP(t, u'(') || IsP(t, u'-') || IsNameToken(t)) || IsReservedAt(m_t, i))
        return false;
    const int before = Prev(m_t, i);
    // the count of a TOP ends no operand: the select list begins after it
    const int beforeCount = before >= 0 && (m_t[before].kind == Tok::Number || IsP(m_t[before], u'?')) ? Prev(m_t, before) : -1;
    const bool afterTop = beforeCount >= 0 && Is(m_t[beforeCount], "TOP");
    // After the end of an operand this token cannot begin a new expression, unless that operand
    // was the count of a TOP.
    if (before >= 0 && EndsOperand(m_t[before]) && !IsArithmetic(m_t[before]) && !afterTop)
        return false;
    if (IsP(t, u'-') && before >= 0 && !IsArithmetic(m_t[before]) && EndsOperand(m_t[before]))
        return false;
    // right after an operator the expression around is the caller's: only this operand is ours
    const bool afterOperator = before >= 0 && IsArithmetic(m_t[before]);
    int e = afterOperator ? m_tree.OperandWithin(i, end) : m_tree.ExpressionWithin(i, end);
    if (e < 0)
        return false;
    // Fills the types and needs that the test below and Emit read.
    TypeOfExpression(e);
    if (!NeedsWriting(e)) {
        // the whole is left as written: its first operand may still need writing
        if (IsOperand(e) || afterOperator)
            return false;
        e = m_tree.OperandWithin(i, end);
        if (e < 0 || !NeedsWriting(e))
            return false;
    }
    last = X(e).last;
    out = Emit(e, leaf, error);
    return true;
}

// The types of the main query's columns; empty for other statements, for a view and for a select
// list with a star, whose width is not known here. `plain`, if given, gets one entry for each
// column.
std::vector<SqlType> ExpressionTyper::SelectListTypes(std::vector<bool>* plain)
{
    int first = Next(m_t, -1);
    while (first >= 0 && IsP(m_t[first], u'('))  // a query whose first branch is in parentheses
        first = Next(m_t, first);
    const int q = m_tree.MainQuery();
    if (first < 0 || !(Is(m_t[first], "SELECT") || Is(m_t[first], "WITH")) || q < 0 || !m_tree.ViewName().isEmpty())
        return {};
    const StatementTree::Query& query = m_tree.QueryAt(q);
    const StatementTree::Core& core = m_tree.CoreAt(query.cores[0]);
    if (core.star)
        return {};
    std::vector<SqlType> types;
    for (size_t k = 0; k < core.items.size(); ++k) {
        types.push_back(QueryItemType(q, k));
        if (plain) {
            const StatementTree::Item& item = core.items[k];
            // The item is copied without its alias so that ItemName can answer only from the
            // tokens: Id AS x is a plain column, Id + 1 is not. With several branches no column is
            // plain.
            plain->push_back(query.cores.size() == 1 && !ItemName(StatementTree::Item{item.first, item.last, QString()}).isEmpty());
        }
    }
    return types;
}

std::vector<ExpressionTyper::ViewColumn> ExpressionTyper::ViewColumns()
{
    const int q = m_tree.MainQuery();
    if (m_tree.ViewName().isEmpty() || q < 0)
        return {};
    // The first branch gives a query its column names; the types below take all branches into
    // account.
    const StatementTree::Core& core = m_tree.CoreAt(m_tree.QueryAt(q).cores[0]);
    if (core.star)
        return StarColumns(core);
    std::vector<ViewColumn> columns;
    for (size_t k = 0; k < core.items.size(); ++k) {
        const QStringList& names = m_tree.ViewColumns();
        // Names listed with the view go before those of the select list. An item with neither an
        // alias nor a plain column name gets an empty name.
        const QString name = k < static_cast<size_t>(names.size()) ? names[static_cast<qsizetype>(k)] : ItemName(core.items[k]);
        columns.push_back({name, QueryItemType(q, k)});
    }
    return columns;
}

// The columns of SELECT *, source after source in the order of the FROM clause. If the columns of
// one source are not known the result is empty, as a partial list would put the later ones in the
// wrong place.
std::vector<ExpressionTyper::ViewColumn> ExpressionTyper::StarColumns(const StatementTree::Core& core)
{
    if (!core.items.empty())  // SELECT t.*, x: where each item stands is not kept
        return {};
    std::vector<ViewColumn> columns;
    for (const StatementTree::Source& s : core.sources) {
        const QStringList names = SourceColumnNames(s);
        if (names.isEmpty())
            return {};
        for (const QString& name : names)
            columns.push_back({name, TypeOfSource(s, name)});
    }
    return columns;
}

QStringList ExpressionTyper::SourceColumnNames(const StatementTree::Source& source)
{
    // A source with a query of its own is a derived table; otherwise its name is looked up among
    // the CTEs first and only then as a table.
    const StatementTree::Cte* cte = source.query < 0 ? m_tree.CteNamed(source.table) : nullptr;
    const int q = source.query >= 0 ? source.query : cte ? cte->query : -1;
    if (q < 0)
        return m_tableColumns ? m_tableColumns(source.table) : QStringList();
    // A column list on the source itself goes before the one written with the CTE, and either
    // replaces the names inside the query.
    if (!source.columns.isEmpty() || (cte && !cte->columns.isEmpty()))
        return source.columns.isEmpty() ? cte->columns : source.columns;
    const StatementTree::Core& core = m_tree.CoreAt(m_tree.QueryAt(q).cores[0]);
    QStringList names;
    for (const StatementTree::Item& item : core.items)
        names << ItemName(item);
    // One item without a name, or a star, makes the whole list unknown, because callers rely on it
    // being complete.
    return core.star || names.contains(QString()) ? QStringList() : names;
}

// The name a select item gives its column: its alias, or the column's own name when the item is
// nothing but a column. Empty for any other expression.
QString ExpressionTyper::ItemName(const StatementTree::Item& item) const
{
    if (!item.alias.isEmpty())
        return item.alias;
    // a column as it stands: name or qualifier.name
    if (item.last < 0 || !IsNameToken(m_t[item.last]) || Is(m_t[item.last], "NULL") || IsReserved(m_t[item.last]) || IsKeyword(m_t[item.last]))
        return QString();
    // Goes back over pairs of dot and name until the first token. t.Id passes and gives Id; in a +
    // Id the token before Id is not a dot, and the item has no name.
    for (int j = item.last; j > item.first;) {
        const int dot = Prev(m_t, j);
        const int name = dot >= 0 ? Prev(m_t, dot) : -1;
        if (dot < item.first || !IsP(m_t[dot], u'.') || name < item.first || !IsNameToken(m_t[name]))
            return QString();
        j = name;
    }
    return NameOf(m_t[item.last]);
}

SqlType ExpressionTyper::TypeInScope(int core, const QString& qualifier, const QString& column)
{
    // Starts with the query the name stands in and goes out to the enclosing ones, so that an
    // inner column hides an outer one of the same name. The limit on hops ends the walk in any
    // case.
    for (int c = core, hops = 0; c >= 0 && hops <= StatementTree::kMaxDepth; c = m_tree.CoreAt(c).scope, ++hops) {
        for (const StatementTree::Source& s : m_tree.CoreAt(c).sources) {
            if (!qualifier.isEmpty() && s.alias.compare(qualifier, Qt::CaseInsensitive) != 0 &&
                (s.table.isEmpty() || s.table.compare(qualifier, Qt::CaseInsensitive) != 0))
                continue;
            const SqlType t = TypeOfSource(s, column);
            if (t.IsKnown())
                return t;
        }
    }
    return SqlType();
}

SqlType ExpressionTyper::TypeOfSource(const StatementTree::Source& source, const QString& column)
{
    if (source.query >= 0)
        return QueryColumnType(source.query, source.columns, column);
    // A CTE hides a table of the same name.
    if (const StatementTree::Cte* cte = m_tree.CteNamed(source.table); cte && cte->query >= 0)
        return QueryColumnType(cte->query, cte->columns, column);
    return m_columns(source.table, column);
}

SqlType ExpressionTyper::QueryColumnType(int q, const QStringList& names, const QString& column)
{
    const StatementTree::Query& query = m_tree.QueryAt(q);
    if (query.cores.empty())
        return SqlType();
    // With a list of names the position in it picks the item. A name outside the list is unknown,
    // even if the query inside has such a column.
    if (!names.isEmpty()) {
        for (qsizetype k = 0; k < names.size(); ++k)
            if (names[k].compare(column, Qt::CaseInsensitive) == 0)
                return QueryItemType(q, static_cast<size_t>(k));
        return SqlType();
    }
    const StatementTree::Core& core = m_tree.CoreAt(query.cores[0]);
    for (size_t k = 0; k < core.items.size(); ++k)
        if (ItemName(core.items[k]).compare(column, Qt::CaseInsensitive) == 0)
            return QueryItemType(q, k);
    if (!core.star)
        return SqlType();
    // The items had no match, so the column can only come through the star: the first source that
    // knows it gives the type.
    for (const StatementTree::Source& s : core.sources) {  // SELECT *: the column of a source
        const SqlType t = TypeOfSource(s, column);
        if (t.IsKnown())
            return t;
    }
    return SqlType();
}

// The type of column `k` of query `q` over all its branches, worked out once and remembered in
// m_itemTypes.
SqlType ExpressionTyper::QueryItemType(int q, size_t k)
{
    // The search is a function because it is needed twice: typing the branches may add entries to
    // m_itemTypes, which would leave an earlier iterator invalid.
    auto find = [&]() {
        return std::find_if(m_itemTypes.begin(), m_itemTypes.end(), [&](const ItemType& t) { return t.q == q && t.k == k; });
    };
    if (const auto it = find(); it != m_itemTypes.end())
        return it->done ? it->type : SqlType();  // a query that reads itself: not known
    // The entry is added unfinished before the branches are typed. A recursive CTE that asks for
    // this same column finds it and gets an unknown type instead of recursing without end.
    m_itemTypes.push_back({q, k, SqlType(), false});
    SqlType type;
    bool any = false;
    for (int c : m_tree.QueryAt(q).cores) {
        const auto& items = m_tree.CoreAt(c).items;
        if (k >= items.size()) {
            type = SqlType();
            break;
        }
        const SqlType t = items[k].expression >= 0 ? TypeOfExpression(items[k].expression) : SqlType();
        if (!t.IsKnown()) {  // one branch unknown: the column is
            type = SqlType();
            break;
        }
        // A NULL has no type of its own and gives way: SELECT NULL UNION SELECT 1 has the type of
        // the 1. Only when all branches are NULL does the column stay so.
        if (!any || type.kind == SqlType::Null)
            type = t;
        else if (t.kind != SqlType::Null)
            type = UnionType(type, t);
        any = true;
    }
    const auto it = find();
    it->type = type;
    it->done = true;
    return type;
}

} // namespace tv::ado::tsql
