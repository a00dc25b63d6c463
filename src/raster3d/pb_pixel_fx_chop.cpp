/*
 * Computes a new pixel from the incoming one and the one in the bucket, without any state, in the
 * form that fills and blits call through a PB_ChopProc. The arithmetic procedures share
 * PerChannel, which supplies the alpha and the limits; the others work on the word directly.
 */
#include <algorithm>

#include "raster3d/pb_pixel_fx.h"

namespace {

/// Applies `op` to red, green and blue of src and dst; the alpha is src's.
template <class Op>
uint32_t PerChannel(uint32_t src, uint32_t dst, Op op) {
    uint32_t out = src & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t s = static_cast<int32_t>((src >> shift) & 0xFF), d = static_cast<int32_t>((dst >> shift) & 0xFF);
        // Clamping stops a carry into the next channel: 200 + 100 gives 255, and 50 - 80 gives 0.
        out |= static_cast<uint32_t>(std::clamp(op(s, d), 0, 255)) << shift;
    }
    return out;
}

}  // namespace

uint32_t PBX_ChopInvert(uint32_t src, uint32_t) {
    return ~src;
}

uint32_t PBX_ChopInvertColor(uint32_t src, uint32_t) {
    return src ^ 0x00FFFFFF;
}

uint32_t PBX_ChopInvertAlpha(uint32_t src, uint32_t) {
    return src ^ 0xFF000000;
}

uint32_t PBX_ChopAdd(uint32_t src, uint32_t dst) {
    return PerChannel(src, dst, [](int32_t s, int32_t d) { return s + d; });
}

uint32_t PBX_ChopSubtract(uint32_t src, uint32_t dst) {
    return PerChannel(src, dst, [](int32_t s, int32_t d) { return s - d; });
}

uint32_t PBX_ChopMultiply(uint32_t src, uint32_t dst) {
    // The shift divides by 256, so 255 times 255 gives 254.
    return PerChannel(src, dst, [](int32_t s, int32_t d) { return (s * d) >> 8; });
}

uint32_t PBX_ChopScreen(uint32_t src, uint32_t dst) {
    return PerChannel(src, dst, [](int32_t s, int32_t d) { return 255 - (((255 - s) * (255 - d)) >> 8); });
}

uint32_t PBX_ChopAlphaOnly(uint32_t src, uint32_t dst) {
    return (dst & 0x00FFFFFF) | (src & 0xFF000000);
}

uint32_t PBX_ChopColorOnly(uint32_t src, uint32_t dst) {
    return (src & 0x00FFFFFF) | (dst & 0xFF000000);
}

uint32_t PBX_ChopGrey(uint32_t src, uint32_t) {
    const uint32_t r = (src >> 16) & 0xFF, g = (src >> 8) & 0xFF, b = src & 0xFF;
    // The weights add up to 256 but each term is cut separately: white gives 152 + 24 + 77 = 253.
    const uint32_t grey = (g * 153) / 256 + ((b * 25) >> 8) + ((r * 78) >> 8);
    return (src & 0xFF000000) | (grey << 16) | (grey << 8) | grey;
}
