// The T-SQL bridge: the text (UTF-8) is rewritten for both back-ends, split as a batch and
// taken apart by the helpers that read statements; each statement of the batch is rewritten
// again on its own.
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
