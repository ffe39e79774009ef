// Window hooks of a thread (see Hooks.h).
#include "platform/mfc/Hooks.h"

#include "platform/win32/System.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Keeps the hooks of each thread in one locked registry and runs them as chains. CallHooks copies
// the calling thread's hooks of one kind and calls the first that is still installed; that
// procedure reaches the next through CallNextHookEx, which finds its place on a per-thread stack
// of running calls. The lock is released before a procedure runs, so hooks may be added or removed
// meanwhile.
struct HookEntry {
    HHOOK handle = nullptr;
    int kind = 0;
    DWORD threadId = 0;
    HOOKPROC proc = nullptr;
};

struct HookRegistry {
    std::mutex mutex;
    std::map<DWORD, std::vector<HookEntry>> chains;   // per thread, newest first
    // Grows by 4 with each hook and is not wound back on removal, so an old handle in a copied
    // chain does not match a newer hook.
    std::uintptr_t nextHandle = 0x5000;
};

HookRegistry& registry()
{
    static HookRegistry r;
    return r;
}

// One running call of a chain: the chain as it was when the call started and the position
// of the hook that runs.
struct ChainCall {
    std::vector<HookEntry> chain;
    // Set just before the procedure runs; CallNextHookEx continues at index + 1.
    size_t index = 0;
};

// Innermost call last. The pointers refer to locals of functions still running, so an entry must
// be popped before its function returns.
thread_local std::vector<ChainCall*> t_calls;

// Takes the registry's lock, which is not recursive: do not call it while holding that lock.
bool isInstalled(HHOOK handle)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    for (const auto& [thread, chain] : registry().chains) {
        for (const HookEntry& e : chain) {
            if (e.handle == handle)
                return true;
        }
    }
    return false;
}

// Calls the first hook at or after `from` that is still installed.
LRESULT callFrom(ChainCall& call, size_t from, int code, WPARAM wParam, LPARAM lParam)
{
    for (size_t i = from; i < call.chain.size(); ++i) {
        if (!isInstalled(call.chain[i].handle))
            continue;
        call.index = i;
        t_calls.push_back(&call);
        const LRESULT r = call.chain[i].proc(code, wParam, lParam);
        t_calls.pop_back();
        return r;
    }
    return 0;
}

// Looks up with find, so asking about a thread without hooks adds no empty chain.
std::vector<HookEntry> chainOf(DWORD threadId, int kind)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    std::vector<HookEntry> out;
    auto it = registry().chains.find(threadId);
    if (it == registry().chains.end())
        return out;
    for (const HookEntry& e : it->second) {
        if (e.kind == kind)
            out.push_back(e);
    }
    return out;
}

} // namespace

HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    if (!proc || threadId == 0 || (kind != WH_CBT && kind != WH_MSGFILTER))
        return nullptr;
    std::lock_guard<std::mutex> lock(registry().mutex);
    HookEntry e;
    e.handle = reinterpret_cast<HHOOK>(registry().nextHandle);
    registry().nextHandle += 4;
    e.kind = kind;
    e.threadId = threadId;
    e.proc = proc;
    auto& chain = registry().chains[threadId];
    // Goes in front, as the newest hook runs first; calls already running keep their copied chain.
    chain.insert(chain.begin(), e);
    return e.handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    for (auto it = registry().chains.begin(); it != registry().chains.end(); ++it) {
        auto& chain = it->second;
        auto found = std::find_if(chain.begin(), chain.end(), [hook](const HookEntry& e) { return e.handle == hook; });
        if (found == chain.end())
            continue;
        chain.erase(found);
        if (chain.empty())
            registry().chains.erase(it);
        return TRUE;
    }
    return FALSE;
}

LRESULT CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam)
{
    if (t_calls.empty())
        return 0;
    ChainCall& running = *t_calls.back();
    ChainCall next;
    // Copied so that the running call keeps its own index. In a chain A, B, C, hook A at index 0
    // leads to B, or to C if B has been removed.
    next.chain = running.chain;
    return callFrom(next, running.index + 1, code, wParam, lParam);
}

namespace tv {

LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam)
{
    ChainCall call;
    call.chain = chainOf(GetCurrentThreadId(), kind);
    return callFrom(call, 0, code, wParam, lParam);
}

bool HasHooks(int kind)
{
    return !chainOf(GetCurrentThreadId(), kind).empty();
}

} // namespace tv
