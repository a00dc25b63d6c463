#pragma once

#include <functional>

/// Runs repeating timers on the main thread. Tests replace the desktop's source with one that they drive by hand.
class TimerSource {
public:
    virtual ~TimerSource() = default;

    /// Returns the timer's id, or 0 when it cannot be started. A timer does not tick inside its own tick.
    virtual int Start(double seconds, std::function<void()> tick) = 0;
    /// May be called from the timer's own tick. An unknown id is ignored.
    virtual void Stop(int id) = 0;

    static TimerSource& Current();
    /// Null brings the desktop's source back. Timers that are running stay with the source that started them.
    static void Replace(TimerSource* source);
};
