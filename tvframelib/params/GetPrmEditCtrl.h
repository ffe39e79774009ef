// CGetPrmEditCtrl: the code-entry field of forms (a customer, an item, a parameter-table code).
//
// The user types a code and leaves the field with Enter, Tab, Down (forwards) or Up (backwards);
// the field checks the code, shows its description beside it and moves on. Ctrl+"." and the
// "..." button open a lookup. The check against a table and the lookup belong to the derived
// fields (ADOGetPrmEditCtrl.h); here they are virtual and empty.
//
//  1. A leave defers every MoveOut that the check requests until the check has returned
//     (m_bMoveOutNow); a failed check requests no move, so the focus stays.
//  2. Leaving backwards outside list mode never checks the entry and marks it valid.
//  3. An entry that contains the wildcard text stands for any code: valid without a query.
//  4. Fields may form a chain (m_pPrevCtrl/m_pNextCtrl): a forwards leave moves on from the last
//     field of the chain.
//  5. SQL variables are program-set names and values; "%NAME" in a template becomes the value.
//     Longer names are substituted first, so a name that begins another never cuts into it.
//  6. In in-place mode (m_bMdiMode with a panel) the field takes every key before any window
//     above it, except Ctrl+Tab and the keys the panel takes (TakeKey): Esc ends the edit without
//     a value; a leave key ends it, with its exit code, when the check passes and the panel lets
//     the leave end it; a refused entry keeps the field and the focus.
//
// The leave, step by step:
//   key (Enter/Tab/Down/Up) -> AfterEnter(entry) -> CheckValueNoList / ActionNoList (virtual)
//     -> MoveOut() requested -> after the check: WM_CTRLLOSTFOCUS to the parent; nonzero moves the
//        focus to the dialog's next (previous) tab item and sends WM_CTRLFOCUSISLOST.
#pragma once

#include "tvframelib/controls/ParamsMessages.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XStatic.h"

#include "platform/mfc/Collections.h"

class CGLListCtrl;

// What a field in in-place mode needs of the in-place lookup panel of a list that hosts it
// (the list's lookup panel, GrdInPlaceMdi.h). The field keeps the key rules of the in-place edit;
// the panel only answers these questions.
class CPrmInPlacePanel {
public:
    virtual ~CPrmInPlacePanel() = default;
    // The window told when the edit ends; null when there is none.
    virtual CWnd* GetHostWnd() = 0;
    // 4: the panel edits a lookup column (Ctrl+Up and Ctrl+Down have exit codes of their own).
    virtual int GetKind() const = 0;
    // A completed leave ends the edit.
    virtual BOOL LeaveEndsEdit() const = 0;
    // The edit ended with `exitCode` (0 forwards, 1 backwards, 2 Ctrl+Up, 3 Ctrl+Down).
    virtual void MarkEnded(int exitCode) = 0;
    // A key of the panel's own (its function keys), offered before the field handles it; TRUE
    // when the panel took it.
    virtual BOOL TakeKey(UINT vk)
    {
        (void)vk;
        return FALSE;
    }
};

class CGetPrmEditCtrl : public CXEdit {
    DECLARE_DYNAMIC(CGetPrmEditCtrl)

public:
    CGetPrmEditCtrl();
    ~CGetPrmEditCtrl() override;
    CGetPrmEditCtrl& operator=(const CGetPrmEditCtrl& other);

    using CXEdit::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Owner dialog is the direct parent, "..." button on, the parent's font; always TRUE.
    BOOL Initialize();

    // The browse button's rectangle in the field's client coordinates (empty without a button).
    CRect GetButtonRect() const { return GetBrowseButtonRect(); }
    // WM_COMMAND with EN_SETFOCUS, EN_CHANGE or EN_UPDATE and the field's id to the parent, as
    // the edit itself would notify it; 0 without a window or while the field is hidden.
    LRESULT OnEnSetFocus() { return NotifyParent(EN_SETFOCUS); }
    LRESULT OnEnChange() { return NotifyParent(EN_CHANGE); }
    LRESULT OnEnUpdate() { return NotifyParent(EN_UPDATE); }

    void SetDefCaption(const CString& caption) { m_strDefCaption = caption; }
    void SetOldValue(const CString& value) { m_strOldValue = value; }
    void SetLimitText(UINT limit) { m_nLimitText = limit; }
    UINT GetLimitText() const { return m_nLimitText; }
    // Returns the previous setting.
    BOOL SetGetTextByMask(BOOL byMask);
    BOOL IsValidated() const { return m_bValidated; }
    UINT GetDescrCtrl(int = 0) const { return m_nDescrCtrl; }
    // Makes the parent's control `id` a read-only description without tab stop (when it exists).
    void SetDescrCtrl(UINT id);

    // The program sets the text: it becomes the bound value (unless bound mode is fixed), and
    // with a description control it is checked at once so that the description shows.
    void SetWindowTextA(const char* text);
    void SetWindowTextA(const CString& text);
    // The entry as GetEditText reads it (the parent may have rewritten it).
    void GetWindowTextA(CString& text);
    // The entry becomes the text against which a change is judged.
    void SetInitValue();

