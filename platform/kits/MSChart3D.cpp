// The 3D picture of the chart control (see MSChart3D.h).
#include "platform/kits/MSChart3D.h"

#include "platform/kits/MSChart.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace tv::mschart {

// Turns the chart's table into a flat scene of filled polygons, grid lines and texts in an oblique
// projection, and paints that scene. The builder first reads the table and fixes drawing style,
// depth rows and value axis, then cuts title and legend off the bounds and places the plot box in
// the rest. Everything after that goes through one projection, which needs the box, the axis range
// and the cell and row steps to be set already. Faces are stored from the back row to the front;
// painting follows that order to hide what lies behind, and hit testing reads it backwards.
Drawing DrawingOf(long chartType)
{
    switch (chartType) {
    case VtChChartType3dLine:
    case VtChChartType2dLine:
        return Drawing::Lines;
    case VtChChartType3dArea:
    case VtChChartType2dArea:
        return Drawing::Areas;
    case VtChChartType3dStep:
    case VtChChartType2dStep:
        return Drawing::Steps;
    case VtChChartType3dCombination:
    case VtChChartType2dCombination:
        return Drawing::Combination;
    case VtChChartType2dPie:
        return Drawing::Pies;
    // Takes the two bar types as well as numbers the control does not know.
    default:
        return Drawing::Bars;
    }
}

// An unknown number gives false here and Bars in DrawingOf, which together make it a flat bar
// chart. A new 3D type has to be entered in both switches.
bool IsDepthType(long chartType)
{
    switch (chartType) {
    case VtChChartType3dBar:
    case VtChChartType3dLine:
    case VtChChartType3dArea:
    case VtChChartType3dStep:
    case VtChChartType3dCombination:
        return true;
    default:
        return false;
    }
}

QColor SeriesColor(int series)
{
    static const QRgb colors[] = {0x209fdf, 0x99ca53, 0xf6a625, 0x6d5fd5, 0xbf593e, 0x2e8b57,
                                  0xd4418e, 0x8c8c8c, 0x1f4e79, 0xe0c31c, 0x5bc0be, 0x8e3b46};
    // The palette repeats after its 12 entries, so series 12 has the colour of series 0. The
    // absolute value keeps a negative number inside the array.
    constexpr int count = static_cast<int>(sizeof(colors) / sizeof(colors[0]));
    return QColor(colors[std::abs(series) % count]);
}

// Takes x in category cells, value in axis units and depth in rows, counted from the front left
// edge. With a front face 200 pixels high and an axis of 0 to 10, the scale is 20 and a value of 5
// lies 100 pixels above the bottom edge. Each row of depth then adds one rowStep, whose y is
// negative and so moves the point up. The axis range must not be empty, as it is the divisor.
QPointF ChartScene::Project(double x, double value, double depth) const
{
    const double scale = front.height() / (high - low);
    return QPointF(front.left() + x * cell + depth * rowStep.x(),
                   front.bottom() - (value - low) * scale + depth * rowStep.y());
}

std::pair<int, int> ChartScene::HitTest(const QPointF& point) const
{
    // The face added last is painted on top, so the first match from the end is the one the user
    // sees. A slab's front gives its series with category -1; a miss gives -1 for both.
    for (auto face = faces.rbegin(); face != faces.rend(); ++face)
        if (face->outline.containsPoint(point, Qt::OddEvenFill))
            return {face->series, face->category};
    return {-1, -1};
}

const SceneText* ChartScene::FindText(SceneText::Role role) const
{
    // Gives the first text of the role, which matters for labels that occur many times. The
    // pointer leads into the scene's own list and holds while that list is unchanged.
    for (const SceneText& text : texts)
        if (text.role == role)
            return &text;
    return nullptr;
}

namespace {

constexpr double kMargin = 8;
constexpr double kGap = 4;
constexpr double kBarGap = 0.15;       // room left and right of a bar, in cells, and before and behind it, in rows
constexpr double kRibbonBack = 0.3;    // a ribbon fills its row from 0.3 to 0.7
// In rows: a slab fills its row from 0.15 to 0.85.
constexpr double kSlabGap = 0.15;
constexpr double kRibbonEdge = 4;      // pixels of a ribbon's front edge

// The table of the control as the picture reads it: finite values only.
struct Table {
    int series = 0;
    int categories = 0;
    std::vector<double> values;   // series-major

