// The standard controls: CEdit, CButton, CStatic, CComboBox, CListBox, CScrollBar, and the
// common controls CListCtrl, CTabCtrl, CProgressCtrl, CDateTimeCtrl.
//
//  1. Each control class is a CWnd whose widget is made for its window class name ("Edit" a
//     QLineEdit or, with ES_MULTILINE, a QPlainTextEdit; "Button" a push button, check box,
//     radio button or group box by its BS_ type; "Static" a QLabel; "ComboBox" a QComboBox;
//     "ListBox" a QListWidget; "SysListView32" a tree view used as a report list;
//     "SysTabControl32" a QTabBar; "msctls_progress32" a QProgressBar; "SysDateTimePick32"
//     a QDateTimeEdit).
//  2. Controls notify their parent as Windows controls do: WM_COMMAND with BN_CLICKED,
//     EN_CHANGE, EN_SETFOCUS/EN_KILLFOCUS, CBN_SELCHANGE (user changes only), CBN_EDITUPDATE then
//     CBN_EDITCHANGE (typed changes),
//     LBN_SELCHANGE/LBN_DBLCLK (with LBS_NOTIFY); WM_NOTIFY with LVN_ITEMCHANGED, NM_CLICK,
//     NM_DBLCLK, TCN_SELCHANGE, DTN_DATETIMECHANGE. Changes made by the program through the
//     class's functions (SetCurSel, SetCheck) do not notify, as on Windows; SetWindowText of
//     an edit sends EN_CHANGE, as on Windows.
//  3. Indexes are 0-based; a bad index gives CB_ERR/LB_ERR (-1) or FALSE, never a crash.
#pragma once

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"

#include <QtCore/QDateTime>
#include <vector>

class CImageList;

constexpr int CB_ERR = -1;
constexpr int LB_ERR = -1;
constexpr int CB_ERRSPACE = -2;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
// A list box's horizontal scroll width in pixels: with WS_HSCROLL the list scrolls sideways
// only once its extent is wider than the list.
constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETREADONLY = 0x00CF;

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)

public:
    using CWnd::Create;
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP bitmap);
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)

public:
    using CWnd::Create;
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    HICON SetIcon(HICON icon);
    UINT GetState() const;
    void SetState(BOOL highlight);
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)

public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void SetSel(DWORD selection, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    DWORD GetSel() const;
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    void SetLimitText(UINT max);
    void LimitText(int max = 0) { SetLimitText(static_cast<UINT>(max)); }
    UINT GetLimitText() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
    int GetLineCount() const;
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    BOOL Undo();
    void SetPasswordChar(TCHAR ch);
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)

public:
    using CWnd::Create;
    // The rectangle's height is that of the dropped list, as on Windows; the box is made as
    // high as its edit field.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The new item's index; CB_ERR on failure.
    int AddString(LPCTSTR text);
    int AddString(const CString& text) { return AddString(text.GetString()); }
    int InsertString(int index, LPCTSTR text);
    int InsertString(int index, const CString& text) { return InsertString(index, text.GetString()); }
    // The number of items left; CB_ERR for a bad index.
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    // The selected index, CB_ERR when `index` is -1 or out of range (the selection is cleared).
    int SetCurSel(int index);
    int GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    int FindString(int startAfter, LPCTSTR text) const;
    int FindStringExact(int startAfter, LPCTSTR text) const;
    int SelectString(int startAfter, LPCTSTR text);
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    BOOL LimitText(int max);
    DWORD GetEditSel() const;
    BOOL SetEditSel(int start, int end);
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)

public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCTSTR text);
    int AddString(const CString& text) { return AddString(text.GetString()); }
    int InsertString(int index, LPCTSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    int GetSel(int index) const;
    int SetSel(int index, BOOL select = TRUE);
    int GetSelCount() const;
    int GetSelItems(int maxItems, LPINT items) const;
    int FindString(int startAfter, LPCTSTR text) const;
    int FindStringExact(int startAfter, LPCTSTR text) const;
    int SelectString(int startAfter, LPCTSTR text);
    int GetTopIndex() const;
    int SetTopIndex(int index);
};

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)

public:
    int GetScrollPos() const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    void GetScrollRange(LPINT minPos, LPINT maxPos) const;
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)

