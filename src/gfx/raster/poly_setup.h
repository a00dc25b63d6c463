#pragma once

#include <optional>

#include "base/math/qk_rect.h"
#include "gfx/image/qk_image.h"
#include "gfx/raster/qk_poly.h"

/// What a normalised depth of 1 becomes.
constexpr float kPolyDepthRange = 32768.0f;

/// The extent of a converted polygon.
struct PolyBounds {
    float minX;
    float minY;
    float minZ;
    float maxX;
    float maxY;
    float maxZ;

    /// Bounds that hold nothing yet.
    static PolyBounds Empty();
    void Accumulate(const PolyBounds& other);
    bool Misses(const QK_image& image) const;
    /// The pixels that a fill within these bounds can write.
    QK_Rect Pixels() const;
};

/// Converts positions to pixels of the destination, depths to +-kPolyDepthRange, and intensities and colours to 0..255.
/// Nothing when the count is not valid or a position is not finite.
std::optional<PolyBounds> ConvertPolyToPixels(QK_poly& poly, const QK_image& dest);

/// Converts u and v to texels, clamped into the texture unless it repeats: to the last texel's start when texels are
/// sampled whole at their starts, to the texture's far side when they are sampled about their middles.
void ConvertPolyToTexels(QK_poly& poly, const QK_image& texture, bool repeat, bool texelCentres = false);
