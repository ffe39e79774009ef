// CTVFormListView: a form view whose template holds the record-editing mixin's database grid
// (control 34012), optionally with the narrow second grid (1011) that scrolls and selects with
// it. It is the form-view counterpart of the lookup dialog: the record commands of menus,
// accelerators and the toolbar become commands of the grid, Enter on a row picks it or opens it,
// the frame follows the width of the grid's columns, and the form has its own toolbar,
// accelerators and two-row status bar. The parameter-table driver opens parameter tables in it.
//
// Invariants:
//  1. The grid is bound to its control once, before the form view's own set-up; the second grid
//     only while the mixin's synchronised-grid flag is set.
//  2. The record commands reach the grid as WM_COMMAND with the same id (lParam 0); every handler
//     is virtual so that a derived list replaces single commands.
//  3. Enter does something only while the focus is on the grid: it stores the row count, collects
//     the checked (check-box mode) or selected rows, then closes the form (pick flag set) or sends
//     the view command 60674, which is disabled from the start.
//  4. Cancel puts the mixin's saved SQL text back as the grid's default SQL before closing.
//  5. A width change of the columns widens the frame (kept height and position) to the columns'
//     width + 55, or + 35 without the second grid, unless the MDI children are maximised.
#pragma once

#include "tvframelib/frame/ListFormResource.h"
#include "tvframelib/frame/TVFormView.h"

class CTVFormListView : public CTVFormView {
    DECLARE_DYNCREATE(CTVFormListView)

public:
    CTVFormListView();
    explicit CTVFormListView(UINT templateId);
    // The parent window is not used; the template is.
    CTVFormListView(CWnd* parent, UINT templateId);

    // ---- overridables ---------------------------------------------------------------------------
    // After the view's own toolbar was created; nothing here.
    virtual void ReinitialToolBar();
    // The grid's in-place editor left `control` in `direction`; TRUE here.
    virtual BOOL GrdCtrlLostFocus(CWnd* control, int direction);
    virtual void OnNew();
    virtual void OnOpen();
    virtual void OnRefresh();
    virtual void OnEditClear();
    virtual void OnEditClearAll();
    // Focus to the toolbar's find box; nothing without a find button.
    virtual void OnEditFind();
    virtual void OnFilter();
    virtual void OnFilePrint();
    // The special view (60693); nothing here.
    virtual void OnExternal();
    // The command being handled, sent on to the grid.
    virtual void OnTarvoCommands();
    virtual LRESULT OnGrdCtrlLostFocus(WPARAM wParam, LPARAM lParam);
    // wParam the width the columns need, lParam the extra width per column; 0.
    virtual LRESULT OnWidthChng(WPARAM wParam, LPARAM lParam);
    // The mixin's grid set-up ended; TRUE.
    virtual LRESULT OnInitDlg(WPARAM wParam, LPARAM lParam);

    // ---- the form view's steps ---------------------------------------------------------------------
    BOOL OnInitDialog() override;
    void InitialUpdate() override;
    void InitAnchors() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The width the parent frame takes for columns that need `columnsWidth` pixels.
    static int FrameWidthFor(int columnsWidth, BOOL synchroGrid) { return columnsWidth + (synchroGrid ? 55 : 35); }

    BOOL m_bListStatusBar = TRUE;

protected:
    void SendToGrid(UINT command);
    // Stores the grid's row count as the count of the last confirmation.
    void StoreRowCount();
    void OnSaveAs();

    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bGridBound = FALSE;
};
