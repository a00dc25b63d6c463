/*
 * Runs small jobs on a QK_OperationQueue and checks when they are cancelled, deleted and reported
 * as finished. Two signs are watched: a global count of jobs that exist, and the notices that the
 * queue has become empty. Waiting on the main thread goes through WaitServingMainThread, so that
 * work which jobs send there can still run.
 */
#include "base/thread/qk_operation_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/message/qk_notification_center.h"
#include "tests/base/support/function_handler.h"
#include "tests/base/support/open_main_thread_queue.h"

namespace {

// Rises in Job's constructor and falls in its destructor, so 0 means that the jobs are deleted,
// not merely finished.
std::atomic<int> gLiveJobs = 0;

class Job : public QK_Operation {
public:
    explicit Job(std::function<void(Job&)> work) : fWork(std::move(work)) { ++gLiveJobs; }
    ~Job() override { --gLiveJobs; }

    void main() override { fWork(*this); }

private:
    std::function<void(Job&)> fWork;
};

void RunUntilCancelled(Job& job) {
    job.waitUntilFinished();  // On its own thread, this must not block.
    while (!job.isCancelled())
        std::this_thread::yield();
}

// The destructor waits for the jobs before it removes the observer, so a test must let its jobs
// end by themselves or cancel them. fQueue is declared last and so is destroyed first, while the
// observer and the main thread's queue still exist.
class OperationQueue : public testing::Test {
protected:
    OperationQueue() { QK_NotificationCenter::SharedCenter()->AddObserver(&fObserver, kNotifyOperationQueueEmpty); }
    ~OperationQueue() override {
        WaitForLiveJobs(0);
        QK_NotificationCenter::SharedCenter()->RemoveObserver(&fObserver);
    }

    static void WaitForLiveJobs(int count) {
        WaitServingMainThread([count] { return gLiveJobs == count; });
    }

    OpenMainThreadQueue fMainThread;
    int fEmptyNotices = 0;
    FunctionHandler fObserver{[this](QK_Message&) { ++fEmptyNotices; }};
    QK_OperationQueue fQueue;
};

TEST_F(OperationQueue, NotifiesOnlyAfterTheLastOperation) {
    QK_Operation* first = new Job(RunUntilCancelled);
    QK_Operation* second = new Job(RunUntilCancelled);
    fQueue.addOperation(first);
    fQueue.addOperation(second);
    // Safe to ask with the raw pointer, since the job runs until it is cancelled below.
    EXPECT_EQ(QK_OperationQueue::queueForOperation(first), &fQueue);

    QK_OperationQueue::cancelOperation(first);
    WaitForLiveJobs(1);
    EXPECT_EQ(fQueue.operationCount(), 1);
    EXPECT_EQ(fEmptyNotices, 0);
    // The first job is already deleted here, so the queue may only compare its address, not follow
    // it.
    EXPECT_FALSE(fQueue.cancelIfListed(first));

    EXPECT_TRUE(fQueue.cancelIfListed(second));
    WaitForLiveJobs(0);
    EXPECT_EQ(fEmptyNotices, 1);
}

TEST_F(OperationQueue, WaitingOnTheMainThreadStillDeliversPosts) {
    bool delivered = false;
    // The job blocks until the main thread has run its task, while the main thread waits for the
    // job; if that wait did not serve posts, neither would ever return.
    fQueue.addOperation(new Job([&](Job&) { RunOnMainThread([&] { delivered = true; }); }));
    fQueue.waitForOperationsToComplete();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(fEmptyNotices, 1);
    EXPECT_EQ(gLiveJobs, 0);
}

TEST_F(OperationQueue, WaitingCoversAnOperationStillBeingDeleted) {
    // A job that cleans up as it goes, slowly on a busy machine: it has left the list and its count, not the program.
    struct SlowToGo : Job {
        SlowToGo() : Job([](Job&) {}) {}
        // This body runs before ~Job lowers the count, so gLiveJobs stays at 1 for these 300 ms.
        ~SlowToGo() override { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
    };
    fQueue.addOperation(new SlowToGo);
    WaitServingMainThread([this] { return fQueue.operationCount() == 0; });
    fQueue.waitForOperationsToComplete();
    EXPECT_EQ(gLiveJobs, 0);
}

TEST_F(OperationQueue, SurvivesOperationsThatEndAtOnce) {
    constexpr int kJobs = 50;
    std::atomic<int> runs = 0;
    for (int i = 0; i < kJobs; ++i) {
        // Destroyed at the end of each pass, perhaps before its job has begun; the job must still
        // run, or fewer than 50 runs are counted.
        QK_OperationQueue shortLived;
        shortLived.addOperation(new Job([&](Job&) { ++runs; }));
    }
    EXPECT_EQ(runs, kJobs);
}

}  // namespace
