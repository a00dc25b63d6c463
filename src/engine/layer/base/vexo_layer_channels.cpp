/*
 * Lists the channels a layer offers as a table of groups and answers questions about them by
 * index, sub-channel or visitor. Each row holds an ID, texts, flags and functions that find a
 * channel in a given layer or document, so one constant table serves many layers. GetChannelInfo
 * and Channel take a position in the list of groups, which makes the order of the rows part of
 * their contract. ForEachChannel walks the real groups, while ForEachSummedChannel walks the last
 * one, which gathers channels for the layer as a whole.
 */
#include <algorithm>

#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/engine_host.h"
#include "engine/layer/base/layer_channel_table.h"
#include "engine/layer/base/vexo_layer.h"

namespace {

using enum ChannelGroup::Flags;

/// The entries of the layer's channel table that make up one group. They lie side by side.
template <int kID>
std::span<const LayerChannelEntry> EntriesOf() {
    // Built once for each kID, on first use. The span starts at the first match and is as long as
    // the number of matches: matches at places 4, 5 and 6 give start 4 and size 3. An entry of
    // another group between them would be taken in and the last match cut off.
    static const std::span<const LayerChannelEntry> entries = [] {
        const auto table = LayerChannelTable();
        return std::span(std::ranges::find(table, kID, &LayerChannelEntry::fGroupID),
                         std::ranges::count(table, kID, &LayerChannelEntry::fGroupID));
    }();
    return entries;
}

// Makes a row whose channels come from the layer channel table. kID is a template parameter so
// that both lambdas can use it without a capture. The index sub is not checked here; Channel and
// the visitors keep it below the group's count.
template <int kID>
constexpr ChannelGroup Row(const char* icon, const char* name, unsigned flags = 0) {
    return {kID,   icon,
            name,  [](VexoLayer& layer, int sub, VexoDoc*) { return &EntriesOf<kID>()[sub].fChannel(layer); },
            flags, [](VexoLayer&) { return int(EntriesOf<kID>().size()); }};
}

// Gives null without a document. ForEachChannel passes none, and so passes over the document's
// markers and camera channels.
template <auto kMember>
AnimChannel* OfDocument(VexoLayer&, int, VexoDoc* doc) {
    return doc ? &(doc->*kMember) : nullptr;
}

template <auto kMember>
AnimChannel* OfPhysics(VexoLayer& layer, int, VexoDoc*) {
    return &(layer.fPhysicsOptions.*kMember);
}

// Has to match the number of pointers listed in SummedChannel. A larger value would leave null
// entries at the end of that array, and a smaller one would not compile.
constexpr int kSummedChannels = 11;

// Sub-channels 0 to 10 are the fixed ones; 11 is the audio level, which CountSummedChannels admits
// only for audio layers.
AnimChannel* SummedChannel(VexoLayer& layer, int sub, VexoDoc*) {
    AnimChannel* const channels[kSummedChannels] = {
        &layer.fTranslation, &layer.fScale, &layer.fRotationX, &layer.fRotationY, &layer.fRotationZ, &layer.fFlipH,
        &layer.fFlipV,       &layer.fShear, &layer.fAlpha,     &layer.fBlur,      &layer.fVisibility};
    return sub < kSummedChannels ? channels[sub] : layer.AudioLevelChannel();
}

int CountSummedChannels(VexoLayer& layer) {
    return kSummedChannels + (layer.IsAudioType() ? 1 : 0);
}

constexpr unsigned kEffect = kOnOff | kNoCurve;

// CHANNEL_LAYER_ALL has to stay the last row, because ForEachSummedChannel finds it with back().
// Moving or inserting other rows shifts the indexes that Channel and GetChannelInfo accept.
constexpr ChannelGroup kGroups[] = {
    {CHANNEL_DOC_MARKERS, "channel_doc_markers", "/Animation/Channels/DocumentMarkers=Document Markers",
     OfDocument<&VexoDoc::fTimelineMarkers>, kMarkers},
    {CHANNEL_LAYER_MARKERS, "channel_layer_markers", "/Animation/Channels/LayerMarkers=Layer Markers",
     MemberChannel<&VexoLayer::fTimelineMarkers>, kMarkers},

    Row<CHANNEL_LAYER_T>("channel_layer_t", "/Animation/Channels/LayerTranslation=Layer Translation"),
    Row<CHANNEL_LAYER_S>("channel_layer_s", "/Animation/Channels/LayerScale=Layer Scale"),
    Row<CHANNEL_LAYER_ROT_Z>("channel_layer_rot_z", "/Animation/Channels/LayerZRotation=Layer Z Rotation", kAngle),
    Row<CHANNEL_LAYER_ROT_Y>("channel_layer_rot_y", "/Animation/Channels/LayerYRotation=Layer Y Rotation", kAngle),
    Row<CHANNEL_LAYER_ROT_X>("channel_layer_rot_x", "/Animation/Channels/LayerXRotation=Layer X Rotation", kAngle),
    Row<CHANNEL_LAYER_FLIP_H>("channel_layer_flip_h", "/Animation/Channels/LayerHorizontalFlip=Layer Horizontal Flip"),
    Row<CHANNEL_LAYER_FLIP_V>("channel_layer_flip_v", "/Animation/Channels/LayerVerticalFlip=Layer Vertical Flip"),
    Row<CHANNEL_LAYER_SH>("channel_layer_sh", "/Animation/Channels/LayerShear=Layer Shear"),
    Row<CHANNEL_LAYER_FOLLOW>("channel_layer_follow", "/Animation/Channels/PathFollowing=Path Following",
                              kSeparatorAfter),

    Row<CHANNEL_PHYSICS_NUDGE>("channel_physics", "/Animation/Channels/PhysicsNudge=Physics Nudge"),
    {CHANNEL_PHYSICS_MOTOR_SPEED, "channel_physics", "/Animation/Channels/PhysicsMotorSpeed=Physics Motor Speed",
     OfPhysics<&VexoPhysicsOptions::fMotorSpeed>},
    {CHANNEL_PHYSICS_FORCE, "channel_physics", "/Animation/Channels/PhysicsForceField=Physics Force Field",
     OfPhysics<&VexoPhysicsOptions::fForceVector>, kSeparatorAfter},

    Row<CHANNEL_LAYER_VIS>("channel_layer_vis", "/Animation/Channels/LayerVisibility=Layer Visibility",
                           kOnOff | kToggleOnClick),
    Row<CHANNEL_LAYER_BLUR>("channel_layer_blur", "/Animation/Channels/LayerBlur=Layer Blur"),
    Row<CHANNEL_LAYER_ALPHA>("channel_layer_alpha", "/Animation/Channels/LayerOpacity=Layer Opacity"),
    Row<CHANNEL_LAYER_AO>("channel_layer_ao", "/Animation/Channels/AutoShading=Auto Shading"),
    Row<CHANNEL_LAYER_THRESHOLD>("channel_layer_threshold", "/Animation/Channels/Threshold=Threshold"),
    Row<CHANNEL_LAYER_SHADOW>("channel_layer_shadow", "/Animation/Channels/LayerShadow=Layer Shadow", kEffect),
    Row<CHANNEL_LAYER_SHADING>("channel_layer_shading", "/Animation/Channels/LayerShading=Layer Shading", kEffect),
    Row<CHANNEL_LAYER_MB>("channel_layer_mb", "/Animation/Channels/MotionBlur=Layer Motion Blur", kEffect),
    Row<CHANNEL_LAYER_PERSPSHADOW>("channel_layer_perspshadow",
                                   "/Animation/Channels/PerspectiveShadow=Perspective Shadow", kEffect),
    Row<CHANNEL_LAYER_OUTLINE>("channel_layer_outline", "/Animation/Channels/Outline=Outline", kEffect),
    Row<CHANNEL_LAYER_COLOR>("channel_layer_color", "/Animation/Channels/LayerColor=Layer Color",
                             kEffect | kSeparatorAfter),

    {CHANNEL_CAMERA_TRACK, "channel_camera_track", "/Animation/Channels/CameraTracking=Camera Tracking",
     OfDocument<&VexoDoc::fCameraTrack>},
    {CHANNEL_CAMERA_ZOOM, "channel_camera_zoom", "/Animation/Channels/CameraZoom=Camera Zoom",
     OfDocument<&VexoDoc::fCameraZoom>},
    {CHANNEL_CAMERA_ROLL, "channel_camera_roll", "/Animation/Channels/CameraRoll=Camera Roll",
     OfDocument<&VexoDoc::fCameraRoll>, kAngle},
    {CHANNEL_CAMERA_PANTILT, "channel_camera_pantilt", "/Animation/Channels/CameraPanTilt=Camera Pan/Tilt",
     OfDocument<&VexoDoc::fCameraPanTilt>, kAngle},

    {CHANNEL_LAYER_ALL, "channel_layer_all", "/Animation/Channels/AllChannels=All Channels", SummedChannel,
     kSeparatorAfter | kNoCurve, CountSummedChannels},
};

}  // namespace

