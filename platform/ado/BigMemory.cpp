// Big arrays: huge pages in place at once, a pool of freed pieces and a thread that prepares the
// next piece of a growing store (see BigMemory.h).
#include "platform/ado/BigMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#ifdef TV_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace tv::ado {

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr size_t kMinPoolBytes = size_t(2) * 1024 * 1024 * 1024;

size_t HugeRounded(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// A piece nobody owns (pooled or prepared): any access to it is a fault the sanitizer reports.
void Hide([[maybe_unused]] void* p, [[maybe_unused]] size_t bytes)
{
#ifdef TV_ADDRESS_SANITIZER
    ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
}

// A piece handed to its new owner.
void Show([[maybe_unused]] void* p, [[maybe_unused]] size_t bytes)
{
#ifdef TV_ADDRESS_SANITIZER
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
}

struct Piece {
    void* p;
    size_t bytes;
};

// Big memory that was freed, for the next taker of its size: a result opened again (a list
// refreshed, a report run twice) then writes over pages that are already in place, where fresh
// memory would fault in page by page. The kernel is told the pooled pages are free (MADV_FREE):
// under memory pressure it takes them back and a later taker gets zeroed pages, which is all a
// new block needs; otherwise they stay where they are. Shared by every thread.
class BigMemoryPool {
public:
    // room for every piece up front: giving back never allocates (it runs in a deleter)
    BigMemoryPool() : m_limit(Limit()) { m_free.reserve(m_limit / kHugePage); }
    // Memory of exactly `bytes` (a multiple of the huge page) or nullptr.
    void* Take(size_t bytes)
    {
        void* p = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            for (size_t i = m_free.size(); i-- > 0;) {
                if (m_free[i].bytes != bytes)
                    continue;
                p = m_free[i].p;
                m_free[i] = m_free.back();
                m_free.pop_back();
                m_held -= bytes;
                break;
            }
        }
        if (p)
            Show(p, bytes);
        return p;
    }
    // False when the pool is full: the caller frees the memory.
    bool Give(void* p, size_t bytes)
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            if (m_held + bytes > m_limit)
                return false;
            m_held += bytes;
        }
        // told before it can be taken: a taker's writes must not be dropped with the old pages
        madvise(p, bytes, MADV_FREE);
        Hide(p, bytes);
        const std::lock_guard<std::mutex> lock(m_lock);
        m_free.push_back({p, bytes});
        return true;
    }
    size_t Held()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_held;
    }

private:
    // An eighth of the machine's memory, and no less than 2 GB (but at most half of it): enough
    // for a result of ten million rows (about 1.4 GB) to be opened again over its own pages.
    // Pooled pages are free for the kernel to take back (MADV_FREE), so holding them costs
    // other processes nothing under memory pressure.
    static size_t Limit()
    {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        const size_t physical = pages > 0 && pageSize > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(pageSize) : 0;
        const size_t floor = physical > 0 ? std::min(kMinPoolBytes, physical / 2) : kMinPoolBytes;
        return std::max(floor, physical / 8) / kHugePage * kHugePage;
    }
    const size_t m_limit;
    std::mutex m_lock;
    std::vector<Piece> m_free;
    size_t m_held = 0;
};

BigMemoryPool& Pool()
{
    // never destroyed: a store may go during the program's exit
    static BigMemoryPool* const pool = new BigMemoryPool;
    return *pool;
}

// Gives a piece nobody owns to the pool, or back to the system when the pool is full.
void Release(void* p, size_t bytes)
{
    if (Pool().Give(p, bytes))
        return;
    Show(p, bytes);
    std::free(p);
}

