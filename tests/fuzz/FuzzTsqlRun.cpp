// The ADO layer as an application drives it: the text (UTF-8) runs as a command on a small
// SQLite database (a table T of a few typed rows), through a Connection's Execute or a
// Recordset's Open (the mode's first bit), with a text bound to its markers (the second bit).
// Whatever the text, the layer answers or refuses it with an error, and the connection then
// still answers a plain query. The database lives on the temporary drive for one input.
#include "tests/fuzz/FuzzTargets.h"

#include "platform/ado/Ado.h"
#include "platform/ado/Backend.h"
#include "platform/ado/ServerStatements.h"
#include "tests/support/AdoTestDb.h"

#include <QtCore/QDir>

namespace tv::fuzz {

namespace {

const char* const kTable[] = {
    "CREATE TABLE T (ID int PRIMARY KEY, N nvarchar(20), P decimal(10,2), Q int, D datetime, F float)",
    "INSERT INTO T VALUES (1, N'Αθήνα', 3.00, 2, '2026-12-17 10:20:00', 0.1)",
    "INSERT INTO T VALUES (2, N'athens ', 2.50, 3, NULL, NULL)",
    "INSERT INTO T VALUES (3, NULL, NULL, NULL, '2026-01-31', 1e300)",
};

void Run(_ConnectionPtr c, const QString& sql, std::uint8_t mode)
{
    _CommandPtr cmd;
    cmd.CreateInstance();
    cmd->PutRefActiveConnection(c);
    cmd->PutCommandText(_bstr_t(sql));
    if (mode & 2)
        for (int k = 0; k < static_cast<int>(sql.count(u'?')) && k < 64; ++k)
            cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t("p"), adVarWChar, adParamInput, 20, _variant_t(_bstr_t("2,5"))));
    if (!(mode & 1)) {
        cmd->Execute(nullptr, nullptr, adCmdText);
        return;
    }
    _RecordsetPtr rs;
    rs.CreateInstance();
    rs->PutCursorLocation(adUseClient);
    rs->Open(cmd, adOpenStatic, adLockReadOnly);
    for (int rows = 0; !rs->GetEOF() && rows < 1000; ++rows) {
        FieldsPtr fields = rs->GetFields();
        for (long i = 0; i < fields->GetCount(); ++i)
            fields->ItemAt(i)->GetValue();
        rs->MoveNext();
    }
}

} // namespace

void FuzzTsqlRun(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // whole-database statements write backup files wherever they name: the restore target's
    if (tv::ado::ParseServerStatement(sql).kind != tv::ado::ServerStatement::None)
        return;
    const QString folder = DriveRoot() + QStringLiteral("/tsqlrun");
    QDir().mkpath(folder);
    const QString connection = tv::test::AdoConnectionString(tv::ado::BackendKind::SQLite, QStringLiteral("fuzz"), folder);
    tv::ado::CreateDatabase(tv::ado::ConnectionString(connection));
    {
        _ConnectionPtr c;
        c.CreateInstance();
        c->Open(_bstr_t(connection), _bstr_t(), _bstr_t(), 0);
        for (const char* statement : kTable)
            c->Execute(_bstr_t(statement), nullptr, adExecuteNoRecords);
        try {
            Run(c, sql, mode);
        } catch (const _com_error&) {
            // refused: the answer the layer owes a statement it cannot run
        }
        QString answer;
        try {
            answer = static_cast<_bstr_t>(c->Execute(_bstr_t("SELECT 1"), nullptr, adCmdText)->GetFields()->ItemAt(0L)->GetValue()).qt();
        } catch (const _com_error& e) {
            answer = e.Description().qt();
        }
        FuzzCheck(answer == u"1", "tsql_run", QStringLiteral("the connection no longer answers after the statement: ") + answer);
    }
    QDir(folder).removeRecursively();
}

} // namespace tv::fuzz
