// The lookup half of CParam: lookup fields wired to the dictionary, lookup dialogs filled for
// the code-and-description mode (1) and the dictionary-columns mode (76), and the modal run that
// keeps what the user chose.
#include "tvframelib/params/Param.h"

#include "tvframelib/controls/ParamsMessages.h"
#include "tvframelib/controls/XToolBar.h"
#include "tvframelib/lists/Column.h"
#include "tvframelib/params/GetPrmCtrl.h"

namespace {

constexpr UINT kLookupMenu = 5010;
constexpr UINT kLookupToolBar = 5041;
// Mode 1 builds its two columns in code, so it needs no open dictionary; mode 76 does.
constexpr int kModeCodeDescr = 1;
constexpr int kModeDictionary = 76;

CString SelectAll(const CString& table)
{
    return CString("SELECT * FROM ") + table;
}

void DisableRecordCommands(CGetPrmDlg& dialog)
{
    for (UINT id : {ID_TARVO_NEW, ID_TARVO_DELETE, ID_TARVO_DELETEALL, ID_TARVO_OPEN})
        dialog.DisableCommand(id);
}

// The common part of both lookup-field set-ups: names, templates and the field's own dialog.
void WireLookupField(CGetPrmCtrl* control, const CString& table, const CString& keyField, const CString& descrField,
                     UINT descrCtrlId, const CString& paramTable, int boundMode, const CString& boundField)
{
    control->SetTblName(table);
    control->SetFldName(keyField);
    control->SetDescrCtrl(descrCtrlId);
    control->SetFldPerigr(descrField);
    // Without a parameter table of its own, the control uses the lookup table for that as well.
    control->SetParamTable(paramTable.IsEmpty() ? table : paramTable);
    control->m_bBoundFixed = boundMode;
    control->m_strBoundField = boundField;
    control->GetGrid()->SetBufferMode(TRUE);
}

// The values of one selection column of `grid`, in row order, joined with its separator.
CString JoinSelection(const CADOListCtrl& grid, int column)
{
    // A column outside the selection yields an empty string instead of an error.
    const CStringList* values = column >= 0 && column < grid.CountSelCols() ? grid.GetSelList(column) : nullptr;
    CString all;
    if (!values)
        return all;
    // A flag rather than a test for empty text: with "," as separator, an empty first value
    // followed by B must give ",B", not "B".
    bool firstValue = true;
    for (POSITION pos = values->GetHeadPosition(); pos;) {
        if (!firstValue)
            all += grid.GetSeparator();
        all += values->GetNext(pos);
        firstValue = false;
    }
    return all;
}

} // namespace

// Sets a lookup control up from the dictionary entry of field. A null control counts as success,
// so callers cannot tell from the result whether anything was wired.
BOOL CParam::InitGetPrmCtrl(CGetPrmCtrl* control, const CString& field, const CString& table, const CString& keyField,
                            const CString& descrField, UINT labelId, UINT descrCtrlId, UINT statusBarId, int numericKey,
                            int boundMode, const CString& boundField, int noEdit, const CString& paramTable)
{
    if (!control)
        return TRUE;
    const FLDINFO info = GetFieldInfo(field);
    WireLookupField(control, table, keyField, descrField, descrCtrlId, paramTable, boundMode, boundField);
    if (m_bInitLookup)
        control->Initialize();
    // Without a connection here, the control keeps the one it already has.
    if (m_pConnection)
        control->m_pConnection = m_pConnection;
    // A field that searches a list of the form gets its key field from the list when it runs.
    const bool listMode = control->m_pList != nullptr;
    if (!listMode) {
        InitTextBox(control, field, labelId, statusBarId, control->GetParent(), CString());
        // A negative length is raised to 0 first, since the cast to UINT would turn -1 into a huge
        // limit.
        control->SetLimitText(static_cast<UINT>(std::max(0, info.nFldLen)));
    }
    control->m_bNumericKey = numericKey;
    // In list mode the key field goes in as the PRM_SQL_KFIELD placeholder, as its name is not
    // known yet.
    MakeLookupTemplates(table, listMode ? CString(PRM_SQL_KFIELD) : keyField, m_strJoin, control->m_strCheckSQL,
                        control->m_strBrowseSQL);
    if (noEdit)
        DisableRecordCommands(control->m_Dlg);
    control->m_strField = field;
    // This is the table CParam is working on, the one that owns the field, not the lookup table
    // passed in.
    control->m_strTable = m_strTable;
    return TRUE;
}

