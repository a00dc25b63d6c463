/*
 * Converts between document frames and a layer's own, and brings the layer's state to a frame.
 * fCurFrame holds a layer frame, while the `docFrame` parameters count document frames.
 * SetCurFrame is the hub: it moves the channels, checks and drives the physics body, then blends
 * smart bones, and the other functions that change the frame go through it.
 */
#include <cstdint>

#include "base/util/prefetch.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/layer_channel_table.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/physics/physics_body.h"
#include "engine/story/layer_start_frame.h"

namespace {

GroupLayer* AsPlainGroup(VexoLayer* layer) {
    return layer && layer->LayerType() == LT_GROUP ? static_cast<GroupLayer*>(layer) : nullptr;
}

}  // namespace

// Adds the offsets of the layer and its ancestors up to, but not including, the nearest particle
// layer above: 5 in a group of 10 under a particle layer of 100 gives 15. The sum is 64-bit and
// brought into int range at the end, so large offsets do not wrap.
int VexoLayer::TotalTimingOffset() const {
    if (IsEditingPose())
        return 0;
    int64_t total = fTimingOffset;
    for (const VexoLayer* outer = fParent; outer && outer->LayerType() != LT_PARTICLE; outer = outer->fParent)
        total += outer->fTimingOffset;
    return SaturateToInt(total);
}

int VexoLayer::DocToLayerFrame(int docFrame) const {
    return SaturateToInt(int64_t{docFrame} + TotalTimingOffset());
}

int VexoLayer::CurDocFrame() const {
    return SaturateToInt(int64_t{fCurFrame} - TotalTimingOffset());
}

void VexoLayer::SetTimingOffset(int frames) {
    if (IsEditingPose())
        return;
    // Read before the offset changes, because CurDocFrame depends on it. With layer frame 35 and a
    // total of 15 the document frame is 20; lowering the offset by 10 then gives layer frame 25.
    const int docFrame = CurDocFrame();
    fTimingOffset = frames;
    SetCurFrame(docFrame);
}

void VexoLayer::SetCurFrame(int docFrame) {
    fCurFrame = DocToLayerFrame(docFrame);
    for (const LayerChannelEntry& entry : LayerChannelTable())
        entry.fChannel.fSetCurFrame(*this, fCurFrame);
    fPhysicsOptions.fMotorSpeed.SetCurFrame(fCurFrame);
    fPhysicsOptions.fForceVector.SetCurFrame(fCurFrame);

    // A body that no longer has a simulating group is dropped before it could be driven.
    // DrivePhysicsBody uses fPhysicsBody without testing it, hence the check below.
    ValidatePhysics(docFrame);
    if (fPhysicsBody)
        DrivePhysicsBody(docFrame);
    // Comes last, since the channels above would overwrite what it blends in.
    BlendSmartBonesOnLayer(docFrame);
}

// The channels open the layer, followed by the other fields that setting its frame reads, up to fTimelineMarkers.
// Fetching the rest of the layer too, or its drawing, would push out as much as it brings. That head is asked for two
// layers ahead; one layer ahead, when the head has arrived, what its lists point to.
void VexoLayer::PrefetchAhead(LayerSpan layers, size_t index) {
    if (index + 2 < layers.size()) {
        const VexoLayer& later = *layers[index + 2];
        const char* start = reinterpret_cast<const char*>(&later);
        const char* end = reinterpret_cast<const char*>(&later.fTimelineMarkers);
        // The range ends where fTimelineMarkers starts, so the order of fields in the class
        // decides what is fetched.
        PrefetchBytes(start, size_t(end - start));
    }
    if (index + 1 < layers.size())
        layers[index + 1]->PrefetchFrameData();
}

void VexoLayer::SetCurFrameFromDoc(VexoDoc* doc) {
    if (AncestorParticleLayer())
        return;
    const int layerFrame = DocToLayerFrame(doc->CurFrame());
    // The curve that a layer bends along can change while the frame stays.
    const bool bending = LayerType() == LT_VECTOR && fFollowLayer && fFollowCurve && fFollowBending;
    if (layerFrame != fCurFrame || bending || (LayerType() == LT_PARTICLE && layerFrame == 0))
        SetCurFrame(doc->CurFrame());
}

