/*
 * Puts the tree-control calls on a QTreeWidget. An item handle is the address of the
 * QTreeWidgetItem itself, and the item's data and state bits live in two roles of column 0, so
 * they go away with the item. The stored state is the reference for expansion and check boxes, and
 * showState copies it to the widget; selection is read from Qt instead. User actions travel the
 * other way, through the signal handlers set up in MakeTreeWidget. A property on the tree silences
 * those handlers while the code itself changes items.
 */
#include "platform/mfc/TreeCtrl.h"

#include "platform/mfc/WndPrivate.h"

#include <QtWidgets/QTreeWidget>

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace tv {
void NotifyParentNm(HWND hwnd, NMHDR* header);
// The qualified definition below needs this declaration in the namespace first.
QWidget* MakeTreeWidget(WindowData& data, QWidget* parent);
}

using namespace tv;

namespace {

constexpr int kDataRole = Qt::UserRole;
// Holds the TVIS_ bits of the item except TVIS_SELECTED, which SetItemState strips before storing.
constexpr int kStateRole = Qt::UserRole + 1;
// Name of the dynamic property that is true while code, not the user, changes the tree; the signal
// handlers return early on it.
constexpr const char* kSilent = "tvSilent";

QTreeWidget* treeOf(const CWnd* wnd)
{
    return qobject_cast<QTreeWidget*>(wnd->GetWidget());
}

QTreeWidgetItem* itemOf(HTREEITEM item)
{
    return reinterpret_cast<QTreeWidgetItem*>(item);
}

HTREEITEM handleOf(QTreeWidgetItem* item)
{
    return reinterpret_cast<HTREEITEM>(item);
}

// Whether `item` is an item of `tree` (invariant 1: foreign items are refused).
bool belongs(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // The check reads the item, so the handle must be null or point to a live item. Special values
    // such as TVI_ROOT are not item addresses and have to be handled by the caller beforehand.
    if (!tree || !item || item->treeWidget() != tree)
        return false;
    return true;
}

// The sibling `offset` places after `item` (before it for a negative offset); null when none.
QTreeWidgetItem* siblingAt(QTreeWidget* tree, QTreeWidgetItem* item, int offset)
{
    if (!belongs(tree, item))
        return nullptr;
    // Top-level items have no parent item; the tree itself holds their order. For the last of
    // three siblings and offset 1 the index is 2 + 1 = 3, which is not below the count, so the
    // result is null.
    QTreeWidgetItem* parent = item->parent();
    const int index = (parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item)) + offset;
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    if (index < 0 || index >= count)
        return nullptr;
    return parent ? parent->child(index) : tree->topLevelItem(index);
}

UINT storedState(const QTreeWidgetItem* item)
{
    return item->data(0, kStateRole).toUInt();
}

// Shows the state image as Qt's check box (1 empty, 2 ticked, others none).
void showState(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // The old value is put back at the end, so a caller that had already silenced the tree stays
    // silent. Without silence, ticking an item that shows an empty box would fail: setFlags can
    // raise itemChanged while the box is still empty, and the handler would write image 1 over the
    // stored 2.
    const bool silent = tree->property(kSilent).toBool();
    tree->setProperty(kSilent, true);
    // The image index sits in bits 12 to 15: a state of 0x2020 gives 2, the ticked box.
    const UINT image = (storedState(item) & TVIS_STATEIMAGEMASK) >> 12;
    if (image == 1 || image == 2) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, image == 2 ? Qt::Checked : Qt::Unchecked);
    } else {
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        // An invalid variant removes the box altogether; Qt::Unchecked would leave an empty one.
        item->setData(0, Qt::CheckStateRole, QVariant());
    }
    item->setExpanded(storedState(item) & TVIS_EXPANDED);
    tree->setProperty(kSilent, silent);
}

} // namespace

