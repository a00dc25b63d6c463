#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <optional>
#include <thread>

#include "bench/engine/moving_shapes.h"
#include "bench/peak_memory.h"
#include "bench/ratio.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/render/vexo_threaded_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "media/ffmpeg/video_decoder.h"
#include "media/image/qk_image_io.h"
#include "media/movie/movie_formats.h"
#include "tests/engine/support/documents.h"
#include "tests/gfx/support/test_images.h"
#include "tests/support/run_program.h"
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

/// Bare AGG on the frames that `next` deals, one at a time as the thread comes to it, as the program's workers are
/// dealt theirs, into a picture of its own.
void DrawDealtFramesWithBareAgg(const std::vector<std::vector<Blob>>& frames, std::atomic<size_t>& next) {
    QK_BaseImage image(kWidth, kHeight);
    BareAgg bare(*image.Image());
    for (size_t frame = next++; frame < frames.size(); frame = next++) {
        image.Clear(kWhite);
        for (const Blob& blob : frames[frame])
            bare.Draw(blob);
    }
}

/// What one run of a job cost the whole process: its wall-clock and processor seconds, and the times its threads
/// were switched off a core while they could have run on.
struct JobCost {
    double seconds = std::numeric_limits<double>::infinity();
    double processorSeconds = 0;
    long preempted = 0;
};

long TimesPreempted() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nivcsw;
}

template <class Work>
JobCost CostOf(Work&& work) {
    const double processor = ProcessSeconds();
    const long preempted = TimesPreempted();
    const double seconds = SecondsOf(work);
    return {seconds, ProcessSeconds() - processor, TimesPreempted() - preempted};
}

/// How a side's jobs on four threads spent their time, from the trial whose one over four was its median: "_busy" is
/// the job's processor time over its wall-clock time, 4 when four threads ran throughout, less when some waited to
/// run, for a copy of the document or for the last frames at the end; "_work" its processor time over that of the
/// same trial's jobs on one thread, 1 when a frame costs as much on one of four threads as on one alone;
/// "_preempted" the times its threads were switched off a core while they could have run on. One over four is about
/// busy over work.
struct FourThreadsTrials {
    struct Trial {
        JobCost one, four;
        double OneOverFour() const { return one.seconds / four.seconds; }
    };
    std::vector<Trial> trials;

    /// One trial: one thread, four, four again, one again, so that a machine whose speed drifts within the trial
    /// slows neither side more than the other.
    template <class One, class Four>
    void Run(One&& oneThread, Four&& fourThreads) {
        const JobCost one1 = CostOf(oneThread), four1 = CostOf(fourThreads);
        const JobCost four2 = CostOf(fourThreads), one2 = CostOf(oneThread);
        trials.push_back({Sum(one1, one2), Sum(four1, four2)});
    }

    static JobCost Sum(const JobCost& a, const JobCost& b) {
        return {a.seconds + b.seconds, a.processorSeconds + b.processorSeconds, a.preempted + b.preempted};
    }

    /// The trial whose one over four is the median.
    const Trial& Median() {
        const auto middle = trials.begin() + std::ptrdiff_t(trials.size() / 2);
        std::nth_element(trials.begin(), middle, trials.end(),
                         [](const Trial& a, const Trial& b) { return a.OneOverFour() < b.OneOverFour(); });
        return *middle;
    }

    void Report(benchmark::State& state, const std::string& prefix, const std::string& ratioName) {
        if (trials.empty())
            return;
        const Trial& median = Median();
        state.counters[ratioName] = median.OneOverFour();
        state.counters[prefix + "_busy"] = median.four.processorSeconds / median.four.seconds;
        state.counters[prefix + "_work"] = median.four.processorSeconds / median.one.processorSeconds;
        state.counters[prefix + "_preempted"] = double(median.four.preempted) / 2;
    }
};

