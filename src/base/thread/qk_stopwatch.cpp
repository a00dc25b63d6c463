/*
 * Works out elapsed seconds from stored clock readings, taken from one replaceable clock that all
 * stopwatches share.
 */
#include "base/thread/qk_stopwatch.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<double (*)()> gClock = nullptr;

}  // namespace

double QK_Stopwatch::Now() {
    if (const auto clock = gClock.load())
        return clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void QK_Stopwatch::SetClock(double (*now)()) {
    gClock = now;
}

void QK_Stopwatch::Start() {
    *this = QK_Stopwatch();
    fStartTime = Now();
    fRunning = true;
}

void QK_Stopwatch::Stop() {
    // A second stop keeps the first reading.
    if (fRunning)
        fStopTime = Now();
    fRunning = false;
}

void QK_Stopwatch::Pause() {
    fPauseTime = Now();
}

void QK_Stopwatch::Resume() {
    if (fPauseTime)
        fPausedTotal += Now() - *fPauseTime;
    fPauseTime.reset();
}

float QK_Stopwatch::ElapsedTime() const {
    // Started at 10, paused at 12, resumed at 15 and stopped at 20, it gives 20 - 10 - 3 = 7.
    return static_cast<float>((fRunning ? Now() : fStopTime) - fStartTime - fPausedTotal);
}
