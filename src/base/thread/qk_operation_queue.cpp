/*
 * Keeps a locked list of started operations, and the running flags of those that have left it but
 * are still being deleted. An operation is listed and then started; after its work, its own thread
 * takes it off the list and deletes it. Waits go through the shared flags with the lock released,
 * because an ending operation needs that lock to leave.
 */
#include "base/thread/qk_operation_queue.h"

#include <algorithm>

#include "base/message/qk_notification_center.h"

void QK_OperationQueue::addOperation(QK_Operation* operation) {
    if (!operation)
        return;
    {
        const std::lock_guard lock(fMutex);
        // Listed before the start, because a short operation may call `removeOperation` at once,
        // which ignores one that is not listed.
        fOperations.push_back(operation);
    }
    operation->setQueue(this);
    operation->start();
}

void QK_OperationQueue::removeOperation(QK_Operation* operation) {
    std::unique_lock lock(fMutex);
    if (std::ranges::count(fOperations, operation) == 0)
        return;
    // Taken under the lock: once it is released, the operation may delete itself, and from here on
    // only its address is compared.
    const QK_Operation::RunningFlag running = operation->fRunning;
    lock.unlock();
    QK_Operation::WaitFor(running);

    lock.lock();
    std::erase_if(fEnding, [](const QK_Operation::RunningFlag& flag) { return !*flag; });
    // After another caller's wait the operation has usually removed itself, so this finds nothing
    // and the notification is not posted twice.
    const bool wasListed = std::erase(fOperations, operation) > 0;
    // On the operation's own thread `WaitFor` returned at once, so the flag is still up and is
    // kept for later waiters.
    if (wasListed && *running)
        fEnding.push_back(running);
    const bool wasLast = wasListed && fOperations.empty();
    lock.unlock();
    // An observer may destroy the queue.
    if (wasLast)
        QK_NotificationCenter::SharedCenter()->PostNotification(kNotifyOperationQueueEmpty);
}

int QK_OperationQueue::operationCount() const {
    const std::lock_guard lock(fMutex);
    return static_cast<int>(fOperations.size());
}

void QK_OperationQueue::waitForOperationsToComplete() {
    std::vector<QK_Operation::RunningFlag> flags;
    {
        const std::lock_guard lock(fMutex);
        for (const QK_Operation* operation : fOperations)
            flags.push_back(operation->fRunning);
        flags.insert(flags.end(), fEnding.begin(), fEnding.end());
    }
    std::ranges::for_each(flags, QK_Operation::WaitFor);
}

bool QK_OperationQueue::cancelIfListed(const QK_Operation* operation) {
    const std::lock_guard lock(fMutex);
    const auto found = std::ranges::find(fOperations, operation);
    if (found == fOperations.end())
        return false;
    (*found)->cancel();
    return true;
}
