// The chart window: series by id, the settings' limits, the line chart's layout and scales
// for a table of data sets, the legend's lines, the pie array and slices, bad input, and the
// clipboard copy that must be the window's own picture.
#include "tvframelib/chart/DataChart.h"

#include "platform/mfc/ColorDialog.h"
#include "tests/support/GuiHelpers.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Checks the chart's numbers without a window and its pictures with one. The DataChart tests fill
// a chart, call CalcDatas with a client rectangle and read back the scales and rectangles it
// worked out; CalcDatas must run before those are read, and again after a change to a label, title
// or legend. The DataChartWindow tests show a ChartWindow, grab its picture and look at pixels or
// at the clipboard. This rectangle is the client area behind the worked numbers in the layout and
// legend tests.
const CRect kClient(0, 0, 800, 600);

// A chart window inside a top-level parent, shown and painted.
class ChartWindow {
public:
    explicit ChartWindow(CRect rect = CRect(0, 0, 640, 420))
    {
        parent.CreateEx(0, AfxRegisterWndClass(0), u"Chart", WS_OVERLAPPEDWINDOW, 0, 0, rect.Width() + 20,
                        rect.Height() + 20, nullptr, nullptr);
        chart.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, &parent, 1);
        parent.ShowWindow(SW_SHOW);
    }
    // The fixed pixel format lets a test compare this picture bit for bit with a clipboard image
    // converted to the same format.
    QImage Picture()
    {
        tv::test::PumpFor(20);
        return chart.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Members are destroyed in reverse order, so the child chart goes before its parent window.
    // Keep the parent declared first.
    CWnd parent;
    CDataChart chart;
};

} // namespace

TEST(DataChart, AddCreatesASeriesPerIdAndAppendsToIt)
{
    CDataChart chart;
    EXPECT_TRUE(chart.Add(5, 3, 7.5));
    ASSERT_EQ(1, chart.GetSeriesCount());
    // The series exists already, so this label is ignored. Series 5 was created without one and
    // keeps the default "Data Series 5".
    EXPECT_TRUE(chart.Add(5, 4, 8.0, CString(u"αγνοείται")));
    EXPECT_TRUE(chart.Add(9, 1, 1.0, CString(u"Πωλήσεις")));
    ASSERT_EQ(2, chart.GetSeriesCount());
    CDataSeries* five = chart.LookUp(5);
    ASSERT_NE(nullptr, five);
    EXPECT_EQ(2, five->GetDatasetSize());
    EXPECT_EQ(QStringLiteral("Data Series 5"), five->GetLabel().qt());
    CString label;
    EXPECT_TRUE(chart.GetDatasetLabel(9, label));
    EXPECT_EQ(QStringLiteral("Πωλήσεις"), label.qt());
    EXPECT_EQ(nullptr, chart.LookUp(6));

    double y = 0;
    EXPECT_TRUE(chart.SetData(5, 4, 12.0));
    EXPECT_TRUE(chart.GetData(5, 4, y));
    EXPECT_DOUBLE_EQ(12.0, y);
    // Every dataset operation on a missing id fails and changes nothing.
    int value = 0;
    COLORREF color = 0;
    EXPECT_FALSE(chart.SetData(6, 4, 1.0));
    EXPECT_FALSE(chart.GetData(6, 4, y));
    EXPECT_FALSE(chart.SetDatasetLabel(6, label));
    EXPECT_FALSE(chart.GetDatasetLabel(6, label));
    EXPECT_FALSE(chart.SetDatasetMarker(6, 1));
    EXPECT_FALSE(chart.GetDatasetMarker(6, value));
    EXPECT_FALSE(chart.SetDatasetMarkerRatio(6, 1));
    EXPECT_FALSE(chart.GetDatasetMarkerRatio(6, value));
    EXPECT_FALSE(chart.SetDatasetPenSize(6, 1));
    EXPECT_FALSE(chart.GetDatasetPenSize(6, value));
    EXPECT_FALSE(chart.SetDatasetPenColor(6, 1));
    EXPECT_FALSE(chart.GetDatasetPenColor(6, color));
    // Only Add creates a series; the failed calls for id 6 must not have left one behind.
    EXPECT_EQ(2, chart.GetSeriesCount());
}

