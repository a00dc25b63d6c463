#pragma once

#include "archive/nio/filter.h"

namespace nio {

/// Told how many bytes have gone through a channel.
class progress_listener {
public:
    virtual ~progress_listener() = default;
    virtual void progress(uint64_t total) = 0;
};

/// Holds the listener that a channel reports to.
class progress_dispatcher {
public:
    void set_listener(progress_listener* listener) { fListener = listener; }
    progress_listener* listener() const { return fListener; }

protected:
    void dispatch(uint64_t total) {
        if (fListener)
            fListener->progress(total);
    }

private:
    progress_listener* fListener = nullptr;
};

/// Counts the bytes read and reports the total whenever another step of `step` bytes has gone through, and once
/// more at the end.
class progress_input : public direct_input, public progress_dispatcher {
public:
    explicit progress_input(uint64_t step) : fStep(step ? step : 1) {}
    progress_input(input& source, uint64_t step) : direct_input(source), fStep(step ? step : 1) {}

    void begin() override {
        direct_input::begin();
        fTotal = fSinceReport = 0;
        fEnded = false;
    }
    void end() override {
        if (!fEnded)
            dispatch(fTotal);
        fEnded = true;
    }
    uint64_t total() const { return fTotal; }

protected:
    size_t _read(char* buffer, size_t n) override {
        size_t got = direct_input::_read(buffer, n);
        fTotal += got;
        fSinceReport += got;
        if (fSinceReport >= fStep) {
            fSinceReport = 0;
            dispatch(fTotal);
        }
        return got;
    }

private:
    uint64_t fStep;
    uint64_t fTotal = 0;
    uint64_t fSinceReport = 0;
    bool fEnded = false;
};

}  // namespace nio
