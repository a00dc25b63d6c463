#include <fcntl.h>
#include <gmock/gmock.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "base/text/qk_string_list.h"
#include "base/util/sanitizers.h"
#include "engine/document/document_stream.h"
#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/engine_host.h"
#include "engine/insert_text_params.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/particle/particle_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/physics/physics_steps.h"
#include "engine/render/frame_history.h"
#include "engine/render/render_job.h"
#include "engine/render/render_to_image.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/render/vexo_threaded_render_mgr.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/plix_utils.h"
#include "engine/style/effects/ss_crayon.h"
#include "engine/style/effects/ss_gradient2.h"
#include "engine/style/m_style.h"
#include "figure/figure_gzip.h"
#include "media/image/qk_image_io.h"
#include "media/movie/movie_formats.h"
#include "media/movie/qk_movie_writer.h"
#include "tests/base/support/no_new_threads.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/layer_scene.h"
#include "tests/engine/support/long_text.h"
#include "tests/engine/support/rigged_arm.h"
#include "tests/gfx/support/test_images.h"
#include "tests/media/support/exif_block.h"
#include "tests/support/found.h"
#include "tests/support/pipe_reader.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr int kWidth = 160;
constexpr int kHeight = 80;
constexpr rgb_color kRed{255, 0, 0, 255};

/// A red square that crosses the upper half of a blue frame, ten pixels a frame, over a blurred one.
/// The names in the folder, sorted.
std::vector<std::string> FilesIn(const TempDir& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

/// Renders frames `first` to `last` of `doc` into `image`, as PNG pictures named after `name` in `folder`; the job's
/// failure.
std::string RenderPngs(VexoDoc& doc, QK_BaseImage& image, VexoRenderMgrBase&& manager, const TempDir& folder,
                       std::pair<int, int> frames, const char* name) {
    VexoRenderOptions options;
    options.fDoc = &doc;
    options.fImage = &image;
    std::tie(options.fStartFrame, options.fEndFrame) = frames;
    options.fExportFormat = VexoExportFormat::FromString("Image|PNG");
    options.fOutputPath = folder.Path(name).c_str();
    manager.SetOptions(&options);
    while (manager.Tick()) {
    }
    return manager.Failure();
}

/// The PNG file of frame `frame` of `doc`, drawn by a job of that frame alone.
std::string PngOfFrame(VexoDoc& doc, QK_BaseImage& image, int frame) {
    const TempDir folder;
    EXPECT_EQ(RenderPngs(doc, image, VexoRenderMgr(), folder, {frame, frame}, "frame.png"), "");
    const std::vector<std::string> files = FilesIn(folder);
    return files.size() == 1 ? ReadWholeFile(folder.Path(files[0])) : "";
}

/// A copy of `doc` that has been set to each frame before `frame`, as stepping through them leaves it.
std::unique_ptr<VexoDoc> SteppedUpTo(VexoDoc& doc, int frame) {
    std::unique_ptr<VexoDoc> stepped = CopyDocument(doc);
    for (int earlier = 1; earlier < frame; ++earlier)
        stepped->SetCurFrame(earlier);
    return stepped;
}

/// Keys `layer` at each of the frames to the depth beside it.
void KeyDepths(VexoLayer& layer, std::initializer_list<std::pair<int, float>> keys) {
    for (const auto& [frame, z] : keys)
        layer.fTranslation.SetValue(frame, {0, 0, z});
}

/// Gives `built` the size of the pictures, and a group for the layers of the test when `inGroup`, which it returns.
VexoLayer* NewScene(VexoDoc& built, bool inGroup) {
    built.SetShape(kWidth, kHeight);
    return inGroup ? NewLayer(built, LT_GROUP, "Group") : nullptr;
}

/// A copy of `built` that sorts the layers of `group` by depth, or its top-level layers without one.
std::unique_ptr<VexoDoc> SortedByDepth(VexoDoc& built, VexoLayer* group) {
    if (group)
        static_cast<GroupLayer*>(group)->SetDepthSorted(true);
    else
        built.SetDepthSorted(true);
    return CopyDocument(built);
}

class Rendering : public testing::Test {
protected:
    Rendering() {
        QK_ImageIo::InitImageLoader();
        QK_InitMediaPlugins();
        fDoc.SetShape(kWidth, kHeight);
        fDoc.SetBackCol({0, 0, 255, 255});
        VexoLayer* haze = NewBoxLayer(fDoc, "Haze", 0.5f, 0.5f);
        haze->fBlur.SetValue(0, 0.02f);
        haze->fTranslation.SetValue(0, {0, -0.5f, 0});
        fSquare = NewBoxLayer(fDoc, "Square", 0.25f, 0.5f);
        fSquare->VectorMesh()->GetShape(0)->fMyStyle.fFillCol.SetValue(0, kRed);
        fSquare->VectorMesh()->GetShape(0)->fHasOutline = false;
        for (int frame = 0; frame <= 12; ++frame)
            fSquare->fTranslation.SetValue(frame, {-1.5f + 0.25f * float(frame), 0.5f, 0});

        fOptions.fDoc = &fDoc;
        fOptions.fImage = &fImage;
        fOptions.fStartFrame = 1;
        fOptions.fEndFrame = 9;
    }

    static QK_Point SquareAt(int frame) { return {20 + 10 * frame, 20}; }

    std::string Run(VexoRenderMgrBase&& manager, const char* format, const std::string& path) {
        fOptions.fExportFormat = VexoExportFormat::FromString(format);
        fOptions.fOutputPath = path.c_str();
        manager.SetOptions(&fOptions);
        while (manager.Tick()) {
        }
        return manager.Failure();
    }

    VexoDoc fDoc;
    VexoLayer* fSquare;
    QK_BaseImage fImage{kWidth, kHeight};
    VexoRenderOptions fOptions;
    TempDir fFolder;
};

// Workers are dealt frames as they come to them: every frame of the job, at every step, once, also for a job of fewer
// frames than workers, and of a single layer, which each worker finds in its copy.
TEST_F(Rendering, FourThreadsGiveTheFramesOfOne) {
    fDoc.SetNoiseGrain(20);
    fSquare->fMotionBlur.SetValue(0, true);
    struct Case {
        int start, end, step;
        bool halfRate;
        size_t files;
        int workers;
        bool squareOnly = false;
    };
    for (const Case& job : {Case{1, 9, 1, false, 9, 4},
                            {1, 9, 1, true, 5, 4},
                            {2, 12, 1, true, 6, 4},
                            {1, 12, 3, false, 4, 4},
                            {4, 5, 1, false, 2, 2},
                            {1, 9, 2, false, 5, 4, true}}) {
        const std::string what = std::to_string(job.start) + " to " + std::to_string(job.end) + " by " +
                                 std::to_string(job.step) + (job.halfRate ? " at half rate" : "") +
                                 (job.squareOnly ? " of one layer" : "");
        fOptions.fStartFrame = job.start;
        fOptions.fEndFrame = job.end;
        fOptions.fFrameStep = job.step;
        fOptions.fHalfFrameRate = job.halfRate;
        fOptions.fLayer = job.squareOnly ? fSquare : nullptr;
        const TempDir one;
        ASSERT_EQ(Run(VexoRenderMgr(), "Image|PNG", one.Path("shot.png")), "") << what;
        ASSERT_EQ(FilesIn(one).size(), job.files) << what;
        // The first worker may render the caller's document itself, where that belongs to the job.
        for (const bool lent : {false, true}) {
            const TempDir other;
            VexoThreadedRenderMgr manager;
            manager.SetThreadLimit(4);
            manager.LendDocument(lent);
            ASSERT_EQ(Run(std::move(manager), "Image|PNG", other.Path("shot.png")), "") << what;
            EXPECT_EQ(manager.NumThreads(), job.workers) << what;
            ASSERT_EQ(FilesIn(other), FilesIn(one)) << what;
            for (const std::string& name : FilesIn(one))
                EXPECT_TRUE(ReadWholeFile(one.Path(name)) == ReadWholeFile(other.Path(name))) << name << lent << what;
        }
    }
}

// A manager told its frames one by one draws each as a job of the whole range draws it, going back for one before the
// last, and asks for the next only when it has finished one.
TEST_F(Rendering, AManagerToldItsFramesDrawsThoseItIsTold) {
    ASSERT_EQ(Run(VexoRenderMgr(), "Image|PNG", fFolder.Path("shot.png")), "");
    const TempDir told;
    std::vector<int> frames = {7, 3};
    int asked = 0;
    VexoRenderMgr manager;
    manager.SetFrameSource([&]() -> std::optional<int> {
        ++asked;
        EXPECT_EQ(manager.CurFrame(), asked == 1 ? 1 : frames[size_t(asked - 2)]);
        if (asked > int(frames.size()))
            return std::nullopt;
        return frames[size_t(asked - 1)];
    });
    ASSERT_EQ(Run(std::move(manager), "Image|PNG", told.Path("shot.png")), "");
    EXPECT_EQ(asked, 3);
    EXPECT_THAT(FilesIn(told), ElementsAre("shot_00001.png", "shot_00003.png", "shot_00007.png"));
    for (const std::string& name : FilesIn(told))
        EXPECT_TRUE(ReadWholeFile(fFolder.Path(name)) == ReadWholeFile(told.Path(name))) << name;
}

// A document that shows a later frame than the job's first goes back through the frames before it, since bone
// dynamics, physics and particles build each frame on the one before: the job draws what it draws of a document opened
// afresh, on one worker and on four, the first of which renders the caller's document itself.
TEST(RenderingFromALaterFrame, DrawsTheFramesOfADocumentOpenedAfresh) {
    QK_ImageIo::InitImageLoader();
    std::unique_ptr<VexoDoc> built = NewStory();
    built->SetShape(kWidth, kHeight);
    VexoLayer* rig = AddRiggedArm(*built);
    rig->fTranslation.SetValue(0, {0, -0.3f, 0});
    rig->fTranslation.SetValue(12, {0, 0.3f, 0});
    rig->Skeleton()->GetBone(1)->fBoneDynamics.SetValue(0, true);
    auto& panel = static_cast<GroupLayer&>(*PlixUtils::GetPanel(PlixUtils::CurrentPage(built.get()), 0));
    auto& falling = AddChild<GroupLayer>(panel, "Falling");
    AddSquareLayer(falling, {0.2f, 0.3f}, 0.2f, kSceneBlue);
    AddSquareLayer(falling, {0.25f, 0.6f}, 0.2f, kSceneGreen);
    AddSquareLayer(falling, {0, -0.6f}, 1.5f).fPhysicsOptions.fStaticBody = true;
    falling.EnablePhysics(1, true);
    auto& sparks = AddChild<ParticleLayer>(panel, "Sparks");
    AddSquareLayer(sparks, {}, 0.04f);
    sparks.SetRandomSeed(7);
    sparks.FinalizeSettings();
    // As it is read from a file: the particles of a document just made drift from those of its copies in the last
    // bits of a float.
    const std::unique_ptr<VexoDoc> doc = CopyDocument(*built);
    ASSERT_TRUE(doc);
    QK_BaseImage image(kWidth, kHeight);
    const auto render = [&](VexoDoc& rendered, VexoRenderMgrBase&& manager, const TempDir& folder) {
        return RenderPngs(rendered, image, std::move(manager), folder, {8, 11}, "arm.png");
    };
    const TempDir afresh;
    ASSERT_EQ(render(*CopyDocument(*doc), VexoRenderMgr(), afresh), "");
    ASSERT_EQ(FilesIn(afresh).size(), 4u);

    for (const int threads : {1, 4}) {
        for (int frame = 1; frame <= 30; ++frame)
            doc->SetCurFrame(frame);
        const TempDir later;
        VexoThreadedRenderMgr workers;
        workers.SetThreadLimit(threads);
        workers.LendDocument(true);
        ASSERT_EQ(threads == 1 ? render(*doc, VexoRenderMgr(), later) : render(*doc, std::move(workers), later), "");
        ASSERT_EQ(FilesIn(later), FilesIn(afresh));
        for (const std::string& name : FilesIn(afresh))
            EXPECT_TRUE(ReadWholeFile(afresh.Path(name)) == ReadWholeFile(later.Path(name))) << name << threads;
    }

    // So does a single picture, as a thumbnail or a snapshot is made.
    QK_BaseImage afreshPicture, laterPicture;
    ASSERT_EQ(RenderSingleFrameToImage(CopyDocument(*doc).get(), 9, &afreshPicture, kWidth, false), 0);
    for (int frame = 1; frame <= 30; ++frame)
        doc->SetCurFrame(frame);
    ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 9, &laterPicture, kWidth, false), 0);
    EXPECT_EQ(doc->CurFrame(), 30);
    EXPECT_EQ(MaxDifference(afreshPicture, laterPicture), 0);
}

// Only a document whose frames cannot build on those before may go straight to a frame: one kind of layer or setting
// at a time, each of which makes a plain document of vector layers in a group build on them.
TEST(FramesBuildOnThoseBefore, HoldsForEverythingThatCarriesStateFromFrameToFrame) {
    const auto plain = [] {
        auto doc = std::make_unique<VexoDoc>();
        auto* group = static_cast<GroupLayer*>(NewLayer(*doc, LT_GROUP, "Group"));
        NewBoxLayer(*doc, "Box", 0.5f, 0.5f, group);
        NewBoxLayer(*doc, "Other", 0.5f, 0.5f);
        return doc;
    };
    const auto group = [](VexoDoc& doc) { return static_cast<GroupLayer*>(LayerNamed(doc, "Group")); };
    // A story's pages lie in a switch, which has no bones.
    const std::unique_ptr<VexoDoc> story = NewStory(2);
    NewBoxLayer(*story, "Box", 0.5f, 0.5f, PlixUtils::GetPanel(PlixUtils::CurrentPage(story.get()), 0));
    EXPECT_FALSE(FramesBuildOnThoseBefore(*story));
    const std::pair<const char*, std::function<void(VexoDoc&)>> kCases[] = {
        {"a layer script", [](VexoDoc& doc) { LayerNamed(doc, "Box")->SetLayerScript("drift.lua"); }},
        {"a followed curve",
         [](VexoDoc& doc) {
             VexoLayer* other = LayerNamed(doc, "Other");
             LayerNamed(doc, "Box")->SetFollowingCurve(other, other->VectorMesh()->GetCurve(0), 0.5f, false);
         }},
        {"a group's physics", [&](VexoDoc& doc) { group(doc)->EnablePhysics(5, true); }},
        {"a depth-sorted group", [&](VexoDoc& doc) { group(doc)->SetDepthSorted(true); }},
        {"a group's keyed order", [&](VexoDoc& doc) { group(doc)->EnableLayerOrdering(true); }},
        {"a depth-sorted document", [](VexoDoc& doc) { doc.SetDepthSorted(true); }},
        {"particles", [](VexoDoc& doc) { NewLayer(doc, LT_PARTICLE, "Sparks"); }},
        {"bones", [](VexoDoc& doc) { AddRiggedArm(doc); }},
        {"a morphing switch",
         [&](VexoDoc& doc) {
             static_cast<SwitchLayer*>(NewLayer(doc, LT_SWITCH, "Switch", group(doc)))->SetInterpMode(true);
         }},
        // Stops that meet keep the order that sorting them at the frame before left.
        {"a gradient",
         [](VexoDoc& doc) {
             LayerNamed(doc, "Box")
                 ->VectorMesh()
                 ->GetShape(0)
                 ->fMyStyle.AddFillEffect(std::make_unique<SS_Gradient2>());
         }},
        {"a gradient in a style",
         [](VexoDoc& doc) {
             auto style = std::make_unique<M_Style>();
             style->AddFillEffect(std::make_unique<SS_Gradient2>());
             doc.AddStyle(std::move(style));
         }},
    };
    EXPECT_FALSE(FramesBuildOnThoseBefore(*plain()));
    for (const auto& [what, add] : kCases) {
        const std::unique_ptr<VexoDoc> doc = plain();
        add(*doc);
        EXPECT_TRUE(FramesBuildOnThoseBefore(*doc)) << what;
    }
}

// Such a document, which a job takes straight to its first frame and each worker of four past the others' frames,
// draws the frames that stepping through every frame drew: moving points, a layer that hides and shows again, a
// nested group that moves, motion blur, on one worker and four, and as a single picture from a later frame.
TEST(RenderingFromALaterFrame, GoesStraightToTheFrameOfADocumentWhoseFramesStandAlone) {
    QK_ImageIo::InitImageLoader();
    std::unique_ptr<VexoDoc> built = NewStory();
    built->SetShape(kWidth, kHeight);
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(built.get()), 0);
    auto* group = static_cast<GroupLayer*>(NewLayer(*built, LT_GROUP, "Group", panel));
    group->fTranslation.SetValue(20, {0.5f, 0, 0});
    VexoLayer* box = NewBoxLayer(*built, "Box", 0.5f, 0.5f, group);
    box->fMotionBlur.SetValue(0, true);
    M_Point& corner = *box->VectorMesh()->GetPoint(0);
    corner.fAnimPos.SetValue(0, corner.fAnimPos.value);
    corner.fAnimPos.SetValue(16, corner.fAnimPos.value + QK_Vector2(0.3f, 0.2f));
    VexoLayer* blinking = NewBoxLayer(*built, "Blinking", 0.3f, 0.6f, panel);
    blinking->fTranslation.SetValue(20, {-0.6f, 0.1f, 0});
    blinking->fVisibility.SetValue(3, false);
    blinking->fVisibility.SetValue(9, true);
    const std::unique_ptr<VexoDoc> doc = CopyDocument(*built);
    ASSERT_TRUE(doc);
    ASSERT_FALSE(FramesBuildOnThoseBefore(*doc));

    QK_BaseImage image(kWidth, kHeight);
    const auto render = [&](VexoDoc& rendered, VexoRenderMgrBase&& manager, const TempDir& folder) {
        return RenderPngs(rendered, image, std::move(manager), folder, {10, 17}, "box.png");
    };
    const std::unique_ptr<VexoDoc> stepped = CopyDocument(*doc);
    for (int frame = 1; frame < 10; ++frame)
        stepped->SetCurFrame(frame);
    const TempDir everyFrame;
    ASSERT_EQ(render(*stepped, VexoRenderMgr(), everyFrame), "");
    ASSERT_EQ(FilesIn(everyFrame).size(), 8u);

    for (const int threads : {1, 4}) {
        const TempDir straight;
        VexoThreadedRenderMgr workers;
        workers.SetThreadLimit(threads);
        const std::unique_ptr<VexoDoc> fresh = CopyDocument(*doc);
        ASSERT_EQ(
            threads == 1 ? render(*fresh, VexoRenderMgr(), straight) : render(*fresh, std::move(workers), straight),
            "");
        ASSERT_EQ(FilesIn(straight), FilesIn(everyFrame));
        for (const std::string& name : FilesIn(everyFrame))
            EXPECT_TRUE(ReadWholeFile(everyFrame.Path(name)) == ReadWholeFile(straight.Path(name))) << name << threads;
    }

    QK_BaseImage steppedPicture, laterPicture;
    const std::unique_ptr<VexoDoc> steppedCopy = CopyDocument(*doc);
    for (int frame = 1; frame < 12; ++frame)
        steppedCopy->SetCurFrame(frame);
    ASSERT_EQ(RenderSingleFrameToImage(steppedCopy.get(), 12, &steppedPicture, kWidth, false), 0);
    doc->SetCurFrame(30);
    ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 12, &laterPicture, kWidth, false), 0);
    EXPECT_EQ(MaxDifference(steppedPicture, laterPicture), 0);
}

// A gradient's stops that cross and meet again keep the order that the frames before left them in, so a job draws
// such a document by stepping through them: what going straight to the frame would draw differs.
TEST(RenderingFromALaterFrame, StepsThroughAGradientWhoseStopsCrossAndMeetAgain) {
    QK_ImageIo::InitImageLoader();
    VexoDoc built;
    built.SetShape(kWidth, kHeight);
    M_Shape& shape = *NewBoxLayer(built, "Box", 2.5f, 1.5f)->VectorMesh()->GetShape(0);
    auto gradient = std::make_unique<SS_Gradient2>();
    gradient->PurgeEntries();
    gradient->AddEntry(0, {0, 0, 255, 255});
    GradientEntry& moving = *gradient->AddEntry(0.2f, {255, 0, 0, 255});
    moving.fLocation.SetValue(6, 0.8f);
    moving.fLocation.SetValue(12, 0.5f);
    gradient->AddEntry(0.5f, {0, 255, 0, 255});
    gradient->AddEntry(1, {255, 255, 255, 255});
    shape.fMyStyle.AddFillEffect(std::move(gradient));
    const std::unique_ptr<VexoDoc> doc = CopyDocument(built);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(FramesBuildOnThoseBefore(*doc));

    QK_BaseImage image(kWidth, kHeight);
    const std::unique_ptr<VexoDoc> leapt = CopyDocument(*doc);
    leapt->SetCurFrame(12);
    const std::string steppedPicture = PngOfFrame(*SteppedUpTo(*doc, 12), image, 12);
    EXPECT_FALSE(steppedPicture == PngOfFrame(*leapt, image, 12)) << "the stops meet as they were left";
    EXPECT_TRUE(steppedPicture == PngOfFrame(*CopyDocument(*doc), image, 12));
}

// Sorting by depth keeps layers of equal depth in the order the frame before left them, so a job steps through the
// frames before one where two layers meet; where no two meet, or only layers that stay where they are, it goes straight
// there, however far the frame, with layers sorted at the top level or in a group. Here the front box sinks behind the
// others, comes back level with them, and then rises in front.
TEST(RenderingFromALaterFrame, GoesStraightToAFrameWhereNoLayersThatAreSortedByDepthMeet) {
    QK_ImageIo::InitImageLoader();
    for (const bool inGroup : {false, true}) {
        VexoDoc built;
        VexoLayer* group = NewScene(built, inGroup);
        NewBoxLayer(built, "Back", 1.2f, 1.2f, group);
        // A layer that never moves from where another that never moves lies keeps its place above it, at the top
        // level by its origin, in a group by the middle of what it covers.
        NewBoxLayer(built, "Still", 0.4f, 1.6f, group)
            ->VectorMesh()
            ->GetShape(0)
            ->fMyStyle.fFillCol.SetValue(0, rgb_color{0, 255, 0, 255});
        VexoLayer* front = NewBoxLayer(built, "Front", 0.8f, 0.8f, group);
        front->VectorMesh()->GetShape(0)->fMyStyle.fFillCol.SetValue(0, kRed);
        KeyDepths(*front, {{0, 0}, {5, -1}, {10, 0}, {15, 0.5f}});
        const std::unique_ptr<VexoDoc> doc = SortedByDepth(built, group);
        ASSERT_TRUE(doc);
        ASSERT_EQ(WhatFramesCarry(*doc), FrameCarry::DrawingOrders);

        QK_BaseImage image(kWidth, kHeight);
        const std::unique_ptr<VexoDoc> leapt = CopyDocument(*doc);
        leapt->SetCurFrame(10);
        const std::string level = PngOfFrame(*SteppedUpTo(*doc, 10), image, 10);
        EXPECT_FALSE(level == PngOfFrame(*leapt, image, 10)) << "the red box stays behind " << inGroup;
        const std::unique_ptr<VexoDoc> fresh = CopyDocument(*doc);
        const std::unique_ptr<VexoDoc> later = CopyDocument(*doc);
        later->SetCurFrame(40);
        for (VexoDoc* started : {fresh.get(), later.get()})
            EXPECT_TRUE(level == PngOfFrame(*started, image, 10)) << inGroup;

        const std::string inFront = PngOfFrame(*SteppedUpTo(*doc, 15), image, 15);
        EXPECT_FALSE(inFront == level);
        EXPECT_TRUE(inFront == PngOfFrame(*CopyDocument(*doc), image, 15)) << inGroup;
        // Stepping through two thousand million frames would never end.
        const std::unique_ptr<VexoDoc> far = CopyDocument(*doc);
        ASSERT_EQ(VexoRenderMgr::FramesOnTheWayTo(*far, std::numeric_limits<int>::max()), 1) << inGroup;
        EXPECT_TRUE(inFront == PngOfFrame(*far, image, std::numeric_limits<int>::max())) << inGroup;
        EXPECT_EQ(far->CurFrame(), std::numeric_limits<int>::max());
    }
}