public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    // The previous position; past the upper end the position wraps to the lower end.
    int StepIt();

private:
    int m_step = 10;
};

constexpr DWORD GDT_ERROR = 0xFFFFFFFF;
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;

class CDateTimeCtrl : public CWnd {
    DECLARE_DYNAMIC(CDateTimeCtrl)

public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // GDT_VALID with the time, GDT_NONE when the control shows no date (DTS_SHOWNONE with its
    // check box cleared).
    DWORD GetTime(SYSTEMTIME* time) const;
    // A null time clears the check box of a DTS_SHOWNONE control (FALSE without one); a time
    // sets it.
    BOOL SetTime(const SYSTEMTIME* time);
    QDateTime GetDateTime() const;
    BOOL SetDateTime(const QDateTime& value);
    BOOL SetFormat(LPCTSTR format);
    BOOL SetRange(const SYSTEMTIME* minTime, const SYSTEMTIME* maxTime);
};

// ---- tab control --------------------------------------------------------------------------------
constexpr UINT TCIF_TEXT = 0x1;
constexpr UINT TCIF_IMAGE = 0x2;
constexpr UINT TCIF_PARAM = 0x8;

struct TCITEM {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPTSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)

public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The new item's index, -1 on failure.
    LONG InsertItem(int index, LPCTSTR text);
    LONG InsertItem(int index, const CString& text) { return InsertItem(index, text.GetString()); }
    LONG InsertItem(int index, const TCITEM* item);
    LONG InsertItem(int index, LPCTSTR text, int image);
    BOOL GetItem(int index, TCITEM* item) const;
    BOOL SetItem(int index, TCITEM* item);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;
    // The previous selection; -1 for a bad index (nothing changes).
    int SetCurSel(int index);
    int GetCurFocus() const { return GetCurSel(); }
    void SetCurFocus(int index) { SetCurSel(index); }
    BOOL GetItemRect(int index, LPRECT rect) const;
    // The display area for `rect` (larger == FALSE: the page area inside the control's rect).
    void AdjustRect(BOOL larger, LPRECT rect) const;
    CImageList* SetImageList(CImageList* list);
    CImageList* GetImageList() const { return m_images; }

private:
    CImageList* m_images = nullptr;
};

// ---- list view ------------------------------------------------------------------------------------
constexpr UINT LVCF_FMT = 0x1;
constexpr UINT LVCF_WIDTH = 0x2;
constexpr UINT LVCF_TEXT = 0x4;
constexpr UINT LVCF_SUBITEM = 0x8;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_IMAGE = 0x2;
constexpr UINT LVIF_PARAM = 0x4;
constexpr UINT LVIF_STATE = 0x8;
constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr UINT LVNI_ALL = 0x0;
constexpr UINT LVNI_FOCUSED = 0x1;
constexpr UINT LVNI_SELECTED = 0x2;
constexpr DWORD LVS_EX_GRIDLINES = 0x1;
constexpr DWORD LVS_EX_CHECKBOXES = 0x4;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr DWORD LVS_EDITLABELS = 0x200;
constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x10;
constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x40;
constexpr DWORD LVS_EX_INFOTIP = 0x400;
constexpr DWORD LVS_EX_UNDERLINEHOT = 0x800;
constexpr UINT LVIS_DROPHILITED = 0x8;
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }
constexpr UINT LVN_ENDLABELEDIT = LVN_FIRST - 6;

// Custom draw (NM_CUSTOMDRAW): drawing stages, answers and item states.
constexpr DWORD CDDS_PREPAINT = 0x1;
constexpr DWORD CDDS_POSTPAINT = 0x2;
constexpr DWORD CDDS_ITEM = 0x10000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
constexpr DWORD CDDS_SUBITEM = 0x20000;
constexpr LRESULT CDRF_DODEFAULT = 0x0;
constexpr LRESULT CDRF_NEWFONT = 0x2;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x4;
constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x20;
constexpr UINT CDIS_SELECTED = 0x1;
constexpr UINT CDIS_FOCUS = 0x10;

// Scroll codes of WM_HSCROLL and WM_VSCROLL.
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_LEFT = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

