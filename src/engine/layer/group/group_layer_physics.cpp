#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/physics/physics_steps.h"
#include "engine/physics/physics_world.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/layer_start_frame.h"

namespace {

constexpr float kFpsWithoutDocument = 24;

/// A plain group with physics on has a world of its own, whatever is around it.
bool RunsOwnWorld(const VexoLayer& layer) {
    return layer.LayerType() == LT_GROUP && AsGroup(&layer)->fEnablePhysics.value;
}

/// The layer's own body, or else that of its first bone with one. All of a layer's bodies are in one world.
const PhysicsBody* AnyBody(const VexoLayer& layer) {
    if (layer.fPhysicsBody || !layer.Skeleton())
        return layer.fPhysicsBody;
    for (const auto& [id, bone] : layer.Skeleton()->Bones()) {
        if (bone.fPhysicsBody)
            return bone.fPhysicsBody;
    }
    return nullptr;
}

template <class Visit>
void ForEachLayerIn(const PhysicsWorld* world, const VexoLayer& group, const Visit& visit) {
    for (const auto& child : group.Children()) {
        if (const PhysicsBody* body = AnyBody(*child); body && body->World() == world)
            visit(*child);
        ForEachLayerIn(world, *child, visit);
    }
}

/// Unlike `ClearPhysicsBodies`, this leaves the layer's children alone.
void ForgetOwnBodies(VexoLayer& layer, bool freeze) {
    const auto forget = [freeze](auto& holder) {
        if (freeze && holder.fPhysicsBody)
            holder.fPhysicsBody->Freeze();
        holder.fPhysicsBody = nullptr;
        holder.fPhysicsJoint = nullptr;
    };
    forget(layer);
    if (const M_Skeleton* skeleton = layer.Skeleton()) {
        for (auto [id, bone] : skeleton->Bones())
            forget(bone);
    }
}

/// On the way to `targetFrame`.
void StepToFrame(PhysicsWorld& world, PhysicsTrack* track, const VexoLayer& group, int docFrame, int targetFrame) {
    ForEachLayerIn(&world, group, [=](VexoLayer& layer) {
        const QK_Vector2 force = layer.fPhysicsOptions.fForceVector.GetValue(layer.DocToLayerFrame(docFrame - 1));
        if (layer.fPhysicsBody)
            layer.fPhysicsBody->SetFieldForce(force * kPhysicsUnitsPerLayerUnit);
    });
    const float fps = group.Doc() ? group.Doc()->Fps() : kFpsWithoutDocument;
    if (track)
        track->StepFrame(world, fps, targetFrame);
    else
        world.StepFrame(fps);
    ForEachLayerIn(&world, group, [=](VexoLayer& layer) { layer.ApplyPhysicsNudge(docFrame); });
}

}  // namespace

void GroupLayer::EnablePhysics(int docFrame, bool on) {
    const int layerFrame = DocToLayerFrame(docFrame);
    fEnablePhysics.SetValue(layerFrame, on);
    const int key = fEnablePhysics.GetClosestKeyID(layerFrame);
    if (key > 0 && fEnablePhysics.GetValueByID(key - 1) == on)
        fEnablePhysics.DeleteKeyByID(key);
    fEnablePhysics.SetCurFrame(fCurFrame);
    if (!fEnablePhysics.value)
        DeletePhysicsWorld();
}

bool GroupLayer::IsPhysicsEnabled(int docFrame) const {
    if (docFrame >= 0)
        return fEnablePhysics.GetValue(DocToLayerFrame(docFrame));
    for (int key = 0; key < fEnablePhysics.CountKeys(); ++key) {
        if (fEnablePhysics.GetValueByID(key))
            return true;
    }
    return false;
}

int GroupLayer::MostRecentPhysicsKeyframe(int docFrame) const {
    const int key = fEnablePhysics.GetClosestKeyID(DocToLayerFrame(docFrame));
    return SaturateToInt(int64_t{fEnablePhysics.GetKeyWhen(key)} - TotalTimingOffset());
}

void GroupLayer::UseBakedPhysics(bool on) {
    fUseBakedPhysics = on;
    if (on)
        InitializePhysics(0);
}

