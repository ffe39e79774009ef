// The MS Chart dialog: the table, labels and axis titles handed to the chart control, the
// title with the chart type's name, the arrow keys that page through the types and switch
// the series between columns and rows, and tables the caller got wrong.
#include "tvframelib/chart/TVMSChart.h"

#include "tests/support/GuiHelpers.h"
#include "tvframelib/chart/ChartResource.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The dialog of a pharmacy's monthly sales: 3 months by 2 product groups.
std::unique_ptr<CTVMSChart> SalesDialog(long chartType = -1)
{
    // AddData takes the row first and then the column, both counted from 1, so AddData(1, 2) is
    // the first month of the second product group. Four of the six cells end up with a value;
    // tests rely on the two gaps, (2, 2) and (3, 1).
    auto dialog = std::make_unique<CTVMSChart>();
    dialog->InitCall(3, 2);
    dialog->AddData(1, 1, CString("120"));
    dialog->AddData(1, 2, CString("80,5"));
    dialog->AddData(2, 1, CString("150"));
    dialog->AddData(2, 1, CString("999"));   // a second value for the same cell
    dialog->AddData(3, 2, CString("60"));
    dialog->AddData(7, 7, CString("1"));     // outside the table
    dialog->AddColumnLabel(CString(u"Φάρμακα"));
    dialog->AddColumnLabel(CString(u"Καλλυντικά"));
    dialog->SetXAxisTitle(CString(u"Μήνας"));
    dialog->SetYAxisTitle(CString(u"Ευρώ"));
    dialog->SetZAxisTitle(CString(u"Κατηγορία"));
    // The default -1 leaves SetChartType uncalled, which is how a test gets a dialog that was
    // never told a type. Type 0 must still pass, hence >= 0.
    if (chartType >= 0)
        dialog->SetChartType(chartType);
    dialog->SetDefCaption(CString(u"Πωλήσεις"));
    return dialog;
}

// Focus goes to the chart because the arrow tests send keys without naming a window. The fatal
// assertion needs a void function and, when it fails, ends only this helper, not the test that
// called it.
void Open(CTVMSChart& dialog)
{
    ASSERT_TRUE(dialog.Create(IDD_TVMSCHART, nullptr));
    dialog.ShowWindow(SW_SHOW);
    dialog.Chart().SetFocus();
    tv::test::PumpFor(10);
}

QString Title(CTVMSChart& dialog)
{
    return dialog.Chart().GetTitleText().qt();
}

} // namespace

TEST(TVMSChart, TheTableLabelsAndTitlesReachTheControl)
{
    auto dialog = SalesDialog(VtChChartType2dLine);
    Open(*dialog);
    CMSChart& chart = dialog->Chart();
    // The title is the caption followed by the type's name in square brackets.
    EXPECT_EQ(QStringLiteral("Πωλήσεις [2dLine]"), Title(*dialog));
    EXPECT_EQ(VtChChartType2dLine, chart.GetChartType());
    EXPECT_TRUE(chart.GetShowLegend());
    EXPECT_FALSE(chart.GetStacking());
    EXPECT_FALSE(chart.GetPlot().GetSeriesInRows());

    const CChartDataArray& data = chart.GetChartData();
    ASSERT_EQ(3, data.GetRows());
    ASSERT_EQ(2, data.GetColumns());
    // The expected cells are indexed from 0 and the control's data from 1, hence the - 1 in the
    // loop. "150" shows that the first value given for a cell wins over the later "999", and the
    // cells without a value read back as empty strings.
    const char* expected[3][2] = {{"120", "80,5"}, {"150", ""}, {"", "60"}};
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 2; ++column)
            EXPECT_EQ(QString::fromUtf8(expected[row - 1][column - 1]), data.GetElement(row, column).qt())
                << row << "," << column;

    // SeriesName, CategoryName and Value count from 0, unlike the data array. With the series in
    // columns, series 1 is column 2 and category 1 is row 2, which reads "R2" because the dialog
    // was given no row labels.
    EXPECT_EQ(2, chart.GetColumnLabelCount());
    EXPECT_EQ(QStringLiteral("Φάρμακα"), chart.SeriesName(0).qt());
    EXPECT_EQ(QStringLiteral("Καλλυντικά"), chart.SeriesName(1).qt());
    EXPECT_EQ(QStringLiteral("R2"), chart.CategoryName(1).qt());
    // Value takes the series first and then the category, so this is row 1, column 2: the text
    // "80,5" read with a decimal comma.
    EXPECT_DOUBLE_EQ(80.5, chart.Value(1, 0));
    EXPECT_DOUBLE_EQ(0.0, chart.Value(1, 1));   // the empty cell

    // Axis titles are read in two ways, through the plot's axis object and through AxisTitle. The
    // second Y axis was given no title and must stay empty.
    EXPECT_EQ(QStringLiteral("Μήνας"), chart.GetPlot().GetAxis(VtChAxisIdX).GetAxisTitle().GetText().qt());
    EXPECT_EQ(QStringLiteral("Ευρώ"), chart.AxisTitle(VtChAxisIdY).qt());
    EXPECT_TRUE(chart.AxisTitle(VtChAxisIdY2).IsEmpty());
    EXPECT_EQ(QStringLiteral("Κατηγορία"), chart.AxisTitle(VtChAxisIdZ).qt());

    // Values added once the dialog is up are not shown.
    dialog->AddData(3, 1, CString("5"));
    EXPECT_TRUE(chart.GetChartData().GetElement(3, 1).IsEmpty());
    // The count covers each AddData call, not the cells filled: six from SalesDialog, with the
    // duplicate and the out-of-range one included, plus the late one above.
    EXPECT_EQ(7, dialog->GetValueCount());
    dialog->DestroyWindow();
}

