#include "gui/widgets/qk_angle_knob.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"

namespace {

constexpr double kDegree = kPi / 180;
constexpr double kSnapAngle = 45 * kDegree;

double WheelStep(unsigned modifiers) {
    if (!(modifiers & MODIFIER_COMMAND))
        return 5 * kDegree;
    return modifiers & MODIFIER_SHIFT ? 10 * kDegree : 2.5 * kDegree;
}

}  // namespace

QK_AngleKnob::QK_AngleKnob(bool crosshair, int message, unsigned resizingMode)
    : QK_BaseWidget(true, resizingMode), fHasCrosshair(crosshair), fMessage(message) {
    SetShape(WidgetHeight(), WidgetHeight());
}

int QK_AngleKnob::WidgetHeight() {
    constexpr float kSide = 30;
    return ScaledToFont(kSide);
}

void QK_AngleKnob::SetValue(float radians) {
    fAngle = fAllowsWrapAround && std::isfinite(radians) ? radians : WrapAnglePositive(radians);
    Redraw();
}

float QK_AngleKnob::Value() const {
    return fAllowsWrapAround ? fAngle : WrapAnglePositive(fAngle);
}

QK_Rect QK_AngleKnob::Square() const {
    const int side = std::min(Width(), Height());
    return RectAt({}, {side, side});
}

void QK_AngleKnob::CalcNewAngle(QK_Point where, unsigned modifiers) {
    const QK_Vector2 center = CenterOf(Square());
    double angle = std::atan2(center.y - where.y, where.x - center.x);
    if (modifiers & MODIFIER_SHIFT)
        angle = std::round(angle / kSnapAngle) * kSnapAngle;
    if (fAllowsWrapAround)
        angle += std::round((fAngle - angle) / kTwoPi) * kTwoPi;
    fAngle = static_cast<float>(angle);
}

// The mouse. The parent sees presses, moves and releases first, and may do anything with them.

void QK_AngleKnob::FollowPointer(QK_Point where, unsigned modifiers) {
    if (!IsEnabled())
        return;
    CalcNewAngle(where, modifiers);
    ReportChange(fMessage);
}

void QK_AngleKnob::OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    const WeakPtr<QK_AngleKnob> self = this;
    QK_BaseWidget::OnMouseDown(where, button, modifiers, message);
    if (self)
        FollowPointer(where, modifiers);
}

void QK_AngleKnob::OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) {
    const WeakPtr<QK_AngleKnob> self = this;
    QK_BaseWidget::OnMouseMove(where, modifiers, message);
    if (self && IsMouseDragging())
        FollowPointer(where, modifiers);
}

void QK_AngleKnob::OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    const WeakPtr<QK_AngleKnob> self = this;
    QK_BaseWidget::OnMouseUp(where, button, modifiers, message);
    if (self)
        FollowPointer(where, modifiers);
}

void QK_AngleKnob::OnMouseWheel(float distance, QK_Point, unsigned modifiers, QK_Message*) {
    if (!IsEnabled())
        return;
    SetValue(static_cast<float>(fAngle + distance * WheelStep(modifiers)));
    ReportChange(fMessage);
}

// Drawing

void QK_AngleKnob::PaintCrosshair(QK_Graphics* g, const QK_Rect& disc) const {
    const QK_Rect square = Square();
    const auto paintLines = [&](int offset, rgb_color color) {
        const int middle = square.Width() / 2 - 1 + offset;
        PaintHLine(g, square.left, square.right, middle, color);
        PaintVLine(g, square.top, square.bottom, middle, color);
        PaintStroke(g, QK_Vector2(disc.left, disc.top + offset), QK_Vector2(disc.right, disc.bottom + offset), 1,
                    color);
        PaintStroke(g, QK_Vector2(disc.right, disc.top + offset), QK_Vector2(disc.left, disc.bottom + offset), 1,
                    color);
    };
    paintLines(1, QK_ColorOps::WidgetShadow);
    if (IsEnabled())
        paintLines(0, QK_ColorOps::WidgetOutline);
}

void QK_AngleKnob::RedrawMe(QK_Graphics* g) {
    constexpr float kPointerWidth = 2;
    const int margin = Square().Width() / 8;
    const QK_Rect disc = Inset(Square(), margin, margin);
    if (fHasCrosshair)
        PaintCrosshair(g, disc);
    PaintRect(g, disc, QK_ColorOps::WidgetFill, kFullyRound);
    PaintFrame(g, Shifted(Inset(disc, 1, 1), {-1, -1}), QK_ColorOps::WidgetShadow, kFullyRound);
    PaintFrame(g, Shifted(Inset(disc, 1, 1), {1, 1}), QK_ColorOps::WidgetHighlight, kFullyRound);
    if (IsEnabled())
        PaintFrame(g, disc, QK_ColorOps::WidgetOutline, kFullyRound);

    const QK_Vector2 center = CenterOf(disc);
    const QK_Vector2 direction(std::cos(fAngle), -std::sin(fAngle));
    PaintStroke(g, center, center + direction * (disc.Width() / 2.0f - 1), kPointerWidth,
                IsEnabled() ? QK_ColorOps::WidgetOutline : QK_ColorOps::WidgetShadow);
}
