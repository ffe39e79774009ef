// CDigitStatic (see DigitStatic.h).
#include "tvframelib/controls/DigitStatic.h"

#include "platform/mfc/Time.h"
#include "tvframelib/controls/TVMemDC.h"
#include "tvframelib/core/StringEx.h"

#include <algorithm>

// Draws a label's text as seven-segment digits. The Display overloads and DisplayCurrentTime all
// end in one stored string, and a change of text or colour only invalidates the window. OnPaint
// then does the drawing: it fixes the segment sizes once, has LayoutText place the characters, and
// strokes the segments StrokesOf returns for each. Layout, strokes and span text are computed by
// static functions that need no window.
IMPLEMENT_DYNAMIC(CDigitStatic, CStatic)

BEGIN_MESSAGE_MAP(CDigitStatic, CStatic)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CDigitStatic::CDigitStatic()
{
    m_brBack.CreateSolidBrush(m_crBack);
}

CDigitStatic::~CDigitStatic() = default;

// Without a window the text is only stored, and the first paint picks it up. FALSE skips erasing
// the background, since OnPaint fills the whole client area itself.
void CDigitStatic::Display(const CString& text)
{
    m_strText = text;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// Days are the whole count, while hours, minutes and seconds are what remains below the next unit.
// For example 93784 seconds is 1 day, 02:03:04: 93784 / 3600 is 26, and 26 % 24 leaves 2.
CString CDigitStatic::FormatSpan(long long totalSeconds, const CString& format)
{
    const long long days = totalSeconds / 86400;
    const long long hours = totalSeconds / 3600 % 24;
    const long long minutes = totalSeconds / 60 % 60;
    const long long seconds = totalSeconds % 60;
    CString out;
    const int n = format.GetLength();
    for (int i = 0; i < n; ++i) {
        const TCHAR c = format[i];
        // A percent sign at the very end has no code after it and is copied as it is; an unknown
        // code further down is kept together with its percent sign.
        if (c != u'%' || i + 1 >= n) {
            out += c;
            continue;
        }
        const TCHAR code = format[++i];
        CString part;
        switch (code) {
        case u'D': part.Format("%lld", days); break;
        case u'H': part.Format("%02lld", hours); break;
        case u'M': part.Format("%02lld", minutes); break;
        case u'S': part.Format("%02lld", seconds); break;
        case u'%': part = CString("%"); break;
        default: part = CString("%") + CString(code); break;
        }
        out += part;
    }
    return out;
}

void CDigitStatic::Display(UINT seconds, UINT minutes, UINT hours, UINT days, const CString& format)
{
    // The cast comes first so that the sum is done in 64 bits and large UINT arguments do not
    // wrap. Parts beyond their usual range carry over: 90 seconds with "%M:%S" gives "01:30".
    const long long total = ((static_cast<long long>(days) * 24 + hours) * 60 + minutes) * 60 + seconds;
    Display(FormatSpan(total, format));
}

void CDigitStatic::DisplayCurrentTime(const CString& format)
{
    Display(CTime::GetCurrentTime().Format(format));
}

void CDigitStatic::SetColourBackGround(COLORREF colour)
{
    m_crBack = colour == static_cast<COLORREF>(-1) ? GetSysColor(COLOR_BTNFACE) : colour;
    // The old brush must be released before a new one is created in the same object. CtlColor
    // hands out this brush, so it has to match m_crBack.
    m_brBack.DeleteObject();
    m_brBack.CreateSolidBrush(m_crBack);
    Update();
}

void CDigitStatic::SetColourForeGround(COLORREF colour)
{
    m_crFore = colour == static_cast<COLORREF>(-1) ? GetSysColor(COLOR_BTNTEXT) : colour;
    Update();
}

void CDigitStatic::SetColourFaded(COLORREF colour)
{
    m_crFaded = colour;
    // A separate flag is needed because 0 is a valid colour, black.
    m_bFadedSet = TRUE;
    Update();
}

void CDigitStatic::SetDrawFaded(BOOL faded)
{
    m_bDrawFaded = faded;
}

void CDigitStatic::Update()
{
    if (GetSafeHwnd())
        Display(m_strText);
}

COLORREF CDigitStatic::FadedColour() const
{
    if (m_bFadedSet)
        return m_crFaded;
    // The default yellow (255, 255, 0) gives (28, 28, 0).
    return RGB(GetRValue(m_crFore) / 9, GetGValue(m_crFore) / 9, GetBValue(m_crFore) / 9);
}

HBRUSH CDigitStatic::CtlColor(CDC* dc, UINT)
{
    dc->SetTextColor(m_crFore);
    dc->SetBkColor(m_crBack);
    return m_brBack;
}

void CDigitStatic::SizesForHeight(int height, int& T, int& L)
{
    // Both products are cut to whole pixels: height 30 gives T = 1 and L = 10. The bottom segment
    // then lies at 2L + 4T = 24, inside the label.
    T = std::max(1, static_cast<int>(height * 0.06));
    L = std::max(1, static_cast<int>(height * 0.35));
}

CDigitStatic::Layout CDigitStatic::LayoutText(const CString& text, int T, int L, int clientWidth)
{
    Layout out;
    out.T = T;
    out.L = L;
    // With T = 1 and L = 10 a cell is 14 wide, so a width of 70 holds 5 cells; a text of 8
    // characters still gets 8.
    out.cells = std::max(clientWidth / (L + 4 * T), text.GetLength());
    out.text = CStringEx::PadR(text, out.cells);
    int x = 0;
    for (int i = 0; i < out.text.GetLength(); ++i) {
        // A colon takes less room than a digit, so the step depends on both neighbours. With T = 1
        // and L = 10, "1:2" padded to 5 cells starts its characters at 0, 14, 28, 39 and 50.
        if (i > 0) {
            if (out.text[i] == u':')
                x += T + L;
            else if (out.text[i - 1] == u':')
                x += L + 1;
            else
                x += L + 4 * T;
        }
        out.left.push_back(x);
    }
    return out;
}

BYTE CDigitStatic::SegmentsOf(TCHAR ch)
{
    static const BYTE digits[10] = {0xFC, 0x60, 0xDA, 0xF2, 0x66, 0xB6, 0xBE, 0xE0, 0xFE, 0xF6};
    if (ch >= u'0' && ch <= u'9')
        return digits[ch - u'0'];
    return ch == u'-' ? 0x02 : 0;
}

std::vector<CDigitStatic::Stroke> CDigitStatic::StrokesOf(TCHAR ch, int x, int T, int L, bool all)
{
    std::vector<Stroke> out;
    // The point and the colon are strokes of their own, outside the segment bits. With all set
    // these branches are skipped, so a point's cell gets the seven faded segments too.
    if (!all && ch == u'.') {
        out.push_back({CPoint(x + 2 * T, 2 * L + 4 * T), CPoint(x + L / 2, 2 * L + 4 * T)});
        return out;
    }
    if (!all && ch == u':') {
        out.push_back({CPoint(x + 4 * T, L), CPoint(x + L / 2 + 2 * T, L)});
        out.push_back({CPoint(x + 4 * T, 2 * L + T), CPoint(x + L / 2 + 2 * T, 2 * L + T)});
        return out;
    }
    const BYTE bits = all ? 0xFE : SegmentsOf(ch);
    const Stroke segments[7] = {
        {CPoint(x + 2 * T, T), CPoint(x + L, T)},                              // 0x80 top
        {CPoint(x + T + L, 2 * T), CPoint(x + T + L, L + 2 * T)},              // 0x40 upper right
        {CPoint(x + T + L, L + 4 * T), CPoint(x + T + L, 2 * L + 3 * T)},      // 0x20 lower right
        {CPoint(x + 2 * T, 2 * L + 4 * T), CPoint(x + L, 2 * L + 4 * T)},      // 0x10 bottom
        {CPoint(x + T, L + 4 * T), CPoint(x + T, 2 * L + 3 * T)},              // 0x08 lower left
        {CPoint(x + T, 2 * T), CPoint(x + T, L + 2 * T)},                      // 0x04 upper left
        {CPoint(x + 2 * T, L + 3 * T), CPoint(x + L, L + 3 * T)},              // 0x02 middle
    };
    for (int i = 0; i < 7; ++i) {
        // The position in the array selects the bit, from 0x80 down to 0x02, so the order of
        // segments must stay in step with the bits SegmentsOf returns.
        if (bits & (0x80 >> i))
            out.push_back(segments[i]);
    }
    return out;
}

void CDigitStatic::OnPaint()
{
    CPaintDC paint(this);
    GetClientRect(&m_rcClient);
    CTVMemDC dc(&paint, m_rcClient);
    dc.FillSolidRect(&m_rcClient, m_crBack);
    // Sizes are computed once, so a later resize keeps the segment size and changes only how many
    // cells fit.
    if (!m_bSizesComputed) {
        SizesForHeight(m_rcClient.Height(), m_nT, m_nL);
        m_nPenWidth = m_nT;
        m_bSizesComputed = TRUE;
    }
    const Layout layout = LayoutText(m_strText, m_nT, m_nL, m_rcClient.Width());
    CPen faded(PS_SOLID, m_nPenWidth, FadedColour());
    CPen lit(PS_SOLID, m_nPenWidth, m_crFore);
    auto draw = [&dc](const std::vector<Stroke>& strokes) {
        for (const Stroke& s : strokes) {
            dc.MoveTo(s.from);
            dc.LineTo(s.to);
        }
    };
    CPen* old = dc.SelectObject(&faded);
    for (int i = 0; i < layout.text.GetLength(); ++i) {
        const TCHAR ch = layout.text[i];
        const int x = layout.left[static_cast<size_t>(i)];
        // The faded segments go first so that the lit ones cover them. A colon is left out, as its
        // narrow cell has no room for a whole digit.
        if (m_bDrawFaded && ch != u':') {
            dc.SelectObject(&faded);
            draw(StrokesOf(ch, x, m_nT, m_nL, true));
        }
        dc.SelectObject(&lit);
        draw(StrokesOf(ch, x, m_nT, m_nL));
    }
    // The original pen goes back before faded and lit are destroyed at the end of the function; a
    // pen must not be deleted while it is selected.
    dc.SelectObject(old);
}