// In a group, a layer that has left the point where another lies, and come back, stays where the frames before left
// it, so a job steps through them.
TEST(RenderingFromALaterFrame, StepsThroughAGroupWhoseLayerComesBackToWhereAnotherLies) {
    QK_ImageIo::InitImageLoader();
    VexoDoc built;
    built.SetShape(kWidth, kHeight);
    auto* group = static_cast<GroupLayer*>(NewLayer(built, LT_GROUP, "Group"));
    NewBoxLayer(built, "Back", 1.2f, 1.2f, group);
    VexoLayer* returning = NewBoxLayer(built, "Returning", 0.8f, 0.8f, group);
    returning->VectorMesh()->GetShape(0)->fMyStyle.fFillCol.SetValue(0, kRed);
    for (const auto& [frame, z] : std::initializer_list<std::pair<int, float>>{{0, 0}, {5, -1}, {10, 0}})
        returning->fTranslation.SetValue(frame, {0, 0, z});
    group->SetDepthSorted(true);
    const std::unique_ptr<VexoDoc> doc = CopyDocument(built);
    ASSERT_TRUE(doc);

    QK_BaseImage image(kWidth, kHeight);
    const std::string behind = PngOfFrame(*SteppedUpTo(*doc, 20), image, 20);
    const std::unique_ptr<VexoDoc> fresh = CopyDocument(*doc);
    EXPECT_EQ(VexoRenderMgr::FramesOnTheWayTo(*fresh, 20), 20);
    EXPECT_TRUE(behind == PngOfFrame(*fresh, image, 20));
    const std::unique_ptr<VexoDoc> leapt = CopyDocument(*doc);
    leapt->SetCurFrame(20);
    EXPECT_FALSE(behind == PngOfFrame(*leapt, image, 20)) << "the red box stays behind";
}

// Layers that hold still level in z, at different places, lie at one depth wherever the camera goes while it looks
// straight ahead, so a job goes straight to a frame where they meet, at the top level or in a group; once the camera
// turns between, they need not, and it steps through the frames before.
TEST(RenderingFromALaterFrame, GoesStraightToAFrameWhereOnlyLayersLevelInZMeetWhileTheCameraLooksAhead) {
    QK_ImageIo::InitImageLoader();
    for (const bool inGroup : {false, true}) {
        VexoDoc built;
        VexoLayer* group = NewScene(built, inGroup);
        NewBoxLayer(built, "Left", 1.2f, 1.2f, group)->fTranslation.SetValue(0, {-0.4f, 0, 0});
        VexoLayer* right = NewBoxLayer(built, "Right", 1.2f, 1.2f, group);
        right->fTranslation.SetValue(0, {0.4f, 0.1f, 0});
        right->VectorMesh()->GetShape(0)->fMyStyle.fFillCol.SetValue(0, kRed);
        built.fCameraTrack.SetValue(30, {0.5f, 0.2f, 2});
        const std::unique_ptr<VexoDoc> doc = SortedByDepth(built, group);
        ASSERT_TRUE(doc);
        ASSERT_EQ(WhatFramesCarry(*doc), FrameCarry::DrawingOrders);

        QK_BaseImage image(kWidth, kHeight);
        const std::unique_ptr<VexoDoc> fresh = CopyDocument(*doc);
        EXPECT_EQ(VexoRenderMgr::FramesOnTheWayTo(*fresh, 20), 1) << inGroup;
        EXPECT_TRUE(PngOfFrame(*SteppedUpTo(*doc, 20), image, 20) == PngOfFrame(*fresh, image, 20)) << inGroup;

        for (const auto& [frame, turn] : {std::pair{0, 0.0f}, {10, 0.3f}, {20, 0.0f}})
            doc->fCameraPanTilt.SetValue(frame, {0, turn});
        const std::unique_ptr<VexoDoc> turning = CopyDocument(*doc);
        EXPECT_EQ(VexoRenderMgr::FramesOnTheWayTo(*turning, 20), 20) << inGroup;
    }
}

// Layers level with each other at the first frames keep the order they are stacked in, so a job that starts there
// from a later frame, where sorting by depth put them the other way, draws them as a document just opened does.
TEST(RenderingFromALaterFrame, PutsLayersLevelAtTheFirstFramesInTheirStackingOrderAgain) {
    QK_ImageIo::InitImageLoader();
    for (const bool inGroup : {false, true}) {
        VexoDoc built;
        VexoLayer* group = NewScene(built, inGroup);
        // Stacked under the larger box, which hides it while they are level.
        VexoLayer* front = NewBoxLayer(built, "Front", 0.8f, 0.8f, group);
        front->VectorMesh()->GetShape(0)->fMyStyle.fFillCol.SetValue(0, kRed);
        NewBoxLayer(built, "Back", 1.2f, 1.2f, group);
        KeyDepths(*front, {{0, 0}, {10, 0}, {15, 0.5f}});
        const std::unique_ptr<VexoDoc> doc = SortedByDepth(built, group);
        ASSERT_TRUE(doc);

        QK_BaseImage image(kWidth, kHeight);
        const std::string hidden = PngOfFrame(*SteppedUpTo(*doc, 8), image, 8);
        EXPECT_FALSE(hidden == PngOfFrame(*CopyDocument(*doc), image, 20)) << "the red box shows at last " << inGroup;
        for (const int later : {20, 40}) {
            const std::unique_ptr<VexoDoc> back = CopyDocument(*doc);
            back->SetCurFrame(later);
            EXPECT_TRUE(hidden == PngOfFrame(*back, image, 8)) << inGroup << " from " << later;
        }
    }
}

// Every other kind and feature that such a document may hold is drawn at a frame as stepping there draws it, whether
// the job goes straight to the frame from the first or back from a later one, or four workers go past each other's:
// a switch keyed from child to child, a skeleton without bones whose child fades out and in, a group that starts late
// and hides a while, a masked group whose unseen mask moves and fades, a style of the document's own that keys its
// colour, with a shadow and a soft edge, a hand-drawn look with animated noise, a noisy key, a line drawn on, halo and
// crayon fills, a text balloon, a sound and a moving camera.
TEST(RenderingFromALaterFrame, EveryKindThatMayGoStraightToAFrameDrawsItAsSteppingDoes) {
    QK_ImageIo::InitImageLoader();
    std::unique_ptr<VexoDoc> built = NewStory();
    built->SetShape(kWidth, kHeight);
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(built.get()), 0);
    built->fCameraTrack.SetValue(20, QK_Vector3(0.2f, 0.1f, VexoDoc::kDefaultCameraZ));
    const auto moveCorner = [](VexoLayer& layer, int corner, int frame, QK_Vector2 by) {
        AnimVec2& position = layer.VectorMesh()->GetPoint(corner)->fAnimPos;
        position.SetValue(0, position.value);
        position.SetValue(frame, position.value + by);
    };

    auto& sketched = static_cast<MeshLayer&>(*NewBoxLayer(*built, "Sketched", 0.6f, 0.5f, panel));
    sketched.fNoisyShapes = sketched.fNoisyLines = sketched.fAnimatedNoise = true;
    sketched.fNoiseInterval = 2;
    M_Style& sketchedStyle = sketched.VectorMesh()->GetShape(0)->fMyStyle;
    sketchedStyle.SetHalo(0.01f, 0.02f, {0, 255, 0, 255}, false);
    auto crayon = std::make_unique<SS_Crayon>();
    crayon->fReduceRandomness = true;
    sketchedStyle.AddFillEffect(std::move(crayon));
    moveCorner(sketched, 0, 16, {0.3f, 0.2f});
    sketched.VectorMesh()->GetPoint(0)->fAnimPos.SetKeyInterp(0, INTERP_NOISY, 0.05f, 0.5f);
    M_Curve& outline = *sketched.VectorMesh()->GetCurve(0);
    outline.fEndPercent.SetValue(0, 0.1f);
    outline.fEndPercent.SetValue(15, 1);

    auto* switched = static_cast<SwitchLayer*>(NewLayer(*built, LT_SWITCH, "Switch", panel));
    VexoLayer* first = NewBoxLayer(*built, "First", 0.3f, 0.3f, switched);
    VexoLayer* second = NewBoxLayer(*built, "Second", 0.2f, 0.5f, switched);
    first->fTranslation.SetValue(20, {-0.5f, 0.2f, 0});
    second->fTranslation.SetValue(20, {0.5f, -0.2f, 0});
    moveCorner(*first, 1, 18, {0.2f, 0.3f});
    switched->SetValue(0, "First");
    switched->SetValue(5, "Second");
    switched->SetValue(11, "First");

    VexoLayer* rig = NewLayer(*built, LT_BONE, "Rig", panel);
    rig->fRotationZ.SetValue(20, 40);
    VexoLayer* fading = NewBoxLayer(*built, "Fading", 0.4f, 0.2f, rig);
    for (const auto& [frame, alpha] : std::initializer_list<std::pair<int, float>>{{0, 1}, {4, 0}, {10, 0}, {14, 1}})
        fading->fAlpha.SetValue(frame, alpha);
    moveCorner(*fading, 2, 12, {-0.3f, 0.3f});

    auto* late = static_cast<GroupLayer*>(NewLayer(*built, LT_GROUP, "Late", panel));
    VexoLayer* lateBox = NewBoxLayer(*built, "LateBox", 0.2f, 0.2f, late);
    lateBox->fTranslation.SetValue(10, {0.6f, 0.3f, 0});
    lateBox->fVisibility.SetValue(2, false);
    lateBox->fVisibility.SetValue(6, true);
    late->SetTimingOffset(3);

    auto* masked = static_cast<GroupLayer*>(NewLayer(*built, LT_GROUP, "Masked", panel));
    masked->SetGroupMask(GROUP_MASK_HIDE_ALL);
    VexoLayer* mask = NewBoxLayer(*built, "Mask", 0.5f, 0.5f, masked);
    mask->SetMaskingMode(MM_ADD_MASK_INVIS);
    mask->fTranslation.SetValue(20, {0.8f, 0.2f, 0});
    mask->fAlpha.SetValue(6, 0);
    mask->fAlpha.SetValue(13, 1);
    moveCorner(*mask, 3, 15, {0.3f, -0.3f});
    VexoLayer* behind = NewBoxLayer(*built, "Behind", 1.5f, 0.8f, masked);
    behind->fLayerShadow.SetValue(0, true);
    behind->fShadowNoiseAmp.SetValue(10, 0.3f);

    auto style = std::make_unique<M_Style>();
    style->fName = "Shared";
    style->SetShadow(30, 0.05f, 0.02f, {0, 0, 0, 200});
    style->SetSoftEdge(0.02f);
    style->fFillCol.SetValue(0, QK_ColorVector(rgb_color{200, 0, 0, 255}));
    style->fFillCol.SetValue(14, QK_ColorVector(rgb_color{0, 200, 0, 255}));
    M_Shape& styled = *second->VectorMesh()->GetShape(0);
    styled.fInheritedStyle = built->AddStyle(std::move(style));
    styled.fInheritedStyleName = "Shared";
    styled.fMyStyle.fDefineFillCol = false;

    NewLayer(*built, LT_AUDIO, "Sound", panel);
    InsertTextParams params;
    params.fText = "Hi";
    params.fBalloonStyle = "speech";
    TextLayer* text = PlixUtils::AddTextLayer(built.get(), &params);
    ASSERT_NE(text, nullptr);
    text->fTranslation.SetValue(12, {0.3f, 0.3f, 0});
    text->fAlpha.SetValue(7, 0.5f);

    const std::unique_ptr<VexoDoc> doc = CopyDocument(*built);
    ASSERT_TRUE(doc);
    ASSERT_FALSE(FramesBuildOnThoseBefore(*doc));
    QK_BaseImage image(kWidth, kHeight);
    const std::unique_ptr<VexoDoc> later = CopyDocument(*doc);
    for (const int frame : {3, 5, 7, 9, 11, 12, 14, 17, 25}) {
        const std::string stepped = PngOfFrame(*SteppedUpTo(*doc, frame), image, frame);
        EXPECT_TRUE(stepped == PngOfFrame(*CopyDocument(*doc), image, frame)) << "from the first, frame " << frame;
        later->SetCurFrame(40);
        EXPECT_TRUE(stepped == PngOfFrame(*later, image, frame)) << "from a later one, frame " << frame;
    }

    const TempDir everyFrame, straight;
    ASSERT_EQ(RenderPngs(*SteppedUpTo(*doc, 2), image, VexoRenderMgr(), everyFrame, {2, 19}, "range.png"), "");
    VexoThreadedRenderMgr workers;
    workers.SetThreadLimit(4);
    ASSERT_EQ(RenderPngs(*CopyDocument(*doc), image, std::move(workers), straight, {2, 19}, "range.png"), "");
    ASSERT_EQ(FilesIn(straight), FilesIn(everyFrame));
    for (const std::string& name : FilesIn(everyFrame))
        EXPECT_TRUE(ReadWholeFile(everyFrame.Path(name)) == ReadWholeFile(straight.Path(name))) << name;
}

// Frames that nobody looks at go to their PNG files with their colours still over black, and the encoder makes them
// straight as it goes: the files are those of frames made straight first, and hold edges that are partly clear.
TEST_F(Rendering, UnseenPicturesAreMadeStraightByTheirEncoder) {
    ASSERT_EQ(Run(VexoRenderMgr(), "Image|PNG", fFolder.Path("shot.png")), "");
    const TempDir other;
    VexoRenderMgr unseen;
    unseen.SetFramesUnseen(true);
    ASSERT_EQ(Run(std::move(unseen), "Image|PNG", other.Path("shot.png")), "");
    ASSERT_EQ(FilesIn(other), FilesIn(fFolder));
    for (const std::string& name : FilesIn(fFolder))
        EXPECT_TRUE(ReadWholeFile(fFolder.Path(name)) == ReadWholeFile(other.Path(name))) << name;
    QK_BaseImage frame;
    ASSERT_EQ(QK_ImageIo::LoadImage(other.Path(First(FilesIn(other))).c_str(), &frame), 0);
    int partlyClear = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            partlyClear += frame.Row32(y)[x].a > 0 && frame.Row32(y)[x].a < 255;
    }
    EXPECT_GT(partlyClear, 100);
}

// A worker frees blocks of a few megabytes, after the heap has given back larger ones, such as the document's text.
// They go back to the system, rather than stay in memory in the worker's arena for the rest of the process. After a
// job on one worker, a block of the size of a mask's plane, which each frame makes and frees, stays in the arena
// rather than come from the system page by page each time.
TEST_F(Rendering, AfterAJobLargeBlocksThatAreFreedGoBack) {
#if PANELVIA_ADDRESS_SANITIZER || PANELVIA_THREAD_SANITIZER || !defined(__GLIBC__)
    GTEST_SKIP() << "The heap is not the system's own";
#endif
    constexpr size_t kMegabyte = size_t{1} << 20;
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto largeBlocksGoBack = [&] {
        void* volatile larger = std::malloc(24 * kMegabyte);
        std::free(larger);
        for (int round = 0; round < 3; ++round) {
            auto* block = static_cast<uint8_t*>(std::malloc(4 * kMegabyte));
            ASSERT_NE(block, nullptr);
            std::memset(block, 1, 4 * kMegabyte);
            const uintptr_t start = (uintptr_t(block) + page - 1) / page * page;
            std::free(block);
            unsigned char resident = 0;
            // The page is no longer there to ask about.
            EXPECT_NE(mincore(reinterpret_cast<void*>(start), page, &resident), 0) << round;
        }
    };
    ASSERT_EQ(Run(VexoThreadedRenderMgr(), "Image|PNG", fFolder.Path("shot.png")), "");
    std::thread(largeBlocksGoBack).join();

    fOptions.fEndFrame = fOptions.fStartFrame;
    ASSERT_EQ(Run(VexoThreadedRenderMgr(), "Image|PNG", fFolder.Path("one.png")), "");
    std::thread([&] {
        largeBlocksGoBack();
        const auto faults = [] {
            rusage usage{};
            getrusage(RUSAGE_THREAD, &usage);
            return usage.ru_minflt;
        };
        const size_t maskPlane = kMegabyte + kMegabyte / 5;
        long faulted = 0;
        for (int round = 0; round < 8; ++round) {
            const long before = faults();
            auto* block = static_cast<uint8_t*>(std::malloc(maskPlane));
            ASSERT_NE(block, nullptr);
            std::memset(block, 1, maskPlane);
            std::free(block);
            faulted += round > 0 ? faults() - before : 0;
        }
        EXPECT_LT(faulted, long(maskPlane / page)) << "page faults in seven rounds";
    }).join();
}

TEST_F(Rendering, HalfRateNumbersFilesWithoutGapsEvenInADottedFolder) {
    const TempDir parent;
    const std::string folder = std::filesystem::path(parent.Write("v1.2/keep", "")).parent_path();
    fOptions.fHalfFrameRate = true;
    fOptions.fStartFrame = 0;
    fOptions.fEndFrame = 3;
    VexoThreadedRenderMgr manager;
    ASSERT_EQ(Run(std::move(manager), "Image|BMP", folder + "/shot"), "");
    EXPECT_LE(manager.NumThreads(), 2);
    EXPECT_THAT(FilesIn(parent), ElementsAre("v1.2"));
    EXPECT_NE(ReadWholeFile(folder + "/shot_00001"), "");
    EXPECT_EQ(ReadWholeFile(folder + "/shot_00002"), "");
}

TEST(RenderWorkers, LargeFramesRenderOnFewerSoThatTheirImagesFitInMemory) {
    struct Case {
        int limit, width, height;
        bool movie;
        int workers;
    };
    for (const Case& test : {Case{8, 1280, 720, true, 4},
                             {8, 1920, 1080, true, 4},
                             {2, 1920, 1080, false, 2},
                             {4, 2048, 2048, true, 3},
                             {4, 3840, 2160, false, 2},
                             {4, 3840, 2160, true, 1},
                             {0, 640, 480, false, 1},
                             {4, 30000, 30000, true, 1}}) {
        EXPECT_EQ(VexoThreadedRenderMgr::WorkersFor(test.limit, test.width, test.height, test.movie), test.workers)
            << test.width << " x " << test.height << (test.movie ? ", movie" : "");
    }
}

// A lone worker keeps more frames waiting for an encoder that takes them as it stores them than this movie has, and
// several workers one each: the movies of both are the same.
TEST_F(Rendering, MoviesHoldTheirFramesInOrderAndUpright) {
    for (const auto& [format, name] :
         {std::pair("Movie|QuickTime Movie", "a.mov"), {"Preset|MP4 (H.264-AAC)", "b.mp4"}}) {
        std::vector<std::string> movies;
        for (const int workers : {1, 4}) {
            SCOPED_TRACE(std::string(format) + " on " + std::to_string(workers));
            const std::string path = fFolder.Path(std::to_string(workers) + name);
            QK_MovieWriter writer;
            writer.fCodec = int(0x706E6720);  // 'png ', with alpha
            ASSERT_TRUE(writer.Open(path.c_str(), 24, 9, &fImage, format));
            fOptions.fMovieWriter = &writer;
            VexoThreadedRenderMgr manager;
            manager.SetThreadLimit(workers);
            ASSERT_EQ(Run(std::move(manager), format, path), "");
            const bool hasAlpha = writer.WillConvertToPremultipliedAlpha();
            ASSERT_TRUE(writer.Close());

            const std::string pixels =
                RunProgram({"ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", "-"}).output;
            ASSERT_EQ(pixels.size(), 9u * kWidth * kHeight * 4);
            for (int frame = 1; frame <= 9; ++frame) {
                const QK_Point at = SquareAt(frame);
                EXPECT_GT(uint8_t(pixels[(((frame - 1) * kHeight + at.y) * kWidth + at.x) * 4]), 220) << frame;
            }
            EXPECT_EQ(uint8_t(pixels[3]), hasAlpha ? 0 : 255);
            movies.push_back(ReadWholeFile(path));
        }
        EXPECT_TRUE(movies[0] == movies[1]) << format;
    }
    EXPECT_EQ(fDoc.BackCol().b, 255);
}

TEST_F(Rendering, ALayeredFileHasEachVisibleLayer) {
    NewBoxLayer(fDoc, "Hidden", 1, 1)->SetVisible(false);
    // Half transparent: the file keeps that in the layer's record, and the flattened picture below shows it.
    LayerNamed(fDoc, "Haze")->fAlpha.SetValue(0, 0.5f);
    fOptions.fStartFrame = fOptions.fEndFrame = 12;
    ASSERT_EQ(Run(VexoRenderMgr(), "Image|PSD", fFolder.Path("name.psd")), "");
    const std::string path = fFolder.Path("name00012.psd");
    EXPECT_EQ(RunProgram({"identify", "-format", "%l,", path}).output, ",Haze,Square,");
    EXPECT_EQ(RunProgram({"convert", path + "[2]", "-format", "%[hex:p{140,20}] %[fx:p{5,5}.a]", "info:"}).output,
              "FF0000FF 0");

    // The flattened picture, which readers of a single picture show, is the frame itself, over white where the frame
    // is transparent.
    ASSERT_EQ(Run(VexoRenderMgr(), "Image|PNG", fFolder.Path("flat.png")), "");
    const std::string frame = fFolder.Path("flat_00012.png");
    EXPECT_EQ(RunProgram({"convert", path + "[0]", "(", frame, "-background", "white", "-flatten", ")", "-compose",
                          "difference", "-composite", "-format", "%[fx:round(maxima*255)]", "info:"})
                  .output,
              "0");
    constexpr const char* kLargestDifference =
        "import sys\n"
        "from PIL import Image, ImageChops\n"
        "flat = Image.open(sys.argv[1]).convert('RGB')\n"
        "frame = Image.open(sys.argv[2]).convert('RGBA')\n"
        "frame = Image.alpha_composite(Image.new('RGBA', frame.size, 'white'), frame).convert('RGB')\n"
        "print(max(high for low, high in ImageChops.difference(flat, frame).getextrema()))\n";
    EXPECT_EQ(RunProgram({PythonWith("PIL"), "-c", kLargestDifference, path, frame}).output, "0\n");
}

TEST_F(Rendering, AFileThatCannotBeWrittenFailsTheJob) {
    const std::string path = fFolder.Write("file", "") + "/shot.png";
    EXPECT_THAT(Run(VexoRenderMgr(), "Image|PNG", path), HasSubstr("shot_00001.png"));
    EXPECT_THAT(Run(VexoThreadedRenderMgr(), "Image|PNG", path), HasSubstr("could not be written"));
    EXPECT_THAT(Run(VexoRenderMgr(), "Image|PSD", path), HasSubstr("could not be written"));

    std::filesystem::create_symlink("/dev/full", fFolder.Path("full_00003.png"));
    EXPECT_THAT(Run(VexoThreadedRenderMgr(), "Image|PNG", fFolder.Path("full.png")), HasSubstr("full_00003.png"));
}

