#pragma once

#include <functional>
#include <map>

#include "platform/timer_source.h"

/// While it lives, time stands still for every stopwatch and for the window timers set from now on, until Advance.
/// Make it a member of the fixture, or see to it otherwise that it outlives the windows.
class FakeClock : public TimerSource {
public:
    FakeClock();
    ~FakeClock() override;

    /// Fires the timers that fall due, in order, each at its own time.
    void Advance(double seconds);
    int CountTimers() const { return static_cast<int>(fTimers.size()); }

    int Start(double seconds, std::function<void()> tick) override;
    void Stop(int id) override { fTimers.erase(id); }

private:
    struct Timer {
        double interval;
        double due;
        std::function<void()> tick;
    };

    std::map<int, Timer> fTimers;
    int fLastID = 0;
};
