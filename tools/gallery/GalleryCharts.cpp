// The charts: the line chart with its legend and scales, the array of pie charts, and the MS
// Chart dialog with a pharmacy's monthly sales, flat and in depth.
#include "tools/gallery/Gallery.h"

#include "tvframelib/chart/ChartResource.h"
#include "tvframelib/chart/DataChart.h"
#include "tvframelib/chart/TVMSChart.h"

namespace {

// Renders the chart inside a plain top-level window of the given size.
bool RenderChart(CDataChart& chart, const QString& pngPath, QString* error)
{
    // Serves as the parent that a WS_CHILD chart needs. Render is given the chart itself, so the
    // frame's caption and borders stay out of the picture.
    CWnd frame;
    // The || stops at the first failure, so the chart is not created without a parent window; both
    // failures give the same message.
    if (!frame.CreateEx(0, AfxRegisterWndClass(0), u"Γράφημα", WS_OVERLAPPEDWINDOW, 0, 0, 720, 480, nullptr, nullptr) ||
        !chart.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 720, 480), &frame, 1)) {
        *error = QStringLiteral("the chart window cannot be created");
        return false;
    }
    frame.ShowWindow(SW_SHOW);
    const bool done = tv::gallery::Render(&chart, pngPath);
    // The chart object belongs to the caller and outlives `frame`, so its window is closed
    // explicitly, child before parent.
    chart.DestroyWindow();
    frame.DestroyWindow();
    return done;
}

} // namespace

TV_GALLERY_PAGE("chart-line")
{
    // Titles, points and pens are stored in the chart object before it has a window; RenderChart
    // creates the window last and draws what has been gathered.
    CDataChart chart;
    chart.SetTitle(CString(u"Πωλήσεις ανά μήνα"));
    chart.SetXText(CString(u"Μήνας"));
    chart.SetYText(CString(u"Χιλ. ευρώ"));
    chart.ShowGrid(TRUE);
    chart.ShowBaseLinw(TRUE);
    chart.SetYTicks(10);
    const double drugs[] = {42, 38.5, 51, 47, 55.2, 60};
    const double cosmetics[] = {12, 15, 9.5, 18, 22, 19};
    // Falls below zero in the first and fourth month (-4 and -1.5), so the vertical scale has to
    // cover both sides of the base line.
    const double balance[] = {-4, 2, 6, -1.5, 8, 11};
    for (int m = 0; m < 6; ++m) {
        // The arguments are data set number, x, y and legend text. Months count from 1: m = 0 adds
        // the points (1, 42), (1, 12) and (1, -4) to data sets 1, 2 and 3.
        chart.Add(1, m + 1, drugs[m], CString(u"Φάρμακα"));
        chart.Add(2, m + 1, cosmetics[m], CString(u"Καλλυντικά"));
        chart.Add(3, m + 1, balance[m], CString(u"Διαφορά από τις πωλήσεις της ίδιας περιόδου πέρυσι"));
    }
    // The styling calls name a data set by the number used in Add, so they follow the loop that
    // created the three sets.
    chart.SetDatasetPenColor(1, RGB(0, 0, 255));
    chart.SetDatasetMarker(1, CHART_MARKER_CIRCLE);
    chart.SetDatasetPenColor(2, RGB(255, 51, 153));
    chart.SetDatasetMarker(2, CHART_MARKER_SQUARE);
    chart.SetDatasetPenColor(3, RGB(0, 192, 0));
    chart.SetDatasetMarker(3, CHART_MARKER_DIAMOND);
    chart.SetDatasetPenSize(3, 1);
    return RenderChart(chart, pngPath, error);
}

TV_GALLERY_PAGE("chart-pies")
{
    CDataChart chart;
    chart.SetStyle(CHART_STYLE_PIE);
    chart.SetTitle(CString(u"Μερίδιο πωλήσεων ανά κατηγορία"));
    const char16_t* const stores[] = {u"Κεντρικό", u"Υποκατάστημα Πειραιά", u"Ηλεκτρονικό κατάστημα", u"Αποθήκη"};
    // Four stores with five categories, numbered 100 to 104. The remainder keeps the values
    // between 10 and 49 while varying them: s = 0, k = 0 gives 42 % 40 = 2, so 12; s = 1, k = 3
    // gives 140 % 40 = 20, so 30.
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 5; ++k)
            chart.Add(s + 1, 100 + k, 10.0 + ((s + 3) * (k + 2) * 7) % 40, CString(stores[s]));
    // The fourth store's other values are 14, 16, 18, 20 and 22, a sum of 90, so 0.05 would take
    // about 0.2 degrees of the circle. No text is passed, as the loop has already named this
    // store.
    chart.Add(4, 199, 0.05);   // too small for a slice of its own
    return RenderChart(chart, pngPath, error);
}

namespace {

// The MS Chart dialog with six months of sales in three product groups, as `type` shows them.
bool RenderMSChart(long type, const QString& pngPath, QString* error)
{
    CTVMSChart dialog;
    // Six rows and three columns, the dimensions of `values`; the row and column numbers passed to
    // AddData have to stay within them.
    dialog.InitCall(6, 3);
    const int values[6][3] = {{420, 120, 35}, {385, 150, 40}, {510, 95, 38}, {470, 180, 52}, {552, 220, 47}, {600, 190, 61}};
    // AddData counts rows and columns from 1 and takes the value as text: m = 0, c = 0 puts "420"
    // in row 1, column 1.
    for (int m = 0; m < 6; ++m)
        for (int c = 0; c < 3; ++c)
            dialog.AddData(m + 1, c + 1, CString(QString::number(values[m][c])));
    // Column labels carry no index, so their order decides which column they name; it must match
    // the second dimension of `values`.
    dialog.AddColumnLabel(CString(u"Φάρμακα"));
    dialog.AddColumnLabel(CString(u"Καλλυντικά"));
    dialog.AddColumnLabel(CString(u"Παραφάρμακα"));
    dialog.SetXAxisTitle(CString(u"Μήνας"));
    dialog.SetYAxisTitle(CString(u"Ευρώ"));
    dialog.SetZAxisTitle(CString(u"Κατηγορία"));
    dialog.SetChartType(type);
    dialog.SetDefCaption(CString(u"Πωλήσεις εξαμήνου"));
    // The data, titles and type are set before this call, so the dialog finds them ready when it
    // starts up. If it fails there is no window to destroy.
    if (!dialog.Create(IDD_TVMSCHART, nullptr)) {
        *error = QStringLiteral("the MS Chart dialog cannot be created");
        return false;
    }
    dialog.ShowWindow(SW_SHOW);
    const bool done = tv::gallery::Render(&dialog, pngPath);
    dialog.DestroyWindow();
    return done;
}

} // namespace

// This page and the four after it share the same 18 values and differ in the chart type alone, so
// a change to RenderMSChart alters five pictures.
TV_GALLERY_PAGE("chart-mschart")
{
    return RenderMSChart(VtChChartType2dBar, pngPath, error);
}

TV_GALLERY_PAGE("chart-mschart-pie")
{
    return RenderMSChart(VtChChartType2dPie, pngPath, error);
}

TV_GALLERY_PAGE("chart-mschart-step")
{
    return RenderMSChart(VtChChartType3dStep, pngPath, error);
}

TV_GALLERY_PAGE("chart-mschart-3dbar")
{
    return RenderMSChart(VtChChartType3dBar, pngPath, error);
}

TV_GALLERY_PAGE("chart-mschart-3dline")
{
    return RenderMSChart(VtChChartType3dLine, pngPath, error);
}
