// CMenuRights: the denied commands of a window, read fail-closed from USERS and USER_DENY.
#include "tvframelib/frame/MenuRights.h"

#include "tvframelib/frame/FrameIds.h"

#include <algorithm>

namespace {

MenuRightsResult DenyEverything(const CString& reason)
{
    MenuRightsResult result;
    result.kind = MenuRightsResult::DenyAll;
    result.error = reason;
    return result;
}

_RecordsetPtr RunQuery(const _ConnectionPtr& connection, const char* sql, const std::vector<CString>& values)
{
    _CommandPtr command;
    command.CreateInstance();
    command->PutRefActiveConnection(connection);
    command->PutCommandText(_bstr_t(sql));
    command->PutCommandType(adCmdText);
    for (const CString& value : values) {
        command->GetParameters()->Append(command->CreateParameter(_bstr_t(""), adVarChar, adParamInput,
                                                                  std::max(1, value.GetLength()), _variant_t(value)));
    }
    const CursorLocationEnum before = connection->GetCursorLocation();
    connection->PutCursorLocation(adUseClient);
    _RecordsetPtr rows;
    try {
        rows = command->Execute(nullptr, nullptr, adCmdText);
    } catch (...) {
        connection->PutCursorLocation(before);
        throw;
    }
    connection->PutCursorLocation(before);
    return rows;
}

CString FieldText(const _RecordsetPtr& rows, const char* name)
{
    const _variant_t value = rows->GetFields()->GetItem(_variant_t(name))->GetValue();
    if (value.IsNullOrEmpty())
        return CString();
    CString text(_bstr_t(value).qt());
    return text.Trim();
}

} // namespace

BOOL CMenuRights::IsExemptGroup(CString group)
{
    group.Trim();
    return group.CompareNoCase(CString("ADMIN")) == 0 || group.CompareNoCase(CString("SUPER")) == 0;
}

MenuRightsResult CMenuRights::Read(_ConnectionPtr connection, const CString& userName, int entity, UINT menuId)
{
    if (!connection || connection->GetState() == adStateClosed)
        return DenyEverything(CString("rights database not open"));
    try {
        _RecordsetPtr user = RunQuery(connection, "SELECT UsrGrpCode FROM USERS WHERE UserName = ?", {userName});
        if (user->GetEOF())
            return DenyEverything(CString("user \"") + userName + CString("\" is not in USERS"));
        const CString group = FieldText(user, "UsrGrpCode");
        user->Close();
        MenuRightsResult result;
        if (IsExemptGroup(group)) {
            result.kind = MenuRightsResult::Exempt;
            return result;
        }
        CString entityText;
        entityText.Format("%d", entity);
        CString menuText;
        menuText.Format("%u", menuId);
        const bool anyMenu = entity == TV_ENTITY_NO_MENU || entity == TV_ENTITY_NO_MENU2;
        _RecordsetPtr rows =
            anyMenu ? RunQuery(connection, "SELECT ObjCode FROM USER_DENY WHERE EntityCode = ? AND UsrGrpCode = ?",
                               {entityText, group})
                    : RunQuery(connection,
                               "SELECT ObjCode FROM USER_DENY WHERE EntityCode = ? AND UsrGrpCode = ? AND MENUID = ?",
                               {entityText, group, menuText});
        result.kind = MenuRightsResult::Denied;
        for (; !rows->GetEOF(); rows->MoveNext()) {
            bool ok = false;
            const uint command = FieldText(rows, "ObjCode").qt().toUInt(&ok);
            if (ok && command != 0)
                result.commands.push_back(command);
        }
        rows->Close();
        return result;
    } catch (const _com_error& error) {
        return DenyEverything(CString(error.Description().qt()));
    }
}
