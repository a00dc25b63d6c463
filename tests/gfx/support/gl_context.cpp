#include "tests/gfx/support/gl_context.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "gfx/gl/opengl.h"
#include "gfx/gl/qk_texture_cache.h"

namespace {

/// Never terminated: that would unload the driver, and leave the leak checker without names for what it allocated.
EGLDisplay SharedDisplay() {
    static const EGLDisplay display = [] {
        const EGLDisplay opened = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        return eglInitialize(opened, nullptr, nullptr) ? opened : EGL_NO_DISPLAY;
    }();
    return display;
}

EGLConfig ChooseConfig(EGLDisplay display) {
    const EGLint wanted[] = {
        EGL_SURFACE_TYPE,
        EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE,
        EGL_OPENGL_BIT,  //
        EGL_ALPHA_SIZE,
        8,
        EGL_DEPTH_SIZE,
        24,  //
        EGL_STENCIL_SIZE,
        8,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display, wanted, &config, 1, &count);
    return config;
}

}  // namespace

GLContext::GLContext(int width, int height, int deviceScale)
    : fDeviceWidth(width * deviceScale), fDeviceHeight(height * deviceScale), fDisplay(SharedDisplay()) {
    const EGLConfig config = ChooseConfig(fDisplay);
    if (!config || !eglBindAPI(EGL_OPENGL_API))
        return;
    const EGLint size[] = {EGL_WIDTH, fDeviceWidth, EGL_HEIGHT, fDeviceHeight, EGL_NONE};
    fSurface = eglCreatePbufferSurface(fDisplay, config, size);
    fContext = eglCreateContext(fDisplay, config, EGL_NO_CONTEXT, nullptr);
    fIsCurrent = fSurface && fContext && eglMakeCurrent(fDisplay, fSurface, fSurface, fContext);
    if (!fIsCurrent)
        return;

    glViewport(0, 0, fDeviceWidth, fDeviceHeight);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

GLContext::~GLContext() {
    QK_TextureCache::Shutdown();
    eglMakeCurrent(fDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(fDisplay, fContext);
    eglDestroySurface(fDisplay, fSurface);
}

void GLContext::ReadPixels(QK_BaseImage& image) const {
    image.Initialize(fDeviceWidth, fDeviceHeight, 32);
    for (int y = 0; y < fDeviceHeight; ++y)
        glReadPixels(0, fDeviceHeight - 1 - y, fDeviceWidth, 1, kGLPixelFormat, kGLPixelType, image.RowPtr(y));
}
