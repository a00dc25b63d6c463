#include "engine/draw/textured_spans.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "gfx/draw/draw_modes.h"
#include "gfx/draw/mask_stack.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/poly_scan.h"
#include "gfx/raster/texture_sampling.h"

namespace {

constexpr uint8_t kHalfAlpha = 128;
constexpr uint8_t kOpaque = 255;

// Whether a texel of each depth is opaque enough to be written.
bool IsSolid(uint8_t texel) {
    return texel != 0;
}
bool IsSolid(uint16_t texel) {
    return (texel & 0x8000) != 0;
}
bool IsSolid(Pixel32 texel) {
    return texel.a >= kHalfAlpha;
}

/// Whether a texel drawn at `opacity` sets or clears the mask's bit. The output's mask takes the picture's alpha
/// scaled by its opacity, so that a bit is on where that is at least half.
template <class Texel>
bool MasksAt(Texel texel, uint8_t) {
    return IsSolid(texel);
}
template <>
bool MasksAt(Pixel32 texel, uint8_t opacity) {
    return MulAlpha(texel.a, opacity) >= kHalfAlpha;
}

/// Composites the colour with the weight `alpha`, and adds the two alphas outright.
void AddOver(Pixel32 color, uint8_t alpha, Pixel32& pixel) {
    pixel = MixColors(alpha, color, pixel);
    pixel.a = ClampToByte(pixel.a + alpha);
}

Pixel32 Tinted(Pixel32 texel, const std::optional<rgb_color>& tint) {
    if (!tint)
        return texel;
    const auto grey = static_cast<uint8_t>((texel.r + texel.g + texel.b) / 3);
    return MixColors(tint->a, Pixel32::FromColor(*tint), {texel.a, grey, grey, grey});
}

void PaintKeyed(const TexturedSpans& fill, Pixel32 texel, Pixel32& pixel) {
    if (IsSolid(texel))
        pixel = Tinted(texel, fill.tint);
}

void PaintBlended(const TexturedSpans& fill, Pixel32 texel, Pixel32& pixel) {
    const uint8_t coverage = MulAlpha(texel.a, fill.opacity);
    if (coverage == 0)
        return;
    texel = Tinted(texel, fill.tint);
    // An opaque texel covers the pixel outright, as the blend below would give it: most of most pictures.
    if (coverage == kOpaque) {
        pixel = texel;
        return;
    }
    if (coverage != kHalfAlpha)
        return AddOver(texel, coverage, pixel);
    // Half and half: the colours averaged, and the coverage added to the alpha as AddOver adds it.
    const auto halved = [](Pixel32 value) { return value.Word() >> 1 & 0x7F7F7F7F; };
    const uint8_t below = pixel.a;
    pixel = Pixel32::FromWord(halved(texel) + halved(pixel));
    pixel.a = ClampToByte(below + coverage);
}

void PaintColorBrush(Pixel32 sample, Pixel32& pixel) {
    if (pixel.a == 0 && sample.a != 0)
        pixel = sample;
    else
        AddOver(sample, sample.a, pixel);
}

/// The final render's colour brush keeps the layer's colours straight. The pixel's colour is weighted by its alpha
/// first: dividing by the new alpha would otherwise brighten every overlap of two soft stamps.
void PaintColorBrushStraight(Pixel32 sample, Pixel32& pixel) {
    if (sample.a == 0)
        return;
    const unsigned above = sample.a * 255;
    const unsigned below = pixel.a * (255 - sample.a);
    const auto mix = [&](unsigned over, unsigned under) {
        return static_cast<uint8_t>((over * above + under * below + (above + below) / 2) / (above + below));
    };
    pixel = {AlphaOver(sample.a, pixel.a), mix(sample.r, pixel.r), mix(sample.g, pixel.g), mix(sample.b, pixel.b)};
}

template <class Texel>
Texel TexelAt(const QK_image& texture, int column, int row) {
    const uint8_t* bytes = texture.RowPtr(std::clamp(row, 0, texture.height - 1));
    return reinterpret_cast<const Texel*>(bytes)[std::clamp(column, 0, texture.width - 1)];
}

/// One row of a fill in fixed point, with a texture of the depth `Texel`.
template <class Texel>
struct FixedRow {
    template <class Paint>
    void ForEachTexel(Paint paint) const {
        for (int x = span.first; x <= span.last; ++x)
            paint(x, TexelAt<Texel>(fill.texture, span.WholeAt(kPolyU, x), span.WholeAt(kPolyV, x)));
    }

