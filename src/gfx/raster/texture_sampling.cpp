#include "gfx/raster/texture_sampling.h"

#include "gfx/image/bilinear.h"
#include "gfx/raster/poly_scan.h"

namespace {

constexpr int kOpaqueInMap = 128;  ///< the red from which an opacity map lets a texel through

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

bool OpacityMapLetsThrough(const QK_image& map, const QK_image& texture, int column, int row) {
    if (!map.Is32Bit())
        return true;
    const int mapColumn = RoundToInt(static_cast<double>(map.width) * column / texture.width);
    const int mapRow = RoundToInt(static_cast<double>(map.height) * row / texture.height);
    return TexelAt<Pixel32>(map, mapColumn, mapRow, true).r >= kOpaqueInMap;
}
