/*
 * Turns mouse events into clicks: a press sets fPointerInside, a drag flips it at each crossing of
 * the edge, and a release clears it.
 */
#include "gui/widgets/pressable_widget.h"

#include "base/message/qk_message.h"
#include "base/thread/qk_thread.h"

void PressableWidget::OnMouseDown(QK_Point, unsigned, unsigned, QK_Message*) {
    if (!IsEnabled())
        return;
    fPointerInside = true;
    Redraw();
}

void PressableWidget::OnMouseMove(QK_Point where, unsigned, QK_Message*) {
    OfferToolTip(where);
    if (!IsEnabled() || !IsMouseDragging() || fPointerInside == Bounds().Contains(where))
        return;
    fPointerInside = !fPointerInside;
    Redraw();
}

void PressableWidget::OnMouseUp(QK_Point where, unsigned, unsigned modifiers, QK_Message*) {
    fPointerInside = false;
    Redraw();
    // Comes last, because the widget may be gone after OnClick.
    if (IsEnabled() && Bounds().Contains(where))
        OnClick(modifiers);
}

void PressableWidget::PressVisibly() {
    constexpr QK_Point kInside(1, 1);
    constexpr int kMillisecondsDown = 200;
    if (!IsEnabled())
        return;
    QK_Message message;
    _OnMouseDown(kInside, BUTTON_LEFT, 0, &message);
    // The snooze blocks this thread, so the pressed look has to be painted before it.
    RefreshNow();
    QK_Snooze(kMillisecondsDown);
    _OnMouseUp(kInside, BUTTON_LEFT, 0, &message);
}
