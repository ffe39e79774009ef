// CDataChart: painting the line chart, its legend and the pie array, and the clipboard copy.
#include "tvframelib/chart/DataChart.h"

#include "platform/mfc/OleData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace {

// Paints the chart in its current style and copies the same picture to the clipboard. OnPaint lays
// out a line chart first and then calls DrawChart, which picks the style. The line chart's steps
// draw from the rectangles and ranges that CalcDatas left in the members, so they need that layout
// to have run. The pies need only CalcFrame, which DrawPie calls itself before giving each series
// a cell of a grid. Drawing steps put the DC back either through DcState or by selecting the old
// object again.
constexpr COLORREF kBlack = RGB(0, 0, 0);
// End points are rounded to whole pixels; at this distance one pixel turns a radius by about
// 0.0001 radians, at 50 pixels it would be 0.02.
constexpr int kPieRadialReach = 10000;   // radial end points far out, for exact slice angles

// The chart's Arial: normal weight, Greek character set, TrueType precision, proof quality.
std::unique_ptr<CFont> ChartFont(int height, int escapement = 0)
{
    auto font = std::make_unique<CFont>();
    // The angle counts in tenths of a degree and is given both as escapement and as orientation,
    // so the characters turn with their line: 900 makes text run upwards.
    font->CreateFont(height, 0, escapement, escapement, FW_NORMAL, 0, 0, 0, GREEK_CHARSET, OUT_TT_PRECIS,
                     CLIP_TT_ALWAYS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
    return font;
}

std::unique_ptr<CFont> LegendFont(int height)
{
    auto font = std::make_unique<CFont>();
    font->CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, FF_ROMAN, "Arial");
    return font;
}

// Restores the DC's font, pen and brush when a drawing step ends.
class DcState {
public:
    // SaveDC also covers text colour, background mode and text alignment, so a step may change
    // these without putting them back itself.
    explicit DcState(CDC* dc) : m_dc(dc), m_saved(dc->SaveDC()) {}
    ~DcState() { m_dc->RestoreDC(m_saved); }
    // Not copyable, because a copy would restore the same saved state a second time.
    DcState(const DcState&) = delete;
    DcState& operator=(const DcState&) = delete;

private:
    CDC* m_dc;
    int m_saved;
};

// Labels are summed in 64 bits and printed with %d, so the value has to be brought into int range
// first.
int ClampLabel(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Angles are in radians, counter-clockwise from the right. The sine is subtracted because device Y
// grows downwards: a quarter turn with reach 100 gives (cx, cy - 100).
POINT OnCircle(int cx, int cy, double angle, int reach)
{
    return POINT{cx + static_cast<int>(std::lround(reach * std::cos(angle))),
                 cy - static_cast<int>(std::lround(reach * std::sin(angle)))};
}

} // namespace

void CDataChart::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Only the line style is laid out here, so that new points and a new window size take effect;
    // DrawPie computes its own frame.
    if (m_style == CHART_STYLE_LINE)
        CalcDatas(client);
    DrawChart(&dc, client);
}

void CDataChart::DrawChart(CDC* dc, const CRect& client)
{
    // DrawLine takes no `client`: it draws over m_rcClient, so whoever calls this for a line chart
    // must have run CalcDatas for that area before.
    if (m_style == CHART_STYLE_LINE)
        DrawLine(dc);
    else if (m_style == CHART_STYLE_PIE)
        DrawPie(dc, client);
}

BOOL CDataChart::CopyToClipboard()
{
    // m_rcClient is filled by the layout, so a chart that was neither painted nor laid out has
    // nothing to copy.
    if (m_rcClient.Width() <= 0 || m_rcClient.Height() <= 0)
        return FALSE;
    BeginWaitCursor();
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&memory, m_rcClient.Width(), m_rcClient.Height());
    memory.SelectObject(&bitmap);
    // A line chart is drawn with the rectangles and ranges of the last layout; no new one is
    // computed here.
    DrawChart(&memory, m_rcClient);
    memory.SelectObject(static_cast<CBitmap*>(nullptr));
    BOOL done = FALSE;
    if (OpenClipboard(GetSafeHwnd())) {
        EmptyClipboard();
        // Once SetClipboardData succeeds the system owns the bitmap. Detach takes the handle out
        // of `bitmap`, whose destructor would otherwise delete it; the empty handle then serves as
        // the sign of success.
        if (SetClipboardData(CF_BITMAP, bitmap.m_hObject))
            bitmap.Detach();
        done = bitmap.m_hObject == nullptr;
        CloseClipboard();
    }
    EndWaitCursor();
    return done;
}

