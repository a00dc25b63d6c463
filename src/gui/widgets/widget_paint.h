#pragma once

// The shapes that widgets are made of. They are smooth and stay sharp at any pixel scale: a rectangle covers its
// points whole, and a line is one point thick. They need a 32-bit target in pixel view mode with no transform but the
// view's own. They keep to the clip rectangle.

#include <initializer_list>

#include "base/math/qk_rect.h"
#include "base/math/qk_vector2.h"
#include "base/math/rgb_color.h"
#include "gfx/draw/qk_text_alignment.h"

class QK_Font;
class QK_Graphics;
struct QK_image;

constexpr QK_Rect Inset(QK_Rect rect, int dx, int dy) {
    rect.InsetBy(dx, dy);
    return rect;
}

constexpr rgb_color WithAlpha(rgb_color color, uint8_t alpha) {
    return {color.r, color.g, color.b, alpha};
}

/// The middle of a rectangle, in the coordinates of polygons.
QK_Vector2 CenterOf(const QK_Rect& rect);

/// A radius that makes a square a circle.
constexpr int kFullyRound = 1 << 16;

void PaintRect(QK_Graphics* g, const QK_Rect& rect, rgb_color color, int radius = 0);
/// From top to bottom, or else from left to right.
void PaintGradient(QK_Graphics* g, const QK_Rect& rect, rgb_color from, rgb_color to, int radius = 0,
                   bool vertical = true);
/// The outermost points of the rectangle.
void PaintFrame(QK_Graphics* g, const QK_Rect& rect, rgb_color color, int radius = 0, int thickness = 1);
void PaintHLine(QK_Graphics* g, int left, int right, int y, rgb_color color);
void PaintVLine(QK_Graphics* g, int top, int bottom, int x, rgb_color color);
/// One colour along the top and left edges, and another along the bottom and right ones.
void PaintBevel(QK_Graphics* g, const QK_Rect& rect, rgb_color topLeft, rgb_color bottomRight);
/// The frame of a picture, two points thick, outside the rectangle.
void PaintSunkenFrame(QK_Graphics* g, const QK_Rect& picture);

/// The double frame of a control: a shadow that shows above and below an outline. Colours may be transparent.
void PaintRing(QK_Graphics* g, const QK_Rect& bounds, int radius, rgb_color shadow, rgb_color outline);
/// The same in the theme's colours. A disabled control has no outline.
void PaintRing(QK_Graphics* g, const QK_Rect& bounds, int radius, bool enabled);
/// A button's gradient inside that ring, reversed while it is down.
void PaintButtonFace(QK_Graphics* g, const QK_Rect& bounds, int radius, bool down, bool enabled);
/// The plate under a selected item or title.
void PaintSelection(QK_Graphics* g, const QK_Rect& rect);

// The corners of polygons and strokes are measured to the middles of points: (0, 0) is the middle of the first.

void PaintPolygon(QK_Graphics* g, std::initializer_list<QK_Vector2> corners, rgb_color color);
/// With round ends.
void PaintStroke(QK_Graphics* g, QK_Vector2 from, QK_Vector2 to, float width, rgb_color color);
enum class Pointing { kLeft, kUp, kRight, kDown };
/// An arrow head that fills the square of side 2 × `halfSize` around `center`.
void PaintTriangle(QK_Graphics* g, QK_Vector2 center, float halfSize, Pointing direction, rgb_color color);
void PaintOutlinedTriangle(QK_Graphics* g, QK_Vector2 center, float halfSize, Pointing direction, rgb_color fill,
                           rgb_color outline);

/// Blends an image, one pixel to a point, with `alphaOffset` added to its alpha. A DualImage shows its twin on a
/// high-resolution screen. Null draws nothing.
void PaintImage(QK_Graphics* g, const QK_image* image, QK_Point topLeft, int alphaOffset = 0);
/// The same for the part `source` of an image.
void PaintImagePart(QK_Graphics* g, const QK_image* image, const QK_Rect& source, QK_Point topLeft,
                    int alphaOffset = 0);

/// One line in the context's font and with the toolkit's text shadow, half way down the rectangle.
void PaintText(QK_Graphics* g, const char* text, const QK_Rect& rect, QK_textAlignment alignment, rgb_color color);
/// The same, hanging from a point.
void PaintTextBelow(QK_Graphics* g, const char* text, QK_Point topLeft, rgb_color color);
/// The alignment of a line that keeps its start in view where it is wider than `room`: at the left, or at the right
/// for a line set from the right; a line that fits is aligned as `fits` says.
QK_textAlignment StartInView(const QK_Font& font, const char* text, int room, QK_textAlignment fits = kTextLeft);
/// The theme's colour for a label.
rgb_color LabelColor(bool enabled);
