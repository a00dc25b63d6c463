#include <algorithm>

#include "gui/widgets/qk_list_view.h"

int QK_ListView::FirstSelectedItem() const {
    const auto found = std::ranges::find_if(fRows, &Row::selected);
    return found == fRows.end() ? -1 : static_cast<int>(found - fRows.begin());
}

std::vector<int> QK_ListView::SelectedItems() const {
    std::vector<int> positions;
    for (int position = 0; position < CountEntries(); ++position) {
        if (fRows[position].selected)
            positions.push_back(position);
    }
    return positions;
}

int QK_ListView::FindSelectable(int from, int step) const {
    while (HasPosition(from) && !IsSelectable(from))
        from += step;
    return HasPosition(from) ? from : -1;
}

void QK_ListView::UpdateEntrySelection(QK_ListEntry* entry, bool selected) {
    entry->fSelected = selected;
    EntrySelectionChanged(entry, selected);
}

void QK_ListView::SetSelected(int position, bool selected) {
    fRows[position].selected = selected;
    UpdateEntrySelection(Entry(position), selected);
}

void QK_ListView::RequireSelectionNear(int position) {
    if (!fAllowsSelection || fAllowsEmptySelection || FirstSelectedItem() >= 0)
        return;
    const int next = FindSelectable(position, 1);
    if (const int nearest = next >= 0 ? next : FindSelectable(position - 1, -1); nearest >= 0)
        SetSelected(nearest, true);
}

void QK_ListView::SetAllowsSelection(bool allow) {
    fAllowsSelection = allow;
    if (allow)
        return;
    ClearSelection();
    RedrawViewport();
}

void QK_ListView::SetAllowsEmptySelection(bool allow) {
    fAllowsEmptySelection = allow;
    RequireSelectionNear(0);
    RedrawViewport();
}

void QK_ListView::ClearSelection() {
    for (int position = 0; position < CountEntries(); ++position) {
        if (fRows[position].selected)
            SetSelected(position, false);
    }
}

void QK_ListView::SelectEntry(int position, bool select, bool redraw) {
    if (!fAllowsSelection || !IsSelectable(position))
        return;
    if (select && !fAllowsMultipleSelection)
        ClearSelection();
    const bool mustStay = !select && !fAllowsEmptySelection && SelectedItems() == std::vector{position};
    SetSelected(position, select || mustStay);
    if (redraw)
        RedrawViewport();
}

void QK_ListView::SelectEntry(QK_ListEntry* entry, bool, bool) {
    UpdateSelection(IndexForEntry(entry), 0);
}

void QK_ListView::SelectOnlyEntry(int position) {
    if (!IsSelectable(position))
        return;
    ClearSelection();
    SelectEntry(position, true, true);
}

void QK_ListView::SelectEntries(int first, int count, bool select, bool redraw) {
    for (int position = std::max(first, 0); position - first < count && position < CountEntries(); ++position)
        SelectEntry(position, select, false);
    if (redraw)
        RedrawViewport();
}

void QK_ListView::UpdateSelection(int position, unsigned modifiers) {
    if (!IsSelectable(position))
        return;
    const std::vector<int> selected = SelectedItems();
    if (!fAllowsMultipleSelection || selected.empty() || !(modifiers & (MODIFIER_COMMAND | MODIFIER_SHIFT))) {
        SelectOnlyEntry(position);
    } else if (modifiers & MODIFIER_COMMAND) {
        SelectEntry(position, !fRows[position].selected, true);
    } else {
        const int anchor = selected.front() < position ? selected.front() : selected.back();
        ClearSelection();
        SelectEntries(std::min(anchor, position), std::abs(anchor - position) + 1, true, true);
    }
}
