/*
 * Helpers that build animation channels from short lists of frame and value pairs, and read back
 * or edit their keys.
 */
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/anim/anim_val.h"

using Frames = std::vector<int>;
using KeyList = std::initializer_list<std::pair<int, float>>;

inline void AddKeys(AnimVal& channel, KeyList keys, int mode = INTERP_LINEAR) {
    for (const auto& [frame, value] : keys) {
        channel.SetValue(frame, value);
        channel.SetKeyInterp(frame, mode, InterpSetting::kDefaultVal1, InterpSetting::kDefaultVal2);
    }
}

/* A new AnimVal already has a key at frame 0, so Keyed({{24, 1.5f}}) holds keys at 0 and 24. */
inline AnimVal Keyed(KeyList keys, int mode = INTERP_LINEAR) {
    AnimVal channel;
    AddKeys(channel, keys, mode);
    return channel;
}

/* An empty list still creates the action. */
inline void AddAction(AnimVal& channel, const char* name, KeyList keys) {
    channel.SetActivePose(name);
    AddKeys(channel, keys);
    channel.SetActivePose(nullptr);
}

/* `edit` must take the setting by reference; fields it leaves alone keep their values. */
template <class Edit>
void EditInterp(AnimChannel& channel, int frame, Edit edit) {
    InterpSetting interp;
    channel.GetKeyInterp(frame, interp);
    edit(interp);
    channel.SetKeyInterp(frame, interp);
}

inline Frames KeyFrames(const AnimChannel& channel) {
    Frames frames;
    for (int id = 0; id < channel.CountKeys(); ++id)
        frames.push_back(channel.GetKeyWhen(id));
    return frames;
}
