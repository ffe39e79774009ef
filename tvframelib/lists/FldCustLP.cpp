// Per-field print customisation of the editable list.
#include "tvframelib/lists/FldCustLP.h"

// Both setters look an entry up with Find and change it in place, appending one only for a field
// not yet listed, so duplicates can come from assignment but not from them.
CFldCustLP& CFldCustLP::operator=(const CFldCustLP& other)
{
    if (this == &other)
        return *this;
    const std::vector<FldLP> copy = other.m_arrFields;
    m_arrFields.insert(m_arrFields.end(), copy.begin(), copy.end());
    return *this;
}

CFldCustLP::FldLP* CFldCustLP::Find(const CString& field)
{
    // The loop binds by reference, so the returned address points into the vector itself and holds
    // only until the next append.
    for (FldLP& entry : m_arrFields)
        if (entry.strField.Compare(field) == 0)
            return &entry;
    return nullptr;
}

BOOL CFldCustLP::FindFld(const CString& field, FldLP& found) const
{
    for (const FldLP& entry : m_arrFields) {
        if (entry.strField.Compare(field) == 0) {
            found = entry;
            return TRUE;
        }
    }
    return FALSE;
}

void CFldCustLP::SetFieldLength(const CString& field, int length)
{
    if (FldLP* entry = Find(field)) {
        entry->nLength = length;
        return;
    }
    // This append may move the storage, so pointers obtained from Find earlier must not be used
    // after it.
    m_arrFields.push_back({field, length, CString()});
}

void CFldCustLP::SetFieldPicture(const CString& field, const CString& picture)
{
    if (FldLP* entry = Find(field)) {
        entry->strPicture = picture;
        return;
    }
    m_arrFields.push_back({field, 0, picture});
}
