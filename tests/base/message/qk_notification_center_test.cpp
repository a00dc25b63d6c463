/*
 * Checks that a posted code reaches the observers registered for it, in order of registration. A
 * post from a worker is queued for the main thread and returns only once it was served there, so
 * the threaded tests must serve the queue before the worker is joined at the end of the scope.
 */
#include "base/message/qk_notification_center.h"

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>
#include <thread>

#include "tests/base/support/function_handler.h"
#include "tests/base/support/open_main_thread_queue.h"

namespace {

constexpr int kCode = -5;
constexpr int kOtherCode = -6;

TEST(NotificationCenter, CallsEachRegisteredObserverOnceInOrder) {
    QK_NotificationCenter center;
    std::string calls;
    FunctionHandler second([&](QK_Message&) { calls += '2'; });
    FunctionHandler third([&](QK_Message&) { calls += '3'; });
    // Removes a later observer during the delivery, for this code only: the running post must skip
    // `second` and still reach `third`.
    FunctionHandler first([&](QK_Message&) {
        calls += '1';
        center.RemoveObserver(&second, &kCode);
    });
    for (QK_Handler* observer : {&first, &second, &third, &first})
        center.AddObserver(observer, kCode);
    center.AddObserver(&second, kOtherCode);

    center.PostNotification(kCode);
    center.PostNotification(kOtherCode);
    center.RemoveObserver(&second);
    center.PostNotification(kOtherCode);
    // The first post gives 1 and 3, the second gives 2, and the last finds no observer.
    EXPECT_EQ(calls, "132");
}

TEST(NotificationCenter, CarriesAWorkersPostToTheMainThreadAndWaits) {
    const OpenMainThreadQueue queue;
    QK_NotificationCenter center;
    int received = 0;
    FunctionHandler observer([&](QK_Message& message) {
        EXPECT_TRUE(QK_IsMainThread());
        received = message.GetInt("progress");
    });
    center.AddObserver(&observer, kCode);

    std::atomic<bool> done = false;
    const std::jthread worker([&] {
        EXPECT_FALSE(QK_IsMainThread());
        QK_Message message(kCode);
        message.Set("progress", 40);
        center.PostNotification(message);
        // Reading `received` here relies on the post having waited for the observer.
        EXPECT_EQ(received, 40);
        done = true;
    });
    WaitServingMainThread([&] { return done.load(); });
}

TEST(NotificationCenter, SkipsAnObserverRemovedWhileThePostWasQueued) {
    std::binary_semaphore queued(0);
    const auto found = SetMainThreadWaker([&] { queued.release(); });
    QK_NotificationCenter center;
    FunctionHandler observer([](QK_Message&) { ADD_FAILURE(); });
    center.AddObserver(&observer, kCode);

    const std::jthread worker([&] { center.PostNotification(kCode); });
    queued.acquire();
    center.RemoveObserver(&observer);
    // Serving the queue also lets the worker's post return; without it the join would hang.
    RunMainThreadTasks();
    SetMainThreadWaker(found);
}

}  // namespace
