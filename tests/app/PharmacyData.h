// The pharmacy's data on its first start: the start-up file "Tarvo.ini" in the current folder
// and the databases it names, built from the library's schema with the pharmacy's rows.
//
//  1. Nothing is touched when "Tarvo.ini" is there: a second start uses what the first made.
//  2. Back-end: SQLite files under "Data" beside the start-up file by default; the PostgreSQL
//     server named by TV_PG_HOST / TV_PG_PORT / TV_PG_USER / TV_PG_PASSWORD when TV_PG_HOST is
//     set. There the databases belong to the built-in account TARVO, made (or given its
//     password again) with the password of TV_TARVO_PASSWORD; "Tarvo.ini" and the companies'
//     connection strings carry no password, the session adds it when it opens them.
//  3. The user the pharmacy logs in with, ΜΑΡΙΑ, gets the password of TV_PHARMACY_PASSWORD
//     (stored as its hash); there is no password built in, so a first start without it fails.
#pragma once

#include <QtCore/QString>

namespace pharmacy {

constexpr const char* kUserName = "ΜΑΡΙΑ";
constexpr const char* kPasswordVariable = "TV_PHARMACY_PASSWORD";

// Makes "Tarvo.ini" and the databases in the current folder unless the file is there. FALSE
// with the reason in *error when a setting is missing or a database cannot be built (a file
// half made is removed, so the next start tries again).
bool PrepareFirstStart(QString* error);

} // namespace pharmacy
