// The shortcut bar (see OutBarCtrl.h).
#include "tvframelib/frame/OutBarCtrl.h"

#include "platform/mfc/Menu.h"

#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtWidgets/QWidget>

#include <algorithm>

// Keeps the folders and their items and lays out, paints and drives the pane from a few indices.
// GetFolderRect and GetInsideRect turn the selected folder into rectangles; the item, icon and
// label rectangles build on these, and painting and HitTest both use them, so what is drawn and
// what is clicked agree. The mouse handlers share m_mouse and m_nPressed: a press records the
// target, moves update the feedback, and the release acts. Folder changes pass through
// ChangeFolder, which resets scrolling and selection, places child windows and notifies the
// receiver. The arrow flags are set while painting and read by HitTest, so an arrow can be hit
// only after it was painted.
IMPLEMENT_DYNAMIC(COutBarCtrl, CWnd)

BEGIN_MESSAGE_MAP(COutBarCtrl, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_SETCURSOR()
    ON_WM_SIZE()
    ON_COMMAND_RANGE(COutBarCtrl::ID_SMALLICON, COutBarCtrl::ID_REMOVEITEM, OnContextCommand)
END_MESSAGE_MAP()

namespace {

// OnTimer tells the two timers apart by these ids, so they must stay different. The hover timer
// polls the cursor, because a pointer that has left the window sends it no more mouse moves.
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverElapse = 100;
// Repeats scrolling while an arrow is held. An arrow held for 700 ms scrolls at 300 and 600 ms,
// and the release over it adds a third step.
constexpr UINT_PTR kScrollTimer = 2;
constexpr UINT kScrollElapse = 300;
// Icon sizes when no image list is set.
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;

const char* const kSmallIconsText = "Μικρά εικονίδια";
const char* const kLargeIconsText = "Μεγάλα εικονίδια";
const char* const kRemoveItemText = "Διαγραφή συντόμευσης";
const char* const kRenameItemText = "Μετονομασία συντόμευσης";
const char* const kRemoveFolderText = "Διαγραφή ομάδας";
const char* const kRenameFolderText = "Μετονομασία ομάδας";

} // namespace

// These colours are read once, so a later change of the system colours does not reach them; only
// the folder caption colour is fetched anew at each paint.
COutBarCtrl::COutBarCtrl()
    : m_crBackGroundColor(GetSysColor(COLOR_BTNSHADOW)), m_crBackGroundColor1(GetSysColor(COLOR_BTNSHADOW)),
      m_crTextColor(GetSysColor(COLOR_WINDOW)), m_cr3dFace(GetSysColor(COLOR_3DFACE)), m_crLightBorder(GetSysColor(COLOR_3DLIGHT)),
      m_crHilightBorder(GetSysColor(COLOR_BTNHIGHLIGHT)), m_crShadowBorder(GetSysColor(COLOR_BTNSHADOW)),
      m_crDkShadowBorder(GetSysColor(COLOR_3DDKSHADOW))
{
}

// The unique_ptr members free the folders and items. Child windows and image lists are plain
// pointers and are not deleted here.
COutBarCtrl::~COutBarCtrl() = default;

BOOL COutBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, DWORD flags)
{
    // Set before the window exists, so messages handled during creation already see the right
    // options.
    m_dwFlags = flags;
    return CWnd::Create(CString("OutBarCtrl").GetString(), nullptr, style | WS_CHILD | WS_GROUP, rect, parent, id);
}

// The generic creation path: class name, window name and context are ignored, and the bar gets
// kDefaultFlags.
BOOL COutBarCtrl::Create(LPCTSTR, LPCTSTR, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    return Create(style, rect, parent, id, kDefaultFlags);
}

int COutBarCtrl::OnCreate(LPCREATESTRUCT)
{
    return 0;
}

// ---- filling ----------------------------------------------------------------------------------

int COutBarCtrl::AddFolder(const CString& name)
{
    auto folder = std::make_unique<Folder>();
    folder->name = name;
    m_folders.push_back(std::move(folder));
    if (GetSafeHwnd())
        Invalidate();
    // The first folder gets index 0, which is also the initial m_nSelFolder, so it is selected at
    // once without ChangeFolder and without a notice.
    return GetFolderCount() - 1;
}

int COutBarCtrl::InsertItem(int folder, int index, const CString& text, int image)
{
    if (folder < 0 || folder >= GetFolderCount())
        return -1;
    auto& items = m_folders[static_cast<size_t>(folder)]->items;
    // An index equal to the item count is valid and appends. With 3 items, -1 and 7 both become 3.
    if (index < 0 || index > static_cast<int>(items.size()))
        index = static_cast<int>(items.size());
    auto item = std::make_unique<Item>();
    item->text = text;
    item->image = image;
    items.insert(items.begin() + index, std::move(item));
    if (GetSafeHwnd())
        Invalidate();
    return index;
}

