/*
 * Sets up a bone's channels and answers questions about its pose, such as its limited angle and
 * its sideways widening. The tags and two switches are packed into one integer on the motor speed
 * channel's frame-0 key, reached through TagsWord and SetTagBits. The selection calls go over the
 * array from Channels, while CopyAnimation picks its channels itself.
 */
#include "engine/skeleton/bone.h"

#include <algorithm>

namespace {

constexpr int kTagsMask = 0xFF;
constexpr int kLabelBit = 0x100;
constexpr int kArcSolverBit = 0x200;

// A bone squashed to nothing would be infinitely wide.
constexpr float kGreatestSquash = -0.99f;
constexpr float kGreatestCrossScale = 100.0001f;

// Key 0 is skipped, so the target keeps its own first value. The value is set before the
// interpolation, so that a key stands at that frame to receive it.
template <class Channel, class Transform>
void CopyKeysAfterFirst(const Channel& source, Channel& target, Transform transform) {
    for (int id = 1; id < source.CountKeys(); ++id) {
        const int frame = source.GetKeyWhen(id);
        InterpSetting interp;
        source.GetKeyInterpByID(id, interp);
        target.SetValue(frame, transform(source.GetValueByID(id)));
        target.SetKeyInterp(frame, interp);
    }
}

}  // namespace

M_Bone::M_Bone(int frame) {
    fPhysicsMotorSpeed.SetCurFrame(frame);
    fAnimPos.StartAt(frame, fPos);
    fAnimAngle.StartAt(frame, fAngle);
    fAnimScale.StartAt(frame, fScale);
    fTargetBone.StartAt(frame, kNone);
    fIKLock.StartAt(frame, false);
    fIKParentTarget.StartAt(frame, {0, 0});
    fIKGlobalAngle.StartAt(frame, 0);
    fBoneDynamics.StartAt(frame, false);
}

void M_Bone::SetName(const char* name) {
    fName = name;
    fName.Trim('"');
}

int M_Bone::TagsWord() const {
    InterpSetting interp;
    fPhysicsMotorSpeed.GetKeyInterp(0, interp);
    return interp.tags;
}

// Bits outside `mask` survive: with the label shown and tags 3 the word is 0x103, and SetTags(5)
// makes it 0x105. `bits` must lie within `mask`, as they are ORed in unmasked.
void M_Bone::SetTagBits(int mask, int bits) {
    InterpSetting interp;
    fPhysicsMotorSpeed.GetKeyInterp(0, interp);
    interp.tags = (interp.tags & ~mask) | bits;
    fPhysicsMotorSpeed.SetKeyInterp(0, interp);
}

int M_Bone::Tags() const {
    return TagsWord() & kTagsMask;
}

void M_Bone::SetTags(int tags) {
    SetTagBits(kTagsMask, tags);
}

bool M_Bone::IsLabelShowing() const {
    return (TagsWord() & kLabelBit) != 0;
}

void M_Bone::ShowLabel(bool show) {
    SetTagBits(kLabelBit, show ? kLabelBit : 0);
}

bool M_Bone::IsArcSolverEnabled() const {
    return (TagsWord() & kArcSolverBit) != 0;
}

void M_Bone::EnableArcSolver(bool enable) {
    SetTagBits(kArcSolverBit, enable ? kArcSolverBit : 0);
}

// The list must fill all kChannelCount entries: a shorter one would leave null pointers at the
// end, which the selection loops dereference.
std::array<AnimChannel*, M_Bone::kChannelCount> M_Bone::Channels() {
    return {&fPhysicsMotorSpeed, &fAnimPos,       &fAnimAngle,   &fAnimScale, &fTargetBone, &fIKLock,
            &fIKParentTarget,    &fIKGlobalAngle, &fBoneDynamics};
}

bool M_Bone::HasSelectedKeys() const {
    const auto channels = const_cast<M_Bone*>(this)->Channels();
    return std::any_of(channels.begin(), channels.end(),
                       [](const AnimChannel* channel) { return channel->HasSelectedKeys(); });
}

void M_Bone::DeselectKeys() {
    for (AnimChannel* channel : Channels())
        channel->DeselectKeys();
}

void M_Bone::CopyAnimation(const M_Bone* source, float posFactor) {
    if (std::fabs(posFactor) > kEpsilon) {
        CopyKeysAfterFirst(source->fAnimPos, fAnimPos, [&](QK_Vector2 pos) {
            // With a rest x of 4 here and 1 in the source, a source key at 3 and a factor of 0.5
            // give 4 + 2 * 0.5 = 5.
            return posFactor < 0 ? pos : RestPos() + (pos - source->RestPos()) * posFactor;
        });
    }
    const auto unchanged = [](auto value) { return value; };
    CopyKeysAfterFirst(source->fAnimAngle, fAnimAngle, unchanged);
    CopyKeysAfterFirst(source->fAnimScale, fAnimScale, unchanged);
    CopyKeysAfterFirst(source->fIKLock, fIKLock, unchanged);
    CopyKeysAfterFirst(source->fIKParentTarget, fIKParentTarget, unchanged);
    CopyKeysAfterFirst(source->fIKGlobalAngle, fIKGlobalAngle, unchanged);
    CopyKeysAfterFirst(source->fBoneDynamics, fBoneDynamics, unchanged);
}

float M_Bone::ConstrainAngle(float angle) const {
    if (!fConstraints)
        return angle;
    // The limits count from the frame-0 angle: rest 1.57 and maximum 1.22 turn an angle of 3 into
    // 2.79.
    const float rest = RestAngle();
    return angle < rest + fMinConstraint ? rest + fMinConstraint : std::min(angle, rest + fMaxConstraint);
}

float M_Bone::CrossScale() const {
    if (fScalingMode == kScaleUniformly)
        return fScale;
    if (fScalingMode != kSquashAndStretch)
        return 1;
    // With a factor of 1, scale 2 gives stretch 1 and half the width, and scale 0.5 gives -0.5 and
    // double. Below -0.99 the fixed cap replaces the division, whose divisor would reach zero at
    // -1.
    const float stretch = (fScale - 1) * fSquashStretchScaling;
    return stretch < kGreatestSquash ? kGreatestCrossScale : 1 / (1 + stretch);
}

bool M_Bone::IsFree() const {
    return fAngleControlParent < 0 && fPosControlParent < 0 && fScaleControlParent < 0 && !fBoneDynamics.value;
}
