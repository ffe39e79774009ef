// A stored-procedure command whose text carries its arguments ("name (args)"), as a provider
// sends a call with its arguments written out, on both back-ends.
#include "tests/support/AdoTestDb.h"

namespace {

class AdoProcedureText : public tv::test::AdoBackendTest {};

TEST_P(AdoProcedureText, ArgumentsInTheCommandText)
{
    Exec("CREATE TABLE ECHO (A varchar(10) NULL, B int NULL)");
    tv::ado::RegisterProcedure("TV_EchoArgs", [](_Connection& c, const std::vector<_variant_t>& in) {
        return c.Run("INSERT INTO ECHO VALUES (?, ?)", in, 30);
    });
    _ConnectionPtr connection = Connection();
    _CommandPtr command(std::make_shared<_Command>());
    command->PutRefActiveConnection(connection);
    command->PutCommandType(adCmdStoredProc);
    command->PutCommandText(_bstr_t("TV_EchoArgs ('x''y', 7)"));
    command->Execute(nullptr, nullptr, adCmdStoredProc);
    const _RecordsetPtr rows = OpenQuery(connection, "SELECT A, B FROM ECHO", adOpenStatic, adLockReadOnly);
    EXPECT_EQ(QStringLiteral("x'y"), ValueText(rows->GetFields()->ItemAt(0)->GetValue()));
    EXPECT_EQ(QStringLiteral("7"), ValueText(rows->GetFields()->ItemAt(1)->GetValue()));
    // a bare name that is not registered is still "not found"
    command->PutCommandText(_bstr_t("TV_NoSuchProcedure"));
    EXPECT_THROW(command->Execute(nullptr, nullptr, adCmdStoredProc), _com_error);
}

TV_INSTANTIATE_BACKENDS(AdoProcedureText);

} // namespace
