// CAdminGridDialog: the common part of the administration's list dialogs (users, user groups,
// the user selection, a user's printers): one grid over a table of the database, filled from
// the table's data dictionary, with find, refresh, print and the grid's width proposal.
//
//  1. The grid's first column identifies a row when the dictionary names no key, so that the
//     grid's own deletion always finds its row by a bound key.
//  2. Hidden columns (width 0) stay hidden when the grid proposes a wider layout.
#pragma once

#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/lists/XListCtrl.h"

class CAdminGridDialog : public CADODialog {
    DECLARE_DYNAMIC(CAdminGridDialog)

public:
    CAdminGridDialog(UINT templateId, UINT gridId, int widthPadding, CWnd* parent);
    ~CAdminGridDialog() override;

    void DoDataExchange(CDataExchange* dx) override;

    CXListCtrl m_grid;

protected:
    // Sets the grid up on `connection` from the dictionary of `table` with the fields `fields`
    // and the query `sql` (single selection, page by page).
    void SetUpGrid(const _ConnectionPtr& connection, const CString& table, const CString& sql, const CString& fields);
    // Draws the columns, loads the rows and focuses the first one.
    void LoadGrid();
    // The first column's text of the focused row; empty without one.
    CString FocusedKey();
    // The first column's text of the first selected row; empty without one.
    CString SelectedKey();

    void OnTarvoFind();
    void OnTarvoRefresh();
    void OnFilePrint();
    LRESULT OnWidthChng(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    UINT m_nGridId;
    int m_nWidthPadding;
};
