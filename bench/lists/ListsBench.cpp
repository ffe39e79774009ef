// The report list (CGLListCtrl) against a plain QTableView over a trivial model, both with a
// million rows, measured in the same run: the first paint, the jump to the last row (and its
// paint), and the sort by a column. The list serves its rows as owner data for paint and jump and
// keeps them stored for the sort, as the data-bound list does in each case; the fill of the stored
// rows is timed too. Prints the ratios list/plain at the end; the goal is at most 1.5 for paint
// and jump.
#include "tvframelib/lists/GLListCtrl.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kRows = 1000000;
constexpr int kColumns = 4;
// The sort compares stored rows, which both sides fill row by row first.
constexpr int kSortRows = kRows;

QString Cell(int row, int column)
{
    switch (column) {
    case 0: return QString::number(2800000 + (row * 7919) % kRows);
    case 1: return QStringLiteral("ΕΙΔΟΣ %1").arg(row);
    case 2: return QString::number((row * 37) % 1000) + QStringLiteral(",50");
    default: return QString::number(row % 50);
    }
}

class PlainModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = QModelIndex()) const override { return kRows; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return kColumns; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(Cell(i.row(), i.column())) : QVariant();
    }
};

class OwnerList : public CGLListCtrl {
public:
    CString GetItemText(int row, int column) const override { return CString(Cell(row, column)); }
};

std::map<std::string, double> g_ms;

// The plain view at 800 x 600 with the list view's row height, so that both paint the same rows.
void ShapePlain(QTableView& view)
{
    view.resize(800, 600);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 4);
    for (int c = 0; c < kColumns; ++c)
        view.setColumnWidth(c, 150);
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
        g_ms["paint list"] = t.nsecsElapsed() / 1e6;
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
        g_ms["paint plain"] = t.nsecsElapsed() / 1e6;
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
        g_ms["jump list"] = t.nsecsElapsed() / 1e6;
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
        g_ms["jump plain"] = t.nsecsElapsed() / 1e6;
    }
}

void BM_ListSort(benchmark::State& state)
{
    CWnd parent;
    parent.CreateEx(0, u"", u"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 820, 620, nullptr, nullptr);
    CGLListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 800, 600), &parent, 1001);
    list.OnInit(TRUE, FALSE, FALSE);
    for (int c = 0; c < kColumns; ++c)
        list.InsertColumnEx(c, CString("Στήλη"), LVCFMT_LEFT, 150);
    QElapsedTimer fill;
    fill.start();
    for (int r = 0; r < kSortRows; ++r)
        list.AddRow(CString(Cell(r, 0)), CString(Cell(r, 1)));
    Paint(list.GetWidget());
    g_ms["fill list"] = fill.nsecsElapsed() / 1e6;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        list.SetOrderColumn(0, TRUE);
        Paint(list.GetWidget());
        g_ms["sort list"] = t.nsecsElapsed() / 1e6;
    }
    list.DestroyWindow();
    parent.DestroyWindow();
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
        void sort(int, Qt::SortOrder order) override
        {
            emit layoutAboutToBeChanged();
            std::stable_sort(rows.begin(), rows.end(), [order](const auto& a, const auto& b) {
                const int c = QString::compare(a.first, b.first, Qt::CaseInsensitive);
                return order == Qt::AscendingOrder ? c < 0 : c > 0;
            });
            emit layoutChanged();
        }
    } model;
    QElapsedTimer fill;
    fill.start();
    for (int r = 0; r < kSortRows; ++r)
        model.rows.emplace_back(Cell(r, 0), Cell(r, 1));
    QTableView view;
    view.resize(800, 600);
    view.setModel(&model);
    view.show();
    Paint(&view);
    g_ms["fill plain"] = fill.nsecsElapsed() / 1e6;
    bool ascending = false;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        model.sort(0, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
        Paint(&view);
        g_ms["sort plain"] = t.nsecsElapsed() / 1e6;
    }
}

BENCHMARK(BM_PlainFirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainJumpToLast)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListJumpToLast)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSort)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSort)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const char* what : {"paint", "jump", "fill", "sort"}) {
        const double list = g_ms[std::string(what) + " list"];
        const double plain = g_ms[std::string(what) + " plain"];
        std::printf("%-6s list %9.1f ms  plain %9.1f ms  ratio %.2f\n", what, list, plain, plain > 0 ? list / plain : 0.0);
    }
    return 0;
}
