/*
 * Keeps a layer's name, flags and effect channels in step with what depends on them. Rename cleans
 * the text, makes it unique within a switch and hands it to SetName, which carries the switch's
 * keys over before it stores the name and posts a notification. What the layer shows of its
 * quality flags also depends on the global settings or those of a fast render.
 */
#include "engine/layer/base/vexo_layer.h"

#include <algorithm>
#include <cstdlib>

#include "base/message/qk_notification_center.h"
#include "base/util/uuid.h"
#include "engine/document/vexo_doc.h"
#include "engine/engine_destruction_hook.h"
#include "engine/layer/base/layer_channel_table.h"
#include "engine/layer/base/typed_channel.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/vexo_globals.h"

namespace {

constexpr const char* kFaceCameraModeKey = "QK_FaceCameraMode";

constexpr int kDefaultQualityFlags = LDQ_WIREFRAME | LDQ_FILLS | LDQ_OUTLINES | LDQ_IMAGES | LDQ_IMAGES_HQ |
                                     LDQ_MASKING | LDQ_TRANSPARENCY | LDQ_ANTIALIASING | LDQ_BRUSHES |
                                     LDQ_SHAPE_EFFECTS | LDQ_LABELS;

QK_String CleanName(const char* text) {
    std::string name = QK_String(text).Std();
    std::erase(name, '"');
    // Without a line break the whole text stays; a text that starts with one gives an empty name.
    return name.substr(0, name.find_first_of("\n\r"));
}

}  // namespace

VexoLayer::VexoLayer() : fRandomNum(int(random())), fUUID(generateUUID()), fQualityFlags(kDefaultQualityFlags) {
    RestoreMarkerBase();
}

VexoLayer::~VexoLayer() {
    ReportDestruction(this);
}

void VexoLayer::RestoreMarkerBase() {
    fTimelineMarkers.SetValue(kMarkerBaseFrame, "");
    if (!*fTimelineMarkers.GetValue(0))
        fTimelineMarkers.DeleteKey(0);
}

void VexoLayer::SetName(const char* text) {
    const QK_String name = CleanName(text);
    if (fParent && fParent->LayerType() == LT_SWITCH) {
        AnimString& values = *static_cast<SwitchLayer*>(fParent)->SwitchValues();
        // Keys are matched against the old name, so this has to run before fName changes. The
        // channel's current value is held apart from its keys and gets the same replacement below.
        values.TransformValues([&](const QK_String& value) { return value == fName ? name : value; });
        if (values.value == fName)
            values.value = name;
    }
    fName = name;

    QK_Message message(NOTIFY_LAYER_RENAMED);
    message.SetPtr("VexoDoc", fDoc);
    message.SetPtr("VexoLayer", this);
    QK_NotificationCenter::SharedCenter()->PostNotification(message);
}

void VexoLayer::Rename(const char* text) {
    // Compared as the layer will keep it, or a sibling's name in quotes would pass as a new one.
    QK_String name = CleanName(text);
    if (fParent && fParent->LayerType() == LT_SWITCH && name != fName)
        static_cast<SwitchLayer*>(fParent)->UniqueName(name);
    SetName(name);
}

// Writes fName directly, so unlike SetName it posts no notification and leaves the keys of a
// parent switch alone.
void VexoLayer::MakeNameUniqueInGroup() {
    const auto isTaken = [this] {
        return std::ranges::any_of(fParent->Children(),
                                   [this](const auto& other) { return other.get() != this && fName == other->Name(); });
    };
    // A trailing number is replaced, not extended: if "Arm 3" is taken, "Arm 2" is tried first,
    // then "Arm 3" and "Arm 4", until no sibling has the name.
    const QK_String base = fName.RightAfter(' ').AsInt() != 0 ? fName.LeftToLast(' ') : fName;
    for (int counter = 2; fParent && isTaken(); ++counter)
        fName = QK_String::StringWithFormat("%s %d", base.Buffer(), counter);
}

