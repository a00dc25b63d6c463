// Rectangles, ovals and circles. Their arcs never take noise.

#include "base/util/scope_guard.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/raster/pixel_coordinates.h"

// Filled figures become one closed shape between BeginShape and EndShape, while framed ones are
// drawn arc by arc with the pen. Both take their arcs as four curves from shared helpers and hold
// fBezierNoise off while they work. The calls with a pixel radius project the centre first and
// then stay in pixels, so the transform never scales the radius. An opaque, axis-aligned rectangle
// with an empty mask skips the shape and is written straight to the pixels.
void QK_Graphics::FillRect(QK_Rect rect) {
    if (fColor.a == 0)
        return;
    const QK_Vector2 leftTop = ToVector(rect.LeftTop());
    const QK_Vector2 rightBottom = ToVector(rect.RightBottom());
    if (fAxisAligned && fColor.a == 255 && fMask.IsEmpty()) {
        if (const std::optional<QK_Rect> pixels = TransformCorners(leftTop, rightBottom))
            FillPixels(RectSpanning(pixels->LeftTop(), pixels->RightBottom()));
        // Also returns when the corners have no place on the screen; such a rectangle is not tried
        // again as a shape.
        return;
    }

    // A shape leaves out the column at its left edge and the row at its bottom edge.
    const float left = leftTop.x - 1.0f;
    const float bottom = rightBottom.y + 1.0f;
    // A rectangle with left 10, top 5, right 20 and bottom 8 gets an outline from x 9 to 20 and y
    // 5 to 9, which covers columns 10 to 20 and rows 5 to 8.
    const QK_Vector2 corners[] = {
        {left, leftTop.y}, {rightBottom.x, leftTop.y}, {rightBottom.x, bottom}, {left, bottom}};
    BeginShape();
    for (int i = 0; i < 4; ++i)
        AddLine(corners[i], corners[(i + 1) % 4]);
    EndShape();
}

void QK_Graphics::FillRoundedRect(QK_Rect rect, int radius) {
    const ScopedValue noNoise(fBezierNoise, false);
    const std::array<BezierCurve, 4> corners = RoundedRectCorners(rect, radius);
    BeginShape();
    fCollectingCurves = false;  // the outline is in order as it is, and holding its arcs back would break it up
    for (size_t i = 0; i < corners.size(); ++i) {
        AddBezier(corners[i].data());
        // The line runs from the end of this corner to the start of the next, and the remainder
        // leads the last corner back to the first, which closes the outline.
        AddLine(corners[i].back(), corners[(i + 1) % corners.size()].front());
    }
    EndShape();
}

void QK_Graphics::AddArcs(const std::array<BezierCurve, 4>& arcs) {
    for (const BezierCurve& arc : arcs)
        AddBezier(arc.data());
}

// Adds to a shape that the caller has already begun and will end, unlike FillCircle, which does
// both itself.
void QK_Graphics::AddCircle(QK_Vector2 center, float radius) {
    const ScopedValue noNoise(fBezierNoise, false);
    AddArcs(CircleArcs(center, radius));
}

void QK_Graphics::FillArcs(const std::array<BezierCurve, 4>& arcs) {
    const ScopedValue noNoise(fBezierNoise, false);
    BeginShape();
    AddArcs(arcs);
    EndShape();
}

void QK_Graphics::FillOval(QK_Rect rect) {
    FillArcs(OvalArcs(rect));
}

void QK_Graphics::FillCircle(QK_Vector2 center, float radius) {
    FillArcs(CircleArcs(center, radius));
}

void QK_Graphics::FillCirclePixelRadius(QK_Vector2 center, int radius) {
    if (const std::optional<QK_Vector2> pixel = Project(center.x, center.y))
        FillPixelCircle(*pixel, static_cast<float>(radius));
}

void QK_Graphics::FillPixelCircle(QK_Vector2 center, float radius) {
    const ScopedValue noNoise(fBezierNoise, false);
    BeginShape();
    // The centre and radius are already in pixels, so the arcs go to _AddBezier and are not
    // transformed again.
    for (const BezierCurve& arc : CircleArcs(center, radius))
        _AddBezier(arc.data());
    EndShape();
}

/// Draws every arc away from a vertical side, so that the corners round to mirrored pixels.
void QK_Graphics::FrameArcs(const std::array<BezierCurve, 4>& arcs, void (QK_Graphics::*draw)(const QK_Vector2*)) {
    // The caller picks the space through `draw`: DrawBezier transforms the points, _DrawBezier
    // takes them as pixels.
    const ScopedValue noNoise(fBezierNoise, false);
    for (const BezierCurve& arc : {arcs[0], Reversed(arcs[1]), Reversed(arcs[3]), arcs[2]})
        (this->*draw)(arc.data());
}

void QK_Graphics::FrameRoundedRect(QK_Rect rect, int radius) {
    const std::array<BezierCurve, 4> corners = RoundedRectCorners(rect, radius);
    FrameArcs(corners, &QK_Graphics::DrawBezier);

    // The guard inside FrameArcs ended with that call, so the straight sides need their own.
    const ScopedValue noNoise(fBezierNoise, false);
    const bool smoothing = fSmoothing;
    // Only the sides are drawn without smoothing. The arcs above used the caller's setting, which
    // is put back after the loop.
    SetSmoothing(false);
    for (size_t i = 0; i < corners.size(); ++i) {
        const QK_Vector2 from = corners[i].back();
        const QK_Vector2 to = corners[(i + 1) % corners.size()].front();
        DrawLine(from.x, from.y, to.x, to.y);
    }
    SetSmoothing(smoothing);
}

void QK_Graphics::FrameOval(QK_Rect rect) {
    FrameArcs(OvalArcs(rect), &QK_Graphics::DrawBezier);
}

void QK_Graphics::FrameCircle(QK_Vector2 center, float radius) {
    FrameArcs(CircleArcs(center, radius), &QK_Graphics::DrawBezier);
}

void QK_Graphics::FrameCirclePixelRadius(QK_Vector2 center, int radius) {
    if (const std::optional<QK_Vector2> pixel = Project(center.x, center.y))
        FrameArcs(CircleArcs(*pixel, static_cast<float>(radius)), &QK_Graphics::_DrawBezier);
}
