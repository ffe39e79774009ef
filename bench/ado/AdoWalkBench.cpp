// Opens and walks a table of six columns (1,000,000 rows unless told) through CADORecordset (a
// client-side cursor: every row is read and kept) and through the back-end's own baselines, in
// the same run, and prints each time (best of three), the ratios and the memory the recordset
// holds per row.
//  - SQLite: a bare forward-only QSqlQuery, and a plain sqlite3 loop (prepare, step, each column
//    read with its typed sqlite3_column_* call). Goals: 1.5 times the sqlite3 loop.
//  - PostgreSQL: a bare forward-only QSqlQuery, and a libpq loop (PQexec, then every value
//    converted to its type). Goal: 1.3 times the libpq loop.
// On a shared machine the wall times follow its load: each side's CPU time (user and system, of
// this process only: a PostgreSQL server's own work is not in it) and the load average are
// printed beside them.
// Every side reads every value of every row; the sums of the values they agree on (all but the
// date, which the baselines read as text) must match, else the exit status is 1.
//
//   tvbench_ado [rows] [--connection=<connection string>]
// Without a connection string the table is made in a temporary SQLite folder. A PostgreSQL
// string ("Provider=SQLOLEDB;Backend=PostgreSQL;Data Source=...;Port=...;User ID=...;
// Password=...") names the server; the bench makes and drops its own database there.
#include "platform/ado/Ado.h"
#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/ADORecordset.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <sys/resource.h>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

const char* const kSelect = "SELECT ID, CODE, NAME, AMOUNT, QTY, AT FROM ITEMS";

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

// User and system CPU time of this process so far, in milliseconds.
double CpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

QByteArray LoadAverage()
{
    // the first three fields: over 1, 5 and 15 minutes
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readLine().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

struct Result {
    qint64 ms = 0;
    double cpuMs = 0;
    qint64 openMs = 0;
    double checksum = 0;  // of every column but the date
    double dates = 0;     // of the date column, as each side reads it
    long rows = 0;
};

// ---- baselines ------------------------------------------------------------------------------

Result WalkQtSql(const QString& driver, const std::function<void(QSqlDatabase&)>& setUp)
{
    Result r;
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, QStringLiteral("raw"));
        setUp(db);
        if (!db.open())
            std::fprintf(stderr, "QtSql: cannot open the database\n");
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QString::fromLatin1(kSelect));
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

Result WalkSqlite3(const QString& file)
{
    Result r;
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite3: %s\n", sqlite3_errmsg(db));
    }
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        r.checksum += static_cast<double>(sqlite3_column_int(stmt, 0));
        // Texts as UTF-16, as the recordset and QtSql hand them out; their length in units.
        for (int i = 1; i <= 2; ++i) {
            sqlite3_column_text16(stmt, i);
            r.checksum += static_cast<double>(sqlite3_column_bytes16(stmt, i) / 2);
        }
        r.checksum += sqlite3_column_double(stmt, 3);
        r.checksum += sqlite3_column_double(stmt, 4);
        sqlite3_column_text16(stmt, 5);
        r.dates += static_cast<double>(sqlite3_column_bytes16(stmt, 5) / 2);
        ++r.rows;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    r.ms = t.elapsed();
    return r;
}

// "yyyy-mm-dd hh:mm:ss[.fff]" as an OLE date (days since 1899-12-30), or 0 when it is not one.
double OleDateOf(const char* text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    if (std::sscanf(text, "%d-%d-%d %d:%d:%lf", &y, &mo, &d, &h, &mi, &s) < 3)
        return 0;
    // Days from civil (proleptic Gregorian), then shifted to the OLE epoch.
    y -= mo <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = era * 146097 + doe - 719468 + 25569;
    return static_cast<double>(days) + (h * 3600.0 + mi * 60.0 + s) / 86400.0;
}

