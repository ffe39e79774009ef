// The triggers and functions of SqliteColumnRules.h.
#include "platform/ado/SqliteColumnRules.h"

#include "platform/ado/Backend.h"
#include "platform/ado/FieldTypes.h"

#include <QtCore/QRegularExpression>

#include <sqlite3.h>

#include <cstdlib>
#include <string>

namespace tv::ado {

namespace {

void Fail(sqlite3_context* ctx, const QString& text) { sqlite3_result_error(ctx, text.toUtf8().constData(), -1); }

void TextFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int storage = sqlite3_value_type(argv[0]);
    if (storage == SQLITE_NULL || storage == SQLITE_BLOB) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const long long bytes = sqlite3_value_bytes(argv[0]);
    const long size = static_cast<long>(sqlite3_value_int64(argv[1]));
    const bool fixed = sqlite3_value_int(argv[2]) != 0;
    long long keep = 0;
    long long units = 0;
    switch (FitUtf8(text, bytes, size, keep, units)) {
    case TextFit::Refused: Fail(ctx, kTruncatedText); return;
    case TextFit::Cut: sqlite3_result_text(ctx, text, static_cast<int>(keep), SQLITE_TRANSIENT); return;
    case TextFit::Fits: break;
    }
    if (fixed && units < size) {
        std::string padded(text, static_cast<size_t>(bytes));
        padded.append(static_cast<size_t>(size - units), ' ');
        sqlite3_result_text(ctx, padded.data(), static_cast<int>(padded.size()), SQLITE_TRANSIENT);
        return;
    }
    sqlite3_result_value(ctx, argv[0]);
}

// A text that is a plain number ([sign] digits [. digits]) and none of the unseparated date
// forms: its value in `days`.
bool PlainDays(const char* text, long long n, double& days)
{
    long long i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    const long long start = i;
    const bool sign = i < n && (text[i] == '-' || text[i] == '+');
    i += sign;
    long long digits = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        ++digits;
    const bool point = i < n && text[i] == '.';
    for (i += point; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        ++digits;
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n || digits == 0)
        return false;
    if (!sign && !point && (digits == 4 || digits == 6 || digits == 8))
        return false;
    days = std::strtod(std::string(text + start, static_cast<size_t>(n - start)).c_str(), nullptr);
    return true;
}

void DatetimeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int storage = sqlite3_value_type(argv[0]);
    if (storage == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto kind = static_cast<DateKind>(sqlite3_value_int(argv[1]));
    const auto* order = static_cast<const DateOrder*>(sqlite3_user_data(ctx));
    DateValue value;
    if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
        value = DateFromDays(sqlite3_value_double(argv[0]), kind);
    } else if (storage == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const long long bytes = sqlite3_value_bytes(argv[0]);
        if (IsHeldDate(text, bytes, kind)) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
        double days = 0;
        value = PlainDays(text, bytes, days) ? DateFromDays(days, kind)
                                             : DateFromText(QString::fromUtf8(text, static_cast<qsizetype>(bytes)), kind, *order);
    } else {
        value.error = kDateConversionFailed;
    }
    if (!value.ok()) {
        Fail(ctx, value.error);
        return;
    }
    const QByteArray stored = value.stored.toLatin1();
    sqlite3_result_text(ctx, stored.constData(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
}

QString Quoted(const QString& name) { return QChar(u'"') + QString(name).replace(u'"', QLatin1String("\"\"")) + QChar(u'"'); }

// The call that keeps a column of declared type `declared`: tv_text or tv_datetime of NEW.c;
// empty for a column that needs none.
QString RuleOf(const QString& column, const QString& declared)
{
    QString name;
    int a = 0;
    int b = 0;
    ParseDeclaredType(declared, name, a, b);
    DateKind kind;
    if (DateKindOf(name, kind))
        return QStringLiteral("tv_datetime(NEW.%1, %2)").arg(Quoted(column), QString::number(static_cast<int>(kind)));
    if (name == u"sysname")
        a = 128;
    if (!IsTextSqlType(name) || name == u"text" || name == u"ntext" || a <= 0)
        return QString();
    const bool fixed = name == u"char" || name == u"nchar";
    return QStringLiteral("tv_text(NEW.%1, %2, %3)").arg(Quoted(column), QString::number(a), QString::number(fixed ? 1 : 0));
}

// Runs `script` as one step: all of it, or nothing and the error raised.
void RunAll(sqlite3* db, const QStringList& script)
{
    sqlite3_exec(db, "SAVEPOINT tv_column_rules", nullptr, nullptr, nullptr);
    for (const QString& statement : script) {
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            continue;
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_exec(db, "ROLLBACK TO tv_column_rules", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE tv_column_rules", nullptr, nullptr, nullptr);
        CommandError(error);
    }
    sqlite3_exec(db, "RELEASE tv_column_rules", nullptr, nullptr, nullptr);
}

} // namespace

void RegisterColumnRuleFunctions(sqlite3* db, const DateOrder* order)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function(db, "tv_text", 3, flags, nullptr, &TextFunction, nullptr, nullptr);
    sqlite3_create_function(db, "tv_datetime", 2, flags, const_cast<DateOrder*>(order), &DatetimeFunction, nullptr, nullptr);
}

void KeepColumnRules(sqlite3* db, const char* schema)
{
    const QString sql = QStringLiteral(
                            "SELECT m.name, p.name, p.type FROM %1.sqlite_master AS m, pragma_table_info(m.name, '%1') AS p "
                            "WHERE m.type = 'table' AND substr(m.name, 1, 7) <> 'sqlite_' AND (lower(p.type) GLOB '*char*' OR "
                            "lower(p.type) GLOB '*date*' OR lower(p.type) = 'sysname') AND NOT EXISTS (SELECT 1 FROM %1.sqlite_master AS t "
                            "WHERE t.type = 'trigger' AND t.name = 'tv_rule_' || m.name || '_' || p.name || '_u')")
                            .arg(QLatin1String(schema));
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        CommandError(QString::fromUtf8(sqlite3_errmsg(db)));
    const bool temp = qstrcmp(schema, "temp") == 0;
    QStringList script;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QString column = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        const QString rule = RuleOf(column, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))));
        if (rule.isEmpty())
            continue;
        const QString body = QStringLiteral("ON %1 FOR EACH ROW WHEN NEW.%2 COLLATE BINARY IS NOT %3 BEGIN UPDATE %1 SET %2 = %3 WHERE rowid = NEW.rowid; END")
                                 .arg(Quoted(table), Quoted(column), rule);
        const QString prefix = QStringLiteral("tv_rule_") + table + QChar(u'_') + column;
        const QString create = temp ? QStringLiteral("CREATE TEMP TRIGGER ") : QStringLiteral("CREATE TRIGGER main.");
        const QString drop = temp ? QStringLiteral("DROP TRIGGER IF EXISTS ") : QStringLiteral("DROP TRIGGER IF EXISTS main.");
        // an old database may have one trigger of a pair
        script << drop + Quoted(prefix + QStringLiteral("_i")) << drop + Quoted(prefix + QStringLiteral("_u"));
        script << create + Quoted(prefix + QStringLiteral("_i")) + QStringLiteral(" AFTER INSERT ") + body;
        script << create + Quoted(prefix + QStringLiteral("_u")) + QStringLiteral(" AFTER UPDATE OF ") + Quoted(column) + QChar(u' ') + body;
    }
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    if (!error.isEmpty())
        CommandError(error);
    if (!script.isEmpty())
        RunAll(db, script);
}

