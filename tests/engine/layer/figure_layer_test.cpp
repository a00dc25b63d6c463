/*
 * Checks a 3D mesh layer whose source is a figure scene file: the import, the match between
 * document and scene frames, the override channels, and saving and reopening. The fixture writes
 * the arm figure into a temporary folder, points the global figure folder at it and loads it into
 * one layer of a document. A typical test takes a channel from the tip's actor group, sets a
 * frame, then renders or calls UpdateZelkoScene, and reads the outcome from numbered points of the
 * mesh. Saving to Medium::Disk also writes the overrides into the scene file, while Medium::Memory
 * leaves that file alone, so the medium that a test picks matters.
 */
#include <gtest/gtest.h>

#include "base/text/qk_string_list.h"
#include "engine/anim/anim_val.h"
#include "engine/anim/interp_setting.h"
#include "engine/engine_host.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/mesh3d/zelko_actor_group.h"
#include "engine/render/render_to_image.h"
#include "figure/zlk_scene.h"
#include "figure/zlk_universe.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/text_stream.h"
#include "tests/engine/support/vector_scene.h"
#include "tests/figure/support/figure_fixtures.h"
#include "tests/gfx/support/test_images.h"
#include "tests/support/temp_dir.h"

namespace {

/// Counts the alerts, and answers none.
struct AlertCounter : EngineHost {
    // The alert is counted first and then handed to the base class, so the caller gets the answer
    // that a host without the counter would give.
    int Alert(EngineAlert& alert) override {
        ++fAlerts;
        return EngineHost::Alert(alert);
    }
    int fAlerts = 0;
};

/// A document at 30 frames a second with a figure layer of the arm, whose scene has 24.
class FigureLayerTest : public testing::Test {
protected:
    // The figure folder has to be set before the mesh is read, since a layer read without one gets
    // no scene. The assertion at the end keeps the test body from running on a layer that failed
    // to load, so the tests use fLayer unchecked.
    void SetUp() override {
        fSavedFolder = VexoGlobals::ZelkoAppDir;
        VexoGlobals::ZelkoAppDir = MakeFigureFolder(fFolder.Path()).c_str();
        VexoGlobals::ZelkoBigBangWarning = false;
        fArmPath = fFolder.Write("arm.zl3", ArmFigureText());
        fLayer = &fScene.AddLayer<Mesh3DLayer>();
        fLayer->SetName("Arm");
        fLayer->SetSourceMesh(fArmPath.c_str(), false);
        ASSERT_TRUE(fLayer->IsZelkoLayer());
    }

    // The figure folder is a global that outlives the fixture. Without this step the next test
    // would start with a path into a folder that belongs to this one.
    void TearDown() override {
        VexoGlobals::ZelkoAppDir = fSavedFolder;
        VexoGlobals::ZelkoBigBangWarning = false;
    }

    /// The part of that name, not the whole-figure one.
    ZelkoActorGroup* Part(Mesh3DLayer& layer, const char* name) const {
        // The internal name alone does not tell a part from a figure: the group of the whole
        // figure goes by a part's name, "base" for the arm. Callers mostly use the result
        // unchecked, so a misspelt name ends in a null pointer.
        for (int i = 0; i < layer.CountZelkoActorGroups(); ++i) {
            ZelkoActorGroup* group = layer.GetZelkoActorGroup(i);
            if (group->fInternalName == name && !group->IsRootActor())
                return group;
        }
        return nullptr;
    }

    /// The tip's far corner, at rest (2, 0.5, 0.5) in the figure: the 16th vertex.
    QK_Vector3 FarCorner(Mesh3DLayer& layer) const { return layer.Mesh()->Point(15); }

