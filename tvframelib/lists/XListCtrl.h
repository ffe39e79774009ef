// CXListCtrl: the database-bound list whose rows are created, changed and deleted in place.
//
// An edit runs cell by cell: each cell gets an editor over it (by the column's editor type), the
// value goes back into the cell, and after the last editable column the row is saved. With
// m_bSelfSave on the list writes the row through its editing data object m_GenDataEdit; with it
// off the parent does the record work on the grid notifications below. Every step is told to
// the parent (sent, never posted) so that it can take part or refuse.
//
// Invariants:
//  1. The key queries (FormatDefSql, MkKeySQLStr, GenSQLKodikos) carry every value taken from a
//     cell or an editor as a bound parameter ('?' markers, values in m_editParams in order);
//     field names come only from the column definitions. A row the list read (or wrote) is
//     found by its stored values (CADOListCtrl::StoredRow), never by its texts, and a change
//     writes only the cells that no longer show their stored value.
//  0. Rows are written and deleted by the write key (CADOListCtrl::WriteKeyColumns): the key
//     columns, else the table's primary key when the list shows it; a list that writes itself
//     and has neither refuses every record command with NoKeyText, never by another column.
//     An identity column is never written: after an insert the row takes the number the
//     database gave it (SCOPE_IDENTITY()), and can be changed and deleted at once.
//  1a. Every cell goes to the database as the value its column reads from it
//     (CADOListCtrl::ColumnValue: a number by the picture or the user's locale, as its field's
//     type; a date as a date, NULL when empty), never as a text for the driver to read. A text
//     that is no value of its column is refused with the list's own message naming the value
//     and the column (RefuseValue): when the cell is left (CtrlLostFocus), and again before a
//     row is written, which then opens that cell again or puts the row back; a text longer
//     than its field is refused so too. After a write (a new or a changed row) the row is read
//     back by its write key through the list's statement, and every cell shows what the
//     database holds, as a loaded row shows it (rounded decimals, dates in the list's form,
//     joined and looked-up names).
//  2. At most one editor exists; m_nEditorKind is -1 without one.
//  3. A failed update, a refused save or a cancelled editor puts the row's old texts back (or
//     removes the new row) and ends with WM_XLIST_EDITEND (1, mode).
//  4. m_dwMode keeps the mode of the last edit until the next one starts. An edit started with
//     the insert key ("-") enters a new row; one started with the edit key ("$") or any other
//     start key (a typed character, "." ...) changes the row as the edit key does: the editor
//     opens on the cell's text and every edited cell is written back, so a cell never shows a
//     value its row does not hold.
//  5. MDI flow (m_bModelessEdit): one modeless editor lives from EditSubLabelMdi until its
//     WM_XLIST_MDICLOSE; from EditSubLabelMdi until EndEditMdi the rest of the frame is disabled
//     and clicks other than a left click on the list are ignored. An editor is never deleted
//     inside its own message: a closed editor waits in m_retiredEditors until the next edit
//     starts or the list goes.
#pragma once

#include "tvframelib/lists/ADOListCtrl.h"
#include "tvframelib/lists/FldCustLP.h"
#include "tvframelib/lists/XListCellEditor.h"

#include <memory>

// Grid notifications to the parent (wParam, lParam as noted).
constexpr UINT WM_XLIST_OPENDATA = WM_APP + 0x0F;     // row, mode: the editing SQL was built
constexpr UINT WM_XLIST_INITDLG = WM_APP + 0x12;      // editor window is up (to the list)
constexpr UINT WM_XLIST_SAVEFIELD = WM_APP + 0x14;    // row, column; nonzero: the parent saved it
constexpr UINT WM_XLIST_LEAVECELL = WM_APP + 0x16;    // control, forward; nonzero lets it leave
constexpr UINT WM_XLIST_UPDATEREC = WM_APP + 0x18;    // row, mode; 0 refuses the save
constexpr UINT WM_XLIST_INSERTREC = WM_APP + 0x19;    // row, mode; nonzero: go on
constexpr UINT WM_XLIST_DELETEREC = WM_APP + 0x1A;    // row, mode; nonzero: deleted
constexpr UINT WM_XLIST_OPENREC = WM_APP + 0x1B;      // row, mode
constexpr UINT WM_XLIST_CLOSEREC = WM_APP + 0x1C;     // row, mode
constexpr UINT WM_XLIST_EDITORFILLED = WM_APP + 0x22; // editor window, column
constexpr UINT WM_XLIST_CELLSET = WM_APP + 0x23;      // row, column
constexpr UINT WM_XLIST_COMMAND = WM_APP + 0x24;      // row, 1 new / 4 open / 2 delete / 16 all
constexpr UINT WM_XLIST_EDITEND = WM_APP + 0x25;      // 0 saved or ended / 1 cancelled, mode
constexpr UINT WM_XLIST_SELFCLOSE = WM_APP + 0x26;    // row, mode
constexpr UINT WM_XLIST_SELFOPEN = WM_APP + 0x27;     // row, mode
constexpr UINT WM_XLIST_SELFUPDATE = WM_APP + 0x28;   // 0, mode; nonzero: the parent updated
constexpr UINT WM_XLIST_UPDATED = WM_APP + 0x29;      // 0 updated / 1 failed, mode
constexpr UINT WM_XLIST_BEFORECELL = WM_APP + 0x2B;   // list window, mode
constexpr UINT WM_XLIST_AFTERCELL = WM_APP + 0x2C;    // list window, mode; nonzero cancels
constexpr UINT WM_XLIST_EDITORSHOW = WM_APP + 0x39;   // editor, column
constexpr UINT WM_XLIST_CELLVALUE = WM_APP + 0x3A;    // list window, CString* (may be changed)

