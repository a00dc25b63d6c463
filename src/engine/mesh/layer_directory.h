#pragma once

#include "base/text/qk_string.h"

class M_Mesh;
class VexoLayer;

/// What a curve needs to know of a document to follow a link to a profile curve in another layer.
/// While a document is saved, one travels with the stream as its `Context<LayerDirectory>`.
class LayerDirectory {
public:
    /// While this holds, layers are being replaced and no link is followed.
    virtual bool IsUndoingOrRedoing() const = 0;

    /// These two are given layers that may have been deleted: they compare addresses only.
    virtual bool IsLayerValid(const VexoLayer* layer) const = 0;
    virtual int LayerAbsoluteID(const VexoLayer* layer) const = 0;

    virtual VexoLayer* LayerByAbsoluteID(int id) const = 0;
    /// Searches all that is nested in `group`, or the whole document when that is null.
    virtual VexoLayer* LayerByUUID(const char* uuid, VexoLayer* group) const = 0;
    virtual QK_String UUIDOf(VexoLayer* layer) const = 0;
    /// Null unless `layer` is a vector layer.
    virtual M_Mesh* MeshOf(VexoLayer* layer) const = 0;

    /// The layer that a link names by `uuid`, given where it was last found. Undo puts back copies of layers, and a
    /// new layer may be given the memory of one that went, so `cached` counts only while it is in the document and
    /// still has that UUID. A link without a UUID yet, as a copy's is until the copy gets UUIDs of its own, goes by
    /// the address alone. Null when the layer has gone.
    VexoLayer* LinkedLayer(VexoLayer* cached, const QK_String& uuid) const;

protected:
    ~LayerDirectory() = default;
};