// With no thread to be had, as when the system's threads or memory run out, the pictures of one worker are written
// all the same, on the worker's own thread, and a job that needs workers fails with a message; neither ends the
// program.
TEST_F(Rendering, AJobWithoutThreadsWritesItsPicturesOrFails) {
    ASSERT_EQ(Run(VexoRenderMgr(), "Image|PNG", fFolder.Path("usual.png")), "");
    std::string alone, workers;
    {
        const NoNewThreads noThreads;
        alone = Run(VexoRenderMgr(), "Image|PNG", fFolder.Path("alone.png"));
        workers = Run(VexoThreadedRenderMgr(), "Image|PNG", fFolder.Path("workers.png"));
    }

    EXPECT_EQ(alone, "");
    for (int frame = 1; frame <= 9; ++frame) {
        const std::string number = "_0000" + std::to_string(frame) + ".png";
        const std::string written = ReadWholeFile(fFolder.Path("alone" + number));
        EXPECT_TRUE(!written.empty() && written == ReadWholeFile(fFolder.Path("usual" + number))) << frame;
    }
    EXPECT_EQ(workers, MemoryFailureText().Buffer());
    EXPECT_FALSE(std::filesystem::exists(fFolder.Path("workers_00001.png")));
}

TEST_F(Rendering, CancellingEndsAPausedJob) {
    fOptions.fEndFrame = 1'000'000;
    VexoThreadedRenderMgr manager;
    manager.SetOptions(&fOptions);
    ASSERT_TRUE(manager.Tick());
    manager.PauseRendering(true);
    ASSERT_TRUE(manager.Tick());
    manager.EndRendering();
    EXPECT_FALSE(manager.Tick());
    EXPECT_FALSE(manager.Failed());
}

// Workers of a movie whose owner takes no frames fill their room and wait there, each for its own; stopping the job
// wakes them all.
TEST_F(Rendering, CancellingEndsAMovieJobWhoseWorkersWaitForRoom) {
    fOptions.fEndFrame = 1'000'000;
    const std::string path = fFolder.Path("cancelled.mp4");
    QK_MovieWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), 24, 1'000'000, &fImage, "Preset|MP4 (H.264-AAC)"));
    fOptions.fMovieWriter = &writer;
    fOptions.fExportFormat = VexoExportFormat::FromString("Preset|MP4 (H.264-AAC)");
    fOptions.fOutputPath = path.c_str();
    VexoThreadedRenderMgr manager;
    manager.SetThreadLimit(4);
    manager.SetOptions(&fOptions);
    for (int tick = 0; tick < 3; ++tick)
        ASSERT_TRUE(manager.Tick());
    ASSERT_EQ(manager.NumThreads(), 4);
    // Long enough for each worker to draw a frame more than its room holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    manager.EndRendering();
    EXPECT_FALSE(manager.Tick());
    EXPECT_FALSE(manager.Failed());
    EXPECT_TRUE(writer.Close());
}

TEST_F(Rendering, StereoViewsLieSideBySide) {
    fDoc.SetStereoMode(kStereoModeSideBySide);
    fDoc.SetStereoSeparation(0.1f);
    fOptions.fStartFrame = fOptions.fEndFrame = 6;
    ASSERT_EQ(Run(VexoRenderMgr(), "Image|JPEG", ""), "");
    EXPECT_EQ(ColorAt(fImage, 40, 20), kRed);
    EXPECT_EQ(ColorAt(fImage, 120, 20), kRed);
    EXPECT_EQ(ColorAt(fImage, 80, 20).b, 255);
}

TEST_F(Rendering, SinglePicturesLeaveTheDocumentAsItWas) {
    VexoLayer* group = NewLayer(fDoc, LT_GROUP, "Group");
    VexoLayer* strip = NewBoxLayer(fDoc, "Strip", 0.1f, 2, group);
    strip->fTranslation.SetValue(5, {9, 9, 0});
    fDoc.SetCurFrame(8);
    const std::string before = DocumentText(fDoc);

    for (const bool quick : {false, true}) {
        ASSERT_EQ(RenderSingleFrameToImage(&fDoc, 2, &fImage, kWidth, quick), 0);
        EXPECT_EQ(ColorAt(fImage, SquareAt(2).x, SquareAt(2).y).r, 255) << quick;
    }
    ASSERT_EQ(RenderSingleLayerToImage(strip, 5, &fImage, 256, true, true, -1, false), 0);
    EXPECT_EQ(fImage.Width(), 128);
    EXPECT_EQ(ColorAt(fImage, 64, fImage.Height() / 2).a, 255);
    EXPECT_EQ(ColorAt(fImage, 2, 2).a, 0);

    EXPECT_EQ(strip->Parent(), group);
    EXPECT_EQ(strip->CurFrame(), 8);
    EXPECT_EQ(DocumentText(fDoc), before);
}

TEST_F(Rendering, ASinglePictureHoldsItsLayerWholeHoweverLargeItsBox) {
    // Large text is such a layer: big in its own coordinates, small on the page.
    for (const float side : {1.0f, 60.0f}) {
        SCOPED_TRACE(side);
        VexoLayer* square = NewBoxLayer(fDoc, "Square", side, side);
        ASSERT_EQ(RenderSingleLayerToImage(square, 0, &fImage, 256, true, true, -1, false), 0);
        const QK_BBox box = VexoLayer::WithPictureMargin(square->Bounds(0));
        // Where the square's edge falls in the picture, from the middle.
        const int edge = RoundToInt(float(fImage.Width()) / 2 * (1 - side / box.Extent().x));
        const int middle = fImage.Height() / 2;
        EXPECT_EQ(ColorAt(fImage, edge + 4, middle).a, 255);
        EXPECT_EQ(ColorAt(fImage, edge - 4, middle).a, 0);
        EXPECT_EQ(ColorAt(fImage, fImage.Width() / 2, 4).a, 0);
        fDoc.RemoveLayer(square);
    }
}

/// A red picture of 30 × 60, red.png, made by the outside program, and a.plix of 200 × 100 that the tool wraps it in,
/// both in the folder.
void WrapRedPicture(const TempDir& folder) {
    const std::string picture = folder.Path("red.png");
    ASSERT_EQ(RunProgram({"convert", "-size", "30x60", "xc:red", picture}).status, 0);
    ASSERT_EQ(
        RunProgram({BuildPath("tools/render_document"), picture, folder.Path("a.plix"), "--size", "200x100"}).status,
        0);
}

/// The names, sorted, that frames 1 and 2 of the folder's a.plix get as a sequence whose file is called `name`.
std::vector<std::string> SequenceNames(const TempDir& folder, const char* name) {
    const TempDir sequence;
    EXPECT_EQ(RunProgram({BuildPath("tools/render_document"), folder.Path("a.plix"), sequence.Path(name), "--frames",
                          "1", "2"})
                  .status,
              0);
    return FilesIn(sequence);
}

}  // namespace

TEST(RenderDocumentTool, WrapsAPictureSavesItAndRendersThat) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_NO_FATAL_FAILURE(WrapRedPicture(folder));
    ASSERT_EQ(RunProgram({tool, folder.Path("a.plix"), folder.Path("a.bmp"), "--threads", "2"}).status, 0);
    const std::string colors = "%w %[hex:p{100,1}] %[hex:p{70,50}]";
    EXPECT_EQ(RunProgram({"convert", folder.Path("a.bmp"), "-alpha", "off", "-format", colors, "info:"}).output,
              "200 FF0000 FFFFFF");
    EXPECT_EQ(RunProgram({tool, folder.Write("bad.plix", "nonsense"), "-"}).status, 1);

    // A document cut short before its layers is refused with the reader's reason, on standard error.
    const std::string saved = ReadWholeFile(folder.Path("a.plix"));
    const std::string cut = folder.Write("cut.plix", saved.substr(0, saved.find("\nlayer_type") + 1));
    const ProgramResult refused = RunProgram({"sh", "-c", "\"$0\" \"$1\" - 2>&1 >/dev/null", tool, cut});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.output, HasSubstr("cut short"));
}

// A camera says by a tag how its photo is to stand rather than turn the pixels; the photo was drawn as stored, on its
// side or mirrored, where every viewer shows it upright, and its layer took the shape of the stored pixels.
TEST(RenderDocumentTool, APhotoStandsAsItsOrientationTagSays) {
    const TempDir folder;
    // Red with a blue quarter at the top left and a green one at the bottom right: each turn or mirror moves them.
    ASSERT_EQ(
        RunProgram({"convert", "-size", "80x40", "xc:red", "-fill", "blue", "-draw", "rectangle 0,0 39,19", "-fill",
                    "lime", "-draw", "rectangle 40,20 79,39", "-quality", "95", folder.Path("plain.jpg")})
            .status,
        0);
    const std::string plain = ReadWholeFile(folder.Path("plain.jpg"));
    const std::string tool = BuildPath("tools/render_document");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string tiff = OrientationTiff(orientation, orientation % 2 ? "MM" : "II");
        const std::string photo = folder.Write("photo.jpg", WithExif(plain, tiff, orientation % 3 == 0));
        const std::string upright = folder.Path("upright.png");
        ASSERT_EQ(RunProgram({"convert", photo, "-auto-orient", upright}).status, 0);
        const std::string size = RunProgram({"identify", "-format", "%wx%h", upright}).output;
        EXPECT_EQ(size, orientation >= 5 ? "40x80" : "80x40");
        const std::string frame = folder.Path("frame.png");
        const auto largestDifference = [&] {
            return RunProgram({"convert", frame, upright, "-alpha", "off", "-compose", "difference", "-composite",
                               "-format", "%[fx:round(255*maxima)]", "info:"})
                .output;
        };
        // Its frame of the upright photo's shape is filled by it, as the outside program turns it.
        ASSERT_EQ(RunProgram({tool, photo, frame, "--size", size}).status, 0);
        EXPECT_EQ(largestDifference(), "0");

        // A story saved while the photo showed as stored fitted its layer to the stored pixels; opened again, the
        // photo stands in a layer of its own proportions rather than squeezed into those.
        const std::string story = folder.Path("photo.plix");
        ASSERT_EQ(RunProgram({tool, photo, story, "--size", size}).status, 0);
        std::string text = ReadWholeFile(story);
        const size_t shape = text.find("\tshape ");
        ASSERT_NE(shape, std::string::npos);
        const size_t end = text.find('\n', shape);
        std::istringstream sides(text.substr(shape + 7, end - shape - 7));
        std::string width, height;
        sides >> width >> height;
        if (orientation >= 5)
            text.replace(shape, end - shape, "\tshape " + height + " " + width);
        ASSERT_EQ(RunProgram({tool, folder.Write("saved.plix", text), frame, "--size", size}).status, 0);
        EXPECT_EQ(largestDifference(), "0");
    }
}

// A TIFF file says by the same tag how its picture stands. The image library left it as stored in most kinds of file,
// and in one of YCbCr or Lab colours mirrored and turned it as far as that keeps its shape; a 2-bit palette file, which
// is what the outside program writes for four colours or fewer, it did not read at all, and a CMYK one in tiles it read
// as clear. A BigTIFF file, whose offsets
// have 8 bytes, says it by the same tag. The outside program's own reading of a JPEG-compressed file turns it before
// it is asked to, so the upright picture is made from the same pixels written with no turn.
TEST(RenderDocumentTool, ATiffPictureStandsAsItsOrientationTagSays) {
    const TempDir folder;
    // Red with a blue quarter at the top left and a green one at the bottom right, in three colours.
    const std::string plain = folder.Path("plain.png");
    ASSERT_EQ(RunProgram({"convert", "-size", "80x40", "xc:red", "-fill", "blue", "-draw", "rectangle 0,0 39,19",
                          "-fill", "lime", "-draw", "rectangle 40,20 79,39", plain})
                  .status,
              0);
    // The last word of a kind is the outside program's name of the file kind.
    const std::vector<std::vector<std::string>> kinds = {
        {"-type", "TrueColor", "-compress", "none", "TIFF"},
        {"-type", "TrueColor", "-depth", "16", "-compress", "zip", "-endian", "MSB", "TIFF"},
        {"-colorspace", "cmyk", "-compress", "lzw", "TIFF"},
        {"-colorspace", "gray", "-compress", "none", "TIFF"},
        {"-monochrome", "-compress", "none", "TIFF"},
        {"-type", "palette", "-compress", "none", "TIFF"},
        {"-type", "TrueColor", "-compress", "jpeg", "-quality", "95", "TIFF"},
        {"-colorspace", "gray", "-compress", "jpeg", "-quality", "95", "TIFF"},
        {"-type", "TrueColor", "-compress", "none", "-endian", "MSB", "TIFF64"},
        {"-type", "TrueColor", "-compress", "jpeg", "-quality", "95", "TIFF64"},
        {"-type", "TrueColor", "-compress", "jpeg", "-quality", "95", "-define", "tiff:tile-geometry=16x16", "TIFF"},
        {"-colorspace", "YCbCr", "-compress", "jpeg", "-quality", "95", "TIFF"},
        {"-colorspace", "YCbCr", "-compress", "none", "TIFF"},
        {"-colorspace", "YCbCr", "-compress", "lzw", "-define", "tiff:tile-geometry=16x16", "TIFF"},
        {"-colorspace", "YCbCr", "-compress", "none", "-define", "tiff:tile-geometry=16x16", "TIFF"},
        {"-colorspace", "cmyk", "-compress", "none", "-define", "tiff:tile-geometry=16x16", "TIFF"},
        {"-colorspace", "cmyk", "-compress", "zip", "-define", "tiff:tile-geometry=16x16", "TIFF"},
    };
    constexpr const char* kOrientations[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft",
                                             "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    const std::string stored = folder.Path("stored.tif");
    const std::string picture = folder.Path("picture.tif");
    const std::string upright = folder.Path("upright.png");
    const std::string frame = folder.Path("frame.png");
    const auto write = [&](const std::vector<std::string>& kind, const char* orientation, const std::string& file) {
        std::vector<std::string> arguments = {"convert", plain};
        arguments.insert(arguments.end(), kind.begin(), kind.end() - 1);
        arguments.insert(arguments.end(), {"-orient", orientation, kind.back() + ":" + file});
        return RunProgram(arguments).status;
    };
    for (const std::vector<std::string>& kind : kinds) {
        ASSERT_EQ(write(kind, kOrientations[0], stored), 0);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::PrintToString(kind) + " " + std::to_string(orientation));
            ASSERT_EQ(write(kind, kOrientations[orientation - 1], picture), 0);
            ASSERT_EQ(
                RunProgram({"convert", stored, "-orient", kOrientations[orientation - 1], "-auto-orient", upright})
                    .status,
                0);
            const std::string size = orientation >= 5 ? "40x80" : "80x40";
            ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), picture, frame, "--size", size}).status, 0);
            EXPECT_EQ(RunProgram({"convert", frame, upright, "-alpha", "off", "-compose", "difference", "-composite",
                                  "-format", "%[fx:round(255*maxima)]", "info:"})
                          .output,
                      "0");
        }
    }
}

// A Photoshop file holds pictures of at most 30,000 pixels a side, which other programs hold to, a Targa file 65,535,
// all that its header holds, and a JPEG file 65,500, all that its encoder takes, which said so in its own words: a
// larger picture is refused before any file is written, saying the limit.
TEST(RenderDocumentTool, APictureLargerThanItsFormatTakesIsRefusedSayingTheLimit) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_NO_FATAL_FAILURE(WrapRedPicture(folder));
    struct Case {
        const char* extension;
        const char* largest;
        std::vector<const char*> tooLarge;
        const char* told;
    };
    const Case kCases[] = {
        {"psd", "30000x2", {"30001x2", "2x30001"}, "at most 30000 pixels a side"},
        {"tga", "65535x2", {"65536x2", "2x65536"}, "at most 65535 pixels a side"},
        {"jpg", "65500x2", {"65501x2", "2x65501"}, "at most 65500 pixels a side"},
    };
    // "30001x2" as the message says it, "30001 x 2".
    const auto SidesInWords = [](std::string size) { return size.replace(size.find('x'), 1, " x "); };
    for (const Case& format : kCases) {
        const std::string file = folder.Path(std::string("large.") + format.extension);
        for (const char* size : format.tooLarge) {
            SCOPED_TRACE(size);
            const ProgramResult refused = RunProgram(
                {"sh", "-c", "\"$0\" \"$1\" \"$2\" --size \"$3\" 2>&1", tool, folder.Path("a.plix"), file, size});
            EXPECT_NE(refused.status, 0);
            EXPECT_THAT(refused.output,
                        HasSubstr(std::string("This file could not be written: ") + file + ": frames of " +
                                  SidesInWords(size) + " pixels are larger than this format takes: " + format.told));
            EXPECT_THAT(refused.output, testing::Not(HasSubstr("Maximum supported"))) << "the encoder's own words";
            EXPECT_FALSE(std::filesystem::exists(file));
        }
        ASSERT_EQ(RunProgram({tool, folder.Path("a.plix"), file, "--size", format.largest}).status, 0);
        // The outside program reads its header; it would refuse the picture only for a limit of its own on memory.
        const ProgramResult read = RunProgram({"sh", "-c", "identify -ping \"$0\" 2>&1", file});
        EXPECT_THAT(read.output, testing::Not(HasSubstr("improper image header")));
        std::filesystem::remove(file);
    }
}

// A movie, or the story saved again, that cannot be written where it is asked for fails saying why in the system's
// words, in every format: a missing folder, a folder where the movie should be, and a folder that the user may not
// write, which root may, so the tool runs as nobody there.
TEST(RenderDocumentTool, AMovieThatCannotBeWrittenSaysWhy) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_NO_FATAL_FAILURE(WrapRedPicture(folder));
    const std::vector<std::string> kAsNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    if (::geteuid() == 0) {
        std::filesystem::permissions(folder.Path(""), std::filesystem::perms::all);
        std::filesystem::permissions(folder.Path("a.plix"), std::filesystem::perms::all);
    }
    const std::string shut = folder.Path("shut");
    std::filesystem::create_directory(shut);
    std::filesystem::permissions(shut, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                           std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // By extension, and by presets of each back end: the encoders that open the file themselves, and those that
    // are given it.
    const std::vector<std::vector<std::string>> kFormats = {
        {"movie.mp4"},
        {"movie.mov"},
        {"movie.avi"},
        {"movie.avi", "--preset", "AVI Movie (DV) (720x480)"},
        {"movie.wmv", "--preset", "WMV Movie (High Quality)"},
        {"movie.mov", "--preset", "QuickTime (ProRes 422-AAC)"},
        // The story saved again, which said only that it could not be written.
        {"story.plix"},
    };
    const std::pair<std::string, int> kFolders[] = {
        {folder.Path("missing"), ENOENT}, {folder.Path("taken"), EISDIR}, {shut, EACCES}};
    for (const auto& [where, error] : kFolders) {
        std::vector<std::string> asUser;
        if (where == shut && ::geteuid() == 0) {
            asUser = kAsNobody;
            std::vector<std::string> reaches = asUser;
            reaches.insert(reaches.end(), {"test", "-r", folder.Path("a.plix")});
            // A temporary folder of root's own, as a test run makes, keeps nobody from the story.
            if (RunProgram(reaches).status != 0)
                GTEST_SKIP() << "nobody may not reach the story here";
        }
        for (const std::vector<std::string>& format : kFormats) {
            const std::string movie = where + "/" + format[0];
            SCOPED_TRACE(movie + (format.size() > 1 ? " as " + format[2] : ""));
            if (error == EISDIR)
                std::filesystem::create_directories(movie);
            std::vector<std::string> command = asUser;
            command.insert(command.end(), {"sh", "-c", "\"$@\" 2>&1 >/dev/null", "sh", tool, folder.Path("a.plix"),
                                           movie, "--frames", "1", "2"});
            command.insert(command.end(), format.begin() + 1, format.end());
            const ProgramResult result = RunProgram(command);
            EXPECT_EQ(result.status, 1);
            // The writer's reason follows the path as the system's follows it.
            EXPECT_THAT(result.output, HasSubstr("This file could not be written: " + movie + ": "));
            EXPECT_THAT(result.output, HasSubstr(std::string(": ") + std::strerror(error) + "\n"));
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(shut));
}

// A movie into a named pipe says why it cannot be made: nobody reads the pipe, or the movie's kind of file is finished
// by going back over it, which a pipe does not allow. Such a movie reaches the reader not at all, rather than in
// part; an AVI movie, written straight through, reaches it whole. They failed saying only that the writer could not
// be opened.
// A movie that the disk takes only part of fails saying why in the system's words, whichever of its files fills
// it: the movie's frames, the movie with its sound, or the sound mixed for it. The file that was there stays whole and
// nothing is left beside it. The files' growth is limited here, as a full disk limits it; they said only "unable to
// write movie", or named the mix alone.
TEST(RenderDocumentTool, AMovieThatFillsTheDiskPartWaySaysWhyAndLeavesTheOldFile) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_EQ(RunProgram({"convert", "-size", "400x300", "xc:", "+noise", "Random", folder.Path("noise.png")}).status,
              0);
    ASSERT_EQ(RunProgram({tool, folder.Path("noise.png"), folder.Path("noise.plix"), "--size", "400x300"}).status, 0);
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                          folder.Path("tone.wav")})
                  .status,
              0);
    ASSERT_EQ(RunProgram({tool, folder.Path("tone.wav"), folder.Path("tone.plix")}).status, 0);
    const std::vector<std::string> fixtures = FilesIn(folder);
    const std::string tooLarge = std::strerror(EFBIG);
    const struct {
        const char* story;
        std::vector<std::string> format;  // the movie's name, and a preset
        int blocks;                       // of 512 bytes, that a file may grow to
        const char* told;                 // after the movie's path
    } kCases[] = {
        // Frames of noise fill the disk at the first of them.
        {"noise.plix", {"movie.mp4"}, 64, ": unable to write movie: "},
        {"noise.plix", {"movie.mov"}, 64, ": unable to write movie: "},
        {"noise.plix", {"movie.avi"}, 64, ": unable to write movie: "},
        {"noise.plix", {"movie.avi", "--preset", "AVI Movie (Uncompressed)"}, 64, ": unable to write movie: "},
        {"noise.plix", {"movie.mov", "--preset", "QuickTime (ProRes 422-AAC)"}, 64, ": unable to write movie: "},
        // The mix of a third of a second takes 58844 bytes, the movie with it 61455.
        {"tone.plix", {"movie.mov"}, 118, ": unable to add soundtrack: "},
        {"tone.plix", {"movie.mp4"}, 64, ".sound.wav: "},
        {"tone.plix", {"movie.mov"}, 64, ".sound.wav: "},
    };
    for (const auto& [story, format, blocks, told] : kCases) {
        SCOPED_TRACE(std::string(story) + " " + format.back());
        const std::string movie = folder.Write(format.front(), "the movie before");
        std::vector<std::string> command = {
            "sh",  "-c",       "ulimit -f " + std::to_string(blocks) + "; trap '' XFSZ; \"$@\" 2>&1",
            "sh",  tool,       folder.Path(story),
            movie, "--frames", "1",
            "10"};
        command.insert(command.end(), format.begin() + 1, format.end());
        const ProgramResult result = RunProgram(command);
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.output, HasSubstr("This file could not be written: " + movie + told + tooLarge + "\n"));
        EXPECT_EQ(ReadWholeFile(movie), "the movie before");
        std::filesystem::remove(movie);
        EXPECT_EQ(FilesIn(folder), fixtures);
    }
}