// Editing modes (m_dwMode).
constexpr DWORD XLIST_MODE_NONE = 0;
constexpr DWORD XLIST_MODE_NEW = 1;
constexpr DWORD XLIST_MODE_DELETE = 2;
constexpr DWORD XLIST_MODE_CHANGE = 4;
constexpr DWORD XLIST_MODE_DELETEALL = 16;

class CXListCtrl;

// How the list prints itself as a text report. The report is the print subsystem's
// (CXListPrint2Txt), which registers this when the library is loaded (InstallListReport in
// XListPrint2Txt.h); without a registration the list prints nothing.
class IXListReport {
public:
    virtual ~IXListReport() = default;
    // Prints `list` over `sql` through the session's print manager; the manager's result.
    virtual int Print(CXListCtrl& list, const CString& sql) = 0;
};

class CXListCtrl : public CADOListCtrl {
    DECLARE_DYNCREATE(CXListCtrl)

public:
    CXListCtrl();
    ~CXListCtrl() override;
    CXListCtrl& operator=(const CXListCtrl& other);
    void CopyVariables(const CXListCtrl& other);

    // ---- record work ------------------------------------------------------------------------
    BOOL InsertRec();
    BOOL DeleteRec();
    void OpenRec();
    BOOL UpdateRec();
    void CloseRec();
    BOOL Move2Key(int row);
    DWORD GetMode() const { return m_dwMode; }
    void SetMode(DWORD mode) { m_dwMode = mode; }
    void SetMsgInProgress(BOOL on) { m_bMsgInProgress = on; }
    CString GetOldValue(int column) const;
    int GetPrevOrNextItem();
    void SaveColWidths() {}
    // The print widths of "EID_CODE" (the company's code picture) and "EID_PERIGR" (the rest
    // of the code-and-description width, 45 when the company gives none) for the print-out.
    void setEidCodePerigrLen();
    // Prints the list as a text report (CXListPrint2Txt) through the session's print manager,
    // which asks for the output: m_strPrintSQL, else the default SQL in the list's order; the
    // widths of m_FldCustLP. The print manager's result (FALSE when cancelled or when nothing
    // was printed, or when no report is registered).
    int Print() override;
    // Registers how lists print (null: not at all); answers the previous registration.
    static IXListReport* SetReport(IXListReport* report);
    // Saves the edited row (the last column passed); see the class comment.
    BOOL SaveValues();
    // Loads the rows (CADOListCtrl::LoadItems); a list that writes its rows itself and has no
    // write key then says so once per table, on the parent's status (ReportFailure).
    void LoadItems() override;