TEST(DataChart, SettingsKeepTheirLimits)
{
    CDataChart chart;
    chart.Add(1, 1, 1);
    // Ticks are pulled into 0 to 100, so 250 gives 100 and -4 gives 0.
    const struct {
        int given;
        int ticks;
    } ticks[] = {{250, 100}, {100, 100}, {20, 20}, {0, 0}, {-4, 0}};
    for (const auto& c : ticks) {
        chart.SetYTicks(c.given);
        EXPECT_EQ(c.ticks, chart.GetYTicks()) << c.given;
    }
    // A label step below 1 becomes 1.
    const struct {
        int given;
        int step;
    } steps[] = {{0, 1}, {-5, 1}, {1, 1}, {2, 2}, {7, 7}};
    for (const auto& c : steps) {
        chart.SetXLabelStep(c.given);
        EXPECT_EQ(c.step, chart.GetXLabelStep()) << c.given;
    }
    // Unlike ticks and steps, a rounding of zero or less is refused, and the old value, here the
    // default 10, stays.
    EXPECT_FALSE(chart.SetRoundY(0));
    EXPECT_FALSE(chart.SetRoundY(-2.5));
    EXPECT_DOUBLE_EQ(10.0, chart.GetRoundY());
    EXPECT_TRUE(chart.SetRoundY(0.5));
    EXPECT_DOUBLE_EQ(0.5, chart.GetRoundY());

    int size = 0;
    // The chart passes the size on to the series, which applies its own limits. The call still
    // returns TRUE when the size was cut, as with 15 to 10.
    const struct {
        int given;
        int kept;
    } pens[] = {{15, 10}, {1, 1}, {5, 5}};
    for (const auto& c : pens) {
        EXPECT_TRUE(chart.SetDatasetPenSize(1, c.given));
        EXPECT_TRUE(chart.GetDatasetPenSize(1, size));
        EXPECT_EQ(c.kept, size);
    }
}

// The X range keeps its start and widens its end to a whole number of label steps: 1 to 8 with
// step 3 needs three steps and ends at 10. The Y maximum goes to the next multiple above it, even
// from a multiple: 37.2 gives 40, but 40 gives 50. A negative minimum does the same downwards, so
// -10 gives -20, and a minimum of zero or more gives 0. When all values are negative the top is
// still one step above zero. A single X value gets one step of width.
TEST(DataChart, ScalesWidenToTheLabelStepAndTheRounding)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> points;
        int step;
        double round;
        int xMin, xMax;
        double yMin, yMax;
    };
    const Case cases[] = {
        {"X 1..7, step 3 is a multiple", {{1, 5}, {7, 9}}, 3, 10, 1, 7, 0, 10},
        {"X 1..8, step 3 widens", {{1, 5}, {8, 9}}, 3, 10, 1, 10, 0, 10},
        {"maximum on a multiple gains a step", {{1, 40}, {2, 12}}, 1, 10, 1, 2, 0, 50},
        {"37.2 rounds to 40", {{1, 37.2}, {2, 1}}, 1, 10, 1, 2, 0, 40},
        {"-10 becomes -20", {{1, -10}, {2, 5}}, 1, 10, 1, 2, -20, 10},
        {"-3.5 becomes -10", {{1, -3.5}, {2, 5}}, 1, 10, 1, 2, -10, 10},
        {"all below zero", {{2, -7}, {4, -3}}, 1, 10, 2, 4, -10, 10},
        {"rounding 25", {{0, 3}, {10, 60}}, 5, 25, 0, 10, 0, 75},
        {"rounding below one", {{1, 0.3}, {3, 1.26}}, 1, 0.5, 1, 3, 0, 1.5},
        {"one X value still spreads", {{5, 2}, {5, 3}}, 2, 10, 5, 7, 0, 10},
        {"X values above 32768", {{40000, 1}, {40004, 2}}, 1, 10, 40000, 40004, 0, 10},
        {"X values below zero", {{-3, 1}, {-1, 2}}, 1, 10, -3, -1, 0, 10},
        {"X values ending at zero", {{-4, 1}, {0, 2}}, 2, 10, -4, 0, 0, 10},
    };
    for (const Case& c : cases) {
        CDataChart chart;
        for (const auto& [x, y] : c.points)
            chart.Add(1, x, y);
        chart.SetXLabelStep(c.step);
        chart.SetRoundY(c.round);
        EXPECT_TRUE(chart.CalcDatas(kClient)) << c.name;
        EXPECT_EQ(c.xMin, chart.GetXMin()) << c.name;
        EXPECT_EQ(c.xMax, chart.GetXMax()) << c.name;
        EXPECT_DOUBLE_EQ(c.yMin, chart.GetYMin()) << c.name;
        EXPECT_DOUBLE_EQ(c.yMax, chart.GetYMax()) << c.name;
    }
}

