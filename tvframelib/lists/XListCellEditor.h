// CXListCellEditor: what the editable list (CXListCtrl) needs of a grid cell editor.
//
// The list creates one editor per edited cell through its factory (CXListCtrl::CreateCellEditor)
// and talks to it only through this class: the grid editors, modal dialogs and modeless MDI
// children alike, take it as a base and answer what they hold.
//
// The exchange, in order:
//  1. Before the editor runs or is shown the list writes m_nMode, m_rcCell (screen coordinates
//     for a dialog editor, the list's client coordinates for an MDI editor), m_dwStyle (the
//     column's alignment, MDI text editor), m_bNumber and m_bDate, and hands in the start value
//     with SetCtrlData.
//  2. Once its window is up the editor sends WM_APP+0x12 (wParam: its window) to the list; the
//     list fills the controls it answers (GetEditCtrl, GetComboCtrl, GetCodeCtrl, GetDescCtrl),
//     m_pOwnerWnd and m_strField.
//  3. A dialog editor returns from DoModal (IDOK or not) with m_bForward set; an MDI editor
//     sets m_nMove, m_bAccepted and m_bEnded and sends WM_USER+0xCB then WM_USER+0xCA to the
//     list, which reads the results, then destroys the editor (DestroyEditor) and goes on.
//  4. GetCtrlData is valid at any time: the control's text while its window exists, else the
//     value handed in or taken back.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/Wnd.h"

class CXEdit;
class CXComboBox;
class CADOGetPrmEditCtrl;
class CXListCtrl;

// The MDI editors' end: the results are ready (read them), then the editor may be destroyed.
constexpr UINT WM_XLIST_MDISETVALUES = WM_USER + 0xCB;
constexpr UINT WM_XLIST_MDICLOSE = WM_USER + 0xCA;

// The editor types of a list column (CColumn::SetColType): the editor a cell of it gets.
constexpr int XLIST_EDIT_TEXT = 0;
constexpr int XLIST_EDIT_CHOICE = 1;
constexpr int XLIST_EDIT_LOOKUP = 4;
constexpr int XLIST_EDIT_USERLOOKUP = 5;

// How an MDI editor was left (m_nMove).
constexpr int XLIST_MOVE_NEXT = 0;
constexpr int XLIST_MOVE_PREV = 1;
constexpr int XLIST_MOVE_UP = 2;
constexpr int XLIST_MOVE_DOWN = 3;

class CXListCellEditor {
public:
    virtual ~CXListCellEditor() = default;

    // ---- written by the list ------------------------------------------------------------------
    CRect m_rcCell;
    int m_nMode = 0;
    DWORD m_dwStyle = 0;
    BOOL m_bNumber = FALSE;
    BOOL m_bDate = FALSE;
    CWnd* m_pOwnerWnd = nullptr;
    CString m_strField;

    // ---- results ------------------------------------------------------------------------------
    BOOL m_bForward = FALSE;     // dialog editors: the direction of the last leave request
    int m_nMove = XLIST_MOVE_NEXT;
    BOOL m_bAccepted = FALSE;
    BOOL m_bEnded = FALSE;

    // The editor's window; null before it exists and after it is gone.
    virtual CWnd* GetEditorWnd() = 0;
    virtual void SetCtrlData(const CString& text) = 0;
    virtual CString GetCtrlData() = 0;
    // TRUE while the editor is being cancelled (the list then lets its control go at once).
    virtual BOOL IsCancelling() const { return FALSE; }

    // The controls the list fills on WM_APP+0x12; null for those the editor does not have.
    virtual CXEdit* GetEditCtrl() { return nullptr; }
    virtual CXComboBox* GetComboCtrl() { return nullptr; }
    virtual CADOGetPrmEditCtrl* GetCodeCtrl() { return nullptr; }
    virtual CADOGetPrmEditCtrl* GetDescCtrl() { return nullptr; }
    // The user lookup takes the list's connection as a whole.
    virtual void SetConnectionPtr(_ConnectionPtr connection) { (void)connection; }

    // Dialog editors: `message` from the editor's controls goes on to `target`.
    virtual void AddMsgRedirect(UINT message, HWND target) { (void)message, (void)target; }
    // Dialog editors: runs over the cell until the user leaves it; IDOK when the value stands.
    virtual INT_PTR DoModal() { return IDCANCEL; }

    // MDI editors: creates the window as a child of `list` over m_rcCell (then WM_APP+0x12).
    virtual void ShowCtrl(CWnd* list) { (void)list; }
    // MDI editors: the window that takes the focus when the editor is shown.
    virtual CWnd* GetFocusWnd() { return GetEditorWnd(); }
    // MDI editors: asked to end the row's edit from outside (a click elsewhere); FALSE when the
    // value cannot be left, and then nothing is sent.
    virtual BOOL EndEdit() { return TRUE; }
    // Destroys the editor's window, when it has one.
    virtual void DestroyEditor()
    {
        if (CWnd* wnd = GetEditorWnd(); wnd && wnd->GetSafeHwnd())
            wnd->DestroyWindow();
    }
};

// The grid editors a list hands out. They are dialogs of the parameters subsystem (with its
// code-entry fields), which registers them when the library is loaded (InstallGridEditors in
// GrdInPlace.h); without a registration a list has no editors of its own.
class IXListCellEditors {
public:
    virtual ~IXListCellEditors() = default;
    // A new editor of `kind` (XLIST_EDIT_*) for the current cell of `list` (see
    // CXListCtrl::CreateCellEditor).
    virtual CXListCellEditor* Create(CXListCtrl& list, int kind, BOOL mdi) = 0;
    // A lookup editor's code and description fields (when it has them) take `connection`; the
    // code also `limitText` and `message`, and the two are chained.
    virtual void FillLookup(CXListCellEditor& editor, _ConnectionPtr connection, UINT limitText, const CString& message) = 0;
};

// A frame whose view a list disables while the list's modeless editor runs (the library's
// frames); the list looks for it among its parents.
class IXListEditFrame {
public:
    virtual ~IXListEditFrame() = default;
    virtual void EnableForListEdit(BOOL enable) = 0;
};
