// CColorDialog over QColorDialog, with the test responder.
#include "platform/mfc/ColorDialog.h"

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QColorDialog>

#include <mutex>

namespace {
// Runs a modal colour choice that is answered by an installed responder or, failing that, by Qt's
// dialog. The responder is shared by the whole process and guarded by the lock.
std::mutex g_lock;
tv::ColorDialogResponder g_responder;
} // namespace

CColorDialog::CColorDialog(COLORREF initial, DWORD /*flags*/, CWnd* parent)
    : m_initial(initial), m_color(initial), m_parent(parent)
{
}

INT_PTR CColorDialog::DoModal()
{
    tv::ColorDialogResponder responder;
    {
        // The responder is copied under the lock and called after its release, so it may itself
        // call SetColorDialogResponder without deadlocking on this non-recursive mutex.
        std::lock_guard lock(g_lock);
        responder = g_responder;
    }
    std::optional<COLORREF> chosen;
    if (responder) {
        chosen = responder(*this);
    } else if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QWidget* owner = m_parent ? m_parent->GetWidget() : nullptr;
        const QColor c = QColorDialog::getColor(tv::ToQColor(m_initial), owner);
        if (c.isValid())
            chosen = tv::FromQColor(c);
    }
    if (!chosen)
        return IDCANCEL;
    m_color = *chosen;
    return IDOK;
}

namespace tv {
void SetColorDialogResponder(ColorDialogResponder responder)
{
    std::lock_guard lock(g_lock);
    g_responder = std::move(responder);
}
} // namespace tv
