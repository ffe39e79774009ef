// The chart control (see MSChart.h), drawn with Qt Charts.
#include "platform/kits/MSChart.h"

#include "platform/kits/MSChart3D.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtGui/QPen>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsSimpleTextItem>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <algorithm>

// Draws a table of text cells as a chart. The control keeps the table, labels, titles and
// switches; most setters store their value and call Rebuild, which shows either a Qt Charts view
// or a depth view laid out by the scene functions. Both pictures read the control through the same
// zero-based series and category accessors, which hide whether series lie in rows or in columns.
// The column label calls only store, so Refresh or another redrawing setter must follow them.
// Without a widget Rebuild does nothing, and Create draws what was set before.
const char* const CMSChart::kClassName = "{3A2B370C-BA0A-11D1-B137-0000F8753F5D}";

namespace {

CWnd* MakeChart()
{
    return new CMSChart;
}

// Dialog templates name the control by its class id.
const bool g_registered = (tv::RegisterWindowClass(QString::fromLatin1(CMSChart::kClassName), &MakeChart), true);

// Reads a cell as a number, with a point or a decimal comma: "3,5" fails the first conversion and
// is read again as 3.5. Text that already has a point is not retried, so "1,234.5" gives 0, as do
// empty cells and words.
double ReadNumber(const CString& text)
{
    const QString t = text.qt().trimmed();
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok && !t.contains(u'.'))
        v = QString(t).replace(u',', u'.').toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace

// ---- CChartDataArray -----------------------------------------------------------------------------

void CChartDataArray::Create(int rows, int columns)
{
    // Negative sizes count as 0, and the assign below empties every cell, so old values do not
    // survive a second Create.
    m_rows = std::max(0, rows);
    m_columns = std::max(0, columns);
    m_cells.assign(static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns), CString());
}

BOOL CChartDataArray::PutElement(int row, int column, const CString& value)
{
    if (row < 1 || row > m_rows || column < 1 || column > m_columns)
        return FALSE;
    // Cells lie row after row and callers count from 1: with 3 columns, row 2, column 1 is index
    // 3. The range check above keeps the subtraction from going below zero.
    m_cells[static_cast<size_t>(row - 1) * static_cast<size_t>(m_columns) + static_cast<size_t>(column - 1)] = value;
    return TRUE;
}

CString CChartDataArray::GetElement(int row, int column) const
{
    if (row < 1 || row > m_rows || column < 1 || column > m_columns)
        return CString();
    return m_cells[static_cast<size_t>(row - 1) * static_cast<size_t>(m_columns) + static_cast<size_t>(column - 1)];
}

// ---- plot, axes, titles ------------------------------------------------------------------------------

CString CVcAxisTitle::GetText() const
{
    return m_chart ? m_chart->AxisTitle(m_axis) : CString();
}

void CVcAxisTitle::SetText(const CString& text)
{
    if (m_chart)
        m_chart->SetAxisTitle(m_axis, text);
}

BOOL CVcPlot::GetSeriesInRows() const
{
    return m_chart ? m_chart->SeriesInRows() : FALSE;
}

void CVcPlot::SetSeriesInRows(BOOL inRows)
{
    if (m_chart)
        m_chart->SetSeriesInRows(inRows);
}

// ---- CMSChart ---------------------------------------------------------------------------------------------

namespace {

using tv::mschart::ChartScene;
using tv::mschart::Drawing;
using tv::mschart::DrawingOf;
using tv::mschart::SeriesColor;

// The 3D types' picture: laid out again on every change of the control and of the size.
class DepthView : public QWidget {
public:
    DepthView(const CMSChart& chart, QWidget* parent) : QWidget(parent), m_chart(chart) {}

    // Lays the scene out for the present size and the control's present state, then asks for a
    // repaint. Painting only draws the stored scene, so a change of the control stays invisible
    // until this runs.
    void Rebuild()
    {
        m_scene = tv::mschart::BuildChartScene(m_chart, QRectF(rect()), font());
        update();
    }

    const ChartScene& Scene() const { return m_scene; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        Rebuild();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        tv::mschart::PaintChartScene(painter, m_scene);
    }

private:
    const CMSChart& m_chart;
    ChartScene m_scene;
};

} // namespace

// Both pictures live in the control's widget; the chart type shows one of them.
struct CMSChart::View {
    // Qt deletes these widgets with their parent; the guarded pointers then turn null, which is
    // how Rebuild knows that it must create them again.
    QPointer<QChartView> view;    // the 2D types, drawn by Qt Charts
    QPointer<DepthView> depth;    // the 3D types
};

CMSChart::CMSChart() = default;
CMSChart::~CMSChart() = default;

