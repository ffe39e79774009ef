// SQL Server's identity columns on both back-ends: SET IDENTITY_INSERT, the refusal of an
// explicit value while it is off, the counter moved past an explicit value, and @@IDENTITY on
// SQLite (see Identity.cpp).
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

struct sqlite3;
class QSqlDatabase;

namespace tv::ado {

// "SET IDENTITY_INSERT t ON|OFF": the table as the statement names it (without owner, brackets
// or quotes) and the setting; false when `tsql` is not that statement.
bool ReadIdentityInsert(const QString& tsql, QString& table, bool& on);
// "INSERT [INTO] t (a, b, ...) ...": the table and the columns of the list (empty when the
// statement has none); false when `tsql` is not an INSERT.
bool ReadInsertTarget(const QString& tsql, QString& table, QStringList& columns);
// Whether two table names as statements write them name one table.
bool SameTableName(const QString& a, const QString& b);

// SQLite: the identity columns of `table` (a rowid key numbered by AUTOINCREMENT, or a column
// the layer's trigger numbers).
QStringList SqliteIdentityColumns(sqlite3* db, const QString& table);
// SQLite: tv_identity() answers @@IDENTITY, tv_identity_set(value, rowid) is called by the
// numbering triggers (see Identity.cpp).
void RegisterIdentityFunctions(sqlite3* db);

// PostgreSQL: the identity columns of `table`, and its counter moved past the highest value
// the column holds, as SQL Server moves it after an explicit value (false when that failed).
QStringList PgIdentityColumns(const QSqlDatabase& db, const QString& table);
bool PgMoveIdentityPast(const QSqlDatabase& db, const QString& table, const QString& column);

} // namespace tv::ado
