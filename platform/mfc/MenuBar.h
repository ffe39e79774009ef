// The menu bar of a dialog whose template names a menu (a MENU line), as Windows shows it.
//
//  1. The bar sits over the dialog's client area: the client area keeps the template's size
//     and the window grows by the bar's height. A dialog without a menu has no bar.
//  2. The bar draws the dialog's menu (GetMenu) as it is each time it paints: its top-level
//     items with their & mnemonics, greyed and checked as the menu says. Changing an item
//     (EnableMenuItem, CheckMenuItem, ModifyMenu, ...) repaints it; SetMenu and DrawMenuBar
//     also give it the height its items need (more rows when they do not fit across), the
//     window keeping its size.
//  3. A click on a pop-up item, or Alt with its mnemonic, shows its pop-up with
//     TrackPopupMenu (WM_INITMENUPOPUP first, SetPopupMenuResponder answers it); a command
//     item on the bar itself is chosen at once. Either way the item comes to the dialog as a
//     posted WM_COMMAND with its id in the low word of wParam. A greyed or disabled item does
//     nothing. The dialog's controls take their mnemonics before the bar does.
#pragma once

#include "platform/win32/WinTypes.h"

#include <QtCore/QRect>
#include <QtCore/QString>

#include <vector>

class CWnd;
class QWidget;

namespace tv {

struct MenuBarItem {
    int position = 0;        // in the menu
    QString text;            // as the bar shows it: up to the tab, with its & mnemonic
    bool enabled = true;
    bool checked = false;
    bool separator = false;
    bool popup = false;
    QRect rect;              // in the bar
};

// The bar's widget (inside the window's widget, above its client area); null without a bar.
QWidget* MenuBarOf(const CWnd* wnd);
// The items as the bar lays them out now; empty without a bar.
std::vector<MenuBarItem> MenuBarItems(const CWnd* wnd);

} // namespace tv
