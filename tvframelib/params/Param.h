// CParam: sets up the data-entry controls, lookup fields and database lists of a form from the
// data dictionary (zTABLES, zFIELDS and the field messages, through the session's catalogue).
//
// A form makes one CParam, opens its table's dictionary with OpenFields and calls one set-up per
// control; the control receives its mask, text limit, message id, status text, tip, label id and
// the names of its field and table (which its Ctrl+F2 field information shows).
//
//  1. The dictionary is open (m_bFieldsOpen) or closed. OpenFields on an open object keeps the
//     current table and answers TRUE; a form that switches tables calls CloseFields first.
//  2. A field is described by the table recorded for it with SetColTable (exact key), else by
//     the current table. A field the dictionary does not know is text (200), left-aligned, with
//     length 0 and no texts; the set-ups still succeed.
//  3. The set-ups never report database or catalogue errors: the catalogue and the data object
//     report their own.
//  4. Values reach SQL as bound parameters; the prompt query binds language, table and number.
//  5. The object owns its connection reference, maps and lists and releases them on destruction.
#pragma once

#include "tvframelib/data/GenData.h"
#include "tvframelib/data/ParamRecords.h"
#include "tvframelib/lists/ADOListCtrl.h"
#include "tvframelib/params/GetPrmDlg.h"

#include "platform/ado/Ado.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

#include <functional>
#include <vector>

class CColourPicker;
class CColumn;
class CGetPrmCtrl;
class CWnd;
class CXCheck;
class CXComboBox;
class CXDateTimeCtrl;
class CXEdit;
class CXListBox;

class CParam : public CParamRecords {
public:
    CParam();
    ~CParam() override;
    CParam(const CParam&) = delete;
    CParam& operator=(const CParam&) = delete;

    // ---- dictionary access --------------------------------------------------------------------
    // FALSE for an empty (blank) name; TRUE without change when a dictionary is open already.
    BOOL OpenFields(CString table);
    // TRUE; what the catalogue loaded stays loaded.
    BOOL CloseFields();
    void SetTblName(const CString& table) { m_strTable = table; }
    CString GetTblName() const { return m_strTable; }
    // `field` (exact, case-sensitive key) is described by the dictionary of `table`.
    void SetColTable(const CString& field, const CString& table);
    // The record of `field` in its table's dictionary; an empty record without a table.
    FLDINFO GetFieldInfo(const CString& field);
    // An empty record for a blank name.
    TBLINFO GetTableInfo(CString table);
    static void ZeroFLDINFO(FLDINFO& info);
    static void ZeroTBLINFO(TBLINFO& info);
    // Keeps a reference to `connection` (the previous one is released); the data object uses it.
    void SetConnectionPtr(_ConnectionPtr connection);

    // ---- control set-ups (each TRUE) -------------------------------------------------------------
    BOOL InitTextBox(CXEdit* edit, const CString& field, UINT labelId, UINT statusBarId, CWnd* parent,
                     const CString& defaultPicture = CString());
    BOOL InitTextBox2(CXEdit* edit, const CString& status, const CString& tip, UINT limit, UINT statusBarId,
                      UINT messageId, const CString& mask);
    BOOL InitCheckBox(CXCheck* check, const CString& field, UINT labelId, UINT statusBarId, CWnd* parent = nullptr);
    BOOL InitComboBox(CXComboBox* combo, const CString& field, UINT labelId, UINT statusBarId, int initialSel);
    BOOL InitListBox(CXListBox* list, const CString& field, UINT labelId, UINT statusBarId);
    BOOL InitColorPicker(CColourPicker* picker, const CString& field, UINT labelId, UINT statusBarId);
    BOOL InitDateTime(CXDateTimeCtrl* control, const CString& field, UINT labelId, UINT statusBarId,
                      const SYSTEMTIME* time);
    // `date` is "yyyymmdd"; the time of day is midnight.
    BOOL InitDateTime(CXDateTimeCtrl* control, const CString& field, UINT labelId, UINT statusBarId,
                      const CString& date);
    // The yes/no confirmation field of a form; its question goes to the label `labelId` of
    // `owner` (of the edit's parent without owner).
    BOOL InitConfirmCtrl(CXEdit* edit, UINT labelId, UINT statusBarId, CWnd* owner);

    // ---- lookup fields and lookup dialogs -------------------------------------------------------
    // Sets up a lookup field: the form's dictionary field `field`, the searched table with its key
    // and description fields, the two query templates and the field's own lookup dialog. TRUE.
    BOOL InitGetPrmCtrl(CGetPrmCtrl* control, const CString& field, const CString& table, const CString& keyField,
                        const CString& descrField, UINT labelId, UINT descrCtrlId, UINT statusBarId, int numericKey,
                        int boundMode, const CString& boundField, int noEdit, const CString& paramTable = CString());
    // The same without the dictionary.
    BOOL InitGetPrmCtrl2(CGetPrmCtrl* control, UINT limit, const CString& status, const CString& mask,
                         const CString& tip, const CString& table, const CString& keyField, const CString& descrField,
                         UINT descrCtrlId, int numericKey, int boundMode, const CString& boundField, int noEdit);
    // Fills a lookup dialog for mode 1 (code and description) or 76 (dictionary columns); 0 does
    // only the common last steps; FALSE for any other mode.
    BOOL InitDlg(UINT mode, CGetPrmDlg* dialog);

