// CTreeMenu: a window's menu shown as a tree with check boxes, one item per command, for the
// menu-rights editor.
//
//  1. Each item carries the command id of its menu item as item data; a pop-up carries -1
//     (what the menu reports for a pop-up). Every item is inserted expanded, with the state
//     image 1 (not ticked).
//  2. Separators, bitmap and owner-drawn items and items grayed or disabled in the menu are
//     left out; a pop-up that is left out takes its whole submenu with it.
//  3. The checked-item walks, SetCheckedItem, the tick-all operations and the quoted id list
//     work on the visible items only (children of collapsed items are skipped).
#pragma once

#include "platform/mfc/TreeCtrl.h"

class CMenu;

class CTreeMenu : public CTreeCtrl {
    DECLARE_DYNCREATE(CTreeMenu)

public:
    CTreeMenu() = default;
    ~CTreeMenu() override = default;

    // Adds the tree styles (buttons, lines, lines at root, no drag and drop, selection always
    // shown, check boxes).
    void OnInit();
    void SetMenuID(CMenu* menu) { m_pMenu = menu; }
    void LoadItems() { m_pLoadMenu = m_pMenu; }
    // Loads the menu to load at the root and shows the window; nothing when already shown. TRUE.
    BOOL Show();
    BOOL Hide();
    BOOL IsShown() const { return m_bShown; }

    // The item text of a menu text, in place: a leading blank, each tab as blanks up to the next
    // multiple of 8, and a leading ampersand removed together with the blank.
    static CString& PrepareString(CString& text);

    BOOL IsItemChecked(HTREEITEM item) const;
    // The first, or the next, ticked item in visible order; null when there is none.
    HTREEITEM GetFirstCheckedItem() const;
    HTREEITEM GetNextCheckedItem(HTREEITEM item) const;
    // Selects `item` and returns the item data of the selection (0 without an item).
    long GetObjCode(HTREEITEM item);
    // Ticks every visible item whose command id is `commandID`.
    void SetCheckedItem(long commandID);
    void SetAllItemsChecked() { SetAllItems(TRUE); }
    void SetAllItemsUnChecked() { SetAllItems(FALSE); }
    void SetExpandAll() { ExpandAll(TVE_EXPAND); }
    void SetCollapseAll() { ExpandAll(TVE_COLLAPSE); }
    void SelectRootItem();
    // The command ids of the visible items but 0 and -1 as a quoted SQL list ('1','2');
    // "''" when there is none.
    CString GetStrSqlINAllItems() const;

    HINSTANCE GetLibInstance() const;
    void SetResource(HINSTANCE instance = nullptr);
    void RestoreResource();

protected:
    // Inserts the usable items of `menu` (the menu to load when null) under `parent`. TRUE.
    BOOL LoadCtrlFromMenu(CMenu* menu, HTREEITEM parent);

private:
    void SetAllItems(BOOL check);
    void ExpandAll(UINT code);

    CMenu* m_pMenu = nullptr;      // the menu to show; not owned
    CMenu* m_pLoadMenu = nullptr;  // the menu LoadCtrlFromMenu loads; not owned
    BOOL m_bShown = FALSE;
    HINSTANCE m_hSavedResource = nullptr;
};
