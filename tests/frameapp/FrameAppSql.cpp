#include "tests/frameapp/FrameAppSql.h"

#include <algorithm>

namespace frameapp {

_RecordsetPtr Run(const _ConnectionPtr& connection, const char* sql, const std::vector<CString>& values, long* affected)
{
    _CommandPtr command;
    command.CreateInstance();
    command->PutRefActiveConnection(connection);
    command->PutCommandText(_bstr_t(sql));
    command->PutCommandType(adCmdText);
    for (const CString& value : values)
        command->GetParameters()->Append(command->CreateParameter(_bstr_t(""), adVarWChar, adParamInput,
                                                                  std::max(1, value.GetLength()), _variant_t(value)));
    connection->PutCursorLocation(adUseClient);
    _variant_t count;
    _RecordsetPtr rows = command->Execute(&count, nullptr, adCmdText);
    if (affected)
        *affected = count.IsNullOrEmpty() ? 0 : static_cast<long>(count);
    return rows;
}

CString Text(const _RecordsetPtr& rows, const char* field)
{
    const _variant_t value = rows->GetFields()->GetItem(_variant_t(field))->GetValue();
    return value.IsNullOrEmpty() ? CString() : CString(_bstr_t(value).qt());
}

} // namespace frameapp