TEST(DataChart, RangesSpanAllSeriesAndOnlyWiden)
{
    CDataChart chart;
    // The range is taken over both series: X 2 to 10 and Y -15 to 5, which rounds to -20 and 10.
    chart.Add(1, 2, 5);
    chart.Add(2, 10, -15);
    ASSERT_TRUE(chart.CalcDatas(kClient));
    EXPECT_EQ(2, chart.GetXMin());
    EXPECT_EQ(10, chart.GetXMax());
    EXPECT_DOUBLE_EQ(-20, chart.GetYMin());
    EXPECT_DOUBLE_EQ(10, chart.GetYMax());
    // A chart without points has no X range.
    CDataChart empty;
    EXPECT_FALSE(empty.CalcDatas(kClient));
    // A second layout (a repaint) keeps the scale where it was.
    ASSERT_TRUE(chart.CalcDatas(kClient));
    // Rounding must start from the data again. The rounded limits are multiples themselves, and
    // putting them through the rule once more would give -30 and 20.
    EXPECT_DOUBLE_EQ(-20, chart.GetYMin());
    EXPECT_DOUBLE_EQ(10, chart.GetYMax());
}

TEST(DataChart, LayoutRectanglesFollowTheClientArea)
{
    CDataChart chart;
    chart.Add(1, 0, 1);
    chart.Add(1, 10, 2);
    chart.SetTitle(CString(u"Πωλήσεις"));
    ASSERT_TRUE(chart.CalcDatas(kClient));
    // The margins are 10 at the sides and 7 at the top and bottom. Inside them the title takes 52,
    // the two scales take 54 each, and the plot ends 5 before the legend: 790 - 123 - 5 = 662.
    EXPECT_EQ(CRect(10, 7, 790, 593), chart.InnerRect());
    EXPECT_EQ(CRect(10, 7, 790, 59), chart.TitleRect());
    EXPECT_EQ(CRect(10, 59, 790, 593), chart.AreaRect());
    EXPECT_EQ(CRect(10, 59, 64, 539), chart.YScaleRect());
    EXPECT_EQ(CRect(667, 59, 790, 593), chart.LegendRect());   // "Data Series 1": 12 * 13 / 2 + 45
    EXPECT_EQ(CRect(64, 539, 662, 593), chart.XScaleRect());
    EXPECT_EQ(CRect(64, 59, 662, 539), chart.PlotRect());
    // Window coordinates grow downwards, so the lowest value sits at the plot's bottom edge, 539.
    // The data end at 2, but the Y scale ends at 10, so (10, 10) is the top right corner.
    EXPECT_EQ(CPoint(64, 539), chart.ToPlot(0, 0));
    EXPECT_EQ(CPoint(662, 59), chart.ToPlot(10, 10));
    chart.SetDatasetLabel(1, CString(u"Α"));
    ASSERT_TRUE(chart.CalcDatas(kClient));
    // One character would need only 12 * 1 / 2 + 45 = 51, so the minimum applies.
    EXPECT_EQ(88, chart.LegendRect().Width());   // the minimum width

    chart.ShowLegend(FALSE);
    chart.SetTitle(CString());
    ASSERT_TRUE(chart.CalcDatas(kClient));
    // A hidden legend keeps a rectangle of no width at the right edge, so the plot still ends 5
    // before it, at 785. With no title the top moves up from 59 to 7.
    EXPECT_EQ(CRect(790, 7, 790, 593), chart.LegendRect());
    EXPECT_EQ(785, chart.PlotRect().right);
}

TEST(DataChart, LegendWidensForLongLabelsUpToThirtyPercent)
{
    CDataChart chart;
    chart.Add(1, 1, 1, CString(u"Μεσαία ετικέτα σειράς"));   // 21 characters: 12 * 21 / 2 + 45 = 171
    ASSERT_TRUE(chart.CalcDatas(kClient));
    EXPECT_EQ(171, chart.LegendRect().Width());
    // The longest label decides the width: 12 * 60 / 2 + 45 = 405 is over the limit, so the legend
    // gets 30 percent of the inner width of 780, which is 234.
    chart.Add(2, 1, 1, CString(QString(60, u'Ω')));
    ASSERT_TRUE(chart.CalcDatas(kClient));
    EXPECT_EQ(780 * 30 / 100, chart.LegendRect().Width());
}

