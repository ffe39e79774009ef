// Opens and walks a table of six columns (1,000,000 rows unless told) through CADORecordset (a
// client-side cursor: every row is read and kept) and through the back-end's own baselines, in
// the same run, and prints each side's first run and best of three, the ratios of both and the
// memory the recordset holds per row. Every side's timer starts before it opens its connection.
//  - SQLite: a bare forward-only QSqlQuery, and a plain sqlite3 loop (prepare, step, each column
//    read with its typed sqlite3_column_* call, the date text converted to an OLE date by hand).
//    Goal: 1.3 times the sqlite3 loop, first run 1.5.
//  - PostgreSQL: a bare forward-only QSqlQuery, and a libpq loop (PQexec, then every value
//    converted to its type with strtol/strtod and a fixed-position date reader). Goal: 1.3
//    times the libpq loop.
// Given several row counts, each is measured in turn and the growth of each side's best time
// from the first count to the last is printed beside the sqlite3 (libpq) loop's; goal: the
// recordset's growth within 1.15 times the loop's.
// On a shared machine the wall times follow its load, and a recordset that works on two threads
// (the database read, memory prepared beside it) gains from a free core: each side's CPU time
// (user and system of every thread of this process; a PostgreSQL server's own work is not in it)
// is measured with its wall time, every goal is printed with the ratio of both, and the load
// average is printed beside them.
// Every side reads every value of every row; the sums of the values (the texts' lengths, the
// numbers, the dates as OLE dates) must match the recordset's, and the recordset must read every
// row the table was filled with, else the exit status is 1. The fill runs without a time-out and
// ends the bench when it fails.
//
//   tvbench_ado [rows...] [--connection=<connection string>]
// Without a connection string the table is made in a temporary SQLite folder. A PostgreSQL
// string ("Provider=SQLOLEDB;Backend=PostgreSQL;Data Source=...;Port=...;User ID=...;
// Password=...") names the server; the bench makes and drops its own database there. The
// address space is capped (see bench/MemoryCap.h) at 2 GB and 600 bytes per row of the largest
// count.
#include "bench/MemoryCap.h"
#include "bench/OleDateText.h"
#include "bench/ado/BenchStatements.h"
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
#include <algorithm>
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

