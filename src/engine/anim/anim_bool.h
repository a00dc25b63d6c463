#pragma once

#include "engine/anim/value_channel.h"

extern template class ValueChannel<bool>;

/// A keyframed switch, which keeps a key's value until the next key.
class AnimBool final : public ValueChannel<bool> {
public:
    using ValueChannel::ValueChannel;
};
