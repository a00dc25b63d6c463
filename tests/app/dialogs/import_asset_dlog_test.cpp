/*
 * Opens the snapshot dialog on pictures, scenes, models and figure files and checks what arrives
 * on the story's current page. One fixture builds the dialog directly on a document of its own;
 * the other starts the whole program and mostly goes through its import commands. Snapshots are
 * made on a thread of their own, so a test either waits until the dialog reports that it has
 * finished, or closes it in the middle of a run on purpose. Both fixtures point HOME at a
 * temporary folder for the length of a test.
 */
#include "app/dialogs/import_asset_dlog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/io/qk_file_lister.h"
#include "base/result_codes.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_base_image.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_slider.h"
#include "media/image/qk_image_io.h"
#include "tests/app/support/app_test.h"
#include "tests/app/support/main_thread_waits.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/mesh_fixtures.h"
#include "tests/figure/support/figure_fixtures.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/screenshot.h"

namespace {

class Snapshots : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        QK_ImageIo::InitImageLoader();
        // The snapshots go to the documents folder, which is then the test's own.
        if (const char* home = std::getenv("HOME"))
            fOldHome = home;
        // The old value was copied into a string first, since the pointer from getenv may not
        // outlast this call.
        setenv("HOME", fHome.Path().c_str(), 1);
        // A frame other than 0, so that a test can see the dialog move the story to 0 and bring it
        // back to 7.
        fTarget->SetCurFrame(7);
    }
    void TearDown() override {
        GuiTest::TearDown();
        setenv("HOME", fOldHome.c_str(), 1);
    }

    std::string WritePicture() const {
        QK_BaseImage picture(64, 32);
        picture.Clear({200, 60, 60, 255});
        const std::string path = fAssets.Path("Picture.png");
        EXPECT_EQ(QK_ImageIo::SaveImage(path.c_str(), &picture, QK_ImageIo::Format_PNG, 100), kResultOk);
        return path;
    }

    /// Three layers; the middle one moves over ten frames.
    std::string WriteScene() const {
        VexoDoc scene;
        for (const char* name : {"Ground", "Ball", "Sky"}) {
            auto layer = std::make_unique<MeshLayer>();
            layer->SetName(name);
            // Gives the layer a square, so that there is something to draw in a snapshot.
            AddShapeOver(layer->fMesh, AddSquare(layer->fMesh, {-0.5f, -0.5f}));
            // The key at frame 10 is what gives the scene its length of ten frames; without it the
            // dialog would have no range to offer. Ball is the layer at index 1.
            if (std::string_view(name) == "Ball")
                layer->fTranslation.SetValue(10, {1, 0, 0});
            scene.AddLayer(std::move(layer));
        }
        scene.SetPath(fAssets.Path("Scene.zphr").c_str());
        EXPECT_EQ(scene.Save(""), kResultOk);
        return scene.Path();
    }

    // Counts image layers at any depth: an image adds one, a group adds what it holds, and other
    // layers add nothing. Snapshots are therefore found even inside a panel of the page.
    static int CountImages(const VexoLayer* group) {
        int count = 0;
        for (const auto& child : group->Children())
            count += child->LayerType() == LT_IMAGE ? 1 : child->IsGroupType() ? CountImages(child.get()) : 0;
        return count;
    }
    int CountImages() const { return CountImages(PlixUtils::CurrentPage(fTarget.get())); }

    // Counts what is in the snapshots folder, which lies under the test's HOME and so starts out
    // without files of the user.
    int CountFiles() const { return int(QK_FileLister(ImportAssetDlog::SnapshotsFolder()).Names().size()); }

    // The index picks the layer of the asset that the dialog drives; for the scene above, 1 is
    // Ball.
    ImportAssetDlog* Open(const std::string& asset, int layerIndex) {
        auto* dialog = new ImportAssetDlog(asset.c_str(), fTarget.get(), nullptr, layerIndex);
        dialog->DoModeless(false);
        AwaitWindow(dialog->DialogWnd());
        return dialog;
    }

    // Doesn't let pending events run afterwards, so a test can look at the dialog while its
    // snapshots are still being made.
    void Press(ImportAssetDlog* dialog, int code) {
        QK_Message message(code);
        dialog->HandleMessage(&message);
    }

    std::string fOldHome;
    TempDir fAssets;
    std::unique_ptr<VexoDoc> fTarget = NewStory();
};

