/*
 * Draws the outline of a shape as a white mask on a square 32-bit image, then blurs the alpha
 * channel into a height. Draw has to succeed before ToShape and Crossing are used, since it sets
 * the centre and zoom that they undo. A later successful Draw replaces the picture, so one object
 * can serve many shapes in turn.
 */
#include "engine/layer/vector/solid/height_field.h"

#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_shape.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

/// Of the two units that the picture spans; the margin keeps the outermost grid points outside the shape.
constexpr float kShapeSpan = 1.82f;
constexpr float kBezierTolerance = 4;
constexpr int kBlurPasses = 3;

}  // namespace

HeightField::HeightField(int size, const QK_image* scratch) {
    if (scratch && scratch->Is32Bit() && scratch->width >= size && scratch->height >= size) {
        fImage = scratch->View({0, 0, size - 1, size - 1});
    } else {
        fOwnPixels.Initialize(size, size, 32);
        fImage = *fOwnPixels.Image();
    }
}

bool HeightField::Draw(const M_Shape& shape) {
    std::vector<BezierControls> outline;
    QK_BBox box;
    for (const ShapeEdge& edge : shape.Edges()) {
        const M_Curve* curve = shape.CurveOf(edge);
        if (!curve || edge.IsDeadEnd() || curve->IsSegmentDeadEnd(edge.segment))
            continue;
        for (const QK_Vector2& point : outline.emplace_back(curve->ControlPoints(edge.segment, true)))
            box.AccumulatePoint(point);
    }
    // Returning here leaves the previous picture, centre and zoom in place, so the caller must
    // skip the shape.
    if (!fImage.IsValid() || box.IsEmpty() || !(box.MaxDimension2D() > kEpsilon))
        return false;
    fCenter = box.Center2D();
    fZoom = kShapeSpan / box.MaxDimension2D();

    QK_Graphics g(&fImage);
    g.SetViewMode(VIEW_MODE_VECTOR);
    g.SetViewOffset(-fCenter.x, -fCenter.y);
    g.SetViewZoom(fZoom);
    g.BeginDraw();
    g.SetBezierTolerance(kBezierTolerance);
    g.Clear(0, 0, 0, 0);
    g.SetColor(255, 255, 255);
    g.BeginShape();
    for (const BezierControls& segment : outline)
        g.AddBezier(segment.data());
    g.EndShape();
    g.EndDraw();
    PyramidBlur(Size() / 2);
    return true;
}

/// Cutting away what has spread outside, between ever finer blurs, pulls the height down towards the outline.
void HeightField::PyramidBlur(int radius) {
    // A 512 pixel picture is blurred with radii 256, 128 and 64. Red keeps the sharp mask
    // throughout, and the cuts go by it.
    QK_ImageOps::AlphaBlurQuick(&fImage, radius);
    for (int pass = 1; pass < kBlurPasses; ++pass) {
        ForEachPixel(&fImage, [](Pixel32& pixel) {
            if (pixel.r == 0)
                pixel.a = 0;
        });
        radius /= 2;
        QK_ImageOps::AlphaBlurQuick(&fImage, radius);
    }
}

// Undoes the view set in Draw, where y points up. With a zoom of 0.02, the fractions (1, 0) give
// the centre plus (50, 50).
QK_Vector2 HeightField::ToShape(float across, float down) const {
    return QK_Vector2(2 * across - 1, 1 - 2 * down) / fZoom + fCenter;
}

QK_Vector2 HeightField::Crossing(QK_Point from, QK_Point to) const {
    QK_Point pixel = from;
    int& moving = from.y == to.y ? pixel.x : pixel.y;
    const int end = from.y == to.y ? to.x : to.y;
    // The walk only counts up, so `from` must be the left or upper pixel. If 99 is inside and 100
    // outside, the crossing is at 99.5.
    while (moving < end && IsInside(pixel) == IsInside(from))
        ++moving;
    return ToShape((float(pixel.x) - 0.5f) / float(Size()), (float(pixel.y) - 0.5f) / float(Size()));
}
