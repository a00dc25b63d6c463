#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <thread>

#include "bench/engine/moving_shapes.h"
#include "bench/peak_memory.h"
#include "bench/ratio.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/render/vexo_threaded_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "media/image/qk_image_io.h"
#include "tests/engine/support/documents.h"
#include "tests/gfx/support/test_images.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

void Render(VexoRenderMgrBase&& manager, VexoDoc& doc, int frames) {
    QK_BaseImage image(kWidth, kHeight);
    QK_BaseImage supersampleImage;
    VexoRenderOptions options;
    options.fDoc = &doc;
    options.fImage = &image;
    options.fSupersampleImage = &supersampleImage;
    options.fVariableWidths = true;
    options.fStartFrame = 1;
    options.fEndFrame = frames;
    manager.SetOptions(&options);
    while (manager.Tick()) {
    }
    DumpImage(image, "last frame");
}

/// On as many workers as the machine has, up to four. The job is lent the document, as every export lends its own,
/// since nothing here touches it while the job runs: the first worker renders it and only the others read copies, so
/// that what a job costs beyond its frames is what an export pays.
void RenderOnWorkers(VexoDoc& doc, int frames) {
    VexoThreadedRenderMgr manager;
    manager.LendDocument(true);
    Render(std::move(manager), doc, frames);
}

void OneThreadOverBareAgg(benchmark::State& state) {
    MovingShapes scene;
    ReportRatio(
        state, [&] { Render(VexoRenderMgr(), scene.fDoc, kFrames); }, [&] { scene.DrawWithBareAgg(); });
}
BENCHMARK(OneThreadOverBareAgg)->Iterations(3)->Unit(benchmark::kSecond);

/// Pointers to the texts, and a null after them, as a program's arguments and environment are given.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