TEST(DataChart, LegendLinesCutLongLabelsAndStopAtTheAvailableHeight)
{
    CDataChart chart;
    chart.Add(1, 1, 1, CString(u"Σύντομη"));
    chart.Add(2, 1, 1, CString(QString(100, u'Α')));   // cut into pieces
    ASSERT_TRUE(chart.CalcDatas(kClient));
    // The plan has one entry per series in each list: the characters in a piece (0 when the label
    // is not cut), the lines the label needs, and the lines it gets.
    CDataChart::LegendLines plan = chart.CalcLegendLine();
    // The order matters in whole numbers: 189 / 12 is 15 and twice that is 30, while 378 / 12
    // would give 31. A label of 100 characters in pieces of 30 needs 4 lines.
    const int pieces = 2 * ((780 * 30 / 100 - 45) / 12);   // 2 * (234 - 45) / 12 = 30
    EXPECT_EQ((std::vector<int>{0, pieces}), plan.chars);
    EXPECT_EQ((std::vector<int>{1, 4}), plan.wanted);
    EXPECT_EQ((std::vector<int>{1, 4}), plan.lines);

    // A low window: only the lines that fit are handed out.
    ASSERT_TRUE(chart.CalcDatas(CRect(0, 0, 800, 120)));
    plan = chart.CalcLegendLine();   // room: 118 * 0.9 - 29 = 77; two entries take 44, a line 17
    // After the two entries 77 - 44 = 33 is left, which holds one more line of 17. The second
    // label gets that line and has 2 of the 4 it needs.
    EXPECT_EQ((std::vector<int>{1, 2}), plan.lines);

    // Too low for the entries themselves: nothing is given lines.
    ASSERT_TRUE(chart.CalcDatas(CRect(0, 0, 800, 60)));
    plan = chart.CalcLegendLine();
    EXPECT_EQ((std::vector<int>{0, 0}), plan.lines);
}

TEST(DataChart, PieArrayRowsAndColumns)
{
    // These cases fit a row count that is the whole part of the square root, with enough columns
    // for the rest. For 10 that is 3 rows and 4 columns; for 100000 it is 316 rows, and 316 * 316
    // = 99856 is too few, so there are 317 columns.
    const struct {
        int series;
        int rows;
        int columns;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {4, 2, 2}, {5, 2, 3},
                 {9, 3, 3}, {10, 3, 4}, {17, 4, 5}, {100000, 316, 317}};
    for (const auto& c : cases) {
        int rows = -1;
        int columns = -1;
        CDataChart::PieGrid(c.series, rows, columns);
        EXPECT_EQ(c.rows, rows) << c.series << " series";
        EXPECT_EQ(c.columns, columns) << c.series << " series";
    }
    // Ten pies make a grid of 3 by 4, so a cell is 100 by 100. Cells fill row by row: index 9 is
    // row 2, column 1, both from 0.
    const CRect area(0, 0, 400, 300);
    EXPECT_EQ(CRect(0, 0, 100, 100), CDataChart::PieCell(0, 10, area));
    EXPECT_EQ(CRect(300, 0, 400, 100), CDataChart::PieCell(3, 10, area));
    EXPECT_EQ(CRect(100, 200, 200, 300), CDataChart::PieCell(9, 10, area));
    // The grid has 12 cells, but an index past the last pie gets an empty rectangle.
    EXPECT_EQ(CRect(), CDataChart::PieCell(10, 10, area));
}

