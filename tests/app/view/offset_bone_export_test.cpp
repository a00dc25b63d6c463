// A user shifts a bone with Offset Bone in the edit view, and the movie shows the arm where Render Frame does.

#include <gtest/gtest.h>

#include "engine/skeleton/skeleton.h"
#include "gfx/image/qk_image_ops.h"
#include "media/image/qk_image_io.h"
#include "tests/app/support/movie_export_test.h"
#include "tests/gfx/support/test_images.h"
#include "tests/media/support/decoded_frame.h"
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

    QK_BaseImage MovieFrame(const std::string& movie, int index) const {
        return DecodedFrame(movie, index, fFolder.Path("decoded.png"));
    }

    VexoLayer* fRig = nullptr;
    TempDir fFolder;
};

TEST_F(OffsetBoneExport, TheMovieShowsTheBoneWhereRenderFrameDoes) {
    Pick("QK_OffsetBone");
    const QK_Point onUpper = Seen(*fRig, {-0.3f, 0.1f});
    DragThrough({onUpper, onUpper + QK_Point(0, -kDrag / 2), onUpper + QK_Point(0, -kDrag)});
    ASSERT_GT(fRig->Skeleton()->GetBone(0)->fOffset.Mag(), 0.1f);

    const std::string rendered = fFolder.Path("frame.png");
    Send(Msg::RenderFrame, rendered);
    QK_BaseImage picture;
    ASSERT_EQ(QK_ImageIo::LoadImage(rendered.c_str(), &picture), 0);
    // The picture is saved with a transparent background, which a movie shows in the document's colour.
    const QK_BaseImage frame = SolidImage(picture.Width(), picture.Height(), Doc()->BackCol());
    QK_ImageOps::BlitAlpha(picture, frame, 0, 0);

    for (const bool threads : {false, true}) {
        const std::string movie = fFolder.Path(threads ? "threads.mp4" : "one.mp4");
        ExportMovie(movie, threads);
        // The story's frames count from 1 in a movie, so that its first page's frame 20 is the movie's 21st.
        EXPECT_GE(Psnr(MovieFrame(movie, kFrame), frame), 35) << threads;
    }
}

}  // namespace