// The widget of the "tree" kind (made by the controls' factory).
QWidget* tv::MakeTreeWidget(WindowData& data, QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated(data.style & (TVS_HASBUTTONS | TVS_LINESATROOT));
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The handlers capture the handle by value and so do not depend on the WindowData reference
    // after this call.
    const HWND h = data.handle;
    // A click on the check box changes the state image (the user's tick), as on Windows.
    QObject::connect(tree, &QTreeWidget::itemChanged, tree, [tree, h](QTreeWidgetItem* item, int) {
        if (tree->property(kSilent).toBool())
            return;
        UINT state = storedState(item);
        const UINT image = (state & TVIS_STATEIMAGEMASK) >> 12;
        // Items without a check box also raise itemChanged, for example on a new text, and have no
        // tick to take over.
        if (image != 1 && image != 2)
            return;
        const UINT wanted = item->checkState(0) == Qt::Checked ? 2 : 1;
        if (wanted == image)
            return;
        state = (state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(wanted);
        // Storing the state raises itemChanged again; that inner call finds the wanted image
        // already stored and stops. The store comes before the notice, so a parent that calls
        // GetCheck in its handler sees the new tick.
        item->setData(0, kStateRole, state);
        NMHDR nm{};
        nm.code = NM_CLICK;
        tv::NotifyParentNm(h, &nm);
    });
    // Expanding and collapsing by the user must reach the stored bit, because GetNextVisibleItem
    // and the toggle in Expand read that bit and not the widget.
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [tree](QTreeWidgetItem* item) {
        if (!tree->property(kSilent).toBool())
            item->setData(0, kStateRole, storedState(item) | TVIS_EXPANDED);
    });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, [tree](QTreeWidgetItem* item) {
        if (!tree->property(kSilent).toBool())
            item->setData(0, kStateRole, storedState(item) & ~TVIS_EXPANDED);
    });
    return tree;
}

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"SysTreeView32", nullptr, style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after)
{
    QTreeWidget* tree = treeOf(this);
    if (!tree)
        return nullptr;
    QTreeWidgetItem* owner = nullptr;
    // A null parent and TVI_ROOT both mean the top level. An item of another tree is refused
    // before anything is allocated.
    if (parent && parent != TVI_ROOT) {
        owner = itemOf(parent);
        if (!belongs(tree, owner))
            return nullptr;
    }
    auto* item = new QTreeWidgetItem;
    item->setText(0, text ? QString::fromUtf16(text) : QString());
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
    // State 0 means collapsed and without a check box until SetItemState or SetCheck changes it.
    item->setData(0, kStateRole, 0u);
    const int count = owner ? owner->childCount() : tree->topLevelItemCount();
    int at = count;
    if (after == TVI_FIRST) {
        at = 0;
    } else if (after && after != TVI_LAST && after != TVI_ROOT) {
        QTreeWidgetItem* previous = itemOf(after);
        // The new item goes right behind `after`: with index 1 of three siblings it lands at 2. An
        // `after` that has another parent gives index -1, and the item goes to the end.
        const int index = belongs(tree, previous) ? (owner ? owner->indexOfChild(previous) : tree->indexOfTopLevelItem(previous)) : -1;
        at = index >= 0 ? index + 1 : count;
    }
    tree->setProperty(kSilent, true);
    if (owner)
        owner->insertChild(at, item);
    else
        tree->insertTopLevelItem(at, item);
    tree->setProperty(kSilent, false);
    return handleOf(item);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    QTreeWidget* tree = treeOf(this);
    // TVI_ROOT is taken out first because belongs would read it as an item address.
    if (item == TVI_ROOT)
        return DeleteAllItems();
    if (!belongs(tree, itemOf(item)))
        return FALSE;
    // Qt takes the item out of its tree and deletes its children too, so handles to the whole
    // branch are dead afterwards.
    delete itemOf(item);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    QTreeWidget* tree = treeOf(this);
    if (!tree)
        return FALSE;
    tree->setProperty(kSilent, true);
    tree->clear();
    tree->setProperty(kSilent, false);
    return TRUE;
}

