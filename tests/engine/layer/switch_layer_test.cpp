/*
 * Renders small scenes and reads single pixels back to check which child a switch layer shows. Its
 * keys hold child names, so the fixture names two overlapping squares and keys them at frames 0
 * and 24. Most tests then change the interpolation of the key at 0, which governs the stretch up
 * to 24, or replace the keys from a data file. The colour at a chosen spot tells which child was
 * drawn.
 */
#include "engine/layer/switch/switch_layer.h"

#include <gtest/gtest.h>

#include "engine/layer/switch/transition.h"
#include "engine/mesh/m_point.h"
#include "tests/engine/support/layer_scene.h"
#include "tests/gfx/support/test_images.h"
#include "tests/support/temp_dir.h"

namespace {

/// Shows the red A, and from frame 24 the blue B.
class SwitchLayerTest : public testing::Test {
protected:
    SwitchLayerTest() {
        fA.SetName("A");
        fB.SetName("B");
        fSwitch.SetValue(0, "A");
        fSwitch.SetValue(24, "B");
    }

    // The change takes up the last hold frames before the next key: with 12 it runs from frame 12
    // to 24, so frame 15 is a quarter of the way.
    void SetTransition(int id) {
        InterpSetting interp;
        interp.interpMode = id;
        interp.hold = 12;
        fSwitch.SwitchValues()->SetKeyInterp(0, interp);
    }

    void RenderAt(int docFrame) {
        fScene.fDoc.SetCurFrame(docFrame);
        fScene.Render();
    }

