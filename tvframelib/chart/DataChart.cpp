// CDataChart: the data operations and the line chart's layout (see DataChart.h); the drawing
// is in DataChartDraw.cpp.
#include "tvframelib/chart/DataChart.h"

#include "platform/mfc/ColorDialog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>

// Keeps the chart's series, finds or creates them by id, and works out the rectangles and value
// ranges that the drawing uses. The data setters go through LookUp to one series and do not
// repaint; the texts and the background colour end in Redraw. CalcDatas builds the layout in
// steps, each resting on the one before: frame, legend, plot, ranges, then rounding. ToPlot and
// CalcLegendLine only read what that layout left in the members, so they make sense after it has
// run. m_bXRangeSet records that some layout has met data, and m_bLayoutValid follows it.
BEGIN_MESSAGE_MAP(CDataChart, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

CString DefaultSeriesLabel(int id)
{
    CString label;
    label.Format(u"Data Series %d", id);
    return label;
}

// Just under the largest long long, about 9.22e18, so a double smaller than this in magnitude
// converts to long long without overflow.
constexpr double kIntegralLimit = 9.0e18;

// Reads one property of a series into `out`; FALSE (and `out` unchanged) without a series.
template <class T, class Getter>
BOOL ReadSeries(const CDataSeries* series, T& out, Getter getter)
{
    if (!series)
        return FALSE;
    out = (series->*getter)();
    return TRUE;
}

// X limits are computed in 64 bits and narrowed here. With m_xMin at INT_MAX, adding a step yields
// INT_MAX again, so the range stays empty and its readers must cope with that.
int ClampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

CDataChart::CDataChart()
{
    // New series take random colours and markers that differ from run to run.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

CDataChart::~CDataChart()
{
    m_series.clear();
    // The handle is null when the window was never created or is already gone. Destroying it here,
    // while the object is still a CDataChart, keeps this class's message map in effect for the
    // messages sent meanwhile.
    if (GetSafeHwnd())
        DestroyWindow();
}

// ---- data ---------------------------------------------------------------------------------

CDataSeries* CDataChart::LookUp(int id) const
{
    // A linear walk in insertion order, so the earliest series wins when ids repeat. Add comes
    // through here for each point.
    for (List::Node* node = m_series.first(); node; node = node->next) {
        auto* series = static_cast<CDataSeries*>(node->object);
        if (series && series->GetID() == id)
            return series;
    }
    return nullptr;
}

CDataSeries* CDataChart::GetSeries(int index) const
{
    // This check is what lets the walk below follow `next` without testing for null.
    if (index < 0 || index >= m_series.size())
        return nullptr;
    List::Node* node = m_series.first();
    for (int i = 0; i < index; ++i)
        node = node->next;
    return static_cast<CDataSeries*>(node->object);
}

BOOL CDataChart::Add(int id, int x, double y, CString label)
{
    // For an id already in the chart, `label` is ignored and the result is the series' own answer
    // for the point.
    if (CDataSeries* series = LookUp(id))
        return series->Add(x, y);
    auto* series = new CDataSeries;
    series->SetID(id);
    series->Add(x, y);
    m_series.add(series);
    // An empty label for id 3 becomes "Data Series 3".
    series->SetLabel(label.IsEmpty() ? DefaultSeriesLabel(id) : label);
    return TRUE;
}

// Unlike Add, this never creates a series: an unknown id gives FALSE.
BOOL CDataChart::SetData(int id, int x, double y)
{
    CDataSeries* series = LookUp(id);
    return series ? series->SetData(x, y) : FALSE;
}

BOOL CDataChart::GetData(int id, int x, double& y)
{
    CDataSeries* series = LookUp(id);
    return series ? series->GetData(x, y) : FALSE;
}

// The number is stored unchecked and nothing is repainted. DrawChart paints nothing at all for a
// style other than line or pie.
BOOL CDataChart::SetStyle(int style)
{
    m_style = style;
    return TRUE;
}

BOOL CDataChart::GetStyle(int& style) const
{
    style = m_style;
    return TRUE;
}

// An empty label does not last while the legend is shown: CalcLegend replaces it with the default
// one at the next layout.
BOOL CDataChart::SetDatasetLabel(int id, CString label)
{
    CDataSeries* series = LookUp(id);
    if (!series)
        return FALSE;
    series->SetLabel(label);
    return TRUE;
}

BOOL CDataChart::GetDatasetLabel(int id, CString& label) const
{
    return ReadSeries(LookUp(id), label, &CDataSeries::GetLabel);
}

BOOL CDataChart::SetDatasetMarker(int id, int marker)
{
    CDataSeries* series = LookUp(id);
    return series ? series->SetMarker(marker) : FALSE;
}

BOOL CDataChart::GetDatasetMarker(int id, int& marker) const
{
    return ReadSeries(LookUp(id), marker, &CDataSeries::GetMarker);
}

BOOL CDataChart::SetDatasetMarkerRatio(int id, int ratio)
{
    CDataSeries* series = LookUp(id);
    return series ? series->SetMarkerRatio(ratio) : FALSE;
}

BOOL CDataChart::GetDatasetMarkerRatio(int id, int& ratio) const
{
    return ReadSeries(LookUp(id), ratio, &CDataSeries::GetMarkerRatio);
}

BOOL CDataChart::SetDatasetPenSize(int id, int size)
{
    CDataSeries* series = LookUp(id);
    return series ? series->SetSize(size) : FALSE;
}

BOOL CDataChart::GetDatasetPenSize(int id, int& size) const
{
    return ReadSeries(LookUp(id), size, &CDataSeries::GetSize);
}

BOOL CDataChart::SetDatasetPenColor(int id, COLORREF color)
{
    CDataSeries* series = LookUp(id);
    return series ? series->SetColor(color) : FALSE;
}

BOOL CDataChart::GetDatasetPenColor(int id, COLORREF& color) const
{
    return ReadSeries(LookUp(id), color, &CDataSeries::GetColor);
}

// ---- appearance -----------------------------------------------------------------------------

BOOL CDataChart::SetBkGnd(COLORREF color)
{
    m_bkColor = color;
    Redraw();
    return TRUE;
}

BOOL CDataChart::SetBkGnd()
{
    // CC_RGBINIT makes the dialog start on the colour passed in. The choice goes through the other
    // overload, which also repaints.
    CColorDialog dialog(m_bkColor, CC_RGBINIT, this);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    return SetBkGnd(dialog.GetColor());
}

void CDataChart::SetTitle(CString text)
{
    m_title = text;
    Redraw();
}

void CDataChart::SetYText(CString text)
{
    m_yText = text;
    Redraw();
}

void CDataChart::SetXText(CString text)
{
    m_xText = text;
    Redraw();
}

// With 0 ticks the Y scale, its text included, and the horizontal grid lines are left out. The new
// count shows at the next paint, as nothing is invalidated here.
void CDataChart::SetYTicks(int ticks)
{
    m_yTicks = std::clamp(ticks, 0, 100);
}

BOOL CDataChart::SetRoundY(double round)
{
    // Written as a negation so that NaN, for which each comparison is false, is refused as well.
    if (!(round > 0))
        return FALSE;
    m_roundY = round;
    return TRUE;
}

// Keeps the step at 1 or more, because the layout and XDivisions divide by it.
void CDataChart::SetXLabelStep(int step)
{
    m_xLabelStep = step < 2 ? 1 : step;
}

void CDataChart::Redraw()
{
    // Texts and colours may be set before the window exists; the first paint then picks them up.
    if (!GetSafeHwnd())
        return;
    Invalidate(TRUE);
    if (CWnd* parent = GetParent())
        parent->UpdateWindow();
}

// ---- layout ------------------------------------------------------------------------------------

BOOL CDataChart::CalcDatas()
{
    // Without a window the rectangles come from a default CRect, but the ranges are still computed
    // from the series.
    CRect client;
    if (GetSafeHwnd())
        GetClientRect(&client);
    return CalcDatas(client);
}

// Shared by both styles; it also records m_rcClient, which the line chart's background and the
// clipboard copy rely on. A client of 800 by 400 at the origin gives an inner rectangle of (10, 5)
// to (790, 395). With a title, the strip ends and the area begins at 395 / 10 = 39.
void CDataChart::CalcFrame(const CRect& client)
{
    m_rcClient = client;
    m_rcInner = CRect(client.left + client.Width() / 80, client.top + client.Height() / 80,
                      client.right - client.Width() / 80, client.bottom - client.Height() / 80);
    if (!m_title.IsEmpty()) {
        m_rcTitle = CRect(m_rcInner.left, m_rcInner.top, m_rcInner.right, m_rcInner.bottom / 10);
        m_rcArea = CRect(m_rcInner.left, m_rcInner.bottom / 10, m_rcInner.right, m_rcInner.bottom);
    } else {
        m_rcTitle = CRect();
        m_rcArea = m_rcInner;
    }
}

// An estimate made without a DC: half the font size per character, plus the 45 pixels DrawLegend
// leaves before the text (5 to the box, 40 inside it). Font 12 and 20 characters give 120 + 45 =
// 165.
int CDataChart::LegendNeededWidth(CDataSeries* series) const
{
    return series->GetLegendFontSize() * series->GetLabel().GetLength() / 2 + 45;
}

void CDataChart::CalcLegend()
{
    if (!m_showLegend) {
        // A strip of no width at the right edge, so that the plot, which ends 5 pixels left of the
        // legend, takes over the space.
        m_rcLegend = CRect(m_rcArea.right, m_rcArea.top, m_rcArea.right, m_rcArea.bottom);
        return;
    }
    int width = 88;
    for (List::Node* node = m_series.first(); node; node = node->next) {
        auto* series = static_cast<CDataSeries*>(node->object);
        // The default label is written into the series itself, so GetDatasetLabel returns it from
        // then on.
        if (series->GetLabel().IsEmpty())
            series->SetLabel(DefaultSeriesLabel(series->GetID()));
        width = std::max(width, LegendNeededWidth(series));
    }
    // The 30 percent cap comes last and beats the minimum of 88: an area 200 wide gets a legend of
    // 60.
    width = std::min(width, m_rcArea.Width() * 30 / 100);
    m_rcLegend = CRect(m_rcArea.right - width, m_rcArea.top, m_rcArea.right, m_rcArea.bottom);
}

void CDataChart::CalcRanges()
{
    // Both Y limits start from 0 at every layout, so repainting never moves the scale.
    m_yMax = 0;
    // Starting from 0 keeps zero inside the Y range: values from 5 to 20 give 0 to 20, values from
    // -8 to -3 give -8 to 0.
    m_yMin = 0;
    for (List::Node* node = m_series.first(); node; node = node->next) {
        auto* series = static_cast<CDataSeries*>(node->object);
        int xMin = 0;
        int xMax = 0;
        double yMin = 0;
        double yMax = 0;
        // A series that reports no extremes is passed over, so the zeros above never enter the X
        // range.
        if (!series->GetXMinMax(xMin, xMax) || !series->GetYMinMax(yMin, yMax))
            continue;
        // The first data set the X range; from then on it only widens.
        m_xMin = m_bXRangeSet ? std::min(m_xMin, xMin) : xMin;
        m_xMax = m_bXRangeSet ? std::max(m_xMax, xMax) : xMax;
        m_bXRangeSet = TRUE;
        m_yMin = std::min(m_yMin, yMin);
        m_yMax = std::max(m_yMax, yMax);
    }
}

BOOL CDataChart::CalcDatas(const CRect& client)
{
    CalcFrame(client);
    const int width = m_rcArea.Width();
    const int height = m_rcArea.Height();
    m_rcYScale = CRect(m_rcArea.left, m_rcArea.top, m_rcArea.left + width * 7 / 100, m_rcArea.top + height * 90 / 100);
    // Needs m_rcArea from CalcFrame, and must run before the next two rectangles, which end at
    // m_rcLegend.left - 5. For an area 1000 wide at 0 with a legend of 88, the plot runs from 70
    // to 907.
    CalcLegend();
    m_rcXScale = CRect(m_rcArea.left + width * 7 / 100, m_rcArea.top + height * 90 / 100, m_rcLegend.left - 5,
                       m_rcArea.bottom);
    m_rcPlot = CRect(m_rcYScale.right, m_rcArea.top, m_rcLegend.left - 5, m_rcArea.top + height * 90 / 100);

    CalcRanges();
    // On FALSE the rectangles are already usable and both Y limits are 0; only the widening below
    // is left out.
    m_bLayoutValid = m_bXRangeSet;
    if (!m_bLayoutValid)
        return FALSE;
    const long long step = m_xLabelStep;
    // A single X value still needs a range to spread over.
    if (m_xMax <= m_xMin)
        m_xMax = ClampToInt(static_cast<long long>(m_xMin) + step);
    // Taken in 64 bits because the distance between two ints may not fit an int. The end is moved
    // up to a whole number of steps: 3 to 20 with step 5 has span 17, so m_xMax becomes 3 + 5 * 4
    // = 23. Repeating the layout leaves 23 alone, as 20 divides evenly.
    const long long span = static_cast<long long>(m_xMax) - m_xMin;
    if (span % step != 0)
        m_xMax = ClampToInt(m_xMin + step * (span / step + 1));

    const double r = m_roundY;
    if (r > 0) {
        // Values beyond the integers' reach are widened in floating point by the same rule.
        const bool integral = r < kIntegralLimit && std::fabs(m_yMin) < kIntegralLimit && std::fabs(m_yMax) < kIntegralLimit;
        const long long whole = integral ? static_cast<long long>(r) : 0;
        // With a unit of 10, a maximum of 57 becomes 67 / 10 = 6 units, or 60, and a minimum of -3
        // becomes -13 / 10 = -1 unit, or -10. A limit already on a multiple still moves on by one
        // unit, 60 to 70, which leaves headroom; data that is all 0 gets 0 to 10, so the range is
        // not empty.
        if (whole >= 1) {
            m_yMin = m_yMin >= 0 ? 0.0
                                 : static_cast<double>((static_cast<long long>(m_yMin) - whole) / whole) * r;
            m_yMax = static_cast<double>((static_cast<long long>(m_yMax) + whole) / whole) * r;
        } else {
            // A unit below 1 widens by the same rule in units of r.
            m_yMin = m_yMin >= 0 ? 0.0 : (std::trunc(m_yMin / r) - 1) * r;
            // With r = 0.5 a maximum of 1.2 is 2.4 units, cut to 2 and raised to 3, which gives
            // 1.5.
            m_yMax = (std::trunc(m_yMax / r) + 1) * r;
        }
    }
    return TRUE;
}

// Scales linearly into m_rcPlot, with Y turned over because device coordinates grow downwards. In
// a plot 450 high with its bottom at 450 and a range of 0 to 60, the value 15 lies 112 pixels up,
// at 338. An empty range maps to the left or bottom edge instead of dividing by zero.
CPoint CDataChart::ToPlot(int x, double y) const
{
    const double xSpan = static_cast<double>(m_xMax) - m_xMin;
    const double ySpan = m_yMax - m_yMin;
    const int px = xSpan > 0 ? m_rcPlot.left + static_cast<int>(m_rcPlot.Width() / xSpan * (x - static_cast<double>(m_xMin)))
                             : m_rcPlot.left;
    const int py = ySpan > 0 ? m_rcPlot.bottom - static_cast<int>(m_rcPlot.Height() * (y - m_yMin) / ySpan)
                             : m_rcPlot.bottom;
    return CPoint(px, py);
}

CDataChart::LegendLines CDataChart::CalcLegendLine() const
{
    LegendLines result;
    const int room = m_rcArea.Width() * 30 / 100;
    // The 29 pixels are the 27 for the heading and the 2 at the bottom that DrawLegend adds to its
    // box.
    const int available = m_rcPlot.Height() - 29;
    std::vector<CDataSeries*> all;
    for (List::Node* node = m_series.first(); node; node = node->next)
        all.push_back(static_cast<CDataSeries*>(node->object));
    // Labels too wide for the legend are cut into pieces of `chars` characters; at least a
    // character pair per line, also when the font does not leave room for one.
    for (CDataSeries* series : all) {
        int wanted = 1;
        int chars = 0;
        if (room < LegendNeededWidth(series)) {
            const int font = series->GetLegendFontSize();
            // With room 165 and font 12, (165 - 45) / 12 = 10 pairs make 20 characters per line,
            // and a label of 50 wants 3 lines, rounded up.
            chars = font > 0 ? std::max(2, 2 * ((room - 45) / font)) : 2;
            wanted = std::max(1, (series->GetLabel().GetLength() + chars - 1) / chars);
        }
        result.wanted.push_back(wanted);
        result.chars.push_back(chars);
    }
    result.lines.assign(all.size(), 0);
    // Must stay in step with the height DrawLegend sums up: font + 10 for an entry's first line
    // and font + 5 for each further one.
    auto heightOf = [&]() {
        long long h = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            const int font = all[i]->GetLegendFontSize();
            h += font + 10;
            if (result.lines[i] > 1)
                h += static_cast<long long>(result.lines[i] - 1) * (font + 5);
        }
        return h;
    };
    for (size_t i = 0; i < all.size(); ++i) {
        result.lines[i] = 1;
        if (heightOf() > available) {
            result.lines[i] = 0;
            return result;
        }
    }
    // Extra lines go out one per entry and round, so that a long label cannot take the space of
    // the others. If two entries want 3 and 2 lines and only two extra lines fit, both end with 2.
    // The line that overflows is taken back and ends the search.
    for (bool handedOut = true; handedOut;) {
        handedOut = false;
        for (size_t i = 0; i < all.size(); ++i) {
            if (result.lines[i] >= result.wanted[i])
                continue;
            ++result.lines[i];
            if (heightOf() > available) {
                --result.lines[i];
                return result;
            }
            handedOut = true;
        }
    }
    return result;
}
