/*
 * Reads and writes the interpolation and the selection of keys, found by frame or by ID. Both
 * look-ups give a KeyRef to a record in the main timeline or the active action: getters read
 * through it, while setters hand a whole setting back through KeyRef::SetInterp. A frame without a
 * key is passed over silently, but a bad ID prints a script error.
 */
#include <algorithm>

#include "base/math/numeric.h"
#include "engine/anim/anim_channel.h"
#include "engine/anim/key_time.h"

namespace {

// A cubic Bezier whose handles each span a third of the segment runs evenly in time, so the slopes
// alone shape it.
constexpr float kFittedHandleLength = 1.0f / 3;

void GiveMode(const InterpSetting& interp, int* mode, float* val1, float* val2) {
    if (mode)
        *mode = interp.interpMode;
    if (val1)
        *val1 = interp.val1;
    if (val2)
        *val2 = interp.val2;
}

}  // namespace

void AnimChannel::KeyRef::SetInterp(const InterpSetting& interp) const {
    fTimeline->SetKeyRecordInterp(fID, interp);
    // A change to key 0 is passed on to the first key of each action that has keys.
    if (fID != 0)
        return;
    for (int index = 0; index < fTimeline->PoseCount(); ++index) {
        AnimChannel& pose = *fTimeline->Pose(index);
        if (pose.KeyCount() > 0)
            pose.SetKeyRecordInterp(0, interp);
    }
}

// The getters and the setters share these two look-ups; only the setters write through what they find.
AnimChannel::KeyRef AnimChannel::RecordAt(int frame) const {
    const int id = KeyAt(frame);
    // Key 0 of the main timeline wins over the active action; other frames are left to the action.
    // With main keys at 0 and 10 and action keys at 0 and 5, frame 5 gives the action's key 1 and
    // frame 10 gives none.
    if (id != 0 && fActivePose != kNoPose)
        return Pose(fActivePose)->RecordAt(frame);
    return id < 0 ? KeyRef() : KeyRef{const_cast<AnimChannel*>(this), id};
}

AnimChannel::KeyRef AnimChannel::RecordByID(int id, const char* operation) const {
    const AnimChannel& timeline = id == 0 ? *this : Active();
    return timeline.CheckKeyID(id, "AnimChannel", operation) ? KeyRef{const_cast<AnimChannel*>(&timeline), id}
                                                             : KeyRef();
}

void AnimChannel::FitBezierHandles(int id, InterpSetting& interp) const {
    // A value with one dimension fills all the handles.
    const int dimensions = Kind().fBezierDimensions;
    const int handles = dimensions == 1 ? InterpSetting::kMaxDimensions : dimensions;
    const bool hasNext = id + 1 < KeyCount();
    for (int handle = 0; handle < handles; ++handle) {
        const int dimension = std::min(handle, dimensions - 1);
        // The arriving slope is taken over the last frame before the next key, from 19 to 20 for a
        // key at 20. Without a next key it is flat.
        const float arriving = hasNext ? Slope(SaturateToInt(WideFrame{Key(id + 1).fWhen} - 1), dimension) : 0;
        // The slope is a change per one frame, so a slope of 1 becomes an angle of about 0.785
        // radians, or 45 degrees.
        interp.SetBezierOutAngle(handle, std::atan2(Slope(Key(id).fWhen, dimension), 1.0f));
        interp.SetBezierInAngle(handle, std::atan2(arriving, 1.0f));
    }
    interp.SetBezierOutPercentage(InterpSetting::kAllDimensions, kFittedHandleLength);
    interp.SetBezierInPercentage(InterpSetting::kAllDimensions, kFittedHandleLength);
}

void AnimChannel::SetKeyInterp(int frame, int mode, float val1, float val2) {
    const KeyRef key = RecordAt(frame);
    if (!key)
        return;
    InterpSetting interp = key.Interp();
    interp.SetMode(mode, val1, val2);
    // The handles are fitted into the copy while the timeline still holds the old mode, since
    // Slope has to measure the curve as it was before the change.
    if (mode == INTERP_BEZIER)
        key.fTimeline->FitBezierHandles(key.fID, interp);
    key.SetInterp(interp);
}

