// CMFCColorButton (see ColorButton.h).
#include "platform/mfc/ColorButton.h"

#include "platform/mfc/Gdi.h"

#include <QtWidgets/QColorDialog>

// Paints a push button with a swatch of its colour and, on a click, lets the user pick another
// through a colour dialog.
IMPLEMENT_DYNAMIC(CMFCColorButton, CButton)

BEGIN_MESSAGE_MAP(CMFCColorButton, CButton)
    ON_WM_PAINT()
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

void CMFCColorButton::SetColor(COLORREF color, BOOL redraw)
{
    m_color = color;
    if (redraw && m_hWnd)
        Invalidate();
}

void CMFCColorButton::OnShowColorPopup()
{
    const QColor chosen = QColorDialog::getColor(tv::ToQColor(m_color), GetWidget());
    // A cancelled dialog gives an invalid colour; the old one then stays.
    if (!chosen.isValid())
        return;
    SetColor(tv::FromQColor(chosen));
}

void CMFCColorButton::OnClicked()
{
    OnShowColorPopup();
}

void CMFCColorButton::OnPaint()
{
    // The button draws itself first, so that the swatch ends up on top of its face.
    Default();
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(5, 5);
    dc.FillSolidRect(&client, IsWindowEnabled() ? m_color : GetSysColor(COLOR_BTNFACE));
    CBrush frame(GetSysColor(COLOR_BTNSHADOW));
    dc.FrameRect(&client, &frame);
}
