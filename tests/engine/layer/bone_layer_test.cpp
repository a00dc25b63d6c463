/*
 * Poses a small arm of bones in a document and checks where the bones end up, which timeline
 * channels they offer and what their overlay draws. The fixture builds a scene, a bone layer and
 * three chained bones; tests set keys or flags on the bones, move the document to a frame and read
 * back the computed angles and points. A flag or key changed on the current frame takes effect in
 * the pose after Refresh.
 */
#include "engine/layer/bone/bone_layer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/util/scope_guard.h"
#include "engine/engine_host.h"
#include "engine/skeleton/bone_angles.h"
#include "engine/skeleton/skeleton.h"
#include "gfx/font/qk_font.h"
#include "tests/engine/support/layer_scene.h"
#include "tests/gfx/support/test_images.h"

namespace {

/// An arm of three bones, each 0.4 long, that starts along the x axis at (-0.6, 0).
class BoneLayerTest : public testing::Test {
protected:
    // The position is relative to the parent: 0.4 along x puts a child's base on the tip of a
    // parent 0.4 long. Tests keep these references while adding further bones, so the skeleton
    // must not move its bones in memory.
    M_Bone& AddBone(int parent, QK_Vector2 position, float angle = 0) {
        M_Bone& bone = *fRig.Skeleton()->AddBone(0);
        bone.fParent = parent;
        bone.fLength = 0.4f;
        bone.fAnimPos.SetValue(0, position);
        bone.fAnimAngle.SetValue(0, angle);
        return bone;
    }

    // Visits each frame in turn, as playback does, instead of jumping to the last.
    void Play(int last) {
        for (int frame = 0; frame <= last; ++frame)
            fDoc.SetCurFrame(frame);
    }

