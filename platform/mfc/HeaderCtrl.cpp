// The header window of a list view and CHeaderCtrl (see Controls.h and ListView.h).
#include "platform/mfc/Controls.h"

#include "platform/mfc/ListView.h"
#include "platform/mfc/WndPrivate.h"

#include <algorithm>

namespace tv {

namespace {

// Answers the messages of a list view's header from its Qt header widget and the list's model.
// HeaderDefProc finds the ListHeader behind the window data and hands item queries, changes, hit
// tests and layout to the helpers here. Widths, order and positions come from the widget;
// captions, formats and item data come from the ListModel of the parent ListView. CHeaderCtrl
// turns its calls into those messages, except for the pressed and hot state, which it reads
// straight from the widget. MakeHeaderWindow has to run first, because it ties the widget to a
// window handle.
ListHeader* headerOf(const WindowData& data)
{
    return dynamic_cast<ListHeader*>(data.widget.data());
}

// Reaches the model through the header's parent, so the header must stay a direct child of its
// ListView; with another parent the result is null and the item calls answer FALSE.
ListModel* modelOf(const ListHeader* header)
{
    auto* view = qobject_cast<ListView*>(header->parentWidget());
    return view ? view->Model() : nullptr;
}

bool validItem(const ListHeader* header, int index)
{
    return index >= 0 && index < header->count();
}

// The right edge is exclusive and doubles as the position of the item's divider, which dividerAt
// and hitTest rely on. A hidden section gets width 0, so its left and right edges coincide.
RECT itemRect(const ListHeader* header, int index)
{
    const int left = header->sectionViewportPosition(index);
    const int width = header->isSectionHidden(index) ? 0 : header->sectionSize(index);
    return RECT{left, 0, left + width, header->height()};
}

BOOL getItem(const ListHeader* header, int index, HDITEM* item)
{
    ListModel* model = modelOf(header);
    if (!item || !model || !validItem(header, index))
        return FALSE;
    // Each mask bit is answered on its own, and fields whose bit is not set keep what the caller
    // put there.
    if (item->mask & HDI_WIDTH)
        item->cxy = header->isSectionHidden(index) ? 0 : header->sectionSize(index);
    if (item->mask & HDI_FORMAT)
        item->fmt = (model->Format(index) & HDF_JUSTIFYMASK) | HDF_STRING;
    if (item->mask & HDI_LPARAM)
        item->lParam = model->HeaderData(index);
    if (item->mask & HDI_ORDER)
        item->iOrder = header->visualIndex(index);
    if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
        const QString text = model->Caption(index);
        // One place is kept for the terminator: with cchTextMax 4 the caption "Price" is copied as
        // "Pri" and a null.
        const int n = std::min<int>(item->cchTextMax - 1, static_cast<int>(text.size()));
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, item->pszText);
        item->pszText[n] = 0;
    }
    return TRUE;
}

// A header item is the list's column: its format is the column's (the list view keeps one
// format for both).
BOOL setItem(ListHeader* header, int index, const HDITEM* item)
{
    ListModel* model = modelOf(header);
    // An index outside 0..count-1, a null item or a header outside a list view changes nothing.
    if (!item || !model || !validItem(header, index))
        return FALSE;
    if (item->mask & HDI_TEXT)
        model->SetCaption(index, item->pszText ? QString::fromUtf16(item->pszText) : QString());
    // Bits outside the justification mask are dropped here; getItem adds HDF_STRING again when the
    // format is read.
    if (item->mask & HDI_FORMAT)
        model->SetFormat(index, item->fmt & HDF_JUSTIFYMASK);
    if (item->mask & HDI_LPARAM)
        model->SetHeaderData(index, item->lParam);
    if (item->mask & HDI_WIDTH)
        header->resizeSection(index, std::max(0, item->cxy));
    // moveSection takes visual positions, so the item's logical index is translated first. An
    // order out of range is ignored, while the other changes of the same call stand.
    if ((item->mask & HDI_ORDER) && item->iOrder >= 0 && item->iOrder < header->count())
        header->moveSection(header->visualIndex(index), item->iOrder);
    header->viewport()->update();
    return TRUE;
}

// The item whose divider lies within the margin of x (-1: none). Of two dividers at one place
// (an item of no width after another) a point right of it takes the later item.
int dividerAt(const ListHeader* header, int x, int margin)
{
    int found = -1;
    // Walks in visual order, left to right, which the choice between neighbouring dividers depends
    // on. With items of width 50 and 0 both dividers lie at 50: x = 49 keeps the first item, x =
    // 50 goes on to the second.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int index = header->logicalIndex(visual);
        const RECT r = itemRect(header, index);
        if (std::abs(x - r.right) > margin)
            continue;
        if (found < 0 || x >= r.right)
            found = index;
    }
    return found;
}

// Returns the item and also stores it in info. A point outside can combine a horizontal and a
// vertical flag, such as HHT_TOLEFT with HHT_ABOVE, and gives -1.
int hitTest(const ListHeader* header, HDHITTESTINFO* info)
{
    const POINT p = info->pt;
    info->flags = 0;
    info->iItem = -1;
    if (p.x < 0)
        info->flags |= HHT_TOLEFT;
    else if (p.x >= header->width())
        info->flags |= HHT_TORIGHT;
    if (p.y < 0)
        info->flags |= HHT_ABOVE;
    else if (p.y >= header->height())
        info->flags |= HHT_BELOW;
    if (info->flags)
        return -1;
    // Dividers are tested before the items, since their margin overlaps the items on both sides;
    // the other order would report most divider hits as HHT_ONHEADER.
    const int divider = dividerAt(header, p.x, header->DividerMargin());
    if (divider >= 0) {
        // A divider of an item without width is reported as HHT_ONDIVOPEN, which tells the caller
        // that a drag there opens a closed column.
        info->flags = itemRect(header, divider).right > itemRect(header, divider).left ? HHT_ONDIVIDER : HHT_ONDIVOPEN;
        info->iItem = divider;
        return divider;
    }
    const int index = header->logicalIndexAt(p.x);
    if (index < 0) {
        info->flags = HHT_NOWHERE;
        return -1;
    }
    info->flags = HHT_ONHEADER;
    info->iItem = index;
    return index;
}

