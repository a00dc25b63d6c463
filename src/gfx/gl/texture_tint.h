#pragma once

#include "base/math/rgb_color.h"

/// For its scope, the texture of straight colours bound to the first unit is drawn in grey, the mean of each texel's
/// red, green and blue, covered by `tint` according to its alpha, as the software renderer's tinted texture fills draw
/// it. The texel's alpha is still multiplied by the current colour's. The texture and the first unit's state are left
/// as they were.
class ScopedTextureTint {
public:
    explicit ScopedTextureTint(rgb_color tint);
    ~ScopedTextureTint();
    ScopedTextureTint(const ScopedTextureTint&) = delete;
    ScopedTextureTint& operator=(const ScopedTextureTint&) = delete;
};
