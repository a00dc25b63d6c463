/*
 * Carries the answers of the command line to where they are wanted. Log writes to the log file
 * when a path is set, otherwise to standard output unless output is quiet, while Error writes to
 * standard error and, given a path, to the log as well. ParseArguments sets the path and the flags
 * that these two read, so it has to run first, which Info sees to itself.
 */
#include "app/shell/command_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "app/app_info.h"
#include "base/text/ascii.h"

namespace {

constexpr int kLongestError = 2047;

bool IsOption(const char* argument, const char* shortForm, const char* longForm) {
    return EqualsIgnoringCase(argument, shortForm) || EqualsIgnoringCase(argument, longForm);
}

// Opening a named pipe waits for a reader, maybe forever: with no reader, the log fails at once.
FILE* OpenForAppending(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return nullptr;
    // Setting the flags to O_APPEND alone clears O_NONBLOCK, which was wanted for the open only;
    // later writes to a full pipe then wait instead of failing.
    FILE* file = ::fcntl(fd, F_SETFL, O_APPEND) == 0 ? ::fdopen(fd, "a") : nullptr;
    // Only a successful fdopen takes over the descriptor, so after either failure it still has to
    // be closed here.
    if (!file)
        ::close(fd);
    return file;
}

}  // namespace

bool CommandLineBase::AppendToLog(const char* text) const {
    FILE* log = OpenForAppending(fLogPath);
    if (!log) {
        std::perror(fLogPath);
        return false;
    }
    const bool written = std::fputs(text, log) >= 0;
    // fclose stands first so that the file is closed even after a failed fputs, and because it
    // writes out the buffer, where a full disk may first show.
    return std::fclose(log) == 0 && written;
}

bool CommandLineBase::Log(const char* text) const {
    if (!fLogPath.IsEmpty())
        return AppendToLog(text);
    // A full disk or a closed pipe shows only when the text leaves the buffer.
    return fQuiet || (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0);
}

int CommandLineBase::Error(int code, const char* format, const char* argument) const {
    QK_String message = format;
    if (argument && *argument)
        message.ReplaceString("%s", argument);
    // The message goes in as an argument, so a percent sign inside it is not expanded again.
    const QK_String line = QK_String::StringWithFormat("Error (%d): %s\n", code, message.Buffer()).Left(kLongestError);
    if (!fQuiet)
        std::fputs(line, stderr);
    if (!fLogPath.IsEmpty())
        AppendToLog(line);
    return code;
}

void CommandLineBase::Pause() {
    std::puts("Press ENTER key to continue...");
    std::getchar();
}

bool CommandLineInfo::IsRequested(const QK_StringList& arguments) {
    return IsOption(arguments[1], "-i", "-info");
}

int CommandLineInfo::ParseArguments() {
    for (int index = 0; index < NumArguments(); ++index) {
        const QK_String argument = Argument(index);
        if (IsOption(argument, "-v", "-verbose"))
            fVerbose = true;
        else if (IsOption(argument, "-q", "-quiet"))
            fQuiet = true;
        else if (EqualsIgnoringCase(argument.View(), "-log"))
            fLogPath = Argument(++index);
    }
    return 0;
}

int CommandLineInfo::Info() {
    ParseArguments();
    const bool written = Log(QK_String::StringWithFormat("Version: %s\nBuild Number: %s\nArchitecture: 64-bit\n",
                                                         kApplicationVersion, kBuildNumber));
    return written ? 0 : kOutputFailed;
}