    // The window whose grid a set-up fills (a lookup dialog, a list form): its grid, its SQL text
    // and its default caption.
    struct GridHost {
        CXListCtrl& grid;
        CString& source;
        std::function<CString()> caption;
        std::function<void(const CString&)> setCaption;
    };
    // Mode 1: caption m_strCaption, "SELECT * FROM" the table unless the host has SQL text, and
    // the code ("K" + table, m_nCodeLen) and description ("PERIGR", m_nDescrLen) columns. Mode 76:
    // caption and SQL text from the table's description unless the host has them (m_strSQL
    // first), and the dictionary columns of m_strGrdFields when the grid has none yet. Mode 0
    // fills nothing. Then `message` goes to `notify` (both set) with lParam `notifyArg`, and
    // column 0 becomes the selected column when there is none. FALSE, with nothing done, for any other mode.
    BOOL SetUpGrid(UINT mode, const GridHost& host, CWnd* notify, UINT message, LPARAM notifyArg);
    // Runs a copy of m_Dlg modally; TRUE when the user chose (OK). The results are read with
    // GetSelect and GetMultiSel; a run without OK leaves the previous results.
    BOOL ExecDlg(int mode, _ConnectionPtr connection);
    BOOL ExecDlg(const CString& caption, const CString& table, int descrLen, int codeLen, _ConnectionPtr connection);
    BOOL ExecDlg(const CString& table, _ConnectionPtr connection);
    BOOL ExecSqlDlg(const CString& table, _ConnectionPtr connection, const CString& sql);
    BOOL ExecDlg(CGetPrmDlg* dialog, _ConnectionPtr connection, const CString& table, const CString& sql);

    // ---- lists from the dictionary ---------------------------------------------------------------
    // Sets up a database list of a form; with `openFields` its columns come from the dictionary
    // of `fieldsTable` (of `table` when empty). TRUE.
    BOOL InitGrid(CADOListCtrl* list, const CString& table, const CString& sql, const CString& fields,
                  int openFields, const CString& fieldsTable = CString());
    // Adds a column per listed field (quotes removed, blanks skipped), or per dictionary field of
    // `table` without a list; column 0 becomes the key when none is. Hidden fields add nothing.
    void AddZFields(CColumn* columns, const CString& table, CString fields);
    void SetGrdFields(const CString& fields, int custom);
    void SetCustomWidths(const CString& targetCol, const CString& zeroCols);
    void SetInitSelMsg(CWnd* window, UINT message);
    // Moves the widths of m_strZeroCols onto m_strTargetCol (only when both are set and the
    // target exists), then gives the fields of m_strGrdFields their widths, masks and pictures
    // from the three column maps.
    void InitZeroColWidths(CColumn* columns);
    void ReInitColumns(CColumn* columns);

    // The two query templates of a lookup field over `table` and `key` (value placeholders of the
    // code-entry field): the check ("IN" the entered codes, `join` after the table) and the
    // prefix search ("LIKE" the entered text).
    static void MakeLookupTemplates(const CString& table, const CString& key, const CString& join, CString& check,
                                    CString& browse);

    // ---- results of the last lookup ------------------------------------------------------------
    // n 0: the first result; n >= 1: entry n of m_lstSelected (empty when that list is empty).
    // Throws the invalid-argument exception for n at or past a non-empty list's end.
    CString GetSelect(int n);
    // The values of one selection column of the last run joined with the grid's separator; empty
    // for a column past the selection columns or without a selected row.
    CString GetMultiSel(int column);

    _ConnectionPtr m_pConnection;
    CMap<CString, const CString&, int, int> m_mapColWidths{10};
    CMap<CString, const CString&, CString, const CString&> m_mapColMasks{10};
    CMap<CString, const CString&, CString, const CString&> m_mapColPictures{10};
    CADOListCtrl::KEYSTRUCT m_KeyStruct;
    CGetPrmDlg m_Dlg;
    BOOL m_bDlgMenu = TRUE;
    BOOL m_bInitLookup = TRUE;
    CString m_strInitKey;
    CString m_strJoin;
    BOOL m_bNoFindBox = FALSE;
    int m_nSelCols = 0;
    CString m_strTargetCol;
    CString m_strZeroCols;
    CString m_strSelected;
    CStringList m_lstSelected{10};
    int m_nMode = 0;
    CString m_strTable;
    CGenData m_Data;
    CString m_strCaption;
    int m_nDescrLen = 0;
    int m_nCodeLen = 0;
    CString m_strSQL;
    BOOL m_bCustomFields = FALSE;
    CString m_strGrdFields;
    BOOL m_bFieldsOpen = FALSE;
    CWnd* m_pInitSelWnd = nullptr;
    UINT m_nInitSelMsg = 0;
    CMap<CString, const CString&, CString, const CString&> m_mapColTables{10};

protected:
    // One column from the catalogue's record of `field`; nothing for a hidden field.
    void AddMemFld(const CString& field, CColumn* columns);
    // One column from the current row of a zFIELDS query held by `data`; nothing when hidden.
    void AddFld(CGenData* data, CColumn* columns);

private:
    // The results of an OK run, read from the grid whose selection store holds them.
    void ReadResults(CADOListCtrl& grid, bool joined);
    // The Prompt of message `number` of `table` read from zMESSAGES_APP in the data object's
    // language; `defaultText` when there is none, it is blank or the query fails.
    CString GetTableMsgPrompt(const CString& table, const CString& defaultText, int number);
    // The dictionary part common to the check box, combo box, list box and colour picker.
    template <class Control>
    void InitFromField(Control* control, const CString& field, UINT labelId, UINT statusBarId);
};

// The names of a comma-separated field list with single quotes removed, each trimmed, blanks
// left out.
std::vector<CString> SplitFieldList(CString list);

// Registers the data dictionary of the record-editing mixin's dictionary-built grid
// (CInitMDI::SetGridDictionary); the library does this when it is loaded.
void InstallGridDictionary();
