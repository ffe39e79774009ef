// CXEdit: the text field of every dialog, form and page of the library and of the order client.
//
// A single-line (or multi-line) edit with an optional browse button, the control mixin, the
// edit mask (XEditMask.h), its own key handling for moving between fields, insert and
// overwrite typing with case and keyboard-language conversion, an owned validator, focus
// colours and label highlighting, numbers and dates, a drop-down calendar and browse actions.
//
//  1. Every key reaches the edit first (WM_GETDLGCODE answers DLGC_WANTALLKEYS): Tab, Enter,
//     Esc and the arrows are the edit's, and it asks the owner dialog before it is left.
//  2. With a mask, the window text is always the mask's display text; a caller's
//     SetWindowText is laid through the mask (it must be laid out like the mask).
//  3. Insert or overwrite typing is one setting of the process (CTVSession::m_bCursorIns),
//     toggled by Ins in any edit; the caret of every edit shows it.
//  4. A rejected character never changes the text: a failed check puts back the text and
//     selection saved before the key.
//  5. The edit owns its validator, its mask elements and its open calendar; an attached spin
//     button is not owned, but its window goes with the edit's.
//
// The focus protocol, step by step (messages in ControlMessages.h):
//   focus:  tip, labels highlighted, WM_SETIDLEMESSAGE (answer kept), prompt, status text
//   Tab/Shift+Tab/Up/Down/Enter: numbers re-shown, WM_CTRLLOSTFOCUS; nonzero moves on
//           (Enter with m_bEnterNext 0: WM_COMMAND IDOK); 0 runs the browse action instead
//   leave:  WM_SETIDLEMESSAGE (kept id), XEN_KILLFOCUS (the owner may rewrite the record),
//           own validation, WM_SETMODIFIED when the text changed, WM_CTRLFOCUSISLOST
#pragma once

#include "tvframelib/controls/InitXCtrls.h"
#include "tvframelib/controls/Validators.h"
#include "tvframelib/controls/XEditMask.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/Gdi.h"

class CXSpinButtonCtrl;
class CTVMonthCalWnd;

class CXEdit : public CEdit, public CInitXCtrls {
    DECLARE_DYNAMIC(CXEdit)

public:
    CXEdit();
    ~CXEdit() override;

    // ---- creation ---------------------------------------------------------------------------------
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // ---- text -------------------------------------------------------------------------------------
    // Sets the text; with a mask the text is laid through it.
    void SetWindowTextA(const char* text);
    void SetWindowTextA(const CString& text);
    CString GetTextTrimmed() const;
    CString GetUsersText() const { return m_strUsersText; }
    void SelectAll(BOOL select);
    UINT GetLastKey() const { return m_nLastKey; }
    void SetKeyDown(UINT key) { m_nKeyDown = key; }

    // ---- colours and font ---------------------------------------------------------------------------
    void SetColors(COLORREF text, COLORREF back);
    void SetLFColors(COLORREF text, COLORREF back);
    void SetDSColors(COLORREF text, COLORREF back);
    void SetFontAttr(const CString& face, long size, long weight, BOOL italic);
    // The colours the edit is drawn in now (focused, normal or disabled).
    COLORREF GetCurrentTextColor() const;
    COLORREF GetCurrentBackColor() const;

    // ---- validation -----------------------------------------------------------------------------------
    // Takes ownership of `validator` (null: none), deleting the previous one.
    void SetValidator(CValidator* validator, int errorFlags);
    CValidator* GetValidator() const { return m_pValidator; }
    void SetRange(double minimum, double maximum, int errorFlags, const CString& message);
    void SetFilter(const CString& validChars, int errorFlags, const CString& message);
    void SetFilter(const char* validChars, int errorFlags, const CString& message);
    void SetPictureEx(const CString& picture, int fill, int errorFlags, const CString& message);
    virtual BOOL OnValidate();
    virtual void ValidationError();

