// COutBarCtrl: the shortcut bar of the main frame, a navigation pane of folder buttons stacked
// at the top and bottom with the selected folder's items (shortcuts) between them.
//
// Invariants:
//  1. Folder i <= m_nSelFolder is a button at the top, folder i > m_nSelFolder one at the
//     bottom; the item area lies between (GetInsideRect). Every button is m_nFolderHeight high.
//  2. Indices of items are indices in the selected folder; -1 is none. Out-of-range indices give
//     an empty label, an empty rectangle and a hit test of -1.
//  3. The bar owns its folders and their items; a folder's child window and image lists are
//     the caller's, the bar only shows, hides and moves the child.
//  4. Notices go to m_hNotifyWnd as message 0x0401 (wParam the code); without a receiver they
//     go nowhere and a drag is never accepted.
//
// Mouse interaction is a small state machine: Idle -> (left button on a folder) PressFolder,
// (on an arrow) PressArrow, (on an item) PressItem -> (leaving it with dragging allowed)
// DragItem; OnLButtonUp performs the transition back to Idle and its action.
#pragma once

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"

#include <memory>
#include <vector>

class CMenu;

class COutBarCtrl : public CWnd {
    DECLARE_DYNAMIC(COutBarCtrl)

public:
    // Option bits of m_dwFlags.
    enum : DWORD {
        fSmallIcon = 0x001,
        fEditGroups = 0x004,
        fEditItems = 0x008,
        fRemoveGroups = 0x010,
        fRemoveItems = 0x020,
        fAddGroups = 0x040,
        fDragItems = 0x080,
        fAnimation = 0x100,
        fSelHighlight = 0x200,
    };
    static constexpr DWORD kDefaultFlags = 1020;
    // The flags with which the main frame creates its bar.
    static constexpr DWORD kMainFrameFlags = 960;
    static constexpr UINT WM_OUTBAR_NOTIFY = 0x0401;
    // Notice codes (wParam of WM_OUTBAR_NOTIFY).
    enum : int { NM_OB_ITEMCLICK = 1, NM_OB_ONLABELENDEDIT = 2, NM_OB_ONGROUPENDEDIT = 3, NM_OB_DRAGITEM = 4, NM_FOLDERCHANGE = 5 };
    // Results of HitTest.
    enum : int { htNothing = -1, htFolder = 0, htItem = 1, htUpScroll = 2, htDownScroll = 3 };
    // Context-menu commands, routed to the bar itself.
    enum : UINT { ID_SMALLICON = 50000, ID_LARGEICON = 50001, ID_RENAMEFOLDER = 50002, ID_REMOVEFOLDER = 50003,
                  ID_RENAMEITEM = 50004, ID_REMOVEITEM = 50005 };
    // The record whose address notice 4 carries.
    struct DragRecord {
        int reserved = 0;
        CString text;
        int folder = 0;
        int item = 0;
    };

    COutBarCtrl();
    ~COutBarCtrl() override;