// The variant without the dictionary: limit, status, mask and tip come from the caller, and the
// empty parameter table passed on makes WireLookupField fall back to table.
BOOL CParam::InitGetPrmCtrl2(CGetPrmCtrl* control, UINT limit, const CString& status, const CString& mask,
                             const CString& tip, const CString& table, const CString& keyField, const CString& descrField,
                             UINT descrCtrlId, int numericKey, int boundMode, const CString& boundField, int noEdit)
{
    if (!control)
        return TRUE;
    WireLookupField(control, table, keyField, descrField, descrCtrlId, CString(), boundMode, boundField);
    if (m_bInitLookup)
        control->Initialize();
    if (m_pConnection)
        control->m_pConnection = m_pConnection;
    control->m_bNumericKey = numericKey;
    MakeLookupTemplates(table, keyField, m_strJoin, control->m_strCheckSQL, control->m_strBrowseSQL);
    InitTextBox2(control, status, tip, limit, 0, 0, mask);
    control->SetLimitText(limit);
    if (noEdit)
        DisableRecordCommands(control->m_Dlg);
    return TRUE;
}

// Adapts a dialog to SetUpGrid. Unlike the control set-ups, a null dialog is a failure here.
BOOL CParam::InitDlg(UINT mode, CGetPrmDlg* dialog)
{
    if (!dialog)
        return FALSE;
    if (m_bDlgMenu) {
        dialog->SetMenuID(kLookupMenu);
        dialog->SetToolBarID(kLookupToolBar);
    }
    // SetUpGrid writes through this host into the dialog, so the record source it settles on is in
    // dialog->m_strRecordSource afterwards, where the ExecDlg overloads read it.
    const GridHost host{dialog->m_Grid, dialog->m_strRecordSource, [dialog] { return dialog->GetDefCaption(); },
                        [dialog](const CString& caption) { dialog->SetDefCaption(caption); }};
    return SetUpGrid(mode, host, m_pInitSelWnd, m_nInitSelMsg, reinterpret_cast<LPARAM>(dialog));
}

// Gives the grid its source, columns and selection for mode 1 or 76. Mode 0 skips to the
// notification and the default selection; any other mode fails before the window is notified.
BOOL CParam::SetUpGrid(UINT mode, const GridHost& host, CWnd* notify, UINT message, LPARAM notifyArg)
{
    CXListCtrl& grid = host.grid;
    if (mode == kModeCodeDescr) {
        host.setCaption(m_strCaption);
        if (host.source.IsEmpty())
            host.source = SelectAll(m_strTable);
        grid.SetInitMode(grid.m_bSingleSel, grid.m_bCheckMarks);
        grid.SetDefTable(m_strTable);
        // The code column is named after the table: for a table COLOR the field is KCOLOR, next to
        // the fixed PERIGR. The record source must supply both names.
        grid.m_Columns.AddColumn(CString("Κωδικός"), CString("K") + m_strTable, 40, m_nCodeLen, 0, CString(), 200, 1, 0, 0,
                                 CString(), 0);
        grid.m_Columns.AddColumn(CString("Περιγραφή"), CString("PERIGR"), 40, m_nDescrLen, 0, CString(), 200, 1, 0, 0,
                                 CString(), 0);
    } else if (mode == kModeDictionary) {
        const TBLINFO info = GetTableInfo(m_strTable);
        // A caption the dialog already has is kept; the dictionary title only fills a gap.
        if (host.caption().IsEmpty())
            host.setCaption(info.strTitle);
        CString source = host.source;
        source.Trim();
        if (source.IsEmpty()) {
            // The first text that is not blank wins: the host's source, then m_strSQL, then the
            // dictionary's SQL, then a plain SELECT of the table. The trimmed copies serve only
            // the test; the text is stored as it was given.
            CString own = m_strSQL;
            CString stored = info.strSQL;
            own.Trim();
            stored.Trim();
            host.source = !own.IsEmpty() ? m_strSQL : !stored.IsEmpty() ? info.strSQL : SelectAll(m_strTable);
        }
        grid.SetDefSQL(host.source);
        grid.SetInitMode(grid.m_bSingleSel, grid.m_bCheckMarks);
        grid.SetDefTable(m_strTable);
        // A dialog whose set-up defined its own columns keeps them; the dictionary's would
        // stand beside them twice.
        if (grid.m_Columns.GetCount() == 0)
            AddZFields(&grid.m_Columns, m_strTable, m_strGrdFields);
    } else if (mode != 0) {
        return FALSE;
    }
    // SendMessage returns only once the window has handled it, so the window can adjust the
    // finished columns or define selection columns before the default below is considered.
    if (notify && message)
        notify->SendMessage(message, 0, notifyArg);
    if (grid.CountSelCols() == 0)
        grid.InitSelected(1, 0);
    return TRUE;
}

