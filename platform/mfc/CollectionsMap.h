// CMap and the map classes of the framework (CMapStringToString, CMapStringToPtr,
// CMapStringToOb, CMapPtrToPtr, CMapPtrToWord, CMapWordToPtr, CMapWordToOb).
//
// Invariants:
//  1. The table is the framework's: a fixed number of buckets (17 unless InitHashTable set
//     another while the map was empty), the bucket of a key is HashKey(key) % buckets, and a
//     new key goes to the front of its bucket. GetStartPosition/GetNextAssoc walk the buckets
//     in order, so iteration order is the one the Windows program sees.
//  2. String keys hash as the framework's ANSI build hashes them: over the Windows-1253 bytes
//     read as signed characters (hash = hash * 33 + byte). Integer and pointer keys hash to
//     key >> 4 in the non-template maps and by CMap's HashKey (a Park-Miller step) in CMap.
//  3. A POSITION from GetStartPosition/GetNextAssoc stays valid while the map is unchanged;
//     GetNextAssoc with a null position throws std::out_of_range.
#pragma once

#include "platform/mfc/CollectionsArray.h"

#include <type_traits>

namespace tv {
// The framework's string hash over the Windows-1253 bytes of the text.
UINT HashString(const QString& key);
// The template maps' integer hash (a Park-Miller step on the key as a 32-bit long).
UINT HashInteger(long long key);

template <class ARG_KEY>
UINT HashText(ARG_KEY key)
{
    using K = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
    if constexpr (std::is_same_v<K, const char16_t*> || std::is_same_v<K, char16_t*>)
        return HashString(key ? QString::fromUtf16(key) : QString());
    else if constexpr (std::is_same_v<K, const char*> || std::is_same_v<K, char*>)
        return HashString(key ? QString::fromUtf8(key) : QString());
    else
        return HashString(key);
}

template <class ARG_KEY>
constexpr bool kIsTextKey = std::is_same_v<std::remove_cv_t<std::remove_reference_t<ARG_KEY>>, CString>
    || std::is_same_v<std::remove_cv_t<std::remove_reference_t<ARG_KEY>>, QString>
    || std::is_same_v<std::remove_cv_t<std::remove_reference_t<ARG_KEY>>, const char16_t*>
    || std::is_same_v<std::remove_cv_t<std::remove_reference_t<ARG_KEY>>, const char*>;

// The hash of the non-template maps (CMapWordToPtr, CMapPtrToPtr, ...): key >> 4; strings as
// the template maps hash them.
template <class ARG_KEY>
struct ClassicHash {
    static UINT Hash(ARG_KEY key)
    {
        using K = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
        if constexpr (kIsTextKey<ARG_KEY>)
            return HashText<ARG_KEY>(key);
        else if constexpr (std::is_pointer_v<K>)
            return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(key) >> 4);
        else
            return static_cast<UINT>(static_cast<std::uintptr_t>(key) >> 4);
    }
};
} // namespace tv

// The bucket hash of CMap's keys; specialise it for other key types.
template <class ARG_KEY>
UINT HashKey(ARG_KEY key)
{
    using K = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
    if constexpr (tv::kIsTextKey<ARG_KEY>)
        return tv::HashText<ARG_KEY>(key);
    else if constexpr (std::is_pointer_v<K>)
        return tv::HashInteger(static_cast<long long>(reinterpret_cast<std::uintptr_t>(key)));
    else {
        static_assert(std::is_integral_v<K> || std::is_enum_v<K>, "HashKey needs a specialisation for this key type");
        return tv::HashInteger(static_cast<long long>(key));
    }
}

namespace tv {
template <class ARG_KEY>
struct TemplateHash {
    static UINT Hash(ARG_KEY key) { return ::HashKey<ARG_KEY>(key); }
};
} // namespace tv

namespace tv {
// The hash table behind CMap and the non-template maps, which differ in their key hash.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASHER>
class HashMap : public CObject {
public:
    // A key and its value, as PLookup and PGetFirstAssoc give them.
    class CPair {
    public:
        const KEY key;
        VALUE value;

    protected:
        explicit CPair(ARG_KEY keyval) : key(keyval), value() {}
    };

private:
    class CAssoc : public CPair {
    public:
        CAssoc(ARG_KEY keyval, UINT hash) : CPair(keyval), nHashValue(hash) {}
        CAssoc* pNext = nullptr;
        UINT nHashValue;
    };

public:
    explicit HashMap(INT_PTR blockSize = 10) { (void)blockSize; }
    ~HashMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0 ? TRUE : FALSE; }
    UINT GetHashTableSize() const { return m_tableSize; }
    // Sets the number of buckets; only while the map is empty (otherwise ignored).
    void InitHashTable(UINT hashSize, BOOL allocNow = TRUE)
    {
        (void)allocNow;
        if (m_count != 0 || hashSize == 0)
            return;
        m_table.assign(hashSize, nullptr);
        m_tableSize = hashSize;
    }