    /// The keys of the tip's bend, as the file holds them now.
    std::vector<_Zlkkey> KeysInFile(const std::string& path) const {
        // The file is read into a universe and a scene of its own, so the keys are those on the
        // disk and not those that the layer holds in memory. A failed read is only an EXPECT, as
        // gtest's ASSERT cannot be used in a function that returns a value; a missing tip gives an
        // empty list, which the caller's count then catches.
        auto universe = ZlkUniverse::Create(fFolder.Path().c_str(), 22);
        universe->BigBang();
        auto scene = ZlkScene::Create(universe.get());
        EXPECT_EQ(scene->ReadSceneFile(path.c_str(), 0, 0), 0) << scene->LastError();
        const ZlkActor* tip = scene->QueryActorByInternalName("Arm", "tip");
        return tip ? tip->Parm(0)->GetKeys() : std::vector<_Zlkkey>();
    }

    // Declared before fScene and so destroyed after it: the layer never outlives the folder that
    // its source lies in.
    TempDir fFolder;
    QK_Path fSavedFolder;
    std::string fArmPath;
    VectorScene fScene;
    // Points at the layer that AddLayer made in fScene, and is not owned here.
    Mesh3DLayer* fLayer = nullptr;
};

TEST_F(FigureLayerTest, ImportBuildsBothMeshesAndAGroupForEachPartAndFigure) {
    const M_Mesh3D& mesh = *fLayer->Mesh();
    EXPECT_EQ(mesh.CountPoints(), 16);
    EXPECT_EQ(mesh.CountFaces(), 12);
    EXPECT_EQ(mesh.CountNormals(), 16);
    ASSERT_EQ(mesh.CountMaterials(), 3);  // The default one, then one for each part.
    EXPECT_EQ(mesh.Materials()[1]->color.r, 255);
    // Alpha is what the transparency leaves over: 255 * (1 - 0.25) = 191.25, kept as 191.
    EXPECT_EQ(mesh.Materials()[2]->color.a, 191);  // A transparency of 0.25.
    EXPECT_FALSE(mesh.Materials()[2]->drawEdges);
    // The import scales the figure until its largest side is 1 and centres it, though in the
    // figure's own units the tip alone reaches x = 2. Later tests measure movements against this
    // size.
    EXPECT_NEAR(fLayer->Bounds(0).MaxDimension(), 1, 1e-5f);
    EXPECT_NEAR(fLayer->Bounds(0).Center().x, 0, 1e-5f);
    ASSERT_NE(fLayer->PreviewMesh(), nullptr);
    EXPECT_EQ(fLayer->PreviewMesh()->CountPoints(), 16);
    EXPECT_FALSE(fLayer->f3DOptions.fCreaseEdges);

    // One group for each of the two parts and one for the whole figure, which comes last at index
    // 2.
    ASSERT_EQ(fLayer->CountZelkoActorGroups(), 3);
    ZelkoActorGroup* body = fLayer->GetZelkoActorGroup(2);
    EXPECT_TRUE(body->IsRootActor());
    EXPECT_STREQ(body->fInternalName, "base");
    EXPECT_STREQ(body->fExternalName, "Body");
    // The body is selected by the name of its figure, which lands on the figure's root group and
    // not on one of its parts.
    fLayer->SelectZelkoBody("Arm");
    EXPECT_EQ(fLayer->SelectedZelkoActorGroup(), 2);
    // An index equal to the count gives null, so callers can probe past the end.
    EXPECT_EQ(fLayer->GetZelkoActorGroup(3), nullptr);

    ZelkoActorGroup* tip = Part(*fLayer, "tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_STREQ(tip->fExternalName, "Tip");
    ASSERT_EQ(tip->CountParameters(), 2);  // The hidden one is left out.
    EXPECT_STREQ(tip->ParameterName(1), "Twist");
    // A name past the last parameter is an empty string and not null, and may be printed or
    // compared as it is.
    EXPECT_STREQ(tip->ParameterName(2), "");
    EXPECT_EQ(tip->ParameterMinVal(0), -180);
    EXPECT_TRUE(tip->IsAngleParameter(0));
    EXPECT_EQ(tip->PrimaryParameterID(), 0);
    // With false, Parameter only looks. The import makes no channels, so there is none to find
    // until someone asks with true.
    EXPECT_EQ(tip->Parameter(0, false), nullptr);
}

TEST_F(FigureLayerTest, SceneFramesFollowBothFrameRates) {
    // Scene frames are document frames times 24 / 30. Document frame 10 is scene frame 10 * 24 /
    // 30 = 8, and the duration of 30 stands for 24 scene frames.
    EXPECT_EQ(fLayer->LayerDuration(), 30);
    EXPECT_EQ(fLayer->ZelkoFrame(10), 8);
    // A layer without a scene has no length of its own and says so with -1.
    EXPECT_EQ(Mesh3DLayer().LayerDuration(), -1);

    // Keys at scene frames 0 and 12 come to document frames 0 and 15.
    AnimChannel* bend = Part(*fLayer, "tip")->Parameter(0, true);
    // Asking with true makes the channel and fills it with the scene's keys, so an override starts
    // out moving the figure just as the scene did.
    ASSERT_NE(bend, nullptr);
    ASSERT_EQ(bend->CountKeys(), 2);
    EXPECT_EQ(bend->GetKeyWhen(1), 15);
    EXPECT_EQ(bend->GetKeyInterpModeByID(0), INTERP_LINEAR);
    EXPECT_EQ(bend->GetKeyInterpModeByID(1), INTERP_SMOOTH);
    // Making the channel is enough for it to count as an override, even with no value changed.
    EXPECT_EQ(fLayer->CountOverrideZelkoParms(), 1);
    EXPECT_EQ(fLayer->GetOverrideZelkoParm(0), bend);
    EXPECT_EQ(fLayer->GetOverrideZelkoParm(1), nullptr);
}

TEST_F(FigureLayerTest, TheKeyedBendPosesTheFigureAndItsPicture) {
    // Renders the current frame and samples it on a grid of 20 by 20 points, from -0.95 to 0.95 in
    // steps of 0.1. Each color is packed into one number, red * 65536 + green * 256 + blue, so
    // that two pictures compare as plain vectors.
    const auto picture = [this] {
        fScene.Render();
        std::vector<int> samples;
        for (float y = -0.95f; y < 1; y += 0.1f) {
            for (float x = -0.95f; x < 1; x += 0.1f)
                samples.push_back(fScene.At(x, y).r * 65536 + fScene.At(x, y).g * 256 + fScene.At(x, y).b);
        }
        return samples;
    };
    const std::vector<int> restPicture = picture();
    // Read after the first render, so that it holds the pose of frame 0 and not just the state
    // after the import.
    const QK_Vector3 restCorner = FarCorner(*fLayer);
    EXPECT_GT(fScene.CountInked(), 1000);

    // Document frame 15 is scene frame 12, where the bend has its second key.
    fScene.fDoc.SetCurFrame(15);
    EXPECT_NE(picture(), restPicture);
    DumpImage(fScene.fPicture, "figure_bent");
    // The bend swings the tip up and back, so its far corner gains height and loses reach. A
    // change of 0.2 is a fifth of the whole figure, far beyond rounding.
    EXPECT_GT(FarCorner(*fLayer).y, restCorner.y + 0.2f);
    EXPECT_LT(FarCorner(*fLayer).x, restCorner.x - 0.2f);

    // A pose must not build on the one before it: back at frame 0 the corner has to be where it
    // started.
    fScene.fDoc.SetCurFrame(0);
    fScene.Render();
    EXPECT_NEAR(FarCorner(*fLayer).x, restCorner.x, 1e-5f);
}

TEST_F(FigureLayerTest, AnOverrideChannelPosesTheSceneAndSavingWritesItsKeysBack) {
    auto* bend = static_cast<AnimVal*>(Part(*fLayer, "tip")->Parameter(0, true));
    // The channel already has keys at document frames 0 and 15. This replaces the value of the
    // first, and the next line adds a third key at 30.
    bend->SetValue(0, 90);
    bend->SetValue(30, -45);
    bend->SetKeyInterp(30, INTERP_STEP, 0, 0);
    fScene.fDoc.SetCurFrame(0);
    fScene.Render();

    // Making the text for the disk is what writes the scene file too, so the keys can be read from
    // the file only after this.
    const std::string text = DocumentText(fScene.fDoc, Medium::Disk);
    EXPECT_NE(text.find("num_override_parms 1"), std::string::npos);
    // The mesh stays out of the document because the scene file can produce it again.
    EXPECT_EQ(text.find("\tmesh\n"), std::string::npos);
    const std::vector<_Zlkkey> keys = KeysInFile(fArmPath);
    ASSERT_EQ(keys.size(), 3u);  // With the scene's own key at 12.
    EXPECT_EQ(keys[0].value, 90);
    EXPECT_EQ(keys[0].kind, kZlkKeyLinear);
    EXPECT_EQ(keys[1].frame, 12);
    EXPECT_EQ(keys[2].frame, 24);  // Document frame 30.
    EXPECT_EQ(keys[2].value, -45);
    EXPECT_EQ(keys[2].kind, kZlkKeyStep);

    // A document read from the disk takes the keys from the scene file.
    std::unique_ptr<VexoDoc> reloaded = ReadDocument(text, Medium::Disk);
    auto& copy = static_cast<Mesh3DLayer&>(*LayerNamed(*reloaded, "Arm"));
    ASSERT_TRUE(copy.IsZelkoLayer());
    // Nothing renders the reloaded document, so the frame is set and the scene posed by hand
    // before points of the mesh are read.
    copy.SetCurFrame(0);
    copy.UpdateZelkoScene(false, false);
    // The tip's length points up.
    const QK_Vector3 along = (copy.Mesh()->Point(15) - copy.Mesh()->Point(14)).Norm();
    // The direction is normalized, so a bend of 90 degrees at frame 0 shows as (0, 1) whatever the
    // length of the tip.
    EXPECT_NEAR(along.x, 0, 1e-4f);
    EXPECT_NEAR(along.y, 1, 1e-4f);
    // The layer that was saved stands in the same pose as the one read from its file.
    EXPECT_NEAR((fLayer->Mesh()->Point(15) - fLayer->Mesh()->Point(14)).Norm().y, 1, 1e-4f);
}

TEST_F(FigureLayerTest, AReopenedDocumentDrawsAsItWasSaved) {
    // The scene is fitted into its box as the figure is at rest, whatever the frame that it is read at...
    Mesh3DLayer atStart;
    Mesh3DLayer bent;
    // This layer is already at frame 15 when it reads the file, where the scene's keys bend the
    // figure. Both are then brought to frame 0, so a difference in bounds could only come from the
    // fit at reading time.
    bent.SetCurFrame(15);
    for (Mesh3DLayer* layer : {&atStart, &bent}) {
        layer->SetSourceMesh(fArmPath.c_str(), false);
        layer->SetCurFrame(0);
        layer->UpdateZelkoScene(false, false);
    }
    EXPECT_EQ(bent.Bounds(0).fMin, atStart.Bounds(0).fMin);
    EXPECT_EQ(bent.Bounds(0).fMax, atStart.Bounds(0).fMax);

    // ...and whatever the keys, so that the figure keeps its place when saving has written the bend into the file
    // and it is read bent.
    static_cast<AnimVal*>(Part(*fLayer, "tip")->Parameter(0, true))->SetValue(0, 90);
    fScene.fDoc.SetCurFrame(0);
    QK_BaseImage saved;
    // Rendered before the document is saved, as the picture that the reopened ones must match
    // exactly.
    ASSERT_EQ(RenderSingleFrameToImage(&fScene.fDoc, 0, &saved, 200, false), 0);
    DumpImage(saved, "figure_saved");
    std::unique_ptr<VexoDoc> reopened = Reloaded(fScene.fDoc);
    // The second round draws a document that went through saving twice, so a small shift added by
    // each save would show as well.
    for (int round = 0; round < 2; ++round) {
        QK_BaseImage picture;
        ASSERT_EQ(RenderSingleFrameToImage(reopened.get(), 0, &picture, 200, false), 0);
        DumpImage(picture, "figure_reopened_" + std::to_string(round));
        EXPECT_EQ(MaxDifference(picture, saved), 0) << "reopened " << round + 1 << " times";
        reopened = Reloaded(*reopened);
    }
}

TEST_F(FigureLayerTest, ACopyInMemoryKeepsOverridesThatAreNotSavedYet) {
    static_cast<AnimVal*>(Part(*fLayer, "tip")->Parameter(0, true))->SetValue(0, 60);
    fScene.Render();
    const QK_Vector3 bentCorner = FarCorner(*fLayer);
    const std::string before = ReadWholeFile(fArmPath);

    // In memory the overrides' keys travel inside the document's text, as the scene file still has
    // the old ones.
    std::unique_ptr<VexoDoc> copy = Reloaded(fScene.fDoc, Medium::Memory);
    auto& layer = static_cast<Mesh3DLayer&>(*LayerNamed(*copy, "Arm"));
    EXPECT_EQ(ReadWholeFile(fArmPath), before);  // A copy writes no scene.
    ASSERT_EQ(layer.CountOverrideZelkoParms(), 1);
    EXPECT_EQ(static_cast<AnimVal*>(layer.GetOverrideZelkoParm(0))->GetValue(0), 60);
    // The copy starts with a mesh that has yet to be posed by the overrides it read.
    layer.UpdateZelkoScene(false, false);
    EXPECT_NEAR(FarCorner(layer).y, bentCorner.y, 1e-4f);

    // Read again in place, the layer keeps its scene and takes the overrides.
    static_cast<AnimVal*>(layer.GetOverrideZelkoParm(0))->SetValue(0, 30);
    const std::string block = SavedText(layer, Medium::Memory);
    // The block holds 30 and the layer now has 10, so finding 30 afterwards proves that Load took
    // the value from the block.
    static_cast<AnimVal*>(layer.GetOverrideZelkoParm(0))->SetValue(0, 10);
    TextStream stream(block, Medium::Memory);
    ASSERT_TRUE(layer.Load(&stream)) << stream.ErrorMessage();
    ASSERT_EQ(layer.CountOverrideZelkoParms(), 1);
    EXPECT_EQ(static_cast<AnimVal*>(layer.GetOverrideZelkoParm(0))->GetValue(0), 30);
}

TEST_F(FigureLayerTest, ANewSourceIsReadAndTheOldSceneIsNeverWrittenOverIt) {
    // Gives the old scene an override, and with it something that a save would want to write out.
    Part(*fLayer, "tip")->Parameter(0, true);
    std::string leg = ArmFigureText();
    // The 5 characters are the three letters and their quotes. The last check relies on this being
    // the one place where the figure's text has them.
    leg.replace(leg.find("\"Arm\""), 5, "\"Leg\"");
    const std::string legPath = fFolder.Write("leg.zl3", leg);
    fLayer->SetSourceMesh(legPath.c_str(), false);
    ASSERT_TRUE(fLayer->IsZelkoLayer());
    // Overrides belong to the scene that they were made from and go when another is read.
    EXPECT_EQ(fLayer->CountOverrideZelkoParms(), 0);
    EXPECT_STREQ(fLayer->GetZelkoActorGroup(0)->fFigureName, "Leg");

    Part(*fLayer, "tip")->Parameter(0, true);
    DocumentText(fScene.fDoc, Medium::Disk);
    // The figure's name inside the file tells which scene wrote it.
    EXPECT_NE(ReadWholeFile(legPath).find("\"Leg\""), std::string::npos);
    EXPECT_EQ(ReadWholeFile(legPath).find("\"Arm\""), std::string::npos);
}

TEST_F(FigureLayerTest, APosedPreviewLeavesTheFullMeshAlone) {
    const QK_Vector3 corner = FarCorner(*fLayer);
    const QK_Vector3 previewCorner = fLayer->PreviewMesh()->Point(15);
    fLayer->SetCurFrame(15);
    // The second argument picks the mesh to pose: true moves the preview only, false the full
    // mesh.
    fLayer->UpdateZelkoScene(false, true);
    EXPECT_EQ(FarCorner(*fLayer).x, corner.x);
    EXPECT_EQ(FarCorner(*fLayer).y, corner.y);
    EXPECT_NE(fLayer->PreviewMesh()->Point(15).y, previewCorner.y);

    fLayer->UpdateZelkoScene(false, false);
    EXPECT_GT(FarCorner(*fLayer).y, corner.y + 0.2f);
    // The scale is still that of the figure at rest, so the bent figure stays within its size of
    // 1, give or take a hundredth.
    EXPECT_LT(fLayer->Bounds(0).MaxDimension(), 1.01f);
}

TEST_F(FigureLayerTest, TheTwoChannelGroupsShowTheOverrides) {
    // The two groups stand at rows 2 and 3, and the layer's further rows follow them, beginning
    // with CHANNEL_LAYER_T at row 4.
    EXPECT_EQ(fLayer->NumChannels(), VexoLayer().NumChannels() + 2);
    VexoLayerChannel info;
    fLayer->GetChannelInfo(2, &info);
    EXPECT_EQ(info.channelID, CHANNEL_ZELKO);
    EXPECT_EQ(info.subChannelCount, 0);
    EXPECT_FALSE(info.showsCurve);

    ZelkoActorGroup* tip = Part(*fLayer, "tip");
    AnimChannel* bend = tip->Parameter(0, true);
    // The info is a snapshot, so it has to be asked for again after the override is made.
    fLayer->GetChannelInfo(2, &info);
    EXPECT_EQ(info.subChannelCount, 1);
    EXPECT_EQ(fLayer->Channel(2, 0, nullptr), bend);

    fLayer->GetChannelInfo(3, &info);
    EXPECT_EQ(info.channelID, CHANNEL_ZELKO_SEL);
    EXPECT_EQ(info.subChannelCount, 0);
    // The selection is an index while Part gives a pointer, so the index is searched for.
    for (int i = 0; i < fLayer->CountZelkoActorGroups(); ++i) {
        if (fLayer->GetZelkoActorGroup(i) == tip)
            fLayer->SetSelectedZelkoActorGroup(i);
    }
    // A selected group is not enough for a row: the second channel group shows the one parameter
    // chosen in it, named after the part and the parameter.
    tip->fSelectedParameter = 0;
    fLayer->GetChannelInfo(3, &info);
    EXPECT_EQ(info.subChannelCount, 1);
    EXPECT_TRUE(info.selectionBased);
    EXPECT_EQ(std::string(info.name), "Tip Bend");
    EXPECT_EQ(fLayer->Channel(3, 0, nullptr), bend);
    fLayer->GetChannelInfo(4, &info);
    EXPECT_EQ(info.channelID, CHANNEL_LAYER_T);
}

TEST_F(FigureLayerTest, FilesThatCannotServeLeaveTheLayerWithoutAScene) {
    AlertCounter host;
    // The counting host stands in for the usual one until the end of the test.
    const ScopedEngineHost scoped(host);
    // The first 300 characters break off in the middle of the figure's text.
    const std::string damaged = fFolder.Write("damaged.zlz", ArmFigureText().substr(0, 300));
    Mesh3DLayer layer;
    layer.SetSourceMesh(damaged.c_str(), false);
    EXPECT_FALSE(layer.IsZelkoLayer());
    EXPECT_EQ(layer.CountOverrideZelkoParms(), 0);
    EXPECT_EQ(layer.Mesh()->CountFaces(), 0);
    // Without a scene both updates have nothing to pose, and must come back without an alert.
    layer.UpdateZelkoScene(true, false);
    layer.UpdateZelkoParameters(true);
    EXPECT_EQ(host.fAlerts, 0);

    // Without a figure folder the user is told once.
    VexoGlobals::ZelkoAppDir = fFolder.Path("nowhere").c_str();
    // Two layers fail for the same reason, yet the count below is 1 for both together.
    for (int i = 0; i < 2; ++i) {
        Mesh3DLayer orphan;
        orphan.SetSourceMesh(fArmPath.c_str(), false);
        EXPECT_FALSE(orphan.IsZelkoLayer());
    }
    EXPECT_EQ(host.fAlerts, 1);
}

TEST_F(FigureLayerTest, OverrideRecordsWithoutTheirSceneReadAndAreDropped) {
    AnimVal channel;
    channel.SetValue(0, 5);
    const std::string record = SavedText(channel, Medium::Disk);
    // The count promises two records, one for parameter 0 and one for a parameter 9, and the layer
    // has no scene that either could belong to.
    const std::string block = "{\n\tnum_override_parms 2\n\"Arm\" \"tip\" \"Tip\" 0\n" + record +
                              "\"Arm\" \"tip\" \"Tip\" 9\n" + record + "}\n";
    // The empty string keeps the block with its two records. The others replace it by a count of
    // none or fewer, with a setting behind it that shows whether reading went on at the right
    // word.
    for (const char* count : {"", "0", "-3"}) {
        std::string text = block;
        if (*count)
            text = "{\n\tnum_override_parms " + std::string(count) + "\n\tedge_offset 0.25\n}\n";
        Mesh3DLayer layer;
        TextStream stream(text, Medium::Disk);
        // Records without an owner must still be read to their end, or what follows them would be
        // taken for something else.
        EXPECT_TRUE(layer.Load(&stream)) << stream.ErrorMessage();
        EXPECT_EQ(layer.CountOverrideZelkoParms(), 0);
        if (*count) {
            EXPECT_EQ(layer.EdgeOffset(), 0.25f);
        }
    }
}

TEST_F(FigureLayerTest, TheSourceAndTheTexturesAreListedButOnlyTheSceneLooksForThem) {
    std::string textured = ArmFigureText();
    // Put in front of the red part's color, so that the texture becomes a property of that part's
    // material.
    textured.insert(textured.find("\"color\": [1, 0, 0]"), "\"texture\": \"skin.png\", ");
    const std::string path = fFolder.Write("textured.zl3", textured);
    fLayer->SetSourceMesh(path.c_str(), false);
    ASSERT_TRUE(fLayer->IsZelkoLayer());
    EXPECT_FALSE(fLayer->IsMissingMedia());  // The missing texture is the scene's affair.

    QK_StringList used;
    fLayer->GetAllMediaUsed(&used);
    // The scene names the texture without a folder; the layer reports it in the folder of the
    // scene file.
    EXPECT_TRUE(used.Contains(fFolder.Path("skin.png").c_str()));
    std::vector<QK_Message> descriptors;
    fLayer->GatherMediaFileDescriptors(&descriptors);
    // The scene file and its texture stand between a start and an end node for the layer.
    ASSERT_EQ(descriptors.size(), 4u);
    EXPECT_STREQ(descriptors[0].GetString("NodeType"), "LStart");
    EXPECT_STREQ(descriptors[1].GetString("FilePath"), path.c_str());
    EXPECT_STREQ(descriptors[2].GetString("FilePath"), fFolder.Path("skin.png").c_str());
    EXPECT_STREQ(descriptors[3].GetString("NodeType"), "LEnd");
}

TEST_F(FigureLayerTest, AChangedFileIsReadAgain) {
    Part(*fLayer, "tip")->Parameter(0, true);
    fLayer->UpdateExternalDependencies(false);
    EXPECT_EQ(fLayer->CountOverrideZelkoParms(), 1);  // Unchanged, so kept.
    // The file was not touched: true asks for it to be read regardless. The new scene brings its
    // groups back but not the overrides made on the old one.
    fLayer->UpdateExternalDependencies(true);
    EXPECT_TRUE(fLayer->IsZelkoLayer());
    EXPECT_EQ(fLayer->CountOverrideZelkoParms(), 0);
    EXPECT_EQ(fLayer->CountZelkoActorGroups(), 3);
}

}  // namespace
