// What a database holds, as lines of text, so that two databases (an original and its restored
// or copied form) compare with one EXPECT_EQ and a failure shows the lines that differ:
//
//   table <name> <type>                      each table and view, by name
//   column <table> <column> <position> <type> <length> <nullable> <default>
//   key <table> <column> <parent table> <parent column>   each column of a foreign key
//   row <table>: <value>|<value>|...         every row of every table, sorted ("<null>" for NULL)
//
// It reads the catalogue views the layer answers in SQL Server's terms, so one helper serves
// SQLite and PostgreSQL. Two databases of one back-end with the same tables, declarations, keys
// and rows give the same lines, whatever their names.
#pragma once

#include "platform/ado/Ado.h"

#include <QtCore/QStringList>

namespace tv::test {

// The lines of the database that `connection` works in. Raises _com_error when a query fails.
QStringList DatabaseSnapshot(_ConnectionPtr connection);

} // namespace tv::test
