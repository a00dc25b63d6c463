#pragma once

#include <vector>

#include "base/math/qk_vector2.h"

class M_Bone;
class M_Skeleton;

/// A run of bones, each the parent of the next, and the ways of turning it so that its tip reaches a point in layer
/// space. Each solution leaves the skeleton's matrices up to date.
class IKChain {
public:
    static constexpr size_t kMaxBones = 32;
    /// Inverse kinematics stretches only bones whose greatest auto scaling is above this.
    static constexpr float kLeastStretch = 1.000001f;

    /// `bones` runs from the top of the chain to its end, and is not empty.
    IKChain(M_Skeleton& skeleton, std::vector<M_Bone*> bones, bool mayStretch);

    void SolveOneBone(QK_Vector2 target);
    /// Exact, keeping the side to which the elbow bends. False when a constraint got in the way.
    bool SolveTwoBones(QK_Vector2 target);
    /// Turns one bone after the other, from the end up (cyclic coordinate descent).
    void SolveIteratively(QK_Vector2 target, int iterations);
    /// Brings the tip round half a spiral to the target, so that the chain always curls the same way.
    void SolveAlongArc(QK_Vector2 target, int iterations);
    /// Drags the joints, keeping the lengths between them, and then turns the bones to match.
    void SolveByPoints(QK_Vector2 target);

private:
    /// The base of each bone, and then the tip.
    using Joints = std::vector<QK_Vector2>;

    Joints ReadJoints() const;
    void StretchBy(float ratio);
    /// The joints, after any stretching that it takes to reach `target`.
    Joints StretchTowards(QK_Vector2 target);
    void RestoreScales(const std::vector<float>& scales);
    void TurnEachBone(const Joints& joints, QK_Vector2 target);

    M_Skeleton& fSkeleton;
    std::vector<M_Bone*> fBones;
    bool fMayStretch;
};