TEST(DataChart, PieSlicesSkipTinyAndNegativeValuesAndEmptyTotals)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        size_t slices;
        int skipped;
    };
    // A value of 2 in 1002 is about 0.2 percent and is skipped. When the total is zero or negative
    // there are no slices, and nothing counts as skipped either.
    const Case cases[] = {
        {"all drawn", {1, 2, 3}, 3, 0},
        {"2 of 1002 is too small", {1000, 2}, 1, 1},
        {"negative values are left out", {10, -2, 5}, 2, 1},
        {"zero total", {0, 0}, 0, 0},
        {"negative total", {-5, 2}, 0, 0},
        {"no points", {}, 0, 0},
    };
    for (const Case& c : cases) {
        CDataSeries series;
        for (size_t i = 0; i < c.values.size(); ++i)
            series.Add(static_cast<int>(i) + 1, c.values[i]);
        // Starts at -1 so that a call that leaves the count unset shows up.
        int skipped = -1;
        const auto slices = CDataChart::PieSlices(&series, skipped);
        EXPECT_EQ(c.slices, slices.size()) << c.name;
        EXPECT_EQ(c.skipped, skipped) << c.name;
        // Each slice starts where the one before it ended, the first at 0, so a skipped value
        // leaves no gap in the circle.
        double previous = 0;
        for (const auto& slice : slices) {
            EXPECT_DOUBLE_EQ(previous, slice.start) << c.name;
            EXPECT_GT(slice.end, slice.start) << c.name;
            previous = slice.end;
        }
    }
    CDataSeries three;
    for (int i = 1; i <= 3; ++i)
        three.Add(i * 10, 1);
    int skipped = 0;
    // Slices carry the X of their point and their colour by position. Start and end are fractions
    // of the circle, so three equal values end at 1, within the rounding of thirds.
    const auto slices = CDataChart::PieSlices(&three, skipped);
    ASSERT_EQ(3u, slices.size());
    EXPECT_EQ(20, slices[1].x);
    EXPECT_EQ(2, slices[2].colorIndex);
    EXPECT_NEAR(1.0, slices[2].end, 1e-12);
}

TEST(DataChart, BackgroundColourFromTheColourDialog)
{
    CDataChart chart;
    COLORREF offered = 0;
    // The responder answers in place of a user: a colour means the dialog was accepted, an empty
    // optional means it was cancelled. The dialog must open with the current background, which is
    // white at first.
    tv::SetColorDialogResponder([&](const CColorDialog& dialog) -> std::optional<COLORREF> {
        offered = dialog.InitialColor();
        return RGB(10, 20, 30);
    });
    EXPECT_TRUE(chart.SetBkGnd());
    EXPECT_EQ(RGB(255, 255, 255), offered);
    EXPECT_EQ(RGB(10, 20, 30), chart.GetBkGnd());
    tv::SetColorDialogResponder([](const CColorDialog&) { return std::optional<COLORREF>(); });
    EXPECT_FALSE(chart.SetBkGnd());
    EXPECT_EQ(RGB(10, 20, 30), chart.GetBkGnd());
    // The responder is set for the whole program, so it is taken out again before other tests run.
    tv::SetColorDialogResponder({});
}

TEST(DataChartWindow, ClipboardBitmapIsTheWindowsPicture)
{
    for (int style : {CHART_STYLE_LINE, CHART_STYLE_PIE}) {
        ChartWindow window;
        CDataChart& chart = window.chart;
        chart.SetStyle(style);
        chart.SetTitle(CString(u"Πωλήσεις ανά μήνα"));
        chart.SetXText(CString(u"Μήνας"));
        chart.SetYText(CString(u"Ποσό"));
        chart.ShowGrid(TRUE);
        for (int x = 1; x <= 6; ++x) {
            chart.Add(1, x, x * 10.0, CString(u"Φάρμακα"));
            chart.Add(2, x, 70.0 - x * 5, CString(u"Παραφάρμακα"));
        }
        chart.SetDatasetPenColor(1, RGB(255, 0, 0));
        const QImage picture = window.Picture();
        ASSERT_TRUE(chart.CopyToClipboard()) << "style " << style;
        const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        // Sizes are compared first and end the test on a mismatch, so that a difference in size is
        // reported as such.
        ASSERT_EQ(picture.size(), copied.size()) << "style " << style;
        EXPECT_TRUE(picture == copied) << "style " << style;
        // Two blank pictures would also be equal; the white pixel in the margin shows that the
        // background was painted.
        EXPECT_EQ(QColor(Qt::white).rgb(), picture.pixel(5, 5)) << "style " << style;
    }
}

