/*
 * Gives tests a renderer that owns its pixels, with questions about which of them were touched.
 * The constructor allocates, attaches and starts drawing, so shapes can be drawn at once; the
 * counting methods and InkedRect all rest on IsInked.
 */
#include "tests/gfx/support/canvas.h"

#include <algorithm>
#include <ostream>

#include "gfx/raster/pixel_coordinates.h"

Canvas::Canvas(int width, int height, int pixelBits) {
    fPixels.Initialize(width, height, pixelBits);
    AttachToImage(fPixels);
    BeginDraw();
    SetColor(255, 255, 255);
}

bool Canvas::IsInked(int x, int y) const {
    // Looks at the bytes between this pixel and the next, so it works at different depths. Opaque
    // black counts as ink at 32 bits, since its alpha is not zero.
    return std::any_of(PixelPtr(x, y), PixelPtr(x + 1, y), [](uint8_t byte) { return byte != 0; });
}

int Canvas::CountInkedInColumn(int x) const {
    int count = 0;
    for (int y = 0; y < Height(); ++y)
        count += IsInked(x, y);
    return count;
}

int Canvas::CountInked() const {
    int count = 0;
    for (int x = 0; x < Width(); ++x)
        count += CountInkedInColumn(x);
    return count;
}

std::optional<QK_Rect> Canvas::InkedRect() const {
    // Starts out not normal and becomes normal with the first pixel accumulated, so a blank canvas
    // yields nullopt.
    QK_Rect rect = kNoPixels;
    for (int y = 0; y < Height(); ++y) {
        for (int x = 0; x < Width(); ++x) {
            if (IsInked(x, y))
                rect.Accumulate(QK_Point(x, y));
        }
    }
    return rect.IsNormal() ? std::optional(rect) : std::nullopt;
}

void Canvas::AddPolygon(std::initializer_list<QK_Vector2> corners) {
    // Starting from the last corner closes the outline: A, B, C gives the lines C-A, A-B and B-C.
    // The list must not be empty.
    QK_Vector2 previous = *(corners.end() - 1);
    for (const QK_Vector2& corner : corners) {
        AddLine(previous, corner);
        previous = corner;
    }
}

bool Canvas::FillPolygon(std::initializer_list<QK_Vector2> corners) {
    BeginShape();
    AddPolygon(corners);
    return EndShape();
}

void PrintTo(const QK_Rect& rect, std::ostream* out) {
    *out << '(' << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ')';
}
