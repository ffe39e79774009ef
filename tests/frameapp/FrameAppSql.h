// The frame application's two data helpers: statements with bound values, and field texts.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"

#include <vector>

namespace frameapp {

// Runs `sql` with its '?' markers bound to `values`; the rows (client cursor). `affected`, when
// given, receives the number of rows changed. Raises _com_error on failure.
_RecordsetPtr Run(const _ConnectionPtr& connection, const char* sql, const std::vector<CString>& values,
                  long* affected = nullptr);
// The field's text ("" for NULL).
CString Text(const _RecordsetPtr& rows, const char* field);
// A new SQLite company database in `folder` with the application's tables and a few sample
// customers (Π001 with two phones, Π002), opened. Raises _com_error on failure.
_ConnectionPtr OpenSampleDatabase(const QString& folder);

} // namespace frameapp
