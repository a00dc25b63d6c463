// A user exports a movie of a page whose layer throws as the export draws it, as when memory runs out on a large
// frame: the export fails saying so, the window stays open and the document is as it was, and the movie is abandoned:
// an earlier movie at its path stays as it was, nothing is left in the folder, and the movie offered for sharing is
// still the one exported before.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/layer/group/group_layer.h"
#include "engine/render/render_job.h"
#include "engine/story/plix_utils.h"
#include "tests/app/support/movie_export_test.h"
#include "tests/engine/support/documents.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

/// Runs a box's layer script by throwing, from frame 10 on, in the documents that the export draws: not the window's.
class ThrowingHost : public AppEngineHost {
public:
    bool RunLayerScript(VexoLayer& layer) override {
        const VexoDoc* doc = layer.Doc();
        if (doc && AppHost::Current().Doc() != doc && doc->CurFrame() >= 10)
            throw std::bad_alloc();
        return false;
    }
};

class ExportFailure : public MovieExportTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        auto [story, group] = StoryOfAGroup("Boxes");
        for (int index = 0; index < 3; ++index) {
            VexoLayer& box = *NewBoxLayer(*story, "Box", 0.12f, 0.12f, group);
            box.fTranslation.SetValue(0, {float(index) * 0.2f - 0.5f, 0, 0});
        }
        group->Children().back()->SetLayerScript("wobble.lua");
        ASSERT_NO_FATAL_FAILURE(OpenSaved(*story, fFolder.Path("boxes.plix"), "boxes", "Boxes"));
    }

    TempDir fFolder;
};

TEST_F(ExportFailure, ALayerThatThrowsFailsTheExportAndLeavesTheWindowTheDocumentAndAnEarlierMovie) {
    const std::string before = DocumentText(*Doc());
    const std::string failure = MemoryFailureText().Buffer();
    for (const bool threads : {false, true}) {
        for (const bool earlier : {true, false}) {
            SCOPED_TRACE(std::string(threads ? "threads" : "one thread") + (earlier ? ", earlier movie" : ""));
            const std::string movie =
                fFolder.Path(std::string(threads ? "threads" : "one") + (earlier ? "-earlier.mp4" : ".mp4"));
            if (earlier) {
                ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                      "testsrc=s=320x180:r=24:d=0.5", "-pix_fmt", "yuv420p", movie})
                              .status,
                          0);
            }
            const std::string earlierBytes = earlier ? ReadWholeFile(movie) : std::string();
            const std::vector<std::string> files = FilesIn(fFolder.Path());
            // What the uploads offer stays the movie exported before: it named the file at the path, as if this
            // export had made it.
            const std::string offered = fFolder.Path("offered.mp4");
            VexoGlobals::PreviousExportedMovie = offered.c_str();
            ScriptedAlerts<ThrowingHost> alerts;
            FakeClock clock;
            StartMovieExport(movie, threads);
            const auto told = [&] {
                const std::vector<std::string>& lines = alerts.LastLines();
                return std::ranges::find(lines, failure) != lines.end();
            };
            ASSERT_TRUE(WaitFor([&] {
                clock.Advance(0.05);
                return told();
            }));
            CloseExportWindow();
            EXPECT_EQ(VexoGlobals::PreviousExportedMovie.Std(), offered);
            EXPECT_EQ(FilesIn(fFolder.Path()), files);
            if (earlier) {
                EXPECT_TRUE(ReadWholeFile(movie) == earlierBytes) << "the earlier movie was replaced";
                const ProgramResult frames =
                    RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                                "stream=nb_read_frames", "-of", "csv=p=0", movie});
                EXPECT_EQ(frames.status, 0) << frames.output;
                EXPECT_EQ(frames.output, "12\n");
            }
            ASSERT_NE(AppHost::Current().MainWindow(), nullptr);
            ASSERT_NE(Doc(), nullptr);
            EXPECT_EQ(DocumentText(*Doc()), before);
        }
    }
}

}  // namespace
