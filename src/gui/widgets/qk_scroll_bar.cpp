/*
 * Turns presses on the arrows, the track and the thumb into values, and sends fMessage after each
 * of them. OnMouseDown records the pressed part and starts a timer; each tick runs Step, while a
 * held thumb follows OnMouseMove instead. EndPress clears both the part and the timer, on release
 * as on leaving the window. Geometry is worked out as if the bar were horizontal, and Oriented
 * turns it to and fro.
 */
#include "gui/widgets/qk_scroll_bar.h"

#include <utility>

#include "base/math/numeric.h"
#include "base/message/qk_message.h"
#include "gui/widgets/widget_paint.h"

namespace {

constexpr float kRepeatSeconds = 0.11f;

}  // namespace

QK_ScrollBar::QK_ScrollBar(int length, bool vertical, int message, unsigned resizingMode)
    : RangeWidget({length, WidgetHeight()}, vertical, message, 0, 100, resizingMode) {}

int QK_ScrollBar::WidgetHeight() {
    constexpr int kShadowedThickness = 14;
    constexpr float kShareOfWidgetHeight = 0.889f;
    // For example, a base height of 18 gives 16.
    return gDrawingStyle == kShadowedStyle ? kShadowedThickness : RoundToInt(kShareOfWidgetHeight * BaseWidgetHeight());
}

void QK_ScrollBar::SetValueWithMessage(int value) {
    SetValue(value);
    SendMessage(fMessage);
}

void QK_ScrollBar::SetStepSize(int smallStep, int pageStep) {
    fSmallStep = smallStep;
    fPageStep = pageStep;
}

// The parts

QK_Rect QK_ScrollBar::UpRect() const {
    return RectAt({}, {Thickness(), Thickness()});
}

QK_Rect QK_ScrollBar::DownRect() const {
    return Shifted(UpRect(), Shape() - UpRect().Size());
}

QK_Rect QK_ScrollBar::InnerRect() const {
    // One thickness at each end is the arrow, the other is half the thumb, which therefore stops
    // at the arrow.
    return Oriented(Inset(OrientedBounds(), 2 * Thickness(), 0));
}

QK_Rect QK_ScrollBar::ThumbRect() const {
    // The longer thumb of this style gives up as much travel as it gains in reach. At thickness 14
    // its middle stays 35 from the end and it reaches 21, which leaves the 14 of the arrow.
    const int extra = gDrawingStyle == kShadowedStyle ? Thickness() / 2 : 0;
    const QK_Rect inner = Inset(Oriented(InnerRect()), extra, 0);
    // A bar too short for its thumb has one that fills the room between the arrows.
    if (inner.Width() < 0)
        return Oriented(Inset(OrientedBounds(), Thickness(), 0));
    const int middle = PlaceOfValue(inner.left, inner.right + 1);
    const int reach = Thickness() + extra;
    return Oriented(QK_Rect(middle - reach, inner.top, middle + reach - 1, inner.bottom));
}

QK_ScrollBar::Target QK_ScrollBar::PickTarget(QK_Point where) const {
    if (!Bounds().Contains(where))
        return kNothing;
    if (UpRect().Contains(where))
        return kUpArrow;
    if (DownRect().Contains(where))
        return kDownArrow;
    if (ThumbRect().Contains(where))
        return kThumb;
    return Oriented(where).x < Oriented(ThumbRect()).left ? kPageUp : kPageDown;
}

int QK_ScrollBar::DragThumb(QK_Point where) const {
    const QK_Rect inner = Oriented(InnerRect());
    return ValueAtPlace(Oriented(where).x, inner.left, inner.right);
}

// The mouse

void QK_ScrollBar::Step() {
    // Looked up afresh, as the thumb moves under a resting pointer: paging stops once the thumb
    // gets there. The timer runs on, so stepping resumes when the pointer returns to the pressed
    // part.
    fHovered = PickTarget(fLastPoint);
    if (fHovered != fPressed || !IsEnabled()) {
        Redraw();
        return;
    }
    // The wide type keeps a large step from overflowing before the result is clamped.
    const long long step = fPressed == kUpArrow || fPressed == kDownArrow ? fSmallStep : fPageStep;
    SetValueWithMessage(Clamped(fPressed == kUpArrow || fPressed == kPageUp ? fValue - step : fValue + step));
}

void QK_ScrollBar::HandleMessage(QK_Message* message) {
    // A tick that arrives after the press has ended is dropped.
    if (message->fWhat != MSG_TIMER)
        RangeWidget::HandleMessage(message);
    else if (fRepeatTimer.IsRunning())
        Step();
}

void QK_ScrollBar::OnMouseDown(QK_Point where, unsigned, unsigned, QK_Message*) {
    if (!IsEnabled())
        return;
    EndPress();
    fLastPoint = where;
    fPressed = PickTarget(where);
    if (fPressed == kNothing || fPressed == kThumb)
        return;
    // Started before the first step, whose message may take the bar out of its window; started
    // afterwards, the timer would outlive EndPress.
    fRepeatTimer.Start(Window(), kRepeatSeconds);
    Step();
}

void QK_ScrollBar::OnMouseMove(QK_Point where, unsigned, QK_Message*) {
    if (!IsEnabled())
        return;
    fLastPoint = where;
    const Target before = std::exchange(fHovered, PickTarget(where));
    // The hovered part does not matter here, so a drag goes on when the pointer leaves the bar.
    if (fPressed == kThumb)
        SetValueWithMessage(DragThumb(where));
    else if (fPressed != kNothing && fHovered != before)
        Redraw();
}

void QK_ScrollBar::EndPress() {
    fPressed = kNothing;
    fRepeatTimer.Stop();
}

/// Even when disabled, which the bar may have become while it was held.
void QK_ScrollBar::OnMouseUp(QK_Point, unsigned, unsigned, QK_Message*) {
    EndPress();
    Redraw();
}

void QK_ScrollBar::DetachedFromWindow() {
    EndPress();
    RangeWidget::DetachedFromWindow();
}
