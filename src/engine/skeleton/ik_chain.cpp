/*
 * Solves a chain by reading its joints as points in layer space, working out turns from them,
 * writing fAngle and fScale to the bones, and calling UpdateBoneMatrix so that the next reading
 * sees the new pose. One and two bones are solved directly, while SolveIteratively repeats
 * corrections until the tip arrives, stalls or runs out of passes. SolveAlongArc feeds it a row of
 * intermediate targets, each starting from the pose that the last one left. SolveByPoints moves
 * only the points and turns the bones at the end.
 */
#include "engine/skeleton/ik_chain.h"

#include <algorithm>

#include "base/math/qk_math.h"
#include "engine/skeleton/bone_angles.h"
#include "engine/skeleton/skeleton.h"

namespace {

constexpr int kPassesPerIteration = 10;
constexpr float kArrivedSquared = 3.24e-6f;
constexpr float kStalledSquared = 1e-6f;
constexpr float kNearlyOutOfReach = 1.001f;
/// A chain that stalls short of a far target is straightened by one this many times as far.
constexpr float kStraighteningReach = 3;
constexpr QK_Vector2 kNoTip = {1'000'000, 1'000'000};

constexpr int kArcSteps = 20;
/// The spiral closes in this much faster than it turns.
constexpr float kArcClosingRate = 1.5f;

constexpr int kDragSteps = 10;
constexpr float kDragStepLength = 0.1f;
constexpr float kDragArrived = 0.001f;

float PathLength(const std::vector<QK_Vector2>& points) {
    float length = 0;
    for (size_t index = 1; index < points.size(); ++index)
        length += (points[index] - points[index - 1]).Mag();
    return length;
}

// Rounding can push the cosine of two unit vectors just past 1, where acos gives NaN.
float AngleFromCosine(float cosine) {
    return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

/// Gives the bone an angle near its rest angle. False when its constraints hold it back.
bool TurnTo(M_Bone& bone, float angle) {
    angle = WrapAngleNear(angle, bone.RestAngle());
    bone.fAngle = bone.ConstrainAngle(angle);
    return bone.fAngle == angle;
}

/// The point at `distance` from `anchor` on the way to `point`.
QK_Vector2 Tethered(const QK_Vector2& point, const QK_Vector2& anchor, float distance) {
    return anchor + (point - anchor).Norm() * distance;
}

}  // namespace

IKChain::IKChain(M_Skeleton& skeleton, std::vector<M_Bone*> bones, bool mayStretch)
    : fSkeleton(skeleton), fBones(std::move(bones)), fMayStretch(mayStretch) {}

IKChain::Joints IKChain::ReadJoints() const {
    Joints joints;
    joints.reserve(fBones.size() + 1);
    for (const M_Bone* bone : fBones)
        joints.push_back(bone->MovedBase());
    joints.push_back(fBones.back()->MovedTip());
    return joints;
}

void IKChain::StretchBy(float ratio) {
    bool stretched = false;
    for (M_Bone* bone : fBones) {
        if (bone->fMaxAutoScaling > kLeastStretch) {
            // The cap limits the factor, not the resulting scale: at a ratio of 2, a cap of 1.5
            // takes a scale of 1.2 to 1.8. Repeated calls multiply, so SolveAlongArc restores the
            // scales between its steps.
            bone->fScale *= std::min(bone->fMaxAutoScaling, ratio);
            stretched = true;
        }
    }
    if (stretched)
        fSkeleton.UpdateBoneMatrix();
}

IKChain::Joints IKChain::StretchTowards(QK_Vector2 target) {
    const Joints joints = ReadJoints();
    const float distance = (target - joints.front()).Mag();
    const float length = PathLength(joints);
    if (!fMayStretch || distance < length)
        return joints;
    StretchBy(distance / length);
    return ReadJoints();
}

void IKChain::RestoreScales(const std::vector<float>& scales) {
    bool restored = false;
    for (size_t index = 0; index < fBones.size(); ++index) {
        M_Bone& bone = *fBones[index];
        if (!QK_Math::RealEqual(bone.fMaxAutoScaling, 1) && !QK_Math::RealEqual(bone.fScale, scales[index])) {
            bone.fScale = scales[index];
            restored = true;
        }
    }
    if (restored)
        fSkeleton.UpdateBoneMatrix();
}

void IKChain::SolveOneBone(QK_Vector2 target) {
    M_Bone& bone = *fBones.front();
    const QK_Vector2 toTarget = target - bone.MovedBase();
    const float turn = DirectionAngle(toTarget) - DirectionAngle(bone.MovedTip() - bone.MovedBase());
    const float reach = bone.fLength * bone.fScale;
    if (fMayStretch && toTarget.Mag() > reach)
        StretchBy(toTarget.Mag() / reach);
    TurnTo(bone, bone.fAngle + turn);
    fSkeleton.UpdateBoneMatrix();
}

bool IKChain::SolveTwoBones(QK_Vector2 target) {
    const Joints joints = StretchTowards(target);
    const QK_Vector2 upper = joints[1] - joints[0];
    const QK_Vector2 lower = joints[2] - joints[1];
    const QK_Vector2 toTarget = target - joints[0];
    const float a = upper.Mag();
    const float b = lower.Mag();
    const float distance = toTarget.Mag();
    M_Bone& top = *fBones[0];
    M_Bone& end = *fBones[1];

    // Out of reach, both bones point at the target.
    float topTurn = DirectionAngle(toTarget) - DirectionAngle(upper);
    // The top bone carries the end bone round with it, so the end bone only has to line up with
    // the old direction of the upper one.
    float endTurn = DirectionAngle(upper) - DirectionAngle(lower);
    if (distance < a + b) {
        // A triangle with a side of almost no length would make the cosine below divide by nearly
        // zero. The bones keep their angles, and no constraint was in the way.
        if (std::min({distance, a, b, 2 * distance * a}) < kEpsilon)
            return true;
        const auto placeElbow = [&](float angleAtRoot) {
            const QK_Vector2 newUpper = Rotated(toTarget.Norm() * a, angleAtRoot);
            topTurn = DirectionAngle(newUpper) - DirectionAngle(upper);
            endTurn = DirectionAngle(toTarget - newUpper) - DirectionAngle(lower) - topTurn;
        };
        // Law of cosines, for the angle between the upper bone and the line to the target: a = 3,
        // b = 4 and a distance of 5 give 18 / 30 = 0.6, about 53 degrees.
        const float angleAtRoot = AngleFromCosine((a * a + distance * distance - b * b) / (2 * distance * a));
        placeElbow(angleAtRoot);
        // The elbow fits on either side of the line to the target. If the first side would flip
        // the sign of the end bone's angle, the mirrored one is used.
        if (QK_Math::AngleSign(end.fAngle + endTurn) != QK_Math::AngleSign(end.fAngle))
            placeElbow(-angleAtRoot);
    }

    // Both turns are made before the results are combined; calls joined by && would skip the end
    // bone whenever the top one was held back.
    const bool topTurned = TurnTo(top, top.fAngle + topTurn);
    const bool endTurned = TurnTo(end, end.fAngle + endTurn);
    fSkeleton.UpdateBoneMatrix();
    return topTurned && endTurned;
}

void IKChain::TurnEachBone(const Joints& joints, QK_Vector2 target) {
    QK_Vector2 tip = joints.back();
    // Turning a bone moves no joint nearer the root, so the remaining pivots stay valid. Only the
    // tip has to be followed, without a matrix update for each bone.
    for (size_t index = fBones.size(); index-- > 0;) {
        M_Bone& bone = *fBones[index];
        const QK_Vector2& pivot = joints[index];
        const QK_Vector2 toTip = (tip - pivot).Norm();
        const QK_Vector2 toTarget = (target - pivot).Norm();
        const float turn = AngleFromCosine(toTip.Dot(toTarget));
        const float angle = bone.ConstrainAngle(bone.fAngle + (toTarget.Cross(toTip) > 0 ? -turn : turn));
        tip = pivot + Rotated(tip - pivot, angle - bone.fAngle);
        bone.fAngle = angle;
    }
    fSkeleton.UpdateBoneMatrix();
}

void IKChain::SolveIteratively(QK_Vector2 target, int iterations) {
    if (iterations <= 0)
        return;
    Joints joints = StretchTowards(target);
    const QK_Vector2 toTarget = target - joints.front();
    const bool outOfReach = toTarget.Mag() * kNearlyOutOfReach > PathLength(joints);
    // Aiming farther out on the same line pulls a bent chain straight. Within reach the fallback
    // is the target itself, so the first stall ends the search.
    const QK_Vector2 fallback = outOfReach ? joints.front() + toTarget * kStraighteningReach : target;

    const int64_t passes = int64_t{iterations} * kPassesPerIteration;
    QK_Vector2 previousTip = kNoTip;
    for (int64_t pass = 1; pass <= passes; ++pass) {
        TurnEachBone(joints, target);
        joints = ReadJoints();
        const QK_Vector2 tip = joints.back();
        if ((tip - target).SquaredMag() < kArrivedSquared)
            return;
        // Stalls count only in the second half, from pass 6 of 10 for one iteration. The first
        // stall may switch to the fallback; a stall with the fallback already in use gives up.
        if (pass > passes / 2 && (tip - previousTip).SquaredMag() < kStalledSquared) {
            if ((target - fallback).SquaredMag() < kStalledSquared)
                return;
            target = fallback;
        }
        previousTip = tip;
    }
}

void IKChain::SolveAlongArc(QK_Vector2 target, int iterations) {
    const Joints joints = ReadJoints();
    const QK_Vector2 root = joints.front();
    const float length = PathLength(joints);
    const float distance = (target - root).Mag();
    if (distance >= length)
        return SolveIteratively(target, iterations);

    std::vector<float> scales;
    for (const M_Bone* bone : fBones)
        scales.push_back(bone->fScale);
    const float halfTurn = joints[1].x > root.x ? -kPiF : kPiF;
    const QK_Vector2 away = (root - target).Norm();
    const float farRadius = 2 * length;

    SolveIteratively(root + away * farRadius, 1);
    for (int step = 1; step < kArcSteps; ++step) {
        const float progress = static_cast<float>(step) / kArcSteps;
        // The radius shrinks to the target's distance about two thirds of the way round: step 13
        // gives 1.5 * 0.65 = 0.975, and step 14 is capped at 1. Later steps only turn.
        const float radius = QK_Math::Lerp(std::min(1.0f, kArcClosingRate * progress), farRadius, distance);
        SolveIteratively(root + Rotated(away, halfTurn * progress) * radius, 1);
        if (fMayStretch)
            RestoreScales(scales);
    }
    SolveIteratively(target, iterations);
}

void IKChain::SolveByPoints(QK_Vector2 target) {
    const Joints start = ReadJoints();
    const auto lengthOf = [&](size_t bone) { return (start[bone + 1] - start[bone]).Mag(); };
    Joints joints = start;
    for (int step = 0; step < kDragSteps; ++step) {
        const float distance = (target - joints.back()).Mag();
        if (distance < kDragArrived)
            break;
        joints.back() = Tethered(target, joints.back(), std::min(distance, kDragStepLength));
        // Pulls the joints after the tip, from the end up. Joint 0 is left out, so the root stays
        // put, and the next loop restores the lengths outwards from it.
        for (size_t bone = fBones.size() - 1; bone > 0; --bone)
            joints[bone] = Tethered(joints[bone], joints[bone + 1], lengthOf(bone));
        for (size_t bone = 0; bone < fBones.size(); ++bone)
            joints[bone + 1] = Tethered(joints[bone + 1], joints[bone], lengthOf(bone));
    }

    float parentTurn = 0;
    for (size_t bone = 0; bone < fBones.size(); ++bone) {
        const float turn =
            DirectionAngle(joints[bone + 1] - joints[bone]) - DirectionAngle(start[bone + 1] - start[bone]);
        // A bone inherits its parent's turn: if the parent turned by 30 degrees in layer space and
        // this bone by 50, its own angle gains 20.
        fBones[bone]->fAngle += WrapAngleSigned(turn - parentTurn);
        parentTurn = turn;
    }
    fSkeleton.UpdateBoneMatrix();
}
