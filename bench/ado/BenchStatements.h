// Statements a bench runs to make its tables: run without a time-out (a fill of ten million rows
// takes longer than a command's default 30 seconds on a loaded machine), and any failure ends
// the bench with the database's message, so that it never measures a table that was not filled.
#pragma once

#include "tvframelib/data/ADODatabase.h"

#include <cstdio>
#include <cstdlib>

namespace tv::bench {

// A query of the numbers 1 to `rows` in a column X, on either back-end. PostgreSQL: the digits
// of X from one table of ten values each, cross joined, as T-SQL writes it (the layer refuses a
// function SQL Server does not have, such as generate_series); SQLite reads its recursive WITH.
inline QString NumbersQuery(long rows, bool postgres)
{
    if (!postgres)
        return QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < %1) SELECT X FROM N").arg(rows);
    QString sum = QStringLiteral("1");
    QString from;
    long place = 1;
    for (int k = 0; place < rows; ++k, place *= 10) {
        const QString digit = QStringLiteral("D%1").arg(k);
        sum += QStringLiteral(" + %1 * %2.D").arg(QString::number(place), digit);
        from += (from.isEmpty() ? QString() : QStringLiteral(" CROSS JOIN ")) +
                QStringLiteral("(VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)) AS %1 (D)").arg(digit);
    }
    if (from.isEmpty())
        return QStringLiteral("SELECT 1 AS X WHERE 1 <= %1").arg(rows);
    return QStringLiteral("SELECT X FROM (SELECT %1 AS X FROM %2) AS N WHERE X <= %3").arg(sum, from, QString::number(rows));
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