UINT CTreeCtrl::GetCount() const
{
    QTreeWidget* tree = treeOf(this);
    if (!tree)
        return 0;
    UINT count = 0;
    // The iterator walks all levels, collapsed branches included, so the cost grows with the size
    // of the tree.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++count;
    return count;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    QTreeWidget* tree = treeOf(this);
    return tree && tree->topLevelItemCount() > 0 ? handleOf(tree->topLevelItem(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    QTreeWidget* tree = treeOf(this);
    // Null and TVI_ROOT both stand for the invisible root, whose first child is the first
    // top-level item.
    if (item == TVI_ROOT || !item)
        return GetRootItem();
    QTreeWidgetItem* i = itemOf(item);
    if (!belongs(tree, i) || i->childCount() == 0)
        return nullptr;
    return handleOf(i->child(0));
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    return handleOf(siblingAt(treeOf(this), itemOf(item), 1));
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const
{
    return handleOf(siblingAt(treeOf(this), itemOf(item), -1));
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    QTreeWidget* tree = treeOf(this);
    QTreeWidgetItem* i = itemOf(item);
    if (!belongs(tree, i))
        return nullptr;
    // A top-level item has a null parent, which becomes a null handle; the climbing loops in
    // GetNextVisibleItem and EnsureVisible end on it.
    return handleOf(i->parent());
}

HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM item) const
{
    QTreeWidget* tree = treeOf(this);
    QTreeWidgetItem* i = itemOf(item);
    if (!belongs(tree, i))
        return nullptr;
    // An expanded item is followed by its first child. Otherwise the loop climbs until some level
    // has a next sibling: from the last child of B it goes to the item after B. Visible here means
    // reachable through expanded items, not scrolled into view.
    if ((storedState(i) & TVIS_EXPANDED) && i->childCount() > 0)
        return handleOf(i->child(0));
    for (HTREEITEM at = item; at; at = GetParentItem(at)) {
        if (HTREEITEM next = GetNextSiblingItem(at))
            return next;
    }
    return nullptr;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    QTreeWidget* tree = treeOf(this);
    if (!tree)
        return nullptr;
    // The selection is read, not Qt's current item, because clearSelection in SelectItem leaves
    // the current item in place. Single selection allows one entry at most.
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? nullptr : handleOf(selected.first());
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const
{
    switch (code) {
    case TVGN_ROOT: return GetRootItem();
    case TVGN_NEXT: return GetNextSiblingItem(item);
    case TVGN_PREVIOUS: return GetPrevSiblingItem(item);
    case TVGN_PARENT: return GetParentItem(item);
    case TVGN_CHILD: return GetChildItem(item);
    case TVGN_NEXTVISIBLE: return GetNextVisibleItem(item);
    case TVGN_CARET: return GetSelectedItem();
    default: return nullptr;
    }
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    QTreeWidgetItem* i = itemOf(item);
    if (!belongs(treeOf(this), i))
        return CString();
    return CString(i->text(0));
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text)
{
    QTreeWidget* tree = treeOf(this);
    QTreeWidgetItem* i = itemOf(item);
    if (!belongs(tree, i))
        return FALSE;
    tree->setProperty(kSilent, true);
    i->setText(0, text ? QString::fromUtf16(text) : QString());
    tree->setProperty(kSilent, false);
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    QTreeWidgetItem* i = itemOf(item);
    if (!belongs(treeOf(this), i))
        return 0;
    return static_cast<DWORD_PTR>(i->data(0, kDataRole).toULongLong());
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    QTreeWidget* tree = treeOf(this);
    QTreeWidgetItem* i = itemOf(item);
    if (!belongs(tree, i))
        return FALSE;
    tree->setProperty(kSilent, true);
    i->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
    tree->setProperty(kSilent, false);
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    QTreeWidgetItem* i = itemOf(item);
    if (!belongs(treeOf(this), i))
        return 0;
    // The selected bit is taken from the widget at the time of the call, so a selection made with
    // the mouse is seen as well.
    UINT state = storedState(i) & ~TVIS_SELECTED;
    if (i->isSelected())
        state |= TVIS_SELECTED;
    return state & mask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    QTreeWidget* tree = treeOf(this);
    QTreeWidgetItem* i = itemOf(item);
    if (!belongs(tree, i))
        return FALSE;
    // Bits outside the mask survive: stored 0x2020 with state 0x1000 and mask 0xF000 gives 0x1020,
    // an empty box on an item that stays expanded.
    const UINT merged = (storedState(i) & ~mask) | (state & mask);
    tree->setProperty(kSilent, true);
    i->setData(0, kStateRole, merged & ~TVIS_SELECTED);
    tree->setProperty(kSilent, false);
    // This reads the stored state, so it must come after the new value is written.
    showState(tree, i);
    if (mask & TVIS_SELECTED)
        i->setSelected(state & TVIS_SELECTED);
    return TRUE;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM item) const
{
    // Only image 2 counts as checked; an item without a box gives FALSE just like an empty box.
    return GetItemState(item, TVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

BOOL CTreeCtrl::SetCheck(HTREEITEM item, BOOL check)
{
    // Either value gives the item a box if it had none, since image 1 is an empty box and not its
    // absence.
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK);
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    QTreeWidgetItem* i = itemOf(item);
    if (!belongs(treeOf(this), i))
        return FALSE;
    const UINT state = storedState(i);
    bool expanded = state & TVIS_EXPANDED;
    // The mask keeps the two action bits and drops further flags; a code with neither bit is
    // refused. Toggling starts from the stored bit, and an item already in the wanted state still
    // gives TRUE.
    switch (code & TVE_TOGGLE) {
    case TVE_EXPAND: expanded = true; break;
    case TVE_COLLAPSE: expanded = false; break;
    case TVE_TOGGLE: expanded = !expanded; break;
    default: return FALSE;
    }
    return SetItemState(item, expanded ? TVIS_EXPANDED : 0, TVIS_EXPANDED);
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    QTreeWidget* tree = treeOf(this);
    if (!tree)
        return FALSE;
    if (!item) {
        tree->clearSelection();
        return TRUE;
    }
    QTreeWidgetItem* i = itemOf(item);
    if (!belongs(tree, i))
        return FALSE;
    tree->setCurrentItem(i);
    i->setSelected(true);
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    QTreeWidget* tree = treeOf(this);
    QTreeWidgetItem* i = itemOf(item);
    if (!belongs(tree, i))
        return FALSE;
    // Each ancestor is opened through Expand so that its stored bit changes with the widget; the
    // item itself is not expanded. Scrolling comes last, when the row has a place in the view.
    for (HTREEITEM parent = GetParentItem(item); parent; parent = GetParentItem(parent))
        Expand(parent, TVE_EXPAND);
    tree->scrollToItem(i);
    return TRUE;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int kind)
{
    // The reference picks the field to exchange; a kind other than TVSIL_STATE means the normal
    // list. Only the pointer is stored, and the previous one is handed back.
    CImageList*& slot = kind == TVSIL_STATE ? m_stateImages : m_normalImages;
    CImageList* old = slot;
    slot = list;
    return old;
}

CImageList* CTreeCtrl::GetImageList(int kind) const
{
    return kind == TVSIL_STATE ? m_stateImages : m_normalImages;
}
