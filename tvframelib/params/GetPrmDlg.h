// CGetPrmDlg: the lookup and browse dialog. A record dialog whose client area is one editable
// database grid (control 34012), optionally with a narrow companion list at its left edge
// (control 1011). It shows the rows of the grid's query, lets the user find, filter, refresh,
// print, save, insert, open and delete rows through the record commands, and hands the chosen
// row back to its caller. The dialog holds no SQL of its own: the grid holds the query, the
// columns and the key.
//
//  1. Every record command reaches a virtual operation; the base sends it to the grid as
//     WM_COMMAND (lParam 0), so derived dialogs change a command by overriding one function.
//  2. With m_bSQLParams the grid's SQL is a format filled from the caller's current row at
//     every initialisation; OK and Cancel put the format back, so a second run fills it again.
//  3. The automatic close (m_bCancelEmpty, then m_bAutoOne) runs after initialisation, before
//     the dialog is seen.
//  4. After OK the grid's selection store holds the chosen rows (checked rows with check boxes,
//     else the selected ones); m_nItemCount the grid's row count when the dialog closed.
//
// Life: constructed by its caller, filled by the lookup set-up or a derived class (SQL,
// columns, key, captions, options), run modally or created modeless or as a child (DynCreate),
// and read after it closes.
#pragma once

#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/lists/XListCtrl.h"
#include "tvframelib/params/ParamsResource.h"

// Sent by the dialog to its owner and to itself when its initialisation ends (wParam the
// dialog's window handle); answered as OnInitDlg.
constexpr UINT WM_GETPRM_INITDLG = WM_APP + 0x12;
// Width change from the grid: wParam the proposed list width, lParam the extra width per column.
constexpr UINT WM_GETPRM_WIDTHCHNG = WM_APP + 0x13;
// An in-place editor of the grid lost the focus (wParam its window, lParam the direction).
constexpr UINT WM_GETPRM_GRDLOSTFOCUS = WM_APP + 0x16;
// Row colours asked by the grid; passed on to a dialog parent with lParam a "%d|%d" text.
constexpr UINT WM_GETPRM_ROWCOLOR = WM_APP + 0x49;

class CGetPrmDlg : public CADODialog {
    DECLARE_DYNAMIC(CGetPrmDlg)

public:
    // Template 155 when `templateId` is 0.
    explicit CGetPrmDlg(CWnd* parent = nullptr, UINT templateId = 0);
    CGetPrmDlg(const CGetPrmDlg& other);
    ~CGetPrmDlg() override;
    // Copies the record-dialog settings, the grid's set-up and the options (not m_bNoFindBox).
    CGetPrmDlg& operator=(const CGetPrmDlg& other);
    // Copies a complete set-up from another lookup dialog: the options of operator= except
    // m_pHostWnd, the caption, the command lists and the whole grid set-up.
    void CopyVariables(CGetPrmDlg& other);

    // Runs InitialGrid once more without re-initialising the grid's selection settings.
    void ReInitGrid();

    // ---- overridables ------------------------------------------------------------------------
    virtual BOOL GrdCtrlLostFocus(CWnd* control, int forward);
    // Creates the dialog modeless from its template (155 when 0); FALSE when it cannot be made.
    virtual BOOL DynCreate(UINT templateId, CWnd* parent);
    virtual void InitialGrid();
    virtual void InitialColumns() {}
    virtual void SetInitFocusedItem();
    virtual void OnTarvoCommands();
    virtual void OnNew();
    virtual void OnOpen();
    virtual void OnRefresh();
    virtual void OnEditClear();
    virtual void OnEditClearAll();
    virtual void OnEditFind();
    virtual void OnFilter();
    virtual void OnFilePrint();
    virtual void OnExternal() {}
    virtual LRESULT OnInitDlg(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnWidthChng(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnGrdCtrlLostFocus(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnGridChangeRowColor(WPARAM wParam, LPARAM lParam);
    int OnCreate(LPCREATESTRUCT cs) override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL CtrlLostFocus(CWnd*, BOOL) override { return TRUE; }
    BOOL ContinueModal() override { return CMDIDialog::ContinueModal(); }
    INT_PTR DoModal() override;

    // The column widths that a width change gives (integer arithmetic): with `proportional`
    // the extra E = extra x n is spread in proportion to the widths and the last column takes
    // the rest; otherwise each column of positive width grows by `extra`.
    static std::vector<int> GrowWidths(const std::vector<int>& widths, int extra, BOOL proportional);

    BOOL m_bLoadAll = FALSE;
    CADOListCtrl::KEYSTRUCT m_KeyStruct;
    CXListCtrl m_Grid;
    CGLListCtrl m_CompanionList;
    BOOL m_bCompanion = FALSE;
    BOOL m_bAutoOne = FALSE;
    BOOL m_bCancelEmpty = FALSE;
    int m_nItemCount = 0;
    CString m_strGrdFields;
    BOOL m_bSQLParams = FALSE;
    BOOL m_bNoFindBox = FALSE;
    BOOL m_bCloseOnOK = TRUE;
    BOOL m_bPropWidths = FALSE;
    BOOL m_bStatusBar = TRUE;
    BOOL m_bNotifyParent = TRUE;
    CWnd* m_pHostWnd = nullptr;
    CString m_strSQLFormat;
    BOOL m_bReInit = FALSE;
    BOOL m_bAccelLoaded = FALSE;

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnSaveAs();
    DECLARE_MESSAGE_MAP()

private:
    void SendToGrid(UINT command);
    // The grid's SQL with its "%s" filled from the caller's list (see invariant 2).
    CString FillSQLFormat(const CString& format);
    void SetUpCompanion();
    void AutoClose();
    void RestoreSQLFormat();
    BOOL m_bBound = FALSE;
};
