#include "platform/ado/BackgroundFetch.h"

namespace tv::ado {

namespace {
// Rows the worker reads before it lets readers see them.
constexpr long kPublishRows = 256;
constexpr HRESULT kCancelled = static_cast<HRESULT>(0x800A0E80u);  // adErrOperationCancelled 3712
}

BackgroundFetch::BackgroundFetch(std::shared_ptr<RowStore> store, std::unique_ptr<RowSource> source, _ConnectionPtr connection)
    : m_store(std::move(store)), m_source(std::move(source)), m_connection(std::move(connection))
{
    m_store->BeginGrowth();
    m_worker = std::thread([this] { Run(); });
}

BackgroundFetch::~BackgroundFetch()
{
    m_cancel.store(true);
    if (m_worker.joinable())
        m_worker.join();
}

void BackgroundFetch::Run()
{
    std::exception_ptr error;
    try {
        bool more = true;
        while (more && !m_cancel.load(std::memory_order_relaxed)) {
            for (long n = 0; n < kPublishRows; ++n)
                if (!(more = m_source->NextInto(*m_store)))
                    break;
            std::lock_guard<std::mutex> lock(m_lock);
            m_store->Publish();
            m_changed.notify_all();
        }
        if (more) {
            // stopped before the end: whoever still shares the rows learns they are not all there
            tv::ado::Raise(kCancelled, QStringLiteral("Operation has been cancelled by the user."), QStringLiteral("ADODB.Recordset"));
        }
    } catch (...) {
        error = std::current_exception();
    }
    m_source.reset();  // the statement ends on the thread that read it
    std::lock_guard<std::mutex> lock(m_lock);
    m_error = error;
    m_store->EndGrowth();
    m_done.store(true, std::memory_order_release);
    m_changed.notify_all();
}

long BackgroundFetch::WaitBeyond(long rows)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&] { return m_done.load() || m_store->Available() > rows; });
    return m_store->Available();
}

void BackgroundFetch::Wait()
{
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [&] { return m_done.load(); });
    }
    // the worker has left its last use of the lock: joining under it keeps two waiters apart
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void BackgroundFetch::Finish()
{
    Wait();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_error)
        std::rethrow_exception(m_error);
}

void BackgroundFetch::Cancel()
{
    m_cancel.store(true);
    Wait();
}

} // namespace tv::ado
