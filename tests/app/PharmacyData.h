// The pharmacy's data on its first start: the start-up file "Tarvo.ini" in the current folder
// and the databases it names, built from the library's schema with the pharmacy's rows.
//
//  1. Nothing is touched when "Tarvo.ini" is there: a second start uses what the first made.
//  2. Back-end: SQLite files under "Data" beside the start-up file by default; the PostgreSQL
//     server named by TV_PG_HOST / TV_PG_PORT / TV_PG_USER / TV_PG_PASSWORD when TV_PG_HOST is
//     set. There the databases belong to the built-in account TARVO, made (or given its
//     password again) with the password of TV_TARVO_PASSWORD; "Tarvo.ini" and the companies'
//     connection strings carry no password, the session adds it when it opens them.
//  3. Two users: ΜΑΡΙΑ of the group ADMIN (which keeps every right and edits the others'), with
//     the password of TV_PHARMACY_PASSWORD, and ΝΙΚΟΣ of the group ΒΟΗ (the assistants), with
//     the password of TV_PHARMACY_ASSISTANT_PASSWORD; both are stored as hashes. There is no
//     password built in, so a first start without both fails.
//  4. Backups: the work folder of the company backups is "Αντίγραφα" beside the start-up file;
//     the server writes its backup files to "Bkp" there, the backup folder of the application's
//     folder, which for the pharmacy is the folder of its start-up file (PharmacyApp.cpp). Both
//     are made on the first start and named in the parameters by their Windows form.
#pragma once

#include <QtCore/QString>

namespace pharmacy {

constexpr const char* kUserName = "ΜΑΡΙΑ";
constexpr const char* kPasswordVariable = "TV_PHARMACY_PASSWORD";
constexpr const char* kAssistantName = "ΝΙΚΟΣ";
constexpr const char* kAssistantPasswordVariable = "TV_PHARMACY_ASSISTANT_PASSWORD";
constexpr const char* kAssistantGroup = "ΒΟΗ";

// The backup folders under the current folder (invariant 4).
QString BackupFolder();
QString ServerBackupFolder();

// Makes "Tarvo.ini" and the databases in the current folder unless the file is there. FALSE
// with the reason in *error when a setting is missing or a database cannot be built (a file
// half made is removed, so the next start tries again).
bool PrepareFirstStart(QString* error);

} // namespace pharmacy