    // No bounds check: s and c must lie inside the table. With 3 categories, series 1 at category
    // 2 is entry 1 * 3 + 2 = 5.
    double At(int s, int c) const { return values[static_cast<size_t>(s) * static_cast<size_t>(categories) + static_cast<size_t>(c)]; }
};

Table ReadTable(const CMSChart& chart)
{
    Table table;
    table.series = std::max(0, chart.SeriesCount());
    table.categories = std::max(0, chart.CategoryCount());
    table.values.reserve(static_cast<size_t>(table.series) * static_cast<size_t>(table.categories));
    // The series loop must stay outside, because At relies on this order of the values.
    for (int s = 0; s < table.series; ++s)
        for (int c = 0; c < table.categories; ++c) {
            // An infinity or NaN would spread through the axis range into every projected point,
            // so it counts as 0.
            const double v = chart.Value(s, c);
            table.values.push_back(std::isfinite(v) ? v : 0.0);
        }
    return table;
}

// How many series of the drawing are bars, and whether a series' values pile on those before it.
int BarSeries(Drawing drawing, int series)
{
    if (drawing == Drawing::Bars)
        return series;
    // The last series of a combination is the line and the others are bars: 3 series give 2 bars.
    // A lone series stays a bar.
    if (drawing == Drawing::Combination)
        return series > 1 ? series - 1 : series;
    return 0;
}

// Bars and areas pile when stacking is on. Lines and steps keep their own values, as does the line
// of a combination.
bool Piles(Drawing drawing, bool stacking, int series, int bars)
{
    if (!stacking)
        return false;
    return series < bars || drawing == Drawing::Areas;
}

// Series that pile share row 0, the front row. A stacked combination of 3 series gives rows 0, 0
// and 1, with the line behind the bars; without stacking each series has the row of its own
// number.
int RowOf(Drawing drawing, bool stacking, int series, int bars)
{
    if (Piles(drawing, stacking, series, bars))
        return 0;
    if (stacking && drawing == Drawing::Combination)
        return 1;
    return series;
}

int RowCount(Drawing drawing, bool stacking, int series)
{
    const int bars = BarSeries(drawing, series);
    int rows = 0;
    for (int s = 0; s < series; ++s)
        rows = std::max(rows, RowOf(drawing, stacking, s, bars) + 1);
    // An empty table still gets one row, since PlaceBox divides by this count.
    return std::max(1, rows);
}

// The bottom and top of series s at category c, piled on the series before it where it piles.
std::pair<double, double> Span(const Table& table, Drawing drawing, bool stacking, int s, int c)
{
    const int bars = BarSeries(drawing, table.series);
    const double v = table.At(s, c);
    if (!Piles(drawing, stacking, s, bars))
        return {0.0, v};
    double base = 0;
    for (int below = 0; below < s; ++below) {
        const double b = table.At(below, c);
        // Bars pile separately above and below zero, while areas add up whatever the sign. For the
        // values 3, -2 and 4, the third bar runs from 3 to 7 and the third area from 1 to 5. The
        // second of the pair can be the smaller one, as with a negative bar.
        if (drawing == Drawing::Areas || (b >= 0) == (v >= 0))
            base += b;
    }
    return {base, base + v};
}

// The defaults are the axis of a chart with nothing to measure: 0 to 1 in five steps.
struct Range {
    double low = 0;
    double high = 1;
    double step = 0.2;
};

// The value axis: round steps of 1, 2 or 5 times a power of ten around every value shown.
Range ValueRange(const Table& table, Drawing drawing, bool stacking)
{
    // Both ends start at 0, so zero stays on the axis even when all values are far from it, and
    // bars have a base to stand on.
    double low = 0;
    double high = 0;
    for (int s = 0; s < table.series; ++s)
        for (int c = 0; c < table.categories; ++c) {
            const auto [bottom, top] = Span(table, drawing, stacking, s, c);
            low = std::min({low, bottom, top});
            high = std::max({high, bottom, top});
        }
    // A table of zeros, or values so far apart that their difference is no number, gets 0..1.
    if (!(high > low) || !std::isfinite(high - low) || !std::isfinite((high - low) * 1.2))
        return {};
    // Adds 5 percent of room just on the sides that hold values, so a chart without negative
    // values keeps 0 as its bottom.
    const double room = (high - low) * 0.05;
    if (high > 0)
        high += room;
    if (low < 0)
        low -= room;
    // Aims at about five steps. A highest value of 83 becomes 87.15 with the room, a fifth of that
    // is 17.43, the magnitude is 10 and the norm 1.743, so the step is 20 and the axis runs from 0
    // to 100.
    const double rough = (high - low) / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double norm = rough / magnitude;
    const double step = (norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10) * magnitude;
    const Range range{std::floor(low / step) * step, std::ceil(high / step) * step, step};
    // With extremely small or large values the power of ten or the rounding can leave the range of
    // a double. The unrounded ends then serve as an axis of one step.
    if (!std::isfinite(range.low) || !std::isfinite(range.high) || !(range.high > range.low) || !(step > 0))
        return {low, high, high - low};
    return range;
}

// The values of the axis' grid lines and labels, from the bottom.
std::vector<double> Ticks(const Range& range)
{
    // Rounding removes the division's error: 0.6 / 0.2 comes out just below 3 and would lose a
    // tick if cut off.
    const double count = std::round((range.high - range.low) / range.step);
    // Written as a negation so that NaN also ends here. Such an axis gets its two ends and no
    // lines between.
    if (!(count >= 1 && count <= 100))
        return {range.low, range.high};
    std::vector<double> ticks;
    // Counts the ticks in whole numbers and multiplies, so errors do not add up from tick to tick;
    // 5 steps give 6 ticks.
    for (int i = 0; i <= static_cast<int>(count); ++i)
        ticks.push_back(range.low + range.step * i);
    return ticks;
}

QString ValueText(double v, double step)
{
    // A tick meant to be zero can come out as a tiny remainder such as 1e-16, which would print in
    // exponent form. Anything below a billionth of the step prints as 0.
    if (std::abs(v) < step * 1e-9)
        v = 0;
    return QString::number(v, 'g', 6);
}

// Serves for one picture: the constructor settles what depends on the data, Build what depends on
// the size, and Build moves the scene out at its end. The chart is held by reference and must
// outlive the builder.
class SceneBuilder {
public:
    SceneBuilder(const CMSChart& chart, const QRectF& bounds, const QFont& font)
        : m_chart(chart), m_font(font), m_metrics(font), m_drawing(DrawingOf(chart.GetChartType())),
          m_stacking(chart.GetStacking() != FALSE), m_table(ReadTable(chart))
    {
        m_scene.bounds = bounds;
        m_scene.categories = m_table.categories;
        m_scene.rows = RowCount(m_drawing, m_stacking, m_table.series);
        const Range range = ValueRange(m_table, m_drawing, m_stacking);
        m_scene.low = range.low;
        m_scene.high = range.high;
        m_step = range.step;
        m_ticks = Ticks(range);
    }

