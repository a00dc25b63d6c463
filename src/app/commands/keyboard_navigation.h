#pragma once

class VexoDoc;

// What the arrow keys and Tab do to the selection. Both of the first two wrap around.

/// The next or previous row of the timeline.
void SelectNeighboringRow(VexoDoc& doc, bool next);
/// In the current page.
void SelectNeighboringPanel(VexoDoc& doc, bool next);
/// Has the selected layer start later, or for negative `frames` earlier. Pages stay, as does a panel in its own view.
void DelaySelectedLayer(VexoDoc& doc, int frames);

/// The index beside `index` among `count`, around the ends. From -1, which is none, it is the first or the last.
constexpr int NeighboringIndex(int index, int count, bool next) {
    if (next)
        return index + 1 < count ? index + 1 : 0;
    return index < 1 ? count - 1 : index - 1;
}
