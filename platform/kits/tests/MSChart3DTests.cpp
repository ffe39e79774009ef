// The chart control's 3D picture: series rows in depth, boxes, ribbons and slabs, the axis
// texts with the depth title, hit-testing, tables the caller got wrong, and the picture the
// control's window paints.
#include "platform/kits/MSChart.h"
#include "platform/kits/MSChart3D.h"

#include "tests/support/GuiHelpers.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace tv::mschart;

namespace {

// The whole picture's area; the tests check that titles and labels stay inside it.
const QRectF kBounds(0, 0, 700, 450);

// Sales of three product groups (the series, in columns) over `months` months.
void FillSales(CMSChart& chart, long type, int months = 4, bool stacking = false)
{
    CChartDataArray data;
    data.Create(months, 3);
    // Rows and columns count from 1. The values rise with both the series and the month, from 50
    // (series 1, month 1) to 160 (series 3, month 4), and the tests on heights and slopes rely on
    // that.
    for (int m = 1; m <= months; ++m)
        for (int c = 1; c <= 3; ++c)
            data.PutElement(m, c, CString(QString::number(40 * c + 10 * m)));
    chart.SetChartData(data);
    chart.SetColumnLabelCount(3);
    const char16_t* names[] = {u"Φάρμακα", u"Καλλυντικά", u"Παραφάρμακα"};
    for (short c = 1; c <= 3; ++c) {
        // SetColumnLabel names the column chosen last, so SetColumn must come before it.
        chart.SetColumn(c);
        chart.SetColumnLabel(CString(names[c - 1]));
    }
    chart.SetTitleText(CString(u"Πωλήσεις εξαμήνου"));
    chart.SetAxisTitle(VtChAxisIdX, CString(u"Μήνας"));
    chart.SetAxisTitle(VtChAxisIdY, CString(u"Ευρώ"));
    chart.SetAxisTitle(VtChAxisIdZ, CString(u"Κατηγορία"));
    chart.SetShowLegend(TRUE);
    chart.SetStacking(stacking ? TRUE : FALSE);
    chart.SetChartType(type);
}

// Lays the picture out straight from the chart's data, so the tests using it need no window for
// the control.
ChartScene Scene(const CMSChart& chart)
{
    return BuildChartScene(chart, kBounds, QApplication::font());
}

// The smallest rectangle around all faces of one series; it stays empty when the series has none,
// which the callers check.
QRectF SeriesBounds(const ChartScene& scene, int series)
{
    QRectF bounds;
    for (const SceneFace& face : scene.faces)
        if (face.series == series)
            bounds = bounds.united(face.outline.boundingRect());
    return bounds;
}

// The result points into `scene.faces`, so the scene must outlive it. Null when the series has no
// such part in that category.
const SceneFace* FindFace(const ChartScene& scene, int series, int category, SceneFace::Part part)
{
    for (const SceneFace& face : scene.faces)
        if (face.series == series && face.category == category && face.part == part)
            return &face;
    return nullptr;
}

QPointF Centre(const QPolygonF& polygon)
{
    return polygon.boundingRect().center();
}

// A point just below the top edge of a bar's front: nearer bars may hide the rest of it.
QPointF NearTop(const SceneFace& front)
{
    // y grows downwards, so adding 3 to the top moves the point into the bar.
    const QRectF box = front.outline.boundingRect();
    return QPointF(box.center().x(), box.top() + 3);
}

// The types drawn as rows in depth; the tests run over all of them to hold the shared layout rules
// for each.
const long kDepthTypes[] = {VtChChartType3dBar, VtChChartType3dLine, VtChChartType3dArea, VtChChartType3dStep,
                            VtChChartType3dCombination};

} // namespace

TEST(MSChart3D, LaterSeriesLieFurtherBackInEveryDepthType)
{
    for (long type : kDepthTypes) {
        CMSChart chart;
        FillSales(chart, type);
        const ChartScene scene = Scene(chart);
        EXPECT_EQ(3, scene.rows) << type;
        // A step to the next row goes right and up; up is a negative y on the screen.
        EXPECT_GT(scene.rowStep.x(), 0) << type;
        EXPECT_LT(scene.rowStep.y(), 0) << type;
        // Compares each series with the one in front of it: further right at its left edge and
        // higher at its bottom edge.
        for (int s = 1; s < 3; ++s) {
            const QRectF nearer = SeriesBounds(scene, s - 1);
            const QRectF further = SeriesBounds(scene, s);
            ASSERT_FALSE(further.isEmpty()) << type << " series " << s;
            EXPECT_GT(further.left(), nearer.left()) << type << " series " << s;
            EXPECT_LT(further.bottom(), nearer.bottom()) << type << " series " << s;
        }
        // Painted from the back: every face of a further series comes before those of a nearer one.
        int lastSeries = 3;
        // Starts above the highest index, 2, so the series may only stay the same or fall: all
        // faces of 2, then 1, then 0.
        for (const SceneFace& face : scene.faces) {
            EXPECT_LE(face.series, lastSeries) << type;
            lastSeries = face.series;
        }
    }
}