    // ---- mask ---------------------------------------------------------------------------------------
    void SetMask(const char* mask);
    void SetMask(const CString& mask);
    CString GetOriginalMask() const { return m_mask.m_strOriginalMask; }
    CString GetMask() const { return m_mask.GetMask(); }
    CString ShowMask() const { return m_mask.ShowMask(); }
    DWORD GetDWMask() const { return m_mask.m_dwMask; }
    CString GetInputData() const;
    CString GetInputData(const char* text) const;
    BOOL SetInputData(const char* data, int start = 0, BOOL keepBlanks = TRUE);
    BOOL SetInputData(const CString& data, int start = 0, BOOL keepBlanks = TRUE);
    BOOL IsInputEmpty() const;
    void EmptyData(BOOL keepMask);
    void GetTextByMask(CString& text) const;
    int RPtoLP(int p) const { return m_mask.RPtoLP(p); }
    int LPtoRP(int index) const { return m_mask.LPtoRP(index); }
    BOOL GetCentury() const { return m_mask.m_bCentury; }
    BOOL SetCentury(BOOL century);
    CXEditMask& Mask() { return m_mask; }

    double GetNumber() const;
    double GetNumber(const CString& text) const;
    void SetNumber(double value);
    COleDateTime GetDateTime() const;
    COleDateTime GetDateTime(const CString& text) const { return m_mask.GetDateTime(text); }
    COleDateTime GetDateTime(SYSTEMTIME& date) const;
    void SetDateTime(const COleDateTime& value);
    void SetDateTime(const SYSTEMTIME& date);

    // ---- browse (XEditBrowse.cpp) -----------------------------------------------------------------------
    BOOL SetFlags(DWORD value);
    DWORD GetFlags() const;
    void SetFileFilter(const CString& filter) { m_strFileFilter = filter; }
    BOOL SetInitialPath(const CString& path);
    void SetCustomDialog(BOOL custom) { m_bCustomDialog = custom; }
    void SetParameterFunction(int (*function)(CXEdit*)) { m_pfnParameter = function; }
    int (*GetParameterFunction() const)(CXEdit*) { return m_pfnParameter; }
    BOOL HasBrowseButton() const { return m_bBrowseButton; }
    // The framework's switch of the browse button (its label is always "..." here).
    void EnableBrowseButton(BOOL enable = TRUE, LPCTSTR label = u"...")
    {
        (void)label;
        ShowBrowseButton(enable);
    }
    // Runs the browse action of the active mode (the button, Ctrl+".", a refused move).
    int ButtonClicked();
    // The browse button's rectangle in the edit's client coordinates; empty when the button
    // is not shown.
    CRect GetBrowseButtonRect() const;

    // ---- spin and calendar (XEditCalendar.cpp) -----------------------------------------------------------
    void SetSpinCtrl(CXSpinButtonCtrl* spin);
    CXSpinButtonCtrl* GetSpinCtrl() const { return m_pSpin; }
    // Forgets `spin` without touching its window (the spin button is going away).
    void ForgetSpinCtrl(const CXSpinButtonCtrl* spin)
    {
        if (m_pSpin == spin)
            m_pSpin = nullptr;
    }
    CTVMonthCalWnd* GetCalendar() const { return m_pCalendar; }
    BOOL DestroyCalendar();

    // ---- public switches ------------------------------------------------------------------------------
    BOOL m_bEnterNext = TRUE;
    BOOL m_bAutoEnter = FALSE;
    BOOL m_bAskOnEmptyEnter = FALSE;
    BOOL m_bCalendar = FALSE;
    CString m_strValidChars;

