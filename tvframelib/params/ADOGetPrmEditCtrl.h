// CADOGetPrmEditCtrl: the code-entry field bound to a table: the typed code is checked against
// the table's key field, the row's description shows in the parent's description control, a
// unique prefix completes the code, and every outcome is reported to the parent.
//
//  1. The entered code, each code of a multi-code entry, the prefix pattern and the bound value
//     reach SQL only as bound parameters; a numeric key takes digits only, and an entry that is
//     not a number matches no row without a query.
//  2. The field never keeps a recordset open between calls; a query that does not open counts as
//     no row.
//  3. m_strLastValid spares a repeated check of the same text a query, unless m_bForceCheck is set
//     or m_bBufMode is FALSE.
//  4. The parent may reverse any outcome through the BOOL of WM_PRM_VALIDATED and may take over
//     the not-found message by answering WM_PRM_NOTVALID with nonzero.
#pragma once

#include "tvframelib/params/GetPrmEditCtrl.h"

#include "platform/ado/Ado.h"

#include <vector>

class CGenData;

// A query text with its bound values, in order ("?" marks each one in the text).
struct CPrmQuery {
    CString sql;
    std::vector<CString> values;
    // The entry can match no row (a numeric key given a text that is not a number).
    bool matchesNothing = false;

    // The text with each marker replaced by its value as a literal, for a query that a grid
    // runs as text: a text with its quotes doubled; with `numericKey` a number as it stands and
    // any other value as NULL, which matches no row. Markers inside quoted literals stay.
    CString LiteralText(BOOL numericKey) const;
};

class CADOGetPrmEditCtrl : public CGetPrmEditCtrl {
    DECLARE_DYNAMIC(CADOGetPrmEditCtrl)

public:
    CADOGetPrmEditCtrl();
    ~CADOGetPrmEditCtrl() override;
    CADOGetPrmEditCtrl& operator=(const CADOGetPrmEditCtrl& other);

    void SetBufMode(BOOL on) { m_bBufMode = on; }
    void SetTblName(const CString& name) { m_strTblName = name; }
    CString GetTblName() const { return m_strTblName; }
    void SetFldName(const CString& name) { m_strFldName = name; }
    CString GetFldName() const { return m_strFldName; }
    void SetFldPerigr(const CString& name) { m_strFldPerigr = name; }
    CString GetFldPerigr() const { return m_strFldPerigr; }

    // The query of `sqlTemplate` for the current entry; `exact` for the check (IN list of the
    // codes), else the prefix search.
    CPrmQuery FormatSQL(const CString& sqlTemplate, BOOL exact);
    // 0 no row, 1 exactly one row, 2 two or more rows begin with the entry; the rows stay open in
    // `rows` (closed by the caller). A missing connection or a failed query counts as 0.
    int GetRecs(CGenData& rows);

    void PutPerigr(CGenData* row);
    void PutPer2NextCtrl(const CString& value);
    void PutPer2PrevCtrl(const CString& value);

    BOOL Validate() override;
    void CheckValueNoList() override;
    virtual void CheckValueNoListOld();
    void CheckValueList() override;
    void ActionNoList(UINT ctrl) override;
    void ClearPerigr() override;

    _ConnectionPtr m_pConnection;
    CString m_strCheckSQL;
    CString m_strBrowseSQL;
    CString m_strCountSQL;
    CString m_strBoundField;
    CString m_strNextValue;
    CString m_strPrevValue;
    BOOL m_bBufMode = TRUE;
    BOOL m_bStoredProc = FALSE;
    int m_nLikeMode = 0;
    // The key is numeric: a code is compared as a number, and a prefix matches the number itself.
    BOOL m_bNumericKey = FALSE;

protected:
    CString m_strTblName;
    CString m_strFldName;
    CString m_strFldPerigr;

private:
    // Opens `query` on a data object of m_pConnection; FALSE when it cannot match or does not open.
    BOOL OpenQuery(CGenData& data, const CPrmQuery& query);
    void CheckValueNoListSteps(bool completePrefix);
    // Sets `value` as the text of the next (or previous) field of the chain.
    void HandValueTo(CGetPrmEditCtrl* neighbour, bool next, const CString& value);
    // Whether the entry matches a row and the move may follow (Validate, then MoveOut).
    void ForceCheckAndMove();
    void RestoreOld();
    void SelectWhole();
    CString ChooseBoundValue(const CString& entry) const;
};
