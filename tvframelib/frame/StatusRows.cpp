/*
 * Turns a number of text rows into a minimum pixel height for a status bar: if "l" measures 13
 * pixels, 2 rows give 2 x 15 = 30.
 */
#include "tvframelib/frame/StatusRows.h"

#include "platform/mfc/Gdi.h"

#include <QtWidgets/QWidget>

namespace tv::frame {

void SetStatusBarMinRows(CStatusBar& bar, CWnd* window, int rows)
{
    QWidget* widget = bar.GetSafeHwnd() ? bar.GetWidget() : nullptr;
    if (!widget || !window)
        return;
    CClientDC dc(window);
    CFont* old = dynamic_cast<CFont*>(dc.SelectStockObject(DEFAULT_GUI_FONT));
    const int lineHeight = dc.GetTextExtent(CString("l")).cy + 2;
    if (old)
        dc.SelectObject(old);
    widget->setMinimumHeight(rows * lineHeight);
}

} // namespace tv::frame
