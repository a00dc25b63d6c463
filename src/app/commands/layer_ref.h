#pragma once

#include "base/text/qk_string.h"

class GroupLayer;
class VexoDoc;
class VexoLayer;

/// A layer that a view or a dialog remembers from one event to the next. Undo, redo and a cancelled preview put back
/// copies of layers, and a new layer may be given the memory of one that went, so an address kept that long proves
/// nothing: this keeps the layer's UUID, and the layer is found again in its document each time it is wanted.
///
/// A file from outside may give two layers one UUID, or a layer none. Of the layers with the UUID, the one still where
/// the remembered layer was is taken before the others; a layer without a UUID is found only where it was.
class LayerRef {
public:
    LayerRef() = default;
    /// Null remembers none.
    explicit LayerRef(const VexoLayer* layer);

    void Forget() { *this = LayerRef(); }
    bool IsEmpty() const { return fAddress == nullptr; }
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
    /// Whether `layer` is the remembered one, where it was; another with its UUID becomes `first` if none came before.
    bool Matches(VexoLayer& layer, VexoLayer** first) const;
    /// The layer where it was, else the first with its UUID.
    VexoLayer* Chosen(VexoLayer* there, VexoLayer* first) const;

    QK_String fUUID;
    const VexoLayer* fAddress = nullptr;  ///< Only compared, never followed: the layer may have gone.
};
