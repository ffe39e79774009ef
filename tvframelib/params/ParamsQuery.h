// Queries of the parameter subsystem with bound values: every value that comes from a caller, a
// user or a stored row goes to the database as a parameter of an ADO command.
#pragma once

#include "tvframelib/data/GenData.h"

#include "platform/ado/Ado.h"

#include <vector>

namespace tv::params {

// Opens `sql` (T-SQL, "?" for each value, converted for the connection's back-end) on `data`
// with `values` bound in order, each as its own type (a text as varchar, a number as a number
// of its width and kind, a date as a date; NULL or empty as NULL). FALSE without a connection,
// for a value of a type no column holds (an object), or when the query does not open (the
// data object reports the error).
BOOL OpenBound(CGenData& data, _ConnectionPtr connection, CString sql, const std::vector<_variant_t>& values);
// Runs a statement the same way; FALSE when it fails. `affected` (when given) receives the
// number of rows the statement changed.
BOOL ExecBound(_ConnectionPtr connection, CString sql, const std::vector<_variant_t>& values, long* affected = nullptr);

// The first column of a COUNT query's row; -1 when the query does not open.
long CountBound(_ConnectionPtr connection, const CString& sql, const std::vector<_variant_t>& values);
// A new code of a dictionary card: free when the COUNT query finds no row; a used code shows
// message 13 of GENERAL ("Ο Κωδικός Υπάρχει !"). FALSE for a used code or a failed query.
BOOL CodeIsFree(_ConnectionPtr connection, const CString& countSql, const std::vector<_variant_t>& values);
// The code typed into a dictionary card: an empty one shows message 99 of GENERAL ("Πρέπει να
// εισάγετε ΚΩΔΙΚΟ") and answers FALSE.
BOOL CodeIsGiven(const CString& code);

} // namespace tv::params
