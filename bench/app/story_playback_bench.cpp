#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

#include "app/view/main_layer.h"
#include "app/view/playback.h"
#include "app/view/playback_display.h"
#include "app/view/plix_view.h"
#include "base/util/scope_guard.h"
#include "bench/ratio.h"
#include "engine/document/vexo_doc.h"
#include "engine/vexo_globals.h"
#include "tests/app/support/app_test.h"
#include "tests/support/project_paths.h"

namespace {

/// The main window as a user first sees it, with the story that opens at first start, on a display of its own.
class StoryWindow : public AppTest {
public:
    void Open() {
        SetUp();
        Start(BuildPath("resources/Support/Templates/Startup/StartupFile.plix"));
    }
    void Close() { TearDown(); }
    void TestBody() override {}

    static MainLayer& Layer() { return *Window().GetMainLayer(); }
    static VexoDoc& Document() { return *Doc(); }
};

/// The seconds that each frame took to show, from the first frame to the last, in one play of the whole story. Every
/// frame is shown, each by one tick of playback followed by the window's repaint.
std::vector<double> PlayEveryFrame(MainLayer& layer) {
    const ScopedValue everyFrame(VexoGlobals::FrameSkipping, false);
    Playback& player = layer.Player();
    player.GoToFirstFrame();
    Settle();
    player.Toggle();
    // The benchmark ticks in place of the timer, so that no frame waits for it.
    layer.Display().StopTimer();
    Settle();
    std::vector<double> seconds;
    while (player.IsPlaying()) {
        const double frameSeconds = SecondsOf([&] {
            player.Tick();
            Settle();
        });
        // The tick that finds the end shows the last frame again, and stops.
        if (player.IsPlaying())
            seconds.push_back(frameSeconds);
    }
    return seconds;
}

/// At most 1: the mean time that playback takes to show one frame of the sample story in the main window, over the
/// story's frame period; then the story plays at its full frame rate. The counter "worst" is the slowest frame over the
/// frame period. Both come from the play with the lowest mean. The edit view starts on OpenGL, which is Mesa's software
/// renderer on the private display, and draws in software what OpenGL cannot show, such as drawings that are no panel's
/// mask; "opengl" tells whether it was still on OpenGL at the end. The argument is the view mode: the director's view
/// in which the story opens, or the camera's view through which it is watched.
void BM_SampleStoryFrameOverFramePeriod(benchmark::State& state) {
    StoryWindow window;
    window.Open();
    StoryWindow::Layer().CurEditView()->SetViewMode(int(state.range(0)));
    Settle();
    if (VexoGlobals::PlixViewMode != state.range(0)) {
        window.Close();
        return state.SkipWithError("The view mode did not change");
    }
    const double framePeriod = 1.0 / StoryWindow::Document().Fps();
    double bestMean = std::numeric_limits<double>::infinity();
    double worstOfBest = 0;
    size_t frames = 0;
    for (auto _ : state) {
        const std::vector<double> seconds = PlayEveryFrame(StoryWindow::Layer());
        if (seconds.empty())
            continue;
        const double mean = std::accumulate(seconds.begin(), seconds.end(), 0.0) / seconds.size();
        if (mean < bestMean) {
            bestMean = mean;
            worstOfBest = *std::ranges::max_element(seconds);
            frames = seconds.size();
        }
    }
    const PlixView* view = StoryWindow::Layer().CurEditView();
    state.counters["opengl"] = view && view->IsGLViewValid();
    window.Close();
    state.counters["frames"] = double(frames);
    state.counters["frame_ms"] = bestMean * 1000;
    state.counters["period_ms"] = framePeriod * 1000;
    state.counters["ratio"] = bestMean / framePeriod;
    state.counters["worst"] = worstOfBest / framePeriod;
}
BENCHMARK(BM_SampleStoryFrameOverFramePeriod)
    ->ArgName("view")
    ->Arg(PLIX_VIEW_DIRECTOR)
    ->Arg(PLIX_VIEW_CAMERA)
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

}  // namespace
