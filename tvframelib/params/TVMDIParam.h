// CTVMDIParam: opens a parameter table (a small code table of the application, or any table
// described in the data dictionary) for browsing and editing in a list form view in its own MDI
// child frame.
//
// The caller names the table and the connection (for a code table also a caption and the lengths
// of code and description), may fill the column maps, the notification pair, the find-box flag,
// the selected codes and the standard-menu flag, and calls one ExecDlg. The driver sets up the
// view's SQL text, default table and columns (code and description, or the dictionary's), lets the
// notified window adjust the view, gives the view the identifier "CTVMDIParam_<table>_<fields>"
// and opens it modeless.
//
// Invariants:
//  1. A driver is used for one ExecDlg and may be destroyed right after: an opened view belongs to
//     its frame. The internal view is deleted by the driver only while it was never handed to a
//     frame (a failed set-up, or no ExecDlg at all).
//  2. Modes: 1 code table, 76 dictionary table, 0 no SQL or column set-up; any other mode opens
//     nothing and answers FALSE.
//  3. The table reaches query texts only as a plain identifier (letters, digits, "_", optionally
//     "dbo." or in brackets); any other name opens nothing and answers FALSE.
//  4. Two drivers for the same table and field list never open two forms: the second brings the
//     first forward and answers FALSE.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"

#include <memory>

class CParam;
class CTVFormListView;
class CWnd;

class CTVMDIParam {
public:
    CTVMDIParam();
    // Empties the maps, forgets the notification window and the view, deletes the parameter
    // object and releases the connection (and an internal view that was never opened).
    virtual ~CTVMDIParam();
    CTVMDIParam(const CTVMDIParam&) = delete;
    CTVMDIParam& operator=(const CTVMDIParam&) = delete;

    // Deletes the driver (made with new).
    void Terminate();
    // The driver's connection, also the parameter object's.
    void SetConnectionPtr(_ConnectionPtr connection);
    void SetGrdFields(CString fields, int count);

    // Sets up `view` for `mode` (see invariant 2); FALSE for another mode, a null view or a
    // table that is not a plain identifier.
    BOOL InitDlg(UINT mode, CTVFormListView* view);
    // A code table: caption, table and the field lengths, then ExecDlg(1, connection).
    BOOL ExecDlg(CString caption, CString table, int descrLength, int codeLength, _ConnectionPtr connection);
    // A dictionary table: ExecDlg(76, connection) with the table's dictionary open.
    BOOL ExecDlg(CString table, _ConnectionPtr connection);
    // As the previous one with the caller's SQL text for the view.
    BOOL ExecSqlDlg(CString table, _ConnectionPtr connection, CString sql);
    // Opens the internal view; FALSE when the set-up failed or the frame refused it (a form of the
    // same identifier is open; it comes to the front).
    BOOL ExecDlg(int mode, _ConnectionPtr connection);
    // Opens a view of the caller's class (dictionary mode), identified by its class name, the
    // table and the field list. The view deletes itself when it does not open; a view whose set-up
    // failed stays the caller's.
    BOOL ExecDlg(CTVFormListView* view, _ConnectionPtr connection, CString table, CString sql);

    // The internal view: null once handed to a frame that refused it.
    CTVFormListView* GetView() const { return m_pView; }
    CParam* GetParam() const { return m_pParam.get(); }

    _ConnectionPtr m_pConnection;
    CString m_strGrdFields;
    int m_nGrdFields = 0;
    CString m_strTable;
    CString m_strSQL;
    BOOL m_bSQL = FALSE;
    int m_nMode = 0;
    // Copied to the view's mixin: no find box on its toolbar.
    BOOL m_bNoFindBox = FALSE;
    CString m_strSelected;
    CString m_strCaption;
    int m_nDescrLen = 0;
    int m_nCodeLen = 0;
    // The view gets the menu 5010 and the toolbar 5041.
    BOOL m_bStdMenu = TRUE;
    CMap<CString, const CString&, int, int> m_mapColWidth{10};
    CMap<CString, const CString&, CString, const CString&> m_mapColMask{10};
    CMap<CString, const CString&, CString, const CString&> m_mapColPicture{10};
    CWnd* m_pNotifyWnd = nullptr;
    UINT m_nNotifyMsg = 0;

private:
    // Widths, masks and pictures of the maps to the columns of m_strGrdFields.
    void ReInitColumns();
    // What the parameter object needs of the driver's settings.
    void PassSettings();

    std::unique_ptr<CParam> m_pParam;
    CTVFormListView* m_pView = nullptr;
    // The internal view was given to a frame (it belongs to the frame, or is gone).
    BOOL m_bViewHandedOver = FALSE;
};
