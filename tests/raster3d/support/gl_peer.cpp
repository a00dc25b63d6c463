#include "tests/raster3d/support/gl_peer.h"

#ifdef PANELVIA_EGL_PEER

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>

namespace {

class EglPeer final : public GlPeer {
public:
    bool Open(int width, int height) {
        fWidth = width, fHeight = height;
        // One thread, as the context has.
        setenv("LP_NUM_THREADS", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        const auto getDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay)
            return false;
        fDisplay = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (fDisplay == EGL_NO_DISPLAY || !eglInitialize(fDisplay, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
            return false;
        // Without a surface no config is needed (EGL_KHR_no_config_context), and Mesa offers none for desktop GL.
        EGLConfig config = EGL_NO_CONFIG_KHR;
        fContext = eglCreateContext(fDisplay, config, EGL_NO_CONTEXT, nullptr);
        if (fContext == EGL_NO_CONTEXT || !eglMakeCurrent(fDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, fContext))
            return false;
        const auto genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
        const auto bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
        const auto genRenderbuffers =
            reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(eglGetProcAddress("glGenRenderbuffers"));
        const auto bindRenderbuffer =
            reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(eglGetProcAddress("glBindRenderbuffer"));
        const auto storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(eglGetProcAddress("glRenderbufferStorage"));
        const auto attach =
            reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(eglGetProcAddress("glFramebufferRenderbuffer"));
        if (!genFramebuffers || !bindFramebuffer || !genRenderbuffers || !bindRenderbuffer || !storage || !attach)
            return false;
        GLuint framebuffer = 0, buffers[2] = {};
        genFramebuffers(1, &framebuffer);
        bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        genRenderbuffers(2, buffers);
        bindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        bindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        glViewport(0, 0, width, height);
        // Pixels as the context has them: x right, y down, depth 0 (near) to 1 (far) from the points' z.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, height, 0, 0, -1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnableClientState(GL_VERTEX_ARRAY);
        return glGetError() == GL_NO_ERROR;
    }

    ~EglPeer() override {
        if (fDisplay != EGL_NO_DISPLAY) {
            eglMakeCurrent(fDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (fContext != EGL_NO_CONTEXT)
                eglDestroyContext(fDisplay, fContext);
            // No eglTerminate: it unloads the driver, and the leak check could then no longer tell the blocks that
            // the driver keeps on purpose by their library.
        }
    }

    void Draw(const std::vector<CPB_Point3d>& points, const std::vector<CPB_Point3d>* normals,
              const std::vector<CPB_Point3d>* colours, CPB_Point3d lightDirection, bool smooth) override {
        glClearColor(191.0f / 255, 191.0f / 255, 191.0f / 255, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
        glVertexPointer(3, GL_FLOAT, 0, points.data());
        if (normals) {
            glEnable(GL_LIGHTING);
            glEnable(GL_LIGHT0);
            const GLfloat direction[4] = {lightDirection.x, lightDirection.y, lightDirection.z, 0};
            glLightfv(GL_LIGHT0, GL_POSITION, direction);
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, 0, normals->data());
        } else {
            glDisable(GL_LIGHTING);
            glDisableClientState(GL_NORMAL_ARRAY);
        }
        if (colours && !normals) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(3, GL_FLOAT, 0, colours->data());
        } else {
            glDisableClientState(GL_COLOR_ARRAY);
            glColor3f(0.9f, 0.6f, 0.3f);
        }
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(points.size()));
        glFinish();
    }

    std::vector<uint32_t> Pixels() override {
        std::vector<uint32_t> rgba(size_t(fWidth) * size_t(fHeight));
        glReadPixels(0, 0, fWidth, fHeight, GL_BGRA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint32_t> rows(rgba.size());
        for (int y = 0; y < fHeight; ++y)
            std::copy_n(rgba.data() + ptrdiff_t{fHeight - 1 - y} * fWidth, fWidth, rows.data() + ptrdiff_t{y} * fWidth);
        return rows;
    }

private:
    EGLDisplay fDisplay = EGL_NO_DISPLAY;
    EGLContext fContext = EGL_NO_CONTEXT;
    int fWidth = 0, fHeight = 0;
};

}  // namespace

std::unique_ptr<GlPeer> GlPeer::Make(int width, int height) {
    auto peer = std::make_unique<EglPeer>();
    return peer->Open(width, height) ? std::move(peer) : nullptr;
}

#else

std::unique_ptr<GlPeer> GlPeer::Make(int, int) {
    return nullptr;
}

#endif
