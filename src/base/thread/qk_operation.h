#pragma once

#include <atomic>
#include <memory>

class QK_OperationQueue;

/// A long job that runs on a thread of its own. Make it with `new`: once started, it deletes itself when `main` has
/// returned, and must not be touched after that.
class QK_Operation {
public:
    QK_Operation();
    virtual ~QK_Operation();

    virtual void start();
    /// The work. It should look at `isCancelled` now and then.
    virtual void main() = 0;

    /// Runs `main` on the calling thread and leaves the queue, without deleting the operation.
    void entry();
    /// Returns at once when the operation has not been started, or on its own thread.
    void waitUntilFinished();

    void cancel() { fCancelled = true; }
    bool isCancelled() const { return fCancelled; }
    void setQueue(QK_OperationQueue* queue) { fQueue = queue; }

private:
    friend class QK_OperationQueue;

    /// True while the thread runs. It outlives the operation, so that a waiter need not touch what deletes itself.
    using RunningFlag = std::shared_ptr<std::atomic<bool>>;
    static void WaitFor(RunningFlag running);

    const RunningFlag fRunning;
    QK_OperationQueue* fQueue = nullptr;
    std::atomic<bool> fCancelled = false;
};
