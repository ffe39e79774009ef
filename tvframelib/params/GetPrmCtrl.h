// CGetPrmCtrl: the complete lookup field of forms: the code-entry field checked against its
// table together with a lookup dialog that it owns as a set-up template. A browse ("..."
// button, Ctrl+".", the browse request, a prefix that several rows share) runs a copy of that
// dialog over the rows that begin with the entry, takes the chosen row's code as the text (or
// moves its list to the chosen row in list mode) and hands the focus to the next lookup field.
//
//  1. The browse query is the field's prefix query with its values written as literals: a text
//     with its quotes doubled, a numeric key as a number (a key that is not a number matches
//     no row), so an entry can never change what the query does.
//  2. A browse that is cancelled, or that cannot run (no connection), changes nothing: the
//     text, the list and the selected values stay as they were.
//  3. The lookup runs through the parameter engine (CParam::ExecDlg over the parameter table):
//     the dictionary gives the dialog its caption and columns (unless the dialog's set-up has
//     columns of its own), the typed entry selects its row when the rows are loaded, and the
//     chosen row's selection columns come back as the field's values.
#pragma once

#include "tvframelib/params/ADOGetPrmEditCtrl.h"
#include "tvframelib/params/GetPrmDlg.h"


class CGetPrmCtrl : public CADOGetPrmEditCtrl {
    DECLARE_DYNAMIC(CGetPrmCtrl)

public:
    CGetPrmCtrl();
    ~CGetPrmCtrl() override;
    // Copies the field's settings, the dialog's set-up, the next lookup field and the
    // companion setting.
    CGetPrmCtrl& operator=(const CGetPrmCtrl& other);

    // The dialog's grid, through which the set-up defines columns, SQL and key.
    CADOListCtrl* GetGrid() { return &m_Dlg.m_Grid; }
    CColumn* GetGrdCols() { return &m_Dlg.m_Grid.m_Columns; }
    void SetNextCtrl(CGetPrmCtrl* next) { m_pNextLookup = next; }
    CGetPrmCtrl* GetNextCtrl() const { return m_pNextLookup; }
    void SetParamID(int id, int) { m_nParamID = id; }
    int GetParamID() const { return m_nParamID; }
    void SetParamTable(const CString& table) { m_strParamTable = table; }
    CString GetParamTable() const { return m_strParamTable; }

    // Runs `dlg` (a copy) modally; on IDOK the field is repainted.
    void ExecDlg(CGetPrmDlg dlg);
    // "Δεν βρέθηκε." with OK; a nonzero `browse` opens the lookup afterwards.
    void NoRecsMsg(int browse) override;
    // The browse (see the class comment); FALSE when nothing was chosen.
    BOOL ExecuteBrowse(int) override;

    BOOL m_bUseCompanion = TRUE;
    CGetPrmDlg m_Dlg;
    CString m_strParamTable;
    CGetPrmCtrl* m_pNextLookup = nullptr;
    int m_nParamID = 0;

private:
    // Moves the list of list mode to the chosen row.
    void MoveListTo(const CString& code, CADOListCtrl::KEYSTRUCT& keys);
};
