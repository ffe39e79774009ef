// Opens the database-bound list (CADOListCtrl, all rows, loader thread on) on a SQLite table of
// six columns (1,000,000 rows unless told) and measures, in the same run as a bare forward-only
// QSqlQuery that reads every value of the same rows:
//  - the time from LoadItems until the first screen of rows is painted,
//  - the time until the loader has put the last row into the control.
// The raw read takes every value as its type (numbers as numbers, the date text as an OLE date), as
// the list's loader does. Prints each time, first run and best of three, and the ratios against
// the raw read; the rows the list shows are compared with the rows the raw read found. Goals:
// first screen within 100 ms, whole load within 2 times the raw read.
//
//   tvbench_listsdb [rows]
#include "bench/MemoryCap.h"
#include "bench/OleDateText.h"
#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "platform/mfc/WinThread.h"
#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/lists/ADOListCtrl.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>

namespace {

const char* const kSelect = "SELECT ID, CODE, NAME, AMOUNT, QTY, AT FROM ITEMS";

void Fill(const QString& connection, long rows)
{
    CADODatabase db;
    db.Open(CString(connection));
    db.Execute("CREATE TABLE ITEMS (ID int NOT NULL PRIMARY KEY, CODE varchar(20), NAME varchar(50), AMOUNT float, QTY float, AT datetime)");
    db.Execute(CString(QStringLiteral("INSERT INTO ITEMS SELECT X, 'C' || X, 'Είδος αριθμός ' || X, X * 0.25, X / 3.0, "
                                      "'2009-05-15 14:30:00.000' FROM (WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 "
                                      "FROM N WHERE X < %1) SELECT X FROM N) AS S")
                           .arg(rows)));
}

double RawRead(const QString& file, long& rows)
{
    QElapsedTimer timer;
    timer.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.exec(QString::fromLatin1(kSelect));
        double sum = 0;
        rows = 0;
        while (query.next()) {
            sum += query.value(0).toInt();
            sum += static_cast<double>(query.value(1).toString().size() + query.value(2).toString().size());
            sum += query.value(3).toDouble() + query.value(4).toDouble();
            const QString at = query.value(5).toString();
            sum += tv::bench::OleDateOf(reinterpret_cast<const char16_t*>(at.utf16()), static_cast<long>(at.size()));
            ++rows;
        }
        if (sum < 0)
            std::printf("?");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct ListTimes {
    double firstScreen = 0;
    double whole = 0;
    int rows = 0;
};

ListTimes OpenList(const QString& connection)
{
    ListTimes t;
    _ConnectionPtr c;
    c.CreateInstance();
    c->Open(_bstr_t(connection), _bstr_t(""), _bstr_t(""), -1);
    CWnd parent;
    parent.CreateEx(0, u"", u"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 820, 620, nullptr, nullptr);
    {
        CADOListCtrl list;
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 800, 600), &parent, 1001);
        list.OnInit(TRUE, FALSE, FALSE);
        const char* fields[] = {"ID", "CODE", "NAME", "AMOUNT", "QTY", "AT"};
        const int types[] = {3, 200, 200, 5, 5, 7};
        for (int i = 0; i < 6; ++i) {
            list.m_Columns.AddColumn(CString(fields[i]), CString(fields[i]), 120, 50, 0, CString(), types[i], 0, CString(), 0, CString(), i == 0,
                                     CString(), CString());
            list.InsertColumnEx(i, CString(fields[i]), LVCFMT_LEFT, 120);
        }
        list.m_pConnection = c;
        list.SetDefSQL(CString(kSelect));
        list.m_bLoadInThread = 1;
        list.m_bNoSort = 1;
        QWidget* widget = QWidget::find(reinterpret_cast<WId>(parent.GetSafeHwnd()));
        const int screen = std::max(1, list.GetCountPerPage());
        QElapsedTimer timer;
        timer.start();
        list.LoadItems();
        tv::WaitWithMessageLoop([&] { return list.GetItemCount() >= screen || !list.IsLoading(); }, 600000);
        if (widget) {
            QImage image(widget->size(), QImage::Format_ARGB32);
            widget->render(&image);
        }
        t.firstScreen = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        tv::WaitWithMessageLoop([&] { return !list.IsLoading(); }, 600000);
        t.whole = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        t.rows = list.GetItemCount();
        list.DestroyWindow();
    }
    parent.DestroyWindow();
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    tv::bench::CapMemory(2048 + static_cast<unsigned long long>(rows) * 2048 / (1024 * 1024));
    QTemporaryDir dir;
    tv::ado::ConnectionString cs(QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1").arg(dir.path()));
    const QString database = QStringLiteral("tvbench_listsdb");
    cs.Set(QStringLiteral("Initial Catalog"), database);
    tv::ado::CreateDatabase(cs);
    Fill(cs.Text(), rows);
    const QString file = cs.SqliteFolder() + QStringLiteral("/") + database + QStringLiteral(".sqlite");

    double raw = 1e300;
    double rawFirst = 0;
    ListTimes best{1e300, 1e300, 0};
    ListTimes first;
    for (int round = 0; round < 3; ++round) {
        long read = 0;
        const double r = RawRead(file, read);
        raw = std::min(raw, r);
        const ListTimes t = OpenList(cs.Text());
        if (round == 0) {
            rawFirst = r;
            first = t;
        }
        best.firstScreen = std::min(best.firstScreen, t.firstScreen);
        best.whole = std::min(best.whole, t.whole);
        best.rows = t.rows;
        if (t.rows != read) {
            std::printf("the list shows %d rows, the raw read found %ld\n", t.rows, read);
            return 1;
        }
    }
    std::printf("rows: %ld; the list showed every row the raw read found\n", rows);
    std::printf("raw forward-only QSqlQuery: first %.1f ms, best %.1f ms\n", rawFirst, raw);
    std::printf("list, first screen:         first %.1f ms, best %.1f ms (goal: within 100 ms)\n", first.firstScreen, best.firstScreen);
    std::printf("list, whole load:           first %.1f ms, best %.1f ms; ratio to the raw read: first %.2f, best %.2f (goal: 2)\n", first.whole,
                best.whole, first.whole / rawFirst, best.whole / raw);
    return 0;
}
