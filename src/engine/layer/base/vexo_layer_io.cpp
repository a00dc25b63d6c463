/*
 * Reads and writes a layer by way of a keyword table that ties each keyword to a field, with
 * version limits and hooks for older documents. AddKeywords fills the same table for loading,
 * saving and JSON, so a field added there is covered in all three. Before writing, PrepareToSave
 * turns live links into stored IDs; after reading, RelinkLayerReferences turns the IDs back into
 * pointers. Copies are made by saving to a memory stream and loading from it, with extra steps to
 * keep links inside the copied tree.
 */
#include <algorithm>
#include <vector>

#include "base/io/qk_mem_stream.h"
#include "base/io/stream_guards.h"
#include "base/util/uuid.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/file_version.h"
#include "engine/io/keyword_table.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/layer/base/layer_channel_table.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/mesh/mesh_format.h"
#include "engine/vexo_globals.h"

namespace {

constexpr int kLastVersionWithoutEffectSwitches = 15;
// From this version on, an action's key is read from the document; before it, the key follows from
// the action's position.
constexpr int kVersionActionKeys = 20;
constexpr int kVersionAnimatedPhysics = 25;

/// Older documents have blurs in another unit. The layer's own channel is not changed by writing one.
Keyword& AddBlurKeyword(KeywordTable& table, const char* keyword, AnimVal& channel) {
    // The lambdas hold a reference to the channel, so the table must not be used after the layer
    // is gone. Conversion waits for a successful load.
    const auto read = [&channel](QK_IoStream* stream) {
        if (!channel.Load(stream))
            return false;
        if (stream->Version() <= gVersion9File)
            channel.ConvertOldBlurToNew();
        return true;
    };
    const auto write = [&channel](QK_IoStream* stream) {
        if (stream->Version() != gVersion9File)
            return channel.Save(stream);
        AnimVal old = channel;
        old.ConvertNewBlurToOld();
        old.Save(stream);
    };
    return table.AddBlock(keyword, read, write).Json([keyword, &channel](VexoDocWriter& writer) {
        writer.WriteKey(keyword);
        channel.Save(writer);
    });
}

void AddChannelKeywords(KeywordTable& table, VexoLayer& layer) {
    for (const LayerChannelEntry& entry : LayerChannelTable()) {
        // INT_MIN sets no lower limit, so entries without kNewer are accepted from any version.
        const int firstVersion = entry.fFlags & LayerChannelEntry::kNewer ? gVersion9File + 1 : INT_MIN;
        if (entry.fHeading)
            table.Heading(entry.fHeading).Since(firstVersion);
        AnimChannel& channel = entry.fChannel(layer);
        // The cast requires an entry marked kBlurUnit to refer to an AnimVal; nothing checks this
        // at run time.
        if (entry.fFlags & LayerChannelEntry::kBlurUnit)
            AddBlurKeyword(table, entry.fKeyword, static_cast<AnimVal&>(channel));
        else
            table.Add(entry.fKeyword, channel).Since(firstVersion);
    }
}

/// A setting that was a single value before it became a channel.
template <class Value>
void AddAnimatedSetting(KeywordTable& table, const char* keyword, ValueChannel<Value>& channel,
                        const VexoLayer& layer) {
    // Before version 25 the keyword is followed by one plain value. It replaces the channel's
    // contents: the channel is cleared, then the value goes into its first key and is set at frame
    // 0 as well.
    table.Add(keyword, channel).ReadBefore(kVersionAnimatedPhysics, [&](QK_IoStream* stream) {
        Value value{};
        if (!stream->Read(&value))
            return false;
        channel.Clear(layer.TotalTimingOffset());
        channel.SetValueByID(0, value);
        channel.SetValue(0, value);
        return true;
    });
}

void AddPhysicsKeywords(KeywordTable& table, VexoLayer& layer) {
    VexoPhysicsOptions& physics = layer.fPhysicsOptions;
    table.Heading("### physics");
    table.Add("physics_enabled", physics.fPhysicsEnabled);
    table.Add("physics_static", physics.fStaticBody);
    table.Add("physics_sleeping", physics.fSleeping);
    table.Add("physics_respawn", physics.fRespawnInterval);
    table.Add("physics_velocity", physics.fInitialVelocity);
    table.Add("physics_density", physics.fDensity);
    table.Add("physics_friction", physics.fFriction);
    table.Add("physics_restitution", physics.fRestitution);
    table.Add("physics_pivot", physics.fPivotOnOrigin);
    table.Add("physics_enable_motor", physics.fEnableMotor);
    AddAnimatedSetting(table, "physics_motor_speed", physics.fMotorSpeed, layer);
    table.Add("physics_motor_torque", physics.fMotorTorque);
    table.Add("physics_force_field", physics.fForceObject);
    AddAnimatedSetting(table, "physics_force_field_vector", physics.fForceVector, layer);
}

}  // namespace