    ChartScene Build()
    {
        QRectF area = m_scene.bounds.adjusted(kMargin, kMargin, -kMargin, -kMargin);
        // Each of these two calls places its part and returns the new edge, so the order decides
        // who gets the space: the legend begins below the title, and the plot takes what both
        // leave.
        area.setTop(AddTitle(area));
        area.setRight(AddLegend(area));
        // Must come before the walls, texts and rows, which all project through the box set here.
        LayOutPlot(area);
        AddWalls();
        AddAxisTexts(area);
        // The highest row lies farthest back and goes in first, so that nearer rows cover it.
        for (int row = m_scene.rows - 1; row >= 0; --row)
            AddRow(row);
        return std::move(m_scene);
    }

private:
    double LineHeight() const { return m_metrics.height(); }
    double TextWidth(const QString& text) const { return m_metrics.horizontalAdvance(text); }
    QString AxisTitle(long axis) const { return m_chart.AxisTitle(axis).qt(); }
    int Bars() const { return BarSeries(m_drawing, m_table.series); }
    int Row(int s) const { return RowOf(m_drawing, m_stacking, s, Bars()); }
    // At least one cell, so that a table without categories does not divide by zero and still
    // shows an empty box.
    int CategoryCells() const { return std::max(1, m_table.categories); }

    void AddText(SceneText::Role role, const QString& text, const QRectF& box, int alignment,
                 bool vertical = false, const QFont* font = nullptr)
    {
        m_scene.texts.push_back({role, text, box, font ? *font : m_font, alignment, vertical});
    }

    // The title across the top; gives the top of what is left.
    double AddTitle(const QRectF& area)
    {
        const QString title = m_chart.GetTitleText().qt();
        if (title.isEmpty())
            return area.top();
        QFont font = m_font;
        font.setBold(true);
        // A font sized in pixels reports no positive point size; the title then takes 11 points.
        font.setPointSizeF(m_font.pointSizeF() > 0 ? m_font.pointSizeF() * 1.25 : 11);
        const double height = QFontMetricsF(font).height();
        AddText(SceneText::Title, title, QRectF(area.left(), area.top(), area.width(), height), Qt::AlignCenter, false,
                &font);
        return area.top() + height + kGap;
    }

