#pragma once

#include <cstdint>

#include "raster3d/pb_bucket.h"
#include "raster3d/pb_fixed.h"

/// The planes of quantities over a triangle, pivoting on its third vertex and anchored at the pixel of its first,
/// the way the smooth-shading scanners set them up; when that pixel lies outside the clip rectangle, at the nearest
/// pixel inside it instead, so that the steps from the anchor to any drawn pixel stay short and their fixed-point
/// rounding small however far off the screen the corner lies. A degenerate triangle gets flat planes.
struct SPB_TrianglePlanes {
    /// One quantity's gradients per pixel and per line.
    struct SGradient {
        float dx, dy;
    };

    float dx0, dy0, dx1, dy1, inv;
    int32_t anchorX, anchorY;  ///< the first vertex's pixel
    float ox, oy;              ///< from the first vertex to its pixel's centre

    static SPB_TrianglePlanes From(const CPB_Point3d& p0, const CPB_Point3d& p1, const CPB_Point3d& p2,
                                   const CPB_Rect* clip = nullptr) {
        SPB_TrianglePlanes t;
        t.dx0 = p0.x - p2.x;
        t.dy0 = p0.y - p2.y;
        t.dx1 = p1.x - p2.x;
        t.dy1 = p1.y - p2.y;
        const float det = t.dy0 * t.dx1 - t.dx0 * t.dy1;
        t.inv = det == 0 ? 0.0f : 1.0f / det;
        t.anchorX = PB_FloatToFixed(p0.x + 0.5f);
        t.anchorY = PB_FloatToFixed(p0.y + 0.5f);
        if (clip && clip->left < clip->right && clip->top < clip->bottom) {
            t.anchorX = PB_Inside(t.anchorX, clip->left, clip->right);
            t.anchorY = PB_Inside(t.anchorY, clip->top, clip->bottom);
        }
        t.ox = static_cast<float>(t.anchorX) + 0.5f - p0.x;
        t.oy = static_cast<float>(t.anchorY) + 0.5f - p0.y;
        return t;
    }
    /// v held to first .. end - 1; a NaN corner's INT32_MIN is held too.
    static int32_t PB_Inside(int32_t v, int32_t first, int32_t end) {
        return v < first ? first : v >= end ? end - 1 : v;
    }
    /// The gradients of a quantity with values q0, q1, q2 at the vertices.
    SGradient Of(float q0, float q1, float q2) const {
        return {(dy0 * (q1 - q2) - dy1 * (q0 - q2)) * inv, ((q0 - q2) * dx1 - dx0 * (q1 - q2)) * inv};
    }
    /// The quantity at the anchor's centre, scaled to fixed point. An anchor moved into the clip rectangle may lie
    /// outside the triangle, where the quantity leaves its range: it wraps there, as the steps from it do, so that
    /// every pixel of the triangle still comes out right.
    int32_t AtAnchor(SGradient g, float q0, float scale) const {
        return PB_FloatToFixedWrapped((g.dx * ox + (g.dy * oy + q0)) * scale);
    }
};

inline constexpr float kPB_DepthScale = 134217728.0f;  ///< 2^27
inline constexpr float kPB_ColorScale = 33554432.0f;   ///< 2^25

/// Sets a scanner's depth plane and anchor from the triangle, as every smooth-shading scanner does, and returns the
/// triangle's set-up for the planes of its other quantities.
template <class Scanner>
SPB_TrianglePlanes PB_DepthPlane(Scanner& s, const CPB_Point3d& p0, const CPB_Point3d& p1, const CPB_Point3d& p2) {
    const SPB_TrianglePlanes t = SPB_TrianglePlanes::From(p0, p1, p2, &s.mClipRect);
    const SPB_TrianglePlanes::SGradient z = t.Of(p0.z, p1.z, p2.z);
    s.mPlaneX = t.anchorX;
    s.mPlaneY = t.anchorY;
    s.mDzDxF = z.dx;
    s.mDzDyF = z.dy;
    s.mDzDx = PB_FloatToFixed(z.dx * kPB_DepthScale);
    s.mDzDy = PB_FloatToFixed(z.dy * kPB_DepthScale);
    s.mZ0 = t.AtAnchor(z, p0.z, kPB_DepthScale);
    return t;
}

/// Calls `scan(vertex indices, a indices, b indices)` for each triangle (0, k - 1, k) of the fan around the first
/// vertex; the two attribute index lists are fanned alongside, and a null list stays null.
template <class Scan>
void PB_FanTriangles(const unsigned* indices, const unsigned* aIndices, const unsigned* bIndices, unsigned count,
                     Scan&& scan) {
    for (unsigned k = 2; k < count; ++k) {
        const unsigned v[3] = {indices[0], indices[k - 1], indices[k]};
        unsigned a[3] = {}, b[3] = {};
        if (aIndices)
            a[0] = aIndices[0], a[1] = aIndices[k - 1], a[2] = aIndices[k];
        if (bIndices)
            b[0] = bIndices[0], b[1] = bIndices[k - 1], b[2] = bIndices[k];
        scan(v, aIndices ? a : nullptr, bIndices ? b : nullptr);
    }
}
