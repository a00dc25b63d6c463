// The depth-tested span fills of QK_Raster3D.

#include <algorithm>
#include <optional>

#include "gfx/image/alpha_math.h"
#include "gfx/raster/qk_raster3d.h"
#include "gfx/raster/texture_sampling.h"

namespace {

constexpr int kBrightTone = 192;
constexpr int kMiddleTone = 128;
constexpr int kAlphaTestLimit = 129;

/// The pixel's colour scaled by the intensity, with its alpha kept.
uint32_t Dimmed(uint32_t pixel, uint8_t intensity) {
    return MixColors(255 - intensity, Pixel32{}, Pixel32::FromWord(pixel)).Word();
}

/// The pixel's colour in full, at three quarters or at half, with its alpha kept.
uint32_t Toned(uint32_t pixel, uint8_t intensity) {
    if (intensity >= kBrightTone)
        return pixel;
    const uint32_t half = pixel >> 1 & 0x7F7F7F00;
    const uint32_t quarter = pixel >> 2 & 0x3F3F3F00;
    return (intensity >= kMiddleTone ? half + quarter : half) | (pixel & 0xFF);
}

}  // namespace

/// Writes `shade(x)` and the depth wherever the span is nearer. A shade without a value leaves both as they are.
template <class Pixel, class Shade>
void QK_Raster3D::FillNearer(int y, const FixedSpan& span, Shade&& shade) {
    Pixel* row = RowOf<Pixel>(fDest, y);
    int32_t* depths = GetZRow(y);
    for (int x = span.first; x <= span.last; ++x) {
        const int depth = span.At(kPolyZ, x);
        if (depths[x] >= depth)
            continue;
        if (const std::optional<Pixel> pixel = shade(x)) {
            depths[x] = depth;
            row[x] = *pixel;
        }
    }
}

void QK_Raster3D::Scanline(int y, int* left, int* right, uint8_t type) {
    const bool perspective = type == kPolyPerspectiveTexture || type == kPolyPerspectiveFiltered;
    if (!fRepeat && !perspective) {
        ClampTexels(left, type == kPolyTextureAlphaTest);
        ClampTexels(right, type == kPolyTextureAlphaTest);
    }
    const FixedSpan span(left, right, fDest.width);
    if (span.IsEmpty() || fDepth.empty())
        return;
    WithPixelType(fDest, [&]<class Pixel>(Pixel) {
        if (type < kPolyTextureShaded)
            FillColoredSpan<Pixel>(y, span, type);
        else if (HasTexture(sizeof(Pixel)) && perspective)
            FillPerspectiveSpan<Pixel>(y, span, type == kPolyPerspectiveFiltered);
        else if (HasTexture(sizeof(Pixel)))
            FillTexturedSpan<Pixel>(y, span, type);
    });
}

/// Keeps whole texel coordinates on the texture's last texel; filtered ones may reach into it up to its far side, which
/// `TexelCentered` brings back.
void QK_Raster3D::ClampTexels(int* edge, bool filtered) const {
    const auto limit = [filtered](int size) {
        const int last = std::clamp(size - 1, 0, kFixedLimit) * kFixedOne;
        return filtered ? last + kFixedOne - 1 : last;
    };
    edge[kPolyU] = std::clamp(edge[kPolyU], 0, limit(fTexture.width));
    edge[kPolyV] = std::clamp(edge[kPolyV], 0, limit(fTexture.height));
}

template <class Pixel>
void QK_Raster3D::FillColoredSpan(int y, const FixedSpan& span, uint8_t type) {
    if (type == kPolyFlat) {
        FillNearer<Pixel>(y, span, [&](int) { return ByPixelType<Pixel>(fColorIndex, fColor16, fColor32); });
    } else if (type == kPolyGouraud || type == kPolyGouraudAlpha) {
        FillNearer<Pixel>(y, span, [&](int x) { return PackPolyPixel<Pixel>(Opaque(span.ColorAt(x)), fPalette); });
    } else if (type == kPolyFlatShaded || type == kPolyFlatThreeTone) {
        FillNearer<Pixel>(y, span, [&](int x) {
            const uint8_t intensity = span.ByteAt(kPolyIntensity, x);
            if constexpr (sizeof(Pixel) == 4)
                return type == kPolyFlatShaded ? Dimmed(PackPixel32(fBaseColor), intensity)
                                               : Toned(fColor32, intensity);
            else
                return Shaded<Pixel>(fColorIndex, intensity);
        });
    }
}