TEST_F(Snapshots, ASnapshotOfAPictureBecomesAnImageLayer) {
    ImportAssetDlog* dialog = Open(WritePicture(), 0);
    EXPECT_EQ(fTarget->CurFrame(), 0);
    ASSERT_NE(dialog->DrivenLayer(), nullptr);
    EXPECT_EQ(dialog->FrameSlider(), nullptr) << "a still has no frames to choose";
    SaveScreenshot(dialog->DialogWnd(), "snapshot_dialog");
    Press(dialog, ImportAssetDlog::kSnap);
    Press(dialog, ImportAssetDlog::kSnap);  // Only beeps while the first runs.
    // The wait handles events until the run is over; only then is the new layer on the page to be
    // counted. The ignored second press must leave one layer and one file.
    ASSERT_TRUE(WaitFor([&] { return !dialog->IsMakingSnapshots(); }));
    EXPECT_EQ(CountImages(), 1);
    EXPECT_EQ(CountFiles(), 1);
    dialog->DismissDialog();
    Settle();
}

TEST_F(Snapshots, ARangeMakesOneSnapshotPerStepAndClosingWaitsForTheLast) {
    ImportAssetDlog* dialog = Open(WriteScene(), 1);
    EXPECT_EQ(dialog->PreviewDoc()->CountLayers(), 2) << "the page switch and the chosen layer";
    EXPECT_STREQ(dialog->DrivenLayer()->Name(), "Ball");
    ASSERT_NE(dialog->FrameSlider(), nullptr);
    EXPECT_EQ(dialog->fDuration, 10);
    // Sets what the range dialog will offer when it opens during the first snapshot command.
    dialog->fRangeEnd = 9;
    dialog->fRangeStep = 3;
    SaveScreenshot(dialog->DialogWnd(), "snapshot_dialog_animated");

    // The range dialog opens with 0 to 9 in steps of 3; OK takes it.
    dialog->PromptRangeBox()->SetValue(true);
    WhenModal([](QK_Wnd& window) {
        AwaitWindow(&window);
        SaveScreenshot(&window, "frame_range_dialog");
        RealKey("Return");
    });
    Press(dialog, ImportAssetDlog::kSnap);
    ASSERT_TRUE(WaitFor([&] { return !dialog->IsMakingSnapshots(); }));
    // The end is not taken itself: 0 to 9 in steps of 3 gives frames 0, 3 and 6.
    EXPECT_EQ(CountImages(), 3);

    // Closing during a run waits for the snapshot that is being made, and keeps it.
    dialog->PromptRangeBox()->SetValue(false);
    Press(dialog, ImportAssetDlog::kSnap);
    EXPECT_TRUE(dialog->IsMakingSnapshots());
    Press(dialog, MSG_OK);
    Settle();
    EXPECT_EQ(CountImages(), 4);
    EXPECT_EQ(fTarget->CurFrame(), 7) << "the user's frame comes back";
}

TEST_F(Snapshots, ClosingTheDialogFromCodeDuringARunEndsTheRunWhileItsViewsAreThere) {
    const std::string scene = WriteScene();
    auto* dialog = new ImportAssetDlog(scene.c_str(), fTarget.get(), nullptr, 1);
    bool running = false;
    // Runs inside DoModal, so the dialog is dismissed while its modal loop and the snapshot thread
    // are both still active. Whether a run was going on is noted here, as the dialog is not
    // touched again once DoModal has returned.
    WhenModal([&](QK_Wnd&) {
        Press(dialog, ImportAssetDlog::kSnap);
        running = dialog->IsMakingSnapshots();
        dialog->DismissDialog();
    });
    EXPECT_EQ(dialog->DoModal(), 0);
    Settle();
    EXPECT_TRUE(running);
    EXPECT_TRUE(QK_Wnd::AllWindows().empty());
    EXPECT_EQ(CountImages(), 1) << "the snapshot that was being made is kept";
}