struct LVCOLUMN {
    UINT mask;
    int fmt;
    int cx;
    LPTSTR pszText;
    int cchTextMax;
    int iSubItem;
};

struct LVITEM {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPTSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;

struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
};

struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
};
using LPNMLVCUSTOMDRAW = NMLVCUSTOMDRAW*;

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};
using LPNMLVKEYDOWN = NMLVKEYDOWN*;

struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;
    SYSTEMTIME st;
};

// ---- header ----------------------------------------------------------------------------------------
// The column header of a report list view is a child window of the list ("SysHeader32", control
// id 0, see CHeaderCtrl); LVM_GETHEADER gives its handle.
constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;
constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
constexpr UINT HDM_LAYOUT = HDM_FIRST + 5;
constexpr UINT HDM_HITTEST = HDM_FIRST + 6;
constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;
constexpr UINT HDM_GETITEM = HDM_FIRST + 11;   // the wide-character forms: TCHAR is UTF-16
constexpr UINT HDM_SETITEM = HDM_FIRST + 12;
constexpr DWORD HDS_HORZ = 0x0;
constexpr DWORD HDS_BUTTONS = 0x2;
constexpr DWORD HDS_HIDDEN = 0x8;
constexpr UINT HDI_WIDTH = 0x1;
constexpr UINT HDI_HEIGHT = HDI_WIDTH;
constexpr UINT HDI_TEXT = 0x2;
constexpr UINT HDI_FORMAT = 0x4;
constexpr UINT HDI_LPARAM = 0x8;
constexpr UINT HDI_ORDER = 0x80;
constexpr int HDF_LEFT = 0x0;
constexpr int HDF_RIGHT = 0x1;
constexpr int HDF_CENTER = 0x2;
constexpr int HDF_JUSTIFYMASK = 0x3;
constexpr int HDF_STRING = 0x4000;
constexpr UINT HHT_NOWHERE = 0x1;
constexpr UINT HHT_ONHEADER = 0x2;
constexpr UINT HHT_ONDIVIDER = 0x4;
constexpr UINT HHT_ONDIVOPEN = 0x8;
constexpr UINT HHT_ABOVE = 0x100;
constexpr UINT HHT_BELOW = 0x200;
constexpr UINT HHT_TORIGHT = 0x400;
constexpr UINT HHT_TOLEFT = 0x800;

struct HDITEM {
    UINT mask;
    int cxy;
    LPTSTR pszText;
    void* hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
};
using LPHDITEM = HDITEM*;

// HDM_LAYOUT: in, prc is the rectangle the header is placed in; out, pwpos holds the header's
// place and size and prc the rest of the rectangle below it.
struct HDLAYOUT {
    RECT* prc;
    WINDOWPOS* pwpos;
};
using LPHDLAYOUT = HDLAYOUT*;

struct HDHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
};
using LPHDHITTESTINFO = HDHITTESTINFO*;

struct NMHEADER {
    NMHDR hdr;
    int iItem;
    int iButton;
    HDITEM* pitem;
};
using LPNMHEADER = NMHEADER*;

// The header window. Every function sends the header message it stands for, so a class that
// subclasses the header with its own message map (HDM_LAYOUT, WM_PAINT) is asked by the list
// view and by callers alike.
//  1. Items are the list's columns, by index (not display order); rectangles are in the header's
//     client coordinates and follow the columns' display order and horizontal scrolling.
//  2. HDM_LAYOUT's default places the header at the top of the rectangle with the height of
//     one caption line (0 with HDS_HIDDEN, or while the list shows no header); the list view
//     asks for it each time it lays its rows out, so an answer that makes the header taller
//     moves the rows down.
//  3. HDM_HITTEST reports a point within the divider margin of an item's right edge as on the
//     divider of that item (HHT_ONDIVOPEN when the item has no width), a point on an item as on
//     the header, a point beyond the last item as nowhere, and a point outside the window by
//     its sides (iItem -1 for all but the first two).
class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)

public:
    int GetItemCount() const;
    // FALSE for an index out of range.
    BOOL GetItem(int index, HDITEM* item) const;
    BOOL SetItem(int index, HDITEM* item);
    BOOL GetItemRect(int index, LPRECT rect) const;
    // The index of the item at the point, -1 when none (the flags say where the point lies).
    int HitTest(LPHDHITTESTINFO info);
    BOOL Layout(HDLAYOUT* layout);

