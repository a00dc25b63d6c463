#pragma once

#include <memory>

#include "gui/window/qk_pane_view.h"

class GLPane;

/// A view that OpenGL draws. All GL views share their textures. Input reaches it as it does any view.
class QK_GLView : public QK_PaneView {
public:
    explicit QK_GLView(unsigned resizingMode);
    QK_GLView(int width, int height, unsigned resizingMode);
    ~QK_GLView() override;

    /// Subclasses draw here. Blending is on, and the projection is in points from the view's top left.
    virtual void OnGLDraw() {}
    /// Has OnGLDraw called soon.
    void TriggerGLRedraw();
    /// Draws a frame and copies it, top row first, into a 32-bit image of any size. The frame buffer is multisampled,
    /// so glReadPixels cannot read it.
    bool ReadPixels(const QK_image* target);

    void EnableOpenGL(bool enable);
    bool IsOpenGLEnabled() const { return fOpenGLEnabled; }
    bool IsGLViewValid() const { return fPane != nullptr; }
    bool IsAntialiasingOn() const { return fAntialiasingOn; }
    /// Works once the window has been shown. Sets the viewport to the whole view.
    void MakeCurrentContext();
    bool IsContextCurrentAndValid() const { return fPane && fContextIsCurrent; }

    void AttachedToWindow() override;
    void DetachedFromWindow() override;

    /// False, with OpenGL switched off, when the last attempt to make a context brought the program down.
    bool PreCreateContext();
    void CreateOpenGLContext();
    void PostCreateContext();
    void DeleteOpenGLContext();

    /// Set when PreCreateContext has refused.
    static inline bool OpenGLInitFailure = false;

private:
    NativePane* Pane() const override;
    void CreateGuardedContext();
    void DrawFrame();

    std::unique_ptr<GLPane> fPane;
    bool fOpenGLEnabled = true;
    bool fAntialiasingOn = false;
    bool fContextIsCurrent = false;
};
