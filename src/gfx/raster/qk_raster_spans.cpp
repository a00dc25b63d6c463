// The span fills of QK_Raster.

#include <algorithm>
#include <cstdlib>

#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/poly_scan.h"
#include "gfx/raster/qk_raster.h"
#include "gfx/raster/texture_sampling.h"

namespace {

// A 32-bit pixel keeps its alpha in the lowest byte of the word.
constexpr uint32_t kAlphaByte = 0xFF;
constexpr uint16_t kOpaqueBit15 = 0x8000;
// The lowest alpha at which Scanline_f draws a keyed texel. Keyed, on the integer path, takes
// 32-bit texels from alpha 1.
constexpr uint32_t kHardEdgeAlpha = 128;

/// Replaces each pixel of the span by `shade(x, pixel)`.
template <class Pixel, class Span, class Shade>
void Paint(Pixel* row, const Span& span, Shade&& shade) {
    // The last column belongs to the span: first 3 and last 5 paint three pixels, and a last below
    // first paints none.
    for (int x = span.first; x <= span.last; ++x)
        row[x] = shade(x, row[x]);
}

/// The colour laid over the pixel, with the two alphas added.
uint32_t Composited(uint32_t color, uint32_t pixel) {
    const Pixel32 over = Pixel32::FromWord(color);
    if (over.a == 0)
        return pixel;
    if (over.a == 255)
        return color;
    Pixel32 result = MixColors(over.a, over, Pixel32::FromWord(pixel));
    // The sum is clamped to a byte: alpha 100 over 200 gives 255, where a plain cast would wrap
    // 300 to 44.
    result.a = ClampToByte(result.a + over.a);
    return result.Word();
}

// Halves both words and adds them, so all four bytes, alpha included, are averaged in one step. A
// pixel with alpha 0 holds nothing to average with and takes the texel as it is.
uint32_t Averaged(uint32_t texel, uint32_t pixel) {
    // The shift moves the lowest bit of each byte into the top of the next; the mask removes it,
    // and two halves of at most 127 cannot carry over. Each half rounds down, so 255 with 255
    // gives 254.
    constexpr uint32_t kLowSevenBits = 0x7F7F7F7F;
    return (pixel & kAlphaByte) == 0 ? texel : (pixel >> 1 & kLowSevenBits) + (texel >> 1 & kLowSevenBits);
}

// The distance between the colours, channel by channel: 50 and 200 give 150 in either order. The
// result is opaque whatever the texel's alpha, except over a pixel with alpha 0, which takes the
// texel unchanged.
uint32_t Differenced(uint32_t texel, uint32_t pixel) {
    const rgb_color a = UnpackPixel32(texel);
    const rgb_color b = UnpackPixel32(pixel);
    const auto distance = [](int one, int other) { return static_cast<uint8_t>(std::abs(one - other)); };
    return b.a == 0 ? texel : PackPixel32({distance(a.r, b.r), distance(a.g, b.g), distance(a.b, b.b), 255});
}

// Chooses one of the two whole, without blending. A texel counts as visible when its index is not
// 0 at 8 bits, when the top bit is set at 16 bits, and when its alpha is not 0 at 32 bits.
template <class Pixel>
Pixel Keyed(Pixel texel, Pixel pixel) {
    const Pixel visibleBits = ByPixelType<Pixel>(uint8_t{0xFF}, kOpaqueBit15, kAlphaByte);
    return texel & visibleBits ? texel : pixel;
}

}  // namespace

void QK_Raster::Scanline(int y, int* left, int* right, uint8_t type) {
    const FixedSpan span(left, right, fDest.width);
    if (!span.IsEmpty())
        WithPixelType(fDest, [&]<class Pixel>(Pixel) { FillSpan(RowOf<Pixel>(fDest, y), span, type); });
}

template <class Pixel>
void QK_Raster::FillSpan(Pixel* row, const FixedSpan& span, uint8_t type) const {
    switch (type) {
        case kPolyFlat:
            // std::fill stops before its end, while span.last is still to be painted, hence the
            // added one.
            std::fill(row + span.first, row + span.last + 1, ByPixelType<Pixel>(fColorIndex, fColor15, fColor32));
            break;
        case kPolyFlatShaded:
            Paint(row, span, [&](int x, Pixel) { return Shaded<Pixel>(fColorIndex, span.ByteAt(kPolyIntensity, x)); });
            break;
        case kPolyGouraud:
            Paint(row, span, [&](int x, Pixel) { return PackPolyPixel<Pixel>(Opaque(span.ColorAt(x)), fPalette); });
            break;
        case kPolyGouraudAlpha:
            // The interpolated alpha goes into the stored pixel; nothing is blended with what was
            // there.
            Paint(row, span, [&](int x, Pixel) { return PackPolyPixel<Pixel>(span.ColorAt(x), fPalette); });
            break;
        case kPolyTextureShaded:
            // Shading starts from a colour index, so the texture must have one byte per texel
            // whatever the size of the destination's pixels.
            if (!HasTexture(1))
                break;
            Paint(row, span, [&](int x, Pixel) {
                const auto index =
                    TexelAt<uint8_t>(fTexture, span.WholeAt(kPolyU, x), span.WholeAt(kPolyV, x), fRepeat);
                return Shaded<Pixel>(index, span.ByteAt(kPolyIntensity, x));
            });
            break;
        default:
            // Texels are read as the destination's own pixel type, so their sizes must agree. The
            // range test depends on the order of the poly kinds; a kind outside it that has no
            // case above draws nothing.
            if (type >= kPolyTexture && type <= kPolyTextureFiltered && HasTexture(sizeof(Pixel)))
                FillTexturedSpan(row, span, type);
    }
}

