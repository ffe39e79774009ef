/*
 * Carries the frame application's statements to the database through ADO. Run binds the values to
 * a command by position and hands back the rows, from which Text then reads single fields as
 * strings. OpenSampleDatabase creates a database, opens it, has the tables made and fills them, in
 * that order, since each step needs the one before. No state is kept here between calls, and
 * errors reach the caller as _com_error.
 */
#include "tests/frameapp/FrameAppSql.h"

#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "tests/frameapp/CustomerCard.h"
#include "tvframelib/data/FrameworkSchema.h"

#include <algorithm>

namespace frameapp {

_RecordsetPtr Run(const _ConnectionPtr& connection, const char* sql, const std::vector<CString>& values, long* affected)
{
    _CommandPtr command;
    command.CreateInstance();
    command->PutRefActiveConnection(connection);
    command->PutCommandText(_bstr_t(sql));
    command->PutCommandType(adCmdText);
    // The size is the length of the text, 4 for "Π001", but at least 1, because ADO does not
    // accept a variable-length parameter of size 0.
    for (const CString& value : values)
        command->GetParameters()->Append(command->CreateParameter(_bstr_t(""), adVarWChar, adParamInput,
                                                                  std::max(1, value.GetLength()), _variant_t(value)));
    // Must precede Execute to apply to these rows. The setting stays on the connection afterwards.
    connection->PutCursorLocation(adUseClient);
    _variant_t count;
    _RecordsetPtr rows = command->Execute(&count, nullptr, adCmdText);
    if (affected)
        *affected = count.IsNullOrEmpty() ? 0 : static_cast<long>(count);
    return rows;
}

CString Text(const _RecordsetPtr& rows, const char* field)
{
    // Needs a current row, so callers test GetEOF first. NULL is sorted out before the conversion,
    // since a null variant cannot be turned into a _bstr_t.
    const _variant_t value = rows->GetFields()->GetItem(_variant_t(field))->GetValue();
    return value.IsNullOrEmpty() ? CString() : CString(_bstr_t(value).qt());
}

_ConnectionPtr OpenSampleDatabase(const QString& folder)
{
    tv::data::RegisterFrameworkProcedures();
    const QString text = QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=Gallery").arg(folder);
    tv::ado::CreateDatabase(tv::ado::ConnectionString(text));
    _ConnectionPtr connection;
    connection.CreateInstance();
    connection->Open(_bstr_t(text), _bstr_t(""), _bstr_t(""), 0);
    CreateTables(connection);
    for (const char* sql : {"INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES ('Π001', 'Φαρμακείο Παπαδόπουλου', 'Αθήνα')",
                            "INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES ('Π002', 'Αλεξίου Μαρία', 'Πάτρα')",
                            "INSERT INTO PEL_TEL (KOD, TEL) VALUES ('Π001', '210 1234567')",
                            "INSERT INTO PEL_TEL (KOD, TEL) VALUES ('Π001', '697 1234567')"})
        connection->Execute(_bstr_t(sql), nullptr, adCmdText);
    return connection;
}

} // namespace frameapp
