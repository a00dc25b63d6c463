/*
 * Prepares an off-screen context for drawing in logical pixels and copies the result out. All GL
 * work depends on fTarget, which is built from the device size and keeps the context current.
 */
#include "tests/gfx/support/gl_context.h"

#include "gfx/gl/opengl.h"
#include "gfx/gl/qk_texture_cache.h"

GLContext::GLContext(int width, int height, int deviceScale)
    : fDeviceWidth(width * deviceScale), fDeviceHeight(height * deviceScale), fTarget(fDeviceWidth, fDeviceHeight) {
    if (!fTarget.IsValid())
        return;
    glMatrixMode(GL_PROJECTION);
    // Bottom is `height` and top is 0, which makes y run down. At scale 2, a width of 100 spans
    // 200 device pixels.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

GLContext::~GLContext() {
    // This runs before fTarget is destroyed, so the context still exists while the cache lets go
    // of its textures.
    QK_TextureCache::Shutdown();
}

void GLContext::ReadPixels(QK_BaseImage& image) const {
    image.Initialize(fDeviceWidth, fDeviceHeight, 32);
    // GL counts rows from the bottom, so image row 0 comes from GL row fDeviceHeight - 1.
    for (int y = 0; y < fDeviceHeight; ++y)
        glReadPixels(0, fDeviceHeight - 1 - y, fDeviceWidth, 1, kGLPixelFormat, kGLPixelType, image.RowPtr(y));
}