    // TRUE and the value when the key is present; FALSE and `value` unchanged otherwise.
    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        const CAssoc* a = find(key);
        if (!a)
            return FALSE;
        value = a->value;
        return TRUE;
    }
    // The pair of the key, or null.
    const CPair* PLookup(ARG_KEY key) const { return find(key); }
    CPair* PLookup(ARG_KEY key) { return find(key); }
    // The value of the key, added with a value-initialised value when absent.
    VALUE& operator[](ARG_KEY key)
    {
        if (CAssoc* a = find(key))
            return a->value;
        if (m_table.empty())
            m_table.assign(m_tableSize, nullptr);
        const UINT hash = HASHER::Hash(key);
        CAssoc* a = new CAssoc(key, hash);
        CAssoc*& bucket = m_table[hash % m_tableSize];
        a->pNext = bucket;
        bucket = a;
        ++m_count;
        return a->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    // TRUE when the key was present and is removed.
    BOOL RemoveKey(ARG_KEY key)
    {
        if (m_table.empty())
            return FALSE;
        CAssoc** link = &m_table[HASHER::Hash(key) % m_tableSize];
        for (CAssoc* a = *link; a; link = &a->pNext, a = a->pNext) {
            if (CompareElements<KEY>(&a->key, &key)) {
                *link = a->pNext;
                delete a;
                --m_count;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        for (CAssoc*& head : m_table) {
            for (CAssoc* a = head; a;) {
                CAssoc* next = a->pNext;
                delete a;
                a = next;
            }
            head = nullptr;
        }
        m_table.clear();
        m_count = 0;
    }

    // Null for an empty map; otherwise a position that GetNextAssoc starts from.
    POSITION GetStartPosition() const { return m_count == 0 ? nullptr : beforeStart(); }
    // The key and value at `next`, and `next` moved to the following one (null after the last).
    void GetNextAssoc(POSITION& next, KEY& key, VALUE& value) const
    {
        const CAssoc* a = advance(next);
        key = a->key;
        value = a->value;
    }
    const CPair* PGetFirstAssoc() const { return first(); }
    CPair* PGetFirstAssoc() { return first(); }
    // The pair after `pair`, or null.
    const CPair* PGetNextAssoc(const CPair* pair) const { return after(static_cast<const CAssoc*>(pair)); }
    CPair* PGetNextAssoc(const CPair* pair) { return after(static_cast<const CAssoc*>(pair)); }

private:
    static POSITION beforeStart() { return reinterpret_cast<POSITION>(static_cast<std::intptr_t>(-1)); }

    CAssoc* find(ARG_KEY key) const
    {
        if (m_table.empty())
            return nullptr;
        for (CAssoc* a = m_table[HASHER::Hash(key) % m_tableSize]; a; a = a->pNext)
            if (CompareElements<KEY>(&a->key, &key))
                return a;
        return nullptr;
    }
    CAssoc* first() const
    {
        for (CAssoc* head : m_table)
            if (head)
                return head;
        return nullptr;
    }
    CAssoc* after(const CAssoc* a) const
    {
        if (!a)
            return nullptr;
        if (a->pNext)
            return a->pNext;
        for (UINT b = a->nHashValue % m_tableSize + 1; b < m_tableSize; ++b)
            if (m_table[b])
                return m_table[b];
        return nullptr;
    }
    const CAssoc* advance(POSITION& next) const
    {
        if (!next)
            ThrowCollectionArgument("CMap::GetNextAssoc", 0);
        const CAssoc* a = next == beforeStart() ? first() : reinterpret_cast<const CAssoc*>(next);
        if (!a)
            ThrowCollectionArgument("CMap::GetNextAssoc on an empty map", 0);
        next = reinterpret_cast<POSITION>(const_cast<CAssoc*>(after(a)));
        return a;
    }

    std::vector<CAssoc*> m_table;
    UINT m_tableSize = 17;
    INT_PTR m_count = 0;
};
} // namespace tv

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public tv::HashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, tv::TemplateHash<ARG_KEY>> {
public:
    explicit CMap(INT_PTR blockSize = 10) : tv::HashMap<KEY, ARG_KEY, VALUE, ARG_VALUE, tv::TemplateHash<ARG_KEY>>(blockSize) {}
};

#define TV_DECLARE_MAP(name, key, argKey, value, argValue)         \
    class name : public tv::HashMap<key, argKey, value, argValue, tv::ClassicHash<argKey>> { \
        DECLARE_DYNAMIC(name)                                                                  \
    public:                                                                                    \
        explicit name(INT_PTR blockSize = 10) : HashMap(blockSize) {}                          \
    };

TV_DECLARE_MAP(CMapStringToString, CString, const CString&, CString, const CString&)
TV_DECLARE_MAP(CMapStringToPtr, CString, const CString&, void*, void*)
TV_DECLARE_MAP(CMapStringToOb, CString, const CString&, CObject*, CObject*)
TV_DECLARE_MAP(CMapPtrToPtr, void*, void*, void*, void*)
TV_DECLARE_MAP(CMapPtrToWord, void*, void*, WORD, WORD)
TV_DECLARE_MAP(CMapWordToPtr, WORD, WORD, void*, void*)
TV_DECLARE_MAP(CMapWordToOb, WORD, WORD, CObject*, CObject*)
