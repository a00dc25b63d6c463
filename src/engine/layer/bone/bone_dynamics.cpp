/*
 * Makes bones lag behind the motion of what carries them, as damped springs. Each step compares a
 * bone's place in the document with the one noted a step earlier, turns the difference into an
 * angular lag, and feeds that to the spring, which writes the bone's angle. The state lives in the
 * bones, so steps must run in order, with a restart where the sequence breaks.
 */
#include "engine/layer/bone/bone_dynamics.h"

#include <algorithm>

#include "engine/skeleton/bone_angles.h"
#include "engine/skeleton/skeleton.h"

namespace {

// From the forces that the user sets to angular accelerations.
constexpr float kTorqueScale = 100;
constexpr float kSpringScale = 150;
constexpr float kDampingScale = 3;
constexpr float kGreatestAcceleration = 10000;

constexpr float kUnitInertiaLength = 0.2f;
constexpr float kLeastInertia = 0.25f;

/// Notes where the bone is, and returns the turn that would leave its tip where it was, in the bone's own sense.
float TrackBone(M_Bone& bone, const QK_Matrix& toDocument) {
    const auto place = [&](float x, float y) {
        return toDocument.Transformed(bone.fMovedMatrix.Transformed(QK_Vector3(x, y, 0))).XY();
    };
    const QK_Vector2 base = place(0, 0);
    const QK_Vector2 tip = place(bone.fLength, 0);
    // A flipped transform reverses the sense of angles, so the lag must change sign to match the
    // bone's own.
    const bool mirrored = (place(1, 0) - base).Cross(place(0, 1) - base) < 0;
    const bool moved = (base - bone.fDynPrevBase).SquaredMag() >= kEpsilon;
    // With the base still, the present tip is used, so a bone that only turns on the spot gets no
    // lag.
    const QK_Vector2 trailing = (moved ? bone.fDynPrevTip : tip) - base;
    bone.fDynPrevBase = base;
    bone.fDynPrevTip = tip;

    const float lag = DirectionAngle(Rotated(trailing, -DirectionAngle(tip - base)));
    return mirrored ? -lag : lag;
}

void Swing(M_Bone& bone, float lag, float seconds) {
    const float acceleration = bone.fTorqueForce * kTorqueScale * lag +
                               bone.fSpringForce * kSpringScale * (bone.fAngle - bone.fDynAngle) -
                               bone.fDampingForce * kDampingScale * bone.fDynVelocity;
    bone.fDynAccel = std::clamp(acceleration, -kGreatestAcceleration, kGreatestAcceleration);
    // Longer bones respond more slowly: length 0.4 divides by 2, while anything under 0.05 divides
    // by 0.25.
    bone.fDynVelocity += bone.fDynAccel / std::max(kLeastInertia, bone.fLength / kUnitInertiaLength) * seconds;
    bone.fDynAngle += bone.fDynVelocity * seconds;

    if (const float limit = bone.ConstrainAngle(bone.fDynAngle); limit != bone.fDynAngle) {
        // Bounces off the limit: at a limit of 0.5, an angle of 0.6 becomes 0.4.
        bone.fDynAngle = 2 * limit - bone.fDynAngle;
        bone.fDynVelocity = -bone.fDynVelocity;
    }
    // This replaces the posed angle that the spring pulls towards, so the bone must be posed
    // afresh before the next step.
    bone.fAngle = bone.fDynAngle;
}

}  // namespace

bool HasDynamicBones(const M_Skeleton& skeleton) {
    for (const auto& [id, bone] : skeleton.Bones()) {
        if (bone.fBoneDynamics.value)
            return true;
    }
    return false;
}

void RestartDynamics(M_Bone& bone) {
    bone.fDynAngle = bone.fAngle;
    bone.fDynAccel = 0;
    bone.fDynVelocity = 0;
}

bool StepDynamics(M_Skeleton& skeleton, const QK_Matrix& toDocument, float seconds, bool restart) {
    for (auto [id, bone] : skeleton.Bones()) {
        if (!bone.fBoneDynamics.value)
            continue;
        // Needed on a restart too, since it notes the place from which the next step measures.
        const float lag = TrackBone(bone, toDocument);
        if (restart)
            RestartDynamics(bone);
        else
            Swing(bone, lag, seconds);
    }
    return HasDynamicBones(skeleton);
}
