/*
 * Runs SQL text whose values travel as ADO parameters. OpenBound and ExecBound convert the text
 * for the back-end, build a command on the result, let PrepareCommand add the values and then run
 * it. CountBound rests on OpenBound and CodeIsFree on CountBound, so a failure below comes up as
 * -1 and then as FALSE.
 */
#include "tvframelib/params/ParamsQuery.h"

#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/data/TVSession.h"

#include "platform/ado/FieldTypes.h"
#include "platform/mfc/MsgBox.h"

#include <algorithm>

namespace tv::params {

namespace {

// The command of `sql` with `values` bound, each as its own type; FALSE when a value cannot be
// added (a type no column holds).
BOOL PrepareCommand(CADOCommand& command, _ConnectionPtr connection, const std::vector<_variant_t>& values)
{
    command.SetConnection(connection);
    int index = 0;
    for (const _variant_t& value : values) {
        CString name;
        // The names run P1, P2 and so on, but each "?" takes its value by position, so the order
        // of `values` is what counts.
        name.Format("P%d", ++index);
        BOOL added = FALSE;
        if (value.IsNullOrEmpty()) {
            // A NULL has no type of its own, so it goes as a varchar of size 1.
            added = command.AddParameter(name, adVarChar, adParamInput, 1, value);
        } else if (value.vt == VT_BSTR) {
            const CString text(value.BstrText());
            // ADO refuses a variable-length parameter of size 0, hence at least 1 for an empty
            // text.
            added = command.AddParameter(name, adVarChar, adParamInput, std::max(1, text.GetLength()), text);
        } else if (const DataTypeEnum type = tv::ado::ParameterTypeOf(value.vt); type == adVarBinary) {
            added = command.AddParameter(name, type, adParamInput, std::max<long>(1, static_cast<long>(value.Bytes().size())), value);
        } else if (type != adEmpty) {
            // Types of fixed width need no size. For adEmpty no branch runs, and `added` stays
            // FALSE.
            added = command.AddParameter(name, type, adParamInput, 0, value);
        }
        if (!added)
            return FALSE;
    }
    return TRUE;
}

} // namespace

BOOL OpenBound(CGenData& data, _ConnectionPtr connection, CString sql, const std::vector<_variant_t>& values)
{
    if (!connection)
        return FALSE;
    data.SetConnectionPtr(connection);
    // Must precede the command, which is built from the converted text; `sql` is a copy, so the
    // caller's text stays as it was.
    data.ConvertSqlCmd(sql);
    CADOCommand command(sql, adCmdText);
    if (!PrepareCommand(command, connection, values))
        return FALSE;
    return data.ADOOpenCommandRecordset(&command);
}

BOOL ExecBound(_ConnectionPtr connection, CString sql, const std::vector<_variant_t>& values, long* affected)
{
    if (!connection)
        return FALSE;
    CGenData::ConvertSqlCmd(connection, sql);
    CADOCommand command(sql, adCmdText);
    if (!PrepareCommand(command, connection, values) || !command.Execute(adCmdText))
        return FALSE;
    if (affected)
        *affected = command.GetRecordsAffected();
    return TRUE;
}

long CountBound(_ConnectionPtr connection, const CString& sql, const std::vector<_variant_t>& values)
{
    CGenData rows;
    if (!OpenBound(rows, connection, sql, values))
        return -1;
    // The column is taken by position, so its alias in the query is free.
    const long count = rows.IsRecSetEmpty() || rows.ADOIsEOF() ? 0 : rows.GetLongField(rows.GetFieldName(0));
    rows.ADOCloseRecordset();
    return count;
}

BOOL CodeIsFree(_ConnectionPtr connection, const CString& countSql, const std::vector<_variant_t>& values)
{
    const long used = CountBound(connection, countSql, values);
    if (used > 0)
        AfxMessageBox(CTVSession::m_GenMsgs.GetMessageStr(13, CString("Ο Κωδικός Υπάρχει !")).strPrompt, MB_OK);
    // A failed query gives -1: no message appears, yet the code is not taken as free.
    return used == 0;
}

BOOL CodeIsGiven(const CString& code)
{
    if (!code.IsEmpty())
        return TRUE;
    AfxMessageBox(CTVSession::m_GenMsgs.GetMessageStr(99, CString("Πρέπει να εισάγετε ΚΩΔΙΚΟ")).strPrompt, MB_OK);
    return FALSE;
}

} // namespace tv::params
