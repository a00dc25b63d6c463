#include "gfx/raster/texture_sampling.h"

#include "gfx/image/bilinear.h"
#include "gfx/raster/poly_scan.h"

namespace {

constexpr int kOpaqueInMap = 128;  ///< the red from which an opacity map lets a texel through

SampleSpan WrappedSpan(int fixed, int size) {
    const int first = PositiveModulo(fixed >> kFixedShift, size);
    return {first, first + 1 < size ? first + 1 : 0, static_cast<float>(fixed & (kFixedOne - 1)) / kFixedOne};
}

/// The texel of a map stretched over a texture of another size that lies under the middle of a texel of the
/// texture. A texel beyond the texture, as a repeating texture reaches, finds the map's texel of its own repeat.
int MapTexelUnder(int texel, int textureSize, int mapSize) {
    const int64_t twice = (2 * int64_t{texel} + 1) * mapSize, across = 2 * int64_t{textureSize};
    const int64_t under = twice >= 0 ? twice / across : -((-twice + across - 1) / across);
    return static_cast<int>((under % mapSize + mapSize) % mapSize);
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
    return TexelAt<Pixel32>(map, MapTexelUnder(column, texture.width, map.width),
                            MapTexelUnder(row, texture.height, map.height), true)
               .r >= kOpaqueInMap;
}
