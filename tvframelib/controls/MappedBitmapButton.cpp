// CMappedBitmapButton (see MappedBitmapButton.h).
#include "tvframelib/controls/MappedBitmapButton.h"

#include "platform/rc/Resources.h"

#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>

namespace {
constexpr UINT kSysColorChange = 0x0015;   // WM_SYSCOLORCHANGE
}

IMPLEMENT_DYNAMIC(CMappedBitmapButton, CButton)

QRgb CMappedBitmapButton::MapColour(QRgb pixel)
{
    // The alpha byte is masked off for the comparison and put back in the result, so an opaque
    // 0xFF808080 matches the shadow grey and stays opaque. Only exact matches are mapped; 0x818181
    // is returned as it came.
    const QRgb rgb = pixel & 0xFFFFFF;
    int index = -1;
    if (rgb == 0x000000)
        index = COLOR_BTNTEXT;
    else if (rgb == 0x808080)
        index = COLOR_BTNSHADOW;
    else if (rgb == 0xC0C0C0)
        index = COLOR_BTNFACE;
    else if (rgb == 0xFFFFFF)
        index = COLOR_BTNHIGHLIGHT;
    if (index < 0)
        return pixel;
    return (pixel & 0xFF000000) | (tv::ToQColor(GetSysColor(index)).rgb() & 0xFFFFFF);
}

BOOL CMappedBitmapButton::LoadBitmapA(UINT bitmapId)
{
    m_imageList.DeleteImageList();
    // The id is kept so that OnSysColorChange can load the same bitmap again.
    m_idResource = bitmapId;
    QImage image = tv::rc::LoadBitmapPixmap(bitmapId).toImage();
    if (image.isNull())
        return FALSE;
    // The loop below treats each scan line as an array of 32-bit QRgb values, which holds only
    // after this conversion.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = MapColour(line[x]);
    }
    const int depth = image.depth();
    const UINT colour = depth <= 4 ? ILC_COLOR4 : depth <= 8 ? ILC_COLOR8 : depth <= 16 ? ILC_COLOR16 : ILC_COLOR24;
    // The bitmap is a strip of four equal images side by side: one 64 pixels wide gives images 16
    // wide.
    if (!m_imageList.Create(image.width() / 4, image.height(), colour, 4, 0))
        return FALSE;
    CBitmap bitmap;
    bitmap.SetPixmap(QPixmap::fromImage(image));
    return m_imageList.Add(&bitmap, CLR_NONE) >= 0;
}

void CMappedBitmapButton::SizeToContent()
{
    const CSize size = m_imageList.GetImageSize();
    // Without a window or loaded images there is no size to apply, and the button keeps the one it
    // has.
    if (m_hWnd && m_imageList.GetImageCount() > 0)
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

BOOL CMappedBitmapButton::AutoLoad(UINT id, CWnd* parent, UINT bitmapId)
{
    // The button is taken over before its bitmap is loaded, so when loading fails it stays
    // attached to this object although the result is FALSE.
    if (!parent || !SubclassDlgItem(id, parent))
        return FALSE;
    if (!LoadBitmapA(bitmapId))
        return FALSE;
    SizeToContent();
    return TRUE;
}

void CMappedBitmapButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC* dc = item ? CDC::FromHandle(item->hDC) : nullptr;
    if (!dc)
        return;
    int image = 0;
    // The order of the tests sets the priority: a button both pressed and focused draws image 1,
    // and a disabled one draws image 3 only when it is neither.
    if (item->itemState & ODS_SELECTED)
        image = 1;
    else if (item->itemState & ODS_FOCUS)
        image = 2;
    else if (item->itemState & ODS_DISABLED)
        image = 3;
    m_imageList.Draw(dc, image, CPoint(item->rcItem.left, item->rcItem.top), ILD_NORMAL);
}

void CMappedBitmapButton::OnPaint()
{
    CPaintDC dc(this);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID());
    item.itemAction = ODA_DRAWENTIRE;
    // The state bits are gathered from the live widget and window, then passed to DrawItem, so an
    // override of DrawItem also governs ordinary painting.
    auto* button = qobject_cast<QAbstractButton*>(GetWidget());
    if (button && button->isDown())
        item.itemState |= ODS_SELECTED;
    if (GetFocus() == this)
        item.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled())
        item.itemState |= ODS_DISABLED;
    item.hwndItem = m_hWnd;
    item.hDC = dc.GetSafeHdc();
    GetClientRect(&item.rcItem);
    DrawItem(&item);
}

void CMappedBitmapButton::OnSysColorChange()
{
    // Reloads from the resource rather than recolouring the images, because once mapped the pixels
    // no longer hold the greys that MapColour looks for. A button without its four images is only
    // repainted.
    if (m_imageList.GetImageCount() == 4)
        LoadBitmapA(m_idResource);
    Invalidate(TRUE);
}

LRESULT CMappedBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Painting is handled entirely here and does not reach the base class. A colour change goes to
    // the base first, then the images are rebuilt, and the base's result is returned.
    if (message == WM_PAINT) {
        OnPaint();
        return 0;
    }
    if (message == kSysColorChange) {
        const LRESULT result = CButton::WindowProc(message, wParam, lParam);
        OnSysColorChange();
        return result;
    }
    return CButton::WindowProc(message, wParam, lParam);
}
