#pragma once

#include "gfx/image/qk_base_image.h"
#include "tests/gfx/support/egl_offscreen.h"

/// An off-screen OpenGL context that needs no display, current while the object lives.
///
/// It is set up as a GL view leaves it for drawing: one unit is one logical pixel with y running down, blending is
/// on, and there are depth and stencil buffers. The texture cache is shut down with it.
class GLContext {
public:
    /// The frame buffer has `deviceScale` pixels for each logical one, each way.
    GLContext(int width, int height, int deviceScale = 1);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    bool IsValid() const { return fTarget.IsValid(); }
    /// Copies the frame buffer into a 32-bit image, top row first.
    void ReadPixels(QK_BaseImage& image) const;

private:
    int fDeviceWidth;
    int fDeviceHeight;
    EglOffscreen fTarget;
};
