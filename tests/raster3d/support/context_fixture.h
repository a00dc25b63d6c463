#pragma once

#include <memory>
#include <vector>

#include "raster3d/pb_context.h"
#include "tests/raster3d/support/guarded_bucket.h"

struct ContextRelease {
    void operator()(CPB_Context3d* c) const { c->RemoveRef(); }
};
using ContextPtr = std::unique_ptr<CPB_Context3d, ContextRelease>;
inline ContextPtr MakeContext() {
    return ContextPtr(new CPB_Context3d);
}

CPB_PixelBucket DescribeTexture(uint32_t* texels, int width, int height);
CPB_PixelBucket DescribeDepth(int32_t* depths, int width, int height);

/// A context drawing into a guarded bucket and its guarded depth buffer.
struct Target {
    explicit Target(int width, int height, int depth = 32, bool topDown = true);

    GuardedBucket bucket;
    ContextPtr owner;
    CPB_Context3d* c;
};

/// The identity, orthographic: a vertex (x, y, z) lands at pixel (x, y), in front of the near plane from z 0.125.
void Transform(CPB_Context3d& c);
/// Transform, then texture and environment coordinates and lights from the caller's arrays, by the identity.
void TransformAll(CPB_Context3d& c);

/// Draws a polygon whose corners are given in screen pixels in a render mode, with normals, colours, texture
/// coordinates and (for the texture modes) a small texture, so that every mode has what it reads.
void DrawScreenPolygon(CPB_Context3d& c, const std::vector<CPB_Point3d>& corners, uint32_t mode);
void DrawScreenTriangles(CPB_Context3d& c, const std::vector<std::vector<CPB_Point3d>>& triangles, uint32_t mode);
