// CTVMemDC (see TVMemDC.h).
#include "tvframelib/controls/TVMemDC.h"

#include <QtGui/QPagedPaintDevice>
#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>

BOOL CTVMemDC::IsPrinting(const CDC* dc)
{
    if (!dc || !dc->Painter() || !dc->Painter()->device())
        return FALSE;
    QPaintDevice* device = dc->Painter()->device();
    const int type = device->devType();
    // The cast also takes in paged devices that report another type.
    return type == QInternal::Printer || type == QInternal::Picture || dynamic_cast<QPagedPaintDevice*>(device) != nullptr;
}

CTVMemDC::CTVMemDC(CDC* dc, const CRect& rect) : m_pDC(dc)
{
    if (!dc || !dc->Painter())
        return;
    if (IsPrinting(dc)) {
        AttachPainter(dc->Painter());
        return;
    }
    CreateCompatibleDC(dc);
    m_rect = rect;
    if (m_rect.IsRectNull()) {
        const QPaintDevice* device = dc->Painter()->device();
        m_rect = CRect(0, 0, device->width(), device->height());
    }
    if (!m_bitmap.CreateCompatibleBitmap(dc, m_rect.Width(), m_rect.Height()))
        return;
    m_oldBitmap = SelectObject(&m_bitmap);
    // For a rectangle (20,10)-(120,60) the bitmap is 100 by 50 and the logical point (20,10) falls
    // on its pixel (0,0).
    SetWindowOrg(m_rect.left, m_rect.top);
    // This is set last, so the destructor copies only when a bitmap was really created and
    // selected.
    m_bMemDC = TRUE;
}

CTVMemDC::~CTVMemDC()
{
    if (m_bMemDC) {
        // The shifted origin lets source and target share the same coordinates. The copy needs the
        // bitmap still selected, and the old one goes back before DeleteObject.
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
        SelectObject(m_oldBitmap);
    } else {
        ReleaseDevice();   // shared painter of a printing context: only let go of it
    }
    m_bitmap.DeleteObject();
}