// The hooks added here capture this layer, so a table is built, used and dropped within one call
// and must not outlive the layer.
void VexoLayer::AddKeywords(KeywordTable& table) {
    table.Comment("### generic layer values");
    AddSettingKeywords(table);
    AddLinkKeywords(table);
    AddChannelKeywords(table, *this);
    table.Add("timeline_markers", fTimelineMarkers).Since(gVersion9File + 1).AfterRead([this](QK_IoStream*) {
        RestoreMarkerBase();
    });
    AddPhysicsKeywords(table, *this);
    AddActionKeywords(table);
}

void VexoLayer::AddSettingKeywords(KeywordTable& table) {
    table.Add("secondary_selection", fSecondarySelection).MemoryOnly();
    table.Add("name", fName);
    table.Add("uuid", fUUID);
    table.Add("quality_flags", fQualityFlags);
    table.Add("animated_layer_effects", fAnimatedLayerEffects);
    table.Add("origin", fOrigin);
    table.Add("parent_bone", fParentBone);
    table.Add("visible", fVisible);
    table.Add("render_only", fRenderOnly);
    table.Add("edit_only", fEditOnly);
    table.Add("scale_compensation", fScaleCompensation);
    table.Add("rotate_to_follow", fRotateToFollow);
    table.Add("face_camera", fFaceCamera);
    table.Add("masking", fMaskingMode);
    table.Add("mask_expansion", fMaskExpansion);
    table.Add("blend_mode", fBlendingMode);
    table.Add("camera_immune", fImmuneToCamera);
    table.Add("dof_immune", fImmuneToDof);
    table.Add("locked", fLocked).WriteIf(fLocked);

    // The result is kept first, because the bone subset is refreshed from the metadata even when
    // loading fails. PrepareToSave does the reverse before writing.
    const auto readMetadata = [this](QK_IoStream* stream) {
        const bool read = fMetadata.Load(stream);
        LoadFlexiBoneSubsetFromMetadata();
        return read;
    };
    const auto writeMetadata = [this](QK_IoStream* stream) {
        const ScopedIndent indent(*stream);
        fMetadata.Save(stream);
    };
    table.AddBlock("metadata", readMetadata, writeMetadata).Json([this](VexoDocWriter& writer) {
        writer.WriteKey("metadata");
        writer.WriteMessage(fMetadata);
    });
}

void VexoLayer::AddLinkKeywords(KeywordTable& table) {
    table.Add("hsv_image", fHsvImage).WriteIf(!fHsvImage.IsEmpty()).AfterRead([this](QK_IoStream* stream) {
        LocateMedia(stream, fHsvImage);
    });
    table.Add("timing_offset", fTimingOffset);
    // Pointers from before the load do not belong to the IDs just read, so they are dropped until
    // the links are resolved again.
    const auto unlink = [this](QK_IoStream*) {
        fFollowLayer = nullptr;
        fFollowCurve = nullptr;
    };
    // Up to gVersion10File the followed layer is stored as a number, later as a UUID. Reading a
    // number clears the UUID, or RelinkLayerReferences would look up an outdated one. The unlink
    // lambda is captured by value, as the local is gone when the hook runs.
    table.Add("follow_layer", fFollowLayerID).Until(gVersion10File).AfterRead([=, this](QK_IoStream* stream) {
        unlink(stream);
        fFollowLayerUUID = "";
    });
    table.Add("follow_layer_uuid", fFollowLayerUUID).Since(gVersion10File + 1).AfterRead(unlink);
    table.Add("follow_curve", fFollowCurveID);
    table.Add("follow_bending", fFollowBending);
    table.Add("random_num", fRandomNum);
    // The loaded flag and function name belong to the previous script, so they are reset along
    // with the path.
    table.Add("layer_script", fLayerScript).WriteIf(!fLayerScript.IsEmpty()).AfterRead([this](QK_IoStream* stream) {
        LocateMedia(stream, fLayerScript);
        fLayerScriptLoaded = false;
        fLayerScriptFunction = "";
    });
}

