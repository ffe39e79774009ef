// The report list (CGLListCtrl) against a plain QTableView over a trivial model, both with a
// million rows, measured in the same run: the first paint, the jump to the last row (and its
// paint), and the sort by a column. The list serves its rows as owner data for paint and jump and
// keeps them stored for the sort, as the data-bound list does in each case; the fill of the stored
// rows is timed too. Fill and sort run three times on each side, each time on a list filled anew
// (the same rows in the same order), and the first run is printed beside the best. Prints the
// ratios list/plain at the end, of the first runs and of the best; the goal is at most 1.5 for
// each. The sorted lists are compared row by row with the plain view's sorted rows. Each sort run
// then sorts by the Greek names as well (the list in its linguistic order, the plain view by code
// point): the names' ratio over the codes' is what the Greek order costs, at most 1.1.
#include "bench/MemoryCap.h"
#include "bench/lists/ListsBenchRows.h"
#include "tvframelib/lists/GLListCtrl.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

namespace {

using tv::bench::ListCell;

constexpr int kRows = static_cast<int>(tv::bench::kListRows);
constexpr int kColumns = 4;
// The sort compares stored rows, which both sides fill row by row first.
constexpr int kSortRows = kRows;

class PlainModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = QModelIndex()) const override { return kRows; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return kColumns; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(ListCell(i.row(), i.column())) : QVariant();
    }
};

class OwnerList : public CGLListCtrl {
public:
    CString GetItemText(int row, int column) const override { return CString(ListCell(row, column)); }
};

// First and best time of each measure, in milliseconds.
struct Times {
    double first = 0;
    double best = 0;
    int runs = 0;
};
std::map<std::string, Times> g_ms;

void Record(const std::string& what, double ms)
{
    Times& t = g_ms[what];
    if (t.runs++ == 0)
        t.first = ms;
    if (t.runs == 1 || ms < t.best)
        t.best = ms;
}

// A digest of each side's first column after its sort, to compare the two. Only the digest is
// kept: texts kept from one run would lie among the next run's rows and cut its heap into pieces.
QByteArray g_sortedList;
QByteArray g_sortedPlain;
QByteArray g_namesList;
QByteArray g_namesPlain;

class ColumnDigest {
public:
    void Add(const QString& text)
    {
        m_hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
        m_hash.addData(QByteArrayView("\0\0", 2));
    }
    QByteArray Result() const { return m_hash.result(); }

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

// The plain view at 800 x 600 with the list view's row height, so that both paint the same rows.
void ShapePlain(QTableView& view)
{
    view.resize(800, 600);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 4);
    for (int c = 0; c < kColumns; ++c)
        view.setColumnWidth(c, 150);
}

// Every fill starts from the same heap: what earlier runs freed is handed back and the rest
// merged, so that no side fills a heap the other side has cut into pieces.
void ReleaseFreedMemory()
{
    malloc_trim(0);
}

void Paint(QWidget* w)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    w->render(&image);
}

