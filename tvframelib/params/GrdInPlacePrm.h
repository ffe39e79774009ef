// CGrdInPlacePrm: the grid editor of lookup columns: three lookup edits side by side (the code,
// its description, an optional third field) in one pop-up dialog over the cell.
//
//  1. The editor is 450 pixels wide (or the cell's width) and opens leftwards, ending at the
//     cell's right edge, when the frame has no room on the right (AlignCtrl).
//  2. A backward leave closes with OK without reading the edits: the list gets back the code
//     it handed in. A forward leave closes once the code is validated and the chain of edits
//     ends; otherwise the focus moves on inside the editor.
//  3. The lookup edits' notices go to the owner window, else to the parent; 0 without either.
//  4. With m_bNoCtrls the three edits are neither bound nor placed (a derived panel has its own).
#pragma once

#include "tvframelib/params/GrdInPlace.h"
#include "tvframelib/params/GetPrmCtrl.h"

// The lookup edit of the grid editors.
using CGrdLookupEdit = CGetPrmCtrl;

class CGrdInPlacePrm : public CGrdInPlaceCommon {
    DECLARE_DYNAMIC(CGrdInPlacePrm)

public:
    // Template 0 means the editor's own.
    explicit CGrdInPlacePrm(CWnd* list = nullptr, UINT templateId = 0);
    ~CGrdInPlacePrm() override;

    void SetCtrlData(const CString& value) override { m_strKod = value; }
    void SetCtrlDataPer(const CString& value) { m_strPerigr = value; }
    CADOGetPrmEditCtrl* GetCodeCtrl() override { return m_bNoCtrls ? nullptr : &m_ctlKod; }
    CADOGetPrmEditCtrl* GetDescCtrl() override { return m_bNoCtrls ? nullptr : &m_ctlPerigr; }
    // The code edit's text while it exists, else the stored code.
    CString GetCtrlData() override;
    // The description; when empty, the description of the row chosen in the lookup (see
    // ChosenDescription), which is also stored.
    CString GetCtrlDataPer();
    // The code alone: the description is cut from the chain and hidden.
    void HidePerigr();
    // The edit of the last leave request, else the thread's active window.
    HWND ActiveCtrl();
    void AlignCtrl();
    void ReposCtrls();
    virtual BOOL LostFocusMSG(CWnd* control);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;

    BOOL m_bSearch = FALSE;
    BOOL m_bHidePerigr = FALSE;
    BOOL m_bHideThird = TRUE;
    BOOL m_bCellWidth = FALSE;
    BOOL m_bNoCtrls = FALSE;
    CRect m_rcFrame{0, 0, 0, 0};   // screen coordinates; empty: the list's window
    CGrdLookupEdit m_ctlKod;
    CGrdLookupEdit m_ctlPerigr;
    CGrdLookupEdit m_ctlThird;
    CString m_strKod;
    CString m_strPerigr;
    BOOL m_bAlignRight = FALSE;
    BOOL m_bKodAsked = FALSE;
    BOOL m_bPerigrAsked = FALSE;

    // Width of a lookup edit's browse button (0 without one).
    static int BrowseButtonWidth(CGrdLookupEdit& edit);
    // The description of the row chosen in `code`'s lookup: its second returned value (the
    // first is the code), when the lookup returns more than one column; empty otherwise. The
    // same rule serves a leave and a cancelled edit.
    static CString ChosenDescription(CADOGetPrmEditCtrl& code);

    // Passes a lookup edit's notice on to `target` as the grid editors do: the no-record notices
    // carry the editor's window (and 1 or the field name), the SQL-variable notice the field
    // name; the others go unchanged. 0 without a target.
    static LRESULT ForwardNotice(CWnd* target, CWnd* editor, const CString& field, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // Sends a lookup notice to the owner window, else the parent; 0 without either.
    LRESULT Forward(UINT message, WPARAM wParam, LPARAM lParam);
    // Takes the code and the description at a consented leave.
    void TakeValues();
    LRESULT OnGPrmMsgNoRecs(WPARAM wParam, LPARAM lParam);
    LRESULT OnGPrmNoRecs(WPARAM wParam, LPARAM lParam);
    LRESULT OnChangeSQLVars(WPARAM wParam, LPARAM lParam);
    LRESULT OnGPrmValidate(WPARAM wParam, LPARAM lParam);
    LRESULT OnGPrmRecValid(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
