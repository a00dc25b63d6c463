// Exports of the sample story, each in a process of its own: the program that renders documents without a display
// writes them, each started from a small process of its own, so that a run's peak memory is its own.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/io/app_paths.h"
#include "base/thread/qk_thread.h"
#include "bench/engine/moving_shapes.h"
#include "bench/ratio.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/render/render_job.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "engine/support_folder_host.h"
#include "gfx/image/qk_base_image.h"
#include "media/image/qk_image_io.h"
#include "media/movie/movie_formats.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

constexpr int kLongStoryRounds = 10;
constexpr int kStoryFrames = 409;

/// What one run of a program took.
struct Run {
    double seconds = 0;
    double processorSeconds = 0;  ///< Of all its threads, which a loaded machine does not spoil.
    double megabytes = 0;         ///< Its peak resident memory.
    double systemSeconds = 0;     ///< Of the processor time, the kernel's: the file system's share, and page faults.
};

/// A program that has been started, and the file in which what it took is written once it has ended.
struct Started {
    pid_t pid = 0;
    std::string report;
};

/// Starts the program as a fork of a small program of its own, which writes down its own peak memory: started by this
/// one, its peak would be no less than that of this process, which the benchmarks before it may have made large.
Started Spawn(const std::vector<std::string>& arguments) {
    static const TempDir reports;
    static int count = 0;
    Started started{0, reports.Path("run" + std::to_string(++count))};
    std::vector<std::string> words = MeasuredAlone(arguments, started.report);
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    if (posix_spawn(&started.pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
        std::abort();
    return started;
}

/// Waits for a program, and stops the benchmark when it failed.
Run WaitFor(const Started& started, const std::vector<std::string>& arguments,
            std::chrono::steady_clock::time_point start) {
    int status = 0;
    waitpid(started.pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const ProgramResult run = ReadMeasuredRun(started.report);
    std::remove(started.report.c_str());
    if (run.status != 0) {
        std::fprintf(stderr, "%s failed on %s (status %d)\n", arguments[0].c_str(),
                     arguments.size() > 2 ? arguments[2].c_str() : "nothing", run.status);
        std::abort();
    }
    return {seconds, run.userSeconds + run.systemSeconds, double(run.peakKilobytes) / 1024, run.systemSeconds};
}

/// Spawns the program and waits for it.
Run RunProgramMeasured(const std::vector<std::string>& arguments) {
    const auto start = std::chrono::steady_clock::now();
    return WaitFor(Spawn(arguments), arguments, start);
}

/// What a program prints.
std::string OutputOf(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    if (!pipe || pclose(pipe) != 0)
        std::abort();
    return output;
}

/// The words of a command line, which has no quoted ones.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

/// A stream's entries, as ffprobe prints them, one after the other with "x" between them.
std::vector<std::string> StreamEntries(const std::string& movie, const std::string& stream, const std::string& names) {
    const std::string line = OutputOf("ffprobe -v error -select_streams " + stream + " -show_entries stream=" + names +
                                      " -of csv=p=0:s=x '" + movie + "'");
    std::vector<std::string> entries;
    std::istringstream entriesOfLine(line.substr(0, line.find('\n')));
    for (std::string entry; std::getline(entriesOfLine, entry, 'x');)
        entries.push_back(entry);
    return entries;
}

/// The encoders of a movie by themselves, in FFmpeg, on the movie's own frames and sound decoded into files first, so
/// that nothing else runs beside them.
struct EncodersAlone {
    std::vector<std::string> video;  ///< x264, as the export sets it.
    std::vector<std::string> sound;  ///< The soundtrack's, at the preset's bit rate: the export encodes it too.
};

EncodersAlone DecodeForEncoders(const std::string& movie, int threads) {
    const std::vector<std::string> frames = StreamEntries(movie, "v:0", "width,height,avg_frame_rate");
    const std::vector<std::string> sound = StreamEntries(movie, "a:0", "sample_rate,channels");
    if (frames.size() != 3 || sound.size() != 2)
        std::abort();
    const std::string rawFrames = movie + ".yuv";
    const std::string rawSound = movie + ".f32";
    RunProgramMeasured({"ffmpeg", "-v", "error", "-y", "-i", movie, "-map", "0:v:0", "-f", "rawvideo", "-pix_fmt",
                        "yuv420p", rawFrames, "-map", "0:a:0", "-f", "f32le", rawSound});
    // A path may hold spaces.
    const auto reading = [](const std::string& words, const std::string& path) {
        std::vector<std::string> command = Words(words);
        std::ranges::replace(command, std::string("FILE"), path);
        return command;
    };
    // As the export sets x264 for a 720p frame: the preset's quality, a key frame every 30, six frames ahead.
    return {
        .video = reading("ffmpeg -v error -f rawvideo -pix_fmt yuv420p -s " + frames[0] + "x" + frames[1] + " -r " +
                             frames[2] + " -i FILE -c:v libx264 -crf 18 -g 30 -threads " + std::to_string(threads) +
                             " -rc-lookahead 6 -x264-params lookahead-threads=3 -colorspace bt709"
                             " -color_primaries bt709 -color_trc bt709 -f null -",
                         rawFrames),
        .sound = reading(
            "ffmpeg -v error -f f32le -ar " + sound[0] + " -ac " + sound[1] + " -i FILE -c:a aac -b:a 192k -f null -",
            rawSound),
    };
}

/// The story that opens at first start, as the build made it, copied once with its sound into a folder of the
/// benchmark's own, where the stories made from it are saved beside it. Made again into a folder without the program's
/// support files, it would lack the shapes of its word balloons.
const std::string& SampleStory() {
    static const TempDir folder;
    static const std::string story = [] {
        std::filesystem::copy(BuildPath("resources/Support/Templates/Startup"), folder.Path());
        return folder.Path("StartupFile.plix");
    }();
    return story;
}

/// The sample story with its three pages repeated while `more` asks for another round, saved once as `name` beside
/// it, so that its media are found.
std::string RepeatedSampleStory(const char* name, const std::function<bool(const VexoDoc&, int round)>& more) {
    QK_ImageIo::InitImageLoader();
    QK_InitMediaPlugins();
    const std::string path = SampleStory().substr(0, SampleStory().rfind('/') + 1) + name;
    std::unique_ptr<VexoDoc> doc = OpenDocument(SampleStory().c_str());
    const int pages = doc ? PlixUtils::CountPages(doc.get()) : 0;
    if (!doc || pages == 0)
        std::abort();
    for (int round = 1; more(*doc, round); ++round) {
        for (int page = 0; page < pages; ++page)
            PlixUtils::DuplicatePage(doc.get(), page);
    }
    PlixUtils::UpdateDocumentDuration(doc.get());
    doc->SetPath(path.c_str());
    if (doc->Save(doc->Name()) != 0)
        std::abort();
    return path;
}

/// The sample story with its three pages ten times over.
const std::string& LongStory() {
    static const std::string story =
        RepeatedSampleStory("LongStory.plix", [](const VexoDoc&, int round) { return round < kLongStoryRounds; });
    return story;
}

/// The sample story's pages over and over, until it has at least `kManyPanels` panels.
constexpr int kManyPanels = 2000;

const std::string& StoryOfManyPanels() {
    static const std::string story = RepeatedSampleStory("ManyPanels.plix", [](const VexoDoc& doc, int) {
        int panels = 0;
        for (int page = 0; page < PlixUtils::CountPages(&doc); ++page)
            panels += PlixUtils::CountPanels(PlixUtils::GetPage(&doc, page));
        return panels < kManyPanels;
    });
    return story;
}

/// Renders the sample story into `output` ("-" for nowhere) on `workers` render workers.
Run Export(const std::string& output, int workers, std::vector<std::string> more = {},
           const std::string& story = SampleStory()) {
    std::vector<std::string> arguments{RENDER_DOCUMENT_PROGRAM, story, output, "--threads", std::to_string(workers)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunProgramMeasured(std::move(arguments));
}

/// An export over rendering the same frames with no output, in time and in processor time ("cpu_ratio"), with the
/// export's peak memory, and the kernel's share of each side's best processor time ("sys_s", "render_sys_s"). Each
/// round exports, then renders: "cpu_ratio_paired" is the median over the rounds of the two's processor times, which
/// a machine whose speed drifts between runs upsets less than the ratio of the best times; "user_ratio_paired" the
/// same of their processor time outside the kernel, which the file system does not swing: a new file's inode is
/// found past every one freed in the last half minute or so on a file system without a journal, by this program or
/// any other, so that an export's "sys_s" may differ sevenfold from one run to the next. A movie's kernel share
/// is to be read against that of its encoders alone and of the three side by side ("x264_sys_s", "aac_sys_s",
/// "side_by_side_sys_s"), which are in the baseline's processor time as the export's is in its own.
void ReportExport(benchmark::State& state, const std::string& extension) {
    const int workers = int(state.range(0));
    const TempDir folder;
    const std::string output = folder.Path("story." + extension);
    double megabytes = 0;
    Run exported{0, std::numeric_limits<double>::infinity()}, rendered = exported;
    Run lastExport;
    std::vector<double> pairRatios, userPairRatios;
    ReportRatioOfMeasured(
        state,
        [&] {
            const Run run = Export(output, workers);
            megabytes = std::max(megabytes, run.megabytes);
            if (run.processorSeconds < exported.processorSeconds)
                exported = run;
            lastExport = run;
            return run.seconds;
        },
        [&] {
            const Run run = Export("-", workers);
            if (run.processorSeconds < rendered.processorSeconds)
                rendered = run;
            pairRatios.push_back(lastExport.processorSeconds / run.processorSeconds);
            userPairRatios.push_back((lastExport.processorSeconds - lastExport.systemSeconds) /
                                     (run.processorSeconds - run.systemSeconds));
            return run.seconds;
        });
    const double exportSeconds = exported.processorSeconds, renderSeconds = rendered.processorSeconds;
    state.counters["MB"] = megabytes;
    state.counters["cpu_ratio"] = exportSeconds / renderSeconds;
    const auto reportMedian = [&](const char* name, std::vector<double>& ratios) {
        if (ratios.empty())
            return;
        const auto middle = ratios.begin() + std::ptrdiff_t(ratios.size() / 2);
        std::nth_element(ratios.begin(), middle, ratios.end());
        state.counters[name] = *middle;
    };
    reportMedian("cpu_ratio_paired", pairRatios);
    reportMedian("user_ratio_paired", userPairRatios);
    state.counters["cpu_s"] = exportSeconds;
    state.counters["render_cpu_s"] = renderSeconds;
    state.counters["sys_s"] = exported.systemSeconds;
    state.counters["render_sys_s"] = rendered.systemSeconds;
    if (extension != "mp4")
        return;
    // The aim: rendering and the encoders, and next to nothing for what lies between them. Beside them, the three run
    // at once in processes of their own, as they do in the export, where they share the processor's caches and
    // memory: what the export cannot do better than.
    const EncodersAlone encoders = DecodeForEncoders(output, EncoderThreadsFor(QK_ProcessorCount(), workers));
    constexpr double kNever = std::numeric_limits<double>::infinity();
    Run video{kNever, kNever}, sound{kNever, kNever}, together{kNever, kNever};
    // Of the side-by-side run with the least processor time, each program's own: which of them the others slow.
    std::vector<double> besideSeconds(3);
    // The kernel's share goes with the best processor time, as the export's does.
    const auto keepBest = [](Run& best, const Run& run) {
        best.seconds = std::min(best.seconds, run.seconds);
        if (run.processorSeconds < best.processorSeconds) {
            best.processorSeconds = run.processorSeconds;
            best.systemSeconds = run.systemSeconds;
        }
    };
    for (int run = 0; run < 3; ++run) {
        keepBest(video, RunProgramMeasured(encoders.video));
        keepBest(sound, RunProgramMeasured(encoders.sound));
        std::vector<std::vector<std::string>> programs{
            {RENDER_DOCUMENT_PROGRAM, SampleStory(), "-", "--threads", std::to_string(workers)},
            encoders.video,
            encoders.sound};
        const auto start = std::chrono::steady_clock::now();
        std::vector<Started> children;
        for (const std::vector<std::string>& program : programs)
            children.push_back(Spawn(program));
        Run three;
        std::vector<double> each;
        for (size_t child = 0; child < children.size(); ++child) {
            const Run run = WaitFor(children[child], programs[child], start);
            three.processorSeconds += run.processorSeconds;
            three.systemSeconds += run.systemSeconds;
            each.push_back(run.processorSeconds);
        }
        three.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (three.processorSeconds < together.processorSeconds)
            besideSeconds = each;
        keepBest(together, three);
    }
    const double renderWallSeconds = state.counters["baseline_ms"] / 1000;
    state.counters["x264_cpu_s"] = video.processorSeconds;
    // What the encoders alone pay in the kernel, which "sys_s" is to be read against, not against rendering's alone:
    // x264's threads wait for each other there, and its memory is first touched there.
    state.counters["x264_sys_s"] = video.systemSeconds;
    state.counters["aac_sys_s"] = sound.systemSeconds;
    state.counters["cpu_over_render_and_x264"] = exportSeconds / (renderSeconds + video.processorSeconds);
    state.counters["aac_cpu_s"] = sound.processorSeconds;
    state.counters["cpu_over_render_and_encoders"] =
        exportSeconds / (renderSeconds + video.processorSeconds + sound.processorSeconds);
    state.counters["cpu_over_side_by_side"] = exportSeconds / together.processorSeconds;
    state.counters["side_by_side_sys_s"] = together.systemSeconds;
    // Rendering's and x264's processor time beside each other over each alone: what sharing the machine costs them
    // when neither waits for the other (x264, which takes longer, runs its last frames alone). What the export's
    // drawing and x264 pay beyond these is the export's own.
    state.counters["render_beside_over_alone"] = besideSeconds[0] / renderSeconds;
    state.counters["x264_beside_over_alone"] = besideSeconds[1] / video.processorSeconds;
    // Whether the encoder alone already takes longer than rendering, which then bounds the export's time.
    state.counters["x264_s"] = video.seconds;
    state.counters["x264_over_render"] = video.seconds / renderWallSeconds;
    state.counters["side_by_side_over_render"] = together.seconds / renderWallSeconds;
}

void Mp4OverRenderingAlone(benchmark::State& state) {
    ReportExport(state, "mp4");
}
BENCHMARK(Mp4OverRenderingAlone)->Arg(1)->Arg(4)->Iterations(3)->Unit(benchmark::kSecond);

void PngSequenceOverRenderingAlone(benchmark::State& state) {
    ReportExport(state, "png");
}
BENCHMARK(PngSequenceOverRenderingAlone)->Arg(1)->Arg(4)->Iterations(5)->Unit(benchmark::kSecond);

/// Story frames of every page, drawn by the program, read back for the writer: every tenth of the story's.
constexpr int kWriterFrameStep = 10;

/// The PNG writer alone on the story's frames, encoding them as the sequence does, on this thread: its processor
/// time for the frames, the best of the rounds ("writer_ms", and "ms_a_frame"), and the bytes they take ("MB").
/// A sequence's writer takes its frames from the cache of the worker that drew them; these come from memory.
void PngWriterOnStoryFrames(benchmark::State& state) {
    QK_ImageIo::InitImageLoader();
    const TempDir folder;
    RunProgramMeasured({RENDER_DOCUMENT_PROGRAM, SampleStory(), folder.Path("frame.png"), "--threads", "4"});
    std::vector<QK_BaseImage> frames;
    for (int frame = 1;; frame += kWriterFrameStep) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05d.png", frame);
        if (!std::filesystem::exists(folder.Path(name)))
            break;
        QK_BaseImage& image = frames.emplace_back();
        if (QK_ImageIo::LoadImage(folder.Path(name).c_str(), &image) != 0)
            std::abort();
    }
    if (frames.empty())
        std::abort();
    double best = std::numeric_limits<double>::infinity();
    size_t bytes = 0;
    std::string file;
    for (auto _ : state) {
        bytes = 0;
        best = std::min(best, ThreadSecondsOf([&] {
                            for (QK_BaseImage& image : frames) {
                                if (QK_ImageIo::EncodeImageOverBlack(&image, QK_ImageIo::Format_PNG, 0, &file) != 0)
                                    std::abort();
                                bytes += file.size();
                            }
                        }));
    }
    state.counters["writer_ms"] = best * 1e3;
    state.counters["ms_a_frame"] = best * 1e3 / double(frames.size());
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(PngWriterOnStoryFrames)->Iterations(15)->Unit(benchmark::kMillisecond);

/// Saving a story of at least 2,000 panels to its file, as the Save command does (aside, flushed, then put in place),
/// over reading it from that file, each in wall time ("ratio", the median of rounds; "subject_ms" and
/// "baseline_ms" the best of each), with the file's size in "MB".
void SavingAStoryOfManyPanelsOverReadingIt(benchmark::State& state) {
    std::unique_ptr<VexoDoc> doc = OpenDocument(StoryOfManyPanels().c_str());
    if (!doc)
        std::abort();
    ReportRatioInRounds(
        state,
        [&] {
            return SecondsOf([&] {
                if (doc->Save(doc->Name()) != 0)
                    std::abort();
            });
        },
        [&] { return SecondsOf([&] { benchmark::DoNotOptimize(OpenDocument(StoryOfManyPanels().c_str())); }); });
    state.counters["MB"] = double(std::filesystem::file_size(StoryOfManyPanels())) / 1e6;
}
BENCHMARK(SavingAStoryOfManyPanelsOverReadingIt)->Iterations(5)->Unit(benchmark::kSecond);

/// The frame that the one-frame runs draw: the second page's, where the story has the most on show.
constexpr int kFrameAlone = 200;

/// A story's frame drawn as `render_document` draws it, in this process, again and again, with the story read, its
/// media loaded and its memory in use already: the best time of a frame, and the best processor time.
Run FrameInItsOwnLoop(const std::string& story, int frame, int rounds) {
    SupportFolderHost host(QK_ResourceFolder().Child("Support"));
    const ScopedEngineHost installed(host);
    QK_ImageIo::InitImageLoader();
    QK_InitMediaPlugins();
    const std::unique_ptr<VexoDoc> doc = OpenDocument(story.c_str());
    if (!doc)
        std::abort();
    PlixUtils::BeginPlaybackTiming(doc.get());
    QK_BaseImage image(doc->Width(), doc->Height());
    QK_BaseImage supersampleImage;
    VexoRenderOptions options;
    options.fDoc = doc.get();
    options.fImage = &image;
    options.fSupersampleImage = &supersampleImage;
    options.fVariableWidths = true;
    options.fStartFrame = options.fEndFrame = frame;
    Run best{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (int round = 0; round < rounds; ++round) {
        const double start = ThreadSeconds();
        best.seconds = std::min(best.seconds, SecondsOf([&] {
                                    VexoRenderMgr manager;
                                    manager.SetOptions(&options);
                                    while (manager.Tick()) {
                                    }
                                }));
        best.processorSeconds = std::min(best.processorSeconds, ThreadSeconds() - start);
    }
    return best;
}

/// A run of `render_document` that draws one frame of a document, start-up and reading included, over the same frame
/// drawn in its own loop, in wall time ("ratio") and in processor time ("cpu_ratio", with each side's best processor
/// time in "subject_cpu_ms" and "baseline_cpu_ms"). The loop's best is taken over ten times as many frames as the
/// runs, which a loaded machine favours; "cpu_ratio_median", the median over the rounds of one run's processor time
/// over the best frame of the loop that follows it, leaves out the rounds that load upset.
///
/// What bounds the ratio, measured in the same rounds and in the same way (best processor times): "bare_cpu_ms", a
/// process that does nothing (`true`), which is what any run pays to start and end here; "tiny_frame_cpu_ms", the same
/// run at 16 x 16, which is its start, reading the document, setting out its timeline and a frame of 256 pixels; and
/// "bare_floor_ratio", the bare process and the loop's frame over that frame: the least that a run could give which
/// read nothing, and drew as fast as a frame whose memory and caches a loop has made warm.
void ReportOneFrameRun(benchmark::State& state, const std::string& document, int frameAlone) {
    const std::string frame = std::to_string(frameAlone);
    double runSeconds = std::numeric_limits<double>::infinity();
    double frameSeconds = runSeconds;
    double bareSeconds = runSeconds;
    double tinySeconds = runSeconds;
    double lastRunSeconds = 0;
    std::vector<double> ratios;
    ReportRatioOfMeasured(
        state,
        [&] {
            bareSeconds = std::min(bareSeconds, RunProgramMeasured({"true"}).processorSeconds);
            tinySeconds = std::min(tinySeconds, RunProgramMeasured({RENDER_DOCUMENT_PROGRAM, document, "-", "--frames",
                                                                    frame, frame, "--size", "16x16"})
                                                    .processorSeconds);
            const Run run = RunProgramMeasured({RENDER_DOCUMENT_PROGRAM, document, "-", "--frames", frame, frame});
            runSeconds = std::min(runSeconds, run.processorSeconds);
            lastRunSeconds = run.processorSeconds;
            return run.seconds;
        },
        [&] {
            const Run loop = FrameInItsOwnLoop(document, frameAlone, 10);
            frameSeconds = std::min(frameSeconds, loop.processorSeconds);
            ratios.push_back(lastRunSeconds / loop.processorSeconds);
            return loop.seconds;
        });
    state.counters["cpu_ratio"] = runSeconds / frameSeconds;
    state.counters["subject_cpu_ms"] = runSeconds * 1000;
    state.counters["baseline_cpu_ms"] = frameSeconds * 1000;
    state.counters["bare_cpu_ms"] = bareSeconds * 1000;
    state.counters["tiny_frame_cpu_ms"] = tinySeconds * 1000;
    state.counters["bare_floor_ratio"] = (bareSeconds + frameSeconds) / frameSeconds;
    const auto middle = ratios.begin() + std::ptrdiff_t(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    state.counters["cpu_ratio_median"] = ratios.empty() ? 0 : *middle;
}

/// The sample story's frame.
void OneFrameRunOverTheFrameInItsOwnLoop(benchmark::State& state) {
    ReportOneFrameRun(state, SampleStory(), kFrameAlone);
}
BENCHMARK(OneFrameRunOverTheFrameInItsOwnLoop)->Iterations(10)->Unit(benchmark::kMillisecond);

/// The drawing benchmarks' scene of moving shapes, saved once as a document.
const std::string& ShapesDocument() {
    static const TempDir folder;
    static const std::string document = [] {
        MovingShapes scene;
        const std::string path = folder.Path("Shapes.plix");
        scene.fDoc.SetPath(path.c_str());
        if (scene.fDoc.Save(scene.fDoc.Name()) != 0)
            std::abort();
        return path;
    }();
    return document;
}

/// A frame of the scene halfway through its moves.
void ShapesOneFrameRunOverTheFrameInItsOwnLoop(benchmark::State& state) {
    ReportOneFrameRun(state, ShapesDocument(), kFrames / 2);
}
BENCHMARK(ShapesOneFrameRunOverTheFrameInItsOwnLoop)->Iterations(10)->Unit(benchmark::kMillisecond);

/// Memory follows neither the length of the document nor that of the movie, and a 4K frame is bounded too: the story
/// and the long story whole, and the long story's first frames, as many as the story has, on one worker and on four;
/// the whole story at 4K, where four workers asked for render on fewer, as memory allows.
void PeakMemoryOfMp4(benchmark::State& state) {
    const TempDir folder;
    const std::string output = folder.Path("story.mp4");
    const std::string storyFrames = std::to_string(kStoryFrames);
    for (auto _ : state) {
        for (const int workers : {1, 4}) {
            const std::string suffix = workers == 1 ? "_1_worker" : "_4_workers";
            state.counters["MB_story" + suffix] = Export(output, workers).megabytes;
            state.counters["MB_story_long" + suffix] = Export(output, workers, {}, LongStory()).megabytes;
            state.counters["MB_story_long_start" + suffix] =
                Export(output, workers, {"--frames", "1", storyFrames}, LongStory()).megabytes;
            state.counters["MB_4K" + suffix] = Export(output, workers, {"--size", "3840x2160"}).megabytes;
        }
    }
}
BENCHMARK(PeakMemoryOfMp4)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