// Only the pointer is stored, so a list must outlive its use by the bar. Nothing is repainted
// here.
void COutBarCtrl::SetImageList(CImageList* list, BOOL smallIcons, int folder)
{
    if (folder < 0) {
        (smallIcons ? m_smallList : m_largeList) = list;
        return;
    }
    if (folder < GetFolderCount())
        (smallIcons ? m_folders[static_cast<size_t>(folder)]->smallList : m_folders[static_cast<size_t>(folder)]->largeList) = list;
}

void COutBarCtrl::SetFolderChild(int folder, CWnd* child)
{
    if (folder < 0 || folder >= GetFolderCount())
        return;
    // Stored before the window check, so a child whose window is created later is still placed by
    // the next ChangeFolder or OnSize.
    m_folders[static_cast<size_t>(folder)]->child = child;
    if (!child || !child->GetSafeHwnd())
        return;
    if (folder != m_nSelFolder) {
        child->ShowWindow(SW_HIDE);
        return;
    }
    CRect inside;
    GetInsideRect(inside);
    child->MoveWindow(&inside);
    child->ShowWindow(SW_SHOW);
}

// Ignores bad indices and the current folder, so selecting the same folder again neither resets
// the scroll position nor sends a notice.
void COutBarCtrl::SetSelFolder(int folder)
{
    if (folder >= 0 && folder < GetFolderCount() && folder != m_nSelFolder)
        ChangeFolder(folder, FALSE);
}

int COutBarCtrl::GetItemCount() const
{
    const Folder* folder = SelectedFolder();
    return folder ? static_cast<int>(folder->items.size()) : 0;
}

CString COutBarCtrl::GetFolderText(int folder) const
{
    if (folder < 0 || folder >= GetFolderCount())
        return CString();
    return m_folders[static_cast<size_t>(folder)]->name;
}

CString COutBarCtrl::GetItemText(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return CString();
    return SelectedFolder()->items[static_cast<size_t>(index)]->text;
}

void COutBarCtrl::SetFirstItem(int index)
{
    // The inner max keeps the upper bound at 0 for an empty folder; std::clamp is undefined when
    // its upper bound lies below the lower one.
    m_nFirstItem = std::clamp(index, 0, std::max(0, GetItemCount() - 1));
    if (GetSafeHwnd())
        Invalidate();
}

// Null when there are no folders, and also while m_nSelFolder is temporarily -1 during a folder
// removal. Callers must check the result unless a valid item index already proves that a folder
// exists.
COutBarCtrl::Folder* COutBarCtrl::SelectedFolder() const
{
    if (m_nSelFolder < 0 || m_nSelFolder >= GetFolderCount())
        return nullptr;
    return m_folders[static_cast<size_t>(m_nSelFolder)].get();
}

CImageList* COutBarCtrl::ImageList(BOOL smallIcons) const
{
    const Folder* folder = SelectedFolder();
    CImageList* own = folder ? (smallIcons ? folder->smallList : folder->largeList) : nullptr;
    if (own)
        return own;
    return smallIcons ? m_smallList : m_largeList;
}

CSize COutBarCtrl::IconSize() const
{
    // An empty list is treated like no list, so the layout falls back to the fixed 32 or 16 pixel
    // square.
    if (CImageList* list = ImageList(IsSmallIconView()); list && list->GetImageCount() > 0)
        return list->GetImageSize();
    const int side = IsSmallIconView() ? kSmallIcon : kLargeIcon;
    return CSize(side, side);
}

// ---- geometry ---------------------------------------------------------------------------------

void COutBarCtrl::GetFolderRect(int folder, CRect& rect) const
{
    rect.SetRectEmpty();
    const int count = GetFolderCount();
    if (folder < 0 || folder >= count || !GetSafeHwnd())
        return;
    // During a slide the layout follows m_nPaintFolder, although the items still come from
    // m_nSelFolder.
    const int selected = m_nPaintFolder >= 0 ? m_nPaintFolder : m_nSelFolder;
    CRect client;
    GetClientRect(&client);
    if (folder <= selected)
        rect.SetRect(client.left, client.top + folder * m_nFolderHeight - 1, client.right, client.top + (folder + 1) * m_nFolderHeight - 1);
    else
        rect.SetRect(client.left, client.bottom - (count - folder) * m_nFolderHeight, client.right,
                     client.bottom - (count - folder - 1) * m_nFolderHeight);
}

// Must use the same choice of folder and the same offsets as GetFolderRect, or buttons and item
// area would overlap or leave a gap. With 3 folders of height 22 and folder 0 selected, the area
// runs from 21, the bottom of button 0, to client.bottom - 44, the top of button 1. With no
// folders it is the whole client area.
void COutBarCtrl::GetInsideRect(CRect& rect) const
{
    GetClientRect(&rect);
    const int count = GetFolderCount();
    if (count == 0)
        return;
    const int selected = m_nPaintFolder >= 0 ? m_nPaintFolder : m_nSelFolder;
    rect.top += (selected + 1) * m_nFolderHeight - 1;
    rect.bottom -= (count - selected - 1) * m_nFolderHeight;
}

