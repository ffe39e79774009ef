// CSystemTray over QSystemTrayIcon.
#include "platform/kits/SystemTray.h"

#include "platform/mfc/Menu.h"
#include "platform/mfc/Gdi.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QSystemTrayIcon>

namespace {

bool g_availableForTests = false;

} // namespace

CSystemTray::CSystemTray() = default;

CSystemTray::~CSystemTray()
{
    RemoveIcon();
}

void CSystemTray::SetAvailableForTests(BOOL available)
{
    g_availableForTests = available != FALSE;
}

BOOL CSystemTray::IsAvailable()
{
    if (g_availableForTests)
        return TRUE;
    return QGuiApplication::platformName() != QLatin1String("offscreen") && QSystemTrayIcon::isSystemTrayAvailable();
}

BOOL CSystemTray::Create(CWnd* parent, UINT, LPCTSTR tooltip, HICON icon, UINT menuId)
{
    if (!IsAvailable() || !icon)
        return FALSE;
    m_parent = parent;
    m_menuId = menuId;
    m_tooltip = CString(tooltip ? tooltip : u"");
    m_icon = std::make_unique<QSystemTrayIcon>(tv::IconFromHandle(icon));
    m_icon->setToolTip(m_tooltip);
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_icon.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::DoubleClick)
                             RunMenuItem(0);
                         else if (reason == QSystemTrayIcon::Context) {
                             CMenu menu;
                             if (!menu.LoadMenu(m_menuId) || !menu.GetSubMenu(0))
                                 return;
                             const QPoint at = QCursor::pos();
                             Send(static_cast<UINT>(menu.GetSubMenu(0)->TrackPopupMenu(
                                 TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x(), at.y(), m_parent)));
                         }
                     });
    m_icon->show();
    return TRUE;
}

void CSystemTray::RemoveIcon()
{
    if (m_icon)
        m_icon->hide();
    m_icon.reset();
}

BOOL CSystemTray::Visible() const
{
    return m_icon && m_icon->isVisible();
}

UINT CSystemTray::RunMenuItem(int position)
{
    CMenu menu;
    if (!menu.LoadMenu(m_menuId) || !menu.GetSubMenu(0))
        return 0;
    const UINT command = menu.GetSubMenu(0)->GetMenuItemID(position);
    Send(command);
    return command;
}

void CSystemTray::Send(UINT command)
{
    if (command == 0 || command == static_cast<UINT>(-1))
        return;
    if (m_target)
        m_target(command);
    else if (m_parent)
        m_parent->PostMessage(WM_COMMAND, command, 0);
}
