// CXComboBox: the combo box of the data-entry family. It takes part in the focus protocol of
// CInitXCtrls (labels highlighted, tip and status text on focus, leaving by Tab, Enter, Up and
// Down with the owner's consent, a modified notice on leaving, Esc closing the owner), completes
// typed text against its items, and widens its drop-down list to the longest item added.
//
//  1. m_nSelAtFocus is the selection at the first focus of the window's life; every later
//     departure with another selection sends WM_SETMODIFIED again.
//  2. Keys (OnKeyDown): Esc closes an open list, else reports a changed selection and closes the
//     owner; Tab/Enter/Down/Up ask the owner (WM_CTRLLOSTFOCUS) and move on a nonzero answer;
//     with the list open Down and Up move through the items, wrapping; Space selects the next
//     item (wrapping) and notifies the parent as a user's choice (a drop-down list; an editable
//     box types the blank); Ctrl+Enter opens the list;
//     Ctrl+PgUp/PgDn are swallowed; Ctrl+F2 opens the field information.
//  3. Type-ahead: after any key but Backspace and Delete, the typed text selects the first item
//     that begins with it and the rest of that item is selected, so further typing replaces it.
#pragma once

#include "platform/mfc/Controls.h"
#include "tvframelib/controls/InitXCtrls.h"

class CXComboBox : public CComboBox, public CInitXCtrls {
    DECLARE_DYNAMIC(CXComboBox)

public:
    CXComboBox();
    ~CXComboBox() override;

    // The control's result; a new item widens the drop-down list to fit it.
    int AddString(LPCTSTR text);
    int AddString(const CString& text) { return AddString(text.GetString()); }
    int AddString(const char* text) { return AddString(CString(text)); }
    int InsertString(int index, LPCTSTR text);
    int InsertString(int index, const CString& text) { return InsertString(index, text.GetString()); }
    // Selects the index written in decimal (empty: 0); the control's result.
    int SetCurrentSel(const CString& index);
    // The current index as "%d" (-1 when nothing is selected).
    CString GetCurrentSel() const;
    int GetDroppedWidth() const { return m_nDroppedWidth; }
    int SetDroppedWidth(UINT width);

    BOOL PreTranslateMessage(MSG* msg) override;

    int m_nSelAtFocus = -1;
    int m_bBackward = 0;
    int m_bDownMoves = 1;
    int m_bAutoComplete = 1;
    // While set the box gets every key before the dialog manager (Tab, Enter, Esc, arrows).
    BOOL m_bWantAllKeys = TRUE;

protected:
    // Asks the owner dialog whether the box may be left; its answer.
    LRESULT ValidateMsgs();
    // WM_SETMODIFIED to the owner dialog when the selection differs from the one at focus.
    void SendModify();
    void UpdateWidth(LPCTSTR text);
    // Lets go of a window taken over from a dialog template (SubclassWindow): the window ends
    // its life with a plain window object. TRUE when the object was detached; FALSE for a
    // window the object created itself, which it keeps.
    BOOL UnSubclass();
    void PreSubclassWindow() override;

    UINT OnGetDlgCode();
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnKillFocus(CWnd* newWnd);
    void OnSetFocus(CWnd* oldWnd);
    void OnEditUpdate();
    void OnEnable(BOOL enable);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnDestroy();
    void OnPaint();
    void OnAttach() override;
    DECLARE_MESSAGE_MAP()

    // Moves the selection one item on, wrapping at either end.
    void StepSelection(int delta);
    // The forward move of Enter and Down: asks, then goes to the next control.
    void LeaveForward();
    BOOL IsDropDownList() const;

private:
    BOOL m_bFocusSeen = FALSE;
    BOOL m_bSubclassed = FALSE;   // the window was taken over, not created
    int m_nDroppedWidth = 0;
};