// Measures the text anew on each call. In small view a 16 pixel icon with a 60 by 13 label gives
// 16 + 4 + 60 = 80 by 16; in large view a 32 pixel icon with a label 13 high gives a height of 32
// + 3 + 13 = 48.
CSize COutBarCtrl::ItemSize(int index)
{
    const CSize icon = IconSize();
    CClientDC dc(this);
    // Has to be the font PaintItems draws with, otherwise the measured rectangles would not fit
    // the painted text.
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    const CString text = GetItemText(index);
    if (IsSmallIconView()) {
        const CSize extent = dc.GetTextExtent(text);
        return CSize(icon.cx + m_nSmallIconLabelOffset + extent.cx, std::max<LONG>(icon.cy, extent.cy));
    }
    CRect inside;
    GetInsideRect(inside);
    // DT_CALCRECT draws nothing: it takes this width as the wrapping limit and sets the height
    // from the wrapped lines.
    CRect label(0, 0, inside.Width(), 0);
    dc.DrawText(text, &label, DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    return CSize(std::max<LONG>(icon.cx, label.Width()), icon.cy + m_nLargeIconLabelOffset + label.Height());
}

// Positions are relative to m_nFirstItem and found by adding up item heights, so the cost grows
// with the distance from it. In large view with inside.top 21 and items 48 high, the first shown
// item spans 26 to 74 and the next starts at 82.
BOOL COutBarCtrl::GetItemRect(int index, CRect& rect)
{
    rect.SetRectEmpty();
    if (index < 0 || index >= GetItemCount())
        return FALSE;
    CRect inside;
    GetInsideRect(inside);
    const int spacing = IsSmallIconView() ? m_nSmallIconSpacing : m_nLargeIconSpacing;
    int top = inside.top + m_nTopMargin;
    for (int i = m_nFirstItem; i < index; ++i)
        top += ItemSize(i).cy + spacing;
    // Items scrolled out above get positions before the first shown one, by subtracting the same
    // heights and spacing.
    if (index < m_nFirstItem) {
        for (int i = index; i < m_nFirstItem; ++i)
            top -= ItemSize(i).cy + spacing;
    }
    const CSize size = ItemSize(index);
    // Small view makes the item only as wide as icon and label; large view takes the full width,
    // so that icon and label can be centred in it.
    if (IsSmallIconView())
        rect.SetRect(inside.left + m_nLeftMargin, top, inside.left + m_nLeftMargin + size.cx, top + size.cy);
    else
        rect.SetRect(inside.left, top, inside.right, top + size.cy);
    return TRUE;
}

BOOL COutBarCtrl::GetIconRect(int index, CRect& rect)
{
    CRect item;
    if (!GetItemRect(index, item)) {
        rect.SetRectEmpty();
        return FALSE;
    }
    const CSize icon = IconSize();
    if (IsSmallIconView()) {
        // The icon is inset by 2 pixels while the label offset counts from the item's left edge,
        // so of the 4 pixels of label offset 2 remain as a visible gap.
        const int left = item.left + 2;
        const int top = item.top + (item.Height() - icon.cy) / 2;
        rect.SetRect(left, top, left + icon.cx, top + icon.cy);
    } else {
        const int left = item.left + (item.Width() - icon.cx) / 2;
        rect.SetRect(left, item.top, left + icon.cx, item.top + icon.cy);
    }
    return TRUE;
}

BOOL COutBarCtrl::GetLabelRect(int index, CRect& rect)
{
    CRect item;
    if (!GetItemRect(index, item)) {
        rect.SetRectEmpty();
        return FALSE;
    }
    const CSize icon = IconSize();
    if (IsSmallIconView())
        rect.SetRect(item.left + icon.cx + m_nSmallIconLabelOffset, item.top, item.right, item.bottom);
    else
        rect.SetRect(item.left, item.top + icon.cy + m_nLargeIconLabelOffset, item.right, item.bottom);
    return TRUE;
}

CRect COutBarCtrl::UpArrowRect() const
{
    CRect inside;
    GetInsideRect(inside);
    const int side = GetSystemMetrics(SM_CXVSCROLL);
    return CRect(inside.right - side - 5, inside.top + 5, inside.right - 5, inside.top + 5 + side);
}

CRect COutBarCtrl::DownArrowRect() const
{
    CRect inside;
    GetInsideRect(inside);
    const int side = GetSystemMetrics(SM_CXVSCROLL);
    return CRect(inside.right - side - 5, inside.bottom - 5 - side, inside.right - 5, inside.bottom - 5);
}

// Decides both whether the down arrow appears and whether scrolling down may go on, so scrolling
// stops as soon as the last item fits completely.
BOOL COutBarCtrl::MoreItemsBelow()
{
    const int count = GetItemCount();
    if (count == 0)
        return FALSE;
    CRect inside, last;
    GetInsideRect(inside);
    GetItemRect(count - 1, last);
    return last.bottom > inside.bottom;
}

// Tests in order of precedence: folder buttons, then arrows, then items. For the arrows `index`
// stays -1 and the return value alone tells which one was hit.
int COutBarCtrl::HitTest(CPoint point, int& index)
{
    index = -1;
    if (!GetSafeHwnd())
        return htNothing;
    for (int folder = 0; folder < GetFolderCount(); ++folder) {
        CRect rect;
        GetFolderRect(folder, rect);
        if (rect.PtInRect(point)) {
            index = folder;
            return htFolder;
        }
    }
    CRect inside;
    GetInsideRect(inside);
    const Folder* folder = SelectedFolder();
    // A folder with a child window shows no items or arrows, so nothing in its area can be hit.
    if (!inside.PtInRect(point) || !folder || folder->child)
        return htNothing;
    // The arrows are painted over the items, so they have to be tested before them. The flags come
    // from the last paint, and a hidden arrow does not block the item under it.
    if (m_bUpArrow && UpArrowRect().PtInRect(point))
        return htUpScroll;
    if (m_bDownArrow && DownArrowRect().PtInRect(point))
        return htDownScroll;
    for (int item = m_nFirstItem; item < GetItemCount(); ++item) {
        CRect icon, label;
        GetIconRect(item, icon);
        if (icon.top > inside.bottom)
            break;
        GetLabelRect(item, label);
        // Only icon and label count, not the whole item rectangle: in large view the 3 pixel strip
        // between them and the empty space beside the icon miss.
        if (icon.PtInRect(point) || label.PtInRect(point)) {
            index = item;
            return htItem;
        }
    }
    return htNothing;
}

// Unlike HitTest, only the vertical position within the item area matters, so the space beside an
// icon is a valid target. The spacing between two items and the margin above the first give -1.
int COutBarCtrl::DropTarget(CPoint point)
{
    CRect inside;
    GetInsideRect(inside);
    const Folder* folder = SelectedFolder();
    if (!inside.PtInRect(point) || !folder || folder->child)
        return -1;
    const int count = GetItemCount();
    for (int item = m_nFirstItem; item < count; ++item) {
        CRect rect;
        GetItemRect(item, rect);
        if (rect.top > inside.bottom)
            return -1;
        if (point.y >= rect.top && point.y < rect.bottom)
            return item;
    }
    CRect last;
    if (count > 0 && GetItemRect(count - 1, last) && point.y >= last.bottom)
        return count;
    return -1;
}

// ---- painting ---------------------------------------------------------------------------------

void COutBarCtrl::PaintFolder(CDC& dc, int folder, BOOL pressed)
{
    CRect rect;
    GetFolderRect(folder, rect);
    // Each button's top row is a separator line. Folder 0 starts at y = -1, so its separator falls
    // outside the client area and its face begins at 0.
    dc.FillSolidRect(rect.left, rect.top, rect.Width(), 1, m_crBackGroundColor1);
    CRect face(rect.left, rect.top + 1, rect.right, rect.bottom);
    if (pressed) {
        dc.Draw3dRect(&face, m_crDkShadowBorder, m_crHilightBorder);
        // The pressed look has two nested edges, so the face shrinks once here and once more below
        // before it is filled; the normal look shrinks only once.
        face.DeflateRect(1, 1);
        dc.Draw3dRect(&face, m_crBackGroundColor1, m_cr3dFace);
    } else {
        dc.Draw3dRect(&face, m_crHilightBorder, m_crBackGroundColor1);
    }
    face.DeflateRect(1, 1);
    dc.FillSolidRect(&face, m_cr3dFace);
    if (folder == m_nHoverFolder && !pressed) {
        CRect outline(rect.left, rect.top + 1, rect.right, rect.bottom);
        dc.Draw3dRect(&outline, m_crHilightBorder, m_crDkShadowBorder);
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.DrawText(GetFolderText(folder), &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void COutBarCtrl::PaintArrow(CDC& dc, const CRect& rect, BOOL pushed)
{
    dc.FillSolidRect(&rect, m_cr3dFace);
    dc.Draw3dRect(&rect, pushed ? m_crDkShadowBorder : m_crHilightBorder, pushed ? m_crHilightBorder : m_crDkShadowBorder);
    // The direction is found by comparing rectangles, so callers must pass exactly what
    // UpArrowRect or DownArrowRect returns.
    const BOOL up = rect == UpArrowRect();
    const int cx = rect.CenterPoint().x;
    const int cy = rect.CenterPoint().y + (pushed ? 1 : 0);
    const int d = up ? -1 : 1;
    // The base lies 2 pixels on one side of the centre and the tip 2 on the other. For the up
    // arrow d is -1, which puts the base at cy + 2 and the tip at cy - 2.
    const POINT tip[3] = {{cx - 4, cy - 2 * d}, {cx + 4, cy - 2 * d}, {cx, cy + 2 * d}};
    CBrush black;
    black.CreateSolidBrush(RGB(0, 0, 0));
    CBrush* oldBrush = dc.SelectObject(&black);
    dc.Polygon(tip, 3);
    // The old brush goes back first, because a GDI object must not be destroyed while it is
    // selected into a device context.
    dc.SelectObject(oldBrush);
}

void COutBarCtrl::PaintItems(CDC& dc, const CRect& inside)
{
    CImageList* list = ImageList(IsSmallIconView());
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_crTextColor);
    for (int item = m_nFirstItem; item < GetItemCount(); ++item) {
        CRect rect, icon, label;
        GetItemRect(item, rect);
        if (rect.top > inside.bottom)
            break;
        GetIconRect(item, icon);
        GetLabelRect(item, label);
        const int image = SelectedFolder()->items[static_cast<size_t>(item)]->image;
        if (list && image >= 0)
            list->Draw(&dc, image, icon.TopLeft(), ILD_NORMAL);
        const UINT format = IsSmallIconView() ? (DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX)
                                              : (DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        dc.DrawText(GetItemText(item), &label, format);
        CRect frame = icon;
        frame.InflateRect(1, 1);
        // The sunken frame marks the selected item or one pressed with the pointer on it. A
        // pressed item the pointer has left gets the raised frame, as does a hovered one while no
        // button is held.
        const BOOL selectedFrame = (m_dwFlags & fSelHighlight) && item == m_nSelItem;
        const BOOL pressed = m_mouse == Mouse::PressItem && item == m_nPressed;
        if (selectedFrame || (pressed && m_bPressedInside))
            dc.Draw3dRect(&frame, m_crDkShadowBorder, m_crHilightBorder);
        else if (pressed || (item == m_nHoverItem && m_mouse == Mouse::Idle))
            dc.Draw3dRect(&frame, m_crHilightBorder, m_crDkShadowBorder);
    }
}

void COutBarCtrl::PaintDropMark(CDC& dc)
{
    if (m_mouse != Mouse::DragItem || m_nDropMark < 0)
        return;
    CRect inside, rect;
    GetInsideRect(inside);
    int y = 0;
    // A mark equal to the item count means after the last item, so the line goes below that item
    // instead of above the next.
    if (m_nDropMark < GetItemCount()) {
        GetItemRect(m_nDropMark, rect);
        y = rect.top - 1;
    } else {
        GetItemRect(GetItemCount() - 1, rect);
        y = rect.bottom + 1;
    }
    CPen black;
    black.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&black);
    dc.MoveTo(inside.left + 2, y);
    dc.LineTo(inside.right - 2, y);
    // Draws an arrowhead at each end, widening inwards. LineTo leaves out its end point, hence the
    // + 1: the strokes are 3, 5 and 7 pixels high and centred on the line.
    for (int k = 1; k <= 3; ++k) {
        dc.MoveTo(inside.left + 2 + k, y - k);
        dc.LineTo(inside.left + 2 + k, y + k + 1);
        dc.MoveTo(inside.right - 3 - k, y - k);
        dc.LineTo(inside.right - 3 - k, y + k + 1);
    }
    dc.SelectObject(oldPen);
}

void COutBarCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client, inside;
    GetClientRect(&client);
    GetInsideRect(inside);
    const Folder* folder = SelectedFolder();
    // The item area is left unfilled when a child window occupies it.
    if (!folder || !folder->child)
        dc.FillSolidRect(&inside, m_crBackGroundColor);
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    for (int i = 0; i < GetFolderCount(); ++i)
        PaintFolder(dc, i, m_mouse == Mouse::PressFolder && i == m_nPressed && m_bPressedInside);
    if (!folder || folder->child)
        return;
    // Both flags are settled before the arrows are drawn and stay valid for HitTest until the next
    // paint or resize. The arrows come after the items so that they lie on top.
    m_bUpArrow = m_nFirstItem > 0;
    m_bDownArrow = MoreItemsBelow();
    PaintItems(dc, inside);
    if (m_bUpArrow)
        PaintArrow(dc, UpArrowRect(), m_bUpPressed);
    if (m_bDownArrow)
        PaintArrow(dc, DownArrowRect(), m_bDownPressed);
    PaintDropMark(dc);
}

// ---- mouse ------------------------------------------------------------------------------------

BOOL COutBarCtrl::OnSetCursor(CWnd*, UINT, UINT)
{
    QWidget* widget = GetWidget();
    if (!widget)
        return FALSE;
    // The message carries no pointer position, so it is taken from the global cursor and converted
    // to client coordinates.
    const QPoint at = widget->mapFromGlobal(QCursor::pos());
    int index = -1;
    const BOOL onFolder = HitTest(CPoint(at.x(), at.y()), index) == htFolder;
    widget->setCursor(onFolder ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return TRUE;
}

void COutBarCtrl::OnMouseMove(UINT, CPoint point)
{
    int index = -1;
    const int hit = HitTest(point, index);
    switch (m_mouse) {
    case Mouse::Idle: {
        const CWnd* focus = CWnd::GetFocus();
        // While a window inside the bar has the focus, nothing is highlighted under the pointer.
        const BOOL childFocus = focus && focus != this && IsChild(focus);
        const int hoverFolder = (hit == htFolder && !childFocus) ? index : -1;
        int hoverItem = (hit == htItem && !childFocus) ? index : -1;
        // The selected item already has its sunken frame, so it gets no hover state.
        if ((m_dwFlags & fSelHighlight) && hoverItem == m_nSelItem)
            hoverItem = -1;
        if (hoverFolder != m_nHoverFolder || hoverItem != m_nHoverItem) {
            m_nHoverFolder = hoverFolder;
            m_nHoverItem = hoverItem;
            Invalidate(FALSE);
        }
        if (hoverFolder >= 0 || hoverItem >= 0)
            SetTimer(kHoverTimer, kHoverElapse);
        return;
    }
    case Mouse::PressFolder:
    case Mouse::PressArrow: {
        // m_nPressed holds a folder index for PressFolder but an ht code for PressArrow, hence the
        // two comparisons.
        const BOOL inside = m_mouse == Mouse::PressFolder ? (hit == htFolder && index == m_nPressed) : hit == m_nPressed;
        if (inside != m_bPressedInside) {
            m_bPressedInside = inside;
            if (m_mouse == Mouse::PressArrow) {
                m_bUpPressed = inside && m_nPressed == htUpScroll;
                m_bDownPressed = inside && m_nPressed == htDownScroll;
            }
            Invalidate(FALSE);
        }
        return;
    }
    case Mouse::PressItem:
    case Mouse::DragItem: {
        const BOOL onPressed = hit == htItem && index == m_nPressed;
        // There is no way back to PressItem before the button is released, so once a drag has
        // begun, returning to the pressed item does not turn it into a click.
        if (m_mouse == Mouse::PressItem && !onPressed && (m_dwFlags & fDragItems))
            m_mouse = Mouse::DragItem;
        m_bPressedInside = onPressed;
        if (m_mouse == Mouse::DragItem)
            m_nDropMark = DropTarget(point);
        Invalidate(FALSE);
        if (QWidget* widget = GetWidget(); widget && m_mouse == Mouse::DragItem)
            widget->setCursor(m_nDropMark >= 0 ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
        return;
    }
    }
}

void COutBarCtrl::OnTimer(UINT_PTR id)
{
    if (id == kScrollTimer) {
        // The timer keeps running while the pointer is off the arrow, so scrolling resumes when it
        // returns with the button still down.
        if (m_mouse != Mouse::PressArrow || !m_bPressedInside)
            return;
        if (m_nPressed == htUpScroll && m_nFirstItem > 0)
            --m_nFirstItem;
        else if (m_nPressed == htDownScroll && MoreItemsBelow())
            ++m_nFirstItem;
        Invalidate(FALSE);
        return;
    }
    if (id != kHoverTimer)
        return;
    // As long as the pointer is over the bar the timer stays alive and OnMouseMove looks after the
    // highlight. Once it has left, the timer ends itself and clears the highlight.
    QWidget* widget = GetWidget();
    if (widget && widget->rect().contains(widget->mapFromGlobal(QCursor::pos())))
        return;
    KillTimer(kHoverTimer);
    if (m_nHoverFolder >= 0 || m_nHoverItem >= 0) {
        m_nHoverFolder = m_nHoverItem = -1;
        Invalidate(FALSE);
    }
}

void COutBarCtrl::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    int index = -1;
    const int hit = HitTest(point, index);
    m_nHoverFolder = m_nHoverItem = -1;
    m_bPressedInside = TRUE;
    switch (hit) {
    case htFolder:
        m_mouse = Mouse::PressFolder;
        m_nPressed = index;
        break;
    case htUpScroll:
    case htDownScroll:
        m_mouse = Mouse::PressArrow;
        m_nPressed = hit;
        m_bUpPressed = hit == htUpScroll;
        m_bDownPressed = hit == htDownScroll;
        // The press itself does not scroll; the first step comes from this timer or from the
        // release, whichever is earlier.
        SetTimer(kScrollTimer, kScrollElapse);
        break;
    case htItem:
        m_mouse = Mouse::PressItem;
        m_nPressed = index;
        m_nDropMark = -1;
        break;
    default:
        return;
    }
    Invalidate(FALSE);
}

void COutBarCtrl::OnLButtonUp(UINT, CPoint point)
{
    int index = -1;
    const int hit = HitTest(point, index);
    // State and target are copied because EndMouse resets both. It runs before the action, so a
    // receiver called from here finds the bar already idle.
    const Mouse mouse = m_mouse;
    const int pressed = m_nPressed;
    EndMouse();
    switch (mouse) {
    case Mouse::Idle:
        return;
    case Mouse::PressFolder:
        // A negative delay turns the slide off, which also keeps it from reaching the unsigned
        // conversion in ChangeFolder.
        if (hit == htFolder && index != m_nSelFolder)
            ChangeFolder(index, (m_dwFlags & fAnimation) && m_nAnimationDelay >= 0);
        break;
    case Mouse::PressArrow:
        if (hit == pressed) {
            if (pressed == htUpScroll && m_nFirstItem > 0)
                --m_nFirstItem;
            else if (pressed == htDownScroll && MoreItemsBelow())
                ++m_nFirstItem;
        }
        break;
    case Mouse::PressItem:
        if (hit == htItem && index == pressed) {
            // Set before the notice, so GetSelItem already returns the clicked item while the
            // receiver handles it.
            m_nSelItem = index;
            Notify(NM_OB_ITEMCLICK, index);
        }
        break;
    case Mouse::DragItem: {
        const int target = DropTarget(point);
        if (target < 0 || target == pressed)
            break;
        // Lives on the stack and is valid only during the SendMessage call, so a receiver has to
        // copy what it wants to keep. It names the dragged item and its folder, not the drop
        // position.
        DragRecord record;
        record.folder = m_nSelFolder;
        record.item = pressed;
        // The receiver decides: a result of 0 refuses the move and leaves the order unchanged.
        if (!m_hNotifyWnd || ::SendMessage(m_hNotifyWnd, WM_OUTBAR_NOTIFY, NM_OB_DRAGITEM, reinterpret_cast<LPARAM>(&record)) == 0)
            break;
        auto& items = SelectedFolder()->items;
        std::unique_ptr<Item> moved = std::move(items[static_cast<size_t>(pressed)]);
        items.erase(items.begin() + pressed);
        // Removing the item shifts those after it down by one. In A B C D, dragging A (0) before C
        // (2) leaves B C D and inserts at 1, giving B A C D; a target of 4 inserts at 3, the end.
        const int at = std::min(target > pressed ? target - 1 : target, static_cast<int>(items.size()));
        items.insert(items.begin() + at, std::move(moved));
        break;
    }
    }
    Invalidate();
}

// Forgets the press without acting on it. The timer check must come before m_mouse is reset, or
// the scroll timer would keep running.
void COutBarCtrl::EndMouse()
{
    if (m_mouse == Mouse::PressArrow)
        KillTimer(kScrollTimer);
    m_mouse = Mouse::Idle;
    m_nPressed = -1;
    m_nDropMark = -1;
    m_bUpPressed = m_bDownPressed = FALSE;
    if (QWidget* widget = GetWidget())
        widget->unsetCursor();
}

// With `animate` set, `folder` must differ from m_nSelFolder: the loop starts one step past the
// current folder and would otherwise move away from its end value.
void COutBarCtrl::ChangeFolder(int folder, BOOL animate)
{
    if (Folder* old = SelectedFolder(); old && old->child && old->child->GetSafeHwnd())
        old->child->ShowWindow(SW_HIDE);
    if (animate && GetSafeHwnd()) {
        // The buttons between the two folders slide one button height per step.
        const int step = folder > m_nSelFolder ? 1 : -1;
        // Paints only the layouts in between: from 0 to 3 it shows 1 and 2, while neighbouring
        // folders have none. UpdateWindow forces each paint at once, and the sleep holds up the
        // calling thread for the delay at each step.
        for (int paint = m_nSelFolder + step; paint != folder; paint += step) {
            m_nPaintFolder = paint;
            Invalidate(FALSE);
            UpdateWindow();
            QThread::msleep(static_cast<unsigned long>(m_nAnimationDelay));
        }
        // Has to be reset before GetInsideRect is called below, or the child would be placed in
        // the layout of an intermediate step.
        m_nPaintFolder = -1;
    }
    m_nSelFolder = folder;
    m_nFirstItem = 0;
    m_nSelItem = -1;
    if (Folder* now = SelectedFolder(); now && now->child && now->child->GetSafeHwnd()) {
        CRect inside;
        GetInsideRect(inside);
        now->child->MoveWindow(&inside);
        now->child->ShowWindow(SW_SHOW);
    }
    // Sent after selection, scroll position and child are settled, so the receiver can query the
    // new state.
    Notify(NM_FOLDERCHANGE, folder);
    if (GetSafeHwnd())
        Invalidate();
}

// SendMessage returns only after the receiver has handled the notice; its result is ignored here.
// Drag requests need the result and send their message directly.
void COutBarCtrl::Notify(int code, LPARAM value) const
{
    if (m_hNotifyWnd)
        ::SendMessage(m_hNotifyWnd, WM_OUTBAR_NOTIFY, static_cast<WPARAM>(code), value);
}

// ---- context menu -------------------------------------------------------------------------------

void COutBarCtrl::BuildContextMenu(CMenu& menu)
{
    menu.CreatePopupMenu();
    // The view already in use is greyed, so exactly one of the two entries can be chosen.
    menu.AppendMenu(MF_STRING | (IsSmallIconView() ? MF_GRAYED : 0), ID_SMALLICON, CString(kSmallIconsText));
    menu.AppendMenu(MF_STRING | (IsSmallIconView() ? 0 : MF_GRAYED), ID_LARGEICON, CString(kLargeIconsText));
    if (m_nLastHitKind == htItem) {
        menu.AppendMenu(MF_SEPARATOR);
        // The menu does not offer to remove a folder's last item, nor the last folder below. With
        // kMainFrameFlags, 960 or 0x3C0, the remove and edit bits are all clear and no such entry
        // appears.
        if ((m_dwFlags & fRemoveItems) && GetItemCount() >= 2)
            menu.AppendMenu(MF_STRING, ID_REMOVEITEM, CString(kRemoveItemText));
        if (m_dwFlags & fEditItems)
            menu.AppendMenu(MF_STRING, ID_RENAMEITEM, CString(kRenameItemText));
    } else if (m_nLastHitKind == htFolder) {
        menu.AppendMenu(MF_SEPARATOR);
        if ((m_dwFlags & fRemoveGroups) && GetFolderCount() > 1)
            menu.AppendMenu(MF_STRING, ID_REMOVEFOLDER, CString(kRemoveFolderText));
        if (m_dwFlags & fEditGroups)
            menu.AppendMenu(MF_STRING, ID_RENAMEFOLDER, CString(kRenameFolderText));
    }
}

void COutBarCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    // The hit is kept in members because the chosen command arrives separately in
    // OnContextCommand, which needs to know what was clicked.
    m_nLastHitKind = HitTest(point, m_nLastHitIndex);
    CMenu menu;
    BuildContextMenu(menu);
    CPoint screen = point;
    ClientToScreen(&screen);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
    CWnd::OnRButtonDown(flags, point);
}

// Handles the whole range of menu ids. Cases that change something break to the repaint at the
// end; the others return early. The stored hit is checked again, as folders or items may have
// changed since the click.
void COutBarCtrl::OnContextCommand(UINT id)
{
    switch (id) {
    case ID_SMALLICON:
    case ID_LARGEICON:
        // Item heights differ between the views, so the list starts again from the top.
        m_nFirstItem = 0;
        m_dwFlags = id == ID_SMALLICON ? (m_dwFlags | fSmallIcon) : (m_dwFlags & ~static_cast<DWORD>(fSmallIcon));
        break;
    case ID_REMOVEFOLDER: {
        if (m_nLastHitKind != htFolder || m_nLastHitIndex < 0 || m_nLastHitIndex >= GetFolderCount())
            return;
        const int removed = m_nLastHitIndex;
        Folder* folder = m_folders[static_cast<size_t>(removed)].get();
        // Destroys the child's window together with its folder, but does not delete the CWnd
        // object.
        if (folder->child && folder->child->GetSafeHwnd())
            folder->child->DestroyWindow();
        m_folders.erase(m_folders.begin() + removed);
        m_nLastHitKind = htNothing;
        // No folder is left to switch to, so ChangeFolder and its notice are skipped. Index 0
        // makes the next added folder the selected one.
        if (m_folders.empty()) {
            m_nSelFolder = 0;
            break;
        }
        if (m_nSelFolder >= removed)
            m_nSelFolder = removed - 1;
        if (m_nSelFolder < 0 && !m_folders.empty())
            m_nSelFolder = 0;
        const int selected = m_nSelFolder;
        // With -1, ChangeFolder finds no old folder whose child it should hide; the indices have
        // already shifted, so the old value could name the wrong one.
        m_nSelFolder = -1;
        ChangeFolder(selected, FALSE);
        m_nSelFolder = selected;
        break;
    }
    case ID_REMOVEITEM: {
        if (m_nLastHitKind != htItem || m_nLastHitIndex < 0 || m_nLastHitIndex >= GetItemCount())
            return;
        auto& items = SelectedFolder()->items;
        items.erase(items.begin() + m_nLastHitIndex);
        // Keeps the selection on the same item: with item 4 selected, removing item 2 makes it 3,
        // and removing item 4 itself clears it.
        if (m_nSelItem == m_nLastHitIndex)
            m_nSelItem = -1;
        else if (m_nSelItem > m_nLastHitIndex)
            --m_nSelItem;
        m_nLastHitKind = htNothing;
        break;
    }
    default: // the rename commands have no action
        return;
    }
    Invalidate();
}

// The arrows are dropped until the next paint works out again whether they are needed.
void COutBarCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    m_bUpArrow = m_bDownArrow = m_bUpPressed = m_bDownPressed = FALSE;
    CRect inside;
    GetInsideRect(inside);
    // Hidden children are resized too, since all folders share the same item area.
    for (const auto& folder : m_folders)
        if (folder->child && folder->child->GetSafeHwnd())
            folder->child->MoveWindow(&inside);
    Invalidate();
}
