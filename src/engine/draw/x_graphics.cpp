/*
 * Ties the drawing context to a depth rasterizer that is created on demand and draws into the
 * context's own image. Picking is built on its depths: BeginZPicking remembers a window and a
 * reference depth, the caller draws, and PickZ looks for a depth that differs. Shape edges that
 * follow a profile wait as polylines until the shape ends, and then take the place of the simple
 * curves that stood in for them.
 */
#include "engine/draw/x_graphics.h"

#include <algorithm>
#include <span>

#include "gfx/raster/qk_raster3d.h"

XGraphics::XGraphics() = default;

XGraphics::~XGraphics() = default;

void XGraphics::BeginDraw() {
    QK_Graphics_OpenGL_Fixed::BeginDraw();
    if (!fRaster3D)
        return;
    // Attaching comes first, so that ClearZ works on depths that belong to the present target.
    AttachRaster3D();
    if (!OpenGLMode())
        fRaster3D->ClearZ();
}

bool XGraphics::EndShape() {
    const bool closed = QK_Graphics_OpenGL_Fixed::EndShape();
    // Collected curves refer to this list by index, so it has to outlive the base call.
    fProfileEdges.clear();
    return closed;
}

void XGraphics::AddCollectedCurve(const ShapeCurve& curve, bool startsContour) {
    if (curve.tag == ShapeCurve::kPlain)
        return QK_Graphics_OpenGL_Fixed::AddCollectedCurve(curve, startsContour);
    // Chaining may have turned the edge round.
    Polyline& points = fProfileEdges[curve.tag];
    if (points.front() != curve.points.front())
        std::ranges::reverse(points);
    AddPolyline(points);
}

void XGraphics::AddPolyline(const Polyline& points) {
    for (size_t i = 1; i < points.size(); ++i)
        AddLine(points[i - 1], points[i]);
}

void XGraphics::TransformBezier(QK_Vector2* points) const {
    const QK_Matrix transform = CurrentTransform();
    for (QK_Vector2& point : std::span(points, 4))
        transform.Transform(point);
}

void XGraphics::AttachRaster3D() {
    fRaster3D->EnableZClear(!OpenGLMode());
    fRaster3D->SetDest(&fImage);
}

QK_Raster3D* XGraphics::Raster3D() {
    // Attaching a new rasterizer also clears its depths.
    if (!fRaster3D)
        fRaster3D = std::make_unique<QK_Raster3D>();
    AttachRaster3D();
    Touch(fImage.Bounds());
    return fRaster3D.get();
}

QK_Matrix XGraphics::Current3DTransform(bool withView) const {
    const float halfHeight = static_cast<float>(Height()) / 2;
    QK_Matrix viewport;
    viewport.Translate(static_cast<float>(Width()) / 2, halfHeight, 0);
    viewport.Scale(halfHeight, -halfHeight, 1);
    if (withView) {
        viewport.Scale(fViewZoom, fViewZoom, 1);
        viewport.Translate(fViewOffset.x, fViewOffset.y, 0);
    }
    // The inverse takes the step from view space to pixels back out of the current transform. On a
    // 200 by 100 target, (1, 1) in view space is pixel (150, 0). Using withView puts the zoom and
    // offset into the viewport, so they are undone as well.
    QK_Matrix transform = viewport.Inverse();
    transform.Multiply(CurrentTransform());
    return transform;
}

void XGraphics::BeginZPicking(QK_Point pixel, int radius) {
    // Reset first, so that a pixel off the target leaves no window and PickZ returns false.
    fZPickWindow.reset();
    const QK_Rect bounds = fImage.Bounds();
    if (!bounds.Contains(pixel))
        return;
    // The limit keeps the sums below from overflowing, and a radius of the longer side already
    // covers the target from any pixel in it.
    radius = std::clamp(radius, 0, std::max(Width(), Height()));
    fZPickWindow = bounds.Intersection({pixel.x - radius, pixel.y - radius, pixel.x + radius, pixel.y + radius});
    // The top left depth stands for the whole window. If the window holds mixed depths at this
    // point, the first PickZ reports a change even when nothing was drawn.
    const int32_t* depths = DepthRow(fZPickWindow->top);
    fZPickDepth = depths ? depths[fZPickWindow->left] : QK_Raster3D::kClearedDepth;
}

bool XGraphics::PickZ() {
    if (!fZPickWindow)
        return false;
    // The target may have shrunk since BeginZPicking, so the window is clipped again. DepthRow
    // also attaches the rasterizer, which the GetZRow calls below rely on.
    const QK_Rect window = fZPickWindow->Intersection(fImage.Bounds());
    if (!window.IsNormal() || !DepthRow(window.top))
        return false;
    for (int y = window.top; y <= window.bottom; ++y) {
        const std::span depths(fRaster3D->GetZRow(y) + window.left, window.Width());
        const auto changed = std::ranges::find_if(depths, [this](int32_t depth) { return depth != fZPickDepth; });
        if (changed == depths.end())
            continue;
        fZPickDepth = *changed;
        // Levelling the window to the depth just found makes that the new reference, so the next
        // call reports only what changes after this one.
        for (int row = window.top; row <= window.bottom; ++row)
            std::fill_n(fRaster3D->GetZRow(row) + window.left, window.Width(), fZPickDepth);
        return true;
    }
    return false;
}

/// Null without a rasterizer. The target may have changed size since that was last used.
int32_t* XGraphics::DepthRow(int y) {
    if (!fRaster3D)
        return nullptr;
    AttachRaster3D();
    return fRaster3D->GetZRow(y);
}
