#pragma once

#include <mutex>
#include <vector>

#include "base/thread/qk_operation.h"

/// The notification that a queue posts when its last operation has finished.
constexpr int kNotifyOperationQueueEmpty = -100976;

/// Starts operations, and keeps track of those that still run.
class QK_OperationQueue {
public:
    QK_OperationQueue() = default;
    ~QK_OperationQueue() { waitForOperationsToComplete(); }

    void addOperation(QK_Operation* operation);
    /// An operation does this itself as it ends. Any other caller first waits for it.
    void removeOperation(QK_Operation* operation);
    int operationCount() const;
    /// Waits for those listed now, and for those that have left the list and are still being deleted, which may clean
    /// up after themselves. On the main thread, their blocking posts are still delivered meanwhile.
    void waitForOperationsToComplete();

    /// Safe with the address of an operation that may have finished; false when it has.
    bool cancelIfListed(const QK_Operation* operation);

    // These two take the `QK_Operation*` of an operation that is known to be alive.
    static void cancelOperation(void* operation) { static_cast<QK_Operation*>(operation)->cancel(); }
    static QK_OperationQueue* queueForOperation(void* operation) {
        return static_cast<QK_Operation*>(operation)->fQueue;
    }

private:
    mutable std::mutex fMutex;
    std::vector<QK_Operation*> fOperations;  ///< All alive: one leaves the list before it deletes itself.
    /// Of those that left the list on their own thread: until each flag falls, the operation is still being deleted.
    std::vector<QK_Operation::RunningFlag> fEnding;
};
