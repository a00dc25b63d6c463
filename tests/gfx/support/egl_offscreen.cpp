/*
 * Builds an OpenGL context without a window and gives it a framebuffer object to draw into. The
 * constructor goes from the shared display to a context, then to the framebuffer entry points,
 * then to the attachments, and returns at the first failure with fValid still false. The
 * destructor undoes whatever was reached. The display is shared by all objects, while each object
 * has its own context and buffers.
 */
#include "tests/gfx/support/egl_offscreen.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

/// Never terminated: that would unload the driver, and leave the leak checker without names for what it allocated.
/// The driver reads its settings from the environment when the display is first opened.
EGLDisplay SharedDisplay() {
    // Runs once per process. A failure is remembered too, so later objects turn out invalid
    // without another attempt.
    static const EGLDisplay display = [] {
        const EGLDisplay opened = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        return opened != EGL_NO_DISPLAY && eglInitialize(opened, nullptr, nullptr) ? opened : EGL_NO_DISPLAY;
    }();
    return display;
}

/// The framebuffer-object entry points, which the GL library does not export.
struct FramebufferCalls {
    FramebufferCalls()
        : genFramebuffers(Get<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers")),
          deleteFramebuffers(Get<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers")),
          bindFramebuffer(Get<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")),
          genRenderbuffers(Get<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers")),
          deleteRenderbuffers(Get<PFNGLDELETERENDERBUFFERSPROC>("glDeleteRenderbuffers")),
          bindRenderbuffer(Get<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer")),
          storage(Get<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage")),
          attach(Get<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer")),
          status(Get<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus")) {}
    // The constructor and destructor ask this before using any of the pointers, as calling a null
    // one would crash.
    bool Complete() const {
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers && deleteRenderbuffers &&
               bindRenderbuffer && storage && attach && status;
    }
    template <class Proc>
    static Proc Get(const char* name) {
        // eglGetProcAddress returns a generic function pointer, so the type given as Proc has to
        // match the named function.
        return reinterpret_cast<Proc>(eglGetProcAddress(name));
    }

    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC storage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC attach;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC status;
};

}  // namespace

EglOffscreen::EglOffscreen(int width, int height) : fWidth(width), fHeight(height) {
    const EGLDisplay display = SharedDisplay();
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API))
        return;
    // Without a surface no configuration is needed (EGL_KHR_no_config_context), and Mesa offers none for desktop GL.
    fContext = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
    // There is no surface, hence no default framebuffer to draw into; the framebuffer object below
    // takes its place. If this call fails, fContext is already set and the destructor still
    // destroys it.
    if (fContext == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, fContext))
        return;
    const FramebufferCalls gl;
    if (!gl.Complete())
        return;
    gl.genFramebuffers(1, &fFramebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, fFramebuffer);
    gl.genRenderbuffers(2, fRenderbuffers);
    gl.bindRenderbuffer(GL_RENDERBUFFER, fRenderbuffers[0]);
    gl.storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fRenderbuffers[0]);
    gl.bindRenderbuffer(GL_RENDERBUFFER, fRenderbuffers[1]);
    // Depth and stencil share one packed renderbuffer, which is why the same name is attached at
    // both points below.
    gl.storage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fRenderbuffers[1]);
    gl.attach(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fRenderbuffers[1]);
    if (gl.status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return;
    // A context first made current without a surface starts with an empty viewport, so nothing
    // would be drawn without this.
    glViewport(0, 0, width, height);
    // GL keeps an error until it is asked for, so this single check also covers the calls above.
    // The framebuffer stays bound for the drawing that follows.
    fValid = glGetError() == GL_NO_ERROR;
}

EglOffscreen::~EglOffscreen() {
    if (!fContext)
        return;
    const EGLDisplay display = SharedDisplay();
    const FramebufferCalls gl;
    // GL deletes names in whichever context is current. If that is another one, the same numbers
    // could belong to its objects, so the deletion is skipped and destroying the context releases
    // them.
    if (fFramebuffer && gl.Complete() && eglGetCurrentContext() == fContext) {
        gl.deleteRenderbuffers(2, fRenderbuffers);
        gl.deleteFramebuffers(1, &fFramebuffer);
    }
    // A context that is still current is destroyed only once it is released, so it is released
    // first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, fContext);
}
