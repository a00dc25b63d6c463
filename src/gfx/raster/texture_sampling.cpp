#include "gfx/raster/texture_sampling.h"

#include "gfx/image/bilinear.h"
#include "gfx/raster/poly_scan.h"

namespace {

SampleSpan WrappedSpan(int fixed, int size) {
    const int first = PositiveModulo(fixed >> kFixedShift, size);
    return {first, first + 1 < size ? first + 1 : 0, static_cast<float>(fixed & (kFixedOne - 1)) / kFixedOne};
}

}  // namespace

rgb_color SampleFilteredTexel(const QK_image& texture, int u, int v) {
    if (!texture.Is32Bit())
        return {};
    return SampleBetween(texture, WrappedSpan(u, texture.width), WrappedSpan(v, texture.height), false).Color();
}
