/*
 * Edits the child list of a group, which owns its layers through unique pointers, and keeps what
 * refers to those layers in step: the raw pointers in the depth list and the list of child groups,
 * and the ordering, which names layers by UUID. Both ways of adding a layer end in Adopt. Adding,
 * removing, moving or swapping children raises a shared edit count; changing locks or UUIDs does
 * not.
 */
#include <algorithm>
#include <atomic>
#include <map>

#include "base/text/qk_string_list.h"
#include "base/util/uuid.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/group/layer_ordering.h"

namespace {

// One count serves all groups, so a changed value tells that some group's children changed, not
// which.
std::atomic<std::uint64_t> gTreeEdits{0};

}  // namespace

std::uint64_t GroupLayer::TreeEdits() {
    return gTreeEdits.load(std::memory_order_acquire);
}

void GroupLayer::NoteTreeEdited() {
    gTreeEdits.fetch_add(1, std::memory_order_acq_rel);
}

VexoLayer* GroupLayer::Adopt(std::unique_ptr<VexoLayer> layer, int index, bool sort) {
    VexoLayer* child = layer.get();
    child->SetDoc(fDoc);
    child->SetParent(this);
    fLayers.insert(fLayers.begin() + index, std::move(layer));
    NoteTreeEdited();
    // The list position serves as a provisional depth, which stands if the caller asks for no
    // sort.
    fDepthList.insert(fDepthList.begin() + index, child);
    if (GroupLayer* group = AsGroup(child))
        fGroupChildren.push_back(group);
    InsertNewLayerIntoOrdering(child, index);
    if (sort)
        FullDepthSort(nullptr);
    return child;
}

VexoLayer* GroupLayer::AddLayer(std::unique_ptr<VexoLayer> layer, bool sort) {
    VexoLayer* child = Adopt(std::move(layer), CountLayers(), sort);
    // A group that is being read has its timing offset, but not yet the frame that goes with it.
    child->SetCurFrame(fLoading && fDoc ? fDoc->CurFrame() : CurDocFrame());
    return child;
}

VexoLayer* GroupLayer::InsertLayer(std::unique_ptr<VexoLayer> layer, const VexoLayer* target, bool after, bool sort) {
    const int index = LayerID(target) + (after ? 1 : 0);
    return Adopt(std::move(layer), index < 0 ? CountLayers() : index, sort);
}

std::unique_ptr<VexoLayer> GroupLayer::RemoveLayer(VexoLayer* layer, bool sort) {
    const int index = LayerID(layer);
    if (index < 0)
        return nullptr;
    // Ownership leaves the list before the slot is erased, so the layer outlives the cleanup below
    // and passes to the caller.
    std::unique_ptr<VexoLayer> removed = std::move(fLayers[index]);
    fLayers.erase(fLayers.begin() + index);
    NoteTreeEdited();
    std::erase(fDepthList, layer);
    std::erase(fGroupChildren, layer);
    ForgetChild(*layer);
    LeavePhysics(*layer);
    layer->SetParent(nullptr);

    if (!fLoading)
        EditOrdering(fLayerOrdering, [layer](OrderingFields& fields) { std::erase(fields, layer->UUID()); });
    if (sort)
        FullDepthSort(nullptr);
    return removed;
}

void GroupLayer::DeleteChildren() {
    DeletePhysicsWorld();
    fDepthList.clear();
    fGroupChildren.clear();
    // The raw pointer lists are already empty here, so none of them outlives its layer. Each child
    // dies at the end of its pass, once it has been forgotten and has left the physics.
    while (!fLayers.empty()) {
        const std::unique_ptr<VexoLayer> child = std::move(fLayers.back());
        fLayers.pop_back();
        NoteTreeEdited();
        ForgetChild(*child);
        LeavePhysics(*child);
    }
}

void GroupLayer::MoveLayer(VexoLayer* layer, VexoLayer* target) {
    const int from = LayerID(layer);
    // This index is taken before the removal: in A B C D, moving A to C gives B C A D, while
    // moving D to B gives A D B C.
    const int to = target ? LayerID(target) : CountLayers() - 1;
    if (layer == target || from < 0 || to < 0)
        return;
    std::unique_ptr<VexoLayer> moved = std::move(fLayers[from]);
    fLayers.erase(fLayers.begin() + from);
    fLayers.insert(fLayers.begin() + to, std::move(moved));
    NoteTreeEdited();
    FullDepthSort(nullptr);
}

void GroupLayer::SwapLayer(VexoLayer* a, VexoLayer* b) {
    if (a == b || !a || !b)
        return;
    if (LayerID(a) >= 0 && LayerID(b) >= 0) {
        std::swap(fLayers[LayerID(a)], fLayers[LayerID(b)]);
        NoteTreeEdited();
    }
    FullDepthSort(nullptr);
}

void GroupLayer::UnlockAllChildren() {
    for (const auto& child : fLayers) {
        child->SetLocked(false);
        if (GroupLayer* group = AsGroup(child.get()))
            group->UnlockAllChildren();
    }
}

void GroupLayer::ResetChildLayerUUIDs() {
    std::map<std::string, const VexoLayer*, std::less<>> byOldUUID;
    for (const auto& child : fLayers) {
        // Recorded before the UUID is replaced; if two children share one, emplace keeps the
        // first.
        byOldUUID.emplace(child->UUID(), child.get());
        child->SetUUID(generateUUID());
        if (GroupLayer* group = AsGroup(child.get()))
            group->ResetChildLayerUUIDs();
    }
    EditOrdering(fLayerOrdering, [&](OrderingFields& fields) {
        // Dropping UUIDs that match no child first means the lookup below always finds an entry.
        std::erase_if(fields, [&](std::string_view uuid) { return !byOldUUID.contains(uuid); });
        for (std::string_view& uuid : fields)
            uuid = byOldUUID.find(uuid)->second->UUID();
    });
}

void GroupLayer::RepairInvalidLayerUUIDs(QK_StringList* seen) {
    // Going backwards, the last holder of a repeated UUID keeps it: with x, y, x the first child
    // gets a new one.
    for (auto next = fLayers.rbegin(); next != fLayers.rend(); ++next) {
        VexoLayer& child = **next;
        if (!seen->AddIfUnique(child.UUID()))
            child.SetUUID(generateUUID());
        if (GroupLayer* group = AsGroup(&child))
            group->RepairInvalidLayerUUIDs(seen);
    }
    seen->Sort();
}
