#pragma once

#include <cstdint>

#include "raster3d/pb_pixel_blend.h"
#include "raster3d/pb_pixel_fx.h"

/// True when r is not empty and lies inside the bucket.
bool PB_RectInside(const CPB_Rect& r, const CPB_PixelBucket& b);

/// How every 32-bit blit puts a source pixel s on a destination pixel d: through the combine procedure when there
/// is one (v = proc(s, d), else v = s), then by v's alpha scaled by the weight, or by the weight alone.
struct SPB_Combine {
    SPB_Combine(int weight, bool useSrcAlpha, PB_ChopProc proc);

    uint32_t operator()(uint32_t s, uint32_t d) const {
        const uint32_t v = mProc ? mProc(s, d) : s;
        if (mUseSrcAlpha)
            return PB_BlendPaired(d, v, ((v >> 24) * mWeight) >> 8);
        return mWeight == 256 ? v : PB_BlendPaired(d, v, mWeight);
    }

    uint32_t mWeight;
    bool mUseSrcAlpha;
    PB_ChopProc mProc;
};
