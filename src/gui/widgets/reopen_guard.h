#pragma once

#include "base/thread/qk_stopwatch.h"

/// Keeps the press that closes a menu or pop-up, by landing on its button, from opening it again.
class ReopenGuard {
public:
    void NoteClosed() { fSinceClosing.Start(); }
    bool BlocksPress() const { return fSinceClosing.IsRunning() && fSinceClosing.ElapsedTime() < kSeconds; }

private:
    static constexpr float kSeconds = 0.25f;
    QK_Stopwatch fSinceClosing;
};
