// The report list's header (see GLHeaderCtrl.h).
#include "tvframelib/lists/GLHeaderCtrl.h"

#include "platform/mfc/ListView.h"

#include <QtGui/QPainter>

namespace {

// Keeps sort directions and arrow suppression in two 32-bit masks and draws the header's captions
// from them. Attach installs a callback that leads the header's painting into Paint, which
// prepares a device context and hands each item to the virtual OnDrawItem. Most setters change the
// state and then ask for a repaint through Invalidate. The header pointer clears itself when its
// window goes, so methods test it before use, and a line count set without a header is applied at
// the next Attach.
constexpr COLORREF kOrderColour = RGB(200, 0, 195);

DWORD Bit(int column)
{
    // The cast comes before the modulo so that the shift count stays within 0 to 31: column 33
    // shares bit 1 with column 1, and -1 lands on bit 31.
    return 1u << (static_cast<unsigned>(column) % 32u);
}

} // namespace

CGLHeaderCtrl::~CGLHeaderCtrl()
{
    // The header's callback holds a raw pointer to this object, so it has to be removed before the
    // object goes.
    Attach(nullptr);
}

CGLHeaderCtrl& CGLHeaderCtrl::operator=(const CGLHeaderCtrl& other)
{
    m_dwSortAsc = other.m_dwSortAsc;
    m_nSortDir = other.m_nSortDir;
    m_bArrowAlways = other.m_bArrowAlways;
    m_nOrderCol = other.m_nOrderCol;
    m_dwNoArrow = other.m_dwNoArrow;
    // The attachment is not taken over, so the repaint goes to the header this object already had.
    Invalidate();
    return *this;
}

int CGLHeaderCtrl::SetSortImage(int column, int direction)
{
    const int previous = m_nOrderCol;
    m_nOrderCol = column;
    m_nSortDir = direction;
    // The direction is also stored in the column's own bit, so it is remembered once another
    // column becomes the ordered one. A direction other than 1 counts as descending here.
    SetSortOrder(column, direction == 1);
    Invalidate();
    return previous;
}

void CGLHeaderCtrl::SetSortOrder(int column, BOOL ascending)
{
    // No repaint is requested here; a caller that needs the change shown at once must cause one.
    m_dwSortAsc = ascending ? (m_dwSortAsc | Bit(column)) : (m_dwSortAsc & ~Bit(column));
}

int CGLHeaderCtrl::GetSortOrder(int column) const
{
    return (m_dwSortAsc & Bit(column)) ? 1 : 0;
}

void CGLHeaderCtrl::SetDontShowSortArrow(int column, BOOL flag)
{
    // A set bit hides the arrow, so with a zero mask the columns may show theirs.
    m_dwNoArrow = flag ? (m_dwNoArrow | Bit(column)) : (m_dwNoArrow & ~Bit(column));
    Invalidate();
}

int CGLHeaderCtrl::GetDontShowSortArrow(int column) const
{
    return (m_dwNoArrow & Bit(column)) ? 1 : 0;
}

BOOL CGLHeaderCtrl::SetShowSortArrowAlways(BOOL always)
{
    const BOOL previous = m_bArrowAlways;
    m_bArrowAlways = always;
    Invalidate();
    return previous;
}

void CGLHeaderCtrl::Attach(tv::ListHeader* header)
{
    // The old header loses its callback first; otherwise two headers would paint through this
    // object after a switch.
    if (m_header)
        m_header->SetSectionPainter(nullptr);
    m_header = header;
    if (!m_header)
        return;
    m_header->SetSectionPainter([this](QPainter* p, const QRect& r, int item) { Paint(p, r, item); });
    // Passes on a line count that was stored while no header was attached.
    SetHeaderLines(m_nHeaderLines);
}

tv::ListHeader* CGLHeaderCtrl::Header() const
{
    return m_header.data();
}

void CGLHeaderCtrl::Invalidate()
{
    if (m_header)
        m_header->viewport()->update();
}