/// "ratio" is the program's one thread over its four workers, and "bare_agg_one_over_four" what four threads can gain
/// on this machine at this moment: bare AGG drawing the frames on one thread, over four threads that each draw the
/// frames dealt to them as they come, as the workers are dealt theirs, with nothing else shared. Each is the median
/// over the trials, each trial timing one side's jobs on one and on four threads back to back; the program's trial
/// and bare AGG's follow each other. "subject_ms" and "baseline_ms" are the program's jobs on one thread and on
/// four in their fastest trials, each the mean of the trial's two.
void OneThreadOverFour(benchmark::State& state) {
    MovingShapes scene;
    const std::vector<std::vector<Blob>> frames = PlacedBlobs(scene);
    FourThreadsTrials program, bare;
    double bestOne = std::numeric_limits<double>::infinity(), bestFour = bestOne;
    for (auto _ : state) {
        program.Run([&] { Render(VexoRenderMgr(), scene.fDoc, kFrames); },
                    [&] { RenderOnWorkers(scene.fDoc, kFrames); });
        bare.Run(
            [&] {
                std::atomic<size_t> next = 0;
                DrawDealtFramesWithBareAgg(frames, next);
            },
            [&] {
                std::atomic<size_t> next = 0;
                std::vector<std::jthread> threads;
                for (int thread = 0; thread < 4; ++thread)
                    threads.emplace_back([&] { DrawDealtFramesWithBareAgg(frames, next); });
            });
    }
    for (const FourThreadsTrials::Trial& trial : program.trials) {
        bestOne = std::min(bestOne, trial.one.seconds / 2);
        bestFour = std::min(bestFour, trial.four.seconds / 2);
    }
    state.counters["subject_ms"] = bestOne * 1000;
    state.counters["baseline_ms"] = bestFour * 1000;
    program.Report(state, "four", "ratio");
    bare.Report(state, "bare_agg_four", "bare_agg_one_over_four");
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

/// What four workers cost over one for a story of a 1080p movie made by FFmpeg, each side's best of the processor
/// time of the whole process: "ratio" is four workers' processor time over one's, and "pictures_per_frame_four" and
/// "pictures_per_frame_one" how many of the movie's pictures each job converts for a frame it draws. Each worker
/// converts only the pictures of the frames it draws, where every worker had converted those of every frame.
void MovieOnFourWorkersOverOne(benchmark::State& state) {
    constexpr int kMovieFrames = 60;
    QK_InitMediaPlugins();
    const TempDir folder;
    const std::string movie = folder.Path("movie.mp4");
    if (RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-frames:v",
                    std::to_string(kMovieFrames), "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                    movie})
            .status != 0) {
        state.SkipWithError("FFmpeg could not make the movie");
        return;
    }
    const std::unique_ptr<VexoDoc> doc = NewStory();
    doc->SetShape(kWidth, kHeight);
    PlixUtils::SetPageDuration(PlixUtils::CurrentPage(doc.get()), kMovieFrames);
    if (!PlixUtils::AddMedia(doc.get(), movie.c_str(), true, nullptr)) {
        state.SkipWithError("the movie could not be added");
        return;
    }
    double four = std::numeric_limits<double>::infinity(), one = four;
    int64_t fourPictures = 0, onePictures = 0;
    const auto measure = [&](double& best, int64_t& pictures, auto&& render) {
        const int64_t before = VideoDecoder::ConvertedPicturesOfAll();
        const double start = ProcessSeconds();
        render();
        best = std::min(best, ProcessSeconds() - start);
        pictures = VideoDecoder::ConvertedPicturesOfAll() - before;
    };
    for (auto _ : state) {
        measure(four, fourPictures, [&] {
            VexoThreadedRenderMgr manager;
            manager.SetThreadLimit(4);
            Render(std::move(manager), *CopyDocument(*doc), kMovieFrames);
        });
        measure(one, onePictures, [&] { Render(VexoRenderMgr(), *CopyDocument(*doc), kMovieFrames); });
    }
    state.counters["ratio"] = four / one;
    state.counters["pictures_per_frame_four"] = double(fourPictures) / kMovieFrames;
    state.counters["pictures_per_frame_one"] = double(onePictures) / kMovieFrames;
}
BENCHMARK(MovieOnFourWorkersOverOne)->Iterations(3)->Unit(benchmark::kSecond);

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
