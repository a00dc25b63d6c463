#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "raster3d/pb_bucket.h"

/// Mesa's llvmpipe on one thread, drawing into a 512 x 512 colour and depth target without a window, with
/// fixed-function lighting: the peer the 3D context is measured against. Null where EGL or the driver is missing.
class GlPeer {
public:
    static std::unique_ptr<GlPeer> Make(int width, int height);
    virtual ~GlPeer() = default;

    /// Clears to the grey 191, draws the triangles and waits until they are drawn: lit per vertex by one directional
    /// light when `normals` is given, else in the corners' `colours`. `smooth` interpolates the colours, else each
    /// triangle takes its last corner's.
    virtual void Draw(const std::vector<CPB_Point3d>& points, const std::vector<CPB_Point3d>* normals,
                      const std::vector<CPB_Point3d>* colours, CPB_Point3d lightDirection, bool smooth) = 0;
    /// The colour target, top row first, 0xAARRGGBB.
    virtual std::vector<uint32_t> Pixels() = 0;
};
