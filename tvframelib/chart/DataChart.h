// CDataChart: a child window that draws data series with GDI, as a line chart with scales,
// grid and legend, or as a row-and-column array of pie charts, one pie per series. The
// application creates the window and fills it; the chart only paints it (and copies its
// picture to the clipboard).
//
// Invariants:
//  1. The chart owns its series (and they their points) until it is destroyed; series are
//     found by id through LookUp, the first with that id.
//  2. The X range only widens over the chart's life; the Y range is recomputed from the
//     series and rounded at every layout.
//  3. The line chart is laid out again (CalcDatas) before every paint; a layout that finds no
//     points draws the frame, the Y scale and the legend but no X scale, vertical grid lines
//     or series. The X range starts from the first points (any values, also above 32768 or
//     at and below 0) and then only widens.
//  4. Drawing never divides by an empty range and never loops over more labels or grid lines
//     than the plot has pixels: such labels are thinned out.
#pragma once

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"
#include "tvframelib/chart/ChartObjects.h"

#include <vector>

// Chart styles.
constexpr int CHART_STYLE_LINE = 1;
constexpr int CHART_STYLE_PIE = 4;

// A pie slice below this fraction of its series' total is not drawn.
constexpr double kChartPieMinFraction = 0.004363323129861111;
constexpr double kChartPi = 3.1415926535;

class CDataChart : public CWnd {
public:
    // One slice of a pie: fractions of the whole circle from 0 counter-clockwise.
    struct PieSlice {
        double start = 0.0;
        double end = 0.0;
        int x = 0;          // the point's X, the slice's label
        int colorIndex = 0; // palette position
    };
    // The slices of one series; `skipped` counts the points left out (too small, negative);
    // a series whose total is not above 0 gives no slices.
    static std::vector<PieSlice> PieSlices(CDataSeries* series, int& skipped);
    // Rows and columns of the pie array for `count` series (0 and 0 for none).
    static void PieGrid(int count, int& rows, int& columns);
    // The cell of series `index` of `count` in `area`.
    static CRect PieCell(int index, int count, const CRect& area);
    // Lines per legend entry for the available height (see CalcLegendLine), the lines each
    // entry wants, and the piece length of each entry's lines (0: the label stays whole).
    struct LegendLines {
        std::vector<int> lines;
        std::vector<int> wanted;
        std::vector<int> chars;
    };

    CDataChart();
    ~CDataChart() override;
    CDataChart(const CDataChart&) = delete;
    CDataChart& operator=(const CDataChart&) = delete;

    // ---- data ---------------------------------------------------------------------------
    // Adds the point to series `id`, creating it (labelled `label`, or "Data Series <id>" when
    // empty) when there is none.
    BOOL Add(int id, int x, double y, CString label = CString());
    BOOL SetData(int id, int x, double y);
    BOOL GetData(int id, int x, double& y);
    // The first series with that id; null when none.
    CDataSeries* LookUp(int id) const;
    int GetSeriesCount() const { return m_series.size(); }
    // The series at `index` in insertion order; null outside the range.
    CDataSeries* GetSeries(int index) const;

    BOOL SetStyle(int style);
    BOOL GetStyle(int& style) const;
    BOOL SetDatasetLabel(int id, CString label);
    BOOL GetDatasetLabel(int id, CString& label) const;
    BOOL SetDatasetMarker(int id, int marker);
    BOOL GetDatasetMarker(int id, int& marker) const;
    BOOL SetDatasetMarkerRatio(int id, int ratio);
    BOOL GetDatasetMarkerRatio(int id, int& ratio) const;
    BOOL SetDatasetPenSize(int id, int size);
    BOOL GetDatasetPenSize(int id, int& size) const;
    BOOL SetDatasetPenColor(int id, COLORREF color);
    BOOL GetDatasetPenColor(int id, COLORREF& color) const;