ChannelGroups VexoLayer::Groups() const {
    return kGroups;
}

// Resets the answer but keeps noAllChannelsCount and noNames, which are the caller's requests.
// Without this, a reused info would carry values over from the group it described before.
void VexoLayer::InitChannelInfo(VexoLayerChannel* info) {
    VexoLayerChannel fresh;
    fresh.noAllChannelsCount = info->noAllChannelsCount;
    fresh.noNames = info->noNames;
    *info = std::move(fresh);
}

void VexoLayer::DescribeChannelGroup(const ChannelGroup& group, VexoLayerChannel* info) {
    InitChannelInfo(info);
    info->channelID = group.fID;
    // A caller that sets noNames is spared the image and text lookups, and finds both fields at
    // their defaults.
    if (!info->noNames) {
        info->icon = EngineHost::Current().ResourceImage(group.fIcon);
        info->name = AppString(group.fName);
    }
    info->separatorAfter = group.fFlags & kSeparatorAfter;
    info->selectionBased = group.fFlags & kSelectionBased;
    info->onOffDisplay = group.fFlags & kOnOff;
    info->toggleOnClick = group.fFlags & kToggleOnClick;
    // The flag is a negative one, so a group without flags shows a curve.
    info->showsCurve = !(group.fFlags & kNoCurve);
    info->angleChannel = group.fFlags & kAngle;
    info->markerChannel = group.fFlags & kMarkers;
}

