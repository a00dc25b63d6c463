/*
 * Paints the bar from back to front: track, arrow buttons, thumb, and last the lines along both
 * edges. It uses the same rectangles as PickTarget, so the parts that are seen are the parts that
 * react. IsPressed supplies the highlights, which vanish while the pointer is off the pressed
 * part, and gDrawingStyle switches the look.
 */
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/widgets/widget_paint.h"

void QK_ScrollBar::PaintTrack(QK_Graphics* g) const {
    // The ends lie beneath the inner halves of the arrow buttons: no gap shows there, and the
    // rounded outer corners stay clear of the track.
    const QK_Rect track = Inset(OrientedBounds(), Thickness() / 2, 0);
    if (gDrawingStyle == kStandardStyle) {
        ShadeOriented(g, track, QK_ColorOps::ButtonGradient2, QK_ColorOps::ButtonGradient1);
    } else {
        FillOriented(g, track, QK_ColorOps::WidgetFill);
        if (IsEnabled()) {
            PaintFrame(g, Inset(Oriented(track), 1, 1), QK_ColorOps::Shadow1);
            PaintFrame(g, Inset(Oriented(track), 2, 2), QK_ColorOps::Shadow2);
        }
    }
    // The pressed stretch runs up to the thumb's near edge; the buttons and the thumb, painted
    // later, cover its ends.
    const QK_Rect thumb = Oriented(ThumbRect());
    if (IsPressed(kPageUp))
        FillOriented(g, {track.left, track.top, thumb.left, track.bottom}, QK_ColorOps::ThumbGradient1);
    if (IsPressed(kPageDown))
        FillOriented(g, {thumb.right, track.top, track.right, track.bottom}, QK_ColorOps::ThumbGradient1);
}

void QK_ScrollBar::PaintButton(QK_Graphics* g, Target arrow) const {
    const QK_Rect button = arrow == kUpArrow ? UpRect() : DownRect();
    const int radius = TinyCornerRadius();
    // The button looks the same when pressed in this style; only the arrow on it moves.
    if (gDrawingStyle == kShadowedStyle) {
        PaintRect(g, button, QK_ColorOps::WidgetFill, radius / 2);
        PaintFrame(g, button, QK_ColorOps::WidgetOutline, radius / 2);
        return;
    }
    // Swapping the two ends of the gradient makes a pressed button look pushed in.
    const rgb_color top = IsPressed(arrow) ? QK_ColorOps::ButtonGradient2 : QK_ColorOps::ButtonGradient1;
    const rgb_color bottom = IsPressed(arrow) ? QK_ColorOps::ButtonGradient1 : QK_ColorOps::ButtonGradient2;
    // Rounded at the outer end, and square where it meets the track.
    QK_Rect innerHalf = Oriented(button);
    if (arrow == kUpArrow)
        innerHalf.left += Thickness() / 2;
    else
        innerHalf.right -= Thickness() / 2;
    // The outline is a filled shape, and the gradient on top is a pixel smaller on each side,
    // which leaves a border one pixel wide.
    PaintRect(g, button, QK_ColorOps::WidgetOutline, radius);
    FillOriented(g, innerHalf, QK_ColorOps::WidgetOutline);
    PaintGradient(g, Inset(button, 1, 1), top, bottom, radius - 1);
}

void QK_ScrollBar::PaintArrow(QK_Graphics* g, Target arrow) const {
    const QK_Rect button = arrow == kUpArrow ? UpRect() : DownRect();
    // A pressed arrow moves one pixel right and down.
    const QK_Vector2 center = CenterOf(IsPressed(arrow) ? Shifted(button, {1, 1}) : button);
    const Pointing backward = fVertical ? Pointing::kUp : Pointing::kLeft;
    const Pointing forward = fVertical ? Pointing::kDown : Pointing::kRight;
    const Pointing direction = arrow == kUpArrow ? backward : forward;
    if (gDrawingStyle == kStandardStyle) {
        const rgb_color color = IsEnabled() ? QK_ColorOps::WidgetMark : QK_ColorOps::DisabledText;
        PaintTriangle(g, center, Thickness() / 7.0f, direction, color);
    } else if (IsEnabled()) {
        PaintOutlinedTriangle(g, center, Thickness() / 2 - 2, direction, QK_ColorOps::WidgetHighlight,
                              QK_ColorOps::WidgetOutline);
    }
}

void QK_ScrollBar::PaintThumb(QK_Graphics* g) const {
    constexpr float kGrooveDark = 0.75f;
    constexpr float kGrooveLight = 1.1f;
    constexpr int kGrooveSpacing = 4;
    constexpr int kRadius = 3;
    const QK_Rect thumb = Oriented(ThumbRect());
    if (gDrawingStyle == kShadowedStyle) {
        // Rounded down to an even number, so 5 becomes 4.
        const int radius = TinyCornerRadius() / 2 * 2;
        // Leaves a pixel free along both edges for the lines that RedrawMe draws last.
        const QK_Rect narrow = Inset(thumb, 0, 1);
        ShadeOriented(g, narrow, QK_ColorOps::ThumbGradient1, QK_ColorOps::ThumbGradient2, radius);
        PaintFrame(g, Oriented(narrow), QK_ColorOps::WidgetOutline, radius, 2);
        PaintRibs(g, narrow);
        return;
    }
    ShadeOriented(g, thumb, QK_ColorOps::ThumbGradient1, QK_ColorOps::ThumbGradient2);
    PaintFrame(g, ThumbRect(), QK_ColorOps::WidgetOutline);
    // The square outline and the rounded one share a rectangle, so the thumb looks rounded
    // although its shading fills the corners.
    PaintFrame(g, ThumbRect(), QK_ColorOps::WidgetOutline, kRadius);
    for (const int offset : {-kGrooveSpacing, 0, kGrooveSpacing})
        PaintGroove(g, thumb, offset, kGrooveDark, kGrooveLight);
}

void QK_ScrollBar::RedrawMe(QK_Graphics* g) {
    PaintTrack(g);
    for (const Target arrow : {kUpArrow, kDownArrow}) {
        PaintButton(g, arrow);
        PaintArrow(g, arrow);
    }
    // A bar hardly longer than its two arrows can leave the thumb no room, and then none is
    // painted.
    if (IsEnabled() && ThumbRect().IsNormal())
        PaintThumb(g);
    // Drawn last, so that neither the track nor the thumb covers them. Rectangles include their
    // last row, so equal top and bottom make a line one pixel thick.
    const QK_Rect between = Inset(OrientedBounds(), Thickness(), 0);
    for (const int across : {between.top, between.bottom})
        FillOriented(g, {between.left, across, between.right, across}, QK_ColorOps::WidgetOutline);
}
