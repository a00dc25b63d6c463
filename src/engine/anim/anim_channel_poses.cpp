/*
 * Keeps a channel's named actions and the keys that play them. An action is itself a channel of
 * the same type, held in the store's fPoses, and a key of mode INTERP_POSE refers to it by its
 * place in that list, kept in val1. Callers use names, with null or empty for the main timeline,
 * so a change of places must be carried through to both the keys and fActivePose.
 */
#include "base/math/numeric.h"
#include "engine/anim/anim_channel.h"
#include "engine/anim/key_time.h"

namespace {

constexpr float kReferenceVal2 = -1;

bool NamesMainTimeline(const char* name) {
    return !name || !*name;
}

}  // namespace

AnimChannel::PoseInsertion::PoseInsertion(AnimChannel& channel)
    : fChannel(channel), fPose(std::exchange(channel.fActivePose, kNoPose)) {}

const AnimChannel* AnimChannel::PoseInsertion::Source(const char* name) const {
    const AnimChannel* source = NamesMainTimeline(name) ? &fChannel : fChannel.PoseByName(name);
    return source && source->Duration() > 0 ? source : nullptr;
}

AnimChannel* AnimChannel::Pose(int index) const {
    return index >= 0 && index < PoseCount() ? fStore->fPoses[index].fChannel.get() : nullptr;
}

const char* AnimChannel::PoseName(int index) const {
    return Pose(index) ? fStore->fPoses[index].fName.Buffer() : nullptr;
}

int AnimChannel::PoseIndex(const char* name) const {
    for (int index = 0; index < PoseCount(); ++index) {
        if (fStore->fPoses[index].fName == name)
            return index;
    }
    return kNoPose;
}

void AnimChannel::SetActivePose(const char* name) {
    fActivePose = kNoPose;
    if (!NamesMainTimeline(name)) {
        int index = PoseIndex(name);
        if (index == kNoPose) {
            // A full list takes no new name: the main timeline is then left active.
            if (PoseCount() == kMaxPoses) {
                SetCurFrame(fCurFrame);
                return;
            }
            index = PoseCount();
            Store().fPoses.push_back({name, NewOfSameType()});
        }
        // Done while fActivePose is still kNoPose, with the main timeline active; the index is set
        // last.
        AddKey(0);
        MirrorFirstValue();
        fActivePose = static_cast<std::int16_t>(index);
    }
    SetCurFrame(fCurFrame);
}

void AnimChannel::RenamePose(const char* oldName, const char* newName) {
    if (const int index = PoseIndex(oldName); index != kNoPose)
        fStore->fPoses[index].fName = newName;
}

// Erasing moves the later actions down one place. With index 1 deleted, keys that play action 1 go
// to the default mode, those that play 2 now hold 1, and those that play 0 stay as they are.
void AnimChannel::DeletePoseAt(int index) {
    if (fActivePose == index)
        SetActivePose(nullptr);
    else if (fActivePose > index)
        --fActivePose;
    fStore->fPoses.erase(fStore->fPoses.begin() + index);

    for (int id = 0; id < KeyCount(); ++id) {
        if (Key(id).fInterp.interpMode != INTERP_POSE)
            continue;
        InterpSetting& interp = EditKey(id).fInterp;
        if (interp.PoseIndex() == index)
            interp.SetDefaultMode();
        else if (interp.PoseIndex() > index)
            interp.val1 -= 1;
    }
}

void AnimChannel::DeletePose(const char* name) {
    if (const int index = PoseIndex(name); index != kNoPose)
        DeletePoseAt(index);
}

void AnimChannel::DeleteAllPoses() {
    // Taken from the end, so that no remaining action changes its index.
    while (PoseCount() > 0)
        DeletePoseAt(PoseCount() - 1);
    SetCurFrame(fCurFrame);
}

void AnimChannel::InsertPoseByReference(const char* name, int frame) {
    const int index = PoseIndex(name);
    const int duration = index == kNoPose ? 0 : Pose(index)->Duration();
    if (duration <= 0)
        return;

    const PoseInsertion insertion(*this);
    AnimChannel& target = insertion.Target();
    // Keys on either side hold the timeline's value up to the action, and the action's last value after it.
    const bool animated = duration >= 2;
    if (animated && frame > 1)
        target.AddKey(frame - 1);
    target.AddKey(frame);
    target.SetKeyInterp(frame, INTERP_POSE, static_cast<float>(index), kReferenceVal2);

    // Frame 1 of the action falls on the key itself, hence the - 1: an action of 10 frames placed
    // at 20 ends on 29.
    const int lastFrame = SaturateToInt(WideFrame{frame} + duration - 1);
    // With no later key there is nothing to close off, and the action goes on supplying the value.
    const int next = target.GetNextKeyID(frame);
    if (animated && next >= 0 && target.GetKeyWhen(next) > lastFrame)
        target.AddKey(lastFrame);
}
