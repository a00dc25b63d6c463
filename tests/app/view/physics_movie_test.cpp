// A user exports a movie of a page on which boxes fall, and the movie shows them falling as Render Frame does.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"
#include "media/image/qk_image_io.h"
#include "tests/app/support/movie_export_test.h"
#include "tests/engine/support/documents.h"
#include "tests/gfx/support/test_images.h"
#include "tests/media/support/decoded_frame.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kFrame = 30;

class PhysicsMovie : public MovieExportTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        auto [story, group] = StoryOfAGroup("World");
        GroupLayer& world = *group;
        world.EnablePhysics(0, true);
        world.SetPhysicsGravity({0, -1});
        VexoLayer& floor = *NewBoxLayer(*story, "Floor", 2, 0.1f, &world);
        floor.fTranslation.SetValue(0, {0, -0.6f, 0});
        floor.fPhysicsOptions.fStaticBody = true;
        for (int index = 0; index < 6; ++index) {
            VexoLayer& box = *NewBoxLayer(*story, "Box", 0.12f, 0.12f, &world);
            box.fTranslation.SetValue(0, {float(index) * 0.2f - 0.5f, 0.5f, 0});
        }
        ASSERT_NO_FATAL_FAILURE(OpenSaved(*story, fFolder.Path("falling.plix"), "falling", "World"));
    }

    /// What Render Frame saves of the page's frame, on the document's colour, as a movie shows it.
    QK_BaseImage RenderFrame(int frame) {
        Doc()->SetCurFrame(frame);
        Settle();
        return RenderedFrame(fFolder.Path("frame.png"));
    }

    TempDir fFolder;
};

// The edit view shows the first frame, where the boxes have not fallen yet, and has shown no later one.
TEST_F(PhysicsMovie, ShowsTheBoxesFallingWhereRenderFrameDoes) {
    std::vector<std::pair<QK_BaseImage, QK_BaseImage>> movies;
    for (const bool threads : {false, true}) {
        const std::string movie = fFolder.Path(threads ? "threads.mp4" : "one.mp4");
        ExportMovie(movie, threads);
        // The story's frames count from 1 in a movie, so that its first page's frame 30 is the movie's 31st.
        movies.emplace_back(DecodedFrame(movie, 1, fFolder.Path("decoded.png")),
                            DecodedFrame(movie, kFrame, fFolder.Path("decoded.png")));
    }
    const QK_BaseImage fallen = RenderFrame(kFrame);
    for (const auto& [first, later] : movies) {
        EXPECT_GE(Psnr(later, fallen), 35);
        EXPECT_LT(Psnr(first, fallen), 30) << "they fall";
    }
}

}  // namespace