TEST(RenderDocumentTool, AMovieIntoANamedPipeSaysWhy) {
    const TempDir folder;
    ASSERT_NO_FATAL_FAILURE(WrapRedPicture(folder));
    const std::string seeks = std::string(std::strerror(ESPIPE)) + ": this kind of movie goes back over its file";
    const struct {
        const char* name;
        const char* reason;  // the writer's
    } kCases[] = {{"movie.mp4", "unable to open writer"},
                  {"movie.mov", "invalid QTMovie object"},
                  {"movie.avi", "unable to open writer"}};
    for (const auto& [name, reason] : kCases) {
        for (const bool read : {false, true}) {
            SCOPED_TRACE(std::string(name) + (read ? " read" : " unread"));
            const std::string pipe = folder.Path(name);
            ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
            std::optional<PipeReader> reader;
            if (read) {
                reader.emplace(pipe);
                ASSERT_TRUE(reader->IsOpen());
            }
            const ProgramResult result =
                RunProgram({"sh", "-c", "timeout 20 \"$@\" 2>&1", "sh", BuildPath("tools/render_document"),
                            folder.Path("a.plix"), pipe, "--frames", "1", "2"});
            // A reader still waiting for a writer is let go.
            if (const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
                close(writer);
            const std::string received = reader ? reader->Received() : std::string();
            reader.reset();
            const bool streams = std::string_view(name).ends_with(".avi");
            if (read && streams) {
                EXPECT_EQ(result.status, 0) << result.output;
                const std::string copy = folder.Write("received.avi", received);
                EXPECT_EQ(RunProgram({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                      "stream=nb_read_frames", "-of", "csv=p=0", copy})
                              .output,
                          "2\n");
                std::filesystem::remove(copy);
            } else {
                EXPECT_EQ(result.status, 1);
                const std::string why = read ? seeks : std::strerror(ENXIO);
                EXPECT_THAT(result.output,
                            HasSubstr("This file could not be written: " + pipe + ": " + reason + ": " + why));
                EXPECT_EQ(received.size(), 0u);
            }
            std::filesystem::remove(pipe);
        }
    }
}

// A preset asked for by a name that no preset has is refused naming it and the presets there are; it said only
// "invalid preset".
TEST(RenderDocumentTool, AnUnknownPresetIsRefusedNamingThePresets) {
    const TempDir folder;
    ASSERT_NO_FATAL_FAILURE(WrapRedPicture(folder));
    const ProgramResult result =
        RunProgram({"sh", "-c", "\"$@\" 2>&1", "sh", BuildPath("tools/render_document"), folder.Path("a.plix"),
                    folder.Path("movie.mp4"), "--frames", "1", "2", "--preset", "MP4 (H.265-AAC)"});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.output, HasSubstr("This file could not be written: " + folder.Path("movie.mp4") +
                                         ": invalid preset: no preset is named \"MP4 (H.265-AAC)\"."));
    QK_InitMediaPlugins();
    QK_StringList names;
    ASSERT_TRUE(QK_GetWritablePresetNames(&names));
    for (const QK_String& name : names)
        EXPECT_THAT(result.output, HasSubstr("\n    " + name.Std() + "\n"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("movie.mp4")));
}

// A preset of a frame size of its own draws its frames at that size, as the program's window does, whatever the
// document's: the encoder's scaler refused frames some 60 times taller than the preset's, and the movie was not made.
TEST(RenderDocumentTool, APresetOfItsOwnSizeDrawsItsFramesAtThatSize) {
    const TempDir folder;
    ASSERT_NO_FATAL_FAILURE(WrapRedPicture(folder));
    for (const char* size : {"8x20000", "20000x8", "200x100"}) {
        SCOPED_TRACE(size);
        const std::string movie = folder.Path("movie.m4v");
        const ProgramResult made =
            RunProgram({"sh", "-c", "\"$@\" 2>&1", "sh", BuildPath("tools/render_document"), folder.Path("a.plix"),
                        movie, "--size", size, "--frames", "1", "2", "--preset", "iPhone Movie (480x320)"});
        ASSERT_EQ(made.status, 0) << made.output;
        EXPECT_EQ(RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-select_streams", "v",
                              "-of", "csv=p=0", movie})
                      .output,
                  "480,320\n");
        std::filesystem::remove(movie);
    }
}

// Pictures that cannot be written where they are asked for fail saying why in the system's words, as a movie does,
// in every format, alone and as a sequence: a missing folder, a full disk, and a folder that the user may not write,
// which root may. They said only the path.
TEST(RenderDocumentTool, APictureThatCannotBeWrittenSaysWhy) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_NO_FATAL_FAILURE(WrapRedPicture(folder));
    const std::string shut = folder.Path("shut");
    std::filesystem::create_directory(shut);
    std::filesystem::permissions(shut, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    struct Case {
        std::string path;
        std::vector<std::string> frames;
        int error;
    };
    for (const char* extension : {"png", "jpg", "tga", "bmp", "psd"}) {
        const std::string name = std::string("picture.") + extension;
        // A file of the disk that is always full, where a path may lead to it.
        const std::string full = folder.Path("full." + std::string(extension));
        std::filesystem::create_symlink("/dev/full", full);
        std::vector<Case> cases = {{folder.Path("missing/" + name), {}, ENOENT},
                                   {folder.Path("missing/" + name), {"--frames", "1", "2"}, ENOENT},
                                   {full, {}, ENOSPC}};
        if (::geteuid() != 0) {
            cases.push_back({shut + "/" + name, {}, EACCES});
            cases.push_back({shut + "/" + name, {"--frames", "1", "2"}, EACCES});
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path + " " + testing::PrintToString(c.frames));
            std::vector<std::string> command = {
                "sh", "-c", "\"$@\" 2>&1 >/dev/null", "sh", tool, folder.Path("a.plix"), c.path};
            command.insert(command.end(), c.frames.begin(), c.frames.end());
            const ProgramResult result = RunProgram(command);
            EXPECT_EQ(result.status, 1);
            const std::string stem = c.path.substr(0, c.path.size() - 4);
            EXPECT_THAT(result.output, HasSubstr("This file could not be written: " + stem));
            EXPECT_THAT(result.output, HasSubstr(std::string(": ") + std::strerror(c.error) + "\n"));
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(shut));
    std::filesystem::permissions(shut, std::filesystem::perms::owner_all);
}

// An argument that does not read as its option asks is refused with the usage, and nothing is written.
TEST(RenderDocumentTool, RefusesAnArgumentThatDoesNotReadWhole) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_NO_FATAL_FAILURE(WrapRedPicture(folder));
    const std::vector<std::vector<std::string>> kCases = {
        {"--size", "10x20x30"},  {"--size", "0x10"},     {"--size", "10x"},  {"--frames", "5", "3"},
        {"--frames", "-1", "2"}, {"--frames", "1"},      {"--threads", "0"}, {"--renderer", "other"},
        {"--colours", "2"},      {"--frames", "a", "b"},
    };
    for (const std::vector<std::string>& options : kCases) {
        std::vector<std::string> arguments = {
            "sh", "-c", "\"$@\" 2>&1 >/dev/null", "sh", tool, folder.Path("a.plix"), folder.Path("b.png")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ProgramResult result = RunProgram(arguments);
        EXPECT_EQ(result.status, 1) << options[0] << " " << options[1];
        EXPECT_THAT(result.output, testing::StartsWith("usage:")) << options[0] << " " << options[1];
    }
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"a.plix", "red.png"}));
}

// A story ends at its last frame, where its movie ends: frames asked for past it fail naming that frame, and no
// picture or movie is written. Its last frame itself is drawn, and so is frame 0 before its first.
TEST(RenderDocumentTool, FramesPastTheEndOfAStoryAreRefusedNamingItsLastFrame) {
    std::unique_ptr<VexoDoc> story = NewStory(2);
    story->SetShape(kWidth, kHeight);
    for (const int page : {0, 1})
        PlixUtils::SetPageDuration(PlixUtils::GetPage(story.get(), page), 12);
    const TempDir folder;
    const std::string document = folder.Write("story.plix", DocumentText(*story));
    const std::string tool = BuildPath("tools/render_document");
    const auto render = [&](const std::string& output, const char* first, const char* last) {
        return RunProgram({"sh", "-c", "\"$0\" \"$1\" \"$2\" --frames \"$3\" \"$4\" 2>&1 >/dev/null", tool, document,
                           folder.Path(output), first, last});
    };
    struct Case {
        const char* output;
        const char* first;
        const char* last;
    };
    for (const Case& asked : {Case{"late.png", "900", "901"}, Case{"late.png", "26", "26"},
                              Case{"late.png", "20", "26"}, Case{"late.mp4", "900", "901"}}) {
        SCOPED_TRACE(std::string(asked.output) + " " + asked.first + " " + asked.last);
        const ProgramResult result = render(asked.output, asked.first, asked.last);
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.output,
                    HasSubstr(std::string("story.plix has no frame ") + asked.last + ": its last frame is 25"));
        EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"story.plix"}));
    }
    for (const Case& asked : {Case{"last.png", "25", "25"}, Case{"first.png", "0", "0"}}) {
        const ProgramResult result = render(asked.output, asked.first, asked.last);
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path(asked.output))) << asked.output;
    }
}

// A single picture is drawn under its frame's number and then becomes the file asked for: a file of the user's that
// has that numbered name already stays as it was, and nothing is left beside the picture.
TEST(RenderDocumentTool, ASinglePictureLeavesANumberedFileOfItsNameAlone) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_NO_FATAL_FAILURE(WrapRedPicture(folder));
    // The numbered name that the first frame of a sequence gets.
    const std::vector<std::string> sequence = SequenceNames(folder, "one.png");
    ASSERT_FALSE(sequence.empty());
    const std::string numbered = sequence[0];
    ASSERT_THAT(numbered, testing::StartsWith("one"));
    const std::string mine = folder.Write(numbered, "the user's own");

    ASSERT_EQ(RunProgram({tool, folder.Path("a.plix"), folder.Path("one.png"), "--frames", "1", "1"}).status, 0);
    EXPECT_EQ(ReadWholeFile(mine), "the user's own");
    EXPECT_EQ(
        RunProgram({"convert", folder.Path("one.png"), "-alpha", "off", "-format", "%[hex:p{100,50}]", "info:"}).output,
        "FF0000");
    std::vector<std::string> expected = {"red.png", "a.plix", "one.png", numbered};
    std::ranges::sort(expected);
    EXPECT_EQ(FilesIn(folder), expected);

    // Over a link, the picture is written into the file that it names; over a file, the file keeps its permissions.
    namespace fs = std::filesystem;
    const TempDir other;
    const std::string linked = other.Write("linked.png", "");
    fs::permissions(linked, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(linked, other.Path("link.png"));
    for (const char* name : {"link.png", "linked.png"})
        ASSERT_EQ(RunProgram({tool, folder.Path("a.plix"), other.Path(name), "--frames", "1", "1"}).status, 0) << name;
    EXPECT_TRUE(fs::is_symlink(other.Path("link.png")));
    EXPECT_EQ(fs::status(linked).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(RunProgram({"convert", linked, "-alpha", "off", "-format", "%[hex:p{100,50}]", "info:"}).output,
              "FF0000");
}

// A single picture that the disk has no room for fails, and its failure names the file asked for, which stays whole,
// and says why; nothing is left beside it.
TEST(RenderDocumentTool, ASinglePictureThatCannotBeWrittenNamesTheFileAskedFor) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_NO_FATAL_FAILURE(WrapRedPicture(folder));
    const std::string mine = folder.Write("one.png", "mine");
    // Files may grow to one block only, which the picture needs more than.
    const ProgramResult result =
        RunProgram({"sh", "-c", "ulimit -f 1; trap '' XFSZ; \"$@\" 2>&1 >/dev/null", "sh", tool, folder.Path("a.plix"),
                    mine, "--frames", "1", "1", "--size", "2000x2000"});
    EXPECT_EQ(result.status, 1);
    // Its first line; a sanitizer may add its own after it.
    EXPECT_THAT(result.output,
                testing::StartsWith(WriteFailureText(mine.c_str()).Std() + ": " + std::strerror(EFBIG) + "\n"));
    EXPECT_EQ(ReadWholeFile(mine), "mine");
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"a.plix", "one.png", "red.png"}));
}

// A single picture is written wherever its own path is one the system takes: a path of the longest there is, and a
// name of the longest, though the numbered name it is drawn under would be longer; nothing is left beside it.
TEST(RenderDocumentTool, ASinglePictureIsWrittenAtThePathOfTheLongestLengthOrNameThereIs) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_NO_FATAL_FAILURE(WrapRedPicture(folder));
    constexpr size_t kLongestPath = PATH_MAX - 1;  // without the ending zero
    constexpr size_t kLongestName = NAME_MAX;
    std::string deep = folder.Path("deep");
    while (deep.size() + 1 + 200 + 1 + 10 < kLongestPath)
        deep += "/" + std::string(200, 'd');
    ASSERT_TRUE(std::filesystem::create_directories(deep));
    const std::string longestPath = deep + "/" + std::string(kLongestPath - deep.size() - 1 - 4, 'p') + ".png";
    const std::string longestName = folder.Path(std::string(kLongestName - 4, 'n') + ".png");
    for (const std::string& picture : {longestPath, longestName}) {
        SCOPED_TRACE(picture.size());
        const ProgramResult written =
            RunProgram({"sh", "-c", "\"$@\" 2>&1", "sh", tool, folder.Path("a.plix"), picture});
        EXPECT_EQ(written.status, 0) << written.output;
        // The outside program is given the name alone, in its folder, whose path it may not take.
        const std::filesystem::path path(picture);
        EXPECT_EQ(RunProgram({"sh", "-c", "cd \"$0\" && convert \"$1\" -alpha off -format '%[hex:p{100,50}]' info:",
                              path.parent_path(), path.filename()})
                      .output,
                  "FF0000");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(deep), {}), 1);
    EXPECT_EQ(FilesIn(folder),
              (std::vector<std::string>{"a.plix", "deep", std::filesystem::path(longestName).filename(), "red.png"}));
}

// A sequence written again over its files in a folder whose path leaves no room for a hidden file's name beside them
// leaves nothing but its frames there.
TEST(RenderDocumentTool, ASequenceWrittenAgainInAFolderOfTheLongestPathLeavesOnlyItsFrames) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_NO_FATAL_FAILURE(WrapRedPicture(folder));
    const std::vector<std::string> frames = SequenceNames(folder, "f.png");
    std::string deep = folder.Path("deep");
    while (deep.size() + 1 + 200 < PATH_MAX - 40)
        deep += "/" + std::string(200, 'd');
    deep += "/" + std::string(PATH_MAX - 30 - deep.size(), 'e');
    ASSERT_TRUE(std::filesystem::create_directories(deep));
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const ProgramResult written = RunProgram({"sh", "-c", "\"$@\" 2>&1", "sh", tool, folder.Path("a.plix"),
                                                  deep + "/f.png", "--frames", "1", "2", "--threads", "1"});
        ASSERT_EQ(written.status, 0) << written.output;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(deep))
            names.push_back(entry.path().filename());
        std::ranges::sort(names);
        EXPECT_EQ(names, frames);
    }
}

// What a writer killed between linking and renaming a frame's file leaves beside it is gone once the export has
// written that frame again, however young it is; a leftover of a frame this export does not write is left alone.
TEST(RenderDocumentTool, ASequenceClearsWhatKilledWritersLeftBesideItsFrames) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_NO_FATAL_FAILURE(WrapRedPicture(folder));
    const std::vector<std::string> frames = SequenceNames(folder, "f.png");
    ASSERT_EQ(frames.size(), 2u);
    const TempDir again;
    const std::string uuid = ".0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3.png";
    for (const std::string& frame : frames)
        again.Write("." + frame + uuid, "part of a frame");
    const std::string other = "." + *frames.begin() + "x" + uuid;
    again.Write(other, "of a file that this export does not write");
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        ASSERT_EQ(
            RunProgram({tool, folder.Path("a.plix"), again.Path("f.png"), "--frames", "1", "2", "--threads", threads})
                .status,
            0);
        std::vector<std::string> expected = frames;
        expected.push_back(other);
        std::ranges::sort(expected);
        EXPECT_EQ(FilesIn(again), expected);
    }
}

// Outlines reached no further than 23,000 pixels from the picture's corner, so a taller frame was drawn to that row;
// and a frame wider than 32,767 pixels came out garbled, as a scanline kept its columns in 16 bits.
TEST(RenderDocumentTool, ATallOrWideFrameIsDrawnToItsLastRowAndColumn) {
    const TempDir folder;
    struct Size {
        int width, height;
    };
    for (const auto& [width, height] :
         {Size{2, 400}, Size{2, 40000}, Size{1, 65535}, Size{400, 2}, Size{32767, 2}, Size{40000, 2}, Size{65535, 1}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        // White art of the frame's shape, black in its last two hundredth along its longer side.
        const bool tall = height > width;
        const std::string box = tall ? "2 200" : std::to_string(width) + " " + std::to_string(height);
        const int along = tall ? 200 : width;
        const int black = along / 200;
        const std::string white = std::to_string(along - black);
        const std::string art =
            folder.Write("art.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 )" + box + R"(">)" +
                                        (tall ? R"(<rect width="2" height=")" + white + R"(" fill="#fff"/>)" +
                                                    R"(<rect y=")" + white + R"(" width="2" height="1" fill="#000"/>)"
                                              : R"(<rect width=")" + white + R"(" height="9" fill="#fff"/>)" +
                                                    R"(<rect x=")" + white + R"(" width=")" + std::to_string(black) +
                                                    R"(" height="9" fill="#000"/>)") +
                                        "</svg>");
        const std::string picture = folder.Path("frame.png");
        ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), art, picture, "--size", size}).status, 0);
        // The outside program reads the first column of each row of a tall frame, the first row of a wide one, grey.
        const std::string crop = tall ? "crop=1:ih:0:0" : "crop=iw:1:0:0";
        const std::string grey =
            RunProgram({"ffmpeg", "-v", "error", "-i", picture, "-vf", crop, "-f", "rawvideo", "-pix_fmt", "gray", "-"})
                .output;
        const int length = tall ? height : width;
        ASSERT_EQ(grey.size(), size_t(length));
        const size_t blackFrom = std::find(grey.begin(), grey.end(), '\0') - grey.begin();
        EXPECT_NEAR(double(blackFrom), length * double(along - black) / along, 2);
        EXPECT_EQ(std::count(grey.begin(), grey.begin() + length / 2, '\xFF'), length / 2);
        EXPECT_EQ(std::count(grey.begin() + blackFrom, grey.end(), '\0'), length - blackFrom);
    }
}

namespace {

/// A blue picture, in the format its name gives, and a movie of two seconds, made by the outside programs.
void MakePictureAndMovie(const std::string& picture, const std::string& movie) {
    ASSERT_EQ(RunProgram({"convert", "-size", "40x30", "xc:blue", picture}).status, 0);
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "2",
                          "-pix_fmt", "yuv420p", movie})
                  .status,
              0);
}

/// Standard error and the exit status of render_document on the input, keeping nothing.
ProgramResult RenderToNothing(const std::string& input) {
    return RunProgram({"sh", "-c", "\"$0\" \"$1\" - 2>&1 >/dev/null", BuildPath("tools/render_document"), input});
}

/// Standard error and the exit status of render_document making a movie of the input.
ProgramResult RenderToMovie(const std::string& input, const std::string& movie) {
    return RunProgram(
        {"sh", "-c", "\"$0\" \"$1\" \"$2\" 2>&1 >/dev/null", BuildPath("tools/render_document"), input, movie});
}

/// Why a folder, a pipe or a device in the place of a file is not read.
constexpr char kNotAFile[] = "It is a folder, a pipe, a socket or a device, not a file.";

/// The same for the document's text with the file that it names as `named` named `file` instead, saved in the folder.
ProgramResult RenderNaming(const TempDir& folder, std::string text, const std::string& named, const std::string& file) {
    text.replace(text.find(named), named.size(), "\"" + file + "\"");
    return RenderToNothing(folder.Write("uses.plix", text));
}

}  // namespace

// A frame of odd sides keeps them in JPEG movies, though their pixels share their colours in pairs, and the colours
// of the last column and row are the frame's own. H.264 cannot store them, nor ProRes 422 an odd width whole: they
// are stored one larger, the last column and row repeated.
TEST(RenderDocumentTool, AMovieKeepsOddSidesWhereItsEncoderCanStoreThem) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"convert", "-size", "101x75", "xc:red", folder.Path("red.png")}).status, 0);
    const struct {
        const char* preset;
        const char* probed;  // codec and stored size, as ffprobe gives them
        size_t storedWidth;
    } kCases[] = {
        {"QuickTime (JPEG-AAC)", "mjpeg,101,75\n", 101},        {"MP4 (JPEG-AAC)", "mjpeg,101,75\n", 101},
        {"QuickTime (ProRes 422-AAC)", "prores,102,75\n", 102}, {"QuickTime (ProRes 4444-AAC)", "prores,101,75\n", 101},
        {"QuickTime (H.264-AAC)", "h264,102,76\n", 102},        {"QuickTime (PNG-AAC)", "png,101,75\n", 101},
    };
    for (const auto& [preset, probed, storedWidth] : kCases) {
        const std::string movie = folder.Path("odd.mov");
        const ProgramResult made = RunProgram({BuildPath("tools/render_document"), folder.Path("red.png"), movie,
                                               "--size", "101x75", "--frames", "1", "2", "--preset", preset});
        ASSERT_EQ(made.status, 0) << preset << made.output;
        EXPECT_EQ(RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height", "-of",
                              "csv=p=0", movie})
                      .output,
                  probed)
            << preset;
        // The frame's last pixel, decoded, is as red as its first.
        const std::string pixels =
            RunProgram({"ffmpeg", "-v", "error", "-i", movie, "-frames:v", "1", "-sws_flags",
                        "bicubic+accurate_rnd+full_chroma_int", "-pix_fmt", "rgb24", "-f", "rawvideo", "-"})
                .output;
        const size_t last = (74 * storedWidth + 100) * 3;
        ASSERT_GE(pixels.size(), last + 3) << preset;
        for (size_t channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(uint8_t(pixels[channel]), uint8_t(pixels[last + channel]), 3) << preset << channel;
        std::filesystem::remove(movie);
    }
}

