// Waits and waitable objects across threads: auto and manual reset, pulses, wait-any/all,
// time-outs, mutex ownership and abandonment, semaphores, thread handles, bad handles.
#include "platform/win32/Clock.h"
#include "platform/win32/Error.h"
#include "platform/win32/Sync.h"
#include "platform/win32/System.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Measured on a steady clock, so a change of the system time cannot disturb it. Fractions are cut
// off: 119.9 ms counts as 119.
long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Starts `count` threads that each wait once on `h` (up to `timeout`) and count successes.
struct Waiters {
    // The threads hold a pointer to this object, and destroying a std::thread that was not joined
    // ends the program, so Join has to run before the object goes out of scope.
    std::vector<std::thread> threads;
    std::atomic<int> started{0};
    std::atomic<int> woken{0};
    Waiters(HANDLE h, int count, DWORD timeout)
    {
        for (int i = 0; i < count; ++i)
            threads.emplace_back([this, h, timeout] {
                // Counted before the wait begins, so it proves that the thread runs but not yet
                // that it blocks; AwaitWaiting adds a pause for that reason.
                ++started;
                if (WaitForSingleObject(h, timeout) == WAIT_OBJECT_0)
                    ++woken;
            });
    }
    // Returns once every thread runs and has had time to block in its wait: a pulse reaches
    // only threads already waiting, so a loaded machine must not make the test pulse too early.
    void AwaitWaiting()
    {
        while (started < static_cast<int>(threads.size()))
            Sleep(1);
        Sleep(100);
    }
    // The woken count is final only after this returns. A wait that times out ends its thread too,
    // so the timeout bounds how long joining takes.
    void Join()
    {
        for (auto& t : threads)
            t.join();
    }
};

TEST(Sync, AutoResetReleasesOneWaiterManualReleasesAll)
{
    // The second argument chooses manual reset, the third the initial state.
    HANDLE autoEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE manualEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The waiters wait long enough that none of them times out however slowly the threads
    // start: each set of the auto-reset event wakes exactly one of them.
    Waiters onAuto(autoEvent, 3, 10000);
    Waiters onManual(manualEvent, 3, 10000);
    Sleep(50);
    SetEvent(manualEvent);
    // The event remembers a single set, so two sets before a waiter takes the first would merge
    // into one. Each round therefore waits for the count to rise before setting again.
    for (int expected = 1; expected <= 3; ++expected) {
        SetEvent(autoEvent);
        for (auto start = Clock::now(); onAuto.woken < expected && ElapsedMs(start) < 5000;)
            Sleep(5);
        // Leaves time for a second thread to wake wrongly; without the pause the check could pass
        // before the extra wake shows.
        Sleep(100);
        EXPECT_EQ(onAuto.woken, expected);
    }
    onAuto.Join();
    onManual.Join();
    EXPECT_EQ(onAuto.woken, 3);
    EXPECT_EQ(onManual.woken, 3);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);     // consumed
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);  // stays set
    ResetEvent(manualEvent);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_TIMEOUT);

    // Created already set: the first wait succeeds and, as the event resets itself, uses up that
    // state, so the second times out.
    HANDLE initiallySet = CreateEvent(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_TIMEOUT);
    for (HANDLE h : {autoEvent, manualEvent, initiallySet})
        EXPECT_TRUE(CloseHandle(h));
}

TEST(Sync, PulseReleasesCurrentWaitersAndLeavesTheEventReset)
{
    HANDLE manualEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE autoEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    PulseEvent(manualEvent); // nobody waits: lost
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_TIMEOUT);

    Waiters onManual(manualEvent, 2, 5000);
    // One of these two threads is never released and runs to its time-out, so Join below lasts
    // about that long; hence the shorter limit.
    Waiters onAuto(autoEvent, 2, 2000);
    onManual.AwaitWaiting();
    // Both groups must be waiting before the first pulse, since a pulse leaves nothing behind for
    // a thread that arrives late.
    onAuto.AwaitWaiting();
    PulseEvent(manualEvent);
    PulseEvent(autoEvent);
    onManual.Join();
    onAuto.Join();
    EXPECT_EQ(onManual.woken, 2);
    EXPECT_EQ(onAuto.woken, 1);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_TIMEOUT);
    CloseHandle(manualEvent);
    CloseHandle(autoEvent);
}

