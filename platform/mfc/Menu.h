// Menus (CMenu), popup menus with a test responder, and update-UI of menu items.
//
//  1. A menu is the layer's own item tree (HMENU names it), so items, states and update-UI
//     work without a visible widget; a QMenu is built from it only to show it.
//  2. Positions are 0-based; ids of popups are their HMENU, as on Windows.
//  3. TrackPopupMenu is modal: tests answer it through SetPopupMenuResponder; on the offscreen
//     platform without a responder it chooses nothing (0).
//  4. While a popup is tracked, its keys (WM_KEYDOWN), mouse (WM_MOUSEMOVE, WM_LBUTTONDOWN, the
//     point in screen coordinates in MSG::pt) and highlights (WM_MENUSELECT) go through the
//     thread's WH_MSGFILTER hooks with MSGF_MENU; EndMenu closes the popup choosing nothing.
#pragma once

#include "platform/mfc/CmdTarget.h"

#include <functional>

class CWnd;
class QImage;
class QMenu;
class QWidget;

constexpr UINT MF_INSERT = 0x0;
constexpr UINT MF_CHANGE = 0x80;
constexpr UINT MF_APPEND = 0x100;
constexpr UINT MF_DELETE = 0x200;
constexpr UINT MF_REMOVE = 0x1000;
constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT MF_SEPARATOR = 0x800;
constexpr UINT MF_ENABLED = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_UNCHECKED = 0x0;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_USECHECKBITMAPS = 0x200;
constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_BITMAP = 0x4;
constexpr UINT MF_OWNERDRAW = 0x100;
constexpr UINT MF_POPUP = 0x10;
constexpr UINT MF_MENUBARBREAK = 0x20;
constexpr UINT MF_MENUBREAK = 0x40;
constexpr UINT MF_HILITE = 0x80;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_HELP = 0x4000;
constexpr UINT MFT_RADIOCHECK = 0x200;
constexpr UINT TPM_LEFTALIGN = 0x0;
constexpr UINT TPM_CENTERALIGN = 0x4;
constexpr UINT TPM_RIGHTALIGN = 0x8;
constexpr UINT TPM_LEFTBUTTON = 0x0;
constexpr UINT TPM_RIGHTBUTTON = 0x2;
constexpr UINT TPM_NONOTIFY = 0x80;
constexpr UINT TPM_RETURNCMD = 0x100;

namespace tv {
struct MenuData;
}

class CMenu {
public:
    CMenu() = default;
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const;
    // The menu object of a handle (a wrapper kept with the handle); null for unknown handles.
    static CMenu* FromHandle(HMENU menu);
    // The system menu of a window (made on first use).
    static CMenu* SystemMenuOf(HWND hwnd);

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // Loads menu resource `id`; FALSE when no module holds it or a menu is attached.
    BOOL LoadMenu(UINT id);
    BOOL LoadMenu(LPCTSTR name);
    BOOL DestroyMenu();
    BOOL Attach(HMENU menu);
    HMENU Detach();

    // `idOrPopup`: a command id, or with MF_POPUP the HMENU of the submenu.
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup, const CString& text) { return AppendMenu(flags, idOrPopup, text.GetString()); }
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const CString& text) { return InsertMenu(position, flags, idOrPopup, text.GetString()); }
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const CString& text) { return ModifyMenu(position, flags, idOrPopup, text.GetString()); }
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);
    // The previous state (MF_ENABLED/MF_GRAYED/MF_DISABLED), 0xFFFFFFFF when the item is missing.
    UINT EnableMenuItem(UINT item, UINT flags);
    // The previous check state, 0xFFFFFFFF when the item is missing.
    UINT CheckMenuItem(UINT item, UINT flags);
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags);
    BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);
    // -1 for a menu that does not exist.
    int GetMenuItemCount() const;
    // The id at `position`; -1 for a popup, 0 for a separator or a bad position.
    UINT GetMenuItemID(int position) const;
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const;
    // Shows the menu and sends the chosen command to `owner` (WM_COMMAND) or, with
    // TPM_RETURNCMD, returns it; 0 when nothing was chosen.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

    // Builds a QMenu showing the items (and their states); the menu's actions carry the ids.
    // Items with MF_OWNERDRAW are measured (WM_MEASUREITEM) and drawn (WM_DRAWITEM, ODT_MENU)
    // by `owner`; without an owner they show their text.
    QMenu* BuildQMenu(QWidget* parent, CWnd* owner = nullptr) const;
    tv::MenuData* Data() const;

private:
    bool m_wrapper = false;
};

// State of one menu item during update-UI; applies Enable/SetCheck/SetText to the item.
class CMenuCmdUI : public CCmdUI {
public:
    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override;
    void SetRadio(BOOL on = TRUE) override;
    void SetText(LPCTSTR text) override;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Sent to a popup's owner to end the popup it tracks (the owner calls EndMenu).
constexpr UINT WM_CANCELMODE = 0x001F;
// Ends the popup tracked on this thread (nothing is chosen); FALSE when none is open.
BOOL EndMenu();
BOOL DestroyMenu(HMENU menu);
HMENU LoadMenu(HINSTANCE module, LPCTSTR name);
BOOL IsMenu(HMENU menu);
HMENU GetSubMenu(HMENU menu, int position);

namespace tv {
// What a responder answers for a menu it leaves to the user.
constexpr UINT kMenuNotAnswered = 0xFFFFFFFFu;
// Answers TrackPopupMenu: gets the menu and returns the chosen id (0: nothing), or
// kMenuNotAnswered.
using PopupMenuResponder = std::function<UINT(CMenu*)>;
void SetPopupMenuResponder(PopupMenuResponder responder);
// Hands a message of the popup's loop to the WH_MSGFILTER hooks (as the shown popup does; a
// responder calls it to script keys and the mouse); true when a hook consumed it, false
// when no popup is tracked.
bool FilterMenuMessage(MSG& msg);
// The popup as it shows, drawn into an image (owner-drawn items through `owner`), with the
// item at `selected` (a position, -1 none) highlighted; for pictures of menus.
QImage RenderPopupMenu(CMenu* popup, CWnd* owner, int selected = -1);
// Runs update-UI on every command item of `popup` against `target`.
void UpdateMenuItems(CMenu* popup, CCmdTarget* target, BOOL disableIfNoHandler);
} // namespace tv
