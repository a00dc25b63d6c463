/*
 * Runs outside programs under a small measuring program and collects their output and cost through
 * two files in a temporary folder. RunProgram gets its words from MeasuredAlone, spawns and waits,
 * then has ReadMeasuredRun parse the report. The exit status it returns is the one in that report,
 * not the one from waitpid.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <locale>
#include <sstream>

#include "tests/support/project_paths.h"
#include "tests/support/temp_dir.h"

ProgramResult RunProgram(const std::vector<std::string>& arguments) {
    // A file, unlike a pipe, does not keep us waiting for children that the program leaves behind.
    const TempDir folder;
    const std::string outputPath = folder.Path("output");
    const std::string reportPath = folder.Path("report");
    std::vector<std::string> words = MeasuredAlone(arguments, reportPath);
    // These pointers lead into the strings of `words`, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT, 0600);
    pid_t child = 0;
    const bool started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);

    int status = 0;
    ProgramResult result;
    if (started && waitpid(child, &status, 0) == child)
        result = ReadMeasuredRun(reportPath);
    // Set after the report is read, since that replaces the whole result, output included.
    result.output = ReadWholeFile(outputPath);
    return result;
}

std::vector<std::string> MeasuredAlone(const std::vector<std::string>& arguments, const std::string& report) {
    std::vector<std::string> words = {BuildPath("tests/own_peak"), report};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

ProgramResult ReadMeasuredRun(const std::string& report) {
    ProgramResult result;
    std::istringstream line(ReadWholeFile(report));
    line.imbue(std::locale::classic());  // Written with a point before the decimals, whatever the caller's locale.
    ProgramResult read;
    // All four numbers or none: a report cut short, such as `0 5120`, leaves the status at -1 and
    // the rest at zero.
    if (line >> read.status >> read.peakKilobytes >> read.userSeconds >> read.systemSeconds)
        result = read;
    return result;
}

std::string PythonWith(const std::string& module) {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        // A failed import ends Python with a status other than 0, and so does one that is not
        // there, by its -1.
        if (RunProgram({python, "-c", "import " + module}).status == 0)
            return python;
    }
    return "python3";
}

std::vector<std::string> XdotoolUntilItSucceeds(const std::vector<std::string>& arguments) {
    // The last `sh` becomes the script's `$0`, so that `$@` holds just the arguments appended
    // below.
    std::vector<std::string> words = {"timeout", "20", "sh", "-c", "until xdotool \"$@\"; do sleep 0.1; done", "sh"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

std::string WithoutLeakCheckerReport(std::string output) {
    const std::size_t at = output.find("-----------------------------------------------------\nSuppressions used:");
    if (at != std::string::npos)
        output.erase(at);
    return output;
}
