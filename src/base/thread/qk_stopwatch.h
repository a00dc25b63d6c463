#pragma once

#include <optional>

/// Measures seconds on a clock that never jumps.
class QK_Stopwatch {
public:
    void Start();  ///< From zero.
    void Stop();   ///< Freezes the reading.
    /// The watch runs on during a pause; `Resume` then takes the length of the pause off the reading.
    void Pause();
    void Resume();

    float ElapsedTime() const;  ///< 0 when never started.
    bool IsRunning() const { return fRunning; }

    /// Seconds since some fixed moment.
    static double Now();
    /// Lets a test supply the time of every stopwatch; null brings the real clock back.
    static void SetClock(double (*now)());

private:
    bool fRunning = false;
    double fStartTime = 0;
    double fStopTime = 0;
    double fPausedTotal = 0;
    std::optional<double> fPauseTime;
};
