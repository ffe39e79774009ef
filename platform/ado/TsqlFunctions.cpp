// SQL Server's everyday functions on the back-ends (see TsqlFunctions.h).
#include "platform/ado/TsqlFunctions.h"
#include "platform/ado/PgColumnRules.h"
#include "platform/ado/TsqlBridge.h"
#include "platform/ado/TsqlDates.h"
#include "platform/ado/TsqlTokens.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <cmath>

namespace tv::ado {

// One T-SQL function. `args` gives each argument's kind, in order: 'v' a value, 's' a value made
// a text as CAST to varchar makes it (a decimal with its scale, a float in style 0, a date in its
// default style), 'd' a date (a text literal is read as a date here, under the session's
// DATEFORMAT), 'p' a datepart word, '*' any number more of the kind before it. The forms name the arguments {1} .. {9} ({2:10}: 10 when the call
// leaves the second out), {*} all of them joined by commas, {part} the datepart as a literal,
// {datefirst} and {dateformat} the session's settings.
struct TsqlFunction {
    const char* name;
    const char* args;
    int required;  // how many arguments the call must give at least
    const char* sqlite;
    const char* pg;
};

namespace {

// The dates the SQLite functions take: the stored form, another date text (read under the
// DATEFORMAT they are given) or a number of days since 1900-01-01.
const TsqlFunction kFunctions[] = {
    {"LEN", "v", 1, "length(rtrim(CAST({1} AS TEXT), ' '))", "length(rtrim(CAST({1} AS text)))"},
    {"CHARINDEX", "vvv", 2, "tv_charindex({1}, {2}, {3:1})", "dbo.tv_charindex(dbo.tv_text({1}), dbo.tv_text({2}), {3:1})"},
    {"LEFT", "vv", 2, "tv_left({1}, {2})", "dbo.tv_left(dbo.tv_text({1}), {2})"},
    {"RIGHT", "vv", 2, "tv_right({1}, {2})", "dbo.tv_right(dbo.tv_text({1}), {2})"},
    {"SUBSTRING", "vvv", 3, "tv_substring({1}, {2}, {3})", "dbo.tv_substring(dbo.tv_text({1}), CAST({2} AS bigint), CAST({3} AS bigint))"},
    {"REPLACE", "vvv", 3, "tv_replace({1}, {2}, {3})", "dbo.tv_replace(dbo.tv_text({1}), dbo.tv_text({2}), dbo.tv_text({3}))"},
    {"LTRIM", "v", 1, "ltrim({1}, ' ')", "CAST(ltrim(dbo.tv_text({1}), ' ') AS varchar)"},
    {"CONCAT", "ss*", 2, "tv_concat({*})", "CAST(concat({*}) AS varchar)"},
    {"REPLICATE", "vv", 2, "tv_replicate({1}, {2})", "dbo.tv_replicate(dbo.tv_text({1}), {2})"},
    {"STR", "vvv", 1, "tv_str({1}, {2:10}, {3:0})", "dbo.tv_str(CAST({1} AS double precision), {2:10}, {3:0})"},
    {"ISNUMERIC", "v", 1, "tv_isnumeric({1})", "dbo.tv_isnumeric(CAST({1} AS text) COLLATE \"C\")"},
    {"IIF", "vvv", 3, "(CASE WHEN {1} THEN {2} ELSE {3} END)", "(CASE WHEN {1} THEN {2} ELSE {3} END)"},
    {"YEAR", "d", 1, "tv_datepart('year', {1}, 7, {dateformat})", "dbo.tv_datepart('year', {1}, 7)"},
    {"MONTH", "d", 1, "tv_datepart('month', {1}, 7, {dateformat})", "dbo.tv_datepart('month', {1}, 7)"},
    {"DAY", "d", 1, "tv_datepart('day', {1}, 7, {dateformat})", "dbo.tv_datepart('day', {1}, 7)"},
    {"DATEADD", "pvd", 3, "(tv_dateadd({part}, {2}, {3}, {dateformat}) COLLATE TVDATE)", "dbo.tv_dateadd({part}, CAST({2} AS numeric), {3})"},
    {"DATEDIFF", "pdd", 3, "tv_datediff({part}, {2}, {3}, {dateformat})", "dbo.tv_datediff({part}, {2}, {3})"},
    {"DATEPART", "pd", 2, "tv_datepart({part}, {2}, {datefirst}, {dateformat})", "dbo.tv_datepart({part}, {2}, {datefirst})"},
    {"DATENAME", "pd", 2, "tv_datename({part}, {2}, {datefirst}, {dateformat})", "dbo.tv_datename({part}, {2}, {datefirst})"},
    {"SCOPE_IDENTITY", "", 0, "tv_identity()", "dbo.tv_identity()"},
    // DATALENGTH(value): bytes of the value, by its type (DataLengthForm)
    {"DATALENGTH", "v", 1, "", ""},
    // CONVERT(type, value [, style]): its forms depend on the type (ConvertForm)
    {"CONVERT", "tvv", 2, "", ""},
};

// The kinds of the arguments of `f` a call of `count` arguments has; empty when `count` does not fit.
QString ArgumentKinds(const TsqlFunction& f, int count)
{
    QString kinds = QLatin1String(f.args);
    const bool variadic = kinds.endsWith(u'*');
    if (variadic)
        kinds.chop(1);
    if (count < f.required || (!variadic && count > kinds.size()))
        return QString();
    while (kinds.size() < count)
        kinds += kinds.isEmpty() ? QChar(u'v') : kinds.back();
    return kinds.left(count);
}

// A date argument as the back-end takes it: a text literal read as SQL Server reads it, and
// held as a datetime where the function makes it one (`datetime`: DATEADD's date; the others
// read a literal as datetime2, to the millisecond written).
QString DateArgument(const TsqlArgument& a, BackendKind kind, const TsqlSession& session, bool datetime, QString& error)
{
    TsqlMoment m;
    bool signedNumber = false;  // a number with its sign ("-1e90") is two tokens
    const double days = a.raw.trimmed().toDouble(&signedNumber);
    if (a.number || (!a.literal && signedNumber)) {  // days since 1900-01-01
        if (!MomentFromDays(days, m, error))
            return QString();
        const QString stored = tsql::Literal(StoredMoment(m));
        return kind == BackendKind::SQLite ? stored : QStringLiteral("CAST(%1 AS timestamp(3))").arg(stored);
    }
    if (!a.literal)
        return a.sql;
    bool outOfRange = false;
    if (!ParseTsqlDate(a.text, session.dateFormat, m, &outOfRange)) {
        error = DateConversionError(outOfRange);
        return QString();
    }
    if (datetime && !HoldMoment(TsqlMoment(m), DateKind::Datetime, m, error))
        return QString();
    return kind == BackendKind::SQLite ? tsql::Literal(StoredMoment(m)) : QStringLiteral("CAST(%1 AS timestamp(3))").arg(tsql::Literal(StoredMoment(m)));
}

// The form with its placeholders filled in one pass over the form's own text: what an argument
// holds ({1}, {*} or %1 inside a literal) is never read as a placeholder.
QString Fill(const QString& form, const QStringList& args, const QString& part, const TsqlSession& session)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{(?:(\\d)(?::([^}]*))?|(\\*|part|datefirst|dateformat))\\}"));
    QString out;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(form); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(form).mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const QString name = m.captured(3);
        if (name.isEmpty()) {
            const int index = m.captured(1).toInt() - 1;
            out += index < args.size() ? args[index] : m.captured(2);
        } else if (name == u"*") {
            out += args.join(QLatin1String(", "));
        } else if (name == u"part") {
            out += tsql::Literal(part);
        } else if (name == u"datefirst") {
            out += QString::number(session.dateFirst);
        } else {
            out += tsql::Literal(session.dateFormat);
        }
    }
    out += QStringView(form).mid(from);
    return out;
}

