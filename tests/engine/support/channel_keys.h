#pragma once

#include <vector>

#include "engine/anim/anim_channel.h"

/// The frames of a channel's keys, in order.
inline std::vector<int> KeyFrames(const AnimChannel& channel) {
    std::vector<int> frames;
    for (int id = 0; id < channel.CountKeys(); ++id)
        frames.push_back(channel.GetKeyWhen(id));
    return frames;
}

/// The interpolation of the key at the frame, or the defaults where there is none.
inline InterpSetting InterpAt(const AnimChannel& channel, int frame) {
    InterpSetting interp;
    channel.GetKeyInterp(frame, interp);
    return interp;
}