// H.264 takes no side beyond 16,384 pixels, and an AVI file none beyond 65,535: such a movie is refused with the
// reason, and nothing is left. The largest that fits is made. ProRes 422 shares colours across two columns, so that
// an odd width is stored one wider, which a QuickTime file cannot hold at 65,535.
TEST(RenderDocumentTool, AMovieTooLargeForItsEncoderOrContainerIsRefusedSayingSo) {
    struct Case {
        const char* extension;
        const char* preset;  // empty where the extension picks the format
        const char* largest;
        const char* probed;  // the largest's codec and size, as ffprobe gives them
        const char* takes;
        std::vector<const char*> tooLarge;
    };
    const Case cases[] = {
        {"mp4", "", "16384x16", "h264,16384,16\n", "at most 16384 pixels a side", {"16385x16", "16x16400"}},
        {"mov", "", "16384x16", "h264,16384,16\n", "at most 16384 pixels a side", {"16385x16", "16x16400"}},
        {"avi", "", "65535x16", "rawvideo,65535,16\n", "at most 65535 pixels a side", {"65536x16", "16x65536"}},
        {"mov",
         "QuickTime (ProRes 422-AAC)",
         "65534x16",
         "prores,65534,16\n",
         "at most 65534 pixels wide and 65535 high",
         {"65535x16", "16x65536"}},
    };
    const TempDir folder;
    ASSERT_EQ(RunProgram({"convert", "-size", "40x30", "xc:blue", folder.Path("blue.png")}).status, 0);
    for (const Case& format : cases) {
        std::vector<const char*> sizes = {format.largest};
        sizes.insert(sizes.end(), format.tooLarge.begin(), format.tooLarge.end());
        for (const char* size : sizes) {
            SCOPED_TRACE(std::string(format.extension) + " " + size);
            const std::string movie = folder.Path(std::string("wide.") + format.extension);
            const ProgramResult result =
                RunProgram({"sh", "-c",
                            *format.preset ? "\"$0\" \"$1\" \"$2\" --size \"$3\" --preset \"$4\" 2>&1"
                                           : "\"$0\" \"$1\" \"$2\" --size \"$3\" 2>&1",
                            BuildPath("tools/render_document"), folder.Path("blue.png"), movie, size, format.preset});
            if (size == format.largest) {
                EXPECT_EQ(result.status, 0) << result.output;
                EXPECT_EQ(RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height",
                                      "-of", "csv=p=0", movie})
                              .output,
                          format.probed);
            } else {
                EXPECT_EQ(result.status, 1);
                EXPECT_THAT(result.output, HasSubstr("This file could not be written: " + movie + ": frames of "));
                EXPECT_THAT(result.output, HasSubstr(std::string("larger than this format takes: ") + format.takes));
                EXPECT_FALSE(std::filesystem::exists(movie));
            }
            std::filesystem::remove(movie);
        }
    }
}

// Frames whose pixels end where their memory does, as a frame of 1280 x 720 or 1024 x 768 does, are read by the
// converter to packed RGB a little past their end: such a movie of PNG pictures is made whole, every frame readable.
TEST(RenderDocumentTool, AMovieOfPackedPicturesIsMadeAtTheCommonSizes) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"convert", "-size", "40x30", "xc:blue", folder.Path("blue.png")}).status, 0);
    for (const char* size : {"1280x720", "1024x768"}) {
        SCOPED_TRACE(size);
        const std::string movie = folder.Path("packed \"pictures\".mov");
        const ProgramResult result =
            RunProgram({BuildPath("tools/render_document"), folder.Path("blue.png"), movie, "--size", size, "--frames",
                        "0", "1", "--preset", "QuickTime (PNG-AAC)"});
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(RunProgram({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                              "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", movie})
                      .output,
                  "png," + std::string(size).replace(std::string(size).find('x'), 1, ",") + ",2\n");
        std::filesystem::remove(movie);
    }
}

// A story names a layer of a Photoshop file by its number, counted from the bottom; one that the file no longer has, as
// after its layers were merged, was said to be a damaged file or of no format that the program reads. The job fails
// naming the file, the layer and the layers that the file has.
TEST(RenderDocumentTool, ADocumentWhosePhotoshopLayerIsGoneFailsNamingTheLayer) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_EQ(RunProgram({"convert", "-size", "16x16", "xc:red", "(", "-size", "16x16", "xc:blue", ")", "(", "-size",
                          "8x8", "xc:lime", ")", "-depth", "8", folder.Path("cast.psd")})
                  .status,
              0);
    ASSERT_EQ(RunProgram({tool, folder.Path("cast.psd"), folder.Path("a.plix")}).status, 0);
    const std::string document = ReadWholeFile(folder.Path("a.plix"));
    const std::string named = "\"cast.psd\"";
    ASSERT_THAT(document, HasSubstr("image " + named));
    for (const char* layer : {"cast.psd*0*", "cast.psd*1*"})
        EXPECT_EQ(RenderNaming(folder, document, named, layer).status, 0) << layer;
    for (const char* number : {"2", "7"}) {
        const ProgramResult result = RenderNaming(folder, document, named, std::string("cast.psd*") + number + "*");
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_THAT(result.output, HasSubstr("Could not read " + folder.Path("cast.psd") + ": It has no layer " +
                                             number + ": its layers are numbered from 0 at the bottom to 1."));
    }
}

// The layers of a Photoshop file of 16 bits a channel, as ImageMagick writes by default, are not read: such a file was
// said to be damaged. The job fails saying of what depth the file is, with layers opaque or not.
TEST(RenderDocumentTool, ADocumentWhosePhotoshopLayerIsOf16BitsFailsSayingSo) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    const auto make = [&](std::vector<std::string> arguments, const char* depth) {
        arguments.insert(arguments.begin(), "convert");
        arguments.insert(arguments.end(), {"-depth", depth, folder.Path("cast.psd")});
        return RunProgram(arguments).status;
    };
    const std::vector<std::string> opaque = {"-size", "16x16", "xc:red", "(", "-size", "8x8", "xc:lime", ")"};
    const std::vector<std::string> seeThrough = {"-size", "16x16", "xc:#ff000080", "(",
                                                 "-size", "8x8",   "xc:#00ff0040", ")"};
    ASSERT_EQ(make(opaque, "8"), 0);
    ASSERT_EQ(RunProgram({tool, folder.Path("cast.psd"), folder.Path("a.plix")}).status, 0);
    const std::string document = ReadWholeFile(folder.Path("a.plix"));
    const std::string named = "\"cast.psd\"";
    ASSERT_EQ(RenderNaming(folder, document, named, "cast.psd*0*").status, 0);
    for (const auto& layers : {opaque, seeThrough}) {
        ASSERT_EQ(make(layers, "16"), 0);
        const ProgramResult result = RenderNaming(folder, document, named, "cast.psd*0*");
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_THAT(result.output, HasSubstr("Could not read " + folder.Path("cast.psd") +
                                             ": It is a Photoshop file of 16 bits a channel, whose layers this program "
                                             "does not read. Saved at 8 bits a channel, they are read."));
        // Its picture as a whole is read.
        EXPECT_EQ(RunProgram({tool, folder.Path("cast.psd"), folder.Path("whole.png")}).status, 0);
    }
}

TEST(RenderDocumentTool, ADocumentWhosePictureOrMovieDoesNotReadFailsNamingIt) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_NO_FATAL_FAILURE(MakePictureAndMovie(folder.Path("whole.psd"), folder.Path("whole.mp4")));
    const std::string psd = ReadWholeFile(folder.Path("whole.psd"));
    const std::string movie = ReadWholeFile(folder.Path("whole.mp4"));
    folder.Write("junk.psd", "junkpsd");
    folder.Write("cut.psd", psd.substr(0, 30));
    folder.Write("half.mp4", movie.substr(0, movie.size() / 2));
    // A photo cut short, in its picture data and at a block's end: the image library made up the rest in grey.
    ASSERT_EQ(
        RunProgram({"convert", "-size", "200x100", "-seed", "1", "plasma:fractal", folder.Path("whole.jpg")}).status,
        0);
    const std::string photo = ReadWholeFile(folder.Path("whole.jpg"));
    ASSERT_GT(photo.size(), 8192u);
    folder.Write("half.jpg", photo.substr(0, photo.size() / 2));
    folder.Write("block.jpg", photo.substr(0, 4096));
    // One that lacks only its end marker holds every row, and was refused as damaged all the same.
    folder.Write("unended.jpg", photo.substr(0, photo.size() - 2));
    ASSERT_EQ(
        RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=duration=1", folder.Path("sound.mp4")}).status,
        0);
    for (const char* name : {"folder.psd", "folder.png", "folder.jpg", "folder.mp4"})
        std::filesystem::create_directory(folder.Path(name));
    ASSERT_EQ(RunProgram({tool, folder.Path("whole.psd"), folder.Path("a.plix")}).status, 0);
    const std::string document = ReadWholeFile(folder.Path("a.plix"));
    const std::string named = "\"whole.psd\"";
    ASSERT_THAT(document, HasSubstr("image " + named));

    const std::pair<const char*, const char*> kCases[] = {
        {"whole.psd", nullptr},
        {"whole.mp4", nullptr},
        {"gone.psd", "The file is missing."},
        {"junk.psd", "It is damaged, or it is in no picture format"},
        {"cut.psd", "It is damaged, or it is in no picture format"},
        {"half.mp4", "It is damaged, or it is in no movie format"},
        {"whole.jpg", nullptr},
        {"half.jpg", "It is damaged, or it is in no picture format"},
        {"block.jpg", "It is damaged, or it is in no picture format"},
        {"unended.jpg", nullptr},
        {"sound.mp4", "It holds sound but no picture."},
        {"folder.psd", kNotAFile},
        {"folder.png", kNotAFile},
        {"folder.jpg", kNotAFile},
        {"folder.mp4", kNotAFile},
    };
    for (const auto& [file, reason] : kCases) {
        const ProgramResult result = RenderNaming(folder, document, named, file);
        EXPECT_EQ(result.status, reason ? 1 : 0) << file << result.output;
        // A decoding library's own words ("Read Error") would only confuse what is not a file at all.
        if (reason == kNotAFile) {
            EXPECT_EQ(WithoutLeakCheckerReport(result.output),
                      "Could not read " + folder.Path(file) + ": " + reason + "\n");
        }
        if (reason) {
            EXPECT_THAT(result.output, HasSubstr(folder.Path(file) + ": " + reason));
            EXPECT_THAT(result.output, testing::Not(HasSubstr("Premature end"))) << "the decoder's own words";
            EXPECT_NE(RunProgram({tool, folder.Path(file), "-"}).status, 0) << file;
        }
    }
}

// A PNG picture cut short fails the job with one line that names it, however many workers read it: libpng's own
// "Read Error" came before it, once from each worker.
TEST(RenderDocumentTool, ADamagedPNGPictureIsToldOfOnce) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_EQ(
        RunProgram({"convert", "-size", "64x48", "-seed", "1", "plasma:fractal", folder.Path("whole.png")}).status, 0);
    const std::string picture = ReadWholeFile(folder.Path("whole.png"));
    folder.Write("cut.png", picture.substr(0, picture.size() / 2));
    ASSERT_EQ(RunProgram({tool, folder.Path("whole.png"), folder.Path("a.plix")}).status, 0);
    std::string document = ReadWholeFile(folder.Path("a.plix"));
    document.replace(document.find("\"whole.png\""), 11, "\"cut.png\"");
    const std::string uses = folder.Write("uses.plix", document);
    const std::string told = "Could not read " + folder.Path("cut.png") +
                             ": It is damaged, or it is in no picture format that this program can read.\n";
    for (const char* output : {"movie.mp4", "frame_%04d.png"}) {
        for (const char* threads : {"1", "4"}) {
            SCOPED_TRACE(std::string(output) + " on " + threads);
            const ProgramResult result =
                RunProgram({"sh", "-c", "\"$0\" \"$1\" \"$2\" --frames 1 12 --threads $3 2>&1 >/dev/null", tool, uses,
                            folder.Path(output), threads});
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(WithoutLeakCheckerReport(result.output), told);
        }
    }
}

namespace {

/// A pipe that notes whether anything opened it to read. Such an opening waits for a writer, which this gives it, so
/// that the program that opened it goes on.
class WatchedPipe {
public:
    explicit WatchedPipe(std::string path) : fPath(std::move(path)) {
        fMade = ::mkfifo(fPath.c_str(), 0600) == 0;
        fWatch = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                if (const int writer = ::open(fPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0) {
                    fOpened = true;
                    ::close(writer);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~WatchedPipe() {
        fWatch = {};
        std::filesystem::remove(fPath);
    }

    bool Made() const { return fMade; }
    bool Opened() const { return fOpened; }

private:
    std::string fPath;
    bool fMade = false;
    std::atomic<bool> fOpened = false;
    std::jthread fWatch;
};

}  // namespace

// A pipe or a device that has taken the name of a document's movie or sound is never opened, which would wait for
// ever: the movie fails the job as an unreadable one does, and the sound is left out of the movie as an unreadable
// one is.
TEST(RenderDocumentTool, APipeInThePlaceOfADocumentsMovieOrSoundIsNeverOpened) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_NO_FATAL_FAILURE(MakePictureAndMovie(folder.Path("blue.png"), folder.Path("x.mp4")));
    ASSERT_EQ(RunProgram(
                  {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", folder.Path("x.wav")})
                  .status,
              0);
    for (const char* media : {"x.mp4", "x.wav"}) {
        ASSERT_EQ(RunProgram({tool, folder.Path(media), folder.Path(media) + ".plix"}).status, 0) << media;
        std::filesystem::remove(folder.Path(media));
    }

    const WatchedPipe movie(folder.Path("x.mp4"));
    ASSERT_TRUE(movie.Made());
    const ProgramResult refused = RenderToNothing(folder.Path("x.mp4.plix"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.output, HasSubstr(folder.Path("x.mp4") + ": " + kNotAFile));
    EXPECT_NE(RunProgram({tool, folder.Path("x.mp4"), "-"}).status, 0);
    EXPECT_FALSE(movie.Opened());

    const WatchedPipe sound(folder.Path("x.wav"));
    ASSERT_TRUE(sound.Made());
    const ProgramResult silent = RenderToMovie(folder.Path("x.wav.plix"), folder.Path("silent.mp4"));
    EXPECT_EQ(silent.status, 0);
    EXPECT_THAT(silent.output, HasSubstr("Could not read " + folder.Path("x.wav") + ": " + kNotAFile));
    EXPECT_NE(RunProgram({tool, folder.Path("x.wav"), "-"}).status, 0);
    EXPECT_FALSE(sound.Opened());
}

namespace {

/// A WAV file of 16-bit stereo at 44100 Hz that holds the samples, interleaved; none gives a header that says, truly,
/// that it holds no samples.
std::string StereoWav(const std::vector<int16_t>& samples = {}, uint32_t rate = 44100) {
    const auto bytes = [](uint32_t value, int count) {
        std::string text;
        for (int index = 0; index < count; ++index)
            text += static_cast<char>((value >> (8 * index)) & 0xff);
        return text;
    };
    constexpr uint32_t kFrameBytes = 4;
    const auto dataBytes = static_cast<uint32_t>(2 * samples.size());
    std::string data;
    for (const int16_t sample : samples)
        data += bytes(static_cast<uint16_t>(sample), 2);
    return "RIFF" + bytes(36 + dataBytes, 4) + "WAVEfmt " + bytes(16, 4) + bytes(1, 2) + bytes(2, 2) + bytes(rate, 4) +
           bytes(rate * kFrameBytes, 4) + bytes(kFrameBytes, 2) + bytes(16, 2) + "data" + bytes(dataBytes, 4) + data;
}

}  // namespace

// A sound that is gone, damaged, a folder or empty, of any kind, is left out of the movie in the same way, and told:
// the movie is still made, as the window's export makes it.
TEST(RenderDocumentTool, ASoundThatCannotBeHeardIsToldAndTheMovieIsStillMade) {
    const TempDir folder;
    ASSERT_EQ(RunProgram(
                  {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", folder.Path("x.wav")})
                  .status,
              0);
    ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), folder.Path("x.wav"), folder.Path("a.plix")}).status, 0);
    const std::string document = ReadWholeFile(folder.Path("a.plix"));
    folder.Write("junk.wav", "RIFF junk");
    folder.Write("empty.wav", StereoWav());
    // Of every kind, as FFmpeg writes them: an MP3 of one frame that counts none, a FLAC file that does not count its
    // samples, an MPEG-4 sound of no tracks, and a movie whose sound track has no packets.
    for (const char* empty : {"empty.flac", "empty.ogg", "empty.aiff", "empty.mp3", "empty.m4a"}) {
        ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "0",
                              folder.Path(empty)})
                      .status,
                  0);
    }
    ASSERT_EQ(RunProgram({"ffmpeg",
                          "-v",
                          "error",
                          "-f",
                          "lavfi",
                          "-i",
                          "color=s=64x64:d=1",
                          "-f",
                          "lavfi",
                          "-i",
                          "anullsrc",
                          "-map",
                          "0:v",
                          "-map",
                          "1:a",
                          "-t",
                          "1",
                          "-af",
                          "atrim=end_sample=0",
                          "-c:a",
                          "flac",
                          "-f",
                          "matroska",
                          folder.Path("no-packets.mkv")})
                  .status,
              0);
    folder.Write("junk.flac", "fLaC junk");
    std::filesystem::create_directory(folder.Path("folder.wav"));
    constexpr char kEmpty[] = "It holds no sound: its file has a header and no samples.";
    constexpr char kDamaged[] = "It is damaged, or it is in no sound format";
    const std::pair<const char*, const char*> kCases[] = {
        {"x.wav", nullptr},        {"gone.wav", "The file is missing."},
        {"junk.wav", kDamaged},    {"junk.flac", kDamaged},
        {"folder.wav", kNotAFile}, {"empty.wav", kEmpty},
        {"empty.flac", kEmpty},    {"empty.ogg", kEmpty},
        {"empty.aiff", kEmpty},    {"empty.mp3", kEmpty},
        {"empty.m4a", kEmpty},     {"no-packets.mkv", kEmpty},
    };
    for (const auto& [file, reason] : kCases) {
        std::string text = document;
        text.replace(text.find("\"x.wav\""), 7, "\"" + std::string(file) + "\"");
        const std::string movie = folder.Path("movie.mp4");
        const ProgramResult result = RenderToMovie(folder.Write("uses.plix", text), movie);
        EXPECT_EQ(result.status, 0) << file << result.output;
        EXPECT_TRUE(std::filesystem::exists(movie)) << file;
        if (reason) {
            EXPECT_THAT(result.output, HasSubstr("Could not read " + folder.Path(file) + ": " + reason));
        } else {
            EXPECT_THAT(result.output, testing::Not(HasSubstr("Could not read"))) << result.output;
        }
        std::filesystem::remove(movie);
    }

    // Given alone, such a sound makes no movie of silence.
    const ProgramResult alone = RenderToMovie(folder.Path("empty.wav"), folder.Path("movie.mp4"));
    EXPECT_EQ(alone.status, 1) << alone.output;
    EXPECT_THAT(alone.output, HasSubstr("The sound \"empty.wav\" could not be read.\n" + std::string(kEmpty)));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("movie.mp4")));
}

// A movie with no sound track was told of as a sound that could not be read, "damaged, or in no sound format", though
// its movie was made. It has no sound to read; one with a sound track is heard in the movie made of it.
TEST(RenderDocumentTool, AMovieWithoutSoundIsNotToldOfAsASoundThatCannotBeRead) {
    const TempDir folder;
    const std::string picture = "testsrc2=size=160x90:rate=30:duration=0.5";
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", picture, "-c:v", "libx264", "-pix_fmt",
                          "yuv420p", folder.Path("silent.mp4")})
                  .status,
              0);
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", picture, "-f", "lavfi", "-i",
                          "sine=frequency=440:duration=0.5", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                          folder.Path("voiced.mp4")})
                  .status,
              0);
    // Given alone, and in a story saved with it, which names the movie's file for its sound.
    for (const auto& [file, heard] : {std::pair("silent.mp4", ""), std::pair("voiced.mp4", "audio"),
                                      std::pair("silent.plix", ""), std::pair("voiced.plix", "audio")}) {
        const std::string input = folder.Path(file);
        if (input.ends_with(".plix")) {
            const std::string source = input.substr(0, input.size() - 4) + "mp4";
            ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), source, input}).status, 0);
        }
        const std::string movie = folder.Path("made.mp4");
        const ProgramResult result = RenderToMovie(input, movie);
        EXPECT_EQ(result.status, 0) << file << result.output;
        EXPECT_THAT(result.output, testing::Not(HasSubstr("Could not read"))) << file;
        const std::string streams = RunProgram({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                                "stream=codec_type", "-of", "csv=p=0", movie})
                                        .output;
        EXPECT_EQ(streams.substr(0, streams.find('\n')), heard) << file;
        std::filesystem::remove(movie);
    }
}

// A 16-bit sound at 44100 Hz, placed as it comes, is in a movie that keeps samples as they are, sample for sample:
// full scale on both sides, and the levels above half scale that are written otherwise one step lower.
TEST(RenderDocumentTool, ASixteenBitSoundIsInAMovieOfPcmSoundSampleForSample) {
    const TempDir folder;
    std::vector<int16_t> samples;
    for (int value = INT16_MIN; value <= INT16_MAX; value += 7) {
        samples.push_back(static_cast<int16_t>(value));
        samples.push_back(static_cast<int16_t>(-1 - value));
    }
    samples.insert(samples.end(), {INT16_MAX, INT16_MIN, INT16_MIN, INT16_MAX});
    folder.Write("ramp.wav", StereoWav(samples));
    ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), folder.Path("ramp.wav"), folder.Path("a.plix")}).status,
              0);
    // The window places a sound one frame into its page.
    constexpr size_t kLeadIn = 2 * 44100 / 30;
    for (const char* movie : {"movie.avi", "movie.mov"}) {
        SCOPED_TRACE(movie);
        ASSERT_EQ(RenderToMovie(folder.Path("a.plix"), folder.Path(movie)).status, 0);
        const ProgramResult sound = RunProgram({"ffmpeg", "-v", "error", "-i", folder.Path(movie), "-map", "0:a",
                                                "-c:a", "pcm_s16le", "-f", "s16le", "-"});
        ASSERT_EQ(sound.status, 0);
        std::vector<int16_t> heard(sound.output.size() / 2);
        std::memcpy(heard.data(), sound.output.data(), 2 * heard.size());
        ASSERT_GE(heard.size(), kLeadIn + samples.size());
        EXPECT_TRUE(std::all_of(heard.begin(), heard.begin() + kLeadIn, [](int16_t value) { return value == 0; }));
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), heard.begin() + kLeadIn));
    }
}

// A sound begins where its page puts it, between two samples of the movie where it falls there, and each of its
// samples is heard from the first sample of the movie at or after its own time, as Python computes it: at a rate below
// the movie's, and where frames do not begin on whole samples. At 8000, 11025 and 32000 Hz it began up to two samples
// late. Between its samples, a sound of another rate than the movie's is heard on the line from one to the next; one
// of the movie's rate is heard sample for sample. A sample or two out of place is thousands of steps wrong in this
// noise, where the rounding of a position in a fifth of a second is a few.
TEST(RenderDocumentTool, ASoundIsHeardFromTheSampleOfItsOwnTime) {
    const TempDir folder;
    const std::string script =
        "import array, fractions, math, subprocess, sys, wave\n"
        "w = wave.open(sys.argv[1]); rate = w.getframerate()\n"
        "sound = array.array('h', w.readframes(w.getnframes()))\n"
        "heard = array.array('h', subprocess.run(['ffmpeg', '-v', 'error', '-i', sys.argv[2], '-map', '0:a',"
        " '-f', 's16le', '-'], capture_output=True, check=True).stdout)\n"
        "lead = 44100 / fractions.Fraction(sys.argv[3])  # The window places a sound one frame into its page.\n"
        "wrong = 0\n"
        "for n in range(len(heard) // 2):\n"
        "    at = (n - lead) * rate / 44100\n"
        "    frame = math.floor(at) if n >= lead else -1\n"
        "    between = at - frame if rate != 44100 and 2 * frame + 2 < len(sound) else 0\n"
        "    for side in (0, 1):\n"
        "        wanted = 0\n"
        "        if 0 <= 2 * frame < len(sound):\n"
        "            wanted = sound[2 * frame + side]\n"
        "            if between:\n"
        "                wanted += (sound[2 * frame + 2 + side] - wanted) * between\n"
        "        wrong += abs(heard[2 * n + side] - wanted) > 8\n"
        "print(len(heard) >= 2 * lead + len(sound) * 44100 // rate, wrong)\n";
    const struct {
        uint32_t rate;
        const char* fps;
    } kCases[] = {{8000, "30"}, {11025, "30"}, {22050, "30"}, {32000, "30"}, {44100, "29.97"}, {8000, "29.97"}};
    for (const auto& [rate, fps] : kCases) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, " << fps << " frames a second");
        std::vector<int16_t> samples;
        for (uint32_t frame = 0; frame < rate / 5; ++frame) {
            const auto value = static_cast<int16_t>((frame * 7919 % 20011) * 3 - 30000);
            samples.insert(samples.end(), {value, static_cast<int16_t>(-value)});
        }
        const std::string wav = folder.Write("noise.wav", StereoWav(samples, rate));
        ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), wav, folder.Path("a.plix")}).status, 0);
        std::string story = ReadWholeFile(folder.Path("a.plix"));
        const size_t rateAt = story.find("\nfps 30\n");
        ASSERT_NE(rateAt, std::string::npos);
        story.replace(rateAt, 8, std::string("\nfps ") + fps + "\n");
        folder.Write("a.plix", story);
        for (const char* movie : {"movie.avi", "movie.mov"}) {
            SCOPED_TRACE(movie);
            ASSERT_EQ(RenderToMovie(folder.Path("a.plix"), folder.Path(movie)).status, 0);
            const ProgramResult compared = RunProgram({"python3", "-c", script, wav, folder.Path(movie), fps});
            ASSERT_EQ(compared.status, 0) << compared.output;
            EXPECT_EQ(compared.output, "True 0\n");
            std::filesystem::remove(folder.Path(movie));
        }
    }
}