TEST(Sync, WaitAnyAllAndTimeouts)
{
    // Index 0 is the manual-reset event and stays set once signalled; indexes 1 and 2 reset
    // themselves when a wait takes them.
    HANDLE events[3] = {CreateEvent(nullptr, TRUE, FALSE, nullptr), CreateEvent(nullptr, FALSE, FALSE, nullptr),
                        CreateEvent(nullptr, FALSE, FALSE, nullptr)};
    auto start = Clock::now();
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 120), WAIT_TIMEOUT);
    // Leaves 10 ms of slack below the 120 ms asked for, because timers are coarse and ElapsedMs
    // rounds down.
    EXPECT_GE(ElapsedMs(start), 110);

    std::thread setter([&] {
        Sleep(50);
        SetEvent(events[2]);
    });
    // The result carries the index of the signalled object as an offset from WAIT_OBJECT_0, and
    // this wait uses up events[2].
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, INFINITE), WAIT_OBJECT_0 + 2);
    setter.join();

    // Wait for all: nothing is taken until every object is signalled.
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 50), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_OBJECT_0); // still set: not consumed
    // The check above took the event, so it is set again for the wait for all that follows.
    SetEvent(events[1]);
    std::thread completer([&] {
        Sleep(50);
        SetEvent(events[0]);
        SetEvent(events[2]);
    });
    // Events 0 and 2 are set one after the other; the wait may end only after the second, and then
    // takes both auto-reset events together.
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 5000), WAIT_OBJECT_0);
    completer.join();
    EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_TIMEOUT); // auto-reset ones consumed
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0); // manual stays set

    // Lowest signalled index wins in a wait for any.
    SetEvent(events[1]);
    SetEvent(events[2]);
    // Event 0 is still set from before, so all three are signalled here and the answer must be
    // index 0.
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 0);

    HANDLE twice[2] = {events[1], events[1]};
    // The same handle twice is refused in a wait for all, even though events[1] is signalled at
    // this point.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WaitForMultipleObjects(0, events, FALSE, 0), WAIT_FAILED);
    for (HANDLE h : events)
        CloseHandle(h);
}

TEST(Sync, BadHandlesFailClearly)
{
    HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(e);
    // Each row returns true if its call failed, because waits report WAIT_FAILED and the other
    // calls FALSE. No handle is created between closing e and running the rows, so its old value
    // cannot name a newer object.
    const struct {
        const char* what;
        std::function<bool()> failed;
    } cases[] = {
        {"wait closed", [&] { return WaitForSingleObject(e, 0) == WAIT_FAILED; }},
        {"set closed", [&] { return !SetEvent(e); }},
        {"close twice", [&] { return !CloseHandle(e); }},
        {"wait null", [] { return WaitForSingleObject(nullptr, 0) == WAIT_FAILED; }},
        {"wait forged", [] { return WaitForSingleObject(reinterpret_cast<HANDLE>(0x12345), 0) == WAIT_FAILED; }},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_TRUE(c.failed()) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << c.what;
    }
    HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
    // A live handle of the wrong kind gives the same error as a closed one.
    EXPECT_FALSE(SetEvent(mutex)); // not an event
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(mutex);
}

TEST(Sync, MutexOwnershipRecursionAndAbandonment)
{
    // Created as owned by this thread. The wait below raises the hold count from 1 to 2, so two
    // releases succeed and the third fails.
    HANDLE mutex = CreateMutex(nullptr, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // recursive for the owner
    std::thread other([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);
        EXPECT_FALSE(ReleaseMutex(mutex));
        // Read inside the thread that made the call, since the last error is kept per thread.
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    });
    other.join();
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));

    std::thread dies([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); });
    dies.join(); // ends while owning it
    // An abandoned mutex still passes to the waiter, so this thread now owns it and the release
    // below succeeds.
    EXPECT_EQ(WaitForSingleObject(mutex, 1000), WAIT_ABANDONED_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // abandonment is reported once
    ReleaseMutex(mutex);

    HANDLE named = CreateMutex(nullptr, FALSE, u"TVSuite.Test.Mutex");
    // A successful create must also set the last error, as this is how a caller tells a new mutex
    // from an existing one.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE same = CreateMutex(nullptr, FALSE, u"TVSuite.Test.Mutex");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(named, 0), WAIT_OBJECT_0);
    // Ownership taken through one handle blocks the other, so both name one object. It needs a
    // second thread, because the owner itself would get in again.
    std::thread contender([&] { EXPECT_EQ(WaitForSingleObject(same, 0), WAIT_TIMEOUT); });
    contender.join();
    ReleaseMutex(named);
    for (HANDLE h : {mutex, named, same})
        CloseHandle(h);
}