TEST(MSChart3D, ABarIsABoxWithALighterTopAndADarkerSide)
{
    CMSChart chart;
    FillSales(chart, VtChChartType3dBar);
    const ChartScene scene = Scene(chart);
    for (int s = 0; s < 3; ++s) {
        for (int c = 0; c < 4; ++c) {
            const SceneFace* front = FindFace(scene, s, c, SceneFace::Front);
            const SceneFace* top = FindFace(scene, s, c, SceneFace::Top);
            const SceneFace* side = FindFace(scene, s, c, SceneFace::Side);
            ASSERT_TRUE(front && top && side) << s << "," << c;
            EXPECT_EQ(SeriesColor(s), front->fill);
            EXPECT_GT(top->fill.lightness(), front->fill.lightness());
            EXPECT_LT(side->fill.lightness(), front->fill.lightness());
            const QRectF f = front->outline.boundingRect();
            // The faces must meet without a gap: the top's lower edge is the front's upper edge,
            // and the side begins where the front ends.
            EXPECT_NEAR(f.top(), top->outline.boundingRect().bottom(), 0.01);
            EXPECT_NEAR(f.right(), side->outline.boundingRect().left(), 0.01);
            // Rises from 0 in proportion to the value: 40 * series + 10 * month.
            const QPointF base = scene.Project(c + 0.5, 0, 0);
            // Pixels for one unit of value, from the front's height and the range of the value
            // axis.
            const double perUnit = scene.front.height() / (scene.high - scene.low);
            // For s = 1 and c = 2 the value is 40 * 2 + 10 * 3 = 110, so the front must be 110
            // units high.
            EXPECT_NEAR(f.bottom() - f.top(), (40.0 * (s + 1) + 10.0 * (c + 1)) * perUnit, 0.01);
            // `base` lies on the floor at depth 0. The front of a bar stands 0.15 of a row inside
            // its own row, so series 1 is raised by 1.15 row steps.
            EXPECT_NEAR(f.bottom(), base.y() + scene.rowStep.y() * (s + 0.15), 0.01);
            // The hit gives series and category, in that order; (-1, -1) below means that nothing
            // was hit.
            EXPECT_EQ(std::make_pair(s, c), scene.HitTest(NearTop(*front)));
        }
    }
    EXPECT_EQ(std::make_pair(-1, -1), scene.HitTest(QPointF(2, 2)));
    // The back wall between two bars of the last row.
    EXPECT_EQ(std::make_pair(-1, -1), scene.HitTest(scene.Project(1.0, scene.high * 0.95, 3)));
}

TEST(MSChart3D, LinesAreRibbonsAndAreasSlabs)
{
    // A line or area joins four values with three pieces, while a step has one flat piece for each
    // value.
    const struct {
        long type;
        SceneFace::Part surface;
        int surfacesPerSeries;   // the upper pieces of a series over four categories
    } cases[] = {
        {VtChChartType3dLine, SceneFace::Top, 3},
        {VtChChartType3dStep, SceneFace::Top, 4},
        {VtChChartType3dArea, SceneFace::Top, 3},
    };
    for (const auto& c : cases) {
        CMSChart chart;
        FillSales(chart, c.type);
        const ChartScene scene = Scene(chart);
        std::map<int, int> surfaces;
        for (const SceneFace& face : scene.faces) {
            // Walls and floor are not among the faces, so each face belongs to a series.
            ASSERT_GE(face.series, 0) << c.type;
            if (face.part != c.surface)
                continue;
            ++surfaces[face.series];
            // A surface has depth: its back edge lies a row step's part up and to the right.
            const QRectF box = face.outline.boundingRect();
            EXPECT_GT(box.width(), 0) << c.type;
            EXPECT_GT(face.fill.lightness(), SeriesColor(face.series).lightness()) << c.type;
        }
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(c.surfacesPerSeries, surfaces[s]) << c.type << " series " << s;
        // The values rise month by month: the upper surface climbs from left to right.
        const SceneFace* first = FindFace(scene, 0, 0, c.surface);
        // A piece carries the category it starts from, so the last one is surfacesPerSeries - 1: 2
        // for lines and areas, 3 for steps.
        const SceneFace* last = FindFace(scene, 0, c.surfacesPerSeries - 1, c.surface);
        ASSERT_TRUE(first && last) << c.type;
        // Higher on the picture means a smaller y.
        EXPECT_LT(Centre(last->outline).y(), Centre(first->outline).y()) << c.type;
        // A hit on a ribbon or slab gives the category its piece starts from.
        EXPECT_EQ(std::make_pair(0, 0), scene.HitTest(Centre(first->outline))) << c.type;
    }
}

