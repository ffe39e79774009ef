// CGLListCtrl: the report list control of the whole system.
//
// A list view in report style with column definitions (m_Columns of the mixin), a painted header
// (CGLHeaderCtrl) with sort arrows and multi-line captions, alternating row colours, bold
// columns, row colours chosen by the parent, check boxes, a frame for paged loading, keyboard
// handling, selection, find, in-place editing, its own tab-separated save, clipboard copy and
// printing. It never carries out a record operation: keys become WM_COMMAND record commands to
// its parent.
//
// Invariants:
//  1. Everything it tells its parent is sent, never posted (messages in ListsIds.h); the parent
//     answers in its message map. A list without a parent sends nothing and gets 0 answers.
//  2. Nothing is done per row that is not on screen: the cell colours are chosen while a cell is
//     painted (custom draw), so a list of a million owner-data rows paints as fast as ten.
//  3. Rows, columns and display positions out of range give -1, FALSE, an empty string or 0 and
//     change nothing.
//  4. The session's main window may be missing (the order client has none): the operations that
//     measure against it fall back to the list's own top-level window.
//  5. A companion link (SetSynchroCtrl) is known at both ends, even when it runs one way only:
//     whichever list is destroyed first unlinks itself, so no list keeps a destroyed companion.
#pragma once

#include "tvframelib/lists/GLHeaderCtrl.h"
#include "tvframelib/lists/InitList.h"
#include "tvframelib/lists/ListsIds.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/Print.h"

#include <QtCore/QObject>
#include <type_traits>
#include <vector>

namespace tv {
class ListView;
}

class COleDataSource;
class QPagedPaintDevice;

class CGLListCtrl : public CListCtrl, public CADOInitList {
    DECLARE_DYNCREATE(CGLListCtrl)

public:
    CGLListCtrl();
    ~CGLListCtrl() override;
    CGLListCtrl& operator=(const CGLListCtrl& other);

    // ---- set-up ---------------------------------------------------------------------------
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PreSubclassWindow() override;
    void OnInit(BOOL singleSel, BOOL checkBoxes, BOOL headerDragDrop);

