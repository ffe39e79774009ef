// The cost of writing decimals on SQLite: a bulk write (INSERT ... SELECT of 1,000,000 rows unless
// told) into a decimal(12,2) column against the same write into a float column, through the
// layer (CADODatabase::Execute), as a program writes them. The source is a table of the same
// values, made before the timers start; each target is emptied and written three times and the
// best of each is kept. Prints both times, their ratio and the load average; goal: the decimal
// write at most 1.2 times the float write. The exit status is 1 when a write fails or leaves
// another count of rows or another sum than the source's.
//
//   tvbench_ado_write [rows]
#include "bench/MemoryCap.h"
#include "bench/ado/BenchStatements.h"
#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdio>

namespace {

QByteArray LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readLine().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

// Best of three writes of SRC into `table`, in ms; the table is emptied before each.
qint64 BestWrite(CADODatabase& db, const char* table)
{
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        tv::bench::RunOrFail(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        QElapsedTimer t;
        t.start();
        tv::bench::RunOrFail(db, QStringLiteral("INSERT INTO %1 (ID, V) SELECT ID, V FROM SRC").arg(QLatin1String(table)));
        const qint64 ms = t.elapsed();
        if (best < 0 || ms < best)
            best = ms;
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long rows = argc > 1 && QByteArray(argv[1]).toLong() > 0 ? QByteArray(argv[1]).toLong() : 1000000;
    tv::bench::CapMemory(2048);

    QTemporaryDir dir;
    tv::ado::ConnectionString cs(QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1").arg(dir.path()));
    cs.Set(QStringLiteral("Initial Catalog"), QStringLiteral("tvbench_ado_write"));
    tv::ado::CreateDatabase(cs);
    bool same = true;
    {
        CADODatabase db;
        tv::bench::OpenForFill(db, cs.Text());
        tv::bench::RunOrFail(db, QStringLiteral("CREATE TABLE SRC (ID int NOT NULL PRIMARY KEY, V float NOT NULL)"));
        tv::bench::RunOrFail(db, QStringLiteral("CREATE TABLE DEC_TARGET (ID int NOT NULL PRIMARY KEY, V decimal(12,2) NULL)"));
        tv::bench::RunOrFail(db, QStringLiteral("CREATE TABLE FLOAT_TARGET (ID int NOT NULL PRIMARY KEY, V float NULL)"));
        // amounts with two decimals, a quarter of them whole
        tv::bench::RunOrFail(db, QStringLiteral("INSERT INTO SRC SELECT X, (X % 400000) * 0.25 FROM (%1) AS S").arg(tv::bench::NumbersQuery(rows, false)));

        const qint64 decimalMs = BestWrite(db, "DEC_TARGET");
        const qint64 floatMs = BestWrite(db, "FLOAT_TARGET");
        // every table holds the source's rows and values: its count and its sum of quarters
        long long sourceQuarters = 0;
        for (const char* table : {"SRC", "DEC_TARGET", "FLOAT_TARGET"}) {
            const long long count = tv::bench::CountOrFail(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
            const long long quarters = tv::bench::CountOrFail(db, QStringLiteral("SELECT SUM(CAST(V * 4 AS bigint)) FROM %1").arg(QLatin1String(table)));
            std::printf("%s: %lld rows, sum of quarters %lld\n", table, count, quarters);
            if (sourceQuarters == 0)
                sourceQuarters = quarters;
            if (count != rows || quarters != sourceQuarters)
                same = false;
        }
        std::printf("back-end: SQLite, rows: %ld, load average: %s\n", rows, LoadAverage().constData());
        std::printf("INSERT ... SELECT into decimal(12,2): best %lld ms; into float: best %lld ms\n", static_cast<long long>(decimalMs),
                    static_cast<long long>(floatMs));
        const double ratio = floatMs > 0 ? static_cast<double>(decimalMs) / static_cast<double>(floatMs) : 0.0;
        std::printf("goal: the decimal write at most 1.2 times the float write (ratio %.2f%s)\n", ratio, ratio > 1.2 ? ", ABOVE THE GOAL" : "");
    }
    tv::ado::DropDatabase(cs);
    std::printf("results (rows, sums) %s\n", same ? "match" : "DIFFER");
    return same ? 0 : 1;
}
