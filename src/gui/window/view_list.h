#pragma once

// What a view does with its children and a layer with its top-level views.

#include <vector>

#include "gui/window/qk_view.h"

using ViewList = std::vector<QK_View*>;

/// The first view whose frame holds the point, or null.
QK_View* ViewAt(const ViewList& views, QK_Point where);
/// All of them, in a list that stays safe whatever is done to the views.
std::vector<WeakPtr<QK_View>> ViewsAt(const ViewList& views, QK_Point where);
/// The hook may add and remove views.
void CallEach(const ViewList& views, void (QK_View::*hook)());
void ResizeEach(const ViewList& views, QK_Point growth);
/// Empties the list and deletes its views, in order.
void DeleteEach(ViewList& views);
/// The next view that Tab reaches after the focused one, without wrapping round; null when there is none.
QK_View* NextFocusIn(const ViewList& views, bool backwards);

/// Whether a mask of held buttons has `button`, or any button when that is no single one.
constexpr bool IsButtonHeld(unsigned heldButtons, unsigned button) {
    const bool single = button == BUTTON_LEFT || button == BUTTON_RIGHT || button == BUTTON_THIRD;
    return (single ? heldButtons & button : heldButtons) != 0;
}
