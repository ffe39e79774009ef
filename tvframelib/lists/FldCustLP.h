// CFldCustLP: per-field print widths and pictures that an editable list hands to its print-out.
//
//  1. Entries keep the order they were added in; a field may appear twice (after an
//     assignment), and the earlier entry is the one found.
//  2. Field names compare exactly, case included.
//  3. Assignment appends copies of the other object's entries to the ones already present.
#pragma once

#include "platform/mfc/String.h"

#include <vector>

class CFldCustLP {
public:
    struct FldLP {
        CString strField;
        int nLength = 0;
        CString strPicture;
    };

    CFldCustLP() = default;
    CFldCustLP(const CFldCustLP& other) { *this = other; }
    virtual ~CFldCustLP() { m_arrFields.clear(); }
    CFldCustLP& operator=(const CFldCustLP& other);

    // TRUE with a copy of the first entry of `field` in `found`; FALSE (found unchanged) without one.
    BOOL FindFld(const CString& field, FldLP& found) const;
    // The entry of `field` gets the length (a new entry: that length, an empty picture).
    void SetFieldLength(const CString& field, int length);
    // The entry of `field` gets the picture (a new entry: length 0 and that picture).
    void SetFieldPicture(const CString& field, const CString& picture);
    int GetCount() const { return static_cast<int>(m_arrFields.size()); }

private:
    FldLP* Find(const CString& field);
    std::vector<FldLP> m_arrFields;
};
