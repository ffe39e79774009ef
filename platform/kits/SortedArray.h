// CSortedArray: an array kept in the order of a compare function, with binary search.
//
//  1. The compare function answers <0, 0 or >0 like strcmp; without one, Sort and Find do
//     nothing (Find answers -1).
//  2. Sort is stable: elements that compare equal keep the order in which they were added.
//  3. Find is a binary search with the same function, so it is meaningful only after Sort.
#pragma once

#include "platform/mfc/CollectionsArray.h"

#include <algorithm>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CSortedArray : public CArray<TYPE, ARG_TYPE> {
public:
    using CompareFunction = int (*)(ARG_TYPE, ARG_TYPE);

    void SetCompareFunction(CompareFunction compare) { m_compare = compare; }
    CompareFunction GetCompareFunction() const { return m_compare; }

    // Orders the elements by the compare function.
    void Sort()
    {
        if (!m_compare || this->GetSize() < 2)
            return;
        TYPE* first = this->GetData();
        std::stable_sort(first, first + this->GetSize(), [this](const TYPE& a, const TYPE& b) { return m_compare(a, b) < 0; });
    }
    // The index of an element equal to `value`, -1 when none (or no compare function).
    INT_PTR Find(ARG_TYPE value) const
    {
        if (!m_compare)
            return -1;
        INT_PTR low = 0;
        INT_PTR high = this->GetSize() - 1;
        while (low <= high) {
            const INT_PTR middle = low + (high - low) / 2;
            const int order = m_compare(this->GetAt(middle), value);
            if (order == 0)
                return middle;
            if (order < 0)
                low = middle + 1;
            else
                high = middle - 1;
        }
        return -1;
    }

private:
    CompareFunction m_compare = nullptr;
};
