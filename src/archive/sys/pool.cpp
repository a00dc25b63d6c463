#include "archive/sys/pool.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace sys {

namespace {

size_t Cores() {
    return std::max(2u, std::thread::hardware_concurrency());
}

}  // namespace

task::~task() {
    join();
}

void task::start(basic::runnable& body) {
    if (fBody)
        throw basic::exception("the thread is already running");
    fBody = &body;
    fDone = false;
    fKept.reset();
    try {
        pool::shared()._submit(*this);
    } catch (...) {
        fBody = nullptr;
        throw;
    }
}

void task::join() {
    if (!fBody)
        return;
    pool::shared()._join(*this);
    fBody = nullptr;
}

void task::raise() const {
    if (fKept)
        fKept->raise();
}

pool& pool::shared() {
    static pool instance;
    return instance;
}

pool::pool() : fLimit(Cores()) {}

pool::~pool() {
    {
        std::lock_guard lock(fMutex);
        fClosing = true;
    }
    fWork.notify_all();
    for (std::thread& thread : fThreads)
        if (thread.joinable())
            thread.join();
}

void pool::set_limit(size_t limit) {
    {
        std::lock_guard lock(fMutex);
        fLimit = std::max<size_t>(2, limit == 0 ? Cores() : limit);
    }
    fWork.notify_all();
}

size_t pool::limit() const {
    std::lock_guard lock(fMutex);
    return fLimit;
}

size_t pool::threads_made() const {
    std::lock_guard lock(fMutex);
    return fThreads.size();
}

size_t pool::most_busy() const {
    std::lock_guard lock(fMutex);
    return fMostBusy;
}

void pool::reset_most_busy() {
    std::lock_guard lock(fMutex);
    fMostBusy = fBusy;
}

void pool::_submit(task& work) {
    std::unique_lock lock(fMutex);
    fQueue.push_back(&work);
    // Queued work that the idle threads have not taken yet counts against them.
    if (fIdle < fQueue.size() && fThreads.size() < fLimit) {
        try {
            fThreads.emplace_back([this] { _worker(); });
            ++fIdle;
        } catch (const std::system_error&) {
            fQueue.pop_back();
            throw basic::exception("cannot create a thread");
        }
    }
    lock.unlock();
    fWork.notify_one();
}

void pool::_join(task& work) {
    std::unique_lock lock(fMutex);
    // Work that no thread has taken yet runs here: the joining thread would only wait for it, and a thread that
    // waits for its own work while every pooled thread waits for it in turn would wait for ever.
    auto const queued = std::find(fQueue.begin(), fQueue.end(), &work);
    if (queued != fQueue.end()) {
        fQueue.erase(queued);
        lock.unlock();
        work.fKept.reset(basic::catch_cloned([&work] { work.fBody->run(); }));
        lock.lock();
        work.fDone = true;
        return;
    }
    fDone.wait(lock, [&] { return work.fDone; });
}

void pool::_worker() {
    std::unique_lock lock(fMutex);
    for (;;) {
        // Threads made under a higher limit stay, but no more than the limit run work at once.
        fWork.wait(lock, [this] { return fClosing || (!fQueue.empty() && fBusy < fLimit); });
        if (fClosing && fQueue.empty())
            return;
        task* work = fQueue.front();
        fQueue.pop_front();
        --fIdle;
        fMostBusy = std::max(fMostBusy, ++fBusy);
        lock.unlock();
        basic::cloneable_exception* kept = basic::catch_cloned([work] { work->fBody->run(); });
        lock.lock();
        work->fKept.reset(kept);
        work->fDone = true;
        --fBusy;
        ++fIdle;
        fDone.notify_all();
        if (!fQueue.empty())
            fWork.notify_one();
    }
}

}  // namespace sys
