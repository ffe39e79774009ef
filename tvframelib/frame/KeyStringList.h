// CKeyStringList: text values reached by text keys, kept in the order in which their keys were
// first added and walkable by index.
//
// Invariants:
//  1. m_lstKeys and m_lstValues have the same length; the key at each position of m_lstKeys has
//     exactly one entry in m_mapPositions, which gives the position of its value in m_lstValues.
//  2. Keys are unique and compared exactly (case matters); replacing a value keeps its place.
#pragma once

#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"

class CKeyStringList : public CObject {
public:
    CKeyStringList() = default;
    ~CKeyStringList() override;
    CKeyStringList(const CKeyStringList&) = delete;
    CKeyStringList& operator=(const CKeyStringList&) = delete;

    // Replaces the value of an existing key, else appends the pair. FALSE only when an
    // existing key has lost its map entry (the list is then left unchanged).
    BOOL SetAt(CString key, CString value);
    // TRUE and the value when the key exists; FALSE with `value` unchanged otherwise.
    BOOL GetAt(CString key, CString& value) const;
    // Removes the key and its value; FALSE when the key does not exist.
    BOOL Remove(CString key);
    // The key and value at `index` (0 the oldest remaining); FALSE outside the list.
    BOOL GetIndex(int index, CString& key, CString& value) const;
    int GetCount() const { return static_cast<int>(m_lstKeys.GetCount()); }
    void RemoveAll();

private:
    // The position of `key` in the key list; null when absent.
    POSITION FindKey(const CString& key) const;

    CStringList m_lstValues{10};
    CStringList m_lstKeys{10};
    CMap<POSITION, POSITION, POSITION, POSITION> m_mapPositions{10};
};