// New memory of `bytes` (a multiple of the huge page) with its pages in place, or nullptr.
void* MakeFresh(size_t bytes)
{
    void* p = std::aligned_alloc(kHugePage, bytes);
    if (!p)
        return nullptr;
    madvise(p, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    // every byte of a block or chunk is written: its pages are put in place in one call rather
    // than faulted in one by one (an older kernel refuses, and the pages fault in as they are
    // written)
    madvise(p, bytes, MADV_POPULATE_WRITE);
#endif
    return p;
}

// Memory prepared ahead of the stores that grow, on a thread of its own: the kernel zeroes every
// new page, a good part of the first open of a big result, and this way it does so beside the
// database read rather than in its way. Only a size a caller said it will ask for again is made
// (kAhead pieces of it at the most, kMaxPrepared bytes in all); what is left once nobody has
// asked for a second goes to the pool.
class PreparedMemory {
public:
    // A prepared piece of exactly `bytes`, or nullptr (the caller makes its own).
    void* Take(size_t bytes, NextAsk next)
    {
        void* piece = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_lastAsk = std::chrono::steady_clock::now();
            const auto it = std::find_if(m_ready.begin(), m_ready.end(), [bytes](const Piece& p) { return p.bytes == bytes; });
            if (it != m_ready.end()) {
                piece = it->p;
                m_ready.erase(it);
                m_readyBytes -= bytes;
            }
            if (next == NextAsk::SameSize) {
                // the latest size first: what a store asks for now comes before what it asked for
                std::erase(m_wanted, bytes);
                m_wanted.insert(m_wanted.begin(), bytes);
                if (StartOnce())
                    m_wake.notify_one();
            }
        }
        if (piece)
            Show(piece, bytes);
        return piece;
    }

    size_t Held()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_readyBytes;
    }

    void WaitUntilMade()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_made.wait(lock, [this] { return !m_running || (!m_making && Wanted() == 0); });
    }

private:
    static constexpr long kAhead = 2;
    static constexpr std::chrono::seconds kIdle{1};

    bool StartOnce()
    {
        if (!m_started) {
            m_started = true;
            try {
                std::thread([this] { Run(); }).detach();
                m_running = true;
            } catch (const std::system_error&) {
                // no thread: every store makes its own memory, as without this
            }
        }
        return m_running;
    }

    // A wanted size with fewer than kAhead pieces ready and room for one more under the cap;
    // 0 when none.
    size_t Wanted() const
    {
        for (const size_t bytes : m_wanted) {
            const auto ready = std::count_if(m_ready.begin(), m_ready.end(), [bytes](const Piece& p) { return p.bytes == bytes; });
            if (ready < kAhead && m_readyBytes + bytes <= kMaxPrepared)
                return bytes;
        }
        return 0;
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            if (const size_t bytes = Wanted()) {
                m_making = true;
                lock.unlock();
                void* p = MakeFresh(bytes);
                if (p)
                    Hide(p, bytes);
                lock.lock();
                m_making = false;
                if (p) {
                    m_ready.push_back({p, bytes});
                    m_readyBytes += bytes;
                } else {
                    std::erase(m_wanted, bytes);  // out of memory: nothing more of it ahead
                }
                continue;
            }
            m_made.notify_all();
            if (m_ready.empty() && m_wanted.empty()) {
                m_wake.wait(lock);
                continue;
            }
            m_wake.wait_for(lock, kIdle);
            if (std::chrono::steady_clock::now() - m_lastAsk < kIdle)
                continue;
            // nobody asked for a while: the prepared pieces go to the pool, the wanted sizes are
            // forgotten
            std::vector<Piece> left;
            left.swap(m_ready);
            m_readyBytes = 0;
            m_wanted.clear();
            lock.unlock();
            for (const Piece& piece : left)
                Release(piece.p, piece.bytes);
            lock.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_made;  // the thread has made every piece wanted so far
    std::vector<Piece> m_ready;
    size_t m_readyBytes = 0;
    std::vector<size_t> m_wanted;  // sizes that will be asked for again, the latest first
    std::chrono::steady_clock::time_point m_lastAsk;
    bool m_started = false;
    bool m_running = false;
    bool m_making = false;
};

PreparedMemory& Prepared()
{
    // never destroyed: its thread runs for the life of the program
    static PreparedMemory* const prepared = new PreparedMemory;
    return *prepared;
}

} // namespace

void* AllocateBig(size_t bytes, NextAsk next)
{
    // A big result would otherwise fault in every 4 KB page of its rows one by one.
    if (bytes < kHugePage) {
        void* p = std::malloc(bytes);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    const size_t rounded = HugeRounded(bytes);
    if (void* p = Pool().Take(rounded))
        return p;
    if (void* p = Prepared().Take(rounded, next))
        return p;
    void* p = MakeFresh(rounded);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void FreeBig(void* p, size_t bytes) noexcept
{
    if (p && bytes >= kHugePage) {
        Release(p, HugeRounded(bytes));
        return;
    }
    std::free(p);
}

BigMemoryHeld HeldBigMemory() { return {Pool().Held(), Prepared().Held()}; }

void WaitForPreparedMemory() { Prepared().WaitUntilMade(); }

} // namespace tv::ado