TEST(TVMSChart, WithoutAChartTypeTheControlKeepsItsOwn)
{
    auto dialog = SalesDialog();
    Open(*dialog);
    EXPECT_EQ(VtChChartType2dBar, dialog->Chart().GetChartType());
    // The brackets stay empty although the control reports 2dBar: the control's own default does
    // not supply a name for the title.
    EXPECT_EQ(QStringLiteral("Πωλήσεις []"), Title(*dialog));
    dialog->DestroyWindow();
}

TEST(TVMSChart, APieStartsWithTheSeriesInRows)
{
    auto dialog = SalesDialog(VtChChartType2dPie);
    Open(*dialog);
    // With the series in rows the 3 by 2 table turns round: the three months become the series,
    // and the two product groups become the categories, named by the column labels.
    EXPECT_TRUE(dialog->Chart().GetPlot().GetSeriesInRows());
    EXPECT_EQ(QStringLiteral("Πωλήσεις [2dPie]"), Title(*dialog));
    EXPECT_EQ(3, dialog->Chart().SeriesCount());
    EXPECT_EQ(QStringLiteral("Καλλυντικά"), dialog->Chart().CategoryName(1).qt());
    dialog->DestroyWindow();
}

TEST(TVMSChart, LeftAndRightArrowsPageThroughTheChartTypes)
{
    // The rows cover the plain steps and the ends of the cycle. Right goes from 2dCombination
    // straight to 2dPie and from there back to 3dBar, and left does the reverse. From 12, right
    // restarts at 3dBar, while left just steps down to 11, which has no name and leaves the
    // brackets empty.
    const struct {
        long start;
        UINT key;
        long next;
        const char* title;
    } cases[] = {
        {VtChChartType3dBar, VK_RIGHT, VtChChartType2dBar, "Πωλήσεις [2dBar]"},
        {VtChChartType3dCombination, VK_RIGHT, VtChChartType2dCombination, "Πωλήσεις [2dCombination]"},
        {VtChChartType2dCombination, VK_RIGHT, VtChChartType2dPie, "Πωλήσεις [2dPie]"},
        {VtChChartType2dPie, VK_RIGHT, VtChChartType3dBar, "Πωλήσεις [3dBar]"},
        {12, VK_RIGHT, VtChChartType3dBar, "Πωλήσεις [3dBar]"},
        {VtChChartType3dBar, VK_LEFT, VtChChartType2dPie, "Πωλήσεις [2dPie]"},
        {VtChChartType2dPie, VK_LEFT, VtChChartType2dCombination, "Πωλήσεις [2dCombination]"},
        {VtChChartType2dStep, VK_LEFT, VtChChartType3dStep, "Πωλήσεις [3dStep]"},
        {12, VK_LEFT, 11, "Πωλήσεις []"},
    };
    for (const auto& c : cases) {
        // A new dialog for each case keeps the type reached by one key press from becoming the
        // start of the next.
        auto dialog = SalesDialog(c.start);
        Open(*dialog);
        tv::SendKey(c.key);
        EXPECT_EQ(c.next, dialog->Chart().GetChartType()) << c.start << " key " << c.key;
        EXPECT_EQ(QString::fromUtf8(c.title), Title(*dialog)) << c.start << " key " << c.key;
        dialog->DestroyWindow();
    }
    // Round trip forward through all eleven types.
    auto dialog = SalesDialog(VtChChartType3dBar);
    Open(*dialog);
    // Here the presses share one dialog, so each starts from the type the last one reached; a type
    // skipped or visited twice would end the loop somewhere other than 3dBar.
    for (int i = 0; i < 11; ++i)
        tv::SendKey(VK_RIGHT);
    EXPECT_EQ(VtChChartType3dBar, dialog->Chart().GetChartType());
    dialog->DestroyWindow();
}