// The default layout: the header at the top of the rectangle, one caption line high (nothing
// while it is hidden), and the rest of the rectangle below it.
BOOL layout(const WindowData& data, const ListHeader* header, HDLAYOUT* layout)
{
    if (!layout || !layout->prc || !layout->pwpos)
        return FALSE;
    // A reference, because the rectangle is both input and output: the position is filled from the
    // old top before the top moves down. For an area from 0 to 200 and a height of 20, the header
    // gets y 0 and cy 20, and the area then starts at 20.
    RECT& area = *layout->prc;
    const bool hidden = (data.style & HDS_HIDDEN) || header->isHidden();
    const int height = hidden ? 0 : header->DefaultHeight();
    *layout->pwpos = WINDOWPOS{data.handle, nullptr, area.left, area.top, area.right - area.left, height, SWP_NOZORDER};
    area.top += height;
    return TRUE;
}

} // namespace

// Gives the widget a window record of its own below the list, so that header messages can be sent
// to a handle. The record, the widget's property and the widget itself all get the same handle and
// must agree.
void MakeHeaderWindow(WindowData& list, ListHeader* header)
{
    auto data = NewWindowData();
    data->wnd = NewObjectForClass(QStringLiteral("SysHeader32"));
    data->wnd->m_hWnd = data->handle;
    data->ownsWnd = true;
    data->className = QStringLiteral("SysHeader32");
    data->kind = QStringLiteral("header");
    data->style = WS_CHILD | WS_VISIBLE | HDS_HORZ | HDS_BUTTONS;
    data->parent = list.handle;
    data->id = 0;
    data->widget = header;
    // The header's messages come from its widget's own handlers (paint, layout), not from an
    // event filter: its painting happens in its viewport, not in the widget the filter sees.
    data->hook = new WndHook(data->handle);
    // The header widget becomes the hook's Qt parent, so the hook is deleted together with it.
    data->hook->setParent(header);
    header->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(data->handle)));
    header->SetHandle(data->handle);
    list.children.push_back(data->handle);
}

// The return value says whether the message was handled here, and *result carries the answer. A
// bad index therefore still returns TRUE, with *result FALSE, while FALSE leaves the message to
// the caller.
BOOL HeaderDefProc(WindowData& data, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    ListHeader* header = headerOf(data);
    if (!header)
        return FALSE;
    switch (message) {
    case WM_PAINT:
        // Arrives from ListHeader::paintEvent, which keeps the current paint event for
        // PaintDefault to use.
        header->PaintDefault();
        *result = 0;
        return TRUE;
    case HDM_LAYOUT:
        *result = layout(data, header, reinterpret_cast<HDLAYOUT*>(lParam));
        return TRUE;
    case HDM_GETITEMCOUNT:
        *result = header->count();
        return TRUE;
    case HDM_GETITEM:
        *result = getItem(header, static_cast<int>(wParam), reinterpret_cast<HDITEM*>(lParam));
        return TRUE;
    case HDM_SETITEM:
        *result = setItem(header, static_cast<int>(wParam), reinterpret_cast<const HDITEM*>(lParam));
        return TRUE;
    case HDM_GETITEMRECT: {
        const int index = static_cast<int>(wParam);
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || !validItem(header, index)) {
            *result = FALSE;
            return TRUE;
        }
        *rect = itemRect(header, index);
        *result = TRUE;
        return TRUE;
    }
    case HDM_HITTEST: {
        auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        *result = info ? hitTest(header, info) : -1;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace tv

using namespace tv;

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

int CHeaderCtrl::GetItemCount() const
{
    return static_cast<int>(SendMessage(HDM_GETITEMCOUNT));
}

BOOL CHeaderCtrl::GetItem(int index, HDITEM* item) const
{
    // A negative index survives the trip through WPARAM: HeaderDefProc casts it back to int, and
    // validItem refuses it.
    return static_cast<BOOL>(SendMessage(HDM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CHeaderCtrl::SetItem(int index, HDITEM* item)
{
    return static_cast<BOOL>(SendMessage(HDM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CHeaderCtrl::GetItemRect(int index, LPRECT rect) const
{
    return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

int CHeaderCtrl::HitTest(LPHDHITTESTINFO info)
{
    // Gives -1 for a null info as well as for a point that hits no item.
    return static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}

BOOL CHeaderCtrl::Layout(HDLAYOUT* layout)
{
    return static_cast<BOOL>(SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(layout)));
}

BOOL CHeaderCtrl::IsMousePressed() const
{
    // Asks the widget directly, as HeaderDefProc has no message for this state; without a
    // ListHeader the answer is FALSE.
    auto* header = dynamic_cast<ListHeader*>(GetWidget());
    return header && header->MousePressed();
}

int CHeaderCtrl::GetHighlightedItem() const
{
    auto* header = dynamic_cast<ListHeader*>(GetWidget());
    return header ? header->HotSection() : -1;
}