// A WAV, AIFF, FLAC or Ogg file that lost its end is heard as far as it goes, and told of as cut short: never one whose
// sizes are those that a file written as it is recorded holds until it is done, nor a whole one.
TEST(RenderDocumentTool, ASoundFileThatEndsEarlyIsToldAsCutShort) {
    const TempDir folder;
    for (const char* file : {"whole.wav", "whole.ogg", "whole.aiff", "whole.flac"}) {
        ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=10",
                              folder.Path(file)})
                      .status,
                  0);
    }
    ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), folder.Path("whole.wav"), folder.Path("a.plix")}).status,
              0);
    const std::string document = ReadWholeFile(folder.Path("a.plix"));
    const std::string wav = ReadWholeFile(folder.Path("whole.wav"));
    const std::string ogg = ReadWholeFile(folder.Path("whole.ogg"));
    const size_t riffSize = 4, dataSize = wav.find("data") + 4;
    std::string streamed = wav, unsized = wav;
    streamed.replace(riffSize, 4, "\xff\xff\xff\xff").replace(dataSize, 4, "\xff\xff\xff\xff");
    unsized.replace(dataSize, 4, std::string(4, '\0'));
    folder.Write("cut.wav", wav.substr(0, wav.size() / 2));
    folder.Write("cut.ogg", ogg.substr(0, ogg.size() / 2));
    for (const char* kind : {"aiff", "flac"}) {
        const std::string whole = ReadWholeFile(folder.Path("whole." + std::string(kind)));
        folder.Write("cut." + std::string(kind), whole.substr(0, whole.size() / 2));
    }
    folder.Write("streamed.wav", streamed);
    folder.Write("cut-streamed.wav", streamed.substr(0, streamed.size() / 2));
    folder.Write("unsized.wav", unsized);
    constexpr char kCutShort[] = " is cut short: Its file ends before the sound does, and only what is there is heard.";
    const std::pair<const char*, bool> kCases[] = {
        {"whole.wav", false},    {"whole.ogg", false},        {"cut.wav", true},      {"cut.ogg", true},
        {"streamed.wav", false}, {"cut-streamed.wav", false}, {"unsized.wav", false}, {"whole.aiff", false},
        {"whole.flac", false},   {"cut.aiff", true},          {"cut.flac", true},
    };
    for (const auto& [file, cut] : kCases) {
        SCOPED_TRACE(file);
        std::string text = document;
        text.replace(text.find("\"whole.wav\""), 11, "\"" + std::string(file) + "\"");
        const ProgramResult result = RenderToMovie(folder.Write("uses.plix", text), folder.Path("movie.mp4"));
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_THAT(result.output, testing::Not(HasSubstr("Could not read")));
        if (cut) {
            EXPECT_THAT(result.output, HasSubstr(folder.Path(file) + kCutShort));
        } else {
            EXPECT_THAT(result.output, testing::Not(HasSubstr("cut short"))) << result.output;
        }
        std::filesystem::remove(folder.Path("movie.mp4"));
    }
}

// A file of a kind that nothing reads, sound or not, fails saying so, and so does one whose name gives no kind.
TEST(RenderDocumentTool, AFileOfNoKnownKindFailsSayingWhy) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=duration=0.2", "-f", "wav",
                          folder.Path("x.opus")})
                  .status,
              0);
    std::filesystem::copy_file(folder.Path("x.opus"), folder.Path("x"));
    const std::pair<const char*, const char*> kCases[] = {
        {"x.opus", "This program reads no kind of file whose name ends in \".opus\"."},
        {"x", "Its name does not say what kind of file it is."},
    };
    for (const auto& [file, reason] : kCases) {
        const ProgramResult result = RenderToMovie(folder.Path(file), folder.Path("movie.mp4"));
        EXPECT_EQ(result.status, 1) << file;
        EXPECT_EQ(WithoutLeakCheckerReport(result.output),
                  "Could not open " + folder.Path(file) + ": " + reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(folder.Path("movie.mp4")));
    }
}

// A 3D layer reads OFF models as it reads OBJ ones, and so does the job, given one alone: it was refused as a file of
// no known kind. The same cube in either form, and the document saved around the OFF one, draw the same frame.
TEST(RenderDocumentTool, AnOffModelIsDrawnAsTheSameModelInObjIs) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    const std::string corners = "-1 -1 -1\n1 -1 -1\n1 1 -1\n-1 1 -1\n-1 -1 1\n1 -1 1\n1 1 1\n-1 1 1\n";
    const std::vector<std::vector<int>> faces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                 {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    std::string off = "OFF\n8 6 0\n" + corners;
    std::string obj;
    for (size_t at = 0, end; (end = corners.find('\n', at)) != corners.npos; at = end + 1)
        obj += "v " + corners.substr(at, end - at + 1);
    for (const std::vector<int>& face : faces) {
        off += "4";
        obj += "f";
        for (const int corner : face) {
            off += " " + std::to_string(corner);
            obj += " " + std::to_string(corner + 1);
        }
        off += "\n";
        obj += "\n";
    }
    const auto render = [&](const std::string& input, const char* picture) {
        const ProgramResult result = RunProgram({tool, input, folder.Path(picture), "--size", "120x90"});
        EXPECT_EQ(result.status, 0) << input << result.output;
        return folder.Path(picture);
    };
    const std::string fromObj = render(folder.Write("cube.obj", obj), "obj.png");
    const std::string fromOff = render(folder.Write("cube.off", off), "off.png");
    ASSERT_EQ(RunProgram({tool, folder.Path("cube.off"), folder.Path("cube.plix")}).status, 0);
    EXPECT_THAT(ReadWholeFile(folder.Path("cube.plix")), HasSubstr("\"cube.off\""));
    const std::string fromDocument = render(folder.Path("cube.plix"), "document.png");
    QK_BaseImage drawn;
    ASSERT_EQ(QK_ImageIo::LoadImage(fromOff.c_str(), &drawn), 0);
    int covered = 0;
    for (int y = 0; y < drawn.Height(); ++y) {
        for (int x = 0; x < drawn.Width(); ++x)
            covered += ColorAt(drawn.Image(), x, y).a > 0;
    }
    EXPECT_GT(covered, drawn.Width() * drawn.Height() / 4);
    EXPECT_EQ(ReadWholeFile(fromOff), ReadWholeFile(fromObj));
    EXPECT_EQ(ReadWholeFile(fromDocument), ReadWholeFile(fromOff));

    folder.Write("junk.off", "junk");
    const ProgramResult junk = RenderToNothing(folder.Path("junk.off"));
    EXPECT_EQ(junk.status, 1);
    EXPECT_THAT(junk.output, HasSubstr("Could not read " + folder.Path("junk.off") + ": it holds no faces to draw"));
}

// A sound longer than the longest that is loaded, 53,000,000 frames, is heard only to there, and the user is told,
// as it is added and as a document that holds it makes a movie, of a sound layer and of a movie's sound alike, saying
// how much is heard and never more; a shorter one is not told of.
TEST(RenderDocumentTool, ASoundTooLongToBeHeardWholeIsToldOf) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    struct Case {
        const char* name;
        const char* seconds;
        std::vector<std::string> input;  // what ffmpeg makes the file of
        const char* told;                // what is heard of it; empty when it is heard whole
    };
    // Silence at 192 kHz, whose file is small: 276 seconds are 52,992,000 frames, and 276.04 are heard. A movie's
    // sound is heard at 44,100 Hz, for 1,201.8 seconds.
    const std::vector<std::string> sound = {"-f", "lavfi", "-i", "anullsrc=r=192000:cl=mono"};
    const std::vector<std::string> movie = {"-f",       "lavfi",   "-i",   "color=c=red:s=16x16:r=1",
                                            "-f",       "lavfi",   "-i",   "anullsrc=r=8000:cl=mono",
                                            "-c:v",     "libx264", "-c:a", "aac",
                                            "-shortest"};
    const Case kCases[] = {
        {"long.flac", "277", sound, "4 minutes and 36 seconds"},
        {"long.flac", "276", sound, ""},
        {"long.mp4", "1203", movie, "20 minutes and 1 second"},
        {"long.mp4", "1200", movie, ""},
    };
    for (const Case& file : kCases) {
        SCOPED_TRACE(std::string(file.name) + " of " + file.seconds + " seconds");
        const std::string path = folder.Path(file.name);
        std::vector<std::string> make = {"ffmpeg", "-v", "error", "-y"};
        make.insert(make.end(), file.input.begin(), file.input.end());
        make.insert(make.end(), {"-t", file.seconds, path});
        ASSERT_EQ(RunProgram(make).status, 0);
        const std::string document = folder.Path("long.plix");
        const ProgramResult added =
            RunProgram({"sh", "-c", "\"$0\" \"$1\" \"$2\" 2>&1 >/dev/null", tool, path, document});
        ASSERT_EQ(added.status, 0) << added.output;
        const ProgramResult rendered = RunProgram(
            {"sh", "-c", "\"$0\" \"$1\" \"$2\" --frames 1 2 2>&1 >/dev/null", tool, document, folder.Path("out.mp4")});
        EXPECT_EQ(rendered.status, 0) << rendered.output;
        // A movie made of the file alone is told of it once, as the file is added.
        const ProgramResult alone = RunProgram(
            {"sh", "-c", "\"$0\" \"$1\" \"$2\" --frames 1 2 2>&1 >/dev/null", tool, path, folder.Path("alone.mp4")});
        EXPECT_EQ(alone.status, 0) << alone.output;
        const std::string told = std::string("Only its first ") + file.told + " are heard; the rest is left out.";
        if (*file.told) {
            EXPECT_THAT(added.output, HasSubstr("The sound \"" + std::string(file.name) + "\" is too long.\n" + told));
            EXPECT_THAT(rendered.output, HasSubstr(path + " is too long: " + told));
            EXPECT_THAT(alone.output, HasSubstr("The sound \"" + std::string(file.name) + "\" is too long.\n" + told));
            EXPECT_EQ(alone.output.find("too long"), alone.output.rfind("too long")) << alone.output;
        } else if (file.input == sound) {
            EXPECT_EQ(WithoutLeakCheckerReport(added.output) + WithoutLeakCheckerReport(rendered.output) +
                          WithoutLeakCheckerReport(alone.output),
                      "");
        } else {
            EXPECT_THAT(added.output + rendered.output + alone.output, testing::Not(HasSubstr("too long")));
        }
        std::filesystem::remove(folder.Path("out.mp4"));
        std::filesystem::remove(folder.Path("alone.mp4"));
        std::filesystem::remove(path);
    }
}

// So is a pipe that has the name of a document or a drawing: it is refused, and the reason given.
TEST(RenderDocumentTool, APipeNamedLikeADocumentOrADrawingIsNeverOpened) {
    const TempDir folder;
    for (const char* name : {"x.plix", "x.svg"}) {
        const WatchedPipe pipe(folder.Path(name));
        ASSERT_TRUE(pipe.Made());
        const ProgramResult refused = RenderToNothing(folder.Path(name));
        EXPECT_EQ(refused.status, 1) << name;
        EXPECT_THAT(refused.output, HasSubstr("Could not open " + folder.Path(name))) << name;
        EXPECT_FALSE(pipe.Opened()) << name;
        EXPECT_THAT(refused.output, HasSubstr(": It is a folder, a pipe, a socket or a device, not a file.")) << name;
    }
}

// So does a model that gives nothing to draw, given alone or named by a document: a figure whose file is gone or
// does not read, or a model file of no faces. A model that the document stores stands without its file.
TEST(RenderDocumentTool, AModelOrFigureThatGivesNothingToDrawFailsNamingIt) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    const std::string figure = ReadWholeFile(SourcePath("resources/Support/Figures/Robot.zl3"));
    folder.Write("whole.zl3", figure);
    folder.Write("cut.zl3", figure.substr(0, figure.size() / 2));
    std::string packed;
    ASSERT_TRUE(Gzip(figure, &packed));
    folder.Write("whole.zlz", packed);
    folder.Write("cut.zlz", packed.substr(0, packed.size() / 2));
    folder.Write("empty.zl3", "");
    folder.Write("whole.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    folder.Write("junk.obj", "<html><body>not a model</body></html>\n");
    folder.Write("edges.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n");
    for (const char* name : {"folder.zl3", "folder.obj"})
        std::filesystem::create_directory(folder.Path(name));
    for (const char* file : {"cut.zl3", "cut.zlz", "empty.zl3", "junk.obj", "edges.obj", "folder.zl3", "folder.obj"}) {
        const ProgramResult result = RenderToNothing(folder.Path(file));
        EXPECT_EQ(result.status, 1) << file << result.output;
        EXPECT_THAT(result.output, HasSubstr(folder.Path(file) + ": ")) << file;
    }
    EXPECT_THAT(RenderToNothing(folder.Path("junk.obj")).output, HasSubstr("no faces"));
    EXPECT_THAT(RenderToNothing(folder.Path("folder.obj")).output, HasSubstr(kNotAFile));

    for (const char* model : {"whole.zl3", "whole.zlz", "whole.obj"}) {
        const std::string document = folder.Path(std::string(model) + ".plix");
        ASSERT_EQ(RunProgram({tool, folder.Path(model), document}).status, 0) << model;
        ASSERT_EQ(RenderToNothing(document).status, 0) << model;
    }
    const std::string text = ReadWholeFile(folder.Path("whole.zl3.plix"));
    const std::string named = "\"whole.zl3\"";
    ASSERT_THAT(text, HasSubstr(named));
    const std::pair<const char*, const char*> kCases[] = {
        {"gone.zl3", "The file is missing."},
        {"cut.zl3", "the file is not valid JSON"},
        {"empty.zl3", "the file is not valid JSON"},
        {"folder.zl3", kNotAFile},
    };
    for (const auto& [file, reason] : kCases) {
        const ProgramResult result = RenderNaming(folder, text, named, file);
        EXPECT_EQ(result.status, 1) << file << result.output;
        EXPECT_THAT(result.output, HasSubstr("Could not read " + folder.Path(file) + ": " + reason)) << file;
    }
    std::filesystem::remove(folder.Path("whole.obj"));
    EXPECT_EQ(RenderToNothing(folder.Path("whole.obj.plix")).status, 0);
}

// A model's texture or opacity map that is gone or does not read would leave its faces bare: the job fails naming it
// and the model, given the model alone or in a document, as for a picture. A map named by a full path of the machine
// the model was made on, found nowhere, was told as that path joined to the model's folder ("model/C:\Users\...");
// it is told as the model names it, and a name with backslashes as the file beside the model that it would be.
TEST(RenderDocumentTool, AModelWhosePictureDoesNotReadFailsNamingIt) {
    const TempDir folder;
    const std::string header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    folder.Write("skin.tga", header + std::string(12, '\x80'));
    folder.Write("junk.tga", "not a picture");
    folder.Write("model.mtl", "newmtl skin\nmap_Kd skin.tga\nmap_D skin.tga\n");
    const std::string model = folder.Write("model.obj",
                                           "mtllib model.mtl\nusemtl skin\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                           "vt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");
    const std::string document = folder.Path("model.plix");
    ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), model, document}).status, 0);
    ASSERT_EQ(RenderToNothing(document).status, 0);
    const std::string text = ReadWholeFile(document);
    constexpr char kMissing[] = "The file is missing.";
    const struct {
        std::string file;  // as the library names it
        std::string told;  // as the job names it
        const char* reason;
    } kCases[] = {
        {"gone.tga", folder.Path("gone.tga"), kMissing},
        {"junk.tga", folder.Path("junk.tga"),
         "It is damaged, or it is in no picture format that this program can read."},
        {"C:\\Users\\ann\\model\\textures\\gone.tga", "C:\\Users\\ann\\model\\textures\\gone.tga", kMissing},
        {"/Users/ann/model/gone.tga", "/Users/ann/model/gone.tga", kMissing},
        {"textures\\gone.tga", folder.Path("textures/gone.tga"), kMissing},
    };
    for (const auto& [file, told, reason] : kCases) {
        const std::string expected = "Could not read a picture of the model " + model + ", " + told + ": " + reason;
        for (const char* key : {"map_Kd", "map_D"}) {
            std::string library = std::string("newmtl skin\nmap_Kd skin.tga\nmap_D skin.tga\n");
            library.replace(library.find(std::string(key) + " skin"), std::strlen(key) + 9,
                            std::string(key) + " " + file);
            folder.Write("model.mtl", library);
            const ProgramResult alone = RenderToNothing(model);
            EXPECT_EQ(alone.status, 1) << file << key << alone.output;
            EXPECT_THAT(alone.output, HasSubstr(expected)) << file << key;
        }
        if (file.find('\\') != std::string::npos || file.front() == '/')
            continue;
        ASSERT_THAT(text, HasSubstr("\"skin.tga\""));
        const ProgramResult inDocument = RenderNaming(folder, text, "\"skin.tga\"", file);
        EXPECT_EQ(inDocument.status, 1) << file << inDocument.output;
        EXPECT_THAT(inDocument.output, HasSubstr(expected)) << file;
    }
}

// A model's material names its pictures relative to its own file, as the writers of the format mean them: a picture of
// the same name in the folder that the program was started from is not taken in their place. The opacity map is read
// under the keyword of the format's own writers, "map_d", as well as "map_D": both cut the square away whole here.
TEST(RenderDocumentTool, AModelTakesItsPicturesFromBesideItsMaterialFile) {
    const TempDir folder;
    for (const auto& [picture, colour] : {std::pair{"model/skin.png", "red"},
                                          {"model/cut.png", "black"},
                                          {"start/skin.png", "blue"},
                                          {"start/cut.png", "white"}}) {
        std::filesystem::create_directories(std::filesystem::path(folder.Path(picture)).parent_path());
        ASSERT_EQ(RunProgram({"convert", "-size", "8x8", std::string("xc:") + colour, folder.Path(picture)}).status, 0);
    }
    const std::string model = folder.Write("model/square.obj",
                                           "mtllib square.mtl\nusemtl skin\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                                           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1 4/4/1\n");
    // The middle of the frame, from the folder `start`, as the outside program names its colour.
    const auto middle = [&](const std::string& maps) {
        folder.Write("model/square.mtl", "newmtl skin\nKd 1 1 1\n" + maps);
        const std::string frame = folder.Path("frame.png");
        EXPECT_EQ(
            RunProgram({"sh", "-c", "cd \"$0\" && exec \"$@\"", folder.Path("start"),
                        BuildPath("tools/render_document"), model, frame, "--size", "64x64", "--frames", "1", "1"})
                .status,
            0);
        return RunProgram({"convert", frame, "-format", "%[pixel:p{32,32}]", "info:"}).output;
    };
    EXPECT_EQ(middle("map_Kd skin.png\n"), "srgba(255,0,0,1)");
    EXPECT_EQ(middle("map_Kd skin.png\nmap_d cut.png\n"), "srgba(0,0,0,0)");
    EXPECT_EQ(middle("map_Kd skin.png\nmap_D cut.png\n"), "srgba(0,0,0,0)");
    // Options of the format may come before the name: each with its values, -o, -s and -t with one to three numbers.
    EXPECT_EQ(middle("map_Kd -s 1 1 1 -o 0 0 -bm 1 -clamp off skin.png\n"), "srgba(255,0,0,1)");
    EXPECT_EQ(middle("map_Kd -t 0 skin.png\nmap_d -mm 0 1 -texres 8 cut.png\n"), "srgba(0,0,0,0)");
}

// Writers of models leave faces that name a corner twice ("f 4 4 2"); their side of no length was outlined as a dot.
TEST(RenderDocumentTool, AFaceThatNamesACornerTwiceLeavesNoDot) {
    const TempDir folder;
    const std::string triangle = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0 0.5 0\nv 0.6 0.6 0\nf 1 2 3\n";
    const auto render = [&](const std::string& name, const std::string& faces) {
        const std::string frame = folder.Path(name + ".png");
        EXPECT_EQ(RunProgram({BuildPath("tools/render_document"), folder.Write(name + ".obj", triangle + faces), frame,
                              "--frames", "1", "1"})
                      .status,
                  0);
        QK_BaseImage picture;
        EXPECT_EQ(QK_ImageIo::LoadImage(frame.c_str(), &picture), 0);
        return picture;
    };
    const QK_BaseImage plain = render("plain", "");
    for (const char* faces : {"f 4 4 2\n", "f 4 2 2 4\n", "f 4 4 4\n"})
        EXPECT_EQ(MaxDifference(render("twice", faces), plain), 0) << faces;
}

// Models made on systems that separate folders with backslashes name their libraries and pictures so
// ("map_Kd textures\\skin.png"), and an "mtllib" line may list several libraries: each is found, and a file whose name
// holds the backslash itself is taken where there is one. A full path of the machine the model was made on
// ("C:\\Users\\ann\\model\\textures\\skin.png") finds the file where it travelled with the model.
TEST(RenderDocumentTool, AModelFindsItsLibrariesAndPicturesNamedAsOnOtherSystems) {
    const TempDir folder;
    const auto paint = [&](const char* picture, const char* colour) {
        std::filesystem::create_directories(std::filesystem::path(folder.Path(picture)).parent_path());
        ASSERT_EQ(RunProgram({"convert", "-size", "8x8", std::string("xc:") + colour, folder.Path(picture)}).status, 0);
    };
    paint("model/textures/skin.png", "red");
    paint("model/wood.png", "red");
    std::filesystem::create_directories(folder.Path("model/libraries"));
    folder.Write("model/libraries/other.mtl", "newmtl other\nKd 0 1 0\n");
    const std::string frame = folder.Path("frame.png");
    // The middle of the frame, as the outside program names its colour.
    const auto middle = [&](const std::string& libraries, const std::string& maps) {
        for (const char* library : {"model/skins.mtl", "model/My Skins.mtl"})
            folder.Write(library, "newmtl skin\nKd 1 1 1\n" + maps);
        const std::string model = folder.Write(
            "model/square.obj", "mtllib " + libraries +
                                    "\nusemtl skin\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                                    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1 4/4/1\n");
        EXPECT_EQ(
            RunProgram({BuildPath("tools/render_document"), model, frame, "--size", "64x64", "--frames", "1", "1"})
                .status,
            0)
            << libraries << maps;
        return RunProgram({"convert", frame, "-format", "%[pixel:p{32,32}]", "info:"}).output;
    };
    const std::pair<const char*, const char*> kCases[] = {
        {"skins.mtl", "map_Kd textures\\skin.png\n"},
        {"libraries\\other.mtl skins.mtl", "map_Kd textures/skin.png\n"},
        {"skins.mtl libraries/other.mtl", "map_Kd -s 1 1 textures\\skin.png\n"},
        {"skins.mtl", "map_Kd C:\\Users\\ann\\model\\textures\\skin.png\n"},
        {"D:\\work\\skins.mtl", "map_Kd /Users/ann/My Pictures/wood.png\n"},
        {"C:\\models\\libraries\\other.mtl C:\\models\\skins.mtl", "map_Kd -s 1 1 C:\\Textures\\wood.png\n"},
        {"C:\\models\\My Skins.mtl", "map_Kd textures/skin.png\n"},
    };
    for (const auto& [libraries, maps] : kCases)
        EXPECT_EQ(middle(libraries, maps), "srgba(255,0,0,1)") << libraries << " " << maps;
    paint("model/textures\\skin.png", "blue");
    EXPECT_EQ(middle("skins.mtl", "map_Kd textures\\skin.png\n"), "srgba(0,0,255,1)");
}

