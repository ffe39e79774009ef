// Writing the client cursor's rows back to their base table, and converting assigned values to
// the types of their fields. Internal to the ADO stand-in (RecordsetEdit.cpp, RecordsetXml.cpp).
#pragma once

#include "platform/ado/Ado.h"

namespace tv::ado {

struct RowWriter {
    // Writes store row `row` of `rs` by its pending status: INSERT (reading back every column of
    // the base table, so identities and defaults arrive), UPDATE of the changed columns, or
    // DELETE, each keyed by the primary key (all read values when the table has none). Raises
    // _com_error: DB_E_CONCURRENCYVIOLATION when no row matched, E_FAIL when the fields have no
    // single base table or a keyless row matches more than once, the back-end's error otherwise.
    // Changes nothing of the row's edit state.
    static void Write(_Recordset& rs, long row);
    // Fills the store's key columns from the base table's primary key when not yet known. For
    // fields of several tables (a join) the base table is the first whose whole primary key is
    // among the fields. Leaves them empty when no table qualifies or the query fails.
    static void LoadKeys(_Recordset& rs);
    // The base table of the recordset's fields: their only one, or for a join the table of the
    // key columns; empty when there is none, or a join whose keys are not known.
    static QString BaseTable(const RowStore& store);
    // The column names of `table`'s primary key in key order; empty when it has none. Raises
    // the back-end's error.
    static QStringList PrimaryKeyNames(_Connection& conn, const QString& table);
};

// `value` converted to the variant type that holds `column`'s values (text padded to a fixed
// length, dates as VT_DATE). NULL and EMPTY pass unchanged. Raises DB_E_ERRORSOCCURRED when the
// value cannot be converted or a text is longer than the column allows.
_variant_t ValueForColumn(const _variant_t& value, const ColumnInfo& column);

} // namespace tv::ado
