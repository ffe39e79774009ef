// CMSChart: the chart control that takes the place of the Microsoft Chart control (MSChart 2.0)
// in a dialog. It holds a table of values (texts, read as numbers when drawn), column labels,
// a title, axis titles and a chart type, and draws the table with Qt Charts (the 2D types) or
// in an oblique 3D projection of its own (the 3D types, MSChart3D.h).
//
//  1. The table is given whole (SetChartData); rows and columns count from 1. A cell that
//     does not read as a number draws as 0.
//  2. Series in columns (the default): each column is a series named by its column label
//     ("C<n>" without one) and each row a category ("R<n>"); series in rows swaps the two.
//  3. Chart types keep the control's numbers (VtChChartType*); the 3D types are drawn in depth,
//     each series in a row of its own, and a number the control does not know draws as 2D bars.
//  4. Changes reach the picture on Refresh (and on SetChartData and SetChartType); the
//     state is kept without a window, so the calls work before the control is created.
//  5. Axis titles belong to the axes X 0, Y 1, Y2 2 and Z 3; the Z axis (the depth of the
//     series) is drawn with its title in the 3D picture; the 2D picture has no place for it,
//     there its title is kept and given back.
#pragma once

#include "platform/mfc/Wnd.h"

#include <array>
#include <memory>
#include <vector>

// The control's chart type numbers.
enum : long {
    VtChChartType3dBar = 0,
    VtChChartType2dBar = 1,
    VtChChartType3dLine = 2,
    VtChChartType2dLine = 3,
    VtChChartType3dArea = 4,
    VtChChartType2dArea = 5,
    VtChChartType3dStep = 6,
    VtChChartType2dStep = 7,
    VtChChartType3dCombination = 8,
    VtChChartType2dCombination = 9,
    VtChChartType2dPie = 14,
};

// Axis numbers of CVcPlot::GetAxis.
enum : long { VtChAxisIdX = 0, VtChAxisIdY = 1, VtChAxisIdY2 = 2, VtChAxisIdZ = 3 };

// A two-dimensional array of texts indexed from 1, the chart data handed to the control.
class CChartDataArray {
public:
    // Empty cells; negative sizes count as 0.
    void Create(int rows, int columns);
    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    // FALSE outside 1..rows and 1..columns.
    BOOL PutElement(int row, int column, const CString& value);
    // Empty outside the array.
    CString GetElement(int row, int column) const;

private:
    int m_rows = 0;
    int m_columns = 0;
    std::vector<CString> m_cells;
};

class CMSChart;

namespace tv::mschart {
struct ChartScene;
}

// An axis title of the control.
class CVcAxisTitle {
public:
    CVcAxisTitle(CMSChart* chart, long axis) : m_chart(chart), m_axis(axis) {}
    CString GetText() const;
    void SetText(const CString& text);

private:
    CMSChart* m_chart;
    long m_axis;
};

class CVcAxis {
public:
    CVcAxis(CMSChart* chart, long axis) : m_chart(chart), m_axis(axis) {}
    CVcAxisTitle GetAxisTitle() const { return CVcAxisTitle(m_chart, m_axis); }

private:
    CMSChart* m_chart;
    long m_axis;
};

// The plot of the control: the series orientation and the axes.
class CVcPlot {
public:
    explicit CVcPlot(CMSChart* chart) : m_chart(chart) {}
    BOOL GetSeriesInRows() const;
    void SetSeriesInRows(BOOL inRows);
    // Axes outside 0..3 give a title object that keeps nothing.
    CVcAxis GetAxis(long axis) const { return CVcAxis(m_chart, axis); }

private:
    CMSChart* m_chart;
};

class CMSChart : public CWnd {
public:
    // The class name a dialog template gives the control: the control's class id.
    static const char* const kClassName;

    CMSChart();
    ~CMSChart() override;
    CMSChart(const CMSChart&) = delete;
    CMSChart& operator=(const CMSChart&) = delete;

    using CWnd::Create;
    // Creates the control as a child of `parent`; FALSE without a parent window.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);

    // ---- the control's properties --------------------------------------------------------
    void SetTitleText(const CString& text);
    CString GetTitleText() const { return m_title; }
    void SetShowLegend(BOOL show);
    BOOL GetShowLegend() const { return m_showLegend; }
    void SetStacking(BOOL stacking);
    BOOL GetStacking() const { return m_stacking; }
    void SetChartType(long type);
    long GetChartType() const { return m_chartType; }
    void SetChartData(const CChartDataArray& data);
    const CChartDataArray& GetChartData() const { return m_data; }
    void SetColumnLabelCount(short count);
    short GetColumnLabelCount() const { return static_cast<short>(m_columnLabels.size()); }
    // The current column (from 1) that SetColumnLabel names.
    void SetColumn(short column);
    short GetColumn() const { return m_column; }
    // Names the current column; nothing when it is outside the label count.
    void SetColumnLabel(const CString& label);
    CString GetColumnLabel() const;
    void Refresh();
    CVcPlot GetPlot() { return CVcPlot(this); }

    // ---- what the picture shows (see invariant 2) -----------------------------------------
    BOOL SeriesInRows() const { return m_seriesInRows; }
    void SetSeriesInRows(BOOL inRows);
    CString AxisTitle(long axis) const;
    void SetAxisTitle(long axis, const CString& text);
    int SeriesCount() const;
    int CategoryCount() const;
    CString SeriesName(int series) const;
    CString CategoryName(int category) const;
    // The value of a series at a category (both from 0); 0 for cells that are not numbers.
    double Value(int series, int category) const;
    // How many times the picture was built.
    int Rebuilds() const { return m_rebuilds; }
    // The 3D picture as laid out for the control's current size; nullptr while the control has
    // no window or shows a 2D type.
    const tv::mschart::ChartScene* DepthPicture() const;

private:
    CString ColumnName(int column) const;
    void Rebuild();

    long m_chartType = VtChChartType2dBar;
    CString m_title;
    BOOL m_showLegend = FALSE;
    BOOL m_stacking = FALSE;
    BOOL m_seriesInRows = FALSE;
    CChartDataArray m_data;
    std::vector<CString> m_columnLabels;
    short m_column = 1;
    std::array<CString, 4> m_axisTitles;
    int m_rebuilds = 0;
    struct View;
    std::unique_ptr<View> m_view;
};
