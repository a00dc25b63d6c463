#include "tests/support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

ProgramResult RunProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // A file, unlike a pipe, does not keep us waiting for children that the program leaves behind.
    const TempDir folder;
    const std::string outputPath = folder.Path("output");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT, 0600);
    pid_t child = 0;
    const bool started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);

    ProgramResult result;
    int status = 0;
    rusage usage{};
    if (started && wait4(child, &status, 0, &usage) == child) {
        result.peakKilobytes = usage.ru_maxrss;
        if (WIFEXITED(status))
            result.status = WEXITSTATUS(status);
    }
    result.output = ReadWholeFile(outputPath);
    return result;
}

std::string PythonWith(const std::string& module) {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        if (RunProgram({python, "-c", "import " + module}).status == 0)
            return python;
    }
    return "python3";
}

std::vector<std::string> XdotoolUntilItSucceeds(const std::vector<std::string>& arguments) {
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
