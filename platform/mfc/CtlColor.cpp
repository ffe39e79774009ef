// The colour requests of painting controls (WM_CTLCOLOR*), as Windows' controls send them to
// their parents: the answer is a brush for the background with the text and background
// colours set in the device context.
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndPrivate.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace tv {

namespace {

constexpr const char* kOwnPalette = "tvOwnPalette";

// The request a control of this kind sends; 0 for windows that send none.
UINT CtlColorMessageOf(const WindowData& d)
{
    if (d.className == QLatin1String("#32770"))
        return WM_CTLCOLORDLG;
    if (!d.IsChild())
        return 0;
    const QString& k = d.kind;
    if (k == QLatin1String("edit") || k == QLatin1String("memo"))
        return (d.style & (ES_READONLY | WS_DISABLED)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    if (k == QLatin1String("static") || k == QLatin1String("check") || k == QLatin1String("radio") ||
        k == QLatin1String("group"))
        return WM_CTLCOLORSTATIC;
    if (k == QLatin1String("push"))
        return WM_CTLCOLORBTN;
    if (k == QLatin1String("list"))
        return WM_CTLCOLORLISTBOX;
    if (k == QLatin1String("combo"))
        return WM_CTLCOLOREDIT;
    if (k == QLatin1String("scroll"))
        return WM_CTLCOLORSCROLLBAR;
    return 0;
}

void RestoreOwnPalette(QWidget* widget)
{
    const QVariant saved = widget->property(kOwnPalette);
    if (!saved.isValid())
        return;
    widget->setProperty(kOwnPalette, QVariant());
    widget->setPalette(saved.value<QPalette>());
}

} // namespace

void AskControlColours(WindowData& data, QWidget* widget, const QRect& area)
{
    const UINT message = CtlColorMessageOf(data);
    CWnd* target = CWnd::FromHandle(message == WM_CTLCOLORDLG ? data.handle : data.parent);
    if (!message || !target || !widget)
        return;
    const bool editing = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    CDC dc;
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(GetSysColor(editing ? COLOR_WINDOW : COLOR_BTNFACE));
    const auto brush = reinterpret_cast<HBRUSH>(
        target->SendMessage(message, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(data.handle)));
    COLORREF fill = 0;
    bool hollow = false;
    const bool solid = brush && BrushColor(brush, &fill, &hollow);
    // Push buttons are asked but always drawn in the system's colours: the answer's brush and
    // text colour do not reach them.
    if (message == WM_CTLCOLORBTN || (!solid && !hollow)) {
        RestoreOwnPalette(widget);
        return;
    }
    const QVariant saved = widget->property(kOwnPalette);
    QPalette palette = saved.isValid() ? saved.value<QPalette>() : widget->palette();
    if (!saved.isValid())
        widget->setProperty(kOwnPalette, QVariant::fromValue(widget->palette()));
    const QColor text = ToQColor(dc.GetTextColor());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    if (solid) {
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(role, ToQColor(fill));
    }
    if (palette != widget->palette())
        widget->setPalette(palette);
    // The brush fills what the control paints on (a hollow brush leaves the parent showing);
    // an edit's field takes the colour from its palette.
    if (solid && !editing) {
        QPainter painter(widget);
        painter.fillRect(area, ToQColor(fill));
    }
}

} // namespace tv
