#pragma once

#include <condition_variable>
#include <mutex>

namespace sys {

/// A mutex; `plain` chooses a non-recursive one, otherwise it may be locked again by its owner.
class mutex {
public:
    explicit mutex(bool plain = true) : fPlain(plain) {}
    void lock();
    void unlock();

private:
    bool fPlain;
    std::mutex fMutex;
    std::recursive_mutex fRecursive;
};

/// A flag that one thread sets and another waits for. An auto-reset event clears itself when a wait succeeds, so a
/// signal given before the wait is not lost and wakes one wait.
class event {
public:
    explicit event(bool auto_reset) : fAutoReset(auto_reset) {}
    void set();
    void reset();
    void wait();
    bool is_set();

private:
    bool fAutoReset;
    bool fSignalled = false;
    std::mutex fMutex;
    std::condition_variable fCondition;
};

}  // namespace sys