    // The overwrite caret: one width for every edit of the process (2 pixels in insert mode).
    static int CaretWidth();
    // Every edit of the process takes the caret of the current mode.
    static void RefreshAllCarets();

protected:
    virtual BOOL Create(DWORD browse, DWORD exStyle, LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual int BrowseCustomDialog();
    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    virtual void OnBrowse() { ButtonClicked(); }

    // Message handlers.
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    UINT OnGetDlgCode();
    void OnDestroy();
    void OnNcDestroy();
    void OnEnable(BOOL enable);
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    LRESULT OnSetText(WPARAM, LPARAM text);
    LRESULT OnCut(WPARAM, LPARAM);
    LRESULT OnClear(WPARAM, LPARAM);
    LRESULT OnCopy(WPARAM, LPARAM);
    LRESULT OnPaste(WPARAM, LPARAM);
    LRESULT OnDestroyCalendar(WPARAM, LPARAM);
    void OnReflectKillFocus();
    DECLARE_MESSAGE_MAP()

    // Engine steps the derived edits use.
    void Update(int caret);
    int ValidateMsgs();
    BOOL CheckValid(int mode, int& caret);
    void SaveState();
    void RestoreState();
    int BrowseDataLink();
    int BrowseDatePicker();
    BOOL CreateCalendar();
    void SetCustomCaret();

    BOOL m_bSelectOnFocus = FALSE;
    BOOL m_bBackward = FALSE;
    UINT m_nLastKey = 0;
    COLORREF m_crFocusText;
    COLORREF m_crFocusBack;
    COLORREF m_crText;
    COLORREF m_crBack;
    COLORREF m_crDisabledText;
    COLORREF m_crDisabledBack;
    CFont m_fontOwn;
    CString m_strFocusText;
    UINT m_nKeyDown = 0;
    CXSpinButtonCtrl* m_pSpin = nullptr;
    DWORD m_nAlign = 0;
    CValidator* m_pValidator = nullptr;
    int m_nErrorFlags = 0;
    BOOL m_bKeyBusy = FALSE;
    CString m_strUsersText;
    int m_nSavedSelStart = 0;
    int m_nSavedSelEnd = 0;
    BOOL m_bCaretAtEnd = FALSE;
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
    CTVMonthCalWnd* m_pCalendar = nullptr;
    BOOL m_bHasFocus = FALSE;        // between WM_SETFOCUS and WM_KILLFOCUS

    // Browse state.
    BOOL m_bBrowseFolder = FALSE;
    BOOL m_bBrowseFolderExtra = FALSE;
    BOOL m_bBrowseFile = FALSE;
    BOOL m_bBrowseFile2 = FALSE;
    BOOL m_bBrowseDataLink = FALSE;
    BOOL m_bCustomDialog = FALSE;
    BOOL m_bDatePicker = FALSE;
    BOOL m_bFirstCall = TRUE;
    BOOL m_bFirstCallBit = FALSE;
    BOOL m_bBrowseButton = FALSE;
    CString m_strFileFilter;
    CString m_strButtonFilter;
    int (*m_pfnParameter)(CXEdit*) = nullptr;

protected:
    // Shows or hides the "..." button (the code-entry fields switch it with the window state).
    void ShowBrowseButton(BOOL show);
    // The text against which a change is judged when the edit is left.
    void SetTextAtFocus(const CString& text) { m_strFocusText = text; }

private:
    void ApplyColors();
    void InsertOrSet(int p, TCHAR ch, int& caret);
    void TypeMasked(TCHAR ch);
    void TypePlain(TCHAR ch);
    // Ctrl+A, Ctrl+C, Ctrl+V and Ctrl+X typed as characters.
    void ClipboardChar(TCHAR ch);
    void BackspaceMasked();
    void DeleteMasked();
    void RemoveSelection(BOOL toClipboard);
    void ConvertWholeText();
    void MoveOut(BOOL previous);
    void ReadSelection();
    void SendEnterToSelf();
    void CommandToParent(UINT code);
    void CommandToOwner(UINT code);
    bool IsMultiLine() const { return (GetStyle() & ES_MULTILINE) != 0; }

    CXEditMask m_mask;
    BOOL m_bShowingMask = FALSE;     // the engine itself is setting the text
    BOOL m_bNoChangeNotice = FALSE;  // EN_CHANGE switched off while a caller's text is laid in
};

// Asks the user for a file or folder for the browse modes; tests answer here. The function
// gets the kind (0 folder, 1 file, 2 second file kind), the filter and the current text, and
// returns TRUE with the chosen path. Null restores the real dialogs.
using XEditBrowseResponder = BOOL (*)(int kind, const CString& filter, CString& path);
void SetXEditBrowseResponder(XEditBrowseResponder responder);
