// The T-SQL bridge: the text (UTF-8) is rewritten for both back-ends, split as a batch and
// taken apart by the helpers that read statements; each statement of the batch is rewritten
// again on its own. The mode's second bit gives every column a type, so that the typer reads
// and writes the expressions.
#include "tests/fuzz/FuzzTargets.h"

#include "platform/ado/TsqlBridge.h"

namespace tv::fuzz {

namespace {

tv::ado::BridgeContext Context(std::uint8_t mode)
{
    tv::ado::BridgeContext context;
    context.tranCount = 2;
    context.spid = 51;
    context.database = QStringLiteral("TVROOT");
    context.serverName = QStringLiteral("PHARMACY");
    context.databases = {QStringLiteral("TVROOT"), QStringLiteral("ETAIREIA01")};
    context.procedures = {QStringLiteral("TV_GetSubsys"), QStringLiteral("TV_UserLogin")};
    if (mode & 1)
        context.columnKind = [](const QString& column) { return static_cast<int>(column.size() % 3) - 1; };
    if (mode & 2) {  // the typer at work: every column has a type, by its name
        context.columnType = [](const QString&, const QString& column) {
            static const tv::ado::SqlType kTypes[] = {
                tv::ado::DeclaredSqlType(QStringLiteral("int"), 0, 0),          tv::ado::DeclaredSqlType(QStringLiteral("decimal"), 10, 2),
                tv::ado::DeclaredSqlType(QStringLiteral("money"), 0, 0),        tv::ado::DeclaredSqlType(QStringLiteral("float"), 0, 0),
                tv::ado::DeclaredSqlType(QStringLiteral("nvarchar"), 20, 0),    tv::ado::DeclaredSqlType(QStringLiteral("datetime"), 0, 0),
                tv::ado::DeclaredSqlType(QStringLiteral("char"), 5, 0),         tv::ado::DeclaredSqlType(QStringLiteral("tinyint"), 0, 0),
                tv::ado::DeclaredSqlType(QStringLiteral("smalldatetime"), 0, 0), tv::ado::SqlType(),
            };
            return kTypes[static_cast<size_t>(column.size()) % (sizeof kTypes / sizeof kTypes[0])];
        };
        context.tableColumns = [](const QString&) { return QStringList{QStringLiteral("ID"), QStringLiteral("N"), QStringLiteral("P")}; };
        context.markerTypes = {tv::ado::DeclaredSqlType(QStringLiteral("nvarchar"), 4, 0), tv::ado::DeclaredSqlType(QStringLiteral("int"), 0, 0),
                               tv::ado::DecimalType(38, 4)};
    }
    if (mode & 4)
        context.session.dateFormat = QStringLiteral("dmy");
    return context;
}

} // namespace

void FuzzTsql(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const tv::ado::BridgeContext context = Context(mode);
    for (const tv::ado::BackendKind kind : {tv::ado::BackendKind::SQLite, tv::ado::BackendKind::PostgreSQL})
        tv::ado::RewriteTsql(sql, kind, context);
    tv::ado::MentionsCatalog(sql, "sysobjects");
    tv::ado::StatementIdentifiers(sql);
    tv::ado::ResultIdentifiers(sql);
    tv::ado::StatementVerb(sql);
    for (const tv::ado::BatchStatement& statement : tv::ado::SplitBatch(sql)) {
        for (const tv::ado::BackendKind kind : {tv::ado::BackendKind::SQLite, tv::ado::BackendKind::PostgreSQL})
            tv::ado::RewriteTsql(statement.text, kind, context);
        QString query, rest;
        bool negated = false;
        tv::ado::SplitConditional(statement.text, query, negated, rest);
    }
    QString table, column, expression;
    tv::ado::AssignedValues(sql, table);
    tv::ado::SplitSetDefault(sql, table, column, expression);
    bool hadDefault = false;
    tv::ado::WithColumnDefault(sql, QStringLiteral("ID"), QStringLiteral("0"), hadDefault);
}

} // namespace tv::fuzz
