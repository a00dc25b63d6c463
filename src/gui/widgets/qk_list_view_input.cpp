#include <utility>

#include "gui/widgets/list_message.h"
#include "gui/widgets/qk_list_view.h"

void QK_ListView::PressBesideEntries() {
    const std::vector<int> selected = SelectedItems();
    if (fAllowsEmptySelection) {
        ClearSelection();
        RedrawViewport();
    } else if (selected.size() > 1) {
        SelectOnlyEntry(selected.back());
    }
}

void QK_ListView::PressEntries(QK_Point where, unsigned modifiers, const QK_Message* press) {
    fLastKeyStep = 0;
    fTracking = true;
    fTrackedPosition = PositionAt(where);
    if (IsSelectable(fTrackedPosition)) {
        UpdateSelection(fTrackedPosition, modifiers);
        SendSelectionMessage(*this, fMessage, press);
    } else if (!(modifiers & MODIFIER_SHIFT)) {
        PressBesideEntries();
    }
}

void QK_ListView::_OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    const WeakPtr<QK_ListView> self = this;
    fTracking = false;
    if (IsEnabled() && ViewportFrame().Contains(where))
        PressEntries(where, modifiers, message);
    if (self)
        QK_ScrollingView::_OnMouseDown(where, button, modifiers, message);
}

void QK_ListView::_OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) {
    const WeakPtr<QK_ListView> self = this;
    if (const int position = fTracking && IsMouseDragging() ? PositionAt(where) : -1; IsSelectable(position)) {
        // An entry is toggled once as the pointer crosses it, and not at every tremor of the hand.
        const bool entered = std::exchange(fTrackedPosition, position) != position;
        if (entered || !(modifiers & MODIFIER_COMMAND)) {
            UpdateSelection(position, modifiers);
            SendMessage(fMessage);
        }
    }
    if (self)
        QK_ScrollingView::_OnMouseMove(where, modifiers, message);
}

void QK_ListView::_OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    fTracking = false;
    QK_ScrollingView::_OnMouseUp(where, button, modifiers, message);
}

/// Returns the position of the entry that has changed, or -1.
int QK_ListView::StepSelection(int step, bool extend) {
    const std::vector<int> selected = SelectedItems();
    if (selected.empty())
        return -1;
    if (extend && fLastKeyStep == -step && selected.size() > 1) {
        const int trailing = step > 0 ? selected.front() : selected.back();
        SelectEntry(trailing, false, true);
        return trailing;
    }
    const int next = FindSelectable((step > 0 ? selected.back() : selected.front()) + step, step);
    if (next < 0)
        return -1;
    fLastKeyStep = step;
    if (extend)
        SelectEntry(next, true, true);
    else
        UpdateSelection(next, 0);
    return next;
}

void QK_ListView::OnKeyDown(int key, unsigned modifiers, int rawKey) {
    if (key != KEY_UP && key != KEY_DOWN) {
        QK_ScrollingView::OnKeyDown(key, modifiers, rawKey);
        return;
    }
    const int changed = StepSelection(key == KEY_UP ? -1 : 1, fAllowsMultipleSelection && (modifiers & MODIFIER_SHIFT));
    if (changed < 0)
        return;
    ScrollItemIntoView(changed);
    SendMessage(fMessage);
}