BOOL CMSChart::Create(const RECT& rect, CWnd* parent, UINT id)
{
    const CString className(kClassName);
    if (!CWnd::Create(className.GetString(), nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id))
        return FALSE;
    // The setters could only store their values while there was no widget, so the first picture is
    // made here.
    Rebuild();
    return TRUE;
}

void CMSChart::SetTitleText(const CString& text)
{
    m_title = text;
    Rebuild();
}

void CMSChart::SetShowLegend(BOOL show)
{
    m_showLegend = show;
    Rebuild();
}

void CMSChart::SetStacking(BOOL stacking)
{
    m_stacking = stacking;
    Rebuild();
}

void CMSChart::SetChartType(long type)
{
    m_chartType = type;
    Rebuild();
}

void CMSChart::SetChartData(const CChartDataArray& data)
{
    m_data = data;
    Rebuild();
}

void CMSChart::SetColumnLabelCount(short count)
{
    // Labels within the new count are kept, added ones are empty, and a negative count clears the
    // list. Nothing is redrawn here.
    m_columnLabels.resize(static_cast<size_t>(std::max<short>(0, count)));
}

void CMSChart::SetColumn(short column)
{
    // Selects, counting from 1, the column that the label calls below work on. Any number is
    // accepted here; those calls check it against the label count, so the count has to be set
    // before a label can be stored.
    m_column = column;
}

void CMSChart::SetColumnLabel(const CString& label)
{
    if (m_column < 1 || m_column > static_cast<short>(m_columnLabels.size()))
        return;
    m_columnLabels[static_cast<size_t>(m_column - 1)] = label;
}

CString CMSChart::GetColumnLabel() const
{
    if (m_column < 1 || m_column > static_cast<short>(m_columnLabels.size()))
        return CString();
    return m_columnLabels[static_cast<size_t>(m_column - 1)];
}

void CMSChart::Refresh()
{
    Rebuild();
}

void CMSChart::SetSeriesInRows(BOOL inRows)
{
    // Any nonzero value is stored as TRUE, so the getter gives back a plain flag.
    m_seriesInRows = inRows ? TRUE : FALSE;
    Rebuild();
}

CString CMSChart::AxisTitle(long axis) const
{
    if (axis < 0 || axis >= static_cast<long>(m_axisTitles.size()))
        return CString();
    return m_axisTitles[static_cast<size_t>(axis)];
}

void CMSChart::SetAxisTitle(long axis, const CString& text)
{
    if (axis < 0 || axis >= static_cast<long>(m_axisTitles.size()))
        return;
    m_axisTitles[static_cast<size_t>(axis)] = text;
    Rebuild();
}

// Falls back to "C" and the number, so column 2 without a label, or with an empty one, is called
// "C2".
CString CMSChart::ColumnName(int column) const
{
    if (column >= 1 && column <= static_cast<int>(m_columnLabels.size()) &&
        !m_columnLabels[static_cast<size_t>(column - 1)].IsEmpty())
        return m_columnLabels[static_cast<size_t>(column - 1)];
    return CString(QStringLiteral("C%1").arg(column));
}

// With 3 rows and 2 columns, series in columns give 2 series of 3 categories; series in rows give
// 3 series of 2.
int CMSChart::SeriesCount() const
{
    return m_seriesInRows ? m_data.GetRows() : m_data.GetColumns();
}

int CMSChart::CategoryCount() const
{
    return m_seriesInRows ? m_data.GetColumns() : m_data.GetRows();
}

CString CMSChart::SeriesName(int series) const
{
    // Only columns can have labels; rows are always named by number, "R1" for the first.
    return m_seriesInRows ? CString(QStringLiteral("R%1").arg(series + 1)) : ColumnName(series + 1);
}

CString CMSChart::CategoryName(int category) const
{
    return m_seriesInRows ? ColumnName(category + 1) : CString(QStringLiteral("R%1").arg(category + 1));
}

double CMSChart::Value(int series, int category) const
{
    // Turns zero-based series and category into one-based row and column. Series 1, category 2 is
    // row 3, column 2 when series are columns, and row 2, column 3 when they are rows.
    const CString cell = m_seriesInRows ? m_data.GetElement(series + 1, category + 1)
                                        : m_data.GetElement(category + 1, series + 1);
    return ReadNumber(cell);
}

namespace {

// The picture of one state of the control.
class ChartBuilder {
public:
    ChartBuilder(const CMSChart& control, QChart* chart) : m_control(control), m_chart(chart) {}

