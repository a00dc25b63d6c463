/*
 * Remembers a layer by UUID and address, and finds it again in a document or among a group's
 * children. Both searches run Matches on each layer until one has the UUID and the old address,
 * noting the first other layer with that UUID on the way. Chosen then picks between the two.
 */
#include "app/commands/layer_ref.h"

#include <algorithm>

#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"

LayerRef::LayerRef(const VexoLayer* layer) : fUUID(layer ? layer->UUIDString() : QK_String()), fAddress(layer) {}

bool LayerRef::Is(const VexoLayer* layer) const {
    if (!layer || IsEmpty())
        return !layer && IsEmpty();
    return fUUID == layer->UUID() && (layer == fAddress || !fUUID.IsEmpty());
}

bool LayerRef::Matches(VexoLayer& layer, VexoLayer** first) const {
    // The UUID is compared before the address, because a different layer may now occupy the old
    // address.
    if (!(fUUID == layer.UUID()))
        return false;
    if (&layer == fAddress)
        return true;
    if (!*first)
        *first = &layer;
    // A match by UUID alone does not end the search, as the layer at the old address may still
    // follow.
    return false;
}

VexoLayer* LayerRef::Chosen(VexoLayer* there, VexoLayer* first) const {
    // Nothing but its place tells a layer without a UUID from another.
    return there ? there : fUUID.IsEmpty() ? nullptr : first;
}

VexoLayer* LayerRef::Find(const VexoDoc* doc) const {
    if (!doc || IsEmpty())
        return nullptr;
    VexoLayer* first = nullptr;
    VexoLayer* there = FindLayer(doc->Layers(), [&](VexoLayer& layer) { return Matches(layer, &first); });
    return Chosen(there, first);
}

VexoLayer* LayerRef::FindChild(const GroupLayer* group) const {
    if (!group || IsEmpty())
        return nullptr;
    VexoLayer* first = nullptr;
    const LayerSpan children = group->Children();
    const auto there = std::ranges::find_if(children, [&](const auto& child) { return Matches(*child, &first); });
    return Chosen(there == children.end() ? nullptr : there->get(), first);
}
