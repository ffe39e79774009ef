// The server statements of SQL Server that work on whole databases, run by the layer on both
// back-ends: BACKUP DATABASE, RESTORE DATABASE, RESTORE FILELISTONLY and DROP DATABASE (also
// under "IF EXISTS (SELECT ... FROM [master.dbo.]sysdatabases WHERE name = '...')").
//
// Forms read (names plain, [bracketed] or "quoted"; paths as 'literals', Windows or native,
// through the path layer):
//   BACKUP DATABASE db TO DISK = 'path' [WITH INIT | NOINIT | SKIP | FORMAT | STATS ..., ...]
//   RESTORE DATABASE db FROM DISK = 'path' [WITH REPLACE | RECOVERY | MOVE 'logical' TO 'path', ...]
//   RESTORE FILELISTONLY FROM DISK = 'path'
//   DROP DATABASE db
//
// Invariants:
//  1. A backup file is one self-contained file written atomically (a temporary file renamed over
//     the target), so a failed backup leaves the previous file as it was. It is always written
//     whole (INIT); a backup file holds one backup.
//     SQLite: a copy of the database made with SQLite's online backup interface (consistent while
//     others write), in rollback-journal mode. PostgreSQL: pg_dump's custom format, run with an
//     argument list and the password in the child's environment only.
//  2. A restore never leaves half a database: SQLite writes a new database under a temporary
//     name and renames it, and restores over an existing one inside SQLite's own transaction;
//     PostgreSQL checks the file (pg_restore --list) before it drops anything, restores in one
//     transaction, and drops a new database whose restore failed.
//  3. FILELISTONLY lists two logical files named after the backup file: "<name>_Data" (type D)
//     and "<name>_Log" (type L). MOVE clauses must name those and must not send two files to one
//     path; the locations themselves are the server's (the data folder / the PostgreSQL server).
//  4. Every failure raises _com_error 0x80040E14 with SQL Server's text, ending with "<verb>
//     DATABASE is terminating abnormally." where SQL Server's does; no text carries a password.
#pragma once

#include "platform/ado/Backend.h"

#include <utility>
#include <vector>

namespace tv::ado {

struct ServerStatement {
    enum Kind { None, Backup, Restore, FileList, Drop };
    Kind kind = None;
    QString database;  // BACKUP, RESTORE, DROP
    QString disk;      // the path as written
    bool replace = false;
    std::vector<std::pair<QString, QString>> moves;  // logical name, target path
};

// Reads `tsql` as one of the statements above. kind None for any other text; a statement that
// begins as one of them but does not parse raises 0x80040E14 ("Incorrect syntax ...").
ServerStatement ParseServerStatement(const QString& tsql);

// Runs `statement` on the server of `login` (its back-end, server and user; the catalog is
// replaced by the statement's database). `current` is the caller's own database, which cannot be
// dropped or restored over. FILELISTONLY answers rows; the others none. Raises _com_error.
ExecResult RunServerStatement(const ServerStatement& statement, const ConnectionString& login, const QString& current, long timeoutSeconds);

// Whether the database named by `cs` exists on its back-end. Raises _com_error when the server
// cannot be asked.
bool DatabaseExists(const ConnectionString& cs);

} // namespace tv::ado
