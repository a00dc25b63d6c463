// The axis cross and the grids.

#include "engine/draw/x_graphics.h"

namespace {

constexpr float kAxisLength = 0.1f;
constexpr float kArrowSize = 0.02f;

constexpr float kGridExtent = 25;
/// A grid with more lines than this on either side of the origin would be a solid wash that takes minutes to draw.
constexpr float kMostGridLines = 100000;
constexpr int kPolarRays = 24;
constexpr float kIsometricAngle = kPiF / 6;

void DrawSegment(XGraphics& g, QK_Vector2 from, QK_Vector2 to) {
    g.DrawLine(from.x, from.y, to.x, to.y);
}

QK_Vector2 Direction(float angle) {
    return {std::cos(angle), std::sin(angle)};
}

/// The first multiple of the spacing that lies beyond the grid.
int GridEnd(float spacing) {
    return FloorToInt(kGridExtent / spacing) + 1;
}

/// Lines that run `along`, at each multiple of the spacing in the direction `across`.
void DrawParallels(XGraphics& g, float spacing, QK_Vector2 along, QK_Vector2 across) {
    for (int line = FloorToInt(-kGridExtent / spacing); line < GridEnd(spacing); ++line) {
        const QK_Vector2 middle = across * (static_cast<float>(line) * spacing);
        DrawSegment(g, middle - along * kGridExtent, middle + along * kGridExtent);
    }
}

void DrawPolarGrid(XGraphics& g, float spacing) {
    for (int ring = 1; ring < GridEnd(spacing); ++ring)
        g.FrameCircle({}, static_cast<float>(ring) * spacing);
    const float radius = static_cast<float>(GridEnd(spacing)) * spacing;
    for (int ray = 0; ray < kPolarRays; ++ray)
        DrawSegment(g, {}, Direction(kTwoPiF * static_cast<float>(ray) / kPolarRays) * radius);
}

}  // namespace

void XGraphics::DrawAxis(float x, float y) {
    const QK_Vector2 center(x, y);
    for (const QK_Vector2 along : {QK_Vector2(1, 0), QK_Vector2(0, 1)}) {
        const QK_Vector2 tip = center + along * kAxisLength;
        DrawSegment(*this, center - along * kAxisLength, tip);
        DrawSegment(*this, tip, tip - (along + along.GetOrthogonal()) * kArrowSize);
        DrawSegment(*this, tip, tip - (along - along.GetOrthogonal()) * kArrowSize);
    }
}

void XGraphics::DrawGrid(float spacing, QK_gridStyle style) {
    if (!(spacing > kGridExtent / kMostGridLines))
        return;
    switch (style) {
        case kGridSquare:
            DrawParallels(*this, spacing, {0, 1}, {1, 0});
            DrawParallels(*this, spacing, {1, 0}, {0, 1});
            break;
        case kGridPolar: DrawPolarGrid(*this, spacing); break;
        case kGridIsometric:
            DrawParallels(*this, spacing, {0, 1}, {1, 0});
            for (const float sign : {1.0f, -1.0f}) {
                const QK_Vector2 along = Direction(sign * kIsometricAngle);
                DrawParallels(*this, spacing, along, along.GetOrthogonal() * sign);
            }
            break;
    }
}