    // The order of these members matters, since each initializer uses those above it. The bones
    // get indices 0, 1 and 2, which the parent arguments, LockBone and fTargetBone refer to.
    VectorScene fScene{400, 400};
    VexoDoc& fDoc = fScene.fDoc;
    BoneLayer& fRig = fScene.AddLayer<BoneLayer>();
    M_Bone& fUpper = AddBone(-1, {-0.6f, 0});
    M_Bone& fLower = AddBone(0, {0.4f, 0}, 0.3f);
    M_Bone& fHand = AddBone(1, {0.4f, 0});
};

TEST_F(BoneLayerTest, BonesFollowTheirKeysWithinTheirConstraints) {
    fUpper.fAnimAngle.SetValue(10, 2);
    fDoc.SetCurFrame(10);
    EXPECT_NEAR(DirectionAngle(fUpper.MovedTip() - fUpper.MovedBase()), 2, 1e-4);
    fUpper.fConstraints = true;
    fDoc.Refresh();
    EXPECT_FLOAT_EQ(fUpper.fAngle, fUpper.fMaxConstraint);
}

TEST_F(BoneLayerTest, ADynamicBoneLagsOvershootsAndSettlesHoweverTheFrameIsReached) {
    // Holds the arm still up to frame 2, so the whole jump of 0.2 falls between frames 2 and 3.
    fUpper.fAnimPos.SetValue(2, {-0.6f, 0});
    fUpper.fAnimPos.SetValue(3, {-0.6f, 0.2f});
    fHand.fBoneDynamics.SetValue(0, true);
    Play(2);
    std::vector<float> angles;
    for (int frame = 3; frame <= 200; ++frame) {
        fDoc.SetCurFrame(frame);
        angles.push_back(fHand.fAngle);
    }
    EXPECT_LT(angles.front(), -0.01f);
    EXPECT_GT(std::ranges::max(angles), 0.01f);
    EXPECT_NEAR(angles.back(), 0, 1e-3);

    fDoc.SetCurFrame(0);
    fDoc.SetCurFrame(10);
    // The list starts at frame 3, so frame 10 is entry 7. Jumping there from frame 0 must give the
    // angle that playing through gave.
    EXPECT_FLOAT_EQ(fHand.fAngle, angles[10 - 3]);
}

TEST_F(BoneLayerTest, ALockedBoneStaysWhileTheBodyMoves) {
    fUpper.fAnimPos.SetValue(12, {-0.6f, 0});
    fUpper.fAnimPos.SetValue(20, {-0.4f, 0.1f});
    fDoc.SetCurFrame(12);
    const QK_Vector2 base = fHand.MovedBase();
    const QK_Vector2 tip = fHand.MovedTip();
    // Bone 2 is the hand. Unlocked, it would be carried along with the shoulder by (0.2, 0.1),
    // about 0.22, far beyond the tolerance of 0.01.
    fRig.Skeleton()->LockBone(2, 12);
    Play(20);
    EXPECT_LT((fHand.MovedBase() - base).Mag(), 0.01f);
    EXPECT_LT((fHand.MovedTip() - tip).Mag(), 0.01f);
    EXPECT_TRUE(fUpper.fAnimAngle.HasKey(12));

    // Close to the largest float, about 3.4e38, so arithmetic on it can easily overflow to
    // infinity.
    fHand.fIKGlobalAngle.SetValue(12, 3e38f);
    fDoc.Refresh();
    EXPECT_TRUE(std::isfinite(fHand.fAngle));
}

TEST_F(BoneLayerTest, AChainReachesForItsTargetUnlessItsActionIsBeingEdited) {
    const QK_Vector2 goal(-0.2f, 0.4f);
    AddBone(-1, goal);
    // Bone 3 is the one just added. It lies about 0.57 from the shoulder, within the 0.8 that the
    // two bones span.
    fLower.fTargetBone.SetValue(0, 3);
    fDoc.SetCurFrame(1);
    EXPECT_LT((fLower.MovedTip() - goal).Mag(), 0.01f);

    fUpper.SetName("Arm");
    EXPECT_FALSE(fRig.IsSmartBone(&fUpper));
    fRig.ActivatePose("Arm 2", true);
    EXPECT_TRUE(fRig.IsSmartBone(&fUpper));
    fDoc.Refresh();
    // By its keys alone the tip lies near (0.18, 0.12), about 0.47 from the goal.
    EXPECT_GT((fLower.MovedTip() - goal).Mag(), 0.1f);
}

TEST_F(BoneLayerTest, TimelineRowsPickTheirBones) {
    fUpper.fHidden = true;
    fHand.fSelected = true;
    fLower.SetTags(3);
    // The last channel is looked up at fCount - 1, so a count that disagrees with the lookup shows
    // up. Row 3 asks for visible bones only and gets two, as fUpper is hidden. Row 29 has no
    // channels, so it asks for index -1 and must get null.
    const struct {
        int fRow;
        bool fVisibleOnly;
        int fID;
        int fCount;
        const AnimChannel* fLast;
    } rows[] = {
        {2, false, 10052, 3, &fHand.fAnimAngle},     {3, true, 10060, 2, &fHand.fAnimPos},
        {5, false, 10076, 9, &fHand.fIKGlobalAngle}, {12, false, 10079, 1, &fHand.fBoneDynamics},
        {25, false, 10072, 1, &fLower.fAnimScale},   {29, false, 10054, 0, nullptr},
        {32, true, 10085, 1, &fRig.fLayerOrdering},
    };
    for (const auto& row : rows) {
        VexoLayerChannel info;
        fRig.GetChannelInfo(row.fRow, &info, row.fVisibleOnly);
        EXPECT_EQ(info.channelID, row.fID);
        EXPECT_EQ(info.subChannelCount, row.fCount) << row.fRow;
        EXPECT_EQ(fRig.Channel(row.fRow, row.fCount - 1, nullptr, row.fVisibleOnly), row.fLast) << row.fRow;
    }
    EXPECT_TRUE(fRig.HasTaggedBones());
}

TEST_F(BoneLayerTest, TheOverlayShowsBonesTagsLabelsAndInfluence) {
    struct FontHost : EngineHost {
        QK_Font* RegularSmallFont() override { return fFont.get(); }
        std::unique_ptr<QK_Font> fFont = QK_Font::GetBitmapFontEmbedded(QK_Font::kRegularSmall);
    } host;
    // Declared after the host, so it is destroyed first, while the host and its font still exist.
    const ScopedEngineHost installed(host);
    fUpper.SetTags(3);
    fUpper.ShowLabel(true);
    fHand.fSelected = fHand.fConstraints = true;
    fLower.fAngleControlParent = 0;

    fScene.Draw(fRig, kDrawOverlay, VexoDrawStatus::kPlaying);
    const int withoutLabel = fScene.CountInked();
    // Half-transparent yellow has no blue of its own and leaves about half of the white's 255.
    EXPECT_NEAR(fScene.At(-0.55f, 0).b, 127, 2) << "a translucent yellow";
    fScene.Draw(fRig, kDrawOverlay);
    EXPECT_GT(fScene.CountInked(), withoutLabel);

    fDoc.fCurrentToolName = "QK_BoneStrength";
    DumpImage(fScene.Draw(fRig, kDrawOverlay), "bones");
    // The upper bone lies along y = 0, so its influence must reach 0.15 above it but not 0.25.
    EXPECT_NE(fScene.At(-0.5f, 0.15f), kSceneWhite);
    EXPECT_EQ(fScene.At(-0.5f, 0.25f), kSceneWhite);

    // Restores the global when the test ends, so later tests do not inherit it. fLower is the
    // controlled bone, through its fAngleControlParent.
    const ScopedValue hiding(VexoGlobals::HideControlledBones, true);
    fDoc.SetCurFrame(1);
    fScene.Draw(fRig, kDrawOverlay, VexoDrawStatus::kPlaying);
    // Both counts come from drawing as during playback, so the label plays no part in the
    // difference.
    EXPECT_LT(fScene.CountInked(), withoutLabel - 100);
}

}  // namespace
