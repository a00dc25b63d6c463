#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

/// The program's own wait, which is not start-up work: a script named on the command line runs 2 s after the main
/// window has opened its document. The splash waits for nothing: it goes when the document shows.
constexpr double kScriptDelaySeconds = 2;

/// It tells the benchmark that the main window stands with its document, and quits.
constexpr const char* kReadyScript = R"(
function VexoScript(context)
    print("window-shown")
    context:Quit()
end
)";

/// Starts `program` with fresh preferences, and returns the seconds until it writes "window-shown" to its standard
/// output; then waits, untimed, for it to end. Standard error goes nowhere: no sound device is a normal state.
double SecondsUntilShown(const std::vector<std::string>& command) {
    const TempDir preferences;
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("XDG_CONFIG_HOME=", 0) != 0)
            environment.emplace_back(*variable);
    environment.push_back("XDG_CONFIG_HOME=" + preferences.Path());
    std::vector<char*> environmentPointers;
    for (std::string& variable : environment)
        environmentPointers.push_back(variable.data());
    environmentPointers.push_back(nullptr);
    std::vector<std::string> arguments = command;
    std::vector<char*> argumentPointers;
    for (std::string& argument : arguments)
        argumentPointers.push_back(argument.data());
    argumentPointers.push_back(nullptr);

    int output[2];
    if (pipe(output) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argumentPointers[0], &actions, nullptr, argumentPointers.data(),
                    environmentPointers.data()) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    FILE* reader = fdopen(output[0], "r");
    char line[256];
    bool shown = false;
    while (!shown && std::fgets(line, sizeof line, reader))
        shown = std::string(line).find("window-shown") != std::string::npos;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    while (std::fgets(line, sizeof line, reader)) {
    }
    std::fclose(reader);
    int status = 0;
    waitpid(child, &status, 0);
    if (!shown || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not show its window and quit (status %d)\n", arguments[0].c_str(), status);
        std::abort();
    }
    return seconds;
}

/// From launch to a main window with its document, less the program's own waits, over launch to an empty Qt window with
/// a GL pane. Each run starts with no preferences, as a first start does. Run it under a display.
void BM_StartUpOverEmptyGLWindow(benchmark::State& state) {
    const TempDir scripts;
    const std::string script = scripts.Write("ready.lua", kReadyScript);
    ReportRatioOfMeasured(
        state,
        [&] {
            return SecondsUntilShown({PANELVIA_PROGRAM, script}) - kScriptDelaySeconds;
        },
        [] { return SecondsUntilShown({EMPTY_GL_WINDOW_PROGRAM}); });
}
BENCHMARK(BM_StartUpOverEmptyGLWindow)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
