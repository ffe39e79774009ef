// Queries of the parameter subsystem with bound values: every value that comes from a caller, a
// user or a stored row goes to the database as a parameter of an ADO command.
#pragma once

#include "tvframelib/data/GenData.h"

#include "platform/ado/Ado.h"

#include <vector>

namespace tv::params {

// Opens `sql` (T-SQL, "?" for each value, converted for the connection's back-end) on `data`
// with `values` bound in order: a text as varchar, an integer as int. FALSE without a
// connection or when the query does not open (the data object reports the error).
BOOL OpenBound(CGenData& data, _ConnectionPtr connection, CString sql, const std::vector<_variant_t>& values);
// Runs a statement the same way; FALSE when it fails. `affected` (when given) receives the
// number of rows the statement changed.
BOOL ExecBound(_ConnectionPtr connection, CString sql, const std::vector<_variant_t>& values, long* affected = nullptr);

} // namespace tv::params
