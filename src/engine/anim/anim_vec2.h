#pragma once

#include "base/math/qk_vector2.h"
#include "engine/anim/value_channel.h"

extern template class ValueChannel<QK_Vector2>;

/// A keyframed 2D vector. Each component follows a curve of its own.
class AnimVec2 final : public ValueChannel<QK_Vector2> {
public:
    using ValueChannel::ValueChannel;
};