// ---- line chart ------------------------------------------------------------------------------

void CDataChart::DrawBackground(CDC* dc, const CRect& client)
{
    CBrush background(m_bkColor);
    CBrush* old = dc->SelectObject(&background);
    // Rectangle fills with the brush and outlines with the DC's current pen, which gives the chart
    // its frame.
    dc->Rectangle(&client);
    dc->SelectObject(old);
}

void CDataChart::DrawTitle(CDC* dc)
{
    if (m_title.IsEmpty())
        return;
    DcState state(dc);
    // The text is as high as the title strip, so it grows and shrinks with the window.
    auto font = ChartFont(m_rcTitle.Height());
    dc->SelectObject(font.get());
    dc->SetBkColor(m_bkColor);
    dc->SetBkMode(OPAQUE);
    dc->SetTextColor(kBlack);
    CRect box = m_rcTitle;
    dc->DrawText(m_title, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Later steps paint over earlier ones, so the background has to come first, and the legend, with
// its filled box, comes last. The two axis lines are drawn even when their scales are switched
// off.
void CDataChart::DrawLine(CDC* dc)
{
    DrawBackground(dc, m_rcClient);
    DrawTitle(dc);
    dc->MoveTo(m_rcYScale.right, m_rcYScale.bottom);
    dc->LineTo(m_rcYScale.right, m_rcYScale.top);
    dc->MoveTo(m_rcXScale.left, m_rcXScale.top);
    dc->LineTo(m_rcXScale.right, m_rcXScale.top);
    if (m_showYScale)
        DrawYScale(dc);
    // Until a layout has found points, the X limits hold no data and labels made from them would
    // mean nothing.
    if (m_showXScale && m_bLayoutValid)
        DrawXScale(dc);
    if (m_showGrid)
        DrawGrid(dc);
    // Without negative values zero is the bottom of the plot, where the X axis line already runs.
    if (m_showBaseLine && m_yMin < 0) {
        CPen black(PS_SOLID, 1, kBlack);
        CPen* old = dc->SelectObject(&black);
        const int y = ToPlot(m_xMin, 0.0).y;
        dc->MoveTo(m_rcPlot.left, y);
        dc->LineTo(m_rcPlot.right, y);
        dc->SelectObject(old);
    }
    if (m_bLayoutValid)
        DrawSeries(dc);
    if (m_showLegend)
        DrawLegend(dc);
}

void CDataChart::DrawYScale(CDC* dc)
{
    const int n = m_yTicks;
    if (n <= 0)
        return;
    DcState state(dc);
    // n ticks give n + 1 labels: 0 to 60 with 20 ticks has a step of 3, and the last label is 0 +
    // 20 * 3 = 60.
    const double step = (m_yMax - m_yMin) / n;
    const int fontHeight = m_rcYScale.Width() / 4;
    auto font = ChartFont(fontHeight);
    dc->SelectObject(font.get());
    dc->SetTextColor(kBlack);
    dc->SetBkMode(TRANSPARENT);
    const int plotHeight = m_rcPlot.Height();
    // Each label gets a band one tick high whose bottom lies half a font height under the tick, so
    // bottom-aligned text sits about centred on it. With n = 20, a plot height and bottom of 450
    // and font height 17, the bottoms run 458, 436 and so on. The product is taken in 64 bits
    // before dividing, so rounding does not add up from tick to tick.
    auto bandBottom = [&](int e) { return m_rcYScale.bottom + fontHeight / 2 - static_cast<int>(
                                              static_cast<long long>(e) * plotHeight / n); };
    for (int e = 0; e <= n; ++e) {
        CString label;
        label.Format("%g", m_yMin + e * step);
        CRect band(m_rcYScale.left, bandBottom(e + 1), m_rcYScale.right, bandBottom(e));
        dc->DrawText(label, &band, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    }
    if (m_yText.IsEmpty())
        return;
    // Turned by 90 degrees, the text starts at the lower left corner of the scale and runs
    // upwards. The alignment is set because TextOut places its point by it.
    auto turned = ChartFont(2 * fontHeight, 900);
    dc->SelectObject(turned.get());
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    dc->TextOut(m_rcYScale.left, m_rcYScale.bottom, m_yText);
}

// Before any data the limits are 32768 and 0, a negative span that becomes 0 here; callers take 0
// as nothing to draw. A range of 3 to 23 with step 5 gives 4.
long long CDataChart::XDivisions() const
{
    return std::max<long long>(0, (static_cast<long long>(m_xMax) - m_xMin) / m_xLabelStep);
}

// Thins labels and grid lines alike: 10000 divisions on 837 pixels give 10000 / 837 + 1 = 12, so
// every twelfth is drawn. The width counts as at least 1 to keep the division defined.
long long CDataChart::XDrawnEvery(long long divisions) const
{
    const long long width = std::max(1, m_rcPlot.Width());
    return divisions > width ? divisions / width + 1 : 1;
}

void CDataChart::DrawXScale(CDC* dc)
{
    const long long n = XDivisions();
    if (n <= 0)
        return;
    DcState state(dc);
    // A third of the strip for the numbers at its top, which leaves two thirds for the axis text
    // at its bottom, drawn at twice this height.
    const int fontHeight = m_rcXScale.Height() / 3;
    auto font = ChartFont(fontHeight);
    dc->SelectObject(font.get());
    dc->SetTextColor(kBlack);
    dc->SetBkMode(TRANSPARENT);
    // Kept as a fraction and multiplied by g for each label, so rounding errors do not pile up
    // along the axis.
    const double pitch = static_cast<double>(m_rcPlot.Width()) / static_cast<double>(n);
    const long long every = XDrawnEvery(n);
    for (long long g = 0; g <= n; g += every) {
        CString label;
        label.Format("%d", ClampLabel(static_cast<long long>(m_xMin) + static_cast<long long>(m_xLabelStep) * g));
        const int centre = m_rcXScale.left + static_cast<int>(static_cast<double>(g) * pitch);
        // The band reaches half a pitch to each side of the tick. It may shrink to nothing when
        // labels are dense, so DT_NOCLIP is needed to keep the text visible.
        const int half = static_cast<int>(pitch / 2);
        CRect band(centre - half, m_rcXScale.top, centre + half, m_rcXScale.bottom);
        dc->DrawText(label, &band, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
    }
    if (m_xText.IsEmpty())
        return;
    auto large = ChartFont(2 * fontHeight);
    dc->SelectObject(large.get());
    CRect box = m_rcXScale;
    dc->DrawText(m_xText, &box, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
}

void CDataChart::DrawGrid(CDC* dc)
{
    CPen black(PS_SOLID, 1, kBlack);
    CPen* old = dc->SelectObject(&black);
    const int ticks = m_yTicks;
    // The test on `ticks` guards the division in the loop. The heights follow the same formula as
    // the labels of DrawYScale, so lines and labels stay level.
    for (int e = 0; ticks > 0 && e <= ticks; ++e) {
        const int y = m_rcPlot.bottom - static_cast<int>(static_cast<long long>(e) * m_rcPlot.Height() / ticks);
        dc->MoveTo(m_rcPlot.left, y);
        dc->LineTo(m_rcPlot.right, y);
    }
    // Without points only the horizontal lines are drawn. Pitch and thinning match DrawXScale, so
    // that each vertical line stands at a label's position.
    const long long n = m_bLayoutValid ? XDivisions() : 0;
    if (n > 0) {
        const double pitch = static_cast<double>(m_rcPlot.Width()) / static_cast<double>(n);
        const long long every = XDrawnEvery(n);
        for (long long i = 0; i <= n; i += every) {
            const int x = m_rcPlot.left + static_cast<int>(static_cast<double>(i) * pitch);
            dc->MoveTo(x, m_rcPlot.top);
            dc->LineTo(x, m_rcPlot.bottom);
        }
    }
    dc->SelectObject(old);
}

void CDataChart::DrawSeries(CDC* dc)
{
    // Runs from the last series to the first, so that where lines cross, the series added first
    // lies on top.
    for (List::Node* node = m_series.last(); node; node = node->prev) {
        auto* series = static_cast<CDataSeries*>(node->object);
        const int count = series->GetDatasetSize();
        if (count == 0)
            continue;
        CPen pen(PS_SOLID, series->GetSize(), series->GetColor());
        CPen* old = dc->SelectObject(&pen);
        std::vector<POINT> points;
        points.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            int x = 0;
            double y = 0;
            series->Get(i, x, y);
            points.push_back(ToPlot(x, y));
        }
        // A line needs two points; a series with a single one shows only its marker, if it has
        // one.
        if (points.size() > 1)
            dc->Polyline(points.data(), static_cast<int>(points.size()));
        if (series->GetMarker() != CHART_MARKER_NONE)
            for (const POINT& p : points)
                DrawMarker(dc, series, p.x, p.y);
        dc->SelectObject(old);
    }
}

void CDataChart::DrawMarker(CDC* dc, CDataSeries* series, int x, int y)
{
    // Half the marker's extent, growing with the pen: ratio 3 and size 2 give 6, so a square is 12
    // pixels across.
    const int h = series->GetMarkerRatio() * series->GetSize();
    CBrush brush(series->GetColor());
    CPen pen(PS_SOLID, series->GetSize(), series->GetColor());
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    switch (series->GetMarker()) {
    case CHART_MARKER_TRIANGLE: {
        const POINT triangle[] = {{x, y - h}, {x + h, y + h}, {x - h, y + h}};
        dc->Polygon(triangle, 3);
        break;
    }
    case CHART_MARKER_SQUARE:
        dc->Rectangle(x - h, y - h, x + h, y + h);
        break;
    case CHART_MARKER_CIRCLE:
        dc->Ellipse(x - h, y - h, x + h, y + h);
        break;
    case CHART_MARKER_DIAMOND: {
        const POINT diamond[] = {{x, y - h}, {x + h, y}, {x, y + h}, {x - h, y}};
        dc->Polygon(diamond, 4);
        break;
    }
    // CHART_MARKER_NONE has no case and ends up here, which lets DrawLegend call this for each
    // series without a check.
    default:
        break;
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// ---- legend ---------------------------------------------------------------------------------

void CDataChart::DrawLegend(CDC* dc)
{
    // The plan's vectors follow the order of m_series; `all` is filled in that order too, so one
    // index fits both.
    const LegendLines plan = CalcLegendLine();
    std::vector<CDataSeries*> all;
    for (List::Node* node = m_series.first(); node; node = node->next)
        all.push_back(static_cast<CDataSeries*>(node->object));

    int height = 27;
    for (size_t i = 0; i < all.size(); ++i) {
        if (plan.lines[i] < 1)
            continue;
        const int font = all[i]->GetLegendFontSize();
        // The same sum as heightOf in CalcLegendLine. A change to one needs the same change in the
        // other, or the planned lines no longer fit the box.
        height += font + 10 + (plan.lines[i] - 1) * (font + 5);
    }
    height += 2;
    const int left = m_rcLegend.left + 5;
    const int right = m_rcLegend.right - 5;
    // The higher of two positions: 38.2 percent of the inner height, or centred in the area. With
    // an inner height of 390, and an area at 39 that is 356 high, a box of 100 is put at 148
    // rather than 167, and a box of 200 is centred at 117.
    const int top = std::min(static_cast<int>(0.382 * m_rcInner.Height()),
                             m_rcArea.top + (m_rcArea.Height() - height) / 2);

    DcState state(dc);
    CPen black(PS_SOLID, 1, kBlack);
    CBrush background(m_bkColor);
    dc->SelectObject(&black);
    dc->SelectObject(&background);
    dc->Rectangle(left, top, right, top + height);

    auto heading = LegendFont(16);
    dc->SelectObject(heading.get());
    dc->SetTextColor(kBlack);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    TEXTMETRIC metrics{};
    dc->GetTextMetrics(&metrics);
    // The heading is centred roughly, by starting three average character widths left of the
    // middle.
    dc->TextOut(left + (right - left) / 2 - 3 * metrics.tmAveCharWidth, top + 5, CString("Υπόμνημα"));

    int offset = 27;
    for (size_t i = 0; i < all.size(); ++i) {
        CDataSeries* series = all[i];
        const int y = top + offset;
        CPen pen(PS_SOLID, series->GetSize(), series->GetColor());
        CPen* old = dc->SelectObject(&pen);
        // The sample line is 30 pixels long, with the series' marker at its middle, 20 pixels into
        // the box.
        dc->MoveTo(left + 5, y + 6);
        dc->LineTo(left + 35, y + 6);
        dc->SelectObject(old);
        DrawMarker(dc, series, left + 20, y + 6);
        const int lines = plan.lines[i];
        if (lines < 1)
            continue;
        auto font = LegendFont(series->GetLegendFontSize());
        dc->SelectObject(font.get());
        const CString label = series->GetLabel();
        const int chars = plan.chars[i];
        if (chars <= 0) {
            dc->TextOut(left + 40, y, label);
            offset += 22;
            continue;
        }
        for (int line = 0; line < lines; ++line) {
            CString piece = label.Mid(line * chars, chars);
            const bool lastAllowed = line == lines - 1;
            // On the last line granted, text that would still follow is replaced by " ...". The
            // piece gives up four characters for it and so keeps its length: with 20 per line and
            // 2 lines, a label of 50 shows 20 characters, then 16 and the dots.
            if (lastAllowed && label.GetLength() > (line + 1) * chars)
                piece = piece.Left(std::max(0, piece.GetLength() - 4)) + CString(" ...");
            dc->TextOut(left + 40, y + line * 17, piece);
        }
        offset += 22 + (lines - 1) * 17;
    }
}

// ---- pies -------------------------------------------------------------------------------------

void CDataChart::PieGrid(int count, int& rows, int& columns)
{
    rows = columns = 0;
    if (count <= 0)
        return;
    rows = static_cast<int>(std::sqrt(static_cast<double>(count)));
    while (static_cast<long long>(rows + 1) * (rows + 1) <= count)
        ++rows;
    while (static_cast<long long>(rows) * rows > count)
        --rows;
    columns = count / rows + (count % rows ? 1 : 0);
}

// Cells fill row by row: index 5 of 7, in 2 rows of 4, lands in row 1, column 1. Pixels left over
// by the integer divisions stay unused at the right and bottom.
CRect CDataChart::PieCell(int index, int count, const CRect& area)
{
    int rows = 0;
    int columns = 0;
    PieGrid(count, rows, columns);
    if (rows == 0 || index < 0 || index >= count)
        return CRect();
    const int width = area.Width() / columns;
    const int height = area.Height() / rows;
    const int row = index / columns;
    const int column = index % columns;
    return CRect(area.left + column * width, area.top + row * height, area.left + (column + 1) * width,
                 area.top + (row + 1) * height);
}

// Works in two passes, as each fraction needs the full total, which includes the points that are
// later left out. For 50, 49.8 and 0.2 the slices are 0 to 0.5 and 0.5 to 0.998, with one point
// skipped.
std::vector<CDataChart::PieSlice> CDataChart::PieSlices(CDataSeries* series, int& skipped)
{
    std::vector<PieSlice> slices;
    skipped = 0;
    const int count = series ? series->GetDatasetSize() : 0;
    double total = 0;
    for (int i = 0; i < count; ++i) {
        int x = 0;
        double y = 0;
        series->Get(i, x, y);
        total += y;
    }
    // The negated comparison also catches a NaN total, and the second test an infinite one.
    if (!(total > 0) || !std::isfinite(total))
        return slices;
    double running = 0;
    int color = 0;
    for (int i = 0; i < count; ++i) {
        int x = 0;
        double y = 0;
        series->Get(i, x, y);
        const double fraction = y / total;
        if (!(fraction >= kChartPieMinFraction)) {
            ++skipped;
            continue;
        }
        // Negative points lower the total, so fractions can exceed 1: values 10 and -2 give 10 / 8
        // = 1.25, which is cut to a full circle.
        slices.push_back(PieSlice{running, std::min(1.0, running + fraction), x, color});
        // Only drawn slices move the start on. They therefore touch each other, and what the
        // skipped points leave open gathers in one gap at the end.
        running += fraction;
        color = (color + 1) % kChartPaletteSize;
    }
    return slices;
}

void CDataChart::DrawPie(CDC* dc, const CRect& client)
{
    // Sets the area below the title for the cells; the line chart's ranges and legend rectangle
    // are left alone.
    CalcFrame(client);
    DrawBackground(dc, client);
    DrawTitle(dc);
    const int count = m_series.size();
    int index = 0;
    for (List::Node* node = m_series.first(); node; node = node->next, ++index)
        DrawOnePie(dc, static_cast<CDataSeries*>(node->object), PieCell(index, count, m_rcArea));
}

void CDataChart::DrawOnePie(CDC* dc, CDataSeries* series, const CRect& cell)
{
    const int cx = cell.left + cell.Width() / 2;
    const int cy = cell.top + (cell.bottom - 16 - cell.top) / 2;
    // Keeps 16 pixels at the bottom for the series label and 30 on each side of the circle for
    // slice labels. A cell of 200 by 200 gives (184 - 60) / 2 = 62. A cell too small for a circle
    // stays empty, without even its label.
    const int radius = (std::min(cell.Width(), cell.bottom - 16 - cell.top) - 60) / 2;
    if (radius <= 0)
        return;
    DrawTextA(dc, series->GetLabel(), CRect(cell.left, std::min(cell.bottom - 16, cy + radius + 16), cell.right, cell.bottom),
              12, DT_CENTER);

    int skipped = 0;
    const std::vector<PieSlice> slices = PieSlices(series, skipped);
    const CRect circle(cx - radius, cy - radius, cx + radius, cy + radius);
    DcState state(dc);
    double closed = 0;
    for (const PieSlice& slice : slices) {
        const COLORREF color = ChartPaletteColor(slice.colorIndex);
        CPen pen(PS_SOLID, 1, color);
        CBrush brush(color);
        dc->SelectObject(&pen);
        dc->SelectObject(&brush);
        const double from = 2 * kChartPi * slice.start;
        const double to = 2 * kChartPi * slice.end;
        // Pie runs counter-clockwise from the first radial to the second, the direction in which
        // PieSlices counts.
        dc->Pie(&circle, OnCircle(cx, cy, from, kPieRadialReach), OnCircle(cx, cy, to, kPieRadialReach));
        closed = slice.end;

        // The slice's label is set at the middle of its arc and grows away from the circle: to the
        // right of the centre it starts there, to the left it ends there, and in the upper half it
        // sits above the point.
        const POINT at = OnCircle(cx, cy, (from + to) / 2, radius);
        CString label;
        label.Format("%d", slice.x);
        const bool below = at.y > cy;
        const int top = below ? at.y : at.y - 12;
        if (at.x >= cx)
            DrawTextA(dc, label, CRect(at.x, top, cell.right, top + 12), 12, DT_LEFT);
        else
            DrawTextA(dc, label, CRect(cell.left, top, at.x, top + 12), 12, DT_RIGHT);
    }
    // `closed` is where the last slice ended. If points were skipped and the circle is still open,
    // one black slice fills it up to the full turn, labelled with their number: 2 skipped points
    // show as "2s'".
    if (skipped == 0 || closed >= 1.0)
        return;
    CPen pen(PS_SOLID, 1, kBlack);
    CBrush brush(kBlack);
    dc->SelectObject(&pen);
    dc->SelectObject(&brush);
    dc->Pie(&circle, OnCircle(cx, cy, 2 * kChartPi * closed, kPieRadialReach), OnCircle(cx, cy, 0, kPieRadialReach));
    CString label;
    label.Format("%ds'", skipped);
    DrawTextA(dc, label, CRect(cx + radius, cy - 6, cell.right, cy + 6), 12, DT_LEFT);
}

void CDataChart::DrawTextA(CDC* dc, CString text, CRect box, int height, UINT align)
{
    // A guess at the character width instead of a measurement: height 12 counts as 5 pixels, so a
    // box of 100 holds 20 characters. The lower limit of 1 avoids a zero divisor for very small
    // heights.
    const int perChar = std::max(1, height / 2 - 1);
    const int fits = box.Width() / perChar;
    if (fits <= 0 || text.IsEmpty())
        return;
    if (text.GetLength() > fits) {
        text = text.Left(fits);
        // Short boxes lose one character to a dot, longer ones four to " ...". A text of 30 where
        // 20 fit keeps 16 characters and the dots; where 8 fit it keeps 7 and a dot.
        if (fits <= 10)
            text = text.Left(fits - 1) + CString(".");
        else
            text = text.Left(fits - 4) + CString(" ...");
    }
    DcState state(dc);
    auto font = ChartFont(height);
    dc->SelectObject(font.get());
    dc->SetTextColor(kBlack);
    dc->SetBkMode(TRANSPARENT);
    // DT_NOCLIP because the width above is only estimated: text slightly wider than the box is
    // still shown whole.
    dc->DrawText(text, &box, align | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}
