// Big arrays on the memory the row stores take (a store's blocks and arena chunks, a recordset's
// order of its rows, a list's stored rows).
//
// Invariants:
//  1. Below 2 MB, plain malloc. From 2 MB on, sizes are rounded up to whole huge pages, asked to
//     be backed by them and put in place in one step: a million rows would otherwise fault in
//     page by page.
//  2. Freed big memory is kept in a pool (up to an eighth of the machine's memory or 2 GB,
//     whichever is more, but no more than half of it; told to the kernel as free, so it takes the
//     pages back under pressure) for the next taker of the same size, which then writes over
//     pages already in place instead of faulting in new ones.
//  3. Memory is prepared ahead only for a caller that says it will ask for the same size again
//     (a growing store's whole blocks and full chunks): a thread of its own makes up to two
//     pieces of that size while the caller fills the last one, so the kernel zeroes new pages
//     beside the database read rather than in its way. At most kMaxPrepared bytes are held
//     prepared in all; what nobody takes within a second goes to the pool.
//  4. Under AddressSanitizer a pooled or prepared piece is poisoned until it is taken, so a read
//     or write through a pointer to memory that was given back is reported.
#pragma once

#include <cstddef>

// Whether this build runs under AddressSanitizer (GCC says so with a macro, clang with a feature).
#if defined(__SANITIZE_ADDRESS__)
#define TV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TV_ADDRESS_SANITIZER 1
#endif
#endif

namespace tv::ado {

// Whether the caller will ask for the same size again soon (a growing store's next block).
enum class NextAsk { Unknown, SameSize };

// The most memory held prepared ahead (3 above): two whole blocks and two full chunks of a
// growing store, with room for a second store growing at once.
inline constexpr size_t kMaxPrepared = size_t(16) * 1024 * 1024;

// Memory for `bytes`; throws std::bad_alloc. FreeBig is given the same size.
void* AllocateBig(size_t bytes, NextAsk next = NextAsk::Unknown);
void FreeBig(void* p, size_t bytes) noexcept;

// Big memory held for later takers and owned by nobody.
struct BigMemoryHeld {
    size_t pooled = 0;    // in the pool (2 above)
    size_t prepared = 0;  // prepared ahead (3 above)
};
BigMemoryHeld HeldBigMemory();
// Waits until the thread that prepares memory has made every piece it means to make for the
// asks so far (returns at once when it has nothing to do).
void WaitForPreparedMemory();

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
