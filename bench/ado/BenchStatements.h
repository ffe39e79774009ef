// Statements a bench runs to make its tables: run without a time-out (a fill of ten million rows
// takes longer than a command's default 30 seconds on a loaded machine), and any failure ends
// the bench with the database's message, so that it never measures a table that was not filled.
#pragma once

#include "tvframelib/data/ADODatabase.h"

#include <cstdio>
#include <cstdlib>

namespace tv::bench {

// A query of the numbers 1 to `rows` in a column X, on either back-end.
inline QString NumbersQuery(long rows, bool postgres)
{
    return (postgres ? QStringLiteral("SELECT X FROM generate_series(1, %1) AS X")
                     : QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < %1) SELECT X FROM N"))
        .arg(rows);
}

// Opens `connection` for statements without a time-out; ends the program when it cannot.
inline void OpenForFill(CADODatabase& db, const QString& connection)
{
    db.SetShowErrorMsg(0);
    if (!db.Open(CString(connection))) {
        std::fprintf(stderr, "cannot open the bench database: %s\n", db.GetErrorDescription().qt().toUtf8().constData());
        std::exit(1);
    }
    db.GetActiveConnection()->PutCommandTimeout(0);
}

// Runs `sql`; ends the program with the database's message when it fails.
inline void RunOrFail(CADODatabase& db, const QString& sql)
{
    if (db.Execute(CString(sql)))
        return;
    std::fprintf(stderr, "the bench's statement failed: %s\n  %s\n", db.GetErrorDescription().qt().toUtf8().constData(),
                 sql.left(200).toUtf8().constData());
    std::exit(1);
}

// The number in the first field of `sql`'s first row; ends the program when the query fails.
inline long long CountOrFail(CADODatabase& db, const QString& sql)
{
    _RecordsetPtr rs = db.Execute(CString(sql), 0);
    if (!rs || rs->GetEOF()) {
        std::fprintf(stderr, "the bench's query failed: %s\n  %s\n", db.GetErrorDescription().qt().toUtf8().constData(), sql.toUtf8().constData());
        std::exit(1);
    }
    return static_cast<long long>(rs->GetFields()->ItemAt(0)->GetValue());
}

} // namespace tv::bench
