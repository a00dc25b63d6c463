#pragma once

#include <memory>

/// What a pixel map needs of the software rasterizer's 3D context.
class IPB_Context3d {
public:
    virtual ~IPB_Context3d() = default;
    virtual void SetRenderHint(int hint, int value) = 0;
};

/// The rasterizer installs this at start-up; until then no pixel map has a context.
inline std::unique_ptr<IPB_Context3d> (*gMake3dContext)() = nullptr;

inline IPB_Context3d* gCurrent3dContext = nullptr;
