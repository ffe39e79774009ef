// The automation face of an ADO recordset, as ADO's own Recordset object offers it to the
// automation servers that take data (the report runtime's SetDataSource).
//
//   recordset  EOF, BOF, RecordCount, MoveFirst(), MoveNext(), Close(), Fields
//   Fields     Count, Item(index from 0, or a name)
//   Field      Name, Value
//
//  1. The object shares the recordset (a reference of its own): closing the caller's copy
//     after the call leaves it closed for the object too, as with ADO.
//  2. ADO errors of the recordset come back as the object's errors (DISP_E_EXCEPTION with the
//     error's description); a field index out of range is DISP_E_BADINDEX.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/com/Dispatch.h"

namespace tv::com {

// A new object with one reference for the caller; null for a null recordset.
IDispatch* RecordsetDispatch(_RecordsetPtr recordset);

} // namespace tv::com
