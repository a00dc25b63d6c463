#pragma once

#include "engine/anim/value_channel.h"

extern template class ValueChannel<float>;

/// A keyframed number.
class AnimVal final : public ValueChannel<float> {
public:
    using ValueChannel::ValueChannel;

    /// The first frame, from the first key to the last, whose value is nearest `target`.
    int ClosestFrameToValue(float target, bool skipZero) const;

    // Documents of the older generation have another unit of blur, and widths that are absolute, with a negative one
    // for the default. Today a width is a multiple of `lineWidth`.
    void ConvertOldBlurToNew();
    void ConvertNewBlurToOld();
    void ConvertOldWidthToNew(float lineWidth);
    void ConvertNewWidthToOld(float lineWidth);
};