TEST(TVMSChart, UpAndDownArrowsSwitchRowsAndColumnsSwappingXAndZTitles)
{
    auto dialog = SalesDialog(VtChChartType2dBar);
    Open(*dialog);
    CMSChart& chart = dialog->Chart();
    // Up puts the series in rows. The X and Z titles trade places with them, since the months now
    // form the series and the product groups the categories.
    tv::SendKey(VK_UP);
    EXPECT_TRUE(chart.SeriesInRows());
    EXPECT_EQ(QStringLiteral("Κατηγορία"), chart.AxisTitle(VtChAxisIdX).qt());
    EXPECT_EQ(QStringLiteral("Μήνας"), chart.AxisTitle(VtChAxisIdZ).qt());
    EXPECT_EQ(3, chart.SeriesCount());
    EXPECT_EQ(2, chart.CategoryCount());
    // A handler that swapped the titles on every press would put "Μήνας" back on X here, so the
    // swap has to depend on an actual change of orientation.
    tv::SendKey(VK_UP);   // already in rows: nothing changes
    EXPECT_EQ(QStringLiteral("Κατηγορία"), chart.AxisTitle(VtChAxisIdX).qt());
    tv::SendKey(VK_DOWN);
    EXPECT_FALSE(chart.SeriesInRows());
    EXPECT_EQ(QStringLiteral("Μήνας"), chart.AxisTitle(VtChAxisIdX).qt());
    EXPECT_EQ(QStringLiteral("Κατηγορία"), chart.AxisTitle(VtChAxisIdZ).qt());
    // Switching the orientation must leave the chart type alone.
    EXPECT_EQ(VtChChartType2dBar, chart.GetChartType());
    dialog->DestroyWindow();
}

TEST(TVMSChart, TablesTheCallerGotWrongStillShow)
{
    // Rows and columns start at 1, so the value at (0, 1) lies outside its table, and "1e999" is
    // too large for a double. The negative size is expected to act as an empty table, so its value
    // has no cell to go to.
    const struct {
        const char* name;
        int rows;
        int columns;
        std::vector<std::tuple<int, int, const char*>> values;
    } cases[] = {
        {"no table", 0, 0, {}},
        {"negative size", -3, -1, {{1, 1, "5"}}},
        {"values that are no numbers", 2, 2, {{1, 1, "abc"}, {2, 2, "1e999"}, {0, 1, "7"}}},
        {"a large table", 400, 60, {{400, 60, "12"}}},
    };
    for (const auto& c : cases) {
        // Each table is drawn with ten types, since a drawing routine may divide by a count or a
        // maximum that is zero here.
        for (long type : {VtChChartType2dBar, VtChChartType2dArea, VtChChartType2dStep, VtChChartType2dPie,
                          VtChChartType2dCombination, VtChChartType3dBar, VtChChartType3dLine, VtChChartType3dArea,
                          VtChChartType3dStep, VtChChartType3dCombination}) {
            auto dialog = std::make_unique<CTVMSChart>();
            dialog->InitCall(c.rows, c.columns);
            for (const auto& [row, column, value] : c.values)
                dialog->AddData(row, column, CString(value));
            dialog->SetChartType(type);
            Open(*dialog);
            EXPECT_EQ(std::max(0, c.rows), dialog->Chart().GetChartData().GetRows()) << c.name;
            // grab() renders the widget into a pixmap, so the painting code really runs for each
            // table and type.
            EXPECT_FALSE(dialog->Chart().GetWidget()->grab().isNull()) << c.name;
            dialog->DestroyWindow();
        }
    }
}

TEST(TVMSChart, TheChartFollowsTheDialogsSize)
{
    // Only the differences in size are compared, so the test does not depend on the template's
    // dimensions or on the margins around the chart.
    auto dialog = SalesDialog(VtChChartType2dBar);
    Open(*dialog);
    CRect before;
    dialog->Chart().GetWindowRect(&before);
    CRect window;
    dialog->GetWindowRect(&window);
    dialog->MoveWindow(window.left, window.top, window.Width() + 100, window.Height() + 50);
    tv::test::PumpFor(10);
    CRect after;
    dialog->Chart().GetWindowRect(&after);
    EXPECT_EQ(before.Width() + 100, after.Width());
    EXPECT_EQ(before.Height() + 50, after.Height());
    dialog->DestroyWindow();
}