    // ---- editing ----------------------------------------------------------------------------
    // Edits row `row` from `column` on: "-" enters a new row, every other start key changes the
    // row as the edit key "$" does (invariant 4). Always null.
    CWnd* EditSubLabel(int row, int column, WORD key) override;
    virtual BOOL SaveField(int row, int column);
    virtual BOOL CtrlLostFocus(CWnd* control, int forward);
    virtual void SetCtrlData(CString text);
    virtual CString GetCtrlData();
    virtual BOOL GetEdit();
    virtual BOOL GetDateTime() { return TRUE; }
    virtual BOOL GetCombo();
    virtual BOOL GetGetPrm();
    virtual BOOL GetUserGetPrm();
    virtual void GetEditMdi();
    virtual void GetGetPrmMdi();
    // Fill the editor whose window is `editor` (WM_APP+0x12); other editors are left alone.
    virtual void InitEdit(UINT_PTR editor);
    virtual void InitPrm(UINT_PTR editor);
    virtual void InitUserPrm(UINT_PTR editor);
    virtual void InitCombo(UINT_PTR editor);
    // An editor's window is up: fills it by the column's editor type, then WM_APP+0x22; 1.
    virtual LRESULT OnInitDlg(WPARAM wParam, LPARAM lParam);
    // The grid editor of `kind` (column editor type: 0 text, 1 choice, 4 lookup, 5 user lookup;
    // `mdi` the modeless ones, where text, choice and user lookup share the text editor).
    // Null when no such editor exists: the dialog flow then asks AskCellValue, the MDI flow
    // passes the cell unchanged. The list owns what it returns.
    virtual CXListCellEditor* CreateCellEditor(int kind, BOOL mdi);
    // Registers the lists' grid editors (null: none); answers the previous registration.
    static IXListCellEditors* SetCellEditors(IXListCellEditors* editors);
    // The editor of the current cell, null without one.
    CXListCellEditor* GetCellEditor() const { return m_pCellEditor.get(); }

