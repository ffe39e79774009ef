// Opens the database-bound list (CADOListCtrl, all rows, loader thread on) on a SQLite table of
// six columns (1,000,000 rows unless told) and measures, in the same run as a bare forward-only
// QSqlQuery that reads every value of the same rows:
//  - the time from LoadItems until the first screen of rows is painted,
//  - the time until the loader has put the last row into the control.
// Prints each time (best of three) and the ratios against the raw read. Goals: first screen
// within 100 ms, whole load within 2 times the raw read.
//
//   tvbench_listsdb [rows]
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
            for (int c = 0; c < 6; ++c)
                sum += query.value(c).toString().size();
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
    QTemporaryDir dir;
    tv::ado::ConnectionString cs(QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1").arg(dir.path()));
    const QString database = QStringLiteral("tvbench_listsdb");
    cs.Set(QStringLiteral("Initial Catalog"), database);
    tv::ado::CreateDatabase(cs);
    Fill(cs.Text(), rows);
    const QString file = cs.SqliteFolder() + QStringLiteral("/") + database + QStringLiteral(".sqlite");

    double raw = 1e300;
    ListTimes best{1e300, 1e300, 0};
    for (int round = 0; round < 3; ++round) {
        long read = 0;
        raw = std::min(raw, RawRead(file, read));
        const ListTimes t = OpenList(cs.Text());
        best.firstScreen = std::min(best.firstScreen, t.firstScreen);
        best.whole = std::min(best.whole, t.whole);
        best.rows = t.rows;
        if (t.rows != read) {
            std::printf("the list shows %d rows, the raw read found %ld\n", t.rows, read);
            return 1;
        }
    }
    std::printf("rows: %ld\n", rows);
    std::printf("raw forward-only QSqlQuery: %.1f ms\n", raw);
    std::printf("list, first screen:         %.1f ms (ratio to raw read %.2f; goal: within 100 ms)\n", best.firstScreen, best.firstScreen / raw);
    std::printf("list, whole load:           %.1f ms (ratio %.2f; goal: 2)\n", best.whole, best.whole / raw);
    return 0;
}
