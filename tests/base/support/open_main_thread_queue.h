#pragma once

#include "base/thread/main_thread.h"

/// Opens the main thread's queue without an event loop. The test serves it, with `RunMainThreadTasks` or
/// `WaitServingMainThread`.
class OpenMainThreadQueue {
public:
    OpenMainThreadQueue() {
        SetMainThreadWaker([] {});
    }
    OpenMainThreadQueue(const OpenMainThreadQueue&) = delete;
    OpenMainThreadQueue& operator=(const OpenMainThreadQueue&) = delete;
    ~OpenMainThreadQueue() { SetMainThreadWaker(nullptr); }
};