protected:
    // The mouse state the header keeps for painting: whether the left button went down on the
    // header and is still held, and the item under the mouse (-1: none).
    BOOL IsMousePressed() const;
    int GetHighlightedItem() const;
};

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)

public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The new column's index, -1 on failure.
    int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    int InsertColumn(int column, const CString& heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1)
    {
        return InsertColumn(column, heading.GetString(), format, width, subItem);
    }
    int InsertColumn(int column, const LVCOLUMN* info);
    BOOL DeleteColumn(int column);
    int GetColumnCount() const;
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);
    // The new item's index, -1 on failure.
    int InsertItem(int index, LPCTSTR text);
    int InsertItem(int index, const CString& text) { return InsertItem(index, text.GetString()); }
    int InsertItem(int index, LPCTSTR text, int image);
    int InsertItem(const LVITEM* item);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // With LVS_OWNERDATA: the number of rows the parent serves (LVN_GETDISPINFO is not used;
    // the layer asks for texts through GetItemText overrides of derived classes).
    void SetItemCount(int count);
    BOOL SetItemText(int index, int subItem, LPCTSTR text);
    BOOL SetItemText(int index, int subItem, const CString& text) { return SetItemText(index, subItem, text.GetString()); }
    BOOL SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    BOOL SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask) const;
    BOOL GetItem(LVITEM* item) const;
    BOOL SetItem(const LVITEM* item);
    // The next item after `start` (-1: from the first) with the flags; -1 when none.
    int GetNextItem(int start, int flags) const;
    int GetSelectedCount() const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    BOOL EnsureVisible(int index, BOOL partialOk);
    DWORD GetExtendedStyle() const { return m_exStyle; }
    DWORD SetExtendedStyle(DWORD style);
    CImageList* SetImageList(CImageList* list, int which);
    CImageList* GetImageList(int which) const;
    BOOL SetBkColor(COLORREF color);
    BOOL SetTextColor(COLORREF color);
    BOOL SetTextBkColor(COLORREF color);
    BOOL SetIconSpacing(int cx, int cy);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL GetItemRect(int index, LPRECT rect, UINT code) const;
    BOOL GetCheck(int index) const;
    BOOL SetCheck(int index, BOOL check = TRUE);
    // The rectangle of a cell (client coordinates); FALSE for a bad row or column.
    BOOL GetSubItemRect(int index, int subItem, int code, LPRECT rect) const;
    // Scrolls by `size` pixels (vertically rounded to whole rows, as a list view does).
    BOOL Scroll(CSize size);
    // The horizontal and vertical scroll positions (pixels and rows).
    int GetScrollPos(int bar) const;
    // Sorts stored rows by `compare` of their item data; states move with the rows.
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);
    // Puts the stored rows in `order` (order[i]: the row that becomes row i), as one change the
    // view learns of once; states move with the rows. FALSE, nothing moved, for owner data or
    // when `order` is not every row once. The layer's own, for sorts that order rows by keys.
    BOOL ArrangeItems(const std::vector<int>& order);
    // The columns' display order: order[i] is the column shown at position i.
    BOOL GetColumnOrderArray(LPINT order, int count = -1) const;
    BOOL SetColumnOrderArray(int count, LPINT order);
    BOOL GetColumn(int column, LVCOLUMN* info) const;
    BOOL SetColumn(int column, const LVCOLUMN* info);
    COLORREF GetBkColor() const;
    int GetSelectionMark() const { return m_selectionMark; }
    int SetSelectionMark(int index);
    // The list's header window (LVM_GETHEADER): the object attached to it, the plain header or
    // the one that subclassed it; null for a list without a window.
    CHeaderCtrl* GetHeaderCtrl() const;
    // A cell's text; with LVS_OWNERDATA a derived class serves the texts by overriding this
    // (the view asks only for the cells it paints).
    virtual CString GetItemText(int index, int subItem) const;

private:
    int m_selectionMark = -1;
    DWORD m_exStyle = 0;
    CImageList* m_images[3] = {nullptr, nullptr, nullptr};
};
