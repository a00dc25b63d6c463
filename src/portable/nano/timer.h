#pragma once

#include "portable/pico/pico_time.h"

namespace nano {

/// A stopwatch in clock units. The library must be initialised.
class timer {
public:
    explicit timer(bool start) : fStarted(start) {
        if (start)
            mark();
    }

    void mark() { fMark = absolute(); }
    static std::uint64_t absolute() { return pico_time_units(); }

    bool started() const { return fStarted; }
    std::uint64_t marked() const { return fMark; }

private:
    bool fStarted;
    std::uint64_t fMark = 0;
};

}  // namespace nano
