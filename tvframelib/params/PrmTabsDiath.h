// CPrmTabsDiath: the record dialog "ΔΙΑΘΕΣΙΜΑ TABS" in which an administrator lists the tabs
// (TAB_CODE, TAB_PERIGR of dbo.PP_TAB_DIATH) that one basic archive of an application offers.
// The rows are edited in place in the grid; the dialog does the record work of the grid's
// notifications on the grid's editing data object.
//
//  1. Every row it writes carries the archive's code twice, as KPP_BAS_ARX and as the tab group
//     KPP_TAB_GRP; the tab group is never asked for (its field stays hidden).
//  2. The archive code reaches the grid's list query as a literal with its quotes doubled; the
//     statements of the record notifications take the codes as bound parameters.
//  3. A failed add, store or delete is answered 0 to the grid, which ends the edit and puts the
//     row back; the data object has shown the database error. The dialog stays open.
//  4. Enter (OK) reloads the grid; only Cancel closes the dialog.
#pragma once

#include "tvframelib/controls/XStatic.h"
#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/lists/XListCtrl.h"
#include "tvframelib/params/GetPrmCtrl.h"

class CPrmTabsDiath : public CADODialog {
    DECLARE_DYNAMIC(CPrmTabsDiath)

public:
    explicit CPrmTabsDiath(CWnd* parent = nullptr);
    ~CPrmTabsDiath() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Reloads the grid; the dialog stays open.
    void OnOK() override;

    CString m_strKppBasArx;   // the archive whose tabs are edited
    CString m_strPerBasArx;   // its description

    CXListCtrl m_Grid;
    CXStatic m_stKppBasArx;
    CGetPrmCtrl m_edTabGrp;   // hidden, never set up

protected:
    BOOL InitVariables() { return TRUE; }
    BOOL InitControls() override { return TRUE; }
    void InitKPP_TAB_GRP() {}
    BOOL FillFields();
    // Columns TAB_CODE and TAB_PERIGR from the dictionary; FALSE (and the dialog closes) when
    // the dictionary cannot be opened.
    BOOL InitGrid();
    // The grid lists the tabs of the archive, reloads and takes the focus.
    void SelectionChangedTabGroup();

    void OnTarvoNew();
    void OnTarvoOpen();
    void OnTarvoRefresh();
    void OnTarvoDelete();
    void OnTarvoDeleteAll() {}

    // The grid's record protocol (wParam the row; lParam the mode or the column).
    LRESULT OnGrdCtrlOpenRec(WPARAM row, LPARAM mode);
    LRESULT OnGrdCtrlInsertRec(WPARAM row, LPARAM mode);
    LRESULT OnGrdCtrlSaveField(WPARAM row, LPARAM column);
    LRESULT OnGrdCtrlUpdateRec(WPARAM row, LPARAM mode);
    LRESULT OnGrdCtrlDeleteRec(WPARAM row, LPARAM mode);
    LRESULT OnGrdCtrlCloseRec(WPARAM row, LPARAM mode);
    LRESULT OnGrdCtrlLostFocus(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnGrdCtrlInit(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnGrdCtrlModifyEnd(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnLoadValues(WPARAM, LPARAM) { return 0; }
    LRESULT OnGrdSetColStr(WPARAM, LPARAM) { return 0; }
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bBound = FALSE;
};
