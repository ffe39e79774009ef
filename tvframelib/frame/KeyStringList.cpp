// CKeyStringList: an insertion-ordered list of keyed texts.
#include "tvframelib/frame/KeyStringList.h"

// Keeps each pair in two lists, with a map leading from the key's position to the value's. SetAt,
// GetAt and Remove find the key by walking the key list in FindKey, while GetIndex goes by place.
// Positions in a linked list stay valid when other entries come and go, which lets the map hold
// them.
CKeyStringList::~CKeyStringList()
{
    RemoveAll();
}

POSITION CKeyStringList::FindKey(const CString& key) const
{
    for (POSITION position = m_lstKeys.GetHeadPosition(); position;) {
        // GetNext moves `position` on before the comparison, so the node being read has to be
        // remembered first.
        const POSITION here = position;
        if (m_lstKeys.GetNext(position) == key)
            return here;
    }
    return nullptr;
}

BOOL CKeyStringList::SetAt(CString key, CString value)
{
    if (const POSITION keyPosition = FindKey(key)) {
        POSITION valuePosition = nullptr;
        if (!m_mapPositions.Lookup(keyPosition, valuePosition))
            return FALSE;
        m_lstValues.SetAt(valuePosition, value);
        return TRUE;
    }
    const POSITION keyPosition = m_lstKeys.AddTail(key);
    // Both lists grow in the same step, which keeps their lengths equal.
    m_mapPositions.SetAt(keyPosition, m_lstValues.AddTail(value));
    return TRUE;
}

BOOL CKeyStringList::GetAt(CString key, CString& value) const
{
    POSITION valuePosition = nullptr;
    const POSITION keyPosition = FindKey(key);
    if (!keyPosition || !m_mapPositions.Lookup(keyPosition, valuePosition))
        return FALSE;
    value = m_lstValues.GetAt(valuePosition);
    return TRUE;
}

BOOL CKeyStringList::Remove(CString key)
{
    const POSITION keyPosition = FindKey(key);
    if (!keyPosition)
        return FALSE;
    POSITION valuePosition = nullptr;
    if (m_mapPositions.Lookup(keyPosition, valuePosition)) {
        m_lstValues.RemoveAt(valuePosition);
        m_mapPositions.RemoveKey(keyPosition);
    }
    // The key goes last, because its position is what leads to the value and the map entry.
    m_lstKeys.RemoveAt(keyPosition);
    return TRUE;
}

BOOL CKeyStringList::GetIndex(int index, CString& key, CString& value) const
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    const POSITION keyPosition = m_lstKeys.FindIndex(index);
    POSITION valuePosition = nullptr;
    if (!keyPosition || !m_mapPositions.Lookup(keyPosition, valuePosition))
        return FALSE;
    key = m_lstKeys.GetAt(keyPosition);
    value = m_lstValues.GetAt(valuePosition);
    return TRUE;
}

void CKeyStringList::RemoveAll()
{
    m_lstValues.RemoveAll();
    m_lstKeys.RemoveAll();
    m_mapPositions.RemoveAll();
}
