// A user shifts a bone with Offset Bone in the edit view, and the movie and the web page show the arm where Render
// Frame does.

#include <gtest/gtest.h>

#include "app/dialogs/export_style_menu.h"
#include "engine/skeleton/skeleton.h"
#include "media/image/qk_image_io.h"
#include "tests/app/support/movie_export_test.h"
#include "tests/gfx/support/test_images.h"
#include "tests/media/support/decoded_frame.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kFrame = 20;
constexpr int kDrag = 52;  // Pixels.

/// The small rigged story that the program builds from its script for trying the bone tools.
class OffsetBoneExport : public MovieExportTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartRiggedStory(fRig));
        // The elbow bent by frame 20, as Manipulate Bones keys it.
        fRig->Skeleton()->GetBone(1)->fAnimAngle.SetValue(kFrame, 0.8f);
        Doc()->SetCurFrame(kFrame);
        Settle();
    }

    /// Shifts the upper bone up with Offset Bone, as a user drags it.
    void OffsetTheUpperBone() {
        Pick("QK_OffsetBone");
        const QK_Point onUpper = Seen(*fRig, {-0.3f, 0.1f});
        DragThrough({onUpper, onUpper + QK_Point(0, -kDrag / 2), onUpper + QK_Point(0, -kDrag)});
        ASSERT_GT(fRig->Skeleton()->GetBone(0)->fOffset.Mag(), 0.1f);
    }

    QK_BaseImage MovieFrame(const std::string& movie, int index) const {
        return DecodedFrame(movie, index, fFolder.Path("decoded.png"));
    }

    VexoLayer* fRig = nullptr;
    TempDir fFolder;
};

TEST_F(OffsetBoneExport, TheMovieShowsTheBoneWhereRenderFrameDoes) {
    ASSERT_NO_FATAL_FAILURE(OffsetTheUpperBone());
    const QK_BaseImage frame = RenderedFrame(fFolder.Path("frame.png"));
    for (const bool threads : {false, true}) {
        const std::string movie = fFolder.Path(threads ? "threads.mp4" : "one.mp4");
        ExportMovie(movie, threads);
        // The story's frames count from 1 in a movie, so that its first page's frame 20 is the movie's 21st.
        EXPECT_GE(Psnr(MovieFrame(movie, kFrame), frame), 35) << threads;
    }
}

// The page has the arm as one picture, which is drawn apart from its bones, and shows it as they pose it at the
// page's first frame, wherever the user stands as they export: here the elbow is still to frame 10, and the user
// stands at frame 20, where it is bent, which the page showed from its start.
TEST_F(OffsetBoneExport, TheWebPageShowsTheArmWhereRenderFrameDoes) {
    constexpr int kStillTo = 10;
    constexpr int kShown = 5;
    ASSERT_NO_FATAL_FAILURE(OffsetTheUpperBone());
    AnimVal& elbow = fRig->Skeleton()->GetBone(1)->fAnimAngle;
    elbow.SetValue(kStillTo, elbow.GetValue(0));
    Doc()->SetCurFrame(kShown);
    Settle();
    const QK_BaseImage frame = RenderedFrame(fFolder.Path("frame.png"));
    Doc()->SetCurFrame(kFrame);
    Settle();
    Doc()->SetPath(fFolder.Path("Arm.plix").c_str());
    const QK_Path site = ExportFolderFor(fFolder.Path().c_str(), *Doc());
    fFileDialogs.WillChoose({fFolder.Path()});
    WhenModal([](QK_Wnd& dialog) { dialog.Layer(0)->SendMessage(MSG_OK); });
    Send(Msg::ExportHTML5);
    ASSERT_TRUE(site.Child("index.html").FileExists());

    // The page counts the story's frames from 1, as a movie does.
    const std::string canvas = fFolder.Path("played.png");
    const std::string page = "file://" + std::string(site.Child("index.html").Buffer());
    ASSERT_EQ(RunProgram({"python3", SourcePath("tests/engine/support/play_page.py"),
                          "open:" + page + "?frame=" + std::to_string(kShown + 1), "canvas:" + canvas})
                  .status,
              0);
    QK_BaseImage played;
    ASSERT_EQ(QK_ImageIo::LoadImage(canvas.c_str(), &played), 0);
    EXPECT_GE(Psnr(played, frame), 35);
    EXPECT_EQ(Doc()->CurFrame(), kFrame);
}

}  // namespace
