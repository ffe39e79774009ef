// Calls of the layer's stored procedures written as statement text: "EXEC name args",
// "EXECUTE name args", "name args" and "name (args)", with or without the owner "dbo." or
// brackets. Arguments are literals ('text', N'text', numbers, NULL) or '?' markers, which take
// the bound values in order; "@name =" before an argument is accepted and ignored (arguments
// count by position).
#pragma once

#include "platform/ado/Ado.h"

namespace tv::ado {

// When `tsql` calls a registered procedure: `procedure` and `arguments` are set and the answer is
// true. Text that is not such a call (another statement, an unknown name) answers false. A call
// of a registered procedure with malformed arguments raises _com_error (0x80040E14).
bool MatchProcedureCall(const QString& tsql, const std::vector<_variant_t>& params, const StoredProcedure*& procedure,
                        std::vector<_variant_t>& arguments);

// The procedure that statement text calls when it is not a call of a registered one: the name
// after EXEC / EXECUTE, or a first word that begins no statement ("TV_Proc 'a'"); empty for
// other text. SQL Server answers such a call "Could not find stored procedure '<name>'.".
QString UnregisteredProcedure(const QString& tsql);

// The names of the registered procedures, as registered, sorted without regard to case.
QStringList RegisteredProcedureNames();

// True for the SQL Server session settings that need no work on the back-ends: "SET
// IMPLICIT_TRANSACTIONS OFF" (their only mode) and "SET NOCOUNT ON|OFF".
bool IsNeutralSessionSetting(const QString& tsql);

} // namespace tv::ado
