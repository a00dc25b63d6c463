// Shapes are painted from their distance fields: a device pixel is covered by how far its middle lies inside.

#include "gui/widgets/widget_paint.h"

#include <algorithm>
#include <limits>

#include "base/math/numeric.h"
#include "base/text/visual_order.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_base_widget.h"
#include "gui/window/dual_image.h"

namespace {

/// Around polygons: small marks look thin without it.
constexpr float kRim = 0.25f;

QK_Rect ToPixels(const QK_Graphics& g, const QK_Rect& rect) {
    const QK_Vector2 offset = g.ViewOffset();
    return Scaled(Shifted(rect, {RoundToInt(offset.x), RoundToInt(offset.y)}), g.ViewPixelScaling());
}

/// The result is measured to the middles of pixels.
QK_Vector2 ToPixels(const QK_Graphics& g, QK_Vector2 point) {
    const QK_Vector2 half(0.5f, 0.5f);
    return (point + g.ViewOffset() + half) * static_cast<float>(g.ViewPixelScaling()) - half;
}

/// The target keeps straight colours where it is not opaque, as in the strips of a tool bar.
void Blend(Pixel32& target, rgb_color color, uint8_t alpha) {
    if (alpha == 0)
        return;
    const uint8_t total = AlphaOver(alpha, target.a);
    target = MixColors(total == 255 ? alpha : DivAlpha(total, alpha), Pixel32::FromColor(color), target);
    target.a = total;
}

/// `paintRow` is given each row that shows: its pixels, its number, and its first and last column.
template <class PaintRow>
void ForEachRow(QK_Graphics& g, const QK_Rect& pixels, PaintRow paintRow) {
    const QK_Rect visible = pixels.Intersection(g.ClipRect());
    if (!visible.IsNormal() || !g.Image()->Is32Bit())
        return;
    g.Touch(visible);
    for (int y = visible.top; y <= visible.bottom; ++y)
        paintRow(g.Image()->Row32(y), y, visible.left, visible.right);
}

float CoverageAt(float distanceOutside) {
    return std::clamp(0.5f - distanceOutside, 0.0f, 1.0f);
}

/// A rounded rectangle of device pixels.
class RoundedBox {
public:
    RoundedBox(const QK_Rect& pixels, int radius)
        : fPixels(pixels),
          fRadius(std::clamp<float>(radius, 0, std::max(0, std::min(pixels.Width(), pixels.Height())) / 2.0f)) {}

    float Coverage(int x, int y) const {
        if (!fPixels.Contains({x, y}))
            return 0;
        // How far the pixel lies beyond the middle of the nearest corner's circle.
        const float dx = fRadius - 0.5f - std::min(x - fPixels.left, fPixels.right - x);
        const float dy = fRadius - 0.5f - std::min(y - fPixels.top, fPixels.bottom - y);
        return dx > 0 && dy > 0 ? CoverageAt(std::hypot(dx, dy) - fRadius) : 1;
    }

private:
    QK_Rect fPixels;
    float fRadius;
};

float DistanceToSegment(QK_Vector2 point, QK_Vector2 from, QK_Vector2 to) {
    const QK_Vector2 along = to - from;
    const float t = std::clamp((point - from).Dot(along) / std::max(along.Dot(along), kEpsilon), 0.0f, 1.0f);
    return (point - from - along * t).Mag();
}

/// Negative inside.
float DistanceToPolygon(QK_Vector2 point, const std::vector<QK_Vector2>& corners) {
    float distance = std::numeric_limits<float>::max();
    bool inside = false;
    QK_Vector2 from = corners.back();
    for (const QK_Vector2& to : corners) {
        distance = std::min(distance, DistanceToSegment(point, from, to));
        if ((from.y > point.y) != (to.y > point.y) && ((to - from).Cross(point - from) > 0) == (to.y > from.y))
            inside = !inside;
        from = to;
    }
    return inside ? -distance : distance;
}

/// Fills the polygon, grown by `margin` points.
void PaintGrownPolygon(QK_Graphics& g, std::initializer_list<QK_Vector2> points, float margin, rgb_color color) {
    if (points.size() == 0)
        return;
    std::vector<QK_Vector2> corners;
    for (const QK_Vector2& point : points)
        corners.push_back(ToPixels(g, point));
    const auto nearestPixel = [](QK_Vector2 point) { return QK_Point(RoundToInt(point.x), RoundToInt(point.y)); };
    QK_Rect pixels = RectAt(nearestPixel(corners.front()), {1, 1});
    for (const QK_Vector2& corner : corners)
        pixels.Accumulate(nearestPixel(corner));

    const float growth = margin * g.ViewPixelScaling();
    const int reach = CeilToInt(growth) + 1;
    ForEachRow(g, Inset(pixels, -reach, -reach), [&](Pixel32* row, int y, int left, int right) {
        for (int x = left; x <= right; ++x) {
            const float distance = DistanceToPolygon(QK_Vector2(x, y), corners) - growth;
            Blend(row[x], color, RoundToByte(color.a * CoverageAt(distance)));
        }
    });
}

void PaintGrownTriangle(QK_Graphics& g, QK_Vector2 center, float halfSize, Pointing direction, float margin,
                        rgb_color color) {
    const float step = direction == Pointing::kLeft || direction == Pointing::kUp ? -halfSize : halfSize;
    const bool sideways = direction == Pointing::kLeft || direction == Pointing::kRight;
    const QK_Vector2 forward(sideways ? step : 0, sideways ? 0 : step);
    const QK_Vector2 across(forward.y, forward.x);
    PaintGrownPolygon(g, {center + forward, center - forward + across, center - forward - across}, margin, color);
}

}  // namespace