int CGLHeaderCtrl::LayoutHeight() const
{
    if (!m_header)
        return 0;
    // The qualified call takes Qt's own size hint, even if the header class overrides that method.
    if (m_nHeaderLines <= 1)
        return m_header->QHeaderView::sizeHint().height();
    // Three lines with an "F" 13 pixels high give 39.
    return m_nHeaderLines * m_header->fontMetrics().boundingRect(QStringLiteral("F")).height();
}

void CGLHeaderCtrl::SetHeaderLines(int lines)
{
    m_nHeaderLines = lines;
    if (!m_header)
        return;
    const int line = m_header->fontMetrics().boundingRect(QStringLiteral("F")).height();
    m_header->SetLines(lines, line);
}

int CGLHeaderCtrl::GetItemCount() const
{
    return m_header ? m_header->count() : 0;
}

CString CGLHeaderCtrl::GetItemText(int item) const
{
    if (!m_header || !m_header->model() || item < 0 || item >= m_header->count())
        return CString();
    // Captions are cut at 254 characters.
    return CString(m_header->model()->headerData(item, Qt::Horizontal, Qt::DisplayRole).toString().left(254));
}

void CGLHeaderCtrl::Paint(QPainter* painter, const QRect& rect, int item)
{
    CDC dc;
    dc.AttachPainter(painter);
    // CRect's right and bottom lie one past the last pixel, unlike QRect's: with left 10 and width
    // 50, QRect's right() is 59 while this rectangle needs 60.
    const CRect r(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
    if (item < 0)
        OnFillBackground(&dc, r);
    CGdiObject* old = dc.SelectStockObject(DEFAULT_GUI_FONT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.SetBkMode(TRANSPARENT);
    // Pressed: the button went down on the header and the cursor is on this item; hot: the
    // cursor is on it. The tail is neither.
    const bool hot = item >= 0 && m_header->HotSection() == item;
    OnDrawItem(&dc, item, r, hot && m_header->MousePressed(), hot);
    // The stock selection returns a general GDI object, so the previous one is put back only if it
    // really is a font.
    if (auto* previous = dynamic_cast<CFont*>(old))
        dc.SelectObject(previous);
    dc.ReleaseDevice();
}

void CGLHeaderCtrl::OnFillBackground(CDC* dc, CRect rect)
{
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
}

COLORREF CGLHeaderCtrl::FaceColour(BOOL pressed, BOOL highlighted)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const auto halfway = [face](COLORREF other) {
        // Each channel is the integer mean of two: 240 against white's 255 gives 247.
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
    // The bold font copies whichever font is selected, so Paint has to select one before calling
    // here.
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
            // Space for the arrow is kept if more than 14 pixels remain. A rectangle from 0 to 100
            // gives text from 4 to 84; one from 0 to 30 would leave 10, so the text area collapses
            // to zero width.
            text.right = text.right - 16 - text.left > 14 ? text.right - 16 : text.left;
            CRect measure = text;
            dc->DrawText(caption, &measure, DT_CALCRECT | DT_NOPREFIX);
            // A centred caption that is too wide would lose its beginning as well as its end; left
            // alignment keeps the beginning in view.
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
        // The ordered column follows m_nSortDir, while the other columns, shown under
        // m_bArrowAlways, follow their own bits.
        const bool ascending = item == m_nOrderCol ? m_nSortDir == 1 : GetSortOrder(item) == 1;
        const int y0 = ascending ? m + 4 : m - 4;
        const int y1 = ascending ? m - 4 : m + 4;
        // With bottom 20 and right 100, an ascending arrow has corners (86,14), (90,6) and
        // (94,14), so it points up; descending swaps the two heights.
        const POINT points[3] = {{r - 14, y0}, {r - 10, y1}, {r - 6, y0}};
        CBrush brush(kOrderColour);
        CPen pen(PS_SOLID, 1, kOrderColour);
        CBrush* oldBrush = dc->SelectObject(&brush);
        CPen* oldPen = dc->SelectObject(&pen);
        dc->Polygon(points, 3);
        // The brush and pen are locals, so they must leave the device context before they are
        // destroyed.
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }
    dc->RestoreDC(saved);
}
