/*
 * Checks locks, the stopwatch and the passing of tasks to the main thread. Each std::jthread is
 * declared after what it uses, so it is joined before those objects are destroyed.
 */
#include "base/thread/qk_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>
#include <thread>

#include "base/thread/qk_mutex.h"
#include "base/thread/qk_stopwatch.h"
#include "tests/base/support/open_main_thread_queue.h"

namespace {

TEST(Threads, MutexIsRecursiveAndKeepsOthersOut) {
    QK_Locker locker;
    ASSERT_TRUE(locker.Lock() && locker.Lock(0));
    // Two locks less one unlock leave the mutex held once, so the other thread's attempts must
    // fail.
    locker.Unlock();
    const auto tryToLock = [](void* data) -> unsigned {
        EXPECT_FALSE(static_cast<QK_Locker*>(data)->Lock(0));
        EXPECT_FALSE(static_cast<QK_Locker*>(data)->Lock(5));
        return 0;
    };
    const QK_ThreadHandle thread = QK_SpawnThread(tryToLock, &locker, 0, "A name longer than the system takes");
    ASSERT_TRUE(thread);
    EXPECT_FALSE(QK_IsCurrentThread(thread));
    QK_WaitForThread(thread);

    const std::jthread patient([&] { EXPECT_TRUE(locker.Lock(100'000) && locker.Unlock()); });
    locker.Unlock();
    EXPECT_FALSE(QK_LockMutex(nullptr, kWaitForever));
}

TEST(Threads, StopwatchLeavesOutPauses) {
    // Static, because a lambda without captures can read it and still convert to a plain function
    // pointer.
    static double now;
    now = 100;
    QK_Stopwatch::SetClock([] { return now; });
    QK_Stopwatch watch;
    EXPECT_EQ(watch.ElapsedTime(), 0);
    // Start at 100 and Pause at 101 count 1; Resume at 102 and Stop at 104 count 2. The second
    // Resume and the second Stop change nothing, which makes 3.
    for (const auto step : {&QK_Stopwatch::Start, &QK_Stopwatch::Pause, &QK_Stopwatch::Resume, &QK_Stopwatch::Resume,
                            &QK_Stopwatch::Stop, &QK_Stopwatch::Stop}) {
        (watch.*step)();
        ++now;
    }
    EXPECT_EQ(watch.ElapsedTime(), 3);
    QK_Stopwatch::SetClock(nullptr);
}

TEST(MainThread, RunsAWorkersTasksInOrder) {
    const OpenMainThreadQueue queue;
    std::string order;
    // Set only after RunOnMainThread has returned, so both letters are in place when the wait
    // ends.
    std::atomic<bool> done = false;
    const std::jthread worker([&] {
        PostToMainThread([&] { order += 'a'; });
        EXPECT_TRUE(RunOnMainThread([&] { order += 'b'; }));
        done = true;
    });
    WaitServingMainThread([&] { return done.load(); });
    EXPECT_EQ(order, "ab");
}

TEST(MainThread, ClosingTheQueueReleasesThoseWhoWait) {
    std::binary_semaphore queued(0);
    SetMainThreadWaker([&] { queued.release(); });
    const std::jthread worker([] {
        EXPECT_FALSE(RunOnMainThread([] { ADD_FAILURE(); }));
        EXPECT_FALSE(PostToMainThread([] {}));
    });
    // Waits until the worker's task is queued; closing earlier could refuse the task at once and
    // never test the release of a waiting thread.
    queued.acquire();
    SetMainThreadWaker(nullptr);
}

}  // namespace
