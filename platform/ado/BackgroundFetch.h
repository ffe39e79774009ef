// The rest of a client cursor's rows, read by a worker after Open has returned (adAsyncFetch).
//
// Invariants:
//  1. The worker is the only writer of the store while it runs; it publishes rows in batches,
//     and readers on any thread read only the rows below RowStore::Available().
//  2. The worker uses the connection's statement alone: the connection waits for every running
//     fetch of its own before it runs anything else (Connection.cpp).
//  3. A fetch ends at the end of the rows, on Cancel, or on an error; the error (for a cancelled
//     fetch adErrOperationCancelled) is kept and raised by Finish to every caller, so that a
//     short result is never taken for a whole one.
//  4. The worker keeps the connection alive; destroying the fetch cancels and joins it.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/ado/Backend.h"
#include "platform/ado/RowStore.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace tv::ado {

class BackgroundFetch {
public:
    // Starts reading the rest of `source` into `store` (whose first rows are already read).
    BackgroundFetch(std::shared_ptr<RowStore> store, std::unique_ptr<RowSource> source, _ConnectionPtr connection);
    ~BackgroundFetch();
    BackgroundFetch(const BackgroundFetch&) = delete;
    BackgroundFetch& operator=(const BackgroundFetch&) = delete;

    // Waits until more than `rows` rows are available or the fetch has ended; returns the
    // rows available.
    long WaitBeyond(long rows);
    // Waits for the end of the fetch; raises its error, if it failed.
    void Finish();
    // Waits for the end of the fetch, raising nothing.
    void Wait();
    // Stops the fetch (the rows read so far stay; Finish raises adErrOperationCancelled) and
    // waits for the worker.
    void Cancel();
    bool Done() const { return m_done.load(std::memory_order_acquire); }

private:
    void Run();

    std::shared_ptr<RowStore> m_store;
    std::unique_ptr<RowSource> m_source;
    _ConnectionPtr m_connection;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cancel{false};
    std::exception_ptr m_error;
    std::thread m_worker;
};

} // namespace tv::ado