// Positive values pile up from 0 and negative ones down from 0, each on its own: 20 covers 0 to
// 20, -10 covers -10 to 0, and 30 goes on from 20 to 50.
TEST(MSChart3D, StackedBarsShareOneRowAndPileUpAndDown)
{
    CMSChart chart;
    CChartDataArray data;
    data.Create(1, 3);
    data.PutElement(1, 1, CString("20"));
    data.PutElement(1, 2, CString("-10"));
    data.PutElement(1, 3, CString("30"));
    chart.SetChartData(data);
    chart.SetStacking(TRUE);
    chart.SetChartType(VtChChartType3dBar);
    const ChartScene scene = Scene(chart);
    EXPECT_EQ(1, scene.rows);
    const double perUnit = scene.front.height() / (scene.high - scene.low);
    const struct {
        int series;
        double bottom;
        double top;
    } pieces[] = {{0, 0, 20}, {1, -10, 0}, {2, 20, 50}};
    for (const auto& p : pieces) {
        const SceneFace* front = FindFace(scene, p.series, 0, SceneFace::Front);
        ASSERT_TRUE(front) << p.series;
        const QRectF box = front->outline.boundingRect();
        // The zero line at the depth of the bars' fronts; each piece's edges are measured from it
        // in value units.
        const QPointF zero = scene.Project(0.5, 0, 0.15);
        EXPECT_NEAR(zero.y() - p.bottom * perUnit, box.bottom(), 0.01) << p.series;
        EXPECT_NEAR(zero.y() - p.top * perUnit, box.top(), 0.01) << p.series;
    }
    // The axis has to cover the piled sums, not just the single values: the top piece ends at 50
    // although the largest value is 30.
    EXPECT_LE(scene.low, -10);
    EXPECT_GE(scene.high, 50);
}

TEST(MSChart3D, TheAxisTitlesAndTheDepthAxisAreLaidOut)
{
    for (long type : kDepthTypes) {
        CMSChart chart;
        FillSales(chart, type);
        const ChartScene scene = Scene(chart);
        const SceneText* z = scene.FindText(SceneText::ZTitle);
        ASSERT_TRUE(z) << type;
        EXPECT_EQ(QStringLiteral("Κατηγορία"), z->text);
        EXPECT_TRUE(kBounds.contains(z->box)) << type;
        // Right of the front face, on the side where the rows go back.
        EXPECT_GE(z->box.left(), scene.front.right()) << type;
        // The depth title must be clear of every drawn face, judged by the face's bounding
        // rectangle, which is stricter than its outline.
        for (const SceneFace& face : scene.faces)
            EXPECT_FALSE(face.outline.boundingRect().intersects(z->box)) << type;
        for (const SceneText& text : scene.texts) {
            EXPECT_TRUE(kBounds.contains(text.box)) << type << " " << text.text.toStdString();
            // Compared by address, because the title would otherwise be found to intersect itself.
            if (&text != z) {
                EXPECT_FALSE(text.box.intersects(z->box)) << type << " " << text.text.toStdString();
            }
        }
        // One name per row along the floor's right edge, further rows higher up.
        double lastY = kBounds.bottom();
        int names = 0;
        for (const SceneText& text : scene.texts) {
            if (text.role != SceneText::SeriesLabel)
                continue;
            // The counter doubles as the series index, so this also requires the labels to come in
            // series order.
            EXPECT_EQ(chart.SeriesName(names).qt(), text.text);
            EXPECT_LT(text.box.center().y(), lastY);
            EXPECT_GT(text.box.left(), scene.front.right());
            lastY = text.box.center().y();
            ++names;
        }
        EXPECT_EQ(3, names) << type;
        ASSERT_TRUE(scene.FindText(SceneText::YTitle));
        EXPECT_TRUE(scene.FindText(SceneText::YTitle)->vertical);
        ASSERT_TRUE(scene.FindText(SceneText::XTitle));
        EXPECT_GT(scene.FindText(SceneText::XTitle)->box.top(), scene.front.bottom());
        EXPECT_FALSE(scene.legendBox.isEmpty());
        // From left to right the order is front face, depth title, legend.
        EXPECT_GT(scene.legendBox.left(), z->box.right());
    }
}