Result WalkLibpq(const tv::ado::ConnectionString& cs, const QString& database)
{
    Result r;
    QElapsedTimer t;
    t.start();
    const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                                .arg(cs.DataSource(), cs.Value(QStringLiteral("Port"), QStringLiteral("5432")), database, cs.User(),
                                     cs.Password())
                                .toUtf8();
    PGconn* conn = PQconnectdb(info.constData());
    if (PQstatus(conn) != CONNECTION_OK)
        std::fprintf(stderr, "libpq: %s", PQerrorMessage(conn));
    PQclear(PQexec(conn, "SET search_path TO dbo, public"));
    PGresult* res = PQexec(conn, kSelect);
    if (PQresultStatus(res) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "libpq: %s", PQresultErrorMessage(res));
    const int rows = PQntuples(res);
    for (int row = 0; row < rows; ++row) {
        r.checksum += static_cast<double>(std::strtol(PQgetvalue(res, row, 0), nullptr, 10));
        for (int i = 1; i <= 2; ++i)
            r.checksum += static_cast<double>(QString::fromUtf8(PQgetvalue(res, row, i), PQgetlength(res, row, i)).size());
        r.checksum += std::strtod(PQgetvalue(res, row, 3), nullptr);
        r.checksum += std::strtod(PQgetvalue(res, row, 4), nullptr);
        r.dates += OleDateOf(PQgetvalue(res, row, 5));
        ++r.rows;
    }
    PQclear(res);
    PQfinish(conn);
    r.ms = t.elapsed();
    return r;
}

// ---- the recordset --------------------------------------------------------------------------

