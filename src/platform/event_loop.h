#pragma once

#include <functional>

/// One run of the desktop's event loop. Loops nest; timers and posted work go on in all of them.
class EventLoop {
public:
    /// Sleeps and handles events until Stop, which may have been called already.
    void Run();
    /// Run returns once the current event, and any loop inside it, has ended.
    void Stop();

private:
    bool fStopped = false;
    std::function<void()> fInterrupt;
};
