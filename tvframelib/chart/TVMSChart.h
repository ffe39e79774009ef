// CTVMSChart: a dialog that shows a table of values in the chart control. The caller gives
// the table's size, its values cell by cell, the column labels, the axis titles and a chart
// type, sets the default caption and shows the dialog; the left and right arrow keys page
// through the chart types, the up and down arrow keys put the series in rows or in columns.
//
//  1. The data go to the control once, in OnInitDialog; values added later are not shown.
//  2. A cell takes the first value added for its row and column; a cell without one is an
//     empty text. Values outside the table's size are kept but never shown.
//  3. The chart's title is always "<default caption> [<chart type name>]".
#pragma once

#include "platform/kits/MSChart.h"
#include "platform/mfc/Collections.h"
#include "tvframelib/frame/MDIDialog.h"

class CTVMSChart : public CMDIDialog {
public:
    // One value of the table: row and column from 1.
    struct REC_DATASET {
        int nRow = 0;
        int nCol = 0;
        CString strValue;
    };

    explicit CTVMSChart(CWnd* parent = nullptr);
    ~CTVMSChart() override;

    // The table size.
    void InitCall(int rows, int columns);
    void AddData(int row, int column, CString value);
    void AddColumnLabel(CString label);
    void SetXAxisTitle(CString title) { m_strXAxisTitle = title; }
    void SetYAxisTitle(CString title) { m_strYAxisTitle = title; }
    void SetY2AxisTitle(CString title) { m_strY2AxisTitle = title; }
    void SetZAxisTitle(CString title) { m_strZAxisTitle = title; }
    // The chart type to start with; -1 keeps the control's own.
    void SetChartType(long type) { m_nChartType = static_cast<int>(type); }

    // The name of a chart type as the title shows it; empty for numbers without a name.
    static CString ChartTypeName(long type);
    // The chart type after `type` (forward) or before it.
    static long NextChartType(long type, BOOL forward);
    CMSChart& Chart() { return m_Chart; }
    int GetValueCount() const { return m_nValueCount; }

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // The value of the first record with that row and column; empty when none.
    CString GetData(int row, int column) const;
    CString GetChartTypePer() const { return ChartTypeName(m_nChartType); }
    void SetChartData();
    void SetAxisTitles();
    void SetNextChartType(BOOL forward);
    void SetDataSeriesInRow(BOOL inRows);

private:
    void ShowTitle();

    CMSChart m_Chart;
    int m_nRows = 0;
    int m_nCols = 0;
    int m_nChartType = -1;
    int m_nValueCount = 0;
    CStringList m_slColumnLabels;
    CString m_strXAxisTitle;
    CString m_strYAxisTitle;
    CString m_strY2AxisTitle;
    CString m_strZAxisTitle;
    CArray<REC_DATASET, const REC_DATASET&> m_aDataset;
};
