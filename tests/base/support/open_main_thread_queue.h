#pragma once

#include "base/thread/main_thread.h"

#include <functional>

/// Opens the main thread's queue without an event loop. The test serves it, with `RunMainThreadTasks` or
/// `WaitServingMainThread`. At its end the queue is as it found it: the desktop of a window test earlier in the same
/// program keeps its queue, which later window tests wait on.
class OpenMainThreadQueue {
public:
    OpenMainThreadQueue() : fFound(SetMainThreadWaker([] {})) {}
    OpenMainThreadQueue(const OpenMainThreadQueue&) = delete;
    OpenMainThreadQueue& operator=(const OpenMainThreadQueue&) = delete;
    ~OpenMainThreadQueue() { SetMainThreadWaker(fFound); }

private:
    const std::function<void()> fFound;
};
