/*
 * Checks the geometry and bookkeeping of bones with small poses that can be worked out by hand.
 * Most tests build unit bones with AddUnitBone or AddChain, change live values such as fAngle, and
 * call UpdateBoneMatrix before reading the moved positions. The hierarchy tests cover parents that
 * make no sense and both ways to delete a bone, at once or deferred. The binding tests send points
 * through Bound and compare where they land.
 */
#include <gmock/gmock.h>

#include "base/util/scope_guard.h"
#include "engine/vexo_globals.h"
#include "tests/base/support/captured_reports.h"
#include "tests/engine/skeleton/skeleton_fixtures.h"
#include "tests/engine/support/text_stream.h"

namespace {

constexpr float kQuarterTurn = kPiF / 2;

// FlexiTransform moves the point in place; working on a copy lets a test write both ends of a move
// as plain values.
QK_Vector2 Bound(M_Skeleton& skeleton, QK_Vector2 point) {
    skeleton.FlexiTransform(point);
    return point;
}

TEST(Bone, KeepsItsKeysAtItsFirstFrameAndItsSwitchesApart) {
    M_Bone bone(12);
    for (const AnimChannel* channel : bone.Channels()) {
        ASSERT_EQ(channel->CountKeys(), 1);
        // The motor speed channel is the exception: its key sits at frame 0 whatever frame the
        // bone is made at.
        EXPECT_EQ(channel->GetKeyWhen(0), channel == &bone.fPhysicsMotorSpeed ? 0 : 12);
    }
    bone.ShowLabel(true);
    bone.SetTags(5);
    // Tags are replaced, not added to: 5 and 2 combined would give 7. The label switch set before
    // has to survive this.
    bone.SetTags(2);
    EXPECT_EQ(bone.Tags(), 2);
    EXPECT_TRUE(bone.IsLabelShowing());
    EXPECT_FALSE(bone.IsArcSolverEnabled());

    bone.fIKLock.SetKeySelected(12, true);
    EXPECT_TRUE(bone.HasSelectedKeys());
    bone.DeselectKeys();
    EXPECT_FALSE(bone.HasSelectedKeys());

    M_Bone source(0);
    source.fAnimPos.SetValue(0, {1, 1});
    source.fAnimPos.SetValue(20, {3, 1});
    bone.CopyAnimation(&source, 0.5f);
    // What is copied is the movement since frame 0, scaled: (3, 1) - (1, 1) is (2, 0), and half of
    // it is (1, 0). Scaling the position itself would give (1.5, 0.5).
    EXPECT_TRUE(IsAt(bone.fAnimPos.GetValue(20), {1, 0}));
}

TEST(SkeletonPose, ChildrenFollowTheirParentsWithoutTakingTheirScale) {
    M_Skeleton skeleton;
    // Names bone 1 as parent before that bone exists. The link takes effect once the root is
    // added, so a parent may have a higher number than its child. The reference is used after a
    // further AddBone and has to stay valid.
    M_Bone& child = AddUnitBone(skeleton, 1, {1, 0}, kQuarterTurn);
    M_Bone& root = AddUnitBone(skeleton, M_Bone::kNone, {2, 0});
    EXPECT_TRUE(IsAt(child.fRestTip, {3, 1}));

    root.fAngle = kQuarterTurn;
    root.fScale = 2;
    root.fScalingMode = kSquashAndStretch;
    child.fScale = 3;
    skeleton.UpdateBoneMatrix();
    EXPECT_TRUE(IsAt(child.MovedBase(), {2, 2}));
    // The root's tip, and so the child's base, is at (2, 2). The child points along -x with its
    // own scale of 3, reaching x = -1; with the root's scale as well it would reach -4.
    EXPECT_TRUE(IsAt(child.MovedTip(), {-1, 2}));
    // This point lies half a unit beside the child's rest tip and still does so afterwards: the
    // child's scale stretches its length and not its width.
    EXPECT_TRUE(IsAt(child.fPtMatrix.Transformed(QK_Vector2(3.5f, 1)), {-1, 2.5f}));
    // A unit to the side of the root's tip becomes half a unit, as squash and stretch divides the
    // width by the scale of 2.
    EXPECT_TRUE(IsAt(root.fPtMatrix.Transformed(QK_Vector2(3, 1)), {1.5f, 2}));
    root.fScale = 0;
    // A scale of zero must still give a finite width.
    EXPECT_EQ(root.CrossScale(), 100.0001f);
}

TEST(SkeletonPose, LinksAndFixedAnglesDriveBones) {
    M_Skeleton skeleton;
    AddChain(skeleton, 2);
    M_Bone& driver = *skeleton.GetBone(0);
    M_Bone& driven = AddUnitBone(skeleton, M_Bone::kNone, {5, 5}, 1);
    driven.fAngleControlParent = driven.fPosControlParent = driven.fScaleControlParent = 0;
    // The driver's 0.5 asks for a turn of 0.5 * -4 = -2, which is past the lower constraint, so
    // the angle stops at the rest angle of 1 plus that constraint.
    driven.fAngleControlScale = -4;
    driven.fPosControlScale = {2, 0};
    driven.fConstraints = true;
    driver.fAngle = 0.5f;
    driver.fPos = {1, 1};
    driver.fScale = 1.5f;
    {
        // In preview mode the scale link is not followed. The inner block ends the mode before the
        // next update, which then takes the driver's 1.5.
        const ScopedValue preview(VexoGlobals::FBXPreviewMode, true);
        skeleton.UpdateBoneMatrix();
        EXPECT_EQ(driven.fScale, 1);
    }
    skeleton.UpdateBoneMatrix();
    EXPECT_EQ(driven.fScale, 1.5f);
    EXPECT_FLOAT_EQ(driven.fAngle, 1 + driven.fMinConstraint);
    // The driver moved by (1, 1); times the factors (2, 0) this adds 2 in x and nothing in y.
    EXPECT_TRUE(IsAt(driven.fPos, {7, 5}));

    skeleton.GetBone(1)->fFixedAngle = true;
    skeleton.EvaluateFixedAngleBones();
    // The parent is turned by 0.5, so -0.5 keeps the bone at its rest direction.
    EXPECT_EQ(skeleton.GetBone(1)->fAngle, -0.5f);
}

TEST(SkeletonHierarchy, BonesWithBadParentsAreRoots) {
    M_Skeleton skeleton;
    // Bones 0 and 1 are each other's parent, 3 is its own, and 99 and -7 do not exist. Bone 2
    // alone has a usable parent, and both bones of the cycle count as roots.
    for (const int parent : {1, 0, 1, 3, 99, -7})
        AddUnitBone(skeleton, parent, {1, 0}).fFixedAngle = true;
    skeleton.EvaluateFixedAngleBones();
    for (auto [id, bone] : skeleton.Bones()) {
        EXPECT_EQ(skeleton.ParentOf(id), id == 2 ? 1 : M_Bone::kNone);
        EXPECT_TRUE(IsAt(bone.MovedBase(), {id == 2 ? 2.0f : 1.0f, 0}));
        // A bone counts as its own child here.
        EXPECT_EQ(skeleton.IsBoneChild(1, id), id == 1 || id == 2);
        EXPECT_EQ(skeleton.TargetOfBoneChain(id, 0), M_Bone::kNone);
        EXPECT_FALSE(skeleton.HasTargetedChildren(id, 0));
    }

    skeleton.GetBone(2)->fSelected = true;
    skeleton.SelectConnected();
    EXPECT_EQ(skeleton.SelectedBoneID(), 1);
    EXPECT_TRUE(skeleton.IsAncestorSelected(2));
    // Bone 0 names the selected bone 1 as its parent, but that link is part of the cycle and must
    // not be followed.
    EXPECT_FALSE(skeleton.IsAncestorSelected(0));
    skeleton.DeleteBone(0);
    // The former bone 1 moves down to number 0 and had 0 as its parent. Keeping that number would
    // make it its own parent.
    EXPECT_EQ(skeleton.GetBone(0)->fParent, M_Bone::kNone);
}

TEST(SkeletonHierarchy, DeletingABoneKeepsItsChildrenInPlace) {
    M_Skeleton skeleton;
    AddChain(skeleton, 3, kQuarterTurn);
    M_Bone& last = *skeleton.GetBone(2);
    last.fAngleControlParent = 1;
    last.fTargetBone.SetValue(0, 1);
    skeleton.GetBone(0)->fTargetBone.SetValue(0, 2);
    // The deleted bone maps to its parent, and higher numbers move down by one. Angle links and
    // targets that pointed at the deleted bone are cleared instead, as checked below.
    EXPECT_EQ(skeleton.RemapBoneOnDelete(1, 1), 0);
    EXPECT_EQ(skeleton.RemapBoneOnDelete(1, 2), 1);

    skeleton.DeleteBone(1);
    EXPECT_EQ(skeleton.GetBone(1), &last);
    EXPECT_EQ(last.fParent, 0);
    EXPECT_EQ(last.fAngleControlParent, M_Bone::kNone);
    // Bone 2 started at (1, 1) and pointed along -x. Its position and angle have to be rewritten
    // relative to bone 0 to stay there.
    EXPECT_TRUE(IsAt(last.fRestBase, {1, 1}));
    EXPECT_TRUE(IsAt(last.fRestTip, {0, 1}));
    EXPECT_EQ(last.fTargetBone.GetValue(0), M_Bone::kNone);
    EXPECT_EQ(skeleton.TargetOfBone(0, 0), 1);
    EXPECT_STREQ(skeleton.AddBone(0)->Name(), "B4");
}

TEST(SkeletonHierarchy, DeferredDeletionsLeaveGapsThatEverythingPassesOver) {
    M_Skeleton skeleton;
    AddChain(skeleton, 6);
    skeleton.GetBone(0)->fTargetBone.SetValue(0, 5);
    skeleton.GetBone(2)->fTargetBone.SetValue(0, 1);
    // With 1 as the second argument the bone goes but the numbers of the others stay, so bone 4 is
    // still found as 4 further down.
    skeleton.DeleteBone(1, 1);
    skeleton.DeleteBone(3, 1);

    const CapturedReports errors(SetScriptErrorHandler);
    skeleton.DeleteBone(3, 1);
    skeleton.LockBone(1, 0);
    EXPECT_THAT(errors.Lines(),
                testing::ElementsAre("M_Skeleton:DeleteBone - out of range", "M_Skeleton:LockBone - out of range"));
    skeleton.SelectAll();
    skeleton.IKAngleSolver(5, {1, 1});
    EXPECT_EQ(skeleton.GetNumVisibleBones(), 4);
    EXPECT_EQ(skeleton.NearestBone({4.5f, 0}), 4);

    // Saving also closes the gaps in the skeleton itself: 0, 2, 4 and 5 become 0 to 3, and targets
    // and parents are renumbered with them.
    EXPECT_THAT(SavedText(skeleton), testing::HasSubstr("bones 4\n"));
    EXPECT_EQ(skeleton.TargetOfBone(0, 0), 3);
    EXPECT_EQ(skeleton.GetBone(1)->fTargetBone.GetValue(0), M_Bone::kNone);
    // Former bone 4 lost its parent 3 and passes to 3's parent, former bone 2, now number 1.
    EXPECT_EQ(skeleton.ParentOf(2), 1);
}

TEST(SkeletonBinding, PointsFollowTheBonesByWeight) {
    M_Skeleton skeleton;
    AddUnitBone(skeleton, M_Bone::kNone, {0, 0});
    AddUnitBone(skeleton, M_Bone::kNone, {0, 2}).fPos = {4, 2};
    skeleton.UpdateBoneMatrix();
    EXPECT_FLOAT_EQ(skeleton.BoneInfluence(0, {0.5f, 0}), 1);
    // One unit past the tip the influence has dropped from 1 to about a thousandth.
    EXPECT_FLOAT_EQ(skeleton.BoneInfluence(0, {2, 0}), 1 / 1001.0f);
    // Halfway between the bones both weigh the same, so the point takes half of the second bone's
    // move of 4.
    EXPECT_TRUE(IsAt(Bound(skeleton, {0.5f, 1}), {2.5f, 1}));

    // A bone set is a list of numbers closed by -1.
    const int second[] = {1, -1};
    skeleton.EnableFlexiBoneSet(second, true);
    EXPECT_TRUE(IsAt(Bound(skeleton, {0.5f, 0}), {4.5f, 0}));
    skeleton.EnableFlexiBoneSet(nullptr, false);

    skeleton.fBindingMode = REGION_BINDING;
    EXPECT_FLOAT_EQ(skeleton.BoneInfluence(0, {0.5f, 0.25f}), 0.5f);
    // The point is 1.1 from bone 0 and 0.9 from bone 1, and goes wholly with the nearer. Raising
    // bone 0's strength to 1.6 puts the point within its reach, and it then wins although it is
    // farther away.
    EXPECT_TRUE(IsAt(Bound(skeleton, {0.5f, 1.1f}), {4.5f, 1.1f}));
    skeleton.GetBone(0)->fStrength = 1.6f;
    EXPECT_TRUE(IsAt(Bound(skeleton, {0.5f, 1.1f}), {0.5f, 1.1f}));
    skeleton.fBindingMode = 0;
    EXPECT_TRUE(IsAt(Bound(skeleton, {0.5f, 2}), {0.5f, 2}));
}

TEST(SkeletonBinding, TheMatrixNearAPointIsRigid) {
    M_Skeleton skeleton;
    AddUnitBone(skeleton, M_Bone::kNone, {0, 0}).fAngle = kQuarterTurn;
    skeleton.UpdateBoneMatrix();
    QK_Matrix matrix;
    // The matrix is taken near (0.5, 0) and tried on (1, 0), so it has to hold for other points
    // than its own. The tolerance is ten times the usual one.
    skeleton.FlexiMatrix({0.5f, 0}, &matrix);
    EXPECT_TRUE(IsAt(matrix.Transformed(QK_Vector2(1, 0)), {0, 1}, 1e-3f));
}

TEST(SkeletonBinding, AnElbowSqueezesOneSideAndWrapsTheOther) {
    M_Skeleton skeleton;
    AddChain(skeleton, 3);
    const int three[] = {0, 1, 2, -1};
    skeleton.EnableFlexiBoneSet(three, true);
    EXPECT_FALSE(skeleton.IsElbowBindInEffect());
    // An elbow needs exactly two bones here, and the child may be listed first.
    const int pair[] = {1, 0, -1};
    skeleton.EnableFlexiBoneSet(pair, true);

    // Straight below the joint on the outer side, a point keeps its distance of 0.2 and turns by
    // half of the bend, which puts it on the diagonal.
    const float diagonal = 0.2f * std::sqrt(0.5f);
    const std::pair<QK_Vector2, QK_Vector2> moves[] = {
        {{0.2f, 0.2f}, {0.2f, 0.2f}},       {{1.8f, -0.2f}, {1.2f, 0.8f}},     {{1, 0}, {1, 0}},
        {{0.8f, 0.2f}, {0.7f, 0.2f}},       {{1.2f, 0.2f}, {0.8f, 0.3f}},      {{1, -0.2f}, {1 + diagonal, -diagonal}},
        {{0.9f, -0.2f}, {0.97854f, -0.2f}}, {{1.1f, -0.2f}, {1.2f, 0.02146f}},
    };
    for (const float side : {1.0f, -1.0f}) {
        // Two whole turns are added, which must make no difference. A negative side bends the
        // elbow the other way, and the points are mirrored with it.
        skeleton.GetBone(1)->fAngle = side * kQuarterTurn + 2 * kTwoPiF;
        skeleton.UpdateBoneMatrix();
        for (const auto& [from, to] : moves)
            EXPECT_TRUE(IsAt(Bound(skeleton, {from.x, from.y * side}), {to.x, to.y * side}));
    }

    // An angle this large has no meaningful direction left; the result just has to be finite.
    skeleton.GetBone(1)->fAngle = 1e30f;
    EXPECT_TRUE(Bound(skeleton, {1.5f, 0}).IsFinite());
    skeleton.DeleteBone(1);
    EXPECT_FALSE(skeleton.IsElbowBindInEffect());
}

}  // namespace
