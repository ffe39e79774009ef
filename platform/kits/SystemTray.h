// CSystemTray: an icon in the desktop's notification area with a tooltip and a menu.
//
//  1. A right click shows sub-menu 0 of the menu resource and a double click runs its first
//     item; the chosen command goes to the target (SetTargetWnd / the command function), as
//     WM_COMMAND would.
//  2. Where the desktop has no notification area (IsAvailable FALSE, e.g. offscreen), Create
//     fails and the caller keeps its window as a normal window. Tests may make it count as
//     available (SetAvailableForTests).
#pragma once

#include "platform/mfc/Wnd.h"

#include <functional>
#include <memory>

class QSystemTrayIcon;

class CSystemTray {
public:
    CSystemTray();
    ~CSystemTray();
    CSystemTray(const CSystemTray&) = delete;
    CSystemTray& operator=(const CSystemTray&) = delete;

    // TRUE when the desktop shows notification-area icons (or a test made it count as one).
    static BOOL IsAvailable();
    // Test seam: TRUE makes the notification area count as available even offscreen, so the
    // icon is made (and only its state is seen); FALSE asks the desktop again.
    static void SetAvailableForTests(BOOL available);
    // Shows the icon. FALSE when there is no notification area or the icon is null.
    BOOL Create(CWnd* parent, UINT callbackMessage, LPCTSTR tooltip, HICON icon, UINT menuId);
    // Where the menu's commands go (the parent when not set).
    void SetCommandTarget(std::function<void(UINT)> target) { m_target = std::move(target); }
    void RemoveIcon();
    BOOL Visible() const;
    CString Tooltip() const { return m_tooltip; }
    // Runs the menu's item as a click on the icon would: the command of `position` (0: the
    // double-click item); 0 when there is none.
    UINT RunMenuItem(int position);

private:
    void Send(UINT command);

    std::unique_ptr<QSystemTrayIcon> m_icon;
    CWnd* m_parent = nullptr;
    UINT m_menuId = 0;
    CString m_tooltip;
    std::function<void(UINT)> m_target;
};
