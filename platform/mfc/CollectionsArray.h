// CArray and the array classes of the framework (CStringArray, CPtrArray, CDWordArray,
// CWordArray, CUIntArray, CByteArray, CObArray) and CTypedPtrArray.
//
// Invariants:
//  1. Elements are contiguous (GetData) and indices run 0..GetUpperBound(); new elements made
//     by SetSize, SetAtGrow or InsertAt past the end are value-initialised (0, null, empty).
//  2. An index or count the framework rejects (GetAt/SetAt/ElementAt outside the array, a
//     negative index to SetAtGrow/InsertAt, a RemoveAt range outside the array, a negative
//     size, appending an array to itself) throws std::out_of_range naming the call and the
//     value, where the framework throws its invalid-argument exception; nothing is changed.
//  3. The arrays are not copyable (CObject); Copy and Append copy elements.
#pragma once

#include "platform/mfc/Object.h"
#include "platform/mfc/String.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tv {
[[noreturn]] void ThrowCollectionArgument(const char* call, long long value);
} // namespace tv

// Element equality used by the lists' and maps' searches; specialise it for a type without ==.
template <class TYPE, class ARG_TYPE>
BOOL CompareElements(const TYPE* element1, const ARG_TYPE* element2)
{
    return (*element1 == *element2) ? TRUE : FALSE;
}

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty() ? TRUE : FALSE; }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // Grows or shrinks to `newSize` (growBy is accepted for compatibility). Throws for < 0.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1)
    {
        (void)growBy;
        if (newSize < 0)
            tv::ThrowCollectionArgument("CArray::SetSize", newSize);
        m_data.resize(static_cast<size_t>(newSize));
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(INT_PTR index) const { return m_data[checked("CArray::GetAt", index)]; }
    void SetAt(INT_PTR index, ARG_TYPE element) { m_data[checked("CArray::SetAt", index)] = element; }
    TYPE& ElementAt(INT_PTR index) { return m_data[checked("CArray::ElementAt", index)]; }
    const TYPE& ElementAt(INT_PTR index) const { return m_data[checked("CArray::ElementAt", index)]; }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }
    // Null when the array is empty.
    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }

    // Sets the element, growing the array when the index is past the end. Throws for < 0.
    void SetAtGrow(INT_PTR index, ARG_TYPE element)
    {
        if (index < 0)
            tv::ThrowCollectionArgument("CArray::SetAtGrow", index);
        const TYPE value(element); // `element` may refer into this array
        if (index >= GetSize())
            m_data.resize(static_cast<size_t>(index) + 1);
        m_data[static_cast<size_t>(index)] = value;
    }
    // The new element's index.
    INT_PTR Add(ARG_TYPE element)
    {
        m_data.push_back(element);
        return GetSize() - 1;
    }
    // Appends a copy of `src`; returns the index of its first element (the old size).
    INT_PTR Append(const CArray& src)
    {
        if (&src == this)
            tv::ThrowCollectionArgument("CArray::Append of itself", GetSize());
        const INT_PTR old = GetSize();
        m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        return old;
    }
    void Copy(const CArray& src)
    {
        if (&src != this)
            m_data = src.m_data;
    }
    // Inserts `count` copies at `index`; past the end the array grows to index + count.
    // Throws for a negative index or a count <= 0.
    void InsertAt(INT_PTR index, ARG_TYPE element, INT_PTR count = 1)
    {
        if (index < 0)
            tv::ThrowCollectionArgument("CArray::InsertAt index", index);
        if (count <= 0)
            tv::ThrowCollectionArgument("CArray::InsertAt count", count);
        const TYPE value(element); // `element` may refer into this array
        if (index >= GetSize()) {
            m_data.resize(static_cast<size_t>(index));
            m_data.insert(m_data.end(), static_cast<size_t>(count), value);
            return;
        }
        m_data.insert(m_data.begin() + index, static_cast<size_t>(count), value);
    }
    // Inserts the elements of `array` at `start` (past the end: after value-initialised gaps).
    void InsertAt(INT_PTR start, const CArray* array)
    {
        if (!array)
            tv::ThrowCollectionArgument("CArray::InsertAt null array", 0);
        if (start < 0)
            tv::ThrowCollectionArgument("CArray::InsertAt index", start);
        if (array->IsEmpty())
            return;
        const std::vector<TYPE> copy(array->m_data);
        if (start > GetSize())
            m_data.resize(static_cast<size_t>(start));
        m_data.insert(m_data.begin() + start, copy.begin(), copy.end());
    }
    // Removes `count` elements from `index`; throws when the range is not inside the array.
    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        const INT_PTR upper = index + count;
        if (index < 0 || count < 0 || upper > GetSize() || upper < index)
            tv::ThrowCollectionArgument("CArray::RemoveAt", index < 0 ? index : upper);
        m_data.erase(m_data.begin() + index, m_data.begin() + upper);
    }

private:
    size_t checked(const char* call, INT_PTR index) const
    {
        if (index < 0 || index >= GetSize())
            tv::ThrowCollectionArgument(call, index);
        return static_cast<size_t>(index);
    }

    std::vector<TYPE> m_data;
};

#define TV_DECLARE_ARRAY(name, type, argType)                      \
    class name : public CArray<type, argType> {                   \
        DECLARE_DYNAMIC(name)                                     \
    public:                                                       \
        name() = default;                                         \
    };

TV_DECLARE_ARRAY(CStringArray, CString, const CString&)
TV_DECLARE_ARRAY(CPtrArray, void*, void*)
TV_DECLARE_ARRAY(CObArray, CObject*, CObject*)
TV_DECLARE_ARRAY(CDWordArray, DWORD, DWORD)
TV_DECLARE_ARRAY(CWordArray, WORD, WORD)
TV_DECLARE_ARRAY(CUIntArray, UINT, UINT)
TV_DECLARE_ARRAY(CByteArray, BYTE, BYTE)

// An array of typed pointers over CPtrArray or CObArray.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
public:
    TYPE GetAt(INT_PTR index) const { return static_cast<TYPE>(BASE_CLASS::GetAt(index)); }
    TYPE& ElementAt(INT_PTR index) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(index)); }
    void SetAt(INT_PTR index, TYPE element) { BASE_CLASS::SetAt(index, element); }
    void SetAtGrow(INT_PTR index, TYPE element) { BASE_CLASS::SetAtGrow(index, element); }
    INT_PTR Add(TYPE element) { return BASE_CLASS::Add(element); }
    INT_PTR Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
    void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
    void InsertAt(INT_PTR index, TYPE element, INT_PTR count = 1) { BASE_CLASS::InsertAt(index, element, count); }
    void InsertAt(INT_PTR start, CTypedPtrArray* array) { BASE_CLASS::InsertAt(start, array); }
    TYPE operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }
};