    void Build(Drawing drawing, bool stacking)
    {
        // Pies need no axes, so they leave before any are made.
        if (drawing == Drawing::Pies) {
            BuildPies();
            return;
        }
        auto* categories = new QBarCategoryAxis;
        for (int c = 0; c < m_control.CategoryCount(); ++c)
            categories->append(m_control.CategoryName(c).qt());
        categories->setTitleText(m_control.AxisTitle(VtChAxisIdX).qt());
        auto* values = new QValueAxis;
        values->setTitleText(m_control.AxisTitle(VtChAxisIdY).qt());
        // The axes join the chart before any series is made, because a series can only be attached
        // to an axis its chart already has.
        m_chart->addAxis(categories, Qt::AlignBottom);
        m_chart->addAxis(values, Qt::AlignLeft);
        // The right-hand axis appears only when it has a title; no series is attached to it.
        if (!m_control.AxisTitle(VtChAxisIdY2).IsEmpty()) {
            auto* second = new QValueAxis;
            second->setTitleText(m_control.AxisTitle(VtChAxisIdY2).qt());
            m_chart->addAxis(second, Qt::AlignRight);
        }
        const int count = m_control.SeriesCount();
        // Series before this number become bars, the rest lines or areas. A combination of 3
        // series gives 2 bar sets and 1 line; with a single series it stays a bar.
        const int bars = drawing == Drawing::Bars ? count : drawing == Drawing::Combination ? std::max(1, count - 1) : 0;
        if (bars > 0)
            AddBars(bars, stacking, categories, values);
        for (int s = bars; s < count; ++s) {
            if (drawing == Drawing::Areas)
                AddArea(s, stacking, categories, values);
            else
                AddLine(s, drawing == Drawing::Steps, categories, values);
        }
        FitValues(values, drawing, stacking);
    }

private:
    void Attach(QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y)
    {
        // The series must be in the chart first, or Qt refuses to attach the axes. The chart then
        // owns it.
        m_chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }

    void AddBars(int count, bool stacking, QAbstractAxis* x, QAbstractAxis* y)
    {
        QAbstractBarSeries* series = stacking ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                              : static_cast<QAbstractBarSeries*>(new QBarSeries);
        for (int s = 0; s < count; ++s) {
            auto* set = new QBarSet(m_control.SeriesName(s).qt());
            for (int c = 0; c < m_control.CategoryCount(); ++c)
                *set << m_control.Value(s, c);
            series->append(set);
        }
        Attach(series, x, y);
    }

    void AddLine(int s, bool steps, QAbstractAxis* x, QAbstractAxis* y)
    {
        auto* line = new QLineSeries;
        line->setName(m_control.SeriesName(s).qt());
        for (int c = 0; c < m_control.CategoryCount(); ++c) {
            const double v = m_control.Value(s, c);
            if (steps) {
                // A category reaches half a unit to each side of its index. Value 4 in category 1
                // gives (0.5, 4) and (1.5, 4); category 2 starts at 1.5 as well, so the line rises
                // or falls upright between them.
                line->append(c - 0.5, v);
                line->append(c + 0.5, v);
            } else {
                line->append(c, v);
            }
        }
        Attach(line, x, y);
    }

    void AddArea(int s, bool stacking, QAbstractAxis* x, QAbstractAxis* y)
    {
        auto* upper = new QLineSeries;
        auto* lower = new QLineSeries;
        for (int c = 0; c < m_control.CategoryCount(); ++c) {
            // When stacking, the area stands on the sum of the series before it: with 2, 3 and 4
            // in a category, the third runs from 5 to 9. Otherwise the lower edge is 0.
            double base = 0;
            for (int below = 0; stacking && below < s; ++below)
                base += m_control.Value(below, c);
            lower->append(c, base);
            upper->append(c, base + m_control.Value(s, c));
        }
        // An area series does not own its edges: they are made its children, so that they go
        // with it (made from them, it would be their child instead, and they nobody's).
        auto* area = new QAreaSeries;
        area->setUpperSeries(upper);
        area->setLowerSeries(lower);
        upper->setParent(area);
        lower->setParent(area);
        area->setName(m_control.SeriesName(s).qt());
        // Unstacked areas all start at zero and cover each other, so they are translucent to let
        // the ones behind show.
        area->setOpacity(stacking ? 1.0 : 0.6);
        Attach(area, x, y);
    }

    void FitValues(QValueAxis* values, Drawing drawing, bool stacking)
    {
        // Both limits start at 0, so the zero line is always within the range.
        double low = 0;
        double high = 0;
        for (int c = 0; c < m_control.CategoryCount(); ++c) {
            double sum = 0;
            for (int s = 0; s < m_control.SeriesCount(); ++s) {
                const double v = m_control.Value(s, c);
                sum += v;
                // Lines and steps are drawn at their own values even when stacking is on, so the
                // running sum must not stretch their axis.
                const double shown = stacking && drawing != Drawing::Lines && drawing != Drawing::Steps ? sum : v;
                low = std::min(low, shown);
                high = std::max(high, shown);
            }
        }
        // Without any value other than zero both limits are 0; the axis then gets a span of 1
        // instead of an empty range.
        if (high <= low)
            high = low + 1;
        // Some room above the highest value, so that no bar or point touches the frame.
        const double room = (high - low) * 0.05;
        values->setRange(low < 0 ? low - room : low, high > 0 ? high + room : high);
        // Rounds the limits and tick spacing to even numbers, so it has to follow setRange.
        values->applyNiceNumbers();
        values->setLabelFormat(QStringLiteral("%g"));
    }