    // The legend at the right, a colour key and a name per series; gives the right of what is left.
    double AddLegend(const QRectF& area)
    {
        if (!m_chart.GetShowLegend() || m_table.series == 0)
            return area.right();
        const double line = LineHeight() * 1.3;
        const double key = LineHeight() * 0.7;
        double names = 0;
        for (int s = 0; s < m_table.series; ++s)
            names = std::max(names, TextWidth(m_chart.SeriesName(s).qt()));
        // Long names may take at most 30 percent of the width, so 150 of 500 pixels, to leave room
        // for the plot.
        const double width = std::min(area.width() * 0.3, kGap * 3 + key + names);
        const double height = kGap * 2 + line * m_table.series;
        // Centred in height, but a legend taller than the area starts at its top and runs over at
        // the bottom.
        const double top = std::max(area.top(), area.center().y() - height / 2);
        const QRectF box(area.right() - width, top, width, height);
        m_scene.legendBox = box;
        for (int s = 0; s < m_table.series; ++s) {
            const double y = box.top() + kGap + line * s;
            // The keys are kept apart from the faces, so HitTest does not find them.
            m_scene.legendKeys.push_back({QPolygonF(QRectF(box.left() + kGap, y + (line - key) / 2, key, key)),
                                          SeriesColor(s), SceneFace::Front, s, -1});
            AddText(SceneText::LegendEntry, m_chart.SeriesName(s).qt(),
                    QRectF(box.left() + kGap * 2 + key, y, box.right() - box.left() - kGap * 3 - key, line),
                    Qt::AlignLeft | Qt::AlignVCenter);
        }
        return box.left() - kMargin;
    }

    // The plot box: the front face and the depth, inside what the axis texts leave of `area`.
    void LayOutPlot(const QRectF& area)
    {
        const double line = LineHeight();
        // The value labels' column is as wide as the widest tick text, formatted just as
        // AddAxisTexts will draw it. The two must agree or labels run into the axis title.
        double valueWidth = 0;
        for (double v : m_ticks)
            valueWidth = std::max(valueWidth, TextWidth(ValueText(v, m_step)));
        QRectF plot = area;
        plot.setLeft(area.left() + (AxisTitle(VtChAxisIdY).isEmpty() ? 0 : line + kGap) + valueWidth + kGap);
        plot.setTop(area.top() + line / 2);
        plot.setBottom(area.bottom() - line - kGap - (AxisTitle(VtChAxisIdX).isEmpty() ? 0 : line + kGap));
        // The right end for everything but the Y2 title, which stands beyond it.
        const double limit = area.right() - (AxisTitle(VtChAxisIdY2).isEmpty() ? 0 : line + kGap);
        plot.setRight(limit - kGap - SeriesLabelWidth());
        PlaceBox(plot);
        // The depth title sits right of the front corner, below the series names: narrow the
        // box until it fits (the depth shrinks with the box, so it may take a few rounds).
        const QString zTitle = AxisTitle(VtChAxisIdZ);
        if (zTitle.isEmpty())
            return;
        // Taking the overflow off the plot moves the front corner by less than that, as part of
        // the width is depth. With 3 rows the front has 70 percent of the width, so an overflow of
        // 40 pixels falls to 12, 3.6, 1.08 and 0.32. The loop gives up early rather than make the
        // plot narrower than a text line.
        for (int round = 0; round < 4; ++round) {
            const double overflow = m_scene.front.right() + kGap + TextWidth(zTitle) - limit;
            if (overflow < 0.5 || plot.width() - overflow < line)
                return;
            plot.setRight(plot.right() - overflow);
            PlaceBox(plot);
        }
    }

    // Each series has a row of its own, named at the right of the floor.
    bool NamedRows() const { return m_table.series > 0 && m_scene.rows == m_table.series; }

    double SeriesLabelWidth() const
    {
        // Where several series share a row, no single name fits it and no room is kept.
        if (!NamedRows())
            return 0;
        double width = 0;
        for (int s = 0; s < m_table.series; ++s)
            width = std::max(width, TextWidth(m_chart.SeriesName(s).qt()));
        return width;
    }

