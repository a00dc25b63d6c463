/*
 * Drives VexoLayer through key frames, named poses, smart bones, switch choices and its text
 * format, and checks the values that come back. ActivatePose sends channel writes into the named
 * pose until ActivatePose(nullptr) returns to the main timeline, so the order of these calls
 * decides what a SetValue changes. Load and Save take the format version from the stream, which is
 * why the two text helpers set it first. Tests where one layer acts on another build both inside a
 * VexoDoc; the others use a bare layer.
 */
#include <gtest/gtest.h>

#include "base/io/qk_mem_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/skeleton/skeleton.h"
#include "tests/engine/support/documents.h"
#include "tests/support/temp_dir.h"

namespace {

// Puts the pose's single key at frame 1, so its full effect is reached there and its duration is
// 1.
void MakePose(VexoLayer& layer, const char* name, float angle) {
    layer.ActivatePose(name, true);
    layer.fRotationZ.SetValue(1, angle);
    layer.ActivatePose(nullptr, true);
}

bool LoadText(VexoLayer& layer, std::string_view text, int version) {
    QK_MemStream stream;
    stream.OpenRead(text);
    stream.SetVersion(version);
    return layer.Load(&stream);
}

std::string SavedAs(VexoLayer& layer, int version) {
    QK_MemStream stream;
    stream.OpenWrite();
    stream.SetVersion(version);
    layer.Save(&stream);
    return std::string(stream.Text());
}

TEST(LayerKeys, KeysAreMadeAndSummedUpInLayerFrames) {
    VexoLayer layer;
    layer.SetTimingOffset(10);
    layer.fAlpha.SetValue(50, 0.5f);
    // Frame 20 is shifted by the timing offset of 10, so the new keys land at channel frame 30.
    // The duration goes the other way: the last key at 50 gives 40.
    layer.AddKey(20, false, true);
    EXPECT_TRUE(layer.fTranslation.HasKey(30) && layer.fAlpha.HasKey(30));
    EXPECT_FALSE(layer.fBlur.HasKey(30));
    EXPECT_EQ(layer.AnimDuration(), 40);

    // The three are channel frames 0, 30 and 50. Keys that several channels share on one frame
    // count once.
    ASSERT_EQ(layer.CountLayerKeys(), 3);
    layer.SelectLayerKey(30, true);
    layer.DeleteSelectedLayerKeys();
    EXPECT_EQ(layer.CountLayerKeys(), 2);
    EXPECT_EQ(layer.GetLayerKeyWhen(1), 50);

    const float between = layer.fAlpha.GetValue(20);
    // Both frames are shifted by 10, so channel frame 20 is copied to 40. The current frame must
    // come out unchanged, at 0 plus the offset.
    layer.CopyFrame(10, 30, false);
    EXPECT_EQ(layer.fAlpha.GetValue(40), between);
    EXPECT_EQ(layer.CurFrame(), 10);

    // Turning the animation off keeps the value at the current frame, here 30 + 10 = 40, which the
    // copy above made equal to `between`.
    layer.SetCurFrame(30);
    layer.SetAnimatedLayerEffects(false);
    EXPECT_EQ(layer.fAlpha.CountKeys(), 1);
    EXPECT_EQ(layer.fAlpha.GetValue(0), between);
}

TEST(LayerActions, BlendByEachMode) {
    const QK_String names[] = {"Left", "Right"};
    // At frame 10 the layer has 4, and its value at frame 0 is 1. Standard moves from 4 towards
    // the pose: 4 + 0.5 * (3 - 4) = 3.5. Relative to default adds the pose offsets to 1: 1 + (3 -
    // 1) + (5 - 1) = 7. Relative to current adds them to 4: 4 + (2 - 1) = 5, or 4 with zero
    // weights.
    const struct {
        int mode;
        float weights[2];
        float expected;
    } cases[] = {
        {RS_POSEBM_STANDARD, {0.5f, 0}, 3.5f},    {RS_POSEBM_STANDARD, {1, 1}, 4},
        {RS_POSEBM_RELATIVETODEFAULT, {1, 1}, 7}, {RS_POSEBM_RELATIVETOCURRENT, {1, 0}, 5},
        {RS_POSEBM_RELATIVETOCURRENT, {0, 0}, 4},
    };
    for (const auto& [mode, weights, expected] : cases) {
        VexoLayer layer;
        layer.fRotationZ.SetValue(0, 1);
        layer.fRotationZ.SetValue(10, 4);
        MakePose(layer, "Left", mode == RS_POSEBM_RELATIVETOCURRENT ? 2 : 3);
        MakePose(layer, "Right", 5);
        layer.BlendPosesWithMode(10, mode, 2, names, weights, nullptr);
        EXPECT_FLOAT_EQ(layer.fRotationZ.GetValue(10), expected) << "mode " << mode;
    }
}

TEST(LayerActions, KeepTheirKeysAndLengthsWhenMoved) {
    VexoLayer layer;
    MakePose(layer, "P", 1);
    // Q stays open from here on, so the alpha key at 9 belongs to Q and the deletion below hits
    // the pose being edited.
    layer.ActivatePose("Q", true);
    layer.fAlpha.SetValue(9, 0);
    layer.SetPoseKey(1, 'Q');
    EXPECT_EQ(layer.PoseDuration("P"), 1);
    EXPECT_EQ(layer.PoseDuration("Q"), 9);
    layer.ReorderPose("P", "Q");
    EXPECT_EQ(layer.PoseKey(0), 'Q');
    EXPECT_EQ(layer.PoseDuration("P"), 1);
    layer.DeletePose(layer.CurrentPose());
    EXPECT_FALSE(layer.IsEditingPose());
    // The main timeline's alpha of 1 shows again, not the 0 that was set in Q.
    EXPECT_EQ(layer.fAlpha.GetValue(9), 1);
}

TEST(LayerActions, ASmartBoneMixesItsActionInByItsAngle) {
    VexoDoc doc;
    VexoLayer& rig = *NewLayer(doc, LT_BONE, "Layer");
    VexoLayer& part = *NewLayer(doc, LT_NOTE, "Layer", &rig);
    M_Bone& bone = *rig.Skeleton()->AddBone(0);
    bone.SetName("Dial");
    bone.fAnimAngle.SetValue(0, 1);
    // The pose shares the bone's name, which makes it a smart bone pose. Opening it on the rig
    // also opens it on the child, so the translation below is recorded in the pose.
    rig.ActivatePose("Dial", true);
    bone.fAnimAngle.SetValue(1, 2);
    part.fTranslation.SetValue(1, {8, 0, 0});
    rig.ActivatePose(nullptr, true);
    EXPECT_TRUE(part.IsSmartBonePose("Dial"));

    // The pose turns the bone from 1 to 2, so 1.5 is halfway and gives 4 of the 8 units. Angles
    // outside that range are held at its ends: 3 gives 8 and 0.5 gives 0.
    for (const auto& [angle, x] : {std::pair(1.5f, 4.0f), {3, 8}, {0.5f, 0}}) {
        bone.fAnimAngle.SetValue(5, angle);
        // The frame is already 5 on later rounds, so setting the same frame again must still work
        // out the values anew.
        doc.SetCurFrame(5, false);
        EXPECT_FLOAT_EQ(part.fTranslation.value.x, x) << angle;
    }
}

TEST(LayerNames, ASwitchFollowsItsRenamedChild) {
    VexoDoc doc;
    auto& choice = static_cast<SwitchLayer&>(*NewLayer(doc, LT_SWITCH, "Layer"));
    VexoLayer& first = *NewLayer(doc, LT_GROUP, "Arm", &choice);
    VexoLayer& last = *NewLayer(doc, LT_GROUP, "Arm 2", &choice);
    choice.SwitchValues()->SetValue(0, "Arm");
    // Quotes are dropped and the name ends at the line break. The switch value must change from
    // "Arm" to the new name too, or the first child would no longer be chosen.
    first.SetName("\"Left\" arm\nrest");
    EXPECT_STREQ(first.Name(), "Left arm");
    EXPECT_TRUE(first.IsFullyVisible(&doc, true, true, 0));
    EXPECT_FALSE(last.IsFullyVisible(&doc, true, true, 0));
}

TEST(LayerFiles, OldVersionsAreReadThroughTheirGates) {
    VexoLayer layer;
    ASSERT_TRUE(LoadText(layer, R"({ quality_flags 0 physics_motor_speed 2.5 action "A" action "B" })", 15));
    EXPECT_NE(layer.QualityFlags(), 0);
    EXPECT_EQ(layer.fPhysicsOptions.fMotorSpeed.GetValue(7), 2.5f);
    EXPECT_EQ(layer.PoseKey(1), '2');

    const float blur = layer.fShadowBlur.GetValue(0);
    // Saving in an older format must leave the values in the live layer as they were.
    const std::string old = SavedAs(layer, 37);
    EXPECT_EQ(old.find("threshold"), std::string::npos);
    EXPECT_EQ(layer.fShadowBlur.GetValue(0), blur);
    EXPECT_FALSE(LoadText(layer, "{\n bogus 1 }", 46));
}

TEST(LayerFiles, ReloadingInPlaceRestoresEverything) {
    VexoLayer layer;
    layer.AddToFlexiBoneSubset(3);
    layer.AddToFlexiBoneSubset(7);
    layer.fTimelineMarkers.SetValue(4, "cue");
    MakePose(layer, "Wave", 1);
    const std::string saved = SavedAs(layer, 46);

    // Loading has to undo additions as well as bring back what was removed. Comparing the two
    // saved texts covers whatever Save writes.
    layer.SetLocked(true);
    layer.SetHsvImage("/tint.png");
    layer.ClearFlexiBoneSubset();
    layer.DeletePose("Wave");
    ASSERT_TRUE(LoadText(layer, saved, 46));
    EXPECT_TRUE(layer.IsBoneInFlexiBoneSubset(7));
    EXPECT_EQ(SavedAs(layer, 46), saved);
}

TEST(LayerFiles, GatheringKeepsThePathOfAFileThatItCannotCopy) {
    const TempDir folder;
    const TempDir project;
    VexoLayer layer;
    layer.SetLayerScript(folder.Write("move.lua", "-- moves").c_str());
    // This image is never created, so gathering reports failure, yet the script is still copied
    // and its path made relative to the project.
    layer.SetHsvImage(folder.Path("gone.png").c_str());
    EXPECT_FALSE(layer.GatherMediaFiles(project.Path().c_str(), nullptr));
    EXPECT_EQ(layer.HsvImage(), folder.Path("gone.png"));
    EXPECT_STREQ(layer.LayerScript(), "Scripts/move.lua");
    EXPECT_EQ(ReadWholeFile(project.Path("Scripts/move.lua")), "-- moves");
}

}  // namespace
