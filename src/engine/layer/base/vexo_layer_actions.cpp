/*
 * Keeps a layer's named actions in step across three places: its own ordered list, its animation
 * channels and its child layers. Renaming, deleting and activating update this layer first and
 * then recurse, while inserting touches channels and leaves the list alone. The list also caches
 * each action's measured duration until the next activation. An empty action name stands for the
 * base animation.
 */
#include <algorithm>

#include "engine/layer/base/vexo_layer.h"

// Names are taken as copies: a caller may pass the text of an action that the operation changes or removes.

const char* VexoLayer::PoseName(int index) const {
    return index >= 0 && index < CountPoses() ? fActions[index].fName.Buffer() : "";
}

// The ID is a position in the list, so deleting or reordering actions can change it. An unknown
// name gives -1.
int VexoLayer::GetPoseID(const char* name) const {
    const auto found = std::ranges::find_if(fActions, [name](const Action& action) { return action.fName == name; });
    return found == fActions.end() ? -1 : int(found - fActions.begin());
}

int VexoLayer::PoseKey(int index) const {
    // Keys belong to the first kMostActionKeys positions; later actions report 0 and ignore
    // SetPoseKey.
    return index >= 0 && index < std::min(CountPoses(), kMostActionKeys) ? fActions[index].fKey : 0;
}

void VexoLayer::SetPoseKey(int index, int key) {
    if (index >= 0 && index < std::min(CountPoses(), kMostActionKeys))
        fActions[index].fKey = key;
}

void VexoLayer::ClearPoseList() {
    fActions.clear();
    fCurrentAction = "";
}

void VexoLayer::ForgetPoseDurations() {
    for (Action& action : fActions)
        action.fDuration = Action::kUnmeasured;
}

void VexoLayer::ActivatePose(const char* name, bool create) {
    const QK_String wanted = name;
    // Happens before any return, so even an activation refused for want of the action makes
    // PoseDuration measure again.
    ForgetPoseDurations();
    if (!wanted.IsEmpty() && !HasPose(wanted)) {
        if (!create)
            return;
        fActions.push_back({wanted});
    }
    // An unchanged name skips the channels but not the children, as a child may still be on
    // another action or lack this one.
    if (wanted != fCurrentAction) {
        fCurrentAction = wanted;
        ForEachChannel([&](AnimChannel& channel, int, int) { channel.SetActivePose(wanted); });
    }
    if (!*fTimelineMarkers.GetValue(0))
        RestoreMarkerBase();
    for (const auto& child : Children())
        child->ActivatePose(wanted, true);
}

void VexoLayer::InsertPose(const char* name, int frame, bool byReference) {
    if (!name || fCurrentAction == name)
        return;
    // Used for this layer's channels only. Children get the document frame, since each converts it
    // with its own timing.
    const int layerFrame = DocToLayerFrame(frame);
    ForEachChannel([=](AnimChannel& channel, int, int) {
        if (byReference)
            channel.InsertPoseByReference(name, layerFrame);
        else
            channel.InsertPose(name, layerFrame);
    });
    for (const auto& child : Children())
        child->InsertPose(name, frame, byReference);
}

void VexoLayer::RenamePose(const char* from, const char* to) {
    const QK_String oldName = from;
    const QK_String newName = to;
    const int id = GetPoseID(oldName);
    if (id < 0)
        return;
    fActions[id].fName = newName;
    ForEachChannel([&](AnimChannel& channel, int, int) { channel.RenamePose(oldName, newName); });
    for (const auto& child : Children())
        child->RenamePose(oldName, newName);
    // fCurrentAction still holds the old name here, so ActivatePose sees a change and switches the
    // channels, which by now know the new name.
    if (fCurrentAction == oldName)
        ActivatePose(newName, true);
}

void VexoLayer::DeletePose(const char* name) {
    if (!name)
        return;
    const QK_String doomed = name;
    // A missing list entry doesn't end the deletion: channels and children may hold the action
    // without it.
    if (const int id = GetPoseID(doomed); id >= 0)
        fActions.erase(fActions.begin() + id);
    ForEachChannel([&](AnimChannel& channel, int, int) { channel.DeletePose(doomed); });
    for (const auto& child : Children())
        child->DeletePose(doomed);
    if (fCurrentAction == doomed)
        ActivatePose(nullptr, true);
}

void VexoLayer::ReorderPose(const char* name, const char* after) {
    const QK_String moved = name;
    const QK_String anchor = after;
    const int from = GetPoseID(moved);
    if (from >= 0 && moved != anchor && (anchor.IsEmpty() || HasPose(anchor))) {
        Action action = std::move(fActions[from]);
        fActions.erase(fActions.begin() + from);
        // The anchor is looked up after the erase, because that shifts positions. Moving A after C
        // in A, B, C leaves B, C; C is then at 1, and A goes in at 2. An empty anchor means the
        // front.
        fActions.insert(fActions.begin() + (anchor.IsEmpty() ? 0 : GetPoseID(anchor) + 1), std::move(action));
    }
    for (const auto& child : Children())
        child->ReorderPose(moved, anchor);
}

// The longest duration among this layer's channels and all its descendants, or 0 if none has the
// action. The result is cached only for a listed action; otherwise each call measures afresh.
int VexoLayer::PoseDuration(const char* name) {
    const int id = GetPoseID(name);
    if (id >= 0 && fActions[id].fDuration != Action::kUnmeasured)
        return fActions[id].fDuration;

    int duration = 0;
    ForEachChannel([&](AnimChannel& channel, int, int) {
        if (const AnimChannel* action = channel.PoseByName(name))
            duration = std::max(duration, action->Duration());
    });
    for (const auto& child : Children())
        duration = std::max(duration, child->PoseDuration(name));
    if (id >= 0)
        fActions[id].fDuration = duration;
    return duration;
}
