// The PostgreSQL server's keeping of ColumnRules.h. A text column is bpchar (equality, keys,
// DISTINCT, GROUP BY and UNION ignore trailing blanks, as SQL Server's do) with a check of its
// length that counts the characters before the trailing blanks; the trigger below cuts blanks
// beyond the length. (A table made before keeps its varchar(n) columns, which the server keeps
// to their length itself.) Dates need more:
//  1. Each table with date columns gets a trigger before insert and update that passes each
//     date column through dbo.tv_datetime(value, kind): rounded to 1/300 s (datetime) or to the
//     minute (smalldatetime), to the day (date), and refused outside the type's range with SQL
//     Server's text. So every road into a row (literal, bound value, SET expression,
//     INSERT ... SELECT) ends in what SQL Server holds.
//  2. Texts and numbers written straight into a date column (a literal or a bound value set to
//     it in INSERT ... VALUES or SET) are converted by SQL Server's rules before the server sees
//     them ('' and numbers, which the server would refuse, and every numeric date in the
//     session's DATEFORMAT order); a text that is no date is refused with SQL Server's text.
#pragma once

#include "platform/ado/ColumnRules.h"
#include "platform/ado/TsqlBridge.h"
#include "platform/ado/Variant.h"

#include <functional>
#include <vector>

namespace tv::ado {

// Creates dbo.tv_datetime in a database (run by every connection that declares a table, so a
// database made before it has it too).
extern const char* const kPgDatetimeFunction;

// The statements that give the table of `columns` (all of one table, as declared) its trigger
// of column rules (dates as in 1 above; a text column's blanks beyond its length cut, as SQL
// Server cuts them); empty when it has neither a date nor a sized text column.
QStringList PgDateTriggerStatements(const std::vector<DeclaredColumn>& columns);

// The table `table` (as declared; a #table too) as the server names it.
QString PgTableName(const QString& table);

// The tables of the dictionary (spelled as declared) that have date columns and lack their
// trigger: those of a database made before the trigger was given.
extern const char* const kPgTablesLackingDateTrigger;

// The declared column `column` of `table`; null when unknown.
using DeclaredLookup = std::function<const DeclaredColumn*(const QString& table, const QString& column)>;

// `sql` (as the bridge wrote it for PostgreSQL) with its date literals converted, and `params`
// with the bound values that go into date columns converted (texts and numbers to the stored
// text; dates are left to the trigger). Raises SQL Server's error for a value that is no date.
QString PgDateValues(const QString& sql, std::vector<_variant_t>& params, const DeclaredLookup& declared, DateOrder order);

// SQL Server's text for the server's refusal of a date (SQLSTATE 22007, 22008, or a refusal of
// dbo.tv_datetime); false for any other error.
bool PgDateError(const QString& state, const QString& serverText, QString& text);

// PostgreSQL: the name of the check that keeps a text column (`column` as the statement names
// it for the server) within its length; a violation of a check of this name is SQL Server's
// "String or binary data would be truncated."
QString PgTextLengthCheck(const QString& column);
// Whether `constraint` (as the server names it) is such a check.
bool IsPgTextLengthCheck(const QString& constraint);

} // namespace tv::ado