// Leaves the choice in m_strSelected and m_lstSelected. With joined set, rows (1, A) and (2, B)
// and separator "," give "1,2" in m_strSelected and the list 1, A, "1,2", "A,B": first values of
// the columns, then their joined values.
void CParam::ReadResults(CADOListCtrl& grid, bool joined)
{
    m_lstSelected.RemoveAll();
    m_nSelCols = grid.CountSelCols();
    const CStringList* first = grid.GetSelList(0);
    // With nothing selected the list stays empty, although m_nSelCols is already set.
    if (!first || first->IsEmpty())
        return;
    m_strSelected = first->GetHead();
    for (int col = 0; col < m_nSelCols; ++col) {
        const CStringList* values = grid.GetSelList(col);
        if (values && !values->IsEmpty())
            m_lstSelected.AddTail(values->GetHead());
    }
    if (!joined)
        return;
    m_strSelected = JoinSelection(grid, 0);
    for (int col = 0; col < m_nSelCols; ++col)
        m_lstSelected.AddTail(JoinSelection(grid, col));
}

// Prepares m_Dlg, runs a copy of it and takes the choice back. For mode 76 the caller must have
// opened the dictionary, as the table overloads do.
BOOL CParam::ExecDlg(int mode, _ConnectionPtr connection)
{
    m_pConnection = connection;
    m_Dlg.m_pConnection = connection;
    m_nMode = mode;
    if (!InitDlg(static_cast<UINT>(mode), &m_Dlg))
        return FALSE;
    // The columns exist only after InitDlg, and must be adjusted before the copy below is made,
    // which is what the user sees.
    InitZeroColWidths(&m_Dlg.m_Grid.m_Columns);
    ReInitColumns(&m_Dlg.m_Grid.m_Columns);

    CGetPrmDlg run(m_Dlg);
    run.m_Grid.m_strParamGroup = m_strTable;
    run.m_bNoFindBox = m_bNoFindBox;
    run.m_strGrdFields = m_strGrdFields;
    run.m_Grid.SetDefSQL(run.m_strRecordSource);
    CString initKey = m_strInitKey;
    initKey.Trim();
    // A blank key is not passed on, so the grid keeps its own initial selection.
    if (!initKey.IsEmpty())
        run.m_Grid.m_strInitSel = initKey;
    // On cancel the results of an earlier run remain in place, so callers must go by the return
    // value.
    if (run.DoModal() != IDOK)
        return FALSE;

    if (!run.m_Grid.GetBufferMode()) {
        try {
            run.m_Grid.InitKeyStruct(m_KeyStruct);
            run.m_Grid.GetKeyValues(m_KeyStruct);
        } catch (...) {
            // The key is a convenience for the caller; the choice itself stands.
        }
    }
    // The choice stays in m_Dlg's grid so that GetMultiSel can read it after the run.
    m_Dlg.m_Grid.DeleteSelections();
    // The lists, columns and count belong together: JoinSelection checks a column against the
    // count before it asks for the list. The lists are moved because run is destroyed on return.
    m_Dlg.m_Grid.m_pSelLists = std::move(run.m_Grid.m_pSelLists);
    m_Dlg.m_Grid.m_pSelCols = run.m_Grid.m_pSelCols;
    m_Dlg.m_Grid.m_nSelCols = run.m_Grid.m_nSelCols;
    // A single-selection grid needs only the first value of each column; otherwise the joined
    // values are added.
    ReadResults(m_Dlg.m_Grid, !m_Dlg.m_Grid.m_bSingleSel);
    return TRUE;
}

