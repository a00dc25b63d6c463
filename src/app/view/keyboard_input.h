#pragma once

#include "base/thread/qk_stopwatch.h"

class MainLayer;

/// The keys that reach the main layer: those that it has a meaning for, tools' shortcuts, and the space bar, which
/// plays when it is tapped and pans while it is held.
class KeyboardInput {
public:
    explicit KeyboardInput(MainLayer& layer) : fLayer(layer) {}

    void KeyDown(int key, unsigned modifiers, int rawKey);
    void KeyUp(int key, unsigned modifiers, int rawKey);
    /// Inserts the selected layer's action that has this key at the frame that is sounding; false when none has.
    bool ProcessPerformanceKey(int key);

    bool IsSpaceDown() const { return fSpaceDown; }
    /// The space bar has been used for something else, so its release will do nothing.
    void CancelSpaceTap() { fSpaceClock.Stop(); }

private:
    /// Both are false when the key is for others too.
    bool KeyWhilePlaying(int key);
    bool SpecialKey(int key, unsigned modifiers, int rawKey);
    void KeyForOtherView(int key, unsigned modifiers, int rawKey);
    bool ToolWantsSpace() const;

    MainLayer& fLayer;
    bool fSpaceDown = false;
    QK_Stopwatch fSpaceClock;  ///< Runs while the press may still turn out to be a tap.
};
