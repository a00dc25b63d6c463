#pragma once

#include <cstdint>
#include <optional>

struct InterpSetting;

/// Frames while they are worked with: sums of frames and holds from a file need not fit an int.
using WideFrame = std::int64_t;

/// The frame shown at `frame` by a segment that runs from `start` to `nextKey`, with its steps and stagger.
WideFrame SteppedFrame(WideFrame frame, WideFrame start, const InterpSetting& interp, std::optional<WideFrame> nextKey);

/// The first frame of the stretch that the cycle key at `keyFrame` repeats.
WideFrame CycleStart(WideFrame keyFrame, const InterpSetting& interp);

/// The frame shown at `frame` by a cycle key that repeats `start` to `keyFrame` after its hold. Never above `keyFrame`.
WideFrame CycledFrame(WideFrame frame, WideFrame keyFrame, WideFrame start, int hold);