BOOL CParam::ExecDlg(const CString& caption, const CString& table, int descrLen, int codeLen, _ConnectionPtr connection)
{
    m_strCaption = caption;
    m_strTable = table;
    m_nDescrLen = descrLen;
    m_nCodeLen = codeLen;
    m_nMode = kModeCodeDescr;
    return ExecDlg(kModeCodeDescr, connection);
}

// Keeps the dictionary open around the whole run, because SetUpGrid reads the title, SQL and
// columns from it.
BOOL CParam::ExecDlg(const CString& table, _ConnectionPtr connection)
{
    m_strTable = table;
    m_nMode = kModeDictionary;
    // Set here although the inner ExecDlg does so too: OpenFields takes no connection argument and
    // runs before that call.
    m_pConnection = connection;
    OpenFields(m_strTable);
    const BOOL chosen = ExecDlg(kModeDictionary, connection);
    CloseFields();
    return chosen;
}

BOOL CParam::ExecSqlDlg(const CString& table, _ConnectionPtr connection, const CString& sql)
{
    m_strTable = table;
    m_nMode = kModeDictionary;
    m_strSQL = sql;
    // SetUpGrid prefers the dialog's own source and also stores its result there, so this
    // assignment is what makes sql replace the text of an earlier run. A blank sql falls back to
    // the dictionary.
    m_Dlg.m_strRecordSource = sql;
    m_pConnection = connection;
    OpenFields(m_strTable);
    const BOOL chosen = ExecDlg(kModeDictionary, connection);
    CloseFields();
    return chosen;
}

// Runs the caller's dialog itself, not a copy, and leaves m_Dlg alone. The choice is therefore
// found in m_strSelected and m_lstSelected, not through GetMultiSel. A source already in the
// dialog takes precedence over sql.
BOOL CParam::ExecDlg(CGetPrmDlg* dialog, _ConnectionPtr connection, const CString& table, const CString& sql)
{
    if (!dialog)
        return FALSE;
    m_pConnection = connection;
    dialog->m_pConnection = connection;
    m_strTable = table;
    m_strSQL = sql;
    m_nMode = kModeDictionary;
    OpenFields(m_strTable);
    BOOL chosen = FALSE;
    if (InitDlg(kModeDictionary, dialog)) {
        dialog->m_Grid.m_strParamGroup = m_strTable;
        dialog->m_Grid.SetDefSQL(dialog->m_strRecordSource);
        if (dialog->DoModal() == IDOK) {
            chosen = TRUE;
            CXListCtrl& grid = dialog->m_Grid;
            // A grid with check marks can hold several rows even when marked single-selection, so
            // it gets joined values too.
            ReadResults(grid, !grid.m_bSingleSel || grid.m_bCheckMarks);
        }
    }
    CloseFields();
    return chosen;
}

// Reads the selection ExecDlg moved into m_Dlg: rows 1 and 2 chosen with separator "," give "1,2"
// for column 0.
CString CParam::GetMultiSel(int column)
{
    return JoinSelection(m_Dlg.m_Grid, column);
}