    void PlaceBox(const QRectF& plot)
    {
        const int rows = m_scene.rows;
        // The depth's share of the width grows with the rows: 18 percent for one, 30 for three, at
        // most 40 from five on.
        double depthX = plot.width() * std::min(0.4, 0.12 + 0.06 * rows);
        double depthY = depthX * 0.6;
        // In a low, wide plot the height sets the limit, and the width of the depth follows to
        // keep the slope of 0.6.
        if (depthY > plot.height() * 0.4) {
            depthY = plot.height() * 0.4;
            depthX = depthY / 0.6;
        }
        // At least one pixel each way, however small the control is. A plot of 400 by 200 with 3
        // rows has a depth of 120 by 72, a front of 280 by 128 and a row step of 40 right and 24
        // up.
        const double width = std::max(1.0, plot.width() - depthX);
        const double height = std::max(1.0, plot.height() - depthY);
        m_scene.front = QRectF(plot.left(), plot.bottom() - height, width, height);
        m_scene.rowStep = QPointF(depthX / rows, -depthY / rows);
        m_scene.cell = width / CategoryCells();
    }

    // The corners must follow the outline round; swapping two neighbours makes the shape cross
    // itself.
    QPolygonF Quad(QPointF a, QPointF b, QPointF c, QPointF d) const { return QPolygonF({a, b, c, d}); }

    void AddWalls()
    {
        const ChartScene& s = m_scene;
        const double cells = CategoryCells();
        const double rows = s.rows;
        const double low = s.low;
        const double high = s.high;
        // Floor, back wall and left wall, in that order.
        m_scene.walls.push_back({Quad(s.Project(0, low, 0), s.Project(cells, low, 0), s.Project(cells, low, rows),
                                      s.Project(0, low, rows)),
                                 QColor(0xe4e4e4)});
        m_scene.walls.push_back({Quad(s.Project(0, low, rows), s.Project(cells, low, rows),
                                      s.Project(cells, high, rows), s.Project(0, high, rows)),
                                 QColor(0xf6f6f6)});
        m_scene.walls.push_back({Quad(s.Project(0, low, 0), s.Project(0, low, rows), s.Project(0, high, rows),
                                      s.Project(0, high, 0)),
                                 QColor(0xd8d8d8)});
        // The first and last tick fall on the edges of the walls and need no line. Each one
        // between gives two pieces, back along the left wall and then across the back wall.
        for (size_t i = 1; i + 1 < m_ticks.size(); ++i) {
            const double v = m_ticks[i];
            m_scene.grid.emplace_back(s.Project(0, v, 0), s.Project(0, v, rows));
            m_scene.grid.emplace_back(s.Project(0, v, rows), s.Project(cells, v, rows));
        }
        for (int c = 1; c < m_table.categories; ++c) {
            m_scene.grid.emplace_back(s.Project(c, low, 0), s.Project(c, low, rows));
            m_scene.grid.emplace_back(s.Project(c, low, rows), s.Project(c, high, rows));
        }
        // Lines between the rows run on the floor alone.
        for (int r = 1; r < s.rows; ++r)
            m_scene.grid.emplace_back(s.Project(0, low, r), s.Project(cells, low, r));
    }

