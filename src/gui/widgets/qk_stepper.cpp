#include "gui/widgets/qk_stepper.h"

#include "base/math/numeric.h"
#include "base/thread/qk_thread.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"

namespace {

constexpr int kBigStep = 10;
constexpr int kArrowMargin = 5;

}  // namespace

QK_Stepper::QK_Stepper(int message, bool vertical, unsigned resizingMode)
    : RangeWidget({2 * WidgetHeight() + kArrowMargin, WidgetHeight()}, vertical, message, 0, 10, resizingMode) {}

QK_Stepper::Half QK_Stepper::HalfAt(QK_Point where) const {
    if (!Bounds().Contains(where))
        return Half::kNeither;
    return Oriented(where).x < OrientedBounds().Width() / 2 ? Half::kFirst : Half::kSecond;
}

/// To the next multiple of the step, or to the limit when that is within a step.
void QK_Stepper::Step(bool up, int step) {
    const long long room = up ? static_cast<long long>(fMax) - fValue : static_cast<long long>(fValue) - fMin;
    const int excess = PositiveModulo(fValue, step);
    if (room <= 0)
        QK_Beep();
    else if (room <= step)
        fValue = up ? fMax : fMin;
    else if (up)
        fValue += step - excess;
    else
        fValue -= excess != 0 ? excess : step;
}

void QK_Stepper::ShowPressed(QK_Point where) {
    if (!IsEnabled())
        return;
    fPressed = HalfAt(where);
    Redraw();
}

void QK_Stepper::OnMouseDown(QK_Point where, unsigned, unsigned, QK_Message*) {
    ShowPressed(where);
}

void QK_Stepper::OnMouseMove(QK_Point where, unsigned, QK_Message*) {
    if (IsMouseDragging())
        ShowPressed(where);
    else
        OfferToolTip(where);
}

void QK_Stepper::OnMouseUp(QK_Point where, unsigned, unsigned modifiers, QK_Message*) {
    fPressed = Half::kNeither;
    if (!IsEnabled())
        return;
    const Half increasing = fVertical ? Half::kFirst : Half::kSecond;
    if (const Half half = HalfAt(where); half != Half::kNeither)
        Step(half == increasing, modifiers & MODIFIER_OPTION ? kBigStep : 1);
    ReportChange(fMessage);
}

void QK_Stepper::PaintArrow(QK_Graphics* g, Half half) const {
    const bool first = half == Half::kFirst;
    const QK_Rect box = Inset(OrientedBounds(), kArrowMargin, kArrowMargin);
    const int side = box.Height();
    const QK_Vector2 center =
        CenterOf(Oriented(RectAt({first ? box.left : box.right - side + 1, box.top}, {side, side})));
    const float halfSize = (side - 1) / 2.0f;
    const Pointing direction =
        fVertical ? (first ? Pointing::kUp : Pointing::kDown) : (first ? Pointing::kLeft : Pointing::kRight);
    if (!IsEnabled())
        PaintTriangle(g, center, halfSize, direction, QK_ColorOps::DisabledText);
    else if (fPressed == half)
        PaintOutlinedTriangle(g, center, halfSize, direction, QK_ColorOps::WidgetHighlight, QK_ColorOps::WidgetOutline);
    else
        PaintTriangle(g, center, halfSize, direction, QK_ColorOps::WidgetOutline);
}

void QK_Stepper::RedrawMe(QK_Graphics* g) {
    PaintButtonFace(g, Bounds(), SmallCornerRadius(), false, true);
    const QK_Rect bounds = OrientedBounds();
    const int middle = bounds.Width() / 2;
    FillOriented(g, {middle, bounds.top + 1, middle, bounds.bottom - 1}, QK_ColorOps::WidgetOutline);
    PaintArrow(g, Half::kFirst);
    PaintArrow(g, Half::kSecond);
}
