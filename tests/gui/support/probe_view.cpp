/*
 * Records the input that reaches a view as short strings for a test to compare with what it sent.
 * Most handlers append to fEvents in the order of arrival, while key releases and double clicks go
 * to public counters. Saw searches what has gathered since the list was last taken.
 */
#include "tests/gui/support/probe_view.h"

#include <algorithm>

#include "base/message/qk_message.h"
#include "gfx/draw/qk_graphics.h"

namespace {

std::string Text(QK_Point point) {
    return std::to_string(point.x) + "," + std::to_string(point.y);
}

}  // namespace

ProbeView::ProbeView(const QK_Rect& frame, rgb_color color, bool acceptsFocus)
    : QK_View(frame, FOLLOW_LEFT_TOP), fColor(color), fAcceptsFocus(acceptsFocus) {
    SetPreferredSize(frame.Width(), frame.Height());
}

bool ProbeView::Saw(const std::string& event) const {
    return std::ranges::count(fEvents, event) > 0;
}

void ProbeView::SetColor(rgb_color color) {
    fColor = color;
    InitBackground();
    Refresh();
}

void ProbeView::InitBackground() {
    // Without a graphics context the fill is skipped, but fColor stays set for the next
    // InitBackground.
    if (QK_Graphics* graphics = ViewGraphics()) {
        graphics->SetColor(fColor);
        graphics->FillRect(Bounds());
    }
    QK_View::InitBackground();
}

void ProbeView::OnFocus(bool focused) {
    fEvents.push_back("focus " + std::to_string(focused));
}

void ProbeView::OnMouseDown(QK_Point where, unsigned button, unsigned, QK_Message* message) {
    fEvents.push_back("down " + Text(where) + " " + std::to_string(button));
    fDoubleClicks += message->GetBool("doubleclick");
    // The copy keeps the callable alive while it runs: the callback may delete this view, and
    // fOnPress with it, so nothing after the call may touch a member.
    if (const auto onPress = fOnPress)
        onPress();
}

void ProbeView::OnMouseMove(QK_Point where, unsigned, QK_Message*) {
    fEvents.push_back("move " + Text(where));
}

void ProbeView::OnMouseUp(QK_Point where, unsigned button, unsigned, QK_Message*) {
    fEvents.push_back("up " + Text(where) + " " + std::to_string(button));
}

void ProbeView::OnMouseWheel(float distance, QK_Point, unsigned, QK_Message*) {
    // The cast drops the fraction, so a turn of 1.5 is written as "wheel 1" and one of 0.5 as
    // "wheel 0".
    fEvents.push_back("wheel " + std::to_string(static_cast<int>(distance)));
}

void ProbeView::OnKeyDown(int key, unsigned modifiers, int) {
    fEvents.push_back("key " + std::to_string(key) + " " + std::to_string(modifiers));
}

void ProbeView::OnKeyUp(int, unsigned, int) {
    ++fKeyUps;
}
