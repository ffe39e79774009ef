// SQLite: UPPER and LOWER as SQL Server folds texts, and the order of the indexes that the text
// collation TVCI orders (see SqliteTextFunctions.cpp).
#pragma once

#include <sqlite3.h>

namespace tv::ado {

// Registers upper() and lower() on the connection, in place of SQLite's ASCII-only ones.
void RegisterTextFunctions(sqlite3* db);
// Records in a new database that its indexes follow the collation's present order.
void MarkCollationOrder(sqlite3* db);
// Rebuilds the indexes of a database written under an earlier order of TVCI (once; a database
// that cannot be written now is left for a later opening).
void ReindexUnderCollationOrder(sqlite3* db);

} // namespace tv::ado
