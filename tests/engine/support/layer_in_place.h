#pragma once

#include <memory>
#include <new>
#include <type_traits>

#include "engine/layer/group/group_layer.h"

/// What an allocator that gives a freed block to the next layer of its size does, made sure of: takes a layer of
/// kind `Old` out of its group and destroys it, then builds a new layer of kind `New` in the same memory and puts it
/// where the old one was. A view that kept the old layer's address now sees the new layer there.
///
/// The new layer leaves its group again, and is freed as the old one was allocated, when this goes: nothing else
/// may delete it meanwhile.
template <class Old, class New>
class LayerInPlace {
    static_assert(sizeof(New) <= sizeof(Old) && alignof(New) <= alignof(Old));
    static_assert(std::has_virtual_destructor_v<Old>);

public:
    explicit LayerInPlace(Old* old) : fParent(static_cast<GroupLayer*>(old->Parent())) {
        const int place = fParent->LayerID(old);
        std::unique_ptr<VexoLayer> owned = fParent->RemoveLayer(old, false);
        fStorage = dynamic_cast<void*>(owned.release());
        old->~Old();
        fLayer = new (fStorage) New;
        const VexoLayer* above = place < fParent->CountLayers() ? fParent->Layer(place) : nullptr;
        fParent->InsertLayer(std::unique_ptr<VexoLayer>(fLayer), above, false, false);
    }
    ~LayerInPlace() {
        if (auto* parent = static_cast<GroupLayer*>(fLayer->Parent()))
            parent->RemoveLayer(fLayer, false).release();
        fLayer->~New();
        ::operator delete(fStorage);
    }
    LayerInPlace(const LayerInPlace&) = delete;
    LayerInPlace& operator=(const LayerInPlace&) = delete;

    New* operator->() const { return fLayer; }
    New* get() const { return fLayer; }

private:
    GroupLayer* fParent;
    void* fStorage = nullptr;
    New* fLayer = nullptr;
};
