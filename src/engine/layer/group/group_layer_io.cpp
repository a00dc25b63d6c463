/*
 * Reads and writes a group layer with its children. The group's own values are declared once in a
 * keyword table, which serves both the line-based stream and the structured writer; children go
 * out as `layer_type` entries in the first and as a `layers` array in the second. Load resets what
 * a stream may leave out, then reads, and FinishLoading brings the drawing order and mask up to
 * date.
 */
#include "base/util/scope_guard.h"
#include "engine/io/file_version.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/group/spaced_keyword.h"
#include "engine/story/plix_utils.h"

namespace {

constexpr int kVersionAnimatedPhysics = 23;
constexpr int kVersionMaskingChildren = 32;

const char* ClassName(int layerType) {
    switch (layerType) {
        case LT_BONE: return "BoneLayer";
        case LT_SWITCH: return "SwitchLayer";
        case LT_PARTICLE: return "ParticleLayer";
        default: return "GroupLayer";
    }
}

}  // namespace

void GroupLayer::AddKeywords(KeywordTable& table) {
    VexoLayer::AddKeywords(table);
    AddOwnKeywords(table);

    const auto write = [this](QK_IoStream* stream) {
        for (const auto& child : fLayers) {
            stream->WriteIndentedLine("layer_type", child->LayerType());
            child->Save(stream);
        }
    };
    const auto read = [this](QK_IoStream* stream) { return LoadChild(stream); };
    table.Heading("### sub-layers").WriteIf(!fShallowSerialization);
    table.AddCustom("layer_type", read, write).WriteIf(!fShallowSerialization);
}

void GroupLayer::AddOwnKeywords(KeywordTable& table) {
    table.Heading("### group layer values");
    table.Add("expanded", fExpanded);
    AddOrderKeywords(table, true);
    AddPhysicsKeywords(table, true);

    // A group other than a page writes its camera only if some channel has at least two keys. Load
    // clears the channels beforehand, so a reload without these keywords does not keep old
    // animation.
    const bool hasCamera = PlixUtils::IsPage(this) || fCameraTrack.CountKeys() > 1 || fCameraZoom.CountKeys() > 1 ||
                           fCameraRoll.CountKeys() > 1;
    table.Heading("### Plix camera movement").WriteIf(hasCamera);
    table.Add("camera_track", fCameraTrack).WriteIf(hasCamera);
    table.Add("camera_zoom", fCameraZoom).WriteIf(hasCamera);
    table.Add("camera_roll", fCameraRoll).WriteIf(hasCamera);
}

void GroupLayer::AddOrderKeywords(KeywordTable& table, bool written) {
    table.Add("group_mask", fGroupMask).WriteIf(written);
    table.Add("depth_sort", fDepthSort).WriteIf(written);
    table.Add("distance_sort", fDistanceSort).WriteIf(written);
    table.Add("animated_layer_order", fAnimatedLayerOrder).WriteIf(written && fAnimatedLayerOrder);
    table.Add("layer_ordering", fLayerOrdering).WriteIf(written);
}

void GroupLayer::AddPhysicsKeywords(KeywordTable& table, bool written) {
    const auto readSwitch = [this](QK_IoStream* stream) {
        bool on = false;
        // The old form is one plain switch, so the channel is cleared first. If the read fails,
        // `on` is still false.
        TurnPhysicsOff();
        const bool read = stream->Read(&on);
        fEnablePhysics.SetValue(0, on);
        return read;
    };
    AddSpacedKeyword(table, "enable_physics", fEnablePhysics)
        .WriteIf(written)
        .ReadBefore(kVersionAnimatedPhysics, readSwitch);
    table.Add("gravity", fGravity).WriteIf(written);
    table.Add("use_baked_physics", fUseBakedPhysics).WriteIf(written);
}

void GroupLayer::TurnPhysicsOff() {
    fEnablePhysics.Clear(TotalTimingOffset());
    fEnablePhysics.SetValueByID(0, false);
    fEnablePhysics.SetValue(0, false);
}

// The child gets its document and parent before it loads, and joins the group only once it has
// been read whole. On failure it is destroyed here, while children read earlier stay.
bool GroupLayer::LoadChild(QK_IoStream* stream) {
    int type = 0;
    if (!stream->Read(&type))
        return false;
    std::unique_ptr<VexoLayer> child = CreateLayer(type);
    child->SetDoc(fDoc);
    child->SetParent(this);
    if (!child->Load(stream))
        return false;
    AddLayer(std::move(child), false);
    return true;
}

bool GroupLayer::Load(QK_IoStream* stream) {
    // Stays set through FinishLoading, and keeps InsertNewLayerIntoOrdering from editing the
    // ordering channel meanwhile.
    const ScopedValue loading(fLoading, true);
    // When undo reloads the group, what was not written is at its default.
    fAnimatedLayerOrder = false;
    if (!fShallowSerialization)
        DeleteChildren();
    for (AnimChannel* camera : std::initializer_list<AnimChannel*>{&fCameraTrack, &fCameraZoom, &fCameraRoll})
        camera->Clear(camera->GetKeyWhen(0));

    if (!VexoLayer::Load(stream))
        return false;
    // Indices can be turned into UUIDs only once the children are loaded, and FinishLoading sorts
    // by UUID.
    if (stream->Version() <= gVersion10File)
        ConvertLayerOrderingToUUIDs();
    FinishLoading(stream);
    return true;
}

void GroupLayer::FinishLoading(QK_IoStream* stream) {
    if (fLayerOrdering.CountKeys() > 1)
        fAnimatedLayerOrder = true;
    FullDepthSort(nullptr);
    // SetGroupMask turns the front layer of fDepthList into a mask shape only on a change from
    // GROUP_MASK_NONE to GROUP_MASK_HIDE_ALL. The exchange stages that change for, say, a version
    // 31 file, and the sort above must already have filled the list.
    if (stream->Version() < kVersionMaskingChildren)
        SetGroupMask(std::exchange(fGroupMask, GROUP_MASK_NONE));
}

void GroupLayer::Save(VexoDocWriter& writer) {
    writer.StartTypedObject(ClassName(LayerType()));
    SaveGenerics(writer);
    KeywordTable table;
    AddOwnKeywords(table);
    table.WriteMembers(writer);
    if (!fShallowSerialization)
        writer.WriteArray("layers", fLayers, [&](const auto& child) { child->Save(writer); });
    writer.EndObject();
}
