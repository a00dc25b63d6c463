/*
 * Manages the life of a view's OpenGL context and draws its frames. Attaching or enabling makes a
 * context when the view is enabled, in a window and without one; detaching or disabling deletes
 * it. That creation runs between setting and clearing a crash guard, and each frame sets up the
 * same drawing state before it calls OnGLDraw.
 */
#include "gui/window/qk_gl_view.h"

#include "gfx/gl/opengl.h"
#include "gui/window/event_scope.h"
#include "gui/window/gl_crash_guard.h"
#include "gui/window/qk_wnd.h"
#include "platform/native_pane.h"

QK_GLView::QK_GLView(unsigned resizingMode) : QK_PaneView(resizingMode) {}

QK_GLView::QK_GLView(int width, int height, unsigned resizingMode) : QK_PaneView(width, height, resizingMode) {}

QK_GLView::~QK_GLView() = default;

NativePane* QK_GLView::Pane() const {
    return fPane.get();
}

void QK_GLView::AttachedToWindow() {
    CreateGuardedContext();
    QK_View::AttachedToWindow();
}

void QK_GLView::DetachedFromWindow() {
    DeleteOpenGLContext();
    QK_View::DetachedFromWindow();
}

void QK_GLView::EnableOpenGL(bool enable) {
    fOpenGLEnabled = enable;
    if (enable)
        CreateGuardedContext();
    else
        DeleteOpenGLContext();
}

void QK_GLView::CreateGuardedContext() {
    // PreCreateContext has to be the last test, because it sets the guard. Returning for another
    // reason after it would leave the guard set and look like a crash at the next attempt.
    if (!fOpenGLEnabled || fPane || !Window() || !PreCreateContext())
        return;
    CreateOpenGLContext();
    PostCreateContext();
}

bool QK_GLView::PreCreateContext() {
    // A guard that is still set means an earlier creation never finished. Clearing it here lets a
    // later EnableOpenGL(true) try again.
    if (GLCrashGuard::IsSet()) {
        GLCrashGuard::Clear();
        OpenGLInitFailure = true;
        fOpenGLEnabled = false;
        return false;
    }
    GLCrashGuard::Set();
    return true;
}

void QK_GLView::PostCreateContext() {
    GLCrashGuard::Clear();
}

void QK_GLView::CreateOpenGLContext() {
    if (fPane || !Window())
        return;
    fAntialiasingOn = true;
    fPane = GLPane::Create(*Window()->PlatformWindow(), PaneFrame(), [this] { DrawFrame(); });
    // After a failure, attaching again does not retry; only EnableOpenGL(true) does.
    if (!fPane)
        fOpenGLEnabled = false;
}

void QK_GLView::DeleteOpenGLContext() {
    fPane.reset();
    fContextIsCurrent = false;
}

void QK_GLView::MakeCurrentContext() {
    if (fPane && fPane->MakeCurrent())
        fContextIsCurrent = true;
}

void QK_GLView::TriggerGLRedraw() {
    if (fPane)
        fPane->Invalidate();
}

bool QK_GLView::ReadPixels(const QK_image* target) {
    return fPane && target && target->Is32Bit() && fPane->ReadPixels(*target);
}

void QK_GLView::DrawFrame() {
    const EventScope scope(Window());
    MakeCurrentContext();
    glEnable(fAntialiasingOn ? GL_MULTISAMPLE : GL_LINE_SMOOTH);
    glDisable(fAntialiasingOn ? GL_LINE_SMOOTH : GL_MULTISAMPLE);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is the height and top is 0, so y grows downwards: in a 200 by 100 view, (200, 100) is
    // the bottom right corner.
    glOrtho(0, Width(), Height(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    OnGLDraw();
    glFinish();
}
