#pragma once

#include "base/text/qk_string.h"

class QK_MediaBaseIO;

/// The widest and the highest frame that a movie takes; 0 for no limit.
struct FrameSideLimits {
    int width = 0;
    int height = 0;

    bool operator==(const FrameSideLimits&) const = default;
};

/// False, with the reason as the error of `io`, when a frame of `width` by `height` pixels is wider or higher than
/// `limits`, what the format's encoder and container take. The reason names the size and the limits.
bool CheckFrameSides(QK_MediaBaseIO* io, int width, int height, FrameSideLimits limits, const char* domain);
/// The limits in words: "at most N pixels a side", or "at most W pixels wide and H high".
const char* DescribeFrameSideLimits(FrameSideLimits limits, char* text, int size);
/// Why a file cannot hold frames of this size, for the user: "frames of W x H pixels are larger than this format
/// takes: ...", the limits in words.
QK_String FramesTooLargeText(int width, int height, FrameSideLimits limits);