void VexoLayer::UpdateCurFrame(bool previousFirst) {
    // Setting the same frame again refreshes the layer's values. With `previousFirst` the frame
    // before is set first, unless the document frame is 0 or less.
    const int docFrame = CurDocFrame();
    if (previousFirst && docFrame > 0)
        SetCurFrame(docFrame - 1);
    SetCurFrame(docFrame);
}

bool VexoLayer::IsPhysicsInEffect(int frame) {
    if (LayerType() != LT_GROUP && !fPhysicsOptions.fPhysicsEnabled)
        return false;
    // A group starts with itself, whatever its own fPhysicsEnabled says; other layers start with
    // the parent.
    for (VexoLayer* layer = LayerType() == LT_GROUP ? this : fParent; layer; layer = layer->fParent) {
        if (layer->IsGroupType() && static_cast<GroupLayer*>(layer)->IsPhysicsEnabled(frame))
            return true;
    }
    return false;
}

VexoLayer* VexoLayer::PhysicsParent(int docFrame) {
    if (GroupLayer* self = AsPlainGroup(this); self && self->IsPhysicsEnabled(docFrame) && self->UsingBakedPhysics())
        return this;
    // The climb ends at the first ancestor that is not LT_GROUP, such as a bone layer, while baked
    // or disabled groups are passed over.
    for (GroupLayer* group = AsPlainGroup(fParent); group; group = AsPlainGroup(group->Parent())) {
        if (group->IsPhysicsEnabled(docFrame) && !group->UsingBakedPhysics())
            return group;
    }
    return nullptr;
}

void VexoLayer::ValidatePhysics(int docFrame) {
    if (fPhysicsBody && (!fPhysicsOptions.fPhysicsEnabled || !PhysicsParent(docFrame)))
        VexoLayer::ClearPhysicsBodies();
}

void VexoLayer::ClearPhysicsBodies() {
    fPhysicsBody = nullptr;
    fPhysicsJoint = nullptr;
}

std::optional<QK_Vector2> VexoLayer::NudgeAt(int docFrame) const {
    const int layerFrame = DocToLayerFrame(docFrame);
    // A nudge needs a key exactly on this frame, so it does not act between keys, and none acts on
    // or before the page's start frame.
    if (!fPhysicsNudge.HasKey(layerFrame) || docFrame <= PageStartFrame(*this))
        return std::nullopt;
    const QK_Vector2 nudge = fPhysicsNudge.GetValue(layerFrame);
    return nudge.SquaredMag() > kEpsilon ? std::optional(nudge * kPhysicsUnitsPerLayerUnit) : std::nullopt;
}

void VexoLayer::ApplyPhysicsNudge(int docFrame) {
    if (const auto nudge = NudgeAt(docFrame); nudge && fPhysicsBody)
        fPhysicsBody->ApplyImpulse(*nudge);
}

void VexoLayer::DrivePhysicsBody(int docFrame) {
    if (fPhysicsJoint && fPhysicsOptions.fEnableMotor && docFrame > PageStartFrame(*this))
        fPhysicsJoint->SetMotorSpeed(fPhysicsOptions.fMotorSpeed.value);

    const int interval = fPhysicsOptions.fRespawnInterval;
    if (interval <= 0 || docFrame - fLastRespawnFrame < interval)
        return;
    fPhysicsBody->Restart(fPhysicsSpawnPos, fPhysicsOptions.fInitialVelocity * kPhysicsUnitsPerLayerUnit,
                          fPhysicsOptions.fSleeping);
    // Moves on by whole intervals, which keeps the rhythm after a jump: with interval 24, last
    // respawn 0 and frame 60 it becomes 48, so the next restart is due at 72 and not at 84.
    fLastRespawnFrame += (docFrame - fLastRespawnFrame) / interval * interval;
}