Result WalkRecordset(const QString& connection, long* kbHeld)
{
    Result r;
    CADODatabase db;
    db.Open(CString(connection));
    const long before = ResidentKb();
    QElapsedTimer t;
    t.start();
    {
        CADORecordset rs(&db);
        rs.Open(kSelect, CADORecordset::openQuery);
        r.openMs = t.elapsed();
        if (kbHeld)
            *kbHeld = ResidentKb() - before;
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

void Fill(const QString& connection, long rows, bool postgres)
{
    CADODatabase db;
    db.Open(CString(connection));
    db.Execute("CREATE TABLE ITEMS (ID int NOT NULL PRIMARY KEY, CODE varchar(20), NAME varchar(50), AMOUNT decimal(12,2), QTY float, AT datetime)");
    const QString numbers = postgres ? QStringLiteral("SELECT X FROM generate_series(1, %1) AS X")
                                     : QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < %1) SELECT X FROM N");
    db.Execute(CString(QStringLiteral("INSERT INTO ITEMS SELECT X, 'C' || X, 'Είδος αριθμός ' || X, X * 0.25, X / 3.0, "
                                      "'2009-05-15 14:30:00.000' FROM (%1) AS S")
                           .arg(numbers.arg(rows))));
}

struct Side {
    const char* name;
    std::function<Result()> walk;
    Result best;
    double bestCpuMs = 0;
    qint64 firstMs = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    long rows = 1000000;
    QString given;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QStringLiteral("--connection=")))
            given = arg.mid(13);
        else
            rows = arg.toLong();
    }
    QTemporaryDir dir;
    const bool postgres = !given.isEmpty() && tv::ado::ConnectionString(given).Backend() == tv::ado::BackendKind::PostgreSQL;
    tv::ado::ConnectionString cs(given.isEmpty() ? QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1").arg(dir.path()) : given);
    const QString database = QStringLiteral("tvbench_ado_%1").arg(QCoreApplication::applicationPid());
    cs.Set(QStringLiteral("Initial Catalog"), database);
    const QString connection = cs.Text();
    tv::ado::CreateDatabase(cs);
    Fill(connection, rows, postgres);

    const QString file = cs.SqliteFolder() + QStringLiteral("/") + database + QStringLiteral(".sqlite");
    long kb = 0;
    std::vector<Side> sides;
    sides.push_back({"CADORecordset (client cursor)", [&] { return WalkRecordset(connection, kb == 0 ? &kb : nullptr); }, {}, 0, 0});
    if (postgres) {
        sides.push_back({"forward-only QSqlQuery (QPSQL)", [&] {
                             return WalkQtSql(QStringLiteral("QPSQL"), [&](QSqlDatabase& db) {
                                 db.setHostName(cs.DataSource());
                                 db.setPort(cs.Value(QStringLiteral("Port"), QStringLiteral("5432")).toInt());
                                 db.setDatabaseName(database);
                                 db.setUserName(cs.User());
                                 db.setPassword(cs.Password());
                                 db.setConnectOptions(QStringLiteral("options='-c search_path=dbo,public'"));
                             });
                         }, {}, 0, 0});
        sides.push_back({"libpq loop", [&] { return WalkLibpq(cs, database); }, {}, 0, 0});
    } else {
        sides.push_back({"forward-only QSqlQuery (QSQLITE)", [&] {
                             return WalkQtSql(QStringLiteral("QSQLITE"), [&](QSqlDatabase& db) { db.setDatabaseName(file); });
                         }, {}, 0, 0});
        sides.push_back({"sqlite3 loop", [&] { return WalkSqlite3(file); }, {}, 0, 0});
        sides[2].walk();  // warm the page cache
    }
    for (int run = 0; run < 3; ++run) {
        for (auto& side : sides) {
            const double cpu = CpuMs();
            Result r = side.walk();
            r.cpuMs = CpuMs() - cpu;
            if (run == 0)
                side.firstMs = r.ms;
            if (run == 0 || r.ms < side.best.ms)
                side.best = r;
            if (run == 0 || r.cpuMs < side.bestCpuMs)
                side.bestCpuMs = r.cpuMs;
        }
    }
    tv::ado::DropDatabase(cs);

    const Result& ours = sides[0].best;
    std::printf("back-end: %s, rows: %ld, load average: %s\n", postgres ? "PostgreSQL" : "SQLite", rows, LoadAverage().constData());
    std::printf("%s: %lld ms (open and load %lld ms, walk and release %lld ms)\n", sides[0].name, static_cast<long long>(ours.ms),
                static_cast<long long>(ours.openMs), static_cast<long long>(ours.ms - ours.openMs));
    // the first open of the run faults in all of its row memory; later ones reuse what it gave back
    std::printf("  its first run, on memory new to the process: %lld ms; ratio to the best %s: %.2f\n", static_cast<long long>(sides[0].firstMs),
                postgres ? "libpq loop" : "sqlite3 loop",
                sides.back().best.ms > 0 ? static_cast<double>(sides[0].firstMs) / static_cast<double>(sides.back().best.ms) : 0.0);
    bool same = true;
    for (size_t i = 1; i < sides.size(); ++i) {
        const Result& base = sides[i].best;
        std::printf("%s: %lld ms; ratio recordset / this: %.2f\n", sides[i].name, static_cast<long long>(base.ms),
                    base.ms > 0 ? static_cast<double>(ours.ms) / static_cast<double>(base.ms) : 0.0);
        std::printf("  CPU time of this process: %.0f ms against the recordset's %.0f ms; ratio %.2f\n", sides[i].bestCpuMs, sides[0].bestCpuMs,
                    sides[i].bestCpuMs > 0 ? sides[0].bestCpuMs / sides[i].bestCpuMs : 0.0);
        if (base.checksum != ours.checksum || base.rows != ours.rows) {
            std::printf("  checksum DIFFERS: %.17g (%ld rows) against the recordset's %.17g (%ld rows)\n", base.checksum, base.rows,
                        ours.checksum, ours.rows);
            same = false;
        }
    }
    std::printf("goal: at most %s\n", postgres ? "1.3 times the libpq loop" : "1.5 times the sqlite3 loop");
    std::printf("memory held by the recordset: %.0f bytes per row\n", rows > 0 ? kb * 1024.0 / static_cast<double>(rows) : 0.0);
    std::printf("checksums %s\n", same ? "match" : "DIFFER");
    return same ? 0 : 1;
}
