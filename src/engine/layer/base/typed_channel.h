#pragma once

#include "engine/anim/anim_bool.h"
#include "engine/anim/anim_color.h"
#include "engine/anim/anim_string.h"
#include "engine/anim/anim_val.h"
#include "engine/anim/anim_vec2.h"
#include "engine/anim/anim_vec3.h"

/// Calls `visit` with the channel as its own class.
template <class Visitor>
void VisitTypedChannel(AnimChannel& channel, Visitor&& visit) {
    switch (channel.ChannelType()) {
        case CHANNEL_VAL: return visit(static_cast<AnimVal&>(channel));
        case CHANNEL_VEC2: return visit(static_cast<AnimVec2&>(channel));
        case CHANNEL_VEC3: return visit(static_cast<AnimVec3&>(channel));
        case CHANNEL_COLOR: return visit(static_cast<AnimColor&>(channel));
        case CHANNEL_BOOL: return visit(static_cast<AnimBool&>(channel));
        case CHANNEL_STRING: return visit(static_cast<AnimString&>(channel));
    }
}

/// The channel's value at a frame, as a copy that survives changes to the channel.
template <class Value, class Cached>
Value ValueAt(const ValueChannel<Value, Cached>& channel, int frame) {
    return channel.GetValue(frame);
}

/// Keys at `to` the value that the channel has at `from`.
inline void CopyChannelValue(AnimChannel& channel, int from, int to) {
    VisitTypedChannel(channel, [=](auto& typed) { typed.SetValue(to, ValueAt(typed, from)); });
}
