/*
 * Poses short chains of unit bones that start at the origin, runs a solver of M_Skeleton on them,
 * and compares the joints, tips and angles with values worked out by hand. The solver is given the
 * index of the chain's last bone and a target, and works up through the parents. The last test
 * runs no solver: it checks how target bones are looked up and what locking a bone records.
 */
#include "tests/engine/skeleton/skeleton_fixtures.h"

namespace {

// Takes the bone with the highest index as the chain's end, which holds only while no bone is
// added after the chain.
QK_Vector2 EndTip(const M_Skeleton& skeleton) {
    return skeleton.GetBone(skeleton.GetNumBones() - 1)->MovedTip();
}

TEST(InverseKinematics, TwoUnitBonesReachAPointKeepingTheirBend) {
    for (const float bend : {0.3f, -0.3f}) {
        M_Skeleton skeleton;
        AddChain(skeleton, 2, bend);
        skeleton.IKAngleSolver(1, {1, 1}, 1, true, false);
        EXPECT_TRUE(IsAt(EndTip(skeleton), {1, 1}));
        // The target is √2 from the root, so the joint between the bones can sit at (1, 0) or (0,
        // 1); the sign of the starting bend decides which.
        EXPECT_TRUE(IsAt(skeleton.GetBone(1)->MovedBase(), bend > 0 ? QK_Vector2(1, 0) : QK_Vector2(0, 1)));
        skeleton.IKAngleSolver(1, {1, -1}, 1, true, false);
        EXPECT_NEAR(skeleton.GetBone(1)->fAngle, std::copysign(kPiF / 2, bend), 1e-4f);
    }
}

TEST(InverseKinematics, LongerChainsGetThereStepByStep) {
    for (const int count : {2, 3, 6}) {
        for (const bool arc : {false, true}) {
            M_Skeleton skeleton;
            AddChain(skeleton, count, 0.1f);
            skeleton.GetBone(count - 1)->EnableArcSolver(arc);
            skeleton.IKAngleSolver(count - 1, {1, 1}, 16);
            EXPECT_TRUE(IsAt(EndTip(skeleton), {1, 1}, 0.002f)) << count << " " << arc;
            skeleton.IKAngleSolver(count - 1, {0, -10.0f * count}, 16);
            EXPECT_TRUE(IsAt(EndTip(skeleton), {0, -1.0f * count}, 0.05f)) << count << " " << arc;
        }
    }
}

TEST(InverseKinematics, AFarTargetStraightensAndMayStretch) {
    // The tip gets as far as the smaller of the distance and the chain's longest length: two bones
    // stretched to twice their length reach 4 of 9, but only 2 of 3 unstretched.
    const struct {
        int count;
        bool stretch;
        float distance, reached;
    } cases[] = {{2, false, 3, 2},      {2, true, 3, 3},  {2, true, 9, 4},
                 {1, true, 1.5f, 1.5f}, {1, false, 3, 1}, {3, true, 9, 6}};
    for (const auto& c : cases) {
        M_Skeleton skeleton;
        AddChain(skeleton, c.count, 0.5f);
        for (auto [id, bone] : skeleton.Bones())
            bone.fMaxAutoScaling = 2;
        skeleton.IKAngleSolver(c.count - 1, {0, c.distance}, 16, true, c.stretch);
        EXPECT_TRUE(IsAt(EndTip(skeleton), {0, c.reached}, 0.02f)) << &c - cases;
    }
}

TEST(InverseKinematics, TheChainStopsBelowABoneThatMustNotTurn) {
    void (*const obstacles[])(M_Skeleton&, M_Bone&) = {
        [](M_Skeleton&, M_Bone& bone) { bone.fFixedAngle = true; },
        [](M_Skeleton&, M_Bone& bone) { bone.fScaleControlParent = 1; },
        [](M_Skeleton&, M_Bone& bone) { bone.fBoneDynamics.value = true; },
        [](M_Skeleton& skeleton, M_Bone&) {
            AddUnitBone(skeleton, 0, {1, 0});
        },
        [](M_Skeleton&, M_Bone& bone) {
            bone.fConstraints = true;
            bone.fMinConstraint = bone.fMaxConstraint = 0;
        },
    };
    for (const auto& obstacle : obstacles) {
        M_Skeleton skeleton;
        AddChain(skeleton, 2);
        obstacle(skeleton, *skeleton.GetBone(0));
        // With the first bone held along x, only the second turns about (1, 0), so its tip stops
        // at (1, 1), straight below the target.
        skeleton.IKAngleSolver(1, {1, 3}, 4, true, false);
        EXPECT_TRUE(IsAt(skeleton.GetBone(1)->MovedTip(), {1, 1})) << &obstacle - obstacles;
    }
}

TEST(InverseKinematics, ConstraintsHoldAndHugeAnglesComeBackInRange) {
    M_Skeleton skeleton;
    AddChain(skeleton, 2, 0.1f);
    M_Bone& end = *skeleton.GetBone(1);
    end.fConstraints = true;
    end.fMaxConstraint = 0.4f;
    skeleton.IKAngleSolver(1, {1, 1}, 4, true, false);
    // The limit counts from the starting angle: 0.1 + 0.4. Reaching the target needs a bend of
    // π/2, so only the tip's direction can match.
    EXPECT_FLOAT_EQ(end.fAngle, 0.5f);
    EXPECT_TRUE(IsAt(EndTip(skeleton).Norm(), QK_Vector2(1, 1).Norm(), 0.002f));

    // At this size a float can't register the subtraction of one turn, so repeated subtraction
    // would never bring the angle into range.
    skeleton.GetBone(0)->fAngle = 1e30f;
    skeleton.IKAngleSolver(0, {0, 1});
    EXPECT_LE(std::fabs(skeleton.GetBone(0)->fAngle), kPiF);
}

TEST(InverseKinematics, ThePointSolverDragsTheTip) {
    M_Skeleton skeleton;
    AddChain(skeleton, 3, 0.6f);
    const QK_Vector2 target = EndTip(skeleton) + QK_Vector2(-0.3f, -0.2f);
    skeleton.IKPointSolver(2, target);
    EXPECT_TRUE(IsAt(EndTip(skeleton), target, 0.01f));
}

TEST(InverseKinematics, TargetsAndLocks) {
    M_Skeleton skeleton;
    AddChain(skeleton, 3, -kPiF / 2);
    AddUnitBone(skeleton, M_Bone::kNone, {4, 4}).fTargetBone.SetValue(0, 3);
    // Rounds to bone 3; cut down to 2, it would name the bone itself, which, as bone 3 shows,
    // counts as no target.
    skeleton.GetBone(2)->fTargetBone.SetValue(0, 2.6f);
    EXPECT_EQ(skeleton.TargetOfBone(3, 0), M_Bone::kNone);
    EXPECT_EQ(skeleton.TargetOfBoneChain(0, 0), 3);
    EXPECT_TRUE(skeleton.IsBoneATarget(3, 0));
    EXPECT_FALSE(skeleton.IsBoneATarget(2, 0));
    AddUnitBone(skeleton, 0, {1, 0});
    // A second child of bone 0 makes the chain ambiguous, so it no longer has one target, though a
    // targeted child remains.
    EXPECT_EQ(skeleton.TargetOfBoneChain(0, 0), M_Bone::kNone);
    EXPECT_TRUE(skeleton.HasTargetedChildren(0, 0));

    skeleton.LockBone(0, 5);
    EXPECT_EQ(skeleton.GetBone(0)->fIKLock.CountKeys(), 1);
    skeleton.LockBone(1, 5);
    skeleton.UnlockBone(1, 9);
    const M_Bone& locked = *skeleton.GetBone(1);
    EXPECT_TRUE(locked.fIKLock.GetValue(8));
    EXPECT_FALSE(locked.fIKLock.GetValue(9));
    EXPECT_TRUE(IsAt(locked.fIKParentTarget.GetValueByID(2), {1, 0}));
    EXPECT_NEAR(locked.fIKGlobalAngle.GetValueByID(2), 1.5f * kPiF, 1e-4f);
}

}  // namespace
