#pragma once

#include <functional>
#include <memory>

/// Shifts the pitch of mono sound by a factor, keeping its duration. It pulls its input through a callback, as much
/// as it needs for the frames that it is asked for.
class PitchShifter {
public:
    /// Fills `destination` with up to `frames` frames and returns how many; 0 at the end of the input.
    using Source = std::function<long(float* destination, long frames)>;

    PitchShifter(int sampleRate, Source source);
    ~PitchShifter();
    PitchShifter(const PitchShifter&) = delete;
    PitchShifter& operator=(const PitchShifter&) = delete;

    /// 2 is an octave up, 0.5 an octave down.
    void SetPitchFactor(double factor);
    /// Writes up to `frames` shifted frames and returns how many; 0 or less once everything has come out.
    long Process(float* destination, long frames);

private:
    struct Engine;
    std::unique_ptr<Engine> fEngine;
    Source fSource;
    bool fInputEnded = false;
};
