#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "raster3d/pb_bucket.h"

/// Mesa's llvmpipe on one thread, drawing into a colour and depth target without a window, with fixed-function
/// lighting: the peer the 3D context is measured against. Null where EGL or the driver is missing. Points are in
/// pixels (x right, y down) with depth z from 0 (near) to 1 (far), until UsePerspective.
class GlPeer {
public:
    static std::unique_ptr<GlPeer> Make(int width, int height);
    virtual ~GlPeer() = default;

    /// Clears to the grey 191, draws the triangles and waits until they are drawn: lit per vertex by one directional
    /// light when `normals` is given, else in the corners' `colours`. `smooth` interpolates the colours, else each
    /// triangle takes its last corner's.
    virtual void Draw(const std::vector<CPB_Point3d>& points, const std::vector<CPB_Point3d>* normals,
                      const std::vector<CPB_Point3d>* colours, CPB_Point3d lightDirection, bool smooth) = 0;
    /// From now on the points are in eye space, x right, y down and z ahead, as the context takes them through a
    /// perspective transform: a point lands at pixel (W / 2 + focal x / z, H / 2 + focal y / z), and what lies
    /// nearer than `nearPlane` is cut off. Depth is compared as 1 - nearPlane / z, in the order of the context's
    /// nearPlane / z.
    virtual void UsePerspective(float focal, float nearPlane) = 0;
    /// The colour target, top row first, 0xAARRGGBB.
    virtual std::vector<uint32_t> Pixels() = 0;
};