// An index out of range yields a reset info rather than an error.
void VexoLayer::GetChannelInfo(int index, VexoLayerChannel* info, bool visibleOnly) {
    if (index < 0 || index >= NumChannels())
        return InitChannelInfo(info);

    const ChannelGroup& group = (visibleOnly ? VisibleGroups() : Groups())[index];
    DescribeChannelGroup(group, info);
    // With noAllChannelsCount set, a selection-based group reports 0, and the All Channels group
    // keeps the default count from the reset. Other groups are counted either way.
    if (info->noAllChannelsCount && (group.fFlags & kSelectionBased))
        info->subChannelCount = 0;
    else if (group.fID != CHANNEL_LAYER_ALL || !info->noAllChannelsCount)
        info->subChannelCount = group.Count(*this);
}

// Null can mean a bad index, a bad sub-channel, or a document channel asked for without a
// document, so callers have to test the result.
AnimChannel* VexoLayer::Channel(int index, int sub, VexoDoc* doc, bool visibleOnly) {
    if (index < 0 || index >= NumChannels())
        return nullptr;
    const ChannelGroup& group = (visibleOnly ? VisibleGroups() : Groups())[index];
    return sub >= 0 && sub < group.Count(*this) ? group.fChannel(*this, sub, doc) : nullptr;
}

// Visits this layer's channels but not those of its children. A channel that stands in several
// groups is visited once for each, so a visitor that must not repeat its work has to keep track,
// as CopyFrame does.
void VexoLayer::ForEachChannel(const ChannelVisitor& visit) {
    for (const ChannelGroup& group : Groups()) {
        // Selection-based groups are left out, and so is the All Channels group, which is a
        // summary rather than a group of its own.
        if ((group.fFlags & kSelectionBased) || group.fID == CHANNEL_LAYER_ALL)
            continue;
        // A group with fList is listed once, before its visits, and the size of that list replaces
        // Count.
        const std::vector<AnimChannel*> listed = group.fList ? group.fList(*this) : std::vector<AnimChannel*>();
        for (int sub = 0, count = group.fList ? int(listed.size()) : group.Count(*this); sub < count; ++sub) {
            if (AnimChannel* channel = group.fList ? listed[sub] : group.fChannel(*this, sub, nullptr))
                visit(*channel, group.fID, sub);
        }
    }
}

// Relies on the last group being the All Channels one. Passing no document is fine for
// SummedChannel, which does not use it.
void VexoLayer::ForEachSummedChannel(const std::function<void(AnimChannel&)>& visit) {
    const ChannelGroup& all = Groups().back();
    for (int sub = 0, count = all.Count(*this); sub < count; ++sub) {
        if (AnimChannel* channel = all.fChannel(*this, sub, nullptr))
            visit(*channel);
    }
}
