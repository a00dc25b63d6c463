#pragma once

#include "base/math/qk_vector3.h"
#include "engine/anim/value_channel.h"

extern template class ValueChannel<QK_Vector3>;

/// A keyframed 3D vector. Each component follows a curve of its own.
class AnimVec3 final : public ValueChannel<QK_Vector3> {
public:
    using ValueChannel::ValueChannel;
};