    // ---- appearance ---------------------------------------------------------------------
    BOOL SetBkGnd(COLORREF color);
    // Opens the standard colour dialog on the current colour; FALSE on cancel.
    BOOL SetBkGnd();
    COLORREF GetBkGnd() const { return m_bkColor; }
    void SetTitle(CString text);
    void SetYText(CString text);
    void SetXText(CString text);
    CString GetTitle() const { return m_title; }
    CString GetYText() const { return m_yText; }
    CString GetXText() const { return m_xText; }
    // Clamped to 0..100.
    void SetYTicks(int ticks);
    int GetYTicks() const { return m_yTicks; }
    // FALSE and no change when `round` is not above 0.
    BOOL SetRoundY(double round);
    double GetRoundY() const { return m_roundY; }
    // Values below 2 become 1.
    void SetXLabelStep(int step);
    int GetXLabelStep() const { return m_xLabelStep; }
    void ShowXScale(BOOL show) { m_showXScale = show; }
    void ShowYScale(BOOL show) { m_showYScale = show; }
    void ShowBaseLinw(BOOL show) { m_showBaseLine = show; }
    void ShowGrid(BOOL show) { m_showGrid = show; }
    void ShowLegend(BOOL show) { m_showLegend = show; }

    // Invalidates the whole window with erasing and repaints the parent window.
    void Redraw();

    // ---- layout and drawing ---------------------------------------------------------------
    // The line chart's rectangles and ranges for the window's client area (or `client`);
    // FALSE while no series has points.
    BOOL CalcDatas();
    BOOL CalcDatas(const CRect& client);
    // Draws the chart for its style into `dc` over `client` (the window's paint and the
    // clipboard copy use it).
    void DrawChart(CDC* dc, const CRect& client);
    // Draws the chart into a bitmap of the last client size and puts it on the clipboard
    // (CF_BITMAP); FALSE when the chart has no size yet or the clipboard is busy.
    BOOL CopyToClipboard();
    // The legend's lines per series for the present layout.
    LegendLines CalcLegendLine() const;

    int GetXMin() const { return m_xMin; }
    int GetXMax() const { return m_xMax; }
    double GetYMin() const { return m_yMin; }
    double GetYMax() const { return m_yMax; }
    const CRect& InnerRect() const { return m_rcInner; }
    const CRect& PlotRect() const { return m_rcPlot; }
    const CRect& AreaRect() const { return m_rcArea; }
    const CRect& XScaleRect() const { return m_rcXScale; }
    const CRect& YScaleRect() const { return m_rcYScale; }
    const CRect& TitleRect() const { return m_rcTitle; }
    const CRect& LegendRect() const { return m_rcLegend; }
    // The device point of a data point in the present layout.
    CPoint ToPlot(int x, double y) const;

protected:
    DECLARE_MESSAGE_MAP()
    void OnPaint();

private:
    void CalcFrame(const CRect& client);
    void CalcLegend();
    void CalcRanges();
    int LegendNeededWidth(CDataSeries* series) const;
    void DrawLine(CDC* dc);
    void DrawPie(CDC* dc, const CRect& client);
    void DrawOnePie(CDC* dc, CDataSeries* series, const CRect& cell);
    void DrawBackground(CDC* dc, const CRect& client);
    void DrawTitle(CDC* dc);
    void DrawYScale(CDC* dc);
    void DrawXScale(CDC* dc);
    void DrawGrid(CDC* dc);
    void DrawSeries(CDC* dc);
    void DrawLegend(CDC* dc);
    void DrawMarker(CDC* dc, CDataSeries* series, int x, int y);
    void DrawTextA(CDC* dc, CString text, CRect box, int height, UINT align);
    // The number of X label steps in the X range (0 when there is none).
    long long XDivisions() const;
    // Every how many steps an X label or grid line is drawn, so that they stay a pixel apart.
    long long XDrawnEvery(long long divisions) const;

    int m_style = CHART_STYLE_LINE;
    int m_xLabelStep = 1;
    double m_roundY = 10.0;
    BOOL m_showXScale = TRUE;
    BOOL m_showYScale = TRUE;
    BOOL m_showBaseLine = FALSE;
    BOOL m_showGrid = FALSE;
    BOOL m_showLegend = TRUE;
    int m_yTicks = 20;
    int m_xMin = 32768;
    int m_xMax = 0;
    double m_yMax = 0.0;
    double m_yMin = 0.0;
    List m_series;
    CString m_title;
    CString m_yText;
    CString m_xText;
    CRect m_rcInner;
    CRect m_rcPlot;
    CRect m_rcArea;
    CRect m_rcXScale;
    CRect m_rcYScale;
    CRect m_rcTitle;
    CRect m_rcClient;
    CRect m_rcLegend;
    COLORREF m_bkColor = RGB(255, 255, 255);
    BOOL m_bLayoutValid = FALSE;
    BOOL m_bXRangeSet = FALSE;   // the X range holds data (32768 and 0 before)
};
