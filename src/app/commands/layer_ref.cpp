#include "app/commands/layer_ref.h"

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"

LayerRef::LayerRef(const VexoLayer* layer) : fUUID(layer ? layer->UUIDString() : QK_String()) {}

bool LayerRef::Is(const VexoLayer* layer) const {
    return layer ? !IsEmpty() && fUUID == layer->UUID() : IsEmpty();
}

VexoLayer* LayerRef::Find(const VexoDoc* doc) const {
    // Remembering none must not find a layer whose file gave it an empty UUID.
    return doc && !IsEmpty() ? doc->LayerByUUID(fUUID, true) : nullptr;
}

VexoLayer* LayerRef::FindChild(const GroupLayer* group) const {
    return group && !IsEmpty() ? group->LayerByUUID(fUUID, false) : nullptr;
}
