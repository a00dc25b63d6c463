#include "base/thread/main_thread.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kPollInterval(2);

struct Task {
    std::function<void()> fRun;
    std::optional<std::promise<bool>> fOutcome;  ///< Present when the poster waits: whether the task ran.
};

class TaskQueue {
public:
    std::function<void()> SetWaker(std::function<void()> wake) {
        std::deque<Task> dropped;
        {
            const std::lock_guard wakerLock(fWakerMutex);
            const std::lock_guard lock(fMutex);
            std::swap(fWake, wake);
            if (!fWake)
                dropped.swap(fTasks);
        }
        for (Task& task : dropped) {
            if (task.fOutcome)
                task.fOutcome->set_value(false);
        }
        return wake;
    }

    bool Push(Task task) {
        // Held across the waking, so that the event loop can go as soon as `SetWaker` has returned.
        const std::lock_guard wakerLock(fWakerMutex);
        if (!fWake)
            return false;
        {
            const std::lock_guard lock(fMutex);
            fTasks.push_back(std::move(task));
        }
        fArrival.notify_one();
        fWake();
        return true;
    }

    size_t Count() {
        const std::lock_guard lock(fMutex);
        return fTasks.size();
    }

    /// Waits a moment for a task whose poster is blocked; true when one is queued.
    bool AwaitBlockedPoster() {
        std::unique_lock lock(fMutex);
        return fArrival.wait_for(lock, kPollInterval, [this] {
            return std::ranges::any_of(fTasks, [](const Task& task) { return task.fOutcome.has_value(); });
        });
    }

    void RunFirst() {
        std::unique_lock lock(fMutex);
        if (fTasks.empty())
            return;
        Task task = std::move(fTasks.front());
        fTasks.pop_front();
        lock.unlock();

        task.fRun();
        if (task.fOutcome)
            task.fOutcome->set_value(true);
    }

private:
    std::mutex fWakerMutex;  ///< Guards `fWake`; taken before `fMutex`.
    std::function<void()> fWake;
    std::mutex fMutex;
    std::condition_variable fArrival;
    std::deque<Task> fTasks;
};

TaskQueue& Queue() {
    // Never destroyed: a thread may still post as the process ends.
    static auto* const queue = new TaskQueue;
    return *queue;
}

}  // namespace

bool QK_IsMainThread() {
    thread_local const bool isMain = gettid() == getpid();
    return isMain;
}

std::function<void()> SetMainThreadWaker(std::function<void()> wake) {
    return Queue().SetWaker(std::move(wake));
}

void RunMainThreadTasks() {
    // Later tasks come with a waking of their own, so a busy poster cannot starve the event loop.
    for (size_t left = Queue().Count(); left > 0; --left)
        Queue().RunFirst();
}

bool PostToMainThread(std::function<void()> task) {
    return Queue().Push({std::move(task), std::nullopt});
}

bool RunOnMainThread(const std::function<void()>& task) {
    if (QK_IsMainThread()) {
        task();
        return true;
    }
    std::promise<bool> outcome;
    std::future<bool> ran = outcome.get_future();
    return Queue().Push({std::cref(task), std::move(outcome)}) && ran.get();
}

void WaitServingMainThread(const std::function<bool()>& done) {
    while (!done()) {
        if (!QK_IsMainThread())
            std::this_thread::sleep_for(kPollInterval);
        else if (Queue().AwaitBlockedPoster())
            Queue().RunFirst();  // Tasks posted before the blocked one keep their place.
    }
}