// The storage size SQL Server gives a value of fixed-size type `t` (int 4, datetime 8, decimal
// by its precision, char(n) n, ...); 0 for a type whose values differ in size.
int FixedSize(const SqlType& t)
{
    switch (t.kind) {
    case SqlType::Bit:
    case SqlType::TinyInt: return 1;
    case SqlType::SmallInt: return 2;
    case SqlType::Int:
    case SqlType::SmallMoney:
    case SqlType::Real: return 4;
    case SqlType::BigInt:
    case SqlType::Money:
    case SqlType::Float: return 8;
    case SqlType::Decimal: return t.precision <= 9 ? 5 : t.precision <= 19 ? 9 : t.precision <= 28 ? 13 : 17;
    case SqlType::Date: return t.name == u"smalldatetime" ? 4 : t.name == u"date" ? 3 : 8;
    case SqlType::Text: return t.name == u"char" || t.name == u"nchar" ? t.size * (t.name == u"nchar" ? 2 : 1) : 0;
    default: return 0;
    }
}

// DATALENGTH(value): the bytes SQL Server stores the value in: a text one a character in the
// Greek code page (varchar, char, text), two a UTF-16 unit for the national types, trailing
// blanks counted; a fixed-size type its size; NULL of NULL.
QString DataLengthForm(const TsqlArgument& value, BackendKind kind, QString& error)
{
    if (value.literal)
        return QString::number(value.text.size() * (value.national ? 2 : 1));
    const SqlType& t = value.type;
    if (t.kind == SqlType::Null || value.raw.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("NULL");
    if (const int size = FixedSize(t); size > 0)
        return QStringLiteral("(CASE WHEN %1 IS NULL THEN NULL ELSE %2 END)")
            .arg(kind == BackendKind::SQLite ? QStringLiteral("(%1)").arg(value.sql) : QStringLiteral("CAST(%1 AS text)").arg(value.sql),
                 QString::number(size));
    if (t.kind != SqlType::Text) {
        error = QStringLiteral("DATALENGTH is bridged for values of a known type; the type of '%1' is not known here.").arg(value.raw.trimmed());
        return QString();
    }
    const int unit = t.name.startsWith(u'n') ? 2 : 1;
    if (kind == BackendKind::SQLite)
        return QStringLiteral("tv_datalength(%1, %2)").arg(value.sql, QString::number(unit));
    return QStringLiteral("dbo.tv_datalength(dbo.tv_text(%1), %2)").arg(value.sql, QString::number(unit));  // with its trailing blanks
}

// A type written as CAST and CONVERT take it: name, size or precision, scale.
struct WrittenType {
    QString name;  // lower case; empty when the text is no type
    QString size;  // as written ("10", "max"); empty when none
    QString scale;
};

WrittenType ReadWrittenType(const QString& raw)
{
    static const QRegularExpression shape(QStringLiteral("^\\s*(\\w+)\\s*(?:\\(\\s*(\\d+|max)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(raw);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toLower(), m.captured(2), m.captured(3)};
}

// CAST(value AS type) and CONVERT(type, value[, style]) to a text type: cut to its length
// silently (30 when none is written, all of it for max), char and nchar padded with blanks to
// it. A date is written in the style (0 and 100 "mon dd yyyy hh:miAM", the default), a decimal
// with its scale, money with two decimals (four in its styles 2 and 126); a whole number too
// long for a char or varchar is '*', any other number too long is refused, as SQL Server does.
QString TextConversionForm(const TsqlArgument& value, const WrittenType& type, int style, BackendKind kind, QString& error)
{
    const bool money = value.type.kind == SqlType::Money || value.type.kind == SqlType::SmallMoney;
    if (money && style != 0 && style != 2 && style != 126) {
        error = QStringLiteral("CONVERT of money to text is bridged for the styles 0, 2 and 126.");
        return QString();
    }
    if (!money && style != 0 && ConvertMoment(TsqlMoment{QDate(2000, 1, 1), 0}, style).isEmpty()) {
        error = QStringLiteral("CONVERT of a date to text is bridged for the styles 0, 23, 100, 103, 104, 108, 112 and 120.");
        return QString();
    }
    const bool fixed = type.name == u"char" || type.name == u"nchar";
    const bool national = type.name.startsWith(u'n') || type.name == u"sysname";
    // text and ntext have no length; sysname is nvarchar(128)
    const bool unbounded = type.name == u"text" || type.name == u"ntext" || type.size.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0;
    const int length = unbounded ? 2147483647 : type.name == u"sysname" ? 128 : type.size.isEmpty() ? 30 : type.size.toInt();
    if (value.raw.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("NULL");
    if (value.literal) {  // a text stays itself, whatever the style
        const QString text = value.text.left(length);
        return tsql::Literal(fixed ? text.leftJustified(length, u' ') : text);
    }
    const SqlType& from = value.type;
    // a value of unknown type on SQLite is a date when a date's style is asked for
    int asDate = from.kind == SqlType::Date || (!from.IsKnown() && style != 0) ? style : -1;
    const int moneyDecimals = style == 2 || style == 126 ? 4 : 2;
    if (asDate == 0 && from.name == u"date")  // the date type's default style is yyyy-mm-dd
        asDate = 23;
    // decimals: a decimal's scale, money's two; -2 a float or real, written in style 0
    const int decimals = from.kind == SqlType::Decimal                                 ? from.scale
                         : money                                                           ? moneyDecimals
                         : from.kind == SqlType::Float || from.kind == SqlType::Real       ? -2
                                                                                         : -1;
    QString tooLong;
    if (from.IsWhole() && !national)
        tooLong = QStringLiteral("*");
    else if (from.IsNumber())
        tooLong = OverflowText(DeclaredSqlType(type.name, 0, 0), from.kind, QString());
    QString sql = value.sql;
    if (kind == BackendKind::PostgreSQL) {  // a bound value's type picks the function's overload
        if (from.kind == SqlType::Date)
            sql = QStringLiteral("CAST(%1 AS timestamp)").arg(sql);
        else if (from.IsExact())
            sql = QStringLiteral("CAST(%1 AS numeric)").arg(sql);
        else if (from.IsNumber())
            sql = QStringLiteral("CAST(%1 AS double precision)").arg(sql);
        else if (from.kind == SqlType::Text)  // with its trailing blanks
            sql = PgPaddedText(sql, from);
    }
    return QStringLiteral("%1tv_convert(%2, %3, %4, %5, %6, %7)")
        .arg(kind == BackendKind::SQLite ? QString() : QStringLiteral("dbo."), sql, QString::number(asDate), QString::number(length),
             QString::number(fixed ? 1 : 0), QString::number(decimals), tsql::Literal(tooLong));
}

// CONVERT(type[(n)], value [, style]) to a date or a text type; to a number the expression
// typer writes it, as it writes CAST.
QString ConvertForm(const std::vector<TsqlArgument>& args, BackendKind kind, const TsqlSession& session, QString& error)
{
    const WrittenType type = ReadWrittenType(args[0].raw);
    const TsqlArgument& value = args[1];
    int style = 0;
    if (args.size() > 2) {
        bool ok = false;
        style = args[2].raw.trimmed().toInt(&ok);
        if (!args[2].number || !ok) {
            error = QStringLiteral("CONVERT is bridged with a style written as a number.");
            return QString();
        }
    }
    if (type.name == u"date" || type.name == u"datetime" || type.name == u"smalldatetime") {
        TsqlSession read = session;
        if (style != 0 && !StyleDateFormat(style).isEmpty())
            read.dateFormat = StyleDateFormat(style);
        else if (style != 0) {
            error = QStringLiteral("CONVERT of a text to a date is bridged for the styles 103, 104, 112 and 120.");
            return QString();
        }
        return TsqlCastForm(value, type.name, kind, read, error);
    }
    if (IsTextSqlType(type.name))
        return TextConversionForm(value, type, style, kind, error);
    error = QStringLiteral("CONVERT to '%1' is not bridged.").arg(args[0].raw.trimmed());
    return QString();
}

} // namespace

const TsqlFunction* FindTsqlFunction(const QString& name)
{
    static const QHash<QString, const TsqlFunction*> kByName = [] {
        QHash<QString, const TsqlFunction*> h;
        for (const TsqlFunction& f : kFunctions)
            h.insert(QLatin1String(f.name), &f);
        return h;
    }();
    return kByName.value(name.toUpper(), nullptr);
}

bool IsBridgedFunction(const QString& name)
{
    // beside the table: what the bridge writes itself (TsqlBridge.cpp: CAST, ISNULL, UPPER,
    // LOWER, GETDATE, DB_NAME, OBJECT_ID, OBJECTPROPERTY), what the expression typer writes
    // (TsqlTyper.cpp: the aggregates, ABS, ROUND, POWER, SIGN, SQRT), and what both back-ends
    // compute as SQL Server does by themselves (COALESCE, NULLIF, RTRIM, FLOOR, CEILING)
    static const QSet<QString> kBeside = {
        QStringLiteral("CAST"),     QStringLiteral("ISNULL"),    QStringLiteral("COALESCE"),       QStringLiteral("NULLIF"),
        QStringLiteral("UPPER"),    QStringLiteral("LOWER"),     QStringLiteral("RTRIM"),          QStringLiteral("GETDATE"),
        QStringLiteral("DB_NAME"),  QStringLiteral("OBJECT_ID"), QStringLiteral("OBJECTPROPERTY"), QStringLiteral("COUNT"),
        QStringLiteral("SUM"),      QStringLiteral("AVG"),       QStringLiteral("MIN"),            QStringLiteral("MAX"),
        QStringLiteral("ABS"),      QStringLiteral("ROUND"),     QStringLiteral("POWER"),          QStringLiteral("SIGN"),
        QStringLiteral("SQRT"),     QStringLiteral("FLOOR"),     QStringLiteral("CEILING"),
    };
    return FindTsqlFunction(name) || kBeside.contains(name.toUpper());
}

namespace {

using tsql::Is;
using tsql::IsP;
using tsql::Next;
using tsql::Prev;
using tsql::Tok;
using tsql::Token;

// Words that are followed by '(' without being called: IN (...), OVER (...), PRIMARY KEY (...).
bool TakesParentheses(const Token& t)
{
    static const QSet<QString> kWords = {
        QStringLiteral("IN"),        QStringLiteral("EXISTS"),     QStringLiteral("VALUES"),   QStringLiteral("OVER"),     QStringLiteral("IDENTITY"),
        QStringLiteral("DEFAULT"),   QStringLiteral("CHECK"),      QStringLiteral("KEY"),      QStringLiteral("UNIQUE"),   QStringLiteral("REFERENCES"),
        QStringLiteral("AS"),        QStringLiteral("AND"),        QStringLiteral("OR"),       QStringLiteral("NOT"),      QStringLiteral("ON"),
        QStringLiteral("WHERE"),     QStringLiteral("WHEN"),       QStringLiteral("THEN"),     QStringLiteral("ELSE"),     QStringLiteral("HAVING"),
        QStringLiteral("SELECT"),    QStringLiteral("FROM"),       QStringLiteral("JOIN"),     QStringLiteral("BY"),       QStringLiteral("INTO"),
        QStringLiteral("UNION"),     QStringLiteral("EXCEPT"),     QStringLiteral("INTERSECT"), QStringLiteral("ALL"),     QStringLiteral("ANY"),
        QStringLiteral("SOME"),      QStringLiteral("TOP"),        QStringLiteral("WITH"),     QStringLiteral("OPTION"),   QStringLiteral("EXEC"),
        QStringLiteral("EXECUTE"),   QStringLiteral("RETURN"),     QStringLiteral("IF"),       QStringLiteral("WHILE"),    QStringLiteral("PRINT"),
        QStringLiteral("SET"),       QStringLiteral("CASE"),       QStringLiteral("BETWEEN"),  QStringLiteral("LIKE"),     QStringLiteral("IS"),
        QStringLiteral("INCLUDE"),   QStringLiteral("CLUSTERED"),  QStringLiteral("NONCLUSTERED"), QStringLiteral("TABLE"), QStringLiteral("OUTPUT"),
        QStringLiteral("APPLY"),     QStringLiteral("USING"),      QStringLiteral("ADD"),      QStringLiteral("ESCAPE"),   QStringLiteral("DISTINCT"),
        QStringLiteral("OFFSET"),    QStringLiteral("FETCH"),      QStringLiteral("NEXT"),     QStringLiteral("ROWS"),     QStringLiteral("PERCENT"),
        QStringLiteral("RAISERROR"), QStringLiteral("NULL"),       QStringLiteral("END"),      QStringLiteral("ORDER"),    QStringLiteral("GROUP"),
    };
    return t.kind == Tok::Word && kWords.contains(t.text.toUpper());
}

// Words after which an expression (and so a call) may begin.
bool LeadsExpression(const Token& t)
{
    static const QSet<QString> kWords = {
        QStringLiteral("SELECT"), QStringLiteral("DISTINCT"), QStringLiteral("ALL"),    QStringLiteral("WHERE"),   QStringLiteral("AND"),
        QStringLiteral("OR"),     QStringLiteral("NOT"),      QStringLiteral("ON"),     QStringLiteral("WHEN"),    QStringLiteral("THEN"),
        QStringLiteral("ELSE"),   QStringLiteral("CASE"),     QStringLiteral("HAVING"), QStringLiteral("BY"),      QStringLiteral("RETURN"),
        QStringLiteral("PRINT"),  QStringLiteral("LIKE"),     QStringLiteral("BETWEEN"), QStringLiteral("ESCAPE"), QStringLiteral("IF"),
        QStringLiteral("WHILE"),  QStringLiteral("DEFAULT"),  QStringLiteral("FROM"),   QStringLiteral("JOIN"),    QStringLiteral("APPLY"),
        QStringLiteral("TOP"),    QStringLiteral("IS"),       QStringLiteral("IN"),     QStringLiteral("EXISTS"),  QStringLiteral("ANY"),
        QStringLiteral("SOME"),
    };
    return t.kind == Tok::Word && kWords.contains(t.text.toUpper());
}

// Whether token i ends a TOP clause: TOP n, TOP (n), TOP n PERCENT, TOP n WITH TIES.
bool EndsTop(const std::vector<Token>& t, int i)
{
    if (Is(t[i], "TIES") && Prev(t, i) >= 0 && Is(t[Prev(t, i)], "WITH"))
        i = Prev(t, Prev(t, i));
    if (i >= 0 && Is(t[i], "PERCENT"))
        i = Prev(t, i);
    if (i >= 0 && IsP(t[i], u')')) {
        for (int depth = 0; i >= 0; i = Prev(t, i)) {
            depth += IsP(t[i], u')') ? 1 : IsP(t[i], u'(') ? -1 : 0;
            if (depth == 0)
                break;
        }
    } else if (i >= 0 && t[i].kind != Tok::Number && !IsP(t[i], u'?')) {
        return false;
    }
    return i >= 0 && Prev(t, i) >= 0 && Is(t[Prev(t, i)], "TOP");
}

// Whether the name whose first part is token `start`, followed by the '(' at `open`, is called
// there: it stands where an expression or a table source begins, and is no column list of a
// common table expression (name (a, b) AS (...)) nor the type CONVERT takes first.
bool IsCall(const std::vector<Token>& t, int start, int open)
{
    const int before = Prev(t, start);
    if (before < 0 || IsP(t[before], u';'))
        return false;  // a procedure called by its name
    if (EndsTop(t, before))
        return true;
    if (IsP(t[before], u')'))
        return false;  // a derived table's column list
    if (t[before].kind == Tok::Punct) {
        if (IsP(t[before], u'(') && Prev(t, before) >= 0 && Is(t[Prev(t, before)], "CONVERT"))
            return false;
        const int close = tsql::Closing(t, open, static_cast<int>(t.size()));
        const int as = close < static_cast<int>(t.size()) ? Next(t, close) : -1;
        return !(as >= 0 && Is(t[as], "AS") && Next(t, as) >= 0 && IsP(t[Next(t, as)], u'('));
    }
    if (!LeadsExpression(t[before]))
        return false;  // a table after INTO, TABLE, VIEW, REFERENCES; a type after a column's name
    // CREATE INDEX name ON table (columns)
    const int index = Prev(t, Prev(t, before));
    return !(Is(t[before], "ON") && index >= 0 && Is(t[index], "INDEX"));
}

} // namespace

QString UnbridgedCallError(const std::vector<tsql::Token>& t)
{
    for (int i = Next(t, -1); i >= 0; i = Next(t, i)) {
        const int open = Next(t, i);
        if (open < 0 || !IsP(t[open], u'(') || !tsql::IsNameToken(t[i]) || t[i].text.startsWith(u'#'))
            continue;
        // the first part of an owner.name chain
        int start = i;
        while (Prev(t, start) >= 0 && IsP(t[Prev(t, start)], u'.') && Prev(t, Prev(t, start)) >= 0 && tsql::IsNameToken(t[Prev(t, Prev(t, start))]))
            start = Prev(t, Prev(t, start));
        const bool plain = start == i && t[i].kind == Tok::Word;
        if ((plain && (IsBridgedFunction(t[i].text) || TakesParentheses(t[i]))) || !IsCall(t, start, open))
            continue;
        QString written;
        for (int k = start; k <= i; ++k)
            written += t[k].kind == Tok::Space || t[k].kind == Tok::Comment ? QString() : t[k].text;
        return QStringLiteral("'%1' is not a recognized built-in function name.").arg(written);
    }
    return QString();
}

QString TsqlCallForm(const TsqlFunction& f, const std::vector<TsqlArgument>& args, BackendKind kind, const TsqlSession& session, QString& error)
{
    const QString kinds = ArgumentKinds(f, static_cast<int>(args.size()));
    if (kinds.isEmpty() && !(args.empty() && f.required == 0 && !*f.args)) {
        error = QStringLiteral("The %1 function requires %2 argument(s).").arg(QLatin1String(f.name), QString::number(f.required));
        return QString();
    }
    if (kinds.startsWith(u't'))
        return ConvertForm(args, kind, session, error);
    if (!*f.sqlite)
        return DataLengthForm(args[0], kind, error);
    QStringList values;
    QString part;
    for (size_t k = 0; k < args.size(); ++k) {
        const QChar c = kinds[static_cast<qsizetype>(k)];
        if (c == u'p') {
            part = CanonicalDatePart(args[k].raw.trimmed());
            if (part.isEmpty()) {
                error = QStringLiteral("'%1' is not a recognized %2 option.").arg(args[k].raw.trimmed(), QString::fromLatin1(f.name).toLower());
                return QString();
            }
            values << QString();
        } else if (c == u'd') {
            values << DateArgument(args[k], kind, session, qstrcmp(f.name, "DATEADD") == 0, error);
            if (!error.isEmpty())
                return QString();
        } else if (c == u's' && (args[k].type.kind == SqlType::Date || (args[k].type.IsNumber() && !args[k].type.IsWhole()))) {
            values << TextConversionForm(args[k], WrittenType{QStringLiteral("varchar"), QStringLiteral("max"), QString()}, 0, kind, error);
            if (!error.isEmpty())
                return QString();
        } else {  // a char(n) value with the blanks that pad it
            values << (kind == BackendKind::PostgreSQL && args[k].type.kind == SqlType::Text ? PgPaddedText(args[k].sql, args[k].type) : args[k].sql);
        }
    }
    return Fill(QLatin1String(kind == BackendKind::SQLite ? f.sqlite : f.pg), values, part, session);
}

bool TsqlCastConverts(const QString& type)
{
    const QString name = ReadWrittenType(type).name;
    return name == u"date" || name == u"datetime" || name == u"smalldatetime" || IsTextSqlType(name);
}

QString TsqlCastForm(const TsqlArgument& value, const QString& type, BackendKind kind, const TsqlSession& session, QString& error)
{
    const WrittenType written = ReadWrittenType(type);
    if (IsTextSqlType(written.name))
        return TextConversionForm(value, written, 0, kind, error);
    DateKind dateKind = DateKind::Datetime;
    if (!DateKindOf(written.name, dateKind))
        return QString();
    const bool date = dateKind == DateKind::Date;
    if (value.literal) {  // read, rounded to the type and checked against its range here
        const DateValue held = DateFromText(value.text, dateKind, DateOrderOf(session.dateFormat));
        if (!held.ok()) {
            error = held.error;
            return QString();
        }
        const QString stored = tsql::Literal(held.stored);
        if (kind == BackendKind::SQLite)
            return QStringLiteral("(%1 COLLATE TVDATE)").arg(stored);
        return QStringLiteral("CAST(%1 AS %2)").arg(stored, date ? QStringLiteral("date") : QStringLiteral("timestamp(3)"));
    }
    // tv_todate's kind: 0 datetime, 1 date, 2 smalldatetime
    const int sqliteKind = date ? 1 : dateKind == DateKind::SmallDatetime ? 2 : 0;
    if (kind == BackendKind::SQLite)
        return QStringLiteral("(tv_todate(%1, %2, %3) COLLATE TVDATE)").arg(value.sql, QString::number(sqliteKind), tsql::Literal(session.dateFormat));
    if (date)
        return QStringLiteral("dbo.tv_todate(%1, %2)").arg(value.sql, tsql::Literal(session.dateFormat));
    return QStringLiteral("dbo.tv_datetime(dbo.tv_todatetime(%1, %2), %3)")
        .arg(value.sql, tsql::Literal(session.dateFormat), QString::number(static_cast<int>(dateKind)));
}

bool TsqlSessionStatement(const QString& sql, TsqlSession& session, QString& error)
{
    if (!sql.trimmed().startsWith(QLatin1String("SET"), Qt::CaseInsensitive))
        return false;
    static const QRegularExpression re(QStringLiteral("^\\s*SET\\s+(DATEFORMAT|DATEFIRST|NOCOUNT)\\s+(\\S+?)\\s*;?\\s*$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return false;
    const QString option = m.captured(1).toUpper();
    const QString value = m.captured(2);
    if (option == u"NOCOUNT") {
        if (value.compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0 && value.compare(QLatin1String("OFF"), Qt::CaseInsensitive) != 0)
            error = QStringLiteral("Incorrect syntax near '%1'.").arg(value);
        return true;
    }
    if (option == u"DATEFORMAT") {
        const QString order = CanonicalDateFormat(value);
        if (order.isEmpty())
            error = QStringLiteral("SET DATEFORMAT date order '%1' is invalid.").arg(value);
        else
            session.dateFormat = order;
        return true;
    }
    bool ok = false;
    const int first = value.toInt(&ok);
    if (!ok || first < 1 || first > 7)
        error = QStringLiteral("SET DATEFIRST %1 is out of range.").arg(value);
    else
        session.dateFirst = first;
    return true;
}

QString TsqlPgFunctionsPresent()
{
    return QStringLiteral("SELECT 1 WHERE to_regprocedure('dbo.tv_functions_2()') IS NOT NULL AND to_regprocedure('dbo.tv_fit(text,integer,integer,text)') IS NOT NULL "
                          "AND to_regprocedure('dbo.tv_identity()') IS NOT NULL "
                          "AND to_regprocedure('dbo.tv_replace(text,text,text)') IS NOT NULL "
                          "AND to_regprocedure('dbo.tv_dateadd(text,numeric,timestamp)') IS NOT NULL");
}

QStringList TsqlPgFunctionStatements()
{
    // Each function computes what its SQLite twin (SqliteFunctions.cpp) computes.
    static const char* const kStatements[] = {
        kPgDatetimeFunction,
        // places counted in characters: each character upper-cased by itself (dbo.tv_case), so
        // that no letter becomes several ('ΐ', 'ß')
        R"(CREATE OR REPLACE FUNCTION dbo.tv_charindex(f text, s text, st bigint) RETURNS integer LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE first integer := greatest(COALESCE(st, 1), 1)::integer;
BEGIN
  IF f IS NULL OR s IS NULL THEN RETURN NULL; END IF;
  IF f = '' THEN RETURN 0; END IF;
  RETURN COALESCE(NULLIF(strpos(upper(substr(s, first) COLLATE dbo.tv_case), upper(f COLLATE dbo.tv_case)), 0) + first - 1, 0);
END $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_left(s text, n bigint) RETURNS varchar LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN IF n < 0 THEN RAISE EXCEPTION 'Invalid length parameter passed to the left function.'; END IF;
RETURN left(s, least(n, 2147483647)::integer); END $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_right(s text, n bigint) RETURNS varchar LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN IF n < 0 THEN RAISE EXCEPTION 'Invalid length parameter passed to the right function.'; END IF;
RETURN right(s, least(n, 2147483647)::integer); END $$)",
        // every `f` in `s` as CHARINDEX finds it, in one pass of a regular expression: `f` taken
        // literally, case ignored character by character (σ, ς and Σ as one letter), accents not
        R"(CREATE OR REPLACE FUNCTION dbo.tv_replace(s text, f text, r text) RETURNS varchar LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE re text;
BEGIN
  IF f = '' THEN RETURN s; END IF;
  re := regexp_replace(regexp_replace(f COLLATE dbo.tv_case, '([^[:alnum:]])', '\\\1', 'g'), '[σςΣ]', '[σςΣ]', 'g');
  RETURN regexp_replace(s COLLATE dbo.tv_case, re, replace(r COLLATE dbo.tv_case, '\', '\\'), 'gi');
END $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_substring(s text, st bigint, n bigint) RETURNS varchar LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN IF n < 0 THEN RAISE EXCEPTION 'Invalid length parameter passed to the substring function.'; END IF;
IF st + n <= 1 OR st > length(s) THEN RETURN ''; END IF;
RETURN substr(s, greatest(st, 1)::integer, (least(st + n, length(s) + 1) - greatest(st, 1))::integer); END $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_replicate(s text, n bigint) RETURNS varchar LANGUAGE sql IMMUTABLE STRICT AS $$
SELECT CASE WHEN n < 0 THEN NULL ELSE repeat(s, n::integer) END $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_str(x double precision, len bigint, decimals bigint) RETURNS varchar LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE d integer; whole text; r text;
BEGIN
  IF len <= 0 OR len > 8000 OR decimals < 0 THEN RETURN NULL; END IF;
  d := least(decimals, 16);
  whole := round(x::numeric, 0)::text;
  IF length(whole) > len THEN RETURN repeat('*', len::integer); END IF;
  IF d > 0 AND length(whole) + 1 + d > len THEN d := greatest(len - length(whole) - 1, 0); END IF;
  r := round(x::numeric, d)::text;
  IF length(r) > len THEN RETURN repeat('*', len::integer); END IF;
  RETURN lpad(r, len::integer);
END $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_isnumeric(x text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
SELECT CASE WHEN x ~ '^\s*[-+]?\s*[$€£¥]?\s*[-+]?\s*((\d[\d,]*(\.\d*)?|\.\d+)([eE][-+]?\d+)?)?\s*$' AND x ~ '[-+$€£¥0-9]' THEN 1 ELSE 0 END $$)",
        // the number an int, its fraction cut off; the result held as a datetime (to its tick)
        R"(CREATE OR REPLACE FUNCTION dbo.tv_dateadd(p text, x numeric, d timestamp) RETURNS timestamp(3) LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE r timestamp; n bigint;
BEGIN
  IF trunc(x) < -2147483648 OR trunc(x) > 2147483647 THEN
    RAISE EXCEPTION 'Arithmetic overflow error converting expression to data type int.' USING ERRCODE = '22003';
  END IF;
  n := trunc(x);
  IF abs(n) > (CASE p WHEN 'year' THEN 10000 WHEN 'quarter' THEN 40000 WHEN 'month' THEN 120000 WHEN 'week' THEN 530000 WHEN 'day' THEN 3700000
      WHEN 'dayofyear' THEN 3700000 WHEN 'weekday' THEN 3700000 ELSE 9223372036854775807 END) THEN
    RAISE EXCEPTION 'Adding a value to a ''datetime'' column caused an overflow.';
  END IF;
  BEGIN
    r := CASE p WHEN 'year' THEN d + make_interval(years => n::integer) WHEN 'quarter' THEN d + make_interval(months => (n * 3)::integer)
      WHEN 'month' THEN d + make_interval(months => n::integer) WHEN 'week' THEN d + make_interval(days => (n * 7)::integer)
      WHEN 'hour' THEN d + n * interval '1 hour' WHEN 'minute' THEN d + n * interval '1 minute'
      WHEN 'second' THEN d + n * interval '1 second' WHEN 'millisecond' THEN d + n * interval '1 millisecond'
      ELSE d + make_interval(days => n::integer) END;
  EXCEPTION WHEN numeric_value_out_of_range OR datetime_field_overflow OR interval_field_overflow THEN
    RAISE EXCEPTION 'Adding a value to a ''datetime'' column caused an overflow.';
  END;
  -- 9999-12-31 23:59:59.999 rounds past the last day
  IF r < TIMESTAMP '1753-01-01' OR r >= TIMESTAMP '9999-12-31 23:59:59.999' THEN
    RAISE EXCEPTION 'Adding a value to a ''datetime'' column caused an overflow.';
  END IF;
  RETURN dbo.tv_datetime(r, 0);
END $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_datediff(p text, a timestamp, b timestamp) RETURNS integer LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE days bigint := b::date - a::date; r numeric;
BEGIN
  r := CASE p WHEN 'year' THEN extract(year FROM b) - extract(year FROM a)
    WHEN 'quarter' THEN (extract(year FROM b) - extract(year FROM a)) * 4 + extract(quarter FROM b) - extract(quarter FROM a)
    WHEN 'month' THEN (extract(year FROM b) - extract(year FROM a)) * 12 + extract(month FROM b) - extract(month FROM a)
    WHEN 'week' THEN floor((b::date - DATE '1900-01-07') / 7.0) - floor((a::date - DATE '1900-01-07') / 7.0)
    WHEN 'hour' THEN days * 24 + extract(hour FROM b) - extract(hour FROM a)
    WHEN 'minute' THEN days * 1440 + floor(extract(epoch FROM b::time) / 60) - floor(extract(epoch FROM a::time) / 60)
    WHEN 'second' THEN days * 86400 + floor(extract(epoch FROM b::time)) - floor(extract(epoch FROM a::time))
    WHEN 'millisecond' THEN days * 86400000 + round(extract(epoch FROM b::time) * 1000) - round(extract(epoch FROM a::time) * 1000)
    ELSE days END;
  IF r < -2147483648 OR r > 2147483647 THEN
    RAISE EXCEPTION 'The datediff function resulted in an overflow. The number of dateparts separating two date/time instances is too large. Try to use datediff with a less precise datepart.';
  END IF;
  RETURN r;
END $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_datepart(p text, d timestamp, f integer) RETURNS integer LANGUAGE sql IMMUTABLE STRICT AS $$
SELECT (CASE p WHEN 'year' THEN extract(year FROM d) WHEN 'quarter' THEN extract(quarter FROM d) WHEN 'month' THEN extract(month FROM d)
  WHEN 'dayofyear' THEN extract(doy FROM d) WHEN 'day' THEN extract(day FROM d)
  WHEN 'weekday' THEN (extract(isodow FROM d)::integer - f + 7) % 7 + 1
  WHEN 'week' THEN (extract(doy FROM d)::integer - 1 + (extract(isodow FROM date_trunc('year', d))::integer - f + 7) % 7) / 7 + 1
  WHEN 'hour' THEN extract(hour FROM d) WHEN 'minute' THEN extract(minute FROM d) WHEN 'second' THEN floor(extract(second FROM d))
  WHEN 'millisecond' THEN round(extract(milliseconds FROM d))::integer % 1000 END)::integer $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_datename(p text, d timestamp, f integer) RETURNS varchar LANGUAGE sql IMMUTABLE STRICT AS $$
SELECT CASE p WHEN 'month' THEN to_char(d, 'FMMonth') WHEN 'weekday' THEN to_char(d, 'FMDay') ELSE dbo.tv_datepart(p, d, f)::text END $$)",
        // CONVERT and CAST to a text type (TextConversionForm): the text cut to len or refused as
        // `toolong` says, padded to len when fixed
        // DATALENGTH of a text: characters past the Basic Multilingual Plane are two UTF-16 units
        R"(CREATE OR REPLACE FUNCTION dbo.tv_datalength(x text, unit integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
SELECT (char_length(x) + char_length(regexp_replace(x COLLATE "C", '[^\U00010000-\U0010FFFF]', '', 'g'))) * unit $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_fit(r text, len integer, fixed integer, toolong text) RETURNS varchar LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF r IS NULL THEN RETURN NULL; END IF;
  IF length(r) > len THEN
    IF toolong = '' THEN r := left(r, len); ELSIF toolong = '*' THEN r := '*'; ELSE RAISE EXCEPTION '%', toolong USING ERRCODE = '22003'; END IF;
  END IF;
  RETURN CASE WHEN fixed <> 0 THEN rpad(r, len) ELSE r END;
END $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_convert(d timestamp, style integer, len integer, fixed integer, decimals integer, toolong text)
RETURNS varchar LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF style NOT IN (-1, 0, 23, 100, 103, 104, 108, 112, 120) THEN
    RAISE EXCEPTION 'CONVERT of a date to text is bridged for the styles 0, 23, 100, 103, 104, 108, 112 and 120.';
  END IF;
  RETURN dbo.tv_fit(CASE style WHEN 23 THEN to_char(d, 'YYYY-MM-DD') WHEN 103 THEN to_char(d, 'DD/MM/YYYY') WHEN 104 THEN to_char(d, 'DD.MM.YYYY') WHEN 108 THEN to_char(d, 'HH24:MI:SS')
    WHEN 112 THEN to_char(d, 'YYYYMMDD') WHEN 120 THEN to_char(d, 'YYYY-MM-DD HH24:MI:SS')
    ELSE to_char(d, 'Mon ') || lpad(to_char(d, 'FMDD'), 2) || to_char(d, ' YYYY ') || lpad(to_char(d, 'FMHH12'), 2) || to_char(d, ':MIAM') END, len, fixed, toolong);
END $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_convert(x numeric, style integer, len integer, fixed integer, decimals integer, toolong text)
RETURNS varchar LANGUAGE sql IMMUTABLE AS $$ SELECT dbo.tv_fit(CASE WHEN decimals >= 0 THEN round(x, decimals)::text ELSE x::text END, len, fixed, toolong) $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_convert(x integer, style integer, len integer, fixed integer, decimals integer, toolong text)
RETURNS varchar LANGUAGE sql IMMUTABLE AS $$ SELECT dbo.tv_fit(x::text, len, fixed, toolong) $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_convert(x bigint, style integer, len integer, fixed integer, decimals integer, toolong text)
RETURNS varchar LANGUAGE sql IMMUTABLE AS $$ SELECT dbo.tv_fit(x::text, len, fixed, toolong) $$)",
        // float and real in style 0: six significant digits, as C's %g writes them, the exponent
        // of three digits
        R"(CREATE OR REPLACE FUNCTION dbo.tv_convert(x double precision, style integer, len integer, fixed integer, decimals integer, toolong text)
RETURNS varchar LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE e integer; v numeric; t text;
BEGIN
  IF x IS NULL THEN RETURN NULL; END IF;
  IF x = 0 THEN RETURN dbo.tv_fit('0', len, fixed, toolong); END IF;
  e := floor(log(abs(x::numeric)));
  v := round(x::numeric, 5 - e);
  IF abs(v) >= 10::numeric ^ (e + 1) THEN e := e + 1; v := round(x::numeric, 5 - e); END IF;
  IF e < -4 OR e >= 6 THEN
    v := round(v / 10::numeric ^ e, 5);
  END IF;
  t := v::text;
  IF position('.' IN t) > 0 THEN t := rtrim(rtrim(t, '0'), '.'); END IF;
  IF e < -4 OR e >= 6 THEN t := t || 'e' || CASE WHEN e < 0 THEN '-' ELSE '+' END || lpad(abs(e)::text, 3, '0'); END IF;
  RETURN dbo.tv_fit(t, len, fixed, toolong);
END $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_convert(x text, style integer, len integer, fixed integer, decimals integer, toolong text)
RETURNS varchar LANGUAGE sql IMMUTABLE AS $$ SELECT dbo.tv_fit(x, len, fixed, toolong) $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_textdatetime(t text, fmt text) RETURNS timestamp(3) LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE m text[]; parts text[]; y integer; mo integer; d integer; rest text; ms bigint := 0; tm text[]; h integer; c text;
BEGIN
  t := btrim(t);
  IF t = '' THEN RETURN TIMESTAMP '1900-01-01'; END IF;
  m := regexp_match(t, '^(\d{4})(\d{2})(\d{2})(?:\s+(.*))?$');
  IF m IS NULL THEN m := regexp_match(t, '^(\d{4})-(\d{2})-(\d{2})T(.*)$'); END IF;
  IF m IS NOT NULL THEN
    y := m[1]::integer; mo := m[2]::integer; d := m[3]::integer; rest := m[4];
  ELSE
    m := regexp_match(t, '^(\d{1,4})([/.-])(\d{1,2})\2(\d{1,4})(?:\s+(.*))?$');
    IF m IS NULL THEN RAISE EXCEPTION 'Conversion failed when converting date and/or time from character string.'; END IF;
    parts := ARRAY[m[1], m[3], m[4]]; rest := m[5];
    IF length(parts[1]) = 4 THEN
      IF length(parts[3]) > 2 THEN RAISE EXCEPTION 'Conversion failed when converting date and/or time from character string.'; END IF;
      y := parts[1]::integer;
      IF strpos(fmt, 'd') < strpos(fmt, 'm') THEN d := parts[2]::integer; mo := parts[3]::integer;
      ELSE mo := parts[2]::integer; d := parts[3]::integer; END IF;
    ELSE
      FOR k IN 1..3 LOOP
        c := substr(fmt, k, 1);
        IF c <> 'y' AND length(parts[k]) > 2 THEN RAISE EXCEPTION 'Conversion failed when converting date and/or time from character string.'; END IF;
        IF c = 'y' THEN y := parts[k]::integer + CASE WHEN length(parts[k]) > 2 THEN 0 WHEN parts[k]::integer <= 49 THEN 2000 ELSE 1900 END;
        ELSIF c = 'm' THEN mo := parts[k]::integer; ELSE d := parts[k]::integer; END IF;
      END LOOP;
    END IF;
  END IF;
  IF rest IS NOT NULL AND btrim(rest) <> '' THEN
    tm := regexp_match(rest, '^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.:](\d{1,3})\d*)?)?\s*(AM|PM)?\s*$', 'i');
    IF tm IS NULL THEN RAISE EXCEPTION 'Conversion failed when converting date and/or time from character string.'; END IF;
    h := tm[1]::integer;
    IF tm[5] IS NOT NULL THEN
      IF h < 1 OR h > 12 THEN RAISE EXCEPTION 'Conversion failed when converting date and/or time from character string.'; END IF;
      h := h % 12 + CASE WHEN upper(tm[5]) = 'PM' THEN 12 ELSE 0 END;
    END IF;
    IF h > 23 OR tm[2]::integer > 59 OR COALESCE(tm[3], '0')::integer > 59 THEN
      RAISE EXCEPTION 'Conversion failed when converting date and/or time from character string.';
    END IF;
    ms := ((h * 60 + tm[2]::integer) * 60 + COALESCE(tm[3], '0')::integer) * 1000 + rpad(COALESCE(tm[4], ''), 3, '0')::integer;
  END IF;
  IF y < 1 OR y > 9999 OR mo < 1 OR mo > 12 OR d < 1 OR d > extract(day FROM make_date(y, mo, 1) + interval '1 month' - interval '1 day') THEN
    RAISE EXCEPTION 'The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.';
  END IF;
  RETURN make_date(y, mo, d) + ms * interval '1 millisecond';
END $$)",
        // a text is read by its characters, whatever collation the expression that gave it has
        R"(CREATE OR REPLACE FUNCTION dbo.tv_todatetime(t text, fmt text) RETURNS timestamp(3) LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT dbo.tv_textdatetime(t COLLATE "C", fmt) $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_todatetime(t timestamp, fmt text) RETURNS timestamp(3) LANGUAGE sql IMMUTABLE AS $$ SELECT t $$)",
        // days from 1900-01-01, within datetime's range (1753-01-01 is day -53690)
        R"(CREATE OR REPLACE FUNCTION dbo.tv_todatetime(n numeric, fmt text) RETURNS timestamp(3) LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF n < -53690 OR n >= 2958464 THEN RAISE EXCEPTION 'Arithmetic overflow error converting expression to data type datetime.' USING ERRCODE = '22003'; END IF;
  RETURN TIMESTAMP '1900-01-01' + n * interval '1 day';
END $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_todate(t text, fmt text) RETURNS date LANGUAGE sql IMMUTABLE AS $$ SELECT dbo.tv_todatetime(t, fmt)::date $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_todate(t timestamp, fmt text) RETURNS date LANGUAGE sql IMMUTABLE AS $$ SELECT t::date $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_todate(t date, fmt text) RETURNS date LANGUAGE sql IMMUTABLE AS $$ SELECT t $$)",
        // @@IDENTITY and SCOPE_IDENTITY(): NULL before the session's first insert of an identity
        R"(CREATE OR REPLACE FUNCTION dbo.tv_identity() RETURNS bigint LANGUAGE plpgsql VOLATILE AS $$
BEGIN RETURN lastval(); EXCEPTION WHEN object_not_in_prerequisite_state THEN RETURN NULL; END $$)",
        R"(CREATE OR REPLACE FUNCTION dbo.tv_functions_2() RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT 1 $$)",
    };
    QStringList out;
    for (const char* s : kStatements)
        out << QString::fromUtf8(s);
    return out;
}

} // namespace tv::ado
