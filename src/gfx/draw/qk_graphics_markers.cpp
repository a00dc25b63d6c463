// Markers: small figures of a fixed size in pixels around a transformed point.

#include "gfx/draw/qk_graphics.h"
#include "gfx/raster/pixel_coordinates.h"

namespace {

/// Half the side of the plain marker, in logical pixels.
constexpr int kMarkerSize = 2;

}  // namespace

// InsetBy gets 1 - 2 = -1, which widens the clip rectangle by one pixel on each side. A center at
// left - 1 therefore still passes, because its right-hand line falls at left + 1.
bool QK_Graphics::IsMarkerVisible(QK_Point center) const {
    QK_Rect near = fClipRect;
    near.InsetBy(1 - kMarkerSize, 1 - kMarkerSize);
    return near.Contains(center);
}

void QK_Graphics::DrawMarker(float x, float y) {
    // The class-qualified call binds to this class's own overload, so an override in a subclass is
    // not reached from here.
    QK_Graphics::DrawMarker(x, y, 0.0f);
}

void QK_Graphics::DrawMarker(float x, float y, float z) {
    const std::optional<QK_Point> center = ProjectToPixel(x, y, z);
    if (!center || !IsMarkerVisible(*center))
        return;
    // Multiplied in 64 bits so that a large scaling cannot overflow before LimitPixel sees it. At
    // a scaling of 2 the lines lie 4 pixels from the center.
    const int size = LimitPixel(int64_t{kMarkerSize} * fPixelScaling);
    _HLine(center->x - size, center->x + size, center->y - size);
    _HLine(center->x - size, center->x + size, center->y + size);
    _VLine(center->y - size, center->y + size, center->x - size);
    _VLine(center->y - size, center->y + size, center->x + size);
}

// Size counts target pixels and is not multiplied by fPixelScaling. The side is even: a half of 3
// fills rows y - 3 to y + 2, and a half of 0 draws nothing.
void QK_Graphics::DrawFatMarker(float x, float y, float size) {
    const std::optional<QK_Point> center = ProjectToPixel(x, y);
    if (!center)
        return;
    const int half = RoundToPixel(size);
    const int lastRow = std::min(center->y + half - 1, fClipRect.bottom);
    // Limiting the rows to the clip rectangle keeps the loop short even for a huge size.
    for (int row = std::max(center->y - half, fClipRect.top); row <= lastRow; ++row)
        _HLine(center->x - half, center->x + half - 1, row);
}

void QK_Graphics::DrawFatMarker(float x, float y, float z, float size) {
    if (const std::optional<QK_Vector2> center = Project(x, y, z)) {
        const QK_Vector2 falling(size, size);
        const QK_Vector2 rising(size, -size);
        // The offsets are added after projection, so the square stays upright on screen under any
        // rotation. The corners run round the contour: left top, right top, right bottom, left
        // bottom.
        FillPixelPolygon({*center - falling, *center + rising, *center + falling, *center - rising});
    }
}

void QK_Graphics::FillFatMarker(float x, float y, float size) {
    QK_Graphics::DrawFatMarker(x, y, 0.0f, size);
}

void QK_Graphics::FrameFatMarker(float x, float y, float size) {
    const std::optional<QK_Vector2> center = Project(x, y);
    // Project has already refused a center that is not finite, but size has not been tested yet.
    if (!center || !std::isfinite(size))
        return;
    const QK_Rect square(TruncateToPixel(center->x - size), TruncateToPixel(center->y - size),
                         TruncateToPixel(center->x + size), TruncateToPixel(center->y + size));
    // The pen pixel starts at the corner where the last of the four lines ends, which closes the
    // frame.
    fPenPixel = square.LeftBottom();
    for (const QK_Point& corner : {square.RightBottom(), square.RightTop(), square.LeftTop(), square.LeftBottom()})
        _LineTo(corner.x, corner.y);
}

void QK_Graphics::DrawDiamondMarker(float x, float y, float size) {
    DrawDiamondMarker(x, y, 0.0f, size);
}

void QK_Graphics::DrawDiamondMarker(float x, float y, float z, float size) {
    if (const std::optional<QK_Vector2> center = Project(x, y, z)) {
        const QK_Vector2 down(0.0f, size);
        const QK_Vector2 across(size, 0.0f);
        // With size 5 around (10, 10) the corners are (10, 15), (15, 10), (10, 5) and (5, 10).
        FillPixelPolygon({*center + down, *center + across, *center - down, *center - across});
    }
}