    VectorScene fScene;
    SwitchLayer& fSwitch = fScene.AddLayer<SwitchLayer>();
    // The sides give half-widths of 0.8 for A and 0.6 for B, so a spot at 0.7 lies on A alone.
    MeshLayer& fA = AddSquareLayer(fSwitch, {}, 1.6f, kSceneRed);
    MeshLayer& fB = AddSquareLayer(fSwitch, {}, 1.2f, kSceneBlue);
};

TEST_F(SwitchLayerTest, KeysChooseTheChild) {
    const VexoLayer* last = &AddChild<MeshLayer>(fSwitch, "A 2");
    // No child has this name, so the switch falls back on the last child.
    fSwitch.SetValue(30, "nobody");
    EXPECT_EQ(fSwitch.ActiveChild(23), &fA);
    EXPECT_EQ(fSwitch.ActiveChild(24), &fB);
    EXPECT_EQ(fSwitch.ActiveChild(30), last);
    EXPECT_EQ(fSwitch.NextActiveChild(3), &fB);
    EXPECT_EQ(fSwitch.NextActiveChild(35), last);
    fSwitch.SwitchValues()->SetKeyInterp(30, INTERP_CYCLE, -1, 1);
    EXPECT_EQ(fSwitch.NextActiveChild(35), &fB);

    QK_String name = "A";
    fSwitch.UniqueName(name);
    EXPECT_EQ(name, "A 2 2");
}

TEST_F(SwitchLayerTest, ASelectedChildKeepsTimeButIsNotRendered) {
    fScene.fDoc.SetSelLayer(&fB);
    RenderAt(5);
    EXPECT_EQ(fScene.At(0, 0), kSceneRed);
    EXPECT_EQ(fB.CurFrame(), 5);
}

TEST_F(SwitchLayerTest, InterpolationMorphsWithoutKeying) {
    fSwitch.SetInterpMode(true);
    fSwitch.SwitchValues()->SetKeyInterp(0, INTERP_LINEAR, 0, 0);
    // Halfway from -0.8 to -0.6 is -0.7. A second visit that started from the morphed point would
    // give -0.65 instead.
    for (int visit = 0; visit < 2; ++visit) {
        fScene.fDoc.SetCurFrame(12);
        EXPECT_NEAR(fA.fMesh.GetPoint(0)->fPos.x, -0.7f, 0.01f);
    }
    EXPECT_EQ(fA.fMesh.GetPoint(0)->fAnimPos.CountKeys(), 1);
}

TEST_F(SwitchLayerTest, ADataFileReplacesTheKeysOnlyWhenItIsOne) {
    const TempDir folder;
    for (const std::string& path : {folder.Path("missing.dat"), folder.Write("other.dat", "Other\n3 B\n")}) {
        fSwitch.SetSourceFile(path.c_str());
        EXPECT_STREQ(fSwitch.GetValue(24), "B");
    }
    const std::string lines = "VexoSwitch1\r\n10  wide open \r\nno number\n11\n12 " + std::string(200, 'x') + "\n40 A";
    fSwitch.SetSourceFile(folder.Write("mouth.dat", lines).c_str());
    EXPECT_EQ(fSwitch.SwitchValues()->CountKeys(), 3);
    EXPECT_STREQ(fSwitch.GetValue(39), "wide open");
    EXPECT_STREQ(fSwitch.GetValue(40), "A");
    EXPECT_TRUE(fSwitch.ReferencesMediaOutsideDir("/elsewhere"));
}

TEST_F(SwitchLayerTest, PhonemesHaveRankedVisemes) {
    EXPECT_STREQ(fSwitch.PhonemeToViseme('m'), "MBP");
    EXPECT_STREQ(fSwitch.PhonemeToViseme('B'), "rest");
    EXPECT_STREQ(fSwitch.PhonemeToViseme('\0'), "rest");
    EXPECT_GT(fSwitch.RankViseme("U"), fSwitch.RankViseme("AI"));
    // The check comes before each addition, so nine of the ten names are still not enough.
    for (const char* name : {"rest", "etc", "FV", "L", "MBP", "O", "E", "AI", "U", "WQ"}) {
        EXPECT_FALSE(fSwitch.ContainsVisemes());
        AddChild<MeshLayer>(fSwitch, name);
    }
    EXPECT_TRUE(fSwitch.ContainsVisemes());
}

TEST_F(SwitchLayerTest, EachTransitionLeadsFromOneChildToTheNext) {
    // Progress is (frame - 12) / 12: a crossfade at 15 is 0.25 along, so red is 255 * 0.75 = 191
    // and blue 64. Fades and the iris change children at the middle, 18. The spot at y -0.7 lies
    // outside B, so white there shows that A is wiped away. An unknown number leaves A up until
    // the key.
    const struct {
        int fID;
        int fFrame;
        QK_Vector2 fPlace;
        rgb_color fColor;
    } samples[] = {
        {kTransitionCrossfade, 11, {0, 0}, kSceneRed},
        {kTransitionCrossfade, 15, {0, 0}, {191, 0, 64, 255}},
        {kTransitionCrossfade, 24, {0, 0}, kSceneBlue},
        {kTransitionFadeToBlack, 15, {0, 0}, {128, 0, 0, 255}},
        {kTransitionFadeToBlack, 18, {0, 0}, kSceneBlack},
        {kTransitionFadeToBlack, 21, {0.9f, 0}, {191, 191, 191, 255}},
        {kTransitionFadeToWhite, 21, {0, 0}, {128, 128, 255, 255}},
        {kTransitionHorizontalWipe, 18, {-0.1f, 0}, kSceneRed},
        {kTransitionHorizontalWipe, 18, {0.1f, 0}, kSceneBlue},
        {kTransitionVerticalWipe, 18, {0, 0.1f}, kSceneRed},
        {kTransitionVerticalWipe, 18, {0, -0.7f}, kSceneWhite},
        {kTransitionIrisWipe, 15, {0.45f, 0}, kSceneRed},
        {kTransitionIrisWipe, 15, {0.55f, 0}, kSceneBlack},
        {kTransitionIrisWipe, 18, {0, 0}, kSceneBlack},
        {kTransitionIrisWipe, 21, {0, 0}, kSceneBlue},
        {kTransitionCrumble, 12, {0, 0}, kSceneRed},
        {kTransitionCrumble, 20, {0, 0}, kSceneBlue},
        {kTransitionCrumble, 23, {0, 0}, kSceneBlue},
        {kTransitionCrumble + 1, 23, {0, 0}, kSceneRed},
    };
    for (const auto& sample : samples) {
        const std::string name = std::to_string(sample.fID) + "_" + std::to_string(sample.fFrame);
        SCOPED_TRACE(name);
        SetTransition(sample.fID);
        RenderAt(sample.fFrame);
        DumpImage(fScene.fPicture, "transition_" + name);
        const rgb_color seen = fScene.At(sample.fPlace.x, sample.fPlace.y);
        EXPECT_NEAR(seen.r, sample.fColor.r, 2);
        EXPECT_NEAR(seen.g, sample.fColor.g, 2);
        EXPECT_NEAR(seen.b, sample.fColor.b, 2);
    }
}

TEST_F(SwitchLayerTest, TheIncomingChildLooksAsAtItsKeyAlsoUnderATimingOffset) {
    SetTransition(kTransitionHorizontalWipe);
    fB.fTranslation.SetValue(24, {});
    fB.fTranslation.SetValue(25, {9, 0, 0});
    // Document frame 8 is frame 18 of the switch, the middle of the wipe. B must look as it does
    // at 24, where it is centred; from 25 on it is out at 9, far from the sampled spot.
    fSwitch.SetTimingOffset(10);
    RenderAt(8);
    EXPECT_EQ(fScene.At(0.3f, 0), kSceneBlue);
    EXPECT_EQ(fScene.fDoc.CurFrame(), 8);
}

}  // namespace
