/*
 * Copies a menu into a tree of check boxes and lets callers read and set the ticks. A menu given
 * to SetMenuID is loaded only after LoadItems has taken it over; Show then inserts it recursively
 * through LoadCtrlFromMenu. From there on the methods work on each item's data and state image,
 * not on the menu. Since the walks follow visible items, expanding or collapsing the tree changes
 * what they find.
 */
#include "tvframelib/admin/TreeMenu.h"

#include "tvframelib/core/StringEx.h"

#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"

IMPLEMENT_DYNCREATE(CTreeMenu, CTreeCtrl)

namespace {

constexpr DWORD kTreeStyles = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS |
                              TVS_CHECKBOXES;
constexpr DWORD_PTR kPopupData = static_cast<DWORD_PTR>(-1);
constexpr int kMaxItemText = 255;

} // namespace

void CTreeMenu::OnInit()
{
    ModifyStyle(0, kTreeStyles);
}

BOOL CTreeMenu::Show()
{
    if (m_bShown)
        return TRUE;
    LoadCtrlFromMenu(nullptr, TVI_ROOT);
    ShowWindow(SW_SHOW);
    m_bShown = TRUE;
    return TRUE;
}

BOOL CTreeMenu::Hide()
{
    if (!m_bShown)
        return TRUE;
    ShowWindow(SW_HIDE);
    m_bShown = FALSE;
    return TRUE;
}

BOOL CTreeMenu::LoadCtrlFromMenu(CMenu* menu, HTREEITEM parent)
{
    // The recursion passes each submenu explicitly; null stands for the menu taken by LoadItems.
    // If that is null too, the tree gets no items and the result is still TRUE.
    if (!menu)
        menu = m_pLoadMenu;
    if (!menu)
        return TRUE;
    const int count = menu->GetMenuItemCount();
    for (int position = 0; position < count; ++position) {
        UINT state = menu->GetMenuState(static_cast<UINT>(position), MF_BYPOSITION);
        if (state == 0xFFFFFFFFu)
            continue;
        // Without the mask a pop-up of 8 entries, state 0x0810, would seem to have MF_SEPARATOR
        // (0x0800) set and be dropped with its submenu.
        if (state & MF_POPUP)
            state &= 0xFFu; // the high byte of a pop-up's state is its item count
        if (state & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_GRAYED | MF_DISABLED))
            continue;
        CString text;
        menu->GetMenuString(static_cast<UINT>(position), text, MF_BYPOSITION);
        text = text.Left(kMaxItemText);
        PrepareString(text);
        CMenu* popup = menu->GetSubMenu(position);
        HTREEITEM item = InsertItem(text, parent, TVI_LAST);
        if (!item)
            continue;
        // GetMenuItemID gives a pop-up as an unsigned 32-bit -1, which would widen to 0xFFFFFFFF
        // in 64-bit item data; kPopupData has every bit set, so the cast to long yields -1 again.
        SetItemData(item, popup ? kPopupData : static_cast<DWORD_PTR>(menu->GetMenuItemID(position)));
        SetItemState(item, TVIS_EXPANDED | INDEXTOSTATEIMAGEMASK(1), TVIS_EXPANDED | TVIS_STATEIMAGEMASK);
        if (popup)
            LoadCtrlFromMenu(popup, item);
    }
    return TRUE;
}

// "Open", tab, "Ctrl+O" becomes " Open" (5 characters), then 3 blanks, so "Ctrl+O" starts at
// offset 8. A tab at the very end adds no blanks, and empty text gives a single blank.
CString& CTreeMenu::PrepareString(CString& text)
{
    CString result(" ");
    int start = 0;
    while (start <= text.GetLength()) {
        const int tab = text.Find(u'\t', start);
        if (tab < 0) {
            result += text.Mid(start);
            break;
        }
        result += text.Mid(start, tab - start);
        if (tab == text.GetLength() - 1)
            break;
        int blanks = 8 - result.GetLength() % 8;
        while (blanks-- > 0)
            result += CString(" ");
        start = tab + 1;
    }
    // The leading blank puts a first ampersand at index 1: " &File" becomes "File", while " E&xit"
    // keeps both its blank and its ampersand.
    if (result.Find(u'&') == 1 && result.GetLength() > 1)
        result = result.Mid(2);
    text = result;
    return text;
}

BOOL CTreeMenu::IsItemChecked(HTREEITEM item) const
{
    return item && GetItemState(item, TVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

HTREEITEM CTreeMenu::GetFirstCheckedItem() const
{
    for (HTREEITEM item = GetRootItem(); item; item = GetNextVisibleItem(item)) {
        if (IsItemChecked(item))
            return item;
    }
    return nullptr;
}

HTREEITEM CTreeMenu::GetNextCheckedItem(HTREEITEM item) const
{
    // The search starts after the given item, so passing back the previous result visits each
    // ticked item once.
    for (item = item ? GetNextVisibleItem(item) : nullptr; item; item = GetNextVisibleItem(item)) {
        if (IsItemChecked(item))
            return item;
    }
    return nullptr;
}

long CTreeMenu::GetObjCode(HTREEITEM item)
{
    if (!item)
        return 0;
    SelectItem(item);
    return static_cast<long>(GetItemData(GetSelectedItem()));
}

void CTreeMenu::SetCheckedItem(long commandID)
{
    for (HTREEITEM item = GetRootItem(); item; item = GetNextVisibleItem(item)) {
        if (static_cast<long>(GetItemData(item)) != commandID)
            continue;
        // The loop goes on after a match, so items sharing the id are all ticked and the last one
        // ends up selected.
        SetItemState(item, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
        SelectItem(item);
        Invalidate();
    }
}

void CTreeMenu::SetAllItems(BOOL check)
{
    for (HTREEITEM item = GetRootItem(); item; item = GetNextVisibleItem(item))
        SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK);
}

void CTreeMenu::ExpandAll(UINT code)
{
    // Every item, visible or not: a walk over the whole tree.
    std::vector<HTREEITEM> pending;
    for (HTREEITEM item = GetRootItem(); item; item = GetNextSiblingItem(item))
        pending.push_back(item);
    // Siblings and children are followed instead of visible items, because collapsing a parent
    // would hide its descendants from a visible walk.
    while (!pending.empty()) {
        HTREEITEM item = pending.back();
        pending.pop_back();
        Expand(item, code);
        for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
            pending.push_back(child);
    }
    // Only after expanding: EnsureVisible opens the parents of the selected item and would undo a
    // collapse.
    if (code == TVE_EXPAND && GetSelectedItem())
        EnsureVisible(GetSelectedItem());
}

void CTreeMenu::SelectRootItem()
{
    SelectItem(GetRootItem());
}

CString CTreeMenu::GetStrSqlINAllItems() const
{
    CString ids;
    for (HTREEITEM item = GetRootItem(); item; item = GetNextVisibleItem(item)) {
        const long id = static_cast<long>(GetItemData(item));
        // Pop-ups carry -1 and have no command of their own, so they stay out of the list.
        if (id == 0 || id == -1)
            continue;
        CString number;
        number.Format("%ld", id);
        if (!ids.IsEmpty())
            ids += CString(",");
        ids += number;
    }
    return CStringEx::Cnv2IN(ids);
}

HINSTANCE CTreeMenu::GetLibInstance() const
{
    return AfxGetInstanceHandle();
}

void CTreeMenu::SetResource(HINSTANCE instance)
{
    m_hSavedResource = instance ? instance : AfxGetInstanceHandle();
}

void CTreeMenu::RestoreResource()
{
    m_hSavedResource = nullptr;
}
