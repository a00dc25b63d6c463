#pragma once

#include "base/math/qk_color_vector.h"
#include "engine/anim/value_channel.h"

extern template class ValueChannel<QK_ColorVector, rgb_color>;

/// A keyframed colour. The keys hold floats, which are not limited to 0..1; the cached `value` has 8 bits a component.
class AnimColor final : public ValueChannel<QK_ColorVector, rgb_color> {
public:
    using ValueChannel::ValueChannel;
    AnimColor() = default;
    explicit AnimColor(rgb_color initial) : ValueChannel(QK_ColorVector(initial)) {}

    void SetValue(int frame, QK_ColorVector color) { ValueChannel::SetValue(frame, color); }
    void SetValue(int frame, rgb_color color) { SetValue(frame, QK_ColorVector(color)); }
    void SetValueByID(int id, QK_ColorVector color) { ValueChannel::SetValueByID(id, color); }
    void SetValueByID(int id, rgb_color color) { SetValueByID(id, QK_ColorVector(color)); }
    using ValueChannel::SetValueForSelectedKeys;
    void SetValueForSelectedKeys(rgb_color color) { SetValueForSelectedKeys(QK_ColorVector(color)); }
};
