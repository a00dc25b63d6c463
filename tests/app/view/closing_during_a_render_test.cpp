// Closing a window whose render thread is waiting for the main thread.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "app/view/anim_wnd.h"
#include "app/view/background_render.h"
#include "base/thread/main_thread.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/layer_codes.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/window/weak_ptr.h"
#include "tests/app/support/app_test.h"
#include "tests/app/support/main_thread_waits.h"
#include "tests/engine/support/media_scene.h"
#include "tests/support/run_program.h"

namespace {

class ClosingDuringARender : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Start();
        Doc()->SetShape(160, 90);
    }

    /// Waits for the render thread to make the file, as a job's script does once it runs.
    static bool Made(const std::string& file) {
        for (int step = 0; step < 30000 && !QK_Path(file.c_str()).FileExists(); ++step)
            usleep(1000);
        return QK_Path(file.c_str()).FileExists();
    }
};

TEST_F(ClosingDuringARender, AnExportWhoseLayerScriptWaitsForTheMainThreadStops) {
    const std::string marker = fHome.Path("rendering");
    // The window shows frame 0 and the export starts at frame 5, so only the export's script marks that it runs, and
    // then waits for the main thread to deliver the notice of the new name.
    const std::string script = fHome.Write("rename.lua", R"(
        function LayerScript(context)
            if context.frame >= 5 then
                io.open([[)" + marker + R"(]], "w"):close()
                context.document:Layer(0):SetName("Renamed")
            end
        end)");
    PlixUtils::SetPageDuration(PlixUtils::CurrentPage(Doc()), 1000);
    PlixUtils::UpdateDocumentDuration(Doc());
    Doc()->Layer(0)->SetLayerScript(script.c_str());
    const RenameObserver observer;

    auto options = std::make_unique<VexoRenderOptions>();
    options->fOutputPath = fHome.Path("frame.png").c_str();
    options->fStartFrame = 5;
    options->fEndFrame = 1000;
    const WeakPtr<AnimWnd> window = new AnimWnd({0, 0, 351, 211}, Doc(), std::move(options), nullptr, true, false);
    // No event is handled meanwhile, so the render thread is left waiting.
    ASSERT_TRUE(Made(marker)) << "the export did not reach the script";

    fAlerts->WillPress(1);  // Yes, stop it.
    {
        const HangGuard guard("closing the export window");
        window->CloseWindow();
    }
    EXPECT_TRUE(WaitFor([&] { return !window; }));
    EXPECT_EQ(fAlerts->Take().size(), 1u);
    EXPECT_GE(observer.fHeard, 1);
}

// The user closes a QuickTime movie's export window, and says Yes, stop it. A stop while the job draws a frame keeps
// the frames before it as a movie without its sound; a stop that comes once the last frame is written is too late to
// cut anything short, and the movie gets its sound: it was closed silent. Either way it is the movie offered for
// sharing.
TEST_F(ClosingDuringARender, AMovieStoppedOnceItsLastFrameIsWrittenGetsItsSound) {
    const MediaFiles files;
    Send(Msg::ImportSound, files.Sound("tone.wav", "0.5*sin(2*PI*440*t)", 1));
    PlixUtils::SetPageDuration(PlixUtils::CurrentPage(Doc()), 12);
    PlixUtils::UpdateDocumentDuration(Doc());
    const RenameObserver observer;
    // Where the job waits for the main thread: as it draws a frame, or with its frames over (none drawing).
    const struct {
        const char* name;
        int drawing;
        const char* streams;
        const char* frames;
    } cases[] = {
        {"drawing", 8, "video\n", "3\n"},  // frames 5 to 7
        {"written", -1, "video\naudio\n", "7\n"},
    };
    for (const auto& stop : cases) {
        SCOPED_TRACE(std::string("stopped ") + stop.name);
        const std::string marker = fHome.Path(std::string("waiting-") + stop.name);
        const std::string movie = fHome.Path(std::string("stopped-") + stop.name + ".mov");
        // Frame 0 of the window's own document, and the first frame that the export draws on the main thread, do not
        // wait; the job's frame waits for the main thread, which handles no event until the window is closed.
        const std::string script = fHome.Write("rename.lua", R"(
            function LayerScript(context)
                if context.frame == )" + std::to_string(stop.drawing) +
                                                                 R"( then
                    io.open([[)" + marker + R"(]], "w"):close()
                    context.document:Layer(0):SetName("Renamed")
                end
            end)");
        Doc()->Layer(0)->SetLayerScript(script.c_str());
        const ScopedValue framesOver(BackgroundRender::gFramesOver, std::function<void()>([&] {
                                         if (stop.drawing < 0) {
                                             std::ofstream{marker};
                                             RunOnMainThread([] {});
                                         }
                                     }));
        VexoGlobals::PreviousExportedMovie = "";

        auto options = std::make_unique<VexoRenderOptions>();
        options->fExportFormat = VexoExportFormat::FromString("Movie|QuickTime Movie");
        options->fMultithreaded = false;
        options->fOutputPath = movie.c_str();
        options->fStartFrame = 5;
        options->fEndFrame = 11;
        const WeakPtr<AnimWnd> window = new AnimWnd({0, 0, 351, 211}, Doc(), std::move(options), nullptr, true, false);
        ASSERT_TRUE(Made(marker)) << "the export did not wait";
        {
            const HangGuard guard("stopping the export");
            delete window.Get();  // As Yes to the question does; closing it would start the desktop's player.
        }
        EXPECT_EQ(RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", movie})
                      .output,
                  stop.streams);
        EXPECT_EQ(RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                              "stream=nb_read_frames", "-of", "csv=p=0", movie})
                      .output,
                  stop.frames);
        EXPECT_EQ(VexoGlobals::PreviousExportedMovie.Std(), movie);
    }
}

}  // namespace