void VexoLayer::AddActionKeywords(KeywordTable& table) {
    const auto read = [this](QK_IoStream* stream) {
        constexpr std::string_view kOldKeys = "1234567890";
        Action action;
        // The default key follows from the number of actions already read: the first gets '1', the
        // tenth '0', the eleventh none. The list therefore has to be emptied before a load. From
        // version 20 on, the stored key replaces the default.
        action.fKey = fActions.size() < kOldKeys.size() ? kOldKeys[fActions.size()] : 0;
        if (!stream->ReadQuoteString(&action.fName) ||
            (stream->Version() >= kVersionActionKeys && !stream->Read(&action.fKey)))
            return false;
        fActions.push_back(std::move(action));
        return true;
    };
    const auto write = [this](QK_IoStream* stream) {
        for (int id = 0; id < CountPoses(); ++id) {
            stream->Indent();
            stream->Write("action ");
            stream->WriteQuoteString(PoseName(id));
            stream->Space();
            stream->Write(PoseKey(id));
            stream->Newline();
        }
    };
    table.Heading("### actions").WriteIf(!fActions.empty());
    table.AddCustom("action", read, write);
}

// The qualified call bypasses an override in a derived class, leaving just the keywords that
// layers share.
KeywordTable VexoLayer::GenericKeywords() {
    KeywordTable table;
    VexoLayer::AddKeywords(table);
    return table;
}

// Missing media is looked for starting from the file being read. Other streams, as in copying, use
// the document's path, or an empty one when there is no document.
void VexoLayer::LocateMedia(QK_IoStream* stream, QK_Path& path) const {
    VexoGlobals::LocateMissingMedia(path, stream->IsDiskFile() ? stream->Pathname() : fDoc ? fDoc->Path() : "");
}

// Image, script and lock are written only when set. A document without those keywords would
// otherwise leave the old values in place, so this has to run before reading.
void VexoLayer::PrepGenerics() {
    SetHsvImage("");
    fLayerScript = "";
    fLocked = false;  // The keyword is written only for a locked layer.
    fMetadata.ClearKeys();
    ClearMissingMediaTest();
}

// Runs after reading, since quality_flags in the document would overwrite the added flag. Version
// 15 still gets both switches, version 16 does not.
void VexoLayer::ApplyOldDefaults(QK_IoStream* stream) {
    if (stream->Version() > kLastVersionWithoutEffectSwitches)
        return;
    fQualityFlags |= LDQ_SHAPE_EFFECTS;
    fAnimatedLayerEffects = true;
}

// Refreshes the stored IDs from the live pointer, which may have changed since loading. The number
// is the layer's place in the document, so it is worked out at each save. Without a followed layer
// or a document, the stored IDs stay as they are.
void VexoLayer::PrepareToSave(int version) {
    SaveFlexiBoneSubsetAsMetadata();
    UpdateFollowingCurve();
    if (!fFollowLayer || !fDoc)
        return;
    if (version <= gVersion10File)
        fFollowLayerID = fDoc->LayerAbsoluteID(fFollowLayer);
    else if (fDoc->IsLayerValid(fFollowLayer))
        fFollowLayerUUID = fFollowLayer->UUID();
}

// Uses the layer's full table, including what a derived class adds. Old defaults are applied even
// if reading stops early, and the result still reports the failure.
bool VexoLayer::Load(QK_IoStream* stream) {
    PrepGenerics();
    ClearPoseList();
    KeywordTable table;
    AddKeywords(table);
    const bool read = table.ReadBlock(stream, kBraces);
    ApplyOldDefaults(stream);
    return read;
}

void VexoLayer::Save(QK_IoStream* stream) {
    PrepareToSave(stream->Version());
    KeywordTable table;
    AddKeywords(table);
    table.WriteBlock(stream, kBraces);
}

void VexoLayer::Save(VexoDocWriter& writer) {
    writer.WriteTypeTagObject("VexoLayer");
}

void VexoLayer::SaveAsTypedObject(VexoDocWriter& writer, const char* type) {
    PrepareToSave(gProjFileVersion);
    KeywordTable table;
    AddKeywords(table);
    writer.StartTypedObject(type);
    table.WriteMembers(writer);
    writer.EndObject();
}

// Handles a single keyword and clears nothing first, so a caller reading a whole layer this way
// has to call PrepGenerics itself.
bool VexoLayer::LoadGeneric(QK_IoStream* stream, const QK_String& keyword) {
    const bool read = GenericKeywords().ReadKeyword(stream, keyword.View());
    ApplyOldDefaults(stream);
    return read;
}

