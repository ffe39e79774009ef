// The embedded database's keeping of ColumnRules.h: SQLite stores any text in any column, so
// each text column of a given length and each date column gets two triggers, after an insert
// and after an update of it, that pass the value written through tv_text or tv_datetime. Every
// road a value takes into a row (literals, bound values, SET expressions, INSERT ... SELECT)
// ends in the row holding what SQL Server would hold, or in SQL Server's refusal of the whole
// statement.
//
//   tv_text(value, size, fixed)  the value cut to `size` when only blanks lie beyond it, padded
//                                to `size` when `fixed` (char, nchar); a longer text fails with
//                                "String or binary data would be truncated."
//   tv_datetime(value, kind)     the stored text of the value as a date of `kind` (0 datetime,
//                                1 smalldatetime, 2 date): a text read by SQL Server's rules, a
//                                number as days from 1900-01-01; else SQL Server's error. Date
//                                columns have text affinity, so a number arrives as its text:
//                                a plain number that is none of the unseparated date forms
//                                (yyyymmdd, yymmdd, yyyy) is read as days.
// NULL stays NULL in both.
#pragma once

#include "platform/ado/ColumnRules.h"

struct sqlite3;

namespace tv::ado {

// Registers tv_text and tv_datetime on `db`; numeric dates are read in the order `*order`
// holds when a statement runs (the pointer must outlive the connection).
void RegisterColumnRuleFunctions(sqlite3* db, const DateOrder* order);

// Adds the triggers to every column of `schema` ("main" or "temp") that needs them and lacks
// them. Raises _com_error as a statement does; nothing is added then.
void KeepColumnRules(sqlite3* db, const char* schema);

// Before `sql` when it is ALTER TABLE t DROP COLUMN c: drops the column's triggers (SQLite
// refuses to drop a column a trigger names) and answers true; false, nothing done, for another
// statement. KeepColumnRules gives them back when the column stays after all.
bool ForgetColumnRules(sqlite3* db, const QString& sql);

} // namespace tv::ado