void AnimChannel::SetKeyInterp(int frame, const InterpSetting& interp) {
    if (const KeyRef key = RecordAt(frame))
        key.SetInterp(interp);
}

void AnimChannel::GetKeyInterp(int frame, InterpSetting& interp) const {
    if (const KeyRef key = RecordAt(frame)) {
        interp = key.Interp();
    } else {
        interp.SetDefaultMode();
        interp.hold = 0;
    }
}

// These read the record where it is: a copy would copy its Bezier handles too, and reading allocates nothing.
void AnimChannel::GetKeyInterp(int frame, int* mode, float* val1, float* val2) const {
    if (const KeyRef key = RecordAt(frame))
        GiveMode(key.Interp(), mode, val1, val2);
    else
        GiveMode(InterpSetting::ForNewKey(), mode, val1, val2);
}

int AnimChannel::GetKeyInterpMode(int frame) const {
    int mode;
    GetKeyInterp(frame, &mode, nullptr, nullptr);
    return mode;
}

void AnimChannel::SetKeyInterpByID(int id, int mode, float val1, float val2) {
    if (const KeyRef key = RecordByID(id, "SetKeyInterpByID")) {
        InterpSetting interp = key.Interp();
        interp.SetMode(mode, val1, val2);
        key.SetInterp(interp);
    }
}

void AnimChannel::SetKeyInterpByID(int id, const InterpSetting& interp) {
    if (const KeyRef key = RecordByID(id, "SetKeyInterpByID"))
        key.SetInterp(interp);
}

void AnimChannel::GetKeyInterpByID(int id, InterpSetting& interp) const {
    if (const KeyRef key = RecordByID(id, "GetKeyInterpByID"))
        interp = key.Interp();
}

void AnimChannel::GetKeyInterpByID(int id, int* mode, float* val1, float* val2) const {
    if (const KeyRef key = RecordByID(id, "GetKeyInterpByID"))
        GiveMode(key.Interp(), mode, val1, val2);
    else
        GiveMode(InterpSetting(), mode, val1, val2);
}

int AnimChannel::GetKeyInterpModeByID(int id) const {
    const KeyRef key = RecordByID(id, "GetKeyInterpModeByID");
    return key ? key.Interp().interpMode : INTERP_SMOOTH;
}

void AnimChannel::SetKeySelected(int frame, bool selected) {
    InterpSetting interp;
    GetKeyInterp(frame, interp);
    interp.SetSelected(selected);
    SetKeyInterp(frame, interp);
}

bool AnimChannel::IsKeySelected(int frame) const {
    const KeyRef key = RecordAt(frame);
    // RecordAt may find the main timeline's key 0 at a frame where the active action has no key;
    // HasKey asks the action and rules that out.
    return key && HasKey(frame) && key.Interp().IsSelected();
}

void AnimChannel::SetKeySelectedByID(int id, bool selected) {
    // With a bad ID both calls below print an error, and this default setting is not stored.
    InterpSetting interp;
    GetKeyInterpByID(id, interp);
    interp.SetSelected(selected);
    SetKeyInterpByID(id, interp);
}

bool AnimChannel::IsKeySelectedByID(int id) const {
    const KeyRef key = RecordByID(id, "GetKeyInterpByID");
    return key && key.Interp().IsSelected();
}

bool AnimChannel::HasSelectedKeys() const {
    for (int id = 0; id < CountKeys(); ++id) {
        if (IsKeySelectedByID(id))
            return true;
    }
    return false;
}

// ID 0 is the main timeline's key, from which SetInterp reaches the actions; the later keys are
// deselected in the active timeline only.
void AnimChannel::DeselectKeys() {
    for (int id = 0; id < CountKeys(); ++id)
        SetKeySelectedByID(id, false);
}
