/*
 * Replaces the stopwatch's time and the window timers with a number that Advance moves from one
 * due timer to the next, so that each tick sees its own time.
 */
#include "tests/gui/support/fake_clock.h"

#include <algorithm>

#include "base/thread/qk_stopwatch.h"

namespace {

// Outside the class, so that the clock's lambda needs no capture.
double gNow = 0;

}  // namespace

FakeClock::FakeClock() {
    gNow = QK_Stopwatch::Now();
    QK_Stopwatch::SetClock([] { return gNow; });
    TimerSource::Replace(this);
}

FakeClock::~FakeClock() {
    TimerSource::Replace(nullptr);
    QK_Stopwatch::SetClock(nullptr);
}

int FakeClock::Start(double seconds, std::function<void()> tick) {
    // With an interval of zero, Advance would fire the same timer forever.
    constexpr double kShortestInterval = 0.001;
    const double interval = std::max(seconds, kShortestInterval);
    fTimers[++fLastID] = {interval, gNow + interval, std::move(tick)};
    return fLastID;
}

void FakeClock::Advance(double seconds) {
    constexpr double kRoundingOfFloats = 1e-6;
    const double end = gNow + seconds;
    while (!fTimers.empty()) {
        Timer& next = std::ranges::min_element(fTimers, {}, [](const auto& entry) { return entry.second.due; })->second;
        if (next.due > end + kRoundingOfFloats)
            break;
        gNow = std::max(gNow, next.due);
        // Done before the tick, which may erase this entry and leave `next` dangling.
        next.due += next.interval;
        const std::function<void()> tick = next.tick;  // A copy, as it may stop its timer.
        tick();
    }
    gNow = std::max(gNow, end);
}
