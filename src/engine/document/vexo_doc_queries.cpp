/*
 * Answers questions about the document's layers by walking them with ForEachLayer or FindLayer and
 * a small test. Given a group, a query looks at the layers in it; given null, at those of the
 * whole document. The methods that fill a vector clear it only for a null group, so results for
 * several groups can be collected in one vector. Switching to baked physics and repairing UUIDs
 * also change layers.
 */
#include <set>

#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"

namespace {

using LayerTest = bool (*)(const VexoLayer&);

void Gather(LayerSpan layers, bool startAfresh, std::vector<VexoLayer*>& found, LayerTest test) {
    if (startAfresh)
        found.clear();
    ForEachLayer(layers, [&](VexoLayer& layer) {
        if (test(layer))
            found.push_back(&layer);
    });
}

}  // namespace

// The document's audio scope applies only to a null group. A call with a group appends its audio
// layers unfiltered.
void VexoDoc::GatherAudioLayers(std::vector<VexoLayer*>& layers, GroupLayer* group) const {
    Gather(LayersIn(group), !group, layers, [](const VexoLayer& layer) { return layer.IsAudioType(); });
    if (group || fHTML5AudioScope == kAllAudio)
        return;
    const bool wantsNested = fHTML5AudioScope == kAudioInGroups;
    // For kAudioInGroups the layers with a parent stay; for a scope that is neither this nor
    // kAllAudio, only those without one stay.
    std::erase_if(layers, [=](const VexoLayer* layer) { return (layer->Parent() != nullptr) != wantsNested; });
}

void VexoDoc::Gather3DLayers(std::vector<VexoLayer*>& layers, GroupLayer* group) const {
    Gather(LayersIn(group), !group, layers, [](const VexoLayer& layer) { return layer.Is3DType(); });
}

void VexoDoc::GatherImageLayers(std::vector<VexoLayer*>& layers, GroupLayer* group) const {
    Gather(LayersIn(group), !group, layers, [](const VexoLayer& layer) { return layer.LayerType() == LT_IMAGE; });
}

void VexoDoc::GatherVideoLayers(std::vector<VexoLayer*>& layers, GroupLayer* group) const {
    Gather(LayersIn(group), !group, layers, [](const VexoLayer& layer) { return layer.IsVideoType(); });
}

int VexoDoc::CountMovies(GroupLayer* group) const {
    // The vector must start empty, since a call with a group appends and the size is the answer.
    std::vector<VexoLayer*> movies;
    GatherVideoLayers(movies, group);
    return int(movies.size());
}

bool VexoDoc::UsesPhysics(int frame, GroupLayer* group) const {
    const auto simulates = [frame](VexoLayer& layer) {
        const GroupLayer* asGroup = AsGroup(&layer);
        // A group whose physics is enabled but baked does not count, as nothing is left to
        // simulate.
        return asGroup && asGroup->IsPhysicsEnabled(frame) && !asGroup->UsingBakedPhysics();
    };
    // LayersIn gives what is in the group, not the group itself, so that is tested separately.
    return (group && simulates(*group)) || FindLayer(LayersIn(group), simulates);
}

void VexoDoc::UseBakedPhysics(bool use, GroupLayer* group) {
    if (group)
        group->UseBakedPhysics(use);
    ForEachLayer(LayersIn(group), [use](VexoLayer& layer) {
        if (GroupLayer* nested = AsGroup(&layer))
            nested->UseBakedPhysics(use);
    });
}

bool VexoDoc::UsesZelko(GroupLayer* group) const {
    return FindLayer(LayersIn(group), [](VexoLayer& layer) { return layer.IsZelkoLayer(); });
}

bool VexoDoc::UsesEmbeddedScripts(GroupLayer* group) const {
    return FindLayer(LayersIn(group), [](VexoLayer& layer) { return *layer.LayerScript() != '\0'; });
}

QK_String VexoDoc::LayersDescription() const {
    return fRootGroup->LayersDescription();
}

bool VexoDoc::ValidateLayerUUIDs() const {
    // Starting with the root group's UUID makes a layer that repeats it count as a duplicate too.
    std::set<std::string_view> seen = {fRootGroup->UUID()};
    // Empty UUIDs are passed over, so several layers may lack one. With UUIDs a, empty, b, a, the
    // second a cannot be inserted, and the result is false.
    return !FindLayer(Layers(), [&](VexoLayer& layer) { return *layer.UUID() && !seen.insert(layer.UUID()).second; });
}

void VexoDoc::RepairInvalidLayerUUIDs() {
    QK_StringList seen = {fRootGroup->UUID()};
    fRootGroup->RepairInvalidLayerUUIDs(&seen);
    // Marks the document as changed even if no UUID had to be replaced.
    SetDirty();
}
