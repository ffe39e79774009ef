// CTVPropertyPageGrd: the grid page of a tabbed form. Its body is the record-editing mixin's
// database grid (control 34012, with the narrow second grid 1011 beside it when asked for); the
// record commands of the page become commands of the grid, as in the list form view.
//
// Invariants:
//  1. A grid page is a list page: it is never filled from the record source, and EnableWindow
//     switches its list commands (new, delete, delete all) instead of the window.
//  2. Enter on the grid chooses: with the pick flag the page cancels, else it sends the view
//     command 60674 to itself. The page clears the pick flag once its grid is set up.
//  3. The page's set-up (InitDlg) runs when the grid says it is ready (WM_APP+0x12), not in
//     OnInitDialog.
#pragma once

#include "tvframelib/cards/TVPropertyPage.h"

class CTVPropertyPageGrd : public CTVPropertyPageCommon {
    DECLARE_DYNAMIC(CTVPropertyPageGrd)

public:
    explicit CTVPropertyPageGrd(UINT templateId = 0, CWnd* parent = nullptr);

    // Like Create of the record page: the owner form's opening command; no window yet. TRUE.
    BOOL DynCreate(UINT templateId, CPropertySheet* sheet) { return Create(templateId, sheet); }

    // ---- overridables ---------------------------------------------------------------------------
    virtual LRESULT OnInitDlg(WPARAM wParam, LPARAM lParam);
    virtual void OnNew();
    virtual void OnOpen();
    virtual void OnRefresh();
    virtual void OnEditClear();
    virtual void OnEditClearAll();
    virtual void OnEditFind();
    virtual void OnFilePrint();
    virtual LRESULT OnGrdCtrlLostFocus(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnWidthChng(WPARAM wParam, LPARAM lParam);
    // May the grid's in-place editor be left? TRUE here.
    virtual BOOL GrdCtrlLostFocus(CWnd* control, int forward);
    void OnSaveAs();

    BOOL CtrlLostFocus(CWnd*, BOOL) override { return TRUE; }
    BOOL FillFields() override { return TRUE; }
    void SetMode(DWORD mode) override { SetDlgMode(static_cast<int>(mode)); }
    BOOL EnableWindow(BOOL enable) override;
    void InitAnchors() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter on the grid: the chosen rows (see invariant 2); nothing elsewhere.
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The grid's row count when Enter chose.
    int m_nItemCount = 0;

private:
    void SendToGrid(UINT command);
    BOOL m_bBound = FALSE;
};
