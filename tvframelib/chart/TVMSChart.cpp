// CTVMSChart: the MS Chart dialog (see TVMSChart.h).
#include "tvframelib/chart/TVMSChart.h"

#include "tvframelib/chart/ChartResource.h"

#include <array>

namespace {

// Holds a table, its column labels and its axis titles until the dialog's window exists, then
// copies them into the chart control. InitCall, AddData and the setters fill members;
// DoDataExchange attaches the control; OnInitDialog then sets type and orientation and hands the
// data over. The arrow keys, caught in PreTranslateMessage, change the control's type or
// orientation but not the stored table. m_nChartType feeds the title, so a new type is stored
// before ShowTitle runs.
struct ChartTypeNameRec {
    long type;
    const char* name;
};

// Searched by value, not indexed, because the type numbers have a gap: 2dCombination is 9 and
// 2dPie is 14.
constexpr std::array<ChartTypeNameRec, 11> kChartTypeNames = {{
    {VtChChartType3dBar, "3dBar"},
    {VtChChartType2dBar, "2dBar"},
    {VtChChartType3dLine, "3dLine"},
    {VtChChartType2dLine, "2dLine"},
    {VtChChartType3dArea, "3dArea"},
    {VtChChartType2dArea, "2dArea"},
    {VtChChartType3dStep, "3dStep"},
    {VtChChartType2dStep, "2dStep"},
    {VtChChartType3dCombination, "3dCombination"},
    {VtChChartType2dCombination, "2dCombination"},
    {VtChChartType2dPie, "2dPie"},
}};

} // namespace

CTVMSChart::CTVMSChart(CWnd* parent) : CMDIDialog(IDD_TVMSCHART, parent)
{
}

CTVMSChart::~CTVMSChart()
{
    m_slColumnLabels.RemoveAll();
    m_aDataset.RemoveAll();
}

void CTVMSChart::InitCall(int rows, int columns)
{
    m_nRows = rows;
    m_nCols = columns;
}

void CTVMSChart::AddData(int row, int column, CString value)
{
    REC_DATASET rec;
    rec.nRow = row;
    rec.nCol = column;
    rec.strValue = value;
    m_aDataset.Add(rec);
    ++m_nValueCount;
}

void CTVMSChart::AddColumnLabel(CString label)
{
    m_slColumnLabels.AddTail(label);
}

CString CTVMSChart::ChartTypeName(long type)
{
    for (const ChartTypeNameRec& rec : kChartTypeNames)
        if (rec.type == type)
            return CString(rec.name);
    return CString();
}

// Walks a ring of 0 to 9 and then 14. Forward, 9 goes to 14 and 14 to 0; backward, 0 goes to 14
// and 14 to 9. A negative type goes to 0 forward and to 14 backward.
long CTVMSChart::NextChartType(long type, BOOL forward)
{
    if (forward) {
        if (type >= 0 && type < VtChChartType2dCombination)
            return type + 1;
        return type == VtChChartType2dCombination ? VtChChartType2dPie : VtChChartType3dBar;
    }
    if (type == VtChChartType2dPie)
        return VtChChartType2dCombination;
    if (type <= 0)
        return VtChChartType2dPie;
    return type - 1;
}

CString CTVMSChart::GetData(int row, int column) const
{
    for (INT_PTR i = 0; i < m_aDataset.GetSize(); ++i) {
        const REC_DATASET& rec = m_aDataset[i];
        if (rec.nRow == row && rec.nCol == column)
            return rec.strValue;
    }
    return CString();
}

void CTVMSChart::DoDataExchange(CDataExchange* dx)
{
    CMDIDialog::DoDataExchange(dx);
    // Data exchange can run more than once, but the control must be subclassed only once.
    if (!m_Chart.GetSafeHwnd())
        m_Chart.SubclassDlgItem(IDC_TVMSCHART_CHART, this);
}

void CTVMSChart::ShowTitle()
{
    CString title;
    title.Format("%s [%s]", GetDefCaption().GetString(), ChartTypeName(m_nChartType).GetString());
    m_Chart.SetTitleText(title);
}