bool ForgetColumnRules(sqlite3* db, const QString& sql)
{
    static const QString kName = QStringLiteral("(\"(?:[^\"]|\"\")+\"|\\[[^\\]]+\\]|[#\\w]+)");
    static const QRegularExpression re(QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(?:\\w+\\s*\\.\\s*)?") + kName + QStringLiteral("\\s+DROP\\s+COLUMN\\s+") + kName +
                                           QStringLiteral("\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return false;
    auto bare = [](QString name) {
        if (name.startsWith(u'"'))
            return name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        return name.startsWith(u'[') ? name.mid(1, name.size() - 2) : name;
    };
    const QByteArray table = bare(m.captured(1)).toUtf8();
    const QByteArray column = bare(m.captured(2)).toUtf8();
    QStringList script;
    for (const char* schema : {"main", "temp"}) {
        const QByteArray query = QByteArray("SELECT name FROM ") + schema +
                                 ".sqlite_master WHERE type = 'trigger' AND lower(tbl_name) = lower(?1) AND lower(name) IN "
                                 "(lower('tv_rule_' || tbl_name || '_' || ?2 || '_i'), lower('tv_rule_' || tbl_name || '_' || ?2 || '_u'))";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, query.constData(), -1, &st, nullptr) != SQLITE_OK)
            continue;
        sqlite3_bind_text(st, 1, table.constData(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, column.constData(), static_cast<int>(column.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            script << QStringLiteral("DROP TRIGGER IF EXISTS %1.%2")
                          .arg(QLatin1String(schema), Quoted(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))));
        sqlite3_finalize(st);
    }
    if (!script.isEmpty())
        RunAll(db, script);
    return true;
}

} // namespace tv::ado