/// What a program run with `arguments` writes on `output`, its standard output by default; any other number leaves
/// its standard output nowhere. It is found on the PATH unless `path` is given, and has `variables` beside the
/// environment of this process. Nothing when it cannot be run or fails.
std::optional<std::string> OutputOf(std::vector<std::string> arguments, const char* path = nullptr,
                                    std::vector<std::string> variables = {}, int output = STDOUT_FILENO) {
    for (char** entry = environ; *entry; ++entry)
        variables.emplace_back(*entry);
    const std::vector<char*> argumentPointers = PointersTo(arguments), variablePointers = PointersTo(variables);
    int ends[2];
    if (pipe(ends) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != STDOUT_FILENO)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, ends[0]);  // Before the write end takes its number, which it may hold.
    posix_spawn_file_actions_adddup2(&actions, ends[1], output);
    pid_t child = 0;
    const bool started =
        (path ? posix_spawn(&child, path, &actions, nullptr, argumentPointers.data(), variablePointers.data())
              : posix_spawnp(&child, argumentPointers[0], &actions, nullptr, argumentPointers.data(),
                             variablePointers.data())) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string text;
    char chunk[256];
    for (ssize_t got; started && (got = read(ends[0], chunk, sizeof(chunk))) > 0;)
        text.append(chunk, size_t(got));
    close(ends[0]);
    int status = 0;
    if (!started || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

/// The Skia baseline: the same paths, filled and stroked alike, through the npm package @napi-rs/canvas, which the
/// target skia_canvas installs into the build folder. Node and the package are optional; without them the benchmark
/// says so and skips. The counter "bare_agg_over_skia" sets the other baseline against this one.
void OneThreadOverSkia(benchmark::State& state) {
    const std::string package = SKIA_CANVAS_FOLDER;
    if (!std::filesystem::exists(package + "/node_modules/@napi-rs/canvas/package.json") ||
        !OutputOf({"node", "--version"})) {
        state.SkipWithError("needs Node and @napi-rs/canvas: cmake --build build --target skia_canvas");
        return;
    }
    MovingShapes scene;
    const TempDir folder;
    scene.WriteShapes(folder.Path("shapes"));
    std::vector<std::string> skia{"node", SKIA_SCRIPT, package, folder.Path("shapes"), "1"};
    if (const char* dump = std::getenv("PANELVIA_DUMP_IMAGES"))
        skia.push_back(std::string(dump) + "/skia last frame.png");

    double bestAgg = std::numeric_limits<double>::infinity();
    ReportRatioOfMeasured(
        state, [&] { return SecondsOf([&] { Render(VexoRenderMgr(), scene.fDoc, kFrames); }); },
        [&] {
            bestAgg = std::min(bestAgg, SecondsOf([&] { scene.DrawWithBareAgg(); }));
            const std::optional<std::string> seconds = OutputOf(skia);
            if (!seconds) {
                state.SkipWithError("the Skia baseline failed");
                return std::numeric_limits<double>::infinity();
            }
            return std::stod(*seconds);
        });
    state.counters["bare_agg_over_skia"] = bestAgg / (state.counters["baseline_ms"] / 1000);
}
BENCHMARK(OneThreadOverSkia)->Iterations(3)->Unit(benchmark::kSecond);

/// Every frame's shapes where they are drawn, for drawing on several threads at once.
std::vector<std::vector<Blob>> PlacedBlobs(const MovingShapes& scene) {
    std::vector<std::vector<Blob>> frames(kFrames);
    for (int frame = 1; frame <= kFrames; ++frame) {
        for (int index = 0; index < scene.fDoc.CountLayers(); ++index) {
            const QK_Vector3 place = scene.fDoc.Layer(index)->fTranslation.GetValue(frame) * kPixelsPerUnit;
            for (const Blob& blob : scene.fBlobs[index])
                frames[size_t(frame - 1)].push_back(MovingShapes::Shifted(blob, {place.x, -place.y}));
        }
    }
    return frames;
}

/// Bare AGG on every `step`th frame from `first`, into a picture of its own.
void DrawFramesWithBareAgg(const std::vector<std::vector<Blob>>& frames, size_t first, size_t step) {
    QK_BaseImage image(kWidth, kHeight);
    BareAgg bare(*image.Image());
    for (size_t frame = first; frame < frames.size(); frame += step) {
        image.Clear(kWhite);
        for (const Blob& blob : frames[frame])
            bare.Draw(blob);
    }
}

/// The counter "bare_agg_one_over_four" is what four threads can gain on this machine at this moment: bare AGG drawing
/// the frames on one thread, over four threads that each draw every fourth frame on their own, with nothing shared.
void OneThreadOverFour(benchmark::State& state) {
    MovingShapes scene;
    const std::vector<std::vector<Blob>> frames = PlacedBlobs(scene);
    double bestOne = std::numeric_limits<double>::infinity(), bestFour = bestOne;
    ReportRatioOfMeasured(
        state, [&] { return SecondsOf([&] { Render(VexoRenderMgr(), scene.fDoc, kFrames); }); },
        [&] {
            const double seconds = SecondsOf([&] { RenderOnWorkers(scene.fDoc, kFrames); });
            bestOne = std::min(bestOne, SecondsOf([&] { DrawFramesWithBareAgg(frames, 0, 1); }));
            bestFour = std::min(bestFour, SecondsOf([&] {
                                    std::vector<std::jthread> threads;
                                    for (size_t first = 0; first < 4; ++first)
                                        threads.emplace_back([&, first] { DrawFramesWithBareAgg(frames, first, 4); });
                                }));
            return seconds;
        });
    state.counters["bare_agg_one_over_four"] = bestOne / bestFour;
}
BENCHMARK(OneThreadOverFour)->Iterations(3)->Unit(benchmark::kSecond);

/// Where four workers lose against one thread, from jobs of all the frames and of the first few, each side's best
/// time: "ratio" is a frame drawn by one of four workers at work at once over a frame drawn by one thread alone (the
/// start of a job drops out of the difference), "four_start_ms" and "one_start_ms" what a job costs beyond its frames
/// on four workers (the copies of the document, the threads, the workers' first touch of their pictures) and on one,
/// which, as a difference of best times, may come out a little below 0 when it is next to nothing.
void FourWorkersFrameOverOneThreads(benchmark::State& state) {
    constexpr int kFewFrames = 4;
    MovingShapes scene;
    double four = std::numeric_limits<double>::infinity(), fourFew = four, one = four, oneFew = four;
    for (auto _ : state) {
        four = std::min(four, SecondsOf([&] { RenderOnWorkers(scene.fDoc, kFrames); }));
        one = std::min(one, SecondsOf([&] { Render(VexoRenderMgr(), scene.fDoc, kFrames); }));
        fourFew = std::min(fourFew, SecondsOf([&] { RenderOnWorkers(scene.fDoc, kFewFrames); }));
        oneFew = std::min(oneFew, SecondsOf([&] { Render(VexoRenderMgr(), scene.fDoc, kFewFrames); }));
    }
    // Each of four workers draws every fourth frame.
    const double fourFrame = (four - fourFew) / double(kFrames / 4 - kFewFrames / 4);
    const double oneFrame = (one - oneFew) / double(kFrames - kFewFrames);
    state.counters["ratio"] = fourFrame / oneFrame;
    state.counters["four_start_ms"] = (fourFew - fourFrame * (kFewFrames / 4)) * 1000;
    state.counters["one_start_ms"] = (oneFew - oneFrame * kFewFrames) * 1000;
}
BENCHMARK(FourWorkersFrameOverOneThreads)->Iterations(5)->Unit(benchmark::kSecond);

/// Set in the environment of a process that `PeakMegabytes` starts: the number of frames it draws, and all it does.
constexpr const char* kPeakFramesVariable = "PANELVIA_BENCH_PEAK_FRAMES";
/// Where that process writes its peak.
constexpr int kPeakOutput = 3;

void FramesOnFourWorkers(benchmark::State& state) {
    const int frames = std::atoi(std::getenv(kPeakFramesVariable));
    for (auto _ : state) {
        MovingShapes scene;
        RenderOnWorkers(scene.fDoc, frames);
    }
    // Not its resource usage's peak, which holds the peak of the benchmark process that started it.
    const std::string peak = std::to_string(OwnPeakMegabytes());
    if (write(kPeakOutput, peak.data(), peak.size()) != ssize_t(peak.size()))
        state.SkipWithError("could not give the peak");
}
[[maybe_unused]] const bool kPeakFramesRegistered =
    std::getenv(kPeakFramesVariable) &&
    benchmark::RegisterBenchmark("FramesOnFourWorkers", FramesOnFourWorkers)->Iterations(1) != nullptr;

/// Measured in a new process of this program, which draws only those frames and gives its own peak: a fork of this
/// process would count the pages that it shares with this one, as large as the benchmarks before it left the heap.
double PeakMegabytes(int frames) {
    const std::optional<std::string> peak =
        OutputOf({"engine_bench", "--benchmark_filter=^FramesOnFourWorkers/"}, "/proc/self/exe",
                 {std::string(kPeakFramesVariable) + "=" + std::to_string(frames)}, kPeakOutput);
    return peak && !peak->empty() ? std::atof(peak->c_str()) : std::numeric_limits<double>::quiet_NaN();
}

void PeakMemoryWithFourThreads(benchmark::State& state) {
    for (auto _ : state) {
        state.counters["MB_48_frames"] = PeakMegabytes(kFrames);
        state.counters["MB_480_frames"] = PeakMegabytes(10 * kFrames);
    }
    if (std::isnan(state.counters["MB_48_frames"]) || std::isnan(state.counters["MB_480_frames"]))
        state.SkipWithError("the process that draws the frames failed");
}
BENCHMARK(PeakMemoryWithFourThreads)->Iterations(1)->Unit(benchmark::kSecond);

/// A page with six photographs and captions, each pair in a panel or in a plain group.
void FillPage(VexoDoc& doc, const std::string& photograph, bool inPanels) {
    doc.SetShape(kWidth, kHeight);
    NewLayer(doc, LT_SWITCH, "Pages");
    VexoLayer* page = PlixUtils::AddPage(&doc);
    doc.fCameraTrack.SetValue(0, {0, 0, VexoDoc::kDefaultCameraZ});
    InsertTextParams caption = VexoGlobals::InsertText;
    caption.fText = "Meanwhile";
    for (int cell = 0; cell < 6; ++cell) {
        VexoLayer* holder =
            inPanels ? PlixUtils::AddPanel(page, 1.1f, 0.9f, true) : NewLayer(doc, LT_GROUP, "Cell", page);
        holder->fTranslation.SetValue(0, {1.15f * float(cell % 3 - 1), cell < 3 ? 0.48f : -0.48f, 0});
        auto* picture = NewLayer<ImageLayer>(doc, "Photograph", holder);
        picture->SetSourceImage(photograph.c_str());
        picture->SetShape(1.1f, 0.9f);
        auto* text = NewLayer<TextLayer>(doc, "Caption", holder);
        text->SetTextParams(&caption);
        text->fScale.SetValue(0, {0.5f, 0.5f, 1});
    }
}

void SixPanelsOverTheirContent(benchmark::State& state) {
    QK_ImageIo::InitImageLoader();
    const TempDir folder;
    const QK_BaseImage pixels = RandomImage(1200, 900);
    QK_ImageIo::SaveImage(folder.Path("photograph.jpg").c_str(), &pixels, QK_ImageIo::Format_JPEG, 90);
    VexoDoc panels;
    VexoDoc plain;
    FillPage(panels, folder.Path("photograph.jpg"), true);
    FillPage(plain, folder.Path("photograph.jpg"), false);
    ReportRatio(
        state, [&] { Render(VexoRenderMgr(), panels, 4); }, [&] { Render(VexoRenderMgr(), plain, 4); });
}
BENCHMARK(SixPanelsOverTheirContent)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