    Texel* Pixels() const { return reinterpret_cast<Texel*>(fill.target.RowPtr(y)); }

    /// The four texels around the middle of pixel x mixed: texel k spans k to k + 1, with its middle at k + ½.
    Pixel32 Mixed(int x) const {
        constexpr float kToTexels = 1.0f / kFixedOne;
        const float u = float(span.At(kPolyU, x)) * kToTexels - 0.5f;
        const float v = float(span.At(kPolyV, x)) * kToTexels - 0.5f;
        return Pixel32::FromWord(QK_ImageOps::SampleImage(&fill.texture, u, v, false));
    }

    /// Paints the pixels of the span that `allowed(x)` lets through, as the fill's look asks: a texture of 8 or 16 bits
    /// is copied where its texels are solid.
    template <class Allowed>
    void Paint(Allowed allowed) const {
        Texel* pixels = Pixels();
        ForEachTexel([&](int x, Texel texel) {
            if (allowed(x) && IsSolid(texel))
                pixels[x] = texel;
        });
    }

    void FillPlain() const {
        Paint([](int) { return true; });
    }

    /// Only where every active level allows, or with `outerOnly` every level under the current one: the masked fill
    /// paints as the plain one does, so that its pixels look the same.
    void FillMasked(bool outerOnly) const {
        const uint8_t* maskBytes = fill.mask.Row(y);
        if (outerOnly)
            Paint([&](int x) { return fill.mask.AllowsOuter(maskBytes[x]); });
        else
            Paint([&](int x) { return fill.mask.Allows(maskBytes[x]); });
    }

    void WriteMask() const {
        uint8_t* maskBytes = fill.mask.Row(y);
        const uint8_t bit = fill.mask.LevelBit();
        const uint8_t written = fill.drawMode & kDrawAddToMask ? bit : 0;
        ForEachTexel([=, this](int x, Texel texel) {
            if (MasksAt(texel, fill.opacity))
                maskBytes[x] = static_cast<uint8_t>((maskBytes[x] & ~bit) | written);
        });
    }

    /// Marks what is shown of the texture as shown, where `plain` or where the levels allow as FillMasked tests them.
    void WriteShown(bool plain, bool outerOnly) const {
        uint8_t* maskBytes = fill.mask.Row(y);
        ForEachTexel([&](int x, Texel texel) {
            const bool allowed =
                plain || (outerOnly ? fill.mask.AllowsOuter(maskBytes[x]) : fill.mask.Allows(maskBytes[x]));
            if (allowed && IsSolid(texel))
                fill.mask.WriteShown(maskBytes[x]);
        });
    }

