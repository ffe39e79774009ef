// T-SQL statement forms the back-ends do not have, rewritten into ones they do before the bridge's
// token rules run (TsqlBridge.cpp), and the statements the layer answers itself:
//   SELECT Total = COUNT(*)          → SELECT COUNT(*) AS Total
//   ... ORDER BY k OFFSET n ROWS [FETCH NEXT m ROWS ONLY]
//                                    → SQLite: ... ORDER BY k LIMIT n, m (PostgreSQL has the form)
//   UPDATE x SET x.c = e FROM t x JOIN u ON ... [WHERE w]   (x the table or its alias)
//                                    → UPDATE t AS tv_target SET c = e FROM t x JOIN u ON ...
//                                      WHERE tv_target.<row id> = x.<row id> [AND (w)]
//   DELETE x FROM t x JOIN u ON ... [WHERE w]
//                                    → DELETE FROM t WHERE <row id> IN (SELECT x.<row id> FROM
//                                      t x JOIN u ON ... [WHERE w])
//   (the row id: SQLite's rowid, PostgreSQL's ctid)
//   BEGIN TRAN[SACTION] [name], COMMIT [TRAN[SACTION]] [name], ROLLBACK [TRAN[SACTION]] [name]
//                                    → the connection's transaction (TransactionStatement)
//   SELECT list INTO t FROM ...      → CREATE TABLE t of the query's column types, then INSERT
//                                      (SplitSelectInto)
#pragma once

#include "platform/ado/ConnectionString.h"

#include <QtCore/QString>

namespace tv::ado {

// `sql` with the forms above rewritten for `kind`; the text itself when it has none of them.
// Markers keep their order.
QString RewriteStatementForms(const QString& sql, BackendKind kind);

enum class TransactionVerb { None, Begin, Commit, Rollback };
// Which transaction statement `sql` is (a transaction's name is taken and not kept); None for
// any other.
TransactionVerb TransactionStatement(const QString& sql);

// "SELECT list INTO table FROM ...": true with the table (as written) and the query without its
// INTO clause; false for any other statement.
bool SplitSelectInto(const QString& sql, QString& table, QString& query);
// The 1-based number of the first item of a query's select list that has no name (an
// expression without an alias), which SELECT ... INTO cannot make a column of; 0 when all have.
int UnnamedSelectItem(const QString& query);

} // namespace tv::ado
