// Exports of the sample story, each in a process of its own: the program that renders documents without a display
// writes them, so that a run's peak memory is its own.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "tests/support/project_paths.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

/// What one run of the program took.
struct Run {
    double seconds = 0;
    double megabytes = 0;  ///< Its peak resident memory.
};

/// Spawns the program, waits for it and stops the benchmark when it fails.
Run RunProgramMeasured(std::vector<std::string> arguments) {
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
        std::abort();
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed on %s (status %d)\n", arguments[0].c_str(), arguments[2].c_str(), status);
        std::abort();
    }
    return {seconds, double(usage.ru_maxrss) / 1024};
}

/// Made once, as the build makes the story that opens at first start.
const std::string& SampleStory() {
    static const TempDir folder;
    static const std::string story = [] {
        RunProgramMeasured({MAKE_SAMPLE_STORY_PROGRAM, SourcePath("tools/sample_story/art"), folder.Path()});
        return folder.Path("Templates/Startup/StartupFile.plix");
    }();
    return story;
}

/// Renders the sample story into `output` ("-" for nowhere) on `workers` render workers.
Run Export(const std::string& output, int workers, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{RENDER_DOCUMENT_PROGRAM, SampleStory(), output, "--threads",
                                       std::to_string(workers)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunProgramMeasured(std::move(arguments));
}

/// An export over rendering the same frames with no output, with the export's peak memory.
void ReportExport(benchmark::State& state, const std::string& extension) {
    const int workers = int(state.range(0));
    const TempDir folder;
    const std::string output = folder.Path("story." + extension);
    double megabytes = 0;
    ReportRatioOfMeasured(
        state,
        [&] {
            const Run run = Export(output, workers);
            megabytes = std::max(megabytes, run.megabytes);
            return run.seconds;
        },
        [&] { return Export("-", workers).seconds; });
    state.counters["MB"] = megabytes;
}

void Mp4OverRenderingAlone(benchmark::State& state) {
    ReportExport(state, "mp4");
}
BENCHMARK(Mp4OverRenderingAlone)->Arg(1)->Arg(4)->Iterations(3)->Unit(benchmark::kSecond);

void PngSequenceOverRenderingAlone(benchmark::State& state) {
    ReportExport(state, "png");
}
BENCHMARK(PngSequenceOverRenderingAlone)->Arg(1)->Arg(4)->Iterations(3)->Unit(benchmark::kSecond);

/// Memory does not grow with the length of the movie, and a 4K frame is bounded too. Ten times the story's frames
/// run on past its end, with its soundtrack; the 4K movie keeps to its first hundred frames, since length does not
/// count. Four workers asked for at 4K render on fewer, as memory allows.
void PeakMemoryOfMp4(benchmark::State& state) {
    const TempDir folder;
    const std::string output = folder.Path("story.mp4");
    for (auto _ : state) {
        state.counters["MB_story_long_1_worker"] = Export(output, 1, {"--frames", "1", "4090"}).megabytes;
        state.counters["MB_story_long_4_workers"] = Export(output, 4, {"--frames", "1", "4090"}).megabytes;
        state.counters["MB_4K_1_worker"] = Export(output, 1, {"--size", "3840x2160", "--frames", "1", "100"}).megabytes;
        state.counters["MB_4K_4_workers"] =
            Export(output, 4, {"--size", "3840x2160", "--frames", "1", "100"}).megabytes;
    }
}
BENCHMARK(PeakMemoryOfMp4)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