    void AddAxisTexts(const QRectF& area)
    {
        const ChartScene& s = m_scene;
        const double line = LineHeight();
        // Values at the front left edge, categories below the front edge, series along the right of the floor.
        const double valueLeft = area.left() + (AxisTitle(VtChAxisIdY).isEmpty() ? 0 : line + kGap);
        for (double v : m_ticks) {
            const QPointF at = s.Project(0, v, 0);
            AddText(SceneText::ValueLabel, ValueText(v, m_step),
                    QRectF(valueLeft, at.y() - line / 2, at.x() - kGap - valueLeft, line), Qt::AlignRight | Qt::AlignVCenter);
        }
        double categoryRight = s.front.right();
        double widest = 0;
        for (int c = 0; c < m_table.categories; ++c)
            widest = std::max(widest, TextWidth(m_chart.CategoryName(c).qt()));
        // Shows every n-th name when they would overlap. A widest name of 50 pixels plus the gap
        // of 4 over cells of 20 gives 3, so categories 0, 3, 6 and so on are named.
        const int every = std::max(1, static_cast<int>(std::ceil((widest + kGap) / std::max(1.0, s.cell))));
        for (int c = 0; c < m_table.categories; c += every) {
            const QString name = m_chart.CategoryName(c).qt();
            const double width = std::min(TextWidth(name), s.cell * every - kGap);
            const QPointF at = s.Project(c + 0.5, s.low, 0);
            const QRectF box(at.x() - width / 2, at.y() + kGap, width, line);
            AddText(SceneText::CategoryLabel, name, box, Qt::AlignCenter);
            // A name centred under the last cell can reach past the front corner; the Z title on
            // the same line starts after it.
            categoryRight = std::max(categoryRight, box.right());
        }
        if (NamedRows()) {
            // The row step's y is negative, hence the sign. With a line of 16 pixels and rows
            // rising by 6, every third series is named.
            const int rowsEvery = std::max(1, static_cast<int>(std::ceil(line / std::max(1.0, -s.rowStep.y()))));
            for (int r = 0; r < m_table.series; r += rowsEvery) {
                const QPointF at = s.Project(CategoryCells(), s.low, Row(r) + 0.5);
                const QString name = m_chart.SeriesName(r).qt();
                AddText(SceneText::SeriesLabel, name, QRectF(at.x() + kGap, at.y() - line / 2, TextWidth(name), line),
                        Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
        // Stands one line below the category names, in the space LayOutPlot kept for it.
        const QString xTitle = AxisTitle(VtChAxisIdX);
        if (!xTitle.isEmpty())
            AddText(SceneText::XTitle, xTitle, QRectF(s.front.left(), s.front.bottom() + kGap * 2 + line, s.front.width(), line),
                    Qt::AlignCenter);
        const QString yTitle = AxisTitle(VtChAxisIdY);
        if (!yTitle.isEmpty())
            AddText(SceneText::YTitle, yTitle, QRectF(area.left(), s.front.top(), line, s.front.height()), Qt::AlignCenter,
                    true);
        const QString y2Title = AxisTitle(VtChAxisIdY2);
        if (!y2Title.isEmpty())
            AddText(SceneText::Y2Title, y2Title, QRectF(area.right() - line, s.front.top(), line, s.front.height()),
                    Qt::AlignCenter, true);
        const QString zTitle = AxisTitle(VtChAxisIdZ);
        if (!zTitle.isEmpty())
            AddText(SceneText::ZTitle, zTitle,
                    QRectF(std::max(s.front.right(), categoryRight) + kGap, s.front.bottom() + kGap, TextWidth(zTitle), line),
                    Qt::AlignLeft | Qt::AlignVCenter);
    }

    void AddFace(QPolygonF outline, const QColor& fill, SceneFace::Part part, int series, int category)
    {
        // The position in this list is the painting order, so callers must add what lies behind
        // first.
        m_scene.faces.push_back({std::move(outline), fill, part, series, category});
    }

    // Matters when ValueRange has fallen back to 0..1 for values too far apart: 1e308 is then
    // drawn at the top edge instead of far outside the picture.
    double Clamp(double v) const { return std::clamp(v, m_scene.low, m_scene.high); }

    void AddRow(int row)
    {
        for (int s = 0; s < m_table.series; ++s) {
            // Bars are left to the loop below, which goes by category so that each bar covers the
            // side of its left neighbour.
            if (Row(s) != row || s < Bars())
                continue;
            if (m_drawing == Drawing::Areas)
                AddSlab(s, row);
            else
                AddRibbon(s, row, m_drawing == Drawing::Steps);
        }
        for (int c = 0; c < m_table.categories; ++c)
            AddBarsAt(row, c);
    }

    // The bars of a row at one category, lower pieces first.
    void AddBarsAt(int row, int c)
    {
        struct Piece {
            double bottom;
            double top;
            int series;
        };
        std::vector<Piece> pieces;
        for (int s = 0; s < Bars(); ++s) {
            if (Row(s) != row)
                continue;
            const auto [from, to] = Span(m_table, m_drawing, m_stacking, s, c);
            // Puts the ends in order, as the span of a negative bar runs downwards.
            pieces.push_back({Clamp(std::min(from, to)), Clamp(std::max(from, to)), s});
        }
        // The front of an upper piece has to cover the top face of the one below it. The values 3,
        // -2 and 4 are drawn as -2 to 0, 0 to 3 and 3 to 7. Pieces with the same bottom stay in
        // series order.
        std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.bottom < b.bottom; });
        for (const Piece& piece : pieces)
            AddBox(piece.series, c, row, piece.bottom, piece.top);
    }

    void AddBox(int s, int c, int row, double bottom, double top)
    {
        const ChartScene& sc = m_scene;
        // Category 2 in row 0 fills 2.15 to 2.85 across and 0.15 to 0.85 in depth. Just the right
        // side, the top and the front are made, since the other three faces are turned away from
        // the viewer.
        const double x0 = c + kBarGap;
        const double x1 = c + 1 - kBarGap;
        const double z0 = row + kBarGap;
        const double z1 = row + 1 - kBarGap;
        const QColor color = SeriesColor(s);
        AddFace(Quad(sc.Project(x1, bottom, z0), sc.Project(x1, bottom, z1), sc.Project(x1, top, z1), sc.Project(x1, top, z0)),
                color.darker(140), SceneFace::Side, s, c);
        AddFace(Quad(sc.Project(x0, top, z0), sc.Project(x1, top, z0), sc.Project(x1, top, z1), sc.Project(x0, top, z1)),
                color.lighter(135), SceneFace::Top, s, c);
        AddFace(Quad(sc.Project(x0, bottom, z0), sc.Project(x1, bottom, z0), sc.Project(x1, top, z0), sc.Project(x0, top, z0)),
                color, SceneFace::Front, s, c);
    }

    // The points a line passes through: the middle of each category, or a short flat piece
    // for a single category.
    std::vector<std::pair<double, double>> LinePoints(int s) const
    {
        std::vector<std::pair<double, double>> points;
        for (int c = 0; c < m_table.categories; ++c)
            points.emplace_back(c + 0.5, Clamp(m_table.At(s, c)));
        // A ribbon needs two points, so one value becomes a level piece from 0.25 to 0.75 of its
        // cell.
        if (points.size() == 1)
            points = {{0.25, points[0].second}, {0.75, points[0].second}};
        return points;
    }

    // One flat piece of a ribbon from (xa, va) to (xb, vb): its upper surface and its front edge.
    void AddRibbonPiece(int s, int category, int row, double xa, double va, double xb, double vb)
    {
        const ChartScene& sc = m_scene;
        const double z0 = row + kRibbonBack;
        const double z1 = row + 1 - kRibbonBack;
        const QColor color = SeriesColor(s);
        AddFace(Quad(sc.Project(xa, va, z0), sc.Project(xb, vb, z0), sc.Project(xb, vb, z1), sc.Project(xa, va, z1)),
                color.lighter(135), SceneFace::Top, s, category);
        // Added after projecting, so the edge is 4 pixels thick at any axis range or control size.
        const QPointF down(0, kRibbonEdge);
        AddFace(Quad(sc.Project(xa, va, z0), sc.Project(xb, vb, z0), sc.Project(xb, vb, z0) + down,
                     sc.Project(xa, va, z0) + down),
                color, SceneFace::Front, s, category);
    }

    void AddRibbon(int s, int row, bool steps)
    {
        const ChartScene& sc = m_scene;
        if (!steps) {
            const auto points = LinePoints(s);
            // A piece counts for the category at its left end: 3 categories give two pieces, 0 and
            // 1, and a hit near the last point reports the one before it.
            for (size_t i = 1; i < points.size(); ++i)
                AddRibbonPiece(s, static_cast<int>(i - 1), row, points[i - 1].first, points[i - 1].second, points[i].first,
                               points[i].second);
            return;
        }
        const double z0 = row + kRibbonBack;
        const double z1 = row + 1 - kRibbonBack;
        for (int c = 0; c < m_table.categories; ++c) {
            const double v = Clamp(m_table.At(s, c));
            // A step is level over its whole cell, from c to c + 1, unlike a line, which turns at
            // the middle of the cell.
            AddRibbonPiece(s, c, row, c, v, c + 1, v);
            if (c + 1 == m_table.categories)
                break;
            // The upright piece between two steps counts for the category on its left. The last
            // step has none.
            const double next = Clamp(m_table.At(s, c + 1));
            AddFace(Quad(sc.Project(c + 1, v, z0), sc.Project(c + 1, v, z1), sc.Project(c + 1, next, z1),
                         sc.Project(c + 1, next, z0)),
                    SeriesColor(s).darker(140), SceneFace::Side, s, c);
        }
    }

    // An area as a slab: its top pieces, its right end and its front, in that order.
    void AddSlab(int s, int row)
    {
        const ChartScene& sc = m_scene;
        const double z0 = row + kSlabGap;
        const double z1 = row + 1 - kSlabGap;
        std::vector<double> xs;
        std::vector<std::pair<double, double>> spans;
        for (int c = 0; c < m_table.categories; ++c) {
            // When stacked, the lower edge follows the top of the areas beneath, so a slab need
            // not stand on zero.
            const auto [from, to] = Span(m_table, m_drawing, m_stacking, s, c);
            xs.push_back(c + 0.5);
            spans.emplace_back(Clamp(from), Clamp(to));
        }
        if (xs.empty())
            return;
        if (xs.size() == 1) {
            xs = {0.25, 0.75};
            // Doubles the one span to match the two x positions; both lists are walked with the
            // same index.
            spans.push_back(spans[0]);
        }
        const QColor color = SeriesColor(s);
        for (size_t i = 1; i < xs.size(); ++i)
            AddFace(Quad(sc.Project(xs[i - 1], spans[i - 1].second, z0), sc.Project(xs[i], spans[i].second, z0),
                         sc.Project(xs[i], spans[i].second, z1), sc.Project(xs[i - 1], spans[i - 1].second, z1)),
                    color.lighter(135), SceneFace::Top, s, static_cast<int>(i - 1));
        const double last = xs.back();
        AddFace(Quad(sc.Project(last, spans.back().first, z0), sc.Project(last, spans.back().first, z1),
                     sc.Project(last, spans.back().second, z1), sc.Project(last, spans.back().second, z0)),
                color.darker(140), SceneFace::Side, s, m_table.categories - 1);
        QPolygonF front;
        // Goes right along the tops and then back along the bottoms, which closes the outline
        // without crossing. The face spans all categories and is therefore stored with category
        // -1.
        for (size_t i = 0; i < xs.size(); ++i)
            front << sc.Project(xs[i], spans[i].second, z0);
        for (size_t i = xs.size(); i-- > 0;)
            front << sc.Project(xs[i], spans[i].first, z0);
        AddFace(front, color, SceneFace::Front, s, -1);
    }

    const CMSChart& m_chart;
    QFont m_font;
    QFontMetricsF m_metrics;
    Drawing m_drawing;
    bool m_stacking;
    Table m_table;
    double m_step = 1;
    std::vector<double> m_ticks;
    // Filled step by step and moved out by Build.
    ChartScene m_scene;
};

void PaintText(QPainter& painter, const SceneText& text)
{
    painter.setFont(text.font);
    painter.setPen(Qt::black);
    if (!text.vertical) {
        painter.drawText(text.box, text.alignment, text.text);
        return;
    }
    // Turns the painter about the centre of the box so the text reads upwards. The box swaps its
    // sides for that: one of 16 by 200 is drawn into as 200 by 16. Restoring undoes the turn
    // before the next text.
    painter.save();
    painter.translate(text.box.center());
    painter.rotate(-90);
    painter.drawText(QRectF(-text.box.height() / 2, -text.box.width() / 2, text.box.height(), text.box.width()),
                     text.alignment, text.text);
    painter.restore();
}

} // namespace

// The scene is laid out for these bounds, this font and the chart's present state; a change to one
// of them calls for a new scene.
ChartScene BuildChartScene(const CMSChart& chart, const QRectF& bounds, const QFont& font)
{
    return SceneBuilder(chart, bounds, font).Build();
}

void PaintChartScene(QPainter& painter, const ChartScene& scene)
{
    painter.fillRect(scene.bounds, Qt::white);
    // Width 0 is Qt's cosmetic pen, one pixel wide at any scale.
    painter.setPen(QPen(QColor(0x9a9a9a), 0));
    for (const SceneFace& wall : scene.walls) {
        painter.setBrush(wall.fill);
        painter.drawPolygon(wall.outline);
    }
    painter.setPen(QPen(QColor(0xb4b4b4), 0));
    for (const QLineF& line : scene.grid)
        painter.drawLine(line);
    // Must keep the order of the list: there is no depth test, so a later face simply paints over
    // an earlier one.
    for (const SceneFace& face : scene.faces) {
        painter.setPen(QPen(face.fill.darker(150), 0));
        painter.setBrush(face.fill);
        painter.drawPolygon(face.outline);
    }
    // The box stays empty when AddLegend had nothing to show.
    if (!scene.legendBox.isEmpty()) {
        painter.setPen(QPen(QColor(0x9a9a9a), 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(scene.legendBox);
        for (const SceneFace& key : scene.legendKeys) {
            painter.setPen(QPen(key.fill.darker(150), 0));
            painter.setBrush(key.fill);
            painter.drawPolygon(key.outline);
        }
    }
    // Texts come last so that no face covers a label.
    for (const SceneText& text : scene.texts)
        PaintText(painter, text);
}

} // namespace tv::mschart