template <class Pixel>
void QK_Raster3D::FillTexturedSpan(int y, const FixedSpan& span, uint8_t type) {
    const auto texel = [&](int x) {
        return TexelAt<Pixel>(fTexture, span.WholeAt(kPolyU, x), span.WholeAt(kPolyV, x), fRepeat);
    };
    if constexpr (sizeof(Pixel) < 4) {
        if (type == kPolyTexture || type == kPolyTextureThreeTone)
            FillNearer<Pixel>(y, span, texel);
    } else if (type <= kPolyTexture || type == kPolyTextureAlphaTest) {
        FillNearer<Pixel>(y, span, [&](int x) -> std::optional<Pixel> {
            if (!IsOpaqueAt(span.WholeAt(kPolyU, x), span.WholeAt(kPolyV, x)))
                return std::nullopt;
            switch (type) {
                case kPolyTextureShaded: return Dimmed(texel(x), span.ByteAt(kPolyIntensity, x));
                case kPolyTextureThreeTone: return Toned(texel(x), span.ByteAt(kPolyIntensity, x));
                case kPolyTexture: return texel(x);
            }
            const rgb_color sample = SampleFilteredTexel(fTexture, TexelCentered(span.At(kPolyU, x), fTexture.width),
                                                         TexelCentered(span.At(kPolyV, x), fTexture.height));
            if (sample.a < kAlphaTestLimit)
                return std::nullopt;
            return PackPixel32(Opaque(sample));
        });
    }
}

template <class Pixel>
void QK_Raster3D::FillPerspectiveSpan(int y, const FixedSpan& span, bool filtered) {
    FillNearer<Pixel>(y, span, [&](int x) {
        const float inverseW = static_cast<float>(std::max(span.At(kPolyW, x), 1));
        const auto coordinate = [&](PolyValue value, int size) {
            return std::clamp(static_cast<float>(span.At(value, x)) / inverseW, 0.0f, static_cast<float>(size - 1));
        };
        const float u = coordinate(kPolyU, fTexture.width);
        const float v = coordinate(kPolyV, fTexture.height);
        if (filtered)
            return PackPolyPixel<Pixel>(Opaque(SampleFilteredTexel(fTexture, ToFixed(u), ToFixed(v))), fPalette);
        return TexelAt<Pixel>(fTexture, RoundToInt(u), RoundToInt(v), false);
    });
}

/// A texture coordinate in 16.16 texels moved back by half a texel, so that a filtered sample taken at a texel's
/// middle gives that texel alone, as the edit view's filtering does. Without repeating it stays within the texture.
int QK_Raster3D::TexelCentered(int coordinate, int size) const {
    const int centered = coordinate - kFixedOne / 2;
    if (fRepeat)
        return centered;
    return std::clamp(centered, 0, std::clamp(size - 1, 0, kFixedLimit) * kFixedOne);
}

/// Whether the opacity map, stretched over the texture, lets this texel through.
bool QK_Raster3D::IsOpaqueAt(int column, int row) const {
    return OpacityMapLetsThrough(fOpacityMap, fTexture, column, row);
}

void QK_Raster3D::Scanline_f(int y, float* left, float* right, uint8_t type) {
    const FloatSpan span(left, right, fDest.width);
    float* depths = GetZRow_f(y);
    if (type != kPolyFlat || !depths)
        return;
    WithPixelType(fDest, [&]<class Pixel>(Pixel) {
        Pixel* row = RowOf<Pixel>(fDest, y);
        for (int x = span.first; x <= span.last; ++x) {
            const float depth = span.At(kPolyZ, x);
            if (depths[x] < depth) {
                depths[x] = depth;
                row[x] = ByPixelType<Pixel>(fColorIndex, fColor16, fColor32);
            }
        }
    });
}