TEST(SnapshotRanges, MakeAtLeastOneSnapshot) {
    struct Case {
        int start, end, step, expected;
    };
    // The count is the number of whole steps that fit between start and end, and at least one: 10
    // / 3 gives 3, while 5 / 10 gives 0 and is raised to 1, as is the empty range 4 to 4.
    for (const Case& each :
         {Case{0, 10, 3, 3}, Case{4, 4, 1, 1}, Case{4, 5, 1, 1}, Case{0, 5, 10, 1}, Case{0, 9, 3, 3}})
        EXPECT_EQ(ImportAssetDlog::CountSnapshots(each.start, each.end, each.step), each.expected)
            << each.start << ".." << each.end << " by " << each.step;
}

}  // namespace

namespace {

TEST_F(Snapshots, AModelIsFittedIntoTheFrameAndGetsTheThreeDimensionalControls) {
    // A cube ten units wide, away from the origin.
    std::string obj;
    // The corners are numbered from 1 with z changing fastest, then y, then x, so 1 to 4 lie at x
    // = 20 and 5 to 8 at x = 30. The faces below rely on that order.
    for (const int x : {0, 10})
        for (const int y : {0, 10})
            for (const int z : {0, 10})
                obj += "v " + std::to_string(x + 20) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
    obj += "f 1 2 4 3\nf 5 7 8 6\nf 1 5 6 2\nf 3 4 8 7\nf 1 3 7 5\nf 2 6 8 4\n";
    const std::string path = fAssets.Write("Cube.obj", obj);

    ImportAssetDlog* dialog = Open(path, 0);
    ASSERT_NE(dialog->DrivenLayer(), nullptr);
    EXPECT_EQ(dialog->DrivenLayer()->LayerType(), LT_3D);
    // The fitting is done on a parent layer, so the model's own scale and position stay free for
    // the controls.
    const VexoLayer* fitted = dialog->DrivenLayer()->Parent();
    ASSERT_NE(fitted, nullptr);
    // The cube is 10 units wide, so a scale of 0.18 makes it 1.8. Its middle is at x = 25, and
    // moving by -25 * 0.18 = -4.5 brings that point to the origin.
    EXPECT_NEAR(fitted->fScale.GetValue(0).x, 0.18f, 1e-5f);
    EXPECT_NEAR(fitted->fTranslation.GetValue(0).x, -25 * 0.18f, 1e-4f);
    const QK_Rect bounds = dialog->DialogWnd()->Bounds();
    EXPECT_LE(bounds.Height(), 768);
    EXPECT_LE(bounds.Width(), 1366);
    SaveScreenshot(dialog->DialogWnd(), "snapshot_dialog_model");
    Press(dialog, MSG_OK);
    Settle();
}

}  // namespace

namespace {

/// The dialog in the running program, whose host runs layer scripts.
class SnapshotsInTheProgram : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (const char* home = std::getenv("HOME"))
            fOldHome = home;
        setenv("HOME", fHome.Path().c_str(), 1);
        // Started last, so the program already finds HOME pointing at the test's folder.
        Start();
    }
    void TearDown() override {
        AppTest::TearDown();
        setenv("HOME", fOldHome.c_str(), 1);
    }

    /// Whether importing `file` with `message` opens the snapshot dialog, which is then answered with OK.
    static bool ImportShowsTheDialog(int message, const std::string& file) {
        bool shown = false;
        WhenModal([&shown](QK_Wnd& window) {
            shown = true;
            window.Layer(0)->SendMessage(MSG_OK);
        });
        Send(message, file);
        // If no dialog opened, the handler is still waiting and refers to the local flag, so it
        // has to be dropped before the function returns.
        StopWaitingForModal();
        return shown;
    }

    std::string fOldHome;
};

