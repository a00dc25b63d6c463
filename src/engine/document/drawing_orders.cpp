/*
 * Notes the top-level order and that of each group at any depth as bare pointers, so the layers
 * and groups must still exist when the orders are put back.
 */
#include "engine/document/drawing_orders.h"

#include <algorithm>

#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"

DrawingOrders::DrawingOrders(VexoDoc& doc)
    : fDoc(&doc), fTopLevel(doc.DrawingOrder().begin(), doc.DrawingOrder().end()) {
    ForEachLayer(doc.Layers(), [this](VexoLayer& layer) {
        if (GroupLayer* group = AsGroup(&layer))
            fGroups.push_back({group, {group->DrawingOrder().begin(), group->DrawingOrder().end()}});
    });
}

bool DrawingOrders::AreDecided() const {
    // With no groups `all_of` is true, so the document's own order alone decides.
    return fDoc->IsDrawingOrderDecided() &&
           std::ranges::all_of(fGroups, [](const auto& group) { return group.first->IsDrawingOrderDecided(); });
}

void DrawingOrders::Restore() const {
    fDoc->RestoreDrawingOrder(fTopLevel);
    for (const auto& [group, order] : fGroups)
        group->RestoreDrawingOrder(order);
}
