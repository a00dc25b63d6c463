// The pictures of a movie in a render job: each worker converts only those of the frames that it draws, and tracking
// points, which search each picture from the one before, still get every picture on the way.

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/document_stream.h"
#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/layer_codes.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/image/tracking_point.h"
#include "engine/render/frame_history.h"
#include "engine/render/render_job.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/render/vexo_threaded_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "media/ffmpeg/video_decoder.h"
#include "media/image/qk_image_io.h"
#include "media/movie/movie_formats.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/rigged_arm.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 54;
constexpr int kFrames = 40;

/// A story of one page that shows a movie of two seconds, made by FFmpeg with a key frame every `keyFrames`.
class MovieFrames : public testing::Test {
protected:
    MovieFrames() {
        QK_ImageIo::InitImageLoader();
        QK_InitMediaPlugins();
    }

    std::unique_ptr<VexoDoc> MovieStory(int keyFrames) const {
        const std::string movie = fFolder.Path("movie" + std::to_string(keyFrames) + ".mp4");
        if (!std::filesystem::exists(movie)) {
            EXPECT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30", "-t",
                                  "2", "-c:v", "libx264", "-preset", "ultrafast", "-g", std::to_string(keyFrames),
                                  "-pix_fmt", "yuv420p", movie})
                          .status,
                      0);
        }
        std::unique_ptr<VexoDoc> doc = NewStory();
        doc->SetShape(kWidth, kHeight);
        PlixUtils::SetPageDuration(PlixUtils::CurrentPage(doc.get()), kFrames + 10);
        EXPECT_TRUE(PlixUtils::AddMedia(doc.get(), movie.c_str(), true, nullptr));
        return doc;
    }

    /// The movie's layer of `doc`.
    static ImageLayer* MovieOf(VexoDoc& doc) {
        ImageLayer* found = nullptr;
        ForEachLayer(doc.Layers(), [&](VexoLayer& layer) {
            if (layer.LayerType() == LT_IMAGE)
                found = static_cast<ImageLayer*>(&layer);
        });
        return found;
    }

    /// Renders frames 1 to kFrames of a copy of `doc` to PNG pictures in `folder` on `workers`; the pictures that
    /// the job converted.
    static int64_t Render(VexoDoc& doc, int workers, const TempDir& folder) {
        const std::unique_ptr<VexoDoc> copy = CopyDocument(doc);
        QK_BaseImage image(kWidth, kHeight);
        VexoRenderOptions options;
        options.fDoc = copy.get();
        options.fImage = &image;
        options.fStartFrame = 1;
        options.fEndFrame = kFrames;
        options.fExportFormat = VexoExportFormat::FromString("Image|PNG");
        const std::string path = folder.Path("frame.png");
        options.fOutputPath = path.c_str();
        const int64_t before = VideoDecoder::ConvertedPicturesOfAll();
        VexoThreadedRenderMgr manager;
        manager.SetThreadLimit(workers);
        manager.SetOptions(&options);
        while (manager.Tick()) {
        }
        const std::string failure = manager.Failure();
        EXPECT_EQ(failure, "");
        EXPECT_EQ(manager.NumThreads(), workers);
        return VideoDecoder::ConvertedPicturesOfAll() - before;
    }

    TempDir fFolder;
};