    void BuildPies()
    {
        const int pies = m_control.CategoryCount();
        for (int c = 0; c < pies; ++c) {
            auto* pie = new QPieSeries;
            pie->setName(m_control.CategoryName(c).qt());
            for (int s = 0; s < m_control.SeriesCount(); ++s) {
                const double v = m_control.Value(s, c);
                // Written as a negation so that a value that is not a number is skipped along with
                // zero and negatives.
                if (!(v > 0))
                    continue;
                // A series has one colour in every pie, the one its legend entry shows.
                QPieSlice* slice = pie->append(m_control.SeriesName(s).qt(), v);
                slice->setBrush(SeriesColor(s));
                slice->setPen(QPen(Qt::white));
            }
            // Pies share the width equally: with 4, the centres are at 0.125, 0.375, 0.625 and
            // 0.875 and the size is 0.2375. The limit of 0.8 matters for a single pie.
            const double position = (c + 0.5) / pies;
            const double size = std::min(0.8, 0.95 / pies);
            pie->setHorizontalPosition(position);
            pie->setPieSize(size);
            // The legend has markers for a pie only once it is in the chart, so this precedes the
            // hiding below.
            m_chart->addSeries(pie);
            NameBelowPie(m_control.CategoryName(c).qt(), position, size);
            // One legend entry per series: the first pie's slices stand for all.
            if (c > 0)
                for (QLegendMarker* marker : m_chart->legend()->markers(pie))
                    marker->setVisible(false);
        }
    }

    // The pie's name centred below it, kept there when the plot area changes.
    void NameBelowPie(const QString& name, double position, double size)
    {
        // As a child of the chart the text is deleted with it.
        auto* text = new QGraphicsSimpleTextItem(name, m_chart);
        auto place = [text, position, size](const QRectF& area) {
            // The pie size is a share of the shorter side: in an area of 400 by 200 a size of 0.8
            // gives radius 80, and the name starts 6 below the pie's edge.
            const double radius = std::min(area.width(), area.height()) * size / 2;
            const QRectF bounds = text->boundingRect();
            text->setPos(area.left() + area.width() * position - bounds.width() / 2,
                         area.center().y() + radius + 6);
        };
        // The chart is also the context object, so the connection ends with it and the captured
        // text is not used afterwards.
        QObject::connect(m_chart, &QChart::plotAreaChanged, m_chart, place);
        place(m_chart->plotArea());
    }

    const CMSChart& m_control;
    QChart* m_chart;
};

} // namespace

const tv::mschart::ChartScene* CMSChart::DepthPicture() const
{
    // Tests for an explicit hide, not for visibility on screen, so the scene is available even
    // while the parent window is not shown. The pointer refers to the view's own scene, whose
    // content the next rebuild replaces.
    if (!m_view || !m_view->depth || m_view->depth->isHidden())
        return nullptr;
    return &m_view->depth->Scene();
}

void CMSChart::Rebuild()
{
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    if (!m_view)
        m_view = std::make_unique<View>();
    // Both views are created once, in one layout; later rebuilds only switch which of them is
    // shown.
    if (!m_view->view) {
        m_view->view = new QChartView(widget);
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view->view);
        m_view->view->setRenderHint(QPainter::Antialiasing);
        m_view->depth = new DepthView(*this, widget);
        m_view->depth->hide();
        layout->addWidget(m_view->depth);
    }
    ++m_rebuilds;
    if (tv::mschart::IsDepthType(m_chartType)) {
        m_view->view->hide();
        m_view->depth->show();
        // Showing the view need not resize it, so the scene is laid out explicitly.
        m_view->depth->Rebuild();
        return;
    }
    m_view->depth->hide();
    m_view->view->show();
    // The 2D picture is built from scratch each time, so no series, axis or legend marker of the
    // earlier state can linger.
    auto* chart = new QChart;
    chart->setTitle(m_title.qt());
    chart->legend()->setVisible(m_showLegend != FALSE);
    chart->legend()->setAlignment(Qt::AlignRight);
    ChartBuilder(*this, chart).Build(DrawingOf(m_chartType), m_stacking != FALSE);
    // setChart hands the previous chart back to the caller, so it is deleted here, after the swap,
    // when the view no longer uses it. Its series, axes and pie names go with it.
    QChart* old = m_view->view->chart();
    m_view->view->setChart(chart);
    delete old;
}
