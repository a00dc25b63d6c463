#pragma once

#include "base/text/qk_string.h"

class GroupLayer;
class VexoDoc;
class VexoLayer;

/// A layer that a view or a dialog remembers from one event to the next. Undo, redo and a cancelled preview put back
/// copies of layers, and a new layer may be given the memory of one that went, so an address kept that long proves
/// nothing: this keeps the layer's UUID, and the layer is found again in its document each time it is wanted.
class LayerRef {
public:
    LayerRef() = default;
    /// Null remembers none.
    explicit LayerRef(const VexoLayer* layer);

    void Forget() { fUUID = QK_String(); }
    bool IsEmpty() const { return fUUID.IsEmpty(); }
    /// Whether `layer` is the one remembered, or the copy that took its place; null is when none is remembered.
    bool Is(const VexoLayer* layer) const;
    /// The layer as `doc` now holds it; null when it has gone, when none is remembered and without a document.
    VexoLayer* Find(const VexoDoc* doc) const;
    /// The same, as that kind of layer or not at all.
    template <class Kind>
    Kind* Find(const VexoDoc* doc) const {
        return dynamic_cast<Kind*>(Find(doc));
    }
    /// The same among the group's own children only, which is quicker when the layer can only be one of them.
    VexoLayer* FindChild(const GroupLayer* group) const;

private:
    QK_String fUUID;
};