TEST_F(SnapshotsInTheProgram, ClosingWhileALayerScriptWaitsForTheMainThreadKeepsTheSnapshot) {
    constexpr int kFirstSnapshot = 3;
    // The script creates this file when it runs for a snapshot frame, which is how the test learns
    // that the thread has got that far.
    const std::string marker = fHome.Path("rendering");
    // The preview stays at frame 0, so only the snapshot's thread reaches the range's frames. There the script marks
    // that it runs and renames a layer, and the thread waits for the main thread to deliver the notice.
    const std::string script = fHome.Write("rename.lua", R"(
        function LayerScript(context)
            if context.frame >= )" + std::to_string(kFirstSnapshot) +
                                                             R"( then
                io.open([[)" + marker + R"(]], "w"):close()
                context.document:Layer(0):SetName("Renamed")
            end
        end)");
    VexoDoc scene;
    auto ball = std::make_unique<MeshLayer>();
    AddShapeOver(ball->fMesh, AddSquare(ball->fMesh, {-0.5f, -0.5f}));
    // Makes the scene ten frames long, so that a range starting at frame 3 exists.
    ball->fTranslation.SetValue(10, {1, 0, 0});
    ball->SetLayerScript(script.c_str());
    scene.AddLayer(std::move(ball));
    scene.SetPath(fHome.Path("Scene.zphr").c_str());
    ASSERT_EQ(scene.Save(""), kResultOk);
    // Counts the rename notices that are delivered, and has to exist before the script runs.
    const RenameObserver observer;
    const size_t layers = PlixUtils::CurrentPage(Doc())->Children().size();

    auto* dialog = new ImportAssetDlog(scene.Path(), Doc(), &Window(), 0);
    dialog->DoModeless(false);
    AwaitWindow(dialog->DialogWnd());
    dialog->PromptRangeBox()->SetValue(true);
    WhenModal([](QK_Wnd& window) {
        AwaitWindow(&window);
        // Selects what the focused field holds, so that the typed 3 replaces the start of the
        // range.
        RealKey("ctrl+a");
        RealType(std::to_string(kFirstSnapshot));
        RealKey("Return");
    });
    QK_Message snap(ImportAssetDlog::kSnap);
    dialog->HandleMessage(&snap);
    // Makes sure that the typed start arrived, since the script does nothing on frames before it.
    ASSERT_EQ(dialog->fRangeStart, kFirstSnapshot);
    // No event is handled meanwhile, so the snapshot's thread is left waiting.
    for (int step = 0; step < 30000 && !QK_Path(marker.c_str()).FileExists(); ++step)
        usleep(1000);
    // The loop above gives up after 30000 sleeps of a millisecond each, so at least 30 seconds
    // pass before this fails.
    ASSERT_TRUE(QK_Path(marker.c_str()).FileExists()) << "the snapshot did not reach the script";
    {
        // Closing has to wait for the snapshot's thread while that thread waits for the main one.
        // If closing did not deliver the notice meanwhile, both would wait forever; the guard
        // covers just this step.
        const HangGuard guard("closing the snapshot dialog");
        QK_Message close(MSG_OK);
        dialog->HandleMessage(&close);
    }
    Settle();
    EXPECT_EQ(PlixUtils::CurrentPage(Doc())->Children().size(), layers + 1) << "the snapshot is kept";
    // The notice must have been delivered, not dropped to get the dialog closed.
    EXPECT_GE(observer.fHeard, 1);
}

// A figure file that does not read is reported, with the reason, instead of offering an empty scene for snapshots.
TEST_F(SnapshotsInTheProgram, AFigureFileThatDoesNotReadIsReportedAndOpensNoDialog) {
    // Gives the import a figure folder made for the test, so that the file's content is what
    // decides the outcome.
    const ScopedValue<QK_Path> figures(VexoGlobals::ZelkoAppDir, QK_Path(MakeFigureFolder(fHome.Path()).c_str()));
    const ScopedValue folderMissed(VexoGlobals::ZelkoBigBangWarning, false);
    // The first 200 characters break off in the middle of the text, which leaves JSON that is not
    // complete.
    const std::string cut = fHome.Write("Cut.zl3", ArmFigureText().substr(0, 200));
    EXPECT_FALSE(ImportShowsTheDialog(Msg::ImportFigure, cut));
    EXPECT_THAT(fAlerts->Take(), testing::ElementsAre("Could not open file."));
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains(testing::HasSubstr("not valid JSON")));

    // A whole one opens the dialog.
    EXPECT_TRUE(ImportShowsTheDialog(Msg::ImportFigure, fHome.Write("Arm.zl3", ArmFigureText())));
    EXPECT_THAT(fAlerts->Take(), testing::IsEmpty());
}

