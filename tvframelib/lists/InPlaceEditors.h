// The in-place cell editors of the report list: CInPlaceEdit (text), CInPlaceComboBox (choice),
// CInPlaceDateTimeCtrl (date or time) and CInPlaceGetPrmCtrl (code with a browse action).
//
// Lifecycle (one editor per edited cell, control id 3000, child of the list):
//  1. The list creates the editor with new over the cell; the editor takes the focus.
//  2. Tab, Enter and the arrows validate through the list (ItemValidCheck) and move to the next
//     or previous editable cell of the row; the new editor takes the focus, which ends this one.
//  3. Ending (losing the focus) sends the list the end-of-label-edit notice synchronously
//     (LVN_ENDLABELEDIT with the text, or a null text after Esc), closes the window and deletes
//     the object. Whatever runs after a step that moves the focus uses values taken before it.
//  4. Start keys: "$" an existing row, "-" a new row (Esc removes it), any other a single cell.
//  5. The text and lookup editors are masked edits (CXEdit: the column's mask types as in any
//     field), the choice editor a CXComboBox, the date editor a CXDateTimeCtrl; their own leave
//     handling is the editor's end.
//  6. Enter, Esc, Delete and (except in the text editor) keys with Ctrl reach the editor before
//     the dialog that holds the list can use them for its navigation (PreTranslateMessage).
#pragma once

#include "tvframelib/controls/XComboBox.h"
#include "tvframelib/controls/XDateTimeCtrl.h"
#include "tvframelib/controls/XEdit.h"

#include "platform/mfc/Controls.h"

class CGLListCtrl;

// The editor of a cell by its column's type (0 text, 1 choice, 2 date, 3 time, 4 code lookup);
// null for another type or when the window cannot be made. `rect` is the cell's rectangle as the
// list computed it; `format` the list column's alignment.
CWnd* CreateInPlaceEditor(CGLListCtrl* list, int row, int column, WORD key, CRect rect, int format);

// What every editor holds and does beside its control.
class CInPlaceState {
public:
    CInPlaceState(CGLListCtrl* list, int row, int column, WORD key, UINT messageId);
    virtual ~CInPlaceState() = default;

    CGLListCtrl* m_pList;
    int m_nRow;
    int m_nColumn;
    WORD m_nKey;
    UINT m_nMessageId;
    LONG_PTR m_nSavedMessageId = 0;
    BOOL m_bValidating = FALSE;
    BOOL m_bCancelled = FALSE;
    int m_nNextColumn = -1;
    BOOL m_bInsertAllowed = TRUE;
    BOOL m_bDragSwitchedOff = FALSE;
    BOOL m_bEnded = FALSE;          // the end notice went out; later keys do nothing

protected:
    // The editor's window.
    virtual CWnd* Window() = 0;
    // Validates the text through the list; the list may rewrite it.
    BOOL Validate(CString& text, BOOL passEditor);
    // The next editable column going forward (stored as the next column).
    int ForwardColumn(BOOL oneCell);
    BOOL RowEnded(int next) const;
    void OpenCell(int column);
    void FocusList(BOOL editingOff);
    void Cancel();
    void StartShared();
    void FocusIn();
    // The end of the editor: the notice, the row's end and the close (steps of the kill focus).
    void Finish(const CString& text, UINT mask, LPARAM itemData, BOOL sendToList, BOOL resortAlways);
};

class CInPlaceEdit : public CXEdit, public CInPlaceState {
public:
    CInPlaceEdit(CGLListCtrl* list, int row, int column, CString initial, WORD key, UINT messageId, CString mask);
    using CXEdit::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL IfItemValid(int row, int column);
    void EndEdit();
    BOOL PreTranslateMessage(MSG* msg) override;

    CString m_strInitial;
    CString m_strMask;
    BOOL m_bLookupEditor = FALSE;

protected:
    CWnd* Window() override { return this; }
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    UINT OnGetDlgCode();
    bool IsLookup() const { return m_bLookupEditor != FALSE; }
    // The masked edit's own leave check does not run: the list validates the cell.
    void OnReflectKillFocusInPlace() {}
    void PostNcDestroy() override;
    void Forward(UINT vk, BOOL fromChar);
    void GrowToFit();
    DECLARE_MESSAGE_MAP()
};

class CInPlaceComboBox : public CXComboBox, public CInPlaceState {
public:
    CInPlaceComboBox(CGLListCtrl* list, int row, int column, WORD key, UINT messageId);
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL IfItemValid(int row, int column);
    BOOL PreTranslateMessage(MSG* msg) override;

    CString m_strLastKeyText;
    BOOL m_bReadAtKey = FALSE;

protected:
    CWnd* Window() override { return this; }
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    UINT OnGetDlgCode();
    void PostNcDestroy() override;
    void Step(int delta, BOOL wrap);
    void Forward(BOOL validateFirst);
    DECLARE_MESSAGE_MAP()
};

class CInPlaceDateTimeCtrl : public CXDateTimeCtrl, public CInPlaceState {
public:
    CInPlaceDateTimeCtrl(CGLListCtrl* list, int row, int column, CString initial, WORD key, UINT messageId);
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL IfItemValid(int row, int column);
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL m_bTime = FALSE;

protected:
    CWnd* Window() override { return this; }
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    UINT OnGetDlgCode();
    void PostNcDestroy() override;
    CString Text() const;
    // TRUE while the drop-down calendar is open: Tab and Enter are then the calendar's.
    BOOL CalendarOpen() const;
    DECLARE_MESSAGE_MAP()
};

// The browse button of the lookup editor: a strip at the right of the editor, 8/10 of its height
// wide, drawn with three dots (pressed, normal or disabled). The geometry is plain so that the
// drawing can be checked without a window.
struct CInPlaceBrowseButton {
    enum State { Normal = 0, Pressed = 1, Disabled = 2 };
    CRect m_rect;               // in window coordinates; empty until the first layout
    int m_nState = Normal;      // the state last drawn

    // Takes the strip from the right of `client` (the editor's client rectangle).
    void Layout(const CRect& client);
    // The dots' rectangles for a state (pressed and disabled shift by one pixel); a diameter
    // under 2 gives single pixels.
    static void Dots(const CRect& button, int shift, CRect dots[3]);
    BOOL HitTest(CPoint point) const { return m_rect.PtInRect(point); }
    void Draw(CDC* dc, int state);
};

class CInPlaceGetPrmCtrl : public CInPlaceEdit {
public:
    CInPlaceGetPrmCtrl(CGLListCtrl* list, int row, int column, CString initial, WORD key, UINT messageId);
    // Runs the lookup routine of the list's column definitions; TRUE when it chose a value.
    BOOL Browse();
    BOOL m_bLookupGate = TRUE;
    const CInPlaceBrowseButton& Button() const { return m_button; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    void OnEnable(BOOL enable);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void LayoutButton();
    void Redraw(int state);
    DECLARE_MESSAGE_MAP()

    CInPlaceBrowseButton m_button;
    BOOL m_bCaptured = FALSE;
};
