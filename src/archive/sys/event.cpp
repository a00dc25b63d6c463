/*
 * Implements a mutex that forwards to one of two kinds, and a waitable flag guarded by its own
 * lock.
 */
#include "archive/sys/event.h"

namespace sys {

void mutex::lock() {
    if (fPlain)
        fMutex.lock();
    else
        fRecursive.lock();
}

void mutex::unlock() {
    if (fPlain)
        fMutex.unlock();
    else
        fRecursive.unlock();
}

void event::set() {
    std::lock_guard lock(fMutex);
    fSignalled = true;
    fCondition.notify_all();
}

void event::reset() {
    std::lock_guard lock(fMutex);
    fSignalled = false;
}

void event::wait() {
    std::unique_lock lock(fMutex);
    fCondition.wait(lock, [this] { return fSignalled; });
    // Cleared under the lock, so of several woken waiters only one gets through.
    if (fAutoReset)
        fSignalled = false;
}

bool event::is_set() {
    std::lock_guard lock(fMutex);
    return fSignalled;
}

}  // namespace sys