TEST(Sync, SemaphoreCountsAndLimits)
{
    // An initial count of 3 above the maximum of 2 gives no handle.
    EXPECT_EQ(CreateSemaphore(nullptr, 3, 2, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HANDLE sem = CreateSemaphore(nullptr, 2, 3, nullptr);
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    // The two waits brought the count from 2 to 0, so adding 3 just reaches the maximum, and the
    // previous count reported is 0.
    EXPECT_TRUE(ReleaseSemaphore(sem, 3, &previous));
    EXPECT_EQ(previous, 0);
    // One more would make 4 against a maximum of 3, so the release is refused.
    EXPECT_FALSE(ReleaseSemaphore(sem, 1, &previous));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    EXPECT_FALSE(ReleaseSemaphore(sem, 0, nullptr));
    CloseHandle(sem);
}

TEST(Sync, ThreadHandlesSignalWhenMarkedExited)
{
    auto thread = std::make_shared<tv::ThreadObject>();
    HANDLE h = tv::MakeHandle(thread);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // Captures the shared pointer by value, so the worker keeps the object alive on its own.
    std::thread worker([thread] {
        thread->SetThreadId(GetCurrentThreadId());
        Sleep(30);
        // This call signals the handle, not the end of the std::thread. The id is set before it,
        // so a waiter that gets through can read the id.
        thread->MarkExited(7);
    });
    EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
    worker.join();
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_NE(thread->ThreadId(), GetCurrentThreadId());
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0); // stays signalled
    CloseHandle(h);
}

TEST(Sync, CriticalSectionsAndInterlocked)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    // An ordinary variable guarded by the critical section alone, whereas counted is changed
    // outside the section and relies on the interlocked call. Four threads with 10000 rounds make
    // 40000 for both.
    long plain = 0;
    LONG counted = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                EnterCriticalSection(&section);
                // Each entry needs its own leave: after the first one below, the thread still
                // holds the section.
                EnterCriticalSection(&section); // recursive
                ++plain;
                LeaveCriticalSection(&section);
                LeaveCriticalSection(&section);
                InterlockedIncrement(&counted);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(plain, 40000);
    EXPECT_EQ(counted, 40000);
    // Increment and decrement return the new value; the exchange calls below return the old one.
    EXPECT_EQ(InterlockedDecrement(&counted), 39999);
    EXPECT_EQ(InterlockedExchange(&counted, 5), 39999);
    // The value is 5, not 4, so nothing is stored. The next call compares with 5 and stores 9, and
    // adding 2 then makes 11.
    EXPECT_EQ(InterlockedCompareExchange(&counted, 9, 4), 5);
    EXPECT_EQ(InterlockedCompareExchange(&counted, 9, 5), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&counted, 2), 9);
    EXPECT_EQ(counted, 11);
    DeleteCriticalSection(&section);

    EXPECT_NE(GetCurrentThreadId(), 0u);
    DWORD otherId = 0;
    std::thread([&] { otherId = GetCurrentThreadId(); }).join();
    EXPECT_NE(otherId, GetCurrentThreadId());
    EXPECT_NE(GetCurrentProcessId(), 0u);

    SetLastError(ERROR_ACCESS_DENIED); // the last error is per thread
    // Starts at 1, so that the 0 expected below must have come from the other thread.
    DWORD seenByOther = 1;
    std::thread([&] { seenByOther = GetLastError(); }).join();
    EXPECT_EQ(seenByOther, 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

} // namespace
