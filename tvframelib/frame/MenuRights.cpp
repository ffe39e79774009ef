// The readers of USER_DENY (see MenuRights.h).
#include "tvframelib/frame/MenuRights.h"

#include "platform/ado/Adox.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "tvframelib/controls/XToolBar.h"
#include "tvframelib/data/RootConnection.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameIds.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tv::frame {

namespace {

// All four columns are nullable text and there is no key, so the same denial can be stored twice
// and a command id arrives as characters. Readers therefore parse ObjCode with DecimalId and have
// to cope with duplicates.
constexpr const char* kCreateUserDeny =
    "CREATE TABLE USER_DENY (UsrGrpCode char(5) NULL, EntityCode char(2) NULL, MENUID varchar(50) NULL, ObjCode varchar(50) NULL)";

// Exit, help (finder, help, context, default, index), about, and the window commands (cascade,
// tile, arrange, close all, the window manager) stay with every user.
constexpr std::array<UINT, 12> kFreeCommands = {ID_APP_EXIT, 57664, 57667, 57668, 57669, 57670, 57671,
                                                 57650, 57651, 57652, 32895, 61217};

// The decimal value of a stored id as the C runtime reads it: leading blanks, digits up to the
// first other character; text that is not a number gives 0.
UINT DecimalId(const _variant_t& value)
{
    // A null ObjCode becomes 0, the same result as text without leading digits: "57600 " gives
    // 57600, "12ab" gives 12 and "abc" gives 0. Read later drops the zeros.
    if (value.vt == VT_NULL || value.vt == VT_EMPTY)
        return 0;
    const QByteArray text = _bstr_t(value).qt().trimmed().toLatin1();
    return static_cast<UINT>(std::strtoul(text.constData(), nullptr, 10));
}

void AddText(const _CommandPtr& command, const char* name, long size, const CString& value)
{
    // Values are bound as text even for numeric codes, because the columns they are compared with
    // are character columns.
    command->GetParameters()->Append(command->CreateParameter(_bstr_t(name), adVarChar, adParamInput, size, _variant_t(value.qt())));
}

// Runs the query with its parameters and collects OBJCODE of every row.
DeniedCommands Collect(const _ConnectionPtr& connection, const CString& sql, const std::vector<std::pair<const char*, CString>>& values)
{
    // The result starts with ok false, so a null connection and an exception both end as "could
    // not be read". Zero rows is a different outcome: ok true with an empty list, meaning nothing
    // is denied.
    DeniedCommands result;
    if (!connection)
        return result;
    try {
        _CommandPtr command;
        command.CreateInstance();
        command->PutRefActiveConnection(connection);
        command->PutCommandText(_bstr_t(sql.qt()));
        // ADO matches these parameters to the question marks by position, not by name, so the
        // order of `values` must follow the order of the placeholders in `sql`.
        for (const auto& [name, value] : values)
            AddText(command, name, 50, value);
        _RecordsetPtr rows = command->Execute(nullptr, nullptr, adCmdText);
        for (; !rows->GetEOF(); rows->MoveNext())
            result.ids.push_back(DecimalId(rows->GetFields()->GetItem(_variant_t(QStringLiteral("OBJCODE")))->GetValue()));
        rows->Close();
        // Set after the last row has been read and the recordset closed. A failure halfway must
        // not pass off a partial list as the complete set of denials, which is also why the
        // handler clears the ids.
        result.ok = true;
    } catch (const _com_error&) {
        result.ids.clear();
    }
    return result;
}

CString Trimmed(CString text)
{
    // `text` is the function's own copy, so the caller's string keeps its blanks. A padded group
    // such as "ABC  " becomes "ABC" for both the emptiness test and the bound value.
    text.Trim();
    return text;
}

CString Number(long value)
{
    CString text;
    text.Format(CString("%d"), static_cast<int>(value));
    return text;
}

// The company parameter "AEMF_EP_M_P" read straight from STO_ETA; empty when missing.
CString RemovalParameter(const _ConnectionPtr& connection)
{
    // A missing row, a null value and a failed query all give an empty string. InitialUserRight
    // compares the result with "0", so each of these cases leaves denied items in the menu,
    // disabled but not removed.
    try {
        _CommandPtr command;
        command.CreateInstance();
        command->PutRefActiveConnection(connection);
        command->PutCommandText(_bstr_t("SELECT VAL FROM dbo.STO_ETA WHERE NAME = ?"));
        AddText(command, "NAME", 50, CString("AEMF_EP_M_P"));
        _RecordsetPtr rows = command->Execute(nullptr, nullptr, adCmdText);
        if (rows->GetEOF())
            return CString();
        const _variant_t value = rows->GetFields()->ItemAt(0)->GetValue();
        if (value.vt == VT_NULL || value.vt == VT_EMPTY)
            return CString();
        return CString(_bstr_t(value).qt());
    } catch (const _com_error&) {
        return CString();
    }
}

void CollectMenuCommands(CMenu* menu, std::vector<UINT>& ids)
{
    if (!menu)
        return;
    const int count = menu->GetMenuItemCount();
    for (int position = 0; position < count; ++position) {
        // A position that opens a pop-up has no command id of its own, so the walk descends into
        // it and adds to the same list.
        if (CMenu* popup = menu->GetSubMenu(position)) {
            CollectMenuCommands(popup, ids);
            continue;
        }
        const UINT id = menu->GetMenuItemID(position);
        // Separators report id 0, and -1 marks an entry without a command id. The search in `ids`
        // keeps a command that appears in several pop-ups from being listed twice.
        if (id != 0 && id != static_cast<UINT>(-1) && !CMenuRights::CommandNeedsNoRight(id)
            && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
}

} // namespace

BOOL CMenuRights::IsExemptGroup(const CString& group)
{
    const CString code = Trimmed(group);
    return code.CompareNoCase(CString("ADMIN")) == 0 || code.CompareNoCase(CString("SUPER")) == 0;
}

CString CMenuRights::BuiltInGroup()
{
    return CString("ADMIN");
}

BOOL CMenuRights::IsBuiltInAccount(const CString& userName)
{
    // The comparison is case-sensitive: "admin" is not the built-in account, and Read looks it up
    // in USERS like any other name.
    return userName == CString("ADMIN");
}

BOOL CMenuRights::CommandNeedsNoRight(UINT commandID)
{
    return std::find(kFreeCommands.begin(), kFreeCommands.end(), commandID) != kFreeCommands.end();
}

BOOL CMenuRights::IsRootEntity(int entity)
{
    return entity == kEntityRootA || entity == kEntityRootB;
}

_ConnectionPtr CMenuRights::RightsConnection(int entity, const _ConnectionPtr& windowConnection, CCmRootConnection& root)
{
    // For a root entity the window's own connection is ignored. A root database that fails to open
    // yields a null pointer, which Read turns into a denial of everything.
    if (IsRootEntity(entity))
        return root.OpenRootConnection() ? root.m_pConnection : _ConnectionPtr();
    return windowConnection ? windowConnection : CTVSession::m_ptrConnection;
}

DeniedCommands CMenuRights::ReadMainFrame(const _ConnectionPtr& connection, int program, const CString& group)
{
    if (Trimmed(group).IsEmpty())
        return {};
    // Rows with entity code '0' apply whichever program is active. With program 5, the rows of '5'
    // and '0' are merged, so one command can come back twice.
    return Collect(connection,
                   CString("SELECT OBJCODE FROM dbo.USER_DENY WHERE (ENTITYCODE = ? OR ENTITYCODE = '0') AND USRGRPCODE = ?"),
                   {{"ENTITYCODE", Number(program)}, {"USRGRPCODE", Trimmed(group)}});
}

DeniedCommands CMenuRights::ReadWindow(const _ConnectionPtr& connection, int entity, UINT menuID, const CString& group)
{
    if (Trimmed(group).IsEmpty())
        return {};
    // This split differs from the one in IsRootEntity: 32 belongs to both, 30 is read without a
    // menu id but from the window's database, and 33 lives in the root database yet is still
    // filtered by menu id.
    if (entity == kEntityWithoutMenuA || entity == kEntityWithoutMenuB)
        return Collect(connection, CString("SELECT OBJCODE FROM dbo.USER_DENY WHERE ENTITYCODE = ? AND USRGRPCODE = ?"),
                       {{"ENTITYCODE", Number(entity)}, {"USRGRPCODE", Trimmed(group)}});
    return Collect(connection, CString("SELECT OBJCODE FROM dbo.USER_DENY WHERE ENTITYCODE = ? AND MENUID = ? AND USRGRPCODE = ?"),
                   {{"ENTITYCODE", Number(entity)}, {"MENUID", Number(static_cast<long>(menuID))}, {"USRGRPCODE", Trimmed(group)}});
}

DeniedCommands CMenuRights::ReadTabs(const _ConnectionPtr& connection, UINT templateID, const CString& group)
{
    if (Trimmed(group).IsEmpty())
        return {};
    // For tabs the MENUID column holds the card's template id instead of a menu command.
    return Collect(connection, CString("SELECT OBJCODE FROM dbo.USER_DENY WHERE ENTITYCODE = ? AND MENUID = ? AND USRGRPCODE = ?"),
                   {{"ENTITYCODE", Number(kEntityTabs)}, {"MENUID", Number(static_cast<long>(templateID))}, {"USRGRPCODE", Trimmed(group)}});
}

BOOL CMenuRights::EnsureTable(const _ConnectionPtr& connection)
{
    if (!connection)
        return FALSE;
    try {
        ADOX::_CatalogPtr catalog;
        catalog.CreateInstance();
        catalog->PutActiveConnection(connection);
        // The lookup serves purely as an existence test. Just the "item not found" error leads on
        // to CREATE TABLE; any other error is rethrown to the outer handler, so a catalogue that
        // cannot be read is not mistaken for a missing table.
        try {
            catalog->GetTables()->GetItem(_variant_t(QStringLiteral("USER_DENY")));
            return TRUE;
        } catch (const _com_error& e) {
            if (e.Error() != AdoHr::ItemNotFound)
                throw;
        }
        connection->Execute(_bstr_t(kCreateUserDeny), nullptr, adCmdText);
        return TRUE;
    } catch (const _com_error&) {
        return FALSE;
    }
}

std::vector<UINT> CMenuRights::CommandsNeedingRights(CMenu* menu)
{
    std::vector<UINT> ids;
    CollectMenuCommands(menu, ids);
    return ids;
}

int CMenuRights::RemoveCommand(CMenu* menu, UINT commandID)
{
    if (!menu)
        return 0;
    int removed = 0;
    // Walks from the end because removing an item shifts the later ones down. If position 3 of 0
    // to 4 goes, old item 4 moves to 3, which has already been visited; counting upwards would
    // skip it.
    for (int position = menu->GetMenuItemCount() - 1; position >= 0; --position) {
        if (CMenu* popup = menu->GetSubMenu(position)) {
            removed += RemoveCommand(popup, commandID);
            continue;
        }
        if (menu->GetMenuItemID(position) == commandID && menu->RemoveMenu(static_cast<UINT>(position), MF_BYPOSITION))
            ++removed;
    }
    return removed;
}

BOOL CMenuRights::InitialUserRight(CMenu* menu, BOOL reset)
{
    // Exempt groups leave before any database access, so neither the disabled list nor the menu is
    // touched, even with `reset`.
    if (IsExemptGroup(CTVSession::m_strUserGroup))
        return TRUE;
    const _ConnectionPtr connection = CTVSession::m_ptrConnection;
    // Starts with ok false, so a failing EnsureTable and a failing read take the same path below.
    // A table that was just created has no rows and reads as ok with nothing denied.
    DeniedCommands denied;
    if (EnsureTable(connection))
        denied = ReadMainFrame(connection, CTVSession::m_nActiveProg, CTVSession::m_strUserGroup);
    if (!denied.ok) {
        for (UINT id : CommandsNeedingRights(menu))
            CTVSession::SetDisabledCommandID(id, TRUE);
        return FALSE;
    }
    if (reset)
        CTVSession::ResetDisabledCommands();
    // Evaluated once, before the loop, so the parameter is queried a single time, and not at all
    // without a menu. The match is exact: "00" or "0 " does not switch removal on.
    const BOOL remove = menu && RemovalParameter(connection) == CString("0");
    for (UINT id : denied.ids) {
        if (remove)
            RemoveCommand(menu, id);
        CTVSession::SetDisabledCommandID(id, TRUE);
    }
    return TRUE;
}

MenuRightsResult CMenuRights::ReadForWindow(int entity, UINT menuID, const _ConnectionPtr& windowConnection)
{
    CCmRootConnection root;
    // The root database is needed for every entity, since the user's group comes from USERS there.
    // For entities 32 and 33 the `rights` connection below is this same root connection.
    if (!root.OpenRootConnection())
        return {};
    const _ConnectionPtr rights = RightsConnection(entity, windowConnection, root);
    return Read(root.m_pConnection, rights, CTVSession::m_strUserName, entity, menuID);
}

MenuRightsResult CMenuRights::Read(const _ConnectionPtr& connection, const _ConnectionPtr& rights, const CString& userName,
                                   int entity, UINT menuID)
{
    // The kind defaults to DenyAll, so each early return that sets nothing but `error` denies
    // everything.
    MenuRightsResult result;
    if (!connection || connection->GetState() == adStateClosed || !rights || rights->GetState() == adStateClosed) {
        result.error = CString("rights database not open");
        return result;
    }
    // The login takes "ADMIN" only with the service password, never from USERS.
    if (IsBuiltInAccount(userName)) {
        result.kind = MenuRightsResult::Exempt;
        return result;
    }
    CString group;
    try {
        _CommandPtr command;
        command.CreateInstance();
        command->PutRefActiveConnection(connection);
        command->PutCommandText(_bstr_t("SELECT UsrGrpCode FROM USERS WHERE UserName = ?"));
        // ADO rejects a variable-length parameter of size 0, so an empty user name still gets size
        // 1 and simply finds its row or not.
        AddText(command, "UserName", std::max(1, userName.GetLength()), userName);
        _RecordsetPtr user = command->Execute(nullptr, nullptr, adCmdText);
        if (user->GetEOF()) {
            result.error = CString("user \"") + userName + CString("\" is not in USERS");
            return result;
        }
        // A null group leaves `group` empty. That is not handled here: ReadWindow refuses an empty
        // group, and the denial follows from there.
        const _variant_t value = user->GetFields()->ItemAt(0)->GetValue();
        if (value.vt != VT_NULL && value.vt != VT_EMPTY)
            group = Trimmed(CString(_bstr_t(value).qt()));
        user->Close();
    } catch (const _com_error& error) {
        result.error = CString(error.Description().qt());
        return result;
    }
    // Checked before the rows are read, so USER_DENY rows stored for an exempt group have no
    // effect.
    if (IsExemptGroup(group)) {
        result.kind = MenuRightsResult::Exempt;
        return result;
    }
    const DeniedCommands denied = ReadWindow(rights, entity, menuID, group);
    if (!denied.ok) {
        // An empty group makes ReadWindow fail without running a query, so testing the group again
        // tells that case apart from a real read error.
        result.error = group.IsEmpty() ? CString("user \"") + userName + CString("\" has no group")
                                       : CString("USER_DENY could not be read");
        return result;
    }
    result.kind = MenuRightsResult::Denied;
    // Unreadable or null codes were parsed to 0 and name no command. Ids {57600, 0} become
    // {57600}; if all are 0, the kind stays Denied with an empty list.
    for (UINT command : denied.ids)
        if (command != 0)
            result.commands.push_back(command);
    return result;
}

std::vector<UINT> CMenuRights::RecordCommands()
{
    // A fixed list, not derived from a menu as in CommandsNeedingRights, so a new record command
    // has to be added here by hand to be covered.
    return {ID_TARVO_NEW,    ID_TARVO_OPEN,      ID_TARVO_VIEW,  ID_TARVO_REFRESH, ID_TARVO_DELETE, ID_TARVO_DELETEALL,
            ID_TARVO_PRINT,  ID_TARVO_FIND,      ID_TARVO_SPECIALVIEW, ID_TARVO_ALTE, ID_TARVO_FILTER, ID_TARVO_F3,
            ID_TARVO_F4,     ID_TARVO_F5,        ID_TARVO_F6,    ID_TARVO_F7,      ID_TARVO_F8,     ID_TARVO_F9,
            ID_TARVO_F10,    ID_TARVO_F11,       ID_TARVO_F12};
}

} // namespace tv::frame
