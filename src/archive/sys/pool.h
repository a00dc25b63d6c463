#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "archive/sys/thread.h"

namespace sys {

class pool;

/// A piece of work for the pool that is started and joined as a thread is, and keeps what ended it so that the
/// joining thread can raise it.
class task {
public:
    task() = default;
    ~task();
    task(const task&) = delete;
    task& operator=(const task&) = delete;

    /// Queues `body` on the shared pool; it runs as soon as one of the pool's threads is free.
    void start(basic::runnable& body);
    /// Waits until the body has run; a body that no thread has taken yet runs on the calling thread.
    void join();
    bool running() const { return fBody != nullptr; }
    /// Throws a copy of the failure that ended the body, if any; it stays kept.
    void raise() const;
    bool failed() const { return fKept != nullptr; }

private:
    friend class pool;

    basic::runnable* fBody = nullptr;
    bool fDone = false;  // under the pool's lock
    std::unique_ptr<basic::cloneable_exception> fKept;
};

/// The threads on which the codecs of the archive items run. It makes a thread only when work arrives and none
/// is free, never more than its limit, and keeps them for the next work, so that an archive of many large items
/// reuses a few threads; work beyond the limit waits for a thread to come free. A stage's work and the stage's
/// caller run side by side and meet in a pipe, so a caller that drives several stages at once needs as many
/// threads: the limit is never below 2.
class pool {
public:
    static pool& shared();

    /// The most threads; 0 chooses the processor's cores.
    void set_limit(size_t limit);
    size_t limit() const;
    /// Threads made so far, and the most that ran work at one time.
    size_t threads_made() const;
    size_t most_busy() const;
    /// Forgets `most_busy`, which counts again from the threads busy now.
    void reset_most_busy();

    ~pool();

private:
    friend class task;

    pool();
    void _submit(task& work);
    void _join(task& work);
    void _worker();

    mutable std::mutex fMutex;
    std::condition_variable fWork;  // work queued, or the pool is closing
    std::condition_variable fDone;  // some work has ended
    std::deque<task*> fQueue;
    std::vector<std::thread> fThreads;
    size_t fLimit;
    size_t fIdle = 0;
    size_t fBusy = 0;
    size_t fMostBusy = 0;
    bool fClosing = false;
};

}  // namespace sys
