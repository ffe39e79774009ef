// CInitList and CADOInitList: what the framework knows of a list without knowing the control.
//
//  1. The selection store holds one list of collected values per selection column; the
//     column-index array says which list column each selection column collects. Both are
//     rebuilt together by InitSelected with a count above 0.
//  2. The print texts start empty, empty and the session's application title.
//  3. Assignment copies the settings and the selection columns, never the collected values.
#pragma once

#include "tvframelib/lists/Column.h"

#include <memory>
#include <vector>

class CInitList {
public:
    CInitList();
    CInitList(const CInitList& other) = delete;
    virtual ~CInitList();
    CInitList& operator=(const CInitList& other);

    CString m_strHeaderCaption;
    CString m_strHeaderLeft;
    CString m_strFooterLeft;
    int m_bCheckMarks = 0;
    int m_bSingleSel = 1;
    CString m_strSeparator;
    int m_bResortAfterSave = 0;
    int m_bAllowSelStore = 1;
    CString m_strInitSel;
    std::vector<std::unique_ptr<CStringList>> m_pSelLists;   // empty: no selection store
    CColumn m_Columns;
    int m_nStatusLabelId = 0;
    std::vector<int> m_pSelCols;
    int m_nSelCols = 0;

    void SetDefHeaderCaption(const CString& text) { m_strHeaderCaption = text; }
    void SetDefHeaderLeft(const CString& text) { m_strHeaderLeft = text; }
    void SetDefFooterLeft(const CString& text) { m_strFooterLeft = text; }
    // A single-selection flag of 0 forces check marks on.
    void SetInitMode(int singleSel, int checkMarks);
    void SetSeparator(const CString& separator) { m_strSeparator = separator; }
    CString GetSeparator() const { return m_strSeparator; }
    // Rebuilds the store with `count` empty lists (0 changes nothing); the caller sets the columns.
    void InitSelected(unsigned count);
    // InitSelected(count, col1, col2, ...): 0 and nothing changed for a count of 0, or when the
    // store is not allowed and none exists; else the count.
    template <class... Cols>
    unsigned InitSelected(unsigned count, Cols... columns)
    {
        const int all[] = {static_cast<int>(columns)..., 0};
        return InitSelectedV(count, std::vector<int>(all, all + sizeof...(Cols)));
    }
    unsigned InitSelectedV(unsigned count, const std::vector<int>& columns);
    void SetInitSelected(unsigned selCol, int listCol);
    int CountSelCols() const { return m_nSelCols; }
    // The list column of a selection column; -1 out of range.
    int GetColNum(int selCol) const;
    int CountSelRows() const;
    CString GetSelected(int selCol, int row) const;
    // The list of one selection column; null when there is none.
    CStringList* GetSelList(int selCol) const;
    void DeleteSelections();
};

class CADOInitList : public CInitList {
public:
    CADOInitList() = default;
    CADOInitList& operator=(const CADOInitList& other);

    CString m_strDefTable;
    CString m_strDefSQL;
    int m_nKeyType = 0;
    int m_nOrderFields = 0;

    void SetDefSQL(const CString& sql) { m_strDefSQL = sql; }
    void SetDefTable(const CString& table) { m_strDefTable = table; }
    void SetKeyType(int type) { m_nKeyType = type; }
    void SetOrderFields(int n) { m_nOrderFields = n; }
    virtual int GetOrderFields() { return m_nOrderFields; }
};
