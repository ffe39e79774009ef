// Menu rights: the one rule by which the main frame, the form frames and the record dialogs read
// the rows of USER_DENY and take the denied commands away.
//
// A row denies one command (ObjCode) to one user group (UsrGrpCode) in one kind of window
// (EntityCode), for most kinds only in the window opened by one menu command (MENUID).
//
// Invariants:
//  1. Every value that reaches the query (group, entity code, menu id) is a bound parameter.
//  2. Rights rest on the user's group: the groups "ADMIN" and "SUPER" (any case) are exempt;
//     a user name never decides anything here, except that the built-in account "ADMIN" (the
//     login takes that exact name only with the service password, never from USERS) is a member
//     of the group "ADMIN" whatever USERS holds.
//  3. Rights fail closed: when the rows cannot be read (no connection, no group, a query or a
//     row that fails), the reader denies every command of the window that needs a right, so
//     only the commands of CommandNeedsNoRight stay usable. Tab rights are the one exception:
//     when a card's tab rows cannot be read (ReadTabs not ok), ApplyTabRights (CardSave.h)
//     withholds no tab and leaves the card's edit command alone, as the cards have always
//     done; the card's commands keep their own, fail-closed, rights.
//  4. A denied command id goes to the window's list of disabled commands; the main frame also
//     removes it from its menu when the company parameter "AEMF_EP_M_P" is exactly "0".
//  5. USER_DENY lives where the windows work: in the company database for the main frame, the
//     record dialogs, the form frames and the tab cards (entity codes other than 32 and 33), in
//     the root database for the windows of the entity codes 32 and 33 (the company selection
//     and the administration dialogs, which work on the root database). RightsConnection is
//     the one place of that rule; the readers and the rights editor both go through it.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"

#include <vector>

class CCmRootConnection;
class CMenu;

// What a record dialog may do, read for one user: everything, all but some commands, or nothing.
struct MenuRightsResult {
    enum Kind {
        Exempt,  // the group has every right
        Denied,  // the commands in `commands` are denied (possibly none)
        DenyAll  // the rights could not be established: everything is denied
    };
    Kind kind = DenyAll;
    std::vector<UINT> commands;
    CString error; // why everything is denied (empty otherwise)
};

namespace tv::frame {

// The entity codes whose rows carry no menu id.
constexpr int kEntityWithoutMenuA = 30;
constexpr int kEntityWithoutMenuB = 32;
// The default entity code of record dialogs and form frames.
constexpr int kEntityDefault = 31;
// The entity codes whose rows live in the root database (invariant 5).
constexpr int kEntityRootA = 32;
constexpr int kEntityRootB = 33;
// The entity code of tab pages; command 60673 (open or edit) is the card's own command.
constexpr int kEntityTabs = 34;
constexpr UINT kTabEditCommand = 60673;

// The outcome of one read: the denied ids, or `ok` false when the rows could not be read.
struct DeniedCommands {
    bool ok = false;
    std::vector<UINT> ids;
};

class CMenuRights {
public:
    // TRUE for the exempt groups "ADMIN" and "SUPER", compared without regard to case and
    // trailing blanks (the column is blank-padded).
    static BOOL IsExemptGroup(const CString& group);
    // The group the built-in account "ADMIN" (exact case, as the login compares it) belongs to.
    static CString BuiltInGroup();
    static BOOL IsBuiltInAccount(const CString& userName);
    // TRUE for the commands that every user keeps: exit, help, about and the window commands.
    static BOOL CommandNeedsNoRight(UINT commandID);

    // TRUE for the entity codes whose rows live in the root database (32 and 33).
    static BOOL IsRootEntity(int entity);
    // The connection that holds the rows of `entity` for a window that works on
    // `windowConnection` (invariant 5): for the root entities `root`, opened here when it is not
    // open yet; for every other entity the window's connection, or the session's main (company)
    // connection when the window has none. Null when the root database cannot be opened (its
    // error box has then said why) or there is no connection at all.
    static _ConnectionPtr RightsConnection(int entity, const _ConnectionPtr& windowConnection, CCmRootConnection& root);

    // The rows of the main frame: entity `program` or 0, the group's rows. `ok` false when the
    // query cannot be opened or a row cannot be read, or the group is empty.
    static DeniedCommands ReadMainFrame(const _ConnectionPtr& connection, int program, const CString& group);
    // The rows of a form frame or record dialog: entity `entity`, and for entities other than
    // 30 and 32 the menu id `menuID`. `ok` false as above.
    static DeniedCommands ReadWindow(const _ConnectionPtr& connection, int entity, UINT menuID, const CString& group);
    // The rights of one window for the user `userName`: the group is read from the user's USERS
    // row on `users` (the root database), then the window's rows on `rights` as ReadWindow reads
    // them. A closed connection, a user without a row or without a group and any query error
    // deny all.
    static MenuRightsResult Read(const _ConnectionPtr& users, const _ConnectionPtr& rights, const CString& userName,
                                 int entity, UINT menuID);
    // The rights of a record dialog or form frame that works on `windowConnection`, for the
    // session's user: the group from the root database, the rows from RightsConnection. When
    // the root database cannot be opened everything is denied and `error` stays empty (the
    // connection's own box has said why).
    static MenuRightsResult ReadForWindow(int entity, UINT menuID, const _ConnectionPtr& windowConnection);
    // The tab rows of a card or property view (entity 34, the card's template id); no exemption.
    // `ok` false as above; its caller then withholds nothing (invariant 3's exception).
    static DeniedCommands ReadTabs(const _ConnectionPtr& connection, UINT templateID, const CString& group);

    // Creates USER_DENY on the connection when the database lacks it. FALSE when the catalogue
    // cannot be read or the table cannot be created.
    static BOOL EnsureTable(const _ConnectionPtr& connection);

    // Every command id of `menu` and its pop-ups that needs a right (the fail-closed set).
    static std::vector<UINT> CommandsNeedingRights(CMenu* menu);
    // The record and function-key commands that a window denied everything loses.
    static std::vector<UINT> RecordCommands();
    // Removes every item with `commandID` from `menu` and its pop-ups; the number removed.
    static int RemoveCommand(CMenu* menu, UINT commandID);

    // The main frame's reader: applies the rows of the active program for the session's group
    // to the session's list of disabled commands and, when "AEMF_EP_M_P" is "0", to `menu`
    // (which may be null: a frame that keeps its menu elsewhere). Exempt groups change nothing.
    // On a failure after the table exists, every command of `menu` that needs a right is
    // disabled (and `reset` still empties the list first). FALSE when it failed closed.
    static BOOL InitialUserRight(CMenu* menu, BOOL reset);
};

} // namespace tv::frame
