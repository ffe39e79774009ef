// The framework's own database schema: the tables of the root (system) database and of a company
// database, written once in T-SQL and run through the ADO layer, whose bridge turns them into
// each back-end's DDL; and the framework's stored procedures, registered as C++ procedures of the
// layer (one implementation serving both back-ends).
//
// Invariants:
//  1. Every table and column spelling is the one the framework's code uses; identifiers compare
//     without regard to case, so the other spellings in use find the same objects.
//  2. The root database carries STO_ETA too (its backup paths and the conversion date).
//  3. USER_DENY (menu rights) is in the company database, where the main frame, the record
//     dialogs, the form frames, the tab cards and the rights editor opened from them read and
//     write it; the root database carries one too, for the windows of the entity codes 32 and
//     33 that work on it (CMenuRights::RightsConnection).
//  4. zMessages_App and TV_CUSTOM_ZMESSAGES_APP carry, besides Prompt, MSG_LABEL, ToolTip,
//     PrnLabel and Status, the nullable columns MSGGROUP, LABEL and DEFINE that the catalogue
//     editor writes.
#pragma once

#include "platform/ado/Ado.h"

#include <QtCore/QStringList>

namespace tv::data {

// The CREATE TABLE statements (T-SQL) of each database, in creation order.
const QStringList& RootSchemaScript();
const QStringList& CompanySchemaScript();

// Runs a script on an open connection, statement by statement. Raises _com_error at the first
// statement that fails (the tables created before it stay).
void RunSchemaScript(const _ConnectionPtr& connection, const QStringList& script);

// Registers TV_GetSubsys, TV_UserLogin, TV_Del_Etereia, TV_TblToStringList, sp_helpdb (also
// spelled sp_HelpDB) and sp_who in the layer's procedure registry. Idempotent; the session calls
// it at start-up and the test fixtures before they open a connection.
void RegisterFrameworkProcedures();

} // namespace tv::data
