// CList and the list classes of the framework (CStringList, CPtrList, CObList) and
// CTypedPtrList, with POSITION iteration.
//
// Invariants:
//  1. A POSITION is a node of the list; it stays valid until that node is removed, whatever
//     else is added or removed. Null is "no position" (an empty list, the end of iteration).
//  2. GetNext/GetPrev return the element at the position and move the position on (to null
//     after the last element); InsertBefore(null) adds at the head, InsertAfter(null) at the
//     tail.
//  3. A null position given to GetNext, GetPrev, GetAt, SetAt or RemoveAt, and GetHead,
//     GetTail, RemoveHead or RemoveTail on an empty list, throw std::out_of_range, where the
//     framework throws its invalid-argument exception; nothing is changed.
#pragma once

#include "platform/mfc/CollectionsArray.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    CList() = default;
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0 ? TRUE : FALSE; }

    TYPE& GetHead() { return nonEmpty("CList::GetHead", m_head)->data; }
    const TYPE& GetHead() const { return nonEmpty("CList::GetHead", m_head)->data; }
    TYPE& GetTail() { return nonEmpty("CList::GetTail", m_tail)->data; }
    const TYPE& GetTail() const { return nonEmpty("CList::GetTail", m_tail)->data; }

    // Removes and returns the first (last) element.
    TYPE RemoveHead()
    {
        CNode* node = nonEmpty("CList::RemoveHead", m_head);
        TYPE value(std::move(node->data));
        unlink(node);
        return value;
    }
    TYPE RemoveTail()
    {
        CNode* node = nonEmpty("CList::RemoveTail", m_tail);
        TYPE value(std::move(node->data));
        unlink(node);
        return value;
    }

    POSITION AddHead(ARG_TYPE element) { return InsertBefore(nullptr, element); }
    POSITION AddTail(ARG_TYPE element) { return InsertAfter(nullptr, element); }
    // Adds copies of every element of `list` (in order) before the head / after the tail.
    void AddHead(const CList* list)
    {
        if (!list)
            return;
        const std::vector<TYPE> copy = list->elements();
        for (auto it = copy.rbegin(); it != copy.rend(); ++it)
            AddHead(*it);
    }
    void AddTail(const CList* list)
    {
        if (!list)
            return;
        for (const TYPE& e : list->elements())
            AddTail(e);
    }
    void RemoveAll()
    {
        for (CNode* n = m_head; n;) {
            CNode* next = n->pNext;
            delete n;
            n = next;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
    }

    POSITION GetHeadPosition() const { return pos(m_head); }
    POSITION GetTailPosition() const { return pos(m_tail); }
    TYPE& GetNext(POSITION& position) { return step("CList::GetNext", position, true)->data; }
    const TYPE& GetNext(POSITION& position) const { return step("CList::GetNext", position, true)->data; }
    TYPE& GetPrev(POSITION& position) { return step("CList::GetPrev", position, false)->data; }
    const TYPE& GetPrev(POSITION& position) const { return step("CList::GetPrev", position, false)->data; }

    TYPE& GetAt(POSITION position) { return at("CList::GetAt", position)->data; }
    const TYPE& GetAt(POSITION position) const { return at("CList::GetAt", position)->data; }
    void SetAt(POSITION position, ARG_TYPE element) { at("CList::SetAt", position)->data = element; }
    void RemoveAt(POSITION position) { unlink(at("CList::RemoveAt", position)); }

    // The new element's position. A null position inserts at the head (before) or tail (after).
    POSITION InsertBefore(POSITION position, ARG_TYPE element)
    {
        CNode* before = node(position);
        CNode* n = new CNode{before, before ? before->pPrev : nullptr, TYPE(element)};
        if (!before) {
            n->pNext = m_head;
            n->pPrev = nullptr;
        }
        link(n);
        return pos(n);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE element)
    {
        CNode* after = node(position);
        CNode* n = new CNode{after ? after->pNext : nullptr, after, TYPE(element)};
        if (!after) {
            n->pNext = nullptr;
            n->pPrev = m_tail;
        }
        link(n);
        return pos(n);
    }

    // The position of the first element equal to `value` after `startAfter` (from the head when
    // null), or null.
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const
    {
        CNode* n = startAfter ? node(startAfter)->pNext : m_head;
        for (; n; n = n->pNext)
            if (CompareElements<TYPE>(&n->data, &value))
                return pos(n);
        return nullptr;
    }
    // The position of the element at `index`, or null when the index is outside the list.
    POSITION FindIndex(INT_PTR index) const
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        CNode* n = m_head;
        while (index-- > 0)
            n = n->pNext;
        return pos(n);
    }