    // ---- fields -----------------------------------------------------------------------------
    CString m_strEditSQL;
    std::vector<_variant_t> m_editParams;   // values of the '?' markers of m_strEditSQL
    int m_bAllowNew = 1;
    int m_bAllowEdit = 1;
    int m_bAllowDelete = 1;
    int m_bAllowDeleteAll = 1;
    int m_bEditable = 1;
    int m_bSelfValidate = 1;
    int m_bSelfSave = 1;
    int m_bAutoNew = 0;
    int m_nCurCol = 0;
    int m_bRelocate = 1;
    int m_bConfirmDelete = 1;
    CString m_strPrintSQL;
    CFldCustLP m_FldCustLP;
    DWORD m_dwMode = XLIST_MODE_NONE;
    int m_bModeSet = 0;
    int m_bEditorForward = 0;
    int m_bMsgInProgress = 0;
    CStringList m_lstOldValues;
    int m_nCurRow = 0;
    CRect m_rcEditCell;
    int m_bPassForward = 0;
    int m_nMdiMove = 0;
    int m_bMdiEnded = 0;
    int m_bMdiAccepted = 0;
    CString m_strMdiValue;
    // The editor of the current cell: its kind (the column's editor type, -1 without one), its
    // value and whether it is being cancelled.
    int m_nEditorKind = -1;
    CString m_strEditorValue;
    int m_bEditorCancelling = 0;

protected:
    // Where the written row cannot be read back by its key: each cell SaveField wrote shows
    // the value its field now holds in the editing recordset, as a loaded row shows it (by the
    // column's picture; a decimal at the field's scale), not the text that was typed.
    void ShowWrittenValues();
    // Whether SaveField writes the field of cell (row, column): not for a column without a
    // field, with one in m_strSkipFields or an identity column, nor for a cell of a changed row that still shows
    // its stored value (of a row without stored values: its text when the change began).
    BOOL WritesField(int row, int column);
    // The first column a save of the current row would write (below m_nCurCol) whose cell
    // holds no value of its column (CellValue); -1 when all do, or when the list does not
    // write the row itself. `refusal` gets the list's message naming the value and the column.
    int UnreadableCell(CString& refusal);
    // Whether column `column` has an editor of its own that can open on it again.
    BOOL CanEditAgain(int column) const;
    // Shows the list's refusal of a value (a message box; leave questions are answered 0
    // meanwhile) and tells the parent (m_strLastError, WM_ADOLIST_STATUSMSG).
    void RefuseValue(const CString& refusal);
    // What the user does in the editor of the current cell: the value and the direction in
    // which the cell is left (1 forwards, 0 backwards); FALSE when the editor is cancelled (Esc).
    // Called again, with the editor's value, while the list refuses to let the cell go.
    virtual BOOL AskCellValue(int kind, CString& value, int& forward);
    // Opens the editor of `kind` on the current cell and runs it to its end: TRUE when it ended
    // with a value the list accepted (or at once for a read-only column).
    BOOL RunEditor(int kind);
    CString StartValue(int kind) const;
    void CalcStyle_Rect(int row, int column);
    void EditSubLabelMdi(int row, int column, DWORD key);
    void EndEditSubLabelMdi();
    // Saves the row (or, without `save`, cancels the edit) and ends the MDI edit; FALSE when a
    // cell that holds no value of its column opened again instead (the edit goes on).
    BOOL EndEditMdi(BOOL save);
    void EditCellMdi(int row, int column);
    // Enables or disables the form around the list while a cell is edited in the modeless
    // editor: the frame's enabled flag, the view's other controls, the header and a shared
    // scroll bar; the list itself stays enabled.
    void EnableMdiParent(BOOL enable);
    // The scroll bar the list shares with its siblings for `bar` (SB_HORZ, SB_VERT), as a
    // splitter's panes do; none by default.
    virtual CScrollBar* GetScrollBarCtrl(int bar) const
    {
        (void)bar;
        return nullptr;
    }
    void SetParentStatusBarText();
    // The last steps of every Init function: owner window, field name, the status label.
    void FinishInit(CXListCellEditor& editor);
    // Opens a grid editor of `kind` in the dialog flow; see GetEdit.
    BOOL OpenDialogEditor(int kind);
    BOOL RunCellEditor(CXListCellEditor* editor, int kind);
    // Mode, cell, number and date flags and the start value of a new editor.
    void PrepareEditor(CXListCellEditor& editor, const CString& start, BOOL textEditor);
    // The column's message id (text editors), message text and tool tip on the editor's control.
    void SetControlPrompts(CXListCellEditor& editor, BOOL withMessageId);
    // Creates the MDI editor of `kind` and shows it, or passes the cell when it cannot be edited.
    void OpenMdiEditor(int kind);
    // The cell is left without an editor (read-only, or a type without one): its text stands.
    void PassMdiCell(const CString& value);
    void RetireEditor();
    BOOL MdiEditRunning() const { return m_bModelessEdit && m_bEditing; }
    // Whether `column` is the last column of the write key (WriteKeyColumns).
    BOOL IsLastKey(int column);
    // Whether the database numbers the write key (one of its columns is an identity): every
    // new row's key is then its own, and no typed key is checked for a row that has it.
    BOOL KeyNumbered();
    // Self-managed saving without a write key: refuses with NoKeyText (a message box and the
    // parent's status) and answers TRUE; FALSE when the list may write and delete.
    BOOL RefusedWithoutKey();
    // Whether the editing recordset of a change holds the row; refuses with the list's message
    // when another user deleted it or changed its key meanwhile.
    BOOL FoundRowToWrite();
    CString FormatDefSql(const CStringList* values, BOOL group);
    void MkKeySQLStr(CString& where, int column, const CStringList* values);
    CString GenSQLKodikos(int column, const CString& value);
    void OpenData(const CStringList* values, BOOL group);
    BOOL DataAction();
    void CancelEdit();
    void DestroyCtrls();
    void NullPointers();
    LRESULT Notify(UINT message, WPARAM wParam, LPARAM lParam);
    void SendStatus();
    BOOL AskYesNo(UINT number, const char* defaultText);
    void ShowWarning(UINT number, const char* defaultText);
    // The key condition of one column into `where` (joined with AND), its value bound in `params`.
    void AddKeyCondition(CString& where, std::vector<_variant_t>& params, int column, CString value, BOOL unmask);

    void OnSetFocus(CWnd* old);
    void OnLButtonDown(UINT flags, CPoint point);
    // Right, middle and double clicks: ignored while an MDI edit runs.
    LRESULT OnOtherClick(WPARAM, LPARAM);
    LRESULT OnInitDlgMsg(WPARAM wParam, LPARAM lParam) { return OnInitDlg(wParam, lParam); }
    LRESULT OnMdiCtrlSetValues(WPARAM, LPARAM);
    LRESULT OnMdiCtrlClose(WPARAM, LPARAM);
    LRESULT OnCtrlFocusIsLost(WPARAM, LPARAM) { return 0; }
    LRESULT OnCtrlLostFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnSaveFieldMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnAfterKeyDown(WPARAM, LPARAM) { return 0; }
    void OnNewRecord();
    void OnEditRecord();
    void OnDelRecord();
    void OnDelAllRecord();
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CXListCellEditor> m_pCellEditor;
    std::vector<std::unique_ptr<CXListCellEditor>> m_retiredEditors;
    std::vector<int> m_writtenColumns;   // the columns the last save wrote (SaveField)
    CString m_strNoKeyTold;              // the table whose missing write key LoadItems told
};