BOOL CTVMSChart::OnInitDialog()
{
    // Must come first: it leads to DoDataExchange, which attaches m_Chart, and the calls below
    // need the control.
    CMDIDialog::OnInitDialog();
    ShowTitle();
    m_Chart.SetShowLegend(TRUE);
    m_Chart.SetStacking(FALSE);
    m_Chart.GetPlot().SetSeriesInRows(FALSE);
    if (m_nChartType >= 0) {
        m_Chart.SetChartType(m_nChartType);
        if (m_nChartType == VtChChartType2dPie)
            m_Chart.GetPlot().SetSeriesInRows(TRUE);
    }
    SetChartData();
    SetResizable(&m_Chart);
    return TRUE;
}

void CTVMSChart::SetChartData()
{
    CChartDataArray data;
    data.Create(m_nRows, m_nCols);
    // Each cell searches the records from the start: a 10 by 5 table with 50 records takes at most
    // 2500 comparisons.
    for (int i = 1; i <= m_nRows; ++i)
        for (int j = 1; j <= m_nCols; ++j)
            data.PutElement(i, j, GetData(i, j));
    m_Chart.SetChartData(data);

    m_Chart.SetColumnLabelCount(static_cast<short>(m_slColumnLabels.GetCount()));
    short column = 1;
    for (POSITION pos = m_slColumnLabels.GetHeadPosition(); pos; ++column) {
        const CString label = m_slColumnLabels.GetNext(pos);
        m_Chart.SetColumn(column);
        m_Chart.SetColumnLabel(label);
    }
    SetAxisTitles();
}

void CTVMSChart::SetAxisTitles()
{
    const std::array<std::pair<long, const CString*>, 4> titles = {{{VtChAxisIdX, &m_strXAxisTitle},
                                                                    {VtChAxisIdY, &m_strYAxisTitle},
                                                                    {VtChAxisIdY2, &m_strY2AxisTitle},
                                                                    {VtChAxisIdZ, &m_strZAxisTitle}}};
    // An axis without a title of its own keeps what the control has.
    for (const auto& [axis, title] : titles)
        if (!title->IsEmpty())
            m_Chart.GetPlot().GetAxis(axis).GetAxisTitle().SetText(*title);
}

void CTVMSChart::SetNextChartType(BOOL forward)
{
    // Starts from the control's type, since m_nChartType may still be -1.
    m_nChartType = static_cast<int>(NextChartType(m_Chart.GetChartType(), forward));
    m_Chart.SetChartType(m_nChartType);
    ShowTitle();
    m_Chart.Refresh();
}

void CTVMSChart::SetDataSeriesInRow(BOOL inRows)
{
    CVcPlot plot = m_Chart.GetPlot();
    // Both sides become true or false first, as a BOOL may hold other nonzero values. Without this
    // return, pressing the same key twice would swap the axis titles back while the series stayed
    // as they were.
    if ((plot.GetSeriesInRows() != FALSE) == (inRows != FALSE))
        return;
    plot.SetSeriesInRows(inRows);
    CVcAxisTitle x = plot.GetAxis(VtChAxisIdX).GetAxisTitle();
    CVcAxisTitle z = plot.GetAxis(VtChAxisIdZ).GetAxisTitle();
    // Both texts are read before either is written, or one would be lost.
    const CString xText = x.GetText();
    const CString zText = z.GetText();
    x.SetText(zText);
    z.SetText(xText);
}

BOOL CTVMSChart::PreTranslateMessage(MSG* msg)
{
    // A key that an accelerator uses stops here and does not also page the chart.
    if (m_hAccel && TranslateAccelerator(m_hWnd, m_hAccel, msg))
        return TRUE;
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_LEFT:
            SetNextChartType(FALSE);
            break;
        case VK_RIGHT:
            SetNextChartType(TRUE);
            break;
        case VK_UP:
            SetDataSeriesInRow(TRUE);
            break;
        case VK_DOWN:
            SetDataSeriesInRow(FALSE);
            break;
        default:
            break;
        }
    }
    return CMDIDialog::PreTranslateMessage(msg);
}
