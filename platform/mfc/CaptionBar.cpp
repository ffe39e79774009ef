// CMFCCaptionBar (see CaptionBar.h).
#include "platform/mfc/CaptionBar.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

IMPLEMENT_DYNAMIC(CMFCCaptionBar, CControlBar)

BEGIN_MESSAGE_MAP(CMFCCaptionBar, CControlBar)
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CMFCCaptionBar::Create(DWORD style, CWnd* parent, UINT id, int height, BOOL)
{
    // The parent's handle is read below, so a null parent has to be refused first.
    if (!parent)
        return FALSE;
    m_nHeight = height;
    // The style word is split: the low 16 bits are kept as bar style, and just the high 16 bits go
    // to the window, with WS_CHILD added. The window starts with an empty rectangle.
    m_barStyle = style & 0xFFFF;
    if (!CreateEx(0, AfxRegisterWndClass(0), nullptr, (style & 0xFFFF0000) | WS_CHILD, 0, 0, 0, 0, parent->m_hWnd,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    return TRUE;
}

// May be called before Create; the text is then stored and the first paint shows it.
void CMFCCaptionBar::SetText(const CString& text, BarElementAlignment align)
{
    m_strText = text;
    m_align = align;
    if (m_hWnd)
        Invalidate();
}

BOOL CMFCCaptionBar::SetBitmap(UINT id, COLORREF transparent, BOOL stretch, BarElementAlignment align)
{
    // Dropping the old bitmap before loading means a failed load leaves the bar without one.
    RemoveBitmap();
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(id))
        return FALSE;
    // The fixed 32-bit format lets each scan line be read as an array of QRgb.
    QImage image = bitmap.GetPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels are
    // repacked: 0x0000FF, pure red, becomes 0xFF0000.
    const QRgb clear = qRgb(GetRValue(transparent), GetGValue(transparent), GetBValue(transparent));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Alpha is masked out of the comparison, so colour alone decides; a match becomes 0, which
        // is fully transparent.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (clear & 0xFFFFFF))
                line[x] = 0;
    }
    m_bitmap = QPixmap::fromImage(image);
    m_bStretch = stretch;
    m_bmpAlign = align;
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

void CMFCCaptionBar::RemoveBitmap()
{
    m_bitmap = QPixmap();
    if (m_hWnd)
        Invalidate();
}

// Just the pointer is kept. The font must outlive its use here, since both layout and painting
// select it.
void CMFCCaptionBar::SetCaptionFont(CFont* font)
{
    m_pFont = font;
    if (m_hWnd)
        Invalidate();
}

CSize CMFCCaptionBar::CalcFixedLayout(BOOL, BOOL)
{
    // A positive height from Create wins. Zero or a negative one falls through to the font
    // measurement, where a text height of 16 gives a bar of 32.
    if (m_nHeight > 0)
        return CSize(32767, m_nHeight);
    CClientDC dc(this);
    CFont* old = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    if (m_pFont)
        dc.SelectObject(old);
    return CSize(32767, static_cast<int>(tm.tmHeight) * 2);
}

// Paints in layers: background, then bitmap, then text in the rectangle the bitmap has left over.
void CMFCCaptionBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNSHADOW));
    CFont* old = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    client.DeflateRect(8, 0);
    if (!m_bitmap.isNull() && dc.Painter()) {
        // the bitmap takes its place at one end (or the middle) and the text keeps the rest
        QSize size = m_bitmap.size();
        // Scales the width by the same ratio as the height, multiplying first to limit integer
        // rounding: 32 by 16 in a bar 24 high gives 32 * 24 / 16 = 48 wide. The height test
        // prevents a division by zero.
        if (m_bStretch && size.height() > 0)
            size = QSize(size.width() * client.Height() / size.height(), client.Height());
        int x = client.left;
        if (m_bmpAlign == ALIGN_RIGHT)
            x = client.right - size.width();
        else if (m_bmpAlign == ALIGN_CENTER)
            x = client.left + (client.Width() - size.width()) / 2;
        const int y = client.top + (client.Height() - size.height()) / 2;
        dc.Painter()->drawPixmap(QRect(x, y, size.width(), size.height()), m_bitmap);
        // Leaves a gap of 6 pixels: with the left edge at 8 and a bitmap 48 wide, the text starts
        // at 62.
        if (m_bmpAlign == ALIGN_LEFT)
            client.left += size.width() + 6;
        else if (m_bmpAlign == ALIGN_RIGHT)
            client.right -= size.width() + 6;
    }
    // ALIGN_INVALID is treated as left.
    const UINT align = m_align == ALIGN_RIGHT ? DT_RIGHT : m_align == ALIGN_CENTER ? DT_CENTER : DT_LEFT;
    dc.DrawText(m_strText, &client, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (m_pFont)
        dc.SelectObject(old);
}