// A picture, a model's texture or opacity map, or a model itself, that is there but that the user may not read is said
// to be so: it was called damaged, or a model that holds no faces. Root reads every file, so root runs the tool as
// nobody, with a home of its own.
TEST(RenderDocumentTool, AModelOrPictureThatMayNotBeReadFailsSayingSo) {
    const TempDir folder;
    std::vector<std::string> asUser = {"env", "HOME=" + folder.Path("home")};
    if (::geteuid() == 0) {
        asUser.insert(asUser.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        std::filesystem::permissions(folder.Path(""), std::filesystem::perms::all);
    }
    std::filesystem::create_directory(folder.Path("home"));
    std::filesystem::permissions(folder.Path("home"), std::filesystem::perms::all);
    const std::string tool = BuildPath("tools/render_document");
    const auto renderAsUser = [&](const std::string& input) {
        std::vector<std::string> command = asUser;
        command.insert(command.end(), {"sh", "-c", "\"$0\" \"$1\" - 2>&1 >/dev/null", tool, input});
        return RunProgram(command);
    };
    const std::string header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    for (const char* name : {"skin.tga", "mask.tga", "picture.tga"})
        folder.Write(name, header + std::string(12, '\x80'));
    folder.Write("model.mtl", "newmtl skin\nmap_Kd skin.tga\nmap_D mask.tga\n");
    const std::string model = folder.Write("model.obj",
                                           "mtllib model.mtl\nusemtl skin\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                           "vt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");
    for (const char* media : {"model.obj", "picture.tga"})
        ASSERT_EQ(RunProgram({tool, folder.Path(media), folder.Path(media) + ".plix"}).status, 0) << media;
    const ProgramResult readable = renderAsUser(model);
    if (readable.status != 0)
        GTEST_SKIP() << "nobody may not run the tool here: " << readable.output;

    const std::string reason = ": It could not be read: its permissions may not let it be read.";
    const struct {
        const char* closed;
        const char* input;
    } kCases[] = {
        {"picture.tga", "picture.tga.plix"}, {"skin.tga", "model.obj"},      {"mask.tga", "model.obj"},
        {"skin.tga", "model.obj.plix"},      {"mask.tga", "model.obj.plix"}, {"model.obj", "model.obj"},
    };
    for (const auto& [closed, input] : kCases) {
        std::filesystem::permissions(folder.Path(closed), std::filesystem::perms::none);
        const ProgramResult result = renderAsUser(folder.Path(input));
        std::filesystem::permissions(folder.Path(closed), std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write |
                                                              std::filesystem::perms::others_read);
        if (std::string(closed) == input && result.status == 0)
            GTEST_SKIP() << "nobody reads a file of no permissions here";
        EXPECT_EQ(result.status, 1) << closed << " in " << input << ": " << result.output;
        EXPECT_THAT(result.output, HasSubstr(closed + reason)) << closed << " in " << input;
    }
}

TEST(RenderDocumentTool, LoadsTheMovieSoundFontAndPictureLibrariesOnlyForAJobThatNeedsThem) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_NO_FATAL_FAILURE(MakePictureAndMovie(folder.Path("blue.png"), folder.Path("clip.mp4")));
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                          folder.Path("tone.wav")})
                  .status,
              0);
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=blue:s=40x30", "-frames:v", "1",
                          folder.Path("blue.exr")})
                  .status,
              0);
    for (const char* media : {"blue.png", "clip.mp4", "tone.wav", "blue.exr"})
        ASSERT_EQ(RunProgram({tool, folder.Path(media), folder.Path(media) + ".plix"}).status, 0) << media;

    // FFmpeg brings the others itself, so a job that opens it is not asked about them. The media plug-in loads only
    // for a movie.
    constexpr const char* kMovies = "libavformat.so";
    constexpr const char* kSound = "libsndfile.so";
    constexpr const char* kOpenExr = "libOpenEXR-3_1.so";
    constexpr const char* kPlugin = "/Movies.so";
    // PNG files are written by our own encoder, and read through libpng.
    constexpr const char* kPng = "libpng16.so";
    constexpr const char* kJpeg = "libjpeg.so";
    constexpr const char* kLibraries[] = {
        kMovies,  kSound,           "libGL.so",         "libGLU.so", "libX11.so", "libicuuc.so", "liblcms2.so",
        kOpenExr, "libfreetype.so", "libfontconfig.so", kPng,        kJpeg,       kPlugin};
    const struct {
        const char* document;
        const char* output;
        std::vector<std::string> loaded;
    } kCases[] = {
        {"blue.png.plix", "frame.png", {kPng}},
        {"blue.png.plix", "-", {kPng}},
        {"blue.png.plix", "frame.jpg", {kPng, kJpeg}},
        {"tone.wav.plix", "-", {}},
        {"tone.wav.plix", "frame.png", {}},
        // FreeImage, which is asked about a picture that no reader of ours takes, brings libpng and libjpeg.
        {"blue.exr.plix", "exr.png", {kOpenExr, "liblcms2.so", kPng, kJpeg}},
        {"clip.mp4.plix", "-", {kMovies, kPlugin}},
        {"blue.png.plix", "out.mp4", {kMovies, kPlugin}},
        {"tone.wav.plix", "tone.mp4", {kMovies, kSound, kPlugin}},
    };
    for (const auto& [document, output, loaded] : kCases) {
        SCOPED_TRACE(std::string(document) + " " + output);
        const std::string target = output == std::string("-") ? output : folder.Path(output);
        // The dynamic linker names each library as it opens it.
        const ProgramResult result = RunProgram(
            {"sh", "-c", "LD_DEBUG=libs \"$0\" \"$1\" \"$2\" 2>&1 >/dev/null", tool, folder.Path(document), target});
        EXPECT_EQ(result.status, 0);
        for (const std::string library : kLibraries) {
            const bool opened = result.output.find(library) != std::string::npos;
            if (std::ranges::count(loaded, library) > 0) {
                EXPECT_TRUE(opened) << library;
            } else if (std::ranges::count(loaded, kMovies) == 0) {
                EXPECT_FALSE(opened) << library;
            }
        }
    }
    // Read through the module that links OpenEXR, as the library itself reads it: blue, in its gamma.
    EXPECT_EQ(RunProgram({"convert", folder.Path("exr.png"), "-format", "%[hex:p{436,243}]", "info:"}).output,
              "0D00FEFF");
    for (const auto& [movie, streams] :
         {std::pair{"out.mp4", "stream,h264\n"}, {"tone.mp4", "stream,h264\nstream,aac\n"}}) {
        EXPECT_EQ(RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv",
                              folder.Path(movie)})
                      .output,
                  streams)
            << movie;
    }
}

TEST(RenderDocumentTool, APictureLibraryThatCannotBeOpenedFailsOnlyTheJobsThatNeedIt) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    ASSERT_EQ(RunProgram({"convert", "-size", "40x30", "xc:blue", folder.Path("blue.png")}).status, 0);
    ASSERT_EQ(RunProgram({"convert", "-size", "40x30", "xc:blue", folder.Path("blue.jpg")}).status, 0);
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                          folder.Path("tone.wav")})
                  .status,
              0);
    for (const char* media : {"blue.png", "blue.jpg", "tone.wav"})
        ASSERT_EQ(RunProgram({tool, folder.Path(media), folder.Path(media) + ".plix"}).status, 0) << media;
    // The dynamic linker looks in this folder first, and finds files that are no libraries under both names.
    folder.Write("broken/libpng16.so.16", "not a library");
    folder.Write("broken/libjpeg.so.62", "not a library");

    const std::string damaged = ": It is damaged, or it is in no picture format";
    const struct {
        const char* document;
        const char* output;
        int status;
        std::vector<std::string> said;
    } kCases[] = {
        {"blue.png.plix", "-", 1, {"libpng could not be loaded", folder.Path("blue.png") + damaged}},
        {"blue.jpg.plix", "-", 1, {"libjpeg could not be loaded", folder.Path("blue.jpg") + damaged}},
        {"tone.wav.plix", "frame.jpg", 1, {"libjpeg could not be loaded", "could not be written"}},
        // Our own encoder writes PNG files.
        {"tone.wav.plix", "frame.png", 0, {}},
    };
    for (const auto& [document, output, status, said] : kCases) {
        SCOPED_TRACE(std::string(document) + " " + output);
        const std::string target = output == std::string("-") ? output : folder.Path(output);
        const ProgramResult result =
            RunProgram({"sh", "-c", "LD_LIBRARY_PATH=\"$0\" \"$1\" \"$2\" \"$3\" 2>&1 >/dev/null",
                        folder.Path("broken"), tool, folder.Path(document), target});
        EXPECT_EQ(result.status, status) << result.output;
        for (const std::string& words : said)
            EXPECT_THAT(result.output, HasSubstr(words));
    }
}

/// A story of `pages` pages, `frames` long each, in each of which `boxes` boxes fall in a heap on a floor: one of them
/// is nudged and one starts again every ten frames; the boxes of the second page are held asleep until something hits.
std::unique_ptr<VexoDoc> FallingBoxesStory(int pages, int boxes, int frames) {
    std::unique_ptr<VexoDoc> story = NewStory(pages);
    story->SetShape(96, 72);
    for (int index = 0; index < pages; ++index) {
        VexoLayer* page = PlixUtils::GetPage(story.get(), index);
        PlixUtils::SetPageDuration(page, frames);
        auto& world = static_cast<GroupLayer&>(*NewLayer(*story, LT_GROUP, "World", PlixUtils::GetPanel(page, 0)));
        world.EnablePhysics(0, true);
        AddSquareLayer(world, {0, -1.6f}, 2).fPhysicsOptions.fStaticBody = true;
        for (int box = 0; box < boxes; ++box) {
            const QK_Vector2 place(float(box % 12) * 0.13f - 0.7f, float(box / 12) * 0.14f - 0.4f);
            MeshLayer& layer = AddSquareLayer(world, place, 0.09f, box % 2 ? kSceneBlue : kSceneGreen);
            layer.fPhysicsOptions.fSleeping = index == 1 && box % 3 == 0;
            if (box == 0)
                layer.fPhysicsNudge.SetValue(5, {0.6f, 0.2f});
            if (box == 1)
                layer.fPhysicsOptions.fRespawnInterval = 10;
        }
    }
    return story;
}

// The workers share one simulation of each page, which they all draw alike from its record, as one worker draws them.
TEST(RenderDocumentTool, FramesOfPagesWithPhysicsAreTheSameOnOneWorkerAndOnFour) {
    const TempDir folder;
    const std::string document = folder.Write("falling.plix", DocumentText(*FallingBoxesStory(2, 40, 24)));
    std::vector<std::string> pictures[2];
    for (const int threads : {1, 4}) {
        const TempDir out;
        const ProgramResult result = RunProgram(
            {BuildPath("tools/render_document"), document, out.Path("f.png"), "--threads", std::to_string(threads)});
        ASSERT_EQ(result.status, 0) << result.output;
        for (const std::string& name : FilesIn(out))
            pictures[threads / 4].push_back(name + ReadWholeFile(out.Path(name)));
    }
    ASSERT_EQ(pictures[0].size(), 49u);
    for (size_t frame = 0; frame < pictures[0].size(); ++frame)
        EXPECT_TRUE(pictures[0][frame] == pictures[1][frame]) << frame;
    // The boxes moved: the frames of a page differ.
    EXPECT_NE(pictures[0][2], pictures[0][20]);
}

// Physics goes off for a few frames and on again: the boxes stay where they fell, and fall on from there. Those frames
// start from the keys that the simulation leaves on the frames before, so a worker that skipped them, the thread that
// steps for the workers and a run that starts later in the page must leave the same keys.
TEST(RenderDocumentTool, BoxesFallOnFromWherePhysicsLeftThemOnEveryWorkerAndInEveryRange) {
    const TempDir folder;
    std::unique_ptr<VexoDoc> story = FallingBoxesStory(1, 40, 30);
    auto* world =
        static_cast<GroupLayer*>(FindLayer(PlixUtils::GetPage(story.get(), 0)->Children(), [](const VexoLayer& layer) {
            return std::string(layer.Name()) == "World";
        }));
    ASSERT_NE(world, nullptr);
    world->EnablePhysics(12, false);
    world->EnablePhysics(18, true);
    // A box keyed while physics is off goes there from where it fell, along a curve that the last two frames of the
    // simulation's keys bend, whichever of them a worker drew.
    world->Children()[3]->fTranslation.SetValue(16, {0.5f, 0.5f, 0});
    const std::string document = folder.Write("pause.plix", DocumentText(*story));

    const auto render = [&](const std::string& threads, const std::vector<std::string>& range) {
        const TempDir out;
        std::vector<std::string> command = {BuildPath("tools/render_document"), document, out.Path("f.png"),
                                            "--threads", threads};
        command.insert(command.end(), range.begin(), range.end());
        const ProgramResult result = RunProgram(command);
        EXPECT_EQ(result.status, 0) << result.output;
        std::map<std::string, std::string> pictures;
        for (const std::string& name : FilesIn(out))
            pictures[name] = ReadWholeFile(out.Path(name));
        return pictures;
    };
    const std::map<std::string, std::string> whole = render("1", {});
    ASSERT_EQ(whole.size(), 31u);
    for (const auto& [threads, range] :
         std::vector<std::pair<std::string, std::vector<std::string>>>{{"4", {}},
                                                                       {"4", {"--frames", "14", "30"}},
                                                                       {"1", {"--frames", "20", "30"}},
                                                                       {"4", {"--frames", "9", "24"}}}) {
        const std::map<std::string, std::string> pictures = render(threads, range);
        EXPECT_FALSE(pictures.empty());
        for (const auto& [name, picture] : pictures)
            EXPECT_TRUE(whole.count(name) && whole.at(name) == picture)
                << threads << " " << range.size() << " " << name;
    }
}

// A thread of the job, the one that steps a page's physics for the workers or a worker, fails on the way, as when
// memory runs out or a layer throws: the job ends with the failure's text, as a failure that a worker reports ends it,
// where the program used to end. The job runs in a child, so that the program's end shows as a failure.
TEST(RenderWorkers, AnExceptionOnAThreadOfTheJobEndsTheJobWithItsText) {
    /// Runs a box's layer script, in the documents of the threads that are to fail, by throwing from frame 10 on.
    class ThrowingHost : public EngineHost {
    public:
        ThrowingHost(bool inStepper, std::function<void()> fail) : fInStepper(inStepper), fFail(std::move(fail)) {}
        bool RunLayerScript(VexoLayer& layer) override {
            const VexoDoc* doc = layer.Doc();
            if (doc && doc->SharedPhysicsSteps() && (doc->PhysicsStepsRole() == PhysicsSteps::kStepper) == fInStepper &&
                doc->CurFrame() >= 10)
                fFail();
            return false;
        }

    private:
        const bool fInStepper;
        std::function<void()> fFail;
    };

    QK_ImageIo::InitImageLoader();
    const std::unique_ptr<VexoDoc> story = FallingBoxesStory(1, 12, 30);
    LayerNamed(*story, "World")->Children().back()->SetLayerScript("wobble.lua");
    const std::string text = DocumentText(*story);
    const std::vector<std::pair<std::function<void()>, std::string>> kFailures = {
        {[] { throw std::bad_alloc(); }, MemoryFailureText().Buffer()},
        {[] { throw std::runtime_error("no room for the contacts"); },
         "The document could not be rendered: no room for the contacts"},
        {[] { throw 7; }, "The document could not be rendered."}};
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool inStepper : {true, false}) {
        for (const auto& [fail, failure] : kFailures) {
            SCOPED_TRACE((inStepper ? "stepper: " : "worker: ") + failure);
            EXPECT_EXIT(
                {
                    bool failed = false;
                    {
                        ThrowingHost host(inStepper, fail);
                        const ScopedEngineHost installed(host);
                        const std::unique_ptr<VexoDoc> doc = ReadDocument(text);
                        QK_BaseImage image;
                        const TempDir out;
                        VexoThreadedRenderMgr workers;
                        workers.SetThreadLimit(4);
                        failed = doc && image.Initialize(story->Width(), story->Height(), 32) == 0 &&
                                 RenderPngs(*doc, image, std::move(workers), out, {0, 30}, "f.png") == failure &&
                                 FilesIn(out).size() < 31u;
                    }
                    std::exit(failed ? 0 : 1);
                },
                testing::ExitedWithCode(0), "");
        }
    }
}

TEST(RenderDocumentTool, AStoryThatSimulatesFailsWhereThePhysicsModuleIsMissing) {
    // The tool, its resources and its modules' folder, laid out as in the build tree but without the solver.
    const TempDir folder;
    const std::string tool = folder.Path("tools/render_document");
    std::filesystem::create_directories(folder.Path("tools"));
    std::filesystem::create_directories(folder.Path("lib/panelvia"));
    std::filesystem::copy_file(BuildPath("tools/render_document"), tool);
    std::filesystem::create_symlink(BuildPath("resources"), folder.Path("resources"));

    const std::unique_ptr<VexoDoc> story = NewStory();
    story->SetShape(64, 48);
    auto* world = static_cast<GroupLayer*>(NewLayer(*story, LT_GROUP, "World", PlixUtils::CurrentPage(story.get())));
    world->EnablePhysics(0, true);
    NewBoxLayer(*story, "Crate", 0.2f, 0.2f, world);
    const std::string document = folder.Write("falls.plix", DocumentText(*story));

    const ProgramResult result =
        RunProgram({"sh", "-c", "\"$0\" \"$1\" \"$2\" 2>&1", tool, document, folder.Path("frame.png")});
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_THAT(result.output, HasSubstr("Could not simulate the physics of World"));
    // Saving the document simulates nothing.
    EXPECT_EQ(RunProgram({tool, document, folder.Path("saved.plix")}).status, 0);
    EXPECT_EQ(RunProgram({BuildPath("tools/render_document"), document, folder.Path("frame.png")}).status, 0);
}

namespace {

/// Of two picture files, as `Psnr` measures it; 0 when either cannot be read.
double PsnrOf(const std::string& a, const std::string& b) {
    QK_BaseImage first, second;
    if (QK_ImageIo::LoadImage(a.c_str(), &first) != 0 || QK_ImageIo::LoadImage(b.c_str(), &second) != 0)
        return 0;
    return Psnr(first, second);
}

}  // namespace

TEST(RenderDocumentTool, DrawsModelsAndFiguresThroughThe3dContextAsTheDefaultRendererDoes) {
    // A cube turned so that three faces show: plain; with a checkered texture that its shades dim, of 64 x 64 and
    // of 48 x 40 texels; unshaded, so that its texture is filtered and alpha-tested, with a disc cut out of the
    // checker; and the figure that comes with the program. Each bound is what these differences between the
    // renderers leave:
    // - The default renderer gives the first pixel of a span the values at the left edge and steps them to the
    //   right edge's at the last pixel; the context takes every value at the pixel's centre. Along a span the
    //   default's texels therefore lag by up to a pixel at its left end and lead by up to a pixel at its right.
    // - The context draws a quad as two triangles, each with its own even spread of texture coordinates and
    //   shades; the default spreads them along the quad's edges.
    // - The context's lit texels keep five bits a channel, so a shaded checker differs by a few levels everywhere.
    // - The default's filtered texel lies at whole texture coordinates, the context's at the middle of a texel, so
    //   a filtered texture, and what its alpha test leaves out, sit half a texel apart.
    // - Three-tone shading picks its tone per pixel in the default and per corner in the context, whose shades
    //   then run evenly between the corners: the figure's bands are soft there.
    // Edges go through the default renderer in both, hidden by the faces in front of them; the figure has many.
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    const std::string corners =
        "v -1.366 -0.8145 -0.686\nv -0.366 -1.4069 0.9416\nv -1.366 1.0649 -0.0019\n"
        "v -0.366 0.4725 1.6257\nv 0.366 -0.4725 -1.6257\nv 1.366 -1.0649 0.0019\n"
        "v 0.366 1.4069 -0.9416\nv 1.366 0.8145 0.686\n"
        "vn -0.866 -0.171 0.4698\nvn 0.866 0.171 -0.4698\nvn 0 -0.9397 -0.342\n"
        "vn 0 0.9397 0.342\nvn -0.5 0.2962 -0.8138\nvn 0.5 -0.2962 0.8138\n";
    const std::string cube = folder.Write("cube.obj", corners +
                                                          "f 1//1 2//1 4//1 3//1\nf 5//2 7//2 8//2 6//2\n"
                                                          "f 1//3 5//3 6//3 2//3\nf 3//4 4//4 8//4 7//4\n"
                                                          "f 1//5 3//5 7//5 5//5\nf 2//6 6//6 8//6 4//6\n");
    const std::string checker = folder.Path("checker.png");
    ASSERT_EQ(RunProgram({"convert", "-size", "64x64", "pattern:checkerboard", checker}).status, 0);
    // The context needs sides that are powers of two; its renderer resamples this one to 32 x 32.
    ASSERT_EQ(RunProgram({"convert", "-size", "48x40", "pattern:checkerboard", folder.Path("odd.png")}).status, 0);
    ASSERT_EQ(RunProgram({"convert", checker, "(", "-size", "64x64", "xc:black", "-fill", "white", "-draw",
                          "circle 32,32 32,4", ")", "-alpha", "off", "-compose", "copy_opacity", "-composite",
                          folder.Path("disc.png")})
                  .status,
              0);
    const auto texturedCube = [&](const std::string& picture) {
        const std::string name = picture.substr(0, picture.find('.'));
        folder.Write(name + ".mtl", "newmtl " + name + "\nKd 1 1 1\nmap_Kd " + picture + "\n");
        return folder.Write(name + ".obj", "mtllib " + name + ".mtl\nusemtl " + name + "\n" + corners +
                                               "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                               "f 1/1/1 2/2/1 4/3/1 3/4/1\nf 5/1/2 7/2/2 8/3/2 6/4/2\n"
                                               "f 1/1/3 5/2/3 6/3/3 2/4/3\nf 3/1/4 4/2/4 8/3/4 7/4/4\n"
                                               "f 1/1/5 3/2/5 7/3/5 5/4/5\nf 2/1/6 6/2/6 8/3/6 4/4/6\n");
    };
    // Without shading a textured face is filtered and alpha-tested.
    const std::string unshaded = folder.Path("disc.plix");
    ASSERT_EQ(RunProgram({tool, texturedCube("disc.png"), unshaded}).status, 0);
    std::string document = ReadWholeFile(unshaded);
    const size_t shading = document.find("3d_shading_mode 1");
    ASSERT_NE(shading, document.npos);
    folder.Write("disc.plix", document.replace(shading, 17, "3d_shading_mode 0"));

    const struct {
        std::string input;
        double leastPsnr;
    } cases[] = {{cube, 52},
                 {texturedCube("checker.png"), 39},
                 {texturedCube("odd.png"), 39},
                 {unshaded, 24},
                 {SourcePath("resources/Support/Figures/Robot.zl3"), 31}};
    for (const auto& c : cases) {
        for (const char* renderer : {"default", "context3d"})
            ASSERT_EQ(RunProgram({tool, c.input, folder.Path(renderer + std::string(".png")), "--size", "320x240",
                                  "--frames", "1", "1", "--renderer", renderer})
                          .status,
                      0)
                << c.input << " " << renderer;
        EXPECT_GE(PsnrOf(folder.Path("default.png"), folder.Path("context3d.png")), c.leastPsnr) << c.input;
    }
    EXPECT_NE(RunProgram({tool, cube, "-", "--renderer", "other"}).status, 0);
}

