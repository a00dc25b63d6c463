/*
 * Runs a body on its own thread, holds on to the exception that ended it and lets the joining
 * thread raise it after join.
 */
#include "archive/sys/thread.h"

#include <pthread.h>

#include <atomic>
#include <mutex>

namespace sys {

namespace {

std::atomic<int> gLastThreadId{0};
// Shared by all thread objects, so kept failures are raised one at a time.
std::mutex gRaiseMutex;

}  // namespace

thread::thread() : fId(++gLastThreadId) {}

thread::~thread() {
    if (fThread.joinable())
        fThread.detach();
}

void thread::start(basic::runnable& body) {
    if (fBody)
        throw basic::exception("the thread is already running");
    // Only the address is kept, so the body must outlive the run.
    fBody = &body;
    try {
        fThread = std::thread([this] { entry(); });
    } catch (const std::system_error&) {
        fBody = nullptr;
        throw basic::exception("cannot create a thread");
    }
    if (fPriority != 0) {
        int policy;
        sched_param param{};
        pthread_getschedparam(fThread.native_handle(), &policy, &param);
        int low = sched_get_priority_min(policy), high = sched_get_priority_max(policy);
        // Maps -2..2 linearly onto the policy's range: with 1 to 99, priority 1 gives (1 * 1 + 99
        // * 3) / 4 = 74.
        param.sched_priority = (low * (2 - fPriority) + high * (fPriority + 2)) / 4;
        if (pthread_setschedparam(fThread.native_handle(), policy, &param) != 0)
            throw basic::exception("cannot set thread priority");
    }
}

void thread::entry() {
    basic::cloneable_exception* kept = basic::catch_cloned([this] { fBody->run(); });
    if (kept)
        fKept.reset(kept);
}

void thread::join() {
    if (!fBody)
        return;
    if (fThread.joinable())
        fThread.join();
    // Lets start be called again.
    fBody = nullptr;
}

void thread::raise() const {
    std::lock_guard lock(gRaiseMutex);
    if (fKept)
        fKept->raise();
}

}  // namespace sys
