/*
 * Whole-frame arithmetic for stepped, staggered and cycled playback, worked out from the arguments
 * alone.
 */
#include "engine/anim/key_time.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "engine/anim/interp_setting.h"

WideFrame SteppedFrame(WideFrame frame, WideFrame start, const InterpSetting& interp,
                       std::optional<WideFrame> nextKey) {
    const int interval = std::max(interp.interval, 1);
    if (interval > 1)
        frame -= (frame - start) % interval;
    if (!interp.stagger || interp.interpMode == INTERP_CYCLE)
        return frame;

    // Odd steps jump one ahead and even ones fall one back: with start 0, interval 2 and the next
    // key far off, frame 6 shows 8 and frame 4 shows 2.
    const bool oddStep = (frame - start) / interval % 2 != 0;
    frame += oddStep ? interval : -interval;
    if (oddStep && nextKey && frame >= *nextKey)
        frame = *nextKey - interval;
    return std::max(frame, start + 1);
}

WideFrame CycleStart(WideFrame keyFrame, const InterpSetting& interp) {
    return interp.val2 > -kEpsilon ? RoundToInt(interp.val2) : keyFrame - RoundToInt(interp.val1);
}

WideFrame CycledFrame(WideFrame frame, WideFrame keyFrame, WideFrame start, int hold) {
    const WideFrame holdEnd = keyFrame + std::max(hold, 0);
    if (keyFrame <= start || frame <= holdEnd)
        return keyFrame;
    // Both ends belong to the stretch: start 1 and key 10 repeat ten frames.
    const WideFrame period = keyFrame - start + 1;
    return start + (frame - holdEnd - 1) % period;
}
