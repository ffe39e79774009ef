// Big arrays on the memory the row stores take: from 2 MB on, huge pages put in place in one
// step, kept in a pool when freed for the next big array to take (RowStore.cpp). Below 2 MB,
// plain malloc.
#pragma once

#include <cstddef>

namespace tv::ado {

// Memory for `bytes`; throws std::bad_alloc. FreeBig is given the same size.
void* AllocateBig(size_t bytes);
void FreeBig(void* p, size_t bytes) noexcept;

// An allocator of big arrays (a recordset's order of its rows, a list's stored rows).
template <class T>
struct BigAllocator {
    using value_type = T;
    BigAllocator() = default;
    template <class U>
    BigAllocator(const BigAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count) { return static_cast<T*>(AllocateBig(count * sizeof(T))); }
    void deallocate(T* p, size_t count) noexcept { FreeBig(p, count * sizeof(T)); }
    bool operator==(const BigAllocator&) const = default;
};

} // namespace tv::ado