QK_Vector2 CenterOf(const QK_Rect& rect) {
    return {(rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f};
}

void PaintRect(QK_Graphics* g, const QK_Rect& rect, rgb_color color, int radius) {
    PaintGradient(g, rect, color, color, radius);
}

void PaintGradient(QK_Graphics* g, const QK_Rect& rect, rgb_color from, rgb_color to, int radius, bool vertical) {
    const QK_Rect pixels = ToPixels(*g, rect);
    const RoundedBox box(pixels, radius * g->ViewPixelScaling());
    const auto colorAt = [&](int position, int first, int last) {
        const float share = static_cast<float>(position - first) / std::max(1, last - first);
        return from == to ? from : QK_ColorOps::BlendColors(share, from, to);
    };
    ForEachRow(*g, pixels, [&](Pixel32* row, int y, int left, int right) {
        const rgb_color rowColor = colorAt(y, pixels.top, pixels.bottom);
        for (int x = left; x <= right; ++x) {
            const rgb_color color = vertical ? rowColor : colorAt(x, pixels.left, pixels.right);
            const float coverage = box.Coverage(x, y);
            if (coverage == 1 && color.a == 255)
                row[x] = Pixel32::FromColor(color);
            else
                Blend(row[x], color, RoundToByte(color.a * coverage));
        }
    });
}

void PaintFrame(QK_Graphics* g, const QK_Rect& rect, rgb_color color, int radius, int thickness) {
    const int scale = g->ViewPixelScaling();
    const QK_Rect pixels = ToPixels(*g, rect);
    const RoundedBox outer(pixels, radius * scale);
    const RoundedBox inner(Inset(pixels, thickness * scale, thickness * scale), (radius - thickness) * scale);
    const QK_Rect hollow = Inset(pixels, std::max(radius, thickness) * scale, thickness * scale);
    ForEachRow(*g, pixels, [&](Pixel32* row, int y, int left, int right) {
        for (int x = left; x <= right; ++x) {
            if (hollow.Contains({x, y}))
                x = hollow.right;
            else
                Blend(row[x], color, RoundToByte(color.a * (outer.Coverage(x, y) - inner.Coverage(x, y))));
        }
    });
}

void PaintHLine(QK_Graphics* g, int left, int right, int y, rgb_color color) {
    PaintRect(g, {left, y, right, y}, color);
}

void PaintVLine(QK_Graphics* g, int top, int bottom, int x, rgb_color color) {
    PaintRect(g, {x, top, x, bottom}, color);
}

void PaintBevel(QK_Graphics* g, const QK_Rect& rect, rgb_color topLeft, rgb_color bottomRight) {
    PaintHLine(g, rect.left, rect.right, rect.bottom, bottomRight);
    PaintVLine(g, rect.top, rect.bottom, rect.right, bottomRight);
    PaintHLine(g, rect.left, rect.right, rect.top, topLeft);
    PaintVLine(g, rect.top, rect.bottom, rect.left, topLeft);
}

void PaintSunkenFrame(QK_Graphics* g, const QK_Rect& picture) {
    PaintBevel(g, Inset(picture, -1, -1), QK_ColorOps::WidgetShadow, QK_ColorOps::WidgetHighlight);
    PaintFrame(g, Inset(picture, -2, -2), QK_ColorOps::WidgetOutline);
}

void PaintRing(QK_Graphics* g, const QK_Rect& bounds, int radius, rgb_color shadow, rgb_color outline) {
    PaintFrame(g, Inset(bounds, 1, 0), shadow, radius);
    PaintFrame(g, Inset(bounds, 0, 1), outline, radius);
}

void PaintRing(QK_Graphics* g, const QK_Rect& bounds, int radius, bool enabled) {
    PaintRing(g, bounds, radius, QK_ColorOps::WidgetShadow, enabled ? QK_ColorOps::WidgetOutline : QK_ColorOps::Clear);
}

void PaintButtonFace(QK_Graphics* g, const QK_Rect& bounds, int radius, bool down, bool enabled) {
    const rgb_color first = QK_ColorOps::ButtonGradient1;
    const rgb_color second = QK_ColorOps::ButtonGradient2;
    PaintGradient(g, Inset(bounds, 1, 1), down ? second : first, down ? first : second, radius);
    PaintRing(g, bounds, radius, enabled);
}

void PaintSelection(QK_Graphics* g, const QK_Rect& rect) {
    PaintRect(g, rect, QK_ColorOps::Selection, QK_BaseWidget::TinyCornerRadius());
    PaintFrame(g, rect, QK_ColorOps::WidgetOutline, QK_BaseWidget::TinyCornerRadius());
}

void PaintPolygon(QK_Graphics* g, std::initializer_list<QK_Vector2> corners, rgb_color color) {
    PaintGrownPolygon(*g, corners, kRim, color);
}

void PaintStroke(QK_Graphics* g, QK_Vector2 from, QK_Vector2 to, float width, rgb_color color) {
    PaintGrownPolygon(*g, {from, to}, width / 2, color);
}

void PaintTriangle(QK_Graphics* g, QK_Vector2 center, float halfSize, Pointing direction, rgb_color color) {
    PaintGrownTriangle(*g, center, halfSize, direction, kRim, color);
}

void PaintOutlinedTriangle(QK_Graphics* g, QK_Vector2 center, float halfSize, Pointing direction, rgb_color fill,
                           rgb_color outline) {
    constexpr float kHalfLine = 0.5f;
    PaintGrownTriangle(*g, center, halfSize, direction, kHalfLine, outline);
    PaintGrownTriangle(*g, center, halfSize, direction, -kHalfLine, fill);
}

void PaintImage(QK_Graphics* g, const QK_image* image, QK_Point topLeft, int alphaOffset) {
    if (image)
        PaintImagePart(g, image, image->Bounds(), topLeft, alphaOffset);
}

void PaintImagePart(QK_Graphics* g, const QK_image* image, const QK_Rect& source, QK_Point topLeft, int alphaOffset) {
    if (!image || !image->Is32Bit())
        return;
    const int scale = g->ViewPixelScaling();
    const QK_image* twin = scale > 1 ? DualImage::TwinOf(image) : nullptr;
    const int density = twin && twin->Is32Bit() ? 2 : 1;
    const QK_image part = (density == 2 ? twin : image)->View(Scaled(source, density));
    if (!part.IsValid())
        return;

    const QK_Rect pixels = ToPixels(*g, RectAt(topLeft, {part.width / density, part.height / density}));
    ForEachRow(*g, pixels, [&](Pixel32* row, int y, int left, int right) {
        const Pixel32* sourceRow = part.Row32((y - pixels.top) * density / scale);
        for (int x = left; x <= right; ++x) {
            const Pixel32 pixel = sourceRow[(x - pixels.left) * density / scale];
            Blend(row[x], pixel.Color(), ClampToByte(pixel.a + alphaOffset));
        }
    });
}

void PaintText(QK_Graphics* g, const char* text, const QK_Rect& rect, QK_textAlignment alignment, rgb_color color) {
    g->SetColor(color);
    g->DrawStringWithDropShadow(QK_BaseWidget::gTextBlur, QK_BaseWidget::gTextBlurOpacity, text, rect, alignment,
                                kTextCenter);
}

QK_textAlignment StartInView(const QK_Font& font, const char* text, int room, QK_textAlignment fits) {
    if (font.StringWidth(text) <= room)
        return fits;
    return SetsFromTheRight(text ? text : "") ? kTextRight : kTextLeft;
}

void PaintTextBelow(QK_Graphics* g, const char* text, QK_Point topLeft, rgb_color color) {
    g->SetColor(color);
    g->MoveTo(topLeft.x, topLeft.y);
    g->DrawStringWithDropShadow(QK_BaseWidget::gTextBlur, QK_BaseWidget::gTextBlurOpacity, text, kTextRight,
                                kTextBottom);
}

rgb_color LabelColor(bool enabled) {
    return enabled ? QK_ColorOps::Text : QK_ColorOps::DisabledText;
}
