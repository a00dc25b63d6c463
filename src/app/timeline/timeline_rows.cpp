// The sequence rows: which layers they show, and where each one lies.

#include <algorithm>

#include "app/timeline/timeline_wnd.h"
#include "base/math/rgb_color.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/layer_codes.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_scroll_bar.h"

namespace {

// The other functions here branch on this: in these three modes row 0 is the camera's, a null
// entry, and elsewhere the rows are the document's own layers.
bool HasCameraRow() {
    const int mode = VexoGlobals::PlixViewMode;
    return mode == PLIX_VIEW_DIRECTOR || mode == PLIX_VIEW_CAMERA || mode == PLIX_VIEW_PANEL;
}

// An ordered group stacks its children by depth, so the plain index would give rows that disagree
// with the stack.
VexoLayer* ChildInRowOrder(const GroupLayer& group, int index) {
    return group.IsLayerOrdered() ? group.LayerByDepth(index) : group.Layer(index);
}

/// A layer, and below it the rows of an expanded group's children, top of the stack first.
void AddExpanded(std::vector<VexoLayer*>& rows, VexoLayer* layer) {
    rows.push_back(layer);
    if (!layer->IsGroupType())
        return;
    // The cast relies on the IsGroupType test above.
    const auto& group = static_cast<const GroupLayer&>(*layer);
    if (!group.IsExpanded())
        return;
    // Counting down puts the topmost child first. A document with an expanded group G holding A
    // and B, in that order, gives G, B, A, and B's own children would come before A.
    for (int i = group.CountLayers() - 1; i >= 0; --i)
        if (VexoLayer* child = ChildInRowOrder(group, i))
            AddExpanded(rows, child);
}

}  // namespace

std::vector<VexoLayer*> TimelineWnd::Rows() const {
    std::vector<VexoLayer*> rows;
    if (!fDoc)
        return rows;
    if (!HasCameraRow()) {
        for (int i = fDoc->CountLayers() - 1; i >= 0; --i)
            if (VexoLayer* layer = fDoc->Layer(i))
                AddExpanded(rows, layer);
        return rows;
    }
    // The null entry keeps row indices true for the camera row, so layers start at index 1.
    // Callers must test an entry before using it.
    rows.push_back(nullptr);
    if (const GroupLayer* group = ShownGroup()) {
        // A panel's first child is its shape, which has no row.
        const int last = VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL ? 1 : 0;
        rows.reserve(group->CountLayers() + 1);
        // Child groups are not opened here, unlike in the document list above: one child, one row.
        for (int i = group->CountLayers() - 1; i >= last; --i)
            rows.push_back(group->Layer(i));
    }
    return rows;
}

VexoLayer* TimelineWnd::PickLayer(QK_Point where, bool* upperHalf) const {
    if (upperHalf)
        *upperHalf = false;
    const int top = KeyframeRect().top + fLabelBandHeight;
    // This test must precede the division, which rounds toward zero: a point 5 above the first row
    // would otherwise give row 0.
    if (where.y < top)
        return nullptr;
    const int row = (where.y - top) / fLayerRowHeight;
    const std::vector<VexoLayer*> rows = Rows();
    if (row >= int(rows.size()) || !rows[row])
        return nullptr;
    // With rows 28 high, a point 60 below the top is in row 2 (60 / 28), 4 points into it. As 4 <
    // 14, that is the upper half.
    if (upperHalf)
        *upperHalf = where.y - (top + row * fLayerRowHeight) < fLayerRowHeight / 2;
    return rows[row];
}

QK_Rect TimelineWnd::LayerRect(VexoLayer* layer) const {
    const QK_Rect area = RowsRect();
    if (!HasCameraRow())
        return area;
    const std::vector<VexoLayer*> rows = Rows();
    // A null layer matches the camera entry, so it gets the first row.
    const auto found = std::ranges::find(rows, layer);
    if (found == rows.end())
        return area;
    const int top = area.top + int(found - rows.begin()) * fLayerRowHeight;
    // The bottom is inclusive: with rows 28 high, row 2 covers 56 to 83 below the area's top.
    return {area.left, top, area.right, top + fLayerRowHeight - 1};
}

void TimelineWnd::MakeLayerVisible(VexoLayer* layer) {
    const QK_Rect area = RowsRect();
    QK_Rect row = LayerRect(layer);
    row.OffsetBy(0, -fRowScrollPos);
    if (row.top >= area.top && row.bottom <= area.bottom)
        return;
    // The row is brought to the top of the area, whichever side it was hidden on. A layer without
    // a row gets the whole area from LayerRect, so the rows scroll back to the start.
    ScrollRowsBy(row.top - area.top);
}

void TimelineWnd::ScrollRowsBy(int points) {
    // The scroll bar keeps its value within its range.
    fRowScroll->SetValue(fRowScrollPos + points);
    fRowScrollPos = fRowScroll->Value();
}

rgb_color TimelineWnd::LayerColor(VexoDoc* /*doc*/, VexoLayer* layer) {
    if (!layer)
        return {102, 102, 102, 255};
    // Panels are tested before the layer type, so a panel keeps its own colour whatever its type.
    if (PlixUtils::IsPanel(layer))
        return {106, 91, 78, 255};
    if (layer->LayerType() == LT_IMAGE)
        return static_cast<ImageLayer*>(layer)->IsMovieLayer() ? rgb_color{78, 84, 106, 255}
                                                               : rgb_color{138, 116, 86, 255};
    if (layer->LayerType() == LT_AUDIO)
        return {153, 116, 83, 255};
    return QK_ColorOps::WidgetHighlight;
}
