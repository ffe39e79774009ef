// The framework's lock classes: CSingleLock, CMultiLock, CEvent, CMutex, CSemaphore and
// CCriticalSection.
#include "platform/mfc/Sync.h"
#include "platform/win32/Clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(SyncClasses, SingleLockTakesAndReleases)
{
    CCriticalSection section;
    int shared = 0;
    {
        CSingleLock lock(&section, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        // The thread starts while the section is held. If the lock did not exclude it, it would
        // write 2 during the sleep and the 1 below would overwrite it, so a final 2 proves the
        // order.
        std::thread other([&] {
            CSingleLock inner(&section);
            EXPECT_TRUE(inner.Lock());
            shared = 2;
        });
        Sleep(30);
        shared = 1; // the other thread waits for us
        lock.Unlock();
        EXPECT_FALSE(lock.IsLocked());
        other.join();
    }
    EXPECT_EQ(shared, 2);

    CMutex mutex(TRUE);
    // This thread owns the mutex from its construction. A second thread is needed, as a mutex lets
    // its owner lock it again.
    std::thread contender([&] {
        CSingleLock lock(&mutex);
        EXPECT_FALSE(lock.Lock(30));
        EXPECT_FALSE(lock.IsLocked());
    });
    contender.join();
    EXPECT_TRUE(mutex.Unlock());

    // One of at most two places is free: a takes it, b fails at once, and succeeds after a has
    // released.
    CSemaphore semaphore(1, 2);
    CSingleLock a(&semaphore, TRUE);
    CSingleLock b(&semaphore);
    EXPECT_TRUE(a.IsLocked());
    EXPECT_FALSE(b.Lock(0));
    a.Unlock();
    EXPECT_TRUE(b.Lock(0));

    CSingleLock none(nullptr);
    EXPECT_FALSE(none.Lock(0));
}

TEST(SyncClasses, MultiLockWaitsForAnyOrAll)
{
    CEvent first;                      // auto reset, not signalled
    CEvent second(FALSE, TRUE);        // manual reset
    CSyncObject* objects[] = {&first, &second};
    CMultiLock lock(objects, 2);
    EXPECT_EQ(lock.Lock(20, FALSE), WAIT_TIMEOUT);
    second.SetEvent();
    // Waiting for any returns the index of the signalled object, here 1. IsLocked then holds for
    // that index alone, and an index out of range gives false.
    EXPECT_EQ(lock.Lock(1000, FALSE), WAIT_OBJECT_0 + 1);
    EXPECT_FALSE(lock.IsLocked(0));
    EXPECT_TRUE(lock.IsLocked(1));
    EXPECT_FALSE(lock.IsLocked(5));
    lock.Unlock();

    std::thread setter([&] {
        Sleep(30);
        first.SetEvent();
    });
    // The manual-reset second is still signalled, so the wait for all lacks just first, which the
    // thread sets after 30 ms.
    EXPECT_EQ(lock.Lock(5000, TRUE), WAIT_OBJECT_0);
    setter.join();
    EXPECT_TRUE(lock.IsLocked(0));
    EXPECT_TRUE(lock.IsLocked(1));
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT); // consumed by the wait for all

    CCriticalSection section; // has no handle
    CSyncObject* withSection[] = {&section};
    CMultiLock bad(withSection, 1);
    EXPECT_EQ(bad.Lock(0), WAIT_FAILED);
}

TEST(SyncClasses, EventInitialStateAndNames)
{
    CEvent set(TRUE, TRUE);
    EXPECT_TRUE(set.Lock(0));
    EXPECT_TRUE(set.Lock(0)); // manual reset stays signalled
    set.ResetEvent();
    EXPECT_FALSE(set.Lock(0));

    // Both objects name the same event, so setting one satisfies a wait on the other.
    CEvent named(FALSE, TRUE, u"TVSuite.Test.Event");
    CEvent alias(FALSE, TRUE, u"TVSuite.Test.Event");
    named.SetEvent();
    EXPECT_TRUE(alias.Lock(0));
}

} // namespace
