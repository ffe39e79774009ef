// CParamSQL: builds the SELECT of a user-configurable browser from its stored definition (the
// window class's tables, joins, output columns and the lines each user or group may see).
//
//  1. Class name, flag, user name and group code reach the database as bound parameters.
//  2. Every build starts afresh: m_bValid TRUE, m_strSQL and the column settings empty; a
//     build that fails leaves m_bValid FALSE and m_strSQL empty.
//  3. The stored fragments go into the SELECT only when they pass IsSafeName/IsSafeFragment:
//     table, field and alias names are plain identifiers, custom expressions and join texts
//     hold no statement separator or comment, and a join text starts with a join. A line that
//     fails makes the whole build invalid (no partial browser).
//  4. Columns come in order of AA; the key fields of the key table that are not lines of the
//     class follow last, so a row can always be found again by its key.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/CollectionsArray.h"
#include "platform/mfc/String.h"

class CADOListCtrl;
class CParam;

// One column setting of a browser.
struct tagSTH_REC {
    CString strField;   // output column name
    CString strTable;   // message group whose dictionary describes the column
    CString strTitle;
    int nWidth = 0;     // 0: keep
};

class CParamSQL {
public:
    CParamSQL() = default;
    virtual ~CParamSQL();
    CParamSQL(const CParamSQL&) = delete;
    CParamSQL& operator=(const CParamSQL&) = delete;

    // Builds the browser of `className`/`classFlag` for the user and group (invariant 2).
    void SetSqlGridParams(const CString& className, const CString& classFlag, const CString& userName,
                          const CString& userGroup);
    // Widths above 0 and non-blank titles to the list's columns of the same field; TRUE when one
    // was applied, FALSE for a missing list or no settings.
    static BOOL SetGridColSize(CADOListCtrl* list, CArray<tagSTH_REC, tagSTH_REC&>* columns);
    // The message group of each setting that has one to `param` (CParam::SetColTable).
    static void SetGridColTable(CADOListCtrl* list, CArray<tagSTH_REC, tagSTH_REC&>* columns, CParam* param);

    // A plain identifier: letters (Greek too), digits and "_", not starting with a digit,
    // optionally "dbo." in front or the whole name in brackets.
    static bool IsSafeName(const CString& name);
    // Free of ";", "--" and "/*"; a join (`join` TRUE) starts with JOIN, INNER, LEFT, RIGHT,
    // FULL, CROSS or OUTER.
    static bool IsSafeFragment(const CString& text, bool join);

    _ConnectionPtr m_pConnection;
    CString m_strFrom;
    CString m_strSelect;
    CString m_strColumns;
    CString m_strAliasPrefix;
    CString m_strWhere;
    BOOL m_bValid = TRUE;
    CString m_strSQL;
    CArray<tagSTH_REC, tagSTH_REC&> m_arrColumns;
};