void GroupLayer::DeletePhysicsWorld() {
    fPhysicsTrack.reset();
    if (!fPhysicsWorld)
        return;
    ForEachLayerIn(fPhysicsWorld.get(), *this, [](VexoLayer& layer) { ForgetOwnBodies(layer, false); });
    fPhysicsWorld.reset();
}

void GroupLayer::LeavePhysics(VexoLayer& layer) {
    ForgetOwnBodies(layer, true);
    for (const auto& child : layer.Children())
        LeavePhysics(*child);
    if (GroupLayer* group = AsGroup(&layer)) {
        group->fPhysicsTrack.reset();
        group->fPhysicsWorld.reset();
    }
}

void GroupLayer::InitializePhysics(int docFrame) {
    DeletePhysicsWorld();
    ClearPhysicsBodies();
    if (!fEnablePhysics.value || fUseBakedPhysics)
        return;

    fPhysicsWorld = PhysicsWorld::Make(fGravity * kPhysicsUnitsPerLayerUnit);
    int layerCategory = 1;
    int groupCategory = 1;
    int boneGroup = 1;
    for (size_t i = 0; i < fLayers.size() && fPhysicsWorld; ++i) {
        VexoLayer& child = *fLayers[i];
        child.SetCurFrame(docFrame);
        int& category = child.LayerType() == LT_GROUP ? groupCategory : layerCategory;
        if (fPhysicsWorld && !RunsOwnWorld(child))
            child.BuildPhysicsBodies(docFrame, fPhysicsWorld.get(), category, boneGroup);
    }
    PhysicsSteps* steps = fDoc ? fDoc->SharedPhysicsSteps() : nullptr;
    fTrackedSteps = PhysicsSteps::SerialOf(steps);
    if (fPhysicsWorld && steps)
        fPhysicsTrack = steps->Track(fDoc->PhysicsStepsRole(), fDoc->LayerAbsoluteID(this), docFrame);
}

/// The layers of a nested group collide with each other and with static bodies only.
void GroupLayer::BuildPhysicsBodies(int frame, PhysicsWorld* world, int& category, int& group) {
    if (!IsFullyVisible())
        return;
    if (!fEnablePhysics.value)
        ++category;
    int ownCategory = category;
    for (const auto& child : fLayers) {
        if (!RunsOwnWorld(*child))
            child->BuildPhysicsBodies(frame, world, child->LayerType() == LT_GROUP ? category : ownCategory, group);
    }
}

void GroupLayer::ClearPhysicsBodies() {
    VexoLayer::ClearPhysicsBodies();
    for (const auto& child : fLayers) {
        if (!RunsOwnWorld(*child))
            child->ClearPhysicsBodies();
    }
}

bool GroupLayer::StepPhysics(int fromDocFrame, int docFrame) {
    // No story is this long; the limit keeps a wild key frame from stalling the program.
    constexpr int kLongestRun = 1000000;

    const int start = fEnablePhysics.value && !fUseBakedPhysics ? MostRecentPhysicsKeyframe(docFrame) : INT_MAX;
    if (docFrame < start || int64_t{docFrame} - start > kLongestRun) {
        DeletePhysicsWorld();
        return false;
    }
    // The page's first frame shows the layers as they are keyed, and the world is built again after it.
    const int first = PageStartFrame(*this);
    if (docFrame <= first || docFrame == fromDocFrame)
        return false;

    int reached = fromDocFrame;
    // A world that took its steps from a record the document no longer shares could not take them on itself, and
    // one built before the document shared a record would step alone while the record kept every step for it.
    const bool untracked = fTrackedSteps != PhysicsSteps::SerialOf(fDoc ? fDoc->SharedPhysicsSteps() : nullptr);
    if (!fPhysicsWorld || untracked || reached == first || reached < start || docFrame < reached) {
        InitializePhysics(start);
        reached = start - 1;
    }
    while (reached < docFrame && fPhysicsWorld) {
        StepToFrame(*fPhysicsWorld, fPhysicsTrack.get(), *this, ++reached, docFrame);
        for (size_t i = 0; i < fLayers.size(); ++i) {
            if (fLayers[i]->IsFullyVisible(fDoc, false, false, -1))
                fLayers[i]->SetCurFrame(reached);
        }
    }
    return reached == docFrame;
}