namespace {

/// A sphere of quads between 24 rings, with a triangle fan at each pole, in OBJ without normals.
std::string SphereModel(double radius) {
    constexpr int kRings = 24;
    constexpr int kSegments = 48;
    const double pi = std::acos(-1.0);
    std::string obj = "v 0 " + std::to_string(radius) + " 0\n";
    for (int ring = 1; ring < kRings; ++ring) {
        for (int segment = 0; segment < kSegments; ++segment) {
            const double across = pi * ring / kRings, around = 2 * pi * segment / kSegments;
            std::ostringstream line;
            line.precision(9);
            line << "v " << radius * std::sin(across) * std::cos(around) << ' ' << radius * std::cos(across) << ' '
                 << radius * std::sin(across) * std::sin(around) << '\n';
            obj += line.str();
        }
    }
    obj += "v 0 " + std::to_string(-radius) + " 0\n";
    const auto at = [](int ring, int segment) {
        return std::to_string(2 + (ring - 1) * kSegments + segment % kSegments);
    };
    const std::string last = std::to_string(2 + (kRings - 1) * kSegments);
    for (int segment = 0; segment < kSegments; ++segment) {
        obj += "f 1 " + at(1, segment + 1) + ' ' + at(1, segment) + '\n';
        for (int ring = 1; ring + 1 < kRings; ++ring)
            obj += "f " + at(ring, segment) + ' ' + at(ring, segment + 1) + ' ' + at(ring + 1, segment + 1) + ' ' +
                   at(ring + 1, segment) + '\n';
        obj += "f " + at(kRings - 1, segment) + ' ' + at(kRings - 1, segment + 1) + ' ' + last + '\n';
    }
    return obj;
}

}  // namespace

// A model measured in metres has faces a millimetre across or less, whose cross products are shorter than the 1e-6
// below which a vector's direction was taken to be (0, 0, 1): each face counted as facing the viewer, and a sphere of
// 2.5 mm, which its layer makes as large in the frame as one of 0.5, was lit one flat white, where the large one shows
// its three tones (12.8 dB between them). It now lights as the large one does, imported afresh or read from a story
// that stored the normals built so.
TEST(RenderDocumentTool, AModelOfTinyFacesIsLitAsTheSameModelLarger) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    const auto sphere = [&](const std::string& name, double radius) {
        return folder.Write(name + ".obj", SphereModel(radius));
    };
    const auto frame = [&](const std::string& input, const std::string& picture) {
        EXPECT_EQ(RunProgram({tool, input, folder.Path(picture), "--size", "200x200", "--frames", "1", "1"}).status, 0)
            << input;
        return folder.Path(picture);
    };
    const std::string large = frame(sphere("large", 0.5), "large.png");
    const std::string document = folder.Path("tiny.plix");
    ASSERT_EQ(RunProgram({tool, sphere("tiny", 0.0025), document}).status, 0);
    EXPECT_GE(PsnrOf(large, frame(document, "tiny.png")), 35);
    std::string text = ReadWholeFile(document);

    // The normals as they were stored: one a vertex, each (0, 0, 1).
    const size_t normals = text.find("\t\tnormals ");
    ASSERT_NE(normals, text.npos);
    const size_t first = text.find('\n', normals) + 1, end = text.find("\t\ttexture_points", first);
    ASSERT_NE(end, text.npos);
    std::string flat;
    for (size_t line = first; line < end; line = text.find('\n', line) + 1)
        flat += "\t\t\t0 0 1\n";
    text.replace(first, end - first, flat);
    EXPECT_GE(PsnrOf(large, frame(folder.Write("stored.plix", text), "stored.png")), 35);
}

// A story keeps a small model as it was imported. Its points were stored to six decimals, which moved those of a sphere
// of 2.5 mm by a good part of a face and drew one of 0.02 mm as a heap of broken faces (15.7 dB from the import); and
// normals of a file that were the very ones once built for tiny faces, each facing the eye, were built again on
// opening, so that a sphere lit flat on purpose came back shaded (12.8 dB).
TEST(RenderDocumentTool, ASmallModelIsTheSameWhenItsStoryIsOpenedAgain) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    // The same small sphere, each vertex with a normal of its own, all facing the eye.
    std::string facingTheEye, faces;
    std::istringstream lines(SphereModel(0.0025));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string keyword, corner;
        words >> keyword;
        if (keyword == "v")
            facingTheEye += line + "\nvn 0 0 1\n";
        if (keyword != "f")
            continue;
        faces += "f";
        while (words >> corner)
            faces += ' ' + corner + "//" + corner;
        faces += '\n';
    }
    facingTheEye += faces;
    const struct {
        const char* name;
        std::string model;
    } cases[] = {
        {"small", SphereModel(0.0025)},
        {"smaller", SphereModel(0.00002)},
        {"facing_the_eye", facingTheEye},
    };
    for (const auto& c : cases) {
        const std::string model = folder.Write(c.name + std::string(".obj"), c.model);
        const std::string story = folder.Path(c.name + std::string(".plix"));
        ASSERT_EQ(RunProgram({tool, model, story}).status, 0) << c.name;
        std::string frames[2];
        for (int reopened = 0; reopened < 2; ++reopened) {
            frames[reopened] = folder.Path(c.name + std::to_string(reopened) + ".png");
            ASSERT_EQ(RunProgram(
                          {tool, reopened ? story : model, frames[reopened], "--size", "200x200", "--frames", "1", "1"})
                          .status,
                      0)
                << c.name;
        }
        EXPECT_GE(PsnrOf(frames[0], frames[1]), 50) << c.name;
    }
}

// Where a round model turns edge-on to the eye, its outline lies a rounding of a pixel beside faces that come nearer by
// far more from one pixel to the next than a line may lie behind a surface and show: the outline of a sphere was cut
// into dashes there (at 872 x 486, 5 of 360 rays from its middle crossed no line at its rim). Every ray crosses one
// now, and the lines of the far side stay hidden.
TEST(RenderDocumentTool, TheOutlineOfARoundModelIsWhole) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    const std::string document = folder.Path("sphere.plix");
    ASSERT_EQ(RunProgram({tool, folder.Write("sphere.obj", SphereModel(0.5)), document}).status, 0);
    // Half as large as the job makes a model given alone, which fills the frame's height.
    std::string text = ReadWholeFile(document);
    const std::string filling = "0 0 0 2 2 2\n";
    const size_t scale = text.find(filling, text.find("\tscale\n"));
    ASSERT_NE(scale, text.npos);
    folder.Write("sphere.plix", text.replace(scale, filling.size(), "0 0 0 1 1 1\n"));
    const std::string frame = folder.Path("sphere.png");
    ASSERT_EQ(RunProgram({tool, document, frame, "--size", "872x486", "--frames", "1", "1"}).status, 0);
    QK_BaseImage picture;
    ASSERT_EQ(QK_ImageIo::LoadImage(frame.c_str(), &picture), 0);
    int left = picture.Width(), right = -1, top = picture.Height(), bottom = -1;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            if (ColorAt(picture.Image(), x, y).a > 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    // The sphere lies whole in the frame.
    ASSERT_GT(left, 0);
    ASSERT_LT(right, picture.Width() - 1);
    ASSERT_GT(top, 0);
    ASSERT_LT(bottom, picture.Height() - 1);
    const double middleX = (left + right) / 2.0, middleY = (top + bottom) / 2.0, radius = (right - left) / 2.0;
    const double pi = std::acos(-1.0);
    int open = 0;
    for (int degree = 0; degree < 360; ++degree) {
        bool crossed = false;
        for (double along = 0.85 * radius; along <= radius && !crossed; along += 0.5) {
            const int x = int(std::lround(middleX + along * std::cos(degree * pi / 180)));
            const int y = int(std::lround(middleY + along * std::sin(degree * pi / 180)));
            const rgb_color color = ColorAt(picture.Image(), x, y);
            crossed = color.a > 0 && color.r < 64 && color.g < 64 && color.b < 64;
        }
        open += !crossed;
    }
    EXPECT_EQ(open, 0);
    // Inside the rim the sphere shows no line: the far side's stay behind it.
    for (int y = int(middleY - radius / 2); y <= int(middleY + radius / 2); ++y) {
        for (int x = int(middleX - radius / 2); x <= int(middleX + radius / 2); ++x)
            ASSERT_GT(ColorAt(picture.Image(), x, y).r, 64) << x << ", " << y;
    }
}

// A red triangle whose far corner lies behind the camera: its base lies along the foot of the frame and its sides run
// from there past the eye. The sides' outlines are cut where they pass the near plane and drawn up to there, as the
// faces are; they were lost whole, leaving the base alone.
TEST(RenderDocumentTool, DrawsTheOutlinesOfAModelUpToWhereTheyPassTheEye) {
    const TempDir folder;
    folder.Write("red.mtl", "newmtl red\nKd 1 0 0\n");
    const std::string model =
        folder.Write("past_the_eye.obj", "mtllib red.mtl\nusemtl red\nv -1 -1 0\nv 1 -1 0\nv 0 2 10\nf 1 2 3\n");
    for (const char* renderer : {"default", "context3d"}) {
        const std::string picture = folder.Path(renderer + std::string(".png"));
        ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), model, picture, "--size", "320x240", "--frames", "0",
                              "0", "--renderer", renderer})
                      .status,
                  0)
            << renderer;
        QK_BaseImage image;
        ASSERT_EQ(QK_ImageIo::LoadImage(picture.c_str(), &image), 0);
        // Outline pixels above the base, on each side of the middle.
        int outline[2] = {};
        for (int y = 0; y < image.Height() - 5; ++y) {
            for (int x = 0; x < image.Width(); ++x) {
                const Pixel32 pixel = image.Row32(y)[x];
                outline[x >= image.Width() / 2] += pixel.a == 255 && pixel.r < 60 && pixel.g < 60 && pixel.b < 60;
            }
        }
        EXPECT_GT(outline[0], 50) << renderer;
        EXPECT_GT(outline[1], 50) << renderer;
    }
}

// A long, low strip across the view, short of the far plane and far beyond it. Beyond it the face is cut away, and
// its outline with it; short of it the strip is thinner than a pixel, and its outline runs across the frame.
TEST(RenderDocumentTool, DrawsNoOutlineOfAModelBeyondTheFarPlane) {
    const TempDir folder;
    folder.Write("red.mtl", "newmtl red\nKd 1 0 0\n");
    for (const int depth : {9000, 40000}) {
        const std::string z = std::to_string(-depth);
        const std::string model =
            folder.Write("strip.obj", "mtllib red.mtl\nusemtl red\nv -100000 -1 " + z + "\nv 100000 -1 " + z +
                                          "\nv 100000 1 " + z + "\nv -100000 1 " + z + "\nf 1 2 3 4\n");
        for (const char* renderer : {"default", "context3d"}) {
            const std::string picture = folder.Path(renderer + std::string(".png"));
            ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), model, picture, "--size", "320x240", "--frames",
                                  "0", "0", "--renderer", renderer})
                          .status,
                      0)
                << renderer;
            QK_BaseImage image;
            ASSERT_EQ(QK_ImageIo::LoadImage(picture.c_str(), &image), 0);
            int drawn = 0;
            for (int y = 0; y < image.Height(); ++y) {
                for (int x = 0; x < image.Width(); ++x)
                    drawn += image.Row32(y)[x].a != 0;
            }
            if (depth < 10000)
                EXPECT_GE(drawn, image.Width()) << renderer << " at " << depth;
            else
                EXPECT_EQ(drawn, 0) << renderer << " at " << depth;
        }
    }
}

// A quad takes its normal and its winding from its first three corners. One whose first corners lie on a line, as a
// triangle with a fourth corner on its base, or that repeats a corner, was lost whole in both renderers and in the edit
// view, though it covers as much as the triangle; so it still was in a document that stored it.
TEST(RenderDocumentTool, DrawsAQuadWhoseFirstCornersLieOnALine) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    folder.Write("red.mtl", "newmtl red\nKd 1 0 0\n");
    const std::string corners = "mtllib red.mtl\nusemtl red\nv -1 -1 0\nv 0 -1 0\nv 1 -1 0\nv 0 1 0\n";
    const auto picture = [&](const std::string& model, const char* renderer) {
        const std::string output = folder.Path(renderer + std::string(".png"));
        EXPECT_EQ(
            RunProgram({tool, model, output, "--size", "160x120", "--frames", "0", "0", "--renderer", renderer}).status,
            0)
            << model << " " << renderer;
        return output;
    };
    const std::string triangle = folder.Write("triangle.obj", corners + "f 1 3 4\n");
    for (const char* face : {"f 1 2 3 4", "f 2 3 4 1", "f 1 1 3 4", "f 1 3 3 4"}) {
        const std::string model = folder.Write("quad.obj", corners + face + "\n");
        const std::string document = folder.Path("quad.plix");
        ASSERT_EQ(RunProgram({tool, model, document}).status, 0) << face;
        std::filesystem::remove(model);
        for (const std::string& input : {folder.Write("quad.obj", corners + face + "\n"), document}) {
            for (const char* renderer : {"default", "context3d"}) {
                std::filesystem::copy_file(picture(triangle, renderer), folder.Path("expected.png"),
                                           std::filesystem::copy_options::overwrite_existing);
                EXPECT_GE(PsnrOf(picture(input, renderer), folder.Path("expected.png")), 30)
                    << face << " " << input << " " << renderer;
            }
            std::filesystem::remove(model);
        }
    }
}

// A model written with a byte order mark before its first line, as some editors and scripts write one, or with a face
// line that goes on after a backslash, draws as the same model written plainly. The mark hid the first line's keyword,
// so a first "mtllib" or "newmtl" left the model white and a first "v" lost a corner from every face; a face that went
// on was lost whole.
TEST(RenderDocumentTool, DrawsAModelWrittenWithAByteOrderMarkOrAFaceThatGoesOn) {
    const TempDir folder;
    const std::string tool = BuildPath("tools/render_document");
    const std::string kMark = "\xEF\xBB\xBF";
    const std::string corners = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n";
    folder.Write("red.mtl", "newmtl red\nKd 1 0 0\n");
    folder.Write("marked.mtl", kMark + "newmtl red\r\nKd 1 0 0\r\n");
    const auto picture = [&](const std::string& model, const std::string& name) {
        const std::string output = folder.Path(name + ".png");
        EXPECT_EQ(RunProgram({tool, model, output, "--size", "160x120", "--frames", "0", "0"}).status, 0) << model;
        return output;
    };
    const std::string expected =
        picture(folder.Write("plain.obj", "mtllib red.mtl\nusemtl red\n" + corners + "f 1 2 3 4\n"), "expected");
    const std::string models[] = {
        kMark + "mtllib red.mtl\nusemtl red\n" + corners + "f 1 2 3 4\n",
        kMark + corners + "mtllib red.mtl\nusemtl red\nf 1 2 3 4\n",
        "mtllib marked.mtl\nusemtl red\n" + corners + "f 1 2 3 4\n",
        "mtllib red.mtl\nusemtl red\n" + corners + "f 1 2 \\\n  3 4\n",
        "mtllib red.mtl\n# made in C:\\models\\\nusemtl red\n" + corners + "f 1 2 \\ \r\n 3 \\\r\n4\r\n",
        // Each backslash of a long line cost the line's length, so that a file of a few megabytes took hours.
        "mtllib red.mtl\nusemtl red\n# " + std::string(1 << 20, '\\') + "\n" + corners + "f 1 2 \\\n 3 4\n",
    };
    for (const std::string& text : models) {
        const std::string model = folder.Write("model.obj", text);
        const std::string document = folder.Path("model.plix");
        ASSERT_EQ(RunProgram({tool, model, document}).status, 0) << text;
        for (const std::string& input : {model, document})
            EXPECT_GE(PsnrOf(picture(input, "drawn"), expected), 40) << text << " " << input;
    }
}

TEST(RenderDocumentTool, DrawsAWordBalloonFromTheStyleThatComesWithTheProgram) {
    // The text's face is missing, so the file keeps no drawing of it, and the balloon is drawn from its style when
    // the document opens.
    std::unique_ptr<VexoDoc> story = NewStory();
    story->SetShape(kWidth, kHeight);
    InsertTextParams params;
    params.fText = "Hi";
    params.fFontName = "No Such Face";
    params.fBalloonStyle = "speech";
    params.fBalloonFillCol = {255, 0, 255, 255};
    ASSERT_NE(PlixUtils::AddTextLayer(story.get(), &params), nullptr);
    const TempDir folder;
    const std::string document = folder.Write("story.plix", DocumentText(*story));
    const std::string picture = folder.Path("story.png");
    ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), document, picture, "--frames", "0", "0"}).status, 0);

    QK_BaseImage image;
    ASSERT_EQ(QK_ImageIo::LoadImage(picture.c_str(), &image), 0);
    int inBalloon = 0;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x)
            inBalloon += ColorAt(image, x, y) == params.fBalloonFillCol;
    }
    EXPECT_GT(inBalloon, kWidth * kHeight / 50);
}

// A story whose text layer held a mebibyte of words became some 13 GB of outlines as it was read, and ended the tool.
TEST(RenderDocumentTool, ATextTooLongToDrawIsToldAndTheRestIsDrawn) {
    std::unique_ptr<VexoDoc> story = NewStory();
    story->SetShape(kWidth, kHeight);
    InsertTextParams params;
    params.fText = PastedWords(1 << 20);
    params.fFontName = "No Such Face";  // So that the file keeps no outlines, and the tool makes them as it reads.
    ASSERT_NE(PlixUtils::AddTextLayer(story.get(), &params), nullptr);
    std::string text = DocumentText(*story);
    const std::string face = "font \"No Such Face\"";
    text.replace(text.find(face), face.size(), "font \"DejaVu Sans Bold\"");
    const TempDir folder;
    const std::string document = folder.Write("story.plix", text);
    const std::string picture = folder.Path("story.png");

    // 2 GB of address space is room for the rest of the job; a sanitizer reserves more than that for itself.
    const std::string limit = PANELVIA_ADDRESS_SANITIZER || PANELVIA_THREAD_SANITIZER ? "" : "ulimit -v 2000000; ";
    const ProgramResult result =
        RunProgram({"sh", "-c", limit + "exec \"$0\" \"$1\" \"$2\" --frames 0 0 2>&1 >/dev/null",
                    BuildPath("tools/render_document"), document, picture});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, testing::HasSubstr("\"lorem sit amet"));
    EXPECT_THAT(result.output, testing::HasSubstr("This text is too long to draw: it has 1048576 characters"));
    QK_BaseImage image;
    EXPECT_EQ(QK_ImageIo::LoadImage(picture.c_str(), &image), 0);
}

// On one worker the frames are drawn on the tool's own thread, where memory running out in a layer's drawing ended
// the program ("terminate called", status 134) in about one run of four near the least memory that the job fits in.
// The tool is run under address limits around that least one, found by halving, and must end every time with the
// job's text or with its pictures.
TEST(RenderDocumentTool, MemoryRunningOutOnItsOwnThreadFailsTheJobWithItsText) {
    if (PANELVIA_ADDRESS_SANITIZER || PANELVIA_THREAD_SANITIZER)
        GTEST_SKIP() << "A sanitizer reserves more address space than any limit here leaves.";
    const TempDir folder;
    ASSERT_NO_FATAL_FAILURE(WrapRedPicture(folder));
    // Prints the status of each run from 4 MB below the greatest limit in kilobytes that the halving saw fail to 2 MB
    // above it, then what those runs said. Which limits fail is not monotonic (here a run 12 MB below the least limit
    // that worked succeeded, and one 1 MB below it failed), so the sweep takes in that limit itself, which fails.
    // A limit that cannot be set would leave the run under another: such a run ends with 125. The greatest limit
    // stays 2 MB within the hard one, which no run may go beyond, so that the sweep fits under it too.
    constexpr long kGreatestKilobytes = 4000000;
    constexpr long kSweptAboveKilobytes = 2000;
    long greatest = kGreatestKilobytes;
    if (rlimit space{}; getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_max != RLIM_INFINITY)
        greatest = std::min(greatest, long(space.rlim_max / 1024) - kSweptAboveKilobytes);
    constexpr const char* kScript = R"(
run() { (ulimit -v "$1" 2>/dev/null || exit 125; exec "$0" "$2" "$3" --size 960x540 --frames 1 8 --threads 1 >/dev/null 2>>"$4"); }
low=10000 high=$4
run $high "$1" "$2" /dev/null
case $? in
0) ;;
125) echo "no limit"; exit ;;
*) echo "no room"; exit ;;
esac
while [ $((high - low)) -gt 500 ]; do
    middle=$(((low + high) / 2))
    if run $middle "$1" "$2" /dev/null; then high=$middle; else low=$middle; fi
done
limit=$((low - 4000))
while [ $limit -le $((low + 2000)) ]; do
    run $limit "$1" "$2" "$3"
    printf '%s ' $?
    limit=$((limit + 250))
done
echo
cat "$3")";
    const ProgramResult result =
        RunProgram({"sh", "-c", kScript, BuildPath("tools/render_document"), folder.Path("a.plix"),
                    folder.Path("out.png"), folder.Path("said.txt"), std::to_string(greatest)});
    ASSERT_EQ(result.status, 0);
    if (result.output == "no limit\n")
        GTEST_SKIP() << "The address space cannot be limited here.";
    if (result.output == "no room\n")
        GTEST_SKIP() << "The job does not fit in " << greatest
                     << " kB of address space, which leaves room for the sweep under the hard limit.";
    const std::string statuses = result.output.substr(0, result.output.find('\n'));
    std::istringstream each(statuses);
    int ran = 0, failed = 0;
    for (int status = 0; each >> status; ++ran) {
        EXPECT_TRUE(status == 0 || status == 1) << statuses;
        failed += status == 1;
    }
    EXPECT_EQ(ran, 25);
    EXPECT_GT(failed, 0) << statuses;
    std::istringstream said(result.output.substr(statuses.size() + 1));
    int lines = 0;
    for (std::string line; std::getline(said, line); ++lines)
        EXPECT_EQ(line, "There is not enough memory to render the document.");
    EXPECT_EQ(lines, failed);
}
