// CColumn: the column definitions of one list.
//
// Every attribute is a list of its own in which entry i belongs to column i:
//  1. The number of columns is the length of the width list. The other lists grow only through
//     the AddColumn forms that fill them, so a list may be shorter than the column count; an
//     attribute beyond its list's length reads as that attribute's out-of-range value (0, -1 or
//     an empty string) and its setter answers FALSE.
//  2. The value lists (description and code pairs of choice columns) are made together at the
//     first SetColumnData/AddColumnData, one pair per column defined then; a later column has
//     none, and every value-list operation on it behaves as for a column without one.
//  3. The index-saved bit of column i is bit (i % 32).
// No operation reports more than its FALSE, -1, empty or null result; a bad index never touches
// anything.
#pragma once

#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"

#include <algorithm>
#include <memory>
#include <vector>

class CColumn {
public:
    // The browse routine of a lookup cell: (connection, column, chosen code) → nonzero when chosen.
    using LookupFn = int (*)(void* connection, int column, CString& code);

    CColumn() = default;
    CColumn(const CColumn& other) { *this = other; }
    virtual ~CColumn();
    CColumn& operator=(const CColumn& other);

    LookupFn m_pfnLookup = nullptr;
    int m_nDefOrderCol = 0;

    // ---- building -------------------------------------------------------------------------
    void AddColumn(CString title, int width, int limit, int align, CString mask, int editable, int message,
                   int colType, CString defValue);
    void AddColumn(CString title, CString field, int width, int limit, int align, CString mask, int fldType,
                   int editable, int message, int colType, CString defValue, int key);
    void AddColumn(CString title, CString field, int width, int limit, int align, CString mask, int fldType,
                   int editable, CString msgStr, int colType, CString defValue, int key, CString picture,
                   CString toolTip);

    // ---- one attribute (out-of-range: the value in the comment) --------------------------------
    int GetColEditable(int col) const;     // 0
    BOOL SetColEditable(int value, int col);
    int GetColFilterable(int col) const;   // 0
    BOOL SetColFilterable(int value, int col);
    int GetColKey(int col) const;          // 0
    BOOL SetColKey(int value, int col);
    int GetColBold(int col) const;         // 0
    BOOL SetColBold(int value, int col);
    int GetColWidth(int col) const;        // -1
    BOOL SetColWidth(int value, int col);
    int GetColAlign(int col) const;        // -1
    BOOL SetColAlign(int value, int col);
    int GetColLimitText(int col) const;    // -1
    BOOL SetColLimitTetx(int value, int col);
    int GetColFldType(int col) const;      // -1
    BOOL SetColFldType(int value, int col);
    int GetColMessage(int col) const;      // -1
    BOOL SetColMessage(int value, int col);
    int GetColType(int col) const;         // -1
    BOOL SetColType(int value, int col);
    CString GetColTitle(int col) const;    // ""
    BOOL SetColTitle(CString value, int col);
    CString GetColMask(int col) const;
    BOOL SetColMask(CString value, int col);
    CString GetColField(int col) const;
    BOOL SetColField(CString value, int col);
    CString GetColDefValue(int col) const;
    BOOL SetColDefValue(CString value, int col);
    CString GetColMsgStr(int col) const;
    BOOL SetColMsgStr(CString value, int col);
    CString GetColPicture(int col) const;
    BOOL SetColPicture(CString value, int col);
    CString GetColToolTip(int col) const;
    BOOL SetColToolTip(CString value, int col);

    // ---- all columns ---------------------------------------------------------------------
    int GetCount() const { return static_cast<int>(m_lstWidth.size()); }
    // The first column whose field equals `field` without regard to case; the scan stops at the
    // first column without a field name. -1 when none.
    int GetColNumber(const CString& field) const;
    int Get1stKeyCol() const;
    int CountKeyCols() const;
    void GetKeyCols(CStringList& list) const;
    void GetKeyFields(CStringList& list) const;
    void GetKeyTypes(CStringList& list) const;
    int Get1stVisibleCol() const;

    // ---- value lists -----------------------------------------------------------------------
    // SetColumnData(col, indexSaved, n, s1, s2, ...): n strings, alternately description and code.
    template <class... S>
    BOOL SetColumnData(int col, int indexSaved, int n, const S&... strings)
    {
        const CString all[] = {CString(strings)..., CString()};
        std::vector<CString> list(all, all + std::min<size_t>(sizeof...(S), static_cast<size_t>(std::max(n, 0))));
        return SetColumnDataV(col, indexSaved, list);
    }
    BOOL SetColumnDataV(int col, int indexSaved, const std::vector<CString>& strings);
    BOOL AddColumnData(int col, int indexSaved, CString description, CString code);
    BOOL DelColumnData(int col, int pos);
    // The column's descriptions; null for a column out of range or without value lists.
    CStringList* GetColumnData(int col) const;
    POSITION GetColFirstData(int col) const;
    POSITION GetColFirstCode(int col) const;
    CString GetColNextData(int col, POSITION& pos) const;
    CString GetColNextCode(int col, POSITION& pos) const;
    int GetIndexSavedOfCB(int col) const;
    CString ChangeToLectical(int col, int byCode, CString value) const;
    CString ChangeFromLectical(int col, int asPosition, CString description) const;
    CString CheckValues(int col, CString value) const;
    void RemoveColumnData();

    BOOL DeleteColumns();

private:
    CStringList* Codes(int col) const;
    CStringList* Descriptions(int col) const;
    void EnsureValueLists();
    void SetIndexSaved(int col, int on);

    std::vector<std::unique_ptr<CStringList>> m_pCodeLists;   // empty until the first value list
    DWORD m_dwIndexSaved = 0;
    std::vector<int> m_lstEditable;
    std::vector<int> m_lstFilterable;
    std::vector<int> m_lstKey;
    std::vector<int> m_lstBold;
    std::vector<int> m_lstWidth;
    std::vector<int> m_lstAlign;
    std::vector<int> m_lstLimitText;
    std::vector<int> m_lstFldType;
    std::vector<int> m_lstMessage;
    std::vector<int> m_lstColType;
    std::vector<CString> m_lstTitle;
    std::vector<CString> m_lstMask;
    std::vector<CString> m_lstField;
    std::vector<std::unique_ptr<CStringList>> m_pDataLists;
    std::vector<CString> m_lstDefValue;
    std::vector<CString> m_lstMsgStr;
    std::vector<CString> m_lstPicture;
    std::vector<CString> m_lstToolTip;
};
