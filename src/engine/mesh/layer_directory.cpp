#include "engine/mesh/layer_directory.h"

VexoLayer* LayerDirectory::LinkedLayer(VexoLayer* cached, const QK_String& uuid) const {
    // The address is checked first: only a layer that is in the document may be asked for its UUID.
    if (cached && IsLayerValid(cached) && (uuid.IsEmpty() || UUIDOf(cached) == uuid))
        return cached;
    return uuid.IsEmpty() ? nullptr : LayerByUUID(uuid.Buffer(), nullptr);
}