    const TexturedSpans& fill;
    const FixedSpan& span;
    int y;
};

/// A texture of 32 bits takes the fill's tint, selection look, colour brush and texel mixing.
template <>
template <class Allowed>
void FixedRow<Pixel32>::Paint(Allowed allowed) const {
    Pixel32* pixels = Pixels();
    if (!fill.blended) {
        ForEachTexel([&](int x, Pixel32 texel) {
            if (allowed(x))
                PaintKeyed(fill, texel, pixels[x]);
        });
    } else if (fill.colorBrush) {
        // The filtered texel takes texel k's middle at k, and clamped, mixes no texel from the other side.
        const auto between = [&](PolyValue value, int x, int size) {
            return std::clamp(span.At(value, x) - kFixedOne / 2, 0, (size - 1) * kFixedOne);
        };
        for (int x = span.first; x <= span.last; ++x) {
            if (!allowed(x))
                continue;
            const rgb_color sample = SampleFilteredTexel(fill.texture, between(kPolyU, x, fill.texture.width),
                                                         between(kPolyV, x, fill.texture.height));
            PaintColorBrush(Pixel32::FromColor(sample), pixels[x]);
        }
    } else if (fill.drawMode == kDrawSelected) {
        ForEachTexel([&](int x, Pixel32 texel) {
            if (allowed(x) && IsOnSelectionChecker(x, y))
                AddOver(texel, texel.a, pixels[x]);
        });
    } else if (fill.mixed) {
        for (int x = span.first; x <= span.last; ++x) {
            if (allowed(x))
                PaintBlended(fill, Mixed(x), pixels[x]);
        }
    } else {
        ForEachTexel([&](int x, Pixel32 texel) {
            if (allowed(x))
                PaintBlended(fill, texel, pixels[x]);
        });
    }
}

/// What is seen of a mask's shape is drawn in full when no group around the current one masks it.
bool FillsPlainly(unsigned mode, const MaskStack& mask) {
    return mode == kDrawSelected || (mode & kDrawNormal) || (DrawsInsideOuterMasks(mode) && mask.OuterBits() == 0);
}

template <class Texel>
void FillRow(const TexturedSpans& fill, const FixedSpan& span, int y) {
    const FixedRow<Texel> row{fill, span, y};
    const unsigned mode = fill.drawMode;
    const bool sameDepth = fill.texture.pixelBytes == fill.target.pixelBytes;
    const bool plain = FillsPlainly(mode, fill.mask);
    const bool masked = DrawsInsideOuterMasks(mode) || (mode & kDrawMasked);
    if (sameDepth && plain && fill.mask.Shows())
        row.FillPlain();
    else if (sameDepth && masked && fill.mask.Shows())
        row.FillMasked(DrawsInsideOuterMasks(mode));
    if (sameDepth && (plain || masked) && mode != kDrawSelected && fill.mask.WritesShown())
        row.WriteShown(plain, DrawsInsideOuterMasks(mode));
    if (mode & (kDrawAddToMask | kDrawClearFromMask))
        row.WriteMask();
}

}  // namespace

void TexturedSpans::Scanline(int y, int* left, int* right) const {
    // Texel k spans k to k + 1, so the texture ends at the far side of the last one, and a pixel takes what lies under
    // its middle: the nearest texel there, or the four around it mixed.
    for (int* edge : {left, right}) {
        edge[kPolyU] = std::clamp(edge[kPolyU], 0, ToFixed(static_cast<float>(texture.width)));
        edge[kPolyV] = std::clamp(edge[kPolyV], 0, ToFixed(static_cast<float>(texture.height)));
    }
    const FixedSpan span(left, right, target.width, FixedSpan::AtMiddles{});
    switch (texture.pixelBytes) {
        case 1: return FillRow<uint8_t>(*this, span, y);
        case 2: return FillRow<uint16_t>(*this, span, y);
        case 4: return FillRow<Pixel32>(*this, span, y);
    }
}

void TexturedSpans::Scanline(int y, const float* left, const float* right) const {
    const bool insideOuterMasks = DrawsInsideOuterMasks(drawMode) && mask.OuterBits() != 0;
    if (!target.Is32Bit() || !texture.Is32Bit() || !(FillsPlainly(drawMode, mask) || insideOuterMasks))
        return;
    const FloatSpan span(left, right, target.width);
    Pixel32* pixels = target.Row32(y);
    uint8_t* maskBytes = insideOuterMasks || mask.WritesShown() ? mask.Row(y) : nullptr;
    for (int x = span.first; x <= span.last; ++x) {
        if (insideOuterMasks && !mask.AllowsOuter(maskBytes[x]))
            continue;
        const float u = span.At(kPolyU, x);
        const float v = span.At(kPolyV, x);
        if (mask.WritesShown() && IsSolid(TexelAt<Pixel32>(texture, RoundToInt(u), RoundToInt(v))))
            mask.WriteShown(maskBytes[x]);
        if (!mask.Shows())
            continue;
        if (!blended) {
            PaintKeyed(*this, TexelAt<Pixel32>(texture, RoundToInt(u), RoundToInt(v)), pixels[x]);
            continue;
        }
        const Pixel32 sample = Pixel32::FromWord(QK_ImageOps::SampleImage(&texture, u, v, false));
        if (colorBrush)
            PaintColorBrushStraight(sample, pixels[x]);
        else
            PaintBlended(*this, sample, pixels[x]);
    }
}
