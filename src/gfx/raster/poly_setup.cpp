/*
 * Prepares a polygon for scanning by rewriting its vertices in place, from normalised units to
 * pixels, depths, byte levels and texels, and gathers its extent on the way. The conversions are
 * not repeatable: a second pass would scale values that are already scaled.
 */
#include "gfx/raster/poly_setup.h"

#include <algorithm>
#include <cmath>

#include "gfx/raster/pixel_coordinates.h"

namespace {

constexpr float kEmptyExtent = 1000000.0f;

/// Like std::clamp, but NaN gives the lower limit.
float Limit(float value, float low, float high) {
    return value > low ? std::min(value, high) : low;
}

}  // namespace

PolyBounds PolyBounds::Empty() {
    // The minima lie above the maxima, so the first Accumulate replaces both, and min > max marks
    // bounds that hold nothing.
    return {kEmptyExtent, kEmptyExtent, kEmptyExtent, -kEmptyExtent, -kEmptyExtent, -kEmptyExtent};
}

void PolyBounds::Accumulate(const PolyBounds& other) {
    *this = {std::min(minX, other.minX), std::min(minY, other.minY), std::min(minZ, other.minZ),
             std::max(maxX, other.maxX), std::max(maxY, other.maxY), std::max(maxZ, other.maxZ)};
}

bool PolyBounds::Misses(const QK_image& image) const {
    return maxX < 0 || maxY < 0 || minX >= static_cast<float>(image.width) || minY >= static_cast<float>(image.height);
}

QK_Rect PolyBounds::Pixels() const {
    // Widened by a pixel on either side in x only, and not clipped to an image.
    return {FloorToPixel(minX) - 1, FloorToPixel(minY), FloorToPixel(maxX) + 1, FloorToPixel(maxY)};
}

std::optional<PolyBounds> ConvertPolyToPixels(QK_poly& poly, const QK_image& dest) {
    if (!poly.HasValidCount())
        return std::nullopt;
    const float halfWidth = static_cast<float>(dest.width) * 0.5f;
    const float halfHeight = static_cast<float>(dest.height) * 0.5f;
    PolyBounds bounds = PolyBounds::Empty();
    for (QK_polyVertex& vertex : poly) {
        // Both axes scale by half the height, which keeps shapes undistorted: on a 200 × 100
        // destination, (1, 1) becomes (150, 0). A failure below leaves the earlier vertices
        // converted.
        vertex.x = vertex.x * halfHeight + halfWidth;
        vertex.y = halfHeight - vertex.y * halfHeight;
        if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y) || std::isnan(vertex.z))
            return std::nullopt;
        vertex.z = Limit(vertex.z * kPolyDepthRange, -kPolyDepthRange, kPolyDepthRange);
        for (const PolyValue level : {kPolyIntensity, kPolyRed, kPolyGreen, kPolyBlue, kPolyAlpha})
            vertex[level] = Limit(vertex[level] * 255.0f, 0.0f, 255.0f);
        bounds.Accumulate({vertex.x, vertex.y, vertex.z, vertex.x, vertex.y, vertex.z});
    }
    return bounds;
}

void ConvertPolyToTexels(QK_poly& poly, const QK_image& texture, bool repeat, bool texelCentres) {
    const auto toTexels = [repeat, texelCentres](float fraction, int size) {
        const float texels = fraction * static_cast<float>(size);
        // For a width of 64 the limit is 64 or 63; the max below keeps it from going negative for
        // an empty texture.
        const int farthest = texelCentres ? size : size - 1;
        return repeat ? texels : Limit(texels, 0.0f, static_cast<float>(std::max(farthest, 0)));
    };
    for (QK_polyVertex& vertex : poly) {
        vertex.u = toTexels(vertex.u, texture.width);
        vertex.v = toTexels(vertex.v, texture.height);
    }
}
