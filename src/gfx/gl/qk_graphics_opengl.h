#pragma once

#include <memory>

#include "gfx/draw/qk_graphics.h"
#include "gfx/gl/outline_contours.h"

class Tessellator;

/// A QK_Graphics that, in OpenGL mode, draws into the current context with the fixed-function pipeline. With the
/// mode off it is the software renderer.
///
/// The context's owner provides a stencil buffer, blending by source alpha, and a projection in which one unit is one
/// logical pixel, y running down; lines, images and text follow that projection's scale on a high-resolution screen.
/// An image of the view's size must still be attached: it is used for culling and picking, but not drawn into.
class QK_Graphics_OpenGL_Fixed : public QK_Graphics {
public:
    QK_Graphics_OpenGL_Fixed();
    explicit QK_Graphics_OpenGL_Fixed(const QK_image* image);
    ~QK_Graphics_OpenGL_Fixed() override;

    /// Switch before BeginDraw. It changes no OpenGL state.
    void SetOpenGLMode(bool on) { fOpenGLMode = on; }
    bool OpenGLMode() const { return fOpenGLMode; }
    /// Without tessellation only convex shapes fill correctly. It cannot be turned on outside OpenGL mode.
    void EnableOpenGLTesselation(bool on);
    bool OpenGLTesselation() const { return fOpenGLMode && fTesselation; }
    /// The checker of the selection look, for polygons that the caller sends.
    void EnableGPUStipple();
    void DisableGPUStipple();

    // State and masks (qk_graphics_opengl.cpp). Each mask level owns a bit of the stencil.

    using QK_Graphics::Clear;
    using QK_Graphics::SetColor;
    void BeginDraw() override;
    void SetColor(const rgb_color& color) override;
    void SetPenWidth(int width) override;
    void SetSmoothing(bool smooth) override;
    void SetDrawMode(unsigned mode) override;
    void PushMask(bool filled) override;
    bool PassMaskThrough(bool clear, bool hidden) override;
    void PopMask() override;
    void ClearMask() override;
    void Clear(const rgb_color& color) override;

    // Shapes, lines and markers (qk_graphics_opengl_shapes.cpp)

    void BeginShape() override;
    bool EndShape() override;
    /// In OpenGL mode the whole curve, at the mean of the two widths.
    void DrawBezierThick(const QK_Vector2* points, float startWidth, float endWidth, float t0 = kWholeCurveStart,
                         float t1 = kWholeCurveEnd) override;
    /// The caller binds the texture. Outside OpenGL mode the vertices always count as drawing coordinates.
    bool DrawPoly(QK_poly* poly, bool inScreenSpace) override;
    void SelectionRect(QK_Rect rect, bool filled = false) override;
    /// In OpenGL mode, covers the rectangle with the current colour.
    void DarkenRect(QK_Rect rect) override;
    void DrawMarker(float x, float y) override;
    void DrawMarker(float x, float y, float z) override;
    void DrawFatMarker(float x, float y, float size) override;
    void DrawFatMarker(float x, float y, float z, float size) override;

    void _LineTo(int x, int y) override;
    void _DrawAALine(float x0, float y0, float x1, float y1) override;
    void _HLine(int x1, int x2, int y) override;
    void _VLine(int y1, int y2, int x) override;
    void _AddLine(const QK_Vector2* ends, float ta, float tb) override;
    void _AddBezier(const QK_Vector2* points) override;
    void _DrawBezier(const QK_Vector2* points) override;
    void _DrawBezierThick(const QK_Vector2* points, float startWidth, float endWidth, float t0, float t1) override;

    // Images and text (qk_graphics_opengl_pixels.cpp). In OpenGL mode a size is in pixels whatever the transform,
    // and the flags have no effect.

    using QK_Graphics::DrawString;
    void DrawString(const char* text, QK_textAlignment h, QK_textAlignment v) override;
    void Blit(const QK_image* image, float x, float y) override;
    void StretchBlit(const QK_image* image, float x, float y, float width, float height, bool smooth) override;
    void BlitAlpha(const QK_image* image, float x, float y, bool accumulate) override;
    void StretchBlitAlpha(const QK_image* image, float x, float y, float width, float height, bool smooth,
                          bool accumulate) override;

protected:
    /// Turns the stipple on for the selection look, and otherwise off.
    void StippleByDrawMode();

private:
    void SetLineWidth(float logicalPixels);
    /// Sets the colour and stencil writes and the stencil test for the draw mode at the current mask depth.
    void ApplyStencilState();
    std::optional<QK_Point> PlaceStretched(float x, float y) const;
    void DrawPixels(const QK_image* image, std::optional<QK_Point> corner, QK_Vector2 size, bool blend);

    bool fOpenGLMode = false;
    bool fTesselation = false;
    float fDeviceScale = 1.0f;  ///< Frame buffer pixels for each logical one, as of BeginDraw.
    std::unique_ptr<Tessellator> fTessellator;
    OutlineContours fContours;
    QK_BaseImage fTextImage;
};