TEST(MSChart3D, TablesTheCallerGotWrongStillLayOut)
{
    // Each case strains one thing: no cells at all, a single category, text and a number too large
    // for a double, a range too wide, and only negative values with a decimal comma. Cells not
    // listed are left unset.
    const struct {
        const char* name;
        int rows;
        int columns;
        std::vector<std::tuple<int, int, const char*>> values;
    } cases[] = {
        {"no table", 0, 0, {}},
        {"one cell", 1, 1, {{1, 1, "5"}}},
        {"no numbers", 2, 2, {{1, 1, "abc"}, {2, 2, "1e999"}}},
        {"values far apart", 2, 1, {{1, 1, "1e308"}, {2, 1, "-1e308"}}},
        {"all negative", 2, 2, {{1, 1, "-5"}, {2, 2, "-0,5"}}},
    };
    for (const auto& c : cases) {
        for (long type : kDepthTypes) {
            for (bool stacking : {false, true}) {
                CMSChart chart;
                CChartDataArray data;
                data.Create(c.rows, c.columns);
                for (const auto& [row, column, value] : c.values)
                    data.PutElement(row, column, CString(value));
                chart.SetChartData(data);
                chart.SetStacking(stacking ? TRUE : FALSE);
                chart.SetChartType(type);
                const ChartScene scene = Scene(chart);
                EXPECT_EQ(3u, scene.walls.size()) << c.name;
                // Holds even without any number: an empty range would make the scale divide by
                // zero.
                EXPECT_LT(scene.low, scene.high) << c.name;
                // From -1e308 to 1e308 the plain difference is 2e308, above the largest double of
                // about 1.8e308, so the range has to be kept from overflowing.
                EXPECT_TRUE(std::isfinite(scene.high - scene.low)) << c.name;
                for (const SceneFace& face : scene.faces)
                    for (const QPointF& p : face.outline) {
                        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y())) << c.name << " " << type;
                        // One pixel of tolerance is left around the picture's area.
                        EXPECT_TRUE(scene.bounds.adjusted(-1, -1, 1, 1).contains(p)) << c.name << " " << type;
                    }
            }
        }
    }
}

TEST(MSChart3D, TheControlPaintsTheDepthTypesAndQtChartsTheOthers)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), u"Γράφημα", WS_OVERLAPPEDWINDOW, 0, 0, 700, 450, nullptr,
                               nullptr));
    CMSChart chart;
    ASSERT_TRUE(chart.Create(CRect(0, 0, 700, 450), &frame, 1));
    frame.ShowWindow(SW_SHOW);
    FillSales(chart, VtChChartType3dBar);
    // Gives the window time to handle its pending events before the picture is asked for.
    tv::test::PumpFor(10);
    const ChartScene* scene = chart.DepthPicture();
    ASSERT_TRUE(scene);
    EXPECT_EQ(QRectF(chart.GetWidget()->rect()), scene->bounds);
    const QImage image = chart.GetWidget()->grab().toImage();
    for (int s = 0; s < 3; ++s) {
        const SceneFace* front = FindFace(*scene, s, 2, SceneFace::Front);
        ASSERT_TRUE(front);
        const QPoint at = NearTop(*front).toPoint();
        // The point is 3 pixels below the front's top edge, where the front's plain series colour
        // is expected, so this ties the painted image to the positions in the scene.
        EXPECT_EQ(SeriesColor(s).rgb(), image.pixelColor(at).rgb()) << s;
    }
    // Resizing lays the picture out again for the new size.
    frame.MoveWindow(0, 0, 500, 350);
    chart.MoveWindow(0, 0, 500, 350);
    tv::test::PumpFor(10);
    // The picture is asked for again, since the pointer obtained before the resize may no longer
    // hold.
    ASSERT_TRUE(chart.DepthPicture());
    EXPECT_EQ(QRectF(0, 0, 500, 350), chart.DepthPicture()->bounds);

    chart.SetChartType(VtChChartType2dBar);
    // A 2D type has no depth picture at all; going back to a 3D type must give one at once, with
    // no events handled in between.
    EXPECT_EQ(nullptr, chart.DepthPicture());
    chart.SetChartType(VtChChartType3dLine);
    ASSERT_TRUE(chart.DepthPicture());
    EXPECT_FALSE(chart.DepthPicture()->faces.empty());
    // The chart's window goes before the frame that is its parent.
    chart.DestroyWindow();
    frame.DestroyWindow();
}
