// CMenuRights: what the rights table USER_DENY denies a user's group in one window.
//
// The rights rest on the group recorded for the user in USERS, never on a name the program was
// given: the group is read from the user's row, a user without a row is denied everything, and
// only the administrators' groups (group codes "ADMIN" and "SUPER") are exempt. Every failure
// (no connection, a query error) denies everything as well, so a broken rights table never opens
// a window wider than it was meant to be. All values reach SQL as bound parameters.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"

#include <vector>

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

class CMenuRights {
public:
    // Reads the rows of `entity` for the user's group and, unless the entity is 30 or 32, for
    // `menuId`. `connection` is the database that holds USERS and USER_DENY (the root database).
    static MenuRightsResult Read(_ConnectionPtr connection, const CString& userName, int entity, UINT menuId);
    // TRUE for the administrators' groups (compared without regard to case and trailing blanks).
    static BOOL IsExemptGroup(CString group);
};