// Four workers each stepped through every frame and converted every picture, three of each four for nothing: a
// document of a movie alone now goes straight to each worker's frames, and one that builds on the frames before, as
// bones make it, steps through them without converting their pictures. The pictures are those of one worker.
TEST_F(MovieFrames, FourWorkersConvertOnlyThePicturesOfTheFramesTheyDraw) {
    struct Case {
        const char* what;
        int keyFrames;
        bool reversed, bones, sorted = false;
    };
    for (const Case& job : {Case{"forwards", 12, false, false},
                            {"reversed", 12, true, false},
                            {"forwards, few key frames", 300, false, false},
                            {"reversed, few key frames", 300, true, false},
                            {"with bones", 12, false, true},
                            {"reversed with bones", 12, true, true},
                            {"sorted by depth", 12, false, false, true}}) {
        SCOPED_TRACE(job.what);
        std::unique_ptr<VexoDoc> doc = MovieStory(job.keyFrames);
        ASSERT_NE(MovieOf(*doc), nullptr);
        MovieOf(*doc)->SetReverseMovie(job.reversed);
        if (job.bones)
            AddRiggedArm(*doc);
        doc->SetDepthSorted(job.sorted);
        EXPECT_EQ(FramesBuildOnThoseBefore(*doc), job.bones || job.sorted);
        const TempDir one, four;
        const int64_t byOne = Render(*doc, 1, one);
        const int64_t byFour = Render(*doc, 4, four);
        EXPECT_THAT(byOne, testing::AllOf(testing::Ge(kFrames), testing::Le(kFrames + 1)));
        // Each worker may convert the picture of the frame it starts from as well.
        EXPECT_THAT(byFour, testing::AllOf(testing::Ge(kFrames), testing::Le(kFrames + 4)));
        for (int frame = 1; frame <= kFrames; ++frame) {
            const std::string name =
                "frame_" + std::string(5 - std::to_string(frame).size(), '0') + std::to_string(frame) + ".png";
            const std::string picture = ReadWholeFile(one.Path(name));
            ASSERT_FALSE(picture.empty()) << name;
            EXPECT_TRUE(picture == ReadWholeFile(four.Path(name))) << name;
        }
    }
}

// A tracking point searches each picture for its patch from where the picture before had it, so a document that
// tracks one steps through the frames before the one drawn, and converts their pictures, as the edit view's playing
// does: the point is where stepping frame by frame puts it.
TEST_F(MovieFrames, ATrackingPointGetsThePictureOfEachFrameOnTheWay) {
    std::unique_ptr<VexoDoc> built = MovieStory(12);
    ImageLayer* movie = MovieOf(*built);
    ASSERT_NE(movie, nullptr);
    built->SetCurFrame(1);
    TrackingPoint* point = movie->AddTrackingPoint({160, 90}, 1);
    ASSERT_NE(point, nullptr);
    movie->StartTracking(point);
    const std::unique_ptr<VexoDoc> doc = CopyDocument(*built);
    ASSERT_TRUE(FramesBuildOnThoseBefore(*doc));

    // A worker's copy has the movie open once it has drawn a frame.
    const auto drawnAtTheFirst = [&] {
        std::unique_ptr<VexoDoc> copy = CopyDocument(*doc);
        copy->SetCurFrame(1);
        MovieOf(*copy)->LoadImage(32, copy.get());
        copy->Refresh();
        return copy;
    };
    const std::unique_ptr<VexoDoc> stepped = drawnAtTheFirst();
    for (int frame = 2; frame <= 20; ++frame)
        stepped->SetCurFrame(frame);
    const std::unique_ptr<VexoDoc> brought = drawnAtTheFirst();
    const int64_t before = VideoDecoder::ConvertedPicturesOfAll();
    VexoRenderMgr::BringDocumentToFrame(*brought, 20, false);
    EXPECT_GE(VideoDecoder::ConvertedPicturesOfAll() - before, 19);

    const TrackingPoint& steppedPoint = *MovieOf(*stepped)->GetTrackingPoint(0);
    const TrackingPoint& broughtPoint = *MovieOf(*brought)->GetTrackingPoint(0);
    EXPECT_EQ(steppedPoint.LastTrackedFrame(), MovieOf(*stepped)->DocToLayerFrame(20));
    EXPECT_EQ(broughtPoint.LastTrackedFrame(), steppedPoint.LastTrackedFrame());
    for (int frame = 1; frame <= 20; ++frame)
        EXPECT_EQ(broughtPoint.fAnimPos.GetValue(frame), steppedPoint.fAnimPos.GetValue(frame)) << frame;
}

}  // namespace
