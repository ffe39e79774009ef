// The grid editors that sit directly on the editable list while it edits inside a form: a text
// editor (CGrdInPlaceEditMdi) and a lookup panel of a code and its description
// (CGrdInPlacePrmMdi with two CGrdInPlacePrmMdiCtrl), both modeless children of the list.
//
// An edit ends with WM_USER+0xCB (the list copies m_nMove, m_bAccepted, m_bEnded and the value)
// followed by WM_USER+0xCA (the list retires the editor and goes on).
// A choice or user-lookup column is edited in the text editor: its value is then checked
// against the column's list of values, or must not be empty, so that no unknown description
// or empty code reaches the row.
//
//  1. Every key goes to the editor itself: F8 and F10 are the editor's, Ctrl+Tab goes on to the
//     form, any other key is dispatched to the editor at once (no accelerator of the form sees it).
//  2. Esc and Ctrl+Break end without a value (m_bAccepted stays FALSE).
//  3. Move codes: 0 next column, 1 previous column, 2 the row above and 3 the row below (Ctrl+Up
//     and Ctrl+Down, only while modifying, mode 4).
//  4. The text editor asks its owner window (the list's parent) whether it may be left; the
//     lookup panel asks the list.
//  5. The lookup panel's edits are code-entry fields in their in-place mode: the field's own key
//     rules (GetPrmEditCtrl.h, invariant 6) run them, and the panel is the CPrmInPlacePanel they
//     ask (host window: the list; kind: the list's editing mode; a leave ends the edit when
//     m_bMayEnd is set). F8 and F10 stay the panel's.
#pragma once

#include "tvframelib/params/GrdInPlace.h"
#include "tvframelib/params/GrdInPlacePrm.h"

#include "platform/mfc/Controls.h"

class CGrdInPlacePrmMdi;

// What both editors keep and do beside their window.
class CGrdInPlaceCommonMdi : public CGrdPopUpCodes, public CXListCellEditor {
public:
    ~CGrdInPlaceCommonMdi() override;

    // May the edit be left (forwards or backwards)?
    virtual BOOL DoValidation(BOOL forward) = 0;
    // Ends the row's edit from outside (a click elsewhere): TRUE and the end messages when the
    // value passes; FALSE and nothing sent otherwise.
    BOOL EndEdit() override;
    CWnd* GetEditorWnd() override { return m_pCtrlWnd && m_pCtrlWnd->GetSafeHwnd() ? m_pCtrlWnd : nullptr; }
    void OnTarvoF8() { ShowPopUpCodes(m_pCtrlWnd, m_pOwnerWnd); }
    void OnTarvoF10() { HandOffField(m_pCtrlWnd, m_pOwnerWnd, m_strField); }

    // m_rcCell is in the list's client coordinates.
    CWnd* m_pCtrlWnd = nullptr;
    CWnd* m_pList = nullptr;

protected:
    // WM_USER+0xCB then WM_USER+0xCA to the list; the editor may be gone afterwards.
    void SendEnd();
    // The keys of invariant 1: TRUE when the key was taken, FALSE when the window class's own
    // PreTranslateMessage is to have the message.
    BOOL PreTranslateKeys(MSG* msg);
};

class CGrdInPlaceEditMdi : public CXEdit, public CGrdInPlaceCommonMdi {
    DECLARE_DYNAMIC(CGrdInPlaceEditMdi)

public:
    CGrdInPlaceEditMdi();
    ~CGrdInPlaceEditMdi() override;

    void SetCtrlData(const CString& value) override { m_strData = value; }
    CString GetCtrlData() override;
    CXEdit* GetEditCtrl() override { return this; }
    // Creates the edit over m_rcCell on `list` (id 6500) and fills it; the list answers
    // WM_APP+0x12 with the mask and the rest.
    void ShowCtrl(CWnd* list) override;
    // The owner's answer; a value outside m_lstChoices (when set) or an empty value of a
    // required column is refused first, and the owner is not asked.
    BOOL DoValidation(BOOL forward) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CString m_strData;
    CStringList m_lstChoices;    // the values a choice column takes (empty: any)
    BOOL m_bRequired = FALSE;    // an empty value cannot be left (user-lookup columns)

protected:
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()
};

// A lookup edit of the MDI panel: when its window is created it goes into the in-place mode of
// the code-entry field with its panel (invariant 5).
class CGrdInPlacePrmMdiCtrl : public CGetPrmCtrl {
    DECLARE_DYNAMIC(CGrdInPlacePrmMdiCtrl)

public:
    CGrdInPlacePrmMdiCtrl();
    ~CGrdInPlacePrmMdiCtrl() override;
    CGrdInPlacePrmMdiCtrl& operator=(const CGrdInPlacePrmMdiCtrl& other);

    CGrdInPlacePrmMdi* m_pPanel = nullptr;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
};

class CGrdInPlacePrmMdi : public CStatic, public CGrdInPlaceCommonMdi, public CPrmInPlacePanel {
    DECLARE_DYNAMIC(CGrdInPlacePrmMdi)

public:
    static constexpr int kPerigrWidth = 200;

    CGrdInPlacePrmMdi();
    ~CGrdInPlacePrmMdi() override;

    void SetCtrlData(const CString& value) override { m_strKod = value; }
    void SetCtrlDataPer(const CString& value) { m_strPerigr = value; }
    CString GetCtrlData() override;
    CADOGetPrmEditCtrl* GetCodeCtrl() override { return &m_ctlKod; }
    CADOGetPrmEditCtrl* GetDescCtrl() override { return &m_ctlPerigr; }
    CWnd* GetFocusWnd() override { return &m_ctlKod; }
    CString GetCtrlDataPer();
    // Creates the panel (id 6510) and its two edits over m_rcCell on `list`; stops without
    // notifying the list when an edit cannot be made.
    void ShowCtrl(CWnd* list) override;
    // Slides the panel left until its right edge meets the list's.
    void ReposCtrls();
    void HidePerigr();
    BOOL DoValidation(BOOL forward) override;
    BOOL LostFocusMSG(CWnd* control, BOOL forward);
    BOOL PreTranslateMessage(MSG* msg) override;

    CString m_strKod;
    CString m_strPerigr;
    BOOL m_bHidePerigr = FALSE;
    BOOL m_bMayEnd = FALSE;
    CGrdInPlacePrmMdiCtrl m_ctlKod;
    CGrdInPlacePrmMdiCtrl m_ctlPerigr;
    BOOL m_bKodAsked = FALSE;
    BOOL m_bPerigrAsked = FALSE;

    // What the lookup edits ask of the panel (invariant 5).
    CWnd* GetHostWnd() override { return m_pList; }
    int GetKind() const override { return m_nMode; }
    BOOL LeaveEndsEdit() const override { return m_bMayEnd; }
    void MarkEnded(int exitCode) override;
    BOOL TakeKey(UINT vk) override;

protected:
    // The panel's width: the cell's, plus the description's unless it is hidden.
    int PanelWidth() const;
    // Sends to the owner window, else the list; 0 without either.
    LRESULT Forward(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnGPrmMsgNoRecs(WPARAM wParam, LPARAM lParam);
    LRESULT OnGPrmNoRecs(WPARAM wParam, LPARAM lParam);
    LRESULT OnChangeSQLVars(WPARAM wParam, LPARAM lParam);
    LRESULT OnGPrmValidate(WPARAM wParam, LPARAM lParam);
    LRESULT OnGPrmRecValid(WPARAM wParam, LPARAM lParam);
    LRESULT OnGPrmGetText(WPARAM wParam, LPARAM lParam);
    LRESULT OnStatusBarStr(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtrlLostFocus(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