void VexoLayer::SaveGenerics(QK_IoStream* stream) {
    PrepareToSave(stream->Version());
    GenericKeywords().WriteLines(stream);
}

void VexoLayer::SaveGenerics(VexoDocWriter& writer) {
    PrepareToSave(gProjFileVersion);
    GenericKeywords().WriteMembers(writer);
}

// Copies the shared settings through a memory stream, so the layers may be of different types.
// This layer is cleared only after the source is written, so that a layer copied onto itself keeps
// its values.
void VexoLayer::CopyGenerics(VexoLayer* source) {
    QK_MemStream stream;
    OpenForCopying(stream, source->fDoc);
    source->SaveGenerics(&stream);
    // SaveGenerics writes bare lines, and ReadBlock needs the closing brace to find the end.
    stream.WriteLine(kBraces.fClose);
    stream.Rewind();
    PrepGenerics();
    ClearPoseList();
    GenericKeywords().ReadBlock(&stream, kBraces);
}

namespace {

/// The layer and everything inside it, depth first: a copy lists its layers in the order of its source's.
void CollectTree(VexoLayer& layer, std::vector<VexoLayer*>& layers) {
    layers.push_back(&layer);
    for (const auto& child : layer.Children())
        CollectTree(*child, layers);
}

}  // namespace

// Points links inside a copied tree at the copies. In a tree of group, A and B where B follows A,
// place 2 follows place 1, so the copy of B gets the copy of A. Links to layers outside the tree
// are left alone.
void VexoLayer::FollowWithinCopy(VexoLayer& source, VexoLayer& copy) {
    std::vector<VexoLayer*> sources;
    std::vector<VexoLayer*> copies;
    CollectTree(source, sources);
    CollectTree(copy, copies);
    // Layers are paired by position, which means nothing if the trees differ in size.
    if (sources.size() != copies.size())
        return;
    for (size_t index = 0; index < sources.size(); ++index) {
        // A layer that follows none gives null, which is not in the list, and is skipped.
        const auto followed = std::ranges::find(sources, sources[index]->GetFollowingLayer());
        if (followed == sources.end())
            continue;
        // The file names the followed layer by its place in the document, which is the source's.
        VexoLayer& follower = *copies[index];
        follower.fFollowLayer = copies[followed - sources.begin()];
        follower.fFollowCurve = nullptr;
        // With both IDs emptied, a later relink keeps the pointer set above instead of searching
        // for the original.
        follower.fFollowLayerID = -1;
        follower.fFollowLayerUUID = "";
    }
}

std::unique_ptr<VexoLayer> VexoLayer::DuplicateLayer() {
    QK_MemStream stream;
    OpenForCopying(stream, fDoc);
    stream.SetContext(&kStylesKeepTheirUUIDs);
    Save(&stream);
    stream.Rewind();

    std::unique_ptr<VexoLayer> copy = CreateLayer(LayerType());
    // Set before loading, because locating media falls back on the document's path.
    copy->SetDoc(fDoc);
    copy->Load(&stream);
    copy->UpdateGroupLinks(copy.get());
    FollowWithinCopy(*this, *copy);
    // New UUIDs come last: until the links are resolved, the copies are found by the UUIDs they
    // share with their sources.
    copy->fUUID = generateUUID();
    if (copy->IsGroupType())
        static_cast<GroupLayer&>(*copy).ResetChildLayerUUIDs();
    return copy;
}

void VexoLayer::RelinkLayerReferences(GroupLayer* group) {
    if (!fDoc)
        return;
    // A stored UUID overrides the pointer, and without a group to search the pointer becomes null.
    // An empty UUID keeps the pointer, which is what FollowWithinCopy relies on.
    if (!fFollowLayerUUID.IsEmpty())
        fFollowLayer = group ? group->LayerByUUID(fFollowLayerUUID, true) : nullptr;
    // The group may be a copy that is not in the document yet, and is about to get new UUIDs. Most layers follow
    // none, and asking the group about no layer would walk all of it for each of them.
    if (group && fFollowLayer && group->IsMyChild(fFollowLayer))
        fFollowLayerUUID = "";
    else
        UpdateFollowingCurve();
    for (const auto& child : Children())
        child->RelinkLayerReferences(group);
}

// Null or a layer that is not a group means no group to search, which leaves the links to
// UpdateFollowingCurve.
void VexoLayer::UpdateGroupLinks(VexoLayer* layer) {
    RelinkLayerReferences(layer && layer->IsGroupType() ? static_cast<GroupLayer*>(layer) : nullptr);
}