    // ---- columns ----------------------------------------------------------------------------
    int InsertColumnEx(int column, const CString& caption, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    int InsertColumnEx(int column, const char* caption, int format = LVCFMT_LEFT, int width = -1, int subItem = -1)
    {
        return InsertColumnEx(column, CString(caption), format, width, subItem);
    }
    int InsertColumnEx(int column, const LVCOLUMN* info);
    void SetHeaderLines(int lines);
    int GetHeaderLines() const { return m_nHeaderLines; }
    void SetAtColumnTitle(unsigned column, const CString& title);
    void SetAtColumnAlignStyle(unsigned column, unsigned align);
    template <class... A>
    void SetColumnAlignStyle(unsigned first, A... more)
    {
        const unsigned all[] = {first, static_cast<unsigned>(more)...};
        SetColumnAlignStyleV(std::vector<unsigned>(std::begin(all), std::end(all)));
    }
    void SetColumnAlignStyleV(const std::vector<unsigned>& aligns);
    virtual void DrawCols(BOOL defaultWidths);
    virtual void DefColWidth();
    virtual void FormatListCtrl() { DefColWidth(); }
    void CalcTotalColWidth();
    int GetMaxGridSize() const;
    void Resize(int dx, int dy);
    int GetCount() const { return m_Columns.GetCount(); }
    int GetColumnCount() const { return CListCtrl::GetColumnCount(); }
    int GetColNumber(const CString& field) const;
    int GetOriginColumn(int position) const;
    int GetColumnWidth(int column) const;
    int GetVirtualWidth() const;
    int GetVirtualHeight() const;
    int GetRowHeight(int row) const;
    int GetFixedRowHeight() const { return GetRowHeight(0); }
    int GetItemHeight() const;
    CGLHeaderCtrl* GetGlHeaderCtrl() { return &m_HeaderCtrl; }
    BOOL IsColumnsDrag() const { return m_bColumnsDrag; }
    BOOL SetShowSortArrowAlways(BOOL always) { return m_HeaderCtrl.SetShowSortArrowAlways(always); }
    void SetDontShowSortArrow(int column, BOOL flag) { m_HeaderCtrl.SetDontShowSortArrow(column, flag); }
    int GetDontShowSortArrow(int column) const { return m_HeaderCtrl.GetDontShowSortArrow(column); }
    int SetSortImage(int column, int direction) { return m_HeaderCtrl.SetSortImage(column, direction); }
    int GetOrderColumn() const { return m_HeaderCtrl.GetOrderColumn(); }
    void SetSortOrder(int column, BOOL ascending) { m_HeaderCtrl.SetSortOrder(column, ascending); }
    int GetSortOrder(int column) const { return m_HeaderCtrl.GetSortOrder(column); }

    // ---- rows -----------------------------------------------------------------------------
    // AddRow(first, second, ..., nullptr): a new last row; texts end at a null pointer or at
    // the number of header items. AddRow(image, first, ...): with an image; the limit is the
    // number of column definitions. The new row's index, -1 on failure.
    template <class First, class... Rest>
    int AddRow(const First& first, const Rest&... rest)
    {
        if constexpr (std::is_integral_v<First> && !std::is_same_v<First, char16_t>) {
            return AddRowV(static_cast<int>(first), true, {CellArg(rest)...});
        } else {
            return AddRowV(-1, false, {CellArg(first), CellArg(rest)...});
        }
    }
    BOOL SetImage(int row, int image, int subItem);
    CString GetItemFieldText(int row, const CString& field) const;
    BOOL SetItemFieldText(int row, const CString& field, const CString& text);
    BOOL SetItemFieldNumber(int row, const CString& field, double value, const CString& picture);
    double GetItemFieldNumber(int row, const CString& field, const CString& picture) const;
    int GetItemIndex(int row) const { return m_nPageSize * m_nCurPage + row + 1; }

    // ---- selection, find, editing, delete -------------------------------------------------------
    void SetFocusedItem(int row, BOOL singleSel = TRUE, BOOL focus = TRUE);
    int GetFocusedItem() const;
    void SelectAll();
    virtual void SelectItems(int column, CString values, CString separator);
    virtual void SetCheckItems(int column, CString values, CString separator);
    int GetFirstCheckedItem() const;
    int GetNextCheckedItem(int row) const;
    virtual void GetSelectedRows();
    virtual void GetCheckedRows();
    void CheckAllLines();
    CString GetCurCell(int position) const;
    CString GetCurCell(int column, int) const;
    void GetLineValues(int row);
    void SetLineValues(int row);
    virtual long FindItemExact(CString value, int column);
    virtual long FindItemExact(CString value, int column, int);
    virtual long ItemFind(CString value, int column, BOOL exact);
    virtual CWnd* EditSubLabel(int row, int column, WORD key);
    virtual void ItemEdit();
    virtual void ItemInsert();
    virtual void ItemSave(int row, int column, const CString* text);
    virtual BOOL ItemSaveLast(int row, int column, WORD key);
    BOOL EndLineEdit(int row, int column, WORD key) { return ItemSaveLast(row, column, key); }
    virtual BOOL ItemValidCheck(CString& value, int row, BOOL skip, CString& message, WORD key, CWnd* editor);
    virtual BOOL IfExist(CString value, int, CString& message);
    virtual unsigned GetNextColumnEditable(int column, int direction);
    void SetNextCol2Edit(int column);
    BOOL EnsureSubItemVisible(int column);
    int GetOffsetColumn(int column) const;
    static void GetDayMonthYear(CString text, int* day, int* month, int* year);
    static void GetHoursMins(CString text, int* minutes, int* hours);
    virtual void ItemDelete(BOOL ask);
    virtual void ItemDeleteAll();
    virtual void ShowFldInfo();
    BOOL CheckSynchroCtrl(unsigned key);

    // ---- the rest of the frame that descendants fill --------------------------------------------
    virtual void* GetConnPtr() { return nullptr; }
    virtual void LoadItems() {}
    virtual void Refresh() { LoadItems(); }
    virtual BOOL LoadPage(unsigned long page, int forward, int, int);
    virtual void SelectVirtItem(int, int) {}
    virtual void DoSort() {}
    virtual BOOL LoadFirstLastPage(BOOL first);
    virtual BOOL IsSubclassedControl() { return TRUE; }
    virtual long GetPageSize() { return m_nPageSize; }
    virtual BOOL SetPageSize(int, int) { return TRUE; }

    // ---- sorting, paging, companion ---------------------------------------------------------------
    virtual void SetFocusedColumn(int column, BOOL absolute);
    virtual void SetOrderColumn(int column, BOOL toggle);
    void SetBufferMode(BOOL buffer) { m_bAllRows = !buffer; }
    BOOL GetBufferMode() const { return m_bAllRows; }
    LRESULT GridLoadPage(WPARAM key, LPARAM forward);
    void SetSynchroCtrl(CGLListCtrl* companion);
    void HorzSynchro(int code, int position, CScrollBar* bar);
    void VertSynchro(int code, int position, CScrollBar* bar);
    void RedirectHScroll(unsigned code, unsigned position, CScrollBar* bar);
    void RedirectVScroll(unsigned code, unsigned position, CScrollBar* bar);
    void KeySynchro(unsigned key);
    void RedirectKeyScroll(unsigned key);
    static void ScrollWnd(CWnd* wnd, bool right);
    static void ScrollWnd1Page(CWnd* wnd, bool right);

    // ---- save, copy, print ----------------------------------------------------------------------
    // Writes the tab-separated list file (Windows-1253, captions then rows in shown order, CR LF).
    virtual BOOL Save(const char* path);
    virtual BOOL Save(const CString& path);
    // The clipboard text of the selected rows (shown columns of width above 0, TAB, LF, one
    // NUL); empty when no row is selected.
    QByteArray CopyLinesText() const;
    COleDataSource* CopyLinesFromList();
    void Copy();
    virtual int Print();
    // Prints every page onto a paged device (a printer or a PDF writer); the pages printed.
    int PrintTo(QPagedPaintDevice* device, CPrintInfo* info);
    virtual BOOL DoPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    virtual void PrintColumnHeadings(CDC* dc, CPrintInfo* info);
    virtual void PrintHeader(CDC* dc, CPrintInfo* info);
    virtual void PrintFooter(CDC* dc, CPrintInfo* info);
    void DrawRow(CDC* dc, int row, int position, CRect rect);
    void DrawHeader(CDC* dc, int row, int position, CRect rect);
    int PrintedPages() const { return m_nPrnPages; }

    // ---- fields -------------------------------------------------------------------------------
    CWnd* m_pEditWnd = nullptr;
    int m_bModelessEdit = 0;
    int m_bOwnKeys = 1;
    int m_bColumnsDrag = 0;
    int m_nFocusedCol = 0;
    DWORD m_dwExStyleExtra = LVS_EX_FULLROWSELECT;
    DWORD m_dwStyleExtra = 0;
    CString m_strEditKey;
    CStringList m_lstLineValues;
    int m_bEditorOpen = 0;
    int m_nEditRow = 0;
    int m_nEditCol = 0;
    WORD m_nEditKey = 0;
    int m_nLastFocused = 0;
    int m_bSortEnabled = 1;
    int m_bNoSort = 0;
    CString m_strParamGroup;
    CString m_strAux;
    int m_bEditorInsert = 1;
    int m_nCellCol = 0;
    int m_bOneCellEdit = 0;
    int m_bGreyText = 0;
    int m_bEditing = 0;
    CGLListCtrl* m_pSynchroCtrl = nullptr;
    int m_nHeaderLines = 1;
    int m_nAux2 = 0;
    CString m_strAux2;
    DWORD m_dwCreated = 0;
    int m_nAux3 = 0;
    int m_nPrnCharWidth = 0;
    int m_nPrnCharHeight = 0;
    int m_nPrnBodyHeight = 0;
    int m_nPrnWidth = 0;
    int m_nPrnHeight = 0;
    int m_nPrnHorzRes = 0;
    int m_nPrnVertRes = 0;
    CFont m_PrnFont;
    int m_bNextCol2Edit = 0;
    int m_nNextCol2Edit = 0;
    int m_bAllRows = 1;
    int m_nCurPage = 0;
    int m_nPage = 0;
    int m_nPageCount = -1;
    int m_nPageSize = 1;
    CGLHeaderCtrl m_HeaderCtrl;
    int m_nClientWidth = 0;
    int m_bRowColorOnSelected = 0;
    int m_bUseRowBkColor = 0;
    int m_bUseRowTextColor = 0;
    COLORREF m_clrRowBk = RGB(255, 255, 255);
    COLORREF m_clrRowText = 0;
    int m_bAskRowColor = 0;
    CFont* m_pCellFont = nullptr;

    // The colours a cell is drawn with (what custom drawing chooses); for tests and printing.
    struct CellColours {
        COLORREF back;
        COLORREF text;
        BOOL bold;
        BOOL selectedShown;
    };
    CellColours GetCellColours(int row, int column, BOOL selected) const;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnAttach() override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy);
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    LRESULT OnLoadPage(WPARAM wParam, LPARAM lParam) { return GridLoadPage(wParam, lParam); }
    void OnCustomDraw(NMLVCUSTOMDRAW* draw, LRESULT* result);
    BOOL OnItemChanged(NMLISTVIEW* change, LRESULT* result);
    BOOL OnColumnClick(NMLISTVIEW* click, LRESULT* result);
    void OnKeydown(NMLVKEYDOWN* key, LRESULT* result);
    void OnClick(LRESULT* result);
    void OnDblclk(LRESULT* result);
    void OnEndLabelEdit(NMLVDISPINFO* info, LRESULT* result);
    void SendKeyDone(UINT key, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    struct CellArg {
        CellArg(std::nullptr_t) {}
        CellArg(const char* s) : end(s == nullptr), text(s ? CString(s) : CString()) {}
        CellArg(char* s) : CellArg(static_cast<const char*>(s)) {}
        CellArg(const char16_t* s) : end(s == nullptr), text(s ? CString(s) : CString()) {}
        CellArg(const CString& s) : end(false), text(s) {}
        bool end = true;
        CString text;
    };
    int AddRowV(int image, bool withImage, std::initializer_list<CellArg> cells);
    tv::ListView* View() const;
    void AttachHeader();
    void ApplyStyles();
    void SortLocally(int column, BOOL ascending);
    void FollowScroll(bool vertical, int value);
    int Paginate(int fromRow, int* pages) const;

    void ConnectScrolls();

    int m_nPrnPages = 0;
    bool m_bFollowing = false;
    QMetaObject::Connection m_scrolls[2];
    std::vector<CGLListCtrl*> m_synchroFollowers;   // the lists whose companion this one is
};