// A QtSql date value as an OLE date: QSQLITE gives the stored text, QPSQL a QDateTime.
double TouchDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        return tv::bench::OleDateOf(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<long>(text.size()));
    }
    const QDateTime at = v.toDateTime();
    // days since the OLE epoch: its Julian day is 2415019
    const double days = static_cast<double>(at.date().toJulianDay() - 2415019);
    const double fraction = static_cast<double>(at.time().msecsSinceStartOfDay()) / 86400000.0;
    return days >= 0 ? days + fraction : days - fraction;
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
    double dates = 0;     // of the date column, as OLE dates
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
            r.dates += TouchDate(q.value(5));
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
        const unsigned char* at = sqlite3_column_text(stmt, 5);
        r.dates += tv::bench::OleDateOf(at, sqlite3_column_bytes(stmt, 5));
        ++r.rows;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    r.ms = t.elapsed();
    return r;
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
        r.dates += tv::bench::OleDateOf(PQgetvalue(res, row, 5), PQgetlength(res, row, 5));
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
    const long before = ResidentKb();
    QElapsedTimer t;
    t.start();
    {
        CADODatabase db;
        db.Open(CString(connection));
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

// Makes the table of `rows` rows; the bench ends when the fill fails or leaves another count.
void Fill(const QString& connection, long rows, bool postgres)
{
    CADODatabase db;
    tv::bench::OpenForFill(db, connection);
    tv::bench::RunOrFail(db, QStringLiteral("CREATE TABLE ITEMS (ID int NOT NULL PRIMARY KEY, CODE varchar(20), NAME varchar(50), "
                                            "AMOUNT decimal(12,2), QTY float, AT datetime)"));
    tv::bench::RunOrFail(db, QStringLiteral("INSERT INTO ITEMS SELECT X, 'C' || X, 'Είδος αριθμός ' || X, X * 0.25, X / 3.0, "
                                            "'2009-05-15 14:30:00.000' FROM (%1) AS S")
                                 .arg(tv::bench::NumbersQuery(rows, postgres)));
    const long long filled = tv::bench::CountOrFail(db, QStringLiteral("SELECT COUNT(*) FROM ITEMS"));
    if (filled != rows) {
        std::fprintf(stderr, "the fill made %lld rows of %ld\n", filled, rows);
        std::exit(1);
    }
}

struct Side {
    const char* name;
    std::function<Result()> walk;
    Result first;
    Result best;
    double bestCpuMs = 0;
};

double Ratio(double ours, double base)
{
    return base > 0 ? ours / base : 0.0;
}

double PerRowNs(double ms, long rows)
{
    return rows > 0 ? ms * 1e6 / static_cast<double>(rows) : 0.0;
}

// Whether a baseline read what the recordset read: the same rows and the same sums.
bool SameResults(const Result& base, const Result& ours)
{
    return base.rows == ours.rows && base.checksum == ours.checksum && base.dates == ours.dates;
}

// Wall and CPU time of one side's run (ms).
struct Cost {
    double wall = 0;
    double cpu = 0;
};

Cost FirstCost(const Side& side) { return {static_cast<double>(side.first.ms), side.first.cpuMs}; }
Cost BestCost(const Side& side) { return {static_cast<double>(side.best.ms), side.bestCpuMs}; }

// "wall 1.12, CPU 1.20": the ratios of two costs.
QByteArray Ratios(const Cost& ours, const Cost& base)
{
    return QByteArray("wall ") + QByteArray::number(Ratio(ours.wall, base.wall), 'f', 2) + ", CPU " +
           QByteArray::number(Ratio(ours.cpu, base.cpu), 'f', 2);
}

struct Measured {
    long rows = 0;
    Cost oursFirst, oursBest;  // the recordset
    Cost loopFirst, loopBest;  // the sqlite3 or libpq loop
    bool same = true;
};

// Makes a table of `rows` rows, walks it three times on every side and prints the figures.
Measured Measure(long rows, const QString& given, bool postgres)
{
    QTemporaryDir dir;
    tv::ado::ConnectionString cs(given.isEmpty() ? QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1").arg(dir.path()) : given);
    const QString database = QStringLiteral("tvbench_ado_%1_%2").arg(QCoreApplication::applicationPid()).arg(rows);
    cs.Set(QStringLiteral("Initial Catalog"), database);
    const QString connection = cs.Text();
    tv::ado::CreateDatabase(cs);
    Fill(connection, rows, postgres);

    const QString file = cs.SqliteFolder() + QStringLiteral("/") + database + QStringLiteral(".sqlite");
    long kb = 0;
    std::vector<Side> sides;
    sides.push_back({"CADORecordset (client cursor)", [&] { return WalkRecordset(connection, kb == 0 ? &kb : nullptr); }, {}, {}, 0});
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
                         }, {}, {}, 0});
        sides.push_back({"libpq loop", [&] { return WalkLibpq(cs, database); }, {}, {}, 0});
    } else {
        sides.push_back({"forward-only QSqlQuery (QSQLITE)", [&] {
                             return WalkQtSql(QStringLiteral("QSQLITE"), [&](QSqlDatabase& db) { db.setDatabaseName(file); });
                         }, {}, {}, 0});
        sides.push_back({"sqlite3 loop", [&] { return WalkSqlite3(file); }, {}, {}, 0});
        sides[2].walk();  // warm the page cache
    }
    for (int run = 0; run < 3; ++run) {
        for (auto& side : sides) {
            const double cpu = CpuMs();
            Result r = side.walk();
            r.cpuMs = CpuMs() - cpu;
            if (run == 0)
                side.first = r;
            if (run == 0 || r.ms < side.best.ms)
                side.best = r;
            if (run == 0 || r.cpuMs < side.bestCpuMs)
                side.bestCpuMs = r.cpuMs;
        }
    }
    tv::ado::DropDatabase(cs);

    const Side& ours = sides[0];
    std::printf("back-end: %s, rows: %ld, load average: %s\n", postgres ? "PostgreSQL" : "SQLite", rows, LoadAverage().constData());
    std::printf("%s: first %lld ms (open and load %lld ms), best %lld ms (open and load %lld ms, walk and release %lld ms)\n", ours.name,
                static_cast<long long>(ours.first.ms), static_cast<long long>(ours.first.openMs), static_cast<long long>(ours.best.ms),
                static_cast<long long>(ours.best.openMs), static_cast<long long>(ours.best.ms - ours.best.openMs));
    Measured m;
    m.rows = rows;
    for (size_t i = 1; i < sides.size(); ++i) {
        const Side& base = sides[i];
        std::printf("%s: first %lld ms, best %lld ms; ratio recordset / this: first %.2f, best %.2f\n", base.name,
                    static_cast<long long>(base.first.ms), static_cast<long long>(base.best.ms),
                    Ratio(static_cast<double>(ours.first.ms), static_cast<double>(base.first.ms)),
                    Ratio(static_cast<double>(ours.best.ms), static_cast<double>(base.best.ms)));
        std::printf("  CPU time of this process: %.0f ms against the recordset's %.0f ms; ratio %.2f\n", base.bestCpuMs, ours.bestCpuMs,
                    Ratio(ours.bestCpuMs, base.bestCpuMs));
        for (const Result* r : {&base.first, &base.best}) {
            if (SameResults(*r, ours.best))
                continue;
            std::printf("  results DIFFER: %ld rows, sums %.17g and dates %.17g against the recordset's %ld rows, %.17g and %.17g\n", r->rows,
                        r->checksum, r->dates, ours.best.rows, ours.best.checksum, ours.best.dates);
            m.same = false;
        }
    }
    if (ours.first.rows != rows || ours.best.rows != rows) {
        std::printf("  the recordset read %ld and %ld rows of %ld\n", ours.first.rows, ours.best.rows, rows);
        m.same = false;
    }
    if (!SameResults(ours.first, ours.best)) {
        std::printf("  the recordset's first run read other values than its best\n");
        m.same = false;
    }
    m.oursFirst = FirstCost(ours);
    m.oursBest = BestCost(ours);
    m.loopFirst = FirstCost(sides.back());
    m.loopBest = BestCost(sides.back());
    std::printf("goal: best at most 1.3 times the %s loop (%s), first run at most 1.5 times (%s)\n", postgres ? "libpq" : "sqlite3",
                Ratios(m.oursBest, m.loopBest).constData(), Ratios(m.oursFirst, m.loopFirst).constData());
    std::printf("cost per row: the recordset %.0f ns (CPU %.0f ns), the loop %.0f ns (CPU %.0f ns)\n", PerRowNs(m.oursBest.wall, rows),
                PerRowNs(m.oursBest.cpu, rows), PerRowNs(m.loopBest.wall, rows), PerRowNs(m.loopBest.cpu, rows));
    std::printf("memory held by the recordset: %.0f bytes per row\n", rows > 0 ? kb * 1024.0 / static_cast<double>(rows) : 0.0);
    std::printf("results (rows, texts, numbers, dates) %s\n\n", m.same ? "match" : "DIFFER");
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<long> counts;
    QString given;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QStringLiteral("--connection=")))
            given = arg.mid(13);
        else if (arg.toLong() > 0)
            counts.push_back(arg.toLong());
    }
    if (counts.empty())
        counts.push_back(1000000);
    const long largest = *std::max_element(counts.begin(), counts.end());
    tv::bench::CapMemory(2048 + static_cast<unsigned long long>(largest) * 600 / (1024 * 1024));
    const bool postgres = !given.isEmpty() && tv::ado::ConnectionString(given).Backend() == tv::ado::BackendKind::PostgreSQL;

    std::vector<Measured> all;
    bool same = true;
    for (long rows : counts) {
        all.push_back(Measure(rows, given, postgres));
        same = same && all.back().same;
    }
    if (all.size() > 1) {
        const Measured& a = all.front();
        const Measured& b = all.back();
        // how many times each cost grew from the first count to the last
        const auto grown = [](const Cost& from, const Cost& to) { return Cost{Ratio(to.wall, from.wall), Ratio(to.cpu, from.cpu)}; };
        const Cost loop = grown(a.loopBest, b.loopBest);
        const Cost best = grown(a.oursBest, b.oursBest);
        const Cost first = grown(a.oursFirst, b.oursFirst);
        const Cost loopFirst = grown(a.loopFirst, b.loopFirst);
        std::printf("growth from %ld to %ld rows: the %s loop %.2f times (CPU %.2f), the recordset %.2f (CPU %.2f; first runs %.2f, CPU %.2f)\n",
                    a.rows, b.rows, postgres ? "libpq" : "sqlite3", loop.wall, loop.cpu, best.wall, best.cpu, first.wall, first.cpu);
        std::printf("goal: the recordset's growth within 1.15 times the loop's (best: %s; first: %s)\n", Ratios(best, loop).constData(),
                    Ratios(first, loopFirst).constData());
    }
    std::printf("results %s\n", same ? "match" : "DIFFER");
    return same ? 0 : 1;
}