    // SQL variables. Adding a known name keeps the first value; changing or removing an unknown
    // name does nothing; an unknown name reads as "".
    void AddSQLVarValue(const CString& name, const CString& value);
    CString GetSQLVarValue(const CString& name) const;
    void ChangeSQLVarValue(const CString& name, const CString& value);
    void RemoveSQLVarValue(const CString& name);

    // List mode: the list's search (sort) column moves to the previous or next shown column,
    // wrapping around; the field takes that column's length and mask.
    void SetActiveColumn(BOOL previous);

    // The wildcard ("*" per character of the code, or the mask with each "X" as "*"), shown.
    void SetTextBalander();
    BOOL IsTextBalander();

    // The check run when the user leaves the field; `ctrl` nonzero when Ctrl is held.
    void AfterEnter(CString text, short ctrl);
    // One leave in the given direction: the entry is checked (AfterEnter) and the field moves
    // out when the check asked for it. TRUE when the check passed and MoveOut ran (its parent
    // may still have kept the focus); FALSE when the check failed.
    BOOL Leave(BOOL forward, BOOL ctrl);
    // The exit code of an in-place edit left with `vk` (0 forwards, 1 backwards, 2 Ctrl+Up and 3
    // Ctrl+Down on a panel of kind 4); -1 for a key that does not leave.
    static int InPlaceExitCode(UINT vk, BOOL ctrl, int kind);
    void FunctionKeys(UINT key);

    // ---- the steps of lookup fields, virtual ------------------------------------------------------
    virtual void NoRecsMsg(int browse) { (void)browse; }
    virtual void Move2NextCtrl();
    virtual void MoveOut();
    virtual BOOL Validate();
    virtual BOOL ExecuteBrowse(int kind);
    virtual BOOL EnableWindow(BOOL enable);
    virtual void ActionList();
    virtual void ActionNoList(UINT ctrl) { (void)ctrl; }
    virtual void CheckValueList() {}
    virtual void CheckValueNoList() {}
    virtual BOOL HasItems() { return TRUE; }
    virtual void ClearPerigr() {}

    // ---- settings, as the set-up leaves them ------------------------------------------------------
    BOOL m_bMdiMode = FALSE;
    CPrmInPlacePanel* m_pMdiPanel = nullptr;
    CGLListCtrl* m_pList = nullptr;
    CStringList m_lstSelected;
    CGetPrmEditCtrl* m_pNextCtrl = nullptr;
    CGetPrmEditCtrl* m_pPrevCtrl = nullptr;
    BOOL m_bEmptyValid = FALSE;
    CString m_strWildcard;
    CString m_strGrdFields;
    CString m_strSeparator;
    BOOL m_bForward = FALSE;
    BOOL m_bMoveOutNow = TRUE;
    CString m_strBoundValue;
    BOOL m_bBoundFixed = FALSE;
    BOOL m_bBoundFromText = FALSE;
    CString m_strDefCaption;
    BOOL m_bValidating = FALSE;
    CString m_strTable;
    CString m_strField;
    BOOL m_bRestoreOld = TRUE;
    CString m_strLastValid;
    BOOL m_bForceCheck = FALSE;
    BOOL m_bMultiCode = FALSE;

protected:
    CString GetEditText();
    void SetEditText(const CString& text);
    // `sql` with the SQL variables substituted (WM_PRM_SQLVARS first, so the parent may add some).
    CString FormatSQLVars(CString sql, const CString& keyField);
    // TRUE when a separator is set and the entry holds it.
    BOOL CheckMultiCodeInput();
    // The keys of a leave; also what the tests script.
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    // In in-place mode every key goes here first (see PreTranslateMessage).
    void OnKeyDownMdi(UINT vk, UINT repeat, UINT flags);
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnSetFocus(CWnd* oldWnd);
    // Window set-up: no border but a client edge, and the "..." button with the window's state.
    int OnCreate(LPCREATESTRUCT cs) override;
    void PreSubclassWindow() override;
    void OnEnable(BOOL enable);
    // WM_CLOSE goes on to the parent; the field then destroys its own window.
    void OnClose();
    void SetPrevColOrder();
    void SetNextColOrder();
    void OnBrowse() override;
    LRESULT DoBrowse(WPARAM, LPARAM);

    BOOL m_bFirstSet = TRUE;
    CString m_strInitText;
    UINT m_nLimitText = 0;
    UINT m_nDescrCtrl = 0;
    BOOL m_bValidated = FALSE;
    BOOL m_bGetTextByMask = FALSE;
    CString m_strOldValue;
    CMapStringToString m_mapSQLVars;
    CStringList m_lstSQLValues;
    CStringList m_lstSQLNames;
    CXStatic m_label;

    DECLARE_MESSAGE_MAP()

private:
    LRESULT NotifyParent(UINT code);
    // The frame of a code-entry field: the border style off, client edge and tool window on.
    void ApplyFieldFrame();
    void StepSearchColumn(int step);
    // 1227 and then 1226 to the in-place panel's host window.
    void EndInPlaceEdit();
    void TakeSearchColumnFormat();
    // List mode: the list goes to the first row whose search column begins with the entry.
    void SearchList();
};

// Makes the code-entry field the find box of every toolbar (CXToolBar::SetFindBox). Runs when
// the library is loaded.
void InstallToolBarFindBox();
