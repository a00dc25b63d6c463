/*
 * Finds, adds, removes and duplicates layers, with fRootGroup as the owner of the top-level ones.
 * These layers have a null parent all the same, and code that looks for a layer's group has to
 * take null as the top level. fDepthSortedLayers holds plain pointers to the same layers, so
 * additions and removals must keep it in step.
 */
#include "base/hooks.h"
#include "engine/document/layer_numbers.h"
#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/mesh/m_mesh.h"

namespace {

// Passing through frame 0 makes the layer start over instead of going on from wherever it was.
// Frame 0 itself is evaluated once.
void EvaluateFromStart(VexoLayer& layer, int frame) {
    layer.SetCurFrame(0);
    if (frame != 0)
        layer.SetCurFrame(frame);
}

VexoLayer* InsertCopy(std::unique_ptr<VexoLayer> owned, VexoLayer* source, GroupLayer& parent, int frame) {
    VexoLayer* copy = owned.get();
    auto* parentSwitch = parent.LayerType() == LT_SWITCH ? static_cast<SwitchLayer*>(&parent) : nullptr;
    // A switch picks its child by name, so the copy needs a unique one before it is inserted and
    // selected below.
    if (parentSwitch) {
        QK_String name = copy->Name();
        parentSwitch->UniqueName(name);
        copy->SetName(name);
    } else {
        copy->SetName(parent.FreeChildName(copy->Name()));
    }
    parent.InsertLayer(std::move(owned), source, true, true);
    // The switch is keyed to the copy at this frame, while a particle group is run again from
    // frame 0 with its new child.
    if (parentSwitch)
        parentSwitch->SetValue(frame, copy->Name());
    else if (parent.LayerType() == LT_PARTICLE)
        EvaluateFromStart(parent, frame);
    return copy;
}

}  // namespace

LayerSpan VexoDoc::Layers() const {
    return fRootGroup->Children();
}

LayerSpan VexoDoc::LayersIn(const GroupLayer* group) const {
    return group ? group->Children() : Layers();
}

VexoLayer* VexoDoc::Layer(int index) const {
    return CheckIndex(index, CountLayers(), "VexoDoc:Layer") ? Layers()[index].get() : nullptr;
}

VexoLayer* VexoDoc::LayerByName(const char* name) const {
    return fRootGroup->LayerByName(name);
}

int VexoDoc::LayerID(const VexoLayer* layer) const {
    return fRootGroup->LayerID(layer);
}

VexoLayer* VexoDoc::LayerByUUID(const char* uuid, bool recurse) const {
    return fRootGroup->LayerByUUID(uuid, recurse);
}

VexoLayer* VexoDoc::LayerByUUID(const char* uuid, VexoLayer* group) const {
    const QK_String wanted = uuid;
    return FindLayer(group ? group->Children() : Layers(), [&](VexoLayer& layer) { return wanted == layer.UUID(); });
}

bool VexoDoc::IsLayerValid(const VexoLayer* layer) const {
    return LayerAbsoluteID(layer) >= 0;
}

// The root group is answered for before the numbering is asked. IsLayerValid wants an ID of 0 or
// more, so null is not valid.
int VexoDoc::LayerAbsoluteID(const VexoLayer* layer) const {
    if (layer == fRootGroup.get())
        return kRootGroupID;
    return layer ? fLayerNumbers->NumberOf(layer) : -1;
}

VexoLayer* VexoDoc::LayerByAbsoluteID(int id) const {
    if (id < 0)
        return id == kRootGroupID ? fRootGroup.get() : nullptr;
    return fLayerNumbers->LayerNumbered(id);
}

QK_String VexoDoc::UUIDOf(VexoLayer* layer) const {
    return layer ? layer->UUID() : "";
}

M_Mesh* VexoDoc::MeshOf(VexoLayer* layer) const {
    return layer ? layer->VectorMesh() : nullptr;
}

void VexoDoc::AdoptTopLevelLayer(VexoLayer& layer, bool depthSort) {
    layer.SetParent(nullptr);
    if (depthSort)
        FullDepthSort();
}

VexoLayer* VexoDoc::AddLayer(std::unique_ptr<VexoLayer> layer, bool depthSort) {
    VexoLayer* added = fRootGroup->AddLayer(std::move(layer), depthSort);
    AdoptTopLevelLayer(*added, depthSort);
    // InsertLayer leaves this step to its caller, and DuplicateLayer evaluates its copy itself.
    added->SetCurFrame(fCurFrame);
    return added;
}

VexoLayer* VexoDoc::InsertLayer(std::unique_ptr<VexoLayer> layer, VexoLayer* neighbor, bool above, bool depthSort) {
    VexoLayer* inserted = fRootGroup->InsertLayer(std::move(layer), neighbor, above, depthSort);
    AdoptTopLevelLayer(*inserted, depthSort);
    return inserted;
}

std::unique_ptr<VexoLayer> VexoDoc::RemoveLayer(VexoLayer* layer, bool depthSort) {
    // A layer inside a nested group is not found here, so nothing changes and null is returned.
    if (LayerID(layer) < 0)
        return nullptr;
    // The caller may destroy the removed layer. DepthSort rebuilds its list only when the sizes
    // differ, so after one removal and one addition, 3 layers against 3 entries, a stale pointer
    // would stay.
    std::erase(fDepthSortedLayers, layer);
    std::unique_ptr<VexoLayer> removed = fRootGroup->RemoveLayer(layer, true);
    if (depthSort)
        FullDepthSort();
    return removed;
}

VexoLayer* VexoDoc::DuplicateLayer(VexoLayer* layer, bool select) {
    if (!layer)
        return nullptr;
    std::unique_ptr<VexoLayer> owned = layer->DuplicateLayer();
    owned->SetName(NextLayerName(owned->Name()));
    auto* parent = AsGroup(layer->Parent());
    // Only top-level copies are named here, as InsertCopy settles the name within a group.
    if (!parent)
        owned->SetName(fRootGroup->FreeChildName(owned->Name()));
    VexoLayer* copy =
        parent ? InsertCopy(std::move(owned), layer, *parent, fCurFrame) : InsertLayer(std::move(owned), layer, true);

    copy->UpdateFollowingCurve();
    if (M_Mesh* mesh = copy->VectorMesh())
        mesh->CacheProfileCurves(this);
    if (select)
        SetSelLayer(copy);
    RelinkStyles();
    // Evaluation waits until the copy is in its place, with its curves and styles linked. The
    // returned pointer is owned by the layer tree.
    EvaluateFromStart(*copy, fCurFrame);
    SetDirty();
    return copy;
}
