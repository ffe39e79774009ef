// Opens and walks 1,000,000 rows of six columns on SQLite, once through CADORecordset (a
// client-side cursor: every row is read and kept) and once through a bare forward-only
// QSqlQuery, in the same run; prints both times (best of three), their ratio and the memory the
// recordset holds per row. The goal is a ratio of at most 1.5. Both sides read every value of
// every row; the sums of the values they agree on (all but the date, which the recordset reads
// as a date and the bare query as text) must match, else the exit status is 1.
//
//   tvbench_ado [rows]
#include "platform/ado/Ado.h"
#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/ADORecordset.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <cstdio>

namespace {

long ResidentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

double Touch(const _variant_t& v)
{
    switch (v.vt) {
    case VT_BSTR: return static_cast<double>(v.BstrText().size());
    case VT_I4: return v.lVal;
    case VT_R8:
    case VT_DATE: return v.dblVal;
    case VT_DECIMAL: return tv::ado::DecimalToDouble(v.decVal);
    default: return 0;
    }
}

double Touch(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return static_cast<double>(v.toString().size());
    return v.toDouble();
}

struct Result {
    qint64 ms = 0;
    qint64 openMs = 0;
    double checksum = 0;  // of every column but the date
    double dates = 0;     // of the date column, as each side reads it
    long rows = 0;
};

Result WalkRaw(const QString& file)
{
    Result r;
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT ID, CODE, NAME, AMOUNT, QTY, AT FROM ITEMS"));
        while (q.next()) {
            for (int i = 0; i < 5; ++i)
                r.checksum += Touch(q.value(i));
            r.dates += Touch(q.value(5));
            ++r.rows;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    r.ms = t.elapsed();
    return r;
}

Result WalkRecordset(const QString& connection, long* kbPerMillion)
{
    Result r;
    CADODatabase db;
    db.Open(CString(connection));
    const long before = ResidentKb();
    QElapsedTimer t;
    t.start();
    {
        CADORecordset rs(&db);
        rs.Open("SELECT ID, CODE, NAME, AMOUNT, QTY, AT FROM ITEMS", CADORecordset::openQuery);
        r.openMs = t.elapsed();
        if (kbPerMillion)
            *kbPerMillion = ResidentKb() - before;
        _variant_t v;
        while (!rs.IsEOF()) {
            for (int i = 0; i < 5; ++i) {
                rs.GetFieldValue(i, v);
                r.checksum += Touch(v);
            }
            rs.GetFieldValue(5, v);
            r.dates += Touch(v);
            ++r.rows;
            rs.MoveNext();
        }
    }
    r.ms = t.elapsed();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString connection = QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=bench").arg(dir.path());
    tv::ado::CreateDatabase(tv::ado::ConnectionString(connection));
    {
        CADODatabase db;
        db.Open(CString(connection));
        db.Execute("CREATE TABLE ITEMS (ID int NOT NULL PRIMARY KEY, CODE varchar(20), NAME varchar(50), AMOUNT decimal(12,2), QTY float, AT datetime)");
        db.Execute(CString(QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < %1) "
                                          "INSERT INTO ITEMS SELECT X, 'C' || X, 'Είδος αριθμός ' || X, X * 0.25, X / 3.0, "
                                          "'2009-05-15 14:30:00.000' FROM N")
                               .arg(rows)));
    }
    const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
    WalkRaw(file);  // warm the page cache
    Result raw, ours;
    long kb = 0;
    for (int run = 0; run < 3; ++run) {
        const Result a = WalkRaw(file);
        const Result b = WalkRecordset(connection, run == 0 ? &kb : nullptr);
        if (run == 0 || a.ms < raw.ms)
            raw = a;
        if (run == 0 || b.ms < ours.ms)
            ours = b;
    }
    std::printf("rows: %ld (raw %ld, recordset %ld)\n", rows, raw.rows, ours.rows);
    std::printf("raw forward-only QSqlQuery: %lld ms\n", static_cast<long long>(raw.ms));
    std::printf("CADORecordset (client cursor): %lld ms (open and load %lld ms, walk and release %lld ms)\n", static_cast<long long>(ours.ms),
                static_cast<long long>(ours.openMs), static_cast<long long>(ours.ms - ours.openMs));
    std::printf("ratio: %.2f (goal <= 1.5)\n", raw.ms > 0 ? static_cast<double>(ours.ms) / static_cast<double>(raw.ms) : 0.0);
    std::printf("memory held by the recordset: %.0f bytes per row\n", rows > 0 ? kb * 1024.0 / static_cast<double>(rows) : 0.0);
    const bool same = raw.checksum == ours.checksum && raw.rows == ours.rows;
    std::printf("checksums: raw %.17g, recordset %.17g (%s; dates: %.6g as text lengths, %.6g as dates)\n", raw.checksum, ours.checksum,
                same ? "match" : "DIFFER", raw.dates, ours.dates);
    return same ? 0 : 1;
}
