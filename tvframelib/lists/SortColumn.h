// CSortColumn sorts the rows of a report list by one column; CSearchColumn finds the first row
// whose text in one column begins with a text.
//
//  1. While a CSortColumn lives, every row's item data is a pointer to a sort item that keeps
//     the row's own item data and the cell's value, parsed once; the destructor gives every row
//     its item data back. Rows must not be inserted or deleted meanwhile. The sort items of one
//     CSortColumn lie side by side in one array, and their texts' collation keys in one buffer.
//  2. Text sorts compare as the system's case-insensitive collation does (Greek letters with
//     and without accents and in either case fold together, as the database compares them);
//     integers by atoi, floating point through the column's display picture, dates by CTOD.
//  3. A text sort orders the rows by their keys (a comparison reads an 8-byte prefix, then the
//     key bytes, and only for keys that tie the texts), and the list is told of the new order
//     once; the order is the one the comparison functions give with the list's stable sort.
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/kits/SortedArray.h"

#include <QtCore/QByteArray>
#include <vector>

class CGLListCtrl;

class CSortItemText {
public:
    CSortItemText() = default;
    CSortItemText(DWORD_PTR& data, const CString& text);
    virtual ~CSortItemText() = default;
    CString m_text;
    DWORD_PTR m_data = 0;
    // The text's key in the case-insensitive collation (tv::AppendNoCaseSortKey), made once so
    // that comparing two rows costs no collation of its own; for the items of a CSortColumn it
    // points into the column's buffer of keys.
    QByteArray m_key;
};

class CSortItemInt {
public:
    CSortItemInt() = default;
    CSortItemInt(DWORD_PTR& data, const CString& text);
    virtual ~CSortItemInt() = default;
    CString m_text;
    int m_value = 0;
    DWORD_PTR m_data = 0;
};

class CSortItemFloat {
public:
    CSortItemFloat() = default;
    CSortItemFloat(DWORD_PTR& data, const CString& text, const CString& picture);
    virtual ~CSortItemFloat() = default;
    CString m_text;
    double m_value = 0;
    DWORD_PTR m_data = 0;
};

class CSortItemDate {
public:
    CSortItemDate() = default;
    CSortItemDate(DWORD_PTR& data, const CString& text);
    virtual ~CSortItemDate() = default;
    CString m_text;
    SYSTEMTIME m_date{};
    DWORD_PTR m_data = 0;
};

class CSortColumn {
public:
    enum TypeToSortEnum { Text = 0, Int = 1, Float = 2, Date = 3 };

    CSortColumn() = default;
    CSortColumn(CGLListCtrl* list, const int& column, const TypeToSortEnum& type, const CString& picture);
    CSortColumn(const CSortColumn&) = delete;
    CSortColumn& operator=(const CSortColumn&) = delete;
    virtual ~CSortColumn();

    void Sort(const BOOL& ascending);

    static int CompareAscText(LPARAM a, LPARAM b, LPARAM);
    static int CompareDesText(LPARAM a, LPARAM b, LPARAM);
    static int CompareAscInt(LPARAM a, LPARAM b, LPARAM);
    static int CompareDesInt(LPARAM a, LPARAM b, LPARAM);
    static int CompareAscFloat(LPARAM a, LPARAM b, LPARAM);
    static int CompareDesFloat(LPARAM a, LPARAM b, LPARAM);
    static int CompareAscDate(LPARAM a, LPARAM b, LPARAM);
    static int CompareDesDate(LPARAM a, LPARAM b, LPARAM);

private:
    // The text sort of invariant 3.
    void SortTexts(bool ascending);

    CListCtrl* m_pList = nullptr;
    int m_nColumn = 0;
    TypeToSortEnum m_nType = Text;
    CString m_strPicture;
    // The sort items (only those of the type), in the rows' order when made.
    std::vector<CSortItemText> m_texts;
    std::vector<CSortItemInt> m_ints;
    std::vector<CSortItemFloat> m_floats;
    std::vector<CSortItemDate> m_dates;
    QByteArray m_keys;  // the text items' keys, one after the other
};

class CSearchColumn {
public:
    CSearchColumn() = default;
    CSearchColumn(CListCtrl* list, const int& column, const int& enabled) : m_pList(list), m_nColumn(column), m_bSearch(enabled) {}
    virtual ~CSearchColumn() { m_pList = nullptr; }
    // The first row (from the top when forward, from the bottom otherwise) whose text in the
    // column begins with `text`; -1 when none, when the text is empty or the search is off.
    int Search(const BOOL& forward, CString text, const int&, const BOOL& ignoreCase) const;

private:
    CListCtrl* m_pList = nullptr;
    int m_nColumn = 0;
    int m_bSearch = 0;
};

class CSortedStringArray : public CSortedArray<CString> {
public:
    CSortedStringArray();
    ~CSortedStringArray();
    static int CompareStringA(const CString& a, const CString& b);
};

class CSortedLongArray : public CSortedArray<long> {
public:
    CSortedLongArray();
    ~CSortedLongArray();
    static int CompareLong(const long& a, const long& b);
};