// One owner-data list on a parent, shown at 800 x 600.
struct ListSetup {
    CWnd parent;
    OwnerList list;
    ListSetup()
    {
        parent.CreateEx(0, u"", u"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 820, 620, nullptr, nullptr);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(0, 0, 800, 600), &parent, 1001);
        list.OnInit(TRUE, FALSE, FALSE);
        for (int c = 0; c < kColumns; ++c)
            list.InsertColumnEx(c, CString("Στήλη"), LVCFMT_LEFT, 150);
    }
    ~ListSetup()
    {
        list.DestroyWindow();
        parent.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void BM_ListFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ListSetup s;
        s.list.SetItemCount(kRows);
        Paint(s.list.GetWidget());
        Record("paint list", static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
}

void BM_PlainFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        PlainModel model;
        QTableView view;
        view.setModel(&model);
        ShapePlain(view);
        view.show();
        Paint(&view);
        Record("paint plain", static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
}

void BM_ListJumpToLast(benchmark::State& state)
{
    ListSetup s;
    s.list.SetItemCount(kRows);
    Paint(s.list.GetWidget());
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        s.list.SetFocusedItem(kRows - 1);
        Paint(s.list.GetWidget());
        Record("jump list", static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
}

void BM_PlainJumpToLast(benchmark::State& state)
{
    PlainModel model;
    QTableView view;
    view.setModel(&model);
    ShapePlain(view);
    view.show();
    Paint(&view);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        view.selectRow(kRows - 1);
        view.scrollTo(model.index(kRows - 1, 0));
        Paint(&view);
        Record("jump plain", static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
}

void BM_ListSort(benchmark::State& state)
{
    for (auto _ : state) {
        ReleaseFreedMemory();
        CWnd parent;
        parent.CreateEx(0, u"", u"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 820, 620, nullptr, nullptr);
        CGLListCtrl list;
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 800, 600), &parent, 1001);
        list.OnInit(TRUE, FALSE, FALSE);
        for (int c = 0; c < kColumns; ++c)
            list.InsertColumnEx(c, CString("Στήλη"), LVCFMT_LEFT, 150);
        QElapsedTimer fill;
        fill.start();
        tv::bench::FillList(list, kSortRows);
        Paint(list.GetWidget());
        Record("fill list", static_cast<double>(fill.nsecsElapsed()) / 1e6);
        // by the codes, then by the Greek names in the list's linguistic order
        const auto sortBy = [&](int column, const char* what) {
            QElapsedTimer t;
            t.start();
            list.SetOrderColumn(column, TRUE);
            Paint(list.GetWidget());
            Record(what, static_cast<double>(t.nsecsElapsed()) / 1e6);
            ColumnDigest digest;
            for (int r = 0; r < list.GetItemCount(); ++r)
                digest.Add(list.GetItemText(r, column).qt());
            return digest.Result();
        };
        g_sortedList = sortBy(0, "sort list");
        g_namesList = sortBy(1, "names list");
        list.DestroyWindow();
        parent.DestroyWindow();
        // A destroyed window's widget goes at the loop's next turn: free its rows now, as the
        // plain side frees its model at the end of each run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_PlainSort(benchmark::State& state)
{
    // The plain baseline: the same texts in a vector model sorted case-insensitively.
    struct VectorModel : QAbstractTableModel {
        std::vector<std::pair<QString, QString>> rows;
        int rowCount(const QModelIndex& = QModelIndex()) const override { return static_cast<int>(rows.size()); }
        int columnCount(const QModelIndex& = QModelIndex()) const override { return 2; }
        QVariant data(const QModelIndex& i, int role) const override
        {
            if (role != Qt::DisplayRole)
                return QVariant();
            const auto& r = rows[static_cast<size_t>(i.row())];
            return i.column() == 0 ? r.first : r.second;
        }
        void sort(int column, Qt::SortOrder order) override
        {
            emit layoutAboutToBeChanged();
            std::stable_sort(rows.begin(), rows.end(), [column, order](const auto& a, const auto& b) {
                const int c = column == 0 ? QString::compare(a.first, b.first, Qt::CaseInsensitive) : QString::compare(a.second, b.second, Qt::CaseInsensitive);
                return order == Qt::AscendingOrder ? c < 0 : c > 0;
            });
            emit layoutChanged();
        }
    };
    for (auto _ : state) {
        ReleaseFreedMemory();
        VectorModel model;
        QElapsedTimer fill;
        fill.start();
        tv::bench::FillPlain(model.rows, kSortRows);
        QTableView view;
        view.resize(800, 600);
        view.setModel(&model);
        view.show();
        Paint(&view);
        Record("fill plain", static_cast<double>(fill.nsecsElapsed()) / 1e6);
        // by the codes, then by the names' code points (the order the list kept before its Greek one)
        const auto sortBy = [&](int column, Qt::SortOrder order, const char* what) {
            QElapsedTimer t;
            t.start();
            model.sort(column, order);
            Paint(&view);
            Record(what, static_cast<double>(t.nsecsElapsed()) / 1e6);
            ColumnDigest digest;
            for (const auto& row : model.rows)
                digest.Add(column == 0 ? row.first : row.second);
            return digest.Result();
        };
        g_sortedPlain = sortBy(0, Qt::DescendingOrder, "sort plain");
        g_namesPlain = sortBy(1, Qt::AscendingOrder, "names plain");
    }
}

BENCHMARK(BM_PlainFirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainJumpToLast)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListJumpToLast)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSort)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSort)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both sides hold a million rows at once; far more means a fault, not a slow run.
    tv::bench::CapMemory(4096);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("%-6s %21s %21s %15s\n", "", "list first / best", "plain first / best", "ratio first/best");
    for (const char* what : {"paint", "jump", "fill", "sort", "names"}) {
        const Times list = g_ms[std::string(what) + " list"];
        const Times plain = g_ms[std::string(what) + " plain"];
        std::printf("%-6s %9.1f / %7.1f ms %9.1f / %7.1f ms %7.2f / %5.2f\n", what, list.first, list.best, plain.first, plain.best,
                    plain.first > 0 ? list.first / plain.first : 0.0, plain.best > 0 ? list.best / plain.best : 0.0);
    }
    // Both put the codes in descending order (the list's first sort by its column 0 toggles the
    // header's ascending arrow); a code is a number of seven digits, so either order is the same.
    // The names ("ΕΙΔΟΣ n", capitals without accents) come in one order by code point and by the
    // Greek linguistic order, so the two sorts by name must match too (ascending: the list's
    // first sort by another column keeps that column's arrow).
    const bool same = !g_sortedList.isEmpty() && g_sortedList == g_sortedPlain && !g_namesList.isEmpty() && g_namesList == g_namesPlain;
    std::printf("goal: at most 1.5 for each; sorted rows %s\n", same ? "match" : "DIFFER");
    // What the Greek order costs the list: its sort by the Greek names against the plain view's
    // sort of them by code point, over the same ratio for the codes (where both compare digits).
    const Times sortList = g_ms["sort list"], sortPlain = g_ms["sort plain"], namesList = g_ms["names list"], namesPlain = g_ms["names plain"];
    const double codes = sortPlain.best > 0 ? sortList.best / sortPlain.best : 0.0;
    const double greek = namesPlain.best > 0 ? namesList.best / namesPlain.best : 0.0;
    std::printf("the Greek order's cost to a sort of %d rows: %.2f (names %.2f over codes %.2f); goal: at most 1.1\n", kSortRows,
                codes > 0 ? greek / codes : 0.0, greek, codes);
    return same ? 0 : 1;
}