TEST(DataChartWindow, LineChartDrawsTheSeriesWhereTheLayoutPutsThem)
{
    ChartWindow window;
    CDataChart& chart = window.chart;
    chart.ShowLegend(FALSE);
    chart.Add(1, 0, 0);
    chart.Add(1, 10, 80);
    chart.SetDatasetPenColor(1, RGB(0, 0, 255));
    chart.SetDatasetMarker(1, CHART_MARKER_NONE);
    // A pen of 4 leaves room for rounding to whole pixels at the point checked below. The marker
    // and the legend are off, so nothing else can colour it.
    chart.SetDatasetPenSize(1, 4);
    const QImage picture = window.Picture();
    // Comes after Picture, because painting works out the layout that ToPlot uses. (5, 40) is
    // halfway between the two points, so it lies on the line whatever the Y scale is rounded to.
    const CPoint middle = chart.ToPlot(5, 40);
    EXPECT_EQ(qRgb(0, 0, 255), picture.pixel(middle.x, middle.y));
    // Above the line the plot shows the background.
    EXPECT_EQ(qRgb(255, 255, 255), picture.pixel(middle.x, middle.y - 30));
}

TEST(DataChartWindow, StyleWithoutDrawingLeavesTheWindowErased)
{
    ChartWindow window;
    window.chart.SetBkGnd(RGB(0, 128, 0));
    window.chart.Add(1, 1, 1);
    window.chart.SetStyle(2);
    const QImage picture = window.Picture();
    // A style that draws nothing does not paint the chart's own background either, so the middle
    // must not be the green set above.
    EXPECT_NE(qRgb(0, 128, 0), picture.pixel(picture.width() / 2, picture.height() / 2));
}

TEST(DataChartWindow, BadDataDrawsWithoutCrashing)
{
    // Each case fills a new, visible chart. Passing means that painting ends, gives a picture and
    // allows a clipboard copy; what the picture shows is not checked.
    const struct {
        const char* name;
        int style;
        std::function<void(CDataChart&)> fill;
    } cases[] = {
        {"no series, line", CHART_STYLE_LINE, [](CDataChart&) {}},
        {"no series, pies", CHART_STYLE_PIE, [](CDataChart&) {}},
        {"X values all 0", CHART_STYLE_LINE, [](CDataChart& c) { c.Add(1, 0, 5); }},
        {"one point", CHART_STYLE_LINE, [](CDataChart& c) { c.Add(1, 3, 5); }},
        {"extreme X values", CHART_STYLE_LINE,
         [](CDataChart& c) {
             // The distance between these two values is 4294967295, which does not fit in an int.
             c.Add(1, INT_MIN, 1);
             c.Add(1, INT_MAX, 2);
         }},
        {"huge Y values", CHART_STYLE_LINE,
         [](CDataChart& c) {
             // Both values fit in a double but are far outside the range of an int.
             c.Add(1, 1, 1e300);
             c.Add(1, 2, -1e300);
         }},
        {"many X labels", CHART_STYLE_LINE,
         [](CDataChart& c) {
             c.ShowGrid(TRUE);
             c.Add(1, 0, 1);
             // A loop that visited every X value here would take two thousand million turns in one
             // paint.
             c.Add(1, 2000000000, 2);
         }},
        {"zero and negative pie totals", CHART_STYLE_PIE,
         [](CDataChart& c) {
             // Series 1 has a total of 0 and series 2 a total of -3, so neither has a slice to
             // draw.
             c.Add(1, 1, 0);
             c.Add(2, 1, -4);
             c.Add(2, 2, 1);
         }},
        {"many pies", CHART_STYLE_PIE,
         [](CDataChart& c) {
             // By the grid rule 2000 pies make 44 rows and 46 columns, so in a window of 640 by
             // 420 a cell is less than 14 wide and 10 high.
             for (int id = 0; id < 2000; ++id)
                 c.Add(id, 1, id + 1);
         }},
        {"many legend entries", CHART_STYLE_LINE,
         [](CDataChart& c) {
             for (int id = 0; id < 300; ++id)
                 c.Add(id, id, id);
         }},
        {"legend font too large for a line", CHART_STYLE_LINE,
         [](CDataChart& c) {
             c.Add(1, 1, 1, CString(QString(40, u'Β')));
             // The size can be set only after Add has created the series. The sizes 400 and 0 lie
             // far on either side of the default 12, one too wide for a single character in the
             // legend and the other no size at all.
             c.LookUp(1)->SetLegendFontSize(400);
             c.Add(2, 1, 1, CString(QString(40, u'Γ')));
             c.LookUp(2)->SetLegendFontSize(0);
         }},
    };
    for (const auto& c : cases) {
        ChartWindow window;
        window.chart.SetStyle(c.style);
        c.fill(window.chart);
        const QImage picture = window.Picture();
        EXPECT_FALSE(picture.isNull()) << c.name;
        EXPECT_TRUE(window.chart.CopyToClipboard()) << c.name;
    }
}