private:
    static POSITION pos(CNode* n) { return reinterpret_cast<POSITION>(n); }
    static CNode* node(POSITION p) { return reinterpret_cast<CNode*>(p); }
    static CNode* at(const char* call, POSITION p)
    {
        if (!p)
            tv::ThrowCollectionArgument(call, 0);
        return node(p);
    }
    // The node at `position`, with `position` moved to its neighbour.
    static CNode* step(const char* call, POSITION& position, bool forward)
    {
        CNode* n = at(call, position);
        position = pos(forward ? n->pNext : n->pPrev);
        return n;
    }
    static CNode* nonEmpty(const char* call, CNode* n)
    {
        if (!n)
            tv::ThrowCollectionArgument(call, 0);
        return n;
    }
    std::vector<TYPE> elements() const
    {
        std::vector<TYPE> v;
        v.reserve(static_cast<size_t>(m_count));
        for (CNode* n = m_head; n; n = n->pNext)
            v.push_back(n->data);
        return v;
    }
    // Links a node whose pNext/pPrev name its neighbours.
    void link(CNode* n)
    {
        if (n->pPrev)
            n->pPrev->pNext = n;
        else
            m_head = n;
        if (n->pNext)
            n->pNext->pPrev = n;
        else
            m_tail = n;
        ++m_count;
    }
    void unlink(CNode* n)
    {
        if (n->pPrev)
            n->pPrev->pNext = n->pNext;
        else
            m_head = n->pNext;
        if (n->pNext)
            n->pNext->pPrev = n->pPrev;
        else
            m_tail = n->pPrev;
        delete n;
        --m_count;
    }

    CNode* m_head = nullptr;
    CNode* m_tail = nullptr;
    INT_PTR m_count = 0;
};

#define TV_DECLARE_LIST(name, type, argType)                       \
    class name : public CList<type, argType> {                    \
        DECLARE_DYNAMIC(name)                                     \
    public:                                                       \
        name() = default;                                         \
        explicit name(INT_PTR blockSize) { (void)blockSize; }     \
    };

TV_DECLARE_LIST(CStringList, CString, const CString&)
TV_DECLARE_LIST(CPtrList, void*, void*)
TV_DECLARE_LIST(CObList, CObject*, CObject*)

// A list of typed pointers over CPtrList or CObList.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
public:
    TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetHead()); }
    TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
    TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetTail()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
    POSITION AddHead(TYPE element) { return BASE_CLASS::AddHead(element); }
    POSITION AddTail(TYPE element) { return BASE_CLASS::AddTail(element); }
    void AddHead(CTypedPtrList* list) { BASE_CLASS::AddHead(list); }
    void AddTail(CTypedPtrList* list) { BASE_CLASS::AddTail(list); }
    TYPE& GetNext(POSITION& position) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetNext(position)); }
    TYPE GetNext(POSITION& position) const { return static_cast<TYPE>(BASE_CLASS::GetNext(position)); }
    TYPE& GetPrev(POSITION& position) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetPrev(position)); }
    TYPE GetPrev(POSITION& position) const { return static_cast<TYPE>(BASE_CLASS::GetPrev(position)); }
    TYPE& GetAt(POSITION position) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetAt(position)); }
    TYPE GetAt(POSITION position) const { return static_cast<TYPE>(BASE_CLASS::GetAt(position)); }
    void SetAt(POSITION position, TYPE element) { BASE_CLASS::SetAt(position, element); }
    POSITION InsertBefore(POSITION position, TYPE element) { return BASE_CLASS::InsertBefore(position, element); }
    POSITION InsertAfter(POSITION position, TYPE element) { return BASE_CLASS::InsertAfter(position, element); }
};