    // Creates the window of class "OutBarCtrl" with `style` | WS_CHILD | WS_GROUP and the flags.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, DWORD flags);
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr) override;

    // ---- filling the bar ----
    // The index of the new folder.
    int AddFolder(const CString& name);
    // Inserts an item into `folder` before `index` (at the end when out of range); its index,
    // -1 for a folder that does not exist. `image` < 0: no icon.
    int InsertItem(int folder, int index, const CString& text, int image);
    // The bar's lists (folder -1) or a folder's own; null falls back to the bar's.
    void SetImageList(CImageList* list, BOOL smallIcons, int folder = -1);
    // A window shown in the item area instead of the folder's items.
    void SetFolderChild(int folder, CWnd* child);
    void SetSelFolder(int folder);

    // ---- state ----
    int GetFolderCount() const { return static_cast<int>(m_folders.size()); }
    int GetItemCount() const;
    int GetSelFolder() const { return m_nSelFolder; }
    int GetSelItem() const { return m_nSelItem; }
    int GetFirstItem() const { return m_nFirstItem; }
    DWORD GetFlags() const { return m_dwFlags; }
    BOOL IsSmallIconView() const { return (m_dwFlags & fSmallIcon) != 0; }
    CString GetFolderText(int folder) const;
    // The label of item `index` of the selected folder; empty when out of range.
    CString GetItemText(int index) const;
    // Scrolls so that `index` is the first item shown (clamped to the items).
    void SetFirstItem(int index);

    // ---- geometry (client coordinates) ----
    void GetFolderRect(int folder, CRect& rect) const;
    void GetInsideRect(CRect& rect) const;
    // The whole item, its icon and its label; FALSE (empty rectangle) when out of range.
    BOOL GetItemRect(int index, CRect& rect);
    BOOL GetIconRect(int index, CRect& rect);
    BOOL GetLabelRect(int index, CRect& rect);
    // The kind hit (ht*) and in `index` the folder or item; htNothing with -1 elsewhere.
    int HitTest(CPoint point, int& index);
    // The scroll arrows' rectangles and whether each is shown (as the last paint left them).
    BOOL IsUpArrowShown() const { return m_bUpArrow; }
    BOOL IsDownArrowShown() const { return m_bDownArrow; }
    // The item before which a drop at `point` would land (count for "after the last"), -1 for
    // no drop place.
    int DropTarget(CPoint point);
    // Fills `menu` with the context menu for the last right-click hit.
    void BuildContextMenu(CMenu& menu);

    HWND m_hNotifyWnd = nullptr;
    CWnd* m_pNotifyOwner = nullptr;
    int m_nFolderHeight = 22;
    int m_nAnimationDelay = 10;
    DWORD m_dwFlags = kDefaultFlags;
    int m_nSelFolder = 0;
    int m_nFirstItem = 0;

protected:
    DECLARE_MESSAGE_MAP()

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnSize(UINT type, int cx, int cy);
    void OnContextCommand(UINT id);

private:
    struct Item {
        virtual ~Item() = default;
        CString text;
        int image = -1;
    };
    struct Folder {
        virtual ~Folder() = default;
        CString name;
        std::vector<std::unique_ptr<Item>> items;
        CImageList* largeList = nullptr;
        CImageList* smallList = nullptr;
        CWnd* child = nullptr;
    };
    enum class Mouse { Idle, PressFolder, PressArrow, PressItem, DragItem };

    Folder* SelectedFolder() const;
    CImageList* ImageList(BOOL smallIcons) const;
    CSize IconSize() const;
    CSize ItemSize(int index);
    void PaintFolder(CDC& dc, int folder, BOOL pressed);
    void PaintItems(CDC& dc, const CRect& inside);
    void PaintArrow(CDC& dc, const CRect& rect, BOOL pushed);
    void PaintDropMark(CDC& dc);
    CRect UpArrowRect() const;
    CRect DownArrowRect() const;
    // Whether the item after the last one shown still ends below the item area.
    BOOL MoreItemsBelow();
    void ChangeFolder(int folder, BOOL animate);
    void Notify(int code, LPARAM value) const;
    void EndMouse();

    std::vector<std::unique_ptr<Folder>> m_folders;
    CImageList* m_largeList = nullptr;
    CImageList* m_smallList = nullptr;
    COLORREF m_crBackGroundColor;
    COLORREF m_crBackGroundColor1;
    COLORREF m_crTextColor;
    COLORREF m_cr3dFace, m_crLightBorder, m_crHilightBorder, m_crShadowBorder, m_crDkShadowBorder;
    int m_nSmallIconLabelOffset = 4;
    int m_nLargeIconLabelOffset = 3;
    int m_nSmallIconSpacing = 10;
    int m_nLargeIconSpacing = 8;
    int m_nLeftMargin = 5;
    int m_nTopMargin = 5;
    int m_nSelItem = -1;
    int m_nHoverItem = -1;
    int m_nHoverFolder = -1;
    int m_nDropMark = -1;
    BOOL m_bUpArrow = FALSE, m_bDownArrow = FALSE, m_bUpPressed = FALSE, m_bDownPressed = FALSE;
    int m_nLastHitKind = htNothing;
    int m_nLastHitIndex = -1;
    Mouse m_mouse = Mouse::Idle;
    int m_nPressed = -1;
    BOOL m_bPressedInside = FALSE;
    // While a folder change slides, the folder whose layout is painted.
    int m_nPaintFolder = -1;
};
