#pragma once

#include <memory>
#include <thread>

#include "archive/basic/exception.h"

namespace basic {

/// The body of a worker thread.
class runnable {
public:
    virtual ~runnable() = default;
    virtual void run() = 0;
};

}  // namespace basic

namespace sys {

/// Runs a `basic::runnable` on a thread of its own and keeps what ended it, so the joining thread can raise it.
class thread {
public:
    thread();
    ~thread();
    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;

    /// -2 (the policy's lowest) to 2 (its highest); 0 leaves the system's default.
    void set_priority(int priority) { fPriority = priority; }
    void start(basic::runnable& body);
    void join();
    bool running() const { return fBody != nullptr; }
    /// Throws a copy of the failure that ended the thread, if any; it stays kept.
    void raise() const;
    /// Whether a failure is kept.
    bool failed() const { return fKept != nullptr; }
    int id() const { return fId; }

private:
    void entry();

    int fId;
    basic::runnable* fBody = nullptr;
    std::thread fThread;
    int fPriority = 0;
    std::unique_ptr<basic::cloneable_exception> fKept;
};

}  // namespace sys