template <class Pixel>
void QK_Raster::FillTexturedSpan(Pixel* row, const FixedSpan& span, uint8_t type) const {
    const auto paintTexels = [&](auto&& combine) {
        Paint(row, span, [&](int x, Pixel pixel) {
            return combine(TexelAt<Pixel>(fTexture, span.WholeAt(kPolyU, x), span.WholeAt(kPolyV, x), fRepeat), pixel);
        });
    };
    // The blending functions take 32-bit words, so this part is compiled for that size alone.
    // Kinds without a case here, such as the keyed one, go on to the code below.
    if constexpr (sizeof(Pixel) == 4) {
        switch (type) {
            case kPolyTextureAverage: return paintTexels(Averaged);
            case kPolyTextureDifference: return paintTexels(Differenced);
            case kPolyTextureComposited: return paintTexels(Composited);
            case kPolyTextureFiltered:
                return Paint(row, span, [&](int x, Pixel pixel) {
                    // The coordinates stay in 16.16, as their fractions weigh the neighbouring
                    // texels. They wrap whatever fRepeat says: at 3.5 in a texture 4 wide, texels
                    // 3 and 0 count half each.
                    const rgb_color sample = SampleFilteredTexel(fTexture, span.At(kPolyU, x), span.At(kPolyV, x));
                    return Composited(PackPixel32(sample), pixel);
                });
        }
    }
    // Smaller pixels have no alpha to blend with, so the blending kinds fall back to a key or a copy.
    if (type >= kPolyTextureKeyed)
        paintTexels(Keyed<Pixel>);
    else
        paintTexels([](Pixel texel, Pixel) { return texel; });
}

void QK_Raster::Scanline_f(int y, float* left, float* right, uint8_t type) {
    const FloatSpan span(left, right, fDest.width);
    if (span.IsEmpty() || !fDest.Is32Bit())
        return;
    uint32_t* row = RowOf<uint32_t>(fDest, y);
    // As in FillSpan, the interpolated alpha is stored and not blended.
    if (type == kPolyGouraudAlpha) {
        Paint(row, span, [&](int x, uint32_t) {
            return PackPixel32({span.ByteAt(kPolyRed, x), span.ByteAt(kPolyGreen, x), span.ByteAt(kPolyBlue, x),
                                span.ByteAt(kPolyAlpha, x)});
        });
    } else if ((type == kPolyCallback || type == kPolyCallbackComposited) && fCallback) {
        // The callback runs once for each pixel, from left to right, with the interpolated
        // coordinates.
        Paint(row, span, [&](int x, uint32_t pixel) {
            const uint32_t color = PackPixel32(fCallback(span.At(kPolyU, x), span.At(kPolyV, x), fCallbackData));
            return type == kPolyCallback ? color : Composited(color, pixel);
        });
    } else if (HasTexture(4)) {
        FillTexturedSpan_f(row, span, type);
    }
}

void QK_Raster::FillTexturedSpan_f(uint32_t* row, const FloatSpan& span, uint8_t type) const {
    // With texel centres, the texel under a coordinate is its whole part, and a filtered sample between the middles
    // of two texels lies half a texel before it.
    const float shift = fTexelCentres ? 0.5f : 0;
    // Picks the texel for the unfiltered kinds. At coordinate 2.7 it is texel 2 with texel
    // centres, and texel 3 without them, where whole numbers mark the texels.
    const auto nearest = [&](int x) {
        if (fTexelCentres)
            return TexelAt<uint32_t>(fTexture, FloorToInt(span.At(kPolyU, x)), FloorToInt(span.At(kPolyV, x)), fRepeat);
        return TexelAt<uint32_t>(fTexture, RoundToInt(span.At(kPolyU, x)), RoundToInt(span.At(kPolyV, x)), fRepeat);
    };
    if (type == kPolyTextureKeyed) {
        Paint(row, span, [&](int x, uint32_t pixel) {
            const uint32_t texel = nearest(x);
            // With no blending, the texel's alpha only decides: 127 leaves the pixel, and 128
            // replaces it with the texel, whose alpha is stored too.
            return (texel & kAlphaByte) >= kHardEdgeAlpha ? texel : pixel;
        });
    } else if (type == kPolyTextureComposited) {
        Paint(row, span, [&](int x, uint32_t pixel) { return Composited(nearest(x), pixel); });
    } else if (type == kPolyTextureFiltered) {
        Paint(row, span, [&](int x, uint32_t pixel) {
            const uint32_t sample =
                QK_ImageOps::SampleImage(&fTexture, span.At(kPolyU, x) - shift, span.At(kPolyV, x) - shift, fRepeat);
            return Composited(sample, pixel);
        });
    }
}