// So is a model of no faces: text of another kind, or only points.
TEST_F(SnapshotsInTheProgram, AModelWithoutFacesIsReportedAndOpensNoDialog) {
    const auto dialogShown = [&](const char* text) {
        return ImportShowsTheDialog(Msg::ImportOBJ, fHome.Write("Model.obj", text));
    };
    // The last text does have a face line, but with two corners, which make no face.
    for (const char* text : {"", "<html><body>not a model</body></html>\n", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n"}) {
        EXPECT_FALSE(dialogShown(text)) << text;
        EXPECT_THAT(fAlerts->Take(), testing::ElementsAre("Could not open file.")) << text;
        EXPECT_THAT(fAlerts->LastLines(), testing::Contains(testing::HasSubstr("no faces"))) << text;
    }
    // A model whose texture or opacity map is gone or does not read says so, and is offered all the same.
    fHome.Write("junk.png", "not a picture");
    // A picture that several materials use is told of once.
    const std::pair<const char*, const char*> kPictures[] = {
        {"map_Kd gone.png", "gone.png: The file is missing."},
        {"map_D junk.png", "junk.png: It is damaged, or it is in no picture format that this program can read."},
        {"map_Kd junk.png\nmap_D junk.png\nnewmtl hair\nmap_Kd junk.png",
         "junk.png: It is damaged, or it is in no picture format that this program can read."},
    };
    for (const auto& [line, told] : kPictures) {
        // The lines are put after the start of the material skin. The third entry begins a second
        // material itself, so junk.png is named three times across two materials.
        fHome.Write("skin.mtl", std::string("newmtl skin\n") + line + "\n");
        EXPECT_TRUE(dialogShown("mtllib skin.mtl\nusemtl skin\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")) << line;
        EXPECT_THAT(fAlerts->Take(), testing::ElementsAre("Could not read a picture of a 3D model.")) << line;
        EXPECT_THAT(fAlerts->LastLines(), testing::Contains(told)) << line;
    }
    // Corners may count back from the last vertex.
    for (const char* text : {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n"}) {
        EXPECT_TRUE(dialogShown(text)) << text;
        EXPECT_THAT(fAlerts->Take(), testing::IsEmpty()) << text;
    }
}

// A model kept in a folder of its own finds its pictures in the story's folder, where they travelled with it.
TEST_F(SnapshotsInTheProgram, AModelFindsItsPicturesInTheFolderOfTheStoryItIsImportedInto) {
    // The story is opened from a file, because the search for pictures starts from the folder that
    // the story lies in.
    Send(Msg::Open, fHome.Write("story/Story.plix", DocumentText(*NewStory(1))));
    ASSERT_NE(Doc(), nullptr);
    QK_BaseImage picture(4, 4);
    picture.Clear({0, 0, 255, 255});
    std::filesystem::create_directories(fHome.Path("story/textures"));
    ASSERT_EQ(
        QK_ImageIo::SaveImage(fHome.Path("story/textures/hull.png").c_str(), &picture, QK_ImageIo::Format_PNG, 100),
        kResultOk);
    // The material names the picture by an absolute Windows path that does not lead to it here.
    // The file is in the story's textures folder, not beside the model, so only the last parts of
    // that path, looked up from the story's folder, can find it.
    fHome.Write("story/models/ship/ship.mtl", "newmtl skin\nmap_Kd C:\\Users\\ann\\story\\textures\\hull.png\n");
    const std::string model =
        fHome.Write("story/models/ship/ship.obj", "mtllib ship.mtl\nusemtl skin\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    EXPECT_TRUE(ImportShowsTheDialog(Msg::ImportOBJ, model));
    // A picture that was not found would have raised an alert, so silence means that it was read.
    EXPECT_THAT(fAlerts->Take(), testing::IsEmpty());
}

}  // namespace