QK_String VexoLayer::Description() const {
    // Indexed by the layer's type code, so the words have to keep the order of the LT_ codes.
    constexpr const char* kTypeWords[] = {"Unknown",  "Vector", "Image", "Group", "Bone",  "Switch",
                                          "Particle", "Note",   "3D",    "Audio", "Patch", "Text"};
    const int type = LayerType() >= 0 && LayerType() < std::ssize(kTypeWords) ? LayerType() : LT_UNKNOWN;
    return QK_String::StringWithFormat("VexoLayer ID: %s - Type: %-8s - Name: \"%s\"", UUID(), kTypeWords[type],
                                       Name());
}

void VexoLayer::SetLocked(bool locked) {
    fLocked = locked;
    QK_Message message(NOTIFY_LAYER_LOCK_CHANGED);
    message.SetPtr("VexoLayer", this);
    QK_NotificationCenter::SharedCenter()->PostNotification(message);
}

int VexoLayer::EffectiveQualityFlags(const VexoRenderOptions* options) const {
    return fQualityFlags & (options && options->fFastRender ? options->fQualityFlags : VexoGlobals::QualityFlags);
}

// Gives FC_CAMERA_Y when no mode is stored, also for a layer that does not face the camera;
// DoesFaceCamera tells the two apart.
int VexoLayer::FaceCameraMode() const {
    return fMetadata.GetOr<int>(kFaceCameraModeKey, FC_CAMERA_Y);
}

void VexoLayer::SetFaceCamera(bool on, int mode) {
    fFaceCamera = on && mode != FC_NONE;
    if (fFaceCamera)
        fMetadata.Set(kFaceCameraModeKey, mode);
    else
        fMetadata.Remove(kFaceCameraModeKey);
}

int VexoLayer::ShowConstructionCurves(bool show) {
    fQualityFlags = show ? fQualityFlags | LDQ_WIREFRAME : fQualityFlags & ~LDQ_WIREFRAME;
    return fQualityFlags;
}

bool VexoLayer::ConstructionCurvesOn(const VexoLayer* current) const {
    if (!(VexoGlobals::QualityFlags & LDQ_WIREFRAME))
        return false;
    if ((fQualityFlags & LDQ_WIREFRAME) || this == current || (fDoc && fDoc->DrawingLayer() == this))
        return true;
    // With nothing else drawn, the children of the selected group would be invisible.
    const bool drawsShapes = VexoGlobals::QualityFlags & (LDQ_FILLS | LDQ_OUTLINES);
    // Reaches only the direct children of the selected layer, and only while fills and outlines
    // are both off globally.
    return !drawsShapes && fDoc && fParent && fParent == fDoc->SelLayer();
}

void VexoLayer::SetAnimatedLayerEffects(bool on) {
    fAnimatedLayerEffects = on;
    if (on)
        return;
    for (const LayerChannelEntry& entry : LayerChannelTable()) {
        if (!(entry.fFlags & LayerChannelEntry::kCollapses))
            continue;
        VisitTypedChannel(entry.fChannel(*this), [this](auto& channel) {
            // Read before the clear, which would take the value with it. With a total offset of 10
            // and the document at frame 24, the value shown at layer frame 34 becomes the key at
            // layer frame 10, which is document frame 0.
            const auto shown = ValueAt(channel, fCurFrame);
            channel.Clear(TotalTimingOffset());
            channel.SetValue(TotalTimingOffset(), shown);
        });
    }
}

// A flat unit square about the origin, whatever the frame, for kinds that do not override it.
QK_BBox VexoLayer::Bounds(int) {
    QK_BBox bounds;
    bounds.AccumulatePoint(QK_Vector3(-0.5f, -0.5f, 0));
    bounds.AccumulatePoint(QK_Vector3(0.5f, 0.5f, 0));
    return bounds;
}
