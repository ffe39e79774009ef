// The report list's header (see GLHeaderCtrl.h).
#include "tvframelib/lists/GLHeaderCtrl.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CGLHeaderCtrl, CHeaderCtrl)

BEGIN_MESSAGE_MAP(CGLHeaderCtrl, CHeaderCtrl)
    ON_WM_PAINT()
    ON_MESSAGE(HDM_LAYOUT, OnLayout)
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kOrderColour = RGB(200, 0, 195);

DWORD Bit(int column)
{
    return 1u << (static_cast<unsigned>(column) % 32u);
}

} // namespace

CGLHeaderCtrl& CGLHeaderCtrl::operator=(const CGLHeaderCtrl& other)
{
    m_dwSortAsc = other.m_dwSortAsc;
    m_nSortDir = other.m_nSortDir;
    m_bArrowAlways = other.m_bArrowAlways;
    m_nOrderCol = other.m_nOrderCol;
    m_dwNoArrow = other.m_dwNoArrow;
    Repaint();
    return *this;
}

int CGLHeaderCtrl::SetSortImage(int column, int direction)
{
    const int previous = m_nOrderCol;
    m_nOrderCol = column;
    m_nSortDir = direction;
    SetSortOrder(column, direction == 1);
    Repaint();
    return previous;
}

void CGLHeaderCtrl::SetSortOrder(int column, BOOL ascending)
{
    m_dwSortAsc = ascending ? (m_dwSortAsc | Bit(column)) : (m_dwSortAsc & ~Bit(column));
}

int CGLHeaderCtrl::GetSortOrder(int column) const
{
    return (m_dwSortAsc & Bit(column)) ? 1 : 0;
}

void CGLHeaderCtrl::SetDontShowSortArrow(int column, BOOL flag)
{
    m_dwNoArrow = flag ? (m_dwNoArrow | Bit(column)) : (m_dwNoArrow & ~Bit(column));
    Repaint();
}

int CGLHeaderCtrl::GetDontShowSortArrow(int column) const
{
    return (m_dwNoArrow & Bit(column)) ? 1 : 0;
}

BOOL CGLHeaderCtrl::SetShowSortArrowAlways(BOOL always)
{
    const BOOL previous = m_bArrowAlways;
    m_bArrowAlways = always;
    Repaint();
    return previous;
}

void CGLHeaderCtrl::Repaint()
{
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CGLHeaderCtrl::SetHeaderLines(int lines)
{
    m_nHeaderLines = lines;
    Repaint();
}

CString CGLHeaderCtrl::GetItemText(int item) const
{
    if (!GetSafeHwnd())
        return CString();
    TCHAR text[255] = {};
    HDITEM info{};
    info.mask = HDI_TEXT;
    info.pszText = text;
    info.cchTextMax = 255;
    return GetItem(item, &info) ? CString(text) : CString();
}

LRESULT CGLHeaderCtrl::OnLayout(WPARAM, LPARAM lParam)
{
    const LRESULT result = Default();
    auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
    if (m_nHeaderLines <= 1 || !result || !layout || !layout->prc || !layout->pwpos)
        return result;
    // One line is the height of "F" in the header's own font.
    CClientDC dc(this);
    CFont* font = CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    const int line = dc.GetTextExtent(CString("F")).cy;
    if (old)
        dc.SelectObject(old);
    const int height = m_nHeaderLines * line;
    layout->pwpos->cy = height;
    layout->prc->top = layout->pwpos->y + height;
    return result;
}

void CGLHeaderCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    OnFillBackground(&dc, client);
    CGdiObject* old = dc.SelectStockObject(DEFAULT_GUI_FONT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.SetBkMode(TRANSPARENT);
    // Pressed: the button went down on the header and the mouse is on this item; hot: the
    // mouse is on it.
    const int hot = GetHighlightedItem();
    const BOOL pressed = IsMousePressed();
    int right = client.left;
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        CRect rect;
        if (!GetItemRect(i, &rect))
            continue;
        dc.IntersectClipRect(&rect);
        OnDrawItem(&dc, i, rect, pressed && hot == i, hot == i);
        dc.SelectClipRgn(nullptr);
        right = std::max(right, static_cast<int>(rect.right));
    }
    OnDrawItem(&dc, -1, CRect(right, client.top, client.right + 1, client.bottom), FALSE, FALSE);
    if (auto* previous = dynamic_cast<CFont*>(old))
        dc.SelectObject(previous);
}

void CGLHeaderCtrl::OnFillBackground(CDC* dc, CRect rect)
{
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
}

COLORREF CGLHeaderCtrl::FaceColour(BOOL pressed, BOOL highlighted)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const auto halfway = [face](COLORREF other) {
        return RGB((GetRValue(face) + GetRValue(other)) / 2, (GetGValue(face) + GetGValue(other)) / 2,
                   (GetBValue(face) + GetBValue(other)) / 2);
    };
    // Pressed: halfway to the shadow; hot: halfway to white.
    if (pressed)
        return halfway(GetSysColor(COLOR_BTNSHADOW));
    return highlighted ? halfway(RGB(255, 255, 255)) : face;
}

void CGLHeaderCtrl::OnDrawItem(CDC* dc, int item, CRect rect, BOOL pressed, BOOL highlighted)
{
    // The face: raised (light top-left, shadowed bottom-right), lighter while hot, sunk into
    // the shadow colour while pressed.
    dc->FillSolidRect(&rect, FaceColour(pressed, highlighted));
    if (pressed)
        dc->Draw3dRect(&rect, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    else
        dc->Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    if (item < 0)
        return;
    CFont bold;
    LOGFONT lf{};
    if (dc->GetCurrentFont())
        dc->GetCurrentFont()->GetLogFont(&lf);
    lf.lfWeight = 700;
    bold.CreateFontIndirect(&lf);
    const int saved = dc->SaveDC();
    const CString caption = GetItemText(item);
    const bool arrow = !GetDontShowSortArrow(item);
    const bool ordered = item == m_nOrderCol && arrow;
    CFont* old = nullptr;
    if (ordered) {
        dc->SetTextColor(kOrderColour);
        old = dc->SelectObject(&bold);
    }
    if (rect.left < rect.right) {
        CRect text = rect;
        UINT format = DT_CENTER | DT_NOPREFIX;
        if (ordered) {
            text.left += 4;
            text.right = text.right - 16 - text.left > 14 ? text.right - 16 : text.left;
            CRect measure = text;
            dc->DrawText(caption, &measure, DT_CALCRECT | DT_NOPREFIX);
            if (measure.Width() > text.Width())
                format = DT_LEFT | DT_NOPREFIX;
        }
        dc->DrawText(caption, &text, format);
    }
    if (old)
        dc->SelectObject(old);
    if ((arrow && item == m_nOrderCol) || (m_bArrowAlways && arrow)) {
        const int m = rect.bottom / 2;
        const int r = rect.right;
        const bool ascending = item == m_nOrderCol ? m_nSortDir == 1 : GetSortOrder(item) == 1;
        const int y0 = ascending ? m + 4 : m - 4;
        const int y1 = ascending ? m - 4 : m + 4;
        const POINT points[3] = {{r - 14, y0}, {r - 10, y1}, {r - 6, y0}};
        CBrush brush(kOrderColour);
        CPen pen(PS_SOLID, 1, kOrderColour);
        CBrush* oldBrush = dc->SelectObject(&brush);
        CPen* oldPen = dc->SelectObject(&pen);
        dc->Polygon(points, 3);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }
    dc->RestoreDC(saved);
}
