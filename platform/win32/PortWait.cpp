// Ports that do not take the data: how long opening, writing or reading one waits for the
// device, and the wait, which the message layer replaces by one that keeps the thread's
// windows answering.
#include "platform/win32/FileSystem.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace tv {
namespace {

constexpr DWORD kDefaultPortWait = 30000;
std::atomic<DWORD> g_portWait{0};

std::mutex& WaiterLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

PortWaiter& Waiter()
{
    static auto* waiter = new PortWaiter;
    return *waiter;
}

} // namespace

void SetPortWait(DWORD milliseconds) { g_portWait = milliseconds; }

DWORD PortWait()
{
    const DWORD wait = g_portWait;
    return wait ? wait : kDefaultPortWait;
}

void SetPortWaiter(PortWaiter waiter)
{
    std::lock_guard guard(WaiterLock());
    Waiter() = std::move(waiter);
}

bool WaitForPort(const std::function<bool()>& ready, DWORD milliseconds)
{
    PortWaiter waiter;
    {
        std::lock_guard guard(WaiterLock());
        waiter = Waiter();
    }
    if (waiter)
        return waiter(ready, milliseconds);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (ready())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace tv
